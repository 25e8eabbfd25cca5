// The battle-mode objects: one static instance per game mode 4 to 22. Each
// registers itself for its mode (platform/io/gamestate.h), and the shell
// runs its Frame while the mode is current.
#pragma once

#include <cstdint>

#include "modes/blocking.h"
#include "modes/blockingsel.h"
#include "modes/chrsel.h"
#include "modes/hell.h"
#include "modes/hellmenu.h"
#include "modes/menusprite.h"
#include "modes/modeframe.h"
#include "modes/practice.h"
#include "modes/rank.h"
#include "modes/shop.h"
#include "modes/stagesel.h"
#include "modes/survivalwaves.h"
#include "modes/taranking.h"
#include "modes/taresult.h"
#include "modes/trial.h"
#include "platform/io/gamestate.h"

class SoundBuffer;

// The states of the survival mode.
enum SurvivalState : int32_t {
    SURV_SETUP,        // the actors, the HUD, the first banner, the white screen
    SURV_ROUND_START,  // the round's music, map and enemies under the white screen
    SURV_FIGHT,        // until the wave is gone or the player is beaten
    SURV_BONUS,        // the bag of orbs after every tenth round first reached
    SURV_REWARD_DROP,  // the object that brings a reward
    SURV_NOTICE,       // a blocking training stage set opened
    SURV_PICTURE,      // a gallery picture won
    SURV_NEXT_ROUND,   // victory poses, the side back on its feet, the white flash
    SURV_GAME_OVER,    // the player beaten: the enemies pose, the screen goes dark
    SURV_PAUSE,        // the pause menu: resume or give up
    SURV_FINISH,       // the record stored and saved
    SURV_STATES,
};

// Survival (script command 115): an endless run of rounds, one wave of
// enemies each, until the player falls or gives up in the pause menu; then
// the character's records, the round reached and the best round go into
// the battle record, which is saved. Eleven states (SurvivalState). The
// object keeps its fields between runs; Start sets every one a run reads.
//
// Trace: "round R map M" when a round's map loads, "survival wave ..."
// (Survival_WaveText) as a round's enemies are set out; the frame rule
// traces the states.
class SurvivalMode : public BattleModeObject {
public:
    SurvivalMode() : BattleModeObject(GM_SURVIVAL, MODEFRAME_FIGHTING) {}
    // The battle record (modes/record.h). LoadRecord reads "Save\Survival.dat"
    // at start-up (built from the defaults and written at once when it is
    // missing); SaveRecord writes it: 1 ok, 0 failed (the old file stays).
    // The start-up of the survival mode: its tables filled and the battle
    // record read (written with its defaults when there is none).
    static void Init();
    static void LoadRecord();
    static int SaveRecord();
    // Entry slot's experience and combo words into the working copy, and the
    // battle state's current records pointed at the copy (also for a slot
    // outside 0..39, which loads nothing); and back, through those pointers,
    // in the form of RecordStoreForm (nothing for a slot outside 0..39).
    static void LoadCharacterRecord(int32_t slot);
    static void StoreCharacterRecord(int32_t slot, int32_t form = 0);

    // Script command 115: the start round (counted from 0; kept within
    // 0..RECORD_ROUND_MAX), the player's slot of the character id table and
    // the partners' slots. A slot outside 0..39 names nobody: such a
    // partner is left out, such a player loads and stores no entry (and,
    // having no actor, loses at once). A screen capture still held is
    // released first.
    void Start(int32_t round, int32_t playerSlot, int32_t partnerSlot1, int32_t partnerSlot2);
    // Tests: every field as a new object has it, and no mode started.
    void ResetForTest();

    // The round caption with the round number (shown from 1), sliding in;
    // and sliding out, deleted at the end.
    void ShowRoundBanner(int32_t number);
    void HideRoundBanner();
    // The music of a round (counted from 0); a track other than the scene's
    // current one fades in over the playing one and becomes current.
    static void PlayRoundBgm(int32_t round);
    // The pause test of the fighting states: Esc or a right click captures
    // the screen and opens the pause menu (state 9), 1; else 0.
    int CheckPause();
    // Frees the sprite file and drops the reference on sound effect 277.
    void Release();

    // The start arguments, the actors' aggregates (player, partner 1,
    // partner 2; -1 none), the current round (from 0) and the difficulty
    // setting kept aside during the run.
    int32_t startRound = 0;
    int32_t playerSlot = -1;
    int32_t aggregate[3] = {-1, -1, -1};
    int32_t round = 0;
    int32_t keptDifficulty = 0;
    // The reward row being handed out (Survival_FindReward), -1 none.
    int32_t rewardRow = -1;
    // The pause menu: its own step, the state it returns to, the item
    // selected (0 give up, 1 resume) and whether it closes to give up.
    int32_t pauseStep = 0;
    int32_t returnState = 0;
    int32_t pauseChoice = 1;
    int32_t pauseGiveUp = 0;
    // The sprite file "Bmp\BatParts\Survival.spr" (-1 none).
    int32_t sprFile = -1;
    // The round banner, the reward picture or notice, the bonus bag or the
    // reward drop (whether the bag has scattered its orbs), the pause menu.
    MenuSprite bannerCaption;
    MenuSprite bannerDigits[5];
    MenuSprite reward;
    TaskRef dropObject;
    int32_t orbsDropped = 0;
    MenuSprite pauseCaption, pausePanel, pauseItems[2];
    SoundBuffer* menuSounds[4] = {};
    // The wave of the current round, and how many enemies of each
    // aggregate the round before brought.
    SurvivalWaveSet wave = {};
    int32_t lastCount[SURVIVAL_AGGREGATES] = {};

protected:
    int RunState() override;
};
// The trial in rounds (modes/trial.h): a team of up to three characters
// over four rounds, each on its own map with its own enemies, fought at
// difficulty 1. A round is won once no enemy is alive and none waits in the
// spawner; the screen flashes white and the next round's map loads with the
// actors as they stand. Winning the fourth clears the trial (cleared, read
// by script command 120). Escape or a right click quits at once, with the
// cleared flag as it stands. States: 0 set-up, 1 a round's intro, 2 fight,
// 3 round won, 4 last round won, 5 defeat, 6 never entered, 7 finish.
//
// Traces "round R map M" when a round's map loads.
class TrialRoundsMode : public TrialTeamBase {
public:
    TrialRoundsMode();
    // Script command 119: the team's move sets (c2, c3 -1: none).
    void Start(int32_t c1, int32_t c2, int32_t c3);
    void ResetFields();

    int32_t round = 0;  // 0 to 3

    // The states of their own, after the common set-up and intro.
    int RoundFight();
    int RoundWon();
    int LastRoundWon();
    int RoundsDefeat();

protected:
    int RunState() override;
    int32_t IntroMap() const override;
    void FillSchedule() override;
    void FightBegins() override;
    void RoundIsSetUp() override;
    int32_t Healing() const override;

private:
    // The fade to black over a capture of the screen that ends the fight,
    // with the music's fade.
    void FadeOut();
};
// The states of the time attack.
enum TimeAttackState : int32_t {
    TA_SETUP = 0,
    TA_INTRO = 1,
    TA_FIGHT = 2,
    TA_DEFEAT = 3,
    TA_UNUSED = 4,
    TA_FINISH = 5,
    TA_TIME_UP = 6,
    TA_READY = 7,
    TA_STATES = 8,
};
// The fight's length in steps of the step clock (three minutes), and the
// defeats the result screen lists at most.
inline constexpr int32_t TA_TIME = 10800;
inline constexpr int32_t TA_TITLE_PIECES = 8;
inline constexpr int32_t TA_DEFEAT_PIECES = 4;

// The remaining time of the clock after `elapsed` steps of the fight:
// minutes, seconds and a two-digit fraction (0 to 88) of a second.
struct TimeAttackClock {
    int32_t minutes, seconds, fraction;
};
TimeAttackClock TimeAttack_Clock(int32_t elapsed);

// The time attack (script command 121; modes/trial.h): up to three
// characters against a long schedule of enemies on map 0 for three
// minutes, fought at difficulty 1. After the common set-up and intro a
// ready phase of 200 frames shows the start title and the clock; the
// fight ends when the time is up or the player falls; the retry key
// (escape or a right click, in the intro, the fight, the defeat and the
// time up) starts over from the set-up. While the clock runs each enemy
// defeated (but sets 11, 12 and 16) is listed for the result screen, at
// most 99. States: TimeAttackState.
class TimeAttackMode : public TrialTeamBase {
public:
    TimeAttackMode();
    // Script command 121: the team's move sets (c2, c3 -1: none).
    void Start(int32_t c1, int32_t c2, int32_t c3);
    void ResetFields();
    // A defeat of set while the clock runs: listed for the result screen
    // while the list has room (a trace line).
    void ListDefeat(int32_t set);

    int32_t clockStart = 0;  // the step clock when the fight began
    uint32_t running = 0;    // 1 while the clock runs
    int32_t taSprFile = -1;  // "Bmp\BatParts\TimeAttack01.spr", -1 released
    SoundBuffer* whistle = nullptr;
    TaskRef startTitle[TA_TITLE_PIECES];
    TaskRef defeatBanner[TA_DEFEAT_PIECES];
    TaskRef clock;  // the remaining time, drawn on its own surface
    int32_t lastSecond = -1;

    // The states of their own, after the common set-up and intro.
    int TaFight();
    int TaDefeat();
    int TimeUp();
    int Ready();

protected:
    int RunState() override;
    void FillSchedule() override;
    void FightBegins() override;
    void RoundIsSetUp() override;
    int32_t Healing() const override;
    int32_t StartX() const override;
    int32_t SetUpLevel() const override;
    int32_t FinishLevel() const override { return SetUpLevel(); }
    void FinishBegins() override;
    void Release() override;

private:
    // The clock: made showing 3:00 00, redrawn with the remaining time
    // (flashing over the last ten seconds), faded out and deleted.
    void MakeClock();
    void DrawClock(int32_t elapsed);
    void FadeClock(int32_t wait, int32_t frames);
    void ShowStartTitle();
    void ShowDefeatBanner();
    // A banner piece's start after `delay` frames: the scale pop on slot 0,
    // out of sight until the blend steps that follow on slot 1.
    static void Enter(Task* t, int32_t delay);
};
// The team trial (modes/trial.h): up to three characters against seven
// strong enemies on map 0; seven defeats win, each heals the player by 25
// percent, the seventh brings the win banner. Its cleared flag, score, best
// combo, life at the end and defeats are the rank result's.
class TrialTeamMode : public TrialTeamBase {
public:
    TrialTeamMode();
    // Script command 124: the team's move sets (c2, c3 -1: none).
    void Start(int32_t c1, int32_t c2, int32_t c3);
    // The hit hooks, in GM_TRIAL_TEAM only, as the solo trial's.
    static void AddScore(int32_t level);
    static void UpdateMaxCombo(int32_t count);

protected:
    int RunState() override;
    void FillSchedule() override;
    void FightBegins() override;
    int32_t Healing() const override;
    void NeededDefeatsSeen() override;
};
// The solo trial (modes/trial.h): character 88 against four strong enemies;
// its score, best combo, life at the end and defeats are the rank check's.
class TrialSoloMode : public TrialMode {
public:
    TrialSoloMode();
    // Script command 131.
    void Start();
    // The hit hooks, in GM_TRIAL_SOLO only: a hit of the player's actor adds
    // 1, 3, 5 or 10 for hit level 0, 1, 2 or any other; a closed combo of
    // the player's side raises the best combo.
    static void AddScore(int32_t level);
    static void UpdateMaxCombo(int32_t count);

protected:
    int RunState() override;
    void PlaceActors() override;
    void FillSchedule() override;
    int32_t Healing() const override;
};
// The pair trial (modes/trial.h): a character and an optional partner
// against a schedule that depends on the difficulty; 20 defeats win with a
// partner, 21 without.
class TrialPairMode : public TrialMode {
public:
    TrialPairMode();
    // Script command 133: the characters' move sets (partner -1: none).
    void Start(int32_t character, int32_t partner);
    void ResetFields();

    int32_t character = 0;
    int32_t partner = -1;

protected:
    int RunState() override;
    void PlaceActors() override;
    void FillSchedule() override;
    int32_t Healing() const override;
    int32_t HealedAlly() const override;
};

extern PracticeMode Practice;
extern StageSelMode StageSel;
extern ShopMode Shop;
extern SurvivalMode Survival;
extern BlockingMode Blocking;
extern BlockingSelMode BlockingSel;
extern TrialRoundsMode TrialRounds;
extern TimeAttackMode TimeAttack;
extern TimeAttackResultMode TimeAttackResult;
extern TimeAttackRankingMode TimeAttackRanking;
extern TrialTeamMode TrialTeam;
extern RankResultMode RankResult;
extern HellMenuMode HellMenu;
extern HellSelectMode HellSelect;
extern TrialSoloMode TrialSolo;
extern RankCheckMode RankCheck;
extern TrialPairMode TrialPair;

// The battle modes' start-up, run once right after the battle world's: each
// mode's own start-up, and the hooks through which the battle engine and
// the scenario reach the modes.
void Modes_Install();
