// The application shell: process entry, main window, display-mode switch,
// message loop, frame pacing, per-frame game-mode dispatch, start-up and
// shutdown order.
#pragma once

#include <cstdint>

#include "platform/host/host.h"

// Game modes (GameMode); set only through App_SetGameMode.
enum GameModeId : int32_t {
    GM_ADVENTURE = 0,
    GM_BATTLE_READY = 1,
    GM_BATTLE = 2,
    GM_BATTLE_PAUSE = 3,
    GM_CHRSEL = 4,
    GM_PRACTICE = 5,
    GM_STAGESEL = 6,
    GM_SHOP = 7,
    GM_SURVIVAL = 8,
    GM_BLOCKING = 9,
    GM_BLOCKINGSEL = 10,
    GM_TRIAL_ROUNDS = 11,
    GM_TIMEATTACK = 12,
    GM_TIMEATTACK_RESULT = 13,
    GM_TIMEATTACK_RANKING = 14,
    GM_TRIAL_TEAM = 15,
    GM_RANKRESULT = 16,
    GM_HELL = 17,
    GM_HELLMENU = 18,
    GM_HELLSELECT = 19,
    GM_TRIAL_SOLO = 20,
    GM_RANKCHECK = 21,
    GM_TRIAL_PAIR = 22,
    GM_COUNT = 23,
};

extern HostWindow* MainWindow;
extern void* AppInstance;
extern int32_t GameMode;
extern int32_t PreviousGameMode;
extern int32_t GameModeFlag;
extern uint32_t DebugMode;
extern uint32_t FramePeriod;
extern uint32_t GroupStartTime;
extern int8_t FramesInGroup;
extern uint8_t SkipDraw;
extern uint32_t AppInactive;
extern int32_t WheelDelta;
extern int8_t GaugeDrawStyle;
extern int8_t DoubleTapWindow;
extern const uint32_t FramePeriods[4];

// The frame function of each game mode, by mode; returns 0 (stay) or 2
// (the mode is finished). Filled with the mode objects' Frame functions;
// tests may put their own in.
using ModeFrameFn = int (*)();
extern ModeFrameFn App_ModeFrames[GM_COUNT];

int WinMain(void* instance, void* previous, const char* commandLine, int show);
int App_CreateWindow();
int App_SetDisplayMode(HostWindow* window, uint32_t width, uint32_t height, uint32_t depth,
                       uint32_t fullScreen);
intptr_t App_WndProc(HostWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

void App_Startup();
void App_Shutdown();
void App_IdleFrame();
void App_RunFrame();
void App_RunAdventureFrame();
void App_RunTaskFrame();
void App_RunBattleFrame();
void App_SetGameMode(int32_t mode);
void App_SetFramePeriod(int32_t index);
int32_t App_GetFramePeriodIndex();
void App_InitTuning();
void App_InitSound();
void App_ReleaseSound();

// Options of the program's command line that the shell acts on.
struct AppRunOptions {
    uint32_t closeAfterFrames = 0;  // 0: never
    bool seedGiven = false;
    uint32_t seed = 0;
};
extern AppRunOptions AppOptions;
// Frames run since start (App_RunFrame calls); the first frame is 1.
extern uint32_t AppFrameCount;
// Called at the end of every frame (the headless runner's frame dumps).
extern void (*App_AfterFrame)();
// The adventure update that the three frame functions run (Adv_Update);
// tests may put their own in.
extern void (*App_AdventureUpdate)();
