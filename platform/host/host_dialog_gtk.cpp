// The GTK 3 back end of the dialog layer, beside the SDL window.
//
// Every dialog is built by GtkBuilder from its layout resource; controls are
// the builder's objects "cNNNN". Modeless windows are real top-level windows
// owned by the game's window (or their owner dialog); modals are GtkDialogs
// around the layout's content, run nested by gtk_dialog_run while a GLib
// timeout keeps the game's window answering; child pages sit in the owner's
// GtkStack "pages".
//
// Notifications come from the user's own edits only: every handler is
// connected once with its dialog as data and blocked around each change the
// program makes.
//
// GTK runs on the main thread only; the frame iterates GLib's default
// context after SDL's poll (GtkPump), so these windows live inside the
// game's loop.
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/host_dialog_internal.h"
#include "platform/host/host_gtk.h"
#include "platform/host/host_internal.h"

using namespace host_detail;

namespace {

// Shows the tool's dialogs as GTK 3 widgets and turns what the user does in them into messages to
// each dialog's procedure. Build reads a layout, files its controls by number and has Wire tag
// each with that number and connect handlers carrying the dialog; from then on a signal runs its
// handler, which reads the number back and sends a command or notification. The back end's methods
// look controls up through Ctl and List and change them with those handlers blocked. Modals run a
// nested GTK loop while a shared timer serves the game's window, and their dialog structure must
// outlive that loop. Outside modals, GtkPump and GtkWait run GLib's pending work.
void Debug(const std::string& utf8) {
    Host_DebugOutput(Host_Utf8ToSjis(utf8).c_str(), false);
}

// A report list view: the tree view, its store and what the store's
// columns mean. Store columns: the texts, then text and background colour
// (GdkRGBA), then the check box.
struct GtkList {
    GtkTreeView* view = nullptr;
    GtkListStore* store = nullptr;
    // Says whether LvSetup put a toggle column in the view. The store holds a check value per row
    // either way, so the row check calls work on lists without boxes too.
    bool checkBoxes = false;
    // The number of text columns, and with it the place of the columns behind them. With 3 texts
    // the store has texts at 0 to 2, text colour at 3, background at 4 and the check at 5.
    // NewStore has to follow any change of this number.
    int32_t columns = 0;
    // Colours as 0x00BBGGRR, black on white at first. NewStore reads them when it makes rows, so a
    // change leaves existing rows as they are.
    uint32_t defText = 0x000000, defBack = 0xFFFFFF;
    bool pressPending = false;  // a single press waiting for its release
    // The row under the pointer at the press, -1 below the rows. The release reports this row,
    // even when the pointer has moved on since.
    int32_t pressRow = -1;
    int fgColumn() const { return columns; }
    int bgColumn() const { return columns + 1; }
    int checkColumn() const { return columns + 2; }
};

// Holds one reference to the picture that OnPreviewDraw paints. It is null until PreviewSet is
// given a usable picture; PreviewSet drops it when replacing it and Free drops the last one.
struct GtkPreview {
    cairo_surface_t* image = nullptr;
};

// One dialog in one of three shapes: a modeless window or a modal has window set and page null, a
// child page has page set and window null. Code that needs a top-level window goes through TopOf,
// which relies on this. The flags running, ended and zombie matter for modals alone.
struct GtkDlg final : HostDlg {
    // The dialog's own reference, kept until Free because StackOf looks up "pages" through it long
    // after the layout was built.
    GtkBuilder* builder = nullptr;
    GtkWidget* window = nullptr;  // the top-level window (modeless, or the modal's dialog)
    GtkWidget* page = nullptr;    // a child page: its content inside the parent's stack
    // What GtkSetForeignOwner returned when the game's window is the owner; null when another
    // dialog is. Free releases it after the window is destroyed.
    GdkWindow* foreign = nullptr;
    int closeBox = 1;
    bool running = false;  // a modal inside gtk_dialog_run
    // EndModal was called and result holds its value. It also tells RunModal not to start the loop
    // when the procedure ended the dialog during DLG_INIT.
    bool ended = false;
    bool zombie = false;  // destroyed while running: RunModal frees it
    intptr_t result = -1;
    bool moved = false;  // a place given while the window was not yet on the screen
    int32_t moveX = 0, moveY = 0;
    // Controls by layout number or by the layer's number from HOSTDLG_NAMED_ID up. The pointers
    // are borrowed: the builder and the widget tree keep the widgets alive.
    std::map<int32_t, GtkWidget*> controls;
    std::map<int32_t, GtkList> lists;
    std::map<int32_t, GtkPreview> previews;
    std::vector<GtkWidget*> noneRadios;  // unseen members that clear a radio group
};

// An unchecked downcast: the handle has to come from this back end, whose dialogs are all made as
// GtkDlg in Build.
GtkDlg* G(HostDlg* dlg) {
    return static_cast<GtkDlg*>(dlg);
}
// Drops const because GTK's getters take non-const widgets, so the query methods need the same
// access as the setters.
GtkDlg* G(const HostDlg* dlg) {
    return static_cast<GtkDlg*>(const_cast<HostDlg*>(dlg));
}

// The top-level GTK window a dialog lives in (a page: its parent's).
GtkWindow* TopOf(const HostDlg* dlg) {
    // A child page has no window of its own, so the walk climbs through its parents until it meets
    // one. A null dialog gives null, which the callers take as a sign to use the game's window as
    // owner.
    while (dlg && !G(dlg)->window)
        dlg = dlg->parent;
    return dlg ? GTK_WINDOW(G(dlg)->window) : nullptr;
}

// ---------------------------------------------------------------------------
// The handlers' silence around programmatic changes.

class Quiet {
public:
    // Blocks the handlers on this one object whose data is the dialog; GTK's own handlers keep
    // working, so the widget still updates itself. GLib counts blocks, so nested scopes on one
    // object are fine. The object has to live until the scope ends, and a change that reaches
    // other widgets needs those blocked as well, as in SetCheck.
    Quiet(GtkDlg* d, gpointer instance) : d_(d), instance_(instance) {
        g_signal_handlers_block_matched(instance_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, d_);
    }
    ~Quiet() {
        g_signal_handlers_unblock_matched(instance_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                          d_);
    }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    GtkDlg* d_;
    gpointer instance_;
};

// The number that Wire or LvSetup stored on the object. It works for cell renderers as well as
// widgets. An object without the tag would read as 0, so anything whose handler calls this must be
// tagged first.
int32_t IdOf(gpointer widget) {
    return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), "tess-id"));
}

// Packs the number into the low 16 bits and the code into the high ones: EN_CHANGE (0x0300) from
// control 1037 (0x040D) gives 0x0300040D. The mask keeps a negative number from spilling into the
// code.
void Command(GtkDlg* d, int32_t id, uint32_t code) {
    DlgSend(d, DLG_COMMAND, (uintptr_t)((uint32_t)(id & 0xFFFF) | code << 16), 0);
}

// The notification lives on this stack frame, so the procedure may read it during the message but
// must not keep the pointer.
void Notify(GtkDlg* d, int32_t id, int32_t code, int32_t row, int32_t key = 0,
            int32_t checked = 0) {
    HostDlgNotify n;
    n.code = code;
    n.row = row;
    n.key = key;
    n.checked = checked;
    DlgSend(d, DLG_NOTIFY, (uintptr_t)id, (intptr_t)&n);
}

// ---------------------------------------------------------------------------
// Signal handlers (data: the dialog).

void OnClicked(GtkButton* button, gpointer data) {
    Command(static_cast<GtkDlg*>(data), IdOf(button), BN_CLICKED);
}

// Choosing another radio makes GTK emit the signal twice, once for the member going off and once
// for the one going on. The first is dropped here, so the procedure gets one command per choice.
void OnToggled(GtkToggleButton* button, gpointer data) {
    // A radio group reports only the member that became checked.
    if (GTK_IS_RADIO_BUTTON(button) && !gtk_toggle_button_get_active(button))
        return;
    Command(static_cast<GtkDlg*>(data), IdOf(button), BN_CLICKED);
}

void OnEntryChanged(GtkEditable* entry, gpointer data) {
    Command(static_cast<GtkDlg*>(data), IdOf(entry), EN_CHANGE);
}

void OnComboChanged(GtkComboBox* combo, gpointer data) {
    Command(static_cast<GtkDlg*>(data), IdOf(combo), CBN_SELCHANGE);
}

void OnSwitchPage(GtkNotebook* notebook, GtkWidget*, guint page, gpointer data) {
    Notify(static_cast<GtkDlg*>(data), IdOf(notebook), TCN_SELCHANGE, (int32_t)page);
}

// Takes the view or its toggle renderer, as both carry the list's number. The result points into
// the dialog's map and is good while the dialog lives.
GtkList* ListOfView(GtkDlg* d, gpointer view) {
    auto it = d->lists.find(IdOf(view));
    return it == d->lists.end() ? nullptr : &it->second;
}

// x and y must be relative to the view's bin window, which holds the rows without the header. The
// store is flat, so the first index of the path is the row number.
int32_t RowAt(GtkTreeView* view, double x, double y) {
    GtkTreePath* path = nullptr;
    if (!gtk_tree_view_get_path_at_pos(view, (int)x, (int)y, &path, nullptr, nullptr, nullptr))
        return -1;
    const int32_t row = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    return row;
}

// A negative row clears the selection. Other rows are not checked here: callers pass a row found
// under the pointer or one they have already compared with the row count.
void SelectQuietly(GtkDlg* d, GtkTreeView* view, int32_t row) {
    GtkTreeSelection* sel = gtk_tree_view_get_selection(view);
    Quiet q(d, sel);
    if (row < 0) {
        gtk_tree_selection_unselect_all(sel);
        return;
    }
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_selection_select_path(sel, path);
    gtk_tree_path_free(path);
}

// A click is reported at its release, once the list has selected the row;
// the second press of a double-click reports the double-click instead.
gboolean OnListPress(GtkWidget* view, GdkEventButton* event, gpointer data) {
    GtkDlg* d = static_cast<GtkDlg*>(data);
    GtkList* l = ListOfView(d, view);
    // Presses on the column headers arrive from another window with coordinates of their own, so
    // taking them for row positions would report the wrong row. Other buttons are left to GTK.
    if (!l || event->button != 1 ||
        event->window != gtk_tree_view_get_bin_window(GTK_TREE_VIEW(view)))
        return FALSE;
    const int32_t row = RowAt(GTK_TREE_VIEW(view), event->x, event->y);
    if (event->type == GDK_BUTTON_PRESS) {
        l->pressPending = true;
        l->pressRow = row;
    } else if (event->type == GDK_2BUTTON_PRESS) {
        // GDK delivers a double-click as press, release, press, double press, release. The first
        // release has already reported NM_CLICK; the second press set the flag again, and clearing
        // it here keeps the last release from reporting another click.
        l->pressPending = false;
        if (row >= 0)
            SelectQuietly(d, GTK_TREE_VIEW(view), row);
        // Sent last, as the procedure may destroy the dialog in answer to it; nothing after this
        // touches d or the list.
        Notify(d, IdOf(view), NM_DBLCLK, row);
    }
    // FALSE lets GTK go on with its own handling of the press, including focus and selection.
    return FALSE;
}

// Completes the press noted by OnListPress. Without a pending press it reports nothing, which
// covers the end of a double-click and a list that was refilled while the button was down.
gboolean OnListRelease(GtkWidget* view, GdkEventButton* event, gpointer data) {
    GtkDlg* d = static_cast<GtkDlg*>(data);
    GtkList* l = ListOfView(d, view);
    if (!l || event->button != 1 || !l->pressPending)
        return FALSE;
    l->pressPending = false;
    // A click below the rows selects none.
    const int32_t row = l->pressRow;
    SelectQuietly(d, GTK_TREE_VIEW(view), row);
    Notify(d, IdOf(view), NM_CLICK, row);
    return FALSE;
}

// Turns the four arrow keys, on the main block or the keypad, into LVN_KEYDOWN with the numbered
// key. TRUE stops GTK from moving its cursor too, which would otherwise shift the list a second
// time; other keys return FALSE and stay with GTK.
gboolean OnListKey(GtkWidget* view, GdkEventKey* event, gpointer data) {
    int32_t vk = 0;
    switch (event->keyval) {
        case GDK_KEY_Left:
        case GDK_KEY_KP_Left:
            vk = VK_LEFT;
            break;
        case GDK_KEY_Right:
        case GDK_KEY_KP_Right:
            vk = VK_RIGHT;
            break;
        case GDK_KEY_Up:
        case GDK_KEY_KP_Up:
            vk = VK_UP;
            break;
        case GDK_KEY_Down:
        case GDK_KEY_KP_Down:
            vk = VK_DOWN;
            break;
        default:
            return FALSE;
    }
    // The procedure moves the selection itself.
    Notify(static_cast<GtkDlg*>(data), IdOf(view), LVN_KEYDOWN, -1, vk);
    return TRUE;
}

// GTK's toggle renderer only signals the click and leaves the model alone, so the value is flipped
// here. The path text is the row's place in the store, "4" for the fifth row; one that no longer
// names a row is ignored.
void OnRowToggled(GtkCellRendererToggle* renderer, gchar* pathText, gpointer data) {
    GtkDlg* d = static_cast<GtkDlg*>(data);
    GtkList* l = ListOfView(d, renderer);
    if (!l || !l->store)
        return;
    GtkTreeIter iter;
    if (!gtk_tree_model_get_iter_from_string(GTK_TREE_MODEL(l->store), &iter, pathText))
        return;
    gboolean checked = FALSE;
    gtk_tree_model_get(GTK_TREE_MODEL(l->store), &iter, l->checkColumn(), &checked, -1);
    checked = !checked;
    // Stored before the notification, so that a procedure asking LvGetRowCheck while handling it
    // gets the new state.
    gtk_list_store_set(l->store, &iter, l->checkColumn(), checked, -1);
    GtkTreePath* path = gtk_tree_model_get_path(GTK_TREE_MODEL(l->store), &iter);
    const int32_t row = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    Notify(d, IdOf(renderer), LVN_ITEMCHANGED, row, 0, checked ? 1 : 0);
}

// Paints the stored picture unscaled at the area's top-left. Without a picture it draws nothing,
// and FALSE lets any other drawing of the area continue.
gboolean OnPreviewDraw(GtkWidget* area, cairo_t* cr, gpointer data) {
    GtkDlg* d = static_cast<GtkDlg*>(data);
    auto it = d->previews.find(IdOf(area));
    if (it != d->previews.end() && it->second.image) {
        cairo_set_source_surface(cr, it->second.image, 0, 0);
        cairo_paint(cr);
    }
    return FALSE;
}

gboolean OnPreviewPress(GtkWidget* area, GdkEventButton* event, gpointer data) {
    // A double-click brings an extra double-press event besides its two presses; refusing it keeps
    // the count at one notification per press.
    if (event->type != GDK_BUTTON_PRESS || event->button != 1)
        return FALSE;
    const int32_t x = std::max(0, (int)event->x), y = std::max(0, (int)event->y);
    // Packs the point as y over x: x 10, y 3 gives 0x0003000A, which is 196618. Keeping 15 bits of
    // y leaves the sign bit clear, so a point cannot look like row -1.
    Notify(static_cast<GtkDlg*>(data), IdOf(area), NM_CLICK, (y & 0x7FFF) << 16 | (x & 0xFFFF));
    return TRUE;
}

// The window manager's close: the close box is command 2; without one the
// window cannot be closed. Never destroyed by GTK itself.
gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
    GtkDlg* d = static_cast<GtkDlg*>(data);
    if (d->closeBox)
        Command(d, DLG_IDCANCEL, BN_CLICKED);
    return TRUE;
}

// ---------------------------------------------------------------------------
// The game's window while a modal runs: its window events are answered (it
// repaints, its focus is followed), its input is dropped, and a quit or
// close request stays in SDL's queue for the frame after the modal.

bool IsInput(uint32_t type) {
    switch (type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTEDITING:
        case SDL_TEXTINPUT:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
        case SDL_JOYAXISMOTION:
        case SDL_JOYBALLMOTION:
        case SDL_JOYHATMOTION:
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Empties SDL's queue once, sorting each event into handled, dropped or kept. Kept events are
// collected aside and put back after the loop; returning them at once would make the loop fetch
// them again without end.
void host_detail::DlgPumpGameWindow() {
    SDL_PumpEvents();
    std::vector<SDL_Event> keep;
    bool exposed = false;
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        // A close request is the one window event not translated here. It is no input either, so
        // it falls through to the kept ones.
        if (e.type == SDL_WINDOWEVENT && e.window.event != SDL_WINDOWEVENT_CLOSE) {
            exposed = exposed || e.window.event == SDL_WINDOWEVENT_EXPOSED;
            TranslateEvent(e);
        } else if (IsInput(e.type)) {
            // A release still reaches the device state, so that no key or
            // button stays held after the modal.
            if (e.type == SDL_KEYUP || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_JOYBUTTONUP ||
                e.type == SDL_CONTROLLERBUTTONUP)
                InputOnEvent(e);
        } else {
            keep.push_back(e);
        }
    }
    // Goes back in the order it was taken out, so the later poll sees the kept events in their old
    // sequence.
    if (!keep.empty())
        SDL_PeepEvents(keep.data(), (int)keep.size(), SDL_ADDEVENT, 0, 0);
    // Several expose events in one pass lead to a single redraw, after the queue has been worked
    // through.
    if (exposed)
        SdlRedrawWindows();
}

namespace {

// Counts the modals, choosers and other GtkModalBegin scopes now open. They share one timer,
// started by the outermost and stopped when that one ends.
int g_modalDepth = 0;
guint g_modalTimer = 0;

// Runs inside whichever GTK loop is current, since GLib timeouts belong to the default context
// that the nested loops iterate. G_SOURCE_CONTINUE keeps it going until GtkModalEnd removes it.
gboolean OnModalTimer(gpointer) {
    DlgPumpGameWindow();
    return G_SOURCE_CONTINUE;
}

}  // namespace

// Starts a pass over the game's window every 100 ms for the outermost modal; nested ones just
// raise the count. Each call needs one GtkModalEnd, which ModalPump guarantees for a scope.
void host_detail::GtkModalBegin() {
    if (g_modalDepth++ == 0)
        g_modalTimer = g_timeout_add(100, OnModalTimer, nullptr);
}

void host_detail::GtkModalEnd() {
    if (--g_modalDepth == 0 && g_modalTimer) {
        g_source_remove(g_modalTimer);
        g_modalTimer = 0;
    }
}

namespace {

// GtkModalBegin and GtkModalEnd around a scope.
class ModalPump {
public:
    ModalPump() { GtkModalBegin(); }
    ~ModalPump() { GtkModalEnd(); }
    ModalPump(const ModalPump&) = delete;
    ModalPump& operator=(const ModalPump&) = delete;
};

// ---------------------------------------------------------------------------
// Layouts.

// What the layout file says of visibility that the builder's objects cannot
// tell apart from their default: the ids shown False.
struct LayoutFacts {
    std::set<std::string> hidden;
};

// The parser's running state. Objects nest in a layout, so their ids form a stack and a property
// belongs to the one on top.
struct FactsParse {
    LayoutFacts* facts;
    std::vector<std::string> objects;  // ids of the enclosing objects
    std::string property;              // the property whose text comes
};

// The spellings of a false value that count as hidden. Other text leaves the control visible.
bool IsFalse(const std::string& v) {
    return v == "False" || v == "false" || v == "FALSE" || v == "no" || v == "0";
}

// Pushes one entry per object, an empty one when it has no id. Skipping those would unbalance the
// stack, and FactsEnd would then pop the id of an enclosing object.
void FactsStart(GMarkupParseContext*, const gchar* element, const gchar** names,
                const gchar** values, gpointer data, GError**) {
    FactsParse* p = static_cast<FactsParse*>(data);
    if (std::strcmp(element, "object") == 0) {
        std::string id;
        for (int i = 0; names[i]; ++i)
            if (std::strcmp(names[i], "id") == 0)
                id = values[i];
        p->objects.push_back(id);
    } else if (std::strcmp(element, "property") == 0) {
        for (int i = 0; names[i]; ++i)
            if (std::strcmp(names[i], "name") == 0)
                p->property = values[i];
    }
}

// After the pop, the enclosing object is on top again, so properties that follow a nested child
// are credited to the right owner. Clearing the property keeps the white space between elements
// from being read as its value.
void FactsEnd(GMarkupParseContext*, const gchar* element, gpointer data, GError**) {
    FactsParse* p = static_cast<FactsParse*>(data);
    if (std::strcmp(element, "object") == 0 && !p->objects.empty())
        p->objects.pop_back();
    else if (std::strcmp(element, "property") == 0)
        p->property.clear();
}

// The text has a length and no promised terminator, hence the sized copy. The text "False" in
// property "visible" of object c1040 puts "c1040" into the hidden set; objects without an id are
// passed over, as Build could not look them up.
void FactsText(GMarkupParseContext*, const gchar* text, gsize size, gpointer data, GError**) {
    FactsParse* p = static_cast<FactsParse*>(data);
    if (p->objects.empty() || p->objects.back().empty() || p->property.empty())
        return;
    const std::string value(text, size);
    if (p->property == "visible" && IsFalse(value))
        p->facts->hidden.insert(p->objects.back());
}

// Reads the layout a second time, apart from GtkBuilder. Parse errors are not reported here
// because Build calls this after the builder has accepted the same text.
LayoutFacts ReadFacts(const std::string& layout) {
    LayoutFacts facts;
    FactsParse p{&facts, {}, {}};
    GMarkupParser parser{FactsStart, FactsEnd, FactsText, nullptr, nullptr};
    GMarkupParseContext* ctx =
        g_markup_parse_context_new(&parser, (GMarkupParseFlags)0, &p, nullptr);
    g_markup_parse_context_parse(ctx, layout.data(), (gssize)layout.size(), nullptr);
    g_markup_parse_context_free(ctx);
    return facts;
}

// The number of an id "cNNNN", else -1.
int32_t NumberOf(const char* name) {
    // For "c1037" the value grows 1, 10, 103, 1037; "cancel" fails at its second letter and a lone
    // "c" has no digits. The limit is tested before each multiplication, so the value is at most
    // 32767 * 10 + 9 and cannot overflow.
    if (!name || name[0] != 'c' || !name[1])
        return -1;
    int32_t v = 0;
    for (const char* p = name + 1; *p; ++p) {
        if (*p < '0' || *p > '9' || v > 0x7FFF)
            return -1;
        v = v * 10 + (*p - '0');
    }
    return v;
}

// Connects the handlers of one control (id -1 for a control that has no
// number, not even the layer's: its commands carry 0xFFFF).
void Wire(GtkDlg* d, GtkWidget* w, int32_t id) {
    // Stored before any handler is connected, as the handlers identify the control by it.
    g_object_set_data(G_OBJECT(w), "tess-id", GINT_TO_POINTER(id));
    // The order of the tests matters: check boxes and radios derive from the toggle button, which
    // itself derives from the button. Testing for a button first would connect "clicked" to them
    // and lose OnToggled's radio rule.
    if (GTK_IS_TOGGLE_BUTTON(w)) {
        g_signal_connect(w, "toggled", G_CALLBACK(OnToggled), d);
    } else if (GTK_IS_BUTTON(w)) {
        g_signal_connect(w, "clicked", G_CALLBACK(OnClicked), d);
    } else if (GTK_IS_ENTRY(w)) {
        g_signal_connect(w, "changed", G_CALLBACK(OnEntryChanged), d);
    } else if (GTK_IS_COMBO_BOX(w)) {
        g_signal_connect(w, "changed", G_CALLBACK(OnComboChanged), d);
    } else if (GTK_IS_NOTEBOOK(w)) {
        // Connected after GTK's own handler, so that the notebook has already switched and
        // TabGetSel answers with the new tab while the procedure handles the message.
        g_signal_connect_after(w, "switch-page", G_CALLBACK(OnSwitchPage), d);
    } else if (GTK_IS_TREE_VIEW(w)) {
        // Creates the list's entry, with no store yet; LvSetup, LvAddColumn or LvSetRowCount makes
        // one. A list without a number lands under -1, which List refuses.
        GtkList& l = d->lists[id];
        l.view = GTK_TREE_VIEW(w);
        // Otherwise typing over the list would open GTK's search box.
        gtk_tree_view_set_enable_search(l.view, FALSE);
        gtk_tree_view_set_grid_lines(l.view, GTK_TREE_VIEW_GRID_LINES_BOTH);
        gtk_tree_selection_set_mode(gtk_tree_view_get_selection(l.view), GTK_SELECTION_SINGLE);
        g_signal_connect(w, "button-press-event", G_CALLBACK(OnListPress), d);
        g_signal_connect(w, "button-release-event", G_CALLBACK(OnListRelease), d);
        g_signal_connect(w, "key-press-event", G_CALLBACK(OnListKey), d);
    } else if (GTK_IS_DRAWING_AREA(w)) {
        // Makes an empty entry, so the draw handler finds the area with no picture until
        // PreviewSet supplies one.
        d->previews[id];
        // A drawing area does not ask for button events by itself; without this mask
        // OnPreviewPress would not be called.
        gtk_widget_add_events(w, GDK_BUTTON_PRESS_MASK);
        g_signal_connect(w, "draw", G_CALLBACK(OnPreviewDraw), d);
        g_signal_connect(w, "button-press-event", G_CALLBACK(OnPreviewPress), d);
    }
}

// Each radio group gets an unseen member of its own: checking it clears the
// group, which GTK cannot do otherwise (a group starts as its layout says,
// the first member checked unless another is).
void AddRadioNones(GtkDlg* d, const std::vector<GtkWidget*>& radios) {
    // Holds the list heads of the groups already served. All members of a group share one list, so
    // the head identifies the group.
    std::set<GSList*> done;
    for (GtkWidget* r : radios) {
        GSList* group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(r));
        if (done.count(group))
            continue;
        GtkWidget* none = gtk_radio_button_new_from_widget(GTK_RADIO_BUTTON(r));
        // The new radio is put in no container, so the dialog takes over its floating reference
        // itself; Free gives it back.
        g_object_ref_sink(none);
        d->noneRadios.push_back(none);
        // Joining puts the new member at the head of the group's list, so the head is read again.
        // With radios A, B and C in one group, A gets the unseen member and the new head is noted;
        // B and C then answer with that head and are skipped.
        done.insert(gtk_radio_button_get_group(GTK_RADIO_BUTTON(r)));
    }
}

// One style sheet for the whole run. Being set also tells a later Start that the provider has been
// added to the screen.
GtkCssProvider* g_css = nullptr;

// Builds template id: the dialog with its controls wired, its content shown
// as the layout says; its root window not shown. Null (a debug line) when
// the template is missing or broken.
GtkDlg* Build(int32_t templateId, HostDlgProc proc) {
    const std::string layout = DlgLayout(templateId);
    if (layout.empty()) {
        Debug("dialogs: no layout for dialog " + std::to_string(templateId));
        return nullptr;
    }
    GtkBuilder* builder = gtk_builder_new();
    GError* error = nullptr;
    if (!gtk_builder_add_from_string(builder, layout.data(), layout.size(), &error)) {
        Debug("dialogs: layout " + std::to_string(templateId) + ": " +
              (error ? error->message : "unreadable"));
        if (error)
            g_error_free(error);
        g_object_unref(builder);
        return nullptr;
    }
    GObject* root = gtk_builder_get_object(builder, "dlg");
    if (!root || !GTK_IS_WINDOW(root)) {
        Debug("dialogs: layout " + std::to_string(templateId) + " has no window \"dlg\"");
        // GTK itself holds a reference to each top-level window, so releasing the builder would
        // leave them behind. They are destroyed by hand first.
        GSList* all = gtk_builder_get_objects(builder);
        for (GSList* o = all; o; o = o->next)
            if (GTK_IS_WINDOW(o->data))
                gtk_widget_destroy(GTK_WIDGET(o->data));
        g_slist_free(all);
        g_object_unref(builder);
        return nullptr;
    }
    GtkDlg* d = new GtkDlg;
    d->templateId = templateId;
    d->proc = proc;
    d->builder = builder;
    d->window = GTK_WIDGET(root);
    const LayoutFacts facts = ReadFacts(layout);
    std::vector<GtkWidget*> radios;
    // The unnumbered controls take the layer's numbers (host_dialog.h).
    const std::vector<std::string> named = DlgNamedControls(templateId);
    GSList* all = gtk_builder_get_objects(builder);
    for (GSList* o = all; o; o = o->next) {
        // Skips helper objects that are not widgets, such as adjustments and models, and the
        // window itself, which is no control.
        if (!GTK_IS_WIDGET(o->data) || o->data == root)
            continue;
        GtkWidget* w = GTK_WIDGET(o->data);
        const char* name = gtk_buildable_get_name(GTK_BUILDABLE(w));
        if (!name || std::strncmp(name, "___", 3) == 0)
            continue;  // the builder's own name for an object without an id
        int32_t id = NumberOf(name);
        // An unnumbered control is found by its place in the template's name list: the third name
        // gets 0xF000 + 2 = 0xF002. A name that is in neither scheme stays at -1; it is wired but
        // cannot be looked up.
        if (id < 0) {
            auto at = std::find(named.begin(), named.end(), std::string(name));
            if (at != named.end())
                id = HOSTDLG_NAMED_ID + (int32_t)(at - named.begin());
        }
        if (id >= 0)
            d->controls[id] = w;
        if (std::strcmp(name, "pages") != 0)
            Wire(d, w, id);
        if (GTK_IS_RADIO_BUTTON(w))
            radios.push_back(w);
    }
    g_slist_free(all);
    // Done after the loop, when the layout's radios have been collected; the builder has already
    // formed their groups.
    AddRadioNones(d, radios);
    // Widgets from a layout start invisible unless it says otherwise, so the whole content is
    // shown and the ones stated as hidden are then hidden again. The other order would undo the
    // hiding.
    if (GtkWidget* content = gtk_bin_get_child(GTK_BIN(root)))
        gtk_widget_show_all(content);
    for (const std::string& id : facts.hidden)
        if (GObject* o = gtk_builder_get_object(builder, id.c_str()); o && GTK_IS_WIDGET(o))
            gtk_widget_hide(GTK_WIDGET(o));
    return d;
}

// The control id of the dialog; null (a miss) when there is none, or when
// ok rejects its kind.
GtkWidget* Ctl(const HostDlg* dlg, int32_t id, const char* what, GType kind = G_TYPE_NONE) {
    GtkDlg* d = G(dlg);
    auto it = d->controls.find(id);
    // Without a kind any control passes. With one, derived types pass too: asking for a toggle
    // button accepts check boxes and radios, which is how SetCheck and GetCheck serve all three.
    if (it == d->controls.end() ||
        (kind != G_TYPE_NONE && !G_TYPE_CHECK_INSTANCE_TYPE(it->second, kind))) {
        DlgMiss(dlg, id, what);
        return nullptr;
    }
    return it->second;
}

// The counterpart of Ctl for lists: an unknown number or another kind of control counts as a miss
// and gives null. The store inside may still be null if the list has not been set up, so row
// access goes through RowIter or RowCount.
GtkList* List(const HostDlg* dlg, int32_t id, const char* what) {
    GtkDlg* d = G(dlg);
    auto it = d->lists.find(id);
    if (it == d->lists.end() || id < 0) {
        DlgMiss(dlg, id, what);
        return nullptr;
    }
    return &it->second;
}

// Red is the lowest byte: 0x000080FF becomes red 1.0, green 128/255 or about 0.5, and blue 0. The
// top byte is ignored and the colour is opaque.
GdkRGBA Rgba(uint32_t colorref) {
    GdkRGBA c;
    c.red = (colorref & 0xFF) / 255.0;
    c.green = ((colorref >> 8) & 0xFF) / 255.0;
    c.blue = ((colorref >> 16) & 0xFF) / 255.0;
    c.alpha = 1.0;
    return c;
}

// False for a list without a store, a negative row or one past the end. The iterator may be used
// only after true, which is why the callers test this last and leave on false.
bool RowIter(GtkList* l, int32_t row, GtkTreeIter* iter) {
    return l->store && row >= 0 &&
           gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(l->store), iter, nullptr, row);
}

// A new store for the list's columns, holding count empty rows.
void NewStore(GtkList* l, int32_t count) {
    // The order built here has to match fgColumn, bgColumn and checkColumn: all texts, two
    // colours, then the check.
    std::vector<GType> types((size_t)l->columns, G_TYPE_STRING);
    types.push_back(GDK_TYPE_RGBA);
    types.push_back(GDK_TYPE_RGBA);
    types.push_back(G_TYPE_BOOLEAN);
    GtkListStore* store = gtk_list_store_newv((gint)types.size(), types.data());
    const GdkRGBA fg = Rgba(l->defText), bg = Rgba(l->defBack);
    // Each row is appended complete with the default colours and no check; its text cells stay
    // null, which shows as empty. A count of 0 or less makes no rows.
    for (int32_t i = 0; i < count; ++i)
        gtk_list_store_insert_with_values(store, nullptr, -1, l->fgColumn(), &fg, l->bgColumn(),
                                          &bg, l->checkColumn(), FALSE, -1);
    // The view takes its own reference to the new store and drops the one to the old. Only then
    // does the list give up its own old reference; the new store keeps the one it was created
    // with.
    gtk_tree_view_set_model(l->view, GTK_TREE_MODEL(store));
    if (l->store)
        g_object_unref(l->store);
    l->store = store;
}

// ---------------------------------------------------------------------------

class GtkDlgBackend final : public DlgBackend {
public:
    // Can be called repeatedly: the style sheet is loaded once. Without a default screen the
    // dialogs still work, just without the tool's styles.
    bool Start() override {
        if (!EnsureGtk())
            return false;
        if (!g_css) {
            // The core registers the tool's resource with GIO at its first
            // use, so that the style sheet's path is found.
            DlgTemplates();
            g_css = gtk_css_provider_new();
            gtk_css_provider_load_from_resource(g_css, "/tessaline/tool/tool.css");
            if (GdkScreen* screen = gdk_screen_get_default())
                gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(g_css),
                                                          GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        }
        return true;
    }

    HostDlg* Create(int32_t templateId, HostDlg* owner, HostDlgProc proc, intptr_t param,
                    int closeBox) override {
        if (!GtkStarted())
            return nullptr;
        GtkDlg* d = Build(templateId, proc);
        if (!d)
            return nullptr;
        d->owner = owner;
        d->closeBox = closeBox;
        GtkWindow* w = GTK_WINDOW(d->window);
        gtk_window_set_deletable(w, closeBox ? TRUE : FALSE);
        g_signal_connect(d->window, "delete-event", G_CALLBACK(OnDelete), d);
        // The owner is set and DLG_INIT sent while the window is still hidden, so the procedure
        // can fill and place it before the user sees it. A place given there goes through MoveTo's
        // branch for unmapped windows.
        SetOwner(d, owner);
        DlgSend(d, DLG_INIT, 0, param);
        // A procedure may destroy its window while it starts: d is gone then.
        if (!HostDlg_IsOpen(d))
            return nullptr;
        gtk_widget_show(d->window);
        return d;
    }

    HostDlg* CreateChild(int32_t templateId, HostDlg* parent, HostDlgProc proc,
                         intptr_t param) override {
        GtkStack* stack = StackOf(parent);
        if (!stack) {
            Debug("dialogs: dialog " + std::to_string(parent->templateId) +
                  " has no \"pages\" for page " + std::to_string(templateId));
            return nullptr;
        }
        GtkDlg* d = Build(templateId, proc);
        if (!d)
            return nullptr;
        GtkWidget* content = gtk_bin_get_child(GTK_BIN(d->window));
        if (!content) {
            Debug("dialogs: page " + std::to_string(templateId) + " is empty");
            // The page is freed directly, without DLG_DESTROY, because its procedure has not yet
            // been sent DLG_INIT.
            Free(d);
            return nullptr;
        }
        // Leaving the old window drops that window's reference to the content. This one keeps it
        // alive until the stack holds it; RunModal moves its content in the same way.
        g_object_ref(content);
        gtk_container_remove(GTK_CONTAINER(d->window), content);
        // Hidden before it is added: a stack without a visible child takes a visible newcomer as
        // its page at once, and a page has to wait for ShowPage.
        gtk_widget_hide(content);
        gtk_container_add(GTK_CONTAINER(stack), content);
        g_object_unref(content);
        gtk_widget_destroy(d->window);
        // From here on TopOf finds the parent's window for this page, and Free destroys the page
        // instead of a window.
        d->window = nullptr;
        d->page = content;
        d->parent = parent;
        // Linked to the parent before DLG_INIT, so the page is already part of its parent's tree
        // while its procedure starts.
        parent->children.push_back(d);
        DlgSend(d, DLG_INIT, 0, param);
        return HostDlg_IsOpen(d) ? d : nullptr;
    }

    void ShowPage(HostDlg* page) override {
        GtkDlg* d = G(page);
        GtkStack* stack = StackOf(page->parent);
        if (!d->page || !stack)
            return;
        GList* children = gtk_container_get_children(GTK_CONTAINER(stack));
        // Hides whatever else the stack holds, not just the page shown before, so one page at most
        // stays visible.
        for (GList* c = children; c; c = c->next)
            if (c->data != d->page)
                gtk_widget_hide(GTK_WIDGET(c->data));
        g_list_free(children);
        // The order matters: GTK's stack ignores a request to switch to a hidden child.
        gtk_widget_show(d->page);
        gtk_stack_set_visible_child(stack, d->page);
    }

    intptr_t RunModal(int32_t templateId, HostDlg* owner, HostDlgProc proc,
                      intptr_t param) override {
        if (!GtkStarted())
            return -1;
        GtkDlg* d = Build(templateId, proc);
        if (!d)
            return -1;
        // The layout's content moves into a dialog of its own; the layout's
        // window goes.
        GtkWidget* dialog = gtk_dialog_new();
        // The new dialog takes over the title and whether it can be resized; other properties of
        // the layout's window are not carried across.
        gtk_window_set_title(GTK_WINDOW(dialog), gtk_window_get_title(GTK_WINDOW(d->window)));
        gtk_window_set_resizable(GTK_WINDOW(dialog),
                                 gtk_window_get_resizable(GTK_WINDOW(d->window)));
        if (GtkWidget* content = gtk_bin_get_child(GTK_BIN(d->window))) {
            g_object_ref(content);
            gtk_container_remove(GTK_CONTAINER(d->window), content);
            gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), content,
                               TRUE, TRUE, 0);
            g_object_unref(content);
        }
        gtk_widget_destroy(d->window);
        d->window = dialog;
        d->owner = owner;
        d->modal = true;
        d->closeBox = 1;
        gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
        g_signal_connect(dialog, "delete-event", G_CALLBACK(OnDelete), d);
        SetOwner(d, owner);
        // Set before DLG_INIT, so that EndModal is accepted there and Destroy marks the dialog
        // instead of freeing it under this function.
        d->running = true;
        DlgSend(d, DLG_INIT, 0, param);
        // A procedure that ended or destroyed the dialog during DLG_INIT skips the loop, and the
        // dialog is not shown. Otherwise gtk_dialog_run shows it and returns after a response.
        if (!d->ended && !d->zombie) {
            ModalPump pump;
            gtk_dialog_run(GTK_DIALOG(dialog));
        }
        // Cleared before the cleanup, or Destroy would take the dialog for a running one and only
        // mark it.
        d->running = false;
        // Read while d still exists. A dialog destroyed without EndModal answers -1; one ended
        // first keeps the value given.
        const intptr_t result = d->ended ? d->result : -1;
        // A marked dialog has already been through HostDlg_Destroy, so only its memory and widgets
        // are left to free. Otherwise HostDlg_Destroy runs now, sends DLG_DESTROY and arrives at
        // Free through Destroy.
        if (d->zombie)
            Free(d);
        else
            HostDlg_Destroy(d);
        return result;
    }

    void EndModal(HostDlg* dlg, intptr_t result) override {
        GtkDlg* d = G(dlg);
        // The first call decides the result; later ones are ignored, as are calls for dialogs that
        // are not running as modals.
        if (!d->running || d->ended)
            return;
        d->ended = true;
        d->result = result;
        // The response only makes gtk_dialog_run return. RunModal does not look at its value and
        // takes the answer from the ended and result fields.
        if (d->window)
            gtk_dialog_response(GTK_DIALOG(d->window), GTK_RESPONSE_ACCEPT);
    }

    void Destroy(HostDlg* dlg) override {
        GtkDlg* d = G(dlg);
        if (d->running) {
            // RunModal, further up the stack, frees it; its window goes now.
            d->zombie = true;
            if (d->window)
                gtk_dialog_response(GTK_DIALOG(d->window), GTK_RESPONSE_NONE);
            return;
        }
        Free(d);
    }

    void GetRect(const HostDlg* dlg, int32_t rect[4]) override {
        GtkDlg* d = G(dlg);
        if (!d->window) {
            // A page: where it sits on the screen.
            GtkWidget* page = d->page;
            int x = 0, y = 0;
            GdkWindow* gw = page ? gtk_widget_get_window(page) : nullptr;
            GtkAllocation a{};
            if (page)
                gtk_widget_get_allocation(page, &a);
            if (gw)
                gdk_window_get_origin(gw, &x, &y);
            // A widget without a window of its own is placed relative to the window it is drawn
            // in. With that window's origin at 100, 50 and the page at 8, 30 inside it, the page
            // starts at 108, 80.
            if (page && !gtk_widget_get_has_window(page)) {
                x += a.x;
                y += a.y;
            }
            rect[0] = x;
            rect[1] = y;
            rect[2] = x + a.width;
            rect[3] = y + a.height;
            return;
        }
        GdkWindow* gw = gtk_widget_get_window(d->window);
        // Once mapped, the window is measured with the frame the window manager gives it, which
        // matches the frame-based position MoveTo asks for.
        if (gw && gtk_widget_get_mapped(d->window)) {
            GdkRectangle r{};
            gdk_window_get_frame_extents(gw, &r);
            rect[0] = r.x;
            rect[1] = r.y;
            rect[2] = r.x + r.width;
            rect[3] = r.y + r.height;
            return;
        }
        // Not on the screen yet: where it will be, its frame not counted.
        int x = d->moveX, y = d->moveY, w = 0, h = 0;
        if (!d->moved)
            gtk_window_get_position(GTK_WINDOW(d->window), &x, &y);
        gtk_window_get_size(GTK_WINDOW(d->window), &w, &h);
        rect[0] = x;
        rect[1] = y;
        rect[2] = x + w;
        rect[3] = y + h;
    }

    // The frame's top-left goes to x, y (the window manager's north-west
    // gravity). A window on the screen is given a moment to get there, so
    // that its rectangle read back at once is the new one.
    void MoveTo(HostDlg* dlg, int32_t x, int32_t y) override {
        GtkDlg* d = G(dlg);
        if (!d->window)
            return;
        GtkWindow* w = GTK_WINDOW(d->window);
        gtk_window_move(w, x, y);
        GdkWindow* gw = gtk_widget_get_window(d->window);
        if (!gw || !gtk_widget_get_mapped(d->window)) {
            // Kept for GetRect, which answers with this place until the window is mapped and then
            // measures the real one.
            d->moved = true;
            d->moveX = x;
            d->moveY = y;
            return;
        }
        GdkDisplay* display = gdk_window_get_display(gw);
        // Looks up to 50 times with 5 ms between, about a quarter of a second in all, and blocks
        // the caller meanwhile. If the window manager puts the window elsewhere the loop simply
        // ends, so the place is not guaranteed.
        for (int i = 0; i < 50; ++i) {
            gdk_display_sync(display);
            GdkRectangle r{};
            gdk_window_get_frame_extents(gw, &r);
            if (r.x == x && r.y == y)
                break;
            g_usleep(5000);
        }
    }

    void Activate(HostDlg* dlg) override {
        if (GtkWindow* w = TopOf(dlg))
            gtk_window_present(w);
    }

    std::vector<std::vector<int32_t>> WorkAreas() override {
        std::vector<std::vector<int32_t>> areas;
        // Before GTK is started there is no display to ask, and the answer is a single area of the
        // host's screen size. A monitor area at 0, 40 of 1920 by 1040 is given as 0, 40, 1920,
        // 1080: right and bottom are edges, not sizes.
        GdkDisplay* display = GtkStarted() ? gdk_display_get_default() : nullptr;
        if (display) {
            const int n = gdk_display_get_n_monitors(display);
            for (int i = 0; i < n; ++i) {
                GdkRectangle r{};
                gdk_monitor_get_workarea(gdk_display_get_monitor(display, i), &r);
                areas.push_back({r.x, r.y, r.x + r.width, r.y + r.height});
            }
        }
        if (areas.empty()) {
            int32_t w = 0, h = 0;
            Host_GetScreenSize(&w, &h);
            areas.push_back({0, 0, w, h});
        }
        return areas;
    }

    // -----------------------------------------------------------------------
    // Controls.

    int HasControl(const HostDlg* dlg, int32_t id) override {
        // A plain question: a number that is not there is not counted as a miss, unlike in the
        // calls through Ctl.
        return G(dlg)->controls.count(id) ? 1 : 0;
    }

    void SetText(HostDlg* dlg, int32_t id, const std::string& utf8) override {
        GtkWidget* w = Ctl(dlg, id, "SetText");
        if (!w)
            return;
        Quiet q(G(dlg), w);
        // The button case covers check boxes and radios, which are buttons in GTK. Kinds without a
        // text of their own, such as lists and tabs, count as a miss.
        if (GTK_IS_ENTRY(w))
            gtk_entry_set_text(GTK_ENTRY(w), utf8.c_str());
        else if (GTK_IS_LABEL(w))
            gtk_label_set_text(GTK_LABEL(w), utf8.c_str());
        else if (GTK_IS_BUTTON(w))
            gtk_button_set_label(GTK_BUTTON(w), utf8.c_str());
        else if (GTK_IS_FRAME(w))
            gtk_frame_set_label(GTK_FRAME(w), utf8.c_str());
        else
            DlgMiss(dlg, id, "SetText");
    }

    int GetText(const HostDlg* dlg, int32_t id, std::string* utf8) override {
        GtkWidget* w = Ctl(dlg, id, "GetText");
        if (!w)
            return 0;
        const char* text = nullptr;
        if (GTK_IS_ENTRY(w))
            text = gtk_entry_get_text(GTK_ENTRY(w));
        else if (GTK_IS_LABEL(w))
            text = gtk_label_get_text(GTK_LABEL(w));
        else if (GTK_IS_BUTTON(w))
            text = gtk_button_get_label(GTK_BUTTON(w));
        else if (GTK_IS_FRAME(w))
            text = gtk_frame_get_label(GTK_FRAME(w));
        else {
            DlgMiss(dlg, id, "GetText");
            return 0;
        }
        *utf8 = text ? text : "";
        return 1;
    }

    void SetCheck(HostDlg* dlg, int32_t id, int checked) override {
        GtkWidget* w = Ctl(dlg, id, "SetCheck", GTK_TYPE_TOGGLE_BUTTON);
        if (!w)
            return;
        GtkDlg* d = G(dlg);
        GtkToggleButton* t = GTK_TOGGLE_BUTTON(w);
        // GTK ignores an attempt to switch off the active radio of a group, so another member has
        // to be switched on in its place.
        if (GTK_IS_RADIO_BUTTON(w) && !checked) {
            // A radio is cleared by checking its group's unseen member.
            if (!gtk_toggle_button_get_active(t))
                return;
            for (GtkWidget* none : d->noneRadios) {
                GSList* group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(none));
                // The unseen member of the right group is the one whose group list contains this
                // radio.
                if (g_slist_find(group, w)) {
                    // Blocking this one radio is enough: it is the only visible member that
                    // changes, and the unseen one has no handlers.
                    Quiet q(d, w);
                    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(none), TRUE);
                    return;
                }
            }
            return;
        }
        // Checking a radio unchecks the others of its group: quiet too.
        std::vector<GtkWidget*> quiet{w};
        if (GTK_IS_RADIO_BUTTON(w))
            for (GSList* m = gtk_radio_button_get_group(GTK_RADIO_BUTTON(w)); m; m = m->next)
                if (m->data != w)
                    quiet.push_back(GTK_WIDGET(m->data));
        for (GtkWidget* q : quiet)
            g_signal_handlers_block_matched(q, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, d);
        gtk_toggle_button_set_active(t, checked ? TRUE : FALSE);
        for (GtkWidget* q : quiet)
            g_signal_handlers_unblock_matched(q, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, d);
    }

    int GetCheck(const HostDlg* dlg, int32_t id) override {
        GtkWidget* w = Ctl(dlg, id, "GetCheck", GTK_TYPE_TOGGLE_BUTTON);
        return w && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w)) ? 1 : 0;
    }

    void Enable(HostDlg* dlg, int32_t id, int enabled) override {
        if (GtkWidget* w = Ctl(dlg, id, "Enable"))
            gtk_widget_set_sensitive(w, enabled ? TRUE : FALSE);
    }

    int IsEnabled(const HostDlg* dlg, int32_t id) override {
        GtkWidget* w = Ctl(dlg, id, "IsEnabled");
        // Reads the control's own setting. A control inside a disabled container still answers 1
        // here if it was not disabled itself.
        return w && gtk_widget_get_sensitive(w) ? 1 : 0;
    }

    void ShowControl(HostDlg* dlg, int32_t id, int visible) override {
        if (GtkWidget* w = Ctl(dlg, id, "ShowControl"))
            gtk_widget_set_visible(w, visible ? TRUE : FALSE);
    }

    void ComboReset(HostDlg* dlg, int32_t id) override {
        if (GtkWidget* w = Ctl(dlg, id, "ComboReset", GTK_TYPE_COMBO_BOX_TEXT)) {
            // Removing the entries also drops the selection, which GTK announces as a change; the
            // procedure must not take that for the user's choice.
            Quiet q(G(dlg), w);
            gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(w));
        }
    }

    void ComboAdd(HostDlg* dlg, int32_t id, const std::string& utf8) override {
        if (GtkWidget* w = Ctl(dlg, id, "ComboAdd", GTK_TYPE_COMBO_BOX_TEXT)) {
            Quiet q(G(dlg), w);
            gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(w), utf8.c_str());
        }
    }

    void ComboSetSel(HostDlg* dlg, int32_t id, int32_t index) override {
        GtkWidget* w = Ctl(dlg, id, "ComboSetSel", GTK_TYPE_COMBO_BOX_TEXT);
        if (!w)
            return;
        GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(w));
        const int count = model ? gtk_tree_model_iter_n_children(model, nullptr) : 0;
        Quiet q(G(dlg), w);
        // An index outside the entries clears the selection: with 3 entries, 0 to 2 select and 3
        // or -1 leave none chosen.
        gtk_combo_box_set_active(GTK_COMBO_BOX(w), index >= 0 && index < count ? index : -1);
    }

    int32_t ComboGetSel(const HostDlg* dlg, int32_t id) override {
        GtkWidget* w = Ctl(dlg, id, "ComboGetSel", GTK_TYPE_COMBO_BOX_TEXT);
        return w ? gtk_combo_box_get_active(GTK_COMBO_BOX(w)) : -1;
    }

    // The tabs have empty pages: what a tab shows lives in the dialog's
    // child pages.
    void TabAdd(HostDlg* dlg, int32_t id, const std::string& utf8) override {
        GtkWidget* w = Ctl(dlg, id, "TabAdd", GTK_TYPE_NOTEBOOK);
        if (!w)
            return;
        // The first page added becomes the current one and makes GTK emit a switch, which would
        // look like the user choosing a tab.
        Quiet q(G(dlg), w);
        GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        // The empty page has to be shown, as the notebook refuses to switch to a page whose child
        // is hidden.
        gtk_widget_show(page);
        gtk_notebook_append_page(GTK_NOTEBOOK(w), page, gtk_label_new(utf8.c_str()));
    }

    void TabSetSel(HostDlg* dlg, int32_t id, int32_t index) override {
        GtkWidget* w = Ctl(dlg, id, "TabSetSel", GTK_TYPE_NOTEBOOK);
        // Out-of-range numbers are ignored, so the shown tab stays. GTK itself would take a
        // negative number as the last page.
        if (!w || index < 0 || index >= gtk_notebook_get_n_pages(GTK_NOTEBOOK(w)))
            return;
        Quiet q(G(dlg), w);
        gtk_notebook_set_current_page(GTK_NOTEBOOK(w), index);
    }

    int32_t TabGetSel(const HostDlg* dlg, int32_t id) override {
        GtkWidget* w = Ctl(dlg, id, "TabGetSel", GTK_TYPE_NOTEBOOK);
        return w ? gtk_notebook_get_current_page(GTK_NOTEBOOK(w)) : -1;
    }

    // -----------------------------------------------------------------------
    // Lists.

    void LvSetup(HostDlg* dlg, int32_t id, int checkBoxes) override {
        GtkList* l = List(dlg, id, "LvSetup");
        if (!l)
            return;
        // Takes the first column away until none is left; the columns behind it move up each time.
        while (GtkTreeViewColumn* c = gtk_tree_view_get_column(l->view, 0))
            gtk_tree_view_remove_column(l->view, c);
        l->columns = 0;
        l->checkBoxes = checkBoxes != 0;
        l->pressPending = false;
        if (l->checkBoxes) {
            GtkCellRenderer* toggle = gtk_cell_renderer_toggle_new();
            // The "toggled" signal comes from the renderer and not from the view, so the renderer
            // needs the list's number as well for OnRowToggled.
            g_object_set_data(G_OBJECT(toggle), "tess-id", GINT_TO_POINTER(id));
            g_signal_connect(toggle, "toggled", G_CALLBACK(OnRowToggled), G(dlg));
            GtkTreeViewColumn* c = gtk_tree_view_column_new();
            gtk_tree_view_column_pack_start(c, toggle, FALSE);
            gtk_tree_view_append_column(l->view, c);
        }
        // With no text columns yet the new store holds just the colours at 0 and 1 and the check
        // at 2. Columns added later push these back.
        NewStore(l, 0);
        BindColumns(l);
    }

    void LvAddColumn(HostDlg* dlg, int32_t id, const std::string& utf8Title, int32_t align,
                     int32_t width) override {
        GtkList* l = List(dlg, id, "LvAddColumn");
        if (!l)
            return;
        // The store gains a text column; rows already there keep their texts
        // and states.
        const int32_t rows = RowCount(l);
        GtkListStore* old = l->store;
        // NewStore gives up both the list's and the view's hold on the old store. This extra
        // reference keeps it readable until CopyRows is done.
        if (old)
            g_object_ref(old);
        ++l->columns;
        NewStore(l, rows);
        if (old) {
            // One text column fewer is the old store's layout. Going from 2 to 3 texts, the
            // colours and check move from 2, 3, 4 to 3, 4, 5, and the new third text starts empty.
            CopyRows(GTK_TREE_MODEL(old), l->columns - 1, l);
            g_object_unref(old);
        }
        GtkCellRenderer* text = gtk_cell_renderer_text_new();
        const float x = align == 1 ? 1.0f : align == 2 ? 0.5f : 0.0f;
        g_object_set(text, "xalign", x, nullptr);
        GtkTreeViewColumn* c = gtk_tree_view_column_new();
        gtk_tree_view_column_set_title(c, utf8Title.c_str());
        gtk_tree_view_column_set_alignment(c, x);
        gtk_tree_view_column_pack_start(c, text, TRUE);
        gtk_tree_view_column_set_sizing(c, GTK_TREE_VIEW_COLUMN_FIXED);
        // A width of 0 or less becomes 1 pixel. The user can still widen the column.
        gtk_tree_view_column_set_fixed_width(c, std::max(1, (int)width));
        gtk_tree_view_column_set_resizable(c, TRUE);
        // The store column this one shows. Its place in the view would not do, since a check box
        // column in front shifts the text columns by one.
        g_object_set_data(G_OBJECT(c), "tess-column", GINT_TO_POINTER(l->columns - 1));
        gtk_tree_view_append_column(l->view, c);
        // Rebinds the older columns too: adding a text moved the colour and check columns they
        // draw from.
        BindColumns(l);
    }

    void LvSetRowCount(HostDlg* dlg, int32_t id, int32_t count) override {
        if (GtkList* l = List(dlg, id, "LvSetRowCount")) {
            Quiet q(G(dlg), gtk_tree_view_get_selection(l->view));
            // A press made on the old rows is forgotten, so its release does not report a row
            // number that now means something else.
            l->pressPending = false;
            NewStore(l, count);
        }
    }

    int32_t LvRowCount(const HostDlg* dlg, int32_t id) override {
        GtkList* l = List(dlg, id, "LvRowCount");
        return l ? RowCount(l) : 0;
    }

    void LvSetCell(HostDlg* dlg, int32_t id, int32_t row, int32_t column,
                   const std::string& utf8) override {
        GtkList* l = List(dlg, id, "LvSetCell");
        GtkTreeIter iter;
        // A cell outside the list is ignored without counting as a miss. The tests run left to
        // right, so the list is known to exist before its columns and store are read.
        if (!l || column < 0 || column >= l->columns || !RowIter(l, row, &iter))
            return;
        gtk_list_store_set(l->store, &iter, column, utf8.c_str(), -1);
    }

    void LvSetRowColours(HostDlg* dlg, int32_t id, int32_t row, uint32_t text,
                         uint32_t background) override {
        GtkList* l = List(dlg, id, "LvSetRowColours");
        GtkTreeIter iter;
        if (!l || !RowIter(l, row, &iter))
            return;
        const GdkRGBA fg = Rgba(text), bg = Rgba(background);
        gtk_list_store_set(l->store, &iter, l->fgColumn(), &fg, l->bgColumn(), &bg, -1);
    }

    void LvSetDefaultColours(HostDlg* dlg, int32_t id, uint32_t text,
                             uint32_t background) override {
        if (GtkList* l = List(dlg, id, "LvSetDefaultColours")) {
            // Takes effect with the next LvSetRowCount. LvAddColumn also builds a new store, but
            // copies the rows' existing colours back over the defaults.
            l->defText = text;
            l->defBack = background;
        }
    }

    void LvSetRowCheck(HostDlg* dlg, int32_t id, int32_t row, int checked) override {
        GtkList* l = List(dlg, id, "LvSetRowCheck");
        GtkTreeIter iter;
        if (l && RowIter(l, row, &iter))
            gtk_list_store_set(l->store, &iter, l->checkColumn(), checked ? TRUE : FALSE, -1);
    }

    int LvGetRowCheck(const HostDlg* dlg, int32_t id, int32_t row) override {
        GtkList* l = List(dlg, id, "LvGetRowCheck");
        GtkTreeIter iter;
        if (!l || !RowIter(l, row, &iter))
            return 0;
        gboolean checked = FALSE;
        gtk_tree_model_get(GTK_TREE_MODEL(l->store), &iter, l->checkColumn(), &checked, -1);
        return checked ? 1 : 0;
    }

    int32_t LvGetSel(const HostDlg* dlg, int32_t id) override {
        GtkList* l = List(dlg, id, "LvGetSel");
        if (!l)
            return -1;
        GtkTreeModel* model = nullptr;
        GtkTreeIter iter;
        if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(l->view), &model, &iter))
            return -1;
        GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
        const int32_t row = gtk_tree_path_get_indices(path)[0];
        gtk_tree_path_free(path);
        return row;
    }

    void LvSelect(HostDlg* dlg, int32_t id, int32_t row) override {
        GtkList* l = List(dlg, id, "LvSelect");
        if (!l)
            return;
        // A row outside the list clears the selection, the same as -1.
        SelectQuietly(G(dlg), l->view, row >= 0 && row < RowCount(l) ? row : -1);
    }

    void LvEnsureVisible(HostDlg* dlg, int32_t id, int32_t row) override {
        GtkList* l = List(dlg, id, "LvEnsureVisible");
        if (!l || row < 0 || row >= RowCount(l))
            return;
        GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
        // With alignment off, GTK scrolls the least it can and stays put when the row is already
        // visible.
        gtk_tree_view_scroll_to_cell(l->view, path, nullptr, FALSE, 0, 0);
        gtk_tree_path_free(path);
    }

    int32_t LvTopRow(const HostDlg* dlg, int32_t id) override {
        GtkList* l = List(dlg, id, "LvTopRow");
        // Before the view has been realized there is no scroll position to ask about, and the list
        // counts as standing at its top.
        if (!l || !gtk_widget_get_realized(GTK_WIDGET(l->view)))
            return 0;
        GtkTreePath* start = nullptr;
        if (!gtk_tree_view_get_visible_range(l->view, &start, nullptr) || !start)
            return 0;
        const int32_t row = gtk_tree_path_get_indices(start)[0];
        gtk_tree_path_free(start);
        return row;
    }

    int32_t LvRowsPerPage(const HostDlg* dlg, int32_t id) override {
        GtkList* l = List(dlg, id, "LvRowsPerPage");
        if (!l || !gtk_widget_get_realized(GTK_WIDGET(l->view)))
            return 1;
        GdkRectangle visible{};
        gtk_tree_view_get_visible_rect(l->view, &visible);
        int rowHeight = 0;
        // The first row's background area gives the full height of a row, with the space between
        // rows included, which is what scrolling moves by.
        if (RowCount(l) > 0) {
            GdkRectangle r{};
            GtkTreePath* path = gtk_tree_path_new_first();
            gtk_tree_view_get_background_area(l->view, path, nullptr, &r);
            gtk_tree_path_free(path);
            rowHeight = r.height;
        }
        // An empty list has no row to measure, so the first column's cell size stands in for it.
        // If that gives nothing either, the answer is 1.
        if (rowHeight <= 0)
            if (GtkTreeViewColumn* c = gtk_tree_view_get_column(l->view, 0))
                gtk_tree_view_column_cell_get_size(c, nullptr, nullptr, nullptr, nullptr,
                                                   &rowHeight);
        if (rowHeight <= 0)
            return 1;
        // Whole rows only: a visible height of 205 with rows of 20 gives 10. The floor of 1 keeps
        // a caller that pages by this number moving even in a very small list.
        return std::max(1, visible.height / rowHeight);
    }

    // -----------------------------------------------------------------------
    // Choosers and boxes.

    int FileName(HostDlg* owner, const std::vector<std::string>& utf8Filter,
                 const std::string& initial, int mode, std::string* chosen) override {
        if (!GtkStarted())
            return 0;
        const bool save = mode == 1;
        GtkWidget* chooser = gtk_file_chooser_dialog_new(
            save ? "Save" : "Open", nullptr,
            save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
            GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
        GtkFileChooser* fc = GTK_FILE_CHOOSER(chooser);
        // Limits the choice to local files, so that the answer can be given as a native path.
        gtk_file_chooser_set_local_only(fc, TRUE);
        if (save)
            gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
        // Steps through pairs; a description left over without a pattern is skipped.
        for (size_t i = 0; i + 1 < utf8Filter.size(); i += 2) {
            GtkFileFilter* f = gtk_file_filter_new();
            gtk_file_filter_set_name(f, utf8Filter[i].c_str());
            for (const std::string& p : SplitPatterns(utf8Filter[i + 1]))
                gtk_file_filter_add_pattern(f, AnyCase(p).c_str());
            gtk_file_chooser_add_filter(fc, f);  // the first added is the one chosen
        }
        SetInitial(fc, initial, save);
        GdkWindow* foreign = nullptr;
        if (GtkWindow* top = TopOf(owner))
            gtk_window_set_transient_for(GTK_WINDOW(chooser), top);
        else
            foreign = GtkSetForeignOwner(chooser, SdlWindowOf(MainWindow()), true);
        gtk_window_set_modal(GTK_WINDOW(chooser), TRUE);
        int response;
        {
            ModalPump pump;
            response = gtk_dialog_run(GTK_DIALOG(chooser));
        }
        int ok = 0;
        if (response == GTK_RESPONSE_ACCEPT) {
            // GTK returns a new string, freed after copying. On cancel, or when there is no file
            // name, chosen keeps what the caller had in it.
            if (char* name = gtk_file_chooser_get_filename(fc)) {
                *chosen = name;
                g_free(name);
                ok = 1;
            }
        }
        gtk_widget_destroy(chooser);
        // Released after the chooser that used it as its owner is destroyed.
        if (foreign)
            g_object_unref(foreign);
        return ok;
    }

    int MessageBox(HostDlg* owner, const std::string& utf8Text, const std::string& utf8Title,
                   uint32_t style) override {
        const int answer =
            GtkMessageBoxOver(TopOf(owner), SdlWindowOf(MainWindow()), utf8Text, utf8Title, style);
        if (answer > 0)
            return answer;
        // GTK could not show it: the host's own box.
        return Host_MessageBox(MainWindow(), Host_Utf8ToSjis(utf8Text).c_str(),
                               Host_Utf8ToSjis(utf8Title).c_str(), style);
    }

    void PreviewSet(HostDlg* dlg, int32_t id, const uint16_t* pixels, int32_t width, int32_t height,
                    int32_t pitch, bool is555) override {
        GtkWidget* w = Ctl(dlg, id, "PreviewSet", GTK_TYPE_DRAWING_AREA);
        if (!w)
            return;
        GtkPreview& p = G(dlg)->previews[id];
        if (p.image) {
            cairo_surface_destroy(p.image);
            p.image = nullptr;
        }
        // pitch counts bytes from one line to the next, so 320 pixels need at least 640. A null,
        // empty or too narrow picture just removes the old one, and the redraw below clears the
        // area.
        if (pixels && width > 0 && height > 0 && pitch >= width * 2) {
            p.image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
            // Cairo needs a flush before its memory is written directly and the dirty mark
            // afterwards, or it may go on using what it had cached.
            cairo_surface_flush(p.image);
            unsigned char* out = cairo_image_surface_get_data(p.image);
            const int stride = cairo_image_surface_get_stride(p.image);
            for (int32_t y = 0; y < height; ++y) {
                // Source and target lines are stepped separately in bytes, as the caller's pitch
                // and cairo's stride can both be longer than the pixels they hold.
                const uint16_t* src =
                    (const uint16_t*)((const unsigned char*)pixels + (size_t)y * pitch);
                uint32_t* dst = (uint32_t*)(out + (size_t)y * stride);
                for (int32_t x = 0; x < width; ++x)
                    dst[x] = Rgb24(src[x], is555);
            }
            cairo_surface_mark_dirty(p.image);
            gtk_widget_set_size_request(w, width, height);
        }
        gtk_widget_queue_draw(w);
    }

    void Pump() override { GtkPump(); }

private:
    // Widens each colour by repeating its top bits below, so the full range is reached: 31 becomes
    // 248 | 7 = 255, 16 becomes 128 | 4 = 132, and a six-bit 63 becomes 252 | 3 = 255. In 5-6-5,
    // 0xF800 gives 0xFF0000. The top bit of a 5-5-5 pixel is ignored.
    static uint32_t Rgb24(uint16_t v, bool is555) {
        uint32_t r, g, b;
        if (is555) {
            r = (v >> 10) & 31;
            g = (v >> 5) & 31;
            b = v & 31;
            g = g << 3 | g >> 2;
        } else {
            r = v >> 11;
            g = (v >> 5) & 63;
            b = v & 31;
            g = g << 2 | g >> 4;
        }
        r = r << 3 | r >> 2;
        b = b << 3 | b >> 2;
        return r << 16 | g << 8 | b;
    }

    // Looks in the dialog's own layout. A child page keeps its builder as well, so a page with its
    // own "pages" stack can hold further pages.
    static GtkStack* StackOf(HostDlg* dlg) {
        if (!dlg)
            return nullptr;
        GObject* o = gtk_builder_get_object(G(dlg)->builder, "pages");
        return o && GTK_IS_STACK(o) ? GTK_STACK(o) : nullptr;
    }

    // Needs d->window, so it runs after RunModal has swapped in its own dialog. An owner that is a
    // page is resolved to its parent's window.
    static void SetOwner(GtkDlg* d, HostDlg* owner) {
        if (GtkWindow* top = TopOf(owner))
            gtk_window_set_transient_for(GTK_WINDOW(d->window), top);
        else
            d->foreign = GtkSetForeignOwner(d->window, SdlWindowOf(MainWindow()), false);
    }

    // Releases what the dialog holds, and d last. The widgets are destroyed before d, since their
    // handlers carry d as data. It must not run while gtk_dialog_run is still active for this
    // dialog; Destroy leaves that case to RunModal.
    static void Free(GtkDlg* d) {
        for (auto& p : d->previews)
            if (p.second.image)
                cairo_surface_destroy(p.second.image);
        for (auto& l : d->lists)
            if (l.second.store)
                g_object_unref(l.second.store);
        for (GtkWidget* none : d->noneRadios)
            g_object_unref(none);
        // A child page is removed from its parent's stack by this; a window takes its whole
        // content with it. The builder is released after both, as it still refers to the same
        // objects.
        if (d->page)
            gtk_widget_destroy(d->page);
        if (d->window)
            gtk_widget_destroy(d->window);
        if (d->foreign)
            g_object_unref(d->foreign);
        g_object_unref(d->builder);
        delete d;
    }

    static int32_t RowCount(GtkList* l) {
        return l->store ? gtk_tree_model_iter_n_children(GTK_TREE_MODEL(l->store), nullptr) : 0;
    }

    // Copies the first columns texts, the colours and checks of old's rows.
    static void CopyRows(GtkTreeModel* old, int32_t columns, GtkList* l) {
        GtkTreeIter from, to;
        // Walks both stores in step and stops at the end of the shorter one, so the target has to
        // hold its empty rows beforehand.
        bool more = gtk_tree_model_get_iter_first(old, &from) &&
                    gtk_tree_model_get_iter_first(GTK_TREE_MODEL(l->store), &to);
        while (more) {
            for (int32_t c = 0; c < columns; ++c) {
                char* text = nullptr;
                // The model hands out copies of strings and colours, and the store makes its own
                // again, so each copy is freed here.
                gtk_tree_model_get(old, &from, c, &text, -1);
                gtk_list_store_set(l->store, &to, c, text, -1);
                g_free(text);
            }
            GdkRGBA* fg = nullptr;
            GdkRGBA* bg = nullptr;
            gboolean checked = FALSE;
            // Reads at the old store's places, found from its own text count, and writes at the
            // list's current ones. Mixing the two would put colours into a text column.
            gtk_tree_model_get(old, &from, columns, &fg, columns + 1, &bg, columns + 2, &checked,
                               -1);
            gtk_list_store_set(l->store, &to, l->fgColumn(), fg, l->bgColumn(), bg,
                               l->checkColumn(), checked, -1);
            if (fg)
                gdk_rgba_free(fg);
            if (bg)
                gdk_rgba_free(bg);
            more = gtk_tree_model_iter_next(old, &from) &&
                   gtk_tree_model_iter_next(GTK_TREE_MODEL(l->store), &to);
        }
    }

    // Points every column's renderers at the store's columns (they move when
    // a text column is added).
    static void BindColumns(GtkList* l) {
        const int n = (int)gtk_tree_view_get_n_columns(l->view);
        for (int i = 0; i < n; ++i) {
            GtkTreeViewColumn* c = gtk_tree_view_get_column(l->view, i);
            GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(c));
            for (GList* r = cells; r; r = r->next) {
                GtkCellRenderer* cell = GTK_CELL_RENDERER(r->data);
                // The old bindings go first, or an attribute could stay tied to a store column
                // that now holds another type.
                gtk_tree_view_column_clear_attributes(c, cell);
                if (GTK_IS_CELL_RENDERER_TOGGLE(cell)) {
                    // The check cell follows the row's background colour as well, so a coloured
                    // row has no gap at its box.
                    gtk_tree_view_column_add_attribute(c, cell, "active", l->checkColumn());
                    gtk_tree_view_column_add_attribute(c, cell, "cell-background-rgba",
                                                       l->bgColumn());
                } else {
                    const int column =
                        GPOINTER_TO_INT(g_object_get_data(G_OBJECT(c), "tess-column"));
                    gtk_tree_view_column_add_attribute(c, cell, "text", column);
                    gtk_tree_view_column_add_attribute(c, cell, "foreground-rgba", l->fgColumn());
                    gtk_tree_view_column_add_attribute(c, cell, "cell-background-rgba",
                                                       l->bgColumn());
                }
            }
            g_list_free(cells);
        }
    }

    // "*.wa2;*.txt" into its patterns.
    static std::vector<std::string> SplitPatterns(const std::string& text) {
        std::vector<std::string> out;
        size_t start = 0;
        // Stepping past the separator ends the loop once the last piece, which reaches to the
        // text's end, is taken. "*.wa2; ;*.txt" gives two patterns: blanks around a piece are
        // trimmed and empty pieces dropped.
        while (start <= text.size()) {
            size_t end = text.find(';', start);
            if (end == std::string::npos)
                end = text.size();
            std::string p = text.substr(start, end - start);
            while (!p.empty() && p.front() == ' ')
                p.erase(p.begin());
            while (!p.empty() && p.back() == ' ')
                p.pop_back();
            if (!p.empty())
                out.push_back(p);
            start = end + 1;
        }
        return out;
    }

    // A pattern that matches without regard to case: "*.wa2" → "*.[wW][aA]2".
    static std::string AnyCase(const std::string& pattern) {
        std::string out;
        for (char ch : pattern) {
            const unsigned char c = (unsigned char)ch;
            // Only ASCII letters are doubled. The bytes of a multi-byte UTF-8 character pass
            // through unchanged, since brackets between them would break the character.
            if (c < 0x80 && g_ascii_isalpha(c)) {
                out += '[';
                out += (char)g_ascii_tolower(c);
                out += (char)g_ascii_toupper(c);
                out += ']';
            } else {
                out += ch;
            }
        }
        return out;
    }

    // The chooser starts at the initial file, or in its folder.
    static void SetInitial(GtkFileChooser* fc, const std::string& initial, bool save) {
        if (initial.empty())
            return;
        if (g_file_test(initial.c_str(), G_FILE_TEST_IS_DIR)) {
            gtk_file_chooser_set_current_folder(fc, initial.c_str());
            return;
        }
        char* folder = g_path_get_dirname(initial.c_str());
        char* base = g_path_get_basename(initial.c_str());
        // An existing file is selected itself. For one that does not exist the chooser opens in
        // its folder, and if that is missing too it stays where GTK starts it.
        if (g_file_test(initial.c_str(), G_FILE_TEST_IS_REGULAR)) {
            gtk_file_chooser_set_filename(fc, initial.c_str());
        } else if (g_file_test(folder, G_FILE_TEST_IS_DIR)) {
            gtk_file_chooser_set_current_folder(fc, folder);
        }
        // When saving, the name is filled in even if no such file exists yet. "." and "/" are what
        // GLib gives for paths without a real file name, so they are not offered.
        if (save && base && std::strcmp(base, ".") != 0 && std::strcmp(base, "/") != 0)
            gtk_file_chooser_set_current_name(fc, base);
        g_free(folder);
        g_free(base);
    }
};

// Above 0 while GtkPump or GtkWait is dispatching. A handler that leads back into either finds it
// set and returns, so GLib's work is not run again from inside itself.
int g_pumpDepth = 0;

}  // namespace

// GLib's pending work, never waiting: at most 256 dispatches a frame, so
// that a busy source cannot hold the game's frame.
void host_detail::GtkPump() {
    if (!GtkStarted() || g_pumpDepth > 0)
        return;
    ++g_pumpDepth;
    // FALSE asks for work that is ready now, and the loop ends early once an iteration finds none.
    for (int i = 0; i < 256 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
    --g_pumpDepth;
}

namespace {

// The file descriptor of SDL's X connection, -1 when it has none.
int SdlConnection() {
#ifdef GDK_WINDOWING_X11
    SDL_Window* w = SdlWindowOf(MainWindow());
    SDL_SysWMinfo info;
    // SDL requires the version to be filled in before the window information is asked for, and the
    // call fails otherwise.
    SDL_VERSION(&info.version);
    if (w && SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11)
        return ConnectionNumber(info.info.x11.display);
#endif
    return -1;
}

}  // namespace

// Sleeps until GLib has work, SDL's X connection has data or the time is up. GLib's own iteration
// would not wake for SDL's events, so its steps are done by hand with SDL's descriptor added to
// the poll. GLib requires their order: prepare, query, poll, check, dispatch.
void host_detail::GtkWait(int timeoutMs) {
    GMainContext* ctx = g_main_context_default();
    // The context is acquired last, so that the earlier reasons to return leave nothing to
    // release.
    if (!GtkStarted() || g_pumpDepth > 0 || !g_main_context_acquire(ctx))
        return;
    ++g_pumpDepth;
    const int sdl = SdlConnection();
    gint priority = 0;
    g_main_context_prepare(ctx, &priority);
    std::vector<GPollFD> fds(16);
    gint timeout = -1;
    gint n;
    // The query answers how many descriptors it needs; when that is more than there is room for,
    // the array grows and the query is repeated. Afterwards it is cut to the number in use.
    while ((n = g_main_context_query(ctx, priority, &timeout, fds.data(), (gint)fds.size())) >
           (gint)fds.size())
        fds.resize((size_t)n);
    fds.resize((size_t)n);
    // Without SDL's connection to wait on, SDL is looked at again soon.
    const int most = sdl >= 0 ? timeoutMs : std::min(timeoutMs, 5);
    // A negative timeout means GLib would wait without limit. With timeoutMs 16 and SDL's
    // connection known, -1 and 40 both become 16 while 3 stays 3; without the connection the limit
    // is 5.
    if (timeout < 0 || timeout > most)
        timeout = most;
    std::vector<GPollFD> all = fds;
    // SDL's entry goes last, so the entries before it still line up with GLib's.
    if (sdl >= 0)
        all.push_back(GPollFD{sdl, G_IO_IN, 0});
    g_poll(all.data(), (guint)all.size(), timeout);
    // Brings the poll's results back to GLib's own array without SDL's entry, which GLib did not
    // ask for and must not be handed in the check.
    std::copy(all.begin(), all.begin() + (ptrdiff_t)fds.size(), fds.begin());
    if (g_main_context_check(ctx, priority, fds.data(), (gint)fds.size()))
        g_main_context_dispatch(ctx);
    g_main_context_release(ctx);
    // Lowered before GtkPump, which would otherwise return at once and leave the rest of the ready
    // work for later.
    --g_pumpDepth;
    GtkPump();
}

// Makes the object and touches no GTK yet; that happens in Start. The caller receives the pointer
// and with it the ownership.
DlgBackend* host_detail::NewGtkDlgBackend() {
    return new GtkDlgBackend;
}
