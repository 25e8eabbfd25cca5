// Motion channels, direction channels and inertia (see battle/motion.h).
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "battle/battle.h"
#include "battle/meka.h"
#include "battle/motion.h"
#include "battle/object.h"
#include "battle/patterns.h"
#include "battle/phases.h"
#include "engine/sprobj.h"
#include "platform/gfx/fixmath.h"
#include "platform/io/gamestate.h"
#include "platform/io/random.h"

namespace {

// Values outside the int32 range stop at its ends instead of wrapping, so a runaway speed or angle
// saturates and keeps its sign.
int32_t Clamp32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// |v| without overflow, and a signed magnitude held to int32.
int64_t Abs64(int64_t v) {
    return v < 0 ? -v : v;
}
int32_t Signed(int64_t magnitude, bool positive) {
    return Clamp32(positive ? magnitude : -magnitude);
}

// v x num / den, held to int32 (num and den from data or percents).
int64_t MulDiv(int64_t v, int64_t num, int64_t den) {
    // The product is taken in 128 bits, and a zero den counts as 1, so a zero from the data gives
    // v x num instead of a division trap.
    const __int128 r = __int128(v) * num / (den == 0 ? 1 : den);
    // The first clamp must come before the narrowing to 64 bits, or a huge product would lose its
    // high bits and could change sign.
    return Clamp32(int64_t(std::clamp<__int128>(r, INT64_MIN, INT64_MAX)));
}

// A value from lo to hi: one draw only when hi > lo.
int32_t RandomRange(int32_t lo, int32_t hi) {
    // An empty or reversed range returns lo without touching the generator, so the order of later
    // random results depends on which ranges are really open.
    if (hi <= lo)
        return lo;
    // Both ends are included and the span is counted in 64 bits: 3 to 5 takes the remainder by 3,
    // and a range wider than int32 does not overflow.
    return lo + int32_t(Sys_Rand() % (int64_t(hi) - lo + 1));
}

// True for 0 to 89 and 270 to 359. The borders are uneven: 90 counts as left and 270 as right.
bool RightHalf(int32_t degrees) {
    const int32_t q = Motion_Norm360(degrees) / 90;
    return q == 0 || q == 3;
}

bool InAir(const BattleObject* o) {
    return Bat_TestFlag(o, FLAG_AIRBORNE) != 0;
}

// Moves v toward target by (target - v) / frames, keeping both within one
// turn when wrap is set.
void Approach(int32_t* v, int32_t* target, int32_t frames, bool wrap) {
    // With frames falling by one per call the shares come out equal and the last one lands
    // exactly: from 0 to 100 over 4 frames gives 25, 50, 75, 100. The division drops remainders,
    // which the later, shorter divisions make up.
    int64_t nv = int64_t(*v) + (int64_t(*target) - *v) / std::max(frames, 1);
    int64_t nt = *target;
    if (wrap) {
        // Division rounds toward zero, so a negative remainder needs one turn less to get a floor.
        // The turns are counted from v alone and taken off both values, which keeps their
        // distance; target may still lie outside one turn, as when v is at 359 degrees on its way
        // to 361.
        int64_t turns = nv / FULL_TURN_256;
        if (nv % FULL_TURN_256 < 0)
            turns--;
        nv -= turns * FULL_TURN_256;
        nt -= turns * FULL_TURN_256;
    }
    *v = Clamp32(nv);
    *target = Clamp32(nt);
}

// The step target of a turn from current (1/256) toward wanted (degrees) by
// step (1/256, signed with dir); not past the wanted angle unless free.
int32_t TurnTarget(int32_t current, int32_t wanted, int32_t dir, int64_t step, bool free) {
    // The difference is folded to -179 to 180 degrees, with the fraction of current dropped, so
    // less than a degree of difference can already count as arrived.
    int32_t d = Motion_Norm360(wanted - current / 256);
    if (d > 180)
        d -= 360;
    if (d == 0 && !free)
        return wanted * 256;
    // Only dir decides the way round; the sign of step is ignored.
    const int64_t t = int64_t(current) + dir * std::llabs(step);
    if (free)
        return Clamp32(t);
    // The remaining way to the wanted angle along dir.
    int64_t rest = int64_t(Motion_Norm360(wanted)) * 256 - current;
    // Whole turns are added until rest points along dir. From 350 degrees to 10 with dir +1, rest
    // is 2560 - 89600 = -87040, and one turn more makes it 5120, or 20 degrees.
    if (dir > 0) {
        while (rest < 0)
            rest += FULL_TURN_256;
    } else {
        while (rest > 0)
            rest -= FULL_TURN_256;
    }
    // A step that would reach or pass the wanted angle ends on it. The result may exceed a full
    // turn (350 + 20 = 370 degrees), so that Approach walks on through zero instead of turning
    // back.
    if (std::llabs(step) >= std::llabs(rest))
        return Clamp32(int64_t(current) + rest);
    return Clamp32(t);
}

// v approaches goal by change (its magnitude).
int32_t ApproachBy(int32_t v, int32_t goal, int32_t change) {
    // Only the magnitude of change counts and the goal is never passed: 100 toward 360 by 200
    // gives 300, then 360. A change of 0 freezes v.
    const int64_t c = Abs64(change);
    if (v < goal)
        return Clamp32(std::min<int64_t>(goal, int64_t(v) + c));
    if (v > goal)
        return Clamp32(std::max<int64_t>(goal, int64_t(v) - c));
    return v;
}

// Source 3 uses no link in Dir_Compute, so its angle is just offset and spread. Turns steered by
// such an element are not stopped at the wanted angle.
bool FreeSteering(const BattleObject* o, int32_t dirChannel) {
    const DirectionElement* e = o->mot.dirs[dirChannel].element;
    return e && e->source == 3;
}

// Sets the angle target for the coming step; Motion_TickChannels then moves current toward it.
// Calling it again within a step also advances turnSpeed again.
void TurnChannel(BattleObject* o, int32_t k) {
    MotionChannel& c = o->mot.ch[k];
    MotionAngle& a = c.angle;
    bool free = false;
    // Direction channel 3 overrides the wanted angle of the vector channel for as long as it has
    // an element; the other channels keep the angle they were given.
    if (k == CH_VECTOR && o->mot.dirs[3].element) {
        a.wanted = o->mot.dirs[3].angle;
        free = FreeSteering(o, 3);
    }
    int32_t d = Motion_Norm360(a.wanted - a.current / 256);
    if (d > 180)
        d -= 360;
    // A free turn goes on even when the angle already matches, and then keeps the dir it had.
    if (d != 0 || free) {
        if (d != 0)
            a.dir = d < 0 ? -1 : 1;
        // turnSpeed is in whole degrees here and scales with the frame speed: 10 degrees at 50
        // percent gives 2560 x 50 / 100 = 1280, or 5 degrees.
        const int64_t step = MulDiv(Abs64(a.turnSpeed) * 256, o->mot.frameSpeed, 100);
        a.target = TurnTarget(a.current, a.wanted, a.dir, step, free);
    } else {
        a.target = Motion_Norm360(a.wanted) * 256;
    }
    // Changed after its use above, so the new turn speed first counts in the next step.
    a.turnSpeed = ApproachBy(a.turnSpeed, a.wantedTurn, a.turnChange);
}

// Sets the speed target one acceleration step nearer to wanted, without passing it. The direction
// comes from comparing current with wanted, so the sign of accel does not matter.
void SpeedStep(BattleObject* o, int32_t k) {
    MotionSpeed& s = o->mot.ch[k].speed;
    int64_t step = Abs64(s.accel);
    // The scale of the gravity part is in thousandths: an accel of 128 with scale 500 gives a step
    // of 64. Without a part gravity is unscaled.
    if (k == CH_GRAVITY && o->mot.gravityPart)
        step = MulDiv(step, o->mot.gravityPart->scale, 1000);
    // Bounce and knock-back lose speed at the same rate whatever the frame speed of the move.
    if (k != CH_BOUNCE && k != CH_KNOCK)
        step = MulDiv(step, o->mot.frameSpeed, 100);
    if (s.current < s.wanted)
        s.target = Clamp32(std::min<int64_t>(s.wanted, int64_t(s.current) + step));
    else
        s.target = Clamp32(std::max<int64_t>(s.wanted, int64_t(s.current) - step));
    // The acceleration itself grows after use and is held within maxAccel on both sides: the free
    // channel's defaults run 0, 128, 256 and so on up to 4096. A maxAccel of 0 brings accel to 0.
    const int64_t a = int64_t(s.accel) + s.accelChange;
    const int64_t m = Abs64(s.maxAccel);
    s.accel = Clamp32(std::clamp<int64_t>(a, -m, m));
}

// Clearing wanted and target too keeps a restarted channel from drifting toward old values. Angle,
// acceleration and the lastSpeed and lastAngle of the vector sum remain.
void EndChannel(MotionChannel& c) {
    c.active = 0;
    c.speed.current = c.speed.wanted = c.speed.target = 0;
}

// All three values are set together, so no unfinished turn is left for Approach to complete.
void SetAngle(MotionAngle& a, int32_t degrees) {
    a.wanted = Motion_Norm360(degrees);
    a.current = a.target = a.wanted * 256;
}

const WazaBlock* Block(const BattleObject* o) {
    return o->block;
}

}  // namespace

int32_t Motion_Norm360(int32_t a) {
    // The remainder keeps the sign of a: -30 stays -30 and becomes 330.
    const int32_t r = a % 360;
    return r < 0 ? r + 360 : r;
}

// Callers pass the same variables as input and output, which works because the inputs are taken by
// value. s2 and a2 are the vector added to s1 and a1.
void Motion_AddVectors(int32_t s1, int32_t a1, int32_t s2, int32_t a2, int32_t* s, int32_t* a) {
    // With one speed zero the other vector passes through exactly, free of rounding. With both
    // zero the first angle survives, so an object at rest keeps its direction.
    if (s1 == 0 || s2 == 0) {
        if (s1 == 0 && s2 != 0) {
            *s = s2;
            *a = a2;
        } else {
            *s = s1;
            *a = a1;
        }
        return;
    }
    const int64_t x = int64_t(Trig_Cos(a1)) * s1 + int64_t(Trig_Cos(a2)) * s2;
    const int64_t y = int64_t(Trig_Sin(a1)) * s1 + int64_t(Trig_Sin(a2)) * s2;
    // The angle from x and y shifted alike until both fit 32 bits.
    int64_t ax = x >> 8, ay = y >> 8;
    // Halving both sides together keeps their ratio, and so the angle, while making them fit the
    // 32-bit arguments of Trig_Angle.
    while (Abs64(ax) > INT32_MAX || Abs64(ay) > INT32_MAX) {
        ax >>= 1;
        ay >>= 1;
    }
    *a = Trig_Angle(0, 0, int32_t(ax), int32_t(ay));
    const __int128 xs = x >> 16, ys = y >> 16;
    // The sum of squares is capped at INT32_MAX for Math_Sqrt, so a summed speed ends near 46340,
    // about 181 pixels per step. The early return above has no such cap.
    const __int128 sq = xs * xs + ys * ys;
    *s = Math_Sqrt(sq > INT32_MAX ? INT32_MAX : int32_t(sq));
}

// ---------------------------------------------------------------------------
// Defaults and channel starters.

void Motion_ResetDefaults(Task* task) {
    BattleObject* o = Bat_Obj(task);
    if (!o)
        return;
    MotionState& m = o->mot;
    for (MotionChannel& c : m.ch)
        c = MotionChannel();
    // Only these two run from the start; the other channels wait for a move, a command or a
    // reaction to make them active.
    m.ch[CH_BASE].active = 1;
    m.ch[CH_GRAVITY].active = 1;
    // The first step turns by 0 and raises turnSpeed to 360, so from the second step on, at full
    // frame speed, any wanted angle is reached within one step.
    for (int32_t k : {CH_BASE, CH_FREE}) {
        MotionAngle& a = m.ch[k].angle;
        a.turnSpeed = 0;
        a.wantedTurn = 360;
        a.turnChange = 360;
    }
    SetAngle(m.ch[CH_GRAVITY].angle, 90);
    // The fields are part, current, wanted, target, accel, maxAccel, accelChange. With wanted 0
    // and accel 128, base inertia fades by half a pixel per step.
    m.ch[CH_BASE].speed = {nullptr, 0, 0, 0, 128, 128, 0};
    m.ch[CH_FREE].speed = {nullptr, 0, 0, 0, 0, 4096, 128};
    // Falling speeds up by half a pixel per step toward 64 pixels per step (16384 / 256).
    m.ch[CH_GRAVITY].speed = {nullptr, 0, 16384, 0, 128, 128, 16};
    m.totalSpeed = 0;
}

void Motion_ApplyInitial(Task*) {}

// Stops only the vector channel; inertia, gravity and reactions go on. The step destination stays
// as it was until the next Motion_AfterStep.
void Motion_End(Task* task) {
    BattleObject* o = Bat_Obj(task);
    if (!o)
        return;
    EndChannel(o->mot.ch[CH_VECTOR]);
    o->mot.ch[CH_VECTOR].lastSpeed = 0;
    o->mot.totalSpeed = 0;
}

// The push lasts for one vector sum: Motion_AfterStep adds it and ends the channel. With wanted
// equal to speed, the speed step before that sum takes nothing off.
void Motion_StartBounce(Task* task, int32_t angle, int32_t speed) {
    BattleObject* o = Bat_Obj(task);
    if (!o)
        return;
    MotionChannel& c = o->mot.ch[CH_BOUNCE];
    c.active = 1;
    SetAngle(c.angle, angle);
    c.speed.current = c.speed.wanted = c.speed.target = speed;
}

// ---------------------------------------------------------------------------
// Directions.

int32_t Dir_Compute(Task* task, int32_t channel, const DirectionElement* e, int32_t reresolve) {
    // Gives an angle of 0 to 359, or -999 when a needed object is missing. Channels 0 to 3 keep
    // the result and the resolved points; any other number, such as the -998 used by callers here,
    // computes once in a local record and leaves the channels alone.
    BattleObject* o = Bat_Obj(task);
    if (!o || !e)
        return -999;
    DirChannel tmp;
    DirChannel& dc = channel >= 0 && channel < 4 ? o->mot.dirs[channel] : tmp;
    if (&dc != &tmp)
        o->motionRefs = 1;
    // Bits 1 and 2 of e->reresolve ask for a fresh look at link 1 and link 2 on each call.
    // Otherwise the stored point is used with its old coordinates. The local record has no stored
    // point, so it must always resolve.
    const bool r1 = reresolve || (e->reresolve & 1) || &dc == &tmp;
    const bool r2 = reresolve || (e->reresolve & 2) || &dc == &tmp;
    int32_t angle = 0;
    if (e->source == 1) {
        if (r1 && !Link_Resolve(task, &e->link1, &dc.p1))
            dc.p1.object = TaskRef();
        if (r2 && !Link_Resolve(task, &e->link2, &dc.p2))
            dc.p2.object = TaskRef();
        // A stored point fails too once its object is gone, even if its link was not looked up
        // again.
        if (!Bat_Obj(TASK_Resolve(dc.p1.object)) || !Bat_Obj(TASK_Resolve(dc.p2.object)))
            angle = -999;
        else
            angle = Trig_Angle(dc.p1.x, dc.p1.y, dc.p2.x, dc.p2.y);
    } else if (e->source == 2) {
        // Source 2 reads an angle from the motion of the object that link 1 names.
        if (r1 && !Link_Resolve(task, &e->link1, &dc.p1))
            dc.p1.object = TaskRef();
        Task* t = TASK_Resolve(dc.p1.object);
        const BattleObject* to = Bat_Obj(t);
        if (!to) {
            angle = -999;
        } else {
            const MotionState& tm = to->mot;
            switch (e->value) {
                case 0:
                    angle = tm.direction;
                    break;
                case 1: {
                    // The channel number comes from data and is used as an index, so it is held to
                    // the existing channels.
                    const int32_t k = std::clamp<int32_t>(e->channel, 0, MOTION_CHANNELS - 1);
                    const MotionAngle& a = tm.ch[k].angle;
                    // Wanted angles are whole degrees already; target and current are in 1/256
                    // degree and need the division.
                    angle = e->which == 1 ? a.wanted : (e->which == 2 ? a.target : a.current) / 256;
                    break;
                }
                case 2:
                    angle = e->which == 1
                                ? tm.facing.wanted
                                : (e->which == 2 ? tm.facing.target : tm.facing.current) / 256;
                    break;
                case 3:
                case 4: {
                    // Values 3 and 4 select entries 0 and 1 of the other object's block
                    // directions. That element is then computed with task as the asking object, so
                    // its links start from task and not from the other object.
                    const int32_t n = to->block ? to->block->dir[e->value - 3] : -1;
                    // An element that leads straight back to itself gives 0 here instead of
                    // recursing without end.
                    if (n < 0 || !to->move || n >= to->move->dirCount || !to->move->dirs ||
                        &to->move->dirs[n] == e)
                        angle = 0;
                    else
                        angle = Dir_Compute(task, -998, &to->move->dirs[n], 1);
                    break;
                }
                default:
                    angle = 0;
                    break;
            }
        }
    }
    // On failure the element is still stored, so Dir_UpdateChannels tries again on its next call.
    // The channel keeps its former angle, and no random number is drawn.
    if (angle == -999) {
        if (&dc != &tmp)
            dc.element = e;
        return -999;
    }
    angle = Motion_Norm360(angle);
    // Snaps to level right or left before the offset is added, so offset and spread still apply to
    // the snapped angle.
    if (e->flags & 2)
        angle = RightHalf(angle) ? 0 : 180;
    // Offsets and spread are data: kept in 64 bits and reduced to a turn.
    int64_t off = e->offset;
    // Flag 4 mirrors the offset by o's own movement, flag 1 below by the computed angle. With both
    // set and both on the right, the two changes of sign cancel.
    if ((e->flags & 4) && RightHalf(o->mot.direction))
        off = -off;
    int64_t a64 = angle;
    // Subtracting on the right half makes offsets symmetric: an offset of 30 turns 0 into 330 and
    // 180 into 210.
    if ((e->flags & 1) && RightHalf(angle))
        a64 -= off;
    else
        a64 += off;
    const int64_t spread = e->spread;
    // One number is drawn even when spread is 0, so each successful call advances the generator.
    // With spread 10, a remainder of 0 adds 10 and one of 20 takes 10 off.
    const int32_t draw = Sys_Rand();
    a64 += spread - draw % (2 * spread + 1);
    angle = int32_t(((a64 % 360) + 360) % 360);
    if (&dc != &tmp) {
        dc.element = e;
        dc.angle = angle;
    }
    return angle;
}

// The unnamed third parameter only selects this overload, which takes an index into the move's
// directions. A failure returns 0 here, which callers cannot tell from a real angle of 0.
int32_t Dir_Compute(Task* task, int32_t index, int32_t) {
    const BattleObject* o = Bat_Obj(task);
    if (!o || !o->move || index < 0 || index >= o->move->dirCount || !o->move->dirs)
        return 0;
    const int32_t a = Dir_Compute(task, -998, &o->move->dirs[index], 1);
    return a == -999 ? 0 : a;
}

void Dir_Select(Task* task, int32_t k, int32_t n) {
    BattleObject* o = Bat_Obj(task);
    if (!o || k < 0 || k >= 4 || n == WAZA_KEEP)
        return;
    DirChannel& dc = o->mot.dirs[k];
    // A number outside the move's list clears the channel, and without an element the steering in
    // TurnChannel and Motion_AfterStep stops.
    if (!o->move || n < 0 || n >= o->move->dirCount || !o->move->dirs) {
        dc = DirChannel();
        return;
    }
    const int32_t a = Dir_Compute(task, k, &o->move->dirs[n], 1);
    if (a == -999)
        return;
    // Channels 0 and 1 act at once by jumping the facing or the vector angle. Channels 2 and 3
    // only store their angle, which steers the following steps.
    if (k == 0) {
        o->mot.facing.wanted = a;
        o->mot.facing.current = o->mot.facing.target = a * 256;
    } else if (k == 1) {
        SetAngle(o->mot.ch[CH_VECTOR].angle, a);
    }
}

void Dir_UpdateChannels(Task* task) {
    BattleObject* o = Bat_Obj(task);
    if (!o)
        return;
    // Passing 0 for reresolve leaves it to each element whether its links are followed again. If
    // an object is lost, the last good angle goes on steering.
    for (int32_t k = 2; k < 4; k++) {
        DirChannel& dc = o->mot.dirs[k];
        if (!dc.element) {
            dc.p1 = dc.p2 = TargetPoint();
            continue;
        }
        Dir_Compute(task, k, dc.element, 0);
    }
}

void Dir_UpdateAll(Task* task) {
    Dir_UpdateChannels(task);
}

// ---------------------------------------------------------------------------
// Selections.

void Motion_Select(Task* task, int32_t n) {
    // Loads the numbered motion element into the vector, facing and gravity states. Fields marked
    // as keep leave the running value, so one block can continue the movement of the one before
    // it.
    BattleObject* o = Bat_Obj(task);
    if (!o || n == WAZA_KEEP)
        return;
    MotionState& m = o->mot;
    if (!o->move || n < 0 || n >= o->move->motionCount || !o->move->motions) {
        Motion_End(task);
        m.element = nullptr;
        m.facing.part = nullptr;
        return;
    }
    const MotionElement* e = &o->move->motions[n];
    m.element = e;
    MotionChannel& v = m.ch[CH_VECTOR];
    v.active = 1;
    if (e->vector.on) {
        v.angle.part = &e->vector;
        v.angle.dir = 1;
        v.angle.turnSpeed = e->vector.turnSpeed;
        v.angle.wantedTurn = e->vector.wantedTurn;
        v.angle.turnChange =
            Signed(Abs64(e->vector.turnChange), e->vector.wantedTurn >= e->vector.turnSpeed);
    }
    const MotionSpeedPart& sp = e->speed;
    v.speed.part = &e->speed;
    // The target is set along with current; otherwise Approach would pull the new speed back
    // toward the old step target.
    if (sp.speedMin != WAZA_KEEP) {
        v.speed.current = RandomRange(sp.speedMin, sp.speedMax);
        v.speed.target = v.speed.current;
    }
    if (sp.wantedMin != WAZA_KEEP && sp.wantedMax != WAZA_KEEP)
        v.speed.wanted = RandomRange(sp.wantedMin, sp.wantedMax);
    if (sp.accelOn) {
        v.speed.accel = sp.accel;
        v.speed.maxAccel = sp.maxAccel;
        // The change gets the sign that leads from accel to maxAccel, whatever sign the data has:
        // accel 40, maxAccel 100 and change -5 give +5.
        v.speed.accelChange = Signed(Abs64(sp.accelChange), sp.maxAccel >= sp.accel);
    }
    const MotionFacingPart& fp = e->facing;
    if (fp.on) {
        FacingState& f = m.facing;
        f.part = &e->facing;
        // The facing keeps turn speeds in 1/256 degree, unlike the whole degrees of MotionAngle,
        // hence the factor 256. turnChange is taken over unscaled.
        if (fp.turnSpeed != -998)
            f.turnSpeed = Clamp32(int64_t(fp.turnSpeed) * 256);
        if (fp.wantedTurn != -998)
            f.wantedTurn = Clamp32(int64_t(fp.wantedTurn) * 256);
        if (fp.turnChange != WAZA_KEEP)
            f.turnChange = Signed(Abs64(fp.turnChange), f.wantedTurn >= f.turnSpeed);
        // Mode 2 takes its direction from the movement in Motion_AfterStep, so the previous one is
        // kept until the object moves.
        if (fp.turnMode != 2)
            f.dir = 1;
        // Ends any slowed turning left by Motion_SetFollowRate.
        f.rotPercent = 100;
    }
    const MotionGravityPart& g = e->gravity;
    m.gravityPart = &e->gravity;
    MotionSpeed& gs = m.ch[CH_GRAVITY].speed;
    // Mode 0 sets the falling speed, 1 adds to it, 2 takes a percentage, and other modes keep it.
    switch (g.speedMode) {
        case 0:
            gs.current = g.speed;
            break;
        case 1:
            gs.current = Clamp32(int64_t(gs.current) + g.speed);
            break;
        case 2:
            gs.current = Clamp32(int64_t(gs.current) * g.speed / 100);
            break;
        default:
            break;
    }
    gs.target = gs.current;
    // The numbering differs from speedMode: here 1 is a percentage, 2 adds and 3 sets.
    switch (g.accelMode) {
        case 1:
            gs.accel = Clamp32(int64_t(gs.accel) * g.accel / 100);
            break;
        case 2:
            gs.accel = Clamp32(int64_t(gs.accel) + g.accel);
            break;
        case 3:
            gs.accel = g.accel;
            break;
        default:
            break;
    }
    gs.accel = std::min(gs.accel, g.accelMax);
    // With maxAccel equal to a positive accel, the change of 16 is clamped away in SpeedStep, so
    // gravity keeps a steady acceleration.
    gs.maxAccel = gs.accel;
    gs.accelChange = 16;
    // Elements 5 and 6 always run at full rate. For the others the block's random rate and the
    // element's percentage multiply: 80 and 150 give 120.
    if (n == 5 || n == 6) {
        m.frameSpeed = 100;
    } else {
        const int32_t lo = o->block ? o->block->rateFrom : 100;
        const int32_t hi = o->block ? o->block->rateTo : 100;
        m.frameSpeed = Clamp32(int64_t(RandomRange(lo, hi)) * e->frameSpeed / 100);
    }
}

void Inertia_Select(Task* task, int32_t n) {
    BattleObject* o = Bat_Obj(task);
    if (!o || n == WAZA_KEEP)
        return;
    if (!o->move || n < 0 || n >= o->move->inertiaCount || !o->move->inertias) {
        o->mot.inertia = nullptr;
        return;
    }
    const InertiaElement* e = &o->move->inertias[n];
    // The element is kept because Inertia_Apply reads its rules later; the settings below act on
    // the base channel at once.
    o->mot.inertia = e;
    // A limit of -998 leaves the base speed entirely alone, while WAZA_KEEP skips only the limit
    // and still reads the wanted speed and acceleration.
    if (e->limit == -998)
        return;
    MotionSpeed& s = o->mot.ch[CH_BASE].speed;
    if (e->limit != WAZA_KEEP) {
        // The limit can only lower the speed, and the target must follow or Approach would raise
        // it again.
        s.current = std::min(s.current, e->limit);
        s.target = std::min(s.target, e->limit);
    }
    if (e->wantedSpeed != WAZA_KEEP)
        s.wanted = e->wantedSpeed;
    if (e->accel != WAZA_KEEP) {
        s.accel = s.maxAccel = e->accel;
        s.accelChange = 0;
    }
}

void Inertia_Apply(Task* task, int32_t flags) {
    BattleObject* o = Bat_Obj(task);
    if (!o || !o->mot.inertia)
        return;
    MotionState& m = o->mot;
    // Any bit in the low byte of flags selects rule 1, otherwise rule 0 applies.
    const InertiaRule& r = m.inertia->rules[(flags & 0xff) ? 1 : 0];
    if (r.speedMode == -1)
        return;
    MotionChannel& base = m.ch[CH_BASE];
    int32_t s = base.speed.target;
    // With no base speed the facing supplies the angle. It matters when the other channels are at
    // rest too and mode 3 then sets a speed.
    int32_t a = s != 0 ? base.angle.current / 256 : m.facing.current / 256;
    // Vector, free movement and reaction are merged into the base inertia and ended, so their
    // motion carries on without being counted twice in the next vector sum.
    for (int32_t k : {CH_VECTOR, CH_FREE, CH_REACTION}) {
        MotionChannel& c = m.ch[k];
        if (!c.active)
            continue;
        Motion_AddVectors(s, a, c.speed.target, c.angle.current / 256, &s, &a);
        EndChannel(c);
    }
    // Mode 1 takes a percentage of the merged speed, 2 caps it and 3 replaces it. In modes 2 and 3
    // the rule is in whole pixels: 3 becomes 768.
    switch (r.speedMode) {
        case 1:
            s = Clamp32(int64_t(r.speed) * s / 100);
            break;
        case 2:
            s = Clamp32(std::min<int64_t>(s, int64_t(r.speed) * 256));
            break;
        case 3:
            s = Clamp32(int64_t(r.speed) * 256);
            break;
        default:
            break;
    }
    if (r.takeDirection == 1) {
        // If the direction cannot be computed, the angle of the merged motion stays.
        const int32_t d = Dir_Compute(task, -998, &r.dir, 1);
        if (d != -999)
            a = d;
    }
    SetAngle(base.angle, a);
    // Wanted equals the new speed, so the inertia does not fade until something sets another
    // wanted speed, as Inertia_Select can.
    base.speed.current = base.speed.wanted = base.speed.target = s;
    TurnChannel(o, CH_BASE);
    SpeedStep(o, CH_BASE);
    MotionSpeed& g = m.ch[CH_GRAVITY].speed;
    if (InAir(o)) {
        switch (r.gravityMode) {
            case 1:
                g.accel = Clamp32(int64_t(r.gravity) * g.accel / 100);
                break;
            case 2:
                g.accel = std::min(g.accel, r.gravity);
                break;
            case 3:
                g.accel = r.gravity;
                break;
            default:
                break;
        }
        // In the air a rule can weaken gravity but not push its acceleration above the default of
        // 128.
        g.accel = std::min(g.accel, 128);
        g.maxAccel = g.accel;
    } else {
        g.accel = 128;
    }
}

// ---------------------------------------------------------------------------
// A launched object's start: the launcher sets the vector's angle and speed
// and the facing once the object's first block is entered.

void Motion_SetLaunchVector(Task* task, int32_t degrees) {
    if (BattleObject* o = Bat_Obj(task))
        SetAngle(o->mot.ch[CH_VECTOR].angle, degrees);
}

void Motion_SetLaunchFacing(Task* task, int32_t degrees) {
    BattleObject* o = Bat_Obj(task);
    if (!o)
        return;
    FacingState& f = o->mot.facing;
    f.wanted = Motion_Norm360(degrees);
    f.current = f.target = f.wanted * 256;
}

// Slows the turning of the facing for a while: lower 60 and change 10 take rotPercent from 100 to
// 40, and Motion_AfterStep brings it back by 10 per step. Repeated calls add up.
void Motion_SetFollowRate(Task* task, int32_t lower, int32_t change) {
    BattleObject* o = Bat_Obj(task);
    if (!o)
        return;
    FacingState& f = o->mot.facing;
    f.rotPercent = Clamp32(int64_t(f.rotPercent) - lower);
    f.rotChange = change;
}

void Motion_SetLaunchSpeed(Task* task, int32_t speed) {
    BattleObject* o = Bat_Obj(task);
    if (!o)
        return;
    MotionSpeed& s = o->mot.ch[CH_VECTOR].speed;
    // Wanted is left alone, so the object speeds up or slows down from here toward the wanted
    // speed of its motion element.
    s.current = s.target = speed;
}

void Motion_TakeOverInertia(Task* task, int32_t flags) {
    Inertia_Apply(task, flags);
}

// ---------------------------------------------------------------------------
// Per frame and after a step.

void Motion_TickChannels(Task* task, int32_t freeOnly) {
    BattleObject* o = Bat_Obj(task);
    if (!o)
        return;
    MotionState& m = o->mot;
    // The frames left until the step divide the remaining way; the floor of 1 makes a late call
    // land on the target.
    const int32_t frames = std::max(o->framesToStep, 1);
    for (int32_t k = freeOnly ? CH_FREE : 0; k < (freeOnly ? CH_FREE + 1 : MOTION_CHANNELS); k++) {
        MotionChannel& c = m.ch[k];
        if (!c.active)
            continue;
        int32_t vx = 0, vy = 0;
        const bool freeVel = k == CH_FREE && Cmd_FreeMoveVelocity(task, &vx, &vy);
        // A commanded velocity sets the angle directly, with no turning. When it is zero the angle
        // keeps moving toward its step target, so the last direction is not lost.
        if (freeVel && (vx != 0 || vy != 0)) {
            SetAngle(c.angle, Trig_Angle(0, 0, vx, vy));
        } else {
            Approach(&c.angle.current, &c.angle.target, frames, true);
        }
        if (freeVel) {
            const int64_t sq = int64_t(vx) * vx + int64_t(vy) * vy;
            // Velocity is in whole pixels, speed in 1/256: (3, 4) gives 25, then 5, then 1280.
            c.speed.current = sq == 0 ? 0 : Clamp32(int64_t(Math_Sqrt(Clamp32(sq))) * 256);
        } else if (k == CH_GRAVITY && !InAir(o)) {
            // On the ground the channel stays active at speed 0, so a later fall starts from rest
            // and not from an old falling speed.
            c.speed.current = 0;
        } else {
            Approach(&c.speed.current, &c.speed.target, frames, false);
        }
    }
    if (freeOnly)
        return;
    Approach(&m.facing.current, &m.facing.target, frames, true);
    // A staged actor moves and faces as its movement pattern says.
    const bool staged = task->category == TASK_MEKA && GameMode == GM_BATTLE_READY;
    if (staged)
        Meka_AlgApplySpeed(task);
    if (SpriteObject* so = SprObj_Get(TASK_MainSprite(task))) {
        int32_t shown = m.facing.current / 256;
        const DirectionElement* steer = m.dirs[2].element;
        // A facing steered by source 3 shows its own angle even in the staged phase.
        if (staged && !(steer && steer->source == 3)) {
            const int32_t forced = Meka_ForcedFacing(task);
            if (forced != FACING_NONE)
                shown = forced;
            else if (m.direction != 90 && m.direction != 270)
                shown = m.direction;
        }
        // Only the sprite gets the replaced angle; o->facing below keeps the object's real facing.
        // Straight up or down movement is not shown as a facing.
        so->angle = int16_t(shown);
    }
    o->facing = m.facing.current / 256;
    o->facing256 = m.facing.current;
}

void Motion_Tick(Task* task) {
    Motion_TickChannels(task, 0);
}

int32_t Motion_TotalSpeed(Task* task) {
    const BattleObject* o = Bat_Obj(task);
    return o ? o->mot.totalSpeed : 0;
}

void Motion_AfterStep(Task* task) {
    // Runs when an animation step is done: it sets the targets that Motion_TickChannels approaches
    // until the next step, then sums the current speeds into one vector and the destination.
    BattleObject* o = Bat_Obj(task);
    if (!o)
        return;
    MotionState& m = o->mot;
    // 1, 2: turn and speed step of each active channel.
    for (int32_t k = 0; k < MOTION_CHANNELS; k++) {
        if (!m.ch[k].active)
            continue;
        TurnChannel(o, k);
        SpeedStep(o, k);
    }
    // 3: the facing.
    FacingState& f = m.facing;
    bool free = false;
    if (m.dirs[2].element) {
        f.wanted = m.dirs[2].angle;
        free = FreeSteering(o, 2);
    }
    // The launch rotation is added to a local value and not stored in f.wanted, where it would add
    // up step after step.
    const int32_t wanted = Motion_Norm360(f.wanted + m.launchRotation);
    int32_t d = Motion_Norm360(wanted - f.current / 256);
    if (d > 180)
        d -= 360;
    // Mode 0 turns the positive way even when that is longer: 10 degrees back becomes 350 forward.
    // Mode 1, also used without a facing part, takes the shorter way. Other modes follow the
    // movement, and keep their direction at rest.
    const int32_t mode = f.part ? f.part->turnMode : 1;
    if (mode == 0)
        f.dir = 1;
    else if (mode == 1)
        f.dir = d < 0 ? -1 : (d > 0 ? 1 : f.dir);
    else if (m.totalSpeed != 0)
        f.dir = RightHalf(m.direction) ? -1 : 1;
    // The turn speed is cut to whole degrees before scaling: 300 counts as 256, which at 50
    // percent gives 128, half a degree.
    const int64_t step = MulDiv(Abs64(f.turnSpeed / 256) * 256, f.rotPercent, 100);
    if (d == 0 && !free)
        f.target = wanted * 256;
    else
        f.target = TurnTarget(f.current, wanted, f.dir, step, free);
    f.turnSpeed = ApproachBy(f.turnSpeed, f.wantedTurn, f.turnChange);
    f.rotPercent = ApproachBy(f.rotPercent, 100, f.rotChange);
    // 4: the vector sum.
    const bool scripted = task->category == TASK_MEKA && GameMode == GM_BATTLE_READY;
    // A staged actor skips the sum, so its totalSpeed and direction stay as already set, and the
    // destination below is worked out from them.
    if (!scripted) {
        // Channel k's speed (scaled by percent) and angle of this step, kept
        // for the next conditions, added to the sum (s, a).
        auto add = [&](int32_t k, int64_t percent, int32_t* s, int32_t* a) {
            MotionChannel& c = m.ch[k];
            c.lastSpeed = Clamp32(int64_t(c.speed.current) * percent / 100);
            c.lastAngle = c.angle.current / 256;
            Motion_AddVectors(*s, *a, c.lastSpeed, c.lastAngle, s, a);
        };
        MotionChannel& base = m.ch[CH_BASE];
        base.lastSpeed = base.speed.current;
        base.lastAngle = base.angle.current / 256;
        // The base channel starts the sum without a check of its active flag, so with all others
        // at rest the direction is that of the inertia.
        int32_t s = base.lastSpeed, a = base.lastAngle;
        for (int32_t k : {CH_FREE, CH_VECTOR}) {
            if (m.ch[k].active)
                add(k, 100, &s, &a);
        }
        if (m.ch[CH_GRAVITY].active && InAir(o))
            add(CH_GRAVITY, 100, &s, &a);
        const WazaBlock* b = Block(o);
        if (m.ch[CH_REACTION].active) {
            add(CH_REACTION, b ? b->recoilPercent : 100, &s, &a);
            // A reaction that has run down to speed 0 is ended here. In the air with no bounce
            // left it may hand over new gravity values, which count from the next step because
            // gravity is already in this sum.
            if (m.ch[CH_REACTION].speed.current == 0) {
                EndChannel(m.ch[CH_REACTION]);
                int32_t accel = 0, max = 0, change = 0;
                if (InAir(o) && o->hb.bounce == 0 &&
                    Reaction_EndGravity(task, &accel, &max, &change)) {
                    MotionSpeed& g = m.ch[CH_GRAVITY].speed;
                    g.accel = accel;
                    g.maxAccel = max;
                    g.accelChange = change;
                }
            }
        }
        if (m.ch[CH_KNOCK].active) {
            add(CH_KNOCK, 100, &s, &a);
            if (m.ch[CH_KNOCK].speed.current == 0)
                EndChannel(m.ch[CH_KNOCK]);
        }
        // The frame speed scales everything summed so far; the bounce is added afterward and keeps
        // its full strength.
        s = Clamp32(int64_t(s) * m.frameSpeed / 100);
        if (m.ch[CH_BOUNCE].active) {
            add(CH_BOUNCE, b ? b->pushPercent : 100, &s, &a);
            // Ending it right after the sum is what limits a bounce to one step.
            EndChannel(m.ch[CH_BOUNCE]);
        }
        m.totalSpeed = s;
        m.direction = Motion_Norm360(a);
    }
    o->moveAngle = m.direction;
    // 5: the step destination.
    const TaskPosition* p = task->position;
    if (!p)
        return;
    // The product is taken in 64 bits and shifted to 16.16: a speed of 256 at angle 0 moves the
    // destination one pixel, 65536. The task's position itself is not changed here.
    m.destX = Clamp32(int64_t(p->x16) + ((int64_t(Trig_Cos(m.direction)) * m.totalSpeed) >> 8));
    m.destY = Clamp32(int64_t(p->y16) + ((int64_t(Trig_Sin(m.direction)) * m.totalSpeed) >> 8));
}

// ---------------------------------------------------------------------------
// One channel's turn and speed step between steps (after-step steps 2 and
// 1), for the hit reactions that restart a channel.

void Motion_ChannelTurn(Task* task, int32_t ch) {
    BattleObject* o = Bat_Obj(task);
    if (o && ch >= 0 && ch < MOTION_CHANNELS)
        TurnChannel(o, ch);
}

// Each call also moves accel on by accelChange, so an extra call between steps speeds up that
// change. Channel numbers out of range are ignored.
void Motion_ChannelSpeedStep(Task* task, int32_t ch) {
    BattleObject* o = Bat_Obj(task);
    if (o && ch >= 0 && ch < MOTION_CHANNELS)
        SpeedStep(o, ch);
}
