// The vertical scroll bar of the battle-mode list menus (the shop and the
// stage select): an up arrow at `top`, a down arrow at `bottom`, the track
// between them and a thumb that shows which part of the list is visible.
// It owns eight tasks from "Bmp\BatParts\ScrollBar_NOG.spr": track, track
// highlight, thumb, thumb highlight, up arrow, its highlight, down arrow,
// its highlight (MenuScrollPiece). A click on an arrow scrolls by half a
// page; the left button held over the track or the thumb drags the thumb.
//
// The owning menu calls Update every frame it takes input, reads
// `position` back and scrolls its list when it differs from its own first
// entry; when it scrolls by keys it pushes its first entry with
// SetPosition.
//
// A total of 0 or one below the page shows everything: position 0 and a
// thumb as long as the track. A track shorter than one pixel shows the box
// "スクロールバーの幅が短すぎ" and the bar stays empty: no file, no task
// (Update and Release then find nothing).
#pragma once

#include <cstdint>

#include "engine/task.h"

inline constexpr const char* SCROLLBAR_SPRITE_FILE = "Bmp\\BatParts\\ScrollBar_NOG.spr";
inline constexpr int32_t SCROLLBAR_WIDTH = 24;
inline constexpr int32_t SCROLLBAR_MIN_THUMB = 4;

enum MenuScrollPiece : int32_t {
    SCROLL_TRACK,
    SCROLL_TRACK_HI,
    SCROLL_THUMB,
    SCROLL_THUMB_HI,
    SCROLL_UP,
    SCROLL_UP_HI,
    SCROLL_DOWN,
    SCROLL_DOWN_HI,
    SCROLL_PIECES,
};

class MenuScrollBar {
public:
    // The bar's numbers without any task: track length bottom - top - 48,
    // track top top + 24, the thumb's length and place for the position.
    // 1, or 0 when the track is shorter than one pixel.
    int Layout(int32_t x, int32_t top, int32_t bottom, int32_t total, int32_t page,
               int32_t position);
    // Layout, then the sprite file and the eight tasks (fading in).
    void Create(int32_t x, int32_t top, int32_t bottom, int32_t total, int32_t page,
                int32_t position);
    // Frees the sprite file (its pictures baked first) and deletes the tasks.
    void Release();
    // Once per frame while the menu takes input: highlights follow the
    // pointer, arrow clicks scroll by half a page, the drag follows it.
    void Update();
    // The position clamped to 0..total - page; the thumb moves to it.
    void SetPosition(int32_t position);
    // The thumb's top moved to y (kept on the track) and the position taken
    // from where it stands.
    void DragTo(int32_t y);
    void Highlight(int32_t piece);
    void Unhighlight(int32_t piece);

    // The largest position: total - page, 0 when the list fits.
    int32_t MaxPosition() const;
    // Where the thumb stands for the current position.
    int32_t ThumbYFor(int32_t position) const;
    Task* Piece(int32_t piece) const;

    int32_t sprFile = -1;
    int32_t position = 0;
    int32_t total = 0;
    int32_t page = 0;
    int32_t trackLength = 0;
    int32_t thumbLength = 0;
    int32_t trackTop = 0;
    int32_t dragging = 0;
    int32_t x = 0;
    int32_t thumbY = 0;  // the thumb's top
    TaskRef pieces[SCROLL_PIECES];
};
