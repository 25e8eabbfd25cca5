// The effect lines of the battle scene: focus lines, bright streaks that
// flash out around a point, and speed lines, parallel streaks racing across
// the screen. The adventure keeps one FocusLines and one SpeedLines object
// for the whole run on layer 1: they are updated every frame and drawn only
// when the battle scene draws its effect layer into the scene surface
// (ObjectManager::DrawEffectLayerTo). The battle side steers them through
// SetParams (adv/screenclasses.h).
//
// A streak is a bar around a segment: full brightness along its axis,
// dimming linearly toward its sides, the outer rows ever shorter (a
// spindle). Every pixel gets a grey added with saturation per channel.
//
// Trace lines: "screen open NAME" and "screen close NAME" at Init and
// Release of FocusLines and SpeedLines.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "adv/screenclasses.h"

struct Surface;

// ---------------------------------------------------------------------------
// The drawing shared by both kinds of lines.

// A locked 16-bit picture: pitch in pixels; 5-5-5 or 5-6-5.
struct LineTarget {
    uint16_t* pixels = nullptr;
    int32_t pitch = 0;
    int32_t width = 0, height = 0;
    bool is555 = false;
};

// The octant of a direction (whole degrees, brought into 0 to 359): 0 at
// 0, 1 at 90, 2 at 180, 3 at 270; 4 to 7 the 45-degree steps between 0 and
// 180 (4 below 45, 5 below 90, 6 below 135, 7 below 180), 8 to 11 those
// between 180 and 360. 0 to 3 are horizontal and vertical; 4, 7, 8, 11 lie
// closer to the horizontal, 5, 6, 9, 10 closer to the vertical.
int32_t Lines_Octant(int32_t angle);

// A streak: its end points in 8.8 fixed point (point 0 has the smaller y;
// for a horizontal streak the smaller x), its direction and octant.
struct LineStreak {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int32_t angle = 0;
    int32_t octant = 0;
};

// Draws the bar of a streak of half-width w and brightness level I with
// (dx, dy) added to its points (in whole pixels: the 8.8 value >> 8):
//  - horizontal octants: for i = 0 to w - 1 at level I - I i / w the rows
//    y0 - i and y0 + 1 + i, each 32 i pixels shorter at both ends;
//  - vertical octants: the columns x0 - i and x0 + 1 + i alike;
//  - oblique octants closer to the horizontal: n = w 65536 / |cos| segments
//    on each side, at level I - I i / n, the segment moved up by i (and down
//    by 1 + i) and shortened at both ends by 32 i along its direction;
//    closer to the vertical the same with |sin|, moved left and right.
// A segment whose shortened length is 0 or less draws nothing; a level
// below 1 draws nothing, one above 255 draws at 255. Oblique segments step
// along their major axis by the midpoint rule. Everything is clipped to the
// target's size. Returns the number of pixels written.
int64_t Lines_DrawStreak(const LineTarget& target, const LineStreak& streak, int32_t dx, int32_t dy,
                         int32_t halfWidth, int32_t level);

// ---------------------------------------------------------------------------
// The objects.

// One parameter of the lines: the value in effect and the ramp's ends.
struct LineParam {
    int32_t current = 0, start = 0, end = 0;
};

class FocusLines;

// A focus-line streak (owned by its FocusLines, not by the object manager).
// ObjectParams word 27: the owning FocusLines. Init makes it at a random
// angle (the process-wide generator) around the owner's centre; Update
// takes the owner's fade from its brightness and kills it at 0.
class FocusLine : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Update() override;

    int32_t originX = 0, originY = 0;  // 8.8
    int32_t length = 1000;
    int32_t halfWidth = 0;
    int32_t brightness = 0;
    LineStreak shape;
};

// Layer 1. Its base position is the centre (320, 240 at creation); every
// parameter starts at 0, so nothing is drawn before the first SetParams.
class FocusLines : public FocusLinesBase {
public:
    static constexpr int32_t kParams = 5;

    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    // Draws every streak at its map position less the battle camera: with
    // (dx - scene offset - camera) added, where the scene renderer passes
    // its scene offset as (dx, dy).
    void DrawTo(Surface* surface, int32_t dx, int32_t dy) override;
    void SetParams(int32_t frames, int32_t x, int32_t y, int32_t from1, int32_t to1, int32_t from2,
                   int32_t to2, int32_t from3, int32_t to3, int32_t from4, int32_t to4,
                   int32_t from5, int32_t to5) override;

    // Parameter k (1 to 5) in effect.
    int32_t Param(int32_t k) const { return params[k - 1].current; }
    // Draws every streak into a locked picture with the offset; the pixels
    // written.
    int64_t DrawStreaks(const LineTarget& target, int32_t dx, int32_t dy) const;

    LineParam params[kParams];
    int32_t rampCounter = 0, rampLength = 0;
    int32_t accumulator = 0;
    std::vector<std::unique_ptr<FocusLine>> streaks;
};

class SpeedLines;

// A speed-line streak (owned by its SpeedLines). ObjectParams word 27: the
// owning SpeedLines. Init places it at an edge of the 640 x 480 screen, its
// head entering in the owner's direction; Update moves it by the owner's
// speed and kills it once its tail has left the screen.
class SpeedLine : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Update() override;

    LineStreak shape;
};

// Layer 1; every parameter starts at 0. Streaks are drawn with the owner's
// current half-width and brightness, so a ramp thins and dims those in
// flight too.
class SpeedLines : public SpeedLinesBase {
public:
    static constexpr int32_t kParams = 6;

    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    // Draws every streak with (dx, dy) added: the streaks are fixed to the
    // screen.
    void DrawTo(Surface* surface, int32_t dx, int32_t dy) override;
    void SetParams(int32_t frames, int32_t from1, int32_t to1, int32_t from2, int32_t to2,
                   int32_t from3, int32_t to3, int32_t from4, int32_t to4, int32_t from5,
                   int32_t to5, int32_t from6, int32_t to6) override;

    int32_t Param(int32_t k) const { return params[k - 1].current; }
    int64_t DrawStreaks(const LineTarget& target, int32_t dx, int32_t dy) const;

    LineParam params[kParams];
    int32_t rampCounter = 0, rampLength = 0;
    int32_t accumulator = 0;
    std::vector<std::unique_ptr<SpeedLine>> streaks;
};
