// The course every trial shares: a fighting mode in which the player's
// character, alone or with an ally, fights a fixed schedule of enemies on a
// fixed battle map until the schedule is beaten or the player falls.
//
// States (the handler-table indices): 0 set-up, 1 intro (the screen held at
// the brightest level while the map loads, then faded back), 2 fight, 3
// victory, 4 defeat, 5 never entered, 6 finish. The retry key (escape or a
// right click), tested first by the intro, fight, victory and defeat,
// leads to the finish, which then resets the field and starts over from the
// set-up; only the finish without a retry leaves the mode.
//
// What differs between the trials (the map, the schedule, the defeats that
// win, the healing, the waits, the forced experience record) is the
// TrialCourse of each kind. The trial's character fights at its forced
// level; the finish keeps the stored entry's experience words and raises
// each best combo to what was fought (RECORD_STORE_BEST_COMBOS), counts the
// play and saves the battle record.
//
// Traces: "trial defeats N of M" at each defeat the running trial counts
// (M the defeats that win), "trial end cleared C life L" when it ends.
#pragma once

#include <cstdint>

#include "engine/task.h"
#include "modes/modeframe.h"

inline constexpr const char* TRIAL_SPRITE_FILE = "Bmp\\BatParts\\Trial.spr";
// The move whose resources every trial holds (move set 3) and the sounds:
// 235 when the last needed enemy falls, 277.
inline constexpr int32_t TRIAL_EFFECT_SET = 3;
inline constexpr int32_t TRIAL_EFFECT_MOVE = 141;
inline constexpr int32_t TRIAL_WIN_SE = 235;
inline constexpr int32_t TRIAL_SE_2 = 277;
// The character of the solo and pair trials' record.
inline constexpr int32_t TRIAL_CHARACTER = 88;
inline constexpr int32_t TRIAL_WIDGETS = 6;

enum TrialState : int32_t {
    TRIAL_SETUP = 0,
    TRIAL_INTRO = 1,
    TRIAL_FIGHT = 2,
    TRIAL_VICTORY = 3,
    TRIAL_DEFEAT = 4,
    TRIAL_UNUSED = 5,
    TRIAL_FINISH = 6,
    TRIAL_STATES = 7,
};

// One row of an enemy schedule (sECNT_SetEnm on side 2).
struct TrialEnemyRow {
    int32_t start, maxAlive, set, count, life, level, scale, special;
};

// The constants of one trial kind.
struct TrialCourse {
    int32_t map;            // the battle map the intro loads
    int32_t expLevel;       // the forced experience record: level
    int32_t expNeed;        //   and its fourth word
    int32_t winWaitSteps;   // steps after the last needed defeat
    int32_t victoryFrames;  // the victory poses' frames
};

class TrialMode : public BattleModeObject {
public:
    TrialMode(int32_t mode, const TrialCourse& course)
        : BattleModeObject(mode, MODEFRAME_FIGHTING), course_(course) {}

    // The fields as at program start (the tests' fresh object).
    void ResetFields();

    uint32_t retry = 0;              // 1 when the retry key ended the fight
    int32_t charSlots[2] = {0, 0};   // entries the finish counts and stores
    int32_t sprFile = -1;            // Trial.spr, -1 released
    uint32_t cleared = 0;            // 1 won, 0 lost
    int32_t savedDifficulty = 0;     // the setting, given back at the finish
    int32_t winClock = 0;            // the step clock at the last needed defeat
    TaskRef widgets[TRIAL_WIDGETS];  // deleted at the finish when alive
    int32_t score = 0;               // the solo trial's hits
    int32_t maxCombo = 0;            // the solo trial's best closed combo
    int32_t lifeAtEnd = 0;           // the player's life when won, 0 when lost
    int32_t defeats = 0;             // enemies defeated in this trial
    int32_t defeatsSeen = 0;         // the count the fight last reacted to
    int32_t needed = 0;              // the defeats that win

    // One defeat of the running trial (a trace line).
    void CountDefeat();

    // The states' handlers, in table order.
    int SetUp();
    int Intro();
    int Fight();
    int Victory();
    int Defeat();
    int Unused();
    int Finish();

protected:
    // The start's common part: the sprite file, the resources, the music,
    // the record of character 88, the character slots; then the game mode.
    void StartCourse(int32_t bgm);
    // The actors of the set-up.
    virtual void PlaceActors() = 0;
    // The schedule of enemies the intro fills.
    virtual void FillSchedule() = 0;
    // The life percent each counted defeat heals the player (and the ally).
    virtual int32_t Healing() const = 0;
    // The ally's slot healed with the player, or -1.
    virtual int32_t HealedAlly() const { return -1; }
    // Sprite file, resources and sounds given back.
    void Release();

    const TrialCourse& course_;

private:
    // 1 when the retry key was pressed: the state is the finish.
    int RetryKey();
};

// The defeat hook of the battle engine: counts the defeated enemy in the
// trial that is running (none outside one); sets 11, 12 and 16 never
// count.
void Trial_CountHit(int32_t set);
