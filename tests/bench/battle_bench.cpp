// One whole battle frame on the sample's duel map: the logic pass (events,
// every battle object with its input, motion, collision and hits, effect
// streams, tasks, screen controllers, camera, sprite animation, game speed)
// and the scene drawn into the back buffer, with the player, a computer
// opponent and 100 of the player's bullets in flight, each with an attack
// and a collision element. Beside it the present's upload: one 640 x 480
// 16-bit frame copied with memcpy.
//
// The bullets fly off in every direction from around the player; those
// that hit or leave are replaced before the next frame, outside the
// timing, so that every timed frame has 100 in flight.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstring>
#include <vector>

#include "adv/archives.h"
#include "battle/battle.h"
#include "battle/camera.h"
#include "battle/frames.h"
#include "battle/map.h"
#include "battle/meka.h"
#include "battle/object.h"
#include "battle/phases.h"
#include "battle/scriptstate.h"
#include "battle/world.h"
#include "engine/database.h"
#include "engine/mapstate.h"
#include "engine/moveelem.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/sprobj.h"
#include "engine/task.h"
#include "platform/gfx/ddraw.h"
#include "platform/gfx/fixmath.h"
#include "platform/host/host.h"
#include "platform/io/gamestate.h"
#include "platform/io/path.h"
#include "platform/io/random.h"

namespace {

constexpr int32_t kBullets = 100;
constexpr int32_t kPlayerSet = 4, kEnemySet = 5, kBulletSet = 0;

struct BattleSetUp {
    bool ok = false;
    Task* player = nullptr;
    Task* enemy = nullptr;
    int32_t launched = 0;

    BattleSetUp() {
        HostOptions options;
        options.headless = true;
        Host_Init(options);
        uint32_t fullScreen = 1;
        DD_Init(nullptr, 640, 480, 16, &fullScreen);
        DD_SetClip(0, 0, 640, 480);
        if (chdir(TESS_SAMPLE_DIR) != 0 || !Adv_MountArchives())
            return;
        Path_SetBaseDir();
        Sys_Srand(5);
        Trig_SetShift(16);
        TASK_Init();
        Spr_Init();
        Bat_InitScriptState();
        Bat_InitWorld();
        MAP_Init();
        if (!Db_Load("Dat\\Morvane.osy") || !MAP_Load(0))
            return;
        MAP_OpenView(0, 0, 640, 480, 1000, 1000);
        MAP_SetScrollArea(0);
        MAP_JumpTo(320, 240);
        GameMode = GM_BATTLE;
        Meka_LoadRes(kPlayerSet);
        Meka_LoadRes(kEnemySet);
        player = MEKA_Set(0, 0, kPlayerSet, 0, 0, 240, 400, 0, 256, -998, -1, 0, 0);
        enemy = MEKA_Set(2, 1, kEnemySet, 0, 1, 480, 400, 180, 256, -998, -1, 0, 0);
        if (!player || !enemy)
            return;
        BattleWorld.playerSlot = 0;
        BattleWorld.playerSet = kPlayerSet;
        MAP_SetFocusMeka(player);
        // The bullet's move gets a collision element: the other side's
        // actors and bullets reported, the map's sides and the ground
        // stopping it.
        if (kBulletSet >= DbRoot.grpCount || DbRoot.bodies[kBulletSet].moveCount < 1)
            return;
        WazaRecord& bullet = DbRoot.bodies[kBulletSet].moves[0];
        if (bullet.contactCount == 0 &&
            Collision_Add(&bullet.contacts, &bullet.contactCount, 0) != 1)
            return;
        CollisionTypes& c = bullet.contacts[0];
        c.types[0].handling = 1;
        c.types[1].handling = 1;
        c.types[8].handling = 2;
        c.types[14].handling = 2;
        for (int32_t b = 0; b < bullet.blockCount; b++)
            bullet.blocks[b].contact = 0;
        Bat_ResetSpeed();
        Bat_ResetBrightness();
        Bat_ResetZoom();
        Bat_SetupRound();
        TopUp();
        ok = true;
    }

    int32_t Bullets() const {
        int32_t n = 0;
        for (int32_t i = TaskActiveHead; i >= 0 && i < TASK_COUNT; i = TASK_DATA[i]->next)
            n += TASK_DATA[i]->category == TASK_TAMA;
        return n;
    }

    // New bullets around the player's chest, each at the next angle of a
    // 37-degree walk at three pixels a step.
    void TopUp() {
        for (int32_t n = Bullets(); n < kBullets; n++) {
            const int32_t angle = (launched++ * 37) % 360;
            Task* b = Bat_ObjCreateAt(TASK_TAMA, player, kBulletSet, 0,
                                      player->position->now.x + 24, player->position->now.y - 28);
            if (!b)
                break;
            Motion_SetLaunchVector(b, angle);
            Motion_SetLaunchSpeed(b, 768);
        }
    }
};

BattleSetUp& Set() {
    static BattleSetUp s;
    return s;
}

void BM_BattleFrame(benchmark::State& state) {
    BattleSetUp& s = Set();
    if (!s.ok) {
        state.SkipWithError("the sample's battle could not be set up");
        return;
    }
    // The present itself is timed apart (BM_PresentCopy).
    SkipDraw = 1;
    int64_t inFlight = 0;
    for (auto _ : state) {
        App_RunBattleFrame();
        Scene_Render();
        benchmark::ClobberMemory();
        state.PauseTiming();
        inFlight += s.Bullets();
        s.TopUp();
        state.ResumeTiming();
    }
    SkipDraw = 0;
    state.counters["bullets"] =
        benchmark::Counter(double(inFlight) / double(state.iterations() ? state.iterations() : 1));
}

void BM_PresentCopy(benchmark::State& state) {
    std::vector<uint16_t> from(640 * 480, 0x1234), to(640 * 480);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(from.size() * sizeof(uint16_t)));
}

BENCHMARK(BM_BattleFrame);
BENCHMARK(BM_PresentCopy);

}  // namespace
