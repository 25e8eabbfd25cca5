// The survival mode: its start, its eleven states and the pieces they share
// (the round banner, the round music, the pause test, the white flash).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "adv/advgame.h"
#include "adv/config.h"
#include "adv/savestate.h"
#include "battle/battle.h"
#include "battle/camera.h"
#include "battle/map.h"
#include "battle/meka.h"
#include "battle/object.h"
#include "battle/scenario.h"
#include "battle/scriptstate.h"
#include "battle/spawner.h"
#include "battle/world.h"
#include "engine/capture.h"
#include "engine/exec.h"
#include "engine/moveset.h"
#include "engine/se.h"
#include "engine/sprite.h"
#include "engine/sprobj.h"
#include "engine/task.h"
#include "modes/blockingstages.h"
#include "modes/charids.h"
#include "modes/menutask.h"
#include "modes/modes.h"
#include "modes/record.h"
#include "platform/host/host.h"
#include "platform/input/input.h"
#include "platform/io/archives.h"
#include "platform/io/debug.h"
#include "platform/io/path.h"
#include "platform/io/random.h"
#include "platform/sound/soundbuffer.h"

namespace {

constexpr int32_t kKeep = -999;
// The common effects' move set, and the moves the mode keeps loaded: the
// bonus bag, the reward drop and the partners' entrance.
constexpr int32_t kEffectSet = 3;
constexpr int32_t kBagMove = 34;
constexpr int32_t kRewardMove = 41;
constexpr int32_t kEntranceMove = 141;
constexpr int32_t kModeMoves[] = {kBagMove, kRewardMove, kEntranceMove};
// The experience orbs (effects of set 3).
constexpr int32_t kOrbMoves[] = {30, 31, 32};
constexpr int32_t kFlashSe = 277;
// The victory pose.
constexpr int32_t kCmdPose = 31;
// The script's request slot of the brightness controller.
constexpr int32_t kBrightSlot = 5;
constexpr int32_t kRunDifficulty = 2;

// Animations of "Survival.spr".
enum : int32_t {
    ANIM_CAPTION = 0,
    ANIM_DIGITS = 1,
    ANIM_NOTICES = 2,
    ANIM_PAUSE_CAPTION = 3,
    ANIM_PAUSE_PANEL = 4,
};
// The pause menu's items: the left one gives up, the right one resumes.
enum : int32_t { ITEM_GIVE_UP = 0, ITEM_RESUME = 1 };
// The pause menu's sounds.
enum : int32_t { SND_MENU, SND_CURSOR, SND_SELECT, SND_CANCEL, SND_COUNT };
constexpr const char* kMenuSoundNames[SND_COUNT] = {"SystemSE_Menu.wav", "SystemSE_Cursor.wav",
                                                    "SystemSE_Select.wav", "SystemSE_Cancel.wav"};

// The stage sets that the notices 0 to 7 open, and the music of the
// pictures 1 to 5.
constexpr int32_t kNoticeStageSets[] = {9, 14, 13, 10, 11, 12, 15, 16};
constexpr int32_t kPictureTracks[] = {19, 3, 20, 4, 10};
constexpr int32_t kPictureVisualBase = 687;
// The rounds' music: rounds below 27 take entry round / 3, later ones
// (but 38, 42 and 46) one at random.
constexpr int32_t kRoundTracks[] = {24, 25, 27, 28, 29, 30, 16, 17, 10, 12, 13,
                                    14, 15, 18, 19, 26, 0,  1,  31, 32, 33};
constexpr int32_t kRoundTrackCount = int32_t(std::size(kRoundTracks));

// The actors' places: the player's and the partners' x, the height they
// drop in from.
constexpr int32_t kPlayerX = 600;
constexpr int32_t kPartnerX[2] = {550, 500};
constexpr int32_t kDropHeight = 800;

// Input of this frame.
bool Confirm() {
    return Inp_MenuKey(GameInput, AdvMouse.buttons, 0, 0) != 0;
}
bool Cancel() {
    return Inp_MenuKey(GameInput, AdvMouse.buttons, 1, 0) != 0;
}
bool EscapeOrRightClick() {
    return Inp_MenuKey(GameInput, 0, 3, 0) || (AdvMouse.buttons & ADVMOUSE_RIGHT_PRESSED);
}

int32_t FirstFrame(int32_t file, int32_t anim) {
    return Spr_GetAnimFrame(file, anim, 0);
}

// A widget of the mode's sprite file (none without the file).
Task* MakeSprite(MenuSprite* holder, int32_t file, int32_t frame, int32_t x, int32_t y,
                 int32_t priority) {
    Task* t = file >= 0 && frame >= 0
                  ? TASK_CreateSprite(file, frame, x, y, priority, MENU_WIDGET_CATEGORY)
                  : nullptr;
    holder->task = TASK_Ref(t);
    return t;
}

// The frame a widget shows from now on (its slot 2 holds only that step).
void SetFrame(const MenuSprite& holder, int32_t frame) {
    if (Task* t = holder.Get()) {
        Exec_Clear(t, 2);
        Exec_AddSetFrame(t, 2, frame);
    }
}

// The script slot of the brightness controller approaching target (a
// level) from start by step (both 8.8).
void BrightRequest(int32_t start, int32_t target, int32_t step) {
    BrightSlot& s = BattleWorld.bright.slots[kBrightSlot];
    s.mode = 0;
    s.value = start;
    s.target = target;
    s.step = step;
}

Task* Player() {
    return Bat_PlayerTask();
}

// The player is beaten once its actor is knocked out and falls (its
// command-slot 22 move); an actor that is gone (or was never placed) ends
// the run too, since nothing could end it otherwise.
bool PlayerBeaten() {
    Task* p = Player();
    const BattleObject* o = Bat_Obj(p);
    if (!o)
        return true;
    return (o->state & OBJ_DEFEATED) && Meka_IsInCmdMove(p, CMD_DOWN);
}

int32_t HeightOf(const Task* t) {
    return t->position ? t->position->now.z : 0;
}

// An actor free to strike its victory pose: alive, not knocked out, on the
// ground and in an ordinary move.
bool FreeToPose(Task* t) {
    const BattleObject* o = Bat_Obj(t);
    return o && !(o->state & OBJ_DEFEATED) && HeightOf(t) == 0 && o->move && o->move->type == 0;
}

bool OnPlayersSide(const MekaSlot& s) {
    return s.side == 0 || s.side == 1;
}

// An effect placed where a reward falls: 100 below the ground line's
// height, at 96 pixels inside the edge of the view away from the player.
Task* PlaceDrop(int32_t move) {
    const int32_t left = MAP_GetEdgeX(2), right = MAP_GetEdgeX(3);
    const Task* p = Player();
    const int64_t middle = (int64_t(left) + right) / 2;
    const bool playerRight = p && p->position && p->position->now.x > middle;
    const int32_t x = playerRight ? left + 96 : right - 96;
    const int32_t y = int32_t(int64_t(BattleMap.groundLine) + 100);
    return Bat_ObjCreateAt(TASK_EFFECT, nullptr, kEffectSet, move, x, y);
}

// Bullets and effects to clear away between rounds: all but the orbs, the
// entrance effect and what the player's actor launched.
bool KeptBetweenRounds(const BattleObject* o, const Task* player) {
    if (o->set == kEffectSet) {
        for (int32_t m : kOrbMoves) {
            if (o->moveNo == m)
                return true;
        }
    }
    if (o->moveNo == kEntranceMove)
        return true;
    return player && TASK_Resolve(o->parent) == player;
}

void ClearBulletsAndEffects() {
    const Task* player = Player();
    for (int32_t i = TaskActiveHead; i >= 0 && i < TASK_COUNT;) {
        Task* t = TASK_DATA[i];
        if (!t)
            break;
        const BattleObject* o = Bat_Obj(t);
        if (o && (t->category == TASK_TAMA || t->category == TASK_EFFECT) &&
            !KeptBetweenRounds(o, player))
            i = TASK_Delete(t);
        else
            i = t->next;
    }
}

// ---------------------------------------------------------------------------
// The states.

int SetUp(SurvivalMode* m) {
    // The speed, brightness and zoom controllers start neutral, as a
    // scenario battle's start sets them: a run opened before any battle of
    // the session would find them as start-up cleared them (speed, level
    // and zoom 0: a frozen, black fight), and one opened after a battle
    // would find what that battle left.
    Bat_ResetSpeed();
    Bat_ResetBrightness();
    Bat_ResetZoom();
    BattleWorld.hudFlag = 1;
    BattleWorld.playerSlot = 0;
    m->keptDifficulty = Config.difficulty;
    Config.difficulty = kRunDifficulty;
    for (int32_t move : kModeMoves)
        Grp_LoadResources(kEffectSet, move, -333, -333);
    if (m->aggregate[0] >= 0)
        Meka_Place(0, m->aggregate[0], 0, 0, kPlayerX, kDropHeight, 1, 0, 256, 0, 0, 1, -1);
    for (int32_t k = 0; k < 2; ++k) {
        if (m->aggregate[k + 1] >= 0)
            Meka_Place(k + 1, m->aggregate[k + 1], 1, 1, kPartnerX[k], kDropHeight, 1, 0, 256, 0, 0,
                       1, -1);
    }
    Bat_SetupRound();
    // No time limit.
    BattleWorld.tokens[0] = 999;
    BattleWorld.tokens[1] = 999;
    Bat_Begin(1, 1, 1, 1, 1);
    m->ShowRoundBanner(m->round + 1);
    BrightRequest(48 * 256, 63, 256);
    std::fill(std::begin(m->lastCount), std::end(m->lastCount), 0);
    m->state = SURV_ROUND_START;
    return 1;
}

// The round's enemies: the aggregates new to this round loaded, those that
// stay kept, those that left released; one spawner entry per aggregate.
void SpawnRound(SurvivalMode* m) {
    int32_t before[SURVIVAL_AGGREGATES];
    std::copy(std::begin(m->lastCount), std::end(m->lastCount), before);
    sECNT_Clear();
    SurvivalWave(&m->wave, m->round);
    const std::string text = Survival_WaveText(m->wave, m->round);
    Host_Trace("survival", text.substr(text.find(' ') + 1));
    for (int32_t id = 4; id < SURVIVAL_AGGREGATES; ++id) {
        const int32_t now = m->wave.count[id];
        if (now > 0 && before[id] == 0)
            Meka_Load(id);
        if (now > 0)
            sECNT_SetEnm(20, 99, 2, id, now, -1, 2, 256 + m->wave.bonus[id], 0);
        else if (before[id] > 0)
            Meka_Release(id);
        m->lastCount[id] = now;
    }
}

int RoundStart(SurvivalMode* m) {
    if (m->subState == 0) {
        if (BatBrightness < 63)
            return 0;
        SurvivalMode::PlayRoundBgm(m->round);
        Save.bgm = -1;
        MAP_SetRandomStage(std::min(m->round / 10, 4));
        Host_Trace("round",
                   std::to_string(m->round) + " map " + std::to_string(BattleMapData.index));
        Meka_SetPos(BattleWorld.playerSlot, kPlayerX, kDropHeight, 0);
        if (const Task* p = Player(); p && p->position)
            MAP_JumpTo(p->position->now.x, p->position->now.y);
        MAP_SetQuakeDecay(2048, 2048);
        if (Player())
            sMap_Scroll_RockZure(BattleWorld.playerSlot, 15, 0);
        sMap_ScrollSpeed(32, 32, 32);
        BrightRequest(63 * 256, 31, -128);
        m->HideRoundBanner();
        SpawnRound(m);
        m->subState = 1;
        return 0;
    }
    if (BatBrightness > 40)
        return 0;
    m->state = SURV_FIGHT;
    m->subState = 0;
    return 1;
}

int GameOverIfBeaten(SurvivalMode* m) {
    if (!PlayerBeaten())
        return 0;
    m->state = SURV_GAME_OVER;
    m->subState = 0;
    m->frames = 0;
    return 1;
}

int Fight(SurvivalMode* m) {
    if (m->CheckPause() || GameOverIfBeaten(m))
        return 1;
    if (BattleWorld.sideCount[2] > 0 || Spawner.waiting > 0)
        return 0;
    const int32_t shown = m->round + 1;
    m->rewardRow = Survival_FindReward(m->aggregate[0], shown, SurvivalRecord.rewardTaken);
    if (m->rewardRow >= 0)
        m->state = SURV_REWARD_DROP;
    else if (m->round != 0 && shown % 10 == 0 && m->round >= SurvivalRecord.bestRound)
        m->state = SURV_BONUS;
    else
        m->state = SURV_NEXT_ROUND;
    m->subState = 0;
    m->frames = 0;
    return 1;
}

// The move block the bag enters once it has landed and opens.
constexpr int32_t kBagOpenBlock = 2;

int Bonus(SurvivalMode* m) {
    if (m->CheckPause() || GameOverIfBeaten(m))
        return 1;
    if (m->subState == 0) {
        m->dropObject = TASK_Ref(PlaceDrop(kBagMove));
        m->orbsDropped = 0;
        m->subState = 1;
        return 0;
    }
    Task* bag = TASK_Resolve(m->dropObject);
    const BattleObject* o = Bat_Obj(bag);
    if (!o) {
        m->state = SURV_NEXT_ROUND;
        m->subState = 0;
        m->frames = 0;
        return 1;
    }
    if (!m->orbsDropped && o->blockNo == kBagOpenBlock && bag->position) {
        m->orbsDropped = 1;
        const int64_t amount = std::min<int64_t>((int64_t(m->round) + 1) / 10 * 10000, 250000);
        const int32_t x = bag->position->now.x + 24 - Sys_Rand() % 49;
        const int32_t y = bag->position->now.y - 32 - (Sys_Rand() & 15);
        Bat_DropExp(x, y, int32_t(amount), Player());
    }
    return 0;
}

int RewardDrop(SurvivalMode* m) {
    if (m->CheckPause() || GameOverIfBeaten(m))
        return 1;
    if (m->subState == 0) {
        m->dropObject = TASK_Ref(PlaceDrop(kRewardMove));
        m->subState = 1;
        return 0;
    }
    if (Bat_Obj(TASK_Resolve(m->dropObject)))
        return 0;
    const SurvivalRewardRow& row = SurvivalReward[m->rewardRow];
    m->state = row.kind == SURVIVAL_REWARD_PICTURE ? SURV_PICTURE : SURV_NOTICE;
    m->subState = 0;
    m->frames = 0;
    return 1;
}

// The reward row won: marked, and on to the next round.
int RewardTaken(SurvivalMode* m) {
    if (m->rewardRow >= 0 && m->rewardRow < SURVIVAL_REWARD_ROWS)
        SurvivalRecord.rewardTaken[m->rewardRow] = 1;
    m->state = SURV_NEXT_ROUND;
    m->subState = 0;
    m->frames = 0;
    return 1;
}

// The reward's notice or picture fades away (draw mode, frames) while the
// capture comes back to its plain level; the notice's task ends with it.
void FadeAwayReward(SurvivalMode* m, int32_t mode, int32_t frames) {
    if (Task* t = m->reward.Get()) {
        Exec_Clear(t, -1);
        Exec_AddBlend(t, 0, mode, kKeep, 0, frames);
        Exec_AddKill(t, 0);
    }
    ScreenCapture.FadeTo(kKeep, 31, frames);
}

int Notice(SurvivalMode* m) {
    if (m->CheckPause())
        return 1;
    const int32_t number = SurvivalReward[m->rewardRow].number;
    switch (m->subState) {
        case 0: {
            ScreenCapture.Capture();
            ScreenCapture.FadeTo(31, 24, 30);
            if (Task* t = MakeSprite(&m->reward, m->sprFile,
                                     FirstFrame(m->sprFile, ANIM_NOTICES) + number, 204, 128, 10))
                Exec_AddBlend(t, 0, 8, 0, 31, 30);
            if (number >= 0 && number < int32_t(std::size(kNoticeStageSets)))
                Blocking_UnlockStageSet(kNoticeStageSets[number]);
            else
                Sys_DebugPrint("survival: notice %d opens no stage set", number);
            m->frames = 0;
            m->subState = 1;
            return 0;
        }
        case 1:
            if (m->frames < 30 || !Confirm())
                return 0;
            FadeAwayReward(m, 8, 30);
            m->subState = 2;
            return 0;
        default:
            if (ScreenCapture.IsBusy() || m->reward.Get())
                return 0;
            ScreenCapture.Release();
            return RewardTaken(m);
    }
}

int Picture(SurvivalMode* m) {
    const int32_t number = SurvivalReward[m->rewardRow].number;
    switch (m->subState) {
        case 0: {
            ScreenCapture.Capture();
            ScreenCapture.FadeTo(31, 63, 100);
            Bgm_FadeOut(100);
            if (number >= 1 && number <= int32_t(std::size(kPictureTracks)))
                Bgm_PlayFade(kPictureTracks[number - 1], 100, 130, 0, 0);
            char name[64];
            std::snprintf(name, sizeof name, "Bmp\\BatParts\\SurvivalCg%02d.bmp", int(number));
            Task* t = TASK_CreateBitmap(name, nullptr, 0, 0, 10, MENU_WIDGET_CATEGORY);
            m->reward.task = TASK_Ref(t);
            if (t)
                Exec_AddBlend(t, 0, 64, 0, 31, 100);
            Adv_SetVisualSeen(kPictureVisualBase + number, 1);
            m->subState = 1;
            return 0;
        }
        case 1:
            if (ScreenCapture.IsBusy())
                return 0;
            m->frames = 0;
            m->subState = 2;
            return 0;
        case 2:
            if (m->frames < 30 || !Confirm())
                return 0;
            m->frames = 0;
            m->subState = 3;
            return 0;
        case 3:
            if (m->frames < 30 || !Confirm())
                return 0;
            FadeAwayReward(m, 64, 100);
            m->subState = 4;
            return 0;
        default:
            ScreenCapture.Release();
            Bgm_FadeOut(400);
            return RewardTaken(m);
    }
}

int NextRound(SurvivalMode* m) {
    if (m->CheckPause())
        return 1;
    switch (m->subState) {
        case 0:
            for (MekaSlot& s : MekaSlots) {
                Task* t = s.inUse ? TASK_Resolve(s.task) : nullptr;
                if (t && OnPlayersSide(s) && FreeToPose(t))
                    Meka_SetState(t, kKeep, kCmdPose, 0);
            }
            m->frames = 0;
            m->subState = 1;
            return 0;
        case 1:
            if (m->frames < 50)
                return 0;
            m->ShowRoundBanner(m->round + 2);
            // The fallen of the player's side get up.
            for (MekaSlot& s : MekaSlots) {
                BattleObject* o = Bat_Obj(s.inUse ? TASK_Resolve(s.task) : nullptr);
                if (!o || !OnPlayersSide(s) || !(o->state & OBJ_DEFEATED))
                    continue;
                o->state &= ~uint32_t(OBJ_DEFEATED);
                s.finishing = 0;
                o->life[0].pending = 1000;
            }
            m->frames = 0;
            m->subState = 2;
            return 0;
        case 2:
            if (m->frames < 50)
                return 0;
            if (BattleObject* o = Bat_Obj(Player()))
                o->life[0].pending =
                    int32_t(std::min<int64_t>(int64_t(o->life[0].pending) + 250, INT32_MAX));
            ClearBulletsAndEffects();
            BrightRequest(BattleWorld.bright.head.value, 63, 512);
            Se_Play(kFlashSe, 0);
            m->subState = 3;
            return 0;
        default:
            if (BatBrightness <= 62)
                return 0;
            if (m->round < RECORD_ROUND_MAX)
                m->round++;
            m->state = SURV_ROUND_START;
            m->subState = 0;
            return 1;
    }
}

// The screen goes dark (the run's end; after giving up the pause menu's
// capture is held already).
void FadeOutRun(bool capture) {
    Bat_End();
    if (capture)
        ScreenCapture.Capture();
    ScreenCapture.FadeTo(kKeep, 0, 200);
    Bgm_FadeOut(400);
}

int GameOver(SurvivalMode* m) {
    if (m->subState == 0) {
        if (m->frames >= 20 && (Confirm() || Cancel())) {
            FadeOutRun(true);
            m->subState = 1;
            return 0;
        }
        // Now and then an enemy strikes its victory pose.
        if (m->frames % 10 == 0 && (Sys_Rand() & 1) == 0) {
            const int32_t slot = Sys_Rand() & 31;
            Task* t = Meka_SlotTask(slot);
            if (t && MekaSlots[slot].side == 2 && FreeToPose(t) && !Meka_IsInCmdMove(t, kCmdPose))
                Meka_SetState(t, kKeep, kCmdPose, 0);
        }
        return 0;
    }
    if (ScreenCapture.IsBusy() && !Cancel())
        return 0;
    SCR_BattleReady();
    Bat_Release();
    ScreenCapture.Release();
    // The finish runs at once: Bat_Release has handed the game back to the
    // adventure, and the mode's frame would not come again.
    m->state = SURV_FINISH;
    m->subState = 0;
    return 1;
}

// The pause menu's items: the selected one grows and stays lit, the other
// shrinks and dims; the caption names the selection.
void ShowSelection(SurvivalMode* m) {
    for (int32_t i = 0; i < 2; ++i) {
        Task* t = m->pauseItems[i].Get();
        if (!t)
            continue;
        const bool on = i == m->pauseChoice;
        Exec_Clear(t, -1);
        Exec_AddScale(t, 1, kKeep, on ? 288 : 256, 5);
        Exec_AddBlend(t, 0, 64, kKeep, on ? 31 : 4, 5);
    }
    SetFrame(m->pauseCaption,
             FirstFrame(m->sprFile, ANIM_PAUSE_CAPTION) + (m->pauseChoice == ITEM_RESUME ? 0 : 1));
}

void PlayMenuSound(SurvivalMode* m, int32_t n) {
    if (SoundBuffer* s = m->menuSounds[n])
        s->Play();
}

// The item under the pointer (entered or inside its region; with moved, only
// one that takes the selection in this frame: just entered, or under a
// pointer that moved); -1 none.
int32_t ItemUnderPointer(SurvivalMode* m, bool moved) {
    for (int32_t i = 0; i < 2; ++i) {
        const Task* t = m->pauseItems[i].Get();
        const MouseRegion* r = t ? t->mouse : nullptr;
        if (r &&
            (r->hover == HOVER_ENTERED || (r->hover == HOVER_INSIDE && (!moved || AdvMouse.moved))))
            return i;
    }
    return -1;
}

void ClosePauseMenu(SurvivalMode* m, bool giveUp) {
    m->pauseGiveUp = giveUp ? 1 : 0;
    const int32_t caption = FirstFrame(m->sprFile, ANIM_PAUSE_CAPTION) + (giveUp ? 2 : 0);
    if (Task* t = m->pauseCaption.Get()) {
        Exec_Clear(t, -1);
        SetFrame(m->pauseCaption, caption);
        if (giveUp)
            Exec_AddShake(t, 1, 0, 1024, 0, 30);
        Exec_AddMove(t, 1, -80, kKeep, 30);
    }
    if (Task* t = m->pausePanel.Get()) {
        Exec_Clear(t, -1);
        Exec_AddScale(t, 1, kKeep, 0, 10);
        Exec_AddBlend(t, 0, 64, kKeep, 0, 10);
    }
    for (MenuSprite& item : m->pauseItems)
        item.Delete();
    m->frames = 0;
    m->pauseStep = 4;
}

int PauseMenu(SurvivalMode* m) {
    const int32_t panel = FirstFrame(m->sprFile, ANIM_PAUSE_PANEL);
    switch (m->pauseStep) {
        case 0:
            for (int32_t i = 0; i < SND_COUNT; ++i) {
                delete m->menuSounds[i];
                m->menuSounds[i] = new SoundBuffer(AdvArchive, kMenuSoundNames[i]);
            }
            if (Task* t = MakeSprite(&m->pauseCaption, m->sprFile,
                                     FirstFrame(m->sprFile, ANIM_PAUSE_CAPTION), -64, 248, 9))
                Exec_AddMove(t, 1, -32, 248, 30);
            m->frames = 0;
            m->pauseStep = 1;
            return 0;
        case 1:
            if (m->frames < 30)
                return 0;
            if (Task* t = MakeSprite(&m->pausePanel, m->sprFile, panel, 16, 240, 9)) {
                Exec_AddMove(t, 1, 64, 240, 20);
                Exec_AddScale(t, 2, 192, 256, 20);
                Exec_AddBlend(t, 0, 64, 0, 31, 10);
            }
            m->frames = 0;
            m->pauseStep = 2;
            return 0;
        case 2: {
            if (m->frames < 30)
                return 0;
            const int32_t x[2] = {104, 192};
            for (int32_t i = 0; i < 2; ++i) {
                const int32_t frame = panel + (i == ITEM_GIVE_UP ? 1 : 2);
                if (Task* t = MakeSprite(&m->pauseItems[i], m->sprFile, frame, x[i], 272, 9)) {
                    const Rect none = {0, 0, 0, 0};
                    TASK_SetMouseRegion(t, 2, 4, &none, 0);
                }
            }
            m->pauseChoice = ITEM_RESUME;
            ShowSelection(m);
            PlayMenuSound(m, SND_MENU);
            m->pauseStep = 3;
            return 0;
        }
        case 3: {
            const int32_t pointed = ItemUnderPointer(m, true);
            if (pointed >= 0 && pointed != m->pauseChoice) {
                m->pauseChoice = pointed;
                ShowSelection(m);
                PlayMenuSound(m, SND_CURSOR);
            } else if (GameInput.pressed & (BTN_LEFT | BTN_RIGHT)) {
                m->pauseChoice = 1 - m->pauseChoice;
                ShowSelection(m);
                PlayMenuSound(m, SND_CURSOR);
            }
            if (Cancel() || EscapeOrRightClick()) {
                PlayMenuSound(m, SND_CANCEL);
                ClosePauseMenu(m, false);
                return 0;
            }
            const bool click = (AdvMouse.buttons & ADVMOUSE_LEFT_PRESSED) != 0;
            const bool key = (GameInput.pressed & BTN_A) != 0;
            if (key || (click && ItemUnderPointer(m, false) >= 0)) {
                const int32_t item = click && !key ? ItemUnderPointer(m, false) : m->pauseChoice;
                PlayMenuSound(m, SND_SELECT);
                ClosePauseMenu(m, item == ITEM_GIVE_UP);
            }
            return 0;
        }
        default:
            if (m->frames < 30)
                return 0;
            for (SoundBuffer*& s : m->menuSounds) {
                delete s;
                s = nullptr;
            }
            m->pauseCaption.Delete();
            m->pausePanel.Delete();
            m->frames = 0;
            if (!m->pauseGiveUp) {
                ScreenCapture.Release();
                m->state = m->returnState;
                return 1;
            }
            // Giving up ends the run as a defeat does.
            FadeOutRun(false);
            m->state = SURV_GAME_OVER;
            m->subState = 1;
            return 1;
    }
}

int Finish(SurvivalMode* m) {
    Bat_End();
    for (int32_t move : kModeMoves)
        Grp_ReleaseResources(kEffectSet, move);
    Config.difficulty = m->keptDifficulty;
    SurvivalMode::StoreCharacterRecord(m->playerSlot);
    SurvivalRecord.lastRound = m->round;
    SurvivalRecord.bestRound = std::max(SurvivalRecord.bestRound, m->round);
    Record_CountPlay(m->playerSlot);
    SurvivalMode::SaveRecord();
    m->Release();
    return 2;
}

int (*const kStates[SURV_STATES])(SurvivalMode*) = {
    SetUp,   RoundStart, Fight,    Bonus,     RewardDrop, Notice,
    Picture, NextRound,  GameOver, PauseMenu, Finish,
};

// Slot's character id, or -1 for a slot outside the table.
int32_t AggregateOf(int32_t slot) {
    return slot >= 0 && slot < CHR_SLOT_COUNT ? CharacterIds[slot] : -1;
}

}  // namespace

// ---------------------------------------------------------------------------

void SurvivalMode::Init() {
    Survival_FillTables();
    LoadRecord();
}

void SurvivalMode::Start(int32_t startAt, int32_t player, int32_t partner1, int32_t partner2) {
    ScreenCapture.Release();
    sprFile = MenuTask_LoadSpriteFile("Bmp\\BatParts\\Survival.spr");
    if (startAt < 0 || startAt > RECORD_ROUND_MAX) {
        Sys_DebugPrint("survival: start round %d kept within 0..%d", startAt, RECORD_ROUND_MAX);
        startAt = std::clamp(startAt, 0, RECORD_ROUND_MAX);
    }
    startRound = round = startAt;
    playerSlot = player;
    aggregate[0] = AggregateOf(player);
    aggregate[1] = AggregateOf(partner1);
    aggregate[2] = AggregateOf(partner2);
    SurvivalRecord.lastRound = round;
    std::memset(wave.slot, 0, sizeof wave.slot);
    rewardRow = -1;
    pauseStep = 0;
    returnState = 0;
    pauseChoice = ITEM_RESUME;
    pauseGiveUp = 0;
    dropObject = TaskRef();
    orbsDropped = 0;
    LoadCharacterRecord(playerSlot);
    Se_Load(kFlashSe);
    frames = 0;
    Begin();
}

void SurvivalMode::ResetForTest() {
    if (sprFile >= 0)
        Spr_Free(sprFile, 1);
    for (SoundBuffer*& s : menuSounds) {
        delete s;
        s = nullptr;
    }
    state = 0;
    frames = 0;
    subState = 0;
    startRound = round = 0;
    playerSlot = -1;
    aggregate[0] = aggregate[1] = aggregate[2] = -1;
    keptDifficulty = 0;
    rewardRow = -1;
    pauseStep = returnState = pauseGiveUp = 0;
    pauseChoice = ITEM_RESUME;
    sprFile = -1;
    bannerCaption = MenuSprite();
    for (MenuSprite& d : bannerDigits)
        d = MenuSprite();
    reward = MenuSprite();
    dropObject = TaskRef();
    orbsDropped = 0;
    pauseCaption = pausePanel = MenuSprite();
    pauseItems[0] = pauseItems[1] = MenuSprite();
    wave = SurvivalWaveSet{};
    std::fill(std::begin(lastCount), std::end(lastCount), 0);
}

int SurvivalMode::RunState() {
    return Mode_RunHandler(this, kStates);
}

void SurvivalMode::ShowRoundBanner(int32_t number) {
    bannerCaption.Delete();
    for (MenuSprite& d : bannerDigits)
        d.Delete();
    auto fadeIn = [](Task* t) {
        Exec_AddBlend(t, 0, 128, 16, 63, 10);
        Exec_AddBlend(t, 0, 128, kKeep, 31, 20);
    };
    if (Task* t =
            MakeSprite(&bannerCaption, sprFile, FirstFrame(sprFile, ANIM_CAPTION), 116, -100, 8)) {
        fadeIn(t);
        Exec_AddMove(t, 1, 116, 120, 5);
        Exec_AddMove(t, 1, 116, 150, 20);
        Exec_AddMove(t, 1, 116, 160, 30);
    }
    // At most five digits, leading zeros left out, the last always shown.
    const int32_t value = std::clamp(number, 0, 99999);
    const std::string text = std::to_string(value);
    const int32_t digits = int32_t(text.size());
    const int32_t zero = FirstFrame(sprFile, ANIM_DIGITS);
    for (int32_t i = 0; i < digits; ++i) {
        const int32_t x = 296 - 24 * (digits - 1) + 48 * i;
        if (Task* t = MakeSprite(&bannerDigits[i], sprFile, zero + (text[i] - '0'), x, 480, 8)) {
            fadeIn(t);
            Exec_AddMove(t, 1, x, 260, 5);
            Exec_AddMove(t, 1, x, 230, 20);
            Exec_AddMove(t, 1, x, 220, 30);
        }
    }
}

void SurvivalMode::HideRoundBanner() {
    auto hide = [](MenuSprite& holder, int32_t direction, int32_t edge) {
        Task* t = holder.Get();
        if (!t)
            return;
        const SpriteObject* o = SprObj_Peek(TASK_MainSprite(t));
        const int32_t x = o ? o->x : 0, y = o ? o->y : 0;
        Exec_Clear(t, -1);
        Exec_AddBlend(t, 0, 128, kKeep, 0, 60);
        Exec_AddKill(t, 0);
        Exec_AddMove(t, 1, x, y + 10 * direction, 30);
        Exec_AddMove(t, 1, x, y + 30 * direction, 20);
        Exec_AddMove(t, 1, x, edge, 10);
    };
    hide(bannerCaption, -1, -100);
    for (MenuSprite& d : bannerDigits)
        hide(d, 1, 480);
}

void SurvivalMode::PlayRoundBgm(int32_t n) {
    int32_t track;
    if (n == 38)
        track = 7;
    else if (n == 42)
        track = 16;
    else if (n == 46)
        track = 1;
    else if (n >= 0 && n < 27)
        track = kRoundTracks[n / 3];
    else
        track = kRoundTracks[Sys_Rand() % kRoundTrackCount];
    if (track == Save.bgm)
        return;
    Bgm_FadeOut(100);
    Bgm_PlayFade(track, 100, 130, 0, 0);
    Save.bgm = track;
}

int SurvivalMode::CheckPause() {
    if (!EscapeOrRightClick())
        return 0;
    ScreenCapture.Capture();
    returnState = state;
    pauseStep = 0;
    frames = 0;
    state = SURV_PAUSE;
    return 1;
}

void SurvivalMode::Release() {
    if (sprFile >= 0)
        Spr_Free(sprFile, 1);
    sprFile = -1;
    Se_Release(kFlashSe);
}
