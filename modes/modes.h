// The battle-mode objects: one static instance per game mode 4 to 22.
#pragma once

#include <cstdint>

// The shape of every battle mode: a state indexing its handler table and a
// frame counter. Frame returns 0 (stay) or 2 (the mode is finished).
class ModeObject {
public:
    int32_t state = 0;
    uint32_t frames = 0;
};

class ChrSelMode : public ModeObject {
public:
    int Frame();
};
class PracticeMode : public ModeObject {
public:
    int Frame();
};
class StageSelMode : public ModeObject {
public:
    int Frame();
};
class ShopMode : public ModeObject {
public:
    int Frame();
};
class SurvivalMode : public ModeObject {
public:
    int Frame();
};
class BlockingMode : public ModeObject {
public:
    int Frame();
};
class BlockingSelMode : public ModeObject {
public:
    int Frame();
};
class TrialRoundsMode : public ModeObject {
public:
    int Frame();
};
class TimeAttackMode : public ModeObject {
public:
    int Frame();
};
class TimeAttackResultMode : public ModeObject {
public:
    int Frame();
};
class TimeAttackRankingMode : public ModeObject {
public:
    int Frame();
};
class TrialTeamMode : public ModeObject {
public:
    int Frame();
};
class RankResultMode : public ModeObject {
public:
    int Frame();
};
class HellMode : public ModeObject {
public:
    int Frame();
};
class HellMenuMode : public ModeObject {
public:
    int Frame();
};
class HellSelectMode : public ModeObject {
public:
    int Frame();
};
class TrialSoloMode : public ModeObject {
public:
    int Frame();
};
class RankCheckMode : public ModeObject {
public:
    int Frame();
};
class TrialPairMode : public ModeObject {
public:
    int Frame();
};

extern ChrSelMode ChrSel;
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
extern HellMode Hell;
extern HellMenuMode HellMenu;
extern HellSelectMode HellSelect;
extern TrialSoloMode TrialSolo;
extern RankCheckMode RankCheck;
extern TrialPairMode TrialPair;
