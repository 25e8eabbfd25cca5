// The battle-mode objects: one static instance per game mode 4 to 22. Each
// registers itself for its mode (platform/io/gamestate.h), and the shell
// runs its Frame while the mode is current.
#pragma once

#include <cstdint>

#include "platform/io/gamestate.h"

class ChrSelMode : public ModeObject {
public:
    ChrSelMode() : ModeObject(GM_CHRSEL) {}
    int Frame() override;
};
class PracticeMode : public ModeObject {
public:
    PracticeMode() : ModeObject(GM_PRACTICE) {}
    int Frame() override;
};
class StageSelMode : public ModeObject {
public:
    StageSelMode() : ModeObject(GM_STAGESEL) {}
    int Frame() override;
};
class ShopMode : public ModeObject {
public:
    ShopMode() : ModeObject(GM_SHOP) {}
    int Frame() override;
};
class SurvivalMode : public ModeObject {
public:
    SurvivalMode() : ModeObject(GM_SURVIVAL) {}
    int Frame() override;
};
class BlockingMode : public ModeObject {
public:
    BlockingMode() : ModeObject(GM_BLOCKING) {}
    int Frame() override;
};
class BlockingSelMode : public ModeObject {
public:
    BlockingSelMode() : ModeObject(GM_BLOCKINGSEL) {}
    int Frame() override;
};
class TrialRoundsMode : public ModeObject {
public:
    TrialRoundsMode() : ModeObject(GM_TRIAL_ROUNDS) {}
    int Frame() override;
};
class TimeAttackMode : public ModeObject {
public:
    TimeAttackMode() : ModeObject(GM_TIMEATTACK) {}
    int Frame() override;
};
class TimeAttackResultMode : public ModeObject {
public:
    TimeAttackResultMode() : ModeObject(GM_TIMEATTACK_RESULT) {}
    int Frame() override;
};
class TimeAttackRankingMode : public ModeObject {
public:
    TimeAttackRankingMode() : ModeObject(GM_TIMEATTACK_RANKING) {}
    int Frame() override;
};
class TrialTeamMode : public ModeObject {
public:
    TrialTeamMode() : ModeObject(GM_TRIAL_TEAM) {}
    int Frame() override;
};
class RankResultMode : public ModeObject {
public:
    RankResultMode() : ModeObject(GM_RANKRESULT) {}
    int Frame() override;
};
class HellMode : public ModeObject {
public:
    HellMode() : ModeObject(GM_HELL) {}
    int Frame() override;
};
class HellMenuMode : public ModeObject {
public:
    HellMenuMode() : ModeObject(GM_HELLMENU) {}
    int Frame() override;
};
class HellSelectMode : public ModeObject {
public:
    HellSelectMode() : ModeObject(GM_HELLSELECT) {}
    int Frame() override;
};
class TrialSoloMode : public ModeObject {
public:
    TrialSoloMode() : ModeObject(GM_TRIAL_SOLO) {}
    int Frame() override;
};
class RankCheckMode : public ModeObject {
public:
    RankCheckMode() : ModeObject(GM_RANKCHECK) {}
    int Frame() override;
};
class TrialPairMode : public ModeObject {
public:
    TrialPairMode() : ModeObject(GM_TRIAL_PAIR) {}
    int Frame() override;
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
