// The sprite, task and content engine: the entries that the shell calls at
// start-up, every frame and at shutdown.
#pragma once

#include <cstdint>

#include "engine/surfslot.h"

// Task pool.
void TASK_Init();
void TASK_FreeAll();
void TASK_RunAll();
void TASK_MousePick(int32_t x, int32_t y);

// Sprite files and sprite objects.
void Spr_Init();
void Spr_Shutdown();
int32_t Spr_FindFree();                                       // -1 when none
int Spr_Load(int32_t slot, const char* path, int32_t flags);  // 1 ok, 0 failed
void Spr_Free(int32_t slot, int32_t flags);
void SprObj_AnimateAll();

// Compose and present the frame, unless SkipDraw: the adventure composes the
// screen into the back buffer (Scene_AdvDraw, set by the adventure engine
// while it exists; null draws nothing), then the back buffer is presented.
void Scene_Present();
extern void (*Scene_AdvDraw)();

// Project database.
int Db_Load(const char* path);
void Db_FreeAll();

// The screen-capture object.
class BgCapture {
public:
    void Init();
    void Shutdown();
};
extern BgCapture ScreenCapture;
