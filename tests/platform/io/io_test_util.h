// Helpers of the I/O tests: a temporary folder that is the current folder
// and the base directory while a test runs.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/io/path.h"
#include "tests/support/temp_dir.h"

namespace io_test {

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
}

// A fresh folder under the system's temporary folder, made the current
// folder and the base directory; everything is put back and removed after.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = std::filesystem::current_path();
        ASSERT_FALSE(tmp_.path().empty());
        dir_ = tmp_.path();
        std::filesystem::current_path(dir_);
        ASSERT_EQ(Path_SetBaseDir(), 1);
    }
    void TearDown() override {
        std::filesystem::current_path(old_);
        BaseDir[0] = '\0';
    }
    // A POSIX path inside the folder.
    std::string At(const std::string& name) const { return dir_ + "/" + name; }

    TempDir tmp_{"tessio"};  // removed after TearDown
    std::filesystem::path old_;
    std::string dir_;
};

}  // namespace io_test
