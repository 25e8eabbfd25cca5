// The backlog: the newest 128 message lines (Save.backlog, oldest first)
// and the window that shows them over the scene.
//
// The lines are the records at the front of Save.backlog up to the first one
// whose text is empty; every record behind them is all zero, so that the
// saved state written whole holds exactly the lines and nothing older comes
// back when it is loaded. A line with an empty text is therefore not kept
// (its speaker and face wait for an append that gives it a text).
#pragma once

#include <cstdint>

#include "adv/advgame.h"
#include "adv/screenclasses.h"

// Adds a line (the oldest goes when all 128 are used); the text is cut at a
// character boundary to 1,023 bytes. A face outside the StandInfo table is
// -1.
void Adv_AddBacklog(uint32_t speaker, int32_t face, const char* text);
// Appends text to the newest line (command 71), cut the same way.
void Adv_AppendBacklog(const char* more);
// Frees every line.
void Adv_ClearBacklog();
// The number of lines held.
int32_t Adv_BacklogCount();
// The line i (0 the oldest), or null.
const BacklogRecord* Adv_BacklogRecord(int32_t i);
// After a saved state was read into Save: its records are outside input.
// Each text ends with a zero at the last character boundary within its
// 1,023 bytes, a face outside 0 to 817 becomes -1, and the lines end at the
// first empty text (the records behind it are cleared). Used in place of
// clearing the backlog and adding the saved records again.
void Adv_RestoreBacklog();
// The nameColour entry of a record's speaker (entry 0 for a speaker outside
// the 20 entries).
uint16_t Adv_BacklogColour(uint32_t speaker);

// ---------------------------------------------------------------------------
// The backlog window (layer 6; SystemState 0x40000 while it is open): the
// lines read so far over a copy of the scene whose rows are tinted blue and
// dark blue in turn, the newest at the bottom. Each line is a BacklogEntry
// (layer 4): its text (a kind 8 text object), the speaker's face picture when
// the line has a face, and a voice mark when its text carries a voice, in a
// frame of "BackLog.ani" (animation 0 the top edge, 1 the bottom edge, 2 the
// sides, 3 the voice mark, which runs through its ticks). The
// player scrolls with the wheel or the scroll bar, selects a line with the
// keys or the pointer, and replays its voice with a click or A.
//
// The scroll position counts pixels from the top of the oldest line (range
// 480 - content top, page 480); it starts at the newest. The window keeps
// it and shows it on the scroll bar in button slot 0 (a ScrollBarBase made
// through Screen_New), where the input handlers find it.
//
// States: 0 opening (until the newest entry has faded in), 1 open, 2 closing
// (16 frames, then killed). Entries: 0 fading in (8 frames), 1 shown, 2
// fading out (8 frames, then killed).

class BacklogEntry;
class Image;

class BacklogWindow : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;  // the tinted picture and the entry list
    void Update() override;
    void Close() override;  // the voice stopped, the entries and the bar closed

    // Every entry moves down by dy.
    void ScrollBy(int32_t dy);
    // The scroll position clamped to 0 .. range - page, the entries moved by
    // the old minus the new position; false when it did not change.
    bool ScrollTo(int32_t position);
    // Selects the entry at index (0 the newest) and scrolls it to the middle
    // of the screen, with the cursor sound; nothing for an index without an
    // entry (an empty backlog).
    void SelectEntry(int32_t index);

    // Every entry and the scroll bar go with a window that is killed.
    void Kill() override;

    // image (the base word) is the tinted 616 x 480 copy of the scene.
    // The entries newest first (the manager owns them; a slot is null once
    // its entry is gone).
    BacklogEntry* entries[BACKLOG_COUNT] = {};
    int32_t entryCount = 0;
    BacklogEntry* selected = nullptr;
    int32_t selectedIndex = 0;
    int32_t contentTop = 480;  // y of the oldest entry when the window opened
    int32_t position = 0, page = 480, range = 1;
    // The scroll bar in button slot 0, and it as a ScrollBarBase (null when
    // its class shows no position).
    ScreenObject* barObject = nullptr;
    ScrollBarBase* Bar() const;

private:
    void SetBar();
    void Drop();
};

// ObjectParams words: 1 index (0 the newest), 2 x, 3 the entry's bottom
// edge, 24 the BacklogRecord (copied), 27 the window.
class BacklogEntry : public ScreenObject {
public:
    void Init(const ObjectParams* params) override;
    void Release() override;  // the face picture back to the image cache
    void Update() override;
    void Draw() override;
    void Close() override;  // the text closed, fading out
    void Kill() override;   // the text goes with it
    void PointerEnter() override { selectedFlag = 1; }
    void PointerLeave() override { selectedFlag = 0; }
    // The window has the focus and the point lies on the screen and on the
    // entry's strip.
    bool HitTestPixel(int32_t px, int32_t py) override;
    // The entry and its text, which stays centred in it.
    void SetPos(int32_t nx, int32_t ny) override;
    // The current voice stopped, the text's voice started again.
    void ReplayVoice();

    BacklogRecord record = {};
    ScreenObject* text = nullptr;  // a TextObject while it lives
    Image* face = nullptr;
    int32_t initialY = 0;  // the bottom edge it was made with
    int32_t width = 616, height = 0;
    int32_t textHeight = 0;
    int32_t highlight = 0;
    int32_t selectedFlag = 0;
    int32_t voice = 0;
};

// The open backlog window, or null.
extern BacklogWindow* CurrentBacklog;
