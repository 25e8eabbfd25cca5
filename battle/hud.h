// The battle's heads-up display: a life gauge for every actor with a damage
// trail that drains after a combo and a chip that falls off the bar at each
// hit; the two move-gauge displays of every actor (drawn by the adventure's
// gauge objects, reached through HudAdv); the combo counter, which counts
// the player's hits while a combo runs and shows the combo's damage when it
// ends; and the parts sheet ("Bmp\BatParts\Parts.bmp" with its sprite file
// "Parts.spr") that every HUD picture comes from, loaded for the time of a
// battle. The actors' icons come from the icon sprite file of the
// BattleWorld (mini.spr).
//
// Every HUD sprite has a draw priority below 128 and belongs to the
// interface layer over the battle scene: gauges 104 - index (own style) or
// 96 - row (enemy style), damage chips 66, the combo counter 64.
//
// Life is counted 1000 per bar: life / 1000 full bars lie below the current
// one and life mod 1000 is the filled part of the current bar. A bar strip
// of the parts bitmap holds rows of the bar height from its origin down:
// row 0 the bar's one-pixel left edge, row b + 1 the colour of a bar with b
// full bars below it (rows 1 to 8), row 9 the damage trail, row 10 the trail
// lying over a full lower bar.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/task.h"

struct GaugePair;

// What the HUD reaches of the adventure above, filled by the adventure when
// it is created; null entries do nothing.
struct HudAdvHooks {
    // The move-gauge display of a slot (0 to 63) made anew (kind 0 red, 1
    // blue), reading the three values through the pointers every frame;
    // moved; killed.
    void (*createWazaGauge)(int32_t slot, int32_t kind, int32_t x, int32_t y, const int32_t* red,
                            const int32_t* blue, const int32_t* length) = nullptr;
    void (*moveWazaGauge)(int32_t slot, int32_t x, int32_t y) = nullptr;
    void (*killWazaGauge)(int32_t slot) = nullptr;
    // The experience gauge of the battle's current record (one at a time).
    void (*createExpGauge)(int32_t x, int32_t y) = nullptr;
    void (*killExpGauge)() = nullptr;
    // The practice mode's gauge rule of a side (byte 4 of its settings for
    // sides 0 and 1, byte 5 for side 2); null: 0.
    int32_t (*practiceGaugeRule)(int32_t side) = nullptr;
};
extern HudAdvHooks HudAdv;

struct HudState {
    int32_t allyGauges = 0;    // own-style gauges of side 1 alive
    int32_t leadGauges = 0;    // own-style gauges of side 2 alive
    int32_t partsBitmap = -1;  // surface slot of Parts.bmp while loaded
};
extern HudState Hud;

inline constexpr int32_t GAUGE_STYLE_OWN = 0;
inline constexpr int32_t GAUGE_STYLE_ENEMY = 1;
inline constexpr int32_t GAUGE_TRAIL_HELD = 255;

// The user block of a gauge task (category TASK_BATGAGE).
struct GaugeData {
    uint8_t style;
    int32_t x, y;   // top-left corner of the back picture on the screen
    int32_t side;   // the actor's side when the gauge was made
    int32_t index;  // stack position (own style) or row (enemy style)
    int32_t stripX, stripY;
    int32_t barX, barY;
    int32_t barW, barH;
    uint8_t trailDelay;   // frames before the trail drains; 255 held
    int32_t trailAmount;  // life still shown by the trail
    int32_t trailPos;     // life within the trail's bar where it ends, 0..1000
    int32_t trailBar;     // full bars below the trail's bar
    TaskRef actor;
};

// Clears the block (no parts sheet).
void Hud_Init();

// Life gauges. Gauge_Create makes the actor's gauge of style 0 or 1 and
// keeps it in the actor's BattleObject (callers make at most one); the
// operations that take an actor do nothing for an actor without a gauge.
void Gauge_Create(Task* actor, int32_t style);
Task* Gauge_NewTask(Task* actor, int32_t style);
void Gauge_InitOwn(Task* gauge);
void Gauge_InitEnemy(Task* gauge);
int32_t Gauge_UpdateTrail(Task* gauge, int32_t slot);
void Gauge_DrawHook(int32_t sprObj);
// Draws one gauge onto the render target.
void Gauge_Draw(Task* gauge);
void Gauge_OnRelease(Task* gauge);
void Gauge_Remove(Task* actor);
// A hit from life lifeBefore taking damage: the trail starts (when idle) at
// the life before, grows by the damage and is held.
void Gauge_SetDamage(Task* actor, int32_t lifeBefore, int32_t damage);
// The falling chip of the span lost; the chip task, or null (no gauge, an
// empty span, or a span split at a bar boundary into two chips).
Task* Gauge_ShowDamage(Task* actor, int32_t lifeBefore, int32_t lifeAfter);
void Gauge_SetTrailDelay(Task* actor, int32_t frames);
// Recovered life shortens the trail (nothing for null or an inactive task).
void Gauge_ConsumeDamage(Task* gauge, int32_t amount);
// The gauge data of a gauge task, or null.
GaugeData* Gauge_Data(Task* gauge);
// The gauge of an actor, or null.
Task* Gauge_Of(const Task* actor);

// Move-gauge displays of a gauge pair: shown (which 0 red at its red
// display slot, else blue at its blue one) and killed.
void Gauge_ShowWazaGauge(GaugePair* pair, int32_t which, int32_t x, int32_t y);
void Gauge_KillWazaGauges(GaugePair* pair);

// The combo counter.
inline constexpr int32_t COMBO_SHOWN_MAX = 9999;
struct ComboData {
    int32_t x, y;
    int32_t shown;  // the hit count shown last
    TaskRef digits[4];
    TaskRef glows[4];
    TaskRef label, labelGlow;
};
// Null when a display exists already.
Task* ComboDisplay_Create(int32_t x, int32_t y);
Task* ComboDisplay_NewTask(int32_t x, int32_t y);
int32_t ComboDisplay_Update(Task* display, int32_t slot);
void ComboDisplay_SetDigit(Task* display, int32_t position, int32_t digit);
void ComboDisplay_ShowLabel(Task* display);
void ComboDisplay_DigitOut(Task* display, int32_t position);
void ComboDisplay_Flush(Task* display);
void ComboDisplay_HideDigit(Task* display, int32_t position);
void ComboDisplay_HideLabel(Task* display);
// The finished combo's damage (the player's combo damage) as percent of a
// life bar.
void ComboDisplay_Show(Task* display);
void ComboDisplay_ShowDigit(Task* display, int32_t position, int32_t digit);
void ComboDisplay_LabelIn(Task* display);
void ComboDisplay_Delete(Task* display);
ComboData* ComboDisplay_Data(Task* display);

// The parts sheet.
void Bat_LoadParts();
void Bat_FreeParts();

// The experience gauge of the battle (through HudAdv).
void Hud_CreateExpGauge(int32_t x, int32_t y);
void Hud_KillExpGauge();
