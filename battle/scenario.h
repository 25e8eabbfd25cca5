// The scenario's battle functions: what the script commands 94 to 166 run
// (starting, running, pausing and releasing a scenario battle, the staging
// switches, clock and kill counters, the battle modes' starts and results,
// effects and effect streams, the map and camera commands, brightness and
// slow motion, loading actor sets and placing, moving and removing actors),
// and the small shared pieces every battle command uses: stopping and
// resuming the script and the player-id convention.
//
// Actor ids are MekaSlot numbers; -333 names the player's actor. Ids come
// from the script and are not trusted: an id that does not resolve to a
// slot 0..31 does nothing (commands that report a missing actor show their
// error box for it). Heights count upwards from the ground line
// (y = ground y - height); -999 in a coordinate or level keeps the current
// value where a command says so.
//
// Main thread only.
#pragma once

#include <cstdint>

// The player's actor in an actor id.
inline constexpr int32_t SCR_PLAYER_ID = -333;
// No parent actor in Eft_Set.
inline constexpr int32_t SCR_NO_PARENT = -998;
inline constexpr int32_t SCR_KEEP = -999;

// What the scenario functions need of the adventure above, filled by the
// adventure at start-up: the script's wait word (ScriptWaitState: 1 stopped,
// 2 running) read and set (null: reads 0, sets nothing).
extern uint32_t (*Bat_GetScriptWait)();
extern void (*Bat_SetScriptWait)(uint32_t value);

// The script stopped (wait word 1); SCR_Resume lets a stopped script go on
// (1 becomes 2, any other wait stays).
void SCR_Suspend();
void SCR_Resume();
// id, except -333: the player's slot (-1 without a player).
int32_t SCR_MekaId(int32_t id);
// The slot of id when it names a live actor (0..31, in use), else -1.
int32_t SCR_LiveSlot(int32_t id);

// Hands the player's control between actors, only in GM_BATTLE_READY and
// GM_BATTLE: the first used slot of side 0 or 1 with the set; op 0 takes
// control, 1 hands it to the computer, 2 freezes the actor. 1 when an
// actor was found, else 0.
int32_t Bat_SetPlayerMeka(int32_t set, int32_t op);

// Start, run, pause, release (commands 94 to 98).
void Bat_Start();
void Bat_Release();
void SCR_BattleRun(int32_t hud);
void SCR_BattleReady();
void SCR_BattlePause(int32_t on);

// The GM_BATTLE_READY switches, the clock and the counters (99 to 106).
void SCR_SetContact(int32_t on);
void SCR_SetHit(int32_t on);
void SCR_SetVoice(int32_t on);
void SCR_SetSe(int32_t on);
void SCR_ResetClock();
// which non-zero: the battle clock; 0: the frame counter.
int32_t SCR_GetClock(int32_t which);
// The kills of the actor in slot id (0 outside 0..31).
int32_t SCR_GetMekaKills(int32_t id);
// The signed result byte (nothing writes it: 0).
int32_t SCR_GetResultByte();

// The battle modes that commands 107 to 133 open, by entry. Each mode's
// start receives the command's integer arguments in order. The modes fill
// the table at start-up (they live in a higher layer); an empty entry
// writes the debug line "not built yet: battle mode N" (N the command) and
// the script goes on. With an entry the script is stopped first and the
// mode lets it go on when it ends.
enum ScenarioModeEntry : int32_t {
    SCRMODE_CHRSEL,              // 107 (a, b, c, d, columns)
    SCRMODE_PRACTICE,            // 111 (a, b)
    SCRMODE_STAGESEL,            // 112
    SCRMODE_SHOP,                // 114
    SCRMODE_SURVIVAL,            // 115 (a, b, c, d)
    SCRMODE_BLOCKINGSEL,         // 116
    SCRMODE_BLOCKING,            // 118 (stage, b)
    SCRMODE_TRIAL_ROUNDS,        // 119 (c1, c2, c3)
    SCRMODE_TIMEATTACK,          // 121 (c1, c2, c3)
    SCRMODE_TIMEATTACK_RESULT,   // 122
    SCRMODE_TIMEATTACK_RANKING,  // 123 (a)
    SCRMODE_TRIAL_TEAM,          // 124 (c1, c2, c3)
    SCRMODE_RANKRESULT,          // 125
    SCRMODE_HELLMENU,            // 126 (resume)
    SCRMODE_HELL,                // 128 (a, b, character)
    SCRMODE_HELLSELECT,          // 130
    SCRMODE_TRIAL_SOLO,          // 131
    SCRMODE_RANKCHECK,           // 132
    SCRMODE_TRIAL_PAIR,          // 133 (character, partner)
    SCRMODE_COUNT,
};
struct ScenarioModeHooks {
    void (*start[SCRMODE_COUNT])(const int32_t* args);
    // Entry i of character select's first (list 0) or second (list 1)
    // chosen list, -1 when i is not below the chosen count.
    int32_t (*chrSelResult)(int32_t list, int32_t i);
    void (*chrSelSetEntry)(int32_t list, int32_t id, int32_t value);
    int32_t (*stageSelResult)();     // chosen entry or -1
    int32_t (*blockingSelResult)();  // stage or -1
    int32_t (*trialRoundsResult)();  // 1 cleared, 0 not
};
extern ScenarioModeHooks SCR_Modes;
// The command number of a mode entry.
int32_t SCR_ModeCommand(ScenarioModeEntry entry);
// Stops the script and starts the mode, or the debug line without an entry.
void SCR_OpenMode(ScenarioModeEntry entry, const int32_t* args);
// The results (null entries: -1, or 0 for the trial rounds).
int32_t SCR_ChrSelResult(int32_t i);
int32_t SCR_ChrSelResult2(int32_t i);
void SCR_ChrSelSetEntry(int32_t list, int32_t id, int32_t value);
int32_t SCR_StageSelResult();
int32_t SCR_BlockingSelResult();
int32_t SCR_TrialRoundsResult();

// Effects (134 to 140). Eft_Set: 1 placed, 0 not; parent id -998 none, a
// parent that names no live actor shows the box "Eft_Set Error
// 存在しないキャラＩＤ %d" and places nothing.
int32_t Eft_Set(int32_t set, int32_t move, int32_t x, int32_t height, int32_t parentId);
void Eft_RemoveAll();
void Eft_StreamSet(int32_t stream, int32_t set, int32_t move, int32_t count, int32_t interval,
                   int32_t parentId);
void Eft_StreamStopCmd(int32_t stream);
void Eft_StreamMoveCmd(int32_t stream, int32_t x, int32_t height);
void Eft_StreamFollowCmd(int32_t stream, int32_t id);
void Eft_StreamScatterCmd(int32_t stream, int32_t radius);

// Map and camera (141 to 152). sMap_Load: 1 loaded, 0 not (a failed load
// leaves the view and the tasks untouched).
int sMap_Load(int32_t map, int32_t viewValue, int32_t area);
void sMap_Release();
void sMap_Scroll(int32_t x, int32_t height);
void sMap_Zoom(int32_t zoom);
void sMap_ZoomTo(int32_t frames, int32_t from, int32_t to);
void sMap_Quake(int32_t xAmplitude, int32_t xDecay, int32_t yAmplitude, int32_t yDecay);
void sMap_ScrollSpeed(int32_t speed, int32_t maximum, int32_t acceleration);
void sMap_ScrollOffset(int32_t x, int32_t y);
void sMap_Scroll_Rock(int32_t id);
void sMap_Scroll_RockZure(int32_t id, int32_t x, int32_t y);
void sMap_ScrollTo(int32_t frames, int32_t x, int32_t height);
void sMap_ScrollStop();

// Brightness and slow motion of the script (153, 154): slot 5 timed,
// -999 keeps the slot's value, frames at least 1; slow motion percent at
// most 51.
void SCR_BrightFade(int32_t frames, int32_t from, int32_t to);
void SCR_SlowMotion(int32_t frames, int32_t from, int32_t to);

// Move sets and actors (155 to 166). Sets outside 0..93 are refused: a
// debug line for a load or a placing, the release's box for a release
// (sets outside the database load nothing).
void SCR_LoadMoveSet(int32_t set, int32_t move);
void SCR_ReleaseMoveSet(int32_t set, int32_t move);
// Counted loads of an actor set (companions follow: 10 and 23 bring 11
// and 12, 14 brings 15 and 16); -1 releases every loaded set.
void Meka_Load(int32_t set);
void Meka_Release(int32_t set);
// Places an actor; 1 placed, 0 refused. Writes the trace line
// "actor SLOT set S side D x X y Y" (Meka_TraceActor).
int32_t Meka_Place(int32_t id, int32_t set, int32_t side, int32_t cpu, int32_t x, int32_t height,
                   int32_t facingRight, int32_t baseLevel, int32_t scale, int32_t edgeKind,
                   int32_t finish, int32_t special, int32_t life);
// The trace line "actor SLOT set S side D x X y Y" of an actor placed (by the
// script or the spawner) or restored from a snapshot.
void Meka_TraceActor(int32_t slot, int32_t set, int32_t side, int32_t x, int32_t y);
// id >= 0 (after resolving): that actor; -1: every actor; other negative
// values: every enemy (side 2).
void Meka_Remove(int32_t id);
void Meka_SetPos(int32_t id, int32_t x, int32_t height, int32_t edgeKind);
void Meka_SetMoveAngle(int32_t id, int32_t degrees);
// f 1 right, 0 left, -999 only clears the forced facing.
void Meka_SetFacing(int32_t id, int32_t f);
void Meka_SetVisible(int32_t id, int32_t visible);
void Meka_Heal(int32_t id, int32_t percent);
// The actor's movement patterns cleared (battle/patterns.h).
void Meka_AlgClear(int32_t id);
