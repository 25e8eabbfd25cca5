// The character select driven frame by frame with scripted keys and mouse:
// the cursor's moves on grids of 8 and 6 columns with and without the extra
// cell, the picks and the results after confirms and cancels, the extra
// cell ending the selection at the second pick, the partner rules of kind 2,
// the state lists of kind 3, the start's arguments held in range and a bad
// kind, each pick's cursor kept for the next use, and a close that leaves
// nothing of the screen behind.
#include "modes/chrsel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adv/advgame.h"
#include "battle/scenario.h"
#include "modes/modes.h"
#include "modes/record.h"
#include "platform/input/input.h"
#include "tests/modes/modes_fixture.h"

namespace {

int TaskFrames = 0;

// The first frame of each animation of the test's sprite file (the
// sample's layout): markers, open, its overlay, closed, its overlay, pips,
// plate, labels, digits, extra, its overlay, title.
constexpr int kAnimFrames[12] = {0, 4, 5, 6, 7, 8, 10, 11, 16, 26, 27, 28};

class ChrSelect : public modes_test::ModesTest {
protected:
    void SetUp() override {
        ModesTest::SetUp();
        if (HasFatalFailure())
            return;
        AddBmp("ChrSel.bmp", 64, 96, 0xC0C0FF);
        FixtureSpr spr;
        spr.bitmaps = {"ChrSel"};
        spr.frames.resize(33);
        for (FixtureSprFrame& f : spr.frames)
            f.chips = {engine_test::Chip(0, {0, 0, 64, 96}, {0, 0, 64, 96})};
        for (int k = 0; k < 12; ++k)
            spr.anims[k].steps = {{uint16_t(kAnimFrames[k]), 0}};
        AddFile("ChrSel.spr", Fixture_SprWrite(spr));
        for (const char* name : {"SystemSE_Menu.wav", "SystemSE_Cursor.wav", "SystemSE_Select.wav",
                                 "SystemSE_Cancel.wav", "SystemSE_Fail.wav"})
            AddFile(name, battlesound::Level(441, 1000));
        AdvArchive = BattleArchive;
        savedRecord_ = SurvivalRecord;
        Record_SetDefaults(&SurvivalRecord);
        TaskFrames = 0;
        Mode_Runners = {nullptr, [] {
                            ++TaskFrames;
                            TASK_RunAll();
                            SprObj_AnimateAll();
                        }};
        GameInput = InputState{};
        AdvMouse = AdvMouseBlock{};
        savedHooks_ = SCR_Modes;
        ChrSel_Install();
        ChrSel.ResetForTest();
    }
    void TearDown() override {
        SCR_Modes = savedHooks_;
        ChrSel.ResetForTest();
        Mode_Runners = savedRunners_;
        SurvivalRecord = savedRecord_;
        GameInput = InputState{};
        AdvMouse = AdvMouseBlock{};
        AdvArchive = nullptr;
        ModesTest::TearDown();
    }

    // One frame of the select with these repeat pulses and presses.
    int Step(uint16_t repeat = 0, uint16_t pressed = 0) {
        GameInput.repeat = repeat;
        GameInput.pressed = pressed;
        const int r = ChrSel.Frame();
        GameInput.repeat = GameInput.pressed = 0;
        left_ = left_ || r == 2;
        return r;
    }
    // Opens the select and runs it until it takes input.
    void Open(int32_t kind, int32_t picks, int32_t columns, int32_t x = 0, int32_t y = 0) {
        left_ = false;
        ChrSel.Start(kind, picks, x, y, columns);
        for (int i = 0; i < 40 && ChrSel.state != CHRSEL_INPUT; ++i)
            Step();
        ASSERT_EQ(ChrSel.state, CHRSEL_INPUT);
    }
    // Keys by letter: L R U D directions, A confirm, B cancel, '.' nothing.
    void Keys(const std::string& keys) {
        for (char k : keys) {
            if (left_)
                return;
            static const uint16_t kBits[] = {BTN_LEFT, BTN_RIGHT, BTN_UP, BTN_DOWN, BTN_A, BTN_B};
            const size_t i = std::string("LRUDAB").find(k);
            if (i < 4)
                Step(kBits[i]);
            else if (i < 6)
                Step(0, kBits[i]);
            else
                Step();
        }
    }
    // Runs until the select leaves (at most n frames): whether it left.
    bool RunToEnd(int n = 200) {
        for (int i = 0; i < n && !left_; ++i)
            Step();
        return left_;
    }
    int32_t Cursor() const { return ChrSel.chosenSlot[ChrSel.pick]; }
    // Commands 108 (list 0) or 109 (list 1) for the indexes -1 to 3.
    std::vector<int32_t> Results(int32_t list) const {
        std::vector<int32_t> r;
        for (int32_t i = -1; i <= 3; ++i)
            r.push_back(list == 0 ? SCR_ChrSelResult(i) : SCR_ChrSelResult2(i));
        return r;
    }
    // Opens kind 2 for two picks with every slot open as a partner, confirms
    // slot `first` and so reaches the second pick, where the extra cell is.
    void ToSecondPick(int32_t columns, int32_t first) {
        SurvivalRecord.partnerSlots = 1;
        SurvivalRecord.repeatPicks = 1;
        for (BattleRecordEntry& e : SurvivalRecord.entries)
            e.partnerAllowed = 1;
        Open(2, 2, columns);
        ChrSel.MoveCursor(first, 1, 0);
        Keys("A");
        ASSERT_EQ(ChrSel.pick, 1);
    }

    bool left_ = false;
    BattleRecord savedRecord_{};
    // Taken as the test is made, before a set-up that may skip.
    ModeFrameRunners savedRunners_ = Mode_Runners;
    ScenarioModeHooks savedHooks_{};
};

struct Move {
    int32_t from;
    char key;
    int32_t to;
};

}  // namespace

// The cursor's moves for each key from a cell, the extra cell not shown
// (kind 1) and shown (kind 2 at the second pick).
TEST_F(ChrSelect, KeysMoveTheCursorOnGridsOf8And6Columns) {
    struct Case {
        int32_t columns;
        bool extra;
        std::vector<Move> moves;
    } cases[] = {
        // 5 rows of 8.
        {8,
         false,
         {{0, 'L', 7},
          {8, 'L', 15},
          {5, 'L', 4},
          {7, 'R', 0},
          {39, 'R', 32},
          {3, 'R', 4},
          {3, 'U', 35},
          {11, 'U', 3},
          {35, 'D', 3},
          {3, 'D', 11},
          {32, 'L', 39}}},
        {8, true, {{3, 'U', 40}, {35, 'D', 40}, {11, 'U', 3}, {0, 'L', 7}, {3, 'D', 11}}},
        // 7 rows of 6, the last holding 36 to 39.
        {6,
         false,
         {{34, 'D', 4},
          {35, 'D', 5},
          {33, 'D', 39},
          {4, 'U', 34},
          {5, 'U', 35},
          {2, 'U', 38},
          {36, 'L', 39},
          {39, 'R', 36},
          {5, 'R', 0},
          {6, 'L', 11},
          {37, 'U', 31}}},
        {6, true, {{34, 'D', 40}, {35, 'D', 40}, {33, 'D', 39}, {4, 'U', 40}, {0, 'U', 40}}},
    };
    for (const Case& c : cases) {
        ChrSel.ResetForTest();
        if (c.extra)
            ToSecondPick(c.columns, 0);
        else
            Open(1, 1, c.columns);
        ASSERT_EQ(ChrSel.rows, c.columns == 8 ? 5 : 7);
        for (const Move& m : c.moves) {
            ChrSel.MoveCursor(m.from, 1, 0);
            ASSERT_EQ(Cursor(), m.from);
            Keys(std::string(1, m.key));
            EXPECT_EQ(Cursor(), m.to)
                << c.columns << " columns, extra cell " << (c.extra ? "shown" : "not shown") << ": "
                << m.key << " from " << m.from;
        }
        Keys("BB");
        EXPECT_TRUE(RunToEnd());
    }
}

// Leaving the extra cell up or down goes back to the column the cursor
// came from; left and right do nothing on it.
TEST_F(ChrSelect, TheExtraCellLeadsBackToTheColumnItWasEnteredFrom) {
    struct Case {
        int32_t columns, from;
        const char* keys;
        int32_t to;
    } cases[] = {
        {8, 34,
         "D"
         "U",
         34},
        {8, 34,
         "D"
         "D",
         2},
        {8, 2,
         "U"
         "U",
         34},
        {8, 2,
         "U"
         "LR",
         40},
        {6, 35,
         "D"
         "U",
         35},
        {6, 35,
         "D"
         "D",
         5},
        {6, 4,
         "U"
         "U",
         34},
        {6, 3,
         "U"
         "D",
         3},
    };
    for (const Case& c : cases) {
        ChrSel.ResetForTest();
        ToSecondPick(c.columns, 0);
        ChrSel.MoveCursor(c.from, 1, 0);
        Keys(c.keys);
        EXPECT_EQ(Cursor(), c.to) << c.columns << " columns from " << c.from << ": " << c.keys;
        Keys("BB");
        EXPECT_TRUE(RunToEnd());
    }
}

// The results read by commands 108 and 109 after confirms and cancels: only
// picks made count, whatever the fields hold for the cursor.
TEST_F(ChrSelect, ResultsCountOnlyThePicksMade) {
    // Slots 0, 2, 4 to 8 (ids 4, 6, 8, 9, 10, 13, 14) are open by default.
    struct Case {
        const char* name;
        int32_t kind, picks;
        const char* keys;                 // from slot 0
        std::vector<int32_t> slots, ids;  // results -1, 0, 1, 2, 3
    } cases[] = {
        {"cancel at the first pick", 1, 1, "RRB", {-1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1}},
        {"one pick", 1, 1, "RRA", {-1, 2, -1, -1, -1}, {-1, 6, -1, -1, -1}},
        {"two picks",
         1,
         2,
         "AR"
         "RA",
         {-1, 0, 2, -1, -1},
         {-1, 4, 6, -1, -1}},
        {"a pick taken back",
         1,
         2,
         "RRA"
         "BB",
         {-1, -1, -1, -1, -1},
         {-1, -1, -1, -1, -1}},
        {"taken back and picked again",
         1,
         2,
         "A"
         "B"
         "RRA"
         "DLA",
         {-1, 2, 9, -1, -1},
         {-1, 6, 18, -1, -1}},
        {"three picks of kind 0",
         0,
         3,
         "A"
         "RRRRA"
         "RA",
         {-1, 0, 4, 5, -1},
         {-1, 4, 8, 9, -1}},
        {"a closed cell is refused",
         1,
         1,
         "RA"
         "RA",
         {-1, 2, -1, -1, -1},
         {-1, 6, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        ChrSel.ResetForTest();
        SurvivalRecord.entries[9].selectable = 1;  // id 18
        Open(c.kind, c.picks, 8);
        Played().clear();
        Keys(c.keys);
        EXPECT_TRUE(RunToEnd()) << c.name;
        EXPECT_EQ(Results(0), c.slots) << c.name;
        EXPECT_EQ(Results(1), c.ids) << c.name;
    }
    // After the cancel at the first pick the field still holds the cursor.
    ChrSel.ResetForTest();
    Open(1, 1, 8);
    Keys("RRB");
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(ChrSel.chosenSlot[0], 2);
    EXPECT_EQ(SCR_ChrSelResult(0), -1);
}

// Each confirmed pick is traced; a closed cell plays the Fail sound only.
TEST_F(ChrSelect, ConfirmsAreTracedAndAClosedCellFails) {
    Open(1, 2, 8);
    Keys("RA");  // slot 1, id 73: closed
    EXPECT_EQ(ChrSel.pick, 0);
    EXPECT_EQ(Trace("sound start chrsel SystemSE_Fail.wav").size(), 1u);
    Keys(
        "RA"
        "DA"
        "UA");  // slot 2; slot 10 (id 19) closed, then slot 2 again
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Trace("chrsel pick 0 slot 2 id 6").size(), 1u);
    EXPECT_EQ(Trace("chrsel pick 1 slot 2 id 6").size(), 1u);
    EXPECT_EQ(Trace("chrsel pick").size(), 2u);
    EXPECT_EQ(Trace("sound start chrsel SystemSE_Fail.wav").size(), 2u);
    EXPECT_EQ(ChrSel.pick, 2);
}

// Kinds 2 and 3 show the extra cell from the second pick on; confirming it
// ends the selection with the picks made so far.
TEST_F(ChrSelect, TheExtraCellEndsTheSelectionAtTheSecondPick) {
    for (int32_t kind : {2, 3}) {
        ChrSel.ResetForTest();
        SurvivalRecord.partnerSlots = 2;
        for (BattleRecordEntry& e : SurvivalRecord.entries)
            e.partnerAllowed = 1;
        ChrSel.SetCharacterState(0, -1, 1);
        ChrSel.SetCharacterState(1, -1, 1);
        Open(kind, 3, 8);
        EXPECT_EQ(ChrSel.cells[CHRSEL_EXTRA].main.index, -1) << "kind " << kind;
        Keys("RRA");
        ASSERT_EQ(ChrSel.pick, 1);
        ASSERT_NE(TASK_Resolve(ChrSel.cells[CHRSEL_EXTRA].main), nullptr) << "kind " << kind;
        // The second pick starts on the first pick's cell.
        EXPECT_EQ(Cursor(), 2);
        Keys("UA");
        EXPECT_TRUE(RunToEnd()) << "kind " << kind;
        EXPECT_EQ(ChrSel.pick, 1);
        EXPECT_EQ(Results(0), (std::vector<int32_t>{-1, 2, -1, -1, -1})) << "kind " << kind;
        EXPECT_EQ(Results(1), (std::vector<int32_t>{-1, 6, -1, -1, -1})) << "kind " << kind;
    }
    // Kind 1 has no extra cell: up from the top row wraps.
    ChrSel.ResetForTest();
    Open(1, 2, 8);
    Keys("A");
    EXPECT_EQ(ChrSel.cells[CHRSEL_EXTRA].main.index, -1);
    Keys("U");
    EXPECT_EQ(Cursor(), 32);
}

// Kind 2: the record's partner slots end the selection after one or two
// picks, and a character already picked is taken unless picks may repeat.
TEST_F(ChrSelect, Kind2FollowsTheRecordsPartnerRules) {
    struct Case {
        int32_t partnerSlots;
        bool anyPartner;
        int32_t picksMade;  // confirming slot 0 again and again
    } cases[] = {{0, true, 1}, {1, true, 2}, {2, true, 3}, {2, false, 1}};
    for (const Case& c : cases) {
        ChrSel.ResetForTest();
        Record_SetDefaults(&SurvivalRecord);
        SurvivalRecord.partnerSlots = c.partnerSlots;
        SurvivalRecord.repeatPicks = 1;
        for (BattleRecordEntry& e : SurvivalRecord.entries)
            e.partnerAllowed = c.anyPartner ? 1 : 0;
        Open(2, 3, 8);
        Keys("AAA");
        EXPECT_TRUE(RunToEnd()) << "partner slots " << c.partnerSlots;
        EXPECT_EQ(ChrSel.pick, c.picksMade) << "partner slots " << c.partnerSlots;
    }

    // No repeats: at the second pick the first pick's character is taken.
    ChrSel.ResetForTest();
    Record_SetDefaults(&SurvivalRecord);
    SurvivalRecord.partnerSlots = 1;
    SurvivalRecord.repeatPicks = 0;
    SurvivalRecord.entries[0].partnerAllowed = 1;
    SurvivalRecord.entries[2].partnerAllowed = 1;
    Open(2, 2, 8);
    Keys("A");
    ASSERT_EQ(ChrSel.pick, 1);
    EXPECT_EQ(ChrSel.GetCellState(2, 1, 0), 2);
    EXPECT_EQ(ChrSel.GetCellState(2, 1, 2), 1);
    EXPECT_EQ(ChrSel.GetCellState(2, 1, 4), 0);  // selectable, but no partner
    Played().clear();
    Keys("A");
    EXPECT_EQ(ChrSel.pick, 1);
    EXPECT_EQ(Trace("sound start chrsel SystemSE_Fail.wav").size(), 1u);
    Keys("RRA");
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Results(0), (std::vector<int32_t>{-1, 0, 2, -1, -1}));
}

// Kind 3 shows the state lists of command 110; a bad list or id changes
// nothing and says so.
TEST_F(ChrSelect, Kind3ShowsTheScenariosStateLists) {
    ChrSel.SetCharacterState(0, 73, 1);  // slot 1
    ChrSel.SetCharacterState(1, -1, 1);
    ChrSel.SetCharacterState(1, 73, 0);
    ChrSel.SetCharacterState(3, -1, 1);
    ChrSel.SetCharacterState(0, 5, 1);  // not in the table
    EXPECT_EQ(Trace(battlesound::U8(u8"不正な数値 3|")).size(), 1u);
    EXPECT_EQ(Trace(battlesound::U8(u8"不正な数値 5|")).size(), 1u);
    EXPECT_EQ(ChrSel.GetCellState(3, 0, 0), 0);
    EXPECT_EQ(ChrSel.GetCellState(3, 0, 1), 1);
    EXPECT_EQ(ChrSel.GetCellState(3, 1, 1), 0);
    EXPECT_EQ(ChrSel.GetCellState(3, 1, 7), 1);
    EXPECT_EQ(ChrSel.GetCellState(3, 2, 7), 0);

    Open(3, 2, 8);
    Keys("A");  // slot 0 is closed in list 0
    EXPECT_EQ(ChrSel.pick, 0);
    Keys("RA");  // slot 1 open; then the cursor stays on it, closed in list 1
    ASSERT_EQ(ChrSel.pick, 1);
    Keys("A");
    EXPECT_EQ(ChrSel.pick, 1);
    Keys("RA");
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Results(1), (std::vector<int32_t>{-1, 73, 6, -1, -1}));
}

// The start holds its arguments in range; a kind outside 0 to 3 leaves in
// the first frame with every result -1 and nothing loaded.
TEST_F(ChrSelect, StartArgumentsAreHeldInRangeAndABadKindLeavesAtOnce) {
    struct Case {
        int32_t picks, columns;
        int32_t wantPicks, wantColumns, wantRows;
    } cases[] = {
        {0, 0, 1, 1, 40}, {-5, -3, 1, 1, 40}, {9, 99, 3, 40, 1}, {2, 6, 2, 6, 7}, {3, 7, 3, 7, 6},
    };
    for (const Case& c : cases) {
        ChrSel.ResetForTest();
        Open(1, c.picks, c.columns);
        EXPECT_EQ(ChrSel.picks, c.wantPicks);
        EXPECT_EQ(ChrSel.columns, c.wantColumns);
        EXPECT_EQ(ChrSel.rows, c.wantRows);
        EXPECT_EQ(ChrSel.gridSize, c.wantRows * c.wantColumns);
        // Every key on every grid, then as many confirms as the picks allow.
        Keys("LRUDLLUURRDD");
        ChrSel.MoveCursor(0, 1, 0);
        Keys("AAAAAA");
        EXPECT_TRUE(RunToEnd()) << c.picks << " picks, " << c.columns << " columns";
        EXPECT_EQ(ChrSel.pick, c.wantPicks);
        EXPECT_EQ(SCR_ChrSelResult(c.wantPicks - 1), 0);
        EXPECT_EQ(SCR_ChrSelResult(c.wantPicks), -1);
    }

    for (int32_t kind : {-1, 4, 100}) {
        ChrSel.ResetForTest();
        // A first run leaves picks that a bad kind must not give back.
        Open(1, 1, 8);
        Keys("A");
        ASSERT_TRUE(RunToEnd());
        ASSERT_EQ(SCR_ChrSelResult(0), 0);
        const int32_t files = Spr_Count();
        ChrSel.Start(kind, 2, 0, 0, 8);
        EXPECT_EQ(GameMode, GM_CHRSEL);
        EXPECT_EQ(Spr_Count(), files);
        const uint32_t before = TaskFrames;
        EXPECT_EQ(Step(), 2) << "kind " << kind;
        EXPECT_EQ(TaskFrames, int(before) + 1);
        EXPECT_EQ(Results(0), std::vector<int32_t>(5, -1)) << "kind " << kind;
        EXPECT_EQ(Results(1), std::vector<int32_t>(5, -1)) << "kind " << kind;
    }
}

// Each pick's cursor starts where the last use left it.
TEST_F(ChrSelect, ASecondUseStartsOnTheSlotsChosenBefore) {
    Open(1, 2, 8);
    Keys(
        "RRA"
        "RRA");
    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(Results(0), (std::vector<int32_t>{-1, 2, 4, -1, -1}));
    Open(1, 2, 8);
    EXPECT_EQ(Cursor(), 2);
    Keys("A");
    EXPECT_EQ(Cursor(), 4);
    Keys("B");
    EXPECT_EQ(Cursor(), 2);
    Keys("B");
    ASSERT_TRUE(RunToEnd());
    // A cancelled pick forgets its cursor: the next use starts the second
    // pick on the first.
    Open(1, 2, 8);
    Keys("RRRA");
    EXPECT_EQ(Cursor(), 5);
}

// The close fades the capture back and lets every picture finish leaving;
// the frame in which the screen leaves is counted and drawn, and nothing of
// the screen stays behind.
TEST_F(ChrSelect, TheCloseLeavesNothingBehind) {
    const int32_t files = Spr_Count();
    Open(2, 2, 8);
    EXPECT_EQ(ScreenCapture.state, 1);
    EXPECT_GT(TaskCounts[TASK_PARTS], 40);
    Keys("B");
    int frames = 0, drawn = TaskFrames;
    while (!left_ && frames < 200) {
        Step();
        ++frames;
    }
    ASSERT_TRUE(left_);
    EXPECT_EQ(TaskFrames - drawn, frames);  // the leaving frame too
    EXPECT_GE(frames, 30);                  // the cells' 30 frames of leaving
    EXPECT_EQ(TaskCounts[TASK_PARTS], 0);
    EXPECT_EQ(ScreenCapture.state, 0);
    EXPECT_EQ(Spr_Count(), files);
    EXPECT_EQ(ChrSel.state, CHRSEL_OPEN);
    for (SoundBuffer* s : ChrSel.sounds)
        EXPECT_EQ(s, nullptr);
}

// The pointer: a cell just entered takes the cursor; a left click on the
// cursor's cell confirms it, elsewhere it does nothing.
TEST_F(ChrSelect, ThePointerMovesTheCursorAndAClickConfirms) {
    Open(1, 1, 8, 16, 8);
    auto point = [](int32_t x, int32_t y, uint32_t buttons) {
        AdvMouse.movedLast = AdvMouse.moved;
        AdvMouse.moved = AdvMouse.x != x || AdvMouse.y != y;
        AdvMouse.x = x;
        AdvMouse.y = y;
        AdvMouse.buttons = buttons;
        if (AdvMouse.moved)
            TASK_MousePick(x, y);
    };
    // Over slot 10 (row 1, column 2).
    point(16 + 128 + 20, 8 + 88 + 40, 0);
    Step();
    EXPECT_EQ(Cursor(), 10);
    // Over slot 4: the cursor follows; a click there on a closed cell
    // would fail, slot 4 is open.
    point(16 + 256 + 20, 8 + 40, 0);
    Step();
    EXPECT_EQ(Cursor(), 4);
    point(16 + 256 + 20, 8 + 40, ADVMOUSE_LEFT_PRESSED | ADVMOUSE_LEFT_HELD);
    Step();
    EXPECT_TRUE(RunToEnd());
    EXPECT_EQ(SCR_ChrSelResult2(0), 8);
}
