// The rank screens: the rank check (GM_RANKCHECK, script command 132) that
// grades the solo trial just ended, and the rank result (GM_RANKRESULT,
// command 125) that grades the team trial. Both are screen modes over a
// darkened capture of the battle: the rows come in one after the other,
// each row's bar grows to its target (modes/rankgrade.h), its value shows
// in digits and its grade as a stamp; the total's grade stamps large (the
// rank result's mascot walks in and reacts to it). A confirm then slides
// everything away, the screen fades to black, and the total's grade is
// written into game variable 35 as the screen leaves.
//
// States: 0 set-up, 1 rows come in, 2 rows are scored, 3 wait for a confirm
// and slide away, 4 fade to black, 5 leave. A confirm in state 2 only
// fills the bar of the row being scored at once.
//
// Traces at the set-up: "rank input ..." and "rank row R target T grade G"
// for each row, the texts of tesstool rank check|result.
//
// The objects keep their fields between uses (ResetForTest clears them).
#pragma once

#include <cstdint>
#include <string>

#include "modes/menusprite.h"
#include "modes/modeframe.h"
#include "modes/rankgrade.h"

inline constexpr const char* RANKCHECK_SPRITE_FILE =
    "Bmp\\BatParts\\TL_RankCheck\\TL_RankCheck.spr";
inline constexpr const char* RANKRESULT_SPRITE_FILE = "Bmp\\BatParts\\RankResult\\Mochette.spr";
// The game variable that carries the total's grade to the scenario.
inline constexpr int32_t RANK_RESULT_VAR = 35;
// The most digit widgets of a row: the clear time's eight and three
// separators.
inline constexpr int32_t RANK_ROW_DIGITS = 11;

enum RankState : int32_t {
    RANK_SETUP,
    RANK_ROWS_IN,
    RANK_SCORING,
    RANK_WAIT,
    RANK_FADE,
    RANK_LEAVE,
    RANK_STATES,
};

// Where a screen puts its rows and which frames of its sprite file show
// them.
struct RankLayout {
    MenuScreen screen;
    const char* spriteFile;
    int32_t rows;
    int32_t firstRowY;     // the digits' y of row 0
    int32_t lastRowStep;   // row y's step to the total (the others 52)
    int32_t captionY;      // row 0's caption; 52 further per row
    int32_t lastCaptionY;  // the total's
    int32_t barY;          // row 0's bar; 52 further per row
    int32_t lastBarY;      // the total's
    int32_t digitX;        // the first of four digit places, 20 apart
    int32_t digitFrame;    // digit d's frame is this + d
    int32_t gradeFrame;    // grade g's picture is this + g
    int32_t titleFrame;
    int32_t stampX, stampDy;        // a row's small stamp, from row y
    int32_t totalX, totalDy;        // the total's stamp
    int32_t labels[RANK_MAX_ROWS];  // -1: none
};

class RankScreenMode : public BattleModeObject {
public:
    RankScreenMode(int32_t mode, const RankLayout& layout)
        : BattleModeObject(mode, MODEFRAME_SCREEN), layout_(layout) {}

    // The fields as at program start; whatever a run left is deleted.
    void ResetForTest();

    int32_t row = 0;
    int32_t rowY = 0;
    RankGrades grades{};
    // Copied from the trial at the start.
    uint32_t cleared = 0;
    int32_t score = 0;
    int32_t maxCombo = 0;
    int32_t lifeAtEnd = 0;
    int32_t sprFile = -1;

    MenuSprite title;
    MenuSprite captions[RANK_MAX_ROWS];
    MenuSprite labels[RANK_MAX_ROWS];
    MenuSpritePair bars[RANK_MAX_ROWS];
    MenuSprite stamps[RANK_MAX_ROWS];
    MenuSprite digits[RANK_MAX_ROWS][RANK_ROW_DIGITS];

    // The states' handlers, in table order.
    int SetUp();
    int RowsIn();
    int Scoring();
    int Wait();
    int FadeOut();
    int Leave();

protected:
    int RunState() override;
    // The start's common part: the fields, the sprite file, the sounds,
    // then the game mode.
    void StartScreen(uint32_t cleared, int32_t score, int32_t maxCombo, int32_t lifeAtEnd);
    // The grades of the trial's results, with the trace text of the inputs.
    virtual RankGrades Grade(std::string* inputText) const = 0;
    // Row r's caption frame.
    virtual int32_t CaptionFrame(int32_t r) const { return r; }
    // Row r's digits at row y (the time row draws its own).
    virtual void ShowDigits(int32_t r);
    // The moment the total's grade stamps, and the slide-away.
    virtual void TotalStamped() {}
    virtual void SlideAway() {}
    // Every widget of the screen's own deleted at once.
    virtual void DeleteOwn() {}

    const RankLayout& layout_;

private:
    // The row's value in digits and its label.
    void RowShown(int32_t r);
    void DeleteWidgets();
    // The bar of the row being scored: filled at once on a confirm, else
    // grown one step a frame from frame 50: 1 once it is full.
    int BarFilled(int32_t r);
};

class RankCheckMode : public RankScreenMode {
public:
    RankCheckMode();
    // Script command 132: reads the solo trial's results.
    void Start();

protected:
    RankGrades Grade(std::string* inputText) const override;
};

class RankResultMode : public RankScreenMode {
public:
    RankResultMode();
    // Script command 125: reads the team trial's results.
    void Start();

    MenuSprite mascot;
    // The mascot's sound is held from its coming in to the fade's end.
    bool mascotSound = false;

protected:
    RankGrades Grade(std::string* inputText) const override;
    int32_t CaptionFrame(int32_t r) const override;
    void ShowDigits(int32_t r) override;
    void TotalStamped() override;
    void SlideAway() override;
    void DeleteOwn() override;
};
