// The helpers every window of the authoring tool uses: integer and text
// boxes, the file browse, list views (set-up, refresh keeping selection and
// scroll, selection, colours), the record cursors, and the guard against
// structural edits while a fight runs. They stand on the dialog layer
// (platform/host/host_dialog.h); nothing here knows a toolkit.
//
// Main thread only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "platform/host/host_dialog.h"

// ---------------------------------------------------------------------------
// List colours (0x00BBGGRR).
inline constexpr uint32_t LV_TEXT_COLOUR = 0x400000;
inline constexpr uint32_t LV_BK_COLOUR = 0xFFF6F6;
inline constexpr uint32_t LV_GREY_TEXT = 0x808080;
inline constexpr uint32_t LV_GREY_BK = 0xECE0E0;

// The list styles: grid lines and full-row select (33), the same with check
// boxes (37).
inline constexpr int32_t LV_STYLE_GRID = 33;
inline constexpr int32_t LV_STYLE_CHECKS = 37;

// ---------------------------------------------------------------------------
// A cursor over one record array of the database: the selected row (it may
// equal the count: the extra row that creates a record), the array's count
// and array pointer (so that insert and delete can reallocate it), and the
// current record (the element at the row, or null).
template <typename T>
struct ListCursor {
    int32_t row = -1;
    int32_t* count = nullptr;
    T** array = nullptr;
    T* current = nullptr;

    int32_t Count() const { return count ? *count : 0; }
    bool IsRecord(int32_t r) const { return r >= 0 && r < Count() && array && *array; }
    void Point(int32_t* c, T** a) {
        count = c;
        array = a;
        Set(row);
    }
    // Moves to row r and takes its record (null for the extra row or none).
    void Set(int32_t r) {
        row = r;
        current = IsRecord(r) ? *array + r : nullptr;
    }
};

// ---------------------------------------------------------------------------
// Dialog helpers.

void Dlg_MoveTo(HostDlg* dlg, int32_t x, int32_t y);

// The integer rule of the edit boxes, as a pure function: leading and
// trailing blanks are skipped; an optional '-' (signed only) and decimal
// digits make the number; anything else, or a number beyond 32 bits, is no
// number and gives min. The value is clamped to min..max (max when min >
// max), then to typeMin..typeMax (the destination field's range).
int64_t Dlg_ParseInt(const char* text, int sign, int64_t min, int64_t max, int64_t typeMin,
                     int64_t typeMax);
// Reads control id as an integer into *dest by the rule above, the field's
// own type giving the last clamp (300 stores 255 in a uint8_t). Returns the
// stored value.
template <typename T>
T Dlg_GetInt(HostDlg* dlg, int32_t id, int sign, int64_t min, int64_t max, T* dest);
// Shows value in control id (no notification).
void Dlg_SetInt(HostDlg* dlg, int32_t id, int64_t value);
// Shows a fixed text field (up to its terminator or size bytes).
void Dlg_SetField(HostDlg* dlg, int32_t id, const char* field, size_t size);
// Writes control id's text into a fixed field of size bytes: cut at a
// character boundary to size - 1 bytes, the terminator after it, the bytes
// beyond left as they were. A text that code page 932 cannot hold leaves
// the field unchanged (0); 1 written.
int Dlg_GetField(HostDlg* dlg, int32_t id, char* field, size_t size);

// The browse convention: a chooser over owner opening on the base folder
// plus field (or plus defaultPattern, e.g. "Dat\\*.wa2", for an empty
// field), filtered by description/pattern and "All Files(*.*)". A file
// under the base folder (both resolved) is stored relative to it, in code
// page 932 with backslashes (without its extension when cutExtension);
// anything else (outside, too long, not representable, cancelled) leaves
// the field unchanged. 1 when the field changed.
int Dlg_Browse(HostDlg* owner, char* field, size_t size, const char* description,
               const char* pattern, const char* defaultPattern, bool cutExtension);

// "<<" beside a value field: a value below 256 (negative ones too) is taken
// as whole pixels and becomes 1/256 pixel (x 256), saturated to the field's
// type; a larger value stays. Returns the field's value.
template <typename T>
T Dlg_ToFixed(T* field) {
    int64_t v = *field;
    if (v < 256) {
        v *= 256;
        v = std::max<int64_t>(v, std::numeric_limits<T>::min());
        v = std::min<int64_t>(v, std::numeric_limits<T>::max());
        *field = static_cast<T>(v);
    }
    return *field;
}
// The read-only box beside such a field: value >> 8 (arithmetic).
void Dlg_SetFixedView(HostDlg* dlg, int32_t id, int64_t value);

// ---------------------------------------------------------------------------
// List views.

void Lv_Setup(HostDlg* dlg, int32_t id, int32_t style);
// align 0 left, 1 right, 2 centre.
void Lv_InsertColumn(HostDlg* dlg, int32_t id, int32_t align, int32_t width, const char* title);
// The selected row, -1 when none or the list is empty.
int32_t Lv_GetSel(HostDlg* dlg, int32_t id);
// For row >= 0: selected and focused.
void Lv_Select(HostDlg* dlg, int32_t id, int32_t row);
// For row >= 0: shows row min(row + page / 2 - 1, count - 1).
void Lv_ScrollTo(HostDlg* dlg, int32_t id, int32_t row, int32_t count);
// Rebuilds the list with count rows: fill(row) sets each row's cells and
// colours (Lv_SetCell, Lv_SetRowColours; rows it leaves have the normal
// colours); the former bottom row (at most count - 1) stays visible and the
// former selection stays selected (row 0 when there was none).
void Lv_Refresh(HostDlg* dlg, int32_t id, int32_t count, const std::function<void(int32_t)>& fill);
void Lv_SetCell(HostDlg* dlg, int32_t id, int32_t row, int32_t column, const char* text);
void Lv_SetRowColours(HostDlg* dlg, int32_t id, int32_t row, uint32_t text, uint32_t background);
void Tab_InsertItem(HostDlg* dlg, int32_t id, int32_t index, const char* text);

// ---------------------------------------------------------------------------
// Structural edits (insert, delete, copy) change arrays that a running
// fight points into. While the game is not in the adventure, or battle
// tasks exist, they are refused: 0 with a debug line and the event
// "refused WHAT"; 1 allowed.
int Tool_EditAllowed(const char* what);

// ---------------------------------------------------------------------------

template <typename T>
T Dlg_GetInt(HostDlg* dlg, int32_t id, int sign, int64_t min, int64_t max, T* dest) {
    std::string text;
    HostDlg_GetText(dlg, id, &text);
    const int64_t v = Dlg_ParseInt(text.c_str(), sign, min, max,
                                   static_cast<int64_t>(std::numeric_limits<T>::min()),
                                   static_cast<int64_t>(std::numeric_limits<T>::max()));
    *dest = static_cast<T>(v);
    return *dest;
}
