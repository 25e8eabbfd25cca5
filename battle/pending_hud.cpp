#include "battle/phases.h"

// Stand-ins of the HUD until it is built: no gauges, no combo display, no
// parts sheet.

void Gauge_SetDamage(Task*, int32_t, int32_t) {}

void Gauge_ShowDamage(Task*, int32_t, int32_t) {}

void Gauge_Remove(Task*) {}

void Gauge_SetTrailDelay(Task*, int32_t) {}

void Gauge_ConsumeDamage(Task*, int32_t) {}

void Gauge_KillWazaGauges(GaugePair*) {}

void Bat_LoadParts() {}

void Bat_FreeParts() {}

void Gauge_Create(Task*, int32_t) {}

Task* ComboDisplay_Create(int32_t, int32_t) {
    return nullptr;
}

void ComboDisplay_Delete(Task*) {}

void Hud_CreateExpGauge(int32_t, int32_t) {}

void Hud_KillExpGauge() {}
