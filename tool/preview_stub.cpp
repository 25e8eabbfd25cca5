// Placeholders of the sprite preview until it is built.
#include "tool/preview.h"

void Preview_SetSprite(int32_t, int32_t, int32_t) {}
void Preview_SetZoom(int32_t) {}
void Preview_Redraw(int32_t) {}
void SpriteView_Open() {}
