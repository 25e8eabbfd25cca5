// The adventure's per-frame step: the mouse and keys and this frame's
// actions, play time, shake and the whole-screen effects, the scene replay's
// exit, the pointer over the system buttons, then the script and the screen
// objects; the start and the end of a scene replay. Also the table of system
// and configuration buttons and the names of the keys the key assignment
// accepts.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "adv/advgame.h"
#include "adv/ani.h"
#include "adv/backlog.h"
#include "adv/config.h"
#include "adv/focus.h"
#include "adv/message.h"
#include "adv/screenclasses.h"
#include "adv/scriptvm.h"
#include "adv/sysmenus.h"
#include "battle/battle.h"
#include "battle/frames.h"
#include "battle/scriptstate.h"
#include "platform/gfx/fixmath.h"
#include "platform/host/host.h"
#include "platform/input/input.h"
#include "platform/io/debug.h"
#include "platform/io/gamestate.h"
#include "platform/io/random.h"
#include "platform/sound/soundbuffer.h"

// ---------------------------------------------------------------------------
// The buttons.

namespace {

constexpr uint32_t kAll = 0xFFFFFFFFu;
constexpr uint32_t kListWait = 0x8180004;  // message, choice, map, slot list
constexpr uint32_t kItemWait = 0x180004;   // message, choice, map

// The keyMap and padMap entries of the A, B and C buttons.
constexpr int kButtonA = 8;

}  // namespace

const UiButtonDef UiButtons[UI_BUTTON_COUNT] = {
    {0, 0, 0, 0, kListWait, 0xE42041, "", nullptr, 0},
    {0, 0, 0, 1, kItemWait, 0x1, "ウィンドウを閉じます", nullptr, 0},
    {0, 0, 0, 1, kItemWait, 0x1, "音声を再生します", nullptr, 0},
    {0, 0, 0, 1, kItemWait, 0x1, "過去ログを表示します", nullptr, 0},
    {0, 0, 0, 1, kItemWait, 0x1, "オートモードへ移行します", nullptr, 0},
    {0, 0, 0, 1, kItemWait, 0x1, "スキップモードへ移行します", nullptr, 0},
    {0, 0, 0, 1, kItemWait, 0x1, "セーブメニューを開きます", nullptr, 0},
    {0, 0, 0, 1, kItemWait, 0x1, "ロードメニューを開きます", nullptr, 0},
    {0, 0, 0, 1, kItemWait, 0x1, "設定メニューを開きます", nullptr, 0},
    {0, 0, 0, 1, kItemWait, 0x1, "バーを固定します", nullptr, 0},
    {0, 0, 0, 2, kListWait, 0xE46041, "上へスクロールします", nullptr, 0},
    {0, 0, 0, 7, kListWait, 0x4041, "", nullptr, 0},
    {0, 0, 0, 7, kListWait, 0x4041, "", nullptr, 0},
    {0, 0, 0, 7, kListWait, 0x4041, "", nullptr, 0},
    {0, 0, 0, 7, kListWait, 0x4041, "", nullptr, 0},
    {0, 0, 0, 7, kListWait, 0x4041, "", nullptr, 0},
    {0, 0, 0, 7, kListWait, 0x4041, "", nullptr, 0},
    {0, 0, 0, 7, kListWait, 0x4041, "", nullptr, 0},
    {0, 0, 0, 7, kListWait, 0x4041, "", nullptr, 0},
    {0, 0, 0, 7, kListWait, 0x4041, "", nullptr, 0},
    {0, 0, 0, 7, kListWait, 0x4041, "", nullptr, 0},
    {0, 0, 0, 2, kListWait, 0xE46041, "下へスクロールします", nullptr, 0},
    {0, 0, 0, 2, kListWait, 0x4001, "バーを固定します", nullptr, 0},
    {0, 0, 0, 3, kListWait, 0x2041, "タイトル画面に戻ります", nullptr, 0},
    {0, 0, 0, 3, kListWait, 0x2041, "ゲームを終了します", nullptr, 0},
    {0, 0, 0, 3, kListWait, 0x2041, "メニューを閉じます", nullptr, 0},
    {0, 0, 0, 4, kAll, 0x4000, "オートモードを終了します", nullptr, 0},
    {0, 0, 0, 5, kAll, 0x4000, "オートモードの速度を変更します", &Config.autoSpeed, 0},
    {0, 0, 0, 4, kAll, 0x4000, "バーを固定します", nullptr, 0},
    {0, 0, 0, 6, 0x4, 0xE00000, "タイトル画面に戻ります", nullptr, 0},
    {0, 0, 0, 13, 0x4, 0xE00000, "ＣＧモードへ移行します", nullptr, 0},
    {0, 0, 0, 13, 0x4, 0xE00000, "音楽モードへ移行します", nullptr, 0},
    {0, 0, 0, 13, 0x4, 0xE00000, "回想モードへ移行します", nullptr, 0},
    {232, 32, 0, 8, kItemWait, 0x2000, "方向（移動）の入力にテンキーを割り当てます",
     &Config.directionKeys, 1},
    {408, 32, 1, 8, kItemWait, 0x2000, "方向（移動）の入力に方向キーを割り当てます",
     &Config.directionKeys, 0},
    {232, 476, 2, 8, kItemWait, 0x2000, "ゲーム画面をフルスクリーンで表示します",
     &Config.screenMode, 1},
    {408, 476, 3, 8, kItemWait, 0x2000, "ゲーム画面をウィンドウモードで表示します",
     &Config.screenMode, 0},
    {184, 512, 4, 8, kItemWait, 0x2000, "TYPE1のマウスカーソルを使用します", &Config.cursorType, 0},
    {320, 512, 5, 8, kItemWait, 0x2000, "TYPE2のマウスカーソルを使用します", &Config.cursorType, 1},
    {456, 512, 6, 8, kItemWait, 0x2000, "システムのマウスカーソルを使用します", &Config.cursorType,
     2},
    {184, 548, 7, 8, kItemWait, 0x2000, "フレームスキップを自動で行います", &Config.frameSkip, 0},
    {320, 548, 8, 8, kItemWait, 0x2000, "フレームスキップを一切しないようにします",
     &Config.frameSkip, 1},
    {456, 548, 9, 8, kItemWait, 0x2000, "フレームスキップを１スキップに固定します",
     &Config.frameSkip, 2},
    {156, 684, 28, 8, kItemWait, 0x2000, "ゲームの難度を非常に易しくします", &Config.difficulty, 3},
    {268, 684, 29, 8, kItemWait, 0x2000, "ゲームの難度を易しくします", &Config.difficulty, 0},
    {380, 684, 30, 8, kItemWait, 0x2000, "ゲームの難度を標準にします", &Config.difficulty, 1},
    {492, 684, 31, 8, kItemWait, 0x2000, "ゲームの難度を難しくします", &Config.difficulty, 2},
    {184, 720, 13, 8, kItemWait, 0x2000, "画面演出を完全にします", &Config.effectsLevel, 0},
    {320, 720, 14, 8, kItemWait, 0x2000, "効果線を非表示にします", &Config.effectsLevel, 1},
    {456, 720, 15, 8, kItemWait, 0x2000, "効果線とブラー効果を非表示にします", &Config.effectsLevel,
     2},
    {320, 68, 22, 8, kItemWait, 0x2000, "Ａボタンに割り当てるキーを設定します",
     &Config.keyMap[kButtonA], 0},
    {320, 104, 22, 8, kItemWait, 0x2000, "Ｂボタンに割り当てるキーを設定します",
     &Config.keyMap[kButtonA + 1], 0},
    {320, 140, 22, 8, kItemWait, 0x2000, "Ｃボタンに割り当てるキーを設定します",
     &Config.keyMap[kButtonA + 2], 0},
    {320, 204, 22, 8, kItemWait, 0x2000, "Ａボタンに割り当てるボタンを設定します",
     &Config.padMap[kButtonA], 0},
    {320, 240, 22, 8, kItemWait, 0x2000, "Ｂボタンに割り当てるボタンを設定します",
     &Config.padMap[kButtonA + 1], 0},
    {320, 276, 22, 8, kItemWait, 0x2000, "Ｃボタンに割り当てるボタンを設定します",
     &Config.padMap[kButtonA + 2], 0},
    {4, 584, 27, 9, kItemWait, 0x2000, "", &Config.optShowHints, 0},
    {4, 620, 27, 9, kItemWait, 0x2000, "", &Config.RunInBackground, 0},
    {4, 756, 27, 9, kItemWait, 0x2000, "", &Config.optBattleVoices, 0},
    {4, 792, 27, 9, kItemWait, 0x2000, "", &Config.optShowFrontLayers, 0},
    {200, 352, 360, 11, kItemWait, 0x2000, "ＢＧＭの音量を変更します", &Config.bgmVolume, 0},
    {200, 388, 360, 11, kItemWait, 0x2000, "効果音の音量を変更します", &Config.seVolume, 0},
    {200, 424, 360, 11, kItemWait, 0x2000, "音声の音量を変更します", &Config.voiceVolume, 0},
    {0, 0, 0, 12, 0, 0, "", nullptr, 0},
    {0, 0, 0, 12, 0, 0, "", nullptr, 0},
    {0, 0, 0, 12, 0, 0, "", nullptr, 0},
};

bool Adv_ButtonAdmits(int32_t id) {
    if (id < 0 || id >= UI_BUTTON_COUNT)
        return false;
    return (UiButtons[id].waitMask & ScriptWaitState) && (UiButtons[id].stateMask & SystemState);
}

bool Adv_BattleWaitPending() {
    return BatScript.waitKind != 0;
}

// ---------------------------------------------------------------------------
// The key names, by DirectInput key code.

namespace {

struct KeyNameTable {
    char names[256][KEY_NAME_SIZE] = {};
};

struct NamedKey {
    uint8_t code;
    const char* name;
};

constexpr NamedKey kNamedKeys[] = {
    {0x02, "１"},
    {0x03, "２"},
    {0x04, "３"},
    {0x05, "４"},
    {0x06, "５"},
    {0x07, "６"},
    {0x08, "７"},
    {0x09, "８"},
    {0x0A, "９"},
    {0x0B, "０"},
    {0x0C, "－"},
    {0x0D, "＝"},
    {0x0E, "バックスペース"},
    {0x0F, "ＴＡＢ"},
    {0x10, "Ｑ"},
    {0x11, "Ｗ"},
    {0x12, "Ｅ"},
    {0x13, "Ｒ"},
    {0x14, "Ｔ"},
    {0x15, "Ｙ"},
    {0x16, "Ｕ"},
    {0x17, "Ｉ"},
    {0x18, "Ｏ"},
    {0x19, "Ｐ"},
    {0x1A, "［"},
    {0x1B, "］"},
    {0x1E, "Ａ"},
    {0x1F, "Ｓ"},
    {0x20, "Ｄ"},
    {0x21, "Ｆ"},
    {0x22, "Ｇ"},
    {0x23, "Ｈ"},
    {0x24, "Ｊ"},
    {0x25, "Ｋ"},
    {0x26, "Ｌ"},
    {0x27, "；"},
    {0x28, "："},
    {0x2B, "バックスラッシュ"},
    {0x2C, "Ｚ"},
    {0x2D, "Ｘ"},
    {0x2E, "Ｃ"},
    {0x2F, "Ｖ"},
    {0x30, "Ｂ"},
    {0x31, "Ｎ"},
    {0x32, "Ｍ"},
    {0x33, "，"},
    {0x34, "．"},
    {0x35, "／"},
    {0x37, "＊（テンキー）"},
    {0x39, "スペース"},
    {0x4A, "－（テンキー）"},
    {0x4C, "５（テンキー）"},
    {0x4E, "＋（テンキー）"},
    {0x53, "．（テンキー）"},
    {0x7D, "￥"},
    {0x8D, "＝（テンキー）"},
    {0x91, "＠"},
    {0xB3, "，（テンキー）"},
    {0xB5, "／（テンキー）"},
    {0xC7, "ＨＯＭＥ"},
    {0xC9, "ＰＡＧＥ　ＵＰ"},
    {0xCF, "ＥＮＤ"},
    {0xD1, "ＰＡＧＥ　ＤＯＷＮ"},
    {0xD2, "ＩＮＳＥＲＴ"},
    {0xD3, "ＤＥＬＥＴＥ"},
};

constexpr KeyNameTable MakeKeyNames() {
    KeyNameTable t;
    for (const NamedKey& k : kNamedKeys) {
        for (int i = 0; k.name[i] != '\0' && i < KEY_NAME_SIZE - 1; ++i)
            t.names[k.code][i] = k.name[i];
    }
    return t;
}

constexpr KeyNameTable kKeyNames = MakeKeyNames();

}  // namespace

const char (&KeyNames)[256][KEY_NAME_SIZE] = kKeyNames.names;

const char* Adv_KeyName(uint32_t code) {
    return code < 256 ? KeyNames[code] : "";
}

// ---------------------------------------------------------------------------
// The per-frame step.

namespace {

// DirectInput key codes of the two Ctrl and the two Shift keys, and Esc.
constexpr uint32_t kLeftCtrl = 0x1D, kRightCtrl = 0x9D;
constexpr uint32_t kLeftShift = 0x2A, kRightShift = 0x36;
constexpr uint32_t kEscape = 0x01;

constexpr int32_t kPlayFramesPerSecond = 62;
constexpr int32_t kCursorIdleFrames = 300;

// The state of a message window on its way out.
constexpr int32_t kWindowHiding = 3;

constexpr uint16_t kDirections = BTN_UP | BTN_DOWN | BTN_LEFT | BTN_RIGHT;
constexpr uint16_t kActionButtons = BTN_A | BTN_B | BTN_C;

// value moves from its start to its target over frames; tick counts the
// updates up to frames. True when it moved. The distance is taken in 64
// bits: scripts may give any two 32-bit values.
bool Step(int32_t* value, int32_t from, int32_t to, int32_t frames, int32_t* tick) {
    if (*tick >= frames)
        return false;
    ++*tick;
    *value = static_cast<int32_t>(from + (static_cast<int64_t>(to) - from) * *tick / frames);
    return true;
}

// The size of a button's picture: its current cell, else its image.
void ButtonSize(const ScreenObject* obj, int32_t* w, int32_t* h) {
    *w = *h = 0;
    if (obj->ani) {
        if (const ImagePart* cell = obj->ani->Cell(obj->ani->CellAt(obj->anim, obj->tick))) {
            *w = cell->w;
            *h = cell->h;
            return;
        }
    }
    if (obj->image) {
        *w = obj->image->Width();
        *h = obj->image->Height();
    }
}

}  // namespace

void AdventureGame::Update() {
    // 1. The mouse.
    Mouse_Update();
    int32_t mx = 0, my = 0;
    uint32_t buttons = 0;
    Mouse_Get(&mx, &my, &buttons);
    AdvMouse.movedLast = AdvMouse.moved;
    AdvMouse.moved = (mx != AdvMouse.x || my != AdvMouse.y) ? 1 : 0;
    AdvMouse.x = mx;
    AdvMouse.y = my;
    AdvMouse.buttons = buttons;

    // 2. A live battle behind the adventure changes every frame. (The battle
    // loads no map yet.)
    if (ObjManager && ObjManager->compose.battleMapLoaded &&
        ObjManager->compose.battleMapLoaded() && !CurrentBackground && (SystemState & 0x8C007))
        RedrawFlags = 0x1F;

    // 3. The wheel.
    InputConsumed = 0;
    wheelStep = WheelDelta;
    WheelDelta = 0;

    // 4. The pointer is in use while the mouse moves, a button is held or the
    // wheel turns; it rests after 300 idle frames of auto mode and while a
    // direction or an action button is held.
    const uint32_t mouseAny = ADVMOUSE_LEFT_HELD | ADVMOUSE_RIGHT_HELD | ADVMOUSE_MIDDLE_HELD |
                              ADVMOUSE_LEFT_PRESSED | ADVMOUSE_RIGHT_PRESSED |
                              ADVMOUSE_MIDDLE_PRESSED;
    if (!AdvMouse.moved && !(AdvMouse.buttons & mouseAny) && wheelStep == 0) {
        if (SystemState == SYS_AUTO && cursorVisible && ++idleFrames >= kCursorIdleFrames)
            cursorVisible = 0;
    } else {
        cursorVisible = 1;
        idleFrames = 0;
    }
    if (GameInput.held & (kDirections | kActionButtons))
        cursorVisible = 0;

    // 5. Ctrl and Shift.
    ctrlHeld = (Di_KeyDown(kLeftCtrl) || Di_KeyDown(kRightCtrl)) ? ctrlHeld + 1 : 0;
    shiftHeld = (Di_KeyDown(kLeftShift) || Di_KeyDown(kRightShift)) ? shiftHeld + 1 : 0;

    // 6. This frame's actions: the first input present gives them; a held
    // input keeps only the skip action alive.
    frameActions = 0;
    {
        const bool inWindow = Adv_IsMouseInWindow();
        const int32_t* act = Config.actions;
        const uint16_t pressed = GameInput.pressed, held = GameInput.held;
        auto heldSkip = [](int32_t entry) { return entry == ACTION_SKIP ? ACTION_SKIP : 0u; };
        if (inWindow && (AdvMouse.buttons & ADVMOUSE_RIGHT_PRESSED))
            frameActions = act[0];
        else if (inWindow && (AdvMouse.buttons & ADVMOUSE_RIGHT_HELD))
            frameActions = heldSkip(act[0]);
        else if (inWindow && (AdvMouse.buttons & ADVMOUSE_MIDDLE_PRESSED))
            frameActions = act[1];
        else if (inWindow && (AdvMouse.buttons & ADVMOUSE_MIDDLE_HELD))
            frameActions = heldSkip(act[1]);
        else if (pressed & BTN_B)
            frameActions = act[2];
        else if (held & BTN_B)
            frameActions = heldSkip(act[2]);
        else if (pressed & BTN_C)
            frameActions = act[3];
        else if (held & BTN_C)
            frameActions = heldSkip(act[3]);
        else if (ctrlHeld == 1)
            frameActions = act[4];
        else if (ctrlHeld > 1)
            frameActions = heldSkip(act[4]);
        else if (shiftHeld == 1)
            frameActions = act[5];
        else if (shiftHeld > 1)
            frameActions = heldSkip(act[5]);
    }

    // 7. Skipping.
    SkipFlag =
        (SystemState == SYS_SKIP) ||
        ((SystemState == SYS_NORMAL || SystemState == SYS_AUTO) && (frameActions & ACTION_SKIP));
    if ((Config.optSkipReadOnly && !Adv_IsTextRead()) || CurrentChoiceList || CurrentSelectMap ||
        CurrentSelectCharacter || Save.GameVars[GAMEVAR_SCENE_REPLAY] != 0 ||
        Save.GameVars[39] != 0)
        SkipFlag = 0;

    // 8. Play time. The counters come from the settings file: one at or
    // past its limit rolls over at this tick (it is never stepped past the
    // integers), and the hours stop at the largest count.
    auto rollsOver = [](int32_t* counter, int32_t limit) {
        if (*counter >= limit - 1) {
            *counter = 0;
            return true;
        }
        ++*counter;
        return false;
    };
    if (rollsOver(&Config.playFrames, kPlayFramesPerSecond) && rollsOver(&Config.playSeconds, 60) &&
        rollsOver(&Config.playMinutes, 60) && Config.playHours < INT32_MAX)
        ++Config.playHours;

    // 9. The shake.
    if (shakePower != 0 && (SystemState & SYS_SCENE_LIVE)) {
        int32_t amplitude = shakePower;
        if (shakeFrames > 0) {
            amplitude =
                static_cast<int32_t>(static_cast<int64_t>(shakeLeft) * shakePower / shakeFrames);
            if (--shakeLeft <= 0)
                shakePower = shakeFrames = shakeLeft = 0;
        }
        shakePhase = (shakePhase + 40) % 360;
        int32_t dx, dy;
        if (shakeMode & 0x1) {
            // Wide: the power may be any word (a script's or a loaded save's).
            const int64_t range = amplitude < 0 ? 1 : int64_t{amplitude} + 1;
            dx = static_cast<int32_t>(Sys_Rand() % range - amplitude / 2);
            dy = static_cast<int32_t>(Sys_Rand() % range - amplitude / 2);
        } else if (shakeMode & 0x2) {
            dx = 0;
            dy = Trig_MulCos(amplitude, shakePhase);
        } else {
            dx = Trig_MulCos(amplitude, shakePhase);
            dy = 0;
        }
        SceneShake = (shakeMode & 0x8) ? ShakeOffset{dx, dy} : ShakeOffset{0, 0};
        UiShake = (shakeMode & 0x10) ? ShakeOffset{dx, dy} : ShakeOffset{0, 0};
        RedrawFlags |= 0xF;
    } else {
        SceneShake = {0, 0};
        UiShake = {0, 0};
    }

    // 10. The whole-screen effects.
    // Summed wide: the speed may be any word (a script's or a loaded save's).
    effect.wavePhase =
        static_cast<int32_t>(((int64_t{effect.wavePhase} + waveSpeed) % 2880 + 2880) % 2880);
    Step(&effect.waveAmp, waveAmpFrom, waveAmpTo, waveFrames, &waveTick);
    {
        int32_t tick = zoomTick;
        Step(&effect.zoom, zoomFrom, effect.zoomTo, zoomFrames, &tick);
        tick = zoomTick;
        Step(&effect.zoomX, zoomXFrom, zoomXTo, zoomFrames, &tick);
        tick = zoomTick;
        Step(&effect.zoomY, zoomYFrom, zoomYTo, zoomFrames, &tick);
        zoomTick = tick;
    }
    Step(&effect.bright, brightFrom, effect.brightTo, brightFrames, &brightTick);
    {
        int32_t tick = bgTick;
        const bool moved = Step(&bgX, bgXFrom, bgXTo, bgFrames, &tick);
        tick = bgTick;
        Step(&bgY, bgYFrom, bgYTo, bgFrames, &tick);
        bgTick = tick;
        if (moved)
            RedrawFlags |= 0xF;
    }

    // 11. A click ends the scene replay of the gallery.
    if (Save.GameVars[GAMEVAR_SCENE_REPLAY] != 0 && Adv_IsTextRead() &&
        (((AdvMouse.buttons & ADVMOUSE_LEFT_PRESSED) && Adv_IsMouseInWindow()) ||
         (GameInput.pressed & BTN_A)))
        EndSceneReplay();

    // 12.
    HandleInput();
    UpdateMessage();
    UpdateScript();
    if (ObjManager) {
        ObjManager->UpdateAll();
        ObjManager->FlushPending();
        ObjManager->DeleteDead();
    }
    UpdateSystemState();
}

void AdventureGame::StartSceneReplay() {
    const int32_t scene = ReplayScene;
    if (!AdvScript || !AdvScript->HasLabel(REPLAY_START_LABEL)) {
        // Without the scenario's replay the title comes back.
        Sys_DebugPrint("scene replay %d: the script has no label %d; the title comes back", scene,
                       REPLAY_START_LABEL);
        ReplayScene = -1;
        return;
    }
    Host_Trace("replay", "start " + std::to_string(scene));
    Save.GameVars[GAMEVAR_SCENE_REPLAY] = scene + 1;
    Adv_SetSystemState(SYS_NORMAL);
    JumpLabel(REPLAY_START_LABEL);
    Adv_SetWaitState(WAIT_RUNNING);
}

void AdventureGame::EndSceneReplay() {
    Host_Trace("replay", "end");
    JumpLabel(REPLAY_END_LABEL);
    for (ScreenObject*& slot : PictureSlots) {
        if (slot)
            slot->Close();
        slot = nullptr;
    }
    ResetScene(50);
    Bat_Release();
    Adv_RemoveBackground();
    Adv_SetWaitState(WAIT_TRANSITION);
}

void AdventureGame::UpdateSystemState() {
    const bool rightClick = (AdvMouse.buttons & ADVMOUSE_RIGHT_PRESSED) && Adv_IsMouseInWindow();
    switch (SystemState) {
        case SYS_WINDOW_HIDDEN: {
            // A click, a key or the hide action again brings the message
            // group back, once the window has finished hiding.
            const bool windowHiding = MessageWindowObj && MessageWindowObj->state == kWindowHiding;
            if (windowHiding || InputConsumed)
                break;
            const uint32_t clicks =
                ADVMOUSE_LEFT_PRESSED | ADVMOUSE_RIGHT_PRESSED | ADVMOUSE_MIDDLE_PRESSED;
            const bool click = (AdvMouse.buttons & clicks) && Adv_IsMouseInWindow();
            const bool key = (GameInput.pressed & (kDirections | kActionButtons)) != 0;
            if (!click && !key && !(frameActions & ACTION_HIDE_WINDOW))
                break;
            Adv_ShowMessageGroup();
            Adv_PlaySystemSe(1);
            Adv_SetSystemState(SYS_MESSAGE_BACK);
            break;
        }
        case SYS_MESSAGE_BACK:
            // The texts, the face and the rule lines follow the window once
            // it is open; then play goes on as it was.
            if (InputConsumed || !Adv_ShowMessageGroupText())
                break;
            Adv_SetSystemState(CurrentChoiceList || CurrentSelectMap ? SYS_NORMAL
                                                                     : rememberedState);
            break;
        case SYS_BACKLOG: {
            // A right click or B closes the backlog, unless the message
            // window is still on its way out.
            const bool windowHiding = MessageWindowObj && MessageWindowObj->state == kWindowHiding;
            if (windowHiding ||
                !((AdvMouse.buttons & ADVMOUSE_RIGHT_PRESSED) || (GameInput.pressed & BTN_B)))
                break;
            if (CurrentBacklog)
                CurrentBacklog->Close();
            CurrentBacklog = nullptr;
            Adv_ShowMessageGroup();
            Adv_PlaySystemSe(2);
            Adv_SetSystemState(SYS_MESSAGE_BACK);
            ClearHover();
            draggingScrollBar = 0;
            sliderDrag = 0;
            break;
        }
        case SYS_TITLE:
            // The title screen: its menu reads the input and leaves this
            // state itself. A scene chosen in the gallery is replayed once
            // the gallery has gone after its closing fade.
            if (CurrentTitle && ReplayScene >= 0 && !CurrentExtraMode && !CurrentTransition)
                StartSceneReplay();
            break;
        case SYS_LEAVING:
            // Leaving the program: the farewell voice plays to its end, then
            // the program ends as it does when the window is closed.
            if (quitPosted || (SystemVoice && SystemVoice->IsPlaying()))
                break;
            quitPosted = 1;
            Host_PostQuitMessage(0);
            break;
        case SYS_CONFIG_OPENING:
            // The config menu opening: once its panel is open, the system bar
            // comes and its items react.
            if (auto* menu = dynamic_cast<ConfigMenuBase*>(ConfigMenuObject); !menu) {
                // No config menu could be made: the title shows itself again
                // on its own; over the scene the message group comes back.
                if (!Adv_TitleBehindMenus())
                    LeaveConfigMenu(3);
                break;
            } else if (menu->state != CONFIG_MENU_OPEN) {
                break;
            }
            if (SystemBarObject)
                SystemBarObject->Show();
            Adv_SetSystemState(SYS_CONFIG);
            break;
        case SYS_CONFIG:
            // The config menu open: a right click or B leaves it (the close
            // button is a system command), not in a frame whose input a
            // button or the key capture used.
            if (InputConsumed)
                break;
            if (rightClick || (GameInput.pressed & BTN_B))
                LeaveConfigMenu(2);
            break;
        case SYS_AUTO: {
            // Auto mode: a right click, B or the auto action again ends it,
            // not in a frame whose input a button used nor while a save
            // slot is hovered.
            const int32_t id = HoveredId();
            if (InputConsumed || (id >= 11 && id <= 20))
                break;
            if (!(rightClick || (GameInput.pressed & BTN_B) || (frameActions & ACTION_AUTO)))
                break;
            ClearHover();
            Adv_SetSystemState(SYS_NORMAL);
            rememberedState = SYS_NORMAL;
            break;
        }
        case SYS_SKIP:
            // Skip mode: a right click or B ends it, and so do a choice or a
            // map selection and, with optSkipReadOnly, a line not read yet.
            if (InputConsumed)
                break;
            if (!(rightClick || (GameInput.pressed & BTN_B) ||
                  (ScriptWaitState & (WAIT_CHOICE | WAIT_MAP_SELECT)) ||
                  (Config.optSkipReadOnly && !Adv_IsTextRead())))
                break;
            Adv_SetSystemState(SYS_NORMAL);
            rememberedState = SYS_NORMAL;
            break;
        case SYS_BAR_CONFIRM:
        case SYS_LIST_CONFIRM:
            // A save or a load waiting for its confirmation.
            if (!confirmDialog)
                AnswerSlotConfirmation(SystemState == SYS_LIST_CONFIRM);
            break;
        case SYS_CONFIRM_TITLE:
        case SYS_CONFIRM_QUIT:
            if (!confirmDialog)
                AnswerLeaveConfirmation(SystemState == SYS_CONFIRM_QUIT);
            break;
        case SYS_SLOT_LIST_OPENING: {
            // The slot list opening: once every row is open the system bar
            // comes and the rows react.
            bool open = true;
            for (int32_t id = 11; id <= 20; ++id) {
                const ScreenObject* row = UiSlots[id];
                if (row && row->state != SLOT_ROW_OPEN)
                    open = false;
            }
            if (!open)
                break;
            if (SystemBarObject)
                SystemBarObject->Show();
            Adv_SetSystemState(SYS_SLOT_LIST);
            break;
        }
        case SYS_SLOT_LIST:
            // The slot list open: a right click or B leaves it (the close
            // button is a system command).
            if (rightClick || (GameInput.pressed & BTN_B))
                LeaveSlotList(2);
            break;
        case SYS_LOADING:
            // Loading: once the scene has gone, the battle goes and the file
            // is read.
            if (CurrentTransition || MessageWindowObj)
                break;
            Bat_Release();
            if (!Adv_SaveFiles.load || !Adv_SaveFiles.load(slotChosen)) {
                // The file failed after the scene went: refused as an empty
                // slot, and the game starts again from the title.
                Adv_RefuseSlot(this, Adv_SlotText(slotChosen, "にはセーブされていません").c_str());
                loadFailed = 1;
            }
            Adv_SetSystemState(SYS_LOAD_RESTART);
            break;
        case SYS_LOAD_RESTART:
            // The saved script reopened at its label; the replay passes the
            // commands run before the save.
            if (CurrentTransition)
                break;
            RestartLoadedScript();
            break;
        case SYS_TO_TITLE:
            // Back to the title once the scene has gone.
            if (CurrentTransition || MessageWindowObj)
                break;
            Bat_Release();
            LoadScript("System.bin", 1);
            Adv_SetWaitState(WAIT_RUNNING);
            Adv_SetSystemState(SYS_NORMAL);
            break;
        case SYS_QUITTING:
            // Quitting once the scene has gone: the farewell plays out in
            // the leaving state.
            if (CurrentTransition || MessageWindowObj)
                break;
            Bat_Release();
            Adv_SetSystemState(SYS_LEAVING);
            break;
        case SYS_GALLERY_CG:
        case SYS_GALLERY_MUSIC:
        case SYS_GALLERY_SCENE:
        case SYS_CG_VIEWER:
            // The gallery's pages and its picture viewer: the extra mode runs
            // their input itself; its buttons are system commands.
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// Input over the system buttons.

void AdventureGame::HandleInput() {
    const uint16_t held = GameInput.held;
    const bool leftClick = (AdvMouse.buttons & ADVMOUSE_LEFT_PRESSED) && Adv_IsMouseInWindow();
    const bool rightClick = (AdvMouse.buttons & ADVMOUSE_RIGHT_PRESSED) && Adv_IsMouseInWindow();

    // 1. Dragging the scroll bar's thumb: it follows the pointer, and the
    // list follows it at once (optLiveScroll) or when it is let go.
    if (draggingScrollBar) {
        ScrollBarBase* bar = dynamic_cast<ScrollBarBase*>(UiSlots[0]);
        if (!bar) {
            draggingScrollBar = 0;
            return;
        }
        if (AdvMouse.buttons & ADVMOUSE_LEFT_HELD) {
            const int32_t old = bar->position;
            const int64_t moved = int64_t(AdvMouse.y - dragOriginY) * bar->range /
                                  std::max<int32_t>(1, bar->trackHeight);
            bar->SetPosition(static_cast<int32_t>(
                std::clamp<int64_t>(moved + dragOriginPos, INT32_MIN, INT32_MAX)));
            if (Config.optLiveScroll && bar->position != old)
                Adv_FollowScrollBar();
            return;
        }
        draggingScrollBar = 0;
        Adv_FollowScrollBar();
        return;
    }
    // 2, 3. A volume slider dragged by the mouse or moved by the keys (while A
    // is held, a step per repeat pulse); every change is stored and heard.
    if (sliderDrag == 1 || sliderDrag == 2) {
        const bool holding =
            sliderDrag == 1 ? (AdvMouse.buttons & ADVMOUSE_LEFT_HELD) != 0 : (held & BTN_A) != 0;
        auto* slider = sliderId >= 0 && sliderId < UI_BUTTON_COUNT
                           ? dynamic_cast<ConfigSliderBase*>(UiSlots[sliderId])
                           : nullptr;
        if (!holding || !slider) {
            sliderDrag = 0;
            return;
        }
        const int32_t old = slider->GetValue();
        if (sliderDrag == 1) {
            slider->SetValueFromX(AdvMouse.x);
        } else {
            int32_t v = old;
            if (GameInput.repeat & BTN_LEFT)
                --v;
            if (GameInput.repeat & BTN_RIGHT)
                ++v;
            slider->SetValue(v);
        }
        if (slider->GetValue() != old)
            StoreConfigValue(sliderId, slider->GetValue());
        return;
    }

    // 4. The key capture of the key assignment.
    if (captureState != 0) {
        InputConsumed = 1;
        if (captureState == 1 || captureState == 3) {
            if (!(held & kActionButtons))
                captureState = captureState == 1 ? 2 : 0;
            return;
        }
        auto endCapture = [this](int32_t sound) {
            if (CurrentConfirmBox)
                CurrentConfirmBox->Close();
            CurrentConfirmBox = nullptr;
            Adv_PlaySystemSe(sound);
            captureState = 3;
        };
        if ((AdvMouse.buttons & ADVMOUSE_RIGHT_PRESSED) || Di_KeyDown(kEscape)) {
            endCapture(2);
            return;
        }
        const int32_t index = captureId - 50;  // 0 to 2 keys, 3 to 5 joystick buttons
        // The rows of one group take their new entries (the button that had
        // the new one gets the old one of this button) and their labels.
        auto assign = [this](uint16_t* entries, int32_t first, int32_t i, uint16_t entry) {
            const uint16_t oldEntry = entries[i];
            for (int32_t other = 0; other < 3; ++other)
                if (other != i && entries[other] == entry)
                    StoreConfigValue(first + other, oldEntry);
            StoreConfigValue(first + i, entry);
            if (auto* menu = dynamic_cast<ConfigMenuBase*>(ConfigMenuObject))
                for (int32_t row = 0; row < 3; ++row)
                    menu->UpdateKeyLabel(first - 50 + row);
        };
        if (index >= 0 && index < 3) {
            for (int code = 0; code < 256; ++code) {
                if (!Di_KeyDown(code) || KeyNames[code][0] == '\0')
                    continue;
                assign(&Config.keyMap[kButtonA], 50, index, static_cast<uint16_t>(code));
                std::memcpy(GameInput.keyMap, Config.keyMap, sizeof GameInput.keyMap);
                endCapture(1);
                return;
            }
        } else if (index >= 3 && index < 6) {
            int32_t jx = 0, jy = 0;
            uint32_t jbuttons = 0;
            if (Di_GetJoystick(0, &jx, &jy, &jbuttons) && jbuttons) {
                const uint16_t bit = static_cast<uint16_t>(jbuttons & (~jbuttons + 1));
                assign(&Config.padMap[kButtonA], 53, index - 3, bit);
                std::memcpy(GameInput.padMap, Config.padMap, sizeof GameInput.padMap);
                endCapture(1);
            }
        } else {
            captureState = 0;  // not a key-assignment item
        }
        return;
    }

    // 5. Otherwise.
    if (wheelStep > 0)
        WheelUp();
    else if (wheelStep < 0)
        WheelDown();

    if (GameInput.repeat & (BTN_UP | BTN_DOWN)) {
        MoveFocusVertical((GameInput.repeat & BTN_DOWN) != 0);
        return;
    }
    if (GameInput.repeat & (BTN_LEFT | BTN_RIGHT)) {
        MoveFocusHorizontal((GameInput.repeat & BTN_RIGHT) != 0);
        return;
    }

    const int32_t hoveredId = HoveredId();
    if (leftClick || (GameInput.pressed & BTN_A)) {
        if (hoveredId >= 0 && Adv_ButtonAdmits(hoveredId) && !Adv_BattleWaitPending())
            OnSystemCommand(hoveredId);
        if (!hovered && CurrentHint) {
            CurrentHint->Close();
            CurrentHint = nullptr;
        }
    } else if ((rightClick || (GameInput.pressed & BTN_B)) && hoveredId >= 0) {
        // Only the save slots and the bars' buttons have a second command
        // (OnSlotButton picks them); over another button (a config item,
        // say) the cancel is the state machine's.
        OnSlotButton(hoveredId);
        if (!hovered && CurrentHint) {
            CurrentHint->Close();
            CurrentHint = nullptr;
        }
    } else if ((frameActions & ACTION_HIDE_WINDOW) && !hovered && Adv_ButtonAdmits(1) &&
               !Adv_BattleWaitPending()) {
        InputConsumed = 1;
        // A choice or map selection keeps the state it remembered.
        if (!CurrentChoiceList && !CurrentSelectMap)
            rememberedState = SystemState;
        Adv_HideMessageGroup();
        Adv_SetSystemState(SYS_WINDOW_HIDDEN);
    } else if ((frameActions & ACTION_AUTO) && !hovered && Adv_ButtonAdmits(4) &&
               !Adv_BattleWaitPending() && !CurrentChoiceList && !CurrentSelectMap) {
        // Auto mode advances the message display and is left through the
        // system menus' state machine.
        autoCounter = 0;
        InputConsumed = 1;
        Adv_SetSystemState(SYS_AUTO);
    }

    // The hover.
    if (!cursorVisible)
        return;
    for (int32_t id = 0; id < UI_BUTTON_COUNT; ++id) {
        ScreenObject* obj = UiSlots[id];
        if (!obj || !obj->HitTestPixel(AdvMouse.x, AdvMouse.y) || !Adv_ButtonAdmits(id) ||
            Adv_BattleWaitPending())
            continue;
        if (obj != hovered)
            SetHover(id);
        return;
    }
    // A confirmation dialog hit-tests its own buttons (ids 63 to 65).
    if (!UiSlots[63] && !UiSlots[64] && !UiSlots[65])
        ClearHover();
}

int32_t AdventureGame::HoveredId() const {
    if (!hovered)
        return -1;
    for (int32_t id = 0; id < UI_BUTTON_COUNT; ++id)
        if (UiSlots[id] == hovered)
            return id;
    return -1;
}

void AdventureGame::SetHover(int32_t id) {
    ClearHover();
    if (id < 0 || id >= UI_BUTTON_COUNT || !UiSlots[id])
        return;
    hovered = UiSlots[id];
    hovered->PointerEnter();
    const UiButtonDef& def = UiButtons[id];
    // The group whose remembered button the keyboard returns to.
    int32_t group = -1;
    switch (def.kind) {
        case 1:
            group = 0;
            break;
        case 2:
        case 7:
            group = 1;
            break;
        case 3:
            group = 2;
            break;
        case 4:
        case 5:
            group = 3;
            break;
        case 6:
            group = 5;
            break;
        case 8:
        case 9:
        case 10:
        case 11:
            group = 4;
            break;
        case 13:
            group = 6;
            break;
        default:
            break;
    }
    if (group >= 0)
        Config.menuFocus[group] = id;
    // The hint balloon near the button, and the slot's hint window for a
    // save slot.
    int32_t w = 0, h = 0;
    ButtonSize(hovered, &w, &h);
    const int32_t bx = hovered->GetX(), by = hovered->GetY();
    const int32_t helpLength = static_cast<int32_t>(std::strlen(def.help));
    switch (def.kind) {
        case 1:
        case 3:
        case 4:
        case 6:
            ShowHint(bx + w / 2, 440, def.help);
            break;
        case 2:
            ShowHint(606 - 3 * helpLength, by + h / 2, def.help);
            break;
        case 5:
            ShowHint(516, 440, def.help);
            break;
        case 7: {
            const int32_t slot = Config.slotListTop + id - 11;
            if (SystemState == SYS_SLOT_LIST)
                ShowHintWindow(454, id <= 15 ? by + h + 56 : by - 56, slot);
            else
                ShowHintWindow(454, by + h / 2, slot);
            break;
        }
        case 8:
            ShowHint(bx + w / 2, by < 200 ? by + 40 : by - 16, def.help);
            break;
        case 11:
            ShowHint(bx + w / 2, by < 200 ? by + 24 : by - 24, def.help);
            break;
        case 13:
            ShowHint(bx + w / 2, 40, def.help);
            break;
        default:
            break;
    }
    if (def.kind != 0)
        Adv_PlaySystemSe(0);
}

void AdventureGame::ShowHoverHint() {
    const int32_t id = HoveredId();
    if (id < 0 || UiButtons[id].kind != 7 || !CurrentHint)
        return;
    ShowHintWindow(CurrentHint->x, CurrentHint->y, Config.slotListTop + id - 11);
}

void AdventureGame::ClearHover() {
    if (hovered)
        hovered->PointerLeave();
    hovered = nullptr;
    if (CurrentHint)
        CurrentHint->Close();
    CurrentHint = nullptr;
}

namespace {

// The slot list's first visible slot by delta within 0 to 99: false when it
// is at its end already.
bool ScrollSlotListBy(AdventureGame* game, int32_t delta) {
    if (!game->ScrollSlotListTo(Config.slotListTop + delta))
        return false;
    const int32_t id = game->HoveredId();
    if (id >= 11 && id <= 20)
        game->ClearHover();
    return true;
}

// Pixels the backlog and the config menu move per wheel notch.
constexpr int32_t kBacklogWheelStep = 48;
constexpr int32_t kConfigWheelStep = 72;

bool Wheel(AdventureGame* game, bool up) {
    const int32_t id = game->HoveredId();
    const bool listHovered = id >= 10 && id <= 22;
    if (SystemState == SYS_SLOT_LIST ||
        ((SystemState == SYS_NORMAL || SystemState == SYS_AUTO) && listHovered))
        return ScrollSlotListBy(game, up ? -2 : 2);
    if (SystemState == SYS_CONFIG)
        return Adv_ScrollConfigBy(up ? -kConfigWheelStep : kConfigWheelStep);
    if (SystemState == SYS_BACKLOG) {
        if (!CurrentBacklog)
            return true;
        return CurrentBacklog->ScrollTo(CurrentBacklog->position +
                                        (up ? -kBacklogWheelStep : kBacklogWheelStep));
    }
    if (SystemState & SYS_GALLERY) {
        // A row a notch.
        auto* bar = dynamic_cast<ScrollBarBase*>(UiSlots[0]);
        if (!bar)
            return true;
        const int32_t old = bar->position;
        bar->SetPosition(old + (up ? -1 : 1));
        if (bar->position == old)
            return false;
        if (CurrentExtraMode)
            CurrentExtraMode->SyncPage();
        return true;
    }
    // Turned away from the player with nothing else to scroll.
    if (up)
        game->OpenBacklogFromPlay();
    return true;
}

}  // namespace

void AdventureGame::OpenBacklogFromPlay() {
    if (hovered || (SystemState != SYS_NORMAL && SystemState != SYS_AUTO) ||
        !(ScriptWaitState & UiButtons[3].waitMask) || Adv_BacklogCount() <= 0)
        return;
    OpenBacklog();
    rememberedState = SystemState;
    Adv_SetSystemState(SYS_BACKLOG);
}

bool AdventureGame::WheelUp() {
    return Wheel(this, true);
}

bool AdventureGame::WheelDown() {
    return Wheel(this, false);
}
