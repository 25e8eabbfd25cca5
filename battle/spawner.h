// The enemy spawner and the battle events.
//
// Spawner: waves of enemies described by SpawnEntry records (the block is
// `Spawner`, battle/scriptstate.h). The first waiting entry holds the
// spawner: while the spawner clock (advanced by the player's animation
// steps) is below the entry's start time the clock runs; then the entry
// releases its enemies one by one at an interval, never more alive at
// once than its maximum. When no enemy is left the clock jumps to 5 steps
// before the next wave.
//
// Battle events: eight conditions set by the script (BatScript.events);
// the first that accepts in a fighting mode fires: its index is kept for
// the script and the battle world's end countdown is set. Once one has
// fired every later check gives -1 until the events are cleared.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "battle/scriptstate.h"

// The whole spawner zeroed.
void sECNT_Clear();
// A wave entry: a count below 1 does nothing; with all 64 entries in use
// the debug line "(Error!!)  sECNT_SetEnm" and nothing. The set is loaded
// when it is not yet.
void sECNT_SetEnm(int32_t startTime, int32_t maxAlive, int32_t side, int32_t set, int32_t count,
                  int32_t life, int32_t level, int32_t scale, int32_t special);
// One step of the spawner, at each animation step of the player's actor
// (fighting modes only).
void sECNT_Update();
// One enemy of the entry: 1 made, 0 not (no free slot, the weight limit,
// no entry).
int32_t sECNT_Spawn(SpawnEntry* entry);
// A side-1 actor that is free to speak plays the warning voice
// (situation 6); none free: nothing.
void sECNT_WarnVoice();
// With entries waiting and no enemy left standing: the clock moved to 5
// steps before the next waiting entry, 1; else 0.
int32_t sECNT_SkipToNextWave();

// Event kinds.
enum : int32_t {
    BEV_TIME = 0,
    BEV_MEKA_DOWN = 1,
    BEV_LIFE = 2,
    BEV_DEFEATED = 3,
    BEV_DEFEATED_DOWN = 4,
    BEV_DEATH = 5,
    BEV_SIDE_GONE = 6,
    BEV_KINDS = 7,
};

// The events of kind checked against value: -1 when one has already
// fired, 1 when a set event accepts (with fire non-zero it fires: its
// index kept, the end countdown set), else 0. Outside the fighting modes
// 0.
int32_t Bat_CheckEvents(int32_t kind, int32_t value, int32_t fire);
// Event index 0..7: kind, parameters, set flag 1; another index: the
// debug line "スクリプトのイベント設定数が最大を超えました" and nothing.
void SCR_EventSet(int32_t index, int32_t kind, int32_t param1, int32_t param2);
// The fired event's index, or -1.
int32_t SCR_EventGet();

// The checkers, by kind: 1 when the event accepts value, with *countdown
// the battle's end countdown; else 0.
int Bat_EvChkTime(const BattleEvent* e, int32_t value, int32_t* countdown);
int Bat_EvChkMeka(const BattleEvent* e, int32_t value, int32_t* countdown);
int Bat_EvChkLife(const BattleEvent* e, int32_t value, int32_t* countdown);
int Bat_EvChkMekaKind(const BattleEvent* e, int32_t value, int32_t* countdown);
int Bat_EvChkSideGone(const BattleEvent* e, int32_t value, int32_t* countdown);
