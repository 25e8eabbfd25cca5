// The process step settings dialog over a step of the current block's
// channel (kind switches, CANCEL, the working blocks, the hand-over to the
// sound picker, the LOOP target range) and the multiple set's wait
// computation.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/database.h"
#include "engine/procdata.h"
#include "engine/sprite.h"
#include "platform/io/datastream.h"
#include "tests/tool/moveedit_fixture.h"
#include "tool/preview.h"
#include "tool/procdlg.h"
#include "tools/fixtures/sprwriter.h"

namespace {

using tool_test::MoveEditTest;

constexpr int32_t DLG = 207;
constexpr int32_t PAGE_WAIT = 216;
constexpr int32_t PAGE_LOOP = 217;
constexpr int32_t PAGE_JUMP = 286;
constexpr int32_t PICK_SE = 277;

// The kind radio of kind k.
std::string Kind(uint32_t k) {
    return std::to_string(1200 + k);
}

class StepDlgTest : public MoveEditTest {
protected:
    void SetUp() override {
        MoveEditTest::SetUp();
        AddMove(1, 1, "first");
    }
    ProcessList& Channel() { return Move(0).blocks[0].procs[0]; }
    // Appends a step of kind made by f from its defaults.
    ProcessStep& AddStep(uint32_t kind, const std::function<void(ProcessStep&)>& f = nullptr) {
        ProcessList& l = Channel();
        EXPECT_EQ(ProcList_Add(&l.steps, &l.count, l.count), 1);
        ProcessStep& s = l.steps[l.count - 1];
        EXPECT_EQ(Proc_InitStep(&s, kind, 0), 1);
        if (f)
            f(s);
        return s;
    }
    // Runs the dialog on step row with the queued actions.
    int Edit(int32_t row) {
        ProcessList& l = Channel();
        MoveContext.procChannel = 0;
        MoveContext.procSteps.Point(&l.count, &l.steps);
        MoveContext.procSteps.Set(row);
        return StepDlg_Run(nullptr);
    }
    static void Queue(std::function<void()> f) { Modal().push_back(std::move(f)); }
    static void Click(int32_t dlg, const std::string& c) {
        Queue([dlg, c] { EXPECT_EQ(DlgSim_Click(dlg, c), DLGSIM_OK) << dlg << " " << c; });
    }
    static void Type(int32_t dlg, const std::string& c, const std::string& text) {
        Queue([=] { EXPECT_EQ(DlgSim_Type(dlg, c, text), DLGSIM_OK) << dlg << " " << c; });
    }
    static std::vector<uint8_t> Bytes(const ProcessStep& s) {
        std::vector<uint8_t> b(4 + Proc_ParamSize(s.kind));
        std::memcpy(b.data(), &s.kind, 4);
        if (s.params)
            std::memcpy(b.data() + 4, s.params, b.size() - 4);
        return b;
    }
    // A control's read-out: text, checked and enabled.
    static std::string Get(int32_t dlg, const std::string& c, size_t field) {
        std::string line;
        EXPECT_EQ(DlgSim_Get(dlg, c, &line), DLGSIM_OK) << dlg << " " << c;
        const std::vector<std::string> f = Split(line);
        return field < f.size() ? f[field] : "";
    }
    static std::string Text(int32_t dlg, const std::string& c) { return Get(dlg, c, 3); }
    static std::string Checked(int32_t dlg, const std::string& c) { return Get(dlg, c, 4); }
    static std::string Enabled(int32_t dlg, const std::string& c) { return Get(dlg, c, 5); }
};

// Switching kinds and typing, then CANCEL: the step keeps its kind and its
// bytes; the same switch with OK takes the new kind's defaults.
TEST_F(StepDlgTest, CancelKeepsTheStepAndOkTakesTheChosenKind) {
    AddStep(PROC_WAIT, [](ProcessStep& s) { static_cast<ProcWait*>(s.params)->steps = 7; });
    const std::vector<uint8_t> before = Bytes(Channel().steps[0]);
    Click(DLG, Kind(PROC_JUMP));
    Type(PAGE_JUMP, "1000", "5");
    Click(DLG, Kind(PROC_LOOP));
    Click(DLG, "2");
    EXPECT_EQ(Edit(0), 0);
    EXPECT_EQ(Bytes(Channel().steps[0]), before);

    Click(DLG, Kind(PROC_JUMP));
    Click(DLG, "1");
    EXPECT_EQ(Edit(0), 1);
    const ProcessStep& s = Channel().steps[0];
    ASSERT_EQ(s.kind, uint32_t(PROC_JUMP));
    EXPECT_EQ(static_cast<const ProcJump*>(s.params)->n, 1);
}

// What was typed on a page stays while other kinds are shown, and the page
// shows it again; only the chosen kind's block goes into the step.
TEST_F(StepDlgTest, WorkingBlocksSurviveKindSwitches) {
    AddStep(PROC_WAIT);
    AddStep(PROC_WAIT);
    Type(PAGE_WAIT, "1000", "40");
    Click(DLG, Kind(PROC_JUMP));
    Type(PAGE_JUMP, "1000", "3");
    Click(DLG, Kind(PROC_WAIT));
    Queue([] { EXPECT_EQ(Text(PAGE_WAIT, "1000"), "40"); });
    Click(DLG, Kind(PROC_JUMP));
    Queue([] { EXPECT_EQ(Text(PAGE_JUMP, "1000"), "3"); });
    Click(DLG, "1");
    EXPECT_EQ(Edit(1), 1);
    const ProcessStep& s = Channel().steps[1];
    ASSERT_EQ(s.kind, uint32_t(PROC_JUMP));
    EXPECT_EQ(static_cast<const ProcJump*>(s.params)->n, 3);
}

// The ATTR page: "RGB" enables R, G, B where the box is on and shows its
// maximum; an alpha mode enables alpha only; the boxes store 0 or -999.
TEST_F(StepDlgTest, AttrModeEnablesItsValues) {
    constexpr int32_t PAGE = 229;
    AddStep(PROC_ATTR);
    Click(DLG, Kind(PROC_ATTR));
    Click(PAGE, "1012");  // RGB
    Click(PAGE, "1040");  // 初期値 on
    Queue([] {
        const char* want[] = {"0", "1", "1", "1"};  // α R G B of the initial row
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Enabled(PAGE, std::to_string(1041 + i)), want[i]) << i;
            EXPECT_EQ(Enabled(PAGE, std::to_string(1051 + i)), "0") << i;
        }
        EXPECT_EQ(Text(PAGE, "1060"), U8(u8"範囲  0 ～ 31"));
    });
    Type(PAGE, "1042", "40000");
    Click(PAGE, "1010");  // αﾌﾞﾚﾝﾄﾞ（加算）
    Queue([] {
        EXPECT_EQ(Enabled(PAGE, "1041"), "1");
        EXPECT_EQ(Enabled(PAGE, "1042"), "0");
        EXPECT_EQ(Text(PAGE, "1060"), U8(u8"範囲  0 ～ 63"));
    });
    Click(DLG, "1");
    EXPECT_EQ(Edit(0), 1);
    const auto* a = static_cast<const ProcAttr*>(Channel().steps[0].params);
    EXPECT_EQ(a->mode, 10);
    EXPECT_EQ(a->levelFrom, 0);
    EXPECT_EQ(a->redFrom, 32767);
    EXPECT_EQ(a->levelTo, -999);
}

// The range boxes of the ZOOM, YURE and BG pages store their markers and
// enable their fields; what was typed on 振動 stays across a switch to
// 拡大縮小.
TEST_F(StepDlgTest, RangeBoxesAndTypedValuesKept) {
    AddStep(PROC_WAIT);
    Click(DLG, Kind(PROC_YURE));
    Type(222, "1021", "300");
    Click(222, "1041");
    Click(DLG, Kind(PROC_ZOOM));
    Click(221, "1012");
    Queue([] { EXPECT_EQ(Enabled(221, "1013"), "1"); });
    Click(221, "1010");
    Queue([] {
        EXPECT_EQ(Enabled(221, "1011"), "0");
        EXPECT_EQ(Enabled(221, "1012"), "0");
        EXPECT_EQ(Enabled(221, "1013"), "0");
    });
    Click(DLG, Kind(PROC_BG));
    Queue([] { EXPECT_EQ(Enabled(230, "1011"), "0"); });
    Click(230, "1010");
    Click(230, "1011");
    Queue([] { EXPECT_EQ(Enabled(230, "1012"), "1"); });
    Click(DLG, Kind(PROC_YURE));
    Queue([] {
        EXPECT_EQ(Text(222, "1021"), "300");
        EXPECT_EQ(Enabled(222, "1042"), "1");
    });
    Click(DLG, "1");
    EXPECT_EQ(Edit(0), 1);
    const auto* y = static_cast<const ProcYure*>(Channel().steps[0].params);
    ASSERT_EQ(Channel().steps[0].kind, uint32_t(PROC_YURE));
    EXPECT_EQ(y->ampFrom, 300);
    EXPECT_EQ(y->stepsMax, 1);
}

// The LOOP page: the target stays below the step's index (-1 at step 0),
// 無限 stores -1 and disables the count, 指定 stores 2.
TEST_F(StepDlgTest, LoopTargetAndCount) {
    struct Case {
        int32_t row;
        const char* typed;
        int32_t target;
    };
    for (int i = 0; i < 3; ++i)
        AddStep(PROC_WAIT);
    for (const Case& c : {Case{0, "0", -1}, Case{0, "5", -1}, Case{2, "9", 1}, Case{2, "0", 0}}) {
        Click(DLG, Kind(PROC_LOOP));
        Type(PAGE_LOOP, "1000", c.typed);
        Click(PAGE_LOOP, "1002");
        Queue([] { EXPECT_EQ(Enabled(PAGE_LOOP, "1003"), "0"); });
        Click(DLG, "1");
        EXPECT_EQ(Edit(c.row), 1);
        ProcessStep& s = Channel().steps[c.row];
        ASSERT_EQ(s.kind, uint32_t(PROC_LOOP));
        EXPECT_EQ(static_cast<ProcLoop*>(s.params)->target, c.target) << c.row << " " << c.typed;
        EXPECT_EQ(static_cast<ProcLoop*>(s.params)->count, -1);
    }
    Click(DLG, Kind(PROC_LOOP));
    Click(PAGE_LOOP, "1001");
    Type(PAGE_LOOP, "1003", "40000");
    Click(DLG, "1");
    EXPECT_EQ(Edit(1), 1);
    EXPECT_EQ(static_cast<ProcLoop*>(Channel().steps[1].params)->count, 32767);
}

// 効果音 on a WAIT step: the picker's ｷｬﾝｾﾙ returns to the dialog on WAIT,
// and its OK then leaves a WAIT step; the picker's OK makes a WAVE step.
TEST_F(StepDlgTest, SoundPickerCancelLeavesTheStep) {
    AddStep(PROC_WAIT);
    Click(DLG, Kind(PROC_WAVE));
    Click(PICK_SE, "2");
    Queue([] { EXPECT_EQ(Checked(DLG, Kind(PROC_WAIT)), "1"); });
    Click(DLG, "1");
    EXPECT_EQ(Edit(0), 1);
    EXPECT_EQ(Channel().steps[0].kind, uint32_t(PROC_WAIT));
    EXPECT_EQ(static_cast<ProcWait*>(Channel().steps[0].params)->steps, 1);

    Click(DLG, Kind(PROC_WAVE));
    Click(PICK_SE, "1");
    EXPECT_EQ(Edit(0), 1);
    const ProcessStep& s = Channel().steps[0];
    ASSERT_EQ(s.kind, uint32_t(PROC_WAVE));
    ASSERT_NE(Proc_Wave(&s), nullptr);
    EXPECT_EQ(Proc_Wave(&s)->probability, 100);
}

// A step of a kind the dialog does not know keeps its kind on OK.
TEST_F(StepDlgTest, UnknownKindIsKept) {
    AddStep(PROC_WAIT);
    ProcessStep& s = Channel().steps[0];
    Proc_FreeStep(&s);
    s.kind = 42;
    Click(DLG, "1");
    EXPECT_EQ(Edit(0), 1);
    EXPECT_EQ(Channel().steps[0].kind, 42u);
    EXPECT_EQ(Channel().steps[0].params, nullptr);
}

// The multiple set over one sprite file (its bitmaps not loaded): one
// animation with the waits 3, 3, 1.
class SprMultiTest : public StepDlgTest {
protected:
    void SetUp() override {
        StepDlgTest::SetUp();
        ASSERT_EQ(Spr_Init(), 1);
        ASSERT_EQ(Obj_Add(&DbRoot.objs, &DbRoot.objCount, 0), 1);
        int32_t runtimes = 0;
        ASSERT_EQ(ObjRuntime_Add(&DbRuntime.objs, &runtimes, 0), 1);
        std::string error;
        ASSERT_EQ(Fixture_SprFromText("bitmap b\nframe\nchip 0 0 0 32 64 0 0 32 64\nframe\n"
                                      "chip 0 0 0 32 64 0 0 32 64\nanim 0 0/3 1/3 0/1\n",
                                      &spr_, &error),
                  1)
            << error;
        DataStream in;
        ASSERT_EQ(in.OpenMemory(spr_.data(), (uint32_t)spr_.size()), 1);
        slot_ = Spr_FindFree();
        ASSERT_EQ(Spr_LoadStreamNoBitmaps(slot_, &in, "a.spr"), 1);
        DbRuntime.objs[0].sprSlot = slot_;
        AddStep(PROC_WAIT);
    }
    void TearDown() override {
        Spr_Free(slot_, 0);
        DbRuntime.objs[0].sprSlot = -1;
        StepDlgTest::TearDown();
        Spr_Shutdown();
    }
    const ProcSprite* Sprite(int32_t i) { return Proc_Sprite(&Channel().steps[i]); }
    std::vector<uint8_t> spr_;
    int32_t slot_ = -1;
};

// ｳｪｲﾄ加工 packs 3, 3, 1 into 20 (9, 9, 5); the unticked step is left out
// and the others go in before the current step.
TEST_F(SprMultiTest, PackedWaitsAndCheckedSteps) {
    constexpr int32_t MULTI = 250;
    Click(DLG, Kind(PROC_SPRITE));
    Click(MULTI, "1012");
    Click(206, "1001");
    Type(206, "1010", "20");
    Click(206, "1");
    Queue([] {
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(Cells(MULTI, "1002", i)[4], i < 2 ? "  9" : "  5") << i;
        EXPECT_EQ(DlgSim_Tick(MULTI, "1002", 1, 0), DLGSIM_OK);
    });
    Click(MULTI, "1");
    EXPECT_EQ(Edit(0), 1);
    ASSERT_EQ(Channel().count, 3);
    ASSERT_NE(Sprite(0), nullptr);
    ASSERT_NE(Sprite(1), nullptr);
    EXPECT_EQ(Sprite(0)->animStep, 0);
    EXPECT_EQ(Sprite(0)->showSteps, 9);
    EXPECT_EQ(Sprite(1)->animStep, 2);
    EXPECT_EQ(Sprite(1)->showSteps, 5);
    EXPECT_EQ(Sprite(1)->obj, 0);
    EXPECT_EQ(Sprite(1)->flags, 2u);
    EXPECT_EQ(Channel().steps[2].kind, uint32_t(PROC_WAIT));
}

// 【残像】 empties the animation and step lists and inserts one step of -1
// with wait 10; ｷｬﾝｾﾙ inserts nothing.
TEST_F(SprMultiTest, AfterimageAndCancel) {
    constexpr int32_t MULTI = 250;
    Click(DLG, Kind(PROC_SPRITE));
    Click(MULTI, "2");
    EXPECT_EQ(Edit(0), 0);
    EXPECT_EQ(Channel().count, 1);

    Click(DLG, Kind(PROC_SPRITE));
    Queue([] { EXPECT_EQ(DlgSim_Row(MULTI, "1000", 1), DLGSIM_OK); });
    Queue([] {
        EXPECT_EQ(Rows(MULTI, 1001), 0);
        EXPECT_EQ(Rows(MULTI, 1002), 0);
    });
    Click(MULTI, "1");
    EXPECT_EQ(Edit(0), 1);
    ASSERT_EQ(Channel().count, 2);
    ASSERT_NE(Sprite(0), nullptr);
    EXPECT_EQ(Sprite(0)->obj, -1);
    EXPECT_EQ(Sprite(0)->anim, -1);
    EXPECT_EQ(Sprite(0)->animStep, -1);
    EXPECT_EQ(Sprite(0)->showSteps, 10);
}

// Dialog 204 on a SPRITE step: another sprite file empties the lists and
// ｷｬﾝｾﾙ restores the step; a launch row's mark cycles through 発射 and 初期
// back to none; OK keeps the flags and fields.
TEST_F(SprMultiTest, SpriteInfoCancelAndLaunchMarks) {
    constexpr int32_t INFO = 204;
    WazaRecord& m = Move(0);
    ASSERT_EQ(LaunchEntry_Add(&m.launches, &m.launchCount, 0), 1);
    m.launches[0].set = 0;
    m.launches[0].move = 0;
    MoveContext.launches.Point(&m.launchCount, &m.launches);
    ProcessList& l = Channel();
    ASSERT_EQ(Proc_InitStep(&l.steps[0], PROC_SPRITE, 0), 1);
    Proc_Sprite(&l.steps[0])->anim = 0;
    Proc_Sprite(&l.steps[0])->animStep = 2;
    MoveContext.procSteps.Point(&l.count, &l.steps);
    MoveContext.procSteps.Set(0);
    const ProcSprite before = *Sprite(0);

    Queue([] {
        EXPECT_EQ(Rows(INFO, 1002), 3);
        EXPECT_EQ(Cells(INFO, "1002", 2), (std::vector<std::string>{"  2", "   0", "  1", "  2"}));
        EXPECT_EQ(Cells(INFO, "1003", 0)[1], "first");
        // The bitmaps are not loaded: the file, its animation and steps are grey.
        EXPECT_EQ(Colours(INFO, "1000", 2), "808080 E0E0EC");
        EXPECT_EQ(Colours(INFO, "1001", 0), "808080 E0E0EC");
        EXPECT_EQ(Colours(INFO, "1002", 0), "808080 E0E0EC");
        EXPECT_EQ(Colours(INFO, "1000", 0), Colours(INFO, "1000", 1));
        EXPECT_NE(Colours(INFO, "1000", 0), "808080 E0E0EC");
    });
    // ↓ in the animation list takes animation 1 (no steps); ↑ twice stops at 0.
    Queue([] { EXPECT_EQ(DlgSim_Key(INFO, "1001", VK_DOWN), DLGSIM_OK); });
    Queue([] { EXPECT_EQ(Rows(INFO, 1002), 0); });
    Queue([] { EXPECT_EQ(DlgSim_Key(INFO, "1001", VK_UP), DLGSIM_OK); });
    Queue([] { EXPECT_EQ(DlgSim_Key(INFO, "1001", VK_UP), DLGSIM_OK); });
    Queue([] {
        EXPECT_EQ(Rows(INFO, 1002), 3);
        EXPECT_EQ(HostDlg_LvGetSel(DlgSim_Window(INFO), 1001), 0);
        EXPECT_EQ(DlgSim_Row(INFO, "1000", 1), DLGSIM_OK);
    });
    Queue([] {
        EXPECT_EQ(Rows(INFO, 1001), 0);
        EXPECT_EQ(Rows(INFO, 1002), 0);
    });
    // The dialog shows the frame in a preview panel of its own, which goes
    // with it.
    const bool viewer = DlgSim_Window(205) != nullptr;
    Queue([] { EXPECT_NE(DlgSim_Window(205), nullptr); });
    Click(INFO, "2");
    EXPECT_EQ(SprInfoDlg_Run(nullptr), 0);
    EXPECT_EQ(std::memcmp(Sprite(0), &before, sizeof before), 0);
    EXPECT_EQ(DlgSim_Window(205) != nullptr, viewer);
    Preview_Redraw(0);

    const char8_t* marks[] = {u8"発射", u8"初期", u8"--"};
    for (const char8_t* mark : marks) {
        const std::string want = U8(mark);
        Queue([] { EXPECT_EQ(DlgSim_Row(INFO, "1003", 0), DLGSIM_OK); });
        Queue([want] { EXPECT_EQ(Cells(INFO, "1003", 0)[2], want); });
    }
    Queue([] { EXPECT_EQ(DlgSim_Row(INFO, "1003", 0), DLGSIM_OK); });
    Click(INFO, "1010");
    Type(INFO, "1020", "12345");
    Type(INFO, "1021", "-5");
    Click(INFO, "1");
    EXPECT_EQ(SprInfoDlg_Run(nullptr), 1);
    EXPECT_EQ(Sprite(0)->launch[0], 1);
    EXPECT_EQ(Sprite(0)->flags, 3u);
    EXPECT_EQ(Sprite(0)->showSteps, 9999);
    EXPECT_EQ(Sprite(0)->priority, -5);
    EXPECT_EQ(Sprite(0)->animStep, 2);
}

TEST(SprWaitCompute, Modes) {
    struct Case {
        int32_t mode, value;
        std::vector<int32_t> d, want;
    };
    const Case cases[] = {
        {0, 100, {4, 4, 2}, {4, 4, 2}},
        {0, 50, {1, 4, 9}, {1, 2, 4}},
        {0, -50, {4}, {1}},
        {1, 20, {4, 4, 2}, {9, 9, 5}},
        {1, 7, {3}, {7}},
        {1, -3, {3}, {1}},
        {1, 20, {0, 0}, {1, 1}},
        {1, 20, {-4, 2}, {1, 1}},
        {1, 32767, {32768, 32768}, {16384, 16384}},
        {2, 6, {4, 1}, {6, 6}},
        {2, 0, {4, 1}, {1, 1}},
        {0, 32767, {32768}, {10737090}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> w(c.d.size(), -7);
        SprWait_Compute(c.mode, c.value, c.d.data(), (int32_t)c.d.size(), w.data());
        EXPECT_EQ(w, c.want) << c.mode << " " << c.value;
    }
}

}  // namespace
