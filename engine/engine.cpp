#include "engine/engine.h"

#include "platform/gfx/ddraw.h"
#include "platform/io/gamestate.h"

// The task pool, sprites and project database are not built yet; their
// entries accept every call and hold nothing. Scene_Present lets the adventure compose
// the back buffer and presents it, so a drawn frame reaches the window.

BgCapture ScreenCapture;

void TASK_Init() {}
void TASK_FreeAll() {}
void TASK_RunAll() {}
void TASK_MousePick(int32_t, int32_t) {}

void Spr_Init() {}
void Spr_Shutdown() {}
int32_t Spr_FindFree() {
    return -1;
}
int Spr_Load(int32_t, const char*, int32_t) {
    return 0;
}
void Spr_Free(int32_t, int32_t) {}
void SprObj_AnimateAll() {}

void (*Scene_AdvDraw)() = nullptr;

void Scene_Present() {
    if (SkipDraw)
        return;
    if (Scene_AdvDraw)
        Scene_AdvDraw();
    DD_Present();
}

int Db_Load(const char*) {
    return 1;
}
void Db_FreeAll() {}

void BgCapture::Init() {}
void BgCapture::Shutdown() {}
