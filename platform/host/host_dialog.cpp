// The dialog layer's shared core: the public calls of host_dialog.h
// forwarded to the back end chosen at the first HostDlg_Start (the headless
// model or GTK), with what both share: the layouts in the host's resources,
// the text conversion at the seam (Shift-JIS outside, UTF-8 inside), the
// handles that are alive, and the counter of control calls that missed.
#include "platform/host/host_dialog.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "platform/host/host.h"
#include "platform/host/host_dialog_internal.h"

// The resource compiled from res/tool (cmake/tool_resources.cmake).
extern "C" GResource* tess_tool_get_resource(void);
extern "C" void tess_tool_register_resource(void);

using namespace host_detail;

namespace {

// Null until HostDlg_Start makes one, and each call into the layer tests it first. The object
// belongs to this file: HostDlg_Start alone deletes it, when the host has changed between headless
// and windowed.
DlgBackend* g_backend = nullptr;
bool g_backendHeadless = false;
// Grows over the whole run; neither a new back end nor a closed dialog sets it back.
int32_t g_misses = 0;
// Every dialog between its DLG_INIT and its destruction, in creation order
// (HostDlg_DestroyAll goes through it newest first), and the same as a set
// for the liveness test of a handle that may be gone.
std::vector<HostDlg*> g_order;
// Holds the same handles as g_order. Code that adds to or removes from one must do the same to the
// other, or a handle would pass Live() with no place in the destruction order.
std::unordered_set<const HostDlg*> g_live;

void Debug(const std::string& utf8) {
    Host_DebugOutput(Host_Utf8ToSjis(utf8).c_str(), false);
}

// Looks up the address alone and reads nothing through it, so a handle whose dialog has been freed
// can be tested here. Fields such as dlg->modal may be read only after this has said yes.
bool Live(const HostDlg* dlg) {
    return dlg && g_live.count(dlg) != 0;
}

// Text into the back end: plain ASCII needs no conversion (most list cells
// are numbers).
std::string ToUtf8(const char* sjis) {
    // Null becomes the empty string, so callers of the text functions may pass it.
    if (!sjis)
        return {};
    const char* p = sjis;
    // The cast matters where plain char is signed: a Shift-JIS lead byte such as 0x82 would be
    // -126, count as less than 0x80 and pass for ASCII.
    while (*p && (unsigned char)*p < 0x80)
        ++p;
    if (!*p)
        return std::string(sjis, (size_t)(p - sjis));
    return Host_SjisToUtf8(sjis);
}

// The tool's resource, registered with GIO at the first use, so that
// GtkBuilder and GtkCssProvider find "/tessaline/tool/..." too.
GResource* ToolResource() {
    // The initializer of a function static runs once, so the registration is not repeated however
    // often layouts are asked for.
    static GResource* resource = [] {
        tess_tool_register_resource();
        return tess_tool_get_resource();
    }();
    return resource;
}

}  // namespace

// ---------------------------------------------------------------------------
// What the back ends share.

std::string host_detail::DlgLayout(int32_t templateId) {
    // The longest path fits: 17 characters up to the "d", at most 11 for a 32-bit number with its
    // sign, and 3 for ".ui" make 31 and the terminator.
    char path[64];
    std::snprintf(path, sizeof path, "/tessaline/tool/d%d.ui", (int)templateId);
    GBytes* bytes =
        g_resource_lookup_data(ToolResource(), path, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    // An unknown template gives an empty string, which the caller has to take as "no layout".
    if (!bytes)
        return {};
    gsize size = 0;
    const char* data = (const char*)g_bytes_get_data(bytes, &size);
    // g_bytes_get_data may return null for empty data, and a std::string must not be built from
    // null. The text is copied here because the bytes may go with the unref below.
    std::string out(data ? data : "", data ? size : 0);
    g_bytes_unref(bytes);
    return out;
}

// Gets the template numbers back from the file names in the resource, the reverse of the path
// built in DlgLayout.
std::vector<int32_t> host_detail::DlgTemplates() {
    std::vector<int32_t> ids;
    char** names = g_resource_enumerate_children(ToolResource(), "/tessaline/tool/",
                                                 G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (!names)
        return ids;
    for (char** n = names; *n; ++n) {
        const char* s = *n;
        size_t len = std::strlen(s);
        // The shortest name that can match is like "d1.ui", five characters; the length test comes
        // first so that s + len - 3 stays inside the string.
        if (len < 5 || s[0] != 'd' || std::strcmp(s + len - 3, ".ui") != 0)
            continue;
        char* end = nullptr;
        long v = std::strtol(s + 1, &end, 10);
        // The digits must run exactly up to ".ui". "d120.ui" stops at offset 4, which is 7 - 3,
        // and gives 120; "d12x.ui" stops at 3 and is passed over, as is a name with no digits.
        if (end == s + len - 3 && end != s + 1)
            ids.push_back((int32_t)v);
    }
    g_strfreev(names);
    // Sorted as numbers, so 20 comes before 100, which the names as text would put the other way
    // round.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Counts a call that named a control the dialog does not have and writes it to the debug output. A
// null dialog is reported as template 0, a null call name as "?", and a line too long for the
// buffer is cut.
void host_detail::DlgMiss(const HostDlg* dlg, int32_t id, const char* what) {
    ++g_misses;
    char line[160];
    std::snprintf(line, sizeof line, "dialog %d: no control %d for %s",
                  dlg ? (int)dlg->templateId : 0, (int)id, what ? what : "?");
    Debug(line);
}

// May be called twice for one dialog, from DlgSend at DLG_INIT and again when HostDlg_Create or
// HostDlg_CreateChild has its handle. The second call changes nothing, which keeps g_order free of
// duplicates. Null, from a failed creation, is ignored.
void host_detail::DlgAdopt(HostDlg* dlg) {
    if (!dlg || g_live.count(dlg))
        return;
    g_live.insert(dlg);
    g_order.push_back(dlg);
}

intptr_t host_detail::DlgSend(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!dlg)
        return 0;
    // The first message a dialog receives is DLG_INIT: from then on its
    // procedure may call the layer with it.
    if (message == DLG_INIT)
        DlgAdopt(dlg);
    // Tested after the adoption, so a dialog without a procedure is registered all the same.
    if (!dlg->proc)
        return 0;
    // The procedure may destroy its own dialog, so dlg must not be read after this call.
    return dlg->proc(dlg, message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// Dialogs.

int HostDlg_Start() {
    const bool headless = Host_IsHeadless();
    // The back end follows the host's; it is changed only while no dialog
    // is open (tests start the host on one back end after another).
    if (g_backend && g_backendHeadless != headless && g_order.empty()) {
        delete g_backend;
        g_backend = nullptr;
    }
    // While a dialog is open the old back end stays even if the host's mode has changed, since the
    // open handles belong to it.
    if (!g_backend) {
        g_backend = headless ? NewModelDlgBackend() : NewGtkDlgBackend();
        g_backendHeadless = headless;
        if (!g_backend) {
            Debug("dialogs: no dialog back end for this window system");
            return 0;
        }
    }
    ToolResource();  // the layouts and the style sheet, for GtkBuilder too
    // Runs at every HostDlg_Start, also for a back end kept from an earlier call. After a failure
    // the object is kept, and the next call tries it again.
    if (!g_backend->Start()) {
        Debug("dialogs: the dialog back end could not start");
        return 0;
    }
    return 1;
}

HostDlg* HostDlg_Create(int32_t templateId, HostDlg* owner, HostDlgProc proc, intptr_t param,
                        int closeBox) {
    if (!g_backend)
        return nullptr;
    // An owner that is already gone is replaced by null: the dialog still opens, but without an
    // owner.
    HostDlg* dlg =
        g_backend->Create(templateId, Live(owner) ? owner : nullptr, proc, param, closeBox);
    DlgAdopt(dlg);
    return dlg;
}

HostDlg* HostDlg_CreateChild(int32_t templateId, HostDlg* parent, HostDlgProc proc,
                             intptr_t param) {
    // Stricter than HostDlg_Create: a page has its place inside the parent, so without a live
    // parent nothing is made.
    if (!g_backend || !Live(parent))
        return nullptr;
    HostDlg* dlg = g_backend->CreateChild(templateId, parent, proc, param);
    DlgAdopt(dlg);
    return dlg;
}

void HostDlg_ShowPage(HostDlg* page) {
    if (g_backend && Live(page) && page->parent)
        g_backend->ShowPage(page);
}

// No handle comes back to be adopted here, so a modal dialog is registered while it runs, by
// DlgSend at DLG_INIT. The -1 without a back end is the same result HostDlg_Destroy gives a modal
// it ends.
intptr_t HostDlg_RunModal(int32_t templateId, HostDlg* owner, HostDlgProc proc, intptr_t param) {
    if (!g_backend)
        return -1;
    return g_backend->RunModal(templateId, Live(owner) ? owner : nullptr, proc, param);
}

void HostDlg_EndModal(HostDlg* dlg, intptr_t result) {
    if (g_backend && Live(dlg) && dlg->modal)
        g_backend->EndModal(dlg, result);
}

// Takes down a dialog with all that hangs on it: pages, then owned dialogs, then the DLG_DESTROY
// message, then the lists, and the back end's object last. It calls itself for pages and owned
// dialogs.
void HostDlg_Destroy(HostDlg* dlg) {
    if (!g_backend || !Live(dlg) || dlg->destroying)
        return;
    // Set before anything else, because procedures run further down may call HostDlg_Destroy on
    // this dialog again; that call then returns at once.
    dlg->destroying = true;
    if (dlg->modal)
        g_backend->EndModal(dlg, -1);
    // The pages first, newest first; each takes itself out of the list.
    while (!dlg->children.empty()) {
        HostDlg* child = dlg->children.back();
        HostDlg_Destroy(child);
        // A page normally removes itself from this list in the nested call. One already being
        // destroyed returns early and stays, and without this step the loop would never end. The
        // pointer is only compared, since the page may be freed by now.
        if (!dlg->children.empty() && dlg->children.back() == child)
            dlg->children.pop_back();  // a page that was already going
    }
    // Then what it owns (windows above it, modals over it), so that no
    // dialog outlives its owner.
    for (;;) {
        // Searches from the start each round, because the nested call changes g_order and
        // invalidates its iterators. Dialogs already being destroyed are skipped: destroying them
        // again does nothing, so they would be found for ever.
        auto owned = std::find_if(g_order.rbegin(), g_order.rend(), [dlg](const HostDlg* d) {
            return d->owner == dlg && !d->destroying;
        });
        if (owned == g_order.rend())
            break;
        HostDlg_Destroy(*owned);
    }
    // Sent while the handle is still in g_live, so the procedure can still read its controls and
    // user value. Its pages and owned dialogs have been dealt with by then.
    DlgSend(dlg, DLG_DESTROY, 0, 0);
    if (HostDlg* parent = dlg->parent) {
        auto& c = parent->children;
        c.erase(std::remove(c.begin(), c.end(), dlg), c.end());
    }
    // Forgotten before the back end destroys it, so a call made with this handle from there on
    // finds it gone.
    g_live.erase(dlg);
    g_order.erase(std::remove(g_order.begin(), g_order.end(), dlg), g_order.end());
    g_backend->Destroy(dlg);
}

bool HostDlg_IsOpen(const HostDlg* dlg) {
    // Turns false as soon as destruction begins, while the other calls go by Live() and still work
    // during DLG_DESTROY.
    return Live(dlg) && !dlg->destroying;
}

int32_t HostDlg_TemplateOf(const HostDlg* dlg) {
    return Live(dlg) ? dlg->templateId : 0;
}

void HostDlg_SetUser(HostDlg* dlg, intptr_t value) {
    if (Live(dlg))
        dlg->user = value;
}

intptr_t HostDlg_User(const HostDlg* dlg) {
    return Live(dlg) ? dlg->user : 0;
}

void HostDlg_GetRect(const HostDlg* dlg, int32_t rect[4]) {
    // Cleared first, so a caller with a dead handle gets four zeros and not what was in the array
    // before.
    rect[0] = rect[1] = rect[2] = rect[3] = 0;
    if (g_backend && Live(dlg))
        g_backend->GetRect(dlg, rect);
}

void HostDlg_MoveTo(HostDlg* dlg, int32_t x, int32_t y) {
    if (g_backend && Live(dlg))
        g_backend->MoveTo(dlg, x, y);
}

void HostDlg_Activate(HostDlg* dlg) {
    if (g_backend && Live(dlg))
        g_backend->Activate(dlg);
}

std::vector<std::vector<int32_t>> HostDlg_WorkAreas() {
    if (g_backend)
        return g_backend->WorkAreas();
    // Before a back end exists the whole screen counts as one work area: 1920 by 1080 gives {0, 0,
    // 1920, 1080}.
    int32_t w = 0, h = 0;
    Host_GetScreenSize(&w, &h);
    return {{0, 0, w, h}};
}

// ---------------------------------------------------------------------------
// Controls. A call on a handle that is gone does nothing.

#define DLG_LIVE_OR(dlg, fail)          \
    do {                                \
        if (!g_backend || !Live(dlg)) { \
            return fail;                \
        }                               \
    } while (0)

int HostDlg_HasControl(const HostDlg* dlg, int32_t id) {
    DLG_LIVE_OR(dlg, 0);
    return g_backend->HasControl(dlg, id);
}

void HostDlg_SetText(HostDlg* dlg, int32_t id, const char* sjis) {
    // The empty second argument turns the macro's return into a plain one, as a void function
    // needs.
    DLG_LIVE_OR(dlg, );
    g_backend->SetText(dlg, id, ToUtf8(sjis));
}

int HostDlg_GetText(const HostDlg* dlg, int32_t id, std::string* sjis) {
    if (sjis)
        sjis->clear();
    DLG_LIVE_OR(dlg, 0);
    std::string utf8;
    if (!g_backend->GetText(dlg, id, &utf8))
        return 0;
    std::string out;
    // The conversion can fail, and then the call returns 0 with the caller's string left empty.
    // The result goes through a local, so a half-converted text does not get out.
    if (!Host_Utf8ToSjisStrict(utf8, &out))
        return 0;
    if (sjis)
        *sjis = std::move(out);
    return 1;
}

void HostDlg_SetCheck(HostDlg* dlg, int32_t id, int checked) {
    DLG_LIVE_OR(dlg, );
    // Callers may pass any non-zero value for true; the back end sees only 0 or 1. The other
    // yes/no setters do the same.
    g_backend->SetCheck(dlg, id, checked ? 1 : 0);
}

int HostDlg_GetCheck(const HostDlg* dlg, int32_t id) {
    DLG_LIVE_OR(dlg, 0);
    return g_backend->GetCheck(dlg, id);
}

void HostDlg_Enable(HostDlg* dlg, int32_t id, int enabled) {
    DLG_LIVE_OR(dlg, );
    g_backend->Enable(dlg, id, enabled ? 1 : 0);
}

int HostDlg_IsEnabled(const HostDlg* dlg, int32_t id) {
    DLG_LIVE_OR(dlg, 0);
    return g_backend->IsEnabled(dlg, id);
}

void HostDlg_ShowControl(HostDlg* dlg, int32_t id, int visible) {
    DLG_LIVE_OR(dlg, );
    g_backend->ShowControl(dlg, id, visible ? 1 : 0);
}

void HostDlg_ComboReset(HostDlg* dlg, int32_t id) {
    DLG_LIVE_OR(dlg, );
    g_backend->ComboReset(dlg, id);
}

void HostDlg_ComboAdd(HostDlg* dlg, int32_t id, const char* sjis) {
    DLG_LIVE_OR(dlg, );
    g_backend->ComboAdd(dlg, id, ToUtf8(sjis));
}

void HostDlg_ComboSetSel(HostDlg* dlg, int32_t id, int32_t index) {
    DLG_LIVE_OR(dlg, );
    g_backend->ComboSetSel(dlg, id, index);
}

int32_t HostDlg_ComboGetSel(const HostDlg* dlg, int32_t id) {
    // A dead handle gives -1, not 0, so that it is not taken for a selection at index 0.
    DLG_LIVE_OR(dlg, -1);
    return g_backend->ComboGetSel(dlg, id);
}

void HostDlg_TabAdd(HostDlg* dlg, int32_t id, const char* sjis) {
    DLG_LIVE_OR(dlg, );
    g_backend->TabAdd(dlg, id, ToUtf8(sjis));
}

void HostDlg_TabSetSel(HostDlg* dlg, int32_t id, int32_t index) {
    DLG_LIVE_OR(dlg, );
    g_backend->TabSetSel(dlg, id, index);
}

int32_t HostDlg_TabGetSel(const HostDlg* dlg, int32_t id) {
    DLG_LIVE_OR(dlg, -1);
    return g_backend->TabGetSel(dlg, id);
}

void HostDlg_LvSetup(HostDlg* dlg, int32_t id, int checkBoxes) {
    DLG_LIVE_OR(dlg, );
    g_backend->LvSetup(dlg, id, checkBoxes ? 1 : 0);
}

void HostDlg_LvAddColumn(HostDlg* dlg, int32_t id, const char* sjisTitle, int32_t align,
                         int32_t width) {
    DLG_LIVE_OR(dlg, );
    g_backend->LvAddColumn(dlg, id, ToUtf8(sjisTitle), align, width);
}

void HostDlg_LvSetRowCount(HostDlg* dlg, int32_t id, int32_t count) {
    DLG_LIVE_OR(dlg, );
    // A negative count empties the list: -3 is passed on as 0.
    g_backend->LvSetRowCount(dlg, id, count < 0 ? 0 : count);
}

int32_t HostDlg_LvRowCount(const HostDlg* dlg, int32_t id) {
    DLG_LIVE_OR(dlg, 0);
    return g_backend->LvRowCount(dlg, id);
}

void HostDlg_LvSetCell(HostDlg* dlg, int32_t id, int32_t row, int32_t column, const char* sjis) {
    DLG_LIVE_OR(dlg, );
    g_backend->LvSetCell(dlg, id, row, column, ToUtf8(sjis));
}

void HostDlg_LvSetRowColours(HostDlg* dlg, int32_t id, int32_t row, uint32_t text,
                             uint32_t background) {
    DLG_LIVE_OR(dlg, );
    g_backend->LvSetRowColours(dlg, id, row, text, background);
}

void HostDlg_LvSetDefaultColours(HostDlg* dlg, int32_t id, uint32_t text, uint32_t background) {
    DLG_LIVE_OR(dlg, );
    g_backend->LvSetDefaultColours(dlg, id, text, background);
}

void HostDlg_LvSetRowCheck(HostDlg* dlg, int32_t id, int32_t row, int checked) {
    DLG_LIVE_OR(dlg, );
    g_backend->LvSetRowCheck(dlg, id, row, checked ? 1 : 0);
}

int HostDlg_LvGetRowCheck(const HostDlg* dlg, int32_t id, int32_t row) {
    DLG_LIVE_OR(dlg, 0);
    return g_backend->LvGetRowCheck(dlg, id, row);
}

int32_t HostDlg_LvGetSel(const HostDlg* dlg, int32_t id) {
    DLG_LIVE_OR(dlg, -1);
    return g_backend->LvGetSel(dlg, id);
}

void HostDlg_LvSelect(HostDlg* dlg, int32_t id, int32_t row) {
    DLG_LIVE_OR(dlg, );
    g_backend->LvSelect(dlg, id, row);
}

void HostDlg_LvEnsureVisible(HostDlg* dlg, int32_t id, int32_t row) {
    DLG_LIVE_OR(dlg, );
    g_backend->LvEnsureVisible(dlg, id, row);
}

int32_t HostDlg_LvTopRow(const HostDlg* dlg, int32_t id) {
    DLG_LIVE_OR(dlg, 0);
    return g_backend->LvTopRow(dlg, id);
}

int32_t HostDlg_LvRowsPerPage(const HostDlg* dlg, int32_t id) {
    DLG_LIVE_OR(dlg, 1);
    // At least 1, also for a dead handle, so a caller can divide by the page size or step by it.
    return std::max<int32_t>(1, g_backend->LvRowsPerPage(dlg, id));
}

// ---------------------------------------------------------------------------
// Choosers and boxes.

int HostDlg_FileName(HostDlg* owner, const std::vector<std::string>& filter,
                     const std::string& initial, int mode, std::string* chosen) {
    if (chosen)
        chosen->clear();
    if (!g_backend)
        return 0;
    std::vector<std::string> utf8Filter;
    utf8Filter.reserve(filter.size());
    for (const std::string& f : filter)
        utf8Filter.push_back(ToUtf8(f.c_str()));
    std::string path;
    // Only the filter texts are converted. The initial path goes in and the chosen path comes out
    // just as the back end has them.
    if (!g_backend->FileName(Live(owner) ? owner : nullptr, utf8Filter, initial, mode, &path))
        return 0;
    if (chosen)
        *chosen = std::move(path);
    return 1;
}

int HostDlg_MessageBox(HostDlg* owner, const char* sjisText, const char* sjisTitle,
                       uint32_t style) {
    // Without a back end the host's own box is used. It gets the Shift-JIS text unconverted and no
    // owner, and the trace line below is not written.
    if (!g_backend)
        return Host_MessageBox(nullptr, sjisText, sjisTitle, style);
    const std::string text = ToUtf8(sjisText), title = ToUtf8(sjisTitle);
    const int answer = g_backend->MessageBox(Live(owner) ? owner : nullptr, text, title, style);
    // Just for the trace: an answer other than yes or no is written as "ok", while the caller gets
    // the real value. A box answered yes is traced as title|text|yes.
    const char* word = answer == IDYES ? "yes" : answer == IDNO ? "no" : "ok";
    Host_Trace("box", title + "|" + text + "|" + word);
    return answer;
}

void HostDlg_PreviewSet(HostDlg* dlg, int32_t id, const uint16_t* pixels, int32_t width,
                        int32_t height, int32_t pitch, bool is555) {
    DLG_LIVE_OR(dlg, );
    g_backend->PreviewSet(dlg, id, pixels, width, height, pitch, is555);
}

void HostDlg_Pump() {
    if (g_backend)
        g_backend->Pump();
}

int32_t HostDlg_Misses() {
    return g_misses;
}

void HostDlg_DestroyAll() {
    // Newest first: pages and modals before what holds them.
    while (!g_order.empty()) {
        // Read afresh each round, because destroying one dialog can take several out of the list.
        HostDlg* dlg = g_order.back();
        if (dlg->destroying) {
            // Inside its own destruction further up the stack: leave it be.
            g_live.erase(dlg);
            // HostDlg_Destroy would return at once for this one and leave it in the list, so the
            // loop would not end. When the outer call reaches its own erase steps, they find
            // nothing and do no harm.
            g_order.pop_back();
            continue;
        }
        HostDlg_Destroy(dlg);
    }
}

void HostDlg_ReportEvent(const std::string& utf8Line) {
    DlgReportEvent(utf8Line);
}
