// The headless back end of the dialog layer: every dialog held in memory as
// the controls its layout file gives (read with GMarkup, the same bytes GTK
// builds from), driven through host_dialogsim.h as a person drives the real
// windows. Modals run by calling the modal driver until they end; message
// boxes and file choosers take queued answers; what happens is reported to
// the event sink, one line each.
#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "platform/host/host.h"
#include "platform/host/host_dialog.h"
#include "platform/host/host_dialog_internal.h"
#include "platform/host/host_dialogsim.h"
#include "platform/host/host_internal.h"

using namespace host_detail;

namespace {

// A model window's outer size.
constexpr int32_t kWindowWidth = 320, kWindowHeight = 240;
// Whole rows a list shows.
constexpr int32_t kRowsPerPage = 16;
// Colours of a list's rows until told otherwise (0x00BBGGRR).
constexpr uint32_t kDefaultText = 0x000000, kDefaultBack = 0xFFFFFF;

// Callers compose their lines in UTF-8; the conversion to Shift-JIS for Host_DebugOutput is done
// here.
void Debug(const std::string& utf8) {
    Host_DebugOutput(Host_Utf8ToSjis(utf8).c_str(), false);
}

// ---------------------------------------------------------------------------
// Layouts.

struct Column {
    // LvAddColumn fills a Column by position, so the order of these members matters.
    std::string title;
    int32_t align = 0, width = 0;
};

// The cells grow on demand in LvSetCell, so a row may hold fewer cells than the list has columns;
// DlgSim_Dump fills the gap with empty text.
struct Row {
    std::vector<std::string> cells;
    // While false, text and back are ignored and the list's defText and defBack apply.
    bool coloured = false;
    uint32_t text = 0, back = 0;
    bool checked = false;
};

// One struct serves all kinds, and kind decides which of the fields mean anything. Controls are
// copied whole from the cached layout into each dialog, which is why parent and frame are indices
// and not pointers: they stay right in the copy as long as the order of the vector is kept.
struct Control {
    std::string name;   // "1037", else the label path
    std::string xmlId;  // the id in the layout file
    int32_t id = -1;    // the number; -1 for an unnumbered control
    std::string kind;   // button, check, radio, edit, static, group, list, tab, combo, pages,
                        // preview
    std::string text;   // label, entry text
    std::string group;  // radio: the id of its group's first radio
    // Lower than the control's own index, since an enclosing object is parsed first; a walk up the
    // parents therefore ends at -1.
    int parent = -1;    // the nearest enclosing control (a group box, a stack)
    int frame = -1;     // the nearest enclosing group box
    bool checked = false;
    bool enabled = true, visible = true;
    // List.
    bool checkBoxes = false;
    std::vector<Column> columns;
    std::vector<Row> rows;
    // sel is a row index or -1 for none; top is the first row shown.
    int32_t sel = -1, top = 0;
    uint32_t defText = kDefaultText, defBack = kDefaultBack;
    // Combo, tab.
    std::vector<std::string> items;
    // Index into items, -1 for none.
    int32_t itemSel = -1;
    // Preview: the last picture set (rows packed, width x 2 bytes each).
    std::vector<uint16_t> picture;
    // Both stay 0 while picture is empty.
    int32_t pictureWidth = 0, pictureHeight = 0;
    bool picture555 = false;
};

// ok turns true only at the end of LayoutOf; a missing or unreadable file leaves an entry with ok
// false and no controls.
struct Layout {
    bool ok = false;
    std::string title;
    std::vector<Control> controls;
};

// A class outside the table gives nullptr, and OnStart then treats the object as a plain container
// whose only use is to pass its flags on to what it holds.
const char* KindOfClass(const char* cls) {
    static const struct {
        const char* cls;
        const char* kind;
    } kinds[] = {
        {"GtkButton", "button"},      {"GtkToggleButton", "check"},  {"GtkCheckButton", "check"},
        {"GtkRadioButton", "radio"},  {"GtkEntry", "edit"},          {"GtkLabel", "static"},
        {"GtkFrame", "group"},        {"GtkTreeView", "list"},       {"GtkNotebook", "tab"},
        {"GtkComboBoxText", "combo"}, {"GtkDrawingArea", "preview"}, {"GtkStack", "pages"},
    };
    for (const auto& k : kinds)
        if (std::strcmp(k.cls, cls) == 0)
            return k.kind;
    return nullptr;
}

// Case does not matter: "True" and "YES" are true. Text outside the list, the empty string
// included, is false.
bool ParseBool(const std::string& v) {
    std::string s;
    for (char c : v)
        s.push_back((char)g_ascii_tolower(c));
    return s == "true" || s == "yes" || s == "1" || s == "t" || s == "y";
}

// The parse: a stack of open elements; properties go to the innermost
// object unless inside <packing> (a container's, not the object's).
struct ParseState {
    // Points at the entry in LayoutOf's cache, so the callbacks fill that entry directly.
    Layout* out = nullptr;
    // One for each open object element. OnStart pushes one on every path, ignored objects
    // included, because OnEnd pops one for each closing tag without looking at what it was.
    struct Obj {
        int control = -1;      // index in out->controls, -1 for a container or the window
        bool root = false;     // the window "dlg"
        bool ignored = false;  // outside the window
        // A control opened inside the container reads these once, at its start tag, so they count
        // only if the container's properties come before its children. A control's own flags are
        // kept in Control instead.
        bool visible = true, sensitive = true;  // of a plain container
        bool frameLabel = false;                // a GtkLabel that is its frame's label widget
        int frameOwner = -1;                    // that frame
    };
    std::vector<Obj> objs;
    std::vector<std::string> elements;
    bool inPacking = false;
    // A count, so that closing an inner packing element does not end an outer one.
    int packingDepth = 0;
    std::string property;  // the property being read
    // Gathered piece by piece in OnText and used when the property closes.
    std::string value;
    bool inProperty = false;
    // Lets only the first "dlg" window be the root; still false after the parse, it makes LayoutOf
    // reject the file.
    bool sawRoot = false;
    std::string childType;  // type of the innermost <child>
    // Effective flags and ids of the enclosing objects.
    int CurrentControl() const {
        // Labels are passed over, so a "static" never becomes the parent of another control.
        for (auto it = objs.rbegin(); it != objs.rend(); ++it)
            if (it->control >= 0 && out->controls[it->control].kind != "static")
                return it->control;
        return -1;
    }
    int CurrentFrame() const {
        // Finds the group box whose text Finish puts before the label of a control without an id.
        for (auto it = objs.rbegin(); it != objs.rend(); ++it)
            if (it->control >= 0 && out->controls[it->control].kind == "group")
                return it->control;
        return -1;
    }
    bool InsideHidden() const {
        // Sees only the flags of plain containers, as the Obj of a control keeps its defaults. A
        // hidden enclosing control is found later, through the parent chain in EffectiveVisible.
        for (const Obj& o : objs)
            if (!o.visible)
                return true;
        return false;
    }
    bool InsideDisabled() const {
        // The counterpart for sensitivity; disabled enclosing controls are left to
        // EffectiveEnabled.
        for (const Obj& o : objs)
            if (!o.sensitive)
                return true;
        return false;
    }
    // Testing the innermost object is enough, since everything opened inside an ignored object is
    // marked ignored as well.
    bool Ignoring() const { return !objs.empty() && objs.back().ignored; }
};

// GMarkup passes names and values as parallel arrays, ended by a null name.
const char* Attr(const char** names, const char** values, const char* name) {
    for (int i = 0; names[i]; ++i)
        if (std::strcmp(names[i], name) == 0)
            return values[i];
    return nullptr;
}

// Turns each start tag into state: packing and child set context, object pushes an Obj and perhaps
// a Control, property begins collecting text. The values are applied in OnEnd, when the text is
// complete.
void OnStart(GMarkupParseContext*, const char* element, const char** names, const char** values,
             gpointer data, GError**) {
    auto* st = (ParseState*)data;
    st->elements.push_back(element);
    if (std::strcmp(element, "packing") == 0) {
        st->inPacking = true;
        ++st->packingDepth;
        return;
    }
    if (std::strcmp(element, "child") == 0) {
        const char* type = Attr(names, values, "type");
        // A nested child element without a type overwrites this with "", so "label" reaches only
        // the object directly inside its own child element.
        st->childType = type ? type : "";
        return;
    }
    if (std::strcmp(element, "object") == 0) {
        const char* cls = Attr(names, values, "class");
        const char* id = Attr(names, values, "id");
        ParseState::Obj obj;
        // Within an ignored object this branch is taken again, so its whole subtree stays out of
        // the model.
        if (st->objs.empty() || st->Ignoring()) {
            // A top-level object: the window, or a model or adjustment.
            const bool isRoot = st->objs.empty() && !st->sawRoot && id &&
                                std::strcmp(id, "dlg") == 0 && cls &&
                                std::strcmp(cls, "GtkWindow") == 0;
            obj.root = isRoot;
            obj.ignored = !isRoot;
            if (isRoot)
                st->sawRoot = true;
            st->objs.push_back(obj);
            return;
        }
        const char* kind = cls ? KindOfClass(cls) : nullptr;
        // Only a stack with the id "pages" can hold child dialogs; another stack is demoted to a
        // container, and CreateChild does not take it for a page holder.
        if (kind && std::strcmp(kind, "pages") == 0 && !(id && std::strcmp(id, "pages") == 0))
            kind = nullptr;  // a stack of its own arranging
        const bool parentIsFrame = !st->objs.empty() && st->objs.back().control >= 0 &&
                                   st->out->controls[st->objs.back().control].kind == "group";
        // The label widget of a frame does not become a control. Its text is handed to the frame
        // by ApplyProperty, so the frame can be found and named by it.
        if (kind && std::strcmp(kind, "static") == 0 && st->childType == "label" && parentIsFrame) {
            obj.frameLabel = true;
            obj.frameOwner = st->objs.back().control;
            st->objs.push_back(obj);
            return;
        }
        if (kind) {
            Control c;
            c.kind = kind;
            c.xmlId = id ? id : "";
            // Taken before obj is pushed, otherwise the control would find itself as its own
            // parent or frame.
            c.parent = st->CurrentControl();
            c.frame = st->CurrentFrame();
            c.visible = !st->InsideHidden();
            c.enabled = !st->InsideDisabled();
            // The size before the push is the index the new control gets.
            obj.control = (int)st->out->controls.size();
            st->out->controls.push_back(std::move(c));
        }
        st->objs.push_back(obj);
        return;
    }
    if (std::strcmp(element, "property") == 0) {
        const char* name = Attr(names, values, "name");
        st->inProperty = true;
        st->property = name ? name : "";
        std::replace(st->property.begin(), st->property.end(), '_', '-');
        // OnText only appends, so the text of the property before must go first.
        st->value.clear();
    }
}

// Runs when a property closes and sends its value to one of four places: the window's title, a
// frame's text, a container's flags or a control's fields. Packing properties are dropped, since
// they describe the place in the parent and not the object.
void ApplyProperty(ParseState* st) {
    if (st->objs.empty() || st->inPacking || st->Ignoring())
        return;
    ParseState::Obj& obj = st->objs.back();
    const std::string& p = st->property;
    const std::string& v = st->value;
    // Only the title is taken from the window. Its own visible property is passed over, so a
    // window that its file leaves hidden does not hide its controls here.
    if (obj.root) {
        if (p == "title")
            st->out->title = v;
        return;
    }
    if (obj.frameLabel) {
        if (p == "label" && obj.frameOwner >= 0)
            st->out->controls[obj.frameOwner].text = v;
        return;
    }
    if (obj.control < 0) {
        if (p == "visible")
            obj.visible = ParseBool(v);
        else if (p == "sensitive")
            obj.sensitive = ParseBool(v);
        return;
    }
    // The flags are combined with what the enclosing containers gave at the start tag: a control
    // in a hidden container stays hidden even if its own property says visible.
    Control& c = st->out->controls[obj.control];
    if (p == "label" || (p == "text" && c.kind == "edit"))
        c.text = v;
    else if (p == "sensitive")
        c.enabled = c.enabled && ParseBool(v);
    else if (p == "visible")
        c.visible = c.visible && ParseBool(v);
    else if (p == "active")
        c.checked = ParseBool(v);
    else if (p == "group")
        c.group = v;
}

void OnEnd(GMarkupParseContext*, const char* element, gpointer data, GError**) {
    auto* st = (ParseState*)data;
    if (!st->elements.empty())
        st->elements.pop_back();
    if (std::strcmp(element, "packing") == 0) {
        // Packing mode ends only with the outermost packing element.
        if (--st->packingDepth <= 0) {
            st->packingDepth = 0;
            st->inPacking = false;
        }
    } else if (std::strcmp(element, "property") == 0) {
        // The value is whole only now, as GMarkup may deliver the text in several pieces.
        if (st->inProperty)
            ApplyProperty(st);
        st->inProperty = false;
    } else if (std::strcmp(element, "object") == 0) {
        if (!st->objs.empty())
            st->objs.pop_back();
    } else if (std::strcmp(element, "child") == 0) {
        // Cleared so that the type does not reach an object opened after this child.
        st->childType.clear();
    }
}

// The text is not nul-terminated, hence the length. Text between elements, such as indentation, is
// dropped because no property is open.
void OnText(GMarkupParseContext*, const char* text, gsize len, gpointer data, GError**) {
    auto* st = (ParseState*)data;
    if (st->inProperty)
        st->value.append(text, len);
}

// Names, numbers and radio groups once the whole file is read.
void Finish(Layout* layout) {
    // The names are settled first, because a radio without a group or an id takes its name as its
    // group, and the check for a checked radio needs those groups complete.
    std::vector<Control>& cs = layout->controls;
    for (Control& c : cs) {
        const std::string& x = c.xmlId;
        // "c1037" becomes number 1037 with the name "1037". Another id becomes the name as it
        // stands and gets its number later, in LayoutOf.
        if (x.size() > 1 && x[0] == 'c' &&
            std::all_of(x.begin() + 1, x.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
            c.id = (int32_t)std::strtol(x.c_str() + 1, nullptr, 10);
            c.name = std::to_string(c.id);
        } else if (!x.empty()) {
            c.name = x;
        } else if (!c.text.empty()) {
            // With no id the label has to serve: a check "On" in the group box "Sound" is named
            // "Sound/On", and outside a named box just "On". With neither id nor text the name
            // stays empty.
            c.name = c.frame >= 0 && !cs[c.frame].text.empty() ? cs[c.frame].text + "/" + c.text
                                                               : c.text;
        }
    }
    // A radio without a group leads its own; a group with none checked has
    // its first checked (as GTK starts it).
    for (Control& c : cs)
        if (c.kind == "radio" && c.group.empty())
            c.group = c.xmlId.empty() ? c.name : c.xmlId;
    // The members of a group share one string, the leader's id. Only the first member in file
    // order goes on, so each group is looked at once.
    for (size_t i = 0; i < cs.size(); ++i) {
        if (cs[i].kind != "radio")
            continue;
        bool first = true, any = false;
        for (size_t j = 0; j < i; ++j)
            if (cs[j].kind == "radio" && cs[j].group == cs[i].group)
                first = false;
        if (!first)
            continue;
        for (const Control& o : cs)
            if (o.kind == "radio" && o.group == cs[i].group && o.checked)
                any = true;
        if (!any)
            cs[i].checked = true;
    }
}

// Parses a template once and keeps the result for the life of the process. The returned reference
// stays good when other templates are added, since std::map does not move its entries.
const Layout& LayoutOf(int32_t templateId) {
    static std::map<int32_t, Layout> cache;
    auto it = cache.find(templateId);
    if (it != cache.end())
        return it->second;
    // The entry is made before the file is read, so a failure is cached too and is not tried
    // again.
    Layout& layout = cache[templateId];
    const std::string xml = DlgLayout(templateId);
    if (xml.empty())
        return layout;
    ParseState st;
    st.out = &layout;
    // The order is start tag, end tag, text, then passthrough and error, which are not needed.
    GMarkupParser parser = {OnStart, OnEnd, OnText, nullptr, nullptr};
    GMarkupParseContext* ctx =
        g_markup_parse_context_new(&parser, (GMarkupParseFlags)0, &st, nullptr);
    GError* err = nullptr;
    // end_parse also reports elements left open. It is skipped after a failed parse, so err is set
    // at most once.
    bool ok = g_markup_parse_context_parse(ctx, xml.data(), (gssize)xml.size(), &err) &&
              g_markup_parse_context_end_parse(ctx, &err);
    g_markup_parse_context_free(ctx);
    // Well-formed XML without a "dlg" window is a failure as well; err is null then, and the
    // message names the missing window.
    if (!ok || !st.sawRoot) {
        Debug("dialogs: layout d" + std::to_string(templateId) +
              ".ui unreadable: " + (err ? err->message : "no window \"dlg\""));
        if (err)
            g_error_free(err);
        // The callbacks wrote straight into the cached entry, so what they had gathered is thrown
        // away.
        layout = Layout{};
        return layout;
    }
    // Must come before the numbering below, which gives numbers only to controls that Finish left
    // at -1.
    Finish(&layout);
    // The unnumbered controls take the layer's numbers (host_dialog.h).
    const std::vector<std::string> named = DlgNamedControls(templateId);
    for (Control& c : layout.controls) {
        if (c.id >= 0 || c.xmlId.empty())
            continue;
        // The index counts all named objects of the file, not just the controls. This is the same
        // list HostDlg_ControlId searches, so a label gives the same number there and here: the
        // third one is HOSTDLG_NAMED_ID + 2.
        auto at = std::find(named.begin(), named.end(), c.xmlId);
        if (at != named.end())
            c.id = HOSTDLG_NAMED_ID + (int32_t)(at - named.begin());
    }
    layout.ok = true;
    return layout;
}

// ---------------------------------------------------------------------------
// Dialogs.

struct ModelDlg : HostDlg {
    std::string title;
    // The dialog's own copy; changes to it do not reach the cached layout, and the next dialog of
    // the template starts fresh.
    std::vector<Control> controls;
    int32_t x = 0, y = 0;
    // Looked at only for modeless windows; DlgSim_Close lets a modal be closed regardless.
    bool closeBox = true;
    bool pageShown = false;  // a child page: the one its stack shows
    // A modal: running inside RunModal; ended with result; destroyed while
    // running (freed by RunModal when it returns).
    bool running = false, ended = false, zombie = false;
    // Stays -1 for a modal that is destroyed without EndModal having been called.
    intptr_t result = -1;
};

// The cast holds because the dialogs given to this back end were made by Make as ModelDlg.
ModelDlg* M(HostDlg* d) {
    return static_cast<ModelDlg*>(d);
}
const ModelDlg* M(const HostDlg* d) {
    return static_cast<const ModelDlg*>(d);
}

// Every model dialog in creation order, and the modals running, innermost
// last.
std::vector<ModelDlg*> g_dialogs;
std::vector<ModelDlg*> g_modals;

// Null drops the event lines.
void (*g_sink)(const std::string&) = nullptr;
// Called again and again by RunModal; nonzero means go on, 0 means there is no more input.
int (*g_driver)() = nullptr;
// First in, first out; each message box takes one.
std::deque<int> g_answers;
// Likewise for file choosers; an empty string stands for a cancelled one.
std::deque<std::string> g_files;

// A numbered control (one without a number is never found by number).
Control* Find(HostDlg* dlg, int32_t id) {
    // Controls without a number all hold -1, so without this test a search for -1 would return the
    // first of them.
    if (id < 0)
        return nullptr;
    for (Control& c : M(dlg)->controls)
        if (c.id == id)
            return &c;
    return nullptr;
}
const Control* Find(const HostDlg* dlg, int32_t id) {
    // The const is cast away only to share the search; the result is const again.
    return Find(const_cast<HostDlg*>(dlg), id);
}

// The control of a kind (nullptr and a counted miss otherwise). kind null:
// any kind.
Control* Need(HostDlg* dlg, int32_t id, const char* kind, const char* what) {
    // Most calls of the back end come through here, so a wrong number or a wrong kind is counted
    // as a miss and the call then does nothing or returns its default.
    Control* c = Find(dlg, id);
    if (!c || (kind && c->kind != kind)) {
        DlgMiss(dlg, id, what);
        return nullptr;
    }
    return c;
}
const Control* Need(const HostDlg* dlg, int32_t id, const char* kind, const char* what) {
    return Need(const_cast<HostDlg*>(dlg), id, kind, what);
}

// The kinds whose text SetText and GetText work on. For a combo, tab, list, preview or page stack
// both count a miss instead.
bool HasText(const Control& c) {
    return c.kind == "edit" || c.kind == "static" || c.kind == "button" || c.kind == "check" ||
           c.kind == "radio" || c.kind == "group";
}

// Event and dump lines are split at tabs and line ends, so text put into a field may hold neither.
// A CR LF pair comes out as a backslash and an n.
std::string Escape(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c != '\r')
            out.push_back(c);
    }
    return out;
}

void Report(const std::string& line) {
    if (g_sink)
        g_sink(line);
}

// Clears the whole group, the control itself included, and then sets the one. It sends no message;
// the simulated actions do that themselves afterwards.
void CheckRadio(ModelDlg* d, Control* c) {
    for (Control& o : d->controls)
        if (o.kind == "radio" && o.group == c->group)
            o.checked = false;
    c->checked = true;
}

// Works directly on the Control records of each dialog. The setters here send nothing to the
// dialog's procedure; notifications come from the DlgSim functions further down, which play the
// person. What is sent from this class is DLG_INIT on creation and, by way of HostDlg_Destroy, the
// end of a modal.
class ModelBackend : public DlgBackend {
public:
    // There is no display to open, so starting cannot fail.
    bool Start() override { return true; }

    // Builds and registers a dialog without sending it a message, so that the callers can set
    // owner, parent or modal flags before DLG_INIT. The dialog is owned through g_dialogs and
    // released by Free.
    ModelDlg* Make(int32_t templateId, HostDlgProc proc) {
        const Layout& layout = LayoutOf(templateId);
        if (!layout.ok) {
            Debug("dialogs: no layout for template " + std::to_string(templateId));
            return nullptr;
        }
        auto* d = new ModelDlg;
        d->templateId = templateId;
        d->proc = proc;
        d->title = layout.title;
        d->controls = layout.controls;
        g_dialogs.push_back(d);
        return d;
    }

    HostDlg* Create(int32_t templateId, HostDlg* owner, HostDlgProc proc, intptr_t param,
                    int closeBox) override {
        ModelDlg* d = Make(templateId, proc);
        if (!d)
            return nullptr;
        // Set before DLG_INIT, as the procedure may already look at them during that message.
        d->owner = owner;
        d->closeBox = closeBox != 0;
        DlgSend(d, DLG_INIT, 0, param);
        // The procedure may have destroyed the dialog during DLG_INIT; the caller then gets null
        // and not a dead handle.
        return HostDlg_IsOpen(d) ? d : nullptr;
    }

    HostDlg* CreateChild(int32_t templateId, HostDlg* parent, HostDlgProc proc,
                         intptr_t param) override {
        bool hasStack = false;
        // A page needs a stack to live in. This is tested before Make, so a refusal leaves nothing
        // to undo.
        for (const Control& c : M(parent)->controls)
            hasStack = hasStack || c.kind == "pages";
        if (!hasStack) {
            Debug("dialogs: template " + std::to_string(parent->templateId) +
                  " has no \"pages\" for page " + std::to_string(templateId));
            return nullptr;
        }
        ModelDlg* d = Make(templateId, proc);
        if (!d)
            return nullptr;
        d->parent = parent;
        // The parent knows the page before DLG_INIT runs. The page starts hidden until ShowPage
        // picks it.
        parent->children.push_back(d);
        DlgSend(d, DLG_INIT, 0, param);
        return HostDlg_IsOpen(d) ? d : nullptr;
    }

    void ShowPage(HostDlg* page) override {
        // One page at a time: showing it hides its siblings. The page must have a parent.
        for (HostDlg* sib : page->parent->children)
            M(sib)->pageShown = sib == page;
    }

    // Blocks like a real modal: it registers the dialog, sends DLG_INIT and calls the driver until
    // the dialog is ended or destroyed. A modal opened by a procedure runs in a nested call of
    // this method. Returns -1 when the template has no layout or the input runs out.
    intptr_t RunModal(int32_t templateId, HostDlg* owner, HostDlgProc proc,
                      intptr_t param) override {
        ModelDlg* d = Make(templateId, proc);
        if (!d)
            return -1;
        d->owner = owner;
        d->modal = true;
        d->running = true;
        // Before DLG_INIT, so that a modal opened by the procedure during that message lies on top
        // of this one.
        g_modals.push_back(d);
        Report("modal\t" + std::to_string(templateId) + "\topen");
        DlgSend(d, DLG_INIT, 0, param);
        // Tested before the first driver call, since the procedure may end or destroy the dialog
        // in DLG_INIT already.
        while (!d->ended && !d->zombie) {
            // With no driver, or one that has nothing left to do, the loop would never end by
            // itself, so the modal is ended here.
            if (!g_driver || !g_driver()) {
                // The driver may have ended the modal in the same call that returned 0; that
                // result is kept.
                if (!d->ended && !d->zombie) {
                    d->ended = true;
                    d->result = -1;
                }
                break;
            }
        }
        // Cleared before HostDlg_Destroy below; otherwise Destroy would only mark the dialog and
        // nobody would free it.
        d->running = false;
        g_modals.erase(std::remove(g_modals.begin(), g_modals.end(), d), g_modals.end());
        // Copied out because d is gone after either branch below.
        const intptr_t result = d->result;
        Report("modal\t" + std::to_string(templateId) + "\tend\t" +
               std::to_string((long long)result));
        // A zombie has been through HostDlg_Destroy already, so only its memory is left to
        // release. A modal that ended normally still has to get its DLG_DESTROY.
        if (d->zombie)
            Free(d);
        else
            HostDlg_Destroy(d);
        return result;
    }

    void EndModal(HostDlg* dlg, intptr_t result) override {
        ModelDlg* d = M(dlg);
        // Only the first call counts, and only for a dialog inside RunModal. The dialog stays
        // alive until the driver returns and the loop sees the flag.
        if (!d->running || d->ended)
            return;
        d->ended = true;
        d->result = result;
    }

    // Taken off the list before the delete, so that IsModel answers false for the old pointer.
    static void Free(ModelDlg* d) {
        g_dialogs.erase(std::remove(g_dialogs.begin(), g_dialogs.end(), d), g_dialogs.end());
        delete d;
    }

    void Destroy(HostDlg* dlg) override {
        ModelDlg* d = M(dlg);
        // RunModal still reads the flags and the result of this dialog, so it must outlive the
        // call.
        if (d->running) {
            d->zombie = true;  // RunModal, further up the stack, frees it
            return;
        }
        Free(d);
    }

    void GetRect(const HostDlg* dlg, int32_t rect[4]) override {
        const ModelDlg* d = M(dlg);
        // Left, top, right, bottom: a window moved to 10, 20 gives 10, 20, 330, 260.
        rect[0] = d->x;
        rect[1] = d->y;
        rect[2] = d->x + kWindowWidth;
        rect[3] = d->y + kWindowHeight;
    }
    void MoveTo(HostDlg* dlg, int32_t x, int32_t y) override {
        M(dlg)->x = x;
        M(dlg)->y = y;
    }
    // Nothing to raise; who gets input is decided by the running modals alone.
    void Activate(HostDlg*) override {}
    // One area covering the whole screen, with no room taken off for panels.
    std::vector<std::vector<int32_t>> WorkAreas() override {
        int32_t w = 0, h = 0;
        Host_GetScreenSize(&w, &h);
        return {{0, 0, w, h}};
    }

    // Uses Find and not Need, so merely asking is not counted as a miss.
    int HasControl(const HostDlg* dlg, int32_t id) override { return Find(dlg, id) ? 1 : 0; }
    void SetText(HostDlg* dlg, int32_t id, const std::string& utf8) override {
        // The control may exist and still have no text to set; that is counted as a miss too.
        Control* c = Need(dlg, id, nullptr, "SetText");
        if (c && HasText(*c))
            c->text = utf8;
        else if (c)
            DlgMiss(dlg, id, "SetText");
    }
    int GetText(const HostDlg* dlg, int32_t id, std::string* utf8) override {
        const Control* c = Need(dlg, id, nullptr, "GetText");
        if (!c)
            return 0;
        // On a return of 0 the caller's string is left as it was.
        if (!HasText(*c)) {
            DlgMiss(dlg, id, "GetText");
            return 0;
        }
        *utf8 = c->text;
        return 1;
    }
    // Need can test for one kind only; this accepts both check and radio.
    Control* Checkable(HostDlg* dlg, int32_t id, const char* what) {
        Control* c = Need(dlg, id, nullptr, what);
        if (c && c->kind != "check" && c->kind != "radio") {
            DlgMiss(dlg, id, what);
            return nullptr;
        }
        return c;
    }
    void SetCheck(HostDlg* dlg, int32_t id, int checked) override {
        Control* c = Checkable(dlg, id, "SetCheck");
        if (!c)
            return;
        // Checking a radio clears the rest of its group. Unchecking one touches only that radio
        // and may leave its group with none checked.
        if (c->kind == "radio" && checked)
            CheckRadio(M(dlg), c);
        else
            c->checked = checked != 0;
    }
    int GetCheck(const HostDlg* dlg, int32_t id) override {
        const Control* c = Checkable(const_cast<HostDlg*>(dlg), id, "GetCheck");
        return c && c->checked ? 1 : 0;
    }
    // Changes the control's own flag; what it encloses follows in EffectiveEnabled without being
    // changed itself.
    void Enable(HostDlg* dlg, int32_t id, int enabled) override {
        if (Control* c = Need(dlg, id, nullptr, "Enable"))
            c->enabled = enabled != 0;
    }
    // Answers with the control's own flag, even if a group box around it is disabled.
    int IsEnabled(const HostDlg* dlg, int32_t id) override {
        const Control* c = Need(dlg, id, nullptr, "IsEnabled");
        return c && c->enabled ? 1 : 0;
    }
    void ShowControl(HostDlg* dlg, int32_t id, int visible) override {
        if (Control* c = Need(dlg, id, nullptr, "ShowControl"))
            c->visible = visible != 0;
    }

    void ComboReset(HostDlg* dlg, int32_t id) override {
        if (Control* c = Need(dlg, id, "combo", "ComboReset")) {
            c->items.clear();
            c->itemSel = -1;
        }
    }
    void ComboAdd(HostDlg* dlg, int32_t id, const std::string& utf8) override {
        // The selection is left alone, so a freshly filled combo still has none; compare TabAdd.
        if (Control* c = Need(dlg, id, "combo", "ComboAdd"))
            c->items.push_back(utf8);
    }
    void ComboSetSel(HostDlg* dlg, int32_t id, int32_t index) override {
        // An index out of range clears the selection.
        if (Control* c = Need(dlg, id, "combo", "ComboSetSel"))
            c->itemSel = index >= 0 && index < (int32_t)c->items.size() ? index : -1;
    }
    int32_t ComboGetSel(const HostDlg* dlg, int32_t id) override {
        const Control* c = Need(dlg, id, "combo", "ComboGetSel");
        return c ? c->itemSel : -1;
    }
    void TabAdd(HostDlg* dlg, int32_t id, const std::string& utf8) override {
        if (Control* c = Need(dlg, id, "tab", "TabAdd")) {
            c->items.push_back(utf8);
            if (c->itemSel < 0)
                c->itemSel = 0;  // a tab control always shows one
        }
    }
    void TabSetSel(HostDlg* dlg, int32_t id, int32_t index) override {
        Control* c = Need(dlg, id, "tab", "TabSetSel");
        // An index out of range is ignored, not turned into -1 as for a combo, so that a tab stays
        // selected.
        if (c && index >= 0 && index < (int32_t)c->items.size())
            c->itemSel = index;
    }
    int32_t TabGetSel(const HostDlg* dlg, int32_t id) override {
        const Control* c = Need(dlg, id, "tab", "TabGetSel");
        return c ? c->itemSel : -1;
    }

    Control* List(HostDlg* dlg, int32_t id, const char* what) {
        return Need(dlg, id, "list", what);
    }
    const Control* List(const HostDlg* dlg, int32_t id, const char* what) {
        return Need(dlg, id, "list", what);
    }
    // The pointer is good until the rows are replaced by LvSetup or LvSetRowCount. A bad row gives
    // a debug line but is not counted as a missed control.
    Row* RowOf(HostDlg* dlg, int32_t id, int32_t row, const char* what) {
        Control* c = List(dlg, id, what);
        if (!c)
            return nullptr;
        if (row < 0 || row >= (int32_t)c->rows.size()) {
            Debug("dialogs: template " + std::to_string(dlg->templateId) + " list " +
                  std::to_string(id) + ": no row " + std::to_string(row) + " for " + what);
            return nullptr;
        }
        return &c->rows[(size_t)row];
    }

    void LvSetup(HostDlg* dlg, int32_t id, int checkBoxes) override {
        // Starts the list over: columns, rows, selection and scroll position go, the default
        // colours stay.
        if (Control* c = List(dlg, id, "LvSetup")) {
            c->checkBoxes = checkBoxes != 0;
            c->columns.clear();
            c->rows.clear();
            c->sel = -1;
            c->top = 0;
        }
    }
    void LvAddColumn(HostDlg* dlg, int32_t id, const std::string& utf8Title, int32_t align,
                     int32_t width) override {
        if (Control* c = List(dlg, id, "LvAddColumn"))
            c->columns.push_back({utf8Title, align, width});
    }
    void LvSetRowCount(HostDlg* dlg, int32_t id, int32_t count) override {
        if (Control* c = List(dlg, id, "LvSetRowCount")) {
            // Replaces the rows and keeps none of the old cells, colours or ticks, even if the
            // count is unchanged. The count must not be negative.
            c->rows.assign((size_t)count, Row{});
            c->sel = -1;
            c->top = 0;
        }
    }
    int32_t LvRowCount(const HostDlg* dlg, int32_t id) override {
        const Control* c = List(dlg, id, "LvRowCount");
        return c ? (int32_t)c->rows.size() : 0;
    }
    void LvSetCell(HostDlg* dlg, int32_t id, int32_t row, int32_t column,
                   const std::string& utf8) override {
        Row* r = RowOf(dlg, id, row, "LvSetCell");
        // Columns 0 to 255 are accepted, whether or not LvAddColumn has declared them.
        if (!r || column < 0 || column > 255)
            return;
        // Writing column 3 of a fresh row makes four cells, the first three empty.
        if ((size_t)column >= r->cells.size())
            r->cells.resize((size_t)column + 1);
        r->cells[(size_t)column] = utf8;
    }
    void LvSetRowColours(HostDlg* dlg, int32_t id, int32_t row, uint32_t text,
                         uint32_t background) override {
        if (Row* r = RowOf(dlg, id, row, "LvSetRowColours")) {
            r->coloured = true;
            r->text = text;
            r->back = background;
        }
    }
    void LvSetDefaultColours(HostDlg* dlg, int32_t id, uint32_t text,
                             uint32_t background) override {
        // Reaches existing rows as well, as long as they have no colours of their own.
        if (Control* c = List(dlg, id, "LvSetDefaultColours")) {
            c->defText = text;
            c->defBack = background;
        }
    }
    void LvSetRowCheck(HostDlg* dlg, int32_t id, int32_t row, int checked) override {
        // Sends no LVN_ITEMCHANGED; that comes only from DlgSim_Tick.
        if (Row* r = RowOf(dlg, id, row, "LvSetRowCheck"))
            r->checked = checked != 0;
    }
    int LvGetRowCheck(const HostDlg* dlg, int32_t id, int32_t row) override {
        Row* r = RowOf(const_cast<HostDlg*>(dlg), id, row, "LvGetRowCheck");
        return r && r->checked ? 1 : 0;
    }
    int32_t LvGetSel(const HostDlg* dlg, int32_t id) override {
        const Control* c = List(dlg, id, "LvGetSel");
        return c ? c->sel : -1;
    }
    void LvSelect(HostDlg* dlg, int32_t id, int32_t row) override {
        // A row out of range clears the selection. The list is not scrolled to the row.
        if (Control* c = List(dlg, id, "LvSelect"))
            c->sel = row >= 0 && row < (int32_t)c->rows.size() ? row : -1;
    }
    void LvEnsureVisible(HostDlg* dlg, int32_t id, int32_t row) override {
        Control* c = List(dlg, id, "LvEnsureVisible");
        if (!c || row < 0 || row >= (int32_t)c->rows.size())
            return;
        // Scrolls as little as needed. With 16 rows a page and top at 0, row 20 moves top to 5, so
        // rows 5 to 20 show; row 10 changes nothing.
        if (row < c->top)
            c->top = row;
        else if (row >= c->top + kRowsPerPage)
            c->top = row - kRowsPerPage + 1;
    }
    int32_t LvTopRow(const HostDlg* dlg, int32_t id) override {
        const Control* c = List(dlg, id, "LvTopRow");
        if (!c)
            return 0;
        // The rows below the top fill the page when there are enough.
        const int32_t maxTop = std::max<int32_t>(0, (int32_t)c->rows.size() - kRowsPerPage);
        // With 40 rows the last top row is 24; with 16 or fewer it is 0.
        return std::min(c->top, maxTop);
    }
    int32_t LvRowsPerPage(const HostDlg* dlg, int32_t id) override {
        // 1 and not 0 for a missing list, so the page size is never zero.
        return List(dlg, id, "LvRowsPerPage") ? kRowsPerPage : 1;
    }

    int FileName(HostDlg*, const std::vector<std::string>&, const std::string&, int mode,
                 std::string* chosen) override {
        // An empty queue acts like a person who cancels.
        if (g_files.empty())
            return 0;
        std::string path = g_files.front();
        g_files.pop_front();
        if (path.empty())
            return 0;
        struct stat sb;
        // Mode 0 takes only a path that exists; in other modes the path is handed on unchecked.
        if (mode == 0 && stat(path.c_str(), &sb) != 0) {
            Debug("dialogs: the chooser has no file " + path);
            return 0;
        }
        *chosen = path;
        return 1;
    }
    int MessageBox(HostDlg*, const std::string& utf8Text, const std::string& utf8Title,
                   uint32_t style) override {
        return DlgModelMessageBox(utf8Text, utf8Title, style);
    }
    void PreviewSet(HostDlg* dlg, int32_t id, const uint16_t* pixels, int32_t width, int32_t height,
                    int32_t pitch, bool is555) override {
        Control* c = Need(dlg, id, "preview", "PreviewSet");
        if (!c)
            return;
        // The old picture goes first, so a call with null pixels or an unusable size leaves the
        // preview empty.
        c->picture.clear();
        c->pictureWidth = c->pictureHeight = 0;
        // The pitch is in bytes and a pixel takes two, so a row needs at least width * 2.
        if (!pixels || width <= 0 || height <= 0 || pitch < width * 2)
            return;
        c->picture.resize((size_t)width * (size_t)height);
        // Drops the padding at the end of each row: with width 3 and pitch 8, six bytes of every
        // eight are copied.
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(&c->picture[(size_t)y * (size_t)width],
                        (const unsigned char*)pixels + (size_t)y * (size_t)pitch,
                        (size_t)width * 2);
        c->pictureWidth = width;
        c->pictureHeight = height;
        c->picture555 = is555;
    }
    // No events wait anywhere; input comes in through the DlgSim calls.
    void Pump() override {}
};

// ---------------------------------------------------------------------------
// The simulated person.

bool IsModel(const HostDlg* d) {
    // The pointer is only compared until it is found in the list, so one to a freed dialog may be
    // passed. The second test leaves out a destroyed modal that RunModal has yet to free.
    return std::find(g_dialogs.begin(), g_dialogs.end(), d) != g_dialogs.end() && HostDlg_IsOpen(d);
}

// The dialog (page or window) a page belongs to at the top.
const ModelDlg* TopOf(const ModelDlg* d) {
    // Pages may hold pages, so the walk goes on to the window without a parent.
    while (d->parent)
        d = M(d->parent);
    return d;
}

// Shown: a window; a page shown by its stack within a shown dialog.
bool Shown(const ModelDlg* d) {
    // One hidden page anywhere on the way up hides all that lies below it.
    for (; d->parent; d = M(d->parent))
        if (!d->pageShown)
            return false;
    return true;
}

// Whether a person can reach the dialog now: while a modal runs only the
// innermost one (with its pages) takes input.
bool Reachable(const ModelDlg* d) {
    return g_modals.empty() || TopOf(d) == g_modals.back();
}

bool EffectiveVisible(const ModelDlg* d, const Control& c) {
    // c must be an element of d->controls, as the parent indices refer to that vector. Plain
    // containers are not in the chain; their flags went into the controls during the parse.
    for (const Control* p = &c;; p = &d->controls[(size_t)p->parent]) {
        if (!p->visible)
            return false;
        if (p->parent < 0)
            return true;
    }
}
bool EffectiveEnabled(const ModelDlg* d, const Control& c) {
    // The same walk for the enabled flag: disabling a group box blocks the controls in it while
    // their own flags stay set.
    for (const Control* p = &c;; p = &d->controls[(size_t)p->parent]) {
        if (!p->enabled)
            return false;
        if (p->parent < 0)
            return true;
    }
}

Control* Named(ModelDlg* d, const std::string& name, bool listAlias) {
    for (Control& c : d->controls)
        if (c.name == name)
            return &c;
    // A list without a number can be addressed as "list". A control really named so is found by
    // the loop above and wins.
    if (listAlias && name == "list")
        for (Control& c : d->controls)
            if (c.kind == "list" && c.id < 0)
                return &c;
    return nullptr;
}

// The checks of a user action on a control.
int Reach(int32_t templateId, const std::string& name, ModelDlg** dlg, Control** ctl,
          bool listAlias = false) {
    // The order of the tests decides which code a caller sees: behind a running modal even an
    // unknown control name gives DLGSIM_DISABLED. The out parameters are written only on
    // DLGSIM_OK.
    HostDlg* h = DlgSim_Window(templateId);
    if (!h)
        return DLGSIM_NO_WINDOW;
    ModelDlg* d = M(h);
    if (!Reachable(d))
        return DLGSIM_DISABLED;
    if (!Shown(d))
        return DLGSIM_HIDDEN;
    Control* c = Named(d, name, listAlias);
    if (!c)
        return DLGSIM_NO_CONTROL;
    if (!EffectiveVisible(d, *c))
        return DLGSIM_HIDDEN;
    if (!EffectiveEnabled(d, *c))
        return DLGSIM_DISABLED;
    *dlg = d;
    *ctl = c;
    return DLGSIM_OK;
}

uintptr_t Command(const Control& c, uint32_t code) {
    // The number goes in the low 16 bits and the code above it: number 1037 (0x40D) with code 2
    // gives 0x2040D.
    return (uintptr_t)((uint32_t)(c.id & 0xFFFF) | code << 16);
}

void Notify(ModelDlg* d, int32_t id, int32_t code, int32_t row, int32_t key = 0,
            int32_t checked = 0) {
    // Lives on this stack frame, so the procedure may use the pointer only during the message.
    HostDlgNotify n;
    n.code = code;
    n.row = row;
    n.key = key;
    n.checked = checked;
    DlgSend(d, DLG_NOTIFY, (uintptr_t)id, (intptr_t)&n);
}

std::string Hex(uint32_t bgr) {
    char buf[8];
    // Red is the low byte of the colour but is printed first: 0x0000FF gives "FF0000".
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", bgr & 0xFF, (bgr >> 8) & 0xFF,
                  (bgr >> 16) & 0xFF);
    return buf;
}

// One character of UTF-8 at s[i]: its length.
size_t CharLen(const std::string& s, size_t i) {
    unsigned char c = (unsigned char)s[i];
    // The lead byte tells the length: 0xE3 begins a character of three bytes.
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // Text cut off within a character gives just the bytes that are left.
    return std::min(n, s.size() - i);
}

}  // namespace

DlgBackend* host_detail::NewModelDlgBackend() {
    // The dialogs and queues are globals of this file, so the object itself holds no state.
    return new ModelBackend;
}

void host_detail::DlgReportEvent(const std::string& utf8Line) {
    Report(utf8Line);
}

int host_detail::DlgModelMessageBox(const std::string& utf8Text, const std::string& utf8Title,
                                    uint32_t style) {
    const bool yesNo = (style & 0x0F) == MB_YESNO;
    int answer = yesNo ? Settings().msgboxAnswer : IDOK;
    // A box that only has OK uses up a queued answer as well. For a yes/no box an entry that is
    // neither IDYES nor IDNO is dropped and the setting stands.
    if (!g_answers.empty()) {
        const int queued = g_answers.front();
        g_answers.pop_front();
        if (yesNo && (queued == IDYES || queued == IDNO))
            answer = queued;
    }
    const char* word = answer == IDYES ? "yes" : answer == IDNO ? "no" : "ok";
    Report("box\t" + Escape(utf8Title) + "\t" + Escape(utf8Text) + "\t" + word);
    return answer;
}

// ---------------------------------------------------------------------------
// host_dialogsim.h

const char* DlgSim_ResultText(int result) {
    switch (result) {
        case DLGSIM_OK:
            return "ok";
        case DLGSIM_NO_WINDOW:
            return "window not open";
        case DLGSIM_NO_CONTROL:
            return "no such control";
        case DLGSIM_DISABLED:
            return "control disabled";
        case DLGSIM_HIDDEN:
            return "control hidden";
        case DLGSIM_BAD_ROW:
            return "row out of range";
        case DLGSIM_WRONG_KIND:
            return "control of another kind";
    }
    return "?";
}

HostDlg* DlgSim_Window(int32_t templateId) {
    // Running modals come first, innermost first. One that has ended but whose RunModal has not
    // returned yet is skipped.
    for (auto it = g_modals.rbegin(); it != g_modals.rend(); ++it)
        if ((*it)->templateId == templateId && !(*it)->ended && IsModel(*it))
            return *it;
    for (int pass = 0; pass < 2; ++pass)
        for (auto it = g_dialogs.rbegin(); it != g_dialogs.rend(); ++it) {
            ModelDlg* d = *it;
            if (d->templateId != templateId || d->modal || !IsModel(d))
                continue;
            // Pass 0 accepts only pages, pass 1 only windows, so a page wins over a modeless
            // window of the same template. Within a pass the newest is found first.
            if ((pass == 0) == (d->parent != nullptr))
                return d;
        }
    return nullptr;
}

int DlgSim_Click(int32_t templateId, const std::string& control) {
    ModelDlg* d = nullptr;
    Control* c = nullptr;
    if (int r = Reach(templateId, control, &d, &c))
        return r;
    // The state changes before the message goes out, so the procedure reads the new value, as it
    // would from a real control.
    if (c->kind == "check") {
        c->checked = !c->checked;
    } else if (c->kind == "radio") {
        CheckRadio(d, c);
    } else if (c->kind != "button") {
        return DLGSIM_WRONG_KIND;
    }
    // The procedure may close the dialog here, so d and c must not be used afterwards.
    DlgSend(d, DLG_COMMAND, Command(*c, BN_CLICKED), 0);
    return DLGSIM_OK;
}

int DlgSim_Close(int32_t templateId) {
    HostDlg* h = DlgSim_Window(templateId);
    if (!h)
        return DLGSIM_NO_WINDOW;
    ModelDlg* d = M(h);
    if (!Reachable(d))
        return DLGSIM_DISABLED;
    if (d->parent)
        return DLGSIM_WRONG_KIND;  // a page has no close box
    if (!d->modal && !d->closeBox)
        return DLGSIM_DISABLED;
    // Only asks: the procedure gets a cancel command and decides for itself whether to close.
    DlgSend(d, DLG_COMMAND, (uintptr_t)DLG_IDCANCEL, 0);
    return DLGSIM_OK;
}

int DlgSim_Check(int32_t templateId, const std::string& control, int checked) {
    ModelDlg* d = nullptr;
    Control* c = nullptr;
    if (int r = Reach(templateId, control, &d, &c))
        return r;
    // Checking a radio that is already checked still sends its click, whereas a check box below
    // reports only a real change.
    if (c->kind == "radio") {
        if (!checked)
            return DLGSIM_WRONG_KIND;  // a radio is cleared by checking another
        CheckRadio(d, c);
        DlgSend(d, DLG_COMMAND, Command(*c, BN_CLICKED), 0);
        return DLGSIM_OK;
    }
    if (c->kind != "check")
        return DLGSIM_WRONG_KIND;
    if (c->checked != (checked != 0)) {
        c->checked = checked != 0;
        DlgSend(d, DLG_COMMAND, Command(*c, BN_CLICKED), 0);
    }
    return DLGSIM_OK;
}

int DlgSim_Type(int32_t templateId, const std::string& control, const std::string& utf8) {
    ModelDlg* d = nullptr;
    Control* c = nullptr;
    if (int r = Reach(templateId, control, &d, &c))
        return r;
    if (c->kind != "edit")
        return DLGSIM_WRONG_KIND;
    // Copied because c may be dead once the first message has been sent.
    const int32_t id = c->id;
    const std::string name = c->name;
    const uintptr_t change = Command(*c, EN_CHANGE);
    // Typing "ab" over "x" sends three changes, with the texts "", "a" and "ab". Typing an empty
    // string just clears the field.
    if (!c->text.empty()) {
        c->text.clear();
        DlgSend(d, DLG_COMMAND, change, 0);
    }
    for (size_t i = 0; i < utf8.size();) {
        // The procedure may have closed the window or rebuilt it.
        if (!IsModel(d))
            return DLGSIM_OK;
        // Looked up anew for each character, so that no pointer is carried across a message.
        Control* now = Named(d, name, false);
        if (!now || now->id != id)
            return DLGSIM_OK;
        const size_t n = CharLen(utf8, i);
        now->text.append(utf8, i, n);
        i += n;
        DlgSend(d, DLG_COMMAND, change, 0);
    }
    return DLGSIM_OK;
}

int DlgSim_Select(int32_t templateId, const std::string& control, int32_t n) {
    ModelDlg* d = nullptr;
    Control* c = nullptr;
    if (int r = Reach(templateId, control, &d, &c))
        return r;
    if (c->kind != "combo")
        return DLGSIM_WRONG_KIND;
    if (n < 0 || n >= (int32_t)c->items.size())
        return DLGSIM_BAD_ROW;
    // Choosing the item that is selected already sends the message again.
    c->itemSel = n;
    DlgSend(d, DLG_COMMAND, Command(*c, CBN_SELCHANGE), 0);
    return DLGSIM_OK;
}

namespace {

int ReachRow(int32_t templateId, const std::string& list, int32_t row, bool allowBelow,
             ModelDlg** d, Control** c) {
    if (int r = Reach(templateId, list, d, c, true))
        return r;
    if ((*c)->kind != "list")
        return DLGSIM_WRONG_KIND;
    // -1 stands for a click on the empty space below the rows.
    if (row == -1 && allowBelow)
        return DLGSIM_OK;
    if (row < 0 || row >= (int32_t)(*c)->rows.size())
        return DLGSIM_BAD_ROW;
    return DLGSIM_OK;
}

}  // namespace

int DlgSim_Row(int32_t templateId, const std::string& list, int32_t row) {
    ModelDlg* d = nullptr;
    Control* c = nullptr;
    if (int r = ReachRow(templateId, list, row, true, &d, &c))
        return r;
    // A click below the rows clears the selection and is reported as row -1.
    c->sel = row;
    Notify(d, c->id, NM_CLICK, row);
    return DLGSIM_OK;
}

int DlgSim_Dbl(int32_t templateId, const std::string& list, int32_t row) {
    ModelDlg* d = nullptr;
    Control* c = nullptr;
    if (int r = ReachRow(templateId, list, row, false, &d, &c))
        return r;
    c->sel = row;
    const int32_t id = c->id;  // the procedure may close the window
    // A double click arrives as a plain click first, and the second message is sent only if the
    // first left the dialog open.
    Notify(d, id, NM_CLICK, row);
    if (IsModel(d))
        Notify(d, id, NM_DBLCLK, row);
    return DLGSIM_OK;
}

int DlgSim_Tick(int32_t templateId, const std::string& list, int32_t row, int checked) {
    ModelDlg* d = nullptr;
    Control* c = nullptr;
    if (int r = ReachRow(templateId, list, row, false, &d, &c))
        return r;
    // Only a list that LvSetup gave check boxes can be ticked. The selection is not touched.
    if (!c->checkBoxes)
        return DLGSIM_WRONG_KIND;
    Row& rw = c->rows[(size_t)row];
    if (rw.checked != (checked != 0)) {
        rw.checked = checked != 0;
        Notify(d, c->id, LVN_ITEMCHANGED, row, 0, checked ? 1 : 0);
    }
    return DLGSIM_OK;
}

int DlgSim_Key(int32_t templateId, const std::string& list, int32_t vk) {
    ModelDlg* d = nullptr;
    Control* c = nullptr;
    if (int r = Reach(templateId, list, &d, &c, true))
        return r;
    // The four arrow keys have consecutive codes: left, up, right, down.
    if (c->kind != "list" || vk < VK_LEFT || vk > VK_DOWN)
        return DLGSIM_WRONG_KIND;
    // Reports the key with the current selection, which may be -1. The selection is not moved
    // here; that is left to the procedure.
    Notify(d, c->id, LVN_KEYDOWN, c->sel, vk);
    return DLGSIM_OK;
}

int DlgSim_Press(int32_t templateId, const std::string& control, int32_t x, int32_t y) {
    ModelDlg* d = nullptr;
    Control* c = nullptr;
    if (int r = Reach(templateId, control, &d, &c))
        return r;
    if (c->kind != "preview")
        return DLGSIM_WRONG_KIND;
    // The point is packed into one int32_t, y above x, and these limits keep it from turning
    // negative: x 10, y 2 gives 131082. It is not compared with the size of the picture.
    if (x < 0 || y < 0 || x > 0xFFFF || y > 0x7FFF)
        return DLGSIM_BAD_ROW;
    Notify(d, c->id, NM_CLICK, y << 16 | x);
    return DLGSIM_OK;
}

int DlgSim_Picture(int32_t templateId, const std::string& control, std::vector<uint16_t>* pixels,
                   int32_t* width, int32_t* height, bool* is555) {
    HostDlg* h = DlgSim_Window(templateId);
    if (!h)
        return DLGSIM_NO_WINDOW;
    // Looked up without Reach, so a picture can be read while it is hidden, disabled or behind a
    // modal.
    const Control* c = Named(M(h), control, false);
    if (!c)
        return DLGSIM_NO_CONTROL;
    if (c->kind != "preview")
        return DLGSIM_WRONG_KIND;
    *pixels = c->picture;
    *width = c->pictureWidth;
    *height = c->pictureHeight;
    *is555 = c->picture555;
    return DLGSIM_OK;
}

int DlgSim_Tab(int32_t templateId, int32_t n) {
    HostDlg* h = DlgSim_Window(templateId);
    if (!h)
        return DLGSIM_NO_WINDOW;
    ModelDlg* d = M(h);
    for (Control& c : d->controls) {
        if (c.kind != "tab")
            continue;
        ModelDlg* dd = nullptr;
        Control* cc = nullptr;
        // Called for its checks only; the control is already at hand in c. Only the first tab
        // control of the dialog is considered.
        if (int r = Reach(templateId, c.name, &dd, &cc))
            return r;
        if (n < 0 || n >= (int32_t)c.items.size())
            return DLGSIM_BAD_ROW;
        // Choosing the current tab again still sends TCN_SELCHANGE.
        c.itemSel = n;
        Notify(d, c.id, TCN_SELCHANGE, n);
        return DLGSIM_OK;
    }
    return DLGSIM_NO_CONTROL;
}

std::vector<std::string> DlgSim_Modals() {
    std::vector<std::string> lines;
    // Outermost first. Modals that have ended or been destroyed but are still unwinding are left
    // out.
    for (ModelDlg* d : g_modals)
        if (!d->ended && IsModel(d))
            lines.push_back("modal\t" + std::to_string(d->templateId) + "\t" + Escape(d->title));
    return lines;
}

int DlgSim_Dump(int32_t templateId, const std::string& list, std::vector<std::string>* lines) {
    lines->clear();
    HostDlg* h = DlgSim_Window(templateId);
    if (!h)
        return DLGSIM_NO_WINDOW;
    // Reads without the checks of a user action, so hidden and disabled lists can be dumped too.
    Control* c = Named(M(h), list, true);
    if (!c)
        return DLGSIM_NO_CONTROL;
    if (c->kind != "list")
        return DLGSIM_WRONG_KIND;
    // The first line gives the columns as title:align:width, for example "Name:0:120".
    std::string cols = "cols";
    for (const Column& col : c->columns)
        cols += "\t" + Escape(col.title) + ":" + std::to_string(col.align) + ":" +
                std::to_string(col.width);
    lines->push_back(cols);
    for (size_t i = 0; i < c->rows.size(); ++i) {
        const Row& r = c->rows[i];
        // After the index come the selection, the tick ("-" for a list without check boxes), and
        // the text and background colours.
        std::string line = "row\t" + std::to_string(i) + "\t" + ((int32_t)i == c->sel ? "1" : "0") +
                           "\t" + (c->checkBoxes ? (r.checked ? "1" : "0") : "-") + "\t" +
                           Hex(r.coloured ? r.text : c->defText) + "\t" +
                           Hex(r.coloured ? r.back : c->defBack);
        // Prints exactly as many cells as there are columns: missing ones come out empty, and
        // cells beyond the last column are not shown.
        for (size_t k = 0; k < c->columns.size(); ++k)
            line += "\t" + Escape(k < r.cells.size() ? r.cells[k] : std::string());
        lines->push_back(line);
    }
    return DLGSIM_OK;
}

int DlgSim_Get(int32_t templateId, const std::string& control, std::string* line) {
    line->clear();
    HostDlg* h = DlgSim_Window(templateId);
    if (!h)
        return DLGSIM_NO_WINDOW;
    ModelDlg* d = M(h);
    Control* c = Named(d, control, true);
    if (!c)
        return DLGSIM_NO_CONTROL;
    std::string text = c->text;
    // For a combo or tab the text is that of the selected item, for a list the number of its rows.
    if ((c->kind == "combo" || c->kind == "tab") && c->itemSel >= 0 &&
        c->itemSel < (int32_t)c->items.size())
        text = c->items[(size_t)c->itemSel];
    else if (c->kind == "list")
        text = std::to_string(c->rows.size());
    *line = "ctl\t" + control + "\t" + c->kind + "\t" + Escape(text) + "\t" +
            (c->checked ? "1" : "0") + "\t" + (EffectiveEnabled(d, *c) ? "1" : "0") + "\t" +
            (EffectiveVisible(d, *c) && Shown(d) ? "1" : "0");
    return DLGSIM_OK;
}

std::string DlgSim_Title(const HostDlg* dlg) {
    // IsModel comes first, so a closed handle gives an empty title and is not read.
    return IsModel(dlg) ? M(dlg)->title : std::string();
}

void DlgSim_QueueAnswer(int answer) {
    g_answers.push_back(answer);
}

void DlgSim_QueueFile(const std::string& native) {
    g_files.push_back(native);
}

void DlgSim_SetEventSink(void (*sink)(const std::string& line)) {
    g_sink = sink;
}

void DlgSim_SetModalDriver(int (*driver)()) {
    g_driver = driver;
}

std::vector<int32_t> DlgSim_Templates() {
    return DlgTemplates();
}

std::vector<std::string> DlgSim_TemplateControls(int32_t templateId) {
    std::vector<std::string> out;
    // Works from the layout alone, with no dialog open. A template that cannot be read gives an
    // empty list, and controls without a name are left out.
    const Layout& layout = LayoutOf(templateId);
    for (const Control& c : layout.controls)
        if (!c.name.empty())
            out.push_back(c.name + "\t" + c.kind);
    return out;
}
