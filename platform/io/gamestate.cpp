/*
 * Keeps the game-wide state words and a table with one slot per game mode. A mode object enters
 * its slot when constructed and empties it when destroyed, so Mode_Get finds it only in between.
 */
#include "platform/io/gamestate.h"

#include <string>

#include "platform/host/host.h"

HostWindow* MainWindow = nullptr;
int32_t GameMode = 0;
int32_t PreviousGameMode = 0;
int32_t GameModeFlag = 0;
uint32_t DebugMode = 0;
uint8_t SkipDraw = 0;
uint32_t AppInactive = 0;
int32_t WheelDelta = 0;
int8_t GaugeDrawStyle = 0;
int8_t DoubleTapWindow = 0;

void App_SetGameMode(int32_t mode) {
    Host_Trace("mode", std::to_string(GameMode) + " " + std::to_string(mode));
    // Setting the current mode again makes both words equal, so the earlier mode is lost.
    PreviousGameMode = GameMode;
    GameMode = mode;
    switch (mode) {
        case GM_BATTLE:
        case GM_BATTLE_PAUSE:
        case GM_SURVIVAL:
        case GM_TRIAL_ROUNDS:
        case GM_TIMEATTACK:
        case GM_TRIAL_TEAM:
        case GM_HELL:
        case GM_TRIAL_SOLO:
        case GM_TRIAL_PAIR:
            GameModeFlag = 0;
            break;
        default:
            // Unlisted modes land here, GM_PRACTICE (5) and out-of-range numbers included.
            GameModeFlag = 1;
            break;
    }
}

// A plain array of pointers: constant-initialised, so the mode objects'
// constructors may fill it during static initialisation in any order.
static ModeObject* ModeTable[GM_COUNT];

ModeObject::ModeObject(int32_t mode) : mode_(mode) {
    Mode_Set(mode, this);
}

ModeObject::~ModeObject() {
    // A later object may have taken the slot; it must stay registered.
    if (Mode_Get(mode_) == this)
        Mode_Set(mode_, nullptr);
}

ModeObject* Mode_Get(int32_t mode) {
    if (mode < 0 || mode >= GM_COUNT)
        return nullptr;
    return ModeTable[mode];
}

// The replaced object is handed back, not deleted.
ModeObject* Mode_Set(int32_t mode, ModeObject* object) {
    if (mode < 0 || mode >= GM_COUNT)
        return nullptr;
    ModeObject* old = ModeTable[mode];
    ModeTable[mode] = object;
    return old;
}
