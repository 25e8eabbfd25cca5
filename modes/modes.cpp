#include "modes/modes.h"

// The battle modes are not built yet: each one finishes in its first frame,
// which hands the game back to the scenario.

ChrSelMode ChrSel;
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

int ChrSelMode::Frame() {
    return 2;
}
int PracticeMode::Frame() {
    return 2;
}
int StageSelMode::Frame() {
    return 2;
}
int ShopMode::Frame() {
    return 2;
}
int SurvivalMode::Frame() {
    return 2;
}
int BlockingMode::Frame() {
    return 2;
}
int BlockingSelMode::Frame() {
    return 2;
}
int TrialRoundsMode::Frame() {
    return 2;
}
int TimeAttackMode::Frame() {
    return 2;
}
int TimeAttackResultMode::Frame() {
    return 2;
}
int TimeAttackRankingMode::Frame() {
    return 2;
}
int TrialTeamMode::Frame() {
    return 2;
}
int RankResultMode::Frame() {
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
int TrialSoloMode::Frame() {
    return 2;
}
int RankCheckMode::Frame() {
    return 2;
}
int TrialPairMode::Frame() {
    return 2;
}
