// Hits: the attack of a battle object tested against every live object,
// the exchange that a successful test gives (hit, guard, perfect guard,
// clash or a mere touch) with its damage, gauges and screen effects, and
// the hit reaction that the victim plays at its next animation step.
//
// One exchange at a time is held in HitCtx, the record of the attacker's
// pass of Hit_Update; nothing in it is cleared between passes (after a
// miss the hit point is the one of the last rectangles that met).
//
// Counts and intervals live in the attacker's hit block, or in its
// parent's when the block's attack index is -2 (the parent's attack).
// Attack_Select resets them; hits on characters of -999 keeps the counts.
//
// Arithmetic stays in integers; products that can pass 2^31 are taken in
// 64 bits and narrowed. A maximum life of 0 counts as 100 % in every life
// percent. Random numbers are Sys_Rand, one draw per statement in the
// order of the rules.
//
// Main thread only, inside the battle frame.
#pragma once

#include <cstdint>

#include "engine/task.h"
#include "platform/io/rect.h"

struct AttackData;
struct BattleObject;
struct HitReaction;
struct Task;

// Result kinds of an exchange.
enum HitKind : uint8_t {
    HIT_TOUCH = 0,        // would have been a hit, without damage processing
    HIT_TOUCH_GUARD = 1,  // would have been a guard or perfect guard
    HIT_HIT = 2,
    HIT_NO_BLUE = 3,  // hit on a victim without a whole blue unit
    HIT_UNUSED4 = 4,
    HIT_ALLY_DELAY = 5,  // hit while the ally delay runs: no knock-about
    HIT_GUARD = 6,
    HIT_GUARD_HURT = 7,  // guard made during a hit reaction
    HIT_PERFECT = 8,
    HIT_CLASH = 9,
};

// Attack flags.
enum : uint8_t {
    ATK_UNGUARDABLE = 1u << 0,
    ATK_BIG_VOICE = 1u << 2,
    ATK_DAMAGE = 1u << 5,
    ATK_HITS_BEHIND = 1u << 7,
};
// Attack targets.
enum : uint8_t {
    ATK_TARGET_ENEMY = 1u << 0,
    ATK_TARGET_ALLY = 1u << 1,
    ATK_TARGET_SELF = 1u << 2,
};
// Hit-reaction flags.
enum : uint32_t {
    REACT_SPIN = 1u << 0,
    REACT_WALL = 1u << 1,
    REACT_STRAIGHT = 1u << 2,
    REACT_BOUNCE = 1u << 3,
    REACT_FREEZE = 1u << 4,
};
// Reaction slots.
enum : int32_t {
    REACT_GROUND_HIT = 0,
    REACT_GROUND_GUARD = 1,
    REACT_AIR_HIT = 2,
    REACT_AIR_GUARD = 3,
    REACT_DOWN = 4,
};
// hits on characters / on bullets: never, never and keep the counts, no
// limit.
inline constexpr int16_t HITS_NEVER = -998;
inline constexpr int16_t HITS_KEEP = -999;
inline constexpr int16_t HITS_UNLIMITED = -1;
inline constexpr int32_t KNOCK_NONE = -999;

// The hit block of a battle object as the three hit parts share it.
struct HitBlock {
    uint16_t hits;                // exchanges of kinds 2 to 5 with the attack
    uint16_t actorHitTotal;       // frames with an exchange with an actor
    uint16_t actorHits[32];       // per actor slot
    uint16_t bulletHitTotal;      // frames with an exchange with a bullet
    uint16_t bulletInterval;      // passes of Hit_Close before a bullet again
    uint8_t clashLatch[32];       // per other actor slot
    int32_t comboCorrVictim;      // combo correction as victim
    const AttackData* attack;     // the current attack, null none
    const HitReaction* slots[5];  // the reaction slots
    const HitReaction* reaction;  // the one chosen for the pending hit
    TaskRef attacker;             // of the pending hit
    TaskRef attackerActor;        // and its owner actor
    int32_t knockAngle = KNOCK_NONE;
    uint8_t wallHit;
    uint8_t bounce;
    uint8_t bounceCount;
    uint8_t storedKind;  // kind of the last exchange as victim
    uint8_t bigVoice;
    uint32_t hitFrame;  // the world's frame counter at the choice
};

// The exchange in progress.
struct HitContext {
    Task* attacker;
    Task* victim;
    BattleObject* counter;  // whose counts and intervals (attacker or parent)
    const AttackData* attack;
    uint8_t counting;  // 0 off
    uint8_t kind;      // HitKind
    int32_t damage;
    int32_t onScreen;
    Rect overlap;
    int32_t hitX, hitY;
};
extern HitContext HitCtx;

// What the hits need from the battle modes above, filled by them at
// start-up; a null entry does nothing (or gives the value named).
struct HitModeHooks {
    // Byte 0 of the practice settings (null: 0).
    int32_t (*practiceGuard)() = nullptr;
    // The current Hell stage kind (null: 0).
    int32_t (*hellStageKind)() = nullptr;
    void (*trialTeamAddScore)(int32_t level) = nullptr;
    void (*trialSoloAddScore)(int32_t level) = nullptr;
    void (*blockingAddCounter)(Task* a, Task* v, int32_t n) = nullptr;
    // Each enemy defeated (side 2), by its move set, in every game mode.
    void (*trialPairCountHit)(int32_t set) = nullptr;
    // The combo score of a combo of a side-0 actor as it closes, in
    // GM_TRIAL_SOLO and GM_TRIAL_TEAM.
    void (*trialSoloUpdateMaxCombo)(int32_t score) = nullptr;
    void (*trialTeamUpdateMaxCombo)(int32_t score) = nullptr;
    // The experience of each orb the player collects (1, 50 or 400), in
    // GM_SURVIVAL.
    void (*survivalAddPoints)(int32_t points) = nullptr;
    void (*practiceShowDamage)(int32_t kind, int32_t damage, int32_t moves) = nullptr;
    void (*hellDamageCut)(Task* v, int32_t* t) = nullptr;
    // Each resolved exchange (the battle runner's trace).
    void (*onExchange)(Task* a, Task* v, int32_t kind, int32_t damage, int32_t life) = nullptr;
};
extern HitModeHooks HitHooks;

// ---------------------------------------------------------------------------
// Detection.

// 1 tested, 0 not.
int Hit_Update(Task* task);
int Hit_Prepare(Task* task);
void Hit_Close(Task* task);
// 0 refused by the target rules, 1 no hit, 2 hit, 3 clash.
int Hit_Test(Task* attacker, Task* victim, Task* task);
int Hit_TestActor(Task* attacker, Task* victim, Task* task);
int Hit_TestBullet(Task* attacker, Task* victim, Task* task);
int Hit_TestClash(Task* attacker, Task* victim);
// 2 to 5, the attack rectangle that met rect, or -1.
int Hit_AttackRectTest(Task* attacker, const Rect* rect);
int Hit_TestActorBody(Task* attacker, Task* task);
int Hit_TestBulletBody(Task* attacker, Task* task);

// ---------------------------------------------------------------------------
// Results and damage.

void Hit_Resolve(Task* a, Task* v, int32_t r);
int32_t Hit_GetResultKind(Task* a, Task* v);
void Hit_OnTouch(Task* a, Task* v);
void Hit_OnHit(Task* a, Task* v);
void Hit_OnGuard(Task* a, Task* v);
void Hit_OnPerfectGuard(Task* a, Task* v);
void Hit_OnClash(Task* a, Task* v);
void Hit_SlowMotion(Task* a, Task* v, int32_t extra);
void Hit_ScreenEffects(Task* a, Task* v);
void Hit_ShakeVictim(Task* a, Task* v, int32_t amplitude, int32_t step);
// 0 or more.
int32_t Hit_CalcDamage(Task* a, Task* v);
// -1 nothing applied, 0 applied, 1 defeated now, 2 already defeated.
int Hit_ApplyDamage(Task* a, Task* v);
// The victim v defeated by a (null: by no attacker; then nothing of the
// exchange's record is read and no attacker or victim flag is set).
void Hit_Kill(Task* a, Task* v);
// amount life (above 0) taken from the first life block of actor v outside
// an exchange (the debug keys), under the rule of a hit's damage: the life
// gauge shows it, and at 0 or below the life stays at 0 and the actor is
// defeated (Hit_Kill without an attacker). -1 nothing applied (not an
// actor, no amount), 0 applied, 1 defeated now, 2 already defeated.
int Hit_TakeLife(Task* v, int32_t amount);
// 1 set, 0 not.
int Hit_StartFinishCountdown(Task* v, int32_t n);
void Hit_FinishEffects(Task* a, Task* v);
void Hit_ComboBookkeeping(Task* r, Task* v);

// ---------------------------------------------------------------------------
// Reactions.

void Hit_ChooseReaction(Task* a, Task* v);
int Hit_ApplyReaction(Task* v);
int Reaction_SetAngle(Task* v);
int Reaction_SetSpeed(Task* v, const HitReaction* r);
int Reaction_SetGravity(Task* v, const HitReaction* r);
void Reaction_PushAttacker(Task* a, Task* v);
