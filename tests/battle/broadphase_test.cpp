// The broad phase of the objects' update against the walk of the whole task
// list: a seeded battle on the sample's data (two computer-driven actors,
// 300 bullets in flight from both sides, fast ones that leave the field
// far behind, bullets with an empty box and with boxes larger than the
// field) played for 600 frames with each. Every frame's objects and the
// whole trace must be the same.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

#include "battle/battle.h"
#include "battle/broadphase.h"
#include "battle/frames.h"
#include "battle/map.h"
#include "battle/motion.h"
#include "battle/phases.h"
#include "battle/scriptstate.h"
#include "engine/moveelem.h"
#include "engine/scene.h"
#include "engine/se.h"
#include "engine/sprobj.h"
#include "engine/surfslot.h"
#include "platform/io/archives.h"
#include "platform/io/pacarchive.h"
#include "platform/io/path.h"
#include "tests/battle/battle_fixture.h"
#include "tests/battle/contact_fixtures.h"
#include "tests/support/sample_battle.h"

namespace {

using battle_test::BattleTest;

using sample_battle::kBulletSet;
// The battle: frames played, bullets in flight per side, and the records
// of the task pool left free once they are made (tasks of no use fill the
// rest; -1 none).
struct Setting {
    int32_t frames;
    int32_t perSide;
    int32_t slack;
};
// Bullets older than this are taken away between frames (most come to
// rest on the ground and would stay there).
constexpr int32_t kLifetime = 90;

std::string SampleDir() {
    const char* bin = std::getenv("TESS_BINARY_DIR");
    return bin ? std::string(bin) + "/sample" : std::string();
}

// What the hooks saw, a line each.
std::vector<std::string>* Log = nullptr;
int32_t Exchanges = 0;

// The next bullet after t in the list (of t's actor slot only, when
// sameSlot).
Task* NextBullet(Task* t, bool sameSlot) {
    for (int32_t i = t->next; i >= 0; i = TASK_DATA[i]->next) {
        const Task* n = TASK_DATA[i];
        if (n->category == TASK_TAMA && (!sameSlot || n->battle->slotNo == t->battle->slotNo))
            return TASK_DATA[i];
    }
    return nullptr;
}

// A bullet of from's at the attacker a, flying off.
void Launch(Task* from, Task* a, int32_t n) {
    if (!from)
        return;
    if (Task* b = Bat_ObjCreateAt(TASK_TAMA, from, kBulletSet, 0, a->position->now.x,
                                  a->position->now.y)) {
        Motion_SetLaunchVector(b, n * 53 % 360);
        Motion_SetLaunchSpeed(b, 768 * 4);
    }
}

// Each exchange is logged; every 16th between bullets also changes the
// objects under the walk that made it, as an exchange may: the bullet after
// the victim deleted, the victim deleted, the attacker deleted, a new
// bullet made at the attacker (which the same walk meets at the end of the
// list), the last bullet moved onto the attacker, the victim deleted and a
// bullet made, the next bullet of the victim's side drawn 256 times its
// size.
void OnExchange(Task* a, Task* v, int32_t kind, int32_t damage, int32_t life) {
    char line[96];
    std::snprintf(line, sizeof line, "hit %d>%d k%d d%d l%d", a ? a->index : -1, v ? v->index : -1,
                  kind, damage, life);
    Log->push_back(line);
    const int32_t n = ++Exchanges;
    if (n % 16 != 0 || !a || !v || a->category != TASK_TAMA || v->category != TASK_TAMA)
        return;
    Task* from = TASK_Resolve(v->battle->parent);
    switch (n / 16 % 7) {
        case 0:
            if (Task* next = NextBullet(v, false); next && next != a)
                TASK_Delete(next);
            break;
        case 1:
            TASK_Delete(v);
            break;
        case 2:
            TASK_Delete(a);
            break;
        case 3:
            Launch(from, a, n);
            break;
        case 4:
            if (Task* last = TASK_Get(TaskActiveTail); last && last != a && last->position)
                TASK_SetPosition(last, a->position->now.x, a->position->now.y);
            break;
        case 5:
            // In a full pool the new bullet takes the victim's record.
            TASK_Delete(v);
            Launch(from, a, n);
            break;
        default:
            // Its rectangles now meet the attacker, which the same walk
            // tests it against.
            if (Task* next = NextBullet(v, true)) {
                if (SpriteObject* so = SprObj_Get(TASK_MainSprite(next)))
                    so->scaleX = so->scaleY = 0xFFFF;
            }
            break;
    }
}
void OnSe(int32_t id) {
    Log->push_back("se " + std::to_string(id));
}

// FNV-1a over the values of one object.
struct Digest {
    uint64_t h = 1469598103934665603ull;
    void Add(int64_t v) {
        for (int k = 0; k < 8; ++k) {
            h ^= uint64_t(v >> (8 * k)) & 0xFF;
            h *= 1099511628211ull;
        }
    }
    void Add(const Rect& r) {
        Add(r.left);
        Add(r.top);
        Add(r.right);
        Add(r.bottom);
    }
};

// The values of a task's object (and its index in the pool, when
// withIndex).
uint64_t TaskDigest(const Task* t, bool withIndex = true) {
    Digest d;
    if (withIndex)
        d.Add(t->index);
    d.Add(t->category);
    if (const TaskPosition* p = t->position) {
        for (int32_t v : {p->x16, p->y16, p->word, p->now.x, p->now.y, p->now.z, p->before.x,
                          p->before.y, p->last.x, p->last.y})
            d.Add(v);
    }
    if (const TaskSprite* s = t->sprite) {
        for (int32_t v : {s->boxX, s->boxY, s->boxW, s->boxH})
            d.Add(v);
    }
    if (const SpriteObject* so = SprObj_Peek(TASK_MainSprite(t))) {
        for (int32_t v : {int32_t(so->type), int32_t(so->file), int32_t(so->frame),
                          int32_t(so->scaleX), so->mode, so->x, so->y, int32_t(so->angle)})
            d.Add(v);
    }
    if (const BattleObject* o = t->battle) {
        for (int32_t v : {int32_t(o->state),
                          o->life[0].life,
                          o->life[1].life,
                          int32_t(o->hitStop),
                          int32_t(o->recovery),
                          o->recoveryByte,
                          int32_t(o->hb.hits),
                          int32_t(o->hb.actorHitTotal),
                          int32_t(o->hb.bulletHitTotal),
                          int32_t(o->hb.bulletInterval),
                          int32_t(o->moveNo),
                          o->stepIndex,
                          o->blockNo,
                          o->accum,
                          o->speed,
                          o->jitter[0],
                          o->jitter[1],
                          o->facing,
                          o->slotNo,
                          o->cmdSlot})
            d.Add(v);
        for (const uint8_t f : o->flags)
            d.Add(f);
        for (int32_t k = 0; k < 32; ++k) {
            d.Add(o->hb.actorHits[k]);
            d.Add(o->hb.clashLatch[k]);
            d.Add(o->hitCooldown[k]);
        }
    }
    return d.h;
}

struct Played {
    // Per frame: a digest per live task, in list order, and the world's.
    std::vector<std::vector<uint64_t>> frames;
    std::vector<std::string> log;    // the hooks' lines, "frame N" between frames
    std::vector<std::string> trace;  // the host trace's lines of the run
    int32_t exchanges = 0, farOut = 0, largest = 0, emptyBoxes = 0;
};

class BroadPhase : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        const std::string dir = SampleDir();
        if (dir.empty() || chdir(dir.c_str()) != 0)
            GTEST_SKIP() << "the sample data set is not built";
        ASSERT_EQ(Path_SetBaseDir(), 1);
        sample_.Init();
        for (const char* pac : {"Dat.pac", "Bmp.pac", "Se.pac"})
            ASSERT_EQ(sample_.OpenPac(pac), 1) << pac;
        BattleArchive = &sample_;
    }
    void TearDown() override {
        Bat_BroadPhaseOn = 1;
        SkipDraw = 0;
        HitHooks = HitModeHooks{};
        Se_PlayWatcher = nullptr;
        Log = nullptr;
        BattleArchive = &archive_;
        sample_.Clear();
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        BattleTest::TearDown();
    }

    // The battle from its start, with the broad phase on or off.
    Played Play(const Setting& setting, bool broad) {
        Played out;
        Bat_BroadPhaseOn = broad ? 1 : 0;
        TASK_FreeAll();
        EXPECT_EQ(TASK_Init(), 1);
        EXPECT_EQ(Spr_Init(), 1);
        MAP_Init();
        for (int32_t i = 0; i < SURFSLOT_COUNT; ++i) {
            while (SurfSlots[i].refCount != 0) {
                int32_t slot = i;
                SurfSlot_Release(&slot);
            }
        }
        Db_FreeAll();
        Bat_InitScriptState();
        Bat_InitWorld();
        Sys_Srand(77);
        const size_t traced = display_.TraceLines("").size();
        if (!sample_battle::Load() || !sample_battle::StartRound(1, 290, 350)) {
            ADD_FAILURE() << "the sample's battle does not load";
            return out;
        }
        WazaRecord& bullet = DbRoot.bodies[kBulletSet].moves[0];
        // The bullet's attack meets the other side's bullets too, one each,
        // without a spark.
        for (int32_t a = 0; a < bullet.attackCount; a++) {
            bullet.attacks[a].hitsOnBullets = 1;
            bullet.attacks[a].targets |= ATK_TARGET_ENEMY;
            bullet.attacks[a].hitEffectSet = -998;
        }
        if (setting.slack >= 0) {
            int32_t live = 0;
            for (int32_t i = TaskActiveHead; i >= 0; i = TASK_DATA[i]->next)
                live++;
            for (int32_t k = live + 2 * setting.perSide + setting.slack; k < TASK_COUNT; ++k)
                EXPECT_NE(TASK_Create(TASK_VOID, 0), nullptr);
        }
        Exchanges = 0;

        std::vector<std::string> log;
        Log = &log;
        HitHooks.onExchange = OnExchange;
        Se_PlayWatcher = OnSe;
        SkipDraw = 1;
        births_.clear();
        int32_t made = 0;
        for (int32_t frame = 0; frame < setting.frames; ++frame) {
            Between(frame, setting.perSide, &made, &out);
            log.push_back("frame " + std::to_string(frame));
            App_RunBattleFrame();
            std::vector<uint64_t> digests;
            for (int32_t i = TaskActiveHead; i >= 0; i = TASK_DATA[i]->next)
                digests.push_back(TaskDigest(TASK_DATA[i]));
            Digest world;
            world.Add(HitCtx.kind);
            world.Add(HitCtx.damage);
            world.Add(HitCtx.hitX);
            world.Add(HitCtx.hitY);
            world.Add(HitCtx.overlap);
            world.Add(BattleWorld.frameCounter);
            for (int32_t k = 0; k < 2; ++k) {
                world.Add(MekaSlots[k].comboHits);
                world.Add(MekaSlots[k].comboDamage);
                world.Add(MekaSlots[k].gauges.red);
                world.Add(MekaSlots[k].gauges.blue);
            }
            digests.push_back(world.h);
            out.frames.push_back(std::move(digests));
        }
        SkipDraw = 0;
        HitHooks = HitModeHooks{};
        Se_PlayWatcher = nullptr;
        Log = nullptr;
        for (const std::string& l : log)
            out.exchanges += l.rfind("hit ", 0) == 0;
        out.log = std::move(log);
        std::vector<std::string> lines = display_.TraceLines("");
        out.trace.assign(lines.begin() + std::min(traced, lines.size()), lines.end());
        return out;
    }

    // Between two frames: the oldest bullets taken away, new ones from both
    // actors up to perSide each, and the odd ones kept odd: every 23rd has
    // no frame to show (no judgement rectangle; a box of no size, or of no
    // width, which still touches), every 37th is drawn 256 times its size
    // (its rectangles and its box larger than the field), every 5th flies
    // four times as fast and every 11th 64 times.
    void Between(int32_t frame, int32_t perSide, int32_t* made, Played* out) {
        int32_t count[2] = {0, 0};
        for (int32_t i = TaskActiveHead; i >= 0;) {
            Task* t = TASK_DATA[i];
            i = t->next;
            if (t->category != TASK_TAMA || !t->battle)
                continue;
            const int32_t born = births_.emplace(t->serial, frame).first->second;
            if (frame - born > kLifetime) {
                TASK_Delete(t);
                continue;
            }
            count[t->battle->slotNo == 1 ? 1 : 0]++;
            const int32_t n = t->index % 3;
            SpriteObject* so = SprObj_Get(TASK_MainSprite(t));
            if (so && so->type == SPROBJ_CUSTOM) {
                t->sprite->boxX = n == 0 ? 0 : -4;
                t->sprite->boxY = n == 0 ? 0 : -4;
                t->sprite->boxW = 0;
                t->sprite->boxH = n == 0 ? 0 : 8;
                out->emptyBoxes++;
            } else if (so && so->scaleX == 0xFFFF) {
                so->scaleY = 0xFFFF;
                out->largest = std::max(out->largest, t->sprite->boxW);
            }
            if (std::abs(t->position->now.x) > 8000 || std::abs(t->position->now.y) > 8000)
                out->farOut++;
        }
        for (int32_t side = 0; side < 2; ++side) {
            Task* from = Meka_SlotTask(side);
            if (!from || !from->position)
                continue;
            for (; count[side] < perSide; count[side]++) {
                const int32_t k = (*made)++;
                // Two in three towards the other actor (within 40 degrees
                // of its direction), the rest all round.
                const int32_t toward = side == 0 ? 0 : 180;
                const int32_t angle = k % 3 ? (toward + 320 + (k * 7) % 80) % 360 : (k * 37) % 360;
                const int32_t dx = side == 0 ? 24 : -24;
                Task* b =
                    Bat_ObjCreateAt(TASK_TAMA, from, kBulletSet, 0, from->position->now.x + dx,
                                    from->position->now.y - 28 - (k % 40));
                if (!b)
                    break;
                Motion_SetLaunchVector(b, angle);
                Motion_SetLaunchSpeed(b, k % 11 == 0 ? 768 * 64 : k % 5 == 0 ? 768 * 4 : 768);
                SpriteObject* so = SprObj_Get(TASK_MainSprite(b));
                if (so && k % 23 == 0) {
                    so->type = SPROBJ_CUSTOM;
                    so->draw = nullptr;
                } else if (so && k % 37 == 0) {
                    so->scaleX = so->scaleY = 0xFFFF;
                }
            }
        }
    }

    // Both plays of the setting, frame by frame.
    void Compare(const Setting& setting, Played* played) {
        const Played broad = Play(setting, true);
        const Played full = Play(setting, false);
        ASSERT_EQ(broad.frames.size(), size_t(setting.frames));
        ASSERT_EQ(full.frames.size(), size_t(setting.frames));
        for (int32_t f = 0; f < setting.frames; ++f) {
            ASSERT_EQ(broad.frames[size_t(f)].size(), full.frames[size_t(f)].size())
                << "tasks alive after frame " << f;
            for (size_t k = 0; k < full.frames[size_t(f)].size(); ++k)
                ASSERT_EQ(broad.frames[size_t(f)][k], full.frames[size_t(f)][k])
                    << "frame " << f << ", task " << k << " of the list";
        }
        EXPECT_EQ(broad.log, full.log);
        EXPECT_EQ(broad.trace, full.trace);
        *played = full;
    }

    PacArchive sample_;
    std::unordered_map<uint64_t, int32_t> births_;  // of each bullet, by serial
};

TEST_F(BroadPhase, GivesTheWholeWalksBattleFrameByFrame) {
    Played full;
    Compare({600, 150, -1}, &full);
    // The battle is one that shows something: exchanges by the thousand,
    // bullets far outside the field, boxes larger than it and empty ones.
    EXPECT_GT(full.exchanges, 1000);
    EXPECT_GT(full.farOut, 0);
    EXPECT_GT(full.largest, BattleMap.width);
    EXPECT_GT(full.emptyBoxes, 0);
}

// The same with the task pool all but full: records freed in an exchange
// are taken again at once, also by the tasks the exchanges make.
TEST_F(BroadPhase, GivesTheWholeWalksBattleInAFullPool) {
    Played full;
    Compare({200, 50, 0}, &full);
    EXPECT_GT(full.exchanges, 100);
}

// ---------------------------------------------------------------------------
// Single sweeps and hit tests with the broad phase on and off.

// What the broad phase must not change: each object's values (the records
// the pool gives differ from run to run), the exchange's record.
std::vector<uint64_t> Outcome(std::initializer_list<const Task*> tasks) {
    std::vector<uint64_t> out;
    for (const Task* t : tasks)
        out.push_back(TaskDigest(t, false));
    Digest d;
    d.Add(HitCtx.kind);
    d.Add(HitCtx.damage);
    d.Add(HitCtx.hitX);
    d.Add(HitCtx.hitY);
    d.Add(HitCtx.overlap);
    out.push_back(d.h);
    return out;
}

// Places far outside the field, and beyond the range in which the
// broad phase keys what it holds (+-2^29).
constexpr int32_t kFar = 1 << 28, kBeyond = 1 << 30;

class BroadPhaseBoxes : public battle_test::CollisionTest {};

// A bullet moving 25 pixels to the right from (x, y) against another
// bullet of the other side at (x + dx, y + dy) with the box given.
TEST_F(BroadPhaseBoxes, MeetBoxesOfEverySizeAsTheWholeWalk) {
    struct Case {
        const char* what;
        int32_t x, y, dx, dy;
        Rect box;    // offset x, offset y, width, height
        bool meets;  // the contact is reported
    } cases[] = {
        {"in the way", 100, 300, 20, 0, {0, 0, 10, 10}, true},
        {"touching the swept box's far edge", 100, 300, 35, 0, {0, 0, 10, 10}, true},
        {"past it", 100, 300, 36, 0, {0, 0, 10, 10}, false},
        {"of no size", 100, 300, 20, 5, {0, 0, 0, 0}, false},
        {"of no width", 100, 300, 20, 0, {0, 0, 0, 10}, true},
        {"inverted", 100, 300, 20, 0, {10, 10, -20, -20}, false},
        {"larger than the field", 100, 300, 2000, 2000, {-9000, -9000, 20000, 20000}, true},
        {"with the mover far outside the field", kFar, kFar, 20, 0, {0, 0, 10, 10}, true},
        {"far outside the field, the mover in it", 100, 300, kFar, 0, {0, 0, 10, 10}, false},
        {"beyond the keyed range, the mover too", kBeyond, kBeyond, 20, 0, {0, 0, 10, 10}, true},
        {"reaching from beyond the keyed range",
         100,
         300,
         kBeyond,
         0,
         {-kBeyond, 0, kBeyond + 10, 10},
         true},
    };
    static const CollisionTypes mine = Types(1, 2);
    static const CollisionTypes theirs = Types(1, 1);
    MekaSlots[3].side = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint64_t> results[2];
        for (int32_t broad = 0; broad < 2; ++broad) {
            Sys_Srand(99);
            Task* a = Make(TASK_TAMA, c.x, c.y, {0, 0, 10, 10}, &mine);
            Task* b = Make(TASK_TAMA, c.x + c.dx, c.y + c.dy, c.box, &theirs, 3);
            ASSERT_TRUE(a && b);
            int32_t x = c.x + 25, y = c.y;
            if (broad)
                BroadPhase_Begin();
            const int r = Collision_Sweep(a, c.x, c.y, &x, &y, 1);
            BroadPhase_End();
            EXPECT_EQ(Bat_TestFlag(a->battle, 50 + 1) || Bat_TestFlag(a->battle, 65 + 1), c.meets);
            results[broad] = Outcome({a, b});
            results[broad].insert(results[broad].end(), {uint64_t(r), uint64_t(x), uint64_t(y)});
            TASK_Delete(a);
            TASK_Delete(b);
        }
        EXPECT_EQ(results[1], results[0]);
    }
}

class BroadPhaseHits : public battle_test::HitsTest {};

// An actor at x with its attack 10 to 40 pixels in front of it, against
// the other side's actor at x + dx whose body (rectangle 0) is given.
TEST_F(BroadPhaseHits, MeetRectanglesOfEverySizeAsTheWholeWalk) {
    struct Case {
        const char* what;
        int32_t x, dx;
        Rect body;
        bool hit;
    } cases[] = {
        {"in reach", 100, 30, {-10, -40, 10, 0}, true},
        {"out of reach", 100, 60, {-10, -40, 10, 0}, false},
        {"of no width", 100, 30, {0, -40, 0, 0}, false},
        {"inverted", 100, 30, {10, -40, -10, 0}, false},
        {"larger than the field", 100, 3000, {-5000, -5000, 5000, 5000}, true},
        {"far outside the field, the attacker too", kFar, 30, {-10, -40, 10, 0}, true},
        {"far outside the field, the attacker in it", 100, kFar, {-10, -40, 10, 0}, false},
        {"beyond the keyed range, the attacker too", kBeyond, 30, {-10, -40, 10, 0}, true},
        {"reaching from beyond the keyed range", 100, kBeyond, {-kBeyond, -40, 10, 0}, true},
    };
    Attack().hitsOnActors = HITS_UNLIMITED;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SprFiles[0].frames[0].judge[0] = c.body;
        std::vector<uint64_t> results[2];
        for (int32_t broad = 0; broad < 2; ++broad) {
            Sys_Srand(99);
            Task* a = Actor(0, 0, c.x);
            Task* v = Actor(2, 1, c.x + c.dx);
            ASSERT_TRUE(a && v);
            if (broad)
                BroadPhase_Begin();
            Step(a);
            BroadPhase_End();
            EXPECT_EQ(Life(v) < 100000, c.hit);
            results[broad] = Outcome({a, v});
            results[broad].push_back(uint64_t(Sys_Rand()));
            TASK_Delete(a);
            TASK_Delete(v);
        }
        EXPECT_EQ(results[1], results[0]);
    }
}

}  // namespace
