// Helpers of the trials' tests: the real battle engine on the sample's
// data, the battle started as script command 94 starts it, the trials
// opened as their script commands open them and driven frame by frame
// through their Frame.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "adv/advgame.h"
#include "adv/config.h"
#include "battle/battle.h"
#include "battle/hits.h"
#include "battle/map.h"
#include "battle/meka.h"
#include "battle/object.h"
#include "battle/scenario.h"
#include "battle/scriptstate.h"
#include "battle/world.h"
#include "engine/database.h"
#include "engine/sprite.h"
#include "modes/modes.h"
#include "modes/record.h"
#include "platform/input/input.h"
#include "tests/modes/modes_fixture.h"

namespace trial_test {

class TrialTest : public modes_test::SampleModesTest {
protected:
    void SetUp() override {
        SampleModesTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        std::filesystem::create_directory("Save");
        Bat_InitScriptState();
        Bat_InitWorld();
        MAP_Init();
        Modes_Install();
        ASSERT_EQ(Db_Load("Dat\\Morvane.osy"), 1);
        Bat_Start();
        ResetTrials();
        Config.difficulty = 1;
        GameInput = InputState();
        AdvMouse = AdvMouseBlock();
    }
    void TearDown() override {
        GameInput = InputState();
        AdvMouse = AdvMouseBlock();
        Bat_Release();
        Db_FreeAll();
        HitHooks = HitModeHooks();
        SCR_Modes = ScenarioModeHooks();
        ResetTrials();
        SurvivalRecord = BattleRecord();
        Config.difficulty = 0;
        SampleModesTest::TearDown();
    }

    static void ResetTrials() {
        TrialSolo.ResetFields();
        TrialPair.ResetFields();
        TrialTeam.ResetFields();
        TrialRounds.ResetFields();
        TimeAttack.ResetFields();
        TimeAttackResult.ResetFields();
    }

    // The script's commands 95 and 94 between two trials of one test.
    static void RestartBattle() {
        Bat_Release();
        Bat_Start();
        ResetTrials();
    }

    // A trial's script command with its arguments, which must open mode.
    static void Open(ScenarioModeEntry entry, const int32_t* args, int32_t mode) {
        SCR_OpenMode(entry, args);
        ASSERT_EQ(GameMode, mode);
    }

    // Frames of the mode until it is in state (true) or leaves, at most
    // limit; each frame first runs `each` when given.
    static bool RunTo(TrialMode& m, int32_t want, int32_t limit,
                      const std::function<void()>& each = nullptr) {
        for (int32_t n = 0; n < limit; ++n) {
            if (m.state == want)
                return true;
            if (each)
                each();
            if (m.Frame() == 2)
                return want == -1;
        }
        return m.state == want;
    }
    // Frames until the mode leaves (Frame returns 2).
    static bool RunToEnd(TrialMode& m, int32_t limit, const std::function<void()>& each = nullptr) {
        return RunTo(m, -1, limit, each);
    }

    // As the debug key F11 does: every standing enemy defeated (its life
    // taken, so that the defeat reaches the modes' hook) and into its death.
    static void DefeatEnemies() {
        for (MekaSlot& s : MekaSlots) {
            Task* task = s.inUse && s.side == 2 ? TASK_Resolve(s.task) : nullptr;
            BattleObject* o = Bat_Obj(task);
            if (!o || (o->state & OBJ_DEFEATED))
                continue;
            ASSERT_EQ(Hit_TakeLife(task, o->life[0].life + 1), 1);
            Meka_SetState(task, -999, CMD_DEATH, 0);
        }
    }

    // The player's actor knocked out and into its fall, or taken away.
    static void FellPlayer(bool remove) {
        Task* player = Meka_SlotTask(0);
        ASSERT_NE(player, nullptr);
        if (remove) {
            Meka_Remove(0);
            return;
        }
        Hit_TakeLife(player, Bat_Obj(player)->life[0].life + 1);
        Meka_SetState(player, -999, CMD_DOWN, 0);
    }

    size_t TraceCount(const std::string& text) const { return display_.TraceLines(text).size(); }
};

}  // namespace trial_test
