// The trial in rounds (modes/modes.h): the common set-up and intro of the
// trials (modes/trial.h), then four rounds, each won once its enemies are
// gone, with a white flash into the next round's map.
#include <algorithm>
#include <iterator>
#include <string>

#include "adv/advgame.h"
#include "battle/meka.h"
#include "battle/object.h"
#include "battle/scenario.h"
#include "battle/spawner.h"
#include "battle/world.h"
#include "engine/capture.h"
#include "engine/se.h"
#include "modes/modes.h"
#include "platform/host/host.h"

namespace {

enum RoundsState : int32_t {
    ROUNDS_ROUND_WON = 3,
    ROUNDS_LAST_WON = 4,
    ROUNDS_DEFEAT = 5,
    ROUNDS_UNUSED = 6,
    ROUNDS_FINISH = 7,
    ROUNDS_STATES = 8,
};

// Map 0 (the first round's; each round's comes from IntroMap), level 6 with
// 150 to the next, no defeat count, the finish in 7, the key quits, fought
// at difficulty 1.
const TrialCourse kRoundsCourse = {0, 6, 150, 0, 0, ROUNDS_FINISH, false, 1};

constexpr int32_t kRounds = 4;
constexpr int32_t kRoundMaps[kRounds] = {0, 12, 34, 17};
// The music of the rounds that start a piece (-1 keeps what plays) and the
// round after which it fades out.
constexpr int32_t kRoundMusic[kRounds] = {25, -1, -1, 16};
constexpr int32_t kMusicVolume = 130;
constexpr int32_t kMusicEndsAfter = 2;

// Start, max, set, count, life, level, scale, special.
constexpr TrialEnemyRow kRound0[] = {
    {100, 99, 30, 3, -1, 2, 256, 0},
    {100, 99, 33, 3, -1, 2, 256, 0},
    {500, 99, 31, 1, -1, 2, 384, 1},
};
constexpr TrialEnemyRow kRound1[] = {
    {5, 99, 54, 2, -1, 2, 256, 0},
    {50, 99, 56, 1, -1, 2, 256, 0},
};
constexpr TrialEnemyRow kRound2[] = {
    {5, 99, 46, 1, -1, 2, 256, 0},
    {100, 99, 45, 1, -1, 2, 256, 0},
    {500, 99, 61, 1, -1, 2, 256, 1},
};
constexpr TrialEnemyRow kRound3[] = {
    {5, 99, 14, 1, -1, 2, 256, 1},
    {500, 99, 50, 5, -1, 2, 256, 0},
};
struct RoundSchedule {
    const TrialEnemyRow* rows;
    int32_t count;
};
constexpr RoundSchedule kSchedules[kRounds] = {
    {kRound0, int32_t(std::size(kRound0))},
    {kRound1, int32_t(std::size(kRound1))},
    {kRound2, int32_t(std::size(kRound2))},
    {kRound3, int32_t(std::size(kRound3))},
};

// A round won: the poses last 50 frames before the flash, the last round's
// 100 before the fade to black (100 frames, as the defeat's).
constexpr uint32_t kFlashAfter = 50, kLastFadeAfter = 100;
constexpr int32_t kFadeFrames = 100;
// The flash: two levels a frame up to the brightest.
constexpr int32_t kWhite = 63, kFlashStep = 512;
// Life percent queued for the player as the flash begins (250 pending).
constexpr int32_t kRoundHeal = 25;
// The moves of bullets and effects that stay through the flash.
constexpr int32_t kKeptMoves[] = {30, 31, 32, TRIAL_EFFECT_MOVE};

int32_t RoundIndex(int32_t round) {
    return std::clamp(round, 0, kRounds - 1);
}

// The bullets and effects left from the round that has been won, but for
// suspended ones, the moves that stay and the player's own.
void ClearShots() {
    const Task* player = Meka_SlotTask(BattleWorld.playerSlot);
    for (int32_t i = 0; i < TASK_COUNT; ++i) {
        Task* t = TASK_Get(i);
        if (!t || (t->category != TASK_TAMA && t->category != TASK_EFFECT))
            continue;
        const BattleObject* o = Bat_Obj(t);
        if (!o || o->suspend < 0 || o->suspend > 1)
            continue;
        if (std::find(std::begin(kKeptMoves), std::end(kKeptMoves), o->moveNo) !=
            std::end(kKeptMoves))
            continue;
        if (player && TASK_Resolve(o->owner) == player)
            continue;
        TASK_Delete(t);
    }
}

constexpr int (*const kRoundsStates[ROUNDS_STATES])(TrialRoundsMode*) = {
    [](TrialRoundsMode* m) { return m->SetUp(); },
    [](TrialRoundsMode* m) { return m->Intro(); },
    [](TrialRoundsMode* m) { return m->RoundFight(); },
    [](TrialRoundsMode* m) { return m->RoundWon(); },
    [](TrialRoundsMode* m) { return m->LastRoundWon(); },
    [](TrialRoundsMode* m) { return m->RoundsDefeat(); },
    [](TrialRoundsMode* m) { return m->Unused(); },
    [](TrialRoundsMode* m) { return m->Finish(); },
};

}  // namespace

TrialRoundsMode::TrialRoundsMode() : TrialTeamBase(GM_TRIAL_ROUNDS, kRoundsCourse) {}

int TrialRoundsMode::RunState() {
    return Mode_RunHandler(this, kRoundsStates);
}

void TrialRoundsMode::ResetFields() {
    TrialTeamBase::ResetFields();
    round = 0;
}

void TrialRoundsMode::Start(int32_t c1, int32_t c2, int32_t c3) {
    round = 0;
    needed = 0;
    StartTeam(c1, c2, c3);
}

void TrialRoundsMode::RoundIsSetUp() {
    // The CPU's token pools without a limit.
    BattleWorld.tokens[0] = BattleWorld.tokens[1] = 999;
}

int32_t TrialRoundsMode::IntroMap() const {
    return kRoundMaps[RoundIndex(round)];
}

void TrialRoundsMode::FillSchedule() {
    const int32_t r = RoundIndex(round);
    Host_Trace("round", std::to_string(r) + " map " + std::to_string(kRoundMaps[r]));
    AddSchedule(kSchedules[r].rows, kSchedules[r].count);
}

void TrialRoundsMode::FightBegins() {
    const int32_t track = kRoundMusic[RoundIndex(round)];
    if (track >= 0)
        Bgm_Play(track, kMusicVolume, 0);
}

int32_t TrialRoundsMode::Healing() const {
    return 0;
}

int TrialRoundsMode::RoundFight() {
    if (RetryKey())
        return 1;
    if (PlayerFell()) {
        state = ROUNDS_DEFEAT;
        frames = 0;
        subState = 0;
        return 1;
    }
    if (BattleWorld.sideCount[2] > 0 || Spawner.waiting > 0)
        return 0;
    frames = 0;
    subState = 0;
    state = round < kRounds - 1 ? ROUNDS_ROUND_WON : ROUNDS_LAST_WON;
    return 1;
}

int TrialRoundsMode::RoundWon() {
    if (RetryKey())
        return 1;
    if (subState == 0) {
        ShowBanner();
        VictoryPoses();
        if (round == kMusicEndsAfter)
            Bgm_FadeOut(100);
        frames = 0;
        subState = 1;
        return 0;
    }
    if (subState == 1) {
        if (frames < kFlashAfter)
            return 0;
        Meka_Heal(BattleWorld.playerSlot, kRoundHeal);
        ClearShots();
        SetBrightSlot(BatBrightness, kWhite, kFlashStep);
        Se_Play(TRIAL_SE_2, 0);
        subState = 2;
        return 0;
    }
    if (BatBrightness < kWhite)
        return 0;
    // The next round's intro loads its map; the actors stay as they stand.
    ++round;
    frames = 0;
    subState = 0;
    state = TRIAL_INTRO;
    return 1;
}

int TrialRoundsMode::LastRoundWon() {
    if (RetryKey())
        return 1;
    if (subState == 0) {
        ShowBanner();
        VictoryPoses();
        frames = 0;
        subState = 1;
        return 0;
    }
    if (subState == 1) {
        if (frames < kLastFadeAfter)
            return 0;
        FadeOut();
        subState = 2;
        return 0;
    }
    return ScreenCapture.IsBusy() ? 0 : FadedOut(1);
}

int TrialRoundsMode::RoundsDefeat() {
    if (RetryKey())
        return 1;
    if (subState == 0) {
        if (DefeatWaits())
            return 0;
        FadeOut();
        subState = 1;
        return 0;
    }
    return ScreenCapture.IsBusy() ? 0 : FadedOut(0);
}

void TrialRoundsMode::FadeOut() {
    FadeToBlack(kFadeFrames);
    Bgm_FadeOut(400);
}
