/*
 * Plays a computer-controlled actor by producing the pad bits a player would send. Cpu_GetInput
 * first applies the rules of the game mode, then runs a small state machine that chooses a
 * pattern, works through its steps and, where needed, waits for the actor to become idle; the
 * current step's command is then turned into bits. Its memory is the CpuWork stored inside the
 * actor slot, whose timers Cpu_Step moves separately. Attack tokens come from pools in BattleWorld
 * shared by a side, so what Cpu_PayToken takes must come back through Cpu_ResetCombo.
 */
#include "battle/cpu.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "battle/battle.h"
#include "battle/chg.h"
#include "battle/meka.h"
#include "battle/object.h"
#include "battle/phases.h"
#include "battle/world.h"
#include "engine/cpudata.h"
#include "engine/database.h"
#include "engine/mekaparams.h"
#include "engine/waza.h"
#include "platform/gfx/fixmath.h"
#include "platform/io/debug.h"
#include "platform/io/gamestate.h"
#include "platform/io/random.h"

// Starts with null hooks. Each one is tested before it is called, so a mode may leave its hook
// unset.
CpuModeHooks CpuHooks = {};

namespace {

// The values are single bits so that a command can join directions and buttons. PAD_DIRS is the
// sum of the four directions, 1 + 2 + 4 + 8.
enum : uint16_t {
    PAD_UP = 1,
    PAD_DOWN = 2,
    PAD_LEFT = 4,
    PAD_RIGHT = 8,
    PAD_DIRS = 15,
    PAD_A = 16,
    PAD_B = 32,
    PAD_C = 64,
};

// Step actions.
enum : int32_t {
    // The numbers index CpuCommands, so both lists must keep the same order. The order also
    // carries meaning: up to ACT_JUMP_BACK a step is movement, from ACT_FIRST_ATTACK on it counts
    // as an attack, the double lever steps included.
    ACT_STOP = 0,
    ACT_WALK = 1,
    ACT_DASH = 2,
    ACT_JUMP_UP = 3,
    ACT_JUMP_FORWARD = 4,
    ACT_JUMP_BACK = 5,
    ACT_A = 6,
    ACT_B = 7,
    ACT_C = 8,
    ACT_AB = 9,
    ACT_ABC = 10,
    ACT_LEVER_TWICE = 11,
    ACT_A_HOLD = 12,
    ACT_B_HOLD = 13,
    ACT_LEVER_TWICE_HOLD = 14,
    ACT_FIRST_ATTACK = ACT_A,
};

// Step flags.
enum : uint32_t {
    STEP_REVERSE = 1u << 0,
    STEP_LEVER_TOWARD = 1u << 1,
    STEP_LEVER_AWAY = 1u << 2,
    STEP_LEVER_DOWN = 1u << 3,
    STEP_LEVER_UP = 1u << 4,
};

enum : uint8_t {
    MOVE_NORMAL = 0,
    MOVE_STRIKE = 1,
    MOVE_SHOT = 2,
};

// The debug toggle that silences every computer opponent.
constexpr int32_t DBG_CPU_OFF = 11;

// Gathers pointers into live data for the length of one call. It owns nothing and is filled anew
// by GetActor in each function.
struct Actor {
    Task* task = nullptr;
    BattleObject* obj = nullptr;
    MekaSlot* slot = nullptr;
    CpuWork* work = nullptr;
    const CpuData* data = nullptr;
};

// The actor's parts; work and data may be null.
bool GetActor(Task* task, Actor* a) {
    a->task = task;
    a->slot = Meka_SlotOf(task);
    a->obj = Bat_Obj(task);
    if (!a->slot || !a->obj)
        return false;
    // The work record lives in raw storage inside the slot, so changes through this pointer are
    // the ones Cpu_Work and Cpu_Step see.
    a->work = reinterpret_cast<CpuWork*>(a->slot->cpuWork);
    a->data = a->obj->params ? &a->obj->params->cpu : nullptr;
    return true;
}

// Gives null for any number outside the list, including the -1 that stands for no running pattern.
// StepAt accepts that null, so the two can be chained without a test between them.
const CpuPattern* PatternAt(const CpuData* d, int32_t n) {
    if (!d || !d->patterns || n < 0 || n >= d->patternCount)
        return nullptr;
    return &d->patterns[n];
}

// A number equal to stepCount gives null as well; Cpu_StateRun finds the end of a pattern this way
// when it asks for the next step.
const CpuStep* StepAt(const CpuPattern* p, int32_t n) {
    if (!p || !p->steps || n < 0 || n >= p->stepCount)
        return nullptr;
    return &p->steps[n];
}

const CpuStep* CurrentStep(const Actor& a) {
    return a.work ? StepAt(PatternAt(a.data, a.work->pattern), a.work->step) : nullptr;
}

bool HasSteps(const CpuPattern* p) {
    return p && p->steps && p->stepCount > 0;
}

bool HasAttackStep(const CpuPattern* p) {
    if (!HasSteps(p))
        return false;
    for (int32_t i = 0; i < p->stepCount; i++)
        if (Cpu_StepAction(&p->steps[i]) >= ACT_FIRST_ATTACK)
            return true;
    return false;
}

// Reads the first step without a test, so the pattern must have passed HasSteps before.
int32_t FirstAction(const CpuPattern* p) {
    return Cpu_StepAction(&p->steps[0]);
}

bool SlotInUse(int32_t n) {
    return n >= 0 && n < MEKA_SLOTS && MekaSlots[n].inUse;
}

// The target's task when the target's slot is in use and its task exists
// and is in use, else null.
Task* TargetTask(const MekaSlot* s) {
    if (!SlotInUse(s->target))
        return nullptr;
    Task* t = TASK_Resolve(MekaSlots[s->target].task);
    return t && t->active ? t : nullptr;
}

// The getter is a function pointer that may be unset; difficulty 0 applies then.
int32_t Difficulty() {
    return Bat_GetDifficulty ? Bat_GetDifficulty() : 0;
}

// Returns a reference into the world state, so a change made through it is seen by every actor of
// that side. Any side other than 2 uses the first pool.
int32_t& PoolOf(const MekaSlot* s) {
    return s->side == 2 ? BattleWorld.tokens[1] : BattleWorld.tokens[0];
}

// Ends the running pattern: back to choosing, the attack delay started;
// 1, so that the caller chooses again in the same frame.
int EndPattern(const Actor& a) {
    // The pattern number stays in place on purpose: Cpu_StartAttackDelay looks it up to see
    // whether it held an attack, and TestWithTarget later compares candidates with it.
    a.work->state = CPU_CHOOSE;
    Cpu_StartAttackDelay(a.task);
    return 1;
}

// One pass over a change list with one chain state: -1 stop, 1 with *fired
// the first element that fired, 0 none fired.
int EvalList(Task* task, const ChgElement* list, int32_t count, const ChgElement** fired) {
    // The state is handed to each Chg_Eval in turn, so elements can depend on those before them.
    // It has to start at 0 for each pass and must not be shared between lists.
    int32_t state = 0;
    for (int32_t i = 0; i < count; i++) {
        const int32_t r = Chg_Eval(task, &list[i], -1, -1, 2, 0, &state);
        if (r == -1)
            return -1;
        if (r == 1) {
            *fired = &list[i];
            return 1;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Commands.

using CommandFn = void (*)(Task* task, Task* target, CpuWork* w, const CpuStep* step,
                           uint16_t* bits);

uint16_t Toward(const Task* task, const Task* target) {
    // Equal x counts as right. Away is derived from this result, so the two never give the same
    // direction, even when both actors stand on one spot.
    return task->position->now.x <= target->position->now.x ? PAD_RIGHT : PAD_LEFT;
}
uint16_t Away(const Task* task, const Task* target) {
    return Toward(task, target) == PAD_RIGHT ? PAD_LEFT : PAD_RIGHT;
}

// The step's lever: the direction bits cleared, then toward, away, down or
// up by the first lever flag set.
void Cpu_AddLeverBits(Task* task, Task* target, const CpuStep* step, uint16_t* bits) {
    *bits &= uint16_t(~PAD_DIRS);
    // The directions are already cleared at this point, so a step without a lever flag gives a
    // neutral lever and also drops a direction that was put into bits earlier.
    if (step->flags & STEP_LEVER_TOWARD)
        *bits |= Toward(task, target);
    else if (step->flags & STEP_LEVER_AWAY)
        *bits |= Away(task, target);
    else if (step->flags & STEP_LEVER_DOWN)
        *bits |= PAD_DOWN;
    else if (step->flags & STEP_LEVER_UP)
        *bits |= PAD_UP;
}

// The -1 for a missing slot falls outside the ranges that Jumping and Move accept.
int32_t CmdSlot(const Task* task) {
    const MekaSlot* s = Meka_SlotOf(task);
    return s ? s->cmdSlot : -1;
}

bool PlaysNormalMove(const Task* task) {
    const BattleObject* o = Bat_Obj(task);
    return o && o->move && o->move->type == MOVE_NORMAL;
}

// Walk and dash: toward the target (away with the reverse flag); during a
// normal action only in the command slots given.
void Move(Task* task, Task* target, const CpuStep* step, uint16_t* bits, uint32_t slotMask) {
    // Outside a normal move the direction is added without looking at the command slot.
    if (PlaysNormalMove(task)) {
        const int32_t slot = CmdSlot(task);
        // Besides filtering, the range test keeps the shift defined: shifting by a negative count
        // or by more than 31 is not.
        if (slot < 0 || slot > 31 || !(slotMask & (1u << slot)))
            return;
    }
    *bits |= (step->flags & STEP_REVERSE) ? Away(task, target) : Toward(task, target);
}

// Slots 4 to 10 count as being in a jump; the two directed jumps use this to switch from pressing
// up to steering.
bool Jumping(const Task* task) {
    const int32_t slot = CmdSlot(task);
    return slot >= 4 && slot <= 10;
}

// Does nothing, but the table needs it: Cpu_RunCommand calls the handler without a null test, and
// invalid actions end here too.
void CmdStop(Task*, Task*, CpuWork*, const CpuStep*, uint16_t*) {}
// Walk and dash send the same direction bit and differ in their slots: walk sends it in slots 0, 1
// and 3, dash in 0 and 2.
void CmdWalk(Task* t, Task* g, CpuWork*, const CpuStep* s, uint16_t* b) {
    Move(t, g, s, b, (1u << 0) | (1u << 1) | (1u << 3));
}
void CmdDash(Task* t, Task* g, CpuWork*, const CpuStep* s, uint16_t* b) {
    Move(t, g, s, b, (1u << 0) | (1u << 2));
}
void CmdJumpUp(Task*, Task*, CpuWork*, const CpuStep*, uint16_t* b) {
    *b = uint16_t((*b | PAD_UP) & ~PAD_DOWN);
}
void CmdJumpForward(Task* t, Task* g, CpuWork*, const CpuStep*, uint16_t* b) {
    // Works in two phases. Up is sent until the jump has begun, then up and down are released and
    // the actor steers toward the target.
    if (Jumping(t))
        *b = uint16_t((*b & ~(PAD_UP | PAD_DOWN)) | Toward(t, g));
    else
        *b |= PAD_UP;
}
void CmdJumpBack(Task* t, Task* g, CpuWork*, const CpuStep*, uint16_t* b) {
    if (Jumping(t))
        *b |= Away(t, g);
    else
        *b |= PAD_UP;
}
void CmdA(Task* t, Task* g, CpuWork* w, const CpuStep* s, uint16_t* b) {
    Cpu_AddLeverBits(t, g, s, b);
    // Cpu_SelectStep sets frameCounter to 0 and Cpu_GetInput raises it after the command, so the
    // button is down for the first call of the step only. The lever is kept for all of them.
    if (w->frameCounter == 0)
        *b |= PAD_A;
}
void CmdB(Task* t, Task* g, CpuWork* w, const CpuStep* s, uint16_t* b) {
    Cpu_AddLeverBits(t, g, s, b);
    if (w->frameCounter == 0)
        *b |= PAD_B;
}
// Has no frame test, so C stays down for the whole step, as A does in CmdAHold.
void CmdC(Task* t, Task* g, CpuWork*, const CpuStep* s, uint16_t* b) {
    Cpu_AddLeverBits(t, g, s, b);
    *b |= PAD_C;
}
void CmdAB(Task* t, Task* g, CpuWork* w, const CpuStep* s, uint16_t* b) {
    Cpu_AddLeverBits(t, g, s, b);
    if (w->frameCounter == 0)
        *b |= PAD_A | PAD_B;
}
void CmdABC(Task* t, Task* g, CpuWork* w, const CpuStep* s, uint16_t* b) {
    Cpu_AddLeverBits(t, g, s, b);
    if (w->frameCounter == 0)
        *b |= PAD_A | PAD_B | PAD_C;
}
void CmdLeverTwice(Task* t, Task* g, CpuWork* w, const CpuStep* s, uint16_t* b) {
    // The lever is sent on frames 0, 2, 4 and so on and released between them, which makes
    // separate taps.
    if (w->frameCounter % 2 == 0)
        Cpu_AddLeverBits(t, g, s, b);
}
void CmdAHold(Task* t, Task* g, CpuWork*, const CpuStep* s, uint16_t* b) {
    Cpu_AddLeverBits(t, g, s, b);
    *b |= PAD_A;
}
void CmdBHold(Task* t, Task* g, CpuWork*, const CpuStep* s, uint16_t* b) {
    Cpu_AddLeverBits(t, g, s, b);
    *b |= PAD_B;
}
void CmdLeverTwiceHold(Task* t, Task* g, CpuWork* w, const CpuStep* s, uint16_t* b) {
    // Frames 0 and 1 give the first tap, frames 2 to 4 the release, and from frame 5 on the lever
    // stays held.
    if (w->frameCounter < 2 || w->frameCounter > 4)
        Cpu_AddLeverBits(t, g, s, b);
}

struct CpuCommand {
    CommandFn handler;
    char name[128];
};
// The names are the authoring tool's, in its order.
const CpuCommand CpuCommands[CPU_COMMAND_COUNT] = {
    {CmdStop, "停止"},
    {CmdWalk, "歩行"},
    {CmdDash, "ﾀﾞｯｼｭ"},
    {CmdJumpUp, "垂直J"},
    {CmdJumpForward, "前方J"},
    {CmdJumpBack, "後方J"},
    {CmdA, "A"},
    {CmdB, "B"},
    {CmdC, "C"},
    {CmdAB, "AB"},
    {CmdABC, "ABC"},
    {CmdLeverTwice, "ﾚﾊﾞｰ2回"},
    {CmdAHold, "A押"},
    {CmdBHold, "B押"},
    {CmdLeverTwiceHold, "ﾚﾊﾞｰ2回押"},
};

void Cpu_RunCommand(const Actor& a, uint16_t* bits) {
    Task* target = TargetTask(a.slot);
    const CpuStep* step = CurrentStep(a);
    // The target is needed because most commands compare its position with the actor's. Without
    // one no bits are added.
    if (!target || !step)
        return;
    // Cpu_StepAction maps invalid numbers to ACT_STOP, so the index always lies inside the table.
    CpuCommands[Cpu_StepAction(step)].handler(a.task, target, a.work, step, bits);
}

// ---------------------------------------------------------------------------
// States.

int Cpu_StateChoose(const Actor& a) {
    // The token has to be settled first, because TestWithTarget admits only patterns whose
    // modeMask fits the token held.
    Cpu_TakeToken(a.task);
    if (Cpu_ChoosePattern(a.task) != 0) {
        a.work->pattern = -1;
        a.work->state = CPU_CHOOSE;
    } else {
        a.work->state = CPU_RUN;
    }
    // Returns 0 even when nothing was chosen. The next attempt then waits for the next call;
    // returning 1 would let the loop in Cpu_GetInput spin.
    return 0;
}

int Cpu_StateRun(const Actor& a) {
    CpuWork* w = a.work;
    // An actor that got no token when choosing tries again on each call while its pattern runs.
    if (a.slot->cpuToken == CPU_TOKEN_NONE)
        Cpu_TakeToken(a.task);
    const CpuStep* step = CurrentStep(a);
    if (!step)
        return EndPattern(a);
    // A wait of -1 means that the step has no time limit and ends through its conditions. Without
    // any conditions (-2) nothing could end it, so the pattern stops at once.
    if (w->wait == -1) {
        const int status = Cpu_StepStatus(a.task);
        if (status == -2 || status == -3)
            return EndPattern(a);
        if (status == -1)
            return 0;
    } else if (w->wait > 0) {
        // While the countdown runs, missing conditions only mean waiting on. A status of 0 ends
        // the step early. Once wait has reached 0, neither branch is entered and the step advances
        // without a check.
        const int status = Cpu_StepStatus(a.task);
        if (status == -2 || status == -1)
            return 0;
        if (status == -3)
            return EndPattern(a);
    }
    // Advance. The cancel roll is drawn only when the step does not simply
    // hand over to the next one.
    if (!(Sys_Rand() % 1000 < step->interruptRate) && Cpu_SelectStep(a.task, w->step + 1)) {
        // With an interruptRate of 300, rolls 0 to 299 skip Cpu_SelectStep and go on to the cancel
        // roll. The last step gets there too, since there is no next one to select.
        w->state = CPU_RUN;
        return 0;
    }
    // A roll below cancelRate drops the pattern at once, even in the middle of a move; otherwise
    // the actor finishes first. A rate of 1000 always cancels.
    if (!(Sys_Rand() % 1000 < step->cancelRate)) {
        w->state = CPU_WAIT_IDLE;
        return 0;
    }
    return EndPattern(a);
}

// Ends as soon as the actor is in one of the listed command slots or plays a move flagged
// WAZA_CPU_USABLE. A new pattern is then chosen within the same call.
int Cpu_StateWaitIdle(const Actor& a) {
    static constexpr int32_t kIdleSlots[] = {0, 1, 2, 9, 10};
    for (int32_t slot : kIdleSlots)
        if (Meka_IsInCmdMove(a.task, slot))
            return EndPattern(a);
    if (a.obj->move && (a.obj->move->flags & WAZA_CPU_USABLE))
        return EndPattern(a);
    return 0;
}

// ---------------------------------------------------------------------------
// The pattern choice.

struct Candidate {
    // Position in the actor's pattern list, which differs from the position among the candidates
    // once patterns have been skipped.
    int32_t index;
    int32_t weight;
    int32_t priority;
};

// The weight after the first step's action: A, B and the multi-button
// commands are drawn less often, by side and difficulty.
int32_t LowerByAction(int32_t w, int32_t action, int32_t side) {
    // The divisor is a percentage: on side 1 a weight of 600 becomes 300 for A (200), 200 for B
    // (300) and 150 for the multi-button and hold commands (400). C and the double lever keep
    // their weight.
    int32_t div = 0;  // 0: unchanged
    const bool multi =
        action == ACT_AB || action == ACT_ABC || action == ACT_A_HOLD || action == ACT_B_HOLD;
    if (side == 1) {
        div = action == ACT_A ? 200 : action == ACT_B ? 300 : multi ? 400 : 0;
    } else {
        static constexpr int32_t kA[4] = {200, 150, 150, 200};
        static constexpr int32_t kB[4] = {300, 200, 200, 300};
        static constexpr int32_t kMulti[4] = {400, 400, 300, 400};
        int32_t d = Difficulty();
        if (d < 0 || d > 3)
            d = 2;  // as the enemies' token pool does
        div = action == ACT_A ? kA[d] : action == ACT_B ? kB[d] : multi ? kMulti[d] : 0;
    }
    return div ? w * 100 / div : w;
}

// Whether the state byte (0 either, 1 grounded, 2 airborne) admits task.
bool StateFits(int8_t want, const Task* task) {
    if (want == 1)
        return Bat_ObjIsGrounded(task) != 0;
    if (want == 2)
        return Bat_ObjIsGrounded(task) == 0;
    return true;
}

// A range test scaled by the actor's scale (256 = 100 %).
bool InRange(int64_t v, int32_t from, int32_t to, int32_t scale) {
    // A from of -998 switches the whole test off, a to of -998 only the upper limit. With a scale
    // of 128 a range of 100 to 200 becomes 50 to 100, both ends included.
    if (from == -998)
        return true;
    if (v < int64_t(from) * scale / 256)
        return false;
    return to == -998 || v <= int64_t(to) * scale / 256;
}

// The tests of a pattern against the target (after the weight's chance
// roll, which it draws); the weight w, or -1 when the pattern is no
// candidate.
int32_t TestWithTarget(const Actor& a, Task* target, int32_t n) {
    const CpuPattern* p = &a.data->patterns[n];
    const BattleObject* o = a.obj;
    if (!(p->modeMask & a.slot->cpuToken))
        return -1;
    // During a strike or shot only a pattern that opens with an attack can follow. A is ruled out
    // from action level 2 on, and B from level 3 on only if it would repeat the pattern that ran
    // last.
    if (o->move && (o->move->type == MOVE_STRIKE || o->move->type == MOVE_SHOT)) {
        const int32_t first = FirstAction(p);
        if (first < ACT_FIRST_ATTACK)
            return -1;
        const int32_t level = o->move->actionLevel;
        if ((first == ACT_A || first == ACT_A_HOLD) && level >= 2)
            return -1;
        if ((first == ACT_B || first == ACT_B_HOLD) && level >= 3 && n == a.work->pattern)
            return -1;
    }
    const BattleObject* to = Bat_Obj(target);
    int32_t type = to && to->block ? to->block->actionType : 0;
    // An action type beyond the weight table falls back to the first weight, which is also used
    // for a target without a block.
    if (type >= CPU_WEIGHT_COUNT)
        type = 0;
    int32_t w = p->weights[type];
    // While the delay runs, a pattern with an attack anywhere in its steps is refused, not just
    // one that starts with it. What remains is movement, so no lowering is needed.
    if (a.work->attackDelay > 0) {
        if (HasAttackStep(p))
            return -1;
    } else {
        w = LowerByAction(w, FirstAction(p), a.slot->side);
    }
    // Shares the chance among the enemies present: a weight of 600 with three of them becomes 200
    // each, so a larger group does not act more often as a whole.
    if (a.slot->side == 2) {
        const int32_t enemies = BattleWorld.sideCount[2];
        w = enemies > 0 ? w / enemies : 0;
    }
    // The roll comes before the position tests, so it is drawn even for a pattern they would
    // refuse. Moving it would change the number of draws and with it the random values that
    // follow.
    if (!(Sys_Rand() % 1000 < w))
        return -1;
    if (!StateFits(p->ownState, a.task) || !StateFits(p->oppState, target))
        return -1;
    const TaskPoint& me = a.task->position->now;
    const TaskPoint& him = target->position->now;
    if (p->xFrom != -998) {
        int64_t dx = std::abs(int64_t(me.x) - him.x);
        // The distance is negative for a target behind the actor: one 80 pixels behind gives -80.
        // Ranges below zero therefore select patterns for a target at the back.
        if (!Motion_IsInFront(a.task, target))
            dx = -dx;
        if (!InRange(dx, p->xFrom, p->xTo, o->scale))
            return -1;
    }
    if (p->yFrom != -998 && !InRange(int64_t(him.y) - me.y, p->yFrom, p->yTo, o->scale))
        return -1;
    if (p->angleFrom != -998) {
        const int32_t diff = Trig_AngleDiff(o->facing, Trig_Angle(me.x, me.y, him.x, him.y));
        if (diff < p->angleFrom || diff > p->angleTo)
            return -1;
    }
    // The pattern's own change list is evaluated last, once all the other tests have passed.
    if (Cpu_CheckPattern(a.task, n) != 0)
        return -1;
    return w;
}

// The index among cands that the draw picks.
size_t Draw(const std::vector<Candidate>& cands) {
    // Two or more weights of at least 1000 would come up together in every round and never leave a
    // single winner, so the first of them is taken without a draw. A single one still goes through
    // the rounds.
    size_t strong = 0, firstStrong = 0;
    for (size_t i = 0; i < cands.size(); i++) {
        if (cands[i].weight >= 1000) {
            if (strong++ == 0)
                firstStrong = i;
        }
    }
    if (strong >= 2)
        return firstStrong;
    // Each candidate is drawn independently and only a round with exactly one hit counts. Weights
    // of 500 and 250 win a round with 37.5 and 12.5 percent, so the odds are 3 to 1 and not 2 to
    // 1.
    for (int32_t round = 0; round < CPU_DRAW_ROUND_LIMIT; round++) {
        int32_t drawn = 0;
        size_t last = 0;
        for (size_t i = 0; i < cands.size(); i++) {
            if (Sys_Rand() % 1000 < cands[i].weight) {
                drawn++;
                last = i;
            }
        }
        if (drawn == 1)
            return last;
    }
    // Small weights may give no single hit within the limit. The heaviest candidate is then taken,
    // the earlier one on a tie, so the search always ends. The list must not be empty.
    size_t best = 0;
    for (size_t i = 1; i < cands.size(); i++)
        if (cands[i].weight > cands[best].weight)
            best = i;
    Sys_DebugPrint("Cpu_ChoosePattern: no pattern drawn in %d rounds, pattern %d taken",
                   CPU_DRAW_ROUND_LIMIT, cands[best].index);
    return best;
}

}  // namespace

// ---------------------------------------------------------------------------

int32_t Cpu_StepAction(const CpuStep* step) {
    return step && step->action >= 0 && step->action < CPU_COMMAND_COUNT ? step->action : ACT_STOP;
}

CpuWork* Cpu_Work(int32_t slot) {
    if (slot < 0 || slot >= MEKA_SLOTS)
        return nullptr;
    return reinterpret_cast<CpuWork*>(MekaSlots[slot].cpuWork);
}

void Cpu_ClearWork(int32_t slot) {
    if (CpuWork* w = Cpu_Work(slot))
        *w = CpuWork{};
}

void Cpu_Step(int32_t slot) {
    CpuWork* w = Cpu_Work(slot);
    if (!w)
        return;
    w->stepCounter++;
    // A seen move stays seen for the rest of the step.
    if (w->matchTimer != -1)
        w->matchTimer++;
    // Only positive values count down, which leaves the -1 of an unlimited step alone and stops at
    // 0. The same holds for the attack delay.
    if (w->wait > 0)
        w->wait--;
    if (w->attackDelay > 0)
        w->attackDelay--;
}

void Cpu_ResetCombo(int32_t slot) {
    if (slot < 0 || slot >= MEKA_SLOTS)
        return;
    MekaSlot& s = MekaSlots[slot];
    // The test for CPU_TOKEN_NONE makes a second call harmless: a token is credited to the pool
    // once.
    if (!s.inUse || !s.cpu || GameMode == GM_BATTLE_READY || s.cpuToken == CPU_TOKEN_NONE)
        return;
    const CpuData* d = nullptr;
    // Only the slot number is known here, so the costs are looked up through the slot's set in the
    // database after its range has been tested.
    if (s.set >= 0 && s.set < DbRoot.grpCount && DbRoot.bodies && DbRoot.bodies[s.set].params)
        d = &DbRoot.bodies[s.set].params->cpu;
    if (d && s.cpuToken == CPU_TOKEN_NEAR)
        PoolOf(&s) += d->nearCost;
    else if (d && s.cpuToken == CPU_TOKEN_FAR)
        PoolOf(&s) += d->farCost;
    // The token is cleared even when no costs were found; the pool is then left as it was.
    s.cpuToken = CPU_TOKEN_NONE;
}

void Cpu_ReturnToken(Task* task) {
    const BattleObject* o = Bat_Obj(task);
    if (Meka_SlotOf(task))
        Cpu_ResetCombo(o->slotNo);
}

void Cpu_ResetState(Task* task) {
    Actor a;
    if (GetActor(task, &a) && a.slot->cpu && a.work)
        a.work->state = CPU_CHOOSE;
}

int Cpu_SelectStep(Task* task, int32_t n) {
    Actor a;
    if (!GetActor(task, &a) || !a.work)
        return 0;
    // The step is looked up before anything is written, so a failed call leaves the running step
    // and its timers as they were.
    const CpuStep* step = StepAt(PatternAt(a.data, a.work->pattern), n);
    if (!step)
        return 0;
    CpuWork* w = a.work;
    w->step = n;
    w->stepCounter = w->frameCounter = w->matchTimer = 0;
    // A counter of 0 or less becomes -1, meaning no time limit. A positive one is counted down by
    // Cpu_Step.
    w->wait = step->counter > 0 ? step->counter : -1;
    return 1;
}

int Cpu_SelectPattern(Task* task, int32_t n) {
    Actor a;
    if (!GetActor(task, &a) || !a.work || !PatternAt(a.data, n))
        return 0;
    // Has to be set before Cpu_SelectStep, which finds the step through work->pattern. The switch
    // to CPU_RUN is left to the caller.
    a.work->pattern = n;
    if (Cpu_SelectStep(task, 0))
        return 1;
    // A pattern without steps has nothing to run.
    a.work->pattern = -1;
    a.work->state = CPU_CHOOSE;
    return 0;
}

int Cpu_PayToken(Task* task, int32_t kind) {
    Actor a;
    if (!GetActor(task, &a) || !a.slot->cpu || !a.data)
        return 0;
    const int32_t cost = kind == CPU_TOKEN_NEAR ? a.data->nearCost : a.data->farCost;
    // Taken by reference, so the subtraction below changes the shared pool. With several enemies a
    // pool of 30 refuses a cost of 40; with a single one it drops to -10 until the token is
    // returned.
    int32_t& pool = PoolOf(a.slot);
    // A lone enemy always gets its token; with several the pool never
    // goes below zero.
    if (BattleWorld.sideCount[2] > 1 && int64_t(pool) - cost < 0)
        return 0;
    pool -= cost;
    a.slot->cpuToken = uint8_t(kind);
    return 1;
}

void Cpu_TakeToken(Task* task) {
    // The old token goes back first, so its cost is available for the new one. If the attack delay
    // still runs, the function stops after that and the actor is left without a token.
    Cpu_ReturnToken(task);
    Actor a;
    if (!GetActor(task, &a) || !a.work || !a.data || a.work->attackDelay > 0)
        return;
    const CpuData& d = *a.data;
    const MekaSlot& s = *a.slot;
    // A range of -998 rules the near token out and -999 removes the limit. The random bit skips
    // the attempt about half the time, and a failed attempt falls through to the far token.
    if (d.nearRange != -998 && (Sys_Rand() & 1)) {
        if ((d.nearRange == -999 || s.targetDistance <= d.nearRange) &&
            (d.nearQueue == -999 || s.between <= d.nearQueue) && Cpu_PayToken(task, CPU_TOKEN_NEAR))
            return;
    }
    if (d.farRange != -998 && (Sys_Rand() & 1)) {
        // Refused only when both limits are set and both are undercut. With farRange 300 and
        // farQueue 2, a distance of 200 with one between is too close, while the same distance
        // with two between is accepted.
        const bool tooClose = d.farRange != -999 && s.targetDistance < d.farRange &&
                              d.farQueue != -999 && s.between < d.farQueue;
        if (!tooClose)
            Cpu_PayToken(task, CPU_TOKEN_FAR);
    }
}

void Cpu_StartAttackDelay(Task* task) {
    Actor a;
    // A running delay is never restarted, and a pattern without an attack step starts none, so
    // pure movement can be followed by an attack at once.
    if (!GetActor(task, &a) || !a.work || a.work->attackDelay > 0 ||
        !HasAttackStep(PatternAt(a.data, a.work->pattern)))
        return;
    int32_t& delay = a.work->attackDelay;
    if (a.slot->side == 1) {
        delay = GameMode == GM_BATTLE ? Sys_Rand() % 10 : 0;
    } else if (a.slot->side == 2) {
        // Gives 5 to 24 steps at difficulty 0, up to 19 at 1 and 10 to 39 at 3. Difficulty 2 and
        // unknown values have no delay.
        switch (Difficulty()) {
            case 0:
                delay = Sys_Rand() % 20 + 5;
                break;
            case 1:
                delay = Sys_Rand() % 20;
                break;
            case 3:
                delay = Sys_Rand() % 30 + 10;
                break;
            default:
                delay = 0;
                break;
        }
    }
}

// Gives 0 when the step is done, -1 to keep waiting, -2 when it has no conditions and -3 when the
// pattern must end.
int Cpu_StepStatus(Task* task) {
    Actor a;
    if (!GetActor(task, &a) || !a.work)
        return -3;
    const CpuStep* step = CurrentStep(a);
    if (!step)
        return -3;
    CpuWork* w = a.work;
    // The step's move must show up before the timer reaches checkTime. Once it has been seen the
    // timer is set to -1, which turns this test off for the rest of the step.
    if (step->checkTime != 0 && w->matchTimer != -1) {
        const bool expired = step->checkTime <= w->matchTimer;
        // A set of -998 stands for the actor's own current set. The match is tested before the
        // expiry, so a move that appears just as the time runs out still counts.
        const int32_t set = step->set == -998 ? a.obj->set : step->set;
        if (a.obj->move && a.obj->set == set && a.obj->moveNo == step->move)
            w->matchTimer = -1;
        else if (expired)
            return -3;
    }
    if (step->chgCount <= 0 || !step->chgs)
        return -2;
    const ChgElement* fired = nullptr;
    const int r = EvalList(task, step->chgs, step->chgCount, &fired);
    if (r == -1)
        return -1;
    // The element that fired decides the outcome: a value1 of -3 breaks the pattern off, anything
    // else completes the step.
    if (r == 1)
        return fired->value1 == -3 ? -3 : 0;
    return -1;
}

int Cpu_CheckPattern(Task* task, int32_t n) {
    Actor a;
    if (!GetActor(task, &a))
        return -1;
    const CpuPattern* p = PatternAt(a.data, n);
    if (!p)
        return -1;
    if (p->chgCount <= 0 || !p->chgs)
        return 0;
    const ChgElement* fired = nullptr;
    const int r = EvalList(task, p->chgs, p->chgCount, &fired);
    if (r == -1)
        return -1;
    if (r == 1)
        return 0;
    // Nothing fired. If the list ends with a stop element it is read as a list of reasons against
    // the pattern, none of which applied, so the pattern is admitted; otherwise a required
    // condition was missing.
    return p->chgs[p->chgCount - 1].action == CHG_STOP ? 0 : -1;
}

int Cpu_ChoosePattern(Task* task) {
    Actor a;
    if (!GetActor(task, &a) || !a.work || !a.data || !a.data->patterns)
        return -1;
    std::vector<Candidate> cands;
    // A smaller number is the higher priority. Starting at 999 means that a pattern with a larger
    // number never matches the lowest value and drops out below.
    int32_t lowest = 999;
    Task* target = TargetTask(a.slot);
    for (int32_t n = 0; n < a.data->patternCount; n++) {
        const CpuPattern* p = &a.data->patterns[n];
        if (!HasSteps(p))
            continue;
        int32_t weight;
        if (!target) {
            // Without a target only patterns that open with stopping, walking, dashing or jumping
            // are offered, all with the same weight.
            if (FirstAction(p) > ACT_JUMP_BACK)
                continue;
            weight = 500;
        } else {
            const int32_t w = TestWithTarget(a, target, n);
            if (w < 0)
                continue;
            // The weight has already served for one roll and is halved for the draw. The minimum
            // of 1 keeps a weight of 1 from becoming 0, which could not be drawn.
            weight = std::max(w / 2, 1);
        }
        // The best priority counts the movement patterns offered without a
        // target as well, so that one of them can be chosen.
        lowest = std::min<int32_t>(lowest, p->priority);
        cands.push_back({n, weight, p->priority});
    }
    std::erase_if(cands, [lowest](const Candidate& c) { return c.priority != lowest; });
    if (cands.empty())
        return -1;
    // A single candidate is taken directly and uses up no random numbers.
    const size_t chosen = cands.size() == 1 ? 0 : Draw(cands);
    return Cpu_SelectPattern(task, cands[chosen].index) ? 0 : -1;
}

int32_t Cpu_StepCounter(int32_t slot) {
    const CpuWork* w = Cpu_Work(slot);
    return w ? w->stepCounter : 0;
}

uint16_t Cpu_GetInput(Task* task) {
    uint16_t bits = 0;
    if (Dbg_IsOn(DBG_CPU_OFF))
        return 0;
    Actor a;
    if (!GetActor(task, &a) || !a.work)
        return 0;
    const bool survival = GameMode == GM_SURVIVAL;
    // An actor without a target gives no input, except in survival mode, where it may still choose
    // and run patterns.
    if (a.slot->target < 0 && !survival)
        return 0;
    if (GameMode == GM_PRACTICE) {
        static constexpr uint8_t kNone[10] = {};
        const uint8_t* set = CpuHooks.practiceSettings ? CpuHooks.practiceSettings() : nullptr;
        if (!set)
            set = kNone;
        // Holds up for a side 2 actor that has recovery left, while it is in the air or lying
        // down. It happens before the other practice settings, so it combines with them.
        if (set[1] == 0 && a.slot->side == 2 && a.obj->recovery > 0 &&
            (task->position->now.z >= 1 || Meka_IsInCmdMove(task, CMD_DOWN)))
            bits |= PAD_UP;
        // Setting 2 holds C while the target plays anything but a normal move or the actor's own
        // reaction is active. The state machine is not run.
        if (set[0] == 2) {
            const Task* target =
                SlotInUse(a.slot->target) ? TASK_Resolve(MekaSlots[a.slot->target].task) : nullptr;
            const BattleObject* to = Bat_Obj(target);
            if ((to && to->move && to->move->type != MOVE_NORMAL) || Motion_ReactionActive(task))
                bits |= PAD_C;
            return bits;
        }
        // Of the practice settings only 3 goes on to the normal pattern logic; the default of all
        // zeros ends here.
        if (set[0] != 3)
            return bits;
    } else if (GameMode == GM_BLOCKING) {
        if (CpuHooks.blockingInput)
            CpuHooks.blockingInput(&bits);
        return bits;
    } else if (GameMode == GM_HELL) {
        // A non-zero result means that the hook has supplied the whole input. Otherwise the bits
        // it set are kept and the pattern logic adds to them.
        if (CpuHooks.hellHook && CpuHooks.hellHook(task, &bits))
            return bits;
    }
    if (a.obj->state & OBJ_DEFEATED)
        return bits;
    if (!survival && !SlotInUse(a.slot->target))
        return bits;
    if (!a.data || !a.data->patterns || a.data->patternCount <= 0)
        return bits;
    CpuWork* w = a.work;
    // Runs states until one returns 0, so a pattern that ends is replaced within the same call and
    // no frame is lost. It ends because choosing, where every restart leads, always returns 0.
    for (;;) {
        int again = 0;
        switch (w->state) {
            case CPU_CHOOSE:
                again = Cpu_StateChoose(a);
                break;
            case CPU_RUN:
                again = Cpu_StateRun(a);
                break;
            case CPU_WAIT_IDLE:
                again = Cpu_StateWaitIdle(a);
                break;
            default:
                // A state byte that no rule sets: choose again.
                w->state = CPU_CHOOSE;
                again = 1;
                break;
        }
        if (!again)
            break;
    }
    // No command is sent while waiting for idle, so the current move can run out without new
    // input.
    if (w->pattern >= 0 && w->state != CPU_WAIT_IDLE)
        Cpu_RunCommand(a, &bits);
    // Raised after the command, so a newly selected step sees 0 on its first call, which the
    // single button presses depend on.
    w->frameCounter++;
    return bits;
}
