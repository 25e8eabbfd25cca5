// Small helpers of the battle-mode list menus over the task engine: the
// surface a surface task draws into, a picture's draw mode and level set at
// once, the first frame of an animation of a sprite file, and the list
// rule by which the pointer selects an item.
#pragma once

#include <cstdint>

#include "engine/task.h"

struct Surface;
class SoundBuffer;

// The surface of a task made by TASK_CreateSurface; null without one.
Surface* MenuTask_Surface(const Task* t);
// The task's main picture drawn in mode at level from now on (no step).
void MenuTask_SetBlend(Task* t, int32_t mode, int32_t level);
// The task's picture moved to (x, y) at once; its y (0 without a picture).
void MenuTask_SetPos(Task* t, int32_t x, int32_t y);
int32_t MenuTask_Y(const Task* t);
// Frame n after the first frame of animation anim of file; -1 without it.
int32_t MenuTask_Frame(int32_t file, int32_t anim, int32_t n = 0);
// The first frame of animation anim of file, 0 without it.
int32_t MenuTask_AnimBase(int32_t file, int32_t anim);
// The sprite file path (a program path) loaded into a free sprite-file
// slot: the slot, or -1 when none is free or the file does not load.
int32_t MenuTask_LoadSpriteFile(const char* path);
// The list rule: in a frame in which the mouse moved, an item becomes the
// selection when the pointer just entered it, or when the pointer is
// inside it and the mouse did not move in the frame before.
bool MenuTask_PointerSelects(const Task* t);
// The pointer is inside the task's region (just entered or staying).
bool MenuTask_Hovered(const Task* t);

// The five sounds of the list menus, in this order.
enum MenuSound : int32_t {
    MENU_SE_MENU,
    MENU_SE_CURSOR,
    MENU_SE_SELECT,
    MENU_SE_CANCEL,
    MENU_SE_FAIL,
    MENU_SOUNDS,
};
// "SystemSE_Menu.wav" to "SystemSE_Fail.wav" from the adventure's archive
// (a sound that does not load stays null), and freed.
void MenuTask_LoadSounds(SoundBuffer* (&sounds)[MENU_SOUNDS]);
void MenuTask_FreeSounds(SoundBuffer* (&sounds)[MENU_SOUNDS]);
// Plays one (when loaded), traced as "sound start OWNER NAME" (" missing"
// added without it).
void MenuTask_PlaySound(SoundBuffer* const (&sounds)[MENU_SOUNDS], int32_t which,
                        const char* owner);
