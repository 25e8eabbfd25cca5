// The sprite preview: the panel (dialog 205) with its zoom buttons and its
// 240 x 240 preview area, shown in the sprite viewer (slot TW_SPRITE_VIEW)
// and in the sprite information dialogs; it draws one frame of a sprite
// file's animation step at a zoom with the grid point.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "platform/host/host_dialog.h"

// The sprite to show: file -999 the current move set's base sprite file,
// a file of the database its sprite-file slot, another negative file keeps
// the slot; animation and value stored unless -999.
void Preview_SetSprite(int32_t file, int32_t animation, int32_t value);
void Preview_SetZoom(int32_t percent);
// Draws the current panel's picture with frame and presents it.
void Preview_Redraw(int32_t frame);
// The sprite viewer window (slot TW_SPRITE_VIEW): opened by Tool_SelectMove
// while the current move has blocks.
void SpriteView_Open();
