// The trial result that script command 19 shows over the darkened last
// scene: four labelled rows whose numbers count up (the current combo
// record's third counter, its best hits and its best damage, then the
// current experience record's total), the total thrown up as orbs of at
// most 50 points that burst into one spark per point while the last row
// catches up, and at the end the total as a row of orb icons at the bottom
// right (a large one per 400 points, a middle one per 50, a small one per
// point). A click in the window or A ends it: the screen fades to black and
// leaves background 441.
//
// While it lives the TrialResult is the current transition: its snapshot
// stands in for the scene layers and the shell runs the task frame. Its
// Release lets the script run on (ScriptWaitState 2).
//
// Objects, all of "TrialResult.ani" (animations: 0 row labels, 1 small and
// 2 large digits, 3 the row bar, 4 small, 5 middle and 6 large orb):
//   TrialResult       layer 6, the controller and the snapshot
//   TrialResultPart3  layer 6, a row's label (word 1 the row)
//   TrialResultPart2  layer 6, a row's number (word 1 the row)
//   TrialResultPart1  layer 7, an orb (word 8 the points, word 27 the
//                     row-3 number that receives them)
//   TrialResultPart4  layer 7, a spark (words 2 and 3 the burst point in
//                     1/256 pixel)
#pragma once

#include <cstdint>
#include <vector>

#include "adv/screenobject.h"

class AniFile;
class Image;
class SoundBuffer;
class TrialResultPart1;
class TrialResultPart2;
class TrialResultPart3;

inline constexpr int32_t TRIAL_ROWS = 4;

// One orb icon of the shown total: its animation (4 small, 5 middle, 6
// large) and place.
struct TrialIcon {
    int32_t anim, x, y;
    bool operator==(const TrialIcon&) const = default;
};
// The icons of a total of thrown points, small ones first, then middle,
// then large.
std::vector<TrialIcon> TrialResult_Icons(int32_t thrown);

enum TrialResultState : int32_t {
    TRIAL_DARKENING = 0,
    TRIAL_ROWS_UP = 1,
    TRIAL_THROWING = 2,
    TRIAL_LAST_ORB = 3,
    TRIAL_WAITING = 4,
    TRIAL_ENDING = 5,
};

class TrialResult : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;

    Image* snapshot = nullptr;
    AniFile* sheet = nullptr;
    SoundBuffer* rowSounds[3] = {};   // "TrialResult01.wav", one per row
    SoundBuffer* endSound = nullptr;  // "TrialResult03.wav"
    int32_t level = 0;
    int32_t row = 0;
    TrialResultPart3* labels[TRIAL_ROWS] = {};
    TrialResultPart2* numbers[TRIAL_ROWS] = {};
    int32_t expTotal = 0;
    int32_t thrown = 0;
    TrialResultPart1* lastOrb = nullptr;
    int32_t orbsThrown = 0;

private:
    void UpdateRows();
    void PlayEnd();
};

// A row's label: slides in from 32 pixels left with its bar.
class TrialResultPart3 : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override;

    int32_t row = 0;
};

// A row's number, its right edge at x 560: rows 0 to 2 count up to their
// target and pop; row 3 follows the points the orbs credit.
class TrialResultPart2 : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override;

    int32_t row = 0;
    int32_t spacing = 32;
    int32_t digits = 1;  // the digit animation
    int32_t target = 0;
    int32_t received = 0;
    int32_t shown = 0;
    int32_t progress = 0;
};

// The states of a number: counting, popping, finished, closing.
inline constexpr int32_t TRIAL_NUMBER_FINISHED = 2;

// An orb: rises from below the screen, slowing, and bursts at the top of
// its flight into one spark per point, crediting the row-3 number.
class TrialResultPart1 : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;

    int32_t fx = 0, fy = 0;  // 1/256 pixel
    int32_t speed = 0;       // 1/256 pixel per frame
    int32_t points = 0;
    TrialResultPart2* receiver = nullptr;
    SoundBuffer* riseSound = nullptr;   // "TrialResult04.wav"
    SoundBuffer* burstSound = nullptr;  // "TrialResult05.wav"
};

// A spark: flies off the burst point, falls and settles from white to its
// own colours.
class TrialResultPart4 : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;

    int32_t fx = 0, fy = 0;  // 1/256 pixel
    int32_t vx = 0, vy = 0;  // 1/256 pixel per frame
    int32_t level = 256;
};
