// The adventure engine object and its global state words.
//
// AdventureGame is created at start-up after the archives are mounted
// (Adv_Create) and destroyed at program end (Adv_Destroy, which saves the
// settings last). Its Init builds what the adventure needs before the first
// frame: the "Save\" folder, the settings, the caches and the object
// manager, the eight Info tables, the system animations and sounds, the
// user-interface objects of the whole run, the script machine with the
// first script "System.bin" at label 0, and the cleared game state.
//
// Once a frame Update reads the mouse and the keys, advances play time,
// shake and the whole-screen effects, runs the script (UpdateScript) and the
// object manager; once per drawn frame Adv_Draw composes the screen.
//
// The script waits by ScriptWaitState: 1 stopped, 2 running, any other value
// one wait reason that UpdateScript resolves each frame. SystemState is
// one-hot: what the system menus are doing (1 normal play). Both change
// only through their setters, which trace "wait OLD NEW" / "sys OLD NEW".
#pragma once

#include <cstdint>

#include "adv/savestate.h"
#include "adv/screenobject.h"

class AniFile;
class AniCache;
class AdvScriptVM;
class SoundBuffer;
class SoundCache;
struct ScriptValue;
class BackgroundBase;

extern uint32_t ScriptWaitState;
extern uint32_t SystemState;
void Adv_SetWaitState(uint32_t value);
void Adv_SetSystemState(uint32_t value);

// Wait reasons of ScriptWaitState.
enum : uint32_t {
    WAIT_STOPPED = 0x1,
    WAIT_RUNNING = 0x2,
    WAIT_MESSAGE = 0x4,
    WAIT_TRANSITION = 0x40,
    WAIT_STAND_SHOW = 0x80,
    WAIT_STAND_HIDE = 0x100,
    WAIT_WINDOW_OPEN = 0x200,
    WAIT_WINDOW_CLOSE = 0x400,
    WAIT_SOUND = 0x800,
    WAIT_MUSIC = 0x1000,
    WAIT_MOVIE = 0x2000,
    WAIT_SHAKE = 0x4000,
    WAIT_WAVE = 0x8000,
    WAIT_ZOOM = 0x10000,
    WAIT_BRIGHTNESS = 0x20000,
    WAIT_PAUSE = 0x40000,
    WAIT_MAP_SELECT = 0x80000,
    WAIT_CHOICE = 0x100000,
    WAIT_CHAR_SELECT = 0x200000,
    WAIT_LINE_SHOWN = 0x400000,
    WAIT_CHAPTER = 0x800000,
    WAIT_GAME_OVER = 0x1000000,
    WAIT_CONFIRM_BOX = 0x4000000,
    WAIT_SLOT_LIST = 0x8000000,
    WAIT_BG_SCROLL = 0x10000000,
};
// SystemState values this engine enters so far.
enum : uint32_t {
    SYS_NORMAL = 0x1,
    SYS_SLOT_LIST = 0x40,
    SYS_AUTO = 0x4000,
    SYS_SKIP = 0x8000,
    SYS_BACKLOG = 0x40000,
    SYS_TITLE = 0x100000,
};

// Host commands run since the last label jump; after a load every command up
// to the saved count passes without effect.
extern int32_t CommandCounter;

// Object tables the commands fill (null = empty).
inline constexpr int32_t PICTURE_SLOT_COUNT = 160;
extern ScreenObject* PictureSlots[PICTURE_SLOT_COUNT];
extern ScreenObject* SoundSlots[SOUND_SLOT_COUNT];
extern ScreenObject* StandSlots[STAND_SLOT_COUNT];
// The save bar works only while this is non-zero (commands 10, 11).
extern int32_t SaveBarEnabled;

// The mouse as the last adventure update sampled it: client coordinates,
// buttons (0x1 left held, 0x2 right held, 0x10 middle held, 0x4 left pressed
// this frame, 0x8 right pressed, 0x40 middle pressed), whether it moved.
struct AdvMouseBlock {
    int32_t x, y;
    uint32_t buttons;
    uint8_t moved;
    uint8_t movedLast;
};
extern AdvMouseBlock AdvMouse;
enum : uint32_t {
    ADVMOUSE_LEFT_HELD = 0x1,
    ADVMOUSE_RIGHT_HELD = 0x2,
    ADVMOUSE_LEFT_PRESSED = 0x4,
    ADVMOUSE_RIGHT_PRESSED = 0x8,
    ADVMOUSE_MIDDLE_HELD = 0x10,
    ADVMOUSE_MIDDLE_PRESSED = 0x40,
};
// A UI element used this frame's click or key.
extern int32_t InputConsumed;

// The system animations and sounds loaded at start-up.
inline constexpr int32_t SYSTEM_ANI_COUNT = 15;
inline constexpr int32_t SYSTEM_SE_COUNT = 7;
extern AniFile* SystemAnis[SYSTEM_ANI_COUNT];
extern SoundBuffer* SystemSounds[SYSTEM_SE_COUNT];
extern SoundBuffer* SystemVoice;
extern AniCache* AnimCache;
extern SoundCache* SndCache;
extern AdvScriptVM* AdvScript;

class AdventureGame {
public:
    AdventureGame() = default;
    virtual ~AdventureGame() = default;
    AdventureGame(const AdventureGame&) = delete;
    AdventureGame& operator=(const AdventureGame&) = delete;

    // Start-up and end (the steps above); Init 1 ok, 0 when a step failed.
    int Init();
    void Release();
    // The saved state cleared with its defaults, and the screen effects.
    void ResetGameState();
    int CreateManagers();  // 1
    // The frame-skip setting (0 automatic, 1 none, 2 one skip) as the pair
    // the pacing reads.
    void ApplyFrameSkip(int32_t setting);

    // The per-frame step and its parts.
    void Update();
    void HandleInput();
    void ClearHover();
    bool WheelUp();
    bool WheelDown();

    // Scripts.
    int32_t LoadScript(const char* name, int32_t label);  // 0
    int32_t JumpLabel(int32_t label);                     // 0
    void UpdateScript();
    int32_t ExecCommand(int32_t command, const ScriptValue* args, int32_t argc);

    // The background picture.
    void SetBackground(int32_t visual, int32_t p1, int32_t p2, int32_t p3, int32_t p4);

    // Transition launchers (time in hundredths of a second).
    void FadeFromBlack(int32_t time, int32_t zoom, int32_t x, int32_t y, int32_t skippable);
    void FadeFromWhite(int32_t time, int32_t zoom, int32_t x, int32_t y, int32_t skippable);
    void FadeToBlack(int32_t time, int32_t zoom, int32_t x, int32_t y, int32_t skippable);
    void FadeToWhite(int32_t time, int32_t zoom, int32_t x, int32_t y, int32_t skippable);
    void MosaicFromBlack(int32_t time, int32_t skippable);
    void MosaicToBlack(int32_t time, int32_t skippable);
    void MosaicFromWhite(int32_t time, int32_t skippable);
    void MosaicToWhite(int32_t time, int32_t skippable);
    void FadeBrightness(int32_t time, int32_t level, int32_t skippable);
    void SlideFromBlack(int32_t time, int32_t direction, int32_t skippable);
    void SlideFromWhite(int32_t time, int32_t direction, int32_t skippable);
    void SlideToBlack(int32_t time, int32_t direction, int32_t skippable);
    void SlideToWhite(int32_t time, int32_t direction, int32_t skippable);
    void PushScreen(int32_t time, int32_t direction, int32_t skippable);
    void BoxFadeIn(int32_t time, int32_t skippable);
    void BoxFadeOut(int32_t time, int32_t skippable);
    void FilterFromBlack(int32_t time, int32_t rule, int32_t skippable);
    void FilterFromWhite(int32_t time, int32_t rule, int32_t skippable);
    void FilterToBlack(int32_t time, int32_t rule, int32_t skippable);
    void FilterToWhite(int32_t time, int32_t rule, int32_t skippable);
    void FilterCrossFade(int32_t time, int32_t rule, int32_t skippable);
    void ZoomCrossFade(int32_t time, int32_t zoom, int32_t x, int32_t y, int32_t skippable);
    void KillTransition();
    void FinishStandFades();

    // Fields (Init and ResetGameState set them as their comments say).
    ScreenObject* cursor = nullptr;
    ScreenObject* hovered = nullptr;
    int32_t autoCounter = 0;
    int32_t waitFrames = 0, waitMode = 0, waitStand = 0;
    int32_t shakePower = 0, shakeFrames = 0, shakeLeft = 0;
    uint32_t shakeMode = 0;
    int32_t shakePhase = 0;
    int32_t waveAmpFrom = 0, waveAmpTo = 0, waveSpeed = 0, waveFrames = 0, waveTick = 0;
    int32_t zoomFrom = 256, zoomXFrom = 320, zoomXTo = 320, zoomYFrom = 240, zoomYTo = 240;
    int32_t zoomFrames = 0, zoomTick = 0;
    int32_t brightFrom = 100, brightFrames = 0, brightTick = 0;
    int32_t bgX = 0, bgXFrom = 0, bgXTo = 0, bgY = 0, bgYFrom = 0, bgYTo = 0;
    int32_t bgFrames = 0, bgTick = 0;
    uint32_t rememberedState = 1;
    uint32_t frameActions = 0;
    int32_t ctrlHeld = 0, shiftHeld = 0;
    int32_t wheelStep = 0;
    int32_t cursorVisible = 1, idleFrames = 0;
    // The whole-screen effect the compose applies (wave amplitude and phase,
    // zoom, brightness).
    ScreenEffect effect;
};

// The one adventure object; null before Adv_Create and after Adv_Destroy.
extern AdventureGame* AdvGame;

// Creates the object and runs Init; 1 when Init succeeded.
int Adv_Create();
// Release, delete, then Cfg_Save.
void Adv_Destroy();
void Adv_Update();
// DrawAll, then RedrawFlags = 0.
void Adv_Draw();
void Adv_DrawScreen();
// 1 once the engine has created its screen image; shutdown runs only then.
int Adv_HasScreenImage();

// Helpers (the adventure's small free functions).
void Adv_FormatSaveTime(char* buffer, int32_t year, int32_t month, int32_t day, int32_t hour,
                        int32_t minute, int32_t second);
bool Adv_IsTextRead();
void Adv_ShowLoadingScreen();
void Adv_PlaySystemSe(int32_t n);
void Adv_PlaySystemVoice(int32_t n);
bool Adv_IsMouseInWindow();
void Adv_RemoveBackground();
// Music pause and resume on window deactivation and activation.
void Bgm_Pause();
void Bgm_Resume();

// Scenario durations (hundredths of a second) in frames: value x 3 / 5.
inline int32_t Adv_TimeToFrames(int32_t time) {
    return time * 3 / 5;
}
