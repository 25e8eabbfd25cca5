// The battle-mode objects: one static instance per game mode 4 to 22. Each
// registers itself for its mode (platform/io/gamestate.h), and the shell
// runs its Frame while the mode is current.
#pragma once

#include <cstdint>

#include "modes/chrsel.h"
#include "modes/rank.h"
#include "modes/trial.h"
#include "platform/io/gamestate.h"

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
extern HellMode Hell;
extern HellMenuMode HellMenu;
extern HellSelectMode HellSelect;
extern TrialSoloMode TrialSolo;
extern RankCheckMode RankCheck;
extern TrialPairMode TrialPair;

// The battle modes' start-up, run once right after the battle world's: each
// mode's own start-up, and the hooks through which the battle engine and
// the scenario reach the modes.
void Modes_Install();
