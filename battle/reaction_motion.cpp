// The motion channels as the hit reactions reach them: a channel's speeds
// stopped, switched on or off, its angle and speeds set and read, the
// knock-back of a cornering attacker, the gravity a straight blow-away
// hands over when its reaction channel ends, and the bounce byte.
#include <algorithm>
#include <climits>

#include "battle/motion.h"
#include "battle/object.h"
#include "battle/phases.h"
#include "engine/moveelem.h"

static_assert(MOTION_CH_BASE == CH_BASE && MOTION_CH_VECTOR == CH_VECTOR &&
              MOTION_CH_REACTION == CH_REACTION && MOTION_CH_GRAVITY == CH_GRAVITY);

namespace {

int32_t Clamp32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The channel ch of task's object, or null.
MotionChannel* Channel(Task* task, int32_t ch) {
    BattleObject* o = Bat_Obj(task);
    if (!o || ch < 0 || ch >= MOTION_CHANNELS)
        return nullptr;
    return &o->mot.ch[ch];
}

}  // namespace

void Motion_ChannelStop(Task* task, int32_t ch) {
    if (MotionChannel* c = Channel(task, ch))
        c->speed.current = c->speed.wanted = c->speed.target = 0;
}

void Motion_ChannelOn(Task* task, int32_t ch, int32_t on) {
    if (MotionChannel* c = Channel(task, ch))
        c->active = on ? 1 : 0;
}

void Motion_ChannelSetAngle(Task* task, int32_t ch, int32_t current256, int32_t wanted) {
    MotionChannel* c = Channel(task, ch);
    if (!c)
        return;
    int32_t a = current256 % FULL_TURN_256;
    if (a < 0)
        a += FULL_TURN_256;
    // The step target follows at the channel's next turn.
    c->angle.current = c->angle.target = a;
    c->angle.wanted = Motion_Norm360(wanted);
}

void Motion_ChannelSetSpeed(Task* task, int32_t ch, int32_t current, int32_t wanted, int32_t accel,
                            int32_t maxAccel, int32_t accelChange) {
    MotionChannel* c = Channel(task, ch);
    if (!c)
        return;
    c->speed.current = c->speed.target = current;
    if (wanted != WAZA_KEEP)
        c->speed.wanted = wanted;
    c->speed.accel = accel;
    c->speed.maxAccel = maxAccel;
    c->speed.accelChange = accelChange;
}

int32_t Motion_ChannelAngle(Task* task, int32_t ch) {
    const MotionChannel* c = Channel(task, ch);
    return c ? c->angle.current : 0;
}

int32_t Motion_ChannelWantedAngle(Task* task, int32_t ch) {
    const MotionChannel* c = Channel(task, ch);
    return c ? c->angle.wanted : 0;
}

int32_t Motion_ChannelSpeed(Task* task, int32_t ch) {
    const MotionChannel* c = Channel(task, ch);
    return c ? c->speed.current : 0;
}

int Motion_ReactionActive(const Task* task) {
    const BattleObject* o = task ? task->battle : nullptr;
    return o && o->mot.ch[CH_REACTION].active ? 1 : 0;
}

// The attacker's actor recoils away from the victim: knocked right (0)
// when the victim was knocked into the left half, left (180) when into the
// right half; a knock straight up or down (or none) pushes nothing.
void Motion_StartKnock(Task* actor, int32_t angle, const HitReaction* r, int32_t percent) {
    MotionChannel* c = Channel(actor, CH_KNOCK);
    if (!c || !r || angle == KNOCK_NONE)
        return;
    const int32_t a = Motion_Norm360(angle);
    if (a == 90 || a == 270)
        return;
    const int32_t q = a / 90;
    const int32_t dir = q == 0 || q == 3 ? 180 : 0;
    c->angle.wanted = dir;
    c->angle.current = c->angle.target = dir * 256;
    if (c->speed.current < r->speed) {
        c->speed.current = c->speed.target = Clamp32(int64_t(r->speed) * percent / 100);
        c->speed.accel = r->speedStepInit;
        c->speed.maxAccel = r->speedStepFinal;
        c->speed.accelChange = r->speedStepChange;
    }
    c->speed.wanted = 0;
    c->active = 1;
}

int Reaction_EndGravity(Task* task, int32_t* accel, int32_t* max, int32_t* change) {
    const BattleObject* o = Bat_Obj(task);
    const HitReaction* r = o ? o->hb.reaction : nullptr;
    if (!r || !(r->flags & REACT_STRAIGHT) || !accel || !max || !change)
        return 0;
    *accel = r->gravityStepInit;
    *max = r->gravityStepFinal;
    *change = r->gravityStepChange;
    return 1;
}

int Hit_BounceByte(Task* task) {
    const BattleObject* o = Bat_Obj(task);
    return o && o->hb.bounce ? 1 : 0;
}
