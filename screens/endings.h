// The endings' own script pictures, kinds 8 to 12 of command 22 (command 22
// puts its arguments 2 to 16 into ObjectParams words 8 to 22):
//   8  Ending1Scene     none: light particles rise from below the screen,
//                       blown by a wandering wind ("Ending1.ani")
//   9  Ending1Particle  27 the scene whose wind it follows (only a scene
//                       fills it; one made by the command has no wind)
//   10 Ending2Scene     8 x, 9 y, 10 cell: a cell of "Ending2.ani" sliding in
//   11 Ending3Scene     8 cell: four cells of "Ending3.ani" turning about
//                       the screen's centre, shrinking and fading away
//   12 Ending1Emitter   none: sparks spiral out of the centre ("Ending1.ani")
// Cells are those of animation 0 at the given tick. Random numbers are the
// process-wide generator's (Sys_Rand), r(n) = the next value mod n.
//
// The scenes, the emitter and a particle the command made write "screen
// open NAME" and "screen close NAME"; the particles of a scene and the
// sparks do not.
#pragma once

#include <cstdint>
#include <vector>

#include "adv/screenobject.h"

class Ending1Particle;

// Spawns four particles a frame and steers the wind they drift by: it
// holds the wind for r(256) + 64 frames, then ramps it over r(128) + 32
// frames toward a new target r(1024) - 512. Draws nothing. Close stops the
// spawning; the scene kills itself 256 frames later, and the particles it
// made finish their lives on their own.
//
// States: 0 holding, 1 ramping, 2 closing.
class Ending1Scene : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    // The particles still alive are let go (they drift no more), so that
    // none reads the scene after it is deleted.
    void Release() override;
    void Update() override;
    void Close() override;

    // Called by a particle of this scene when it is released.
    void Forget(Ending1Particle* particle);

    int32_t wind = 0;
    int32_t windStart = 0, windTarget = 0;
    int32_t rampLength = 0;
    std::vector<Ending1Particle*> particles;
};

// One light particle: it starts 20 rows below the screen (y 500) at a
// random x, rises by its speed (1/256 pixel a frame; the speed falls by 8 a
// frame to 0), drifts by wind x scale / 256, and dies after its life. The
// faster it starts the larger it is (scale = speed / 5) and the more it
// drifts. Drawn additively, twinkling (alpha speed / 5 + r(16) - 8).
class Ending1Particle : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;

    // x, y (the base words) are in 1/256 pixel.
    int32_t speed = 0;
    int32_t life = 0;
    int32_t scale = 0;
    Ending1Scene* scene = nullptr;  // null: no wind
    int32_t owned = 0;              // made by a scene (no trace lines)
};

// Makes one spark a frame until Close, which kills it.
class Ending1Emitter : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Close() override { Kill(); }
};

// A spark of the emitter: it flies out from the centre along a turning
// angle (one degree a frame) to radius 480, slowing, and brightens as it
// goes (value from 0 by a step of 256 falling by 1: 256 frames, total
// 32896).
class Ending1Spark : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;

    int32_t angle = 0;
};

// A cell of "Ending2.ani" (layer 7) that slides 32 pixels in from the
// outside (the left for x < 320, else the right) while it fades in, over 16
// frames; Close turns it by up to 60 degrees while it shrinks and fades
// away, then kills it.
//
// States: 0 coming in, 1 shown, 2 going.
class Ending2Scene : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override;

    int32_t cell = 0;
};

// Four cells of "Ending3.ani" (ticks t to t + 3 mod 4, t = word 8) turning
// about (320, 240) a quarter turn apart, one degree a frame, shrinking from
// full size to a quarter and fading out over 400 frames; then it draws
// nothing until it is closed (Close kills it).
//
// While it turns, every second frame it moves the origin of the set's cell
// at tick 0 one pixel to the left, so that the cells spiral outwards. The
// origin belongs to the loaded set: every holder of "Ending3.ani" sees the
// change until the set is unloaded, and a second scene made while it is
// held starts from there.
//
// States: 0 turning, 1 finished.
class Ending3Scene : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override { Kill(); }

    int32_t cell = 0;
    int32_t angle = 0;
};
