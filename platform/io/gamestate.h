// The game-wide state words: the current game mode and its kin, read and
// written by every layer above this one, and the table of mode objects by
// which the shell dispatches a frame.
//
// These words live low in the graph so that the engine, the battle engine,
// the adventure and the modes can read them without reaching into the
// shell, which sits on top and only drives them.
#pragma once

#include <cstdint>

struct HostWindow;

// Game modes (GameMode); set only through App_SetGameMode.
enum GameModeId : int32_t {
    GM_ADVENTURE = 0,
    GM_BATTLE_READY = 1,
    GM_BATTLE = 2,
    GM_BATTLE_PAUSE = 3,
    GM_CHRSEL = 4,
    GM_PRACTICE = 5,
    GM_STAGESEL = 6,
    GM_SHOP = 7,
    GM_SURVIVAL = 8,
    GM_BLOCKING = 9,
    GM_BLOCKINGSEL = 10,
    GM_TRIAL_ROUNDS = 11,
    GM_TIMEATTACK = 12,
    GM_TIMEATTACK_RESULT = 13,
    GM_TIMEATTACK_RANKING = 14,
    GM_TRIAL_TEAM = 15,
    GM_RANKRESULT = 16,
    GM_HELL = 17,
    GM_HELLMENU = 18,
    GM_HELLSELECT = 19,
    GM_TRIAL_SOLO = 20,
    GM_RANKCHECK = 21,
    GM_TRIAL_PAIR = 22,
    GM_COUNT = 23,
};

// The main window (null before it exists and after it is destroyed).
extern HostWindow* MainWindow;
extern int32_t GameMode;
extern int32_t PreviousGameMode;
// 1 in the modes in which the battle objects stand still, 0 in the fights.
extern int32_t GameModeFlag;
// The debug switch: off at start, never stored.
extern uint32_t DebugMode;
// 1 while this frame is run without composing and presenting it.
extern uint8_t SkipDraw;
// 1 while the window is inactive.
extern uint32_t AppInactive;
// The distance of the last mouse-wheel message (120 a notch, away positive).
extern int32_t WheelDelta;
// Tuning values set at start-up.
extern int8_t GaugeDrawStyle;
extern int8_t DoubleTapWindow;

// Sets GameMode (PreviousGameMode keeps the old one) and GameModeFlag;
// traced as "mode OLD NEW".
void App_SetGameMode(int32_t mode);

// The object of a game mode that has one (modes 1, 2 and 4 to 22). Its
// Frame runs the mode's state handlers and the frame function it needs,
// and returns 0 (stay) or 2 (the mode is finished). Every mode object
// registers itself for its mode when it is constructed; a mode without an
// object (0 adventure, 3 pause) is run by the shell itself.
class ModeObject {
public:
    explicit ModeObject(int32_t mode);
    virtual ~ModeObject();
    ModeObject(const ModeObject&) = delete;
    ModeObject& operator=(const ModeObject&) = delete;

    virtual int Frame() = 0;
    // The game mode the object was made for.
    int32_t Mode() const { return mode_; }

    int32_t state = 0;
    uint32_t frames = 0;

private:
    int32_t mode_;
};

// The object registered for a mode, or null (also for a mode out of range).
ModeObject* Mode_Get(int32_t mode);
// Puts an object in for a mode (null removes it) and returns the one it
// replaces; for tests. Out of range: nothing, null.
ModeObject* Mode_Set(int32_t mode, ModeObject* object);
