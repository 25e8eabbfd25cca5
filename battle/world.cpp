/*
 * Keeps the shared state of a battle: speed, brightness and zoom, experience, and the set-up and
 * clearing of rounds. The three controllers work alike: each update moves the slots by their mode,
 * then lets one slot decide, the slowest for speed and the one farthest from normal for brightness
 * and zoom. Experience leaves a beaten enemy as orbs and comes back through Bat_GainExp into the
 * record selected for the player's character. Bat_InitWorld must run before the rest, since it
 * sets the current records and the empty slot numbers.
 */
#include "battle/world.h"

#include <cstdlib>
#include <cstring>

#include "battle/camera.h"
#include "battle/effstream.h"
#include "battle/hits.h"
#include "battle/meka.h"
#include "battle/object.h"
#include "battle/phases.h"
#include "engine/capture.h"
#include "engine/mapstate.h"
#include "engine/se.h"
#include "platform/io/gamestate.h"
#include "platform/io/random.h"
#include "platform/io/values.h"

BattleWorldState BattleWorld = {};
int32_t BatBrightness = 31;
// Both hooks may stay null: the difficulty then reads as 0 and the system state is not reported.
int32_t (*Bat_GetDifficulty)() = nullptr;
void (*Bat_SetSystemState)(uint32_t state) = nullptr;

namespace {

// Experience needed for the next level, by the level reached.
const int32_t kExpNeed[9] = {50, 150, 450, 850, 1650, 2450, 3650, 4850, 6050};

int32_t BaseZoomNow() {
    return BattleMap.baseZoom;
}

int32_t Difficulty() {
    return Bat_GetDifficulty ? Bat_GetDifficulty() : 0;
}

// The difference is taken in 64 bits and capped, so extreme values cannot wrap and win the
// comparison.
int32_t Dist(int32_t a, int32_t b) {
    const int64_t d = int64_t(a) - b;
    return int32_t(d < 0 ? (-d > INT32_MAX ? INT32_MAX : -d) : (d > INT32_MAX ? INT32_MAX : d));
}

}  // namespace

void Bat_InitWorld() {
    BattleWorld = BattleWorldState{};
    // Zero is a valid slot number, so the cleared state needs -1 here to mean none.
    BattleWorld.partsSprSlot = -1;
    BattleWorld.iconSprSlot = -1;
    BattleWorld.playerSlot = -1;
    BattleWorld.slowCauser = -1;
    Bat_ResetExpRecords();
    // The current records name record 0 until a battle selects its own, so
    // that nothing reads through a null record.
    BattleWorld.curExp = &BattleWorld.exp[0];
    BattleWorld.curCombo = &BattleWorld.combo[0];
    BatBrightness = 31;
    Hud_Init();
    Meka_ResetSlots();
    Bat_InstallHooks();
}

// ---------------------------------------------------------------------------
// Speed.

void Bat_SpeedSlotApproach(int32_t k) {
    SpeedSlot& s = BattleWorld.speed.slots[k];
    // A slot at neutral or above is at rest, so an effect starts by setting a value below neutral.
    if (s.value >= SPEED_NEUTRAL)
        return;
    s.value += s.step;
    if (s.value > SPEED_NONE_ABOVE)
        s.value = SPEED_NEUTRAL;
    // The step itself drifts towards stepTarget after being used, so the return to neutral can
    // speed up or slow down.
    Val_Approach(&s.step, s.stepChange, s.stepTarget);
    s.shown = s.value;
}

// Here step counts the updates left, not an amount. Dividing the remaining distance by it makes
// the last update land exactly: from 10 to 0 in 3 steps the value goes 7, 4, 0, the rounding being
// absorbed at the end.
void Bat_SpeedSlotLinear(int32_t k) {
    SpeedSlot& s = BattleWorld.speed.slots[k];
    if (s.step <= 0)
        return;
    s.value += (s.target - s.value) / s.step;
    s.step--;
    s.shown = s.value;
}

void Bat_UpdateSpeed() {
    SpeedController& c = BattleWorld.speed;
    c.head.value = SPEED_NEUTRAL;
    for (int32_t k = 0; k < CTRL_SLOTS; k++) {
        const SpeedSlot& s = c.slots[k];
        if (s.mode == 0)
            Bat_SpeedSlotApproach(k);
        else if (s.mode == 1)
            Bat_SpeedSlotLinear(k);
        // s is a reference, so this sees the value just updated. The strict comparison gives a tie
        // to the lower slot. When no slot is below neutral, winner keeps its former number and the
        // value stays neutral.
        if (s.value < c.head.value) {
            c.head.winner = uint8_t(k);
            c.head.value = s.value;
            if (c.head.value > SPEED_NONE_ABOVE)
                c.head.value = SPEED_NEUTRAL;
        }
    }
    c.head.valueAfter = c.head.value;
}

// Mode 0 at the neutral value is the resting state: Bat_SpeedSlotApproach returns at once for it.
void Bat_ResetSpeed() {
    SpeedController& c = BattleWorld.speed;
    c.head.value = c.head.valueAfter = SPEED_NEUTRAL;
    c.head.winner = 0;
    for (SpeedSlot& s : c.slots) {
        s.mode = 0;
        s.value = SPEED_NEUTRAL;
        s.stepTarget = s.stepChange = s.shown = 0;
    }
}

// ---------------------------------------------------------------------------
// Brightness.

void Bat_BrightSlotApproach(int32_t k) {
    BrightSlot& s = BattleWorld.bright.slots[k];
    // In this mode the target is a whole brightness level while the value is in 256ths: level 31
    // becomes 7936.
    const int64_t target = int64_t(s.target) * 256;
    int32_t t = int32_t(target > INT32_MAX ? INT32_MAX : target < INT32_MIN ? INT32_MIN : target);
    Val_Approach(&s.value, s.step, t);
    s.shown = s.value;
}

void Bat_BrightSlotLinear(int32_t k) {
    BrightSlot& s = BattleWorld.bright.slots[k];
    if (s.step <= 0)
        return;
    // In this mode the target is in the same 256ths as the value and is not scaled.
    s.value += (s.target - s.value) / s.step;
    s.step--;
    s.shown = s.value;
}

void Bat_UpdateBrightness() {
    BrightController& c = BattleWorld.bright;
    c.head.value = BRIGHT_NEUTRAL;
    for (int32_t k = 0; k < CTRL_SLOTS; k++) {
        const BrightSlot& s = c.slots[k];
        if (s.mode == 0)
            Bat_BrightSlotApproach(k);
        else if (s.mode == 1)
            Bat_BrightSlotLinear(k);
        // Darkening and brightening compete by distance from 31 in whole levels: level 20
        // (distance 11) beats level 40 (distance 9). A change of less than a level may not count.
        if (Dist(s.value / 256, 31) > Dist(c.head.value / 256, 31)) {
            c.head.winner = uint8_t(k);
            c.head.value = s.value;
        }
    }
    // The map gets its own copy of the level, so a change made to BatBrightness elsewhere lasts
    // until the next update.
    BatBrightness = c.head.value >> 8;
    BattleMap.brightness = BatBrightness;
    c.head.valueAfter = c.head.value;
}

void Bat_ResetBrightness() {
    BrightController& c = BattleWorld.bright;
    c.head.value = BRIGHT_NEUTRAL;
    for (BrightSlot& s : c.slots) {
        s.mode = 0;
        s.value = BRIGHT_NEUTRAL;
        s.target = 31;
        s.step = 0;
    }
}

// ---------------------------------------------------------------------------
// Zoom.

void Bat_ZoomSlotApproach(int32_t k) {
    ZoomSlot& s = BattleWorld.zoom.slots[k];
    // A value of -999 marks an unused slot; as a target it stands for the base zoom, read afresh
    // at each update.
    if (s.value == -999)
        return;
    const int32_t cur = BaseZoomNow();
    const int32_t t = s.target == -999 ? cur : s.target;
    s.value += s.step;
    // Arrival is tested by the sign of the step, so overshooting counts and is pulled back to the
    // target.
    if ((s.step > 0 && s.value >= t) || (s.step < 0 && s.value <= t)) {
        s.value = t;
        // A target other than the base starts the way back by itself. With base 256, target 320,
        // step 16 and returnStep 8 the value climbs to 320, then step becomes -8 and target 256,
        // and on reaching 256 the step turns 0. The sign of returnStep does not matter.
        if (t != cur) {
            const int32_t size = std::abs(s.returnStep);
            s.step = t > cur ? -size : size;
            s.target = cur;
        } else {
            s.step = 0;
        }
    }
}

void Bat_ZoomSlotLinear(int32_t k) {
    ZoomSlot& s = BattleWorld.zoom.slots[k];
    if (s.value == -999 || s.step <= 0)
        return;
    const int32_t t = s.target == -999 ? BaseZoomNow() : s.target;
    s.value += (t - s.value) / s.step;
    s.step--;
}

void Bat_UpdateZoom() {
    ZoomController& c = BattleWorld.zoom;
    const int32_t cur = BaseZoomNow();
    c.head.value = cur;
    for (int32_t k = 0; k < CTRL_SLOTS; k++) {
        const ZoomSlot& s = c.slots[k];
        if (s.mode == 0)
            Bat_ZoomSlotApproach(k);
        else if (s.mode == 1)
            Bat_ZoomSlotLinear(k);
        // An unused slot counts as the base zoom, so its distance is 0 and it cannot win.
        const int32_t v = s.value == -999 ? cur : s.value;
        if (Dist(v, cur) > Dist(c.head.value, cur)) {
            c.head.winner = uint8_t(k);
            c.head.value = v;
        }
    }
    BattleMap.zoom = c.head.value;
    c.head.valueAfter = c.head.value;
}

void Bat_ResetZoom() {
    ZoomController& c = BattleWorld.zoom;
    c.head.value = BaseZoomNow();
    for (ZoomSlot& s : c.slots) {
        s.mode = 0;
        s.value = s.target = -999;
        s.step = s.returnStep = 0;
    }
}

ZoomSlot* Bat_ZoomSlot(int32_t n) {
    return n >= 0 && n < CTRL_SLOTS ? &BattleWorld.zoom.slots[n] : nullptr;
}

// ---------------------------------------------------------------------------
// Experience and combo records.

void Bat_ResetExpRecords() {
    for (ExpRecord& e : BattleWorld.exp)
        e = {0, 0, 0, kExpNeed[0]};
}

// Several sets can share one record, so experience carries over between them. Sets without a
// record give -1.
int32_t Bat_CharRecordOf(int32_t set) {
    switch (set) {
        case 4:
        case 19:
        case 73:
        case 77:
            return 0;
        case 6:
        case 74:
            return 1;
        case 8:
        case 75:
            return 2;
        case 9:
        case 26:
            return 3;
        case 10:
            return 4;
        case 13:
            return 5;
        case 14:
        case 18:
        case 76:
            return 6;
        default:
            return -1;
    }
}

// A set without a record leaves the previous selection in place, so the pointers stay valid.
void Bat_SelectCharRecords(int32_t set) {
    const int32_t r = Bat_CharRecordOf(set);
    if (r < 0)
        return;
    BattleWorld.curExp = &BattleWorld.exp[r];
    BattleWorld.curCombo = &BattleWorld.combo[r];
}

static Task* PlayerMekaTask() {
    const int32_t p = BattleWorld.playerSlot;
    if (p < 0 || p >= MEKA_SLOTS || !MekaSlots[p].inUse)
        return nullptr;
    return TASK_Resolve(MekaSlots[p].task);
}

Task* Bat_PlayerTask() {
    return PlayerMekaTask();
}

void Bat_DropExp(int32_t x, int32_t y, int32_t amount, Task* target) {
    if (GameMode == GM_PRACTICE || GameMode == GM_BLOCKING || GameMode == GM_HELL)
        return;
    if (!target || !target->active)
        return;
    // The amount is split into large, middle and small orbs, and a rest below 450 is lost: 205000
    // gives one of 180000, one of 22500 and five of 450, dropping 250.
    const int32_t counts[3] = {amount / 180000, amount % 180000 / 22500,
                               amount % 180000 % 22500 >= 450 ? amount % 180000 % 22500 / 450 : 0};
    // The order matches the counts above. Bat_NoExpOrbs recognises orbs by these same numbers, 30
    // to 32, so the two must change together.
    const int32_t moves[3] = {32, 31, 30};
    for (int32_t i = 0; i < 3; i++) {
        for (int32_t n = 0; n < counts[i]; n++) {
            Task* orb = Bat_ObjCreateAt(TASK_EFFECT, nullptr, 3, moves[i], x, y);
            // When no orb can be made the rest are given up. The large ones come first, so the
            // small ones are the likelier loss.
            if (!orb)
                return;
            if (BattleObject* o = Bat_Obj(orb))
                o->target1 = TASK_Ref(target);
        }
    }
}

void Bat_DropEnemyExp(Task* meka) {
    if (GameMode == GM_PRACTICE || GameMode == GM_BLOCKING || GameMode == GM_HELL)
        return;
    MekaSlot* s = Meka_SlotOf(meka);
    const BattleObject* o = Bat_Obj(meka);
    if (!s || !o || s->side != 2)
        return;
    // The extra 450 guarantees at least one small orb even for a yield of 0. 64 bits leave room
    // for the factors that follow.
    int64_t amount = int64_t(s->expYield) + 450;
    if (s->special)
        amount *= 2;
    // A scale above 256 raises the amount in proportion, 512 doubling it; a smaller one does not
    // reduce it.
    if (o->scale > 256)
        amount = amount * o->scale / 256;
    // Sets other than 4 get half as much again: 450 becomes 675, which is still one small orb.
    amount = BattleWorld.playerSet == 4 ? amount * 100 / 100 : amount * 150 / 100;
    if (amount > INT32_MAX)
        amount = INT32_MAX;
    // The orbs start up to 16 to either side of the actor and 0 to 15 above it.
    const int32_t x = meka->position->now.x + 16 - Sys_Rand() % 33;
    const int32_t y = meka->position->now.y - Sys_Rand() % 16;
    Bat_DropExp(x, y, int32_t(amount), PlayerMekaTask());
}

void Bat_GainExp(int32_t kind) {
    Task* player = PlayerMekaTask();
    const BattleObject* po = Bat_Obj(player);
    if (!po || (po->state & OBJ_DEFEATED))
        return;
    // These gains are the orb amounts divided by 450: 450 gives 1, 22500 gives 50 and 180000 gives
    // 400.
    const int32_t gain = kind == 0 ? 1 : kind == 1 ? 50 : 400;
    // Survival turns every orb into shop points, whatever the level.
    if (GameMode == GM_SURVIVAL && HitHooks.survivalAddPoints)
        HitHooks.survivalAddPoints(gain);
    ExpRecord* e = BattleWorld.curExp;
    if (!e || e->level >= 9)
        return;
    e->exp += gain;
    e->total += gain;
    // One orb can pass several levels. From level 0 with no experience a gain of 400 pays 50, then
    // 150, and stops at level 2 with 200 towards the next 450.
    while (e->exp >= e->need && e->level < 9) {
        e->exp -= e->need;
        e->level++;
        // Level 9 is the last. The table has nine entries, so reading a need for it would run past
        // the end; the record is zeroed instead.
        if (e->level >= 9) {
            e->exp = e->total = e->need = 0;
        } else {
            e->need = kExpNeed[e->level];
        }
        MekaSlot* s = Meka_SlotOf(player);
        if (s && s->gauges.length < 10)
            s->gauges.length++;
        Bat_ObjCreateAt(TASK_EFFECT, player, 3, 29, player->position->now.x,
                        player->position->now.y);
        if (GameMode == GM_SURVIVAL) {
            // In survival each level gained also queues 250 life for the player.
            if (BattleObject* o = Bat_Obj(player))
                o->life[0].pending += 250;
        }
        if (e->level >= 9)
            break;
    }
}

int Bat_NoExpOrbs() {
    for (int32_t i = TaskActiveHead; i >= 0;) {
        const Task* t = TASK_DATA[i];
        const BattleObject* o = t->battle;
        if (t->active && t->category == TASK_EFFECT && o && o->set == 3 && o->moveNo >= 30 &&
            o->moveNo <= 32)
            return 0;
        i = t->next;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Pause.

void Bat_SetPause(int32_t on) {
    if (on) {
        ScreenCapture.Capture();
        // Paused already: the mode stays, so that the resume finds the mode
        // from before the pause.
        if (GameMode != GM_BATTLE_PAUSE)
            App_SetGameMode(GM_BATTLE_PAUSE);
    } else {
        ScreenCapture.Release();
        // Resuming while not paused leaves the mode alone.
        if (GameMode == GM_BATTLE_PAUSE)
            App_SetGameMode(PreviousGameMode);
    }
}

// ---------------------------------------------------------------------------
// Begin, round set-up, reset and end.

void Bat_Begin(int32_t gauges, int32_t, int32_t, int32_t comboDisplay, int32_t expGauge) {
    Bat_LoadParts();
    if (gauges) {
        for (MekaSlot& s : MekaSlots) {
            Task* t = s.inUse ? TASK_Resolve(s.task) : nullptr;
            const BattleObject* o = Bat_Obj(t);
            // Actors that are suspended at this moment get no gauge here.
            if (!o || o->suspend != 0)
                continue;
            Gauge_Create(t, s.side == 0 || s.side == 1 || s.special ? 0 : 1);
        }
    }
    // The display keeps itself in the BattleWorld; a second one is refused.
    if (comboDisplay)
        ComboDisplay_Create(2, 240);
    if (expGauge)
        Hud_CreateExpGauge(100, 52);
}

// The gauges and the combo display go before the parts are freed, the reverse of Bat_Begin, which
// loads the parts first.
void Bat_End() {
    for (MekaSlot& s : MekaSlots) {
        if (!s.inUse)
            continue;
        Gauge_Remove(TASK_Resolve(s.task));
        Gauge_KillWazaGauges(&s.gauges);
    }
    if (Task* d = TASK_Resolve(BattleWorld.comboDisplay))
        ComboDisplay_Delete(d);
    // The reference is cleared so that the next Bat_Begin can create a display again.
    BattleWorld.comboDisplay = TaskRef();
    Bat_FreeParts();
    Hud_KillExpGauge();
}

void Bat_SetupRound() {
    BattleWorld.frameCounter = 0;
    BattleWorld.endCountdown = 0;
    BattleWorld.playerSteps = 0;
    for (int32_t i = 0; i < MEKA_SLOTS; i++)
        Meka_InitFromParams(i);
    static const int32_t kTokens[4] = {60, 90, 999, 35};
    const int32_t d = Difficulty();
    BattleWorld.tokens[0] = 999;
    // A difficulty outside 0 to 3 gets 999, the same as difficulty 2.
    BattleWorld.tokens[1] = d >= 0 && d < 4 ? kTokens[d] : 999;
    if (Bat_SetSystemState)
        Bat_SetSystemState(0x80000);
    const int32_t p = BattleWorld.playerSlot;
    // The input is assigned after the slots are initialised above, and just for a player slot in
    // use.
    if (p >= 0 && p < MEKA_SLOTS && MekaSlots[p].inUse)
        MekaSlots[p].input = GameInput;
}

void Bat_Reset(int32_t stopSounds) {
    Bat_SetPlayerMeka(4, 0);
    for (MekaSlot& s : MekaSlots) {
        Task* t = s.inUse ? TASK_Resolve(s.task) : nullptr;
        if (!t)
            continue;
        // An actor of set 15 is put back to standing even if it is a companion; other companions
        // are deleted.
        if (s.set == 15)
            Meka_SetState(t, 14, CMD_STAND, 0);
        else if (Meka_IsCompanion(t))
            TASK_Delete(t);
    }
    Bat_ResetSpeed();
    Bat_ResetBrightness();
    Bat_ResetZoom();
    Fx_LinesOff();
    MAP_ResetQuake();
    if (BattleWorld.playerSlot >= 0)
        sMap_Scroll_RockZure(BattleWorld.playerSlot, 15, 0);
    BatBrightness = 31;
    if (stopSounds)
        Se_StopAll();
    TASK_DeleteBattle();
    Eft_StreamStop(-1);
    sECNT_Clear();
    // The tasks are resolved again because the deletions above may have removed some. What is left
    // in the slots is then reset for the next battle.
    for (MekaSlot& s : MekaSlots) {
        if (Task* t = s.inUse ? TASK_Resolve(s.task) : nullptr)
            Meka_ResetForBattle(t);
    }
}
