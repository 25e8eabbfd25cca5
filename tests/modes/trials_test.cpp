// The solo and pair trials on the real battle engine and the sample's data,
// started as script commands 131 and 133 start them (after command 94's
// battle start) and driven frame by frame through their Frame: the set-up,
// the intro's fade, the defeats that win, the victory's wait for the
// spawner, the defeat, the retry key and the finish's battle record.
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
#include "platform/host/mixer.h"
#include "platform/input/input.h"
#include "platform/sound/soundbuffer.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/sample_battle.h"

namespace {

constexpr int32_t kTrialSlot = 39;  // character 88's entry

class Trials : public engine_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (HasFatalFailure())
            return;
        HostMixerOptions m;
        m.device = false;
        mixer_.reset(HostMixer::Open(m));
        ASSERT_TRUE(mixer_);
        SoundBuffer::SetDevice(mixer_.get(), 0);
        const std::string folder = sample_battle::Folder();
        if (folder.empty())
            GTEST_SKIP() << "the sample data is not built";
        ASSERT_TRUE(sample_battle::Mount(&archive_, folder));
        std::filesystem::create_directory("Save");
        Bat_InitScriptState();
        Bat_InitWorld();
        MAP_Init();
        Modes_Install();
        ASSERT_EQ(Db_Load("Dat\\Morvane.osy"), 1);
        Bat_Start();
        TrialSolo.ResetFields();
        TrialPair.ResetFields();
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
        TrialSolo.ResetFields();
        TrialPair.ResetFields();
        SurvivalRecord = BattleRecord();
        Config.difficulty = 0;
        SoundBuffer::SetDevice(nullptr, 0);
        mixer_.reset();
        EngineTest::TearDown();
    }

    // The start of script command 131 or 133.
    void OpenSolo() {
        const int32_t none[2] = {0, 0};
        SCR_OpenMode(SCRMODE_TRIAL_SOLO, none);
        ASSERT_EQ(GameMode, GM_TRIAL_SOLO);
    }
    void OpenPair(int32_t character, int32_t partner) {
        const int32_t args[2] = {character, partner};
        SCR_OpenMode(SCRMODE_TRIAL_PAIR, args);
        ASSERT_EQ(GameMode, GM_TRIAL_PAIR);
    }

    // Frames of the mode until it is in state (true) or leaves, at most
    // limit; each frame first runs `each` when given.
    bool RunTo(TrialMode& m, int32_t want, int32_t limit,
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
    bool RunToEnd(TrialMode& m, int32_t limit, const std::function<void()>& each = nullptr) {
        return RunTo(m, -1, limit, each);
    }

    // What the debug key F11 does: every standing enemy defeated, into its
    // death, and the defeat reported to the modes.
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

    size_t TraceCount(const std::string& text) const { return display_.TraceLines(text).size(); }

    std::unique_ptr<HostMixer> mixer_;
};

// The solo trial: four defeats win. The fight ends 360 steps after the
// fourth once the schedule is spent, the victory poses last 100 frames, and
// the finish gives everything back, restores the difficulty and stores the
// fight into character 88's entry: its experience words stay as stored, each
// best combo is the larger of stored and fought, one more play.
TEST_F(Trials, SoloWinsWithFourDefeats) {
    BattleRecordEntry& e = SurvivalRecord.entries[kTrialSlot];
    e.exp = {3, 20, 120, 80};
    e.combo = {2, 90, 0};
    const BattleRecordEntry other = SurvivalRecord.entries[0];
    Config.difficulty = 2;
    OpenSolo();
    ASSERT_GE(TrialSolo.sprFile, 0);
    EXPECT_EQ(TrialSolo.charSlots[0], kTrialSlot);
    EXPECT_EQ(TrialSolo.charSlots[1], -1);
    ASSERT_TRUE(RunTo(TrialSolo, TRIAL_FIGHT, 200));
    // Forced to level 9 for the fight; the map of the intro is loaded.
    EXPECT_EQ(BattleWorld.curExp, &RecordWork.exp);
    EXPECT_EQ(RecordWork.exp.level, 9);
    EXPECT_TRUE(BattleMap.loaded);
    EXPECT_EQ(Spawner.waiting, 4);
    ASSERT_TRUE(RunTo(TrialSolo, TRIAL_VICTORY, 5000, DefeatEnemies));
    EXPECT_EQ(TrialSolo.defeats, 4);
    EXPECT_EQ(TraceCount("trial defeats 4 of 4"), 1u);
    EXPECT_EQ(TraceCount("trial defeats 5 of 4"), 0u);
    EXPECT_GT(BattleWorld.playerSteps, 360);
    RecordWork.combo = {7, 40, 3};  // what the fight closed
    const uint32_t victoryAt = TrialSolo.frames;
    ASSERT_TRUE(RunToEnd(TrialSolo, 200));
    EXPECT_GE(TrialSolo.frames - victoryAt, 99u);
    EXPECT_EQ(TrialSolo.cleared, 1u);
    EXPECT_GT(TrialSolo.lifeAtEnd, 0);
    EXPECT_EQ(TraceCount("trial end cleared 1 life " + std::to_string(TrialSolo.lifeAtEnd)), 1u);
    EXPECT_EQ(TrialSolo.sprFile, -1);
    EXPECT_EQ(Config.difficulty, 2);
    EXPECT_EQ(e.exp.level, 3);
    EXPECT_EQ(e.exp.exp, 20);
    EXPECT_EQ(e.exp.need, 80);
    EXPECT_EQ(e.combo.hits, 7);
    EXPECT_EQ(e.combo.damage, 90);
    EXPECT_EQ(e.combo.moves, 3);
    EXPECT_EQ(e.playCount, 1);
    EXPECT_EQ(SurvivalRecord.entries[0].playCount, other.playCount);
    EXPECT_EQ(SurvivalRecord.entries[0].exp.level, other.exp.level);
    BattleRecord saved;
    ASSERT_EQ(Record_ReadFile(BATTLE_RECORD_FILE, &saved), RECORD_OK);
    EXPECT_EQ(saved.entries[kTrialSlot].playCount, 1);
}

// The pair trial needs 20 defeats with a partner (whose own entry is left
// out of the schedule) and 21 without; the partner is placed as an ally.
TEST_F(Trials, PairNeedsTwentyWithAPartnerAndTwentyOneAlone) {
    struct Case {
        int32_t partner, needed, entries;
    } cases[] = {{92, 20, 16}, {-1, 21, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.partner);
        // The script's commands 95 and 94 around each trial.
        Bat_Release();
        Bat_Start();
        TrialPair.ResetFields();
        OpenPair(8, c.partner);
        EXPECT_EQ(TrialPair.needed, c.needed);
        ASSERT_TRUE(RunTo(TrialPair, TRIAL_FIGHT, 200));
        EXPECT_EQ(Spawner.waiting, c.entries);
        EXPECT_EQ(MekaSlots[0].set, 8);
        EXPECT_EQ(MekaSlots[1].inUse != 0, c.partner != -1);
        if (c.partner != -1) {
            EXPECT_EQ(MekaSlots[1].set, c.partner);
            EXPECT_EQ(MekaSlots[1].side, 1);
        }
        ASSERT_TRUE(RunTo(TrialPair, TRIAL_VICTORY, 30000, DefeatEnemies));
        EXPECT_EQ(TrialPair.defeats, c.needed);
        const std::string last =
            "trial defeats " + std::to_string(c.needed) + " of " + std::to_string(c.needed);
        EXPECT_EQ(TraceCount(last), 1u);
        ASSERT_TRUE(RunToEnd(TrialPair, 400));
        EXPECT_EQ(TrialPair.cleared, 1u);
    }
}

}  // namespace
