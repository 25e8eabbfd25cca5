// Test helper: a headless host with a trace file and the display device in
// a chosen layout (5-6-5 or 5-5-5), without a window; torn down after each
// test. The trace's debug and box lines can be read back.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "tests/support/scoped_env.h"

class HeadlessDisplay {
public:
    // 1 when the host and the device are up.
    int Open(bool is555) {
        tracePath_ = ::testing::TempDir() + "tess_display_" + std::to_string(getpid()) + ".txt";
        std::remove(tracePath_.c_str());
        HostOptions options;
        options.headless = true;
        options.tracePath = tracePath_;
        if (!Host_Init(options))
            return 0;
        hostUp_ = true;
        ScopedEnv format("TESSALINE_PIXEL_FORMAT", is555 ? "555" : "565");
        uint32_t fullScreen = 1;
        if (!DD_Init(nullptr, 640, 480, 16, &fullScreen))
            return 0;
        DD_SetClip(0, 0, 640, 480);
        return 1;
    }
    void Close() {
        if (!hostUp_)
            return;
        DD_Release();
        DD_SetClip(0, 0, 0, 0);
        Host_Quit();
        hostUp_ = false;
        std::remove(tracePath_.c_str());
    }
    ~HeadlessDisplay() { Close(); }

    // Trace lines that contain text.
    std::vector<std::string> TraceLines(const std::string& text) const {
        std::ifstream in(tracePath_);
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line)) {
            if (line.find(text) != std::string::npos)
                lines.push_back(line);
        }
        return lines;
    }

private:
    std::string tracePath_;
    bool hostUp_ = false;
};
