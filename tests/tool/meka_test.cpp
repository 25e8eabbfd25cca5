// The meka windows: the character sheet with its move picks and boxes, the
// action-row picker, the meka voices, and the CPU editor's pattern texts,
// band and bound enable rules, selection and step move pick.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/cpudata.h"
#include "engine/mekaparams.h"
#include "engine/voice.h"
#include "platform/io/memory.h"
#include "tests/tool/moveedit_fixture.h"
#include "tool/cpuedit.h"
#include "tool/mekaslots.h"
#include "tool/sheet.h"

namespace {

using Row = std::vector<std::string>;

// Set 0 a meka ("主役", moves "歩き" and "殴り"), set 1 a plain set ("弾",
// one move "光弾"), the cursor on set 0.
class MekaTest : public tool_test::MoveEditTest {
protected:
    // Builds the two sets in memory. Set 0 needs both the meka kind and a parameter block, because
    // the meka windows open only when it has the two.
    void SetUp() override {
        MoveEditTest::SetUp();
        AddMove(1, 1, "歩き");
        AddMove(1, 1, "殴り");
        std::snprintf(DbRoot.grps[0].name, sizeof DbRoot.grps[0].name, "%s", "主役");
        AddSet();
        std::snprintf(DbRoot.grps[1].name, sizeof DbRoot.grps[1].name, "%s", "弾");
        // Taken after AddSet, which may move the array of bodies.
        GrpBody& shot = DbRoot.bodies[1];
        ASSERT_EQ(Waza_Add(&shot.moves, &shot.moveCount, 0), 1);
        std::snprintf(shot.moves[0].name, sizeof shot.moves[0].name, "%s", "光弾");
        Body().kind = GRP_KIND_MEKA;
        Body().params = static_cast<MekaParams*>(Mem_Alloc(sizeof(MekaParams)));
        ASSERT_NE(Body().params, nullptr);
        // Cleared first, so a field that MekaParams_Init does not write still has a known value.
        std::memset(Body().params, 0, sizeof(MekaParams));
        MekaParams_Init(Body().params);
        Tool_SetGrpRow(0);
    }
    // Closes the windows while the data they show still exists, then empties the globals that the
    // base fixture is not relied on to reset: the voice groups and the tool selection.
    void TearDown() override {
        Tool_Close();
        VoiceGrp_Remove(&VoiceDb.groups, &VoiceDb.count, -1);
        MoveEditTest::TearDown();
        ToolSelection = ToolSelectionState{};
    }
    // Set 0's parameters, wherever the tool's cursor is: a test that moves the cursor to set 1
    // still reads set 0's patterns through Cpu().
    MekaParams& P() { return *Body().params; }
    CpuData& Cpu() { return P().cpu; }
    // Appends a pattern with its defaults. The reference holds only until the next pattern is
    // added, since the array may move then.
    CpuPattern& AddPattern() {
        EXPECT_EQ(CpuPattern_Add(&Cpu().patterns, &Cpu().patternCount, Cpu().patternCount), 1);
        return Cpu().patterns[Cpu().patternCount - 1];
    }
    // Appends a step and sets its marks and its command. As with AddPattern, the reference is good
    // only until the next step is added to the same pattern.
    static CpuStep& AddStep(CpuPattern& p, uint32_t flags, int32_t action) {
        EXPECT_EQ(CpuStep_Add(&p.steps, &p.stepCount, p.stepCount), 1);
        CpuStep& s = p.steps[p.stepCount - 1];
        s.flags = flags;
        s.action = action;
        return s;
    }
    static std::string Text(int32_t dlg, int32_t id) {
        std::string sjis;
        HostDlg_GetText(DlgSim_Window(dlg), id, &sjis);
        // Dialog text is Shift-JIS, and the expected strings are UTF-8.
        return Host_SjisToUtf8(sjis.c_str());
    }
    // "CHECKED ENABLED" of a control as a person sees it.
    static std::string State(int32_t dlg, const std::string& control) {
        // Takes two fields of the simulator's description line: "11" is checked and enabled, "01"
        // clear but enabled, "10" checked but disabled. A line that is too short gives "?", which
        // matches none of the expected values.
        std::string line;
        EXPECT_EQ(DlgSim_Get(dlg, control, &line), DLGSIM_OK) << control;
        const std::vector<std::string> f = Split(line);
        return f.size() >= 7 ? f[4] + f[5] : "?";
    }
};

// ---------------------------------------------------------------------------
// The character sheet and the action-row picker.

TEST_F(MekaTest, SheetRowsNameTheActionsAndTheirMoves) {
    // The set of this slot stays at its default, so move 1 is looked up in the current set.
    P().slotMove[6] = 1;  // the current set's 殴り
    P().slotSet[7] = 1;
    P().slotMove[7] = 0;  // 弾's 光弾
    P().slotSet[8] = 1;
    P().slotMove[8] = 5;  // no such move: an empty cell
    P().slotSet[9] = 40;  // no such set
    P().slotMove[9] = 0;
    P().slotMove[10] = -1;  // a reference whose move was deleted
    Sheet_Open(nullptr);
    ASSERT_TRUE(Tool_IsOpen(TW_SHEET));
    EXPECT_EQ(Rows(269, 2667), MEKA_SLOT_COUNT);
    // The cells are the row number, the action, the set and the move. A default slot reads デフォルト
    // and 指定なし, while a reference that leads nowhere leaves its cell empty, so the two can be told
    // apart.
    const struct {
        int32_t row;
        Row cells;
    } cases[] = {
        {0, {"   0", U8(u8"停止"), U8(u8"デフォルト"), U8(u8"指定なし")}},
        {6, {"   6", U8(u8"ｼﾞｬﾝﾌﾟ（前）"), U8(u8"デフォルト"), U8(u8"殴り")}},
        {7, {"   7", U8(u8"ｼﾞｬﾝﾌﾟ（後）"), U8(u8"弾"), U8(u8"光弾")}},
        {8, {"   8", U8(u8"2段ｼﾞｬﾝﾌﾟ"), U8(u8"弾"), ""}},
        {9, {"   9", U8(u8"ｼﾞｬﾝﾌﾟ（通常復帰）"), "", ""}},
        {10, {"  10", U8(u8"ｼﾞｬﾝﾌﾟ（回転復帰）"), U8(u8"デフォルト"), ""}},
        {32, {"  32", U8(u8"予約"), U8(u8"デフォルト"), U8(u8"指定なし")}},
        {33, {"  33", U8(u8" 　A  "), U8(u8"デフォルト"), U8(u8"指定なし")}},
        {43, {"  43", U8(u8"J↓ B "), U8(u8"デフォルト"), U8(u8"指定なし")}},
        {65, {"  65", U8(u8" →ABC"), U8(u8"デフォルト"), U8(u8"指定なし")}},
        {74, {"  74", U8(u8"J↑  X"), U8(u8"デフォルト"), U8(u8"指定なし")}},
        {75, {"  75", U8(u8" →→"), U8(u8"デフォルト"), U8(u8"指定なし")}},
        {82, {"  82", U8(u8"J↓↓"), U8(u8"デフォルト"), U8(u8"指定なし")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(Cells(269, "2667", c.row), c.cells);
    }
    // Only rows without a move are grey.
    EXPECT_EQ(Colours(269, "2667", 0), "808080 E0E0EC");
    // The row's own colour is left open; it only must not be the grey of an empty slot.
    EXPECT_NE(Colours(269, "2667", 6), "808080 E0E0EC");
}

// Three runs of the picker on one slot: a real pick, a ｷｬﾝｾﾙ that must keep it, and a pick of the
// optional rows that must clear it. Steps in Modal() run while the picker is open, so they are
// queued before the double-click.
TEST_F(MekaTest, SheetRowPickerOkStoresSetAndMoveCancelNothing) {
    Sheet_Open(nullptr);
    // OK after picking set 1 (row 2 after "（デフォルト）") and its move 0
    // (row 1 after "（指定なし）").
    Modal().push_back([] { EXPECT_EQ(DlgSim_Row(258, "2555", 2), DLGSIM_OK); });
    // The set has to be picked first, because the move list shows the moves of the chosen set.
    Modal().push_back([] { EXPECT_EQ(DlgSim_Row(258, "2556", 1), DLGSIM_OK); });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Click(258, "1"), DLGSIM_OK); });
    ASSERT_EQ(DlgSim_Dbl(269, "2667", 5), DLGSIM_OK);
    EXPECT_EQ(P().slotSet[5], 1);
    EXPECT_EQ(P().slotMove[5], 0);
    // The sheet's row follows the pick without being opened again.
    EXPECT_EQ(Cells(269, "2667", 5)[3], U8(u8"光弾"));

    // ｷｬﾝｾﾙ after picking other rows: nothing stored.
    Modal().push_back([] { EXPECT_EQ(DlgSim_Row(258, "2555", 0), DLGSIM_OK); });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Row(258, "2556", 0), DLGSIM_OK); });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Click(258, "2"), DLGSIM_OK); });
    ASSERT_EQ(DlgSim_Dbl(269, "2667", 5), DLGSIM_OK);
    // Still the first pick, although other rows were selected before ｷｬﾝｾﾙ.
    EXPECT_EQ(P().slotSet[5], 1);
    EXPECT_EQ(P().slotMove[5], 0);

    // OK on the optional rows stores -998 for both.
    Modal().push_back([] { EXPECT_EQ(DlgSim_Row(258, "2555", 0), DLGSIM_OK); });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Row(258, "2556", 0), DLGSIM_OK); });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Click(258, "1"), DLGSIM_OK); });
    ASSERT_EQ(DlgSim_Dbl(269, "2667", 5), DLGSIM_OK);
    EXPECT_EQ(P().slotSet[5], -998);
    EXPECT_EQ(P().slotMove[5], -998);
}

TEST_F(MekaTest, SheetBoxesShowTheDefaultsAndClampToTheirFields) {
    Sheet_Open(nullptr);
    HostDlg* dlg = DlgSim_Window(269);
    EXPECT_EQ(HostDlg_GetCheck(dlg, 2686), 1);  // 普通
    const struct {
        int32_t id;
        const char* shown;
    } defaults[] = {{2842, "100"}, {2843, "25"}, {2844, "2"},  {2845, "1"}, {2846, "100"},
                    {2847, "100"}, {2850, "0"},  {2851, "50"}, {2848, "0"}, {2849, "10"},
                    {2852, "100"}, {2853, "50"}, {2854, "2"},  {2855, "1"}};
    for (const auto& d : defaults)
        EXPECT_EQ(Text(269, d.id), d.shown) << d.id;

    // The cases run in order on the same sheet. Numbers stop at the limits of their own field: 300
    // jumps become 255, -5 air dashes become 0 and a life of 99999 becomes 9999. Text that is no
    // number stores the lowest value, here -9999.
    const struct {
        const char* control;
        const char* typed;
        int32_t want;
        // A lambda without captures converts to this plain function pointer; the braces around the
        // byte fields widen them to the common return type.
        int32_t (*read)(const MekaParams&);
    } cases[] = {
        {"2854", "300", 255, [](const MekaParams& p) { return int32_t{p.jumps}; }},
        {"2855", "-5", 0, [](const MekaParams& p) { return int32_t{p.airDashes}; }},
        {"2855", "7", 7, [](const MekaParams& p) { return int32_t{p.airDashes}; }},
        {"2842", "99999", 9999, [](const MekaParams& p) { return p.lifeBase; }},
        {"2851", "-12", -12, [](const MekaParams& p) { return p.evadeLevel; }},
        {"2848", "x", -9999, [](const MekaParams& p) { return p.gutsBase; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + c.typed);
        ASSERT_EQ(DlgSim_Type(269, c.control, c.typed), DLGSIM_OK);
        EXPECT_EQ(c.read(P()), c.want);
    }
    ASSERT_EQ(DlgSim_Check(269, "2688", 1), DLGSIM_OK);
    EXPECT_EQ(P().weight, 4);
    // These four buttons are disabled on this sheet, and the simulator reports that instead of
    // clicking them.
    for (const char* off : {"2668", "2675", "2680", "2683"})
        EXPECT_EQ(DlgSim_Click(269, off), DLGSIM_DISABLED) << off;
}

TEST_F(MekaTest, SheetOpensOnlyForAMekaWithItsBlock) {
    // Set 1 has no meka kind, so none of the three windows may open.
    Tool_SetGrpRow(1);
    Sheet_Open(nullptr);
    MekaVoices_Open(nullptr);
    CpuEditor_Open();
    EXPECT_FALSE(Tool_IsOpen(TW_SHEET));
    EXPECT_FALSE(Tool_IsOpen(TW_MEKA_VOICES));
    EXPECT_FALSE(Tool_IsOpen(TW_CPU));
    // A kind-2 body read without parameters is no meka either.
    DbRoot.bodies[1].kind = GRP_KIND_MEKA;
    Sheet_Open(nullptr);
    EXPECT_FALSE(Tool_IsOpen(TW_SHEET));
    // Set back to a plain set, so that only set 0 is a meka when the sheet is opened as the
    // positive case.
    DbRoot.bodies[1].kind = 0;
    Tool_SetGrpRow(0);
    Sheet_Open(nullptr);
    EXPECT_TRUE(Tool_IsOpen(TW_SHEET));
}

// Drives the picker through OK, ｷｬﾝｾﾙ and a double-click, which picks and closes in one go, and
// then from a start row that the list does not have.
TEST_F(MekaTest, ActionRowPickerOkCancelAndDoubleClick) {
    // In the last case row 120 selects nothing, and OK then returns 1 with the 120 unchanged.
    const struct {
        const char* name;
        int32_t start;
        std::vector<std::function<void()>> actions;
        int32_t selected;  // the row selected on opening
        int result;
        int32_t row;
    } cases[] = {
        {"ok", 5, {[] { DlgSim_Row(270, "2695", 9); }, [] { DlgSim_Click(270, "1"); }}, 5, 1, 9},
        {"cancel",
         5,
         {[] { DlgSim_Row(270, "2695", 9); }, [] { DlgSim_Click(270, "2"); }},
         5,
         0,
         5},
        {"double-click", 0, {[] { DlgSim_Dbl(270, "2695", 82); }}, 0, 1, 82},
        {"start out of range, ok", 120, {[] { DlgSim_Click(270, "1"); }}, -1, 1, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // -2 is neither a row nor the -1 for no selection, so it would show that the probe never
        // ran.
        int32_t selected = -2;
        // Queued ahead of the case's own steps, to read the selection before they change it.
        Modal().push_back([&] { selected = HostDlg_LvGetSel(DlgSim_Window(270), 2695); });
        for (const auto& a : c.actions)
            Modal().push_back(a);
        // Both input and output: the picker starts on this row, and on ｷｬﾝｾﾙ it must come back
        // unchanged.
        int32_t row = c.start;
        EXPECT_EQ(Tool_PickMoveList(nullptr, &row), c.result);
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(row, c.row);
    }
}

// ---------------------------------------------------------------------------
// The meka voices.

TEST_F(MekaTest, MekaVoiceRowsAndResets) {
    ASSERT_EQ(VoiceGrp_Add(&VoiceDb.groups, &VoiceDb.count, 0), 1);
    VoiceGroupRecord& g = VoiceDb.groups[0];
    std::snprintf(g.name, sizeof g.name, "%s", "隊長");
    ASSERT_EQ(Voice_Add(&g.voices, &g.count, 0), 1);
    std::snprintf(g.voices[0].name, sizeof g.voices[0].name, "%s", "痛い");
    // A pair is the group followed by the voice. The first index is the row of the left list, the
    // second the slot in the right one.
    P().voices[1][0] = {0, 0};
    P().voices[1][1] = {0, 4};  // no such voice
    P().voices[1][2] = {3, 0};  // no such group
    // With no voice the slot counts as empty although its group exists: both cells read 指定なし.
    P().voices[1][3] = {0, -998};
    MekaVoices_Open(nullptr);
    ASSERT_TRUE(Tool_IsOpen(TW_MEKA_VOICES));
    DlgSim_Close(166);  // no close box: nothing happens
    EXPECT_TRUE(Tool_IsOpen(TW_MEKA_VOICES));
    EXPECT_EQ(Cells(166, "2849", 0), (Row{"  0", U8(u8"ﾀﾞﾒｰｼﾞ小")}));
    EXPECT_EQ(Colours(166, "2849", 0), "808080 E0E0EC");  // no group in slot 0
    // Row 1 has a group in its first slot, so it must not be grey.
    EXPECT_NE(Colours(166, "2849", 1), "808080 E0E0EC");
    EXPECT_EQ(Colours(166, "2849", 9), "808080 E0E0EC");  // 未定
    // Selecting a row on the left fills the right list with that row's slots.
    ASSERT_EQ(DlgSim_Row(166, "2849", 1), DLGSIM_OK);
    EXPECT_EQ(Cells(166, "2850", 0), (Row{"  0", U8(u8"隊長"), U8(u8"痛い")}));
    // A missing voice still shows its group's name, whereas the missing group on the next row
    // leaves both cells empty.
    EXPECT_EQ(Cells(166, "2850", 1), (Row{"  1", U8(u8"隊長"), ""}));
    EXPECT_EQ(Cells(166, "2850", 2), (Row{"  2", "", ""}));
    EXPECT_EQ(Cells(166, "2850", 3), (Row{"  3", U8(u8"指定なし"), U8(u8"指定なし")}));
    EXPECT_EQ(Colours(166, "2850", 3), "808080 E0E0EC");

    // A double-click runs the voice picker on the slot: OK stores the pick,
    // ｷｬﾝｾﾙ nothing.
    Modal().push_back([] { EXPECT_EQ(DlgSim_Row(294, "2851", 1), DLGSIM_OK); });
    // Both lists begin with an optional row, so row 1 is index 0: group 0 and voice 0 are stored.
    Modal().push_back([] { EXPECT_EQ(DlgSim_Row(294, "2852", 1), DLGSIM_OK); });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Click(294, "1"), DLGSIM_OK); });
    ASSERT_EQ(DlgSim_Dbl(166, "2850", 4), DLGSIM_OK);
    EXPECT_EQ(P().voices[1][4].group, 0);
    EXPECT_EQ(P().voices[1][4].voice, 0);
    EXPECT_EQ(Cells(166, "2850", 4), (Row{"  4", U8(u8"隊長"), U8(u8"痛い")}));
    Modal().push_back([] { EXPECT_EQ(DlgSim_Row(294, "2851", 0), DLGSIM_OK); });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Click(294, "2"), DLGSIM_OK); });
    ASSERT_EQ(DlgSim_Dbl(166, "2850", 4), DLGSIM_OK);
    // Row 0 was selected before ｷｬﾝｾﾙ, yet the earlier pick is still there.
    EXPECT_EQ(P().voices[1][4].group, 0);
    EXPECT_EQ(P().voices[1][4].voice, 0);

    ASSERT_EQ(DlgSim_Row(166, "2850", 1), DLGSIM_OK);
    // Clears the selected slot only, as the untouched slot 0 shows. Button 1041 below clears all
    // slots of the row.
    ASSERT_EQ(DlgSim_Click(166, "1040"), DLGSIM_OK);
    EXPECT_EQ(P().voices[1][1].group, -998);
    EXPECT_EQ(P().voices[1][0].group, 0);
    ASSERT_EQ(DlgSim_Click(166, "1041"), DLGSIM_OK);
    for (int32_t e = 0; e < MEKA_VOICE_ENTRIES; ++e)
        EXPECT_EQ(P().voices[1][e].group, -998) << e;
    // The row turns grey again now that its first slot has no group.
    EXPECT_EQ(Colours(166, "2849", 1), "808080 E0E0EC");
}

// ---------------------------------------------------------------------------
// The CPU editor.

TEST_F(MekaTest, CpuPatternTexts) {
    struct Case {
        const char* name;
        std::function<void(CpuPattern&)> make;
        Row cells;           // from 待 on
        const char* colour;  // "FG BG"
    };
    const std::string O = U8(u8"○");
    // The cells are the three mode marks for mask bits 1, 2 and 4, the steps, the priority, the x,
    // y and angle ranges and the two states. The colour follows the mask: 1 red, 2 green, 4 blue
    // and 7 grey text on white. A pattern without steps gets the grey row whatever its mask.
    const Case cases[] = {
        {"new pattern", [](CpuPattern&) {},
         Row{"--", O, "--", "", "  8", U8(u8"無制限"), U8(u8"無制限"), U8(u8"無制限"), U8(u8"両方"),
             U8(u8"両方")},
         "808080 E0E0EC"},
        {"two steps with marks",
         [](CpuPattern& p) {
             // Steps are joined by "・", each with its direction mark in front: 4 gives ← and 16
             // gives ↑.
             AddStep(p, 4, 1);
             AddStep(p, 16, 2);
             p.modeMask = 7;
         },
         Row{O, O, O, U8(u8"←歩行・↑ﾀﾞｯｼｭ"), "  8", U8(u8"無制限"), U8(u8"無制限"), U8(u8"無制限"),
             U8(u8"両方"), U8(u8"両方")},
         "A0A0A0 FFFFFF"},
        {"every mark",
         [](CpuPattern& p) {
             // A step shows one mark at most, even with several bits set. In list order 3 reads ←,
             // 5 and 9 read ↓, and 10, 17 and 31 read ↑.
             for (uint32_t flags : {0u, 1u, 2u, 3u, 5u, 9u, 10u, 17u, 31u})
                 AddStep(p, flags, 0);
             p.modeMask = 1;
         },
         Row{O, "--", "--", U8(u8"停止・逆停止・→停止・←停止・↓停止・↓停止・↑停止・↑停止・↑停止"),
             "  8", U8(u8"無制限"), U8(u8"無制限"), U8(u8"無制限"), U8(u8"両方"), U8(u8"両方")},
         "A04040 FFFFFF"},
        {"a command out of range names nothing",
         [](CpuPattern& p) {
             // Command 15 lies past the end and leaves only its "→" mark, while 14, right before
             // it, still has a name.
             AddStep(p, 2, 15);
             AddStep(p, 0, 14);
             p.modeMask = 4;
         },
         Row{"--", "--", O, U8(u8"→・ﾚﾊﾞｰ2回押"), "  8", U8(u8"無制限"), U8(u8"無制限"),
             U8(u8"無制限"), U8(u8"両方"), U8(u8"両方")},
         "4040A0 FFFFFF"},
        {"ranges, angles and states",
         [](CpuPattern& p) {
             AddStep(p, 0, 6);
             p.priority = -3;
             // Equal bounds are shown as one number, "  10".
             p.xFrom = 10, p.xTo = 10;
             // -998 as the upper bound means no limit, so the cell ends in "∞".
             p.yFrom = 20, p.yTo = -998;
             p.angleFrom = 0, p.angleTo = 90;
             p.ownState = 1, p.oppState = 2;
         },
         Row{"--", O, "--", "A", " -3", "  10", U8(u8"  20 ～ ∞"), U8(u8"   0 -   90"),
             U8(u8"地上"), U8(u8"空中")},
         "40A040 FFFFFF"},
        {"open bounds and states out of range",
         [](CpuPattern& p) {
             AddStep(p, 0, 6);
             p.xFrom = -5, p.xTo = 120;
             p.yFrom = 7, p.yTo = 7;
             p.angleFrom = 45, p.angleTo = 45;
             // 3 and -1 name no state, so both cells stay empty.
             p.ownState = 3, p.oppState = -1;
         },
         Row{"--", O, "--", "A", "  8", U8(u8"  -5 ～  120"), "   7", "  45", "", ""},
         "40A040 FFFFFF"},
        {"an angle to -998 is a bound",
         [](CpuPattern& p) {
             AddStep(p, 0, 6);
             // Angles differ from x and y here: an upper -998 is printed as a plain number and not
             // as "∞".
             p.angleFrom = 10, p.angleTo = -998;
         },
         Row{"--", O, "--", "A", "  8", U8(u8"無制限"), U8(u8"無制限"), U8(u8"  10 - -998"),
             U8(u8"両方"), U8(u8"両方")},
         "40A040 FFFFFF"},
    };
    // Each case fills its pattern before the next is added, so the reference from AddPattern is
    // not used after the array has moved.
    for (const Case& c : cases)
        c.make(AddPattern());
    CpuEditor_Open();
    ASSERT_TRUE(Tool_IsOpen(TW_CPU));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Pads the row number to four columns: 3 becomes three spaces and "3".
        Row want{std::string(4 - std::to_string(i).size(), ' ') + std::to_string(i)};
        want.insert(want.end(), cases[i].cells.begin(), cases[i].cells.end());
        EXPECT_EQ(Cells(138, "2754", static_cast<int32_t>(i)), want);
        EXPECT_EQ(Colours(138, "2754", static_cast<int32_t>(i)), cases[i].colour);
    }
    const int32_t extra = static_cast<int32_t>(std::size(cases));
    // The extra row carries its text in the column of the steps, index 4.
    EXPECT_EQ(Cells(138, "2754", extra)[4], U8(u8"（■新規作成）"));
}

// Writes each combination straight into the CPU data, opens the editor and compares the controls,
// for the near and then the far band. After that it checks what clearing and checking the boxes
// stores.
TEST_F(MekaTest, CpuBandEnableRules) {
    AddStep(AddPattern(), 0, 0);
    // The range field holds two switches: -998 turns the whole band off, -999 only the range. The
    // line uses -999 alone. The third box depends on the band only, so it is enabled in every case
    // but the first.
    const struct {
        const char* name;
        int32_t range, line;
        // 1043 1037 1039 2801 2802 2805 as "CHECKED ENABLED" pairs (boxes: 0/1
        // enabled only)
        const char* checks;
        const char* boxes;
    } cases[] = {
        {"band off", -998, 0, "01 00 00", "000"},
        {"no range", -999, -999, "11 01 01", "001"},
        {"range, no line", 150, -999, "11 11 01", "101"},
        {"range and line", 0, 5, "11 11 11", "111"},
    };
    // 0 is the near band, 1 the far one; each has its own control ids for the same rules.
    for (int band = 0; band < 2; ++band) {
        const char* ids[] = {band ? "1044" : "1043", band ? "1038" : "1037",
                             band ? "1040" : "1039"};
        const int32_t boxes[] = {band ? 2803 : 2801, band ? 2804 : 2802, band ? 2806 : 2805};
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(band ? "far " : "near ") + c.name);
            (band ? Cpu().farRange : Cpu().nearRange) = c.range;
            (band ? Cpu().farQueue : Cpu().nearQueue) = c.line;
            // Opened again for each case, so that the controls take up the values just written.
            CpuEditor_Open();
            const std::string checks =
                State(138, ids[0]) + " " + State(138, ids[1]) + " " + State(138, ids[2]);
            EXPECT_EQ(checks, c.checks);
            std::string enabled;
            for (int32_t id : boxes)
                enabled += HostDlg_IsEnabled(DlgSim_Window(138), id) ? '1' : '0';
            EXPECT_EQ(enabled, c.boxes);
        }
    }
    // Clearing 近距離 stores -998 and disables the boxes; checking it again
    // stores 0; 範囲 and ｷｬﾗ行列 store -999 when cleared.
    Cpu().nearRange = 150;
    Cpu().nearQueue = 3;
    CpuEditor_Open();
    ASSERT_EQ(DlgSim_Check(138, "1043", 0), DLGSIM_OK);
    EXPECT_EQ(Cpu().nearRange, -998);
    for (const char* id : {"2801", "2802", "2805"})
        EXPECT_EQ(DlgSim_Type(138, id, "1"), DLGSIM_DISABLED) << id;
    ASSERT_EQ(DlgSim_Check(138, "1043", 1), DLGSIM_OK);
    // Checking the band again starts the range at 0; the former 150 is not brought back.
    EXPECT_EQ(Cpu().nearRange, 0);
    ASSERT_EQ(DlgSim_Check(138, "1037", 0), DLGSIM_OK);
    EXPECT_EQ(Cpu().nearRange, -999);
    EXPECT_EQ(DlgSim_Type(138, "2801", "1"), DLGSIM_DISABLED);
    ASSERT_EQ(DlgSim_Check(138, "1039", 0), DLGSIM_OK);
    EXPECT_EQ(Cpu().nearQueue, -999);
    ASSERT_EQ(DlgSim_Check(138, "1038", 0), DLGSIM_OK);
    EXPECT_EQ(Cpu().farRange, -999);
    // Clamps to 9999. The cost field is usable although the range has just been cleared.
    ASSERT_EQ(DlgSim_Type(138, "2806", "20000"), DLGSIM_OK);
    EXPECT_EQ(Cpu().farCost, 9999);
}

// Same method as for the bands, on the x and y bounds of a pattern: the upper bound can be used
// only while the lower one is set.
TEST_F(MekaTest, CpuPatternBoundEnableRules) {
    AddStep(AddPattern(), 0, 0);
    // In the first case the upper bound is 0, so its box is checked, but it is disabled because
    // the lower bound is -998.
    const struct {
        const char* name;
        int32_t from, to;
        const char* checks;  // from's and to's check: CHECKED ENABLED
        const char* boxes;   // from's and to's box enabled
    } cases[] = {
        {"no bound", -998, 0, "01 10", "00"},
        {"from only", 10, -998, "11 01", "10"},
        {"both", 10, 20, "11 11", "11"},
        {"to without from", -998, -998, "01 00", "00"},
    };
    for (int axis = 0; axis < 2; ++axis) {
        const char* checks[] = {axis ? "1038" : "1037", axis ? "1047" : "1040"};
        const int32_t boxes[] = {axis ? 2780 : 2777, axis ? 2781 : 2778};
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(axis ? "y " : "x ") + c.name);
            CpuPattern& p = Cpu().patterns[0];
            (axis ? p.yFrom : p.xFrom) = c.from;
            (axis ? p.yTo : p.xTo) = c.to;
            CpuEditor_Open();
            // The editor selects the existing pattern by itself, which opens the pattern window.
            ASSERT_TRUE(Tool_IsOpen(TW_CPU_PATTERN));
            EXPECT_EQ(State(278, checks[0]) + " " + State(278, checks[1]), c.checks);
            std::string enabled;
            for (int32_t id : boxes)
                enabled += HostDlg_IsEnabled(DlgSim_Window(278), id) ? '1' : '0';
            EXPECT_EQ(enabled, c.boxes);
        }
    }
    CpuPattern& p = Cpu().patterns[0];
    // Checking the angle box starts the lower bound at 0, and clearing it below stores -998.
    ASSERT_EQ(DlgSim_Check(278, "1039", 1), DLGSIM_OK);
    EXPECT_EQ(p.angleFrom, 0);
    ASSERT_EQ(DlgSim_Type(278, "2789", "-200000"), DLGSIM_OK);
    // Angles are limited to five digits, so -200000 becomes -99999.
    EXPECT_EQ(p.angleTo, -99999);
    // The list in the other window shows the new value at once, in the angle column, index 8.
    EXPECT_EQ(Cells(138, "2754", 0)[8], U8(u8"   0 - -99999"));
    ASSERT_EQ(DlgSim_Check(278, "1039", 0), DLGSIM_OK);
    EXPECT_EQ(p.angleFrom, -998);
    EXPECT_EQ(DlgSim_Type(278, "2788", "1"), DLGSIM_DISABLED);
    ASSERT_EQ(DlgSim_Type(278, "2776", "300"), DLGSIM_OK);  // one byte
    EXPECT_EQ(p.priority, 127);
    ASSERT_EQ(DlgSim_Type(278, "7203", "5000"), DLGSIM_OK);
    // The last digits of the id are the index: 7203 is weight 3. Weights stop at 1000.
    EXPECT_EQ(p.weights[3], 1000);
    ASSERT_EQ(DlgSim_Check(278, "7250", 1), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Check(278, "7251", 0), DLGSIM_OK);
    // A new pattern has only mode bit 2 set, so checking 7250 and clearing 7251 leaves bit 1.
    EXPECT_EQ(p.modeMask, 1);
    ASSERT_EQ(DlgSim_Check(278, "7212", 1), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Check(278, "1042", 1), DLGSIM_OK);
    // The own state is the button's distance from 7210, so 7212 stores 2.
    EXPECT_EQ(p.ownState, 2);
    EXPECT_EQ(p.oppState, 1);
}

// Follows the selection as elements come and go: the pattern window needs a pattern and the step
// window needs a step. It starts with no patterns at all.
TEST_F(MekaTest, CpuSelectionOpensAndClosesThePatternAndStepWindows) {
    CpuEditor_Open();
    EXPECT_TRUE(Tool_IsOpen(TW_CPU));
    EXPECT_FALSE(Tool_IsOpen(TW_CPU_PATTERN));
    // A double-click on the extra row adds a pattern: the defaults show.
    ASSERT_EQ(DlgSim_Dbl(138, "2754", 0), DLGSIM_OK);
    ASSERT_EQ(Cpu().patternCount, 1);
    EXPECT_TRUE(Tool_IsOpen(TW_CPU_PATTERN));
    // The new pattern has no steps yet, so there is nothing for the step window to show.
    EXPECT_FALSE(Tool_IsOpen(TW_CPU_STEP));
    EXPECT_EQ(Text(278, 2776), "8");
    EXPECT_EQ(Text(278, 7200), "1000");
    // The three mode boxes as pairs: only the middle one is checked and all are enabled, which is
    // mask 2.
    EXPECT_EQ(State(278, "7250") + State(278, "7251") + State(278, "7252"), "011101");
    // A new step: 停止, no move check, the default set.
    ASSERT_EQ(DlgSim_Dbl(278, "2761", 0), DLGSIM_OK);
    ASSERT_EQ(Cpu().patterns[0].stepCount, 1);
    EXPECT_TRUE(Tool_IsOpen(TW_CPU_STEP));
    std::string combo;
    ASSERT_EQ(DlgSim_Get(279, "2769", &combo), DLGSIM_OK);
    EXPECT_EQ(Split(combo)[3], U8(u8"停止"));
    EXPECT_EQ(State(279, "1046"), "01");
    // The button that picks a move stays disabled until the move check 1046 is on.
    EXPECT_EQ(DlgSim_Click(279, "1045"), DLGSIM_DISABLED);
    EXPECT_EQ(Text(279, 2845), U8(u8"デフォルト"));
    EXPECT_EQ(Text(279, 2846), U8(u8"歩き"));
    ASSERT_EQ(DlgSim_Select(279, "2769", 11), DLGSIM_OK);
    EXPECT_EQ(Cpu().patterns[0].steps[0].action, 11);
    EXPECT_EQ(Cells(278, "2761", 0), (Row{"   0", U8(u8"ﾚﾊﾞｰ2回"), "0"}));
    // One choice in the step window changes the lists of both windows above it.
    EXPECT_EQ(Cells(138, "2754", 0)[4], U8(u8"ﾚﾊﾞｰ2回"));

    // 全て記憶, edits, 全てｺﾋﾟｰ: the remembered patterns come back.
    ASSERT_EQ(DlgSim_Click(138, "2759"), DLGSIM_OK);
    // Adds a second pattern, so that copying back has to remove it again and not just restore
    // values.
    ASSERT_EQ(DlgSim_Click(138, "2755"), DLGSIM_OK);
    ASSERT_EQ(Cpu().patternCount, 2);
    Cpu().patterns[1].priority = 1;
    ASSERT_EQ(DlgSim_Click(138, "2760"), DLGSIM_OK);
    ASSERT_EQ(Cpu().patternCount, 1);
    // The steps come back with their pattern, so the remembered copy includes the nested list.
    EXPECT_EQ(Cpu().patterns[0].stepCount, 1);
    EXPECT_EQ(Cpu().patterns[0].steps[0].action, 11);

    // Deleting the last pattern destroys the pattern and step windows.
    ASSERT_EQ(DlgSim_Row(138, "2754", 0), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Click(138, "2756"), DLGSIM_OK);
    EXPECT_EQ(Cpu().patternCount, 0);
    EXPECT_FALSE(Tool_IsOpen(TW_CPU_PATTERN));
    EXPECT_FALSE(Tool_IsOpen(TW_CPU_STEP));

    // The structural edits are refused during a fight.
    GameMode = GM_BATTLE;
    // The double-click itself is delivered and returns OK; the refusal shows only in the count.
    ASSERT_EQ(DlgSim_Dbl(138, "2754", 0), DLGSIM_OK);
    EXPECT_EQ(Cpu().patternCount, 0);
    // The mode is a global, so it is set back for the tests that follow.
    GameMode = GM_ADVENTURE;
}

// With the cursor moved to a set that is no meka the CPU windows take no
// input, and their close boxes still close them.
TEST_F(MekaTest, CpuWindowsOverASetThatIsNoMekaOnlyClose) {
    AddStep(AddPattern(), 0, 0);
    CpuEditor_Open();
    ASSERT_TRUE(Tool_IsOpen(TW_CPU_STEP));
    Tool_SetGrpRow(1);
    // OK means only that the click was delivered. That it had no effect is shown by set 0's data
    // below.
    ASSERT_EQ(DlgSim_Click(138, "2755"), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Check(279, "1046", 1), DLGSIM_OK);
    EXPECT_EQ(Cpu().patternCount, 1);
    EXPECT_EQ(Cpu().patterns[0].steps[0].checkTime, 0);
    // From the inner window outwards, so each one is still there when its turn comes.
    for (int32_t dlg : {279, 278, 138})
        EXPECT_EQ(DlgSim_Close(dlg), DLGSIM_OK) << dlg;
    for (int32_t slot : {TW_CPU, TW_CPU_PATTERN, TW_CPU_STEP})
        EXPECT_FALSE(Tool_IsOpen(slot)) << slot;
}

// Starts from a step with broken references, which must show as empty, then runs the move picker
// with ｷｬﾝｾﾙ and with OK, and ends with the marks and the command.
TEST_F(MekaTest, StepMovePickCancelLeavesTheStepAndOkStores) {
    CpuStep& s = AddStep(AddPattern(), 0, 0);
    s.set = 1;
    s.move = 7;                      // no such move in 弾: an empty name
    s.action = 15;                   // no such command: no entry chosen
    Cpu().patterns[0].ownState = 3;  // no such state: no radio checked
    CpuEditor_Open();
    ASSERT_TRUE(Tool_IsOpen(TW_CPU_STEP));
    // -1 means no entry is selected.
    EXPECT_EQ(HostDlg_ComboGetSel(DlgSim_Window(279), 2769), -1);
    for (int32_t id : {7210, 7211, 7212})
        EXPECT_EQ(HostDlg_GetCheck(DlgSim_Window(278), id), 0) << id;
    EXPECT_EQ(Text(279, 2845), U8(u8"弾"));
    EXPECT_EQ(Text(279, 2846), "");
    ASSERT_EQ(DlgSim_Check(279, "1046", 1), DLGSIM_OK);
    CpuStep& step = Cpu().patterns[0].steps[0];
    // Checking the move check stores a time of 1 and enables its field 2771.
    EXPECT_EQ(step.checkTime, 1);
    EXPECT_EQ(State(279, "2771"), "01");

    Modal().push_back([] { EXPECT_EQ(DlgSim_Row(258, "2555", 0), DLGSIM_OK); });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Click(258, "2"), DLGSIM_OK); });
    ASSERT_EQ(DlgSim_Click(279, "1045"), DLGSIM_OK);
    // Picking the default set before ｷｬﾝｾﾙ has left both values alone.
    EXPECT_EQ(step.set, 1);
    EXPECT_EQ(step.move, 7);

    Modal().push_back([] { EXPECT_EQ(DlgSim_Row(258, "2555", 0), DLGSIM_OK); });
    // Here only the set list has an optional row: row 0 stores -998 as the set, while row 1 of the
    // moves is move 1 itself. In the sheet's picker the same row means move 0.
    Modal().push_back([] { EXPECT_EQ(DlgSim_Row(258, "2556", 1), DLGSIM_OK); });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Click(258, "1"), DLGSIM_OK); });
    ASSERT_EQ(DlgSim_Click(279, "1045"), DLGSIM_OK);
    EXPECT_EQ(step.set, -998);
    EXPECT_EQ(step.move, 1);
    EXPECT_EQ(Text(279, 2846), U8(u8"殴り"));

    // A time of 0 is the same as no move check, so the pick button is disabled again.
    ASSERT_EQ(DlgSim_Type(279, "2771", "0"), DLGSIM_OK);
    EXPECT_EQ(DlgSim_Click(279, "1045"), DLGSIM_DISABLED);
    ASSERT_EQ(DlgSim_Check(279, "1039", 1), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Check(279, "1041", 1), DLGSIM_OK);
    // The two boxes add 4 and 16.
    EXPECT_EQ(step.flags, 20u);
    // One mark for the two flags, and nothing behind it because command 15 has no name.
    EXPECT_EQ(Cells(138, "2754", 0)[4], U8(u8"↑"));
    ASSERT_EQ(DlgSim_Select(279, "2769", 0), DLGSIM_OK);
    EXPECT_EQ(Cells(138, "2754", 0)[4], U8(u8"↑停止"));
}

TEST_F(MekaTest, CpuChangeListsEditThePatternsAndStepsElements) {
    CpuPattern& p = AddPattern();
    AddStep(p, 0, 0);
    CpuEditor_Open();
    // What a new change element looks like; it serves for the pattern's list and later for the
    // step's.
    const Row fresh{
        "   0",        U8(u8"スプライトアニメが終了したら"), "", "", U8(u8"実--"), U8(u8"ﾘｽﾄ"),
        U8(u8"(次へ)")};
    // A double-click on the extra row adds an element there.
    ASSERT_EQ(DlgSim_Dbl(278, "2773", 0), DLGSIM_OK);
    ASSERT_EQ(Cpu().patterns[0].chgCount, 1);
    EXPECT_EQ(Cells(278, "2773", 0), fresh);
    EXPECT_EQ(Colours(278, "2773", 0), "000040 F6F6FF");
    // The extra row has moved down behind the new element.
    EXPECT_EQ(Cells(278, "2773", 1)[1], U8(u8"（■新規作成）"));
    // Unlike the element page's, these lists keep an OR row in the normal
    // colours.
    Cpu().patterns[0].chgs[0].chain = 0;
    // The chain was written straight into the data, so the windows must be made to read it again
    // before the row can be compared.
    Tool_CpuSelect(-999, -999, -999, -999);
    EXPECT_EQ(Cells(278, "2773", 0)[5], "OR");
    EXPECT_EQ(Colours(278, "2773", 0), "000040 F6F6FF");
    Cpu().patterns[0].chgs[0].chain = 2;
    // 記憶 moves one row down; 挿入 there keeps the row; 削除 of the last
    // element selects the one before it.
    ASSERT_EQ(DlgSim_Click(278, "2774"), DLGSIM_OK);
    EXPECT_EQ(HostDlg_LvGetSel(DlgSim_Window(278), 2773), 0);  // clamped to the elements
    // Inserts at the selected row, 0, which makes two elements.
    ASSERT_EQ(DlgSim_Click(278, "2771"), DLGSIM_OK);
    ASSERT_EQ(Cpu().patterns[0].chgCount, 2);
    ASSERT_EQ(DlgSim_Row(278, "2773", 1), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Click(278, "2772"), DLGSIM_OK);
    EXPECT_EQ(Cpu().patterns[0].chgCount, 1);
    // Row 1 no longer exists, so the selection moves back to row 0.
    EXPECT_EQ(HostDlg_LvGetSel(DlgSim_Window(278), 2773), 0);

    // A double-click on an element runs the change dialog on it; ｷｬﾝｾﾙ
    // leaves it, the row stays selected and the move editor's change cursor
    // is given back.
    MoveContext.chg = ListCursor<ChgElement>{};
    const ChgElement before = Cpu().patterns[0].chgs[0];
    // Set by the queued step, to prove that the dialog really opened; without it the unchanged
    // bytes below would prove nothing.
    bool ran = false;
    Modal().push_back([&] {
        ran = DlgSim_Window(212) != nullptr;
        EXPECT_EQ(DlgSim_Click(212, "2"), DLGSIM_OK);
    });
    ASSERT_EQ(DlgSim_Dbl(278, "2773", 0), DLGSIM_OK);
    EXPECT_TRUE(ran);
    EXPECT_EQ(std::memcmp(&before, &Cpu().patterns[0].chgs[0], sizeof before), 0);
    // The cursor was emptied before the dialog ran, so a null here means that the dialog's
    // temporary use of it has been undone.
    EXPECT_EQ(MoveContext.chg.count, nullptr);
    EXPECT_EQ(HostDlg_LvGetSel(DlgSim_Window(278), 2773), 0);

    // The step's own list: 挿入 on the empty list adds the first element.
    ASSERT_EQ(DlgSim_Click(279, "2764"), DLGSIM_OK);
    ASSERT_EQ(Cpu().patterns[0].steps[0].chgCount, 1);
    EXPECT_EQ(Cells(279, "2766", 0), fresh);
    // The pattern's own list keeps its single element: the two lists are separate.
    EXPECT_EQ(Cpu().patterns[0].chgCount, 1);
}

}  // namespace
