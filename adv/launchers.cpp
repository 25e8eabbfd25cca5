// The screen-transition launchers: each ends the running transition, fills
// the words of one transition object and adds it, and leaves the scene as
// its kind needs (revealed, fill off, back buffer cleared).
#include "adv/advgame.h"
#include "adv/config.h"
#include "adv/infotables.h"
#include "adv/screenclasses.h"

namespace {

// What a launcher does around the object it adds.
struct LaunchRule {
    bool finishStands;  // end the standing pictures' fades first
    int reveal;         // 0 no, 1 on-view flag and the fill off, 2 on-view flag only
};
constexpr LaunchRule kBringsIn = {true, 1};
constexpr LaunchRule kTakesOut = {true, 0};
constexpr LaunchRule kCrosses = {false, 2};

// Zooms of magnitude below 100 (0 included) would make a window larger than
// the picture (or divide by 0): they mean no zoom.
int32_t ValidZoom(int32_t zoom) {
    return (zoom > -100 && zoom < 100) ? 100 : zoom;
}

int32_t ValidDirection(int32_t direction) {
    return direction & 7;
}

// The scene replay and game variable 39 make every transition play in full.
int32_t Skippable(int32_t skippable) {
    return (Save.GameVars[37] != 0 || Save.GameVars[39] != 0) ? 0 : skippable;
}

// Steps 1 to 5 of a launch: kill the running transition, end the stand
// fades, hide the name plate when no line is shown, reveal.
void BeginLaunch(AdventureGame* game, const LaunchRule& rule) {
    game->KillTransition();
    if (rule.finishStands)
        game->FinishStandFades();
    if (!MessageTextObj) {
        Adv_HideNameText();
        Adv_HideNameWindow();
    }
    if (rule.reveal != 0 && CurrentBackground)
        CurrentBackground->revealed = 1;
    if (rule.reveal == 1)
        Save.screenFill = 0;
}

// Steps 6 and 7: the object with its words; a transition that brings a
// picture in leaves the back buffer black until the next compose.
void AddTransition(int32_t id, const ObjectParams& params, const LaunchRule& rule) {
    if (ScreenObject* obj = Screen_New(id))
        Adv_AddObject(obj, &params);
    if (rule.reveal == 1 && ScreenImage)
        ScreenImage->Clear();
}

void Fade(AdventureGame* game, int32_t kind, int32_t time, int32_t zoom, int32_t x, int32_t y,
          int32_t skippable, const LaunchRule& rule) {
    BeginLaunch(game, rule);
    ObjectParams p;
    p.w[2] = x;
    p.w[3] = y;
    p.w[8] = kind;
    p.w[9] = time;
    p.w[10] = ValidZoom(zoom);
    p.w[12] = Skippable(skippable);
    AddTransition(SCREEN_FADE_TRANSITION, p, rule);
}

void Slide(AdventureGame* game, int32_t kind, int32_t time, int32_t direction, int32_t skippable,
           const LaunchRule& rule) {
    BeginLaunch(game, rule);
    ObjectParams p;
    p.w[8] = kind;
    p.w[9] = time;
    p.w[10] = ValidDirection(direction);
    p.w[11] = Skippable(skippable);
    AddTransition(SCREEN_SLIDE_TRANSITION, p, rule);
}

void Filter(AdventureGame* game, int32_t kind, int32_t time, int32_t rule, int32_t skippable,
            const LaunchRule& launch) {
    BeginLaunch(game, launch);
    ObjectParams p;
    p.w[1] = rule;
    p.w[8] = kind;
    p.w[9] = time;
    p.w[10] = Skippable(skippable);
    AddTransition(SCREEN_FILTER_TRANSITION, p, launch);
}

void Box(AdventureGame* game, int32_t kind, int32_t time, int32_t skippable,
         const LaunchRule& rule) {
    BeginLaunch(game, rule);
    ObjectParams p;
    p.w[8] = kind;
    p.w[9] = time;
    p.w[10] = Skippable(skippable);
    AddTransition(SCREEN_BOX_FADE, p, rule);
}

}  // namespace

void AdventureGame::KillTransition() {
    if (!CurrentTransition)
        return;
    CurrentTransition->Kill();
    CurrentTransition = nullptr;
}

void AdventureGame::FinishStandFades() {
    for (StandPictureBase* stand : StandSlots)
        if (stand)
            stand->FinishTransition();
}

void AdventureGame::FadeFromBlack(int32_t time, int32_t zoom, int32_t x, int32_t y,
                                  int32_t skippable) {
    Fade(this, 0, time, zoom, x, y, skippable, kBringsIn);
}

void AdventureGame::FadeFromWhite(int32_t time, int32_t zoom, int32_t x, int32_t y,
                                  int32_t skippable) {
    Fade(this, 1, time, zoom, x, y, skippable, kBringsIn);
}

void AdventureGame::FadeToBlack(int32_t time, int32_t zoom, int32_t x, int32_t y,
                                int32_t skippable) {
    Fade(this, 2, time, zoom, x, y, skippable, kTakesOut);
}

void AdventureGame::FadeToWhite(int32_t time, int32_t zoom, int32_t x, int32_t y,
                                int32_t skippable) {
    Fade(this, 3, time, zoom, x, y, skippable, kTakesOut);
}

void AdventureGame::MosaicFromBlack(int32_t time, int32_t skippable) {
    Fade(this, 4, time, 100, 320, 240, skippable, kBringsIn);
}

void AdventureGame::MosaicToBlack(int32_t time, int32_t skippable) {
    Fade(this, 5, time, 100, 320, 240, skippable, kTakesOut);
}

void AdventureGame::MosaicFromWhite(int32_t time, int32_t skippable) {
    Fade(this, 6, time, 100, 320, 240, skippable, kBringsIn);
}

void AdventureGame::MosaicToWhite(int32_t time, int32_t skippable) {
    Fade(this, 7, time, 100, 320, 240, skippable, kTakesOut);
}

void AdventureGame::FadeBrightness(int32_t time, int32_t level, int32_t skippable) {
    // Steps 1 to 3 of every launch.
    BeginLaunch(this, LaunchRule{true, 0});
    // The pictures draw unchanged for the snapshot, so that the ramp applies
    // its levels to the plain scene.
    if (CurrentBackground) {
        CurrentBackground->DrawPlainNext();
        CurrentBackground->revealed = 1;
    }
    for (StandPictureBase* stand : StandSlots)
        if (stand)
            stand->DrawPlainNext();
    // After a fade to black the ramp starts from black.
    if (Save.screenFill != 0 && Save.fillColour == UiColours[0]) {
        Save.screenFill = 0;
        Save.bgLevel = 0;
    }
    ObjectParams p;
    p.w[2] = 320;
    p.w[3] = 240;
    p.w[8] = 8;
    p.w[9] = time;
    p.w[10] = 100;
    p.w[11] = level;
    p.w[12] = Skippable(skippable);
    if (ScreenObject* obj = Screen_New(SCREEN_FADE_TRANSITION))
        Adv_AddObject(obj, &p);
    // The pictures themselves take the new level; the back buffer shows the
    // ramp's first frame at once.
    if (CurrentBackground)
        CurrentBackground->SetBrightness(level);
    for (StandPictureBase* stand : StandSlots)
        if (stand)
            stand->SetBrightness(level);
    if (ObjManager) {
        ObjManager->FlushPending();
        ObjManager->DeleteDead();
        ObjManager->DrawAll();
    }
}

void AdventureGame::SlideFromBlack(int32_t time, int32_t direction, int32_t skippable) {
    Slide(this, 0, time, direction, skippable, kBringsIn);
}

void AdventureGame::SlideFromWhite(int32_t time, int32_t direction, int32_t skippable) {
    Slide(this, 1, time, direction, skippable, kBringsIn);
}

void AdventureGame::SlideToBlack(int32_t time, int32_t direction, int32_t skippable) {
    Slide(this, 2, time, direction, skippable, kTakesOut);
}

void AdventureGame::SlideToWhite(int32_t time, int32_t direction, int32_t skippable) {
    Slide(this, 3, time, direction, skippable, kTakesOut);
}

void AdventureGame::PushScreen(int32_t time, int32_t direction, int32_t skippable) {
    BeginLaunch(this, kCrosses);
    ObjectParams p;
    p.w[8] = time;
    p.w[9] = ValidDirection(direction);
    p.w[10] = Skippable(skippable);
    AddTransition(SCREEN_PUSH_TRANSITION, p, kCrosses);
}

void AdventureGame::BoxFadeIn(int32_t time, int32_t skippable) {
    Box(this, 0, time, skippable, kBringsIn);
}

void AdventureGame::BoxFadeOut(int32_t time, int32_t skippable) {
    Box(this, 2, time, skippable, kTakesOut);
}

void AdventureGame::FilterFromBlack(int32_t time, int32_t rule, int32_t skippable) {
    Filter(this, 0, time, rule, skippable, kBringsIn);
}

void AdventureGame::FilterFromWhite(int32_t time, int32_t rule, int32_t skippable) {
    Filter(this, 1, time, rule, skippable, kBringsIn);
}

void AdventureGame::FilterToBlack(int32_t time, int32_t rule, int32_t skippable) {
    Filter(this, 2, time, rule, skippable, kTakesOut);
}

void AdventureGame::FilterToWhite(int32_t time, int32_t rule, int32_t skippable) {
    Filter(this, 3, time, rule, skippable, kTakesOut);
}

void AdventureGame::FilterCrossFade(int32_t time, int32_t rule, int32_t skippable) {
    BeginLaunch(this, kCrosses);
    ObjectParams p;
    p.w[1] = rule;
    p.w[8] = time;
    p.w[9] = Skippable(skippable);
    AddTransition(SCREEN_FILTER_CROSS_FADE, p, kCrosses);
}

void AdventureGame::ZoomCrossFade(int32_t time, int32_t zoom, int32_t x, int32_t y,
                                  int32_t skippable) {
    BeginLaunch(this, kCrosses);
    ObjectParams p;
    p.w[2] = x;
    p.w[3] = y;
    p.w[8] = time;
    p.w[9] = ValidZoom(zoom);
    p.w[10] = Skippable(skippable);
    AddTransition(SCREEN_ZOOM_FADE, p, kCrosses);
}
