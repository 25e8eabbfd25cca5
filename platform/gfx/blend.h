// Blend tables of the software blitters.
#pragma once

// Builds the blend tables; called once by DD_Init.
void Blt_MakeTables();
