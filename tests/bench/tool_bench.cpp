// The move editor following a selection: Tool_SelectMove in a move set of
// 1,000 moves (8 blocks, 16 list steps, 8 change elements a block) with
// the move list, block list, block information, list window and algorithm
// info window open on the headless dialog model, against a reference that
// formats the same cells with snprintf into one buffer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "engine/database.h"
#include "engine/moveset.h"
#include "platform/host/host_dialog.h"
#include "tests/bench/bench_display.h"
#include "tool/frame.h"
#include "tool/movectx.h"

namespace {

constexpr int32_t kMoves = 1000;
constexpr int32_t kBlocks = 8;
constexpr int32_t kSteps = 16;
constexpr int32_t kChanges = 8;

// The move set, made once: set 0 of the database.
bool MakeSet() {
    static bool made = false;
    if (made)
        return true;
    if (!Grp_Add(&DbRoot.grps, &DbRoot.grpCount, 0))
        return false;
    int32_t bodies = 0, runtimes = 0;
    if (!GrpBody_Add(&DbRoot.bodies, &bodies, 0) || !GrpRuntime_Add(&DbRuntime.grps, &runtimes, 0))
        return false;
    ToolGrpSelection = 0;
    GrpBody& body = DbRoot.bodies[0];
    for (int32_t i = 0; i < kMoves; ++i) {
        if (!Waza_Add(&body.moves, &body.moveCount, i))
            return false;
        WazaRecord& m = body.moves[i];
        std::snprintf(m.name, sizeof m.name, "move %d", (int)i);
        m.type = (uint8_t)(i % 5);
        for (int32_t b = 0; b < kBlocks; ++b) {
            WazaBlock_Add(&m.blocks, &m.blockCount, b);
            for (int32_t c = 0; c < kChanges; ++c)
                Chg_Add(&m.blocks[b].chgs, &m.blocks[b].chgCount, c);
        }
        for (int32_t s = 0; s < kSteps; ++s)
            MoveStep_Add(&m.steps, &m.stepCount, s);
    }
    made = true;
    return true;
}

bool OpenEditor() {
    if (!Bench_HeadlessDisplay() || !HostDlg_Start() || !MakeSet())
        return false;
    if (!Tool_IsOpen(TW_MOVE_LIST))
        MoveEditor_Open();
    return Tool_IsOpen(TW_MOVE_LIST) && Tool_IsOpen(TW_ALGORITHM_INFO);
}

void BM_ToolSelectMove(benchmark::State& state) {
    if (!OpenEditor()) {
        state.SkipWithError("no headless dialogs");
        return;
    }
    int32_t move = 0;
    for (auto _ : state) {
        Tool_SelectMove(move, 0, 0);
        move = (move + 7) % kMoves;
    }
}
BENCHMARK(BM_ToolSelectMove)->Unit(benchmark::kMicrosecond);

// The cells Tool_SelectMove's refreshes fill: every move row, the blocks,
// the steps and the change page's rows.
void BM_ToolRowTexts(benchmark::State& state) {
    if (!MakeSet()) {
        state.SkipWithError("no move set");
        return;
    }
    static char buffer[1 << 16];
    int32_t move = 0;
    for (auto _ : state) {
        const GrpBody& body = DbRoot.bodies[0];
        size_t at = 0;
        auto put = [&](const char* format, auto... args) {
            const int n = std::snprintf(buffer + at, sizeof buffer - at, format, args...);
            at = n > 0 && at + (size_t)n + 1 < sizeof buffer ? at + (size_t)n + 1 : 0;
        };
        for (int32_t i = 0; i < body.moveCount; ++i) {
            const WazaRecord& m = body.moves[i];
            put("%4d", (int)i);
            put("%.*s", (int)strnlen(m.name, sizeof m.name), m.name);
            put("%d", (int)m.counter);
        }
        const WazaRecord& m = body.moves[move];
        for (int32_t b = 0; b < m.blockCount; ++b) {
            const WazaBlock& k = m.blocks[b];
            put("%4d", (int)b);
            put("%s", "-----------");
            put("%4d", (int)k.rateFrom);
            const int32_t sel[3] = {k.freeMove, k.cmdTable, k.link};
            for (int32_t c = 0; c < 16; ++c)
                put("%d", (int)sel[c % 3]);
            put("%d", (int)k.chgCount);
        }
        for (int32_t s = 0; s < m.stepCount; ++s) {
            put("%3d", (int)s);
            put("%sBLOCK", "");
            put("%d", 0);
            put("%s", "-----------");
        }
        for (int32_t c = 0; c < m.blocks[0].chgCount; ++c)
            put("%4d", (int)c);
        benchmark::DoNotOptimize(buffer);
        benchmark::ClobberMemory();
        move = (move + 7) % kMoves;
    }
}
BENCHMARK(BM_ToolRowTexts)->Unit(benchmark::kMicrosecond);

}  // namespace
