/*
 * Runs eight emitters that create effect objects at intervals. Eft_StreamStart takes a free entry
 * of EffectStreams and loads the resources of its move, and Free gives them back, so inUse also
 * says whether a load is still owed a release. Starting leaves x and height as they were;
 * Eft_StreamMove or Eft_StreamFollow sets the point afterwards. Once started, Eft_StreamUpdate
 * ticks the streams in use, and a stream whose count runs out stops itself through Eft_StreamStop.
 */
#include "battle/effstream.h"

#include <algorithm>

#include "battle/meka.h"
#include "battle/object.h"
#include "engine/mapstate.h"
#include "engine/moveset.h"
#include "platform/io/debug.h"
#include "platform/io/random.h"

EffectStream EffectStreams[EFT_STREAMS];

namespace {

// The stream of number n when it is in use; else the "not in use" box.
EffectStream* InUse(int32_t n) {
    if (n >= 0 && n < EFT_STREAMS && EffectStreams[n].inUse)
        return &EffectStreams[n];
    Sys_ErrorBox("%d番のエフェクト垂れ流し処理は使われてないよ！", n);
    return nullptr;
}

// The actor of slot (none for -998, a slot out of range or not in use).
int32_t Narrow(int64_t v) {
    // Sums are formed in 64 bits and clamped here, so extreme points stop at the limits instead of
    // wrapping.
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

void Free(EffectStream& s) {
    s.inUse = 0;
    Grp_ReleaseResources(s.set, s.move);
}

}  // namespace

int Eft_StreamStart(int32_t n, int32_t set, int32_t move, int32_t count, int32_t interval,
                    int32_t parentSlot) {
    if (n < 0 || n >= EFT_STREAMS) {
        Sys_ErrorBox("%d番のエフェクト垂れ流し処理は使われてないよ！", n);
        return 0;
    }
    EffectStream& s = EffectStreams[n];
    if (s.inUse) {
        Sys_ErrorBox("%d番のエフェクト垂れ流し処理は使用中だよ！", n);
        return 0;
    }
    // Every check that can refuse comes before this, so a refused start leaves a running stream
    // and its resources untouched.
    s.parentSlot = parentSlot;
    s.remaining = count;
    s.inUse = 1;
    s.set = set;
    s.move = move;
    s.scatter = 0;
    s.interval = interval;
    s.countdown = interval;
    s.followSlot = EFT_NONE;
    Grp_LoadResources(set, move, -333, -333);
    return 1;
}

void Eft_StreamStop(int32_t n) {
    if (n < 0) {
        // Only streams in use hold a reference to their move.
        for (EffectStream& s : EffectStreams) {
            if (s.inUse)
                Free(s);
        }
        return;
    }
    if (EffectStream* s = InUse(n))
        Free(*s);
}

void Eft_StreamMove(int32_t n, int32_t x, int32_t height) {
    if (EffectStream* s = InUse(n)) {
        s->x = x;
        s->height = height;
        s->followSlot = EFT_NONE;
    }
}

void Eft_StreamFollow(int32_t n, int32_t slot) {
    EffectStream* s = InUse(n);
    if (!s)
        return;
    if (!Meka_SlotTask(slot)) {
        Sys_ErrorBox("%d番のメカなんぞおらん！", slot);
        return;
    }
    s->followSlot = slot;
}

void Eft_StreamScatter(int32_t n, int32_t radius) {
    if (EffectStream* s = InUse(n))
        s->scatter = radius;
}

void Eft_StreamClear() {
    for (EffectStream& s : EffectStreams)
        s = EffectStream{};
}

void Eft_StreamUpdate() {
    for (int32_t n = 0; n < EFT_STREAMS; ++n) {
        if (EffectStreams[n].inUse)
            Eft_StreamTick(n);
    }
}

void Eft_StreamTick(int32_t n) {
    if (n < 0 || n >= EFT_STREAMS || !EffectStreams[n].inUse)
        return;
    EffectStream& s = EffectStreams[n];
    // The effect comes when the countdown passes below 0: an interval of 3 waits three ticks and
    // fires on the fourth, and 0 fires on each tick.
    if (--s.countdown >= 0)
        return;
    // An interval of -5 takes the remainder by 6, which gives a wait of 0 to 5.
    s.countdown = s.interval >= 0 ? s.interval : Narrow(Sys_Rand() % (1 - int64_t(s.interval)));
    // When the followed actor is gone, the point stays where it was last.
    if (const Task* followed = Meka_SlotTask(s.followSlot); followed && followed->position) {
        s.x = followed->position->now.x;
        s.height = Narrow(int64_t(BattleMap.groundLine) - followed->position->now.y);
    }
    if (s.scatter > 0) {
        // A radius of 10 gives a span of 21 and so a shift of -10 to +10.
        const int64_t span = 2 * int64_t(s.scatter) + 1;
        s.x = Narrow(int64_t(s.x) + s.scatter - Sys_Rand() % span);
        s.height = Narrow(int64_t(s.height) + s.scatter - Sys_Rand() % span);
    }
    if (Task* effect = Bat_ObjCreate(TASK_EFFECT)) {
        const int32_t y = Narrow(int64_t(BattleMap.groundLine) - s.height);
        const TaskRef ref = TASK_Ref(effect);
        // A refused move leaves the object to delete; a move that ended at
        // its first step has deleted it already.
        if (!Bat_ObjPlace(effect, Meka_SlotTask(s.parentSlot), s.set, s.move, 0, s.x, y, 0)) {
            if (Task* t = TASK_Resolve(ref))
                TASK_Delete(t);
        }
    }
    // The count drops even when no object could be created.
    if (s.remaining != EFT_NONE && --s.remaining <= 0)
        Eft_StreamStop(n);
}
