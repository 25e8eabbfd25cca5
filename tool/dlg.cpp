// The tool's dialog and list-view helpers over the dialog layer.
#include "tool/dlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/task.h"
#include "platform/host/host.h"
#include "platform/host/host_files.h"
#include "platform/io/debug.h"
#include "platform/io/gamestate.h"
#include "platform/io/path.h"
#include "platform/io/sjis.h"

namespace {

// Turns what the user types and picks into bounded values for the tool's fixed-size record fields,
// and shows those fields again. Numbers go through Dlg_ParseInt, which has no side effects; text
// and file names are measured before they are copied, so a refused input leaves its field as it
// was. The list functions read selection and scroll position back from the control and keep no
// copy here.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

// ---------------------------------------------------------------------------
// Dialog helpers.

void Dlg_MoveTo(HostDlg* dlg, int32_t x, int32_t y) {
    HostDlg_MoveTo(dlg, x, y);
}

// Parses first and bounds afterwards. With sign 1, min 0 and max 1000 for a uint8_t field, "300"
// passes the first clamp and the second makes it 255, while "-5" becomes 0. A null text gives min,
// which is still held to the type's range.
int64_t Dlg_ParseInt(const char* text, int sign, int64_t min, int64_t max, int64_t typeMin,
                     int64_t typeMax) {
    int64_t value = 0;
    bool number = false;
    if (text) {
        const char* p = text;
        while (IsBlank(*p))
            ++p;
        bool negative = false;
        if (sign && *p == '-') {
            negative = true;
            ++p;
        }
        // Beyond 32 bits (signed or unsigned as the box is) is no number.
        const int64_t limit =
            sign ? (negative ? int64_t{1} << 31 : (int64_t{1} << 31) - 1) : (int64_t{1} << 32) - 1;
        bool digits = false, overflow = false;
        while (*p >= '0' && *p <= '9') {
            digits = true;
            value = value * 10 + (*p - '0');
            // Holding value at limit keeps the next value * 10 inside 64 bits however many digits
            // follow; overflow remembers that the text is rejected.
            if (value > limit)
                overflow = true, value = limit;
            ++p;
        }
        while (IsBlank(*p))
            ++p;
        number = digits && !overflow && *p == '\0';
        if (negative)
            value = -value;
    }
    if (!number)
        value = min;
    // std::clamp requires its low bound not to exceed its high one, so reversed bounds never reach
    // it.
    value = min > max ? max : std::clamp(value, min, max);
    return std::clamp(value, typeMin, typeMax);
}

void Dlg_SetInt(HostDlg* dlg, int32_t id, int64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    HostDlg_SetText(dlg, id, text);
}

void Dlg_SetField(HostDlg* dlg, int32_t id, const char* field, size_t size) {
    const std::string text(field, strnlen(field, size));
    HostDlg_SetText(dlg, id, text.c_str());
}

int Dlg_GetField(HostDlg* dlg, int32_t id, char* field, size_t size) {
    if (!field || size == 0)
        return 0;
    std::string text;
    if (!HostDlg_GetText(dlg, id, &text))
        return 0;  // a character code page 932 lacks, or no such control
    // One byte is kept for the terminator: a field of 8 takes 7 bytes, or 6 when the seventh would
    // be the first half of a two-byte character.
    const size_t n = Sjis_FitLength(text.c_str(), size - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
    return 1;
}

int Dlg_Browse(HostDlg* owner, char* field, size_t size, const char* description,
               const char* pattern, const char* defaultPattern, bool cutExtension) {
    if (!field || size == 0)
        return 0;
    const std::string current(field, strnlen(field, size));
    const std::string start = std::string(BaseDir) + (current.empty() ? defaultPattern : current);
    const std::vector<std::string> filter = {description, pattern, "All Files(*.*)", "*.*"};
    std::string chosen;
    if (!HostDlg_FileName(owner, filter, Host_NativePath(start.c_str()), 0, &chosen))
        return 0;
    // Only a file under the base folder is stored: relative to it.
    const std::string base = Host_RealPath(Host_NativePath(BaseDir));
    const std::string file = Host_RealPath(chosen);
    // The prefix must end at a folder boundary. With base /a/game, the file /a/game2/x shares all
    // 7 characters but has '2' where the '/' belongs, and is refused.
    if (base.empty() || file.empty() || file.size() <= base.size() + 1 ||
        file.compare(0, base.size(), base) != 0 ||
        (base.back() != '/' && file[base.size()] != '/')) {
        Sys_DebugPrint("Dlg_Browse: %s is not under the base folder; kept", chosen.c_str());
        return 0;
    }
    std::string relative;
    // The separator goes with the base: /a/game/Dat/x.wa2 is cut from position 8, leaving
    // Dat/x.wa2.
    if (!Host_Utf8ToSjisStrict(file.substr(base.size() + (base.back() == '/' ? 0 : 1)),
                               &relative)) {
        Sys_DebugPrint("Dlg_Browse: %s has no Shift-JIS name; kept", chosen.c_str());
        return 0;
    }
    // '/' and '.' are never the second byte of a two-byte character.
    std::replace(relative.begin(), relative.end(), '/', '\\');
    if (cutExtension) {
        // A dot counts only after the last backslash: Dat\x.wa2 becomes Dat\x, while Dat.old\x
        // keeps its folder name whole.
        const size_t dot = relative.rfind('.');
        const size_t slash = relative.rfind('\\');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
            relative.resize(dot);
    }
    if (relative.size() > size - 1) {
        Sys_DebugPrint("Dlg_Browse: %s is too long for the field; kept", chosen.c_str());
        return 0;
    }
    std::memcpy(field, relative.data(), relative.size());
    field[relative.size()] = '\0';
    return 1;
}

// ---------------------------------------------------------------------------
// List views.

void Lv_Setup(HostDlg* dlg, int32_t id, int32_t style) {
    HostDlg_LvSetup(dlg, id, style == LV_STYLE_CHECKS ? 1 : 0);
    HostDlg_LvSetDefaultColours(dlg, id, LV_TEXT_COLOUR, LV_BK_COLOUR);
}

void Lv_InsertColumn(HostDlg* dlg, int32_t id, int32_t align, int32_t width, const char* title) {
    HostDlg_LvAddColumn(dlg, id, title, align, width);
}

int32_t Lv_GetSel(HostDlg* dlg, int32_t id) {
    if (HostDlg_LvRowCount(dlg, id) <= 0)
        return -1;
    return HostDlg_LvGetSel(dlg, id);
}

void Lv_Select(HostDlg* dlg, int32_t id, int32_t row) {
    if (row >= 0)
        HostDlg_LvSelect(dlg, id, row);
}

void Lv_ScrollTo(HostDlg* dlg, int32_t id, int32_t row, int32_t count) {
    if (row < 0)
        return;
    const int32_t page = HostDlg_LvRowsPerPage(dlg, id);
    // Aims half a page past row so that others show below it: row 20 with 10 rows per page and 100
    // rows gives 24; with 22 rows it stops at 21. An empty list gives -1 and is left alone.
    const int32_t shown = std::min(row + page / 2 - 1, count - 1);
    if (shown >= 0)
        HostDlg_LvEnsureVisible(dlg, id, shown);
}

void Lv_Refresh(HostDlg* dlg, int32_t id, int32_t count, const std::function<void(int32_t)>& fill) {
    int32_t sel = Lv_GetSel(dlg, id);
    // Read before the row count changes, since it describes the old contents. Top row 5 with 10
    // rows per page gives 14, or 11 when only 12 rows remain.
    const int32_t bottom =
        std::min(HostDlg_LvTopRow(dlg, id) + HostDlg_LvRowsPerPage(dlg, id) - 1, count - 1);
    HostDlg_LvSetRowCount(dlg, id, std::max(count, 0));
    for (int32_t row = 0; row < count; ++row)
        fill(row);
    if (bottom >= 0)
        HostDlg_LvEnsureVisible(dlg, id, bottom);
    if (sel < 0)
        sel = 0;
    // A selection past the new end moves to the last row. With count 0 this gives -1, which
    // Lv_Select ignores.
    sel = std::min(sel, count - 1);
    Lv_Select(dlg, id, sel);
}

void Lv_SetCell(HostDlg* dlg, int32_t id, int32_t row, int32_t column, const char* text) {
    HostDlg_LvSetCell(dlg, id, row, column, text);
}

void Lv_SetRowColours(HostDlg* dlg, int32_t id, int32_t row, uint32_t text, uint32_t background) {
    HostDlg_LvSetRowColours(dlg, id, row, text, background);
}

void Tab_InsertItem(HostDlg* dlg, int32_t id, int32_t index, const char* text) {
    (void)index;  // tabs are appended in order
    HostDlg_TabAdd(dlg, id, text);
}

// ---------------------------------------------------------------------------

int Tool_EditAllowed(const char* what) {
    // One task left in any of the three categories is enough to refuse, even in GM_ADVENTURE.
    int32_t battleTasks = 0;
    for (int32_t category : {TASK_MEKA, TASK_TAMA, TASK_EFFECT})
        battleTasks += TaskCounts[category];
    if (GameMode == GM_ADVENTURE && battleTasks == 0)
        return 1;
    Sys_DebugPrint("tool: %s refused while a battle runs (mode %d, %d battle tasks)", what,
                   GameMode, battleTasks);
    HostDlg_ReportEvent("refused\t" + Host_SjisToUtf8(what));
    return 0;
}

void Dlg_SetFixedView(HostDlg* dlg, int32_t id, int64_t value) {
    // The shift rounds down, not toward zero: 384 shows 1, while -384 shows -2.
    Dlg_SetInt(dlg, id, value >> 8);
}
