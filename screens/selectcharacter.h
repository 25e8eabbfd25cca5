// The character select of command 15: before a scenario battle the player
// chooses which of the available characters fights.
//
// The selectable characters (bits 0 to 10 of the scene state's mask) each
// get a row (SelectCharacterUnit) that slides in from alternating sides
// with the character's picture, name, experience gauge and move gauge; the
// player moves a highlight with the keys or the mouse and decides. When
// character 0 is the only one, its row is the leader from the start and an
// OK button (SelectCharacterButton) slides in; deciding on it closes the
// screen. Closing tells the battle engine (Bat_SetPlayerMeka) who fights
// under the player's control (op 0), who under the computer's (1) and who
// stays out (2), cross-fades back to the battle background, and the
// screen goes once its closing animation ends; the script's wait ends with
// it (CurrentSelectCharacter cleared).
//
// Every character may lead, so a second character never joins the party:
// the first decision on a row makes it the leader and closes the screen.
//
// The scene state's mask is outside input: no selectable character leaves
// nothing to choose (a debug line, the screen goes at once without a
// result); more than seven take the first seven.
//
// Trace lines: "screen open SelectCharacter", "screen close
// SelectCharacter", "menu character focus K" (row K takes the highlight),
// "menu character ok" (the OK button takes it), "menu character decide K"
// (row K picked) or "menu character decide ok", and "menu character result
// AGGREGATE OP" for each row at the close.
#pragma once

#include <cstdint>

#include "adv/screenclasses.h"

class AniFile;
class SoundBuffer;
class TextObject;

inline constexpr int32_t CHARSEL_CHARACTERS = 11;
inline constexpr int32_t CHARSEL_UNITS = 7;

// The battle aggregate and the experience record of each character.
extern const int32_t CharSelAggregate[CHARSEL_CHARACTERS];
extern const int32_t CharSelExpRecord[CHARSEL_CHARACTERS];

class SelectCharacterUnit;
class SelectCharacterButton;

// States: 0 set-up (waits while a transition runs), 1 appearing (24
// frames), 2 choosing (the input read in normal play only), 3 closing (24
// frames, then killed).
class SelectCharacter : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override;
    // Killed before its close (the adventure clearing its screens), the rows
    // and the button go with it; while closing they end their own slide.
    void Kill() override;

    int32_t progress = 0, stepSize = 0;
    int32_t mask = 0, limit = 0, count = 0;
    SelectCharacterUnit* units[CHARSEL_UNITS] = {};
    int32_t unitCount = 0;
    SelectCharacterButton* button = nullptr;
    SelectCharacterUnit* focused = nullptr;
    int32_t focusIndex = 0;
    int32_t buttonActive = 0;
    int32_t leaderChosen = 0;
    int32_t chooseFirst = 0;
    int32_t numberSelected = 0;
    AniFile* infoAni = nullptr;
    AniFile* stringAni = nullptr;
    SoundBuffer* voices[CHARSEL_CHARACTERS - 1] = {};

private:
    void SetUp();
    void Choose();
    void Focus(int32_t index);
    void Unfocus();
};

// A character's row, layer 6. ObjectParams words: 1 the index k, 2 x, 3 y,
// 8 the character. States: 0 sliding in (from the right for even k, the
// left for odd k), 1 shown, 2 sliding out (then killed with its name and
// gauges).
class SelectCharacterUnit : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override;
    void PointerEnter() override;
    void PointerLeave() override;
    // The name and the two gauges go with the row.
    void Kill() override;
    // In the active window, 32 <= px < 608 and within 33 rows of y.
    bool HitTestPixel(int32_t px, int32_t py) override;

    int32_t character = 0;
    int32_t progress = 0, stepSize = 0;
    int32_t nameOffset = 0;
    int32_t hover = 0, glow = 0, glowPulse = 0, glowStep = 4;
    int32_t leader = 0, leaderPulse = 128, leaderStep = 4;
    int32_t selected = 0;
    AniFile* picture = nullptr;
    AniFile* playerAni = nullptr;
    TextObject* name = nullptr;
    ScreenObject* expGauge = nullptr;
    ScreenObject* wazaGauge = nullptr;

private:
    // x at progress out of slideTotal of the way in (from the right for
    // even k, the left for odd k), the name with it.
    void SlideTo(int32_t slideTotal);
};

// The OK button, layer 6: slides in from x 640 to 610 at y 140, pulses
// while highlighted, slides out and goes when closed. Its picture is the
// base image, so that the base rectangle test is the test of the button.
class SelectCharacterButton : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override;
    void PointerEnter() override;
    void PointerLeave() override;

    int32_t highlight = 0, glow = 0, pulse = 0, pulseStep = 8;
};
