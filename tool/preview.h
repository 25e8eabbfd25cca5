// The sprite preview: the panel (dialog 205) with its zoom buttons and its
// 240 x 240 preview area, shown in the sprite viewer (slot TW_SPRITE_VIEW)
// and in the sprite information dialogs; it draws one frame of a sprite
// file's animation step at a zoom with the grid point.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "platform/host/host_dialog.h"

// The panel's template and controls: the message static, the grid button
// and the preview area (the zoom buttons are 1040 to 1046).
inline constexpr int32_t PREVIEW_TEMPLATE = 205;
inline constexpr int32_t PREVIEW_MESSAGE = 2050;
inline constexpr int32_t PREVIEW_CENTRE = 1047;
inline constexpr int32_t PREVIEW_AREA = 2051;
inline constexpr int32_t PREVIEW_WIDTH = 240, PREVIEW_HEIGHT = 240;

// Makes the panel a page of parent's "pages" stack, shown, and the current
// panel; its preview surface is made with it. Null when it cannot be made.
HostDlg* Preview_Create(HostDlg* parent);
// The sprite to show: file -999 the current move set's base sprite file,
// a file of the database its sprite-file slot (-1 when it is not loaded),
// another negative file keeps the slot; animation and value stored unless
// -999.
void Preview_SetSprite(int32_t file, int32_t animation, int32_t value);
void Preview_SetZoom(int32_t percent);
// Draws the current panel's picture with frame and presents it. A work
// surface that cannot be made keeps the last picture.
void Preview_Redraw(int32_t frame);
// The sprite viewer window (slot TW_SPRITE_VIEW): opened by Tool_SelectMove
// while the current move has blocks.
void SpriteView_Open();
