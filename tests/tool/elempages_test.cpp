// The key input, link, target, vector and inertia pages: the rows of new
// and edited elements, and their editors' "<<" buttons, enable rules and
// ｷｬﾝｾﾙ (which leaves the element byte for byte as it was).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/tool/elempages_fixture.h"
#include "tool/elemdlg.h"

namespace {

using hosttest::U8;
using tool_test::ElementPages;
using tool_test::RowCells;
using tool_test::SameBytes;
using tool_test::U8s;

// ---------------------------------------------------------------------------
// Key input.

TEST_F(ElementPages, KeyInputRows) {
    WazaRecord& m = AddMove(1, 1);
    // Element 0 keeps the values FreeMove_Add gives it, so row 0 shows what a new element looks
    // like.
    for (int32_t i = 0; i < 3; ++i)
        ASSERT_EQ(FreeMove_Add(&m.frees, &m.freeCount, i), 1);
    // Limits print as the raw value with value >> 8 in brackets: 1024 gives "1024(  4)" and 512
    // gives "512(  2)". The step 5 is below 256, so its bracket shows 0.
    m.frees[1].startLimitX = 1024;
    m.frees[1].endLimitX = 512;
    m.frees[1].limitStepX = 5;
    m.frees[1].accelX = 7;
    // An arithmetic shift rounds down, so -300 >> 8 is -2; a division would give -1. Start and end
    // are equal here on purpose.
    m.frees[2].startLimitY = m.frees[2].endLimitY = -300;  // /256 shifts arithmetically
    // This 9 must not show up: with equal start and end limits the row prints "--" for both the
    // end and the step.
    m.frees[2].limitStepY = 9;
    Show(0);
    const std::vector<RowCells> want = {
        {"0(  0)", "--", "--", "0", "0(  0)", "--", "--", "0"},
        {"1024(  4)", "512(  2)", "5(  0)", "7", "0(  0)", "--", "--", "0"},
        {"0(  0)", "--", "--", "0", "-300( -2)", "--", "--", "0"},
    };
    for (int32_t r = 0; r < 3; ++r)
        EXPECT_EQ(PageRow(240, r), want[r]) << r;
}

// Type, Click, Check, Row and Then only queue their actions; the queue runs inside the modal
// editors that DlgSim_Dbl opens. A sequence is therefore queued before its double click, in the
// order of use, and ends with OK or ｷｬﾝｾﾙ. Expectations on a state between two edits must be
// queued too; those after DlgSim_Dbl see the closed editor's result.
TEST_F(ElementPages, KeyInputFixButtonOkAndCancel) {
    WazaRecord& m = AddMove(1, 1);
    ASSERT_EQ(FreeMove_Add(&m.frees, &m.freeCount, 0), 1);
    // 1000 is no multiple of 256: its box shows 3, and 3 x 256 would be 768. It shows whether "<<"
    // throws away the low bits.
    m.frees[0].decelY = 1000;
    // -20000000 x 256 is -5120000000, below the 32-bit range, so the button has to end at
    // INT32_MIN and not wrap.
    m.frees[0].limitStepX = -20000000;  // from a file: x 256 saturates
    Show(0);
    // 3 and "<<" gives 768 and the box 3; again leaves 768. 1000 is kept.
    Type(241, 1100, "3");
    Click(241, 1140);
    Then([&] {
        EXPECT_EQ(m.frees[0].startLimitX, 768);
        EXPECT_EQ(Text(241, 1100), "768");
        EXPECT_EQ(Text(241, 1120), "3");
        EXPECT_EQ(Text(241, 1129), "3");  // 1000 >> 8
    });
    Click(241, 1140);
    // This is the button of decelY. The value must still be 1000 afterwards, since 1000 >> 8
    // already equals the 3 in its box.
    Click(241, 1149);
    Click(241, 1144);
    // A negative value scales the same way: -5 x 256 = -1280 in accelY.
    Type(241, 1107, "-5");
    Click(241, 1147);
    Click(241, DLG_IDOK);
    EXPECT_EQ(DlgSim_Dbl(240, "list", 0), DLGSIM_OK);
    EXPECT_EQ(m.frees[0].startLimitX, 768);
    EXPECT_EQ(m.frees[0].decelY, 1000);
    EXPECT_EQ(m.frees[0].limitStepX, INT32_MIN);
    EXPECT_EQ(m.frees[0].accelY, -1280);
    EXPECT_EQ(PageRow(240, 0).at(0), "768(  3)");

    // ｷｬﾝｾﾙ puts back every field typed; out-of-range text is clamped.
    const FreeMoveElement before = m.frees[0];
    Type(241, 1102, "99999999");
    // The field already holds the clamped value while the editor is open. Edits go straight to the
    // element, so ｷｬﾝｾﾙ has real changes to undo.
    Then([&] { EXPECT_EQ(m.frees[0].endLimitX, 99999); });
    // "x" is no number, which the edit box rule turns into the box's minimum, so this too is an
    // edit to take back.
    Type(241, 1106, "x");
    Click(241, 1146);
    Click(241, DLG_IDCANCEL);
    EXPECT_EQ(DlgSim_Dbl(240, "list", 0), DLGSIM_OK);
    EXPECT_TRUE(SameBytes(m.frees[0], before));
}

// ---------------------------------------------------------------------------
// Links.

TEST_F(ElementPages, LinkRowsAndOutOfRangeValues) {
    WazaRecord& m = AddMove(1, 1);
    // Link 0 stays as Link_Add made it; its row gives the defaults, 親 with no point.
    for (int32_t i = 0; i < 4; ++i)
        ASSERT_EQ(Link_Add(&m.links, &m.linkCount, i), 1);
    m.links[1].kind = 8;
    m.links[1].point = 32;
    m.links[2].kind = 0;
    m.links[2].point = 0;
    // 31 and 33 are each the first value past the end: the editor's lists hold kinds 0 to 30 and
    // points -1 to 32. Their cells must come out empty.
    m.links[3].kind = 31;  // from a file: out of range
    m.links[3].point = 33;
    Show(1);
    const std::vector<RowCells> want = {
        U8s({u8"親", u8"無"}), U8s({u8"標的", u8"32"}), U8s({u8"自分自身", u8"0"}), {"", ""}};
    for (int32_t r = 0; r < 4; ++r)
        EXPECT_EQ(PageRow(253, r), want[r]) << r;
}

TEST_F(ElementPages, LinkSettingsListsPointsAndCancel) {
    WazaRecord& m = AddMove(1, 1);
    ASSERT_EQ(Link_Add(&m.links, &m.linkCount, 0), 1);
    Show(1);
    // The kind list's row is the kind itself. The point list starts with -1, so its row is the
    // point + 1: 34 rows for -1 to 32, and a new link without a point selects row 0.
    Then([] {
        EXPECT_EQ(Rows(252, 1200), 31);
        EXPECT_EQ(Rows(252, 1201), 34);
        EXPECT_EQ(Sel(252, 1200), 1);
        EXPECT_EQ(Sel(252, 1201), 0);
        EXPECT_EQ(Cells(252, "1200", 30).at(1), U8(u8"ヒットした敵にくっつく"));
        EXPECT_EQ(Cells(252, "1201", 0), U8s({u8"-1", u8"無"}));
        EXPECT_EQ(Cells(252, "1201", 1), U8s({u8" 0", u8"判定 0"}));
        EXPECT_EQ(Cells(252, "1201", 33), U8s({u8"32", u8"ﾁｯﾌﾟ中央"}));
    });
    // Row 33 stores point 32, by the offset of one.
    Row(252, 1201, 33);
    Row(252, 1200, 8);
    Check(252, 1211, 1);
    Type(252, 1223, "-7");
    Click(252, DLG_IDOK);
    EXPECT_EQ(DlgSim_Dbl(253, "list", 0), DLGSIM_OK);
    EXPECT_EQ(m.links[0].point, 32);
    EXPECT_EQ(m.links[0].kind, 8);
    EXPECT_EQ(m.links[0].keepInside, 1);
    EXPECT_EQ(m.links[0].randomY, -7);
    EXPECT_EQ(PageRow(253, 0), U8s({u8"標的", u8"32"}));

    // Row 0 stores -1 (無); ｷｬﾝｾﾙ restores the 28 bytes.
    const LinkPoint before = m.links[0];
    // Opening the editor again must find the rows of the stored values: kind 8 in row 8, point 32
    // in row 33.
    Then([] {
        EXPECT_EQ(Sel(252, 1200), 8);
        EXPECT_EQ(Sel(252, 1201), 33);
    });
    Row(252, 1201, 0);
    Then([&] { EXPECT_EQ(m.links[0].point, -1); });
    Check(252, 1210, 1);
    Type(252, 1220, "12");
    Click(252, DLG_IDCANCEL);
    EXPECT_EQ(DlgSim_Dbl(253, "list", 0), DLGSIM_OK);
    EXPECT_TRUE(SameBytes(m.links[0], before));

    // A target out of range selects no row.
    m.links[0].kind = 99;
    // -2 lies just below the list's first value, -1; by the offset of one it would be row -1,
    // which is no row.
    m.links[0].point = -2;
    Then([] {
        EXPECT_EQ(Sel(252, 1200), -1);
        EXPECT_EQ(Sel(252, 1201), -1);
    });
    // Only the point is chosen here. The kind has no selected row, and OK leaves its cell on the
    // page blank.
    Row(252, 1201, 0);
    Click(252, DLG_IDOK);
    EXPECT_EQ(DlgSim_Dbl(253, "list", 0), DLGSIM_OK);
    EXPECT_EQ(PageRow(253, 0), U8s({u8"", u8"無"}));
}

// ---------------------------------------------------------------------------
// Directions.

struct DirCase {
    const char* name;
    // Applied to an element fresh from Dir_Add, so a case sets only what differs from the
    // defaults.
    std::function<void(DirectionElement*)> change;
    RowCells cells;  // ﾀｲﾌﾟ, 0 or 180, 角度補正, ﾗﾝﾀﾞﾑ補正
};

// The first cell reads "origin → target", with a point in brackets only when the link has one. The
// other cells are the 0 or 180 mark, the signed offset and the random spread.
TEST_F(ElementPages, DirectionRows) {
    const std::vector<DirCase> cases = {
        {"new", [](DirectionElement*) {}, U8s({u8"親 → ﾁｯﾌﾟ方向(now)", u8"○", u8"-0", u8"0"})},
        {"target points",
         [](DirectionElement* d) {
             d->source = 1;
             d->link1.kind = 0;
             d->link2.kind = 8;
             d->link2.point = 3;
             // Flags 0 here and flags 1 in the gravity case both show ×, while the cases that
             // leave the flags alone show ○.
             d->flags = 0;
             d->offset = -5;
             d->spread = 30;
         },
         U8s({u8"自分自身 → 標的(3)", u8"×", u8"-5", u8"30"})},
        {"origin point",
         [](DirectionElement* d) {
             d->source = 1;
             d->link1.point = 0;
             // A positive offset gets a "+". Zero prints as "-0", as the rows with an untouched
             // offset show.
             d->offset = 7;
         },
         U8s({u8"親(0) → 親", u8"○", u8"+7", u8"0"})},
        {"zero degrees", [](DirectionElement* d) { d->source = 0; },
         U8s({u8"０度", u8"○", u8"-0", u8"0"})},
        {"rotation", [](DirectionElement* d) { d->source = 3; },
         U8s({u8"∞回転", u8"○", u8"-0", u8"0"})},
        {"attack", [](DirectionElement* d) { d->value = 3; },
         U8s({u8"親 → 攻撃方向", u8"○", u8"-0", u8"0"})},
        {"gravity",
         [](DirectionElement* d) {
             d->value = 1;
             d->channel = 4;
             // This picks the word in brackets: 0 is now, 1 is end and 2 is end_slow.
             d->which = 2;
             d->flags = 1;
             d->offset = -9999;
         },
         U8s({u8"親 → 重力(end_slow)", u8"×", u8"-9999", u8"0"})},
        {"out of range",
         [](DirectionElement* d) {
             // Values outside their name tables give empty names, but the arrow and the brackets
             // stay, hence " → ()".
             d->value = 1;
             d->channel = 7;
             d->which = 3;
             d->link1.kind = -1;
         },
         U8s({u8" → ()", u8"○", u8"-0", u8"0"})},
        {"reserved mode", [](DirectionElement* d) { d->source = 5; },
         U8s({u8" → ", u8"○", u8"-0", u8"0"})},
    };
    WazaRecord& m = AddMove(1, 1);
    for (size_t i = 0; i < cases.size(); ++i) {
        // Adding at index i keeps the elements in the order of the cases, so row i belongs to
        // cases[i].
        ASSERT_EQ(Dir_Add(&m.dirs, &m.dirCount, (int32_t)i), 1);
        cases[i].change(&m.dirs[i]);
    }
    Show(2);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(PageRow(245, (int32_t)i), cases[i].cells) << cases[i].name;
    char text[64];
    // Asked for one element's target, Dir_DescribeText gives only the part after the arrow:
    // "標的(3)", without the origin 自分自身. The text is in code page 932, so it is converted before
    // the comparison.
    Dir_DescribeText(&m.dirs[1], 1, text, sizeof text, 2);
    EXPECT_EQ(Host_SjisToUtf8(text), U8(u8"標的(3)"));
    Dir_DescribeText(&m.dirs[0], 2, text, sizeof text, 2);
    EXPECT_EQ(Host_SjisToUtf8(text), U8(u8"ﾁｯﾌﾟ方向(now)"));
}

TEST_F(ElementPages, DirectionSelectEnablesDataTypesForSourcesAndChip) {
    WazaRecord& m = AddMove(1, 1);
    ASSERT_EQ(Dir_Add(&m.dirs, &m.dirCount, 0), 1);
    Show(2);
    // Mode 2's page, then the direction select.
    Then([] { EXPECT_EQ(Text(288, 1360), U8(u8"ﾁｯﾌﾟ方向(now)")); });
    // This button opens a nested modal. The queue goes on inside window 289 until its OK or ｷｬﾝｾﾙ,
    // then again in the lock settings, window 247.
    Click(288, 1361);
    Then([] {
        EXPECT_EQ(Sel(289, 1400), 1);
        EXPECT_TRUE(Enabled(289, 1410));
        EXPECT_FALSE(Enabled(289, 1413));
    });
    Row(289, 1400, 2);  // 攻撃方向
    // An attack direction has no data type to choose, so the five buttons from 1410 on are
    // disabled.
    Then([&] {
        EXPECT_EQ(m.dirs[0].value, 3);
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_FALSE(Enabled(289, 1410 + i)) << i;
    });
    Row(289, 1400, 8);  // 重力
    Then([&] {
        EXPECT_EQ(m.dirs[0].value, 1);
        EXPECT_EQ(m.dirs[0].channel, 4);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_TRUE(Enabled(289, 1410 + i)) << i;
    });
    // The second data type button sets which to 1, so the text changes to 重力(end).
    Click(289, 1411);
    Click(289, DLG_IDOK);
    Then([] { EXPECT_EQ(Text(288, 1360), U8(u8"重力(end)")); });
    // The select's ｷｬﾝｾﾙ puts back its three bytes only.
    Click(288, 1361);
    Row(289, 1400, 0);
    Click(289, DLG_IDCANCEL);
    Click(247, DLG_IDOK);
    EXPECT_EQ(DlgSim_Dbl(245, "list", 0), DLGSIM_OK);
    // The outer OK keeps the gravity choice confirmed in the first visit to the select; row 0,
    // chosen in the second visit, went away with that window's own ｷｬﾝｾﾙ.
    EXPECT_EQ(m.dirs[0].value, 1);
    EXPECT_EQ(m.dirs[0].channel, 4);
    EXPECT_EQ(m.dirs[0].which, 1);
    EXPECT_EQ(PageRow(245, 0).at(0), U8(u8"親 → 重力(end)"));
}

TEST_F(ElementPages, LockSettingsModesAndCancelRestoresTheLinks) {
    WazaRecord& m = AddMove(1, 1);
    ASSERT_EQ(Dir_Add(&m.dirs, &m.dirCount, 0), 1);
    Show(2);
    const DirectionElement before = m.dirs[0];
    // A new direction starts in mode 2, so the mode 1 controls are still disabled.
    Then([] {
        EXPECT_TRUE(HostDlg_GetCheck(DlgSim_Window(247), 1302));
        EXPECT_FALSE(Enabled(247, 1321));  // the target's box: mode 1 only
        EXPECT_EQ(Text(247, 1340), U8(u8"親"));
    });
    // The origin through the link settings, then mode 1 and its target.
    Click(247, 1341);
    // Kind row 0 is 自分自身 and point row 4 is point 3, which together read "自分自身(3)".
    Row(252, 1200, 0);
    Row(252, 1201, 4);
    Click(252, DLG_IDOK);
    Then([&] {
        EXPECT_EQ(m.dirs[0].link1.kind, 0);
        EXPECT_EQ(Text(247, 1340), U8(u8"自分自身(3)"));
    });
    Click(247, 1301);
    Then([] { EXPECT_TRUE(Enabled(247, 1321)); });
    // The same link window 252 now edits the target, opened from mode 1's page 287 and not from
    // the origin's button.
    Click(287, 1351);
    Row(252, 1200, 8);
    Click(252, DLG_IDOK);
    Then([] { EXPECT_EQ(Text(287, 1350), U8(u8"標的")); });
    Check(247, 1321, 1);
    Check(247, 1310, 0);
    // Below the box's range, so it is stored as -9999.
    Type(247, 1330, "-20000");
    Then([&] {
        EXPECT_EQ(m.dirs[0].reresolve, 2);
        EXPECT_EQ(m.dirs[0].flags, 2);
        EXPECT_EQ(m.dirs[0].offset, -9999);
    });
    // The link windows inside were closed with OK, yet ｷｬﾝｾﾙ here has to undo their changes as
    // well: the copy taken before the edits covers both links.
    Click(247, DLG_IDCANCEL);
    EXPECT_EQ(DlgSim_Dbl(245, "list", 0), DLGSIM_OK);
    EXPECT_TRUE(SameBytes(m.dirs[0], before));

    // OK keeps them.
    Click(247, 1301);
    Click(287, 1351);
    Row(252, 1200, 8);
    Row(252, 1201, 4);
    Click(252, DLG_IDOK);
    Click(247, DLG_IDOK);
    EXPECT_EQ(DlgSim_Dbl(245, "list", 0), DLGSIM_OK);
    // The origin is 親 again and not 自分自身(3), because the first round's link was restored. Only the
    // second round's target shows.
    EXPECT_EQ(PageRow(245, 0).at(0), U8(u8"親 → 標的(3)"));
}

// ---------------------------------------------------------------------------
// Vectors.

TEST_F(ElementPages, VectorRows) {
    WazaRecord& m = AddMove(1, 1);
    for (int32_t i = 0; i < 3; ++i)
        ASSERT_EQ(Motion_Add(&m.motions, &m.motionCount, i), 1);
    // The references are taken after the loop, when no more elements are added to the list.
    MotionElement& b = m.motions[1];
    b.vector.on = 1;  // 15, 15, 0
    // -999 stands for "same as before" and prints as 同, in the raw column and in the column
    // divided by 256.
    b.speed.speedMin = -999;
    b.speed.wantedMin = 1024;
    b.speed.accelOn = 1;
    // Equal accel and maxAccel print as the one value 512, with 2 in the next column. Different
    // ones, as in the third element, print as a range with the change in brackets.
    b.speed.accel = b.speed.maxAccel = 512;
    b.facing.on = 1;
    // Only the wanted turn and the change are set; the 15 in " 15～ 20(  1)" is the start value a
    // new element has.
    b.facing.wantedTurn = 20;
    b.facing.turnChange = 1;
    MotionElement& c = m.motions[2];
    c.speed.speedMin = 768;
    c.speed.wantedMin = -999;
    c.speed.accelOn = 1;
    c.speed.accel = 256;
    c.speed.maxAccel = 2560;
    c.speed.accelChange = -256;
    // 7 has no text, so the first cell is empty while the other cells still print.
    c.vector.on = 7;  // from a file
    Show(3);
    const std::vector<RowCells> want = {
        U8s({u8"同", u8"    0～    0", u8"(  0～  0)", u8"同", u8"同", u8"同"}),
        U8s({u8" 15", u8"   同～ 1024", u8"( 同～  4)", u8"  512", u8"(  2)", u8" 15～ 20(  1)"}),
        U8s({u8"", u8"  768～   同", u8"(  3～ 同)", u8"  256～ 2560( -256)", u8"(  1～ 10( -1))",
             u8"同"}),
    };
    for (int32_t r = 0; r < 3; ++r)
        EXPECT_EQ(PageRow(232, r), want[r]) << r;
}

TEST_F(ElementPages, VectorSettingsBoxesEnableRulesAndCancel) {
    WazaRecord& m = AddMove(1, 1);
    ASSERT_EQ(Motion_Add(&m.motions, &m.motionCount, 0), 1);
    Show(3);
    MotionElement* e = &m.motions[0];
    // A full copy, compared byte for byte after ｷｬﾝｾﾙ, so a field the editor forgets to restore
    // fails the test even if no row shows it.
    const MotionElement before = *e;
    // The state for a new element: the boxes in the first list belong to options that are still
    // off, those in the second can be used at once.
    Then([] {
        for (int32_t id : {1502, 1520, 1523, 1526, 1545, 1548, 1569, 1570})
            EXPECT_FALSE(Enabled(234, id)) << id;
        for (int32_t id : {1513, 1514, 1515, 1517, 1564, 1571, 1580})
            EXPECT_TRUE(Enabled(234, id)) << id;
    });
    // Clearing 開始 keeps only the lowest start at -999.
    Check(234, 1512, 0);
    Then([&] {
        EXPECT_EQ(e->speed.speedMin, -999);
        EXPECT_FALSE(Enabled(234, 1513));
        EXPECT_FALSE(Enabled(234, 1514));
        EXPECT_FALSE(Enabled(234, 1515));
    });
    Check(234, 1512, 1);
    Type(234, 1513, "3");
    Type(234, 1514, "5");
    // One button scales both boxes: 3 becomes 768 and 5 becomes 1280.
    Click(234, 1515);
    Then([&] {
        EXPECT_EQ(e->speed.speedMin, 768);
        EXPECT_EQ(e->speed.speedMax, 1280);
        EXPECT_EQ(Text(234, 1531), "5");
    });
    Click(234, 1511);
    Click(234, 1541);
    // Clearing this option stores -999 in turnChange and disables its boxes 1547 and 1548.
    Check(234, 1544, 0);
    Click(234, 1566);
    Then([&] {
        EXPECT_TRUE(Enabled(234, 1520));
        EXPECT_TRUE(Enabled(234, 1526));
        EXPECT_TRUE(Enabled(234, 1545));
        EXPECT_FALSE(Enabled(234, 1547));
        EXPECT_FALSE(Enabled(234, 1548));
        EXPECT_TRUE(Enabled(234, 1569));
        EXPECT_EQ(e->facing.turnChange, -999);
        EXPECT_EQ(e->gravity.accelMode, 1);
    });
    Type(234, 1580, "50");
    Click(234, DLG_IDCANCEL);
    EXPECT_EQ(DlgSim_Dbl(232, "list", 0), DLGSIM_OK);
    EXPECT_TRUE(SameBytes(*e, before));
}

// ---------------------------------------------------------------------------
// Inertia.

TEST_F(ElementPages, InertiaRowsAreGreyAndTheRunTimeBoxRules) {
    WazaRecord& m = AddMove(1, 1);
    ASSERT_EQ(Inertia_Add(&m.inertias, &m.inertiaCount, 0), 1);
    Show(4);
    // Grey text on the grey row background, given as RRGGBB.
    EXPECT_EQ(Colours(271, "list", 0), "808080 E0E0EC");
    // The list has one row more than there are elements; the one after the last element reads NEW.
    EXPECT_EQ(Cells(271, "list", 1).at(1), "NEW");
    InertiaElement* e = &m.inertias[0];
    // Set before the copy is taken, so the value 2 can be followed through the rule's switch and
    // is part of what ｷｬﾝｾﾙ restores.
    e->rules[0].gravityMode = 2;
    const InertiaElement before = *e;
    Then([] {
        for (int32_t id = 1601; id <= 1612; ++id)
            EXPECT_TRUE(Enabled(272, id)) << id;
        EXPECT_FALSE(Enabled(272, 1621));  // the rule is off
    });
    Check(272, 1600, 0);
    Then([&] {
        // The limit has its own "off" value, -998, unlike the -999 that the end speed uses below.
        // Off disables the twelve controls 1601 to 1612.
        EXPECT_EQ(e->limit, -998);
        for (int32_t id = 1601; id <= 1612; ++id)
            EXPECT_FALSE(Enabled(272, id)) << id;
    });
    Check(272, 1600, 1);
    // Switching it on again puts in 4096, so the "off" value does not stay behind as a limit.
    Then([&] { EXPECT_EQ(e->limit, 4096); });
    // -998 is only the limit's "off": typed as an end value it stays a value.
    Type(272, 1606, "-998");
    Then([&] {
        EXPECT_EQ(e->wantedSpeed, -998);
        EXPECT_TRUE(HostDlg_GetCheck(DlgSim_Window(272), 1605));
        EXPECT_TRUE(Enabled(272, 1606));
    });
    Check(272, 1605, 0);
    Then([&] {
        EXPECT_EQ(e->wantedSpeed, -999);
        EXPECT_FALSE(Enabled(272, 1606));
        EXPECT_FALSE(Enabled(272, 1608));
    });
    Type(272, 1610, "2");
    Click(272, 1612);
    // 2 x 256 = 512, and the box beside it shows the 2.
    Then([&] {
        EXPECT_EQ(e->accel, 512);
        EXPECT_EQ(Text(272, 1611), "2");
    });
    // 終了時 on: speed and direction 変更しない, gravity as it was.
    Check(272, 1620, 1);
    Then([&] {
        EXPECT_EQ(e->rules[0].speedMode, 0);
        EXPECT_EQ(e->rules[0].takeDirection, 0);
        EXPECT_EQ(e->rules[0].gravityMode, 2);
        EXPECT_TRUE(Enabled(272, 1621));
        EXPECT_FALSE(Enabled(272, 1625));
        EXPECT_TRUE(Enabled(272, 1633));
        EXPECT_FALSE(Enabled(272, 1641));
    });
    // 指定 opens the lock settings on the rule's direction at once.
    Click(272, 1627);
    // Button 1300 selects mode 0, a fixed angle, which is checked below as source 0.
    Click(247, 1300);
    Click(247, DLG_IDOK);
    Then([&] {
        EXPECT_EQ(e->rules[0].takeDirection, 1);
        EXPECT_EQ(e->rules[0].dir.source, 0);
    });
    // This must also undo the direction that the nested lock settings had confirmed with OK.
    Click(272, DLG_IDCANCEL);
    EXPECT_EQ(DlgSim_Dbl(271, "list", 0), DLGSIM_OK);
    EXPECT_TRUE(SameBytes(*e, before));
}

}  // namespace
