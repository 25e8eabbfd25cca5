// The adventure engine object and its global state words.
//
// AdventureGame is created at start-up after the archives are mounted
// (Adv_Create) and destroyed at program end (Adv_Destroy, which saves the
// settings last). Its Init builds what the adventure needs before the first
// frame: the "Save\" folder, the settings, the caches and the object
// manager, the eight Info tables, the system animations and sounds, the
// user-interface objects of the whole run, the script machine with the
// first script "System.bin" at label 0, and the cleared game state.
//
// Once a frame Update reads the mouse and the keys, advances play time,
// shake and the whole-screen effects, runs the script (UpdateScript) and the
// object manager; once per drawn frame Adv_Draw composes the screen.
//
// The script waits by ScriptWaitState: 1 stopped, 2 running, any other value
// one wait reason that UpdateScript resolves each frame. SystemState is
// one-hot: what the system menus are doing (1 normal play). Both change
// only through their setters, which trace "wait OLD NEW" / "sys OLD NEW"
// (hexadecimal) whenever the value changes.
//
// What needs a class that does not exist yet (the mouse cursor, message
// window, the system menus, the screens that are not registered, save and
// load) does the rest of its work, writes the debug line "not built yet:
// NAME" and sets no wait or stop that only the missing object could end, so
// that the script goes on.
#pragma once

#include <cstdint>

#include "adv/savestate.h"
#include "adv/screenobject.h"

class AniFile;
class AniCache;
class AdvScriptVM;
class SoundBuffer;
class SoundCache;
struct ScriptValue;

extern uint32_t ScriptWaitState;
extern uint32_t SystemState;
void Adv_SetWaitState(uint32_t value);
void Adv_SetSystemState(uint32_t value);

// Wait reasons of ScriptWaitState: one at a time (0x8, 0x10 and 0x20 are
// the message display's own). A save file holds one of them or none, and
// one with any other word is refused as damaged, so WAIT_BG_SCROLL stays
// the highest.
enum : uint32_t {
    WAIT_STOPPED = 0x1,
    WAIT_RUNNING = 0x2,
    WAIT_MESSAGE = 0x4,
    WAIT_TRANSITION = 0x40,
    WAIT_STAND_SHOW = 0x80,
    WAIT_STAND_HIDE = 0x100,
    WAIT_WINDOW_OPEN = 0x200,
    WAIT_WINDOW_CLOSE = 0x400,
    WAIT_SOUND = 0x800,
    WAIT_MUSIC = 0x1000,
    WAIT_MOVIE = 0x2000,
    WAIT_SHAKE = 0x4000,
    WAIT_WAVE = 0x8000,
    WAIT_ZOOM = 0x10000,
    WAIT_BRIGHTNESS = 0x20000,
    WAIT_PAUSE = 0x40000,
    WAIT_MAP_SELECT = 0x80000,
    WAIT_CHOICE = 0x100000,
    WAIT_CHAR_SELECT = 0x200000,
    WAIT_LINE_SHOWN = 0x400000,
    WAIT_CHAPTER = 0x800000,
    WAIT_GAME_OVER = 0x1000000,
    WAIT_BATTLE_START = 0x2000000,
    WAIT_CONFIRM_BOX = 0x4000000,
    WAIT_SLOT_LIST = 0x8000000,
    WAIT_BG_SCROLL = 0x10000000,
};
// SystemState values.
enum : uint32_t {
    SYS_NORMAL = 0x1,
    SYS_WINDOW_HIDDEN = 0x2,
    SYS_MESSAGE_BACK = 0x4,        // the message group reappearing
    SYS_BAR_CONFIRM = 0x8,         // a save or load confirmed from the save bar
    SYS_SLOT_LIST_OPENING = 0x20,  // until the ten rows are open
    SYS_SLOT_LIST = 0x40,
    SYS_LIST_CONFIRM = 0x80,  // a save or load confirmed from the slot list
    SYS_LOADING = 0x100,      // waiting for the scene to clear
    SYS_LOAD_RESTART = 0x200,
    SYS_TO_TITLE = 0x400,         // back to the title once the scene is clear
    SYS_QUITTING = 0x800,         // leaving once the scene is clear
    SYS_CONFIG_OPENING = 0x1000,  // until the config panel is open
    SYS_CONFIG = 0x2000,
    SYS_AUTO = 0x4000,
    SYS_SKIP = 0x8000,
    SYS_CONFIRM_TITLE = 0x10000,  // the confirmations of going back to the
    SYS_CONFIRM_QUIT = 0x20000,   // title and of quitting
    SYS_BACKLOG = 0x40000,
    SYS_MODAL = 0x80000,  // a battle round or a modal menu of another part
    SYS_TITLE = 0x100000,
    SYS_GALLERY_CG = 0x200000,     // the gallery's pages: pictures,
    SYS_GALLERY_MUSIC = 0x400000,  // music
    SYS_GALLERY_SCENE = 0x800000,  // and scenes
    SYS_GALLERY = 0xE00000,
    SYS_LEAVING = 0x2000000,    // the program ends once the system voice is idle
    SYS_CG_VIEWER = 0x1000000,  // a gallery picture shown full screen
};
// The states in which the shake and the wave run.
inline constexpr uint32_t SYS_SCENE_LIVE = 0x8CF07;

// The game variable that is non-zero while a scene of the gallery is
// replayed (the scene + 1), and the labels of the current script that start
// and end a replay (AdventureGame::StartSceneReplay).
inline constexpr int32_t GAMEVAR_SCENE_REPLAY = 37;
inline constexpr int32_t REPLAY_START_LABEL = 2;
inline constexpr int32_t REPLAY_END_LABEL = 3;

// Host commands run since the last label jump; after a load every command up
// to the saved count passes without effect.
extern int32_t CommandCounter;

// Commands the script machine may ask for: 0 to 93 act on the adventure,
// 94 to 190 on the battle side.
inline constexpr int32_t ADV_COMMAND_LAST = 190;

// The standing pictures, sound objects and music player as the commands
// and the waits see them; their classes implement these.
class StandPictureBase : public ScreenObject {
public:
    // A running fade ends at once: a fade-in or a cross-fade is shown, a
    // fade-out kills the picture.
    virtual void FinishTransition() = 0;
    // Redraws from the kept unchanged copy at level 0..200 (100 unchanged).
    virtual void SetBrightness(int32_t level) = 0;
    // Draws the unchanged picture at the next draw and then counts as shown.
    virtual void DrawPlainNext() = 0;
    // Cross-fades to another standing character over frames.
    virtual void ChangeTo(int32_t kind, int32_t frames) = 0;
    // The frames of the fade-out that the next Close starts.
    virtual void SetFadeOutFrames(int32_t frames) = 0;
};
// The state word of a standing picture that is shown.
inline constexpr int32_t STAND_SHOWN = 1;
// Times are hundredths of a second; volumes percent.
class SoundObjectBase : public ScreenObject {
public:
    virtual void FadeOut(int32_t time, int32_t wait) = 0;
    virtual void FadeTo(int32_t time, int32_t volume) = 0;
    // Sets the level from the volume, the settings and the duck factor.
    virtual void ApplyVolume() {}
};
class BgmPlayerBase : public ScreenObject {
public:
    virtual void FadeOut(int32_t time) = 0;
    virtual void FadeTo(int32_t time, int32_t volume) = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual int32_t GetPositionMs() = 0;
    // False when the track did not open: it plays nothing, and its position
    // never moves.
    virtual bool HasSound() { return true; }
    virtual void ApplyVolume() {}
};
// The state word of a music player that fades out.
inline constexpr int32_t BGM_FADING_OUT = 2;

// Object tables the commands fill (null = empty).
inline constexpr int32_t PICTURE_SLOT_COUNT = 160;
extern ScreenObject* PictureSlots[PICTURE_SLOT_COUNT];
extern SoundObjectBase* SoundSlots[SOUND_SLOT_COUNT];
extern StandPictureBase* StandSlots[STAND_SLOT_COUNT];
// The save bar works only while this is non-zero (commands 10, 11).
extern int32_t SaveBarEnabled;

// The message display's objects (null while none exists): the message
// window, the text of the current line, the face icon, the speaker's name
// text and the name plate.
extern ScreenObject* MessageWindowObj;
extern ScreenObject* MessageTextObj;
extern ScreenObject* FaceIconObj;
extern ScreenObject* NameTextObj;
extern ScreenObject* NameWindowObj;
// The hint shown for the hovered button, the current confirm box (command
// 20) and the music the helpers act on (with its title caption).
extern ScreenObject* CurrentHint;
extern ScreenObject* CurrentConfirmBox;
extern BgmPlayerBase* CurrentBgm;
extern ScreenObject* CurrentBgmTitle;
// The battle bridge's gauges.
inline constexpr int32_t WAZA_GAUGE_COUNT = 64;
extern ScreenObject* WazaGauges[WAZA_GAUGE_COUNT];
extern ScreenObject* CurrentExpGauge;

// The mouse as the last adventure update sampled it: client coordinates,
// buttons (0x1 left held, 0x2 right held, 0x10 middle held, 0x4 left pressed
// this frame, 0x8 right pressed, 0x40 middle pressed), whether it moved
// this frame and the last.
struct AdvMouseBlock {
    int32_t x, y;
    uint32_t buttons;
    uint8_t moved;
    uint8_t movedLast;
};
extern AdvMouseBlock AdvMouse;
enum : uint32_t {
    ADVMOUSE_LEFT_HELD = 0x1,
    ADVMOUSE_RIGHT_HELD = 0x2,
    ADVMOUSE_LEFT_PRESSED = 0x4,
    ADVMOUSE_RIGHT_PRESSED = 0x8,
    ADVMOUSE_MIDDLE_HELD = 0x10,
    ADVMOUSE_MIDDLE_PRESSED = 0x40,
};
// A UI element used this frame's click or key.
extern int32_t InputConsumed;

// The system and configuration buttons by id: where each acts and what it
// changes. Kinds: 0 scroll bar, 1 quick bar, 2 scroll or fix button, 3 menu
// button, 4 auto-mode bar, 5 auto-speed slider, 6 gallery return, 7 save
// slot, 8 radio or key-assignment item, 9 check item, 11 volume slider, 12
// confirmation button, 13 gallery tab.
inline constexpr int32_t UI_BUTTON_COUNT = 66;
struct UiButtonDef {
    int32_t x, y;   // in the config panel (configuration items)
    int32_t frame;  // cell of the button picture; a slider's track length
    int32_t kind;
    uint32_t waitMask;   // acts only while ScriptWaitState has one of these
    uint32_t stateMask;  // and SystemState one of these
    char help[128];      // hint text ("@n" breaks a line); empty: none
    void* variable;      // the setting: int32_t, or uint16_t for key items
    int32_t value;       // what a radio item stores
};
extern const UiButtonDef UiButtons[UI_BUTTON_COUNT];
// The object of each button id, filled and cleared by its owner.
extern ScreenObject* UiSlots[UI_BUTTON_COUNT];
// 1 when a button's masks admit the current states.
bool Adv_ButtonAdmits(int32_t id);
// The battle's script waits on its actors (the system buttons stand back).
bool Adv_BattleWaitPending();

// The names of the DirectInput key codes the key assignment accepts (empty
// for every other code).
inline constexpr int32_t KEY_NAME_SIZE = 20;
extern const char (&KeyNames)[256][KEY_NAME_SIZE];
// The name of a key-map code: empty for a code without a name, also for
// codes of 256 and above (which a key map in memory may hold).
const char* Adv_KeyName(uint32_t code);

// The shell's display switch, filled by the shell at start-up: the game's
// size and depth in full screen (1) or in a window (0); 1 done, 0 failed.
// Null (no shell): every switch is refused.
extern int (*Adv_SwitchDisplay)(uint32_t fullScreen);

// The system animations and sounds loaded at start-up.
inline constexpr int32_t SYSTEM_ANI_COUNT = 15;
inline constexpr int32_t SYSTEM_SE_COUNT = 7;
extern AniFile* SystemAnis[SYSTEM_ANI_COUNT];
extern SoundBuffer* SystemSounds[SYSTEM_SE_COUNT];
extern SoundBuffer* SystemVoice;
extern AniCache* AnimCache;
extern SoundCache* SndCache;
extern AdvScriptVM* AdvScript;

// Actions of one frame (AdventureGame::frameActions).
enum : uint32_t {
    ACTION_HIDE_WINDOW = 0x1,
    ACTION_AUTO = 0x2,
    ACTION_SKIP = 0x4,
};

class AdventureGame {
public:
    AdventureGame() = default;
    virtual ~AdventureGame() = default;
    AdventureGame(const AdventureGame&) = delete;
    AdventureGame& operator=(const AdventureGame&) = delete;

    // Start-up and end (the steps above); Init 1 ok, 0 when a step failed.
    int Init();
    void Release();
    // The saved state cleared with its defaults, and the screen effects.
    void ResetGameState();
    // The screen effects (shake, wave, zoom, brightness) at rest at the
    // values of Save, with no move under way.
    void ApplySavedEffects();
    // ResetGameState for a new game that the running script plays on (the
    // title's Start): the script's name, table index, label and command
    // count stay, so that a save made afterwards names the script and its
    // replay passes the commands that ran since the label.
    void ResetGameStateKeepingScript();
    // The caches and the object manager (its compose hooks and the watched
    // pointers set); 1.
    int CreateManagers();
    // The frame-skip setting (0 automatic, 1 none, 2 one skip) as the pair
    // the pacing reads.
    void ApplyFrameSkip(int32_t setting);

    // The per-frame step and its parts.
    void Update();
    void HandleInput();
    void SetHover(int32_t id);
    void ClearHover();
    // The button id (UiSlots index) of the hovered object; -1 for none.
    int32_t HoveredId() const;
    // What the config menu and the slot list share around their own items:
    // the scroll bar in UiSlots[0] over box (left, top, right, bottom) at
    // position with page and range, and the caption label of kind; closed
    // again with the system bar, the hover and the drags.
    void OpenPanelFrame(const int32_t box[4], int32_t position, int32_t page, int32_t range,
                        int32_t kind);
    void ClosePanelFrame();
    // The keyboard focus by the cursor keys (Adv_MoveFocus, adv/focus.h).
    void MoveFocusVertical(bool down);
    void MoveFocusHorizontal(bool right);
    bool WheelUp();
    bool WheelDown();
    // The backlog opened from play, as the wheel turned away from the player
    // and the up key open it: with nothing hovered, in normal play or auto
    // mode, while button 3's wait mask admits the script's wait and the
    // backlog holds a line; the state is remembered for its closing.
    void OpenBacklogFromPlay();
    void UpdateSystemState();
    // The command of a system button for a left click or A on it (a
    // command whose bar or menu is not built writes "not built yet: system
    // command N" and plays the fail sound).
    void OnSystemCommand(int32_t id);
    // The second command of a system button, for a right click or B on it
    // (adv/focus.cpp): a save slot of the save bar in play loads (a used
    // slot asks for confirmation, an empty one is refused); B on a button
    // of the save bar lets the bar go (the hover cleared, the bar let go).
    void OnSlotButton(int32_t id);

    // The config menu (adv/sysmenus.cpp): OpenConfigMenu makes its items, the
    // scroll bar (configScroll brought into 0 .. panel height - 400 first)
    // and the caption, and with the pointer at rest focuses the remembered
    // item; the caller sets the state. CloseConfigMenu takes them away with
    // the system bar and saves the settings.
    void OpenConfigMenu();
    void CloseConfigMenu();
    // Leaving the config menu by the player (a right click, B or the close
    // button): closed, the message group shown, then the title again when it
    // stands behind the menus (not behind a scene replay), else the message
    // group's return.
    void LeaveConfigMenu(int32_t sound);
    // A config item's setting takes a value: stored, traced "config ID VALUE"
    // and applied (volumes to the playing sounds, the key map to the input).
    void StoreConfigValue(int32_t id, int32_t value);

    // The slot list (adv/slotlist.cpp). OpenSlotList opens the ten rows for
    // saving (0) or loading (1) with the scroll bar and the caption (with the
    // pointer at rest the remembered row focused) and pauses a battle that
    // is on screen; the caller sets the state. CloseSlotList takes them away
    // with the system bar. ScrollSlotList redraws the rows after slotListTop
    // moved by delta; ScrollSlotListTo moves it (0 to 99) with the scroll
    // bar and the rows, false when it stood there already.
    void OpenSlotList(int32_t forLoad);
    void CloseSlotList();
    void ScrollSlotList(int32_t delta);
    bool ScrollSlotListTo(int32_t top);
    // Leaving the slot list by the player (a right click, B or the close
    // button): closed, the message group shown, then the script goes on when
    // it opened the list, or the title or the game-over screen shows itself
    // again, else the message group's return.
    void LeaveSlotList(int32_t sound);
    // The confirmation of kind 0 save, 1 load, 2 back to the title, 3 quit
    // opened (ConfirmResult 0 until it answers); SystemState becomes state,
    // which waits until the dialog is gone.
    void OpenConfirmation(int32_t kind, uint32_t state);
    // The answers once the dialog is gone: of a save or load (from the save
    // bar or, fromList, from the slot list) and of going back to the title
    // or quitting.
    void AnswerSlotConfirmation(bool fromList);
    void AnswerLeaveConfirmation(bool quit);
    // The scene taken down over time (hundredths of a second): the message
    // group, the music and sounds, the background and standing pictures,
    // the voice, the backlog, the title and game-over screens, behind a
    // fade to black.
    void ResetScene(int32_t time);
    // The scene replay of the gallery. The scene page sets ReplayScene and
    // closes the extra mode; once it has gone after its closing fade (no
    // transition running) and while the title still lives behind it, the
    // system-state machine calls StartSceneReplay: game variable 37 becomes
    // ReplayScene + 1 (non-zero while a replay runs; the scenario reads the
    // scene from it), normal play, and the current script (the title's)
    // runs from label 2, where the scenario plays the scene. Meanwhile the
    // title stays alive in its waiting state, its background filling the
    // screen black under the scene; because it lives, saving and loading are
    // refused, and it does not show itself when a menu closes. A script
    // without label 2 is refused with a debug line, and the title comes back.
    // EndSceneReplay (a left click inside the window or A on a line that
    // counts as read, step 11 of Update): label 3 of the current script,
    // every script picture closed, ResetScene(50) (which kills the title and
    // clears ReplayScene), the battle released, the background removed and
    // the transition wait; the scenario's label 3 clears game variable 37
    // and goes back to the title. Trace: "replay start N", "replay end".
    void StartSceneReplay();
    void EndSceneReplay();
    // The last step of a load: the saved script reopened at its saved label
    // with the replay up to the saved command, normal play, the staged
    // battle run again when the save was taken at its start, and the
    // notice. A file that failed (loadFailed) or a script that does not
    // open sends the game back to the title.
    void RestartLoadedScript();
    int32_t loadFailed = 0;
    // The slot of the running save or load, and whether the slot list or
    // the save bar's confirmation is for loading (1) or saving (0).
    int32_t slotChosen = 0;
    int32_t loadMode = 0;
    // The confirmation dialog while it is up (null once it is gone), and the
    // menu state it was opened from (the slot list or the config menu).
    ScreenObject* confirmDialog = nullptr;
    uint32_t confirmFrom = 0;

    // Scripts.
    int32_t LoadScript(const char* name, int32_t label);  // 0
    int32_t JumpLabel(int32_t label);                     // 0
    void UpdateScript();
    // A host command of the script: args points at the machine's 64
    // arguments (those beyond argc hold what earlier commands left there).
    // The result is pushed on the script's value stack.
    int32_t ExecCommand(int32_t command, const ScriptValue* args, int32_t argc);

    // The background picture.
    void SetBackground(int32_t visual, int32_t p1, int32_t p2, int32_t p3, int32_t p4);

    // Transition launchers (time in hundredths of a second).
    void FadeFromBlack(int32_t time, int32_t zoom, int32_t x, int32_t y, int32_t skippable);
    void FadeFromWhite(int32_t time, int32_t zoom, int32_t x, int32_t y, int32_t skippable);
    void FadeToBlack(int32_t time, int32_t zoom, int32_t x, int32_t y, int32_t skippable);
    void FadeToWhite(int32_t time, int32_t zoom, int32_t x, int32_t y, int32_t skippable);
    void MosaicFromBlack(int32_t time, int32_t skippable);
    void MosaicToBlack(int32_t time, int32_t skippable);
    void MosaicFromWhite(int32_t time, int32_t skippable);
    void MosaicToWhite(int32_t time, int32_t skippable);
    void FadeBrightness(int32_t time, int32_t level, int32_t skippable);
    void SlideFromBlack(int32_t time, int32_t direction, int32_t skippable);
    void SlideFromWhite(int32_t time, int32_t direction, int32_t skippable);
    void SlideToBlack(int32_t time, int32_t direction, int32_t skippable);
    void SlideToWhite(int32_t time, int32_t direction, int32_t skippable);
    void PushScreen(int32_t time, int32_t direction, int32_t skippable);
    void BoxFadeIn(int32_t time, int32_t skippable);
    void BoxFadeOut(int32_t time, int32_t skippable);
    void FilterFromBlack(int32_t time, int32_t rule, int32_t skippable);
    void FilterFromWhite(int32_t time, int32_t rule, int32_t skippable);
    void FilterToBlack(int32_t time, int32_t rule, int32_t skippable);
    void FilterToWhite(int32_t time, int32_t rule, int32_t skippable);
    void FilterCrossFade(int32_t time, int32_t rule, int32_t skippable);
    void ZoomCrossFade(int32_t time, int32_t zoom, int32_t x, int32_t y, int32_t skippable);
    void KillTransition();
    void FinishStandFades();

    // The backlog and the mouse cursor (adv/backlog.cpp, adv/cursor.cpp).
    // Adds a message line to the backlog (Adv_AddBacklog).
    void AddBacklog(uint32_t speaker, int32_t face, const char* text);
    // Hides the message group and the notice and opens the backlog window
    // (the caller sets the system state).
    void OpenBacklog();

    // The message display (adv/message.h): a line of the script (kind 1,
    // TEXT_MESSAGE) or one restored by a load (kind 2), its per-frame reveal
    // with the rule lines, auto mode and advance, the window, and the hint
    // and notice that replace one another. Speakers outside 0 to 19 take the
    // colour of speaker 0; a face outside the StandInfo table counts as none.
    void ShowMessage(uint32_t speaker, int32_t face, const char* name, const char* text,
                     int32_t kind);
    void UpdateMessage();
    void ClearMessage();
    void OpenMessageWindow(int32_t kind);
    void ShowHint(int32_t x, int32_t y, const char* text);
    void ShowHintWindow(int32_t x, int32_t y, int32_t slot);
    void ShowHoverHint();
    void ShowNotice(const char* text, int32_t refusal);
    // Rule lines made for the current message (RuleLines holds the first 8).
    int32_t ruleLineCount = 0;

    // Fields (Init and ResetGameState set them as their comments say).
    ScreenObject* cursor = nullptr;   // the mouse cursor
    ScreenObject* hovered = nullptr;  // the button object under the pointer
    int32_t autoCounter = 0;
    int32_t waitFrames = 0, waitMode = 0, waitStand = 0;
    // Screen shake: amplitude, frames (0 endless), frames left, mode bits
    // (0x1 random, 0x2 vertical, else horizontal; 0x8 the scene, 0x10 the
    // message layers), phase in degrees.
    int32_t shakePower = 0, shakeFrames = 0, shakeLeft = 0;
    uint32_t shakeMode = 0;
    int32_t shakePhase = 0;
    // The whole-screen effects move linearly from their start to their
    // target over their frame count; the current values are in effect.
    int32_t waveAmpFrom = 0, waveAmpTo = 0, waveSpeed = 0, waveFrames = 0, waveTick = 0;
    int32_t zoomFrom = 256, zoomXFrom = 320, zoomXTo = 320, zoomYFrom = 240, zoomYTo = 240;
    int32_t zoomFrames = 0, zoomTick = 0;
    int32_t brightFrom = 100, brightFrames = 0, brightTick = 0;
    // The background picture's offset (commands 27, 61).
    int32_t bgX = 0, bgXFrom = 0, bgXTo = 0, bgY = 0, bgYFrom = 0, bgYTo = 0;
    int32_t bgFrames = 0, bgTick = 0;
    uint32_t rememberedState = 1;
    // Input of the frame: its action bits, frames Ctrl and Shift have been
    // held, the wheel step (positive away from the player), the pointer in
    // use and the idle frames that hide it in auto mode.
    uint32_t frameActions = 0;
    int32_t ctrlHeld = 0, shiftHeld = 0;
    int32_t wheelStep = 0;
    int32_t cursorVisible = 1, idleFrames = 0;
    // Dragging a scroll bar, moving a slider (1 by mouse, 2 by keys) and the
    // key capture of the key assignment (1 waiting for A, B and C to be
    // released, 2 capturing, 3 waiting again) for the button captureId.
    int32_t dragOriginPos = 0, dragOriginY = 0, draggingScrollBar = 0;
    int32_t sliderDrag = 0, sliderId = 0;
    int32_t captureState = 0, captureId = 0;
    // The quit message has been posted (state 0x2000000).
    int32_t quitPosted = 0;
    // The caption of the open system screen (the config menu's).
    ScreenObject* caption = nullptr;
    // The whole-screen effect the compose applies (wave amplitude and phase,
    // zoom, brightness).
    ScreenEffect effect;
};

// Scrolls the config menu so that item id (33 to 62) stands 188 pixels
// below the view's top: the scroll bar's position becomes the item's panel y
// - 188 (clamped), configScroll follows and the menu applies it.
void Adv_ScrollConfigTo(int32_t id);

// The one adventure object; null before Adv_Create and after Adv_Destroy.
extern AdventureGame* AdvGame;

// Creates the object and runs Init; 1 when Init succeeded (then the frame
// functions' update hook and the scene's hooks are set).
int Adv_Create();
// Release, delete, then Cfg_Save.
void Adv_Destroy();
void Adv_Update();
// Adv_DrawScreen.
void Adv_Draw();
// DrawAll, then RedrawFlags = 0.
void Adv_DrawScreen();
// The engine's scene hooks: the scene layers alone (DrawScene(0), the
// screen capture's grab), the battle-effect layer onto a surface, and
// whether a movie scene plays.
void Adv_DrawSceneLayers();
void Adv_DrawEffectLayer(Surface* surface, int32_t x, int32_t y);
int Adv_MoviePlaying();
// 1 once the engine has created its screen image; shutdown runs only then.
int Adv_HasScreenImage();

// Start-up steps: the 15 system animations (a debug line naming one that
// does not load, and 0) and the 7 system sounds (the box naming one that
// does not load, and 0) with the system voice buffer; 1 when all loaded.
int Adv_LoadSystemAnis();
int Adv_InitSystemSounds();
// The names of the system animations and sounds in their order.
extern const char* const SystemAniNames[SYSTEM_ANI_COUNT];
extern const char* const SystemSoundNames[SYSTEM_SE_COUNT];

// Helpers (the adventure's small free functions).
// "%d/%02d/%02d %02d:%02d:%02d" into buffer (20 bytes: a wider text is cut).
void Adv_FormatSaveTime(char* buffer, int32_t year, int32_t month, int32_t day, int32_t hour,
                        int32_t minute, int32_t second);
// True when the current line was read before (a script without a
// ScriptInfo record, or a label without read marks, counts as read).
bool Adv_IsTextRead();
void Adv_ShowLoadingScreen();
void Adv_PlaySystemSe(int32_t n);
void Adv_PlaySystemVoice(int32_t n);
// The window has the focus and the adventure's mouse lies in 640 x 480.
bool Adv_IsMouseInWindow();
void Adv_RemoveBackground();
void Adv_HideNameText();
void Adv_HideNameWindow();
// The current music: start (a track of BGMInfo 0..40, else nothing but a
// debug line), fade, stop; nothing without a current player.
void Bgm_Play(int32_t track, int32_t volume, int32_t fromLoop);
void Bgm_PlayFade(int32_t track, int32_t fadeTime, int32_t volume, int32_t startVolume,
                  int32_t fromLoop);
void Bgm_FadeOut(int32_t time);
void Bgm_FadeTo(int32_t time, int32_t volume);
void Bgm_Stop();
// Music pause and resume on window deactivation and activation.
void Bgm_Pause();
void Bgm_Resume();
// The battle bridge (slots outside 0..63 are ignored).
void Adv_CreateWazaGauge(int32_t slot, int32_t kind, int32_t x, int32_t y, const int32_t* red,
                         const int32_t* blue, const int32_t* length);
void Adv_MoveWazaGauge(int32_t slot, int32_t x, int32_t y);
void Adv_KillWazaGauge(int32_t slot);
ScreenObject* Adv_CreateExpGauge(int32_t x, int32_t y);
void Adv_KillExpGauge();

// Scenario durations (hundredths of a second) in frames: value x 3 / 5.
inline int32_t Adv_TimeToFrames(int32_t time) {
    return static_cast<int32_t>(static_cast<int64_t>(time) * 3 / 5);
}
