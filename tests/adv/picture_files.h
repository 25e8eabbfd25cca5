// Helper of the picture tests: pictures read as the adventure reads them, in
// either display layout (the test's parameter: 1 for 5-5-5), from a
// temporary folder whose files form an archive; every surface slot is given
// back by the end of each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/surfslot.h"
#include "platform/io/pacarchive.h"
#include "tests/platform/io/io_test_util.h"
#include "tests/support/headless_display.h"

class PictureFilesTest : public io_test::TempDirTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        io_test::TempDirTest::SetUp();
        ASSERT_EQ(display_.Open(GetParam()), 1);
        archive_.Init();
    }
    void TearDown() override {
        archive_.Clear();
        display_.Close();
        EXPECT_EQ(SurfSlot_Count(), 0);
        io_test::TempDirTest::TearDown();
    }
    // A file of the folder, entered in the archive.
    void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
        io_test::WriteAll(At(name), std::string(bytes.begin(), bytes.end()));
        ASSERT_EQ(archive_.AddFile(name.c_str()), 1);
    }

    HeadlessDisplay display_;
    PacArchive archive_;
};
