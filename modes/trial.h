// The course every trial shares: a fighting mode in which the player's
// character, alone or with an ally, fights a fixed schedule of enemies on a
// fixed battle map until the schedule is beaten or the player falls.
//
// States (the handler-table indices of the solo and pair trials): 0 set-up,
// 1 intro (the screen held at the brightest level while the map loads, then
// faded back), 2 fight, 3 victory, 4 defeat, 5 never entered, 6 finish (the
// team trial finishes in 5 and never enters 6). The retry key (escape or a
// right click), tested first by the intro, fight, victory and defeat,
// leads to the finish, which then resets the field and starts over from the
// set-up; only the finish without a retry leaves the mode. The trial in
// rounds has states of its own after the intro, and there the same key
// quits: the finish then leaves the mode.
//
// What differs between the trials (the map, the schedule, the defeats that
// win, the healing, the waits, the forced experience record, a forced
// difficulty) is the TrialCourse of each kind. The trial's character fights
// at its forced level; the finish keeps the stored entry's experience words
// and raises each best combo to what was fought (RECORD_STORE_BEST_COMBOS),
// counts the play of the first two character slots, stores the first and
// saves the battle record. A capture of the screen still held when a trial
// starts or finishes is released, so that no fight is left frozen.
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
// The widget tasks: the six plates of the win banner.
inline constexpr int32_t TRIAL_WIDGETS = 6;
// The fighters of a team (the team trial, the trial in rounds).
inline constexpr int32_t TRIAL_TEAM_SIZE = 3;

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
// The team trial's finish comes before its state that is never entered.
enum TrialTeamState : int32_t {
    TRIAL_TEAM_FINISH = 5,
    TRIAL_TEAM_UNUSED = 6,
    TRIAL_TEAM_STATES = 7,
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
    int32_t finishState;    // the handler-table index of the finish
    bool keyRetries;        // the retry key starts over (else it quits)
    int32_t difficulty;     // the difficulty fought at, -1 the setting's
};

class TrialMode : public BattleModeObject {
public:
    TrialMode(int32_t mode, const TrialCourse& course)
        : BattleModeObject(mode, MODEFRAME_FIGHTING), course_(course) {}

    // The fields as at program start (the tests' fresh object).
    void ResetFields();

    uint32_t retry = 0;  // 1 when the retry key ended the fight
    // The character-select slots of the trial's characters (-1 none): the
    // finish counts the plays of the first two and stores the first.
    int32_t charSlots[TRIAL_TEAM_SIZE] = {0, 0, 0};
    int32_t sprFile = -1;            // Trial.spr, -1 released
    uint32_t cleared = 0;            // 1 won, 0 lost
    int32_t savedDifficulty = 0;     // the setting, given back at the finish
    int32_t winClock = 0;            // the step clock at the last needed defeat
    TaskRef widgets[TRIAL_WIDGETS];  // deleted at the finish when alive
    int32_t score = 0;               // the hits of the solo and team trials
    int32_t maxCombo = 0;            // their best closed combo
    int32_t lifeAtEnd = 0;           // the player's life when won, 0 when lost
    int32_t defeats = 0;             // enemies defeated in this trial
    int32_t defeatsSeen = 0;         // the count the fight last reacted to
    int32_t needed = 0;              // the defeats that win

    // One defeat of the running trial (a trace line).
    void CountDefeat();
    // A hit of the player's actor: 1, 3, 5 or 10 for hit level 0, 1, 2 or
    // any other; and a closed combo of the player's side, kept when it is
    // the best.
    void AddHitScore(int32_t level);
    void KeepMaxCombo(int32_t count);

    // Six plates of a sprite file's animation (its first six frames) that
    // fly apart into a row, wait `hold` frames and fade away, into out, with
    // sound 235: the win banners of the trials and the Hell battle.
    static void ShowLetters(TaskRef (&out)[TRIAL_WIDGETS], int32_t file, int32_t anim,
                            int32_t hold);

    // The states' handlers, in table order.
    int SetUp();
    int Intro();
    int Fight();
    int Victory();
    int Defeat();
    int Unused();
    int Finish();

protected:
    // The start's common part: the sprite file, the resources, the music (a
    // negative track: none), the character slots and the record of the
    // first; then the game mode.
    void StartCourse(int32_t bgm, int32_t first, int32_t second, int32_t third);
    // The actors of the set-up.
    virtual void PlaceActors() = 0;
    // The map the intro loads.
    virtual int32_t IntroMap() const { return course_.map; }
    // The schedule of enemies the intro fills.
    virtual void FillSchedule() = 0;
    // Once the intro's fade is low enough, as the fight begins (the state is
    // then the fight; a course may choose another).
    virtual void FightBegins() {}
    // The player's x from the map's left edge, where the set-up places it
    // and the intro puts it again.
    virtual int32_t StartX() const;
    // The forced experience level of the set-up and the one the finish
    // leaves behind.
    virtual int32_t SetUpLevel() const { return course_.expLevel; }
    virtual int32_t FinishLevel() const { return 6; }
    // The finish's first step, in a retry too: what the course holds of
    // its own (tasks, a running clock) given up.
    virtual void FinishBegins() {}
    // After the set-up's Bat_SetupRound.
    virtual void RoundIsSetUp() {}
    // The life percent each counted defeat heals the player (and the ally).
    virtual int32_t Healing() const = 0;
    // The ally's slot healed with the player, or -1.
    virtual int32_t HealedAlly() const { return -1; }
    // The frame that sees the defeats reach the number that wins: sound 235.
    virtual void NeededDefeatsSeen();
    // Sprite file, resources and sounds given back.
    virtual void Release();

    // 1 when the retry key was pressed: the state is the finish (a retry
    // when the course's key retries).
    int RetryKey();
    // The player's actor has fallen: knocked out and in its fall, or gone.
    static bool PlayerFell();
    // The player actor's life (0 without one).
    static int32_t PlayerLife();
    // The victory poses of the player's side.
    static void VictoryPoses();
    // The defeat's waiting: 1 before frame 20, and from then on while
    // neither a confirm nor a cancel is pressed and frame `last` is not
    // reached, with a random enemy's victory pose now and then; 0 once the
    // wait is over.
    int DefeatWaits(uint32_t last = 500);
    // The end of a fight by a fade to black over a capture of the screen:
    // the fight ended and the capture taken and faded from the plain level
    // to black over `fadeFrames`; and once the fade is over, the capture
    // released, the outcome kept (won: cleared, with the player's life)
    // and the finish next (1).
    void FadeToBlack(int32_t fadeFrames);
    int FadedOut(uint32_t won);
    // The rows of an enemy schedule into the spawner.
    static void AddSchedule(const TrialEnemyRow* rows, int32_t count);
    // The brightness script slot approaching target from value (whole
    // levels) by step (8.8) per frame.
    static void SetBrightSlot(int32_t value, int32_t target, int32_t step);
    // The win banner: six plates of Trial.spr's animation 0 (or of the
    // given file's animation) that fly apart into a row, wait and fade
    // away, with sound 235.
    void ShowBanner() { ShowBanner(sprFile, 0); }
    void ShowBanner(int32_t file, int32_t anim);
    // The banners' steps on an Exec slot: the scale pop (128 to 192 over
    // 22 frames, to 256 over 5) and the blend pop (mode 128 from 4 to 31
    // over 18, to 56 over 5, to 31 over 3, then mode 0 at 31); Hide puts
    // the task's picture out of sight until its blend pop.
    static void ScalePop(Task* t, int32_t slot);
    static void BlendPop(Task* t, int32_t slot);
    static void Hide(Task* t);

    const TrialCourse& course_;
};

// The trials of a team of up to three characters: the first the player's,
// the others (when not negative) its allies.
class TrialTeamBase : public TrialMode {
public:
    TrialTeamBase(int32_t mode, const TrialCourse& course) : TrialMode(mode, course) {}
    void ResetFields();

    // The fighters' move sets; the second and third -1 when absent.
    int32_t characters[TRIAL_TEAM_SIZE] = {0, 0, 0};

protected:
    // The characters and their slots stored, the start's common part.
    void StartTeam(int32_t c1, int32_t c2, int32_t c3);
    // Each loaded, then placed: the first at StartX on the player's side,
    // the second 50 and the third 100 pixels behind it as allies.
    void PlaceActors() override;
};

// The defeat hook of the battle engine: counts the defeated enemy in the
// trial that is running (none outside one), or lists it in the time
// attack while its clock runs; sets 11, 12 and 16 never count.
void Trial_CountHit(int32_t set);
