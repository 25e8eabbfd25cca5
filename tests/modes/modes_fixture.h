// Helpers of the battle-mode tests: the engine's headless display, task pool
// and battle-side archive (engine_test::EngineTest, or a fixture built on it
// such as battle_test::BattleTest for the modes that fight), with a mixer
// without an output device; either a sound-effect table whose every record
// names one short tone, so that the sounds the modes play can be watched
// (ModesTest, ModesTestOn), or the built sample's battle-side archives
// (SampleModesTest).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "adv/advgame.h"
#include "battle/cpu.h"
#include "battle/hits.h"
#include "battle/hud.h"
#include "battle/meka.h"
#include "battle/scenario.h"
#include "engine/capture.h"
#include "engine/se.h"
#include "engine/surfslot.h"
#include "engine/task.h"
#include "modes/modes.h"
#include "modes/record.h"
#include "platform/gfx/surface.h"
#include "platform/host/mixer.h"
#include "platform/input/input.h"
#include "platform/sound/soundbuffer.h"
#include "tests/engine/battlesound_fixture.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/sample_battle.h"

namespace modes_test {

// The input the modes read and every hook the modes' start-up fills, back
// to their empty state (a fixture's tear-down after Modes_Install).
inline void ClearModeHooksAndInput() {
    GameInput = InputState();
    AdvMouse = AdvMouseBlock();
    HitHooks = HitModeHooks();
    CpuHooks = {};
    HudAdv.practiceGaugeRule = nullptr;
    MekaHooks = MekaModeHooks();
    SCR_Modes = ScenarioModeHooks();
}

// Pixels drawn (not colour 0) on the surface of a task made with
// TASK_CreateSurface, with x from x0 to x1 (excluded); -1 without one.
inline int32_t SurfacePixels(const TaskRef& ref, int32_t x0, int32_t x1) {
    Task* t = TASK_Resolve(ref);
    Surface** handle = t && t->sprite ? SurfSlot_Handle(t->sprite->surfSlot) : nullptr;
    const Surface* s = handle ? *handle : nullptr;
    if (!s)
        return -1;
    int32_t n = 0;
    for (int32_t y = 0; y < s->height; ++y) {
        for (int32_t x = x0; x < x1 && x < s->width; ++x)
            n += s->pixels[y * (s->pitch / 2) + x] != 0;
    }
    return n;
}

// The engine with a mixer without an output device as the sound buffers'
// device.
template <class Base>
class SoundModesTestOn : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        if (this->HasFatalFailure())
            return;
        HostMixerOptions m;
        m.device = false;
        mixer_.reset(HostMixer::Open(m));
        ASSERT_TRUE(mixer_);
        SoundBuffer::SetDevice(mixer_.get(), 0);
    }
    void TearDown() override {
        SoundBuffer::SetDevice(nullptr, 0);
        mixer_.reset();
        Base::TearDown();
    }

    std::vector<std::string> Trace(const std::string& text) const {
        return this->display_.TraceLines(text);
    }

private:
    std::unique_ptr<HostMixer> mixer_;
};
class SoundModesTest : public SoundModesTestOn<engine_test::EngineTest> {};

// The sample's battle-side archives (Dat, Bmp and Se of the build) as the
// battle-side archive; the test is skipped when the sample is not built.
class SampleModesTest : public SoundModesTest {
protected:
    void SetUp() override {
        SoundModesTest::SetUp();
        if (HasFatalFailure())
            return;
        const std::string folder = sample_battle::Folder();
        if (folder.empty())
            GTEST_SKIP() << "the sample data is not built";
        ASSERT_TRUE(sample_battle::Mount(&archive_, folder));
    }
};

// A mode that fights on the sample's battle (its actors, sprite files and
// the real battle frame), with the modes installed over a record of
// defaults in a "Save" folder; the tear-down releases a capture left held
// and clears the hooks and the input again.
class SampleFightTest : public SampleModesTest {
protected:
    void SetUp() override {
        SampleModesTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        std::filesystem::create_directory("Save");
        ASSERT_TRUE(sample_battle::SetUp());
    }
    // The rest of the set-up, once the test's fixture has arranged the
    // battle for its mode.
    void InstallModes() {
        Modes_Install();
        Record_SetDefaults(&SurvivalRecord);
        GameInput = InputState();
        AdvMouse = AdvMouseBlock();
    }
    void TearDown() override {
        ScreenCapture.Release();
        ClearModeHooksAndInput();
        sample_battle::Release();
        SampleModesTest::TearDown();
    }
};

// A sound-effect table of tones whose plays are watched.
template <class Base>
class ModesTestOn : public SoundModesTestOn<Base> {
protected:
    static constexpr int32_t kEffects = 300;

    void SetUp() override {
        SoundModesTestOn<Base>::SetUp();
        if (this->HasFatalFailure())
            return;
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
        SoundModesTestOn<Base>::TearDown();
    }

    // The effects started since the test began, in order.
    static std::vector<int32_t>& Played() {
        static std::vector<int32_t> played;
        return played;
    }
};
class ModesTest : public ModesTestOn<engine_test::EngineTest> {};

}  // namespace modes_test
