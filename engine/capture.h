// The screen capture and the interface sprites.
//
// BgCapture is the one screen-capture object. When a battle-mode menu or the
// battle pause opens over a running battle, it freezes the picture: it grabs
// the composed scene into a 640 x 480 surface owned by a task, and from then
// on the adventure's compose draws that frozen copy instead of rendering the
// battle scene live; the menus darken or brighten it with a fade step of the
// task's step list. Releasing the capture deletes the task and the live
// scene comes back. The task may be deleted by others (TASK_DeleteBattle
// deletes every PARTS task); the capture then finds it gone.
//
// TASK_DrawSprites draws the interface layer, the task sprites of draw
// priority below 128 (HUD, menus, debug windows), over the scene.
#pragma once

#include <cstdint>

#include "engine/task.h"
#include "platform/gfx/surface.h"

class BgCapture {
public:
    // The same as Release.
    void Init();
    // Deletes the task while it lives, state 0.
    void Release();
    // Deletes the task (program exit).
    void Shutdown();
    // Grabs the screen into the capture task's surface (made when there is
    // none) and draws that from now on. A task without a surface: the error
    // box "ＢＧサーフェスが作れてない１" (new) or "…２" (existing), and
    // nothing is taken.
    void Capture();
    // Clears the task's step lists and fades its level from `from` (-999:
    // the current) to `to` over frames (0 black, 31 unchanged, 62 white).
    void FadeTo(int32_t from, int32_t to, int32_t frames);
    // 1 while a step list of the task runs, else 0.
    int IsBusy();
    // State 1 and a live task: the whole capture onto the render target at
    // (0, 0), opaque, with the capture object's draw mode and parameters.
    void Draw();
    // State 0 outside GM_ADVENTURE: the live battle scene (Scene_Render).
    void RenderScene();
    // The capture task while it lives, else null.
    Task* GetTask() const;

    int32_t state = 0;  // 0 live scene, 1 a capture is held and drawn
    TaskRef task;
};
extern BgCapture ScreenCapture;

// Composes the adventure's scene layers into the back buffer and copies the
// back buffer into surface at (0, 0) without colour key.
void BgCapture_GrabScreen(Surface* surface);
// The interface layer: the task sprites of draw priority below 128, higher
// priorities first, drawn onto the render target.
void TASK_DrawSprites();
