// The application shell: process entry, main window, display-mode switch,
// message loop, frame pacing, per-frame game-mode dispatch, start-up and
// shutdown order.
#pragma once

#include <cstdint>

#include "battle/frames.h"
#include "platform/host/host.h"
#include "platform/io/gamestate.h"

extern void* AppInstance;
extern uint32_t FramePeriod;
extern uint32_t GroupStartTime;
extern int8_t FramesInGroup;
extern const uint32_t FramePeriods[4];

int WinMain(void* instance, void* previous, const char* commandLine, int show);
int App_CreateWindow();
int App_SetDisplayMode(HostWindow* window, uint32_t width, uint32_t height, uint32_t depth,
                       uint32_t fullScreen);
intptr_t App_WndProc(HostWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

void App_Startup();
void App_Shutdown();
void App_IdleFrame();
void App_RunFrame();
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
