// The animation-process editor's ｽﾌﾟﾗｲﾄ page refreshed over a channel of
// 2,000 steps (headless dialog model), against a reference that formats the
// same cells, totals given, with snprintf into one buffer. Every tenth step
// is a LOOP; in each run of 100 steps the ten loops all start at the run's
// first step, so they nest ten deep (the k-th covers the nine steps before
// it and the k - 1 loops inside).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "engine/procdata.h"
#include "engine/waza.h"
#include "platform/host/host_dialog.h"
#include "tests/bench/bench_display.h"
#include "tool/frame.h"
#include "tool/movectx.h"
#include "tool/procedit.h"

namespace {

constexpr int32_t kSteps = 2000;

// The block, made once; it lives for the run.
WazaBlock* Block() {
    static WazaBlock block{};
    static bool made = false;
    if (made)
        return &block;
    ProcessList& list = block.procs[PROC_LIST_SPRITE];
    for (int32_t i = 0; i < kSteps; ++i) {
        const uint32_t kind = i % 10 == 9 ? PROC_LOOP : PROC_SPRITE;
        if (!ProcList_Add(&list.steps, &list.count, i) ||
            !Proc_InitStep(&list.steps[i], kind, Proc_GetParamSize(kind)))
            return nullptr;
        if (ProcLoop* loop =
                kind == PROC_LOOP ? static_cast<ProcLoop*>(list.steps[i].params) : nullptr) {
            loop->count = 3;
            loop->target = i / 100 * 100;
        } else if (ProcSprite* s = Proc_Sprite(&list.steps[i])) {
            s->showSteps = (int16_t)(i % 7 + 1);
            s->obj = -1;
            s->animStep = (int16_t)(i % 5);
        }
    }
    made = true;
    return &block;
}

void BM_ToolProcPage(benchmark::State& state) {
    if (!Bench_HeadlessDisplay() || !HostDlg_Start() || !Block()) {
        state.SkipWithError("no headless dialogs");
        return;
    }
    MoveContext.blocks.current = Block();
    if (!Tool_IsOpen(TW_ALGORITHM))
        ProcEd_Open();
    if (!Tool_IsOpen(TW_ALGORITHM)) {
        state.SkipWithError("no editor window");
        return;
    }
    for (auto _ : state) {
        MoveContext.blocks.current = Block();
        ProcEd_RefreshPage();
    }
    Tool_DestroyWindow(TW_ALGORITHM);
    MoveContext = MoveContextState{};
}
BENCHMARK(BM_ToolProcPage)->Unit(benchmark::kMicrosecond);

void BM_ToolProcRowTexts(benchmark::State& state) {
    const WazaBlock* block = Block();
    if (!block) {
        state.SkipWithError("no block");
        return;
    }
    const ProcessList& list = block->procs[PROC_LIST_SPRITE];
    ProcListShape shape;
    ProcEd_Shape(list.steps, list.count, &shape);
    static char buffer[1 << 20];
    for (auto _ : state) {
        size_t at = 0;
        auto put = [&](const char* format, auto... args) {
            const int n = std::snprintf(buffer + at, sizeof buffer - at, format, args...);
            at = n > 0 && at + (size_t)n + 1 < sizeof buffer ? at + (size_t)n + 1 : 0;
        };
        for (int32_t r = 0; r < list.count; ++r) {
            char prefix[64] = "";
            for (int32_t d = 0; d < shape.depth[r]; ++d)
                std::strcat(prefix, "｜");
            put("%3d", (int)r);
            put("%d", (int)ProcEd_ShownTotal(shape.totals[r]));
            const ProcessStep& s = list.steps[r];
            if (const ProcSprite* p = Proc_Sprite(&s)) {
                put("%3d", (int)p->showSteps);
                put("%s【残像】", prefix);
                put("%3d", (int)p->animStep);
                put("%s", (p->flags & 1) ? "○" : "×");
                put("%s", (p->flags & 2) ? "○" : "×");
                put("%s", "");
            } else {
                const ProcLoop* loop = static_cast<const ProcLoop*>(s.params);
                put("%s", "");
                put("%sLOOP : %3d", prefix, (int)loop->count);
                put("%d", (int)loop->target);
            }
        }
        put("%d", (int)ProcEd_ShownTotal(shape.totals[list.count]));
        benchmark::DoNotOptimize(buffer);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ToolProcRowTexts)->Unit(benchmark::kMicrosecond);

}  // namespace
