// Test helper of the tool's tests: a headless host with the dialog layer's
// model started, its event lines collected, torn down after each test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/host_dialog.h"
#include "platform/host/host_dialogsim.h"
#include "tests/platform/host/host_test_util.h"

class HeadlessTool : public ::testing::Test {
protected:
    void SetUp() override {
        tracePath_ = ::testing::TempDir() + "tess_tool_" + std::to_string(getpid()) + ".txt";
        std::remove(tracePath_.c_str());
        HostOptions options;
        options.headless = true;
        options.tracePath = tracePath_;
        options.screenWidth = 1280;
        options.screenHeight = 1024;
        ASSERT_TRUE(Host_Init(options));
        ASSERT_EQ(HostDlg_Start(), 1);
        Events().clear();
        DlgSim_SetEventSink([](const std::string& line) { Events().push_back(line); });
        misses_ = HostDlg_Misses();
    }
    void TearDown() override {
        HostDlg_DestroyAll();
        DlgSim_SetEventSink(nullptr);
        Host_Quit();
        std::remove(tracePath_.c_str());
    }
    // The event lines reported since SetUp.
    static std::vector<std::string>& Events() {
        static std::vector<std::string> events;
        return events;
    }
    // Control calls that missed their control since SetUp.
    int32_t NewMisses() const { return HostDlg_Misses() - misses_; }
    static std::string U8(const char8_t* s) { return hosttest::U8(s); }

    std::string tracePath_;
    int32_t misses_ = 0;
};
