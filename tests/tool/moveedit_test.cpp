// The move editor: the shared selection and the windows it opens, the move
// picker, the row texts of the block list and the list window, the block
// information's dependent selections, the move settings' cancel, and the
// shared behaviour of the algorithm info window's element pages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/procdata.h"
#include "tests/tool/moveedit_fixture.h"
#include "tool/movewin.h"

namespace {

using tool_test::MoveEditTest;

// Which of the move editor's slots are open, as a string of 0 and 1 for
// slots 21 to 27.
std::string OpenSlots() {
    std::string s;
    for (int32_t slot = TW_MOVE_LIST; slot <= TW_ALGORITHM_INFO; ++slot)
        s += Tool_IsOpen(slot) ? '1' : '0';
    return s;
}

// ---------------------------------------------------------------------------
// Tool_SelectMove: the clamps and the windows.

struct SelectCase {
    const char* name;
    int32_t moves;     // moves with two blocks and two steps
    int32_t bare;      // then moves without blocks
    int32_t select;    // the move row asked for
    int32_t row;       // the row it becomes
    const char* open;  // slots 21..27
};

TEST_F(MoveEditTest, SelectMoveClampsAndOpensTheWindowsTheMoveCallsFor) {
    // 21 move list, 22 list window, 23 block list, 24 block information, 25
    // sprite viewer, 26 animation-process editor, 27
    // algorithm info.
    const SelectCase cases[] = {
        {"ten with five moves", 5, 0, 10, 4, "1111111"},
        {"no moves", 0, 0, 3, 0, "1000000"},
        {"a move without blocks", 1, 1, 1, 1, "1010000"},
        {"a negative row", 3, 0, -5, 0, "1111111"},
    };
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t i = 0; i < c.moves; ++i)
            AddMove(2, 2);
        for (int32_t i = 0; i < c.bare; ++i)
            AddMove(0, 0);
        MoveEditor_Open();
        Tool_SelectMove(c.select, WAZA_KEEP, WAZA_KEEP);
        EXPECT_EQ(MoveContext.moves.row, c.row);
        EXPECT_EQ(OpenSlots(), c.open);
        if (c.moves + c.bare > 0) {
            EXPECT_EQ(MoveContext.moves.current, &Move(c.row));
            EXPECT_EQ(HostDlg_LvGetSel(ToolWnd[TW_MOVE_LIST], MOVELIST_LIST), c.row);
        } else {
            EXPECT_EQ(MoveContext.moves.current, nullptr);
        }
        for (int32_t slot = 0; slot < TOOL_WINDOW_COUNT; ++slot)
            Tool_DestroyWindow(slot);
        Waza_Remove(&Body().moves, &Body().moveCount, -1);
    }
}

TEST_F(MoveEditTest, MoveWithBlocksReopensTheBlockWindowsAndClampsBlockAndStep) {
    AddMove(3, 4);
    AddMove(0, 0);
    AddMove(1, 0);
    MoveEditor_Open();
    Tool_SelectMove(0, 2, 3);
    EXPECT_EQ(OpenSlots(), "1111111");
    EXPECT_EQ(MoveContext.blocks.current, &Move(0).blocks[2]);
    EXPECT_EQ(MoveContext.steps.current, &Move(0).steps[3]);
    EXPECT_EQ(MoveContext.chg.count, &Move(0).blocks[2].chgCount);

    Tool_SelectMove(1, 0, 0);
    EXPECT_EQ(OpenSlots(), "1010000");
    EXPECT_EQ(MoveContext.blocks.current, nullptr);
    EXPECT_EQ(MoveContext.chg.count, nullptr);

    // A move with one block and no steps: the block row clamps to 0, the
    // step row to -1; the windows come back, the info window on tab 9.
    Tool_SelectMove(2, 5, 5);
    EXPECT_EQ(OpenSlots(), "1111111");
    EXPECT_EQ(MoveContext.blocks.row, 0);
    EXPECT_EQ(MoveContext.steps.row, -1);
    EXPECT_EQ(MoveContext.steps.current, nullptr);
    HostDlg* info = ToolWnd[TW_ALGORITHM_INFO];
    EXPECT_EQ(HostDlg_TabGetSel(info, HostDlg_ControlId(info, "tabs")), 9);
    EXPECT_EQ(DlgSim_Row(211, "list", 0), DLGSIM_OK);
    EXPECT_EQ(DlgSim_Row(240, "list", 0), DLGSIM_HIDDEN);
}

// ---------------------------------------------------------------------------
// The move picker.

struct PickCase {
    const char* name;
    int32_t mode;
    int32_t grp, move;   // the caller's values
    const char* action;  // "ok", "cancel" or "pick" (set 0's row, move row 1, OK)
    int32_t result;
    int32_t setRow, moveRow;    // the rows selected on opening
    int32_t wantGrp, wantMove;  // the caller's values afterwards
};

TEST_F(MoveEditTest, PickerStartsOnTheCallersValuesAndCancelLeavesThem) {
    AddSet();
    AddMove(1, 1, "a");
    AddMove(1, 1, "b");
    const PickCase cases[] = {
        {"mode 0 OK", 0, 0, 1, "ok", 1, 0, 1, 0, 1},
        {"mode 0 cancel", 0, 0, 1, "cancel", 0, 0, 1, 0, 1},
        {"mode 0 pick", 0, 0, 0, "pick", 1, 0, 0, 0, 1},
        // Set 1 has no moves: no move row to select.
        {"mode 2 set given, OK", 2, 1, 0, "ok", 1, 2, -1, 1, 0},
        {"mode 2 default, OK", 2, -998, 0, "ok", 1, 0, 0, -998, 0},
        {"mode 2 cancel", 2, 1, 1, "cancel", 0, 2, -1, 1, 1},
        {"mode 2 pick", 2, -998, 0, "pick", 1, 0, 0, 0, 1},
        {"mode 3 none, OK", 3, -998, -998, "ok", 1, 0, 0, -998, -998},
        {"mode 3 cancel", 3, 0, -998, "cancel", 0, 1, 0, 0, -998},
        {"mode 3 pick", 3, 1, 0, "pick", 1, 2, -1, 0, 0},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t setRow = -2, moveRow = -2;
        Modal().push_back([&] {
            HostDlg* dlg = DlgSim_Window(258);
            setRow = HostDlg_LvGetSel(dlg, 2555);
            moveRow = HostDlg_LvGetSel(dlg, 2556);
        });
        const std::string action = c.action;
        if (action == "pick") {
            const int32_t setZero = (c.mode & 2) ? 1 : 0;
            Modal().push_back(
                [setZero] { EXPECT_EQ(DlgSim_Row(258, "2555", setZero), DLGSIM_OK); });
            Modal().push_back([] { EXPECT_EQ(DlgSim_Row(258, "2556", 1), DLGSIM_OK); });
        }
        Modal().push_back(
            [action] { EXPECT_EQ(DlgSim_Click(258, action == "cancel" ? "2" : "1"), DLGSIM_OK); });
        int32_t grp = c.grp, move = c.move;
        EXPECT_EQ(Tool_PickMove(nullptr, c.mode, &grp, &move), c.result);
        EXPECT_EQ(setRow, c.setRow);
        EXPECT_EQ(moveRow, c.moveRow);
        EXPECT_EQ(grp, c.wantGrp);
        EXPECT_EQ(move, c.wantMove);
    }
}

TEST_F(MoveEditTest, PickerRowsAndADoubleClickThatEndsLikeOk) {
    AddMove(1, 1, "one").type = 1;
    AddMove(0, 0, "two");
    std::vector<std::string> sets, moves, tints;
    Modal().push_back([&] {
        sets = Cells(258, "2555", 0);
        moves = Cells(258, "2556", 0);
        tints.push_back(Colours(258, "2556", 1));
        tints.push_back(Colours(258, "2556", 2));
    });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Dbl(258, "2556", 2), DLGSIM_OK); });
    int32_t grp = -998, move = -998;
    EXPECT_EQ(Tool_PickMove(nullptr, 3, &grp, &move), 1);
    EXPECT_EQ(sets, (std::vector<std::string>{"", U8(u8"（デフォルト）")}));
    EXPECT_EQ(moves, (std::vector<std::string>{"", U8(u8"（指定なし）")}));
    // A strike is red-toned; a move without blocks grey.
    EXPECT_EQ(tints, (std::vector<std::string>{"804040 FFE0E0", "808080 E0E0EC"}));
    EXPECT_EQ(grp, -998);
    EXPECT_EQ(move, 1);
}

// ---------------------------------------------------------------------------
// Row texts.

TEST_F(MoveEditTest, BlockListFirstAnimationAndSelections) {
    WazaRecord& m = AddMove(5, 1);
    // Block 0: a sound step only. 1: empty. 2: a sprite of file -1. 3: a
    // sprite of a file the database does not have. 4: the set's base file,
    // which names none.
    ProcessList& sound = m.blocks[0].procs[0];
    ASSERT_EQ(ProcList_Add(&sound.steps, &sound.count, 0), 1);
    ASSERT_EQ(Proc_InitStep(&sound.steps[0], PROC_WAVE, 0), 1);
    const int16_t objs[] = {-1, 7, PROC_OBJ_BASE};
    for (int i = 0; i < 3; ++i) {
        ProcessList& l = m.blocks[2 + i].procs[0];
        ASSERT_EQ(ProcList_Add(&l.steps, &l.count, 0), 1);
        ASSERT_EQ(Proc_InitStep(&l.steps[0], PROC_SPRITE, 0), 1);
        Proc_Sprite(&l.steps[0])->obj = objs[i];
    }
    DbRoot.grps[0].baseObj = 3;
    WazaBlock& b = m.blocks[1];
    b.rateFrom = 50;
    b.rateTo = 120;
    b.dir[1] = 2;  // 移動方向: selection 4, then 6 (keep)
    b.dir[3] = WAZA_KEEP;
    b.dir[0] = 5;  // 視点方向: selection 3 equals 5
    b.dir[2] = 5;
    b.chgCount = 0;
    b.actionType = 3;
    MoveEditor_Open();
    const std::string first[] = {U8(u8"(スプライトなし)"), "-----------", U8(u8"【残像】"), "", ""};
    for (int32_t row = 0; row < 5; ++row)
        EXPECT_EQ(Cells(203, "2037", row).at(1), first[row]) << row;
    const std::vector<std::string> row1 = Cells(203, "2037", 1);
    EXPECT_EQ(row1.at(2), U8(u8"  50 ～  120"));
    EXPECT_EQ(row1.at(3), U8(u8"×"));
    EXPECT_EQ(row1.at(6), U8(u8"2 → 同"));
    EXPECT_EQ(row1.at(7), "5");
    EXPECT_EQ(row1.at(19), "0");
    EXPECT_EQ(Colours(203, "2037", 1), "408040 E0FFE0");
    EXPECT_EQ(Cells(203, "2037", 0).at(2), " 100");
    EXPECT_EQ(Cells(203, "2037", 5).at(1), U8(u8"（■新規作成）"));
}

TEST_F(MoveEditTest, ListWindowBarsLoopsAndBlockNumbersOutOfRange) {
    WazaRecord& m = AddMove(1, 5);
    ASSERT_EQ(MoveStep_AllocParam(&m.steps[2], 8), 1);
    m.steps[2].kind = MOVESTEP_LOOP;
    static_cast<MoveStepLoop*>(m.steps[2].params)->target = 0;
    static_cast<MoveStepLoop*>(m.steps[2].params)->rounds = 3;
    static_cast<MoveStepBlock*>(m.steps[3].params)->block = 1;  // one past the last block
    static_cast<MoveStepBlock*>(m.steps[4].params)->block = -1;
    MoveEditor_Open();
    struct Want {
        const char8_t* kind;
        const char* number;
        const char8_t* remark;
    } want[] = {
        {u8"｜BLOCK", "0", u8"-----------"},
        {u8"｜BLOCK", "0", u8"-----------"},
        {u8"LOOP 3", "0", u8""},
        {u8"BLOCK", "1", u8"ERROR:BLOCK番号が範囲外"},
        {u8"BLOCK", "-1", u8"ERROR:BLOCK番号が範囲外"},
        {u8"（■新規）", "", u8""},
    };
    for (int32_t row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        const std::vector<std::string> cells = Cells(200, "2026", row);
        ASSERT_EQ(cells.size(), 4u);
        EXPECT_EQ(cells[1], U8(want[row].kind));
        EXPECT_EQ(cells[2], want[row].number);
        EXPECT_EQ(cells[3], U8(want[row].remark));
    }
    EXPECT_EQ(Colours(200, "2026", 2), "808080 E0E0EC");
}

// ---------------------------------------------------------------------------
// The block information.

TEST_F(MoveEditTest, ClearingHitClearsTheReactionsAndCheckingItSetsOnlyTheHit) {
    WazaRecord& m = AddMove(1, 1);
    WazaBlock& b = m.blocks[0];
    b.attack = 2;
    for (int32_t& r : b.reaction)
        r = 4;
    b.motion = 1;
    for (int32_t& d : b.dir)
        d = 3;
    MoveEditor_Open();
    EXPECT_EQ(DlgSim_Check(236, "1042", 0), DLGSIM_OK);
    EXPECT_EQ(b.attack, -1);
    for (int32_t r : b.reaction)
        EXPECT_EQ(r, -1);
    // The reactions' boxes follow the hit.
    EXPECT_EQ(DlgSim_Check(236, "1043", 1), DLGSIM_DISABLED);
    EXPECT_EQ(DlgSim_Check(236, "1042", 1), DLGSIM_OK);
    EXPECT_EQ(b.attack, 0);
    for (int32_t r : b.reaction)
        EXPECT_EQ(r, -1);
    EXPECT_EQ(DlgSim_Check(236, "1069", 1), DLGSIM_OK);
    EXPECT_EQ(b.attack, -2);
    EXPECT_EQ(DlgSim_Check(236, "1068", 1), DLGSIM_OK);
    EXPECT_EQ(b.attack, WAZA_KEEP);
    EXPECT_EQ(DlgSim_Type(236, "2298", "12"), DLGSIM_DISABLED);  // no value while kept

    EXPECT_EQ(DlgSim_Check(236, "1041", 0), DLGSIM_OK);
    EXPECT_EQ(b.motion, -1);
    for (int32_t d : b.dir)
        EXPECT_EQ(d, -1);
    // Integer boxes write at once and clamp to their range.
    EXPECT_EQ(DlgSim_Type(236, "2312", "123456"), DLGSIM_OK);
    EXPECT_EQ(b.red, 99999);
    EXPECT_EQ(DlgSim_Check(236, "2799", 1), DLGSIM_OK);
    EXPECT_EQ(b.actionType, 2);
}

// ---------------------------------------------------------------------------
// The move list and the move settings.

TEST_F(MoveEditTest, MoveSettingsCancelRestoresTheMoveAndOkKeepsTheEdits) {
    WazaRecord& m = AddMove(1, 1, "first");
    m.flags = 0;
    MoveEditor_Open();
    Modal().push_back([] { EXPECT_EQ(DlgSim_Type(244, "1039", U8(u8"新しい技")), DLGSIM_OK); });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Check(244, "7242", 1), DLGSIM_OK); });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Check(244, "6901", 1), DLGSIM_OK); });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Check(244, "1037", 1), DLGSIM_OK); });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Type(244, "2546", "300"), DLGSIM_OK); });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Click(244, "2"), DLGSIM_OK); });
    EXPECT_EQ(DlgSim_Dbl(201, "2031", 0), DLGSIM_OK);
    EXPECT_STREQ(m.name, "first");
    EXPECT_EQ(m.type, 0);
    EXPECT_EQ(m.flags, 0u);
    EXPECT_EQ(m.counter, 0);
    EXPECT_EQ(m.actionLevel, 0);

    Modal().push_back([] { EXPECT_EQ(DlgSim_Type(244, "2546", "300"), DLGSIM_OK); });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Check(244, "7243", 1), DLGSIM_OK); });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Click(244, "1"), DLGSIM_OK); });
    EXPECT_EQ(DlgSim_Dbl(201, "2031", 0), DLGSIM_OK);
    EXPECT_EQ(m.actionLevel, 127);  // the field's own range
    EXPECT_EQ(m.type, 3);
    // An evasion at level 127: L = 127 * 16 mod 256 = 240, but the move's
    // resources are not loaded, which comes first.
    EXPECT_EQ(Colours(201, "2031", 0), "404040 C0C0C0");
}

TEST_F(MoveEditTest, MoveRowColoursWrapEverySixteenLevels) {
    WazaRecord m{};
    m.stepCount = m.blockCount = 1;
    m.type = 1;
    uint32_t text, bk;
    m.actionLevel = 16;
    Tool_MoveRowColours(&m, &text, &bk);
    EXPECT_EQ(text, 0x404080u);
    EXPECT_EQ(bk, 0xE0E0FFu);
    m.actionLevel = 1;
    m.type = 3;
    Tool_MoveRowColours(&m, &text, &bk);
    EXPECT_EQ(text, 0x703030u);
    EXPECT_EQ(bk, 0xEFD0D0u);
    m.blockCount = 0;
    Tool_MoveRowColours(&m, &text, &bk);
    EXPECT_EQ(text, LV_GREY_TEXT);
}

TEST_F(MoveEditTest, MoveListInsertDeleteRememberPasteAndTheBattleGuard) {
    AddMove(1, 1, "zero");
    AddMove(2, 1, "one");
    MoveEditor_Open();
    EXPECT_EQ(DlgSim_Row(201, "2031", 1), DLGSIM_OK);
    EXPECT_EQ(DlgSim_Click(201, "2032"), DLGSIM_OK);  // 記憶 moves down to the new row
    EXPECT_EQ(MoveContext.moves.row, 1);              // clamped to the last move
    EXPECT_EQ(DlgSim_Row(201, "2031", 0), DLGSIM_OK);
    EXPECT_EQ(DlgSim_Click(201, "2035"), DLGSIM_OK);  // 挿入 before move 0
    ASSERT_EQ(Body().moveCount, 3);
    EXPECT_STREQ(Move(1).name, "zero");
    EXPECT_EQ(DlgSim_Click(201, "2036"), DLGSIM_OK);  // 削除 the new one
    ASSERT_EQ(Body().moveCount, 2);
    EXPECT_STREQ(Move(0).name, "zero");
    EXPECT_EQ(DlgSim_Click(201, "2033"), DLGSIM_OK);  // ｺﾋﾟｰ "one" onto move 0
    EXPECT_STREQ(Move(0).name, "one");
    EXPECT_EQ(Move(0).blockCount, 2);
    EXPECT_NE(Move(0).blocks, Move(1).blocks);

    GameMode = GM_SURVIVAL;
    EXPECT_EQ(DlgSim_Click(201, "2035"), DLGSIM_OK);
    EXPECT_EQ(Body().moveCount, 2);
    GameMode = GM_ADVENTURE;
}

TEST_F(MoveEditTest, StepSettingsPagesLoopAndBlock) {
    WazaRecord& m = AddMove(2, 2);
    MoveEditor_Open();
    // BLOCK to LOOP: the LOOP page shows, the numbers go in.
    Modal().push_back([] { EXPECT_EQ(DlgSim_Type(209, "2061", "1"), DLGSIM_HIDDEN); });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Check(219, "2104", 1), DLGSIM_OK); });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Type(209, "2061", "1"), DLGSIM_OK); });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Type(209, "1738", "40000"), DLGSIM_OK); });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Click(219, "1"), DLGSIM_OK); });
    EXPECT_EQ(DlgSim_Dbl(200, "2026", 1), DLGSIM_OK);
    ASSERT_EQ(m.steps[1].kind, MOVESTEP_LOOP);
    EXPECT_EQ(static_cast<MoveStepLoop*>(m.steps[1].params)->target, 1);
    EXPECT_EQ(static_cast<MoveStepLoop*>(m.steps[1].params)->rounds, 32767);
    EXPECT_EQ(Cells(200, "2026", 1).at(1), "LOOP 32767");
    // Back to BLOCK: the state started cleared, so block 0.
    Modal().push_back([] { EXPECT_EQ(DlgSim_Check(219, "2103", 1), DLGSIM_OK); });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Click(219, "1"), DLGSIM_OK); });
    EXPECT_EQ(DlgSim_Dbl(200, "2026", 1), DLGSIM_OK);
    ASSERT_EQ(m.steps[1].kind, MOVESTEP_BLOCK);
    EXPECT_EQ(static_cast<MoveStepBlock*>(m.steps[1].params)->block, 0);
    // CANCEL changes nothing.
    Modal().push_back([] { EXPECT_EQ(DlgSim_Type(208, "2060", "9"), DLGSIM_OK); });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Click(219, "2"), DLGSIM_OK); });
    EXPECT_EQ(DlgSim_Dbl(200, "2026", 0), DLGSIM_OK);
    EXPECT_EQ(static_cast<MoveStepBlock*>(m.steps[0].params)->block, 0);
    // The extra row appends a BLOCK step.
    EXPECT_EQ(DlgSim_Dbl(200, "2026", 2), DLGSIM_OK);
    EXPECT_EQ(m.stepCount, 3);
    EXPECT_EQ(Rows(200, 2026), 4);
}

// ---------------------------------------------------------------------------
// The element pages.

TEST_F(MoveEditTest, PageRememberDeleteAndPasteAndTheNewRow) {
    WazaRecord& m = AddMove(1, 1);
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(FreeMove_Add(&m.frees, &m.freeCount, i), 1);
        m.frees[i].accelX = 100 + i;
    }
    MoveEditor_Open();
    EXPECT_EQ(DlgSim_Tab(210, 0), DLGSIM_OK);
    EXPECT_EQ(Rows(240, HostDlg_ControlId(DlgSim_Window(240), "list")), 4);
    EXPECT_EQ(DlgSim_Row(240, "list", 2), DLGSIM_OK);
    EXPECT_EQ(DlgSim_Click(240, U8(u8"記憶")), DLGSIM_OK);
    EXPECT_EQ(DlgSim_Click(240, U8(u8"削除")), DLGSIM_OK);
    ASSERT_EQ(m.freeCount, 2);
    EXPECT_EQ(DlgSim_Row(240, "list", 0), DLGSIM_OK);
    EXPECT_EQ(DlgSim_Click(240, U8(u8"ｺﾋﾟｰ")), DLGSIM_OK);
    EXPECT_EQ(m.frees[0].accelX, 102);
    EXPECT_EQ(m.frees[1].accelX, 101);
    EXPECT_EQ(HostDlg_LvGetSel(DlgSim_Window(240), HostDlg_ControlId(DlgSim_Window(240), "list")),
              0);
    // 追加 with the new row selected does nothing; a double-click there
    // appends an element with the defaults.
    EXPECT_EQ(DlgSim_Row(240, "list", 2), DLGSIM_OK);
    EXPECT_EQ(DlgSim_Click(240, U8(u8"追加")), DLGSIM_OK);
    EXPECT_EQ(m.freeCount, 2);
    EXPECT_EQ(DlgSim_Dbl(240, "list", 2), DLGSIM_OK);
    ASSERT_EQ(m.freeCount, 3);
    EXPECT_EQ(m.frees[2].accelX, 0);
    EXPECT_EQ(Cells(240, "list", 3).at(1), U8(u8"(■新規作成)"));
    // 追加 on an element inserts before it.
    EXPECT_EQ(DlgSim_Row(240, "list", 0), DLGSIM_OK);
    EXPECT_EQ(DlgSim_Click(240, U8(u8"追加")), DLGSIM_OK);
    ASSERT_EQ(m.freeCount, 4);
    EXPECT_EQ(m.frees[1].accelX, 102);
}

TEST_F(MoveEditTest, ChangePageClipboardOwnsItsParameters) {
    WazaRecord& m = AddMove(1, 1);
    WazaBlock& b = m.blocks[0];
    for (int32_t i = 0; i < 2; ++i)
        ASSERT_EQ(Chg_Add(&b.chgs, &b.chgCount, i), 1);
    b.chgs[0].chain = 0;
    b.chgs[1].category = 4;
    ASSERT_EQ(Chg_InitParams(&b.chgs[1]), 1);
    static_cast<ChgParamValue*>(b.chgs[1].params)->value = 77;
    MoveEditor_Open();
    // Tab 9 is shown first; rows that do not jump are grey.
    EXPECT_EQ(Colours(211, "list", 0), "808080 E0E0EC");
    EXPECT_EQ(Colours(211, "list", 1), "000040 F6F6FF");
    EXPECT_EQ(DlgSim_Row(211, "list", 1), DLGSIM_OK);
    EXPECT_EQ(DlgSim_Click(211, U8(u8"記憶")), DLGSIM_OK);
    EXPECT_EQ(DlgSim_Click(211, U8(u8"削除")), DLGSIM_OK);
    EXPECT_EQ(DlgSim_Row(211, "list", 0), DLGSIM_OK);
    EXPECT_EQ(DlgSim_Click(211, U8(u8"ｺﾋﾟｰ")), DLGSIM_OK);
    ASSERT_EQ(b.chgCount, 1);
    EXPECT_EQ(b.chgs[0].chain, 2);
    ASSERT_NE(b.chgs[0].params, nullptr);
    EXPECT_EQ(static_cast<ChgParamValue*>(b.chgs[0].params)->value, 77);
    GameMode = GM_SURVIVAL;
    EXPECT_EQ(DlgSim_Click(211, U8(u8"削除")), DLGSIM_OK);
    EXPECT_EQ(b.chgCount, 1);
    GameMode = GM_ADVENTURE;
}

}  // namespace

namespace {

TEST_F(MoveEditTest, ArrowKeysMoveByARowOrAPageWithinTheMoves) {
    for (int32_t i = 0; i < 40; ++i)
        AddMove(1, 1);
    MoveEditor_Open();
    const int32_t page = HostDlg_LvRowsPerPage(ToolWnd[TW_MOVE_LIST], MOVELIST_LIST);
    ASSERT_GT(page, 1);
    struct Key {
        int32_t vk;
        int32_t row;
    } keys[] = {{VK_DOWN, 1}, {VK_RIGHT, 1 + page}, {VK_UP, page},       {VK_LEFT, 0},
                {VK_UP, 0},   {VK_RIGHT, page},     {VK_RIGHT, 2 * page}};
    for (const Key& k : keys) {
        EXPECT_EQ(DlgSim_Key(201, "2031", k.vk), DLGSIM_OK);
        EXPECT_EQ(MoveContext.moves.row, k.row);
        EXPECT_EQ(HostDlg_LvGetSel(ToolWnd[TW_MOVE_LIST], MOVELIST_LIST), k.row);
    }
    // Past the end: the extra row is the limit, and the last move is taken.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(DlgSim_Key(201, "2031", VK_RIGHT), DLGSIM_OK);
    EXPECT_EQ(MoveContext.moves.row, 39);
}

// Every element page has the list and the four buttons, named by label.
TEST_F(MoveEditTest, ElementPagesHaveTheListAndTheFourButtons) {
    const std::vector<std::string> want = {"list\tlist", U8(u8"追加\tbutton"), U8(u8"削除\tbutton"),
                                           U8(u8"記憶\tbutton"), U8(u8"ｺﾋﾟｰ\tbutton")};
    for (int32_t page : {240, 253, 245, 232, 271, 233, 238, 246, 254, 211, 264}) {
        SCOPED_TRACE(page);
        EXPECT_EQ(DlgSim_TemplateControls(page), want);
    }
}

}  // namespace

namespace {

// A list that was empty gets its first element: the cursor, at -1 while
// the list was empty, takes row 0 rather than the element before it.
TEST_F(MoveEditTest, CursorsOfEmptyListsTakeTheFirstElementAndForgetAMoveThatIsGone) {
    WazaRecord& m = AddMove(1, 0);
    MoveEditor_Open();
    EXPECT_EQ(MoveContext.steps.row, -1);
    EXPECT_EQ(DlgSim_Dbl(200, "2026", 0), DLGSIM_OK);
    ASSERT_EQ(m.stepCount, 1);
    Tool_SelectMove(WAZA_KEEP, WAZA_KEEP, WAZA_KEEP);
    EXPECT_EQ(MoveContext.steps.row, 0);
    EXPECT_EQ(MoveContext.steps.current, &m.steps[0]);
    EXPECT_EQ(MoveContext.frees.count, &m.freeCount);

    // The last move removed: no cursor points into it any more.
    Waza_Remove(&Body().moves, &Body().moveCount, 0);
    Tool_SelectMove(WAZA_KEEP, WAZA_KEEP, WAZA_KEEP);
    EXPECT_EQ(MoveContext.moves.current, nullptr);
    EXPECT_EQ(MoveContext.steps.count, nullptr);
    EXPECT_EQ(MoveContext.frees.count, nullptr);
    EXPECT_EQ(MoveContext.chg.count, nullptr);
    EXPECT_EQ(OpenSlots(), "1000000");
}

}  // namespace
