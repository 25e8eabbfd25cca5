// The practice mode: "Save\Practice.dat" against files of every length and
// out-of-range bytes, the damage display's strip, the settings sub-menu
// driven by the keyboard (the bytes it writes), the character's level kept
// through a practice, and the engine's practice hooks in a practice fight.
#include "modes/practice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "adv/advgame.h"
#include "battle/cpu.h"
#include "battle/hits.h"
#include "battle/hud.h"
#include "battle/meka.h"
#include "battle/object.h"
#include "battle/scenario.h"
#include "battle/world.h"
#include "engine/capture.h"
#include "engine/sprobj.h"
#include "modes/chrsel.h"
#include "modes/modes.h"
#include "modes/record.h"
#include "platform/input/input.h"
#include "platform/io/gamestate.h"
#include "tests/modes/modes_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

void WriteFile(const char* path, const Bytes& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
Bytes ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

constexpr const char* kFile = "Save/Practice.dat";

class PracticeFile : public modes_test::SoundModesTest {};

}  // namespace

TEST_F(PracticeFile, MissingShortLongAndOutOfRangeFiles) {
    struct Case {
        const char* name;
        bool present;
        Bytes file;
        Bytes before;
        Bytes after;
        int32_t found;
    };
    const Bytes nines = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    const Case cases[] = {
        {"missing: 0, 1, 1, 1 in bytes 0, 1, 4, 5, the rest kept",
         false,
         {},
         nines,
         {0, 1, 9, 9, 1, 1, 9, 9, 9, 9},
         0},
        {"short: the bytes it holds",
         true,
         {3, 0, 2},
         {0, 1, 0, 0, 1, 1, 0, 7, 7, 7},
         {3, 0, 2, 0, 1, 1, 0, 7, 7, 7},
         1},
        {"exact",
         true,
         {1, 1, 1, 2, 0, 2, 1, 5, 6, 7},
         Bytes(10, 0),
         {1, 1, 1, 2, 0, 2, 1, 5, 6, 7},
         2},
        {"long: read to 10",
         true,
         {2, 0, 0, 1, 2, 0, 1, 0, 0, 0, 9, 9},
         Bytes(10, 0),
         {2, 0, 0, 1, 2, 0, 1, 0, 0, 0},
         3},
        {"each byte at its count of choices takes its default",
         true,
         {4, 2, 3, 3, 3, 3, 2, 200, 200, 200},
         Bytes(10, 0),
         {0, 1, 0, 0, 1, 1, 0, 200, 200, 200},
         2},
        {"bytes far out of range too",
         true,
         {255, 255, 255, 255, 255, 255, 255},
         Bytes(10, 5),
         {0, 1, 0, 0, 1, 1, 0, 5, 5, 5},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(kFile);
        if (c.present)
            WriteFile(kFile, c.file);
        Bytes settings = c.before;
        EXPECT_EQ(PracticeSettings_Read("Save\\Practice.dat", settings.data()), c.found);
        EXPECT_EQ(settings, c.after);
        EXPECT_EQ(std::filesystem::exists(kFile), c.present) << "a missing file is not written";
    }
}

TEST_F(PracticeFile, TheWriterStoresTheTenBytesWholeAndTheyReadBack) {
    const Bytes settings = {3, 0, 2, 1, 0, 2, 1, 0, 0, 0};
    ASSERT_EQ(PracticeSettings_Write("Save\\Practice.dat", settings.data()), 1);
    EXPECT_EQ(ReadFile(kFile), settings);
    Bytes back(10, 0);
    EXPECT_EQ(PracticeSettings_Read("Save\\Practice.dat", back.data()), 2);
    EXPECT_EQ(back, settings);
}

TEST(PracticeInfoBar, TheBarLengthFollowsThePercent) {
    EXPECT_EQ(PracticeInfo::BarLength(50), 116);  // a tick at 103 + 116 = 219
    EXPECT_EQ(PracticeInfo::BarLength(100), 232);
    EXPECT_EQ(PracticeInfo::BarLength(0), 0);
    EXPECT_EQ(PracticeInfo::BarLength(-10), -23);
}

// The damage strip: none for a length of 0 or less, never wider than the
// row's 536 pixels past the zero tick.
TEST_F(PracticeFile, TheFlashStripIsLeftOutWithoutLengthAndCapped) {
    PracticeInfo info(-1);
    info.Reset();
    info.FlashBar(0, 0, nullptr);
    EXPECT_EQ(TASK_Resolve(info.strip), nullptr);
    info.FlashBar(0, -40, nullptr);
    EXPECT_EQ(TASK_Resolve(info.strip), nullptr);
    info.FlashBar(0, 5000, nullptr);
    Task* t = TASK_Resolve(info.strip);
    ASSERT_NE(t, nullptr);
    Rect r{};
    ASSERT_EQ(SprObj_GetSurfaceRect(TASK_MainSprite(t), &r, 0), 1);
    EXPECT_EQ(r.right - r.left, 536);
    info.FlashBar(0, 116, nullptr);
    t = TASK_Resolve(info.strip);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(SprObj_GetSurfaceRect(TASK_MainSprite(t), &r, 0), 1);
    EXPECT_EQ(r.right - r.left, 116);
}

namespace {

// A practice on the sample's battle: its actors (sets 4 and 5), its sprite
// files, the real battle frame.
class PracticeRun : public modes_test::SampleFightTest {
protected:
    void SetUp() override {
        SampleFightTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        InstallModes();
        Practice.ResetForTest();
        ChrSel.ResetForTest();
        RecordWork = {};
    }
    void TearDown() override {
        Practice.ResetForTest();
        SampleFightTest::TearDown();
    }

    // One frame with the buttons pressed (and their repeat pulse) in it;
    // -1 once the practice is no longer the game mode.
    int Frame(uint16_t pressed = 0) {
        if (GameMode != GM_PRACTICE)
            return -1;
        GameInput.pressed = pressed;
        GameInput.repeat = pressed;
        const int r = Practice.Frame();
        GameInput.pressed = GameInput.repeat = 0;
        return r;
    }
    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            Frame();
    }
    // Presses each key in its own frame, with a free frame after it.
    void Keys(const std::vector<uint16_t>& keys) {
        for (uint16_t k : keys) {
            Frame(k);
            Frame();
        }
    }
    void OpenMenu() {
        Frame(BTN_ESCAPE);
        ASSERT_EQ(Practice.state, 3);
        Frames(12);  // the menu opens and shows its cursor
        ASSERT_EQ(Practice.menu.state, 2);
    }
    // Frames until the mode leaves (2) or limit passes.
    int RunToEnd(int32_t limit = 200) {
        for (int32_t i = 0; i < limit; ++i) {
            const int r = Frame();
            if (r != 0)
                return r;
        }
        return 0;
    }
};

}  // namespace

TEST_F(PracticeRun, TheKeyboardRouteOfTheSubMenuWritesItsBytes) {
    std::filesystem::remove(kFile);
    Practice.Start(4, 5);
    Frames(2);
    ASSERT_EQ(Practice.state, 2);
    const Bytes defaults = {0, 1, 0, 0, 1, 1, 0, 0, 0, 0};
    EXPECT_EQ(Bytes(Practice.menu.settings, Practice.menu.settings + 10), defaults);
    OpenMenu();
    EXPECT_EQ(Practice.menu.row, 0);
    // Row 0: right three times (0 to 3), then once more wraps to 0, and
    // left wraps back to 3.
    Keys({BTN_RIGHT, BTN_RIGHT, BTN_RIGHT});
    EXPECT_EQ(Practice.menu.settings[0], 3);
    Keys({BTN_RIGHT});
    EXPECT_EQ(Practice.menu.settings[0], 0);
    Keys({BTN_LEFT});
    EXPECT_EQ(Practice.menu.settings[0], 3);
    // Up from row 0 is row 9 (resume); left and right change nothing there.
    Keys({BTN_UP});
    EXPECT_EQ(Practice.menu.row, 9);
    Keys({BTN_RIGHT, BTN_LEFT});
    // Down from 9 is row 0; down to row 6 (the display), right hides it.
    Keys({BTN_DOWN});
    EXPECT_EQ(Practice.menu.row, 0);
    Keys({BTN_DOWN, BTN_DOWN, BTN_DOWN, BTN_DOWN, BTN_DOWN});
    Keys({BTN_RIGHT, BTN_RIGHT});  // row 5: 1 to 2, then wraps to 0
    Keys({BTN_DOWN, BTN_RIGHT});
    EXPECT_EQ(Practice.menu.row, 6);
    // Row 8 ends the practice; both files are saved.
    Keys({BTN_DOWN, BTN_DOWN, BTN_A});
    EXPECT_EQ(RunToEnd(), 2);
    EXPECT_EQ(ReadFile(kFile), (Bytes{3, 1, 0, 0, 1, 0, 1, 0, 0, 0}));
    EXPECT_TRUE(std::filesystem::exists("Save/Survival.dat"));
}

TEST_F(PracticeRun, EscapeResumesAndTheDisplayFollowsTheByteChangedInTheMenu) {
    Practice.Start(4, 5);
    Frames(2);
    ASSERT_NE(Practice.info, nullptr);
    ASSERT_NE(TASK_Resolve(Practice.info->rows[0]), nullptr);
    OpenMenu();
    Keys({BTN_UP, BTN_UP, BTN_UP, BTN_UP, BTN_RIGHT});  // row 6: hidden
    EXPECT_EQ(Practice.menu.row, 6);
    Frame(BTN_ESCAPE);
    for (int32_t i = 0; i < 40 && Practice.state == 3; ++i)
        Frame();
    EXPECT_EQ(Practice.state, 2);
    EXPECT_EQ(Practice.info, nullptr) << "switched off: the rows are deleted";
    // And on again: row 0 comes back at (0, 96).
    OpenMenu();
    EXPECT_EQ(Practice.menu.row, 0) << "each opening starts from row 0";
    Keys({BTN_UP, BTN_UP, BTN_UP, BTN_UP, BTN_LEFT});
    Frame(BTN_ESCAPE);
    for (int32_t i = 0; i < 40 && Practice.state == 3; ++i)
        Frame();
    ASSERT_NE(Practice.info, nullptr);
    EXPECT_EQ(Practice.info->x, 0);
    EXPECT_EQ(Practice.info->y, 96);
    EXPECT_NE(TASK_Resolve(Practice.info->rows[0]), nullptr);
}

TEST_F(PracticeRun, TheEntryKeepsItsLevelFromBeforeThePractice) {
    // The character select's first pick: slot 0 of the id table.
    ChrSel.pick = 1;
    ChrSel.chosenSlot[0] = 0;
    ASSERT_EQ(ChrSel.Result(0, 0), 0);
    SurvivalMode::LoadCharacterRecord(0);
    BattleWorld.curExp->level = 4;
    SurvivalMode::StoreCharacterRecord(0);
    Practice.Start(4, 5);
    Frames(2);
    ASSERT_NE(BattleWorld.curExp, nullptr);
    EXPECT_EQ(BattleWorld.curExp->level, 9) << "the practice fights at level 9";
    OpenMenu();
    Keys({BTN_UP, BTN_UP, BTN_A});  // row 8: end
    EXPECT_EQ(RunToEnd(), 2);
    SurvivalMode::LoadCharacterRecord(0);
    EXPECT_EQ(BattleWorld.curExp->level, 4);
}

TEST_F(PracticeRun, TheEngineFollowsTheSettingsInAPracticeFight) {
    Practice.Start(4, 5);
    Frames(2);
    Task* player = Meka_SlotTask(0);
    Task* enemy = Meka_SlotTask(1);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(enemy, nullptr);
    uint8_t* s = Practice.menu.settings;
    // Both gauges full at the start (bytes 4 and 5 at 1).
    MekaSlot* es = Meka_SlotOf(enemy);
    MekaSlot* ps = Meka_SlotOf(player);
    EXPECT_EQ(es->gaugeRef->red, es->gaugeRef->length * 4096);
    EXPECT_EQ(ps->gaugeRef->red, ps->gaugeRef->length * 4096);

    // Standing refills the red gauge by rule 1, not by rule 0.
    ps->gaugeRef->red = 0;
    Meka_Stand(player, 0);
    EXPECT_EQ(ps->gaugeRef->red, ps->gaugeRef->length * 4096);
    s[PRACTICE_PLAYER_GAUGE] = 0;
    ps->gaugeRef->red = 0;
    Meka_Stand(player, 0);
    EXPECT_EQ(ps->gaugeRef->red, 0);

    // Byte 0 = 1: an enemy told to stand takes slot 4 (a slot without a
    // move plays move 0); the player keeps slot 0.
    s[PRACTICE_ACTION] = 1;
    Meka_SetState(enemy, -999, CMD_STAND, 0);
    EXPECT_EQ(es->cmdSlot, 4);
    Meka_SetState(player, -999, CMD_STAND, 0);
    EXPECT_EQ(ps->cmdSlot, CMD_STAND);
    s[PRACTICE_ACTION] = 0;
    Meka_SetState(enemy, -999, CMD_STAND, 0);
    EXPECT_EQ(es->cmdSlot, CMD_STAND);

    // Byte 1 = 1 holds an airborne enemy's recovery countdown at 1.
    BattleObject* eo = Bat_Obj(enemy);
    TASK_SetPosition(enemy, enemy->position->now.x, BattleMap.groundLine - 50);
    eo->recovery = 3;
    for (int32_t i = 0; i < 5; ++i)
        Bat_ObjFrameStep(enemy);
    EXPECT_EQ(eo->recovery, 1);
    s[PRACTICE_RECOVERY] = 0;
    Bat_ObjFrameStep(enemy);
    EXPECT_EQ(eo->recovery, 0);

    // A closed combo of the player's side: byte 3 = 2 refills only a
    // fallen enemy, and the display's row 1 becomes the last combo.
    s[PRACTICE_ENEMY_REFILL] = 2;
    eo->life[0].life = 10;
    eo->life[0].pending = 0;
    ps->comboHits = 3;
    ps->comboMoves = 2;
    ps->comboDamage = 500;
    EXPECT_EQ(Meka_EndCombo(player), 0);
    EXPECT_EQ(eo->life[0].pending, 0);
    ASSERT_NE(Practice.info, nullptr);
    EXPECT_NE(TASK_Resolve(Practice.info->rows[1]), nullptr);
    eo->life[0].life = 0;
    ps->comboHits = 3;
    ps->comboDamage = 500;
    Meka_EndCombo(player);
    EXPECT_EQ(eo->life[0].pending, 9999);
    // Outside the practice mode none of it happens.
    App_SetGameMode(GM_BATTLE);
    s[PRACTICE_ACTION] = 1;
    Meka_SetState(enemy, -999, CMD_STAND, 0);
    EXPECT_EQ(es->cmdSlot, CMD_STAND);
    App_SetGameMode(GM_PRACTICE);
}
