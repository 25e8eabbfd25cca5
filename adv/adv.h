// The adventure engine: the entries and globals that the shell uses.
#pragma once

#include <cstdint>

#include "adv/config.h"

// The adventure engine object: created at start-up (settings, managers,
// tables, first script), updated every frame, destroyed at exit.
int Adv_Create();  // 1 ok, 0 failed
void Adv_Destroy();
void Adv_Update();
// 1 once the engine has created its screen image; shutdown runs only then.
int Adv_HasScreenImage();

// Music pause and resume on window deactivation and activation.
void Bgm_Pause();
void Bgm_Resume();

// The settings (adv/config.h): the shell reads RunInBackground and the
// frame-skip pair of Config.

// The mouse as the last adventure update sampled it.
struct AdvMouseBlock {
    int32_t x, y;
    uint32_t buttons;
    uint8_t moved;
    uint8_t movedLast;
};
extern AdvMouseBlock AdvMouse;

// The adventure's sound context, made and freed by the shell.
class SoundContext {
public:
    SoundContext(void* window, void* device, void* primary);
    virtual ~SoundContext();
};
extern SoundContext* SoundCtx;
