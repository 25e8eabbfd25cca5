// The animation-process editor: the row texts and running totals of every
// step kind (loops multiplying, saturated; unknown kinds), and the window's
// pages over the current block: colours by kind, the new row, 記憶 and ｺﾋﾟｰ
// across pages, 攻全, 挿入 giving the new step its own block.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/tool/moveedit_fixture.h"
#include "tool/procedit.h"

namespace {

using hosttest::U8;

// A step array owned by the test.
struct Steps {
    ProcessStep* s = nullptr;
    int32_t n = 0;
    ~Steps() { ProcList_Remove(&s, &n, -1); }
    ProcessStep& Add(uint32_t kind) {
        EXPECT_EQ(ProcList_Add(&s, &n, n), 1);
        EXPECT_EQ(Proc_InitStep(&s[n - 1], kind, Proc_GetParamSize(kind)), 1);
        return s[n - 1];
    }
    void Wait(int32_t frames) { static_cast<ProcWait*>(Add(PROC_WAIT).params)->steps = frames; }
    void Loop(int32_t count, int32_t target) {
        auto* p = static_cast<ProcLoop*>(Add(PROC_LOOP).params);
        p->count = count;
        p->target = target;
    }
};

// Row r's cells in UTF-8 (the first `columns`).
std::vector<std::string> RowTexts(const Steps& st, int32_t r, int32_t columns = 6) {
    ProcListShape shape;
    ProcEd_Shape(st.s, st.n, &shape);
    ProcRowCells cells;
    ProcEd_RowCells(st.s, st.n, r, shape.totals[r], shape.depth[r], -1, 0, &cells);
    std::vector<std::string> out;
    for (int32_t c = 0; c < columns; ++c)
        out.push_back(Host_SjisToUtf8(cells.cell[c]));
    return out;
}

class ProcEdit : public tool_test::MoveEditTest {};

TEST_F(ProcEdit, RowsTotalsAndLoopMarks) {
    Steps st;
    st.Wait(10);
    static_cast<ProcSprite*>(st.Add(PROC_SPRITE).params)->showSteps = 5;
    st.Loop(3, 0);
    st.Loop(-1, 0);
    ProcListShape shape;
    ProcEd_Shape(st.s, st.n, &shape);
    EXPECT_EQ(shape.totals, (std::vector<int64_t>{0, 10, 15, 45, 45}));
    using Row = std::vector<std::string>;
    EXPECT_EQ(RowTexts(st, 0), (Row{"  0", "0", "10", U8(u8"｜｜WAIT"), "", ""}));
    EXPECT_EQ(RowTexts(st, 1)[3], U8(u8"｜｜"));  // no sprite file: no name
    EXPECT_EQ(RowTexts(st, 1)[2], "  5");
    EXPECT_EQ(RowTexts(st, 2), (Row{"  2", "15", "", U8(u8"｜LOOP :   3"), "0", ""}));
    EXPECT_EQ(RowTexts(st, 3), (Row{"  3", "45", "", U8(u8"LOOP : 無限"), "0", ""}));
}

TEST_F(ProcEdit, KindTexts) {
    struct Case {
        uint32_t kind;
        void (*set)(void*);
        std::vector<std::string> cells;  // columns 2..5
    };
    const Case cases[] = {
        {PROC_FRAME,
         [](void* p) {
             auto* f = static_cast<ProcFrame*>(p);
             f->fromMode = 2, f->from = -3, f->toMode = 2, f->to = 4, f->frames = 7;
         },
         {"7", "FRAME", "-3", "+4"}},
        {PROC_FRAME, [](void*) {}, {"1", "FRAME", "NOW", "NOW"}},
        {PROC_ZOOM,
         [](void* p) {
             auto* z = static_cast<ProcZoom*>(p);
             z->flags = 1, z->from = -20, z->to = 30, z->toMax = 40, z->stepsMax = 9;
         },
         {U8(u8"  1～  9"), "ZOOM", " -20", U8(u8"+30～+40")}},
        {PROC_ZOOM,
         [](void* p) { static_cast<ProcZoom*>(p)->to = -999; },
         {"  1", "ZOOM", " 256", U8(u8"↓")}},
        {PROC_YURE, [](void*) {}, {"  1", "YURE", "256", "0"}},
        {PROC_ATTR,
         [](void* p) { static_cast<ProcAttr*>(p)->mode = 9; },
         {"1", "ATTR", U8(u8"αﾌﾞﾚﾝﾄﾞ"), U8(u8" 同")}},
        {PROC_JUMP, [](void*) {}, {"", "JUMP", "1", ""}},
        {PROC_BG, [](void*) {}, {"", "BG", "", ""}},
        {PROC_SPRITE,
         [](void* p) { static_cast<ProcSprite*>(p)->obj = -1; },
         {"  1", U8(u8"【残像】"), "  0", U8(u8"×")}},
        {PROC_WAVE, [](void*) {}, {"", "WAVE", "100%", U8(u8"通常再生")}},
        {PROC_WAVE,
         [](void* p) { static_cast<SeChoice*>(p)->mode = 2; },
         {"", "WAVE", "---%", U8(u8"ﾙｰﾌﾟ停止")}},
        {PROC_VOICE, [](void*) {}, {"", "VOICE", "100%", U8(u8"基本")}},
    };
    for (const Case& c : cases) {
        Steps st;
        c.set(st.Add(c.kind).params);
        std::vector<std::string> row = RowTexts(st, 0);
        EXPECT_EQ(std::vector<std::string>(row.begin() + 2, row.end()), c.cells) << c.kind;
    }
    // A kind that no program writes: "?" and nothing added.
    Steps st;
    st.Wait(4);
    EXPECT_EQ(ProcList_Add(&st.s, &st.n, 1), 1);
    st.s[1].kind = 42;
    EXPECT_EQ(RowTexts(st, 1)[3], "?");
    ProcListShape shape;
    ProcEd_Shape(st.s, st.n, &shape);
    EXPECT_EQ(shape.totals.back(), 4);
}

TEST_F(ProcEdit, NestedHugeLoopsSaturate) {
    // Ten loops each over everything before it, counts near 2^31: the total
    // grows as the product, so it must saturate rather than wrap or take
    // that many steps.
    Steps st;
    st.Wait(1);
    for (int32_t i = 0; i < 10; ++i)
        st.Loop(INT32_MAX, 0);
    ProcListShape shape;
    ProcEd_Shape(st.s, st.n, &shape);
    EXPECT_EQ(shape.totals[2], int64_t{INT32_MAX});
    for (int32_t r = 2; r <= st.n; ++r) {
        EXPECT_GE(shape.totals[r], shape.totals[r - 1]) << r;
        EXPECT_EQ(ProcEd_ShownTotal(shape.totals[r]), INT32_MAX) << r;
    }
    EXPECT_EQ(RowTexts(st, st.n - 1)[1], "2147483647");
    EXPECT_EQ(shape.depth[0], 10);
}

// The window over one move with one block.
class ProcWindow : public ProcEdit {
protected:
    void SetUp() override {
        ProcEdit::SetUp();
        AddMove(1, 1);
        MoveEditor_Open();
        ASSERT_TRUE(Tool_IsOpen(TW_ALGORITHM));
    }
    ProcessList& Channel(int32_t ch) { return Move(0).blocks[0].procs[ch]; }
    static void Append(ProcessList& l, uint32_t kind) {
        ASSERT_EQ(ProcList_Add(&l.steps, &l.count, l.count), 1);
        ASSERT_EQ(Proc_InitStep(&l.steps[l.count - 1], kind, Proc_GetParamSize(kind)), 1);
    }
    static std::string Col(int32_t page, int32_t row, int32_t column) {
        std::vector<std::string> cells = Cells(page, "list", row);
        return column < (int32_t)cells.size() ? cells[column] : "<none>";
    }
};

TEST_F(ProcWindow, NewRowAppendsThePagesKindGreyElsewhere) {
    EXPECT_EQ(Col(215, 0, 3), U8(u8"（■新規）"));
    // The sprite page appends a WAIT step, grey on that page.
    ASSERT_EQ(DlgSim_Dbl(215, "list", 0), DLGSIM_OK);
    ASSERT_EQ(Channel(0).count, 1);
    EXPECT_EQ(Channel(0).steps[0].kind, (uint32_t)PROC_WAIT);
    EXPECT_EQ(static_cast<ProcWait*>(Channel(0).steps[0].params)->steps, 1);
    EXPECT_EQ(Col(215, 0, 3), "WAIT");
    EXPECT_EQ(Col(215, 1, 1), "1");
    const std::string grey = Colours(215, "list", 0);
    // The zoom page appends ZOOM steps, in the normal colours there.
    ASSERT_EQ(DlgSim_Tab(202, 1), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Dbl(220, "list", 0), DLGSIM_OK);
    ASSERT_EQ(Channel(1).count, 1);
    EXPECT_EQ(Channel(1).steps[0].kind, (uint32_t)PROC_ZOOM);
    EXPECT_NE(Colours(220, "list", 0), grey);
    // 挿入 before it: a WAIT step with a block of its own.
    ASSERT_EQ(DlgSim_Row(220, "list", 0), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Click(220, U8(u8"挿入")), DLGSIM_OK);
    ASSERT_EQ(Channel(1).count, 2);
    EXPECT_EQ(Channel(1).steps[0].kind, (uint32_t)PROC_WAIT);
    EXPECT_NE(Channel(1).steps[0].params, Channel(1).steps[1].params);
    EXPECT_EQ(Colours(220, "list", 0), grey);
    EXPECT_EQ(Col(220, 1, 3), "ZOOM");
}

TEST_F(ProcWindow, RememberAndCopyAcrossPages) {
    Append(Channel(2), PROC_ATTR);
    static_cast<ProcAttr*>(Channel(2).steps[0].params)->mode = 12;
    Append(Channel(3), PROC_WAIT);
    ASSERT_EQ(DlgSim_Tab(202, 2), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Row(225, "list", 0), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Click(225, U8(u8"記憶")), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Tab(202, 3), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Row(223, "list", 0), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Click(223, U8(u8"ｺﾋﾟｰ")), DLGSIM_OK);
    const ProcessStep& s = Channel(3).steps[0];
    ASSERT_EQ(s.kind, (uint32_t)PROC_ATTR);
    EXPECT_NE(s.params, Channel(2).steps[0].params);  // a copy, not shared
    EXPECT_EQ(static_cast<ProcAttr*>(s.params)->mode, 12);
    // Its texts fall into the shake page's columns: the mode and the alpha.
    EXPECT_EQ(Col(223, 0, 3), "ATTR");
    EXPECT_EQ(Col(223, 0, 4), "RGB");
    EXPECT_EQ(Col(223, 0, 5), "---");
    EXPECT_EQ(Col(223, 0, 6), "<none>");
}

TEST_F(ProcWindow, AttackAllSwapsEachSpriteFlag) {
    Append(Channel(0), PROC_SPRITE);
    Append(Channel(0), PROC_WAIT);
    Append(Channel(0), PROC_SPRITE);
    auto flags = [&](int32_t i) {
        return static_cast<ProcSprite*>(Channel(0).steps[i].params)->flags;
    };
    static_cast<ProcSprite*>(Channel(0).steps[0].params)->flags |= 1;
    Tool_SelectMove(WAZA_KEEP, WAZA_KEEP, WAZA_KEEP);
    EXPECT_EQ(Col(215, 0, 5), U8(u8"○"));
    EXPECT_EQ(Col(215, 2, 5), U8(u8"×"));
    ASSERT_EQ(DlgSim_Click(215, U8(u8"攻全")), DLGSIM_OK);
    EXPECT_EQ(flags(0) & 1, 0u);
    EXPECT_EQ(flags(2) & 1, 1u);
    EXPECT_EQ(Col(215, 0, 5), U8(u8"×"));
    EXPECT_EQ(Col(215, 2, 5), U8(u8"○"));
    // 影 toggles the current step's shadow only.
    ASSERT_EQ(DlgSim_Row(215, "list", 2), DLGSIM_OK);
    const uint32_t before = flags(0);
    ASSERT_EQ(DlgSim_Click(215, U8(u8"影")), DLGSIM_OK);
    EXPECT_EQ(flags(2) & 2, 0u);
    EXPECT_EQ(flags(0), before);
    // 影全 toggles every SPRITE step's shadow, each on its own.
    ASSERT_EQ(DlgSim_Click(215, U8(u8"影全")), DLGSIM_OK);
    EXPECT_EQ(flags(0) & 2, 0u);
    EXPECT_EQ(flags(2) & 2, 2u);
    EXPECT_EQ(Col(215, 0, 6), U8(u8"×"));
    EXPECT_EQ(Col(215, 2, 6), U8(u8"○"));
    // The arrow keys move the current step within 0..count.
    ASSERT_EQ(DlgSim_Key(215, "list", VK_DOWN), DLGSIM_OK);
    EXPECT_EQ(MoveContext.procSteps.row, 3);
    ASSERT_EQ(DlgSim_Key(215, "list", VK_DOWN), DLGSIM_OK);
    EXPECT_EQ(MoveContext.procSteps.row, 3);
}

TEST_F(ProcWindow, DeleteKeepsARowAndUnknownKindsAreGreyEverywhere) {
    Append(Channel(4), PROC_BG);
    Append(Channel(4), PROC_WAIT);
    ASSERT_EQ(ProcList_Add(&Channel(4).steps, &Channel(4).count, 2), 1);
    Channel(4).steps[2].kind = 42;  // as read from a file: no parameters
    ASSERT_EQ(DlgSim_Tab(202, 4), DLGSIM_OK);
    EXPECT_EQ(Col(224, 2, 3), "?");
    const std::string normal = Colours(224, "list", 0);
    EXPECT_NE(Colours(224, "list", 1), normal);
    EXPECT_EQ(Colours(224, "list", 2), Colours(224, "list", 1));
    // Deleting the last step takes the row before it.
    ASSERT_EQ(DlgSim_Row(224, "list", 2), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Click(224, U8(u8"削除")), DLGSIM_OK);
    ASSERT_EQ(Channel(4).count, 2);
    EXPECT_EQ(MoveContext.procSteps.row, 1);
    EXPECT_EQ(MoveContext.procSteps.current, &Channel(4).steps[1]);
    // The new row is no step: the buttons leave the list alone.
    ASSERT_EQ(DlgSim_Row(224, "list", 2), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Click(224, U8(u8"削除")), DLGSIM_OK);
    EXPECT_EQ(Channel(4).count, 2);
    // Another block's lists follow the selection.
    ASSERT_EQ(WazaBlock_Add(&Move(0).blocks, &Move(0).blockCount, 1), 1);
    Tool_SelectMove(WAZA_KEEP, 1, WAZA_KEEP);
    EXPECT_EQ(MoveContext.procSteps.count, &Move(0).blocks[1].procs[4].count);
    EXPECT_EQ(Rows(224, HostDlg_ControlId(DlgSim_Window(224), "list")), 1);
}

}  // namespace
