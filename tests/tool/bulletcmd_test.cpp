// The bullet fire page and the move command page: the rows of new and
// edited elements, the bullet settings' controls ("<<" saturating on the
// 16-bit fields, the kind's label, the initial speed) and the command
// table's 50 slots, each editor's ｷｬﾝｾﾙ leaving the element byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/tool/elempages_fixture.h"

namespace {

using hosttest::U8;
using tool_test::ElementPages;
using tool_test::RowCells;
using tool_test::SameBytes;
using tool_test::U8s;

// Drives the bullet page and the command page through simulated dialogs and compares three things:
// the list cells, the control states and the stored records. The fixture fills a small database
// first, then Show brings up the page. Click, Type, Check, Row and Then only queue steps; the
// DlgSim_Dbl that follows opens the dialog, and the steps run in order while it is open. Checks on
// the live record therefore sit inside Then, and checks on what OK or ｷｬﾝｾﾙ left behind come after
// DlgSim_Dbl. Queueing a step after that call would be too late for the dialog it is meant for.
constexpr int32_t BULLET_PAGE = 246, BULLET_DLG = 249;
constexpr int32_t CMD_PAGE = 264, CMD_DLG = 265;
// The slot list's control id. Selecting a row takes the number, while reading cells and colours
// takes the same id as the text "1920".
constexpr int32_t SLOTS = 1920;

class BulletCmdPages : public ElementPages {
protected:
    void SetUp() override {
        ElementPages::SetUp();
        // Set 0 needs a name of its own because the rows and the dialogs print it; the name has to
        // be in place before a page is shown.
        std::snprintf(DbRoot.grps[0].name, sizeof DbRoot.grps[0].name, "%s", "own");
    }
    // Move 0 (one block) and the moves "first" and "second" of set 0, and
    // a set 1 named "empty" without moves.
    WazaRecord& Moves() {
        // The order of the adds fixes the indexes used below: "first" is move 0 and "second" is
        // move 1 of set 0, so move 2 is the first index past the end.
        AddMove(1, 1, "first");
        AddMove(0, 0, "second");
        AddSet();
        std::snprintf(DbRoot.grps[1].name, sizeof DbRoot.grps[1].name, "%s", "empty");
        // Looked up after the last add, so the reference does not depend on where the records were
        // before the database grew.
        return Move(0);
    }
};

// ---------------------------------------------------------------------------
// Bullets.

struct LaunchCase {
    const char* name;
    // total is wider than the 16-bit field it goes to, so each value has to fit int16_t. The cells
    // leave out the row number, which PageRow drops as well.
    int32_t set, move, total;
    RowCells cells;  // 技集合体名, 技名, 発射数
};

TEST_F(BulletCmdPages, BulletRowsNameTheMoveOrTheError) {
    const std::string error = U8(u8"ERROR : データが存在しない！");
    // The first case is never written to its entry, so it also states the defaults: set 0, move 0,
    // count 1. A bad move still shows its set's name. A bad set leaves that cell empty, and -998
    // is treated here like any other set outside the database.
    const std::vector<LaunchCase> cases = {
        {"new entry", 0, 0, 1, {"own", "first", "1"}},
        {"second move", 0, 1, -3, {"own", "second", "-3"}},
        {"move past the set's moves", 0, 2, 1, {"own", error, "1"}},
        {"set without moves", 1, 0, 1, {"empty", error, "1"}},
        {"set outside the database", 7, 0, 1, {"", error, "1"}},
        {"negative set", -998, 0, 1, {"", error, "1"}},
    };
    WazaRecord& m = Moves();
    for (size_t i = 0; i < cases.size(); ++i) {
        ASSERT_EQ(LaunchEntry_Add(&m.launches, &m.launchCount, (int32_t)i), 1);
        if (i == 0)
            continue;  // the defaults as they are
        // The entry is indexed through m.launches each time: LaunchEntry_Add receives the address
        // of that pointer and may change it.
        m.launches[i].set = cases[i].set;
        m.launches[i].move = cases[i].move;
        m.launches[i].pattern.total = (int16_t)cases[i].total;
    }
    Show(7);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(PageRow(BULLET_PAGE, (int32_t)i), cases[i].cells) << cases[i].name;
    const int32_t extra = (int32_t)cases.size();
    // The row after the last entry has no number and carries its label in the second column. Entry
    // numbers are padded to two characters, so entry 0 reads " 0".
    EXPECT_EQ(Cells(BULLET_PAGE, "list", extra), U8s({u8"", u8"(■新規作成)", u8"", u8""}));
    EXPECT_EQ(Cells(BULLET_PAGE, "list", 0).at(0), " 0");

    // The new row appends an entry with the defaults and opens nothing.
    EXPECT_EQ(DlgSim_Dbl(BULLET_PAGE, "list", extra), DLGSIM_OK);
    ASSERT_EQ(m.launchCount, extra + 1);
    EXPECT_EQ(PageRow(BULLET_PAGE, extra), cases[0].cells);
}

TEST_F(BulletCmdPages, BulletSettingsListKindAndInitialSpeed) {
    WazaRecord& m = Moves();
    ASSERT_EQ(LaunchEntry_Add(&m.launches, &m.launchCount, 0), 1);
    LaunchEntry* e = &m.launches[0];
    // A value other than the default 1, so that the relabelled loop field can be seen to keep it.
    e->pattern.total = 6;
    Show(7);
    Then([] {
        EXPECT_EQ(Cells(BULLET_DLG, "1870", 0), U8s({u8"発射位置", u8"親", u8"", u8"", u8""}));
        const RowCells dir = U8s({u8"親 → ﾁｯﾌﾟ方向(now)", u8"○", u8"-0", u8"0"});
        // Rows 1 and 2 are two directions with the same defaults. Only their first cell, the
        // label, differs, so it is dropped before comparing; the emptiness check keeps erase off
        // an empty vector.
        for (int32_t row = 1; row <= 2; ++row) {
            RowCells cells = Cells(BULLET_DLG, "1870", row);
            ASSERT_FALSE(cells.empty());
            cells.erase(cells.begin());
            EXPECT_EQ(cells, dir) << row;
        }
        EXPECT_EQ(Sel(BULLET_DLG, 1870), 0);
        EXPECT_EQ(Text(BULLET_DLG, 1800), "own");
        EXPECT_EQ(Text(BULLET_DLG, 1801), "first");
        EXPECT_EQ(Text(BULLET_DLG, 1822), U8(u8"ﾙｰﾌﾟ数"));
        EXPECT_FALSE(Enabled(BULLET_DLG, 1861));  // no initial speed
        EXPECT_FALSE(Enabled(BULLET_DLG, 1862));
        // The check box of flag bit n has the id 1803 + n, so these are 1809, 1810 and 1813. The
        // same sum gives 1817 for bit 14 below.
        for (int32_t bit : {6, 7, 10})
            EXPECT_FALSE(Enabled(BULLET_DLG, 1803 + bit)) << bit;
    });
    // ﾚｰｻﾞｰの枝 relabels the loop field and keeps its value.
    Check(BULLET_DLG, 1821, 1);
    Then([&] {
        EXPECT_EQ(e->pattern.mode, 1);
        EXPECT_EQ(Text(BULLET_DLG, 1822), U8(u8"枝の総数"));
        EXPECT_EQ(Text(BULLET_DLG, 1823), "6");
        EXPECT_EQ(e->pattern.total, 6);
    });
    // 初期速度 on stores 0 and enables both fields; "<<" converts both.
    Check(BULLET_DLG, 1860, 1);
    // The raw field takes whole units until "<<" multiplies both fields by 256: 0 stays 0 and 3
    // becomes 768. The read-out beside it divides again and shows 3.
    Type(BULLET_DLG, 1862, "3");
    Click(BULLET_DLG, 1865);
    Then([&] {
        EXPECT_EQ(e->speedMin, 0);
        EXPECT_EQ(e->speedMax, 768);
        EXPECT_TRUE(Enabled(BULLET_DLG, 1861));
        EXPECT_EQ(Text(BULLET_DLG, 1864), "3");
    });
    // Switching the speed off writes -999 to speedMin as the mark for "none". speedMax is not
    // cleared, which is why 768 is still expected after OK.
    Check(BULLET_DLG, 1860, 0);
    Then([&] {
        EXPECT_EQ(e->speedMin, -999);
        EXPECT_FALSE(Enabled(BULLET_DLG, 1861));
        EXPECT_FALSE(Enabled(BULLET_DLG, 1862));
    });
    // The launch position through the link settings.
    Row(BULLET_DLG, 1870, 0);
    Row(252, 1200, 8);
    Row(252, 1201, 4);
    Click(252, DLG_IDOK);
    Then([] { EXPECT_EQ(Cells(BULLET_DLG, "1870", 0).at(1), U8(u8"標的(3)")); });
    Check(BULLET_DLG, 1817, 1);  // ﾘﾝｸ, bit 14
    Click(BULLET_DLG, DLG_IDOK);
    EXPECT_EQ(DlgSim_Dbl(BULLET_PAGE, "list", 0), DLGSIM_OK);
    EXPECT_EQ(e->start.kind, 8);
    EXPECT_EQ(e->start.point, 3);
    // Compared as a whole word, so a flag set by accident in one of the other steps would show as
    // well.
    EXPECT_EQ(e->flags, 1u << 14);
    EXPECT_EQ(e->speedMin, -999);
    EXPECT_EQ(e->speedMax, 768);
}

TEST_F(BulletCmdPages, BulletFixSaturatesTheShortFieldsAndCancelRestores) {
    WazaRecord& m = Moves();
    ASSERT_EQ(LaunchEntry_Add(&m.launches, &m.launchCount, 0), 1);
    LaunchEntry* e = &m.launches[0];
    Show(7);
    // The copy is made before the dialog opens, because the dialog writes its edits straight into
    // the live entry and ｷｬﾝｾﾙ has to undo them.
    const LaunchEntry before = *e;
    // 200 pixels is beyond a 16-bit field in 1/256: it saturates instead
    // of wrapping; the 32-bit increments take the whole product.
    Type(BULLET_DLG, 1826, "200");
    // 200 * 256 = 51200 is above 32767 and -200 * 256 = -51200 is below -32768, so the two 16-bit
    // fields stop at their limits. The same 200 in xStep is stored as 51200.
    Click(BULLET_DLG, 1828);
    Type(BULLET_DLG, 1832, "-200");
    Click(BULLET_DLG, 1834);
    Type(BULLET_DLG, 1842, "200");
    Click(BULLET_DLG, 1844);
    Type(BULLET_DLG, 1847, "-3");
    Click(BULLET_DLG, 1849);
    Type(BULLET_DLG, 1824, "12345");  // clamped to 9999
    Then([&] {
        EXPECT_EQ(e->pattern.countStep, 32767);
        EXPECT_EQ(e->pattern.intervalStep, -32768);
        EXPECT_EQ(e->offsets.xStep, 51200);
        EXPECT_EQ(e->offsets.yStep, -768);
        EXPECT_EQ(e->pattern.countStart, 9999);
        EXPECT_EQ(Text(BULLET_DLG, 1826), "32767");
        // The read-out is the stored value divided by 256 with the fraction cut: 32767 gives 127,
        // and -32768 gives exactly -128.
        EXPECT_EQ(Text(BULLET_DLG, 1827), "127");
        EXPECT_EQ(Text(BULLET_DLG, 1833), "-128");
        EXPECT_EQ(Text(BULLET_DLG, 1848), "-3");
    });
    // A move through the picker, a flag, the kind and a direction: all
    // put back by ｷｬﾝｾﾙ.
    Click(BULLET_DLG, 1802);
    // In this picker row 0 of the set list is already set 0 and row 1 of the move list is move 1.
    // The command dialog's picker has an extra first row in both lists.
    Row(258, 2555, 0);
    Row(258, 2556, 1);
    Click(258, DLG_IDOK);
    Then([&] {
        EXPECT_EQ(e->move, 1);
        EXPECT_EQ(Text(BULLET_DLG, 1801), "second");
    });
    Check(BULLET_DLG, 1803, 1);
    Check(BULLET_DLG, 1821, 1);
    // Row 2 opens the direction dialog 247. It is closed with OK, so its change has reached the
    // entry before the outer ｷｬﾝｾﾙ has to take it back.
    Row(BULLET_DLG, 1870, 2);
    Check(247, 1310, 0);
    Click(247, DLG_IDOK);
    Click(BULLET_DLG, DLG_IDCANCEL);
    EXPECT_EQ(DlgSim_Dbl(BULLET_PAGE, "list", 0), DLGSIM_OK);
    EXPECT_TRUE(SameBytes(*e, before));
}

// ---------------------------------------------------------------------------
// Commands.

struct SlotCase {
    int32_t slot;
    RowCells cells;  // J, direction, buttons, grp, 技名, ｷｬﾝｾﾙ, 赤, 青
};

TEST_F(BulletCmdPages, NewCommandTableListsFiftyGreyDefaultSlots) {
    WazaRecord& m = Moves();
    ASSERT_EQ(Cmd_Add(&m.cmds, &m.cmdCount, 0), 1);
    ASSERT_EQ(Cmd_Add(&m.cmds, &m.cmdCount, 1), 1);
    // Table 1 rather than 0, so that the selection expected on the page cannot be mistaken for a
    // list that simply starts on its first row.
    m.blocks[0].cmdTable = 1;
    Show(10);
    // The page: every element row grey, the block's table selected.
    EXPECT_EQ(Colours(CMD_PAGE, "list", 0), "808080 E0E0EC");
    EXPECT_EQ(Colours(CMD_PAGE, "list", 1), "808080 E0E0EC");
    EXPECT_EQ(Cells(CMD_PAGE, "list", 2), U8s({u8"", u8"NEW"}));
    EXPECT_EQ(Sel(CMD_PAGE, HostDlg_ControlId(DlgSim_Window(CMD_PAGE), "list")), 1);

    const std::string dflt = U8(u8"デフォルト指定の技");
    // Samples across the 50 slots. Those up to 35 have no cancel flags and zero gauges; the
    // sampled double presses from 42 on carry 強 and a gauge of -1, which is blue for slot 43 and
    // red for 42, 44 and 49.
    const std::vector<SlotCase> cases = {
        {0, {"", "", "A", dflt, dflt, "------", "0", "0"}},
        {1, {"J", "", "A", dflt, dflt, "------", "0", "0"}},
        {2, {"", U8(u8"↓"), "A", dflt, dflt, "------", "0", "0"}},
        {13, {"J", U8(u8"↑"), "B", dflt, dflt, "------", "0", "0"}},
        {25, {"", U8(u8"→"), "AB", dflt, dflt, "------", "0", "0"}},
        {34, {"J", U8(u8"↑"), "ABC", dflt, dflt, "------", "0", "0"}},
        {35, {"", "", "X", dflt, dflt, "------", "0", "0"}},
        {42, {"", U8(u8"→"), U8(u8"2回"), dflt, dflt, U8(u8"強----"), "-1", "0"}},
        {43, {"", U8(u8"←"), U8(u8"2回"), dflt, dflt, U8(u8"強----"), "0", "-1"}},
        {44, {"", U8(u8"↑"), U8(u8"2回"), dflt, dflt, U8(u8"強----"), "-1", "0"}},
        {49, {"J", U8(u8"↓"), U8(u8"2回"), dflt, dflt, U8(u8"強----"), "-1", "0"}},
    };
    Then([&] {
        EXPECT_EQ(Rows(CMD_DLG, SLOTS), 50);
        for (int32_t row = 0; row < 50; ++row)
            EXPECT_EQ(Colours(CMD_DLG, "1920", row), "808080 E0E0EC") << row;
        for (const SlotCase& c : cases) {
            RowCells cells = Cells(CMD_DLG, "1920", c.slot);
            ASSERT_FALSE(cells.empty());
            char no[8];
            // Slot numbers are padded to four characters, so slot 2 reads "   2". The number is
            // checked here and then dropped, since the cases list only the cells after it.
            std::snprintf(no, sizeof no, "%4d", (int)c.slot);
            EXPECT_EQ(cells.front(), no);
            cells.erase(cells.begin());
            EXPECT_EQ(cells, c.cells) << c.slot;
        }
    });
    Click(CMD_DLG, DLG_IDOK);
    EXPECT_EQ(DlgSim_Dbl(CMD_PAGE, "list", 1), DLGSIM_OK);

    // The new row appends a table with the defaults.
    EXPECT_EQ(DlgSim_Dbl(CMD_PAGE, "list", 2), DLGSIM_OK);
    ASSERT_EQ(m.cmdCount, 3);
    // The braces start the members at zero, so one that Cmd_Init leaves alone holds no stray value
    // in the byte comparison.
    CmdTable fresh{};
    Cmd_Init(&fresh);
    EXPECT_TRUE(SameBytes(m.cmds[2], fresh));
}

TEST_F(BulletCmdPages, CommandSlotEditsShowAndCancelRestoresTheTable) {
    WazaRecord& m = Moves();
    ASSERT_EQ(Cmd_Add(&m.cmds, &m.cmdCount, 0), 1);
    CmdTable* t = &m.cmds[0];
    // Set before the page is shown and before the copy is taken, so the bit counts as part of the
    // table that ｷｬﾝｾﾙ must bring back.
    t->slots[3].flags = 1u << 4;  // a reserved bit, from a file
    Show(10);
    const CmdTable before = *t;
    // 技使用不可 on slot 0: its own colours and texts.
    Row(CMD_DLG, SLOTS, 0);
    Click(CMD_DLG, 1907);
    Then([&] {
        // -998 in both fields marks a slot whose move may not be used; -999, written by control
        // 1906 further down, marks the default move.
        EXPECT_EQ(t->slots[0].set, -998);
        EXPECT_EQ(t->slots[0].move, -998);
        EXPECT_EQ(Colours(CMD_DLG, "1920", 0), "606060 C0C0E0");
        const RowCells cells = Cells(CMD_DLG, "1920", 0);
        // The row number and eight cells. Cells 4 and 5 are the set and move names, 6 the cancel
        // flags, 7 and 8 the gauges; the size check guards those indexes.
        ASSERT_EQ(cells.size(), 9u);
        EXPECT_EQ(cells[4], U8(u8"デフォルト"));
        EXPECT_EQ(cells[5], U8(u8"技は出せない"));
    });
    // Flags and gauges of slot 2; slot 3 shows its reserved bit.
    Row(CMD_DLG, SLOTS, 2);
    // The flag check boxes have the id 1910 + bit: bits 1 and 2 give 2 + 4 = 6, and the reserved
    // bit 4 of slot 3 is box 1914. Box 1900 sets the flag word of the whole table instead.
    Check(CMD_DLG, 1911, 1);
    Check(CMD_DLG, 1912, 1);
    Type(CMD_DLG, 1916, "-300");
    Type(CMD_DLG, 1917, "12");
    Check(CMD_DLG, 1900, 1);
    Then([&] {
        EXPECT_EQ(t->slots[2].flags, 6);
        // The gauge is held to the range of a signed byte, so -300 ends at -128 instead of
        // wrapping.
        EXPECT_EQ(t->slots[2].red, -128);
        EXPECT_EQ(t->slots[2].blue, 12);
        EXPECT_EQ(t->flags, 1);
        const RowCells cells = Cells(CMD_DLG, "1920", 2);
        ASSERT_EQ(cells.size(), 9u);
        EXPECT_EQ(cells[6], U8(u8"--走飛"));
        EXPECT_EQ(cells[7], "-128");
        EXPECT_EQ(cells[8], "12");
        EXPECT_TRUE(HostDlg_GetCheck(DlgSim_Window(CMD_DLG), 1911));
    });
    // Another slot reloads the controls from its own data: 1911 goes off and the gauge returns to
    // 0. The reserved bit is shown but its box is disabled.
    Row(CMD_DLG, SLOTS, 3);
    Then([] {
        EXPECT_TRUE(HostDlg_GetCheck(DlgSim_Window(CMD_DLG), 1914));
        EXPECT_FALSE(HostDlg_GetCheck(DlgSim_Window(CMD_DLG), 1911));
        EXPECT_FALSE(Enabled(CMD_DLG, 1914));
        EXPECT_EQ(Text(CMD_DLG, 1916), "0");
    });
    // A move through the picker: its set list starts with "（デフォルト）".
    Then([] { EXPECT_EQ(DlgSim_Dbl(CMD_DLG, "1920", 5), DLGSIM_OK); });
    Row(258, 2555, 1);
    // The move list has an extra first row too, so row 2 is move 1.
    Row(258, 2556, 2);
    Click(258, DLG_IDOK);
    Then([&] {
        EXPECT_EQ(t->slots[5].set, 0);
        EXPECT_EQ(t->slots[5].move, 1);
        const RowCells cells = Cells(CMD_DLG, "1920", 5);
        ASSERT_EQ(cells.size(), 9u);
        EXPECT_EQ(cells[4], "own");
        EXPECT_EQ(cells[5], "second");
        EXPECT_EQ(Colours(CMD_DLG, "1920", 5), "000040 F6F6FF");
    });
    Row(CMD_DLG, SLOTS, 0);
    Click(CMD_DLG, 1906);
    Then([&] { EXPECT_EQ(t->slots[0].set, -999); });
    // By now slots 0, 2 and 5 and the table's own flag word have changed, so the comparison covers
    // undoing both kinds of edit.
    Click(CMD_DLG, DLG_IDCANCEL);
    EXPECT_EQ(DlgSim_Dbl(CMD_PAGE, "list", 0), DLGSIM_OK);
    EXPECT_TRUE(SameBytes(*t, before));

    // OK keeps the edits.
    Row(CMD_DLG, SLOTS, 7);
    Click(CMD_DLG, 1907);
    Click(CMD_DLG, DLG_IDOK);
    EXPECT_EQ(DlgSim_Dbl(CMD_PAGE, "list", 0), DLGSIM_OK);
    EXPECT_EQ(t->slots[7].move, -998);
}

}  // namespace
