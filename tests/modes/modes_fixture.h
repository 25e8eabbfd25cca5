// Helpers of the battle-mode tests: the engine's headless display, task pool
// and battle-side archive (engine_test::EngineTest, or a fixture built on it
// such as battle_test::BattleTest for the modes that fight), with a mixer
// without an output device and a sound-effect table whose every record names
// one short tone, so that the sounds the modes play can be watched.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/se.h"
#include "platform/host/mixer.h"
#include "platform/sound/soundbuffer.h"
#include "tests/engine/battlesound_fixture.h"
#include "tests/engine/engine_fixture.h"

namespace modes_test {

template <class Base>
class ModesTestOn : public Base {
protected:
    static constexpr int32_t kEffects = 300;

    void SetUp() override {
        Base::SetUp();
        if (this->HasFatalFailure())
            return;
        HostMixerOptions m;
        m.device = false;
        mixer_.reset(HostMixer::Open(m));
        ASSERT_TRUE(mixer_);
        SoundBuffer::SetDevice(mixer_.get(), 0);
        SeDb = {nullptr, 0, nullptr};
        SeVolume = 100;
        this->AddFile("tone.wav", battlesound::Level(441, 1000));
        for (int32_t i = 0; i < kEffects; ++i) {
            ASSERT_EQ(SeSlot_Add(&SeDb.slots, SeDb.count, i), 1);
            ASSERT_EQ(Se_Add(&SeDb.records, &SeDb.count, i), 1);
            battlesound::SetField(SeDb.records[i].file, sizeof SeDb.records[i].file, "tone");
        }
        Played().clear();
        Se_PlayWatcher = [](int32_t id) { Played().push_back(id); };
    }
    void TearDown() override {
        Se_PlayWatcher = nullptr;
        Se_StopAll();
        SeSlot_Remove(&SeDb.slots, SeDb.count, -1);
        Se_Remove(&SeDb.records, &SeDb.count, -1);
        SoundBuffer::SetDevice(nullptr, 0);
        mixer_.reset();
        Base::TearDown();
    }

    // The effects started since the test began, in order.
    static std::vector<int32_t>& Played() {
        static std::vector<int32_t> played;
        return played;
    }

    std::vector<std::string> Trace(const std::string& text) const {
        return this->display_.TraceLines(text);
    }

private:
    std::unique_ptr<HostMixer> mixer_;
};
class ModesTest : public ModesTestOn<engine_test::EngineTest> {};

}  // namespace modes_test
