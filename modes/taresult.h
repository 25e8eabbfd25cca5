// The time attack result (GM_TIMEATTACK_RESULT, script command 122): after a
// time attack (modes/modes.h), over a darkened, frozen copy of the battle, a
// title, the portraits and name plates of the first two characters, one
// icon per enemy the fight defeated and their count come in; a mascot walks
// in and reacts to the count (45 or more: it cheers twice; 30 to 44: the
// middle reaction; fewer: the low one); then everything fades, the result
// goes into the time attack ranking (modes/taranking.h, which writes its
// file) and the mode leaves. No input is read.
//
// States: 0 set-up, 1 never entered, 2 leave, 3 title, 4 characters, 5
// icons, 6 count, 7 reaction, in the order 0, 3, 4, 5, 6, 7, 2.
#pragma once

#include <cstdint>

#include "engine/task.h"
#include "modes/modeframe.h"

class SoundBuffer;
struct Surface;

inline constexpr const char* TA_RESULT_SPRITE_FILE = "Bmp\\BatParts\\TimeAttackResult.spr";
inline constexpr const char* TA_RESULT_MINI_FILE = "Bmp\\BatParts\\mini.spr";
inline constexpr const char* TA_MASCOT_SPRITE_FILE = "Bmp\\Meka\\Nolwe\\Nolwe_02.spr";
// The defeats the list holds at most.
inline constexpr int32_t TA_DEFEAT_LIST = 99;
// The icons of mini.spr: one per aggregate from the first to the last.
inline constexpr int32_t TA_ICON_FIRST = 4, TA_ICON_LAST = 92;
inline constexpr int32_t TA_RESULT_SOUNDS = 4;

enum TaResultState : int32_t {
    TARES_SETUP = 0,
    TARES_UNUSED = 1,
    TARES_LEAVE = 2,
    TARES_TITLE = 3,
    TARES_CHARACTERS = 4,
    TARES_ICONS = 5,
    TARES_COUNT = 6,
    TARES_REACTION = 7,
    TARES_STATES = 8,
};
// The reactions (the sub-state of state 7): by the defeats, then done.
enum TaRating : uint32_t {
    TARATE_HIGH = 0,
    TARATE_MIDDLE = 1,
    TARATE_LOW = 2,
    TARATE_DONE = 5,
};

// The portrait of a character: its place in the table of the seven
// aggregates 4, 6, 8, 9, 10, 13 and 14, or -1 (no portrait).
int32_t TaResult_PortraitIndex(int32_t id);
// The rating of a count of defeats (TaRating).
uint32_t TaResult_Rating(int32_t defeats);
// Draws the portrait of character id (TimeAttackResult.spr, file) or its
// icon (mini.spr) onto s at (x, y); nothing for a character without one.
void TaResult_DrawPortrait(Surface* s, int32_t file, int32_t id, int32_t x, int32_t y);
void TaResult_DrawIcon(Surface* s, int32_t file, int32_t id, int32_t x, int32_t y);

// The mascot of the result screen: a character of eight facing frames per
// animation (the facing is the frame's place in its group of eight) that
// walks in, reacts, and walks out.
class TaMascot {
public:
    // Loads its sprite file and walks in from (x, y) to x 135 with a voice.
    void Create(int32_t x, int32_t y);
    // The reactions: a cheer (hops and spins), the middle one (a look), the
    // low one (a jump, then an endless spin).
    void Cheer();
    void Middle();
    void Low();
    // Walks out to the left and is gone.
    void Leave();
    // At once: the task deleted and the sprite file freed.
    void Delete();

    Task* Get() const { return TASK_Resolve(task); }

    int32_t anim = 7;  // the animation of its standing frames
    int32_t restY = 0;
    TaskRef task;
    int32_t sprFile = -1;

private:
    // The frame of animation a at the facing now shown.
    int32_t FacingFrame(int32_t a) const;
    // One turn through the eight facings of animation a on slot eNo, wait
    // frames a step, forwards (step 1) or backwards (-1); endless loops it.
    void Spin(Task* t, int32_t eNo, int32_t a, int32_t wait, int32_t step, bool endless) const;
    void Voice(Task* t, int32_t eNo, int32_t voice) const;
};

class TimeAttackResultMode : public BattleModeObject {
public:
    TimeAttackResultMode() : BattleModeObject(GM_TIMEATTACK_RESULT, MODEFRAME_FIGHTING) {}
    // Script command 122.
    void Start();
    // Tests: every field as at program start (what a run left deleted).
    void ResetFields();

    // Written by the time attack: its defeats (the enemies' aggregates, at
    // most TA_DEFEAT_LIST) and its first two characters (-1 none).
    int32_t defeats = 0;
    int32_t defeatList[TA_DEFEAT_LIST] = {};
    int32_t characters[2] = {0, 0};

    int32_t sprFile = -1, miniFile = -1;
    TaskRef title, labels[2], countLabel, number;
    TaskRef icons[TA_DEFEAT_LIST];
    TaskRef portraits[2], namePlates[2];
    // SystemSE_Select, dr_OK (looped under the icons), dr_end_ok,
    // hit_dageki15.
    SoundBuffer* sounds[TA_RESULT_SOUNDS] = {};
    int32_t iconsMade = 0, iconRow = 0, reactionTimer = 0;
    TaMascot mascot;
    // The references on the mascot's sound effects are held.
    bool effectsHeld = false;

    // The states' handlers, in table order.
    int SetUp();
    int Unused();
    int Leave();
    int Title();
    int Characters();
    int Icons();
    int Count();
    int Reaction();

protected:
    int RunState() override;

private:
    void Release();
    void Play(int32_t sound);
};
