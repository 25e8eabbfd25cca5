#include "modes/modes.h"

#include <climits>

#include "battle/cpu.h"
#include "battle/hits.h"
#include "battle/meka.h"
#include "battle/scenario.h"
#include "modes/record.h"
#include "modes/survivalwaves.h"

// The battle-mode objects, one per game mode (the Hell menu's and the Hell
// select's live with their code).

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
TrialSoloMode TrialSolo;
RankCheckMode RankCheck;
TrialPairMode TrialPair;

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
    // The time attack's result screen, which enters the result into the
    // ranking, and the ranking.
    SCR_Modes.start[SCRMODE_TIMEATTACK_RESULT] = [](const int32_t*) { TimeAttackResult.Start(); };
    SCR_Modes.start[SCRMODE_TIMEATTACK_RANKING] = [](const int32_t* a) {
        TimeAttackRanking.Start(a[0]);
    };
    // The rank screens after the solo and the team trial.
    SCR_Modes.start[SCRMODE_RANKCHECK] = [](const int32_t*) { RankCheck.Start(); };
    SCR_Modes.start[SCRMODE_RANKRESULT] = [](const int32_t*) { RankResult.Start(); };
    // The shop, and the stage select with its choice (command 113).
    SCR_Modes.start[SCRMODE_SHOP] = [](const int32_t*) { Shop.Start(); };
    SCR_Modes.start[SCRMODE_STAGESEL] = [](const int32_t*) { StageSel.Start(); };
    SCR_Modes.stageSelResult = [] { return StageSel.result; };
    // Practice: its start, and the settings the battle engine follows (the
    // opponent's action and recovery, the refills, the gauge rule, the
    // damage display).
    PracticeMode::Install();
    // The Hell battle: its start, the enemies that stand still in kinds 3
    // and 4, and the Hell items' life and damage cut (cleared with each
    // actor placed).
    // The Hell menu's resume opens on the stage of the battle started last.
    SCR_Modes.start[SCRMODE_HELL] = [](const int32_t* a) {
        HellMenu.NoteBattle(a[0], a[1], Hell_CharacterSlot(a[2]));
        Hell.Start(a[0], a[1], a[2]);
    };
    HitHooks.hellStageKind = HellMode::StageKind;
    CpuHooks.hellHook = HellMode::CpuHook;
    HitHooks.hellDamageCut = [](Task* v, int32_t* t) { HellItemSet::ApplyDamageCut(v, t); };
    MekaHooks.placed = HellItemSet::Clear;
    MekaHooks.addMaxLife = [](Task* a, int32_t* life) { HellItemSet::AddKind4(a, life); };
    // The Hell menu (126) and the Hell select (130).
    HellMenu_Install();
}
