// The algorithm info window (dialog 210 "アルゴリズム情報"): eleven tabs,
// each an element page over one element list of the current move (the
// change conditions: of the current block) with the shared behaviour of
// every page: the rows, the new row, 追加 削除 記憶 ｺﾋﾟｰ and a clipboard
// per page. The pages' own columns and editors are added page by page.
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "tool/elempage.h"
#include "tool/frame.h"
#include "tool/movectx.h"
#include "tool/movewin.h"

namespace {

constexpr int32_t PAGE_COUNT = 11;
constexpr int32_t FIRST_TAB = 9;  // "変更条件": a new window starts there

// One page's list, whatever its element type: the shared behaviour works
// through these.
struct PageList {
    virtual ~PageList() = default;
    // Gives 0 when the list does not exist, so a row check against the count also covers that
    // case.
    virtual int32_t Count() const = 0;
    virtual bool Valid() const = 0;  // the list exists (a current move or block)
    virtual int Add(int32_t index) = 0;
    virtual int Remove(int32_t index) = 0;
    virtual int Remember(int32_t index) = 0;
    virtual int Paste(int32_t index) = 0;
    virtual bool HasClip() const = 0;
    // Row r's colours; 0 to keep the defaults.
    virtual int Colours(int32_t r, uint32_t* text, uint32_t* bk) const = 0;
    // The cursor follows a click (row, and the current element).
    virtual void SetRow(int32_t r) = 0;
    virtual int32_t Row() const = 0;
};

// The operation gets the addresses of the array and of the count, as it may replace the one and
// change the other. Adding and removing have the same signature, so RemoveOp uses this type too.
template <typename T>
using AddFn = int (*)(T**, int32_t*, int32_t);
// The target comes first and the source second. Remember copies into the clipboard with it, and
// Paste copies back.
template <typename T>
using CopyFn = int (*)(T*, const T*);

// kGrey greys the row of each record, kNoJumpGrey spares those for which IsJump holds, and
// kDefault leaves the colours alone. The row for a new element is no record and is not tinted.
enum class RowTint { kDefault, kGrey, kNoJumpGrey };

template <typename T, ListCursor<T> MoveContextState::*Cursor, AddFn<T> AddOp, AddFn<T> RemoveOp,
          CopyFn<T> CopyOp>
class ElementList final : public PageList {
public:
    explicit ElementList(RowTint tint) : tint_(tint) {}
    ~ElementList() override {
        // Removes element 0 until the clipboard is empty. The loop also ends when the remove
        // operation refuses, as it would otherwise run forever on an unchanged count.
        while (clipCount_ > 0 && RemoveOp(&clip_, &clipCount_, 0)) {
        }
    }
    int32_t Count() const override { return Valid() ? cursor().Count() : 0; }
    // The cursor holds pointers to the count and to the array, so both must be set before either
    // is followed.
    bool Valid() const override { return cursor().count && cursor().array; }
    int Add(int32_t index) override {
        return Valid() ? AddOp(cursor().array, cursor().count, index) : 0;
    }
    int Remove(int32_t index) override {
        return Valid() ? RemoveOp(cursor().array, cursor().count, index) : 0;
    }
    int Remember(int32_t index) override {
        // The index is checked before the array is touched; the row of a new element fails here,
        // so it cannot be remembered.
        if (!cursor().IsRecord(index))
            return 0;
        // The clipboard is a list of one element of its own, so that it owns
        // its copy and what the element owns, and gives both back through the
        // list's remove operation.
        if (clipCount_ < 1 && !AddOp(&clip_, &clipCount_, 0))
            return 0;
        if (!CopyOp(clip_, *cursor().array + index))
            return 0;
        // Kept apart from clipCount_: if the very first copy fails, the clipboard already has its
        // element but nothing worth pasting, and HasClip still says so. Later calls use the same
        // element again.
        hasClip_ = true;
        return 1;
    }
    int Paste(int32_t index) override {
        // Overwrites the element at the index and adds no row. The clipboard stays filled, so one
        // remembered element can be pasted many times.
        if (!hasClip_ || clipCount_ < 1 || !cursor().IsRecord(index))
            return 0;
        return CopyOp(*cursor().array + index, clip_);
    }
    bool HasClip() const override { return hasClip_; }
    int Colours(int32_t r, uint32_t* text, uint32_t* bk) const override {
        // On a 0 the two colours are not written, so the caller may use them just after a 1.
        if (!cursor().IsRecord(r) || tint_ == RowTint::kDefault)
            return 0;
        if (tint_ == RowTint::kNoJumpGrey && IsJump((*cursor().array)[r]))
            return 0;
        *text = LV_GREY_TEXT;
        *bk = LV_GREY_BK;
        return 1;
    }
    void SetRow(int32_t r) override { cursor().Set(r); }
    int32_t Row() const override { return cursor().row; }

private:
    // Looks the cursor up in the global MoveContext at each call and stores nothing. The page
    // objects outlive a change of move or block and so work on whatever list is current then.
    static ListCursor<T>& cursor() { return MoveContext.*Cursor; }
    // Only change elements jump; for them, a row that does not is grey.
    static bool IsJump(const T& e) {
        // The branch has to be if constexpr: for other element types it is discarded at compile
        // time, so they need no chain member.
        if constexpr (std::is_same_v<T, ChgElement>)
            return e.chain == 2;
        else
            return true;
    }
    RowTint tint_;
    bool hasClip_ = false;
    T* clip_ = nullptr;
    // Stays at 0 or 1, as Remember adds an element just when there is none.
    int32_t clipCount_ = 0;
};

struct PageInfo {
    int32_t templateId;
    const char* tabText;
    const char* newRow;
    const char* numberFormat;
    int32_t noAlign;  // the "No" column: 0 left, 1 right, 2 centre
    // Points to one of the static lists in Pages and is not owned by this table.
    PageList* list;
    int32_t newColumn = 1;  // the column of the new row's text
};

// Builds the lists and the table on the first call and returns the same ones afterwards. The lists
// come before the table that points to them, and their destructors give the clipboards back at
// program exit.
PageInfo* Pages() {
    // The clipboards live for the whole run, across windows.
    static ElementList<FreeMoveElement, &MoveContextState::frees, FreeMove_Add, FreeMove_Remove,
                       FreeMove_Copy>
        frees(RowTint::kDefault);
    static ElementList<LinkPoint, &MoveContextState::links, Link_Add, Link_Remove, Link_Copy> links(
        RowTint::kDefault);
    static ElementList<DirectionElement, &MoveContextState::dirs, Dir_Add, Dir_Remove, Dir_Copy>
        dirs(RowTint::kDefault);
    static ElementList<MotionElement, &MoveContextState::motions, Motion_Add, Motion_Remove,
                       Motion_Copy>
        motions(RowTint::kDefault);
    static ElementList<InertiaElement, &MoveContextState::inertias, Inertia_Add, Inertia_Remove,
                       Inertia_Copy>
        inertias(RowTint::kGrey);
    static ElementList<AttackData, &MoveContextState::attacks, Attack_Add, Attack_Remove,
                       Attack_Copy>
        attacks(RowTint::kDefault);
    static ElementList<HitReaction, &MoveContextState::reactions, Reaction_Add, Reaction_Remove,
                       Reaction_Copy>
        reactions(RowTint::kDefault);
    static ElementList<LaunchEntry, &MoveContextState::launches, LaunchEntry_Add,
                       LaunchEntry_Remove, LaunchEntry_Copy>
        launches(RowTint::kDefault);
    static ElementList<CollisionTypes, &MoveContextState::contacts, Collision_Add, Collision_Remove,
                       Collision_Copy>
        contacts(RowTint::kDefault);
    static ElementList<ChgElement, &MoveContextState::chg, Chg_Add, Chg_Remove, Chg_Copy> chgs(
        RowTint::kNoJumpGrey);
    static ElementList<CmdTable, &MoveContextState::cmds, Cmd_Add, Cmd_Remove, Cmd_Copy> cmds(
        RowTint::kGrey);
    // The position in this table is the tab number, which also indexes g_pages and g_kinds and has
    // to agree with FIRST_TAB: entry 9 is template 211. Moving a row changes the meaning of the
    // numbers passed to AlgInfo_SetPageKind.
    static PageInfo pages[PAGE_COUNT] = {
        {240, "ｷｰ入力", "(■新規作成)", "%4d", 1, &frees},
        {253, "ﾘﾝｸ", "(■新規作成)", "%4d", 1, &links},
        {245, "目標", "(■新規作成)", "%4d", 1, &dirs},
        {232, "ﾍﾞｸﾄﾙ", "(■新規作成)", "%4d", 0, &motions},
        {271, "慣性ﾍﾞｸﾄﾙ", "NEW", "%4d", 1, &inertias},
        {233, "攻撃", "NEW", "%4d", 1, &attacks, 2},
        {238, "のけぞり", "NEW", "%4d", 1, &reactions},
        {246, "弾発射", "(■新規作成)", "%2d", 1, &launches},
        {254, "接触", "NEW", "%2d", 2, &contacts},
        {211, "変更条件", "(■新規作成)", "%4d", 0, &chgs},
        {264, "技ｺﾏﾝﾄﾞ", "NEW", "%4d", 1, &cmds},
    };
    return pages;
}

// The open window's pages, in tab order (null: none).
HostDlg* g_pages[PAGE_COUNT] = {};
// What each page adds to the shared behaviour (null: nothing).
const ElementPageKind* g_kinds[PAGE_COUNT] = {};

// The page's controls: named by label in the layouts.
struct PageControls {
    int32_t list, add, remove, remember, paste;
};
// Looks the ids up by label for the given page at each call, so the texts here must match the
// dialog layouts exactly, half-width characters included.
PageControls ControlsOf(HostDlg* page) {
    return {HostDlg_ControlId(page, "list"), HostDlg_ControlId(page, "追加"),
            HostDlg_ControlId(page, "削除"), HostDlg_ControlId(page, "記憶"),
            HostDlg_ControlId(page, "ｺﾋﾟｰ")};
}

// Finds the tab a page was registered under in DLG_INIT. It gives -1 before that and after
// DLG_DESTROY, which is how PageProc turns away early and late messages. The page must not be
// null, as a null would match an empty slot.
int32_t TabOf(HostDlg* page) {
    for (int32_t i = 0; i < PAGE_COUNT; ++i)
        if (g_pages[i] == page)
            return i;
    return -1;
}

void RefreshPage(int32_t tab) {
    // A tab out of range and a page that is not open both end here quietly, so callers can pass on
    // a tab selection without checking it.
    HostDlg* page = tab >= 0 && tab < PAGE_COUNT ? g_pages[tab] : nullptr;
    if (!page)
        return;
    const PageInfo& info = Pages()[tab];
    const int32_t list = ControlsOf(page).list;
    const int32_t count = info.list->Count();
    // One row more than there are elements: the last is for a new element. With no list the count
    // is 0 and row 0 is that row. The lambda holds references to locals, so it must not be kept
    // beyond this call.
    Lv_Refresh(page, list, count + 1, [&](int32_t row) {
        char buf[32];
        if (row >= count) {
            Lv_SetCell(page, list, row, 0, "");
            Lv_SetCell(page, list, row, info.newColumn, info.newRow);
            return;
        }
        std::snprintf(buf, sizeof buf, info.numberFormat, (int)row);
        Lv_SetCell(page, list, row, 0, buf);
        uint32_t text, bk;
        if (info.list->Colours(row, &text, &bk))
            Lv_SetRowColours(page, list, row, text, bk);
        // The page's own cells come after the number and the colours, and just for existing
        // elements, so the callback can use the row as an index into the list.
        if (g_kinds[tab] && g_kinds[tab]->row)
            g_kinds[tab]->row(page, list, row);
    });
}

// What the current block uses of the command, attack and inertia pages:
// their rows are selected when the page is made.
int32_t BlockIndexFor(int32_t templateId) {
    // Chosen by template id and not by tab, so reordering the tabs does not break it. Without a
    // current block, or for other pages, -1 means that no row is selected.
    const WazaBlock* b = MoveContext.blocks.current;
    if (!b)
        return -1;
    switch (templateId) {
        case 264:
            return b->cmdTable;
        case 233:
            return b->attack;
        case 271:
            return b->inertia;
        default:
            return -1;
    }
}

void OnPageCommand(HostDlg* page, int32_t tab, int32_t id) {
    const PageControls ctl = ControlsOf(page);
    PageList* list = Pages()[tab].list;
    const int32_t row = Lv_GetSel(page, ctl.list);
    // The buttons need an existing element. The row for a new one has the index Count() and is
    // refused, so an empty list gets its first element by a double click in OnPageNotify instead.
    if (row < 0 || row >= list->Count())
        return;
    const char* text = Pages()[tab].tabText;
    char what[64];
    if (id == ctl.add) {
        std::snprintf(what, sizeof what, "%s 追加", text);
        // The order matters: permission is asked before the list is touched, and the move is
        // selected again, with its three arguments kept, just when something really changed.
        if (Tool_EditAllowed(what) && list->Add(row))
            Tool_SelectMove(WAZA_KEEP, WAZA_KEEP, WAZA_KEEP);
    } else if (id == ctl.remove) {
        std::snprintf(what, sizeof what, "%s 削除", text);
        if (Tool_EditAllowed(what) && list->Remove(row))
            Tool_SelectMove(WAZA_KEEP, WAZA_KEEP, WAZA_KEEP);
    } else if (id == ctl.remember) {
        // Copies to the clipboard and leaves the move as it is, so it needs neither permission nor
        // a new selection.
        list->Remember(row);
    } else if (id == ctl.paste) {
        std::snprintf(what, sizeof what, "%s ｺﾋﾟｰ", text);
        // The clipboard is tested first, so that an empty one does not lead to a permission
        // request for an edit that cannot happen.
        if (list->HasClip() && Tool_EditAllowed(what) && list->Paste(row))
            Tool_SelectMove(WAZA_KEEP, WAZA_KEEP, WAZA_KEEP);
    }
}

void OnPageNotify(HostDlg* page, int32_t tab, const HostDlgNotify* n) {
    PageList* list = Pages()[tab].list;
    const int32_t count = list->Count();
    // Unlike the buttons, this lets the row equal to the count through, as a click may land on the
    // row for a new element.
    if (n->row < 0 || n->row > count)
        return;
    if (n->code == NM_CLICK) {
        list->SetRow(n->row);
    } else if (n->code == NM_DBLCLK && n->row < count) {
        // The cursor moves before the editor opens, so the editor finds the clicked element as the
        // current one. The page is redrawn afterwards, whatever the editor did.
        list->SetRow(n->row);
        if (g_kinds[tab] && g_kinds[tab]->edit) {
            g_kinds[tab]->edit(page, n->row);
            RefreshPage(tab);
        }
    } else if (n->code == NM_DBLCLK && n->row == count && list->Valid()) {
        // The new row appends an element with the defaults; no editor.
        char what[64];
        std::snprintf(what, sizeof what, "%s 追加", Pages()[tab].tabText);
        // Adding at the index count appends. The add may have replaced the array, so the same row
        // is set again to let the cursor pick up its current element anew. The branch asks for
        // Valid because a missing list also shows a row for a new element.
        if (Tool_EditAllowed(what) && list->Add(count))
            list->SetRow(list->Row());
        RefreshPage(tab);
    }
    (void)page;
}

intptr_t PageProc(HostDlg* page, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
        case DLG_INIT: {
            // In DLG_INIT lParam is the tab number that AlgInfoProc passed to HostDlg_CreateChild.
            // It is stored in g_pages first, since RefreshPage and TabOf find the page there.
            const int32_t tab = (int32_t)lParam;
            g_pages[tab] = page;
            const int32_t list = ControlsOf(page).list;
            Lv_Setup(page, list, LV_STYLE_GRID);
            // This is column 0, so the columns a page adds start at 1. A page without its own
            // columns gets one blank column to have room for the text of the new row.
            Lv_InsertColumn(page, list, Pages()[tab].noAlign, 26, "No");
            if (g_kinds[tab] && g_kinds[tab]->columns)
                g_kinds[tab]->columns(page, list);
            else
                Lv_InsertColumn(page, list, 0, 100, "");
            RefreshPage(tab);
            const int32_t used = BlockIndexFor(Pages()[tab].templateId);
            // The block's index is compared with the count before the row is selected, as a block
            // may refer to an element the list does not hold. This comes after the refresh, which
            // creates the rows.
            if (used >= 0 && used < Pages()[tab].list->Count())
                Lv_Select(page, list, used);
            return 1;
        }
        case DLG_DESTROY: {
            const int32_t tab = TabOf(page);
            if (tab >= 0)
                g_pages[tab] = nullptr;
            return 1;
        }
        case DLG_COMMAND: {
            const int32_t tab = TabOf(page);
            // The upper half of wParam is the notification and the lower half the control id;
            // anything but a click goes back as not handled.
            if (tab < 0 || (wParam >> 16) != BN_CLICKED)
                return 0;
            OnPageCommand(page, tab, (int32_t)(wParam & 0xFFFF));
            return 1;
        }
        case DLG_NOTIFY: {
            const int32_t tab = TabOf(page);
            // lParam is read as a pointer to the notification just after it is known to be set and
            // wParam names this page's list.
            if (tab < 0 || !lParam || (int32_t)wParam != ControlsOf(page).list)
                return 0;
            OnPageNotify(page, tab, reinterpret_cast<const HostDlgNotify*>(lParam));
            return 1;
        }
        default:
            return 0;
    }
}

void ShowPage(HostDlg* dlg, int32_t tab) {
    if (tab < 0 || tab >= PAGE_COUNT || !g_pages[tab])
        return;
    HostDlg_ShowPage(g_pages[tab]);
    HostDlg_TabSetSel(dlg, TabWindow_Tabs(dlg), tab);
    // AlgInfo_RefreshPage redraws just the selected page, so a hidden one may be out of date and
    // is filled again when it is shown. Setting the tab keeps the strip in step when the page was
    // not chosen by a click, as at the start.
    RefreshPage(tab);
}

intptr_t AlgInfoProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    intptr_t result = 0;
    switch (message) {
        case DLG_INIT: {
            Tool_WindowInit(TW_ALGORITHM_INFO, dlg);
            const int32_t tabs = TabWindow_Tabs(dlg);
            for (int32_t i = 0; i < PAGE_COUNT; ++i)
                Tab_InsertItem(dlg, tabs, i, Pages()[i].tabText);
            // Each page registers itself in g_pages during its own DLG_INIT. ShowPage must
            // therefore come after this loop, or it would find no page for FIRST_TAB and show
            // nothing.
            for (int32_t i = 0; i < PAGE_COUNT; ++i)
                HostDlg_CreateChild(Pages()[i].templateId, dlg, PageProc, i);
            ShowPage(dlg, FIRST_TAB);
            return 1;
        }
        case DLG_NOTIFY: {
            const int32_t tab = TabWindow_ChosenTab(dlg, message, wParam, lParam);
            if (tab < 0)
                break;
            ShowPage(dlg, tab);
            return 1;
        }
        case DLG_DESTROY:
            // The pages go with the window (the layer destroys them first).
            for (HostDlg*& page : g_pages)
                page = nullptr;
            // Leaves the switch without returning, so Tool_CommonMessage sees the destruction too.
            // The same holds for a notification that chooses no tab.
            break;
        default:
            break;
    }
    if (Tool_CommonMessage(TW_ALGORITHM_INFO, dlg, message, wParam, lParam, &result))
        return result;
    return 0;
}

}  // namespace

// Stores the pointer and not a copy, so the kind has to live as long as it is set; null takes it
// away. Its columns are inserted in DLG_INIT, so set it before the window opens, while row and
// edit are looked up at each use.
void AlgInfo_SetPageKind(int32_t tab, const ElementPageKind* kind) {
    if (tab >= 0 && tab < PAGE_COUNT)
        g_kinds[tab] = kind;
}

void AlgInfo_Open() {
    Tool_CreateWindow(TW_ALGORITHM_INFO, nullptr, AlgInfoProc);
}

void AlgInfo_RefreshPage() {
    if (!Tool_IsOpen(TW_ALGORITHM_INFO))
        return;
    HostDlg* dlg = ToolWnd[TW_ALGORITHM_INFO];
    // Redraws the page of the selected tab alone; the others catch up in ShowPage. A selection
    // outside the tabs is ignored by RefreshPage.
    RefreshPage(HostDlg_TabGetSel(dlg, TabWindow_Tabs(dlg)));
}
