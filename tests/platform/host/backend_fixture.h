// The host tests that apply to both back ends run once on each: headless;
// the SDL window over SDL's dummy video driver (no display needed); and the
// SDL window on a real X server, where one was started for the tests
// (run_on_xvfb.sh sets DISPLAY and TESS_TEST_XVFB; on a person's desktop
// they are left out, so that no window pops up there).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "tests/support/scoped_env.h"

namespace hosttest {

enum class Backend { Headless, SdlDummy, SdlX11 };

inline std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
    switch (info.param) {
        case Backend::Headless:
            return "Headless";
        case Backend::SdlDummy:
            return "SdlDummy";
        case Backend::SdlX11:
            return "SdlX11";
    }
    return "Unknown";
}

inline bool HaveTestDisplay() {
    const char* display = getenv("DISPLAY");
    const char* xvfb = getenv("TESS_TEST_XVFB");
    return display && *display && xvfb && *xvfb;
}

// A test on one back end: StartHost starts the host on it.
class BackendTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() == Backend::SdlDummy)
            driver_.emplace("SDL_VIDEODRIVER", "dummy");
        if (GetParam() == Backend::SdlX11)
            driver_.emplace("SDL_VIDEODRIVER", "x11");
    }
    void TearDown() override { Host_Quit(); }

    bool Headless() const { return GetParam() == Backend::Headless; }

    // Host_Init on this test's back end; options.headless is set here.
    int StartHost(HostOptions options = {}) {
        options.headless = Headless();
        return Host_Init(options);
    }

private:
    std::optional<ScopedEnv> driver_;
};

// The back ends to run on: the real X server only where one was started for
// the tests.
inline std::vector<Backend> EveryBackend() {
    std::vector<Backend> b = {Backend::Headless, Backend::SdlDummy};
    if (HaveTestDisplay())
        b.push_back(Backend::SdlX11);
    return b;
}
inline std::vector<Backend> WindowBackends() {
    std::vector<Backend> b = {Backend::SdlDummy};
    if (HaveTestDisplay())
        b.push_back(Backend::SdlX11);
    return b;
}

}  // namespace hosttest

// Runs a BackendTest fixture on every back end.
#define HOST_TEST_ON_EVERY_BACKEND(Fixture)                                                      \
    INSTANTIATE_TEST_SUITE_P(Backends, Fixture, ::testing::ValuesIn(::hosttest::EveryBackend()), \
                             ::hosttest::BackendName)
// Runs a BackendTest fixture on the window back end only (dummy, and X11).
#define HOST_TEST_ON_THE_WINDOW_BACKEND(Fixture)                                                   \
    INSTANTIATE_TEST_SUITE_P(Backends, Fixture, ::testing::ValuesIn(::hosttest::WindowBackends()), \
                             ::hosttest::BackendName)
