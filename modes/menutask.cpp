/*
 * Lets the list menus change a task's picture directly, without queued steps, and answers whether
 * the pointer is on an item. It also loads sprite files and keeps the menus' sounds in an array
 * that the caller holds. Loading fills that array, playing tolerates gaps in it, and freeing
 * leaves it null and ready for another load.
 */
#include "modes/menutask.h"

#include <algorithm>

#include "adv/advgame.h"
#include "engine/sprite.h"
#include "engine/sprobj.h"
#include "engine/surfslot.h"
#include "platform/host/host.h"
#include "platform/io/archives.h"
#include "platform/io/path.h"
#include "platform/sound/soundbuffer.h"

#include <new>
#include <string>

Surface* MenuTask_Surface(const Task* t) {
    if (!t || !t->sprite)
        return nullptr;
    Surface** handle = SurfSlot_Handle(t->sprite->surfSlot);
    return handle ? *handle : nullptr;
}

void MenuTask_SetBlend(Task* t, int32_t mode, int32_t level) {
    if (SpriteObject* o = t ? SprObj_Get(TASK_MainSprite(t)) : nullptr) {
        o->mode = mode;
        o->p1 = uint16_t(level);
    }
}

void MenuTask_SetPos(Task* t, int32_t x, int32_t y) {
    if (SpriteObject* o = t ? SprObj_Get(TASK_MainSprite(t)) : nullptr) {
        o->x = x;
        o->y = y;
    }
}

int32_t MenuTask_Y(const Task* t) {
    const SpriteObject* o = t ? SprObj_Get(TASK_MainSprite(t)) : nullptr;
    return o ? o->y : 0;
}

int32_t MenuTask_Frame(int32_t file, int32_t anim, int32_t n) {
    const int32_t f = file >= 0 ? Spr_GetAnimFrame(file, anim, 0) : -1;
    // A missing animation stays -1 whatever n is; adding n = 3 would yield 2, which looks like a
    // real frame.
    return f < 0 ? -1 : f + n;
}

int32_t MenuTask_AnimBase(int32_t file, int32_t anim) {
    return std::max(MenuTask_Frame(file, anim), 0);
}

int32_t MenuTask_LoadSpriteFile(const char* path) {
    int32_t file = Spr_FindFree();
    // The path goes in as an argument, so a percent sign in it is not read as a format.
    if (file >= 0 && !Spr_Load(file, Path_Make("%s", path), 0))
        file = -1;
    return file;
}

bool MenuTask_Hovered(const Task* t) {
    return t && t->mouse && t->mouse->enabled &&
           (t->mouse->hover == HOVER_ENTERED || t->mouse->hover == HOVER_INSIDE);
}

// A resting pointer never selects, so a selection changed by other means is not pulled back to the
// item under it.
bool MenuTask_PointerSelects(const Task* t) {
    if (!AdvMouse.moved || !t || !t->mouse || !t->mouse->enabled)
        return false;
    return t->mouse->hover == HOVER_ENTERED ||
           (t->mouse->hover == HOVER_INSIDE && !AdvMouse.movedLast);
}

namespace {
// Indexed by MenuSound, so both lists must keep the same order.
constexpr const char* kSoundNames[MENU_SOUNDS] = {
    "SystemSE_Menu.wav",   "SystemSE_Cursor.wav", "SystemSE_Select.wav",
    "SystemSE_Cancel.wav", "SystemSE_Fail.wav",
};
}  // namespace

void MenuTask_LoadSounds(SoundBuffer* (&sounds)[MENU_SOUNDS]) {
    for (int32_t i = 0; i < MENU_SOUNDS; ++i) {
        SoundBuffer* s = new (std::nothrow) SoundBuffer();
        if (s && !s->LoadEntry(AdvArchive, kSoundNames[i])) {
            delete s;
            s = nullptr;
        }
        // The old sound is deleted before its place is refilled, so entries must be null or owned
        // pointers even at the first load.
        delete sounds[i];
        sounds[i] = s;
    }
}

void MenuTask_FreeSounds(SoundBuffer* (&sounds)[MENU_SOUNDS]) {
    for (SoundBuffer*& s : sounds) {
        delete s;
        s = nullptr;
    }
}

void MenuTask_PlaySound(SoundBuffer* const (&sounds)[MENU_SOUNDS], int32_t which,
                        const char* owner) {
    if (which < 0 || which >= MENU_SOUNDS)
        return;
    SoundBuffer* s = sounds[which];
    if (s)
        s->Play();
    // A sound that failed to load is still traced; an index out of range leaves no trace.
    Host_Trace("sound",
               std::string("start ") + owner + " " + kSoundNames[which] + (s ? "" : " missing"));
}
