// Practice (script command 111): the player's character against one
// computer opponent on map 51 without end. The opponent follows the
// practice settings ("Save\Practice.dat"), which the battle engine reads
// through the hooks the modes fill; Esc or a right click opens the
// settings sub-menu (PracticeMenu), which resumes, resets the positions or
// ends the practice. The damage display (PracticeInfo) shows the current,
// the last and the best combo.
//
// States: 0 set-up, 1, 2 fight, 3 sub-menu, 4 end, 5, 6 leave. The
// character fights at level 9; its stored level is put back at the end,
// its best combos are stored.
#pragma once

#include <cstdint>

#include "engine/task.h"
#include "modes/modeframe.h"
#include "platform/io/gamestate.h"

class SoundBuffer;
struct Rect;

inline constexpr int32_t PRACTICE_SETTINGS = 10;
inline constexpr const char* PRACTICE_SETTINGS_FILE = "Save\\Practice.dat";
inline constexpr const char* PRACTICE_SPRITE_FILE = "Bmp\\BatParts\\Practice.spr";

// The settings bytes.
enum PracticeSetting : int32_t {
    PRACTICE_ACTION,         // 0 no input, 1 no input and slot 4 for 0, 2 guard, 3 fight
    PRACTICE_RECOVERY,       // 0 recovers, 1 no air recovery
    PRACTICE_PLAYER_REFILL,  // after the opponent's combo: 0 off, 1 all, 2 the fallen
    PRACTICE_ENEMY_REFILL,   // after the player's combo: the same for the enemies
    PRACTICE_PLAYER_GAUGE,   // 0 normal, 1 filled on standing and after a combo, 2 kept full
    PRACTICE_ENEMY_GAUGE,    // the same for the enemy side
    PRACTICE_DISPLAY,        // 0 the damage display shown, 1 hidden
};

// The choices of each settings byte (bytes 7 to 9 have none).
inline constexpr uint8_t PracticeChoices[PRACTICE_SETTINGS] = {4, 2, 3, 3, 3, 3, 2, 0, 0, 0};

// Reads the settings file at path (a program path) into settings: the bytes
// the file holds (at most 10) replace those of settings, and a byte 0 to 6
// at or above its count of choices takes its default. A missing file sets
// bytes 0, 1, 4 and 5 to 0, 1, 1, 1 and keeps the others. Returns what
// Record_ReadImage found (modes/recordfile.h).
int32_t PracticeSettings_Read(const char* path, uint8_t* settings);
// Writes the 10 bytes as path by the atomic record writer: 1 ok, 0 failed.
int PracticeSettings_Write(const char* path, const uint8_t* settings);

// The damage display: three rows of 640 x 16 (0 the current combo, 1 the
// last one, 2 the best one), each with a label, from "Practice.spr".
class PracticeInfo {
public:
    // The sprite file slot the rows draw from (-1: nothing drawn).
    explicit PracticeInfo(int32_t file) : sprFile(file) {}
    ~PracticeInfo();
    PracticeInfo(const PracticeInfo&) = delete;
    PracticeInfo& operator=(const PracticeInfo&) = delete;

    // No rows, no best seen.
    void Reset();
    // Row 0 and its label at (x, y), fading in, cleared.
    void Init(int32_t x, int32_t y);
    // The row's number 0, its frame and its zero tick.
    void ClearRow(int32_t row);
    void SetVisible(int flag);
    // The row's number and bar of value percent; row 0 also flashes a strip
    // of the bar's length (none for a length of 0 or less; at most 536).
    void ShowDamage(int32_t row, int32_t value, int32_t extra);
    // A combo closed: row 0 becomes the last combo (and the best one when
    // the combo record's damage is above the best seen); row 0 cleared.
    void Refresh();
    void ShowBest();
    // The flash strip of row 0 (a length x 10 surface); length <= 0: none.
    void FlashBar(int32_t start, int32_t length, const Rect* rect);
    // Every task at once.
    void Delete();

    // The bar's length in pixels for value percent.
    static int32_t BarLength(int32_t value);

    int32_t sprFile = -1;
    int32_t x = 0, y = 0;
    int32_t barStart = 0;
    int32_t best = 0;
    TaskRef rows[3];
    TaskRef labels[3];
    TaskRef strip;
};

// One row name or value item of the sub-menu (a sprite of "Practice.spr").
class PracticeMenuItem {
public:
    Task* Get() const { return TASK_Resolve(task); }
    void Setup(int32_t file, int32_t frame, int32_t x, int32_t y);
    void Hide();
    void SetRegion(int32_t index, const Rect* rect);
    void Highlight();
    void Unhighlight();
    void Flash();
    // The mouse cursor on the item: just entered (1), inside (2), else 0.
    int32_t Hover() const;

    TaskRef task;
    int32_t index = -1;
};

class PracticeCursorBar {
public:
    void Show(int32_t file, int32_t y);
    void MoveTo(int32_t y);
    void Hide();

    TaskRef task;
};

inline constexpr int32_t PRACTICE_MENU_ROWS = 10;
// The action rows.
enum : int32_t { PRACTICE_ROW_RESET = 7, PRACTICE_ROW_END = 8, PRACTICE_ROW_RESUME = 9 };
// The results of the sub-menu.
enum : int32_t {
    PRACTICE_MENU_OPEN = 0,
    PRACTICE_MENU_RESUME = 1,
    PRACTICE_MENU_RESET = 2,
    PRACTICE_MENU_END = -1,
};

// The settings sub-menu, run once a frame by the practice mode's state 3.
// States: 0 open, 1, 2 input, 3 close, 4 wait for the capture's fade,
// 5 leave (back to 0 for the next opening).
class PracticeMenu {
public:
    // The current state's handler while it returns 1, the frame counted;
    // 0 while open, the result in the frame it closes.
    int32_t Run();
    void Reset();
    void SelectRow(int32_t row);
    void SetValue(int32_t value);
    // Every task and sound at once (the practice mode's release, tests).
    void Release();

    int32_t state = 0;
    int32_t result = 0;
    int32_t frames = 0;
    int32_t row = -1;
    int32_t openDisplay = 0;  // the display byte when the menu opened
    int32_t sprFile = -1;
    SoundBuffer* sounds[5] = {};
    TaskRef labels[PRACTICE_MENU_ROWS];
    TaskRef corners[4];
    TaskRef strips[2];
    PracticeMenuItem names[PRACTICE_MENU_ROWS];
    PracticeMenuItem values[PRACTICE_MENU_ROWS][4];
    PracticeCursorBar cursor;
    uint8_t settings[PRACTICE_SETTINGS] = {};
    uint8_t counts[PRACTICE_SETTINGS] = {};
};

class PracticeMode : public BattleModeObject {
public:
    PracticeMode() : BattleModeObject(GM_PRACTICE, MODEFRAME_FIGHTING) {}
    int Frame() override;
    // Script command 111: the player's and the opponent's character ids.
    void Start(int32_t playerAggregate, int32_t opponentAggregate);
    void LoadSettings();
    void SaveSettings();
    void Release();
    // Tests: every field as the program starts it, no mode started.
    void ResetForTest();

    // The battle engine's hooks (filled by Modes_Install).
    static void Install();

    int32_t player = -1, opponent = -1;
    int32_t recordSlot = -1;  // the character select's first pick, -1 none
    int32_t keptLevel = 0;
    int32_t sprFile = -1;
    TaskRef caption;
    PracticeInfo* info = nullptr;
    PracticeMenu menu;

protected:
    int RunState() override;
    ModeFrameKind FrameKind() const override;
};
