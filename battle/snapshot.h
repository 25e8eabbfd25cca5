// The battle snapshot: the whole battle state of a save, a fixed block of
// BAT_SNAPSHOT_SIZE bytes that the save file keeps as its second packed
// block. Bat_SaveSnapshot writes it field by field (little-endian, every
// unused byte zero), Bat_CheckSnapshot tests a block read from a file and
// Bat_LoadSnapshot rebuilds the battle from a block that passed the test.
//
// Layout (offsets in the block):
//   0      u16 0, 2 bytes 0
//   4      the previous game mode
//   8      the battle clock, 12 the player's move set, 16 the player slot
//   20     the seven experience records (4 x i32 each)
//   132    the seven combo records (3 x i32 each)
//   216    BattleScriptState (524 bytes, battle/scriptstate.h)
//   740    32 actor records of SNAP_ACTOR_SIZE bytes, one per actor slot,
//          all zero for a free slot (see snapshot.cpp for the record)
//   42212  the loaded map, -1 none
//   42216  the actor slot the camera follows, -1 none (0 without a map)
//   42220  the camera block (56 x i32, engine/mapstate.h)
//   42444  the enemy spawner (2,580 bytes)
//   45024  the eight effect streams (44 bytes each)
//   45376  the speed controller, 45556 brightness, 45688 zoom
//   45820  64 bytes 0
// Words that name things of the running program (pointers, task handles,
// surface slots) are written as 0 and never read back.
//
// A block is outside input: Bat_CheckSnapshot refuses every index out of
// range before anything is reset, so that Bat_LoadSnapshot never sees one.
//
// Main thread only.
#pragma once

#include <cstdint>

class DataStream;

inline constexpr uint32_t BAT_SNAPSHOT_SIZE = 45884;
inline constexpr uint32_t SNAP_ACTOR_SIZE = 1296;
inline constexpr uint32_t SNAP_ACTORS_OFFSET = 740;
inline constexpr uint32_t SNAP_MAP_OFFSET = 42212;
inline constexpr uint32_t SNAP_SPAWNER_OFFSET = 42444;
inline constexpr uint32_t SNAP_STREAMS_OFFSET = 45024;
inline constexpr uint32_t SNAP_CONTROLLERS_OFFSET = 45376;

// Fills block (BAT_SNAPSHOT_SIZE bytes) from the running battle. 1 ok.
int Bat_SaveSnapshot(uint8_t* block);
// 1 when every field of the block is in range (see the head of this file);
// 0 with the reason in a debug line (and in *why when given).
int Bat_CheckSnapshot(const uint8_t* block, const char** why = nullptr);
// Rebuilds the battle from the block: 1 done; 0 (nothing changed) when the
// block fails Bat_CheckSnapshot.
int Bat_LoadSnapshot(const uint8_t* block);

// The parts: the actor records and the map with the camera.
void Bat_SaveMekas(DataStream* out);
void Bat_SaveMapState(DataStream* out);
void Bat_LoadMekas(DataStream* in);
void Bat_LoadMapState(DataStream* in);
