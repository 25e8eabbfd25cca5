/*
 * Creates, copies, saves and loads the elements of a move's lists, with one group of functions per
 * list. Apart from MoveStep, whose layout depends on its kind, each structure has one field list
 * that serves both writing and reading, so the two directions cannot drift apart. Growing and
 * shrinking the arrays is left to the shared Add and Remove, which are handed an Init function and
 * a free function or null. MoveStep (params) and AttackData (the ids in se) own heap memory and
 * have their own Copy and free functions; the other elements are flat and copied as bytes. Reading
 * those two clears the owned pointer without freeing it, so the target must own nothing
 * beforehand.
 */
#include "engine/moveelem.h"

#include <cstring>

#include "engine/database.h"
#include "engine/elemmodule.h"
#include "engine/moveset.h"

using namespace elemmodule;

// ===========================================================================
// Field lists of the stored forms.

namespace {

// The order of the io.Field calls is the stored layout, here and in the overloads below.
// Reordering, adding or dropping a call changes the format for saving and loading alike, and
// existing data would then load into the wrong fields.
void Fields(StoredIO& io, FreeMoveElement& e) {
    io.Field(e.startLimitX);
    io.Field(e.startLimitY);
    io.Field(e.endLimitX);
    io.Field(e.endLimitY);
    io.Field(e.limitStepX);
    io.Field(e.limitStepY);
    io.Field(e.accelX);
    io.Field(e.accelY);
    io.Field(e.decelX);
    io.Field(e.decelY);
}

// Stores 4 bytes of head and then 50 slots of 12 bytes, 604 in all. Changing CMD_SLOT_COUNT
// therefore changes the stored size of each table.
void Fields(StoredIO& io, CmdTable& e) {
    io.Field(e.flags);
    io.Field(e.pad);
    for (CmdSlot& s : e.slots) {
        io.Field(s.set);
        io.Field(s.move);
        io.Field(s.flags);
        io.Field(s.red);
        io.Field(s.blue);
        io.Field(s.zero);
    }
}

// Also called for the links nested in directions and launch entries, so a field added here would
// lengthen those stored forms as well.
void Fields(StoredIO& io, LinkPoint& e) {
    io.Field(e.kind);
    io.Field(e.point);
    io.Field(e.mirror);
    io.Field(e.keepInside);
    io.Field(e.fromGround);
    io.Field(e.addHitPoint);
    io.Field(e.dx);
    io.Field(e.dy);
    io.Field(e.randomX);
    io.Field(e.randomY);
}

// The two links are stored inline between spread and value: 16 bytes, then 28 + 28, then 4, which
// makes 76. The padding goes through io.Field too, because it counts towards that size.
void Fields(StoredIO& io, DirectionElement& e) {
    io.Field(e.flags);
    io.Field(e.source);
    io.Field(e.reresolve);
    io.Field(e.pad6);
    io.Field(e.offset);
    io.Field(e.spread);
    Fields(io, e.link1);
    Fields(io, e.link2);
    io.Field(e.value);
    io.Field(e.channel);
    io.Field(e.which);
    io.Field(e.pad75);
}

// The parts follow each other as 16, 32, 20 and 24 bytes, and frameSpeed adds the last 4 for a
// total of 96.
void Fields(StoredIO& io, MotionElement& e) {
    io.Field(e.vector.on);
    io.Field(e.vector.pad);
    io.Field(e.vector.turnSpeed);
    io.Field(e.vector.wantedTurn);
    io.Field(e.vector.turnChange);
    io.Field(e.speed.accelOn);
    io.Field(e.speed.pad);
    io.Field(e.speed.speedMin);
    io.Field(e.speed.speedMax);
    io.Field(e.speed.wantedMin);
    io.Field(e.speed.wantedMax);
    io.Field(e.speed.accel);
    io.Field(e.speed.maxAccel);
    io.Field(e.speed.accelChange);
    io.Field(e.facing.on);
    io.Field(e.facing.pad);
    io.Field(e.facing.turnSpeed);
    io.Field(e.facing.wantedTurn);
    io.Field(e.facing.turnChange);
    io.Field(e.facing.turnMode);
    io.Field(e.facing.pad2);
    io.Field(e.gravity.speedMode);
    io.Field(e.gravity.pad);
    io.Field(e.gravity.speed);
    io.Field(e.gravity.accelMode);
    io.Field(e.gravity.pad2);
    io.Field(e.gravity.accel);
    io.Field(e.gravity.accelMax);
    io.Field(e.gravity.scale);
    io.Field(e.frameSpeed);
}

// Each rule carries a whole direction: 16 bytes of its own plus 76 is 92, and 12 + 2 * 92 gives
// the stored 196.
void Fields(StoredIO& io, InertiaElement& e) {
    io.Field(e.limit);
    io.Field(e.wantedSpeed);
    io.Field(e.accel);
    for (InertiaRule& r : e.rules) {
        io.Field(r.speedMode);
        io.Field(r.pad);
        io.Field(r.speed);
        io.Field(r.takeDirection);
        io.Field(r.gravityMode);
        io.Field(r.pad2);
        io.Field(r.gravity);
        Fields(io, r.dir);
    }
}

// Has its own name because it covers just the 72 fixed bytes of AttackData. The se member holds a
// pointer and a count, so it can't be stored field by field here; Attack_Write and Attack_Read
// pass it to the SeChoice functions afterwards.
void HeadFields(StoredIO& io, AttackData& e) {
    io.Field(e.flags);
    io.Field(e.attribute);
    io.Field(e.targets);
    io.Field(e.damageType);
    io.Field(e.power);
    io.Field(e.minPower);
    io.Field(e.comboCorrection);
    io.Field(e.stopOpponent);
    io.Field(e.stopSelf);
    io.Field(e.hitInterval);
    io.Field(e.hitsOnActors);
    io.Field(e.hitsOnBullets);
    io.Field(e.shake);
    io.Field(e.blur);
    io.Field(e.pad23);
    io.Field(e.timedExplosion);
    io.Field(e.damageVoiceRate);
    io.Field(e.pad27);
    io.Field(e.zoomStart);
    io.Field(e.zoomEnd);
    io.Field(e.zoomStep);
    io.Field(e.zoomReturn);
    io.Field(e.frameSpeedStart);
    io.Field(e.frameSpeedStepInit);
    io.Field(e.frameSpeedStepFinal);
    io.Field(e.frameSpeedStepChange);
    io.Field(e.hitEffectSet);
    io.Field(e.hitEffectMove);
    io.Field(e.hitEffectScale);
}

// 40 bytes of plain fields and then the nested direction of 76, together 116.
void Fields(StoredIO& io, HitReaction& e) {
    io.Field(e.flags);
    io.Field(e.unread4);
    io.Field(e.vibration);
    io.Field(e.recoil);
    io.Field(e.speed);
    io.Field(e.speedStepInit);
    io.Field(e.speedStepFinal);
    io.Field(e.speedStepChange);
    io.Field(e.gravity);
    io.Field(e.gravityStepInit);
    io.Field(e.gravityStepFinal);
    io.Field(e.gravityStepChange);
    Fields(io, e.angle);
}

void Fields(StoredIO& io, CollisionTypes& e) {
    for (CollisionType& t : e.types) {
        io.Field(t.handling);
        io.Field(t.pushOut);
        io.Field(t.exclusive);
    }
}

// Adds up to 268 bytes: 12 for the three leading fields, 28 + 76 + 76 for the link and the two
// directions, 24 + 16 + 16 for pattern, offsets and angles, and 20 for the last five values.
void Fields(StoredIO& io, LaunchEntry& e) {
    io.Field(e.set);
    io.Field(e.move);
    io.Field(e.flags);
    Fields(io, e.start);
    Fields(io, e.moveDir);
    Fields(io, e.faceDir);
    io.Field(e.pattern.mode);
    io.Field(e.pattern.pad);
    io.Field(e.pattern.total);
    io.Field(e.pattern.countStart);
    io.Field(e.pattern.countFinal);
    io.Field(e.pattern.countStep);
    io.Field(e.pattern.intervalStart);
    io.Field(e.pattern.intervalFinal);
    io.Field(e.pattern.intervalStep);
    io.Field(e.pattern.followDecrease);
    io.Field(e.pattern.followRecovery);
    io.Field(e.offsets.xStart);
    io.Field(e.offsets.xFinal);
    io.Field(e.offsets.xStep);
    io.Field(e.offsets.yStart);
    io.Field(e.offsets.yFinal);
    io.Field(e.offsets.yStep);
    io.Field(e.angles.angleStart);
    io.Field(e.angles.angleFinal);
    io.Field(e.angles.angleStep);
    io.Field(e.angles.spreadStart);
    io.Field(e.angles.spreadFinal);
    io.Field(e.angles.spreadStep);
    io.Field(e.speedMin);
    io.Field(e.speedMax);
    io.Field(e.wiggleStart);
    io.Field(e.wiggleFinal);
    io.Field(e.wiggleDecrease);
}

// Copy of an element that owns nothing.
template <class T>
int PlainCopy(T* dst, const T* src) {
    if (!dst || !src)
        return 0;
    // memmove rather than memcpy, so that dst and src may be the same element.
    std::memmove(dst, src, sizeof(T));
    return 1;
}

}  // namespace

// ===========================================================================
// List 18.

uint32_t MoveStep_ParamSize(int32_t kind) {
    return kind == MOVESTEP_BLOCK  ? sizeof(MoveStepBlock)
           : kind == MOVESTEP_LOOP ? sizeof(MoveStepLoop)
                                   : 0;
}

// The old block is released before the new one is requested, so params must be null or a valid
// block on entry, and the old parameters are gone even when the allocation fails.
int MoveStep_AllocParam(MoveStep* entry, uint32_t size) {
    Mem_Free(&entry->params);
    if (size == 0)
        return 1;
    entry->params = Mem_Alloc(size);
    return entry->params ? 1 : 0;
}

int MoveStep_Copy(MoveStep* dst, const MoveStep* src) {
    if (!dst || !src)
        return 0;
    // Without this test a self-copy would free the parameters in MoveStep_AllocParam and then copy
    // from the freed block.
    if (dst == src)
        return 1;
    dst->kind = src->kind;
    dst->pad = src->pad;
    const uint32_t n = MoveStep_ParamSize(src->kind);
    // kind and pad are already overwritten at this point, so after a failure dst has the new kind
    // but null params. MoveStep_Write copes with that state.
    if (!MoveStep_AllocParam(dst, n))
        return 0;
    // A source whose kind needs parameters but has none leaves dst with the zero-filled block.
    if (n && src->params)
        std::memcpy(dst->params, src->params, n);
    return 1;
}

namespace {
// Has no return value, so a failed allocation can be seen only by params being null. MoveStep_Add
// checks for that.
void InitMoveStep(MoveStep* e) {
    e->kind = MOVESTEP_BLOCK;
    MoveStep_AllocParam(e, sizeof(MoveStepBlock));
}
// Releases just the parameter block; the entry itself lies inside the array that Remove manages.
void FreeMoveStep(MoveStep* e) {
    Mem_Free(&e->params);
}
}  // namespace

int MoveStep_Add(MoveStep** array, int32_t* count, int32_t index) {
    if (!Add(array, count, index, InitMoveStep))
        return 0;
    // Add has succeeded here, so index is valid and names the new entry. The remaining question is
    // whether InitMoveStep got its memory.
    return (*array)[index].params ? 1 : 0;
}

int MoveStep_Remove(MoveStep** array, int32_t* count, int32_t index) {
    return Remove(array, count, index, FreeMoveStep);
}

// The stored length follows from the kind: 8 bytes for BLOCK, 12 for LOOP and 4 for any other
// kind. The fields go through local copies because entry is const.
int MoveStep_Write(DataStream* stream, int32_t* result, const MoveStep* entry) {
    StoredIO io(stream, result, true);
    int16_t kind = entry->kind;
    uint16_t pad = entry->pad;
    io.Field(kind);
    io.Field(pad);
    // Two words hold the largest parameter block, the 8 bytes of LOOP. A kind with more parameters
    // needs a larger array here and in MoveStep_Read. The zeros are what gets written when params
    // is null, so the record keeps the length its kind demands.
    int32_t words[2] = {0, 0};
    const uint32_t n = MoveStep_ParamSize(kind);
    if (n && entry->params)
        std::memcpy(words, entry->params, n);
    for (uint32_t i = 0; i < n / 4; ++i)
        io.Field(words[i]);
    return io.ok() ? 1 : 0;
}

int MoveStep_Read(DataStream* stream, int32_t* result, MoveStep* entry) {
    StoredIO io(stream, result, false);
    // Cleared, not freed: whatever an unset pointer held must not reach Mem_Free in
    // MoveStep_AllocParam, or in a later Remove if the read stops early.
    entry->params = nullptr;
    io.Field(entry->kind);
    io.Field(entry->pad);
    const uint32_t n = MoveStep_ParamSize(entry->kind);
    if (!io.ok())
        return 0;
    // An unknown kind ends after its 4 bytes. Its kind and pad are kept, so saving it again writes
    // the same record.
    if (n == 0)
        return 1;
    // The parameters are read into a local buffer first, so a short read returns before anything
    // is allocated and params stays null.
    int32_t words[2] = {0, 0};
    for (uint32_t i = 0; i < n / 4; ++i)
        io.Field(words[i]);
    if (!io.ok())
        return 0;
    if (!MoveStep_AllocParam(entry, n))
        return 0;
    std::memcpy(entry->params, words, n);
    return 1;
}

// ===========================================================================
// List 20.

void FreeMove_Init(FreeMoveElement* e) {
    std::memset(e, 0, sizeof *e);
}
int FreeMove_Copy(FreeMoveElement* dst, const FreeMoveElement* src) {
    return PlainCopy(dst, src);
}
int FreeMove_Add(FreeMoveElement** array, int32_t* count, int32_t index) {
    return Add(array, count, index, FreeMove_Init);
}
int FreeMove_Remove(FreeMoveElement** array, int32_t* count, int32_t index) {
    // The null free function says that the elements own nothing; the same holds for the other
    // Remove calls that pass nullptr.
    return Remove<FreeMoveElement>(array, count, index, nullptr);
}
int FreeMove_Write(DataStream* stream, int32_t* result, const FreeMoveElement* e) {
    // Fields is a set of overloads, and the one for this element type is picked by the compiler. A
    // new element type therefore needs its own overload before it can be written or read this way.
    return WriteFields(stream, result, e, Fields);
}
int FreeMove_Read(DataStream* stream, int32_t* result, FreeMoveElement* e) {
    return ReadFields(stream, result, e, Fields);
}

// ===========================================================================
// List 21.

void Cmd_Init(CmdTable* e) {
    e->flags = 0;
    for (int32_t s = 0; s < CMD_SLOT_COUNT; ++s) {
        CmdSlot& slot = e->slots[s];
        slot.set = -999;
        slot.move = -998;
        // Slots 42 to 49 start with forced cancel set, and each of them costs one unit of either
        // red or blue. Slot 42 gets flags 1, red -1, blue 0; slot 43 gets flags 1, red 0, blue -1;
        // slot 41 gets 0 for all three.
        slot.flags = s >= 42 ? 1 : 0;
        slot.red = (s == 42 || s == 44 || s == 45 || s == 46 || s == 48 || s == 49) ? -1 : 0;
        slot.blue = (s == 43 || s == 47) ? -1 : 0;
    }
}
int Cmd_Copy(CmdTable* dst, const CmdTable* src) {
    return PlainCopy(dst, src);
}
int Cmd_Add(CmdTable** array, int32_t* count, int32_t index) {
    return Add(array, count, index, Cmd_Init);
}
int Cmd_Remove(CmdTable** array, int32_t* count, int32_t index) {
    return Remove<CmdTable>(array, count, index, nullptr);
}

int Cmd_Write(DataStream* stream, int32_t* result, const CmdTable* e) {
    // The checks of the move-set writer: only while a set of the database
    // is being saved.
    const int32_t saving = GrpSaving.set;
    // A negative set number means that no set is being saved, for example when a table is written
    // on its own, and the checks are skipped.
    if (saving >= 0) {
        for (const CmdSlot& s : e->slots) {
            // A slot refers to its own set by -998, so finding the actual number of the set being
            // saved is reported.
            if (s.set == saving) {
                Sys_ErrorBox("cmd ｴﾗｰ %s : %s", GrpSaving_SetName().c_str(),
                             GrpSaving_MoveName().c_str());
            }
            // Default-move slots (-999) and empty slots (-998) have no move number to check. Any
            // other negative set means the actor's own set, so the count of the set being saved
            // applies. With set -998 and 12 moves in that set, move 11 passes and move 12 is
            // reported. One slot can raise both messages, and the loop goes on to the next slot
            // after either.
            if (s.set != -999 && s.move != -998 &&
                s.move >= Grp_MoveCountOf(s.set < 0 ? saving : s.set)) {
                Sys_ErrorBox("cmd ｴﾗｰ 存在しない技を指定 %s : %s", GrpSaving_SetName().c_str(),
                             GrpSaving_MoveName().c_str());
            }
        }
    }
    return WriteFields(stream, result, e, Fields);
}
int Cmd_Read(DataStream* stream, int32_t* result, CmdTable* e) {
    return ReadFields(stream, result, e, Fields);
}

// ===========================================================================
// List 22.

void Link_Init(LinkPoint* e) {
    std::memset(e, 0, sizeof *e);
    e->kind = 1;
    e->point = -1;
}
int Link_Copy(LinkPoint* dst, const LinkPoint* src) {
    return PlainCopy(dst, src);
}
int Link_Add(LinkPoint** array, int32_t* count, int32_t index) {
    return Add(array, count, index, Link_Init);
}
int Link_Remove(LinkPoint** array, int32_t* count, int32_t index) {
    return Remove<LinkPoint>(array, count, index, nullptr);
}
int Link_Write(DataStream* stream, int32_t* result, const LinkPoint* e) {
    return WriteFields(stream, result, e, Fields);
}
int Link_Read(DataStream* stream, int32_t* result, LinkPoint* e) {
    return ReadFields(stream, result, e, Fields);
}

// ===========================================================================
// List 23.

void Dir_Init(DirectionElement* e) {
    // Must come before the Link_Init calls, since it would wipe their non-zero defaults. Clearing
    // here also lets the function be used on a direction nested in another element.
    std::memset(e, 0, sizeof *e);
    e->flags = 3;
    e->source = 2;
    Link_Init(&e->link1);
    Link_Init(&e->link2);
    e->value = 2;
    e->channel = 2;
}
int Dir_Copy(DirectionElement* dst, const DirectionElement* src) {
    // The links are held by value, so a byte copy duplicates them completely.
    return PlainCopy(dst, src);
}
int Dir_Add(DirectionElement** array, int32_t* count, int32_t index) {
    return Add(array, count, index, Dir_Init);
}
int Dir_Remove(DirectionElement** array, int32_t* count, int32_t index) {
    return Remove<DirectionElement>(array, count, index, nullptr);
}
int Dir_Write(DataStream* stream, int32_t* result, const DirectionElement* e) {
    return WriteFields(stream, result, e, Fields);
}
int Dir_Read(DataStream* stream, int32_t* result, DirectionElement* e) {
    return ReadFields(stream, result, e, Fields);
}

// ===========================================================================
// List 24.

void Motion_Init(MotionElement* e) {
    // Leaves both turning parts switched off, so the turn values of 15 set below are only presets
    // until on is set.
    std::memset(e, 0, sizeof *e);
    e->vector.turnSpeed = 15;
    e->vector.wantedTurn = 15;
    e->facing.turnSpeed = 15;
    e->facing.wantedTurn = 15;
    e->facing.turnMode = 1;
    // Mode 2 reads speed as a percentage, so the pair 2 and 100 stands for the full gravity speed.
    // Changing the mode alone would give the 100 another meaning.
    e->gravity.speedMode = 2;
    e->gravity.speed = 100;
    e->gravity.accelMax = 128;
    e->gravity.scale = 1000;
    e->frameSpeed = 100;
}
int Motion_Copy(MotionElement* dst, const MotionElement* src) {
    return PlainCopy(dst, src);
}
int Motion_Add(MotionElement** array, int32_t* count, int32_t index) {
    return Add(array, count, index, Motion_Init);
}
int Motion_Remove(MotionElement** array, int32_t* count, int32_t index) {
    return Remove<MotionElement>(array, count, index, nullptr);
}
int Motion_Write(DataStream* stream, int32_t* result, const MotionElement* e) {
    return WriteFields(stream, result, e, Fields);
}
int Motion_Read(DataStream* stream, int32_t* result, MotionElement* e) {
    return ReadFields(stream, result, e, Fields);
}

// ===========================================================================
// List 25.

void Inertia_Init(InertiaElement* e) {
    std::memset(e, 0, sizeof *e);
    e->limit = 4096;
    e->wantedSpeed = 0;
    e->accel = 128;
    for (InertiaRule& r : e->rules) {
        // -1 is needed for a rule that does nothing to the speed by itself, since the 0 left by
        // memset is a mode of its own (keep). gravityMode does stay at 0.
        r.speedMode = -1;
        Dir_Init(&r.dir);
    }
}
int Inertia_Copy(InertiaElement* dst, const InertiaElement* src) {
    return PlainCopy(dst, src);
}
int Inertia_Add(InertiaElement** array, int32_t* count, int32_t index) {
    return Add(array, count, index, Inertia_Init);
}
int Inertia_Remove(InertiaElement** array, int32_t* count, int32_t index) {
    return Remove<InertiaElement>(array, count, index, nullptr);
}
int Inertia_Write(DataStream* stream, int32_t* result, const InertiaElement* e) {
    return WriteFields(stream, result, e, Fields);
}
int Inertia_Read(DataStream* stream, int32_t* result, InertiaElement* e) {
    return ReadFields(stream, result, e, Fields);
}

// ===========================================================================
// List 26.

void Attack_Init(AttackData* e) {
    std::memset(e, 0, sizeof *e);
    e->flags = 0x20;
    e->targets = 1;
    e->power = 100;
    e->minPower = 10;
    e->comboCorrection = 10;
    e->hitsOnActors = 1;
    e->hitsOnBullets = 1;
    // -998 marks the zoom and, below, the hit effect as not chosen. The 0 from memset would be an
    // ordinary value there.
    e->zoomStart = -998;
    e->zoomEnd = 128;
    e->zoomStep = 8;
    e->zoomReturn = 16;
    e->frameSpeedStart = 100;
    e->hitEffectSet = -998;
    e->hitEffectMove = -998;
    // Needed after the memset, because the defaults of a sound choice are not all 0: its
    // percentage starts at 100.
    SeChoice_Init(&e->se);
}

int Attack_Copy(AttackData* dst, const AttackData* src) {
    if (!dst || !src)
        return 0;
    // On a self-copy the next step would free the very ids that are to be cloned.
    if (dst == src)
        return 1;
    // The old ids have to go first, because the memcpy below overwrites the only pointer to them.
    SeChoice_Free(&dst->se);
    std::memcpy(dst, src, sizeof *dst);
    // The memcpy has also copied the source's ids pointer. It is dropped here so that dst never
    // counts as owner of the source's ids; SeChoice_Clone then builds a separate list. If that
    // fails, 0 is returned with the fixed fields already copied.
    dst->se.ids = nullptr;
    dst->se.count = 0;
    return SeChoice_Clone(&dst->se, &src->se);
}

namespace {
// Handed to Remove so that the ids of an element are released before the element disappears from
// the array.
void FreeAttack(AttackData* e) {
    SeChoice_Free(&e->se);
}
}  // namespace

int Attack_Add(AttackData** array, int32_t* count, int32_t index) {
    return Add(array, count, index, Attack_Init);
}
int Attack_Remove(AttackData** array, int32_t* count, int32_t index) {
    return Remove(array, count, index, FreeAttack);
}
// The sound choice follows the 72-byte head directly and is at least 8 bytes long, which is where
// ATTACK_MIN_STORED, 80, comes from. If the head fails, nothing of the sound choice is written.
int Attack_Write(DataStream* stream, int32_t* result, const AttackData* e) {
    if (!WriteFields(stream, result, e, HeadFields))
        return 0;
    return SeChoice_Write(stream, result, &e->se);
}
int Attack_Read(DataStream* stream, int32_t* result, AttackData* e) {
    // Clears the list before anything can fail, so an element whose head came short holds no stray
    // pointer when it is removed. Ids that e already owned would be lost here.
    e->se.ids = nullptr;
    e->se.count = 0;
    if (!ReadFields(stream, result, e, HeadFields))
        return 0;
    return SeChoice_Read(stream, result, &e->se);
}

// ===========================================================================
// List 27.

void Reaction_Init(HitReaction* e) {
    std::memset(e, 0, sizeof *e);
    e->speed = 2048;
    e->speedStepInit = 128;
    e->speedStepFinal = 128;
    e->gravityStepInit = 128;
    e->gravityStepFinal = 128;
    Dir_Init(&e->angle);
}
int Reaction_Copy(HitReaction* dst, const HitReaction* src) {
    return PlainCopy(dst, src);
}
int Reaction_Add(HitReaction** array, int32_t* count, int32_t index) {
    return Add(array, count, index, Reaction_Init);
}
int Reaction_Remove(HitReaction** array, int32_t* count, int32_t index) {
    return Remove<HitReaction>(array, count, index, nullptr);
}
int Reaction_Write(DataStream* stream, int32_t* result, const HitReaction* e) {
    return WriteFields(stream, result, e, Fields);
}
int Reaction_Read(DataStream* stream, int32_t* result, HitReaction* e) {
    return ReadFields(stream, result, e, Fields);
}

// ===========================================================================
// List 28.

void Collision_Init(CollisionTypes* e) {
    // Zero is the handling "not tested", so a new element has all 15 contact types switched off.
    std::memset(e, 0, sizeof *e);
}
int Collision_Copy(CollisionTypes* dst, const CollisionTypes* src) {
    return PlainCopy(dst, src);
}
int Collision_Add(CollisionTypes** array, int32_t* count, int32_t index) {
    return Add(array, count, index, Collision_Init);
}
int Collision_Remove(CollisionTypes** array, int32_t* count, int32_t index) {
    return Remove<CollisionTypes>(array, count, index, nullptr);
}
int Collision_Write(DataStream* stream, int32_t* result, const CollisionTypes* e) {
    return WriteFields(stream, result, e, Fields);
}
int Collision_Read(DataStream* stream, int32_t* result, CollisionTypes* e) {
    return ReadFields(stream, result, e, Fields);
}

// ===========================================================================
// List 29.

void LaunchEntry_Init(LaunchEntry* e) {
    std::memset(e, 0, sizeof *e);
    Link_Init(&e->start);
    Dir_Init(&e->moveDir);
    Dir_Init(&e->faceDir);
    // A total of 1 with start and final counts of 1 describes a single launch; left at 0, the
    // entry would ask for none.
    e->pattern.total = 1;
    e->pattern.countStart = 1;
    e->pattern.countFinal = 1;
    e->pattern.followRecovery = 10;
    // -999 marks the minimum speed as not used, which a plain 0 could not express.
    e->speedMin = -999;
    e->speedMax = 0;
}
int LaunchEntry_Copy(LaunchEntry* dst, const LaunchEntry* src) {
    // The link and both directions are members by value, so this copy shares nothing with src.
    return PlainCopy(dst, src);
}
int LaunchEntry_Add(LaunchEntry** array, int32_t* count, int32_t index) {
    return Add(array, count, index, LaunchEntry_Init);
}
int LaunchEntry_Remove(LaunchEntry** array, int32_t* count, int32_t index) {
    return Remove<LaunchEntry>(array, count, index, nullptr);
}
int LaunchEntry_Write(DataStream* stream, int32_t* result, const LaunchEntry* e) {
    return WriteFields(stream, result, e, Fields);
}
int LaunchEntry_Read(DataStream* stream, int32_t* result, LaunchEntry* e) {
    return ReadFields(stream, result, e, Fields);
}
