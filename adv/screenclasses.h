// The screen classes of the adventure screens (screens/) as the adventure
// engine sees them.
//
// The adventure engine creates title, game-over, selection, picture and
// transition screens from its commands and launchers, but those classes sit
// in the layer above it. Each such class registers a maker for its id when
// the program starts (a ScreenClassRegistrar in its own source file); the
// engine asks Screen_New for an object by id. An id nobody registered gives
// null, and the caller traces "not built yet: NAME" and goes on without it.
//
// The few operations the engine calls on those classes are the small
// interfaces below, which the classes implement.
#pragma once

#include <cstdint>

#include "adv/screenobject.h"

enum ScreenClassId : int32_t {
    // Commands 0 to 21.
    SCREEN_TITLE,
    SCREEN_GAME_OVER,
    SCREEN_MOVIE,
    SCREEN_SELECT_MAP,
    SCREEN_CHOICE_LIST,
    SCREEN_SELECT_CHARACTER,
    SCREEN_CHAPTER_TITLE,
    SCREEN_EYE_CATCH,
    SCREEN_TRIAL_RESULT,
    SCREEN_EXIT_PICTURE,
    // The picture kinds 0 to 14 of command 22, in that order.
    SCREEN_STAFF_ANI_KEEPER,
    SCREEN_STAFF_ROLL_PAGE,
    SCREEN_STAFF_ROLL_LINE,
    SCREEN_STAFF_PICTURE_A,
    SCREEN_STAFF_PICTURE_B,
    SCREEN_STAFF_PICTURE_C,
    SCREEN_CINEMA_BARS,
    SCREEN_STAFF_EFFECT,
    SCREEN_ENDING1_SCENE,
    SCREEN_ENDING1_PARTICLE,
    SCREEN_ENDING2_SCENE,
    SCREEN_ENDING3_SCENE,
    SCREEN_ENDING1_EMITTER,
    SCREEN_CLIMAX_PICTURE,
    SCREEN_VISUAL_CLIMAX,
    // The background and the transitions.
    SCREEN_BACKGROUND,
    SCREEN_FADE_TRANSITION,
    SCREEN_SLIDE_TRANSITION,
    SCREEN_PUSH_TRANSITION,
    SCREEN_ZOOM_FADE,
    SCREEN_FILTER_TRANSITION,
    SCREEN_FILTER_CROSS_FADE,
    SCREEN_BOX_FADE,
    // The singletons the adventure keeps for the whole run.
    SCREEN_SAVE_BAR,
    SCREEN_SYSTEM_BAR,
    SCREEN_CONFIG_MENU,
    SCREEN_SPEED_LINES,
    SCREEN_FOCUS_LINES,
    // The battle bridge's gauges.
    SCREEN_WAZA_GAUGE,
    SCREEN_EXP_GAUGE,
    // The name plate of the message display, the save slot's hint window and
    // the confirmation step of the system menus.
    SCREEN_NAME_WINDOW,
    SCREEN_HINT_WINDOW,
    SCREEN_CONFIRM_DIALOG,
    // The caption of the system screens and the scroll bar of the lists
    // (the backlog's among them).
    SCREEN_CAPTION_LABEL,
    SCREEN_SCROLL_BAR,
    // The gallery that the title opens (ObjectParams word 1 the page's
    // system state).
    SCREEN_EXTRA_MODE,
    // The ten rows of the save slot list (ObjectParams word 1 the row, 0 to
    // 9), made at start-up and kept.
    SCREEN_SAVE_SLOT_BUTTON,
    SCREEN_CLASS_COUNT,
};

using ScreenMaker = ScreenObject* (*)();

// The class name of an id ("BackgroundImage"), for trace lines.
const char* Screen_ClassName(int32_t id);
// Registers (or, with null, removes) the maker of an id; returns the one it
// replaces. Out of range: nothing, null.
ScreenMaker Screen_Register(int32_t id, ScreenMaker maker);
// A new object of the class, or null when none is registered (then a debug
// line "not built yet: NAME").
ScreenObject* Screen_New(int32_t id);

// Registers a maker during static initialisation.
struct ScreenClassRegistrar {
    ScreenClassRegistrar(int32_t id, ScreenMaker maker) { Screen_Register(id, maker); }
};

// "not built yet: NAME" as a debug line: what a command, start-up step or
// bridge call does in place of a class that does not exist yet.
void Adv_NotBuilt(const char* name);
// The same for a step that runs every frame: the line is written the first
// time only (until Adv_ResetNotBuiltOnce, for tests).
void Adv_NotBuiltOnce(const char* name);
void Adv_ResetNotBuiltOnce();

// The background picture behind the scene (layer 2).
class BackgroundBase : public ScreenObject {
public:
    // Redraws the picture from its kept copy at level 0..200 (100 unchanged).
    virtual void SetBrightness(int32_t level) = 0;
    // Draw the picture as the effect left it (brightness 100) at the next
    // draw, then as before.
    virtual void DrawPlainNext() = 0;
    // Set by the transitions that bring a scene in; 0 at creation.
    int32_t revealed = 0;
};
// The one live background, or null.
extern BackgroundBase* CurrentBackground;

// The choice list of command 14 as the keyboard handlers move it: 1 the
// first item, 2 the last, 3 the nearest item above the remembered one, 4
// the nearest below, any other value the remembered one again. The
// selection is dropped first; 1 when an item is selected then, 0 when there
// is none in that direction (nothing selected, the remembered item stays).
class ChoiceListBase : public ScreenObject {
public:
    // Highlights an item: 0 the remembered one, 1 the first, 2 the last,
    // 3 the one before the remembered, 4 the one after; 1 when an item is
    // highlighted, 0 (none highlighted) when there is no such item.
    virtual int32_t MoveCursor(int32_t direction) = 0;
    // An item is highlighted.
    virtual bool HasSelection() const = 0;
};

// A vertical scroll bar (ObjectParams words 2 to 5 its track rectangle, 8
// the position, 9 the page, 10 the range): it shows the owner's position
// and never reads input itself. 0 <= position <= range - page and page <=
// range hold after Init and after every SetPosition.
class ScrollBarBase : public ScreenObject {
public:
    // The position clamped to 0 .. range - page.
    virtual void SetPosition(int32_t pos) = 0;
    // 0 when py lies above the thumb, 1 below it, 2 on it.
    virtual int32_t HitTestPart(int32_t px, int32_t py) = 0;
    int32_t position = 0, page = 1, range = 1;
    // The track's top and height, and the thumb's top and bottom as the
    // last update placed it (screen pixels).
    int32_t trackTop = 0, trackHeight = 0;
    int32_t thumbTop = 0, thumbBottom = 0;
};

// The config menu: a tall panel of settings that scrolls in a 616 x 400 view
// under the caption line (state 0 hidden, 1 opening, 2 open, 3 closing). It
// is made hidden at start-up and kept; its items (the buttons and sliders of
// UiButtons 33 to 62) exist while it is open or closing.
class ConfigMenuBase : public ScreenObject {
public:
    // Opens: state 1, the items made (each in its UiSlots entry), the
    // screen-mode pair drawn after the display's real mode, the menu sound.
    virtual void CreateItems() = 0;
    // Places the panel at y 24 - configScroll (taken within 0 .. ScrollMax)
    // and redraws its view.
    virtual void ApplyScroll() = 0;
    // Rebuilds the label of key row 0 to 5 (keys of A, B, C, then their pad
    // buttons) from the settings, then ApplyScroll.
    virtual void UpdateKeyLabel(int32_t row) = 0;
    // The panel picture's height (at least 400).
    virtual int32_t PanelHeight() const = 0;
    // The rows of the view, and the largest scroll of the panel in it.
    static constexpr int32_t kViewRows = 400;
    int32_t ScrollMax() const { return PanelHeight() - kViewRows; }
};
inline constexpr int32_t CONFIG_MENU_HIDDEN = 0;
inline constexpr int32_t CONFIG_MENU_OPEN = 2;

// A volume slider of the config menu (ids 60 to 62): a value 0 to its
// maximum on a horizontal track.
class ConfigSliderBase : public ScreenObject {
public:
    // The value clamped to 0 .. maximum.
    virtual void SetValue(int32_t v) = 0;
    // The value of the track step nearest to the pointer's x, clamped.
    virtual void SetValueFromX(int32_t px) = 0;
    virtual int32_t GetValue() const = 0;
};

// The extra mode (the gallery), made with ObjectParams word 1 = the page to
// show first: one of the system states SYS_GALLERY_CG, SYS_GALLERY_MUSIC,
// SYS_GALLERY_SCENE (its kind word then names the page shown). Its Close
// fades to black and sets SYS_TITLE; it kills itself when the fade ends.
class ExtraModeBase : public ScreenObject {
public:
    // Builds the page of that kind (its children, scroll bar and caption).
    virtual void OpenTab(uint32_t kind) = 0;
    // The page follows the scroll bar: when the bar's position differs from
    // the page's remembered first row, the row is stored and the children
    // show the entries from there.
    virtual void SyncPage() = 0;
};
// The extra mode while it exists (its Init sets it, its Release clears it).
extern ExtraModeBase* CurrentExtraMode;

// A row of the save slot list, kept in UiSlots[11 + row] from its Init: it
// shows slot slotListTop + row from SlotHeaders. States: 0 closed (it stands
// in the save bar), 1 waiting for its turn to slide in, 2 sliding in, 3 open,
// 4 sliding out. Close starts the slide out.
class SaveSlotButtonBase : public ScreenObject {
public:
    // Opens the row: the first row slides at once, each later one a frame
    // after the one above it (all at once with InstantMenus).
    virtual void BeginOpen() = 0;
    virtual void StartSlide() = 0;
    // Redraws the row after the list scrolled by delta rows (negative
    // towards slot 0): the texts of the row delta places on are taken when
    // that row is one of the ten; 0 (or -1 after the automatic ring moved)
    // renders them from the slot's header.
    virtual void Refresh(int32_t delta) = 0;
};
inline constexpr int32_t SLOT_ROW_CLOSED = 0;
inline constexpr int32_t SLOT_ROW_OPEN = 3;

// The map selection of command 12 as the keyboard handlers move it: 1 the
// topmost point, 2 the bottommost, 3 the leftmost, 4 the rightmost; 5 up, 6
// down, 7 left, 8 right of the selected point; any other value the
// remembered point again. The selection is dropped first; 1 when a point is
// selected then, 0 when there is none in that direction (nothing selected).
class SelectMapBase : public ScreenObject {
public:
    virtual int32_t MoveCursor(int32_t direction) = 0;
    // A point is selected.
    virtual bool HasSelection() const = 0;
};

// The effect lines that the battle scene draws over itself (layer 1). The
// battle side steers them through SetParams, which does nothing while the
// screen-effects setting is not 0. Each parameter is given as a pair: a
// negative "to" keeps the parameter as it is; otherwise it runs over frames
// engine frames to "to", from "from" when that is not negative (it jumps
// there first), else from where it is; with frames 0 every parameter takes
// its "to" value at once. A parameter of 0 (the direction of the speed
// lines aside) switches the lines off.
//
// Focus lines: the centre (x, y in battle-map pixels, taken at once), then
// 1 the spawn rate (sixteenths of a streak per frame), 2 the gap between the
// centre and a streak, 3 the half-width of a new streak, 4 its starting
// brightness, 5 the brightness it loses per frame.
class FocusLinesBase : public ScreenObject {
public:
    virtual void SetParams(int32_t frames, int32_t x, int32_t y, int32_t from1, int32_t to1,
                           int32_t from2, int32_t to2, int32_t from3, int32_t to3, int32_t from4,
                           int32_t to4, int32_t from5, int32_t to5) = 0;
};
// Speed lines: 1 the density, 2 the direction of flight (whole degrees, 0
// to the right, 90 down), 3 the speed (pixels per frame), 4 the length of a
// streak, 5 the half-width and 6 the brightness of every streak.
class SpeedLinesBase : public ScreenObject {
public:
    virtual void SetParams(int32_t frames, int32_t from1, int32_t to1, int32_t from2, int32_t to2,
                           int32_t from3, int32_t to3, int32_t from4, int32_t to4, int32_t from5,
                           int32_t to5, int32_t from6, int32_t to6) = 0;
};

// The screens the adventure waits on or tests, each set by the screen's Init
// and cleared when it goes (null while none exists).
extern ScreenObject* CurrentTitle;
extern ScreenObject* CurrentGameOver;
extern ScreenObject* CurrentSelectMap;
extern ScreenObject* CurrentChoiceList;
extern ScreenObject* CurrentSelectCharacter;
// The chapter title or eye catch while its sequence runs.
extern ScreenObject* CurrentChapterTitle;
// The scene of the scene gallery being replayed, -1 while none is: the
// extra mode clears it when it opens and sets it when a scene is chosen;
// the replay starts once the extra mode is gone (AdventureGame::
// StartSceneReplay) and ResetScene clears it again as it kills the title
// at the replay's end. Meanwhile the title waits behind the scene.
extern int32_t ReplayScene;
// The title screen stands behind the system menus and shows itself again
// when they close (not while it only waits behind a scene replay).
inline bool Adv_TitleBehindMenus() {
    return CurrentTitle && ReplayScene < 0;
}

// The answer of the last confirmation dialog (1 yes), which the system
// menus read while they wait for it.
extern int32_t ConfirmResult;

// The user-interface objects the adventure keeps for the whole run (null when
// their class is not registered).
extern ScreenObject* SaveBarObject;
extern ScreenObject* SystemBarObject;
extern ScreenObject* ConfigMenuObject;
extern ScreenObject* SpeedLinesObject;
extern ScreenObject* FocusLinesObject;
