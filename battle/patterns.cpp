/*
 * Plays a list of scripted steps for each actor slot, so that actors walk, wait, turn and perform
 * moves in a set order. The script calls fill free entries of the slot's MekaAlgArea, and
 * SCR_Meka_AlgStart sets off the lists that are waiting. A start handler prepares its step; for
 * the kinds that take time, Meka_AlgCheck later marks the step ALG_FINISHED and Meka_AlgInput
 * moves on to the entry after it. Handlers leave speed and angle in the area, where
 * Meka_AlgApplySpeed picks them up for the actor's motion. BatScript.runningPatterns counts the
 * lists under way, raised at the start and lowered in Meka_AlgDrop.
 */
#include "battle/patterns.h"

#include <cstdint>
#include <cstring>

#include "battle/meka.h"
#include "battle/object.h"
#include "battle/scenario.h"
#include "battle/world.h"
#include "engine/database.h"
#include "engine/mapstate.h"
#include "engine/sprobj.h"
#include "platform/io/debug.h"
#include "platform/io/gamestate.h"

namespace {

// The product is formed in 64 bits and clamped, so a huge script value stops at the int32_t limit
// instead of overflowing; 3 gives 768.
int32_t Times256(int32_t v) {
    const int64_t r = int64_t(v) * 256;
    return r > INT32_MAX ? INT32_MAX : r < INT32_MIN ? INT32_MIN : int32_t(r);
}

bool InSlotRange(int32_t slot) {
    return slot >= 0 && slot < MEKA_SLOTS;
}

MekaAlgArea* Area(int32_t slot) {
    return InSlotRange(slot) ? &MekaSlots[slot].alg : nullptr;
}

// The number of steps of a move (0 when the set or move does not exist).
int32_t MoveSteps(int32_t set, int32_t move) {
    if (set < 0 || set >= DbRoot.grpCount || !DbRoot.bodies)
        return 0;
    const GrpBody& b = DbRoot.bodies[set];
    if (move < 0 || move >= b.moveCount || !b.moves)
        return 0;
    return b.moves[move].stepCount;
}

// The actor's command slot set and its move started for it.
void SetState(Task* t, int32_t cmdSlot) {
    const MekaSlot* s = Meka_SlotOf(t);
    // An actor already in this command slot is left alone, so two walks in a row do not restart
    // the walking move.
    if (s && s->cmdSlot != cmdSlot)
        Meka_SetState(t, -999, cmdSlot, 0);
}

// Puts the actor at x, its height kept, with no step movement left.
void PutAtX(Task* t, int32_t x) {
    BattleObject* o = Bat_Obj(t);
    if (!o || !t->position)
        return;
    TASK_SetPosition(t, x, t->position->now.y);
    // Copied after TASK_SetPosition, so that the destination is the new place and not the one the
    // actor just left.
    o->mot.destX = t->position->x16;
    o->mot.destY = t->position->y16;
    // Stopped at once: the next step must not carry the walk's speed.
    o->mot.totalSpeed = 0;
}

// A step frame of the actor: counts a countdown parameter; done when it was
// already negative.
int CountDown(Task* t, int32_t* count) {
    const BattleObject* o = Bat_Obj(t);
    if (!o || !o->stepMark)
        return 0;
    // The test comes before the decrement, so a count of n is done on marked call n + 2: 1 goes to
    // 0, then to -1, and the third call returns 1. A negative count is done on the first marked
    // call.
    if (*count < 0)
        return 1;
    (*count)--;
    return 0;
}

// A new step for the actor named by a script id: the free step marked set
// with kind, or null (an id outside the slots, the list full).
MekaAlgSlot* AddStep(int32_t id, int32_t kind) {
    const int32_t slot = SCR_MekaId(id);
    if (!InSlotRange(slot))
        return nullptr;
    const int32_t n = SCR_Meka_GetAlgNo(slot);
    if (n < 0)
        return nullptr;
    // The whole entry is reset, so parameters a caller does not set start at zero.
    MekaAlgSlot* p = &MekaSlots[slot].alg.slots[n];
    *p = MekaAlgSlot{};
    p->state = ALG_SET;
    p->kind = kind;
    return p;
}

void AddMove(int32_t id, int32_t kind, int32_t x, int32_t speed) {
    MekaAlgSlot* p = AddStep(id, kind);
    if (!p)
        return;
    p->param[0] = x;
    p->param[2] = Times256(speed);
    const Task* t = Meka_SlotTask(SCR_MekaId(id));
    // The x at the time the step is added, not when it starts; Meka_Alg_MoveChk uses it to tell
    // from which side the goal is approached. Without a positioned task it equals the goal.
    p->param[3] = t && t->position ? t->position->now.x : x;
}

int StartMove(int32_t slot, MekaAlgSlot* p, int32_t cmdSlot) {
    MekaAlgArea* a = Area(slot);
    if (!a)
        return 0;
    Task* t = Meka_SlotTask(slot);
    a->drive = 1;
    a->speed = a->speedTarget = p->param[2];
    const int32_t x = t && t->position ? t->position->now.x : 0;
    // 0 degrees moves towards larger x, 180 towards smaller; an actor already at the goal gets
    // 180.
    a->angle = x < p->param[0] ? 0 : 180;
    if (t) {
        SetState(t, cmdSlot);
        // The walk leaves with the new move's first step.
        if (BattleObject* o = Bat_Obj(t)) {
            o->mot.totalSpeed = a->speed;
            o->mot.direction = a->angle;
        }
    }
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// The script's steps.

int32_t SCR_Meka_GetAlgNo(int32_t slot) {
    const MekaAlgArea* a = Area(slot);
    if (!a)
        return -1;
    // Finished steps keep their entry until the whole list is cleared, so entries fill in order
    // and a step added to a running list lands behind the others.
    for (int32_t n = 0; n < ALG_SLOTS; n++) {
        if (a->slots[n].state == ALG_FREE)
            return n;
    }
    Sys_ErrorBox("SCR_Meka_GetAlgNo関数のエラー：最大範囲を超えて移動情報を設定しようとしました。");
    return -1;
}

void SCR_Meka_AlgWait(int32_t id, int32_t frames) {
    if (MekaAlgSlot* p = AddStep(id, ALG_WAIT))
        p->param[2] = frames;
}

void SCR_Meka_AlgLand(int32_t id) {
    AddStep(id, ALG_LAND);
}

void SCR_Meka_AlgWalk(int32_t id, int32_t x, int32_t speed) {
    AddMove(id, ALG_WALK, x, speed);
}

void SCR_Meka_AlgDash(int32_t id, int32_t x, int32_t speed) {
    AddMove(id, ALG_DASH, x, speed);
}

void SCR_Meka_AlgTurn(int32_t id, int32_t direction, int32_t frames) {
    if (MekaAlgSlot* p = AddStep(id, ALG_TURN)) {
        // Here param[2] is the direction and the countdown sits in param[3], unlike the wait step,
        // which counts in param[2].
        p->param[2] = direction;
        p->param[3] = frames;
    }
}

void SCR_Meka_AlgAnime(int32_t id, int32_t set, int32_t move, int32_t step, int32_t repeats) {
    if (MekaAlgSlot* p = AddStep(id, ALG_ANIME)) {
        p->param[2] = set;
        p->param[3] = move;
        p->param[4] = step;
        // Zero means no count, and Meka_Alg_AnimeChk then ends the step by another rule. Otherwise
        // the check lowers the value on step frames and finishes at 0, so repeats 3 is stored as 4
        // and ends on the fourth.
        p->param[5] = repeats < 1 ? 0 : repeats + 1;
        p->param[6] = 0;
    }
}

void SCR_Meka_AlgShow(int32_t id, int32_t visible) {
    if (MekaAlgSlot* p = AddStep(id, ALG_SHOW))
        p->param[2] = visible;
}

void SCR_Meka_AlgSpeed(int32_t id, int32_t from, int32_t to, int32_t frames) {
    if (MekaAlgSlot* p = AddStep(id, ALG_SPEED)) {
        p->param[2] = Times256(from);
        p->param[3] = Times256(to);
        p->param[4] = frames;
    }
}

void SCR_Meka_AlgAngle(int32_t id, int32_t degrees) {
    if (MekaAlgSlot* p = AddStep(id, ALG_ANGLE))
        p->param[2] = degrees;
}

void SCR_Meka_AlgStart() {
    for (int32_t i = 0; i < MEKA_SLOTS; i++) {
        const MekaSlot& s = MekaSlots[i];
        if (!s.inUse || s.alg.slots[0].state != ALG_SET || s.alg.current != ALG_NONE)
            continue;
        // Raised before the select, because a list made only of immediate steps ends inside that
        // call and Meka_AlgDrop lowers the count there. Raised afterwards, it would stay one too
        // high.
        BatScript.runningPatterns++;
        Meka_AlgSelect(i, 0);
    }
}

// ---------------------------------------------------------------------------
// Running a list.

int Meka_AlgSelect(int32_t slot, int32_t n) {
    using Start = int (*)(int32_t, MekaAlgSlot*);
    // Indexed by step kind, so the order must match the ALG_ values.
    static constexpr Start kStart[] = {Meka_Alg_Wait, Meka_Alg_Land,  Meka_Alg_Walk,
                                       Meka_Alg_Dash, Meka_Alg_Turn,  Meka_Alg_Anime,
                                       Meka_Alg_Show, Meka_Alg_Speed, Meka_Alg_Angle};
    MekaAlgArea* a = Area(slot);
    if (!a || n < 0 || n >= ALG_SLOTS || a->slots[n].state == ALG_FREE)
        return 0;
    a->current = n;
    MekaAlgSlot* p = &a->slots[n];
    // A handler returning 1 leads to a recursive select of the next entry. With show, speed, walk,
    // the call for entry 0 runs all three starts and leaves current at 2. The result is 1 even if
    // the list ended on the way.
    const bool immediate = p->kind >= 0 && p->kind <= ALG_ANGLE && kStart[p->kind](slot, p);
    // A start may have ended the list (the actor gone); the next step
    // follows only while this one is still the current one.
    if (immediate && a->current == n && !Meka_AlgSelect(slot, n + 1))
        Meka_AlgEnd(slot);
    return 1;
}

void Meka_AlgDrop(int32_t slot) {
    MekaAlgArea* a = Area(slot);
    if (!a)
        return;
    // Must run before the entries are cleared, since it reads the current step's state. With
    // current at ALG_NONE the count is left alone, so dropping a list twice lowers it once.
    if (a->current >= 0 && a->current < ALG_SLOTS && a->slots[a->current].state != ALG_FREE &&
        BatScript.runningPatterns > 0)
        BatScript.runningPatterns--;
    a->current = ALG_NONE;
    std::memset(a->slots, 0, sizeof a->slots);
}

void Meka_AlgEnd(int32_t slot) {
    MekaAlgArea* a = Area(slot);
    if (!a)
        return;
    // Remembered first, because Meka_AlgDrop resets current.
    const bool running = a->current != ALG_NONE;
    Meka_AlgDrop(slot);
    Task* t = Meka_SlotTask(slot);
    const MekaSlot& s = MekaSlots[slot];
    if (running && t && (s.cmdSlot == 1 || s.cmdSlot == 2)) {
        Meka_Stand(t, 0);
        // Meka_AlgApplySpeed does not look at current, so a speed left here would still reach the
        // motion after the list is gone.
        a->speed = 0;
        if (BattleObject* o = Bat_Obj(t))
            o->mot.totalSpeed = 0;
    }
}

void Meka_AlgClear(int32_t id) {
    Meka_AlgEnd(SCR_MekaId(id));
}

void Meka_AlgCheck(Task* task) {
    using Check = int (*)(int32_t, MekaAlgSlot*);
    // Also indexed by kind, but only up to ALG_ANIME: the later kinds pass on inside
    // Meka_AlgSelect and have nothing to check. Walk and dash share one check.
    static constexpr Check kCheck[] = {Meka_Alg_WaitChk, Meka_Alg_LandChk, Meka_Alg_MoveChk,
                                       Meka_Alg_MoveChk, Meka_Alg_TurnChk, Meka_Alg_AnimeChk};
    const BattleObject* o = Bat_Obj(task);
    if (!o || !Meka_SlotOf(task))
        return;
    MekaAlgArea& a = o->slot->alg;
    if (a.current < 0 || a.current >= ALG_SLOTS)
        return;
    MekaAlgSlot* p = &a.slots[a.current];
    if (p->state != ALG_SET || p->kind < 0 || p->kind > ALG_ANIME)
        return;
    if (kCheck[p->kind](o->slotNo, p))
        p->state = ALG_FINISHED;
}

void Meka_AlgInput(Task* task) {
    const BattleObject* o = Bat_Obj(task);
    if (!o || !Meka_SlotOf(task))
        return;
    const MekaAlgArea& a = o->slot->alg;
    if (a.current < 0 || a.current >= ALG_SLOTS || a.slots[a.current].state != ALG_FINISHED)
        return;
    // A failed select leaves current on the finished step, which is in use, so Meka_AlgEnd still
    // lowers the running count. After entry 23 the index 24 is refused and the list ends this way.
    if (!Meka_AlgSelect(o->slotNo, a.current + 1))
        Meka_AlgEnd(o->slotNo);
}

void Meka_AlgApplySpeed(Task* task) {
    BattleObject* o = Bat_Obj(task);
    if (!o || !Meka_SlotOf(task))
        return;
    MekaAlgArea& a = o->slot->alg;
    if (a.speedFrames > 0) {
        // Dividing the remaining distance by the calls left gives an even ramp: from 0 to 2560 in
        // 4, the first three calls give 640, 1280 and 1920. The difference is taken in 64 bits
        // because two clamped speeds can lie further apart than int32_t holds.
        a.speed = int32_t(a.speed + (int64_t(a.speedTarget) - a.speed) / a.speedFrames);
        if (--a.speedFrames == 0)
            a.speed = 0;
    }
    o->mot.totalSpeed = a.speed;
    o->mot.direction = Motion_Norm360(a.angle);
}

int Meka_AlgAllowsChange(Task* task, int32_t action, int32_t value) {
    const BattleObject* o = Bat_Obj(task);
    if (!o || !Meka_SlotOf(task))
        return 0;
    MekaAlgArea& a = o->slot->alg;
    if (a.current < 0 || a.current >= ALG_SLOTS || !a.drive)
        return 0;
    MekaAlgSlot& p = a.slots[a.current];
    if (p.state == ALG_FREE)
        return 1;
    if (p.kind == ALG_ANIME) {
        // A step number of -1 lets the move change freely; Meka_Alg_AnimeChk then waits for the
        // actor to stand again.
        if (p.param[4] == -1)
            return 1;
        if (p.param[5] > 0)
            return 0;
        // The move reached its own change point: the step is over.
        p.param[6] = 1;
        // With drive off, later requests are refused at the top until another step sets it, while
        // the flag in param[6] lets the check finish this one.
        a.drive = 0;
        return 0;
    }
    if (action != 0 || value == -3)
        return 0;
    const int32_t steps = o->move ? o->move->stepCount : 0;
    // A value of -2 asks for the step after the current one: in a move of 3 steps, index 1 may
    // advance and index 2 may not. Other values are step numbers and must lie inside the move.
    if (value == -2)
        return o->stepIndex + 1 < steps;
    return value >= 0 && value < steps;
}

// ---------------------------------------------------------------------------
// Start handlers.

int Meka_Alg_Wait(int32_t slot, MekaAlgSlot*) {
    if (!InSlotRange(slot))
        return 0;
    MekaSlot& s = MekaSlots[slot];
    // Only a walking or dashing actor is put to standing; in another command slot it keeps its
    // move while the wait runs.
    if (Task* t = Meka_SlotTask(slot); t && (s.cmdSlot == 1 || s.cmdSlot == 2)) {
        SetState(t, CMD_STAND);
        s.alg.drive = 1;
    }
    return 0;
}

int Meka_Alg_Land(int32_t slot, MekaAlgSlot* p) {
    if (!InSlotRange(slot) || !p)
        return 0;
    const Task* t = Meka_SlotTask(slot);
    // The height above the ground line at the start, kept as the previous height for
    // Meka_Alg_LandChk.
    p->param[2] = t && t->position ? BattleMap.groundLine - t->position->now.y : 0;
    return 0;
}

int Meka_Alg_Walk(int32_t slot, MekaAlgSlot* p) {
    if (!InSlotRange(slot) || !p)
        return 0;
    return StartMove(slot, p, 1);
}

int Meka_Alg_Dash(int32_t slot, MekaAlgSlot* p) {
    if (!InSlotRange(slot) || !p)
        return 0;
    return StartMove(slot, p, 2);
}

int Meka_Alg_Turn(int32_t slot, MekaAlgSlot* p) {
    if (!InSlotRange(slot) || !p)
        return 0;
    // Without a task there is no actor to turn, so the facing is stored in degrees in the slot's
    // area: 0 for a positive direction, else 180.
    if (Meka_SlotTask(slot))
        Meka_SetFacing(slot, p->param[2] > 0 ? 1 : 0);
    else
        MekaSlots[slot].alg.forcedFacing = p->param[2] > 0 ? 0 : 180;
    return 0;
}

int Meka_Alg_Anime(int32_t slot, MekaAlgSlot* p) {
    if (!InSlotRange(slot) || !p)
        return 0;
    MekaSlot& s = MekaSlots[slot];
    s.alg.drive = 1;
    Task* t = Meka_SlotTask(slot);
    BattleObject* o = Bat_Obj(t);
    if (!o)
        return 0;
    const int32_t set = p->param[2] < 0 ? o->set : p->param[2];
    const int32_t step = p->param[4] < 0 ? 0 : p->param[4];
    // MoveSteps gives 0 for a missing set or move and step is at least 0 here, so this one test
    // rejects a bad set, move or step.
    if (step >= MoveSteps(set, p->param[3])) {
        Sys_ErrorBox("Meka_Alg_Anime で 存在しない技リスト番号(%d)を指定しております", step);
        return 0;
    }
    s.cmdSlot = MEKA_CMD_TABLE_MOVE;
    o->cmdSlot = MEKA_CMD_TABLE_MOVE;
    Bat_ObjSetMove(t, TASK_Resolve(o->parent), set, p->param[3], step, 1);
    return 0;
}

int Meka_Alg_Show(int32_t slot, MekaAlgSlot* p) {
    if (!InSlotRange(slot) || !p)
        return 0;
    Meka_SetVisible(slot, p->param[2]);
    return 1;
}

int Meka_Alg_Speed(int32_t slot, MekaAlgSlot* p) {
    if (!InSlotRange(slot) || !p)
        return 0;
    MekaAlgArea& a = MekaSlots[slot].alg;
    // A from value of -999, scaled by 256 like the others, means starting from the speed the actor
    // has now.
    if (p->param[2] != -999 * 256)
        a.speed = p->param[2];
    a.speedTarget = p->param[3];
    a.speedFrames = p->param[4];
    return 1;
}

int Meka_Alg_Angle(int32_t slot, MekaAlgSlot* p) {
    if (!InSlotRange(slot) || !p)
        return 0;
    MekaSlots[slot].alg.angle = p->param[2];
    return 1;
}

// ---------------------------------------------------------------------------
// Check handlers.

int Meka_Alg_WaitChk(int32_t slot, MekaAlgSlot* p) {
    if (!InSlotRange(slot) || !p)
        return 0;
    return CountDown(Meka_SlotTask(slot), &p->param[2]);
}

int Meka_Alg_LandChk(int32_t slot, MekaAlgSlot* p) {
    if (!InSlotRange(slot) || !p)
        return 0;
    const Task* t = Meka_SlotTask(slot);
    if (!t || !t->position)
        return 0;
    const int32_t height = BattleMap.groundLine - t->position->now.y;
    // Landing is a change from above the ground to exactly on it. Heights 12, 5, 0 finish at the
    // 0; an actor that starts on the ground must first leave it.
    if (p->param[2] > 0 && height == 0)
        return 1;
    p->param[2] = height;
    return 0;
}

int Meka_Alg_MoveChk(int32_t slot, MekaAlgSlot* p) {
    if (!InSlotRange(slot) || !p)
        return 0;
    Task* t = Meka_SlotTask(slot);
    if (!t || !t->position)
        return 0;
    const int32_t x = t->position->now.x, goal = p->param[0];
    // Passing the goal counts as reaching it, as a step can jump over the exact x. From 100 to
    // 300, an x of 304 is done and is then set back to 300.
    const bool reached = p->param[3] < goal ? x >= goal : x <= goal;
    if (!reached)
        return 0;
    PutAtX(t, goal);
    MekaAlgArea& a = MekaSlots[slot].alg;
    a.speed = a.speedTarget = 0;
    return 1;
}

int Meka_Alg_TurnChk(int32_t slot, MekaAlgSlot* p) {
    if (!InSlotRange(slot) || !p)
        return 0;
    return CountDown(Meka_SlotTask(slot), &p->param[3]);
}

int Meka_Alg_AnimeChk(int32_t slot, MekaAlgSlot* p) {
    if (!InSlotRange(slot) || !p)
        return 0;
    Task* t = Meka_SlotTask(slot);
    if (p->param[5] > 0) {
        const BattleObject* o = Bat_Obj(t);
        if (o && o->stepMark)
            p->param[5]--;
        return p->param[5] == 0;
    }
    // The original -1 is still in param[4], since the start handler replaced it only in a local
    // copy.
    if (p->param[4] == -1)
        return MekaSlots[slot].cmdSlot == CMD_STAND;
    return p->param[6] != 0;
}
