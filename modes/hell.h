// The Hell battle (script command 128): one Hell stage, a fixed battle of one
// of seven stage kinds at one of four levels, fought by the character the
// Hell menu handed back. The stage starts again after every win or loss
// until the player leaves through the escape menu. Each start of the mode
// counts one try of its stage; a win sets the stage's cleared flag for the
// character's slot; the records ("Save\Hell.dat", modes/hellrecord.h) are
// written back as the mode ends.
//
// Kinds: 0 defeat the waves; 1 defeat them within a time limit; 2 with 250
// life last out 2700 frames (or defeat them); 3 defeat the opponent within
// the first combo; 4 land a combo of the required hits; 5 hit every target
// that runs past; 6 special battles. In kinds 3 and 4 the enemies stand
// still (CpuHook).
//
// States: 0 set-up, 1 the kind's test each frame, 2 the outcome (the banner
// or the letters, the winners' poses, then the next attempt), 3 the menu and
// the rest slide away, 4 the end (records saved, resources given back).
// Escape or a right click in states 1 and 2 starts the stage again with the
// quit item marked for 80 frames; pressed again within them it leaves.
#pragma once

#include <cstdint>

#include "battle/meka.h"
#include "engine/task.h"
#include "modes/hellitems.h"
#include "modes/hellrecord.h"
#include "modes/modeframe.h"
#include "modes/trial.h"

inline constexpr const char* HELL_SPRITE_FILE = "Bmp\\BatParts\\Hell.spr";
inline constexpr int32_t HELL_LETTERS = 6;
inline constexpr int32_t HELL_MARKERS = 24;
// A kind-5 target whose run was counted.
inline constexpr int32_t HELL_TARGET_COUNTED = 999;

enum HellState : int32_t {
    HELL_SETUP = 0,
    HELL_PLAY = 1,
    HELL_OUTCOME = 2,
    HELL_CLOSE = 3,
    HELL_END = 4,
    HELL_STATES = 5,
};

// One spawner entry of a stage (side 2; life -1 the character's own), as
// the trials write theirs.
using HellEnemyRow = TrialEnemyRow;

// The set-up of one stage (kind x 4 + level).
struct HellStageSetUp {
    int32_t music, map, zoom;
    int32_t expLevel;     // the experience level fought at, -1 the set-up's 6
    int32_t limit;        // kinds 1 and 2: the time limit in frames
    int32_t countdown;    // the end countdown an attempt starts with
    int32_t opponent;     // kinds 3 and 4: the opponent's character, else -1
    int32_t playerScale;  // the player's scale
    int32_t clockReset;   // 1: the elapsed time starts again at 0
    const HellEnemyRow* enemies;
    int32_t enemyCount;
};
// The 28 set-ups in stage order.
const HellStageSetUp* Hell_SetUps(int32_t* count);
// A kind-3 opponent's life by level and the player's character slot (-1
// for a character outside the seven); a kind-4 stage's required hits.
int32_t Hell_OpponentLife(int32_t level, int32_t slot);
int32_t Hell_RequiredHits(int32_t level, int32_t slot);
// A kind-5 level's targets (at most HELL_MARKERS).
struct HellTargetEvent {
    int32_t time, height;
};
const HellTargetEvent* Hell_TargetEvents(int32_t level, int32_t* count);

class HellMode : public BattleModeObject {
public:
    HellMode() : BattleModeObject(GM_HELL, MODEFRAME_FIGHTING) {}

    // Script command 128. Loads the records when they were not read in this
    // run; a kind outside 0..6 or a level outside 0..3 leaves in the first
    // frame (a debug line; no try counted).
    void Start(int32_t kind, int32_t level, int32_t character);
    // "Save\Hell.dat" read (written at once when missing) and written back.
    static void LoadRecords();
    static int SaveRecords();
    // The computer opponents' input in GM_HELL: 1 (the pad left empty) for
    // the enemies of kinds 3 and 4, else 0.
    static int CpuHook(Task* actor, uint16_t* pad);
    // The running stage's kind (0 outside GM_HELL).
    static int32_t StageKind();

    int Frame() override;
    // Tests: every field as a new object has it.
    void ResetForTest();

    // 1 marks the quit item for 80 frames, 0 the go-on item.
    void SetChoice(int32_t c);
    // The stage set out again (again 0: the first attempt of this start).
    void StartAttempt(int32_t again);

    int32_t kind = 0, level = 0;
    int32_t character = 0, slot = -1;
    bool invalid = false;
    int32_t sprFile = -1;
    int32_t keptDifficulty = 0;
    // The time limit (kinds 1, 2), the required hits (kind 4) or the next
    // target event (kind 5).
    int32_t stageValue = 0;
    int32_t cleared = 0;
    int32_t endCountdown = -1;
    int32_t choice = 0, choiceTimer = 0;
    int32_t lastHits = 0;    // kind 4: the combo count last shown
    int32_t targetsHit = 0;  // kind 5
    bool blinking = false;   // the timer display blinks
    // Kind 5: the event each actor slot's target came from (HELL_TARGET_COUNTED
    // once counted), -1 none.
    int32_t targetEvent[MEKA_SLOTS] = {};

    TaskRef banner;
    TaskRef letters[HELL_LETTERS];
    TaskRef menu, items[2], cursor;
    TaskRef timer;
    TaskRef digits[2], panel;
    TaskRef markers[HELL_MARKERS];

protected:
    int RunState() override;

public:
    // The states' pieces, for the handler table.
    int SetUp();
    int Play();
    int Outcome();
    int Close();
    int End();

private:
    void KindSetUp(int32_t again);
    void Success();
    void DrawTimer(int32_t t);
    void ShowRequired(int32_t remaining, bool pop);
    void CountTargets();
    void SpawnTarget();
    int32_t FrameOf(int32_t anim, int32_t n = 0) const;
};

extern HellMode Hell;
