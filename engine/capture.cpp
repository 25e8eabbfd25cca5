// The screen capture and the interface sprites.
#include "engine/capture.h"

#include "engine/exec.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/sprobj.h"
#include "engine/surfslot.h"
#include "platform/gfx/blend.h"
#include "platform/gfx/ddraw.h"
#include "platform/io/debug.h"
#include "platform/io/gamestate.h"

BgCapture ScreenCapture;

namespace {

// The capture task's surface, or null.
Surface* CaptureSurface(const Task* t) {
    if (!t || !t->sprite)
        return nullptr;
    Surface** handle = SurfSlot_Handle(t->sprite->surfSlot);
    // A slot with a refCount of 0 counts as having no surface even if its handle still holds a
    // pointer, so callers need test just the result for null.
    return handle && SurfSlots[t->sprite->surfSlot].refCount ? *handle : nullptr;
}

}  // namespace

void BgCapture::Init() {
    Release();
}

void BgCapture::Release() {
    // GetTask resolves the stored reference, so a capture task already deleted elsewhere comes
    // back null and is not deleted a second time.
    if (Task* t = GetTask())
        TASK_Delete(t);
    task = TaskRef();
    state = 0;
}

void BgCapture::Shutdown() {
    if (Task* t = GetTask())
        TASK_Delete(t);
    task = TaskRef();
}

Task* BgCapture::GetTask() const {
    return TASK_Resolve(task);
}

void BgCapture::Capture() {
    Task* t = GetTask();
    if (t) {
        if (!CaptureSurface(t)) {
            Sys_ErrorBox("ＢＧサーフェスが作れてない２");
            return;
        }
    } else {
        t = TASK_CreateSurface(640, 480, 0, 0, 250, TASK_PARTS);
        if (!CaptureSurface(t)) {
            Sys_ErrorBox("ＢＧサーフェスが作れてない１");
            // A task without its picture is of no use to anyone.
            if (t)
                TASK_Delete(t);
            task = TaskRef();
            return;
        }
        task = TASK_Ref(t);
    }
    // On a first capture state is still 0 here, so a scene callback that goes through RenderScene
    // gets the live battle; with state set earlier RenderScene would draw nothing into the
    // picture.
    BgCapture_GrabScreen(CaptureSurface(t));
    if (SpriteObject* o = SprObj_Get(TASK_SpriteObject(t)))
        o->mode = 0;
    state = 1;
}

void BgCapture::FadeTo(int32_t from, int32_t to, int32_t frames) {
    Task* t = GetTask();
    if (!t)
        return;
    // Dropping the running steps first keeps an earlier fade from changing the level alongside
    // this one.
    Exec_Clear(t, -1);
    Exec_AddBlend(t, 0, BLEND_FADE, from, to, frames);
}

int BgCapture::IsBusy() {
    Task* t = GetTask();
    return t ? Exec_IsBusy(t, -1) : 0;
}

void BgCapture::Draw() {
    if (state != 1)
        return;
    Task* t = GetTask();
    Surface* surface = CaptureSurface(t);
    const SpriteObject* o = SprObj_Get(TASK_SpriteObject(t));
    if (!surface || !o)
        return;
    Spr_BltMode(Spr_TargetSurface(), 0, 0, surface, nullptr, o->p1, o->p2, uint32_t(o->mode), 0);
}

void BgCapture::RenderScene() {
    // Draw wants state 1 and this wants 0, so for a given state at most one of them puts a picture
    // on the target.
    if (state == 0 && GameMode != GM_ADVENTURE)
        Scene_Render();
}

void BgCapture_GrabScreen(Surface* surface) {
    if (!surface)
        return;
    // The callback has to run before the copy, since it composes the picture that is copied;
    // without one the back buffer is taken as it stands.
    if (Scene_AdvDrawScene)
        Scene_AdvDrawScene();
    if (BackBuffer)
        Blt_Normal(surface, 0, 0, BackBuffer, nullptr, 0);
}

void TASK_DrawSprites() {
    int16_t list[SCENE_LIST_SIZE];
    Scene_CollectLayer(list, false);
    SprObj_DrawList(list);
}
