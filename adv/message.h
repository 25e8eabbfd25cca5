// The message display: the message window and its rule lines, the
// speaker's name plate and name text, the face icon, the standing pictures,
// the hint balloon, the notice line and the confirm box.
//
// The message operations themselves (ShowMessage, UpdateMessage,
// ClearMessage, OpenMessageWindow, ShowHint, ShowHintWindow, ShowHoverHint,
// ShowNotice) are operations of AdventureGame (adv/advgame.h); the objects
// they make are the classes of adv/msgobjects.h and adv/hintobjects.h, and
// the name plate and the slot hint window of the screens (Screen_New).
//
// Every ShowMessage writes the trace line "msg SPEAKER FACE NAME|TEXT" (the
// name and the text as given, markup kept, in UTF-8).
#pragma once

#include <cstdint>

#include "adv/advgame.h"

class TextObject;

// "@h": the change of expression named by the six bytes at code (the part
// of a picture name after its first "_"): the face icon and the standing
// pictures of the speaking character change to the matching StandInfo
// record; nothing when no face icon is shown or no record matches.
void Adv_ChangeExpression(const char* code);
// One of the three standing pictures exists and is not in its steady state:
// message glyphs wait for it.
bool Adv_IsStandPictureBusy();

// The message group (window, text, name plate and text, face icon, rule
// lines, and the choice list and map selection over it) hidden while a menu
// or the backlog is over it. Showing it brings back the window, the name
// plate, the choice list and the map selection; the texts, the face icon
// and the rule lines follow through Adv_ShowMessageGroupText once the window
// has opened again.
void Adv_HideMessageGroup();
void Adv_ShowMessageGroup();
// When the message window has finished opening (or none exists): Show on
// the message text, the name text, the face icon and the rule lines, and
// true; else false (call again in a later frame).
bool Adv_ShowMessageGroupText();

// The rule lines of the current message, one per shown text line (null
// where none is).
inline constexpr int32_t RULE_LINE_SLOTS = 8;
extern ScreenObject* RuleLines[RULE_LINE_SLOTS];
// The notice line while one is up (it registers and unregisters itself).
extern ScreenObject* CurrentNotice;

// Close the message window (it fades and removes itself; the pointer stays
// until it is gone).
void Adv_CloseMessageWindow();
// Close the object and empty its slot.
void Adv_HideFaceIcon();
void Adv_HideHint();
void Adv_HideNotice();
// The name plate at (118, 305) unless one exists.
void Adv_ShowNameWindow();

// Standing pictures can be seen changing: a background exists, the scene is
// not filled and a transition has revealed it.
bool Adv_StandChangesVisible();
// A new StandPicture of StandInfo record kind in slot 0..2 (it enters the
// slot), fading in over frames; null when it cannot be made.
StandPictureBase* Adv_CreateStandPicture(int32_t slot, int32_t kind, int32_t frames);

// A text object handed to the manager: at (x, y), colour a 16-bit pixel,
// kind a TextKind, wrap width, speaker, the text copied. Null without a
// manager.
TextObject* Adv_AddText(int32_t x, int32_t y, uint32_t colour, int32_t kind, int32_t width,
                        int32_t speaker, const char* text);

// The grow-and-shrink ramp shared by the hint balloon and the slot hint
// window, on the object's state, counter (value 0 to 21) and step: state 0
// opens (counter += step, step -= 1; at 0 state 1 and *flash = 256), state 1
// lets *flash fall by 32 a frame to 0, state 2 closes (counter -= step,
// step -= 1; at 0 the object kills itself).
inline constexpr int32_t HINT_RAMP_TOTAL = 21;
void Adv_StepHintRamp(ScreenObject* obj, int32_t* flash);
