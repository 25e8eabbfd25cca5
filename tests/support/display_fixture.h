// Test helper of the picture tests (they link platform/gfx): a headless
// host with one window and, on request, the display device on it; a fixture
// with the device open that releases the surfaces a test makes; surfaces
// from pixel values and back.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "tests/support/scoped_env.h"

class DisplayFixture : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("TESSALINE_DESKTOP_DEPTH");
        unsetenv("TESSALINE_PIXEL_FORMAT");
        tracePath_ = ::testing::TempDir() + "gfx_trace_" + std::to_string(getpid()) + ".txt";
        RestartHost();
    }

    // Starts the host afresh (reading its test switches from the
    // environment again) with one window.
    void RestartHost() {
        DD_Release();
        HostOptions options;
        options.headless = true;
        options.tracePath = tracePath_;
        ASSERT_EQ(Host_Init(options), 1);
        window_ = Host_CreateWindow("Tessaline ", "Tessaline", &IgnoreMessages);
        ASSERT_NE(window_, nullptr);
    }

    void TearDown() override {
        DD_Release();
        DD_SetClip(0, 0, 0, 0);
        Host_Quit();
        unsetenv("TESSALINE_DESKTOP_DEPTH");
        unsetenv("TESSALINE_PIXEL_FORMAT");
        std::remove(tracePath_.c_str());
    }

    // The device in window mode at 640 x 480 x 16.
    void OpenWindowed() {
        uint32_t fullScreen = 0;
        ASSERT_EQ(DD_Init(window_, 640, 480, 16, &fullScreen), 1);
        ASSERT_EQ(fullScreen, 0u);
    }
    // The same in the 5-5-5 layout when is555, else in 5-6-5.
    void OpenWindowedIn(bool is555) {
        Host_SetPixelFormat555(is555);
        OpenWindowed();
    }

    // Trace lines of the message boxes shown so far.
    std::vector<std::string> BoxLines() const {
        std::ifstream in(tracePath_);
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line)) {
            if (line.find(" box ") != std::string::npos) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    static intptr_t IgnoreMessages(HostWindow*, uint32_t, uintptr_t, intptr_t) { return 0; }

    HostWindow* window_ = nullptr;
    std::string tracePath_;
};

// A surface of the given size whose pixels are the values given row by row.
inline Surface* MakeSurface(int32_t width, int32_t height, const std::vector<uint16_t>& pixels) {
    Surface* surface = Surf_Create(width, height, SURF_SYSTEMMEMORY);
    if (surface) {
        SurfaceDesc desc;
        Surf_Lock(surface, &desc);
        for (size_t i = 0; i < pixels.size() && i < size_t(width) * height; ++i) {
            desc.pixels[i] = pixels[i];
        }
        Surf_Unlock(surface);
    }
    return surface;
}

// All pixels of a surface, row by row.
inline std::vector<uint16_t> PixelsOf(Surface* surface) {
    SurfaceDesc desc;
    if (!Surf_Lock(surface, &desc)) {
        return {};
    }
    std::vector<uint16_t> out(desc.pixels, desc.pixels + size_t(desc.width) * desc.height);
    Surf_Unlock(surface);
    return out;
}

// The device open in window mode from SetUp, in the layout Is555 names (a
// fixture of both layouts overrides it), and the surfaces a test makes,
// released at its end.
class SurfaceFixture : public DisplayFixture {
protected:
    virtual bool Is555() const { return false; }

    void SetUp() override {
        DisplayFixture::SetUp();
        if (!HasFatalFailure()) {
            OpenWindowedIn(Is555());
        }
    }
    void TearDown() override {
        ReleaseSurfaces();
        DisplayFixture::TearDown();
    }

    // A surface of the given pixels (MakeSurface), released at the end.
    Surface* Make(int32_t width, int32_t height, const std::vector<uint16_t>& pixels = {}) {
        Surface* s = MakeSurface(width, height, pixels);
        EXPECT_NE(s, nullptr);
        return Keep(s);
    }
    // A surface made otherwise, released at the end (null is kept out).
    Surface* Keep(Surface* s) {
        if (s) {
            made_.push_back(s);
        }
        return s;
    }
    void ReleaseSurfaces() {
        for (Surface* s : made_) {
            Surf_Release(s);
        }
        made_.clear();
    }

    std::vector<Surface*> made_;
};
