// Screen transitions: the objects on layer 8 that change the scene behind
// a fade, mosaic, brightness ramp, slide, push, zoom cross-fade, rule-image
// wipe or box wipe.
//
// A transition is created by one of the adventure's launchers through
// Adv_AddObject, whose Init runs at once: it takes a snapshot of the scene
// (two for the classes that show the scene before and after the change),
// becomes CurrentTransition and marks the whole screen for redraw. While it
// is current the object manager updates it instead of the scene layers and
// draws it instead of them, and the shell runs the task frame (update, then
// compose).
//
// Common words: kind (per class), duration in frames (time x 3 / 5 of the
// launcher's time in hundredths of a second), counter (the base counter,
// frames since the start), the finished flag (the base state word: set by a
// Draw at full progress), the skippable flag (message skipping cuts it
// short). Progress p = counter x 256 / duration.
//
// It runs at once (duration 1, counter 1) when its duration is 0 or
// negative, or when it is skippable and skipping is on or the
// transition-skip option is set. Update counts until the finished flag is
// set, and calls Kill in the next update. Kill applies the class's end rule
// once (the scene fill left on black or white, or nothing), clears
// CurrentTransition when it names this object and marks the object dead.
//
// ObjectParams words the Inits read:
//   FadeTransition   2 centre x, 3 centre y, 8 kind, 9 time, 10 zoom,
//                    11 brightness level (kind 8), 12 skippable
//   SlideTransition  8 kind, 9 time, 10 direction, 11 skippable
//   PushTransition   8 time, 9 direction, 10 skippable
//   ZoomFade         2 centre x, 3 centre y, 8 time, 9 zoom, 10 skippable
//   FilterTransition 1 rule image, 8 kind, 9 time, 10 skippable
//   FilterCrossFade  1 rule image, 8 time, 9 skippable
//   BoxFade          8 kind, 9 time, 10 skippable
// A null block reads as all zero. Directions are taken & 7; a zoom of
// magnitude below 100 is 100.
#pragma once

#include <cstdint>

#include "adv/image.h"
#include "adv/screenobject.h"
#include "platform/io/rect.h"

class ScreenTransition : public ScreenObject {
public:
    void Release() override;  // deletes the snapshots
    void Update() override;
    void Kill() override;

    bool Finished() const { return state != 0; }
    // counter x 256 / duration.
    int32_t Progress() const;
    // Message skipping is on and this transition may be cut short.
    bool Skipping() const;

    int32_t duration = 0;
    int32_t skippable = 0;
    // One-picture classes: the scene after the change. Two-picture classes:
    // the scene before it.
    Image* snapshot = nullptr;
    // Two-picture classes: the scene after the change.
    Image* after = nullptr;
    // Started: the trace has its "transition start" line, and its release
    // writes "transition end".
    bool started = false;

protected:
    // What the scene fill is left as when the transition ends.
    enum EndFill { END_NOTHING, END_BLACK, END_WHITE, END_BLACK_IF_BARE };

    // Init step 1: layer 8, the duration from the time, the skippable flag.
    void Begin(int32_t time, int32_t skip);
    // Ends a transition that is still current (its Kill and the pointer).
    static void EndCurrent();
    // The one-picture snapshot: pending objects joined, dead ones deleted,
    // the scene drawn without zoom and copied. False when no picture could
    // be made.
    bool SnapshotScene();
    // The two-picture snapshots: the scene as it is, then (pending objects
    // joined, dead ones deleted, the fill switched off when there is a
    // background) the scene after the change.
    bool SnapshotBeforeAfter();
    // Init steps 4 and 5: the run-at-once rule (also when the snapshots
    // could not be made), CurrentTransition, the whole screen redrawn.
    void Start(bool pictures);
    // The end test at the head of Draw: at or past the duration, or
    // skipping, sets counter = duration and the finished flag; true then.
    bool EndTest();
    // The end rule Kill applies.
    virtual EndFill EndRule() const { return END_NOTHING; }

private:
    static Image* CopyScreen();
};

// Fades from or to black or white (optionally zooming towards a point),
// mosaics, and the brightness ramp.
class FadeTransition : public ScreenTransition {
public:
    enum : int32_t {
        FROM_BLACK,
        FROM_WHITE,
        TO_BLACK,
        TO_WHITE,
        MOSAIC_FROM_BLACK,
        MOSAIC_TO_BLACK,
        MOSAIC_FROM_WHITE,
        MOSAIC_TO_WHITE,
        BRIGHTNESS,
    };
    void Init(const ObjectParams* params) override;
    void Draw() override;

    int32_t zoom = 100;                      // percent; the centre is the base x, y
    int32_t fromLevel = 100, toLevel = 100;  // kind 8, 0..200

protected:
    EndFill EndRule() const override;
};

// Slides the scene in from, or out toward, one of eight directions while it
// comes up from or goes down to black or white.
class SlideTransition : public ScreenTransition {
public:
    enum : int32_t { FROM_BLACK, FROM_WHITE, TO_BLACK, TO_WHITE };
    void Init(const ObjectParams* params) override;
    void Draw() override;  // the unit step (dx, dy) is the base x, y

protected:
    EndFill EndRule() const override;
};

// Pushes the scene before the change out in a direction while the scene
// after it follows.
class PushTransition : public ScreenTransition {
public:
    void Init(const ObjectParams* params) override;
    void Draw() override;  // the unit step (dx, dy) is the base x, y
};

// Cross-fades from the scene before the change to the scene after it,
// zooming the first in (zoom > 100) or the second out (zoom < -100) about
// the base x, y.
class ZoomFade : public ScreenTransition {
public:
    void Init(const ObjectParams* params) override;
    void Draw() override;

    int32_t zoom = 100;
};

// Brings the scene up from black or white, or takes it down, in the order
// of a rule image ("Filter%02d.fil", rule + 1) carried as the snapshot's
// mask. The rule number is the base kind word.
class FilterTransition : public ScreenTransition {
public:
    enum : int32_t { FROM_BLACK, FROM_WHITE, TO_BLACK, TO_WHITE };
    void Init(const ObjectParams* params) override;
    void Draw() override;

    int32_t fadeKind = 0;

protected:
    EndFill EndRule() const override;
};

// Replaces the scene before the change by the scene after it in the order
// of a rule image carried by the after-picture. The rule number is the base
// kind word.
class FilterCrossFade : public ScreenTransition {
public:
    void Init(const ObjectParams* params) override;
    void Draw() override;
};

// Darkens (kind 2) or clears (kind 0) the screen column by column through
// the 20 x 20 box pattern of "BoxFade.bmp".
class BoxFade : public ScreenTransition {
public:
    enum : int32_t { IN = 0, OUT = 2 };
    static constexpr int32_t kCell = 20;
    static constexpr int32_t kSweep = 896;  // 31 x 20 + 256 + 20
    void Init(const ObjectParams* params) override;
    void Release() override;  // also the work image and the box picture
    void Draw() override;

    Image* box = nullptr;   // from the image cache; null when missing
    Image* work = nullptr;  // 20 x 20

protected:
    EndFill EndRule() const override;
};

// The rule-image file name of a rule number ("Filter%02d.fil" of rule + 1)
// into buffer (size bytes).
void Transition_RuleFileName(char* buffer, int32_t size, int32_t rule);

// The source window of a zoom of magnitude zoom (percent, 100 or more) about
// (cx, cy) at q (0 the whole picture, 256 the zoomed window), kept inside
// the 640 x 480 picture without changing its size.
Rect Transition_ZoomWindow(int32_t zoom, int32_t cx, int32_t cy, int32_t q);

// The look of the four fade kinds (0 from black, 1 from white, 2 to black,
// 3 to white) at progress p: *mode is toBlack for the black kinds and
// toWhite for the white ones (plain, mosaic or rule-image modes), *level
// rises with p coming in from black and going out to white and falls with it
// otherwise. false (nothing set) for another kind.
bool Transition_FadeLook(int32_t kind, int32_t p, int32_t toBlack, int32_t toWhite, int32_t* mode,
                         int32_t* level);
