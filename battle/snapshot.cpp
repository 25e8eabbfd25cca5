// The battle snapshot: writer, check and reader (see battle/snapshot.h).
#include "battle/snapshot.h"

#include <cstddef>
#include <cstring>

#include "battle/battle.h"
#include "battle/effstream.h"
#include "battle/meka.h"
#include "battle/object.h"
#include "battle/scenario.h"
#include "battle/scriptstate.h"
#include "battle/waits.h"
#include "battle/world.h"
#include "engine/capture.h"
#include "engine/database.h"
#include "engine/mapstate.h"
#include "engine/moveset.h"
#include "engine/process.h"
#include "engine/sprobj.h"
#include "engine/task.h"
#include "platform/io/datastream.h"
#include "platform/io/debug.h"
#include "platform/io/gamestate.h"

namespace {

// The head is written without gaps: four zero bytes, then four words up to offset 20. An exp
// record takes 16 bytes and a combo record 12, so seven of each give 20 + 112 = 132 and 132 + 84 =
// 216, where the script block starts.
[[maybe_unused]] constexpr uint32_t HEAD_EXP = 20;
[[maybe_unused]] constexpr uint32_t HEAD_COMBO = 132;
constexpr uint32_t HEAD_SCRIPT = 216;
// The camera's slot word lies four bytes after the map number and the camera block four bytes
// after that, in the order Bat_SaveMapState writes them.
constexpr uint32_t CAMERA_LOCK = 42216;
constexpr uint32_t CAMERA_BLOCK = 42220;
// A controller block is a 12-byte head followed by its slots: six of 28 bytes for speed (180 in
// all), six of 20 bytes each for brightness and zoom (132 each). That leads from 45376 to 45820.
constexpr uint32_t SPEED_CTRL = 45376;
constexpr uint32_t BRIGHT_CTRL = 45556;
constexpr uint32_t ZOOM_CTRL = 45688;
constexpr uint32_t SNAP_END = 45820;

// Offsets within an actor record (the layout in full, though not every
// offset is read by name).
[[maybe_unused]] constexpr uint32_t REC_CHANNEL_STEPS = 44;
[[maybe_unused]] constexpr uint32_t REC_CHANNEL_STATES = 76;
// Two life blocks of 20 bytes fill 108 to 148; the 47 words of the hit block behind them end at
// 336.
constexpr uint32_t REC_LIFE = 108;
[[maybe_unused]] constexpr uint32_t REC_HIT = 148;
// Six words: the blend mode, two 16-bit parameters, a word with the suspend and visible bytes, the
// two sprite scales and, at + 20, the object's own scale.
constexpr uint32_t REC_SPRITE = 336;
[[maybe_unused]] constexpr uint32_t REC_FACING = 360;
// The eleven facing words end at 360 + 44 = 404. The pattern area fills the remaining 892 bytes,
// which makes a record 1296 bytes long.
constexpr uint32_t REC_ALG = 404;
[[maybe_unused]] constexpr uint32_t HIT_WORDS = 47;
[[maybe_unused]] constexpr uint32_t FACING_WORDS = 11;
constexpr int32_t PROC_KEPT = 2;  // a finished channel as a snapshot restores it

// These tie the hand-counted offsets together: the actor records must end exactly at the map word,
// a stream counts 44 bytes (a flag word and ten values), and 64 bytes close the block after 45820.
// A MekaAlgArea of another size fails to compile here; fields swapped in a writer do not.
static_assert(SNAP_ACTORS_OFFSET + MEKA_SLOTS * SNAP_ACTOR_SIZE == SNAP_MAP_OFFSET);
static_assert(SNAP_STREAMS_OFFSET + EFT_STREAMS * 44 == SPEED_CTRL);
static_assert(SNAP_END + 64 == BAT_SNAPSHOT_SIZE);
static_assert(REC_ALG + sizeof(MekaAlgArea) == SNAP_ACTOR_SIZE);

// The stream of a block at a fixed offset.
struct BlockStream {
    DataStream s;
    BlockStream(const uint8_t* block, uint32_t offset) {
        // OpenMemory takes a writable pointer, hence the cast; the functions that use a
        // BlockStream only read through it. The stream spans the whole block, so later absolute
        // seeks can use the offsets above unchanged.
        s.OpenMemory(const_cast<uint8_t*>(block), BAT_SNAPSHOT_SIZE);
        s.Seek(int32_t(offset), 0);
    }
};

// Where the record of an actor slot begins.
uint32_t ActorRecord(int32_t slot) {
    // Slot 2, for example, begins 2592 bytes after slot 0. The slot is not tested here; the
    // callers loop from 0 to MEKA_SLOTS - 1.
    return SNAP_ACTORS_OFFSET + uint32_t(slot) * SNAP_ACTOR_SIZE;
}

void Skip(DataStream* s, int32_t n) {
    // Origin 1 counts from the current position; the seeks with origin 0 count from the start of
    // the block.
    s->Seek(n, 1);
}

// --- The plain blocks, field by field --------------------------------------

void WriteScriptState(DataStream* out, const BattleScriptState& b) {
    // Writes 524 bytes, the size of the struct, with padding as zeros. The stream carries no tags,
    // so the reader must take the same fields in the same order and skip the same counts; this
    // holds for every writer and reader pair below.
    out->WriteU8(b.display);
    out->WriteU8(uint8_t(b.waitKind));
    out->WriteZeros(2);
    out->WriteI32(b.waitParam1);
    out->WriteI32(b.waitParam2);
    out->WriteZeros(28);
    out->WriteI32(b.runningPatterns);
    out->WriteU8(b.contact);
    out->WriteU8(b.hit);
    out->WriteU8(b.voice);
    out->WriteU8(b.se);
    // A fired index of -1 is stored as the byte 255, and the int8_t cast in the reader turns it
    // back into -1.
    out->WriteU8(uint8_t(b.firedEvent));
    out->WriteZeros(3);
    for (const BattleEvent& e : b.events) {
        out->WriteU8(e.set);
        out->WriteU8(uint8_t(e.kind));
        out->WriteZeros(2);
        out->WriteI32(e.param1);
        out->WriteI32(e.param2);
    }
    for (int32_t c : b.loadCount)
        out->WriteI32(c);
}

void ReadScriptState(DataStream* in, BattleScriptState* b) {
    // The reader skips the reserved bytes, so they are cleared here.
    std::memset(b, 0, sizeof *b);
    b->display = in->ReadU8();
    b->waitKind = int8_t(in->ReadU8());
    Skip(in, 2);
    b->waitParam1 = in->ReadI32();
    b->waitParam2 = in->ReadI32();
    Skip(in, 28);
    b->runningPatterns = in->ReadI32();
    b->contact = in->ReadU8();
    b->hit = in->ReadU8();
    b->voice = in->ReadU8();
    b->se = in->ReadU8();
    b->firedEvent = int8_t(in->ReadU8());
    Skip(in, 3);
    for (BattleEvent& e : b->events) {
        e.set = in->ReadU8();
        e.kind = int8_t(in->ReadU8());
        Skip(in, 2);
        e.param1 = in->ReadI32();
        e.param2 = in->ReadI32();
    }
    for (int32_t& c : b->loadCount)
        c = in->ReadI32();
}

void WriteSpawner(DataStream* out, const EnemySpawner& sp) {
    // A 20-byte head and 64 entries of 40 bytes, 2580 in all. Free and finished entries are
    // written too, which keeps the effect streams behind them at a fixed offset.
    out->WriteI32(sp.waiting);
    out->WriteI32(sp.clock);
    out->WriteI32(sp.spawned);
    out->WriteI32(sp.interval);
    out->WriteU8(sp.warned);
    out->WriteZeros(3);
    for (const SpawnEntry& e : sp.entries) {
        out->WriteU8(e.state);
        out->WriteZeros(3);
        out->WriteI32(e.startTime);
        out->WriteI32(e.maxAlive);
        out->WriteI32(e.side);
        out->WriteI32(e.set);
        out->WriteI32(e.count);
        out->WriteI32(e.level);
        out->WriteI32(e.life);
        out->WriteI32(e.scale);
        out->WriteI32(e.special);
    }
}

void ReadSpawner(DataStream* in, EnemySpawner* sp) {
    std::memset(sp, 0, sizeof *sp);
    sp->waiting = in->ReadI32();
    sp->clock = in->ReadI32();
    sp->spawned = in->ReadI32();
    sp->interval = in->ReadI32();
    sp->warned = in->ReadU8();
    Skip(in, 3);
    for (SpawnEntry& e : sp->entries) {
        e.state = in->ReadU8();
        Skip(in, 3);
        e.startTime = in->ReadI32();
        e.maxAlive = in->ReadI32();
        e.side = in->ReadI32();
        e.set = in->ReadI32();
        e.count = in->ReadI32();
        e.level = in->ReadI32();
        e.life = in->ReadI32();
        e.scale = in->ReadI32();
        e.special = in->ReadI32();
    }
}

void WriteStream(DataStream* out, const EffectStream& e) {
    out->WriteU8(e.inUse);
    out->WriteZeros(3);
    // The braces form one initializer list, which compiles only while all its values have the same
    // type. Their order is the stored order, and ReadStream lists the addresses in that same
    // order.
    for (int32_t v : {e.x, e.height, e.set, e.move, e.parentSlot, e.scatter, e.remaining,
                      e.interval, e.followSlot, e.countdown})
        out->WriteI32(v);
}

void ReadStream(DataStream* in, EffectStream* e) {
    std::memset(e, 0, sizeof *e);
    e->inUse = in->ReadU8();
    Skip(in, 3);
    for (int32_t* v : {&e->x, &e->height, &e->set, &e->move, &e->parentSlot, &e->scatter,
                       &e->remaining, &e->interval, &e->followSlot, &e->countdown})
        *v = in->ReadI32();
}

void WriteHead(DataStream* out, const ControllerHead& h) {
    // The winner is a slot index that the check holds below CTRL_SLOTS. It must stay the first
    // byte, since the check looks for it right at the start of each controller block.
    out->WriteU8(h.winner);
    out->WriteZeros(3);
    out->WriteI32(h.value);
    out->WriteI32(h.valueAfter);
}

void ReadHead(DataStream* in, ControllerHead* h) {
    *h = ControllerHead{};
    h->winner = in->ReadU8();
    Skip(in, 3);
    h->value = in->ReadI32();
    h->valueAfter = in->ReadI32();
}

void WriteControllers(DataStream* out) {
    // The three blocks follow each other without a seek. If the speed part grows, the brightness
    // head no longer lies at BRIGHT_CTRL, where the check reads it.
    const BattleWorldState& w = BattleWorld;
    WriteHead(out, w.speed.head);
    for (const SpeedSlot& s : w.speed.slots) {
        out->WriteU8(s.mode);
        out->WriteZeros(3);
        for (int32_t v : {s.value, s.target, s.step, s.stepTarget, s.stepChange, s.shown})
            out->WriteI32(v);
    }
    WriteHead(out, w.bright.head);
    for (const BrightSlot& s : w.bright.slots) {
        out->WriteU8(s.mode);
        out->WriteZeros(3);
        for (int32_t v : {s.value, s.target, s.step, s.shown})
            out->WriteI32(v);
    }
    WriteHead(out, w.zoom.head);
    for (const ZoomSlot& s : w.zoom.slots) {
        out->WriteU8(s.mode);
        out->WriteZeros(3);
        for (int32_t v : {s.value, s.target, s.step, s.returnStep})
            out->WriteI32(v);
    }
}

void ReadControllers(DataStream* in) {
    BattleWorldState& w = BattleWorld;
    ReadHead(in, &w.speed.head);
    for (SpeedSlot& s : w.speed.slots) {
        // Starts from a fresh slot, so that a field the block does not carry would get its default
        // and not keep a value of the running battle.
        s = SpeedSlot{};
        s.mode = in->ReadU8();
        Skip(in, 3);
        for (int32_t* v : {&s.value, &s.target, &s.step, &s.stepTarget, &s.stepChange, &s.shown})
            *v = in->ReadI32();
    }
    ReadHead(in, &w.bright.head);
    for (BrightSlot& s : w.bright.slots) {
        s = BrightSlot{};
        s.mode = in->ReadU8();
        Skip(in, 3);
        for (int32_t* v : {&s.value, &s.target, &s.step, &s.shown})
            *v = in->ReadI32();
    }
    ReadHead(in, &w.zoom.head);
    for (ZoomSlot& s : w.zoom.slots) {
        s = ZoomSlot{};
        s.mode = in->ReadU8();
        Skip(in, 3);
        for (int32_t* v : {&s.value, &s.target, &s.step, &s.returnStep})
            *v = in->ReadI32();
    }
}

void WriteAlg(DataStream* out, const MekaAlgArea& a) {
    // 4 bytes for the index, 24 * 36 for the steps, 4 for the flag with its padding and 20 for the
    // last five words make 892.
    out->WriteI32(a.current);
    for (const MekaAlgSlot& s : a.slots) {
        out->WriteU8(s.state);
        out->WriteZeros(3);
        out->WriteI32(s.kind);
        for (int32_t p : s.param)
            out->WriteI32(p);
    }
    out->WriteU8(a.drive);
    out->WriteZeros(3);
    for (int32_t v : {a.speed, a.speedTarget, a.speedFrames, a.angle, a.forcedFacing})
        out->WriteI32(v);
}

void ReadAlg(DataStream* in, MekaAlgArea* a) {
    std::memset(a, 0, sizeof *a);
    a->current = in->ReadI32();
    for (MekaAlgSlot& s : a->slots) {
        s.state = in->ReadU8();
        Skip(in, 3);
        s.kind = in->ReadI32();
        for (int32_t& p : s.param)
            p = in->ReadI32();
    }
    a->drive = in->ReadU8();
    Skip(in, 3);
    for (int32_t* v : {&a->speed, &a->speedTarget, &a->speedFrames, &a->angle, &a->forcedFacing})
        *v = in->ReadI32();
}

void WriteLife(DataStream* out, const LifeBlock& l) {
    out->WriteU8(l.kind);
    out->WriteZeros(3);
    for (int32_t v : {l.life, l.max, l.kept, l.pending})
        out->WriteI32(v);
}

void ReadLife(DataStream* in, LifeBlock* l) {
    *l = LifeBlock{};
    l->kind = in->ReadU8();
    Skip(in, 3);
    for (int32_t* v : {&l->life, &l->max, &l->kept, &l->pending})
        *v = in->ReadI32();
}

uint16_t ToU16(int32_t v) {
    // Clamps where a plain cast would cut off the upper bits: -1 becomes 0 and not 65535, and
    // 70000 becomes 65535 and not 4464.
    return uint16_t(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v);
}

// The attack and hit block in its stored order: the counters, the
// per-actor intervals, the clash latches and four words; the 47th word
// (the current attack) is written as 0.
void WriteHitBlock(DataStream* out, const BattleObject& o) {
    const HitBlock& h = o.hb;
    // The parts add up to 188 bytes, the 47 words between offsets 148 and 336: four single
    // counters (8), the hits per actor (64), the intervals (64), the latches (32) and five words
    // (20).
    out->WriteU16(h.hits);
    out->WriteU16(h.actorHitTotal);
    for (uint16_t v : h.actorHits)
        out->WriteU16(v);
    out->WriteU16(h.bulletHitTotal);
    out->WriteU16(h.bulletInterval);
    // The intervals are 32 bits wide in memory but 16 in the block, so one above 65535 comes back
    // as 65535.
    for (int32_t v : o.hitCooldown)
        out->WriteU16(ToU16(v));
    for (uint8_t v : h.clashLatch)
        out->WriteU8(v);
    out->WriteI32(o.hitCount);
    out->WriteI32(h.comboCorrVictim);
    out->WriteI32(o.repeatPenalty);
    out->WriteI32(o.killsWithMove);
    out->WriteI32(0);
}

void ReadHitBlock(DataStream* in, BattleObject* o) {
    HitBlock& h = o->hb;
    h.hits = in->ReadU16();
    h.actorHitTotal = in->ReadU16();
    for (uint16_t& v : h.actorHits)
        v = in->ReadU16();
    h.bulletHitTotal = in->ReadU16();
    h.bulletInterval = in->ReadU16();
    for (int32_t& v : o->hitCooldown)
        v = in->ReadU16();
    for (uint8_t& v : h.clashLatch)
        v = in->ReadU8();
    o->hitCount = in->ReadI32();
    h.comboCorrVictim = in->ReadI32();
    o->repeatPenalty = in->ReadI32();
    o->killsWithMove = in->ReadI32();
    // Steps over the word stored as 0, so that the sprite words come next; the object's current
    // attack is not touched.
    Skip(in, 4);
}

// The rotation and facing block: words 0 (the facing part) and 10 (the
// gravity part) name move data and are written as 0.
void WriteFacing(DataStream* out, const MotionState& m) {
    const FacingState& f = m.facing;
    out->WriteI32(0);
    for (int32_t v : {f.current, f.wanted, f.target, f.turnSpeed, f.wantedTurn, f.turnChange, f.dir,
                      f.rotPercent, f.rotChange})
        out->WriteI32(v);
    out->WriteI32(0);
}

void ReadFacing(DataStream* in, MotionState* m) {
    FacingState& f = m->facing;
    Skip(in, 4);
    // A pointer into move data means nothing in a stored block, so it is cleared here and not
    // read. The gravity word at the end is only skipped, which leaves that part as the object has
    // it.
    f.part = nullptr;
    for (int32_t* v : {&f.current, &f.wanted, &f.target, &f.turnSpeed, &f.wantedTurn, &f.turnChange,
                       &f.dir, &f.rotPercent, &f.rotChange})
        *v = in->ReadI32();
    Skip(in, 4);
}

// --- Checks -----------------------------------------------------------------

bool InSlots(int32_t v) {
    return v >= 0 && v < MEKA_SLOTS;
}
// A move set of the battle, and of the database when one is loaded (a
// file read without the game's data, as by the developer's tool, is tested
// for the range alone; placing refuses a set it does not have).
bool InSetsOfDb(int32_t set) {
    return set >= 0 && set < BATTLE_SETS && (DbRoot.grpCount <= 0 || set < DbRoot.grpCount);
}
// A move of a set: within the set's moves when they are known (a set not
// loaded yet tells no count; placing refuses a move it does not have).
bool InMoves(int32_t set, int32_t move) {
    if (!InSetsOfDb(set) || move < 0 || move > 0xFFFF)
        return false;
    // A loaded set of 40 moves accepts 0 to 39; while the count is unknown, anything up to 65535
    // passes.
    const int32_t count = Grp_MoveCountOf(set);
    return count <= 0 || move < count;
}

struct Checker {
    // Null as long as nothing has failed. The first reason is kept, so that the tests which still
    // run afterwards do not replace it.
    const char* why = nullptr;
    bool Fail(const char* reason) {
        if (!why)
            why = reason;
        // The result is false in every case, so that a test can fail and leave with one return
        // statement.
        return false;
    }
};

bool CheckAlg(const MekaAlgArea& a, Checker* c) {
    // ALG_NONE is -998 and lies outside the index range, so it needs its own test; an index of 0
    // is the first step, not none.
    if (a.current != ALG_NONE && (a.current < 0 || a.current >= ALG_SLOTS))
        return c->Fail("pattern index out of range");
    // Free steps are tested as well. Bat_InitScriptState leaves them with state 0 and kind 0,
    // which pass.
    for (const MekaAlgSlot& s : a.slots) {
        if (s.state > ALG_FINISHED)
            return c->Fail("pattern state out of range");
        if (s.kind < ALG_WAIT || s.kind > ALG_ANGLE)
            return c->Fail("pattern kind out of range");
    }
    // FACING_NONE (-999) is let through separately. The limits keep a forced angle well inside the
    // 16 bits that the sprite's angle has in Bat_LoadMekas.
    if (a.forcedFacing != FACING_NONE && (a.forcedFacing < -360 || a.forcedFacing > 360))
        return c->Fail("forced facing out of range");
    return true;
}

bool CheckActor(const uint8_t* block, int32_t slot, Checker* c) {
    const uint32_t base = ActorRecord(slot);
    BlockStream b(block, base);
    DataStream* in = &b.s;
    const uint8_t used = in->ReadU8();
    // The writer leaves the record of a free slot all zero, so nothing behind this byte needs a
    // test.
    if (used == 0)
        return true;
    if (used != 1)
        return c->Fail("actor in-use byte out of range");
    // Three padding bytes and the x and y words, which brings the stream to the side at record
    // offset 12.
    Skip(in, 3 + 8);
    const int32_t side = in->ReadI32();
    if (side < 0 || side > 2)
        return c->Fail("actor side out of range");
    Skip(in, 8);
    // The slot's set and the object's set are stored separately and both must be in range; the
    // move is then tested against the object's set, which is the one it is placed with.
    const int32_t slotSet = in->ReadI32();
    Skip(in, 4);
    const int32_t objSet = in->ReadI32();
    const int32_t move = in->ReadI32();
    const int32_t step = in->ReadI32();
    if (!InSetsOfDb(slotSet) || !InSetsOfDb(objSet))
        return c->Fail("actor move set out of range");
    if (!InMoves(objSet, move))
        return c->Fail("actor move out of range");
    if (step < 0 || step > 0xFF)
        return c->Fail("actor step out of range");
    for (int32_t k = 0; k < PROC_LIST_COUNT; ++k) {
        const int32_t cur = in->ReadI32();
        if (cur < 0 || cur > 0xFFFF)
            return c->Fail("process channel step out of range");
    }
    for (int32_t k = 0; k < PROC_LIST_COUNT; ++k) {
        const int32_t st = in->ReadI32();
        // PROC_KEPT has to pass: a load turns finished channels into it, and a save made after
        // that load stores it.
        if (st < PROC_RUNNING || st > PROC_KEPT)
            return c->Fail("process channel state out of range");
    }
    in->Seek(int32_t(base + REC_SPRITE), 0);
    const int32_t mode = in->ReadI32();
    if (mode < 0 || mode > 255)
        return c->Fail("sprite blend mode out of range");
    // Eight bytes on, past the blend mode and the two 16-bit parameters. The byte is read
    // unsigned, so a negative suspend value arrives as 128 or more and is refused.
    in->Seek(int32_t(base + REC_SPRITE + 8), 0);
    const uint8_t suspend = in->ReadU8();
    if (suspend > 3)
        return c->Fail("suspend state out of range");
    in->Seek(int32_t(base + REC_ALG), 0);
    MekaAlgArea a;
    ReadAlg(in, &a);
    return CheckAlg(a, c);
}

}  // namespace

// ===========================================================================
// Writer.

void Bat_SaveMapState(DataStream* out) {
    out->Seek(int32_t(SNAP_MAP_OFFSET), 0);
    if (!BattleMap.loaded) {
        // -1 stands for no map. The camera words behind it then stay zero from the memset in
        // Bat_SaveSnapshot, and the check applies its lock and scroll area tests only to a map of
        // 0 or more.
        out->WriteI32(-1);
        return;
    }
    out->WriteI32(BattleMapData.index);
    // A task reference cannot be stored, so the followed actor is written as its slot number. It
    // is -1 when the camera mode is neither 2 nor 3, when the reference no longer resolves, or
    // when no slot has that task.
    int32_t lock = -1;
    if (BattleMap.cameraMode == 2 || BattleMap.cameraMode == 3) {
        const Task* followed = TASK_Resolve(BattleMap.followed);
        for (int32_t i = 0; i < MEKA_SLOTS && followed; ++i)
            if (Meka_SlotTask(i) == followed)
                lock = i;
    }
    out->WriteI32(lock);
    MapCamera_Write(out, BattleMap);
}

void Bat_SaveMekas(DataStream* out) {
    for (int32_t i = 0; i < MEKA_SLOTS; ++i) {
        const uint32_t base = ActorRecord(i);
        const MekaSlot& s = MekaSlots[i];
        Task* task = TASK_Resolve(s.task);
        const BattleObject* o = Bat_Obj(task);
        if (!s.inUse || !o)
            continue;  // a free slot stays all zero
        // Every record starts with its own seek, because skipped slots write nothing and leave the
        // stream where it was.
        out->Seek(int32_t(base), 0);
        out->WriteU8(1);
        out->WriteZeros(3);
        const TaskPosition* p = task->position;
        // The low 16 bits are the fraction and are dropped: 6586368, which is 100.5, is stored as
        // 100. An actor without a position is stored at 0.
        out->WriteI32(p ? p->x16 >> 16 : 0);
        out->WriteI32(p ? p->y16 >> 16 : 0);
        out->WriteI32(s.side);
        // The cast keeps the sign: a byte of 255 is stored as -1, which the loader reads back as a
        // full word. The base level below is handled the same way.
        out->WriteI32(int8_t(s.cpu));
        out->WriteU8(s.finish);
        out->WriteU8(s.special);
        out->WriteZeros(2);
        out->WriteI32(s.set);
        out->WriteI32(int8_t(s.baseLevel));
        out->WriteI32(o->set);
        out->WriteI32(int16_t(o->moveNo));
        out->WriteI32(int8_t(o->stepIndex));
        // All steps come first and all states after them, because the check and the loader take
        // them in two loops.
        for (const ProcessChannel& ch : o->procs.channels)
            out->WriteI32(ch.current);
        for (const ProcessChannel& ch : o->procs.channels)
            out->WriteI32(ch.state);
        WriteLife(out, o->life[0]);
        WriteLife(out, o->life[1]);
        WriteHitBlock(out, *o);
        const SpriteObject* so = SprObj_Get(TASK_MainSprite(task));
        // Without a main sprite the words are still written, as mode 0, not visible and scale 256,
        // so that the parts behind them keep their offsets.
        out->WriteI32(so ? so->mode : 0);
        out->WriteU16(so ? so->p1 : 0);
        out->WriteU16(so ? so->p2 : 0);
        out->WriteU8(uint8_t(o->suspend));
        out->WriteU8(so ? so->visible : 0);
        out->WriteZeros(2);
        out->WriteU32(so ? so->scaleX : 256);
        out->WriteU32(so ? so->scaleY : 256);
        out->WriteI32(o->scale);
        WriteFacing(out, o->mot);
        WriteAlg(out, s.alg);
    }
}

int Bat_SaveSnapshot(uint8_t* block) {
    if (!block)
        return 0;
    // Free actor records, the camera of a missing map and the last 64 bytes are never written
    // below; they are zero through this.
    std::memset(block, 0, BAT_SNAPSHOT_SIZE);
    DataStream out;
    out.OpenMemory(block, BAT_SNAPSHOT_SIZE);
    // These four bytes put PreviousGameMode at offset 4, where Bat_LoadSnapshot opens its stream.
    out.WriteU16(0);
    out.WriteZeros(2);
    out.WriteI32(PreviousGameMode);
    out.WriteU32(BattleWorld.battleClock);
    out.WriteI32(BattleWorld.playerSet);
    out.WriteI32(BattleWorld.playerSlot);
    for (const ExpRecord& e : BattleWorld.exp)
        for (int32_t v : {e.level, e.exp, e.total, e.need})
            out.WriteI32(v);
    for (const ComboRecord& c : BattleWorld.combo)
        for (int32_t v : {c.hits, c.damage, c.moves})
            out.WriteI32(v);
    WriteScriptState(&out, BatScript);
    // The map lies behind the actors in the block, but both functions seek to their own offsets,
    // so the order of these two calls does not matter.
    Bat_SaveMapState(&out);
    Bat_SaveMekas(&out);
    // The stream now stands behind the last actor written, or in the map part if there was none,
    // hence the absolute seek. The effect streams and controllers then follow directly.
    out.Seek(int32_t(SNAP_SPAWNER_OFFSET), 0);
    WriteSpawner(&out, Spawner);
    for (const EffectStream& e : EffectStreams)
        WriteStream(&out, e);
    WriteControllers(&out);
    // Everything since the last seek must end exactly at SNAP_END. A field added to or dropped
    // from the spawner, a stream or a controller makes the save return 0.
    return out.Tell() == SNAP_END ? 1 : 0;
}

// ===========================================================================
// Check.

int Bat_CheckSnapshot(const uint8_t* block, const char** why) {
    // All values are read into local copies, so a refused block leaves the running battle as it
    // was. The tests go on after a failure, and the first reason is the one reported.
    Checker c;
    if (!block) {
        c.Fail("no block");
    } else {
        // Offset 12 is the player's set, behind the previous mode and the clock.
        BlockStream b(block, 12);
        DataStream* in = &b.s;
        const int32_t playerSet = in->ReadI32();
        const int32_t playerSlot = in->ReadI32();
        if (playerSlot != -1 && !InSlots(playerSlot))
            c.Fail("player slot out of range");
        if (playerSet < -1 || playerSet >= BATTLE_SETS)
            c.Fail("player move set out of range");
        in->Seek(int32_t(HEAD_SCRIPT), 0);
        BattleScriptState s;
        ReadScriptState(in, &s);
        if (s.display > BAT_DISPLAY_PAUSED)
            c.Fail("display state out of range");
        if (s.waitKind < 0 || s.waitKind >= WAIT_KINDS)
            c.Fail("wait kind out of range");
        if (s.firedEvent < -1 || s.firedEvent >= BATTLE_EVENTS)
            c.Fail("fired event out of range");
        for (int32_t n : s.loadCount)
            if (n < 0)
                c.Fail("negative load count");
        // The returned value is not needed, since a failure is already noted in c.
        for (int32_t i = 0; i < MEKA_SLOTS; ++i)
            CheckActor(block, i, &c);
        in->Seek(int32_t(SNAP_MAP_OFFSET), 0);
        const int32_t map = in->ReadI32();
        const int32_t lock = in->ReadI32();
        if (map >= 0) {
            if (DbRoot.mapCount > 0 && map >= DbRoot.mapCount)
                c.Fail("map out of range");
            if (lock != -1 && !InSlots(lock))
                c.Fail("camera slot out of range");
            // The scroll area is picked out of the stored camera by its offset in the struct. This
            // holds only while MapCamera_Write puts the field at the offset it has in MapCamera.
            in->Seek(int32_t(CAMERA_BLOCK + offsetof(MapCamera, scrollAreaNo)), 0);
            const int32_t area = in->ReadI32();
            if (area < -1 || area >= 8)
                c.Fail("scroll area out of range");
        } else if (map != -1) {
            c.Fail("map out of range");
        }
        in->Seek(int32_t(SNAP_SPAWNER_OFFSET), 0);
        EnemySpawner sp;
        ReadSpawner(in, &sp);
        for (const SpawnEntry& e : sp.entries) {
            if (e.state > SPAWN_DONE)
                c.Fail("spawner state out of range");
            // Only a waiting entry will still place enemies, so set, side and count are not tested
            // in free and finished entries.
            if (e.state == SPAWN_WAITING &&
                (!InSetsOfDb(e.set) || e.side < 0 || e.side > 2 || e.count < 1))
                c.Fail("spawner entry out of range");
        }
        for (int32_t n = 0; n < EFT_STREAMS; ++n) {
            EffectStream e;
            // Read before the in-use test, so that an unused stream also moves the position on by
            // its 44 bytes.
            ReadStream(in, &e);
            if (e.inUse > 1)
                c.Fail("stream in-use byte out of range");
            if (!e.inUse)
                continue;
            if (!InMoves(e.set, e.move))
                c.Fail("stream move out of range");
            if ((e.parentSlot != EFT_NONE && !InSlots(e.parentSlot)) ||
                (e.followSlot != EFT_NONE && !InSlots(e.followSlot)))
                c.Fail("stream slot out of range");
        }
        in->Seek(int32_t(SPEED_CTRL), 0);
        if (in->ReadU8() >= CTRL_SLOTS)
            c.Fail("controller slot out of range");
        in->Seek(int32_t(BRIGHT_CTRL), 0);
        if (in->ReadU8() >= CTRL_SLOTS)
            c.Fail("controller slot out of range");
        in->Seek(int32_t(ZOOM_CTRL), 0);
        if (in->ReadU8() >= CTRL_SLOTS)
            c.Fail("controller slot out of range");
    }
    // The reason is optional for the caller. It is set on success too, so a caller need not preset
    // it.
    if (why)
        *why = c.why ? c.why : "";
    if (c.why) {
        Sys_DebugPrint("battle snapshot refused: %s", c.why);
        return 0;
    }
    return 1;
}

// ===========================================================================
// Reader.

void Bat_LoadMapState(DataStream* in) {
    in->Seek(int32_t(SNAP_MAP_OFFSET), 0);
    const int32_t map = in->ReadI32();
    in->ReadI32();  // the camera lock, taken after the actors
    if (map < 0)
        return;
    const uint32_t cameraAt = in->Tell();
    // Loading the map needs the base zoom and the scroll area before the camera as a whole is
    // read, so both are fetched first by their offsets in the struct.
    in->Seek(int32_t(cameraAt + offsetof(MapCamera, baseZoom)), 0);
    const int32_t baseZoom = in->ReadI32();
    in->Seek(int32_t(cameraAt + offsetof(MapCamera, scrollAreaNo)), 0);
    const int32_t area = in->ReadI32();
    if (!sMap_Load(map, baseZoom, area)) {
        Sys_DebugPrint("battle snapshot: map %d does not load", map);
        return;
    }
    // The camera is read only after the load, so that its stored values replace what loading set
    // up.
    in->Seek(int32_t(cameraAt), 0);
    MapCamera_Read(in, &BattleMap);
    // sMap_Scroll wants a height above the ground line, not a y: a ground line of 400 and a camera
    // y of 300 give a height of 100.
    sMap_Scroll(BattleMap.camX, BattleMap.groundLine - BattleMap.camY);
}

void Bat_LoadMekas(DataStream* in) {
    // The load counts were restored with the script state, so the sets are loaded without
    // Meka_Load, which would count them again. Sets 0 to 3 are left out whatever their count.
    for (int32_t set = 4; set < BATTLE_SETS; ++set)
        if (BatScript.loadCount[set] > 0)
            Meka_LoadRes(set);
    for (int32_t i = 0; i < MEKA_SLOTS; ++i) {
        const uint32_t base = ActorRecord(i);
        in->Seek(int32_t(base), 0);
        if (in->ReadU8() != 1)
            continue;
        Skip(in, 3);
        const int32_t x = in->ReadI32();
        const int32_t y = in->ReadI32();
        const int32_t side = in->ReadI32();
        const int32_t cpu = in->ReadI32();
        const int32_t finish = in->ReadU8();
        const int32_t special = in->ReadU8();
        Skip(in, 2);
        const int32_t slotSet = in->ReadI32();
        const int32_t baseLevel = in->ReadI32();
        const int32_t objSet = in->ReadI32();
        const int32_t move = in->ReadI32();
        const int32_t step = in->ReadI32();
        int32_t steps[PROC_LIST_COUNT], states[PROC_LIST_COUNT];
        for (int32_t& v : steps)
            v = in->ReadI32();
        for (int32_t& v : states) {
            v = in->ReadI32();
            if (v == PROC_FINISHED)
                v = PROC_KEPT;
        }
        // Meka_InitSlot needs the object's scale now, so it is fetched ahead of the other sprite
        // words, which are read once the actor has been placed.
        in->Seek(int32_t(base + REC_SPRITE + 20), 0);
        const int32_t scale = in->ReadI32();

        // The caller has released the battle; an actor left in the slot
        // would lose its task to the restored one.
        if (MekaSlots[i].inUse) {
            if (Task* old = TASK_Resolve(MekaSlots[i].task))
                TASK_Delete(old);
            Meka_FreeSlot(i);
        }
        Task* task = Bat_ObjCreate(TASK_MEKA);
        if (!task) {
            Sys_DebugPrint("battle snapshot: no task for actor %d", i);
            continue;
        }
        // Placing can end the task, so from here on it is looked up again through this reference
        // and the old pointer is not used afterwards.
        const TaskRef ref = TASK_Ref(task);
        Meka_InitSlot(task, side, i, slotSet, baseLevel, cpu, scale, finish, special);
        BattleObject* o = task->battle;
        // The channels are filled before placing, so that the stored steps and states are already
        // there while Bat_ObjPlace runs; they are written a second time after it.
        for (int32_t k = 0; k < PROC_LIST_COUNT; ++k) {
            o->procs.channels[k].current = steps[k];
            o->procs.channels[k].state = states[k];
        }
        if (!Bat_ObjPlace(task, nullptr, objSet, move, step, x, y, 0)) {
            Sys_DebugPrint("battle snapshot: actor %d does not place (set %d move %d step %d)", i,
                           objSet, move, step);
            // The task may already be gone after the failed placing; it is deleted only if the
            // reference still resolves. The loop then goes on with the next actor.
            if (Task* t = TASK_Resolve(ref))
                TASK_Delete(t);
            continue;
        }
        task = TASK_Resolve(ref);
        o = Bat_Obj(task);
        if (!o)
            continue;
        // The channels as they were, whatever the restart did to them.
        for (int32_t k = 0; k < PROC_LIST_COUNT; ++k) {
            o->procs.channels[k].current = steps[k];
            o->procs.channels[k].state = states[k];
        }
        MekaSlot& s = MekaSlots[i];
        // Read after Meka_InitSlot and the placing, so that the stored patterns replace anything
        // those left. They must also come before the sprite's angle below, which depends on the
        // forced facing.
        in->Seek(int32_t(base + REC_ALG), 0);
        ReadAlg(in, &s.alg);
        // From offset 108 on, the life, hit, sprite, scale and facing parts lie next to each other
        // and are read in one run. Without a sprite object its words are still read, to keep the
        // position right.
        in->Seek(int32_t(base + REC_LIFE), 0);
        ReadLife(in, &o->life[0]);
        ReadLife(in, &o->life[1]);
        ReadHitBlock(in, o);
        SpriteObject* so = SprObj_Get(TASK_MainSprite(task));
        const int32_t mode = in->ReadI32();
        const uint16_t p1 = in->ReadU16();
        const uint16_t p2 = in->ReadU16();
        const int8_t suspend = int8_t(in->ReadU8());
        const uint8_t visible = in->ReadU8();
        Skip(in, 2);
        const uint32_t sx = in->ReadU32();
        const uint32_t sy = in->ReadU32();
        if (so) {
            so->mode = mode;
            so->p1 = p1;
            so->p2 = p2;
            so->visible = visible;
            so->scaleX = uint16_t(sx);
            so->scaleY = uint16_t(sy);
        }
        o->scale = in->ReadI32();
        ReadFacing(in, &o->mot);
        // The stored angle has 8 fraction bits, which the division drops: 23100 gives 90, so the
        // slot's facing is 8 and facing256 becomes 23040. An angle of 46080 gives 180 and a facing
        // of 4.
        const int32_t a = o->mot.facing.current / 256;
        const int32_t forced = s.alg.forcedFacing;
        // A forced facing turns only the sprite; the object's own angles below still come from the
        // stored facing.
        if (so)
            so->angle = int16_t(forced != FACING_NONE ? forced : a);
        s.facing = a <= 90 ? 8 : 4;
        o->moveAngle = a;
        for (int32_t& d : o->dirFirst)
            d = a;
        o->facing256 = a * 256;
        o->facing = a;
        o->suspend = suspend;
        Meka_TraceActor(i, s.set, s.side, x, y);
    }
}

int Bat_LoadSnapshot(const uint8_t* block) {
    // Nothing has been changed up to here, so a refused block leaves the battle untouched. The
    // code below relies on the ranges tested, for example when it uses sets as indexes.
    if (!Bat_CheckSnapshot(block))
        return 0;
    BlockStream b(block, 4);
    DataStream* in = &b.s;
    // Stays 1 through the whole restore. There is no return between here and the line near the end
    // that clears it, and a new one would have to clear it as well.
    ProcRestoring = 1;
    const int32_t previousMode = in->ReadI32();
    const uint32_t clock = in->ReadU32();
    const int32_t playerSet = in->ReadI32();
    const int32_t playerSlot = in->ReadI32();
    // The records are read now because the stream is taken in order, but they reach BattleWorld
    // only after the battle has been started.
    ExpRecord exp[CHAR_RECORDS];
    ComboRecord combo[CHAR_RECORDS];
    for (ExpRecord& e : exp)
        for (int32_t* v : {&e.level, &e.exp, &e.total, &e.need})
            *v = in->ReadI32();
    for (ComboRecord& c : combo)
        for (int32_t* v : {&c.hits, &c.damage, &c.moves})
            *v = in->ReadI32();
    ReadScriptState(in, &BatScript);
    // Keeps the stored state, because starting and pausing the battle work on BatScript
    // themselves.
    const BattleScriptState script = BatScript;

    // A snapshot of no battle restores none (a started empty battle would
    // be saved again by every later save).
    const uint8_t display = BatScript.display;
    if (display == BAT_DISPLAY_ON) {
        Bat_Start();
        SCR_BattlePause(0);
    } else if (display == BAT_DISPLAY_PAUSED) {
        Bat_Start();
        SCR_BattlePause(1);
    }
    // Starting and pausing the battle pass through game modes of their own:
    // the stored fields are put back over what they set, so that leaving the
    // pause returns to the mode the save was made from.
    BatScript = script;
    PreviousGameMode = previousMode;
    BattleWorld.battleClock = clock;
    BattleWorld.playerSet = playerSet;
    BattleWorld.playerSlot = playerSlot;
    for (int32_t i = 0; i < CHAR_RECORDS; ++i) {
        BattleWorld.exp[i] = exp[i];
        BattleWorld.combo[i] = combo[i];
    }

    // Without a battle the map and the actors are passed over; the spawner, the effect streams and
    // the controllers below are still taken from the block.
    if (display != BAT_DISPLAY_NONE) {
        // The actors come after the map, and the camera lock after both, since it needs the task
        // of a restored actor.
        Bat_LoadMapState(in);
        Bat_LoadMekas(in);
        in->Seek(int32_t(CAMERA_LOCK), 0);
        const int32_t lock = in->ReadI32();
        // With no map the lock word is 0 and would name slot 0, so a loaded map is required first.
        // A lock of -1 fails InSlots, and the camera then stays as it was read.
        if (BattleMap.loaded && InSlots(lock) && MekaSlots[lock].inUse)
            MAP_SetFocusMeka(TASK_Resolve(MekaSlots[lock].task));
    }

    // The steps above leave the stream at different places, or are skipped, so the position is set
    // afresh.
    in->Seek(int32_t(SNAP_SPAWNER_OFFSET), 0);
    ReadSpawner(in, &Spawner);
    // The waiting count is what the states say, whatever the block held.
    Spawner.waiting = 0;
    // Two entries in state 1 and one in state 2 give a count of 2.
    for (const SpawnEntry& e : Spawner.entries)
        if (e.state == SPAWN_WAITING)
            Spawner.waiting++;
    for (EffectStream& e : EffectStreams)
        ReadStream(in, &e);
    // Each stream in use holds its move's resources, as starting it took
    // them (stopping gives them back).
    for (const EffectStream& e : EffectStreams)
        if (e.inUse)
            Grp_LoadResources(e.set, e.move, -333, -333);
    Bat_SelectCharRecords(BattleWorld.playerSet);
    // The stream stands right behind the last effect stream, so no seek is needed. Coming last,
    // the stored values replace whatever the earlier steps did to speed, brightness and zoom.
    ReadControllers(in);
    ProcRestoring = 0;
    ScreenCapture.Release();
    return 1;
}
