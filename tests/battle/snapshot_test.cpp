// The battle snapshot: a staged battle written, read back into an emptied
// world and written again; damaged blocks refused before anything changes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "battle/effstream.h"
#include "battle/meka.h"
#include "battle/scriptstate.h"
#include "battle/snapshot.h"
#include "engine/sprobj.h"
#include "platform/io/datastream.h"
#include "tests/battle/battle_fixture.h"

namespace {

using battle_test::BattleTest;
using battle_test::Block;

// Byte offsets from the start of an actor record, written out here so that the tests check the
// stored layout itself. The channel states are 4 bytes each, so channel 2 is at 76 + 8 = 84.
constexpr uint32_t kChannelStates = 76;  // in an actor record
// The pattern area starts with the current index. The slots follow 4 bytes later, and a slot's
// kind is 4 bytes into it, which puts the first kind at 404 + 8 = 412.
constexpr uint32_t kAlg = 404;

uint32_t ActorAt(int32_t slot) {
    return SNAP_ACTORS_OFFSET + uint32_t(slot) * SNAP_ACTOR_SIZE;
}

// Copied with memcpy because a byte buffer may not be read through an int32_t pointer. The word is
// taken in the host's byte order.
int32_t WordAt(const std::vector<uint8_t>& b, uint32_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
void PutWord(std::vector<uint8_t>* b, uint32_t at, int32_t v) {
    std::memcpy(b->data() + at, &v, 4);
}

class Snapshot : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        Bat_InitScriptState();
        // The spawner and the streams are global and part of the block, so leftovers from another
        // test would show up in it.
        std::memset(&Spawner, 0, sizeof Spawner);
        Eft_StreamClear();
        MakeActorSet(4);
        MakeActorSet(5);
    }
    void TearDown() override {
        Meka_ResetSlots();
        Bat_InitScriptState();
        Eft_StreamClear();
        BattleTest::TearDown();
    }

    // Two actors walking patterns, a spawner entry, a stream and a wait, in
    // a paused battle.
    void Stage() {
        Task* a = MEKA_Set(0, 0, 4, 2, 0, 120, 400, 0, 256, -998, -1, 0, 0);
        // The first argument is the side and the second the slot: b goes to slot 1 on side 2. Its
        // life of 300 and scale of 320 are looked for again after loading.
        Task* b = MEKA_Set(2, 1, 5, 1, 1, 480, 360, 180, 320, -998, 300, 1, 1);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        BattleWorld.playerSlot = 0;
        BattleWorld.playerSet = 4;
        BattleWorld.battleClock = 1234;
        BattleWorld.exp[2] = {3, 40, 540, 100};
        BattleWorld.combo[1] = {12, 340, 5};
        // A channel left running at step 3 beside the finished ones.
        a->battle->procs.channels[2].state = PROC_RUNNING;
        a->battle->procs.channels[2].current = 3;
        // The values here and below are mostly other than zero, so that a field forgotten by the
        // load differs in the second save.
        a->battle->life[0] = {1, {}, 700, 1000, 650, 20};
        a->battle->hb.actorHits[1] = 2;
        a->battle->hitCooldown[1] = 6;
        a->battle->hb.clashLatch[1] = 1;
        a->battle->killsWithMove = 1;
        SpriteObject* so = SprObj_Get(TASK_MainSprite(b));
        ASSERT_NE(so, nullptr);
        so->mode = 3;
        so->p1 = 128;
        MekaAlgArea& alg = MekaSlots[0].alg;
        alg.current = 1;
        alg.slots[0] = {ALG_FINISHED, {}, ALG_WALK, {60, 2, 0, 0, 0, 0, 0}};
        alg.slots[1] = {ALG_SET, {}, ALG_WAIT, {30, 0, 0, 0, 0, 0, 0}};
        alg.speed = 512;
        MekaSlots[1].alg.forcedFacing = 180;
        BatScript.runningPatterns = 1;
        BatScript.waitKind = 2;
        BatScript.waitParam1 = 1;
        BatScript.display = BAT_DISPLAY_PAUSED;
        Spawner.entries[0] = {SPAWN_WAITING, {}, 300, 2, 2, 5, 3, 1, -1, 256, 0};
        Spawner.waiting = 1;
        EffectStreams[2] = {1, {}, 320, 40, 5, 0, EFT_NONE, 16, EFT_NONE, 10, 0, 4};
        BattleWorld.zoom.slots[5].mode = 1;
        BattleWorld.zoom.slots[5].value = 900;
    }

    // The battle taken down as a load finds it.
    void Empty() {
        // The slots are reset while the tasks they refer to still exist. After that the tasks are
        // freed and the task system is started anew.
        Meka_ResetSlots();
        TASK_FreeAll();
        ASSERT_EQ(TASK_Init(), 1);
        Bat_InitWorld();
        Bat_InitScriptState();
        std::memset(&Spawner, 0, sizeof Spawner);
        Eft_StreamClear();
    }

    std::vector<uint8_t> Save() {
        // Filled with 0xEE, so a byte that the save leaves unwritten does not pass for a stored
        // zero.
        std::vector<uint8_t> b(BAT_SNAPSHOT_SIZE, 0xEE);
        EXPECT_EQ(Bat_SaveSnapshot(b.data()), 1);
        return b;
    }
};

TEST_F(Snapshot, SaveLoadSaveGivesTheSameBlockButFinishedChannelsKept) {
    Stage();
    const std::vector<uint8_t> first = Save();
    EXPECT_EQ(WordAt(first, ActorAt(0) + kChannelStates + 2 * 4), PROC_RUNNING);
    ASSERT_EQ(Bat_CheckSnapshot(first.data()), 1);

    // Without this the second block could match merely because the staged state had never gone
    // away.
    Empty();
    ASSERT_EQ(Bat_LoadSnapshot(first.data()), 1);
    EXPECT_EQ(BatScript.display, BAT_DISPLAY_PAUSED);
    EXPECT_EQ(BatScript.waitKind, 2);
    EXPECT_EQ(MekaSlots[1].side, 2);
    EXPECT_EQ(Spawner.waiting, 1);
    EXPECT_EQ(EffectStreams[2].inUse, 1);
    const std::vector<uint8_t> second = Save();

    // A channel saved finished comes back in the kept state; nothing else
    // differs.
    std::vector<uint8_t> expected = first;
    int32_t kept = 0;
    for (int32_t slot : {0, 1}) {
        for (int32_t k = 0; k < 8; ++k) {
            const uint32_t at = ActorAt(slot) + kChannelStates + uint32_t(k) * 4;
            if (WordAt(first, at) == PROC_FINISHED) {
                PutWord(&expected, at, 2);
                ++kept;
            }
        }
    }
    // Makes sure that at least one finished channel was met; otherwise the rule about the kept
    // state would pass without being tested.
    EXPECT_GT(kept, 0);
    for (uint32_t i = 0; i < BAT_SNAPSHOT_SIZE; ++i) {
        if (second[i] != expected[i]) {
            ADD_FAILURE() << "first difference at offset " << i << ": " << int(second[i])
                          << " against " << int(expected[i]);
            // One shifted field can make thousands of bytes differ, so only the first is reported.
            break;
        }
    }
}

TEST_F(Snapshot, RestoredActorTakesItsForcedFacingAndFreeSlotsStayZero) {
    Stage();
    const std::vector<uint8_t> block = Save();
    // Slots 0 and 1 are taken, so everything from record 2 up to the map part must have been
    // written as zero.
    for (uint32_t i = ActorAt(2); i < SNAP_MAP_OFFSET; ++i)
        ASSERT_EQ(block[i], 0) << "free slot bytes at " << i;
    // No map is loaded here, which the first word of the map part records as -1.
    EXPECT_EQ(WordAt(block, SNAP_MAP_OFFSET), -1);
    // Word 46 of the hit block (the current attack) is not kept.
    EXPECT_EQ(WordAt(block, ActorAt(0) + 148 + 46 * 4), 0);

    Empty();
    ASSERT_EQ(Bat_LoadSnapshot(block.data()), 1);
    Task* b = TASK_Resolve(MekaSlots[1].task);
    ASSERT_NE(b, nullptr);
    const SpriteObject* so = SprObj_Get(TASK_MainSprite(b));
    ASSERT_NE(so, nullptr);
    EXPECT_EQ(so->angle, 180);
    EXPECT_EQ(so->mode, 3);
    EXPECT_EQ(MekaSlots[1].facing, 4);
    EXPECT_EQ(b->battle->life[0].life, 300);
    EXPECT_EQ(b->battle->scale, 320);
}

TEST_F(Snapshot, NoBattleRestoresNoActorAndKeepsDisplayZero) {
    const std::vector<uint8_t> block = Save();
    // Byte 216 holds the display state and 217 the wait kind, the same places that the damage
    // cases below use.
    EXPECT_EQ(block[216], BAT_DISPLAY_NONE);
    ASSERT_EQ(Bat_LoadSnapshot(block.data()), 1);
    EXPECT_EQ(BatScript.display, BAT_DISPLAY_NONE);
    for (const MekaSlot& s : MekaSlots)
        EXPECT_EQ(s.inUse, 0);
}

struct Damage {
    const char* what;
    uint32_t offset;
    int32_t value;
    int width;  // bytes
};

TEST_F(Snapshot, DamagedBlocksAreRefusedBeforeAnythingChanges) {
    // Each case hits a record that Stage has filled. Streams take 44 bytes, so the followed slot
    // of stream 2 is 2 * 44 + 36 = 124 bytes into their part.
    const Damage cases[] = {
        {"player slot 40", 16, 40, 4},
        {"wait kind 77", 216 + 1, 77, 1},
        {"pattern kind 12", ActorAt(0) + kAlg + 4 + 4, 12, 4},
        {"pattern index 30", ActorAt(0) + kAlg, 30, 4},
        {"set 200", ActorAt(1) + 24, 200, 4},
        {"object set 200", ActorAt(1) + 32, 200, 4},
        {"display 3", 216, 3, 1},
        {"channel state 9", ActorAt(0) + kChannelStates, 9, 4},
        {"spawner state 7", SNAP_SPAWNER_OFFSET + 20, 7, 1},
        {"stream follows slot 32", SNAP_STREAMS_OFFSET + 2 * 44 + 36, 32, 4},
        {"map camera slot 99", SNAP_MAP_OFFSET + 4, 99, 4},
        {"speed winner 6", SNAP_CONTROLLERS_OFFSET, 6, 1},
    };
    Stage();
    const std::vector<uint8_t> good = Save();
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        // A fresh copy for every case, so that a refusal is due to this damage and not to an
        // earlier one.
        std::vector<uint8_t> bad = good;
        if (std::strcmp(d.what, "map camera slot 99") == 0)
            PutWord(&bad, SNAP_MAP_OFFSET, 0);  // the slot is read with a map only
        // Copies the first width bytes of value, which hold these small numbers on a little-endian
        // host: 77 with width 1 changes byte 217 and nothing beside it.
        std::memcpy(bad.data() + d.offset, &d.value, size_t(d.width));
        const char* why = nullptr;
        EXPECT_EQ(Bat_CheckSnapshot(bad.data(), &why), 0);
        EXPECT_NE(why, nullptr);
        const uint8_t display = BatScript.display;
        // The load has to refuse the block by itself. The staged actor must still resolve
        // afterwards, which shows that the old battle was not taken down before the check.
        EXPECT_EQ(Bat_LoadSnapshot(bad.data()), 0);
        EXPECT_EQ(BatScript.display, display);
        EXPECT_EQ(MekaSlots[0].inUse, 1);
        EXPECT_NE(TASK_Resolve(MekaSlots[0].task), nullptr);
    }
}

}  // namespace
