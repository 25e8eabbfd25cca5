#include "modes/modes.h"

#include <climits>

#include "battle/cpu.h"
#include "battle/hits.h"
#include "battle/scenario.h"
#include "modes/record.h"
#include "modes/survivalwaves.h"

// The battle modes not built yet finish in their first frame, which hands
// the game back to the scenario.

PracticeMode Practice;
StageSelMode StageSel;
ShopMode Shop;
SurvivalMode Survival;
BlockingMode Blocking;
BlockingSelMode BlockingSel;
TrialRoundsMode TrialRounds;
TimeAttackMode TimeAttack;
TimeAttackResultMode TimeAttackResult;
TimeAttackRankingMode TimeAttackRanking;
TrialTeamMode TrialTeam;
RankResultMode RankResult;
HellMode Hell;
HellMenuMode HellMenu;
HellSelectMode HellSelect;
TrialSoloMode TrialSolo;
RankCheckMode RankCheck;
TrialPairMode TrialPair;

int PracticeMode::Frame() {
    return 2;
}
int StageSelMode::Frame() {
    return 2;
}
int ShopMode::Frame() {
    return 2;
}
int TimeAttackResultMode::Frame() {
    return 2;
}
int TimeAttackRankingMode::Frame() {
    return 2;
}
int HellMode::Frame() {
    return 2;
}
int HellMenuMode::Frame() {
    return 2;
}
int HellSelectMode::Frame() {
    return 2;
}

void Modes_Install() {
    ChrSel_Install();
    SurvivalMode::Init();
    // The blocking training and its stage select: the select's memory of
    // the last use, the opponent's scripted pad and the block counter.
    BlockingSel.Reset();
    SCR_Modes.start[SCRMODE_BLOCKINGSEL] = [](const int32_t*) { BlockingSel.Start(); };
    SCR_Modes.blockingSelResult = [] { return BlockingSel.result; };
    SCR_Modes.start[SCRMODE_BLOCKING] = [](const int32_t* a) { Blocking.Start(a[0], a[1]); };
    CpuHooks.blockingInput = BlockingMode::MakeCpuInput;
    HitHooks.blockingAddCounter = BlockingMode::AddCounter;
    SCR_Modes.start[SCRMODE_SURVIVAL] = [](const int32_t* a) {
        Survival.Start(a[0], a[1], a[2], a[3]);
    };
    // Every orb collected in survival is a shop point.
    HitHooks.survivalAddPoints = [](int32_t points) {
        int32_t& total = SurvivalRecord.shopPoints;
        total = points > 0 && total > INT32_MAX - points ? INT32_MAX : total + points;
    };
    // The trials: their scores, best combos and defeats, and their starts.
    HitHooks.trialSoloAddScore = TrialSoloMode::AddScore;
    HitHooks.trialSoloUpdateMaxCombo = TrialSoloMode::UpdateMaxCombo;
    HitHooks.trialPairCountHit = Trial_CountHit;
    SCR_Modes.start[SCRMODE_TRIAL_SOLO] = [](const int32_t*) { TrialSolo.Start(); };
    SCR_Modes.start[SCRMODE_TRIAL_PAIR] = [](const int32_t* a) { TrialPair.Start(a[0], a[1]); };
    // The team trial's score and best combo, and the two team trials.
    HitHooks.trialTeamAddScore = TrialTeamMode::AddScore;
    HitHooks.trialTeamUpdateMaxCombo = TrialTeamMode::UpdateMaxCombo;
    SCR_Modes.start[SCRMODE_TRIAL_TEAM] = [](const int32_t* a) {
        TrialTeam.Start(a[0], a[1], a[2]);
    };
    SCR_Modes.start[SCRMODE_TRIAL_ROUNDS] = [](const int32_t* a) {
        TrialRounds.Start(a[0], a[1], a[2]);
    };
    SCR_Modes.trialRoundsResult = [] { return int32_t(TrialRounds.cleared); };
    // The time attack; its defeats reach it through the trials' defeat hook.
    SCR_Modes.start[SCRMODE_TIMEATTACK] = [](const int32_t* a) {
        TimeAttack.Start(a[0], a[1], a[2]);
    };
    // The rank screens after the solo and the team trial.
    SCR_Modes.start[SCRMODE_RANKCHECK] = [](const int32_t*) { RankCheck.Start(); };
    SCR_Modes.start[SCRMODE_RANKRESULT] = [](const int32_t*) { RankResult.Start(); };
}
