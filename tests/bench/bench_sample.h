// The battle side of the engine brought up on the built sample for the
// benchmarks that play its duel: the headless display, the sample's
// archives mounted (once for the run), a fresh task pool, sprite tables,
// battle script state and world, and the project database and duel map
// loaded (sample_battle::Load). Each call starts the battle side afresh.
#pragma once

#include <unistd.h>

#include "adv/archives.h"
#include "battle/battle.h"
#include "battle/map.h"
#include "engine/sprite.h"
#include "engine/task.h"
#include "platform/gfx/fixmath.h"
#include "platform/io/path.h"
#include "platform/io/random.h"
#include "tests/bench/bench_display.h"
#include "tests/support/sample_battle.h"

// True when the duel is loaded.
inline bool Bench_SampleBattle() {
    static const bool mounted =
        Bench_HeadlessDisplay() && chdir(TESS_SAMPLE_DIR) == 0 && Adv_MountArchives();
    if (!mounted)
        return false;
    DD_SetClip(0, 0, 640, 480);
    Path_SetBaseDir();
    Sys_Srand(5);
    Trig_SetShift(16);
    TASK_Init();
    Spr_Init();
    Bat_InitScriptState();
    Bat_InitWorld();
    MAP_Init();
    return sample_battle::Load();
}
