// The Hell menu and the Hell select driven frame by frame with scripted
// keys and pointer over Hell.dat files built by Python: the rewards
// announced once and only on a resume (A before B), the levels a clear or
// six tries open, the rows the keys skip without the rewards, the results
// of a decision and of a cancel, the resume without a character of the
// seven, the progress display; the select's two pages and its two tables.
#include "modes/hellmenu.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "adv/advgame.h"
#include "adv/savestate.h"
#include "battle/scenario.h"
#include "engine/sprobj.h"
#include "modes/modes.h"
#include "platform/input/input.h"
#include "tests/modes/modes_fixture.h"
#include "tests/platform/io/io_test_util.h"

namespace {

constexpr const char* kFile = "Save/Hell.dat";

// Writes a Hell.dat: the first `flags` cleared flags set (stage by stage,
// slot by slot), the tries of the stages listed as STAGE:TRIES, the reward
// words B and A.
constexpr const char* kScript = R"PY(
import struct, sys
path, flags, b, a = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
tries = dict(tuple(map(int, t.split(':'))) for t in sys.argv[5:])
out = b''
for r in range(28):
    f = [1 if r * 7 + s < flags else 0 for s in range(7)]
    out += struct.pack('<I7BB', tries.get(r, 0), *f, 0)
out += struct.pack('<II', b, a)
open(path, 'wb').write(out)
)PY";

// The frames of the test's "HellMenu.spr" and "SelectMode.spr".
constexpr int kMenuFrames = 78, kSelectFrames = 14;

class HellMenus : public modes_test::ModesTest {
protected:
    void SetUp() override {
        ModesTest::SetUp();
        if (HasFatalFailure())
            return;
        std::filesystem::create_directory("Save");
        io_test::WriteAll(At("make.py"), kScript);
        AddBmp("Sheet.bmp", 64, 32, 0xC0C0FF);
        AddBmp("HELL_CLEAR.bmp", 64, 48, 0x8080FF);
        AddSprite("HellMenu.spr", kMenuFrames);
        AddSprite("SelectMode.spr", kSelectFrames);
        for (const char* name : {"SystemSE_Menu.wav", "SystemSE_Cursor.wav", "SystemSE_Select.wav",
                                 "SystemSE_Cancel.wav", "SystemSE_Fail.wav"})
            AddFile(name, battlesound::Level(441, 1000));
        AdvArchive = BattleArchive;
        Mode_Runners = {nullptr, [] {
                            TASK_RunAll();
                            SprObj_AnimateAll();
                        }};
        GameInput = InputState{};
        AdvMouse = AdvMouseBlock{};
        savedHooks_ = SCR_Modes;
        HellMenu_Install();
        for (int v : {35, 197, 198, 199})
            Save.GameVars[v] = 777;
        HellMenu.ResetForTest();
        HellSelect.ResetForTest();
        HellRecordsLoaded = false;
    }
    void TearDown() override {
        HellMenu.ResetForTest();
        HellSelect.ResetForTest();
        SCR_Modes = savedHooks_;
        Mode_Runners = savedRunners_;
        GameInput = InputState{};
        AdvMouse = AdvMouseBlock{};
        AdvArchive = nullptr;
        ModesTest::TearDown();
    }

    void AddSprite(const std::string& name, int frames) {
        FixtureSpr spr;
        spr.bitmaps = {"Sheet"};
        spr.frames.resize(size_t(frames));
        for (FixtureSprFrame& f : spr.frames)
            f.chips = {engine_test::Chip(0, {0, 0, 64, 32}, {0, 0, 64, 32})};
        AddFile(name, Fixture_SprWrite(spr));
    }
    void Make(int flags, int b = 0, int a = 0, const std::string& tries = "") {
        const std::string cmd = "python3 " + At("make.py") + " " + kFile + " " +
                                std::to_string(flags) + " " + std::to_string(b) + " " +
                                std::to_string(a) + " " + tries;
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // The reward words as the file holds them: B, A.
    std::vector<int> Words() const {
        const std::string bytes = io_test::ReadAll(kFile);
        if (bytes.size() != HELL_RECORD_SIZE)
            return {};
        return {bytes[336] | bytes[337] << 8, bytes[340] | bytes[341] << 8};
    }

    // One frame of a menu with these repeat pulses and presses.
    template <class M>
    int Step(M& mode, uint16_t repeat = 0, uint16_t pressed = 0) {
        GameInput.repeat = repeat;
        GameInput.pressed = pressed;
        const int r = mode.Frame();
        GameInput.repeat = GameInput.pressed = 0;
        AdvMouse.movedLast = AdvMouse.moved;
        AdvMouse.moved = 0;
        AdvMouse.buttons = 0;
        left_ = left_ || r == 2;
        return r;
    }
    // Keys by letter: L R U D directions, A confirm, B cancel, '.' nothing,
    // 'w' sixteen frames of nothing.
    template <class M>
    void Keys(M& mode, const std::string& keys) {
        for (char k : keys) {
            if (left_)
                return;
            if (k == 'w') {
                Keys(mode, std::string(16, '.'));
                continue;
            }
            static const uint16_t kBits[] = {BTN_LEFT, BTN_RIGHT, BTN_UP, BTN_DOWN, BTN_A, BTN_B};
            const size_t i = std::string("LRUDAB").find(k);
            if (i < 4)
                Step(mode, kBits[i]);
            else if (i < 6)
                Step(mode, 0, kBits[i]);
            else
                Step(mode);
        }
    }
    template <class M>
    bool RunToEnd(M& mode, int n = 200) {
        for (int i = 0; i < n && !left_; ++i)
            Step(mode);
        return left_;
    }
    void OpenMenu(int32_t resume) {
        left_ = false;
        HellMenu.Start(resume);
        Step(HellMenu);
    }
    // Runs the menu until it takes input again (after an announcement).
    void ToInput() {
        // A press closes the picture or the announcement once it may.
        for (int i = 0; i < 100 && !left_ && HellMenu.state != HELLMENU_INPUT; ++i)
            Step(HellMenu, 0, HellMenu.subState == 0 && i % 10 == 0 ? BTN_A : 0);
        ASSERT_EQ(HellMenu.state, HELLMENU_INPUT);
    }
    static int32_t FrameOf(const HellMenuItem& item) {
        const SpriteObject* o = SprObj_Get(TASK_MainSprite(TASK_Resolve(item.task)));
        return o && o->type == 1 ? o->frame : -1;  // -1 also for a surface
    }
    static std::vector<int> Vars() {
        return {Save.GameVars[35], Save.GameVars[197], Save.GameVars[198], Save.GameVars[199]};
    }

    bool left_ = false;
    // Taken as the test is made, before a set-up that may skip.
    ModeFrameRunners savedRunners_ = Mode_Runners;
    ScenarioModeHooks savedHooks_{};
};

// A fifth of the flags earns B, half of them A; each is announced on the
// return from a battle only, A first, once: its word set in the file.
TEST_F(HellMenus, RewardsAreAnnouncedOnceOnResume) {
    struct Case {
        int flags;
        std::vector<std::string> announced;  // on three returns in a row
        std::vector<int> words;              // B, A at the end
    } cases[] = {
        {39, {"", "", ""}, {0, 0}},
        {40, {"B", "", ""}, {1, 0}},
        {97, {"B", "", ""}, {1, 0}},
        {98, {"A", "B", ""}, {1, 1}},
    };
    for (const Case& c : cases) {
        Make(c.flags);
        // A start that is no return announces nothing.
        OpenMenu(0);
        EXPECT_EQ(HellMenu.state, HELLMENU_INPUT) << c.flags;
        Keys(HellMenu, "B");
        ASSERT_TRUE(RunToEnd(HellMenu));
        EXPECT_EQ(Words(), std::vector<int>({0, 0})) << c.flags;
        for (size_t run = 0; run < c.announced.size(); ++run) {
            const size_t before = Trace("hell reward").size();
            HellMenu.NoteBattle(1, 0, 2);
            OpenMenu(1);
            const std::vector<std::string> lines = Trace("hell reward");
            const std::string got =
                lines.size() > before ? lines.back().substr(lines.back().size() - 1) : "";
            EXPECT_EQ(lines.size(), before + (got.empty() ? 0 : 1));
            EXPECT_EQ(got, c.announced[run]) << c.flags << " flags, return " << run;
            EXPECT_EQ(HellMenu.state, got.empty() ? HELLMENU_INPUT : HELLMENU_ANNOUNCE);
            if (!got.empty()) {
                // Its picture stands until a button closes it.
                Keys(HellMenu, std::string(40, '.'));
                EXPECT_EQ(FrameOf(HellMenu.info), got == "A" ? 76 : 77);
            }
            ToInput();
            // The announcement gives the hover back to the character.
            EXPECT_EQ(HellMenu.hovered, 2);
            Keys(HellMenu, "BBB");
            ASSERT_TRUE(RunToEnd(HellMenu));
        }
        EXPECT_EQ(Words(), c.words) << c.flags;
    }
}

// Level l + 1 of a kind opens by a clear of level l or by six tries of it;
// the level page's keys move among the open levels only.
TEST_F(HellMenus, LevelsOpenByAClearOrSixTries) {
    struct Case {
        const char* name;
        int flags;
        std::string tries;
        int32_t kind;
        int32_t highest;
    } cases[] = {
        {"nothing played", 0, "", 0, 0},
        {"five tries", 0, "0:5", 0, 0},
        {"six tries", 0, "0:6", 0, 1},
        {"a clear of level 0", 1, "", 0, 1},
        {"six tries of level 1 of kind 2", 0, "8:9 9:6", 2, 2},
        {"every level of kind 3 tried", 0, "12:6 13:6 14:6", 3, 3},
    };
    for (const Case& c : cases) {
        Make(c.flags, 0, 0, c.tries);
        OpenMenu(0);
        Keys(HellMenu, std::string(size_t(c.kind + 1), 'D') + "A");
        ASSERT_EQ(HellMenu.page, HELLMENU_LEVELS) << c.name;
        EXPECT_EQ(HellMenu.kind, c.kind) << c.name;
        EXPECT_EQ(HellMenu.highestLevel, c.highest) << c.name;
        for (int32_t l = 0; l < HELL_LEVELS; ++l)
            EXPECT_EQ(FrameOf(HellMenu.levels[l]), l <= c.highest ? 10 + 4 * c.kind + l : 38)
                << c.name << " level " << l;
        // Up from level 0 goes to the highest open level, down past it back
        // to level 0.
        Keys(HellMenu, "U");
        EXPECT_EQ(HellMenu.hovered, c.highest) << c.name;
        Keys(HellMenu, "D");
        EXPECT_EQ(HellMenu.hovered, 0) << c.name;
        Keys(HellMenu, "BB");
        ASSERT_TRUE(RunToEnd(HellMenu));
    }
}

// Without the rewards the keys skip rows 6 and 7; reward B opens row 6,
// reward A row 7.
TEST_F(HellMenus, KeysSkipTheRowsOfRewardsNotEarned) {
    struct Case {
        const char* name;
        int flags;
        std::string tries;
        std::vector<int32_t> down, up;  // from no hover
    } cases[] = {
        {"no progress", 0, "", {0, 1, 2, 3, 4, 5, 8, 0}, {8, 5, 4}},
        {"reward B by tries", 0, "0:35", {0, 1, 2, 3, 4, 5, 6, 8, 0}, {8, 6, 5}},
        {"reward A", 98, "", {0, 1, 2, 3, 4, 5, 6, 7, 8, 0}, {8, 7, 6}},
    };
    for (const Case& c : cases) {
        Make(c.flags, 1, 1, c.tries);
        for (int pass = 0; pass < 2; ++pass) {
            OpenMenu(0);
            const std::vector<int32_t>& want = pass == 0 ? c.down : c.up;
            std::vector<int32_t> got;
            for (size_t i = 0; i < want.size(); ++i) {
                Keys(HellMenu, pass == 0 ? "D" : "U");
                got.push_back(HellMenu.hovered);
            }
            EXPECT_EQ(got, want) << c.name << (pass == 0 ? " down" : " up");
            Keys(HellMenu, "B");
            ASSERT_TRUE(RunToEnd(HellMenu));
        }
        // The rows without their reward show the locked plate and take no
        // pointer.
        OpenMenu(0);
        const bool b = c.down.size() > 8, a = c.down.size() > 9;
        EXPECT_EQ(FrameOf(HellMenu.rows[6]), b ? 6 : 9) << c.name;
        EXPECT_EQ(FrameOf(HellMenu.rows[7]), a ? 7 : 9) << c.name;
        EXPECT_EQ(TASK_Resolve(HellMenu.rows[7].task)->mouse != nullptr, a) << c.name;
        Keys(HellMenu, "B");
        ASSERT_TRUE(RunToEnd(HellMenu));
    }
}

// A confirmed character answers 0 with the kind, the level and its id; a
// cancel or the leave row answers 1 and -1s; cancels step back a page.
TEST_F(HellMenus, DecisionAndCancelWriteTheResults) {
    struct Case {
        const char* name;
        const char* keys;
        std::vector<int> vars;  // 35, 197, 198, 199
    } cases[] = {
        {"kind 1, level 0, icon 2",
         "DDA"
         "A"
         "RRA",
         {0, 1, 0, 13}},
        {"kind 0, level 0, icon 6 by left",
         "DA"
         "A"
         "LA",
         {0, 0, 0, 6}},
        {"icon 3 after a step back",
         "DAAR"
         "B"
         "A"
         "RRRA",
         {0, 0, 0, 10}},
        {"a cancel on the kind page", "DB", {1, -1, -1, -1}},
        {"back from the level page",
         "DDDAB"
         "B",
         {1, -1, -1, -1}},
        {"the leave row", "UA", {1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        Make(1, 0, 0, "");
        for (int v : {35, 197, 198, 199})
            Save.GameVars[v] = 777;
        OpenMenu(0);
        Keys(HellMenu, c.keys);
        EXPECT_TRUE(RunToEnd(HellMenu)) << c.name;
        EXPECT_EQ(Vars(), c.vars) << c.name;
    }
    // The confirmed stage is the one a resume opens on.
    EXPECT_EQ(HellMenu.lastKind, 0);
    EXPECT_EQ(HellMenu.lastSlot, 3);
    EXPECT_EQ(Trace("sound start hellmenu SystemSE_Cancel.wav").size(), 4u);
}

// A resume opens on the last stage: the character page with its icon
// hovered, or, for a character outside the seven, the level page with the
// level hovered; without a stage the kind page.
TEST_F(HellMenus, ResumeOpensOnTheLastStage) {
    Make(0, 1, 1, "4:6");
    struct Case {
        int32_t kind, level, slot;
        int32_t page, hovered;
    } cases[] = {
        {1, 1, 4, HELLMENU_CHARACTERS, 4},
        {1, 1, -1, HELLMENU_LEVELS, 1},
        {-1, -1, -1, HELLMENU_KINDS, -1},
        {7, 0, 0, HELLMENU_KINDS, -1},
    };
    for (const Case& c : cases) {
        HellMenu.NoteBattle(c.kind, c.level, c.slot);
        OpenMenu(1);
        EXPECT_EQ(HellMenu.page, c.page) << c.kind << " " << c.level << " " << c.slot;
        EXPECT_EQ(HellMenu.hovered, c.hovered) << c.kind << " " << c.level << " " << c.slot;
        // From there a confirm (or on the kind page a cancel) ends the menu.
        Keys(HellMenu, c.page == HELLMENU_KINDS ? "B" : c.page == HELLMENU_LEVELS ? "AA" : "A");
        ASSERT_TRUE(RunToEnd(HellMenu));
        if (c.page != HELLMENU_KINDS) {
            EXPECT_EQ(Vars(), std::vector<int>({0, 1, 1, c.slot >= 0 ? 14 : 4}));
        }
    }
}

// The progress display: the percentage on its surface, the full picture at
// 100 percent.
TEST_F(HellMenus, ProgressShowsTheFullPictureAtAHundredPercent) {
    for (int flags : {0, 195, 196}) {
        Make(flags, 1, 1);
        OpenMenu(0);
        EXPECT_EQ(HellMenuMode::ProgressPercent(HellRecords), flags * 100 / 196);
        EXPECT_EQ(FrameOf(HellMenu.progress), flags == 196 ? 57 : -1) << flags;
        Keys(HellMenu, "B");
        ASSERT_TRUE(RunToEnd(HellMenu));
    }
}

// The reward picture opens from row 7 and gives the input back.
TEST_F(HellMenus, RowSevenShowsTheRewardPicture) {
    Make(98, 1, 1);
    OpenMenu(0);
    Keys(HellMenu, "UUA");
    EXPECT_EQ(HellMenu.state, HELLMENU_PICTURE);
    EXPECT_TRUE(TASK_Resolve(HellMenu.info.task));
    ToInput();
    EXPECT_EQ(HellMenu.hovered, 7);
    Keys(HellMenu, "B");
    ASSERT_TRUE(RunToEnd(HellMenu));
    EXPECT_EQ(Vars(), std::vector<int>({1, -1, -1, -1}));
}

// ---------------------------------------------------------------------------
// The Hell select.

TEST_F(HellMenus, SelectAnswersFromItsTwoTables) {
    EXPECT_EQ(HellSelect_FirstValue(0), 88);
    EXPECT_EQ(HellSelect_FirstValue(1), 4);
    const int32_t second[] = {89, 92, 90, 91, -1};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(HellSelect_SecondValue(i), second[i]);

    struct Case {
        const char* name;
        const char* keys;       // page 0, the turn (w), page 1 with nothing hovered
        std::vector<int> vars;  // 35, 197, 198, 199
    } cases[] = {
        {"the first items",
         "Aw"
         "DA",
         {1, 88, 89, 777}},
        {"up from none on page 1 is the fifth",
         "DAw"
         "UA",
         {1, 4, -1, 777}},
        {"down wraps",
         "DDAw"
         "DDDDDDDA",
         {1, 88, 92, 777}},
        {"up from the first is the last",
         "UAw"
         "DDDA",
         {1, 4, 90, 777}},
        {"a confirm with nothing hovered waits",
         "DAw"
         "AAD"
         "A",
         {1, 4, 89, 777}},
        {"a cancel on page 1 goes back",
         "DAw"
         "B"
         "UAw"
         "DDDDA",
         {1, 88, 91, 777}},
        {"a cancel on page 0 leaves", "DB", {0, 777, 777, 777}},
    };
    for (const Case& c : cases) {
        for (int v : {35, 197, 198, 199})
            Save.GameVars[v] = 777;
        left_ = false;
        HellSelect.Start();
        Keys(HellSelect, c.keys);
        EXPECT_TRUE(RunToEnd(HellSelect)) << c.name;
        EXPECT_EQ(Vars(), c.vars) << c.name;
        EXPECT_EQ(HellSelect.first, -1);
        EXPECT_EQ(HellSelect.sprFile, -1);
    }
}

// The cancel on page 1 hovers the first choice again; a click after the
// pointer has left every item (and moved on) confirms nothing.
TEST_F(HellMenus, SelectPointerAndCancel) {
    left_ = false;
    HellSelect.Start();
    Keys(HellSelect, "DAw");
    ASSERT_EQ(HellSelect.state, HELLSELECT_SECOND);
    EXPECT_EQ(HellSelect.hovered, -1);
    // The pointer enters item 3, then leaves every item.
    Task* label = TASK_Resolve(HellSelect.items[1][3].label);
    ASSERT_TRUE(label && label->mouse);
    label->mouse->hover = HOVER_ENTERED;
    AdvMouse.moved = 1;
    Step(HellSelect);
    EXPECT_EQ(HellSelect.hovered, 3);
    label->mouse->hover = HOVER_LEFT;
    AdvMouse.moved = 1;
    Step(HellSelect);
    AdvMouse.moved = 1;
    Step(HellSelect);
    EXPECT_EQ(HellSelect.hovered, -1);
    AdvMouse.buttons = ADVMOUSE_LEFT_PRESSED;
    Step(HellSelect);
    EXPECT_EQ(HellSelect.state, HELLSELECT_SECOND);
    Keys(HellSelect, "B");
    EXPECT_EQ(HellSelect.state, HELLSELECT_FIRST);
    EXPECT_EQ(HellSelect.page, 0);
    EXPECT_EQ(HellSelect.hovered, 1);
    Keys(HellSelect, "B");
    ASSERT_TRUE(RunToEnd(HellSelect));
    EXPECT_EQ(Save.GameVars[35], 0);
}

}  // namespace
