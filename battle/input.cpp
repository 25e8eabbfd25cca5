/*
 * Turns a battle object's lever and button state into moves and free movement. Cmd_ReadInput
 * refreshes the input block first; Cmd_PickMove then has Cmd_FindMove try the command table from
 * the widest button combination to the narrowest, with Cmd_CheckMove judging each candidate
 * against gauge units and the running move. The first accepted candidate is started at once, and
 * its cost and gauge gain are booked afterwards. Free movement works in two stages:
 * FreeMove_Update derives target speeds and limits from the held lever, and FreeMove_Step closes
 * the gap over the frames to the next step. Both halves read tables picked by index from the
 * current move.
 */
#include "battle/input.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "battle/chg.h"
#include "battle/conditions.h"
#include "battle/cpu.h"
#include "battle/meka.h"
#include "battle/object.h"
#include "battle/phases.h"
#include "engine/database.h"
#include "engine/mekaparams.h"
#include "engine/moveset.h"
#include "engine/task.h"
#include "engine/voice.h"
#include "engine/waza.h"
#include "platform/input/input.h"
#include "platform/io/gamestate.h"

namespace {

// As a result it means that no move was started; as the set of a table entry it means the object's
// current set.
constexpr int32_t kNoMove = -998;

// An actor: a meka with its slot (a launched object shares its owner's
// slot but is not an actor).
MekaSlot* ActorSlot(Task* task) {
    BattleObject* o = Bat_Obj(task);
    return o && task->category == TASK_MEKA && o->slot && o->slot->inUse ? o->slot : nullptr;
}

int32_t Units(const MekaSlot* s, int32_t which) {
    return s ? Meka_GetGauge(&s->gauges, which) : 0;
}

// The move (set, move) of the database, or null for numbers out of range.
const WazaRecord* MoveOf(int32_t set, int32_t move) {
    if (set < 0 || set >= DbRoot.grpCount || !DbRoot.bodies)
        return nullptr;
    const GrpBody& body = DbRoot.bodies[set];
    if (!body.moves || move < 0 || move >= body.moveCount)
        return nullptr;
    return &body.moves[move];
}

// Accepts null, so callers may pass a failed lookup straight in.
bool IsAttack(const WazaRecord* w) {
    return w && (w->type == 1 || w->type == 2);
}

// The command-table kinds in the order they are tried.
enum Kind { KIND_ABC, KIND_AB, KIND_LEVER, KIND_C, KIND_B, KIND_A };

// The slot of a kind for this frame's bits, or -1.
int32_t SlotOfKind(Task* task, Kind kind, uint32_t pressed, uint32_t held, uint32_t combo,
                   int32_t c, bool grounded) {
    const BattleObject* o = task->battle;
    switch (kind) {
        case KIND_ABC:
            // Each button group owns seven slots, one per direction class of Cmd_DirClass: A from
            // 0, B from 7, C from 14, AB from 21, ABC from 28. With down held on the ground the
            // class is 2, so ABC gives slot 30.
            return (combo & 0x70) == 0x70 ? 28 + c : -1;
        case KIND_AB:
            return (combo & 0x30) == 0x30 ? 21 + c : -1;
        case KIND_LEVER: {
            // Lever slots need a double tap and an open cancel window. The ground uses 42 to 45
            // and the air the same order four higher, so up in the air is 44 + 4 = 48.
            if (!o->input->doubleTap || !o->slot || !o->slot->cancelOpen)
                return -1;
            int32_t s;
            if (Cond_RelativeTest(task, BTN_LEFT, pressed, nullptr) == 1)
                s = 43;
            else if (Cond_RelativeTest(task, BTN_RIGHT, pressed, nullptr) == 1)
                s = 42;
            else if (pressed & BTN_UP)
                s = 44;
            else if (pressed & BTN_DOWN)
                s = 45;
            else
                return -1;
            return grounded ? s : s + 4;
        }
        case KIND_C: {
            // The press is latched even when the move is refused later, but not when an earlier
            // kind has already started a move, since this kind is then never reached.
            Cmd_LatchC(task, pressed);
            // Holding C is enough to keep asking for the move, except in set 11, which wants a new
            // press.
            const uint32_t bits = o->set == 11 ? pressed : held;
            return (bits & BTN_C) ? 14 + c : -1;
        }
        case KIND_B:
            return (pressed & BTN_B) ? 7 + c : -1;
        case KIND_A:
            return (pressed & BTN_A) ? c : -1;
    }
    return -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Reading the input.

void Cmd_ReadInput(Task* task) {
    BattleObject* o = Bat_Obj(task);
    if (!o || !o->input)
        return;
    InputState* in = o->input;
    // Cleared before the early return below, so that no double tap or direction of an earlier
    // frame survives it.
    in->doubleTap = 0;
    o->heldDir = 0;
    if (!o->takeOver) {
        if (GameMode == GM_BATTLE_READY) {
            // Wiping the history keeps presses made before the fight from counting towards a
            // double tap or a button combination once it starts.
            std::fill(std::begin(in->history), std::end(in->history), uint16_t(0));
            if (task->category == TASK_MEKA)
                Meka_AlgInput(task);
            return;
        }
        // A slot with cpu 1 gets its bits from Cpu_GetInput, or no buttons at all once noCpuInput
        // is set.
        uint16_t forced = INP_NO_MASK;
        if (o->slot && o->slot->cpu == 1)
            forced = o->noCpuInput ? 0 : Cpu_GetInput(task);
        Inp_Poll(in, 1, forced);
    }
    in->doubleTap = uint32_t(Inp_DoubleTap(in, DoubleTapWindow));
    o->heldDir = uint16_t(in->held & 0xF);
    // Left wins when both are held, and with neither the old facing stays. A launched object gets
    // null here, so it can't turn its owner's slot.
    if (MekaSlot* s = ActorSlot(task)) {
        if (in->held & BTN_LEFT)
            s->facing = 4;
        else if (in->held & BTN_RIGHT)
            s->facing = 8;
    }
    // Until this is cleared again, a further call skips the poll and only derives the double tap
    // and direction from the input already there.
    o->takeOver = 1;
}

// ---------------------------------------------------------------------------
// The command table.

int32_t Cmd_DirClass(uint32_t held, int grounded) {
    // Down outranks the sides, and up counts only in the air: down and left in the air give 3,
    // while up alone on the ground gives the neutral 0.
    if (held & BTN_DOWN)
        return grounded ? 2 : 3;
    if (!grounded && (held & BTN_UP))
        return 6;
    if (held & (BTN_LEFT | BTN_RIGHT))
        return grounded ? 4 : 5;
    return grounded ? 0 : 1;
}

// While cPress is set, further presses are ignored, so the count runs from the first one.
void Cmd_LatchC(Task* task, uint32_t pressed) {
    BattleObject* o = Bat_Obj(task);
    if (!o || !o->slot || !(pressed & BTN_C) || o->slot->cPress != 0)
        return;
    o->slot->cPress = 1;
    o->slot->cPressCount = 0;
}

// Returns 0 for refused, 1 for allowed and 2 for a super or enhanced move that raises the action
// level with fewer than 3 steps. red and blue come in as the units owned and go out as what is
// left; after a refusal they may be partly spent or negative, so the caller must reload them.
int32_t Cmd_CheckMove(Task* task, int32_t slot, int32_t set, int32_t move, int32_t* cancel,
                      int32_t* red, int32_t* blue) {
    BattleObject* o = Bat_Obj(task);
    if (!o || set == kNoMove || move == kNoMove)
        return 0;
    // Without flag 1 on the table, the running move can't be started again over itself.
    const bool restart = o->cmdTable && (o->cmdTable->flags & 1);
    if (set == o->set && move == int32_t(o->moveNo) && !restart)
        return 0;
    // Launched objects have no gauges or cancel window of their own to obey, so the checks below
    // are skipped for them.
    MekaSlot* s = ActorSlot(task);
    if (!s)
        return 1;
    const CmdSlot* entry =
        o->cmdTable && slot >= 0 && slot < CMD_SLOT_COUNT ? &o->cmdTable->slots[slot] : nullptr;
    // Costs are stored as negative numbers: with 1 unit left, an entry of -2 gives -1 and is
    // refused.
    if (entry && entry->red < 0 && (*red += entry->red) < 0)
        return 0;
    if (entry && entry->blue < 0 && (*blue += entry->blue) < 0)
        return 0;
    const uint8_t flags = entry ? entry->flags : 0;
    if ((flags & 2) && o->params && s->airDashes >= o->params->airDashes)
        return 0;
    if ((flags & 4) && o->params && s->jumps >= o->params->jumps)
        return 0;
    // This flag skips the level and cancel rules, but the entry's costs and the air dash and jump
    // limits above have already been applied.
    if (flags & 1)
        return 1;
    const WazaRecord* next = MoveOf(set, move);
    if (!next)
        return 0;
    const int32_t curType = o->move ? o->move->type : 0;
    const int32_t curAction = o->move ? o->move->actionLevel : 0;
    const int32_t curAttack = o->move ? o->move->attackLevel : 0;
    // A running move whose attack level exceeds the new move's action level can't be interrupted.
    if (curType != 0 && curAttack > next->actionLevel)
        return 0;
    // The 3 red units come on top of the entry's own cost. Supers return here and so don't need
    // the cancel window.
    if (next->flags & WAZA_SUPER) {
        if ((*red -= 3) < 0)
            return 0;
        return curAction >= next->actionLevel || s->steps >= 3 ? 1 : 2;
    }
    // An enhanced move that doesn't raise the level falls through to the ordinary rules;
    // cancelling a strong attack then costs 2 + 1 = 3 red units.
    if (next->flags & WAZA_ENHANCED) {
        if ((*red -= 2) < 0)
            return 0;
        if (curAction < next->actionLevel && s->steps < 3)
            return 2;
    }
    if (!s->cancelOpen)
        return 0;
    // Moves below attack level 2 cancel for nothing; from 2 on, Meka_CanCancel must agree and one
    // more red unit is spent.
    if (curAttack < 2)
        return 1;
    if (!Meka_CanCancel(task))
        return 0;
    if ((*red -= 1) < 0)
        return 0;
    *cancel = 1;
    return 1;
}

int32_t Cmd_FindMove(Task* task, int32_t bits, int32_t* red, int32_t* blue) {
    BattleObject* o = Bat_Obj(task);
    if (!o || !o->input || Bat_TestFlag(o, FLAG_PENDING_HIT) ||
        (o->slot && o->slot->speedMod <= -1000))
        return kNoMove;
    uint32_t pressed, held, combo;
    // With -1 the live input is read, and combo also takes in a history entry so that the buttons
    // of a combination need not all be in pressed. Other values stand for all three masks.
    if (bits == -1) {
        pressed = o->input->pressed;
        held = o->input->held;
        combo = pressed | Inp_History(o->input, 1);
    } else {
        pressed = held = combo = uint32_t(bits);
    }
    if (!o->cmdTable) {
        Cmd_LatchC(task, pressed);
        return kNoMove;
    }
    const bool grounded = Bat_ObjIsGrounded(task) != 0;
    const int32_t c = Cmd_DirClass(held, grounded);
    MekaSlot* actor = ActorSlot(task);
    // Wide combinations go first, or A and B together would come out as a plain B. The units are
    // reloaded each round because a refused check may have spent some.
    for (Kind kind : {KIND_ABC, KIND_AB, KIND_LEVER, KIND_C, KIND_B, KIND_A}) {
        *red = Units(o->slot, 0);
        *blue = Units(o->slot, 1);
        const int32_t s = SlotOfKind(task, kind, pressed, held, combo, c, grounded);
        if (s < 0 || s >= CMD_SLOT_COUNT)
            continue;
        const CmdSlot& entry = o->cmdTable->slots[s];
        int32_t set, move, cmdSlot;
        // An entry of -999 defers to the meka's own slot list, 33 places further on: table slot 7
        // reads parameter slot 40.
        if (entry.set != -999) {
            set = entry.set;
            move = entry.move;
            cmdSlot = CMD_FROM_TABLE;
        } else {
            cmdSlot = s + 33;
            if (!o->params || cmdSlot >= MEKA_SLOT_COUNT)
                continue;
            set = o->params->slotSet[cmdSlot];
            move = o->params->slotMove[cmdSlot];
        }
        if (set == kNoMove)
            set = o->set;
        // Numbers from data: a move the database lacks is refused like an
        // empty slot.
        if (move != kNoMove && !MoveOf(set, move))
            continue;
        int32_t cancel = 0;
        const int32_t r = Cmd_CheckMove(task, s, set, move, &cancel, red, blue);
        if (r == 0)
            continue;
        const WazaRecord* next = MoveOf(set, move);
        if (actor) {
            // Runs before the slot numbers and the move change, so it still finds the state being
            // left.
            Meka_OnStateLeave(task, cmdSlot);
            if (cmdSlot != CMD_FROM_TABLE) {
                actor->cmdSlot = cmdSlot;
                o->cmdSlot = cmdSlot;
            } else {
                // A move from the table is credited to the last parameter slot used, so follow-ups
                // add to the use count of the move they grew out of.
                if (actor->cmdSlot != CMD_FROM_TABLE)
                    actor->prevCmdSlot = actor->cmdSlot;
                actor->cmdSlot = CMD_FROM_TABLE;
                o->cmdSlot = actor->prevCmdSlot;
            }
            if (cancel == 1)
                Meka_CancelFx(task);
            if (r == 2)
                Voice_StopForState(&o->voice);
            if (actor->inCombo == 1 && IsAttack(next)) {
                static const int32_t kScore[4] = {1, 3, 10, 20};
                actor->comboMoves++;
                if (o->cmdSlot >= 0 && o->cmdSlot < MEKA_CMD_SLOTS)
                    actor->cmdUses[o->cmdSlot]++;
                // A cancelled move of action level 2 scores 10 + 10 = 20.
                actor->comboScore += kScore[std::clamp<int32_t>(next->actionLevel, 0, 3)];
                if (cancel == 1)
                    actor->comboScore += 10;
            }
        }
        Bat_ObjSetMove(task, TASK_Resolve(o->parent), set, move, 0, 1);
        // The object is looked up again because setting the move may have changed the task.
        if (actor && Bat_Obj(task))
            actor->steps = 0;
        return s;
    }
    return kNoMove;
}

int32_t Cmd_PickMove(Task* task, int32_t bits) {
    if (GameMode == GM_BATTLE_READY)
        return kNoMove;
    MekaSlot* actor = ActorSlot(task);
    const int32_t redBefore = Units(actor, 0), blueBefore = Units(actor, 1);
    int32_t red = 0, blue = 0;
    const int32_t r = Cmd_FindMove(task, bits, &red, &blue);
    BattleObject* o = Bat_Obj(task);
    if (r == kNoMove || !actor || !o || !ActorSlot(task))
        return r;
    // red now holds the units left, so the difference is the price. It is only noted here, and a
    // free move leaves the earlier note standing.
    if (redBefore - red > 0)
        actor->redCost = redBefore - red;
    if (blueBefore - blue > 0)
        actor->blueCost = blueBefore - blue;
    if (IsAttack(o->move)) {
        const int32_t uses =
            o->cmdSlot >= 0 && o->cmdSlot < MEKA_CMD_SLOTS ? actor->cmdUses[o->cmdSlot] : 0;
        // Repeats earn less. During a combo the use is already counted, so a first use at action
        // level 1 gives (10 - 1) * 2 * 20 = 360; from ten uses on the clamp leaves 1.
        const int64_t gain = (10 - int64_t(uses)) * (o->move->actionLevel + 1) * 20;
        Meka_AddGauge(task, 0, int32_t(std::clamp<int64_t>(gain, 1, INT32_MAX)), 100);
    }
    return r;
}

void Cmd_ChooseMove(Task* task) {
    Cmd_PickMove(task, -1);
}

// An index outside the move's tables clears the table, after which Cmd_FindMove can start nothing
// but still latches C.
void Cmd_Select(Task* task, int32_t index) {
    BattleObject* o = Bat_Obj(task);
    if (!o || index == WAZA_KEEP)
        return;
    if (!o->move || !o->move->cmds || index < 0 || index >= o->move->cmdCount)
        o->cmdTable = nullptr;
    else
        o->cmdTable = &o->move->cmds[index];
}

// ---------------------------------------------------------------------------
// Free movement.

void FreeMove_Clear(Task* task) {
    BattleObject* o = Bat_Obj(task);
    if (!o)
        return;
    o->freeMove = nullptr;
    o->mot.ch[CH_FREE].active = 0;
    o->freeSpeedX = o->freeSpeedY = 0;
    o->freeLimitX = o->freeLimitY = 0;
    o->freeTargetX = o->freeTargetY = 0;
    o->freeTargetLimitX = o->freeTargetLimitY = 0;
}

// Speed restarts from rest under the element's starting limits; an index outside the list ends
// free movement altogether.
void FreeMove_Select(Task* task, int32_t index) {
    BattleObject* o = Bat_Obj(task);
    if (!o || index == WAZA_KEEP)
        return;
    if (!o->move || !o->move->frees || index < 0 || index >= o->move->freeCount) {
        FreeMove_Clear(task);
        return;
    }
    const FreeMoveElement* e = &o->move->frees[index];
    o->freeMove = e;
    o->mot.ch[CH_FREE].active = 1;
    o->freeSpeedX = o->freeSpeedY = 0;
    o->freeLimitX = e->startLimitX;
    o->freeLimitY = e->startLimitY;
}

// Degrees run clockwise from right, as the screen's y grows downwards: down is 90, up and left
// 225. Opposite directions held together give -1, like no direction.
int32_t FreeMove_HeldAngle(uint32_t held) {
    const bool up = held & BTN_UP, down = held & BTN_DOWN;
    const bool left = held & BTN_LEFT, right = held & BTN_RIGHT;
    if ((up && down) || (left && right))
        return -1;
    if (up)
        return left ? 225 : right ? 315 : 270;
    if (down)
        return left ? 135 : right ? 45 : 90;
    if (left)
        return 180;
    if (right)
        return 0;
    return -1;
}

namespace {

// The target speed of one axis: the lever accelerates (minus or plus),
// without it the speed decays toward 0; held within the current limit.
int32_t TargetSpeed(int32_t cur, bool minus, bool plus, int32_t accel, int32_t decel,
                    int32_t limit) {
    // Sums are made in 64 bits so they can't overflow. Decay stops at zero: speed 20 with a decel
    // of 30 becomes 0, not -10.
    int64_t t;
    if (minus) {
        t = int64_t(cur) - accel;
    } else if (plus) {
        t = int64_t(cur) + accel;
    } else if (cur > 0) {
        t = std::max<int64_t>(int64_t(cur) - decel, 0);
    } else {
        t = std::min<int64_t>(int64_t(cur) + decel, 0);
    }
    // The limit's sign is ignored: speed 90 plus 20 under a limit of 100 or -100 gives 100.
    const int64_t l = std::abs(int64_t(limit));
    return int32_t(std::clamp<int64_t>(t, -l, l));
}

// Never overshoots the end: from 500 to 300 in steps of 150 it goes to 350, then 300.
int32_t TargetLimit(int32_t cur, int32_t end, int32_t step) {
    if (cur > end)
        return int32_t(std::max<int64_t>(int64_t(cur) - step, end));
    if (cur < end)
        return int32_t(std::min<int64_t>(int64_t(cur) + step, end));
    return cur;
}

// Closes one part in frames of the remaining gap, so frames must not be zero. From 0 to 100 with
// frames running 4, 3, 2, 1 the value passes 25, 50 and 75 and lands exactly on 100.
int32_t Approach(int32_t cur, int32_t target, int32_t frames) {
    return int32_t(int64_t(cur) + (int64_t(target) - cur) / frames);
}

}  // namespace

void FreeMove_Update(Task* task) {
    BattleObject* o = Bat_Obj(task);
    if (!o || !o->freeMove)
        return;
    const FreeMoveElement* e = o->freeMove;
    const uint32_t h = o->heldDir;
    o->heldAngle = FreeMove_HeldAngle(h);
    // Speed targets are bounded by the present limits, not by the limit targets worked out below.
    o->freeTargetX = TargetSpeed(o->freeSpeedX, h & BTN_LEFT, h & BTN_RIGHT, e->accelX, e->decelX,
                                 o->freeLimitX);
    o->freeTargetY =
        TargetSpeed(o->freeSpeedY, h & BTN_UP, h & BTN_DOWN, e->accelY, e->decelY, o->freeLimitY);
    o->freeTargetLimitX = TargetLimit(o->freeLimitX, e->endLimitX, e->limitStepX);
    o->freeTargetLimitY = TargetLimit(o->freeLimitY, e->endLimitY, e->limitStepY);
    // A moving object takes its first part of the step at once; at speed 0 only the targets are
    // set.
    if (o->speed != 0) {
        FreeMove_Step(task);
        Motion_TickChannels(task, 1);
    }
}

void FreeMove_Step(Task* task) {
    BattleObject* o = Bat_Obj(task);
    if (!o || !o->freeMove)
        return;
    // An object that stands still has no step to reach: the targets are
    // taken at once.
    const int32_t f = std::max(o->framesToStep, 1);
    o->freeSpeedX = Approach(o->freeSpeedX, o->freeTargetX, f);
    o->freeSpeedY = Approach(o->freeSpeedY, o->freeTargetY, f);
    o->freeLimitX = Approach(o->freeLimitX, o->freeTargetLimitX, f);
    o->freeLimitY = Approach(o->freeLimitY, o->freeTargetLimitY, f);
}

// Returns 0 and leaves the outputs untouched when no free movement is selected; either pointer may
// be null.
int Cmd_FreeMoveVelocity(Task* task, int32_t* x, int32_t* y) {
    const BattleObject* o = Bat_Obj(task);
    if (!o || !o->freeMove)
        return 0;
    if (x)
        *x = o->freeSpeedX;
    if (y)
        *y = o->freeSpeedY;
    return 1;
}

// Only the motion channel stops: the element and speeds stay, so Cmd_FreeMoveVelocity still
// reports them.
void FreeMove_SetInactive(Task* task) {
    if (BattleObject* o = Bat_Obj(task))
        o->mot.ch[CH_FREE].active = 0;
}

void Cmd_SetNoCpuInput(Task* task) {
    if (BattleObject* o = Bat_Obj(task))
        o->noCpuInput = 1;
}

void Cmd_FreeMoveTick(Task* task) {
    FreeMove_Step(task);
}

void Cmd_FreeMoveUpdate(Task* task) {
    FreeMove_Update(task);
}
