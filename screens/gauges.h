// The fighter's numbers as screen objects: the experience gauge (the level
// as "Lv" and digits, rows of pips that fill as the points come in one per
// frame, a flare when the level rises) and the move gauge (a row of cells
// filled from the left by one value and from the right by another, 4096
// units a cell, with short effects when whole cells are gained or spent).
// Both read their numbers through pointers every frame and never write them.
// The battle HUD makes them through the adventure's bridge; the character
// select screen makes one of each per character with its unit as owner.
#pragma once

#include <cstdint>

#include "adv/screenobject.h"

struct ExpRecord;

// Points of a pip of each kind.
inline constexpr int32_t EXP_PIP_BIG = 0, EXP_PIP_MIDDLE = 1, EXP_PIP_SMALL = 2;
inline constexpr int32_t EXP_BIG_MAX = 20, EXP_MIDDLE_MAX = 8, EXP_SMALL_MAX = 50;
inline constexpr int32_t EXP_FLARE_TOTAL = 528;

// One pip (ObjectParams 1 kind, 2 x, 3 y, 8 index in its row, 9 pips in its
// row, 27 owner). kind is the base kind word, lit the base state word.
class ExpGaugePip : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    bool Lit() const { return state != 0; }
    void SetLit(bool on) { state = on ? 1 : 0; }

    int32_t rowIndex = 0, rowCount = 0;
    int32_t flash = 256;
    ScreenObject* owner = nullptr;
};

// ObjectParams 2 x, 3 y, 24 the ExpRecord, 27 owner (0 none).
class ExpGauge : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Kill() override;  // the pips first

    // The pips laid out anew for the record's needed points.
    void Layout();
    // One point more on the pips.
    void CountStep();

    const ExpRecord* record = nullptr;
    ScreenObject* owner = nullptr;
    int32_t keptLevel = 0;
    int32_t shown = 0, target = 0;
    int32_t flareState = 0, flareProgress = 0, flareStep = 0, flareTotal = 0;
    int32_t bigCount = 0, middleCount = 0, smallCount = 0;
    ExpGaugePip* big[EXP_BIG_MAX] = {};
    ExpGaugePip* middle[EXP_MIDDLE_MAX] = {};
    ExpGaugePip* small[EXP_SMALL_MAX] = {};
};

// ObjectParams 2 x, 3 y, 8 cell count (with an owner), 9 style (0 large, 16
// pixel cells; else small, 6 pixel cells), 24 the left value, 25 the right
// value, 26 the cell count, 27 owner (0 none).
class WazaGauge : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;

    // The values drawn now: with an owner the stored count full on the left.
    void Values(int32_t* left, int32_t* right, int32_t* count) const;

    ScreenObject* owner = nullptr;
    int32_t style = 0;
    int32_t cells = 0;
    const int32_t* leftValue = nullptr;
    const int32_t* rightValue = nullptr;
    const int32_t* cellCount = nullptr;
    int32_t lastLeft = 0, lastRight = 0;
    int32_t pulse = 256, pulseStep = -16;
};

// The effect parts of the move gauge, each ending on its own: a gain flare
// (side 0 left, 1 right), the crumble of a cell spent bit by bit (the cell's
// animation 1 or 2 from a start tick) and the burst of a cell spent at once
// (animation 5 or 6).
class WazaGaugePart : public ScreenObject {
public:
    enum Kind { FLARE = 1, CRUMBLE = 2, BURST = 3 };
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;

    int32_t part = FLARE;
    int32_t arg = 0;  // side, or the animation
    int32_t progress = 0, partStep = 0, partTotal = 0;
    int32_t updated = 0;
};
// Makes a part (kind 1 to 3) at (x, y) through the object manager.
ScreenObject* WazaGauge_AddPart(int32_t part, int32_t x, int32_t y, int32_t arg, int32_t tick);
