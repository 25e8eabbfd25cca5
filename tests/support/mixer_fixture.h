// Test helper of the tests that link platform/host: a headless host (the
// virtual clock) and a mixer without output device at 44,100 Hz, rendered
// on demand.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/mixer.h"

class MixerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        HostOptions o;
        o.headless = true;
        ASSERT_EQ(Host_Init(o), 1);
        HostMixerOptions m;
        m.device = false;
        mixer.reset(HostMixer::Open(m));
        ASSERT_TRUE(mixer);
    }
    void TearDown() override {
        mixer.reset();
        Host_Quit();
    }

    // The next frames of the mix, interleaved stereo.
    std::vector<int16_t> Render(uint32_t frames) {
        std::vector<int16_t> out(2 * size_t(frames));
        EXPECT_EQ(mixer->Render(out.data(), frames), frames);
        return out;
    }

    std::unique_ptr<HostMixer> mixer;
};
