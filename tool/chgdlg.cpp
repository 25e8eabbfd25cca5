// The change conditions: the row texts of a change list, the page of tab 9
// of the algorithm info window, and the algorithm change dialog (212) with
// its five condition-group pages (263, 256, 242, 243, 280).
//
// The dialog edits the element's fixed fields in place and keeps a value
// copy of them for ｷｬﾝｾﾙ. The parameters are edited in one working copy per
// group (starting from the group's defaults, the element's own group from
// its block), so that switching groups back and forth keeps what was typed;
// OK alone gives the element a new block of its group's size holding that
// group's working copy.
#include "tool/chgdlg.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "battle/conditions.h"
#include "engine/database.h"
#include "engine/mekaparams.h"
#include "engine/moveset.h"
#include "platform/io/debug.h"
#include "tool/dlg.h"
#include "tool/elempage.h"
#include "tool/mekaslots.h"
#include "tool/movectx.h"
#include "tool/movewin.h"

namespace {

constexpr int32_t KEY_COUNT = 13;
constexpr int32_t CONTACT_COUNT = 15;
constexpr int32_t FLAG_COUNT = 11;
constexpr int32_t TARGET_COUNT = 5;
constexpr int32_t DLG_CHANGE = 212;
// The condition of the value group that names a move in its two values.
constexpr int32_t COND_NAMED_MOVE = 33;

// The index is the bit number in ChgParamKey::buttons, and kKeyBoxes has the same order.
// DetailText also relies on 2 being left and 3 being right.
const char* const kKeyNames[KEY_COUNT] = {"↑",  "↓",  "←",  "→",  "Ａ", "Ｂ", "Ｃ",
                                          "Ｘ", "Ｙ", "Ｚ", "Ｌ", "Ｒ", "Ｓ"};
// Indexed like the contact and overlap arrays of ChgParamContact. kContactLabels must keep the
// same order, or the list and the page would name different contacts.
const char* const kContactShort[CONTACT_COUNT] = {"ﾒｶ敵",  "弾敵",   "ﾒｶ味",   "弾味",   "ﾒｶ自",
                                                  "弾自",  "OBJ",    "進禁",   "MAP横",  "MAP上",
                                                  "MAP下", "画面横", "画面上", "画面下", "地面"};
// These are also control names: the page finds its boxes by adding "/隣接" or "/重なり" to the label.
// Changing a text here breaks the lookup unless the template changes with it.
const char* const kContactLabels[CONTACT_COUNT] = {
    "メカ(敵)",    "弾(敵)",         "メカ(味方)",     "弾(味方)",       "メカ(自分)",
    "弾(自分)",    "ＯＢＪ",         "進禁",           "MAP端(左右)",    "MAP端(天井)",
    "MAP端(下部)", "現画面端(左右)", "現画面端(天井)", "現画面端(下部)", "地面"};
const char* const kKeyBoxes[KEY_COUNT] = {"ｷｰ/↑", "ｷｰ/↓", "ｷｰ/←", "ｷｰ/→", "ｷｰ/A", "ｷｰ/B", "ｷｰ/C",
                                          "ｷｰ/X", "ｷｰ/Y", "ｷｰ/Z", "ｷｰ/L", "ｷｰ/R", "ｷｰ/S"};
// The index is the bit number in the element's flags. Bit 0, the inversion, is also shown in its
// own column of the list.
const char* const kFlagBoxes[FLAG_COUNT] = {"条件付加/条件を反転",
                                            "条件付加/変更直後はﾁｪｯｸしない",
                                            "条件付加/追加連続ﾁｪｯｸしない",
                                            "条件付加/1ﾌﾚｰﾑ単位でﾁｪｯｸ",
                                            "条件付加/ｷｬﾝｾﾙ可能時のみ",
                                            "条件付加/完全停止中もﾁｪｯｸ",
                                            "条件付加/変化時はｷｬﾝｾﾙ扱い",
                                            "条件付加/赤ｹﾞｰｼﾞ１つ必要",
                                            "条件付加/青ｹﾞｰｼﾞ１つ必要",
                                            "条件付加/ﾒｶ演出終了処理しない",
                                            "条件付加/(未定)"};
const char* const kTimingBoxes[3] = {"実行/開始時", "実行/実行時", "実行/終了時"};
const char* const kTargetRadios[TARGET_COUNT] = {"対象/自分", "対象/標的", "対象/親", "対象/ｵﾌﾟｼｮﾝ",
                                                 "対象/ｵﾌﾟｼｮﾝ2"};
const char* const kChainRadios[3] = {"処理/OR", "処理/AND", "処理/飛び先"};
// The index is the value of the element's action. kActionTexts follows the same order for the
// list.
const char* const kActionRadios[4] = {"飛び先/リスト", "飛び先/技", "飛び先/ﾒｶｱﾙｺﾞﾘｽﾞﾑ",
                                      "飛び先/チェックを中断"};
const char* const kChainTexts[2] = {"OR", "AND"};
const char* const kActionTexts[4] = {"ﾘｽﾄ", "技", "ﾒｶalg", "ﾁｪｯｸ中断"};
// The page template of each group (group 0 shows the empty page of group 1).
const int32_t kPageTemplates[CHG_CATEGORY_COUNT] = {263, 263, 256, 242, 243, 280};

// strnlen stops at the end of the field, so a name that fills it completely without a terminator
// is still read correctly.
std::string FieldText(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

bool ValidCategory(int32_t category) {
    return category >= 0 && category < CHG_CATEGORY_COUNT;
}

// The condition's entry, null for a category or index outside the tables.
const ConditionEntry* ConditionOf(int32_t category, int32_t condition) {
    // The category is tested before Cond_GetCount is asked about it, so the table functions see
    // known groups alone.
    if (!ValidCategory(category) || condition < 0 || condition >= Cond_GetCount(category))
        return nullptr;
    const ConditionEntry* table = Cond_GetTable(category);
    return table ? table + condition : nullptr;
}

const GrpBody* BodyOf(int32_t set) {
    if (set < 0 || set >= DbRoot.grpCount || !DbRoot.bodies)
        return nullptr;
    return &DbRoot.bodies[set];
}

// The name of a move set, "" for one outside the database.
std::string SetName(int32_t set) {
    if (set < 0 || set >= DbRoot.grpCount || !DbRoot.grps)
        return "";
    return FieldText(DbRoot.grps[set].name, sizeof DbRoot.grps[set].name);
}

// The name of move `move` of move set `set`, "" when the set does not have
// it (or is not loaded).
std::string MoveName(int32_t set, int32_t move) {
    const GrpBody* body = BodyOf(set);
    if (!body || !body->moves || move < 0 || move >= body->moveCount)
        return "";
    return FieldText(body->moves[move].name, sizeof body->moves[move].name);
}

// The detail text of the element's parameters (groups 2, 3 and 4).
std::string DetailText(const ChgElement* e) {
    // The block is read below as the type that the category names, so the two must belong
    // together. While the dialog is open and another group has been chosen, they do not, and this
    // function must not be used on that element.
    if (!e->params || !ValidCategory(e->category))
        return "";
    std::string out;
    switch (e->category) {
        case 2: {
            const auto* p = static_cast<const ChgParamContact*>(e->params);
            // Mode 0 with entries 0 and 14 set gives "AND|ﾒｶ敵|地面". A contact is listed once even
            // when both its adjoining and its overlapping box are ticked.
            out = p->mode == 0 ? "AND" : " OR";
            for (int32_t i = 0; i < CONTACT_COUNT; ++i)
                if (p->contact[i] || p->overlap[i])
                    out = out + "|" + kContactShort[i];
            break;
        }
        case 3: {
            const auto* p = static_cast<const ChgParamKey*>(e->params);
            for (int32_t i = 0; i < KEY_COUNT; ++i) {
                // Buttons 0x18 has bits 3 and 4 set and gives "→Ａ". With relative set, the same
                // keys read "前Ａ".
                if (!(p->buttons & (1u << i)))
                    continue;
                // With relative set, left and right are shown as back and forward, as the facing
                // decides which key is meant. Up and down keep their arrows.
                if (p->relative && i == 2)
                    out += "後";
                else if (p->relative && i == 3)
                    out += "前";
                else
                    out += kKeyNames[i];
            }
            break;
        }
        case 4: {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%d",
                          (int)static_cast<const ChgParamValue*>(e->params)->value);
            out = buf;
            break;
        }
        default:
            break;
    }
    return out;
}

std::string JumpText(const ChgElement* e, int32_t set) {
    // An element whose chain is OR or AND has no jump, and whatever remains in value1 and value2
    // is not shown.
    if (e->chain != 2)
        return "";
    // -3 and -2 are tested before the action, so they give the end and next texts whichever action
    // is set.
    if (e->value1 == -3)
        return "(終了)";
    if (e->value1 == -2)
        return "(次へ)";
    char buf[16];
    switch (e->action) {
        case CHG_GOTO_STEP:
        case CHG_STOP:
            std::snprintf(buf, sizeof buf, "%d", (int)e->value1);
            return buf;
        case CHG_START_MOVE:
            // -998 stands for the move set that owns the list, which the caller passes as set. It
            // must be replaced before the lookup, because MoveName returns "" for a negative set.
            return MoveName(e->value1 == -998 ? set : e->value1, e->value2);
        case CHG_SET_STATE: {
            const char* name = MekaActionName(e->value1);
            return name ? name : "";
        }
        default:
            return "";
    }
}

// ---------------------------------------------------------------------------
// The dialog.

struct ChgDlgState {
    // The element itself, edited in place. Its category can change while params still points to
    // the block of the old group; CommitParams or Cancel brings the two together again.
    ChgElement* e = nullptr;
    ChgElement backup{};  // the fixed fields (the block is not the dialog's)
    // One block of bytes per group, sized once in CreateCategoryPages. The pages take typed
    // pointers into them, so they must not be resized while the dialog is open.
    std::vector<uint8_t> work[CHG_CATEGORY_COUNT];
    HostDlg* dlg = nullptr;
    HostDlg* pages[CHG_CATEGORY_COUNT] = {};
    // Set by OK and by Cancel. From then on the backup is out of date and must not be written
    // back.
    bool done = false;
};

int32_t Id(const HostDlg* dlg, const char* name) {
    return HostDlg_ControlId(dlg, name);
}

void SetBit(uint32_t* bits, int32_t bit, bool on) {
    *bits = on ? (*bits | (1u << bit)) : (*bits & ~(1u << bit));
}

// The meka being edited, null when the move set is not one with its block.
const MekaParams* EditedMeka() {
    // The block is handed out for a meka set alone, so a null result also tells RefreshJump to
    // disable the algorithm jump.
    const GrpBody* body = MoveCtx_Body();
    return body && body->kind == GRP_KIND_MEKA ? body->params : nullptr;
}

void RefreshCategoryPage(ChgDlgState* s, int32_t group);

void FillGroupList(HostDlg* dlg, const ChgElement* e) {
    const int32_t groups = Id(dlg, "ｸﾞﾙｰﾌﾟ/list");
    const int32_t conds = Id(dlg, "条件/list");
    Lv_Refresh(dlg, groups, CHG_CATEGORY_COUNT,
               [&](int32_t row) { Lv_SetCell(dlg, groups, row, 0, Cond_GetCategoryName(row)); });
    HostDlg_LvSelect(dlg, groups, ValidCategory(e->category) ? e->category : -1);
    // A category outside the tables leaves the condition list empty and both lists without a
    // selection, instead of reading past a table.
    const int32_t count = ValidCategory(e->category) ? Cond_GetCount(e->category) : 0;
    Lv_Refresh(dlg, conds, count, [&](int32_t row) {
        const ConditionEntry* c = ConditionOf(e->category, row);
        Lv_SetCell(dlg, conds, row, 0, c ? c->name : "");
    });
    const bool known = ConditionOf(e->category, e->condition) != nullptr;
    HostDlg_LvSelect(dlg, conds, known ? e->condition : -1);
}

void RefreshJump(HostDlg* dlg, const ChgElement* e) {
    const bool jump = e->chain == 2;
    // The target number and its three radios apply to a jump within the list. The other actions
    // use value1 for a move set or a slot, so these controls are disabled for them.
    const bool list = jump && e->action == CHG_GOTO_STEP;
    const int32_t number = Id(dlg, "飛び先/番号");
    const int32_t given = Id(dlg, "飛び先/指定");
    const int32_t next = Id(dlg, "飛び先/次へ");
    const int32_t end = Id(dlg, "飛び先/終了");
    Dlg_SetInt(dlg, number, e->value1);
    HostDlg_SetCheck(dlg, next, e->value1 == -2);
    HostDlg_SetCheck(dlg, end, e->value1 == -3);
    HostDlg_SetCheck(dlg, given, e->value1 != -2 && e->value1 != -3);
    for (int32_t i = 0; i < 4; ++i)
        HostDlg_SetCheck(dlg, Id(dlg, kActionRadios[i]), e->action == i);
    // With next or end chosen, value1 holds -2 or -3 as a marker, so the number box stays closed
    // until the given-number radio is chosen.
    HostDlg_Enable(dlg, number, list && e->value1 != -2 && e->value1 != -3);
    for (int32_t id : {given, next, end})
        HostDlg_Enable(dlg, id, list);
    HostDlg_Enable(dlg, Id(dlg, kActionRadios[CHG_GOTO_STEP]), jump);
    HostDlg_Enable(dlg, Id(dlg, kActionRadios[CHG_START_MOVE]), jump);
    HostDlg_Enable(dlg, Id(dlg, kActionRadios[CHG_STOP]), jump);
    const MekaParams* meka = EditedMeka();
    HostDlg_Enable(dlg, Id(dlg, kActionRadios[CHG_SET_STATE]), jump && meka);

    // The three texts start empty and are written in every case, which removes names left from an
    // earlier action.
    std::string setName, moveName, slotName;
    if (jump && e->action == CHG_START_MOVE) {
        setName = e->value1 == -998 ? "デフォルト" : SetName(e->value1);
        moveName = MoveName(e->value1 == -998 ? MoveCtx_Set() : e->value1, e->value2);
    } else if (jump && e->action == CHG_SET_STATE && meka) {
        const char* name = MekaActionName(e->value1);
        // A name exists for valid slots alone, so this test is also the range check before value1
        // indexes slotSet and slotMove.
        if (name) {
            slotName = name;
            const int32_t set = meka->slotSet[e->value1];
            // The slot's own set may be -998 as well. The text then says default, while the move
            // name is looked up in the set being edited.
            setName = set == -998 ? "デフォルト" : SetName(set);
            moveName = MoveName(set == -998 ? MoveCtx_Set() : set, meka->slotMove[e->value1]);
        }
    }
    HostDlg_SetText(dlg, Id(dlg, "飛び先/ｸﾞﾙｰﾌﾟ名"), setName.c_str());
    HostDlg_SetText(dlg, Id(dlg, "飛び先/技名"), moveName.c_str());
    HostDlg_SetText(dlg, Id(dlg, "飛び先/ｱﾙｺﾞﾘｽﾞﾑ名"), slotName.c_str());
}

void Refresh(ChgDlgState* s) {
    HostDlg* dlg = s->dlg;
    const ChgElement* e = s->e;
    FillGroupList(dlg, e);
    for (int32_t i = 0; i < 3; ++i)
        HostDlg_SetCheck(dlg, Id(dlg, kTimingBoxes[i]), (e->timing >> i) & 1);
    for (int32_t i = 0; i < FLAG_COUNT; ++i)
        HostDlg_SetCheck(dlg, Id(dlg, kFlagBoxes[i]), (e->flags >> i) & 1);
    for (int32_t i = 0; i < 3; ++i)
        HostDlg_SetCheck(dlg, Id(dlg, kChainRadios[i]), e->chain == i);
    for (int32_t i = 0; i < TARGET_COUNT; ++i)
        HostDlg_SetCheck(dlg, Id(dlg, kTargetRadios[i]), e->target == i);
    RefreshJump(dlg, e);
    if (ValidCategory(e->category))
        RefreshCategoryPage(s, e->category);
}

void ShowCategoryPage(ChgDlgState* s) {
    if (!ValidCategory(s->e->category))
        return;
    HostDlg* page = s->pages[s->e->category];
    if (page)
        HostDlg_ShowPage(page);
}

// OK: the element's block becomes a new block of its group's size with
// that group's working copy. 0 when no memory is left (nothing changed).
int CommitParams(ChgDlgState* s) {
    ChgElement* e = s->e;
    if (!ValidCategory(e->category))
        return 1;  // a group the dialog does not know: its block stays
    // The new block is made on a separate element that carries just the category. If that fails,
    // the function returns before the old block or any field has been touched.
    ChgElement fresh{};
    fresh.category = e->category;
    if (!Chg_InitParams(&fresh))
        return 0;
    const std::vector<uint8_t>& work = s->work[e->category];
    // The working copy has the size that Cond_GetParamSize gave for this group. A group without
    // parameters has an empty one, and nothing is copied.
    if (fresh.params && !work.empty())
        std::memcpy(fresh.params, work.data(), work.size());
    // The old block is released once its replacement is ready. The backup still holds the old
    // pointer, so after this the element must not be restored from it.
    Chg_FreeParams(e);
    e->params = fresh.params;
    return 1;
}

void Cancel(ChgDlgState* s) {
    // The guard keeps a later close from undoing OK. Restoring the backup after CommitParams would
    // put back a pointer to a freed block; before it, the old block still exists and the saved
    // pointer is good.
    if (s->done)
        return;
    *s->e = s->backup;
    s->done = true;
}

void OnListClick(ChgDlgState* s, int32_t list, const HostDlgNotify* n) {
    ChgElement* e = s->e;
    // A negative row is a click beside the entries and changes nothing.
    if (n->code != NM_CLICK || n->row < 0)
        return;
    if (list == Id(s->dlg, "ｸﾞﾙｰﾌﾟ/list") && n->row < CHG_CATEGORY_COUNT) {
        e->category = (int8_t)n->row;
        // A condition is an index into the table of its group, so it starts at 0 again when a
        // group is clicked. The parameters typed for the former group stay in its working copy.
        e->condition = 0;
        Refresh(s);
        ShowCategoryPage(s);
    } else if (list == Id(s->dlg, "条件/list") && ConditionOf(e->category, n->row)) {
        e->condition = (int8_t)n->row;
        // The value page shows move names for one particular condition, so it has to be redrawn
        // when the condition changes even though its numbers stay the same.
        RefreshCategoryPage(s, e->category);
    }
}

void PickMove(HostDlg* owner, ChgElement* e) {
    // The numbers are edited as copies, so a cancelled choice changes nothing. The Refresh in
    // OnClick then puts the radios back on the action still in force.
    int32_t set = e->value1, move = e->value2;
    if (!Tool_PickMove(owner, 2, &set, &move))
        return;
    e->value1 = set;
    e->value2 = move;
    e->action = CHG_START_MOVE;
}

void PickSlot(HostDlg* owner, ChgElement* e) {
    // value1 is a slot number under this action alone. Coming from another action it would be a
    // step or a move set, so the choice starts at slot 0.
    int32_t row = e->action == CHG_SET_STATE ? e->value1 : 0;
    if (!Tool_PickMoveList(owner, &row))
        return;
    e->action = CHG_SET_STATE;
    e->value1 = row;
}

// Buttons, boxes and radios of the dialog; 0 for a control it does not own.
int OnClick(ChgDlgState* s, int32_t id) {
    HostDlg* dlg = s->dlg;
    ChgElement* e = s->e;
    for (int32_t i = 0; i < 3; ++i)
        if (id == Id(dlg, kTimingBoxes[i])) {
            // timing is 8 bits wide and SetBit works on 32, hence the detour through a local
            // variable.
            uint32_t t = e->timing;
            SetBit(&t, i, HostDlg_GetCheck(dlg, id) != 0);
            e->timing = (uint8_t)t;
            return 1;
        }
    for (int32_t i = 0; i < FLAG_COUNT; ++i)
        if (id == Id(dlg, kFlagBoxes[i])) {
            SetBit(&e->flags, i, HostDlg_GetCheck(dlg, id) != 0);
            return 1;
        }
    for (int32_t i = 0; i < TARGET_COUNT; ++i)
        if (id == Id(dlg, kTargetRadios[i])) {
            // Timing, flags and target have no other control depending on them, so these branches
            // return without a refresh.
            e->target = (int8_t)i;
            return 1;
        }
    for (int32_t i = 0; i < 3; ++i)
        if (id == Id(dlg, kChainRadios[i])) {
            e->chain = (uint8_t)i;
            // The chain decides whether the jump controls are enabled and whether names are shown,
            // so the whole dialog is redrawn.
            Refresh(s);
            return 1;
        }
    // Writing 0 replaces the -2 or -3 marker, and the refresh below then opens the number box.
    if (id == Id(dlg, "飛び先/指定"))
        e->value1 = 0;
    else if (id == Id(dlg, "飛び先/次へ"))
        e->value1 = -2;
    else if (id == Id(dlg, "飛び先/終了"))
        e->value1 = -3;
    else if (id == Id(dlg, kActionRadios[CHG_GOTO_STEP]))
        e->action = CHG_GOTO_STEP;
    else if (id == Id(dlg, kActionRadios[CHG_START_MOVE]))
        PickMove(dlg, e);
    else if (id == Id(dlg, kActionRadios[CHG_SET_STATE]))
        PickSlot(dlg, e);
    else if (id == Id(dlg, kActionRadios[CHG_STOP]))
        e->action = CHG_STOP;
    else
        return 0;
    Refresh(s);
    return 1;
}

// ---------------------------------------------------------------------------
// The group pages: each edits its group's working copy.

template <typename T>
T* Work(ChgDlgState* s, int32_t group) {
    std::vector<uint8_t>& w = s->work[group];
    // A working copy smaller than T gives null, and the callers skip the page then. The pointer
    // leads into the vector's own storage.
    return w.size() >= sizeof(T) ? reinterpret_cast<T*>(w.data()) : nullptr;
}

void RefreshContactPage(HostDlg* page, const ChgParamContact* p) {
    for (int32_t i = 0; i < CONTACT_COUNT; ++i) {
        const std::string row = kContactLabels[i];
        HostDlg_SetCheck(page, Id(page, (row + "/隣接").c_str()), p->contact[i] != 0);
        HostDlg_SetCheck(page, Id(page, (row + "/重なり").c_str()), p->overlap[i] != 0);
        // The control named by the label alone is enabled when at least one of its two boxes is
        // ticked, so the rows in use stand out.
        HostDlg_Enable(page, Id(page, row.c_str()), p->contact[i] || p->overlap[i]);
    }
    HostDlg_SetCheck(page, Id(page, "処理ﾀｲﾌﾟ/AND"), p->mode == 0);
    HostDlg_SetCheck(page, Id(page, "処理ﾀｲﾌﾟ/OR"), p->mode != 0);
}

void RefreshKeyPage(HostDlg* page, const ChgParamKey* p) {
    for (int32_t i = 0; i < KEY_COUNT; ++i)
        HostDlg_SetCheck(page, Id(page, kKeyBoxes[i]), (p->buttons >> i) & 1);
    HostDlg_SetCheck(page, Id(page, "完全一致のみ"), p->exact != 0);
    HostDlg_SetCheck(page, Id(page, "右向き設定"), p->relative != 0);
    Dlg_SetInt(page, Id(page, "調査ｷｰﾊﾞｯﾌｧ数"), p->history);
}

void RefreshValuePage(HostDlg* page, const ChgParamValue* p, int32_t condition) {
    Dlg_SetInt(page, Id(page, "数値1"), p->value);
    Dlg_SetInt(page, Id(page, "数値2"), p->value2);
    std::string setName, moveName;
    // The two numbers name a move set and a move under this condition alone. For other conditions
    // both texts are cleared.
    if (condition == COND_NAMED_MOVE) {
        setName = p->value == -998 ? "デフォルト" : SetName(p->value);
        moveName = MoveName(p->value == -998 ? MoveCtx_Set() : p->value, p->value2);
    }
    HostDlg_SetText(page, Id(page, "ｸﾞﾙｰﾌﾟ名"), setName.c_str());
    HostDlg_SetText(page, Id(page, "技名"), moveName.c_str());
}

void RefreshMekaPage(HostDlg* page, const ChgParamMeka* p) {
    const int32_t combo = Id(page, "ｱﾙｺﾞﾘｽﾞﾑ");
    // The entries were added in index order from 0, so the position in the box is the stored
    // value. A value without a name clears the selection.
    HostDlg_ComboSetSel(page, combo, MekaActionName(p->value) ? p->value : -1);
}

void RefreshCategoryPage(ChgDlgState* s, int32_t group) {
    // The page can be missing, since Refresh may run for a group whose page could not be created.
    HostDlg* page = ValidCategory(group) ? s->pages[group] : nullptr;
    if (!page)
        return;
    switch (group) {
        case 2:
            if (auto* p = Work<ChgParamContact>(s, group))
                RefreshContactPage(page, p);
            break;
        case 3:
            if (auto* p = Work<ChgParamKey>(s, group))
                RefreshKeyPage(page, p);
            break;
        case 4:
            if (auto* p = Work<ChgParamValue>(s, group))
                RefreshValuePage(page, p, s->e->condition);
            break;
        case 5:
            if (auto* p = Work<ChgParamMeka>(s, group))
                RefreshMekaPage(page, p);
            break;
        default:
            break;
    }
}

int OnContactCommand(HostDlg* page, ChgParamContact* p, int32_t id) {
    for (int32_t i = 0; i < CONTACT_COUNT; ++i) {
        const std::string row = kContactLabels[i];
        // The box has already changed when the click arrives, so its state is read and stored as
        // it is rather than toggled.
        if (id == Id(page, (row + "/隣接").c_str()))
            p->contact[i] = HostDlg_GetCheck(page, id) ? 1 : 0;
        else if (id == Id(page, (row + "/重なり").c_str()))
            p->overlap[i] = HostDlg_GetCheck(page, id) ? 1 : 0;
        else
            continue;
        return 1;
    }
    if (id == Id(page, "処理ﾀｲﾌﾟ/AND"))
        p->mode = 0;
    else if (id == Id(page, "処理ﾀｲﾌﾟ/OR"))
        p->mode = 1;
    else
        return 0;
    return 1;
}

int OnKeyCommand(HostDlg* page, ChgParamKey* p, int32_t id, uint32_t code) {
    if (code == EN_CHANGE && id == Id(page, "調査ｷｰﾊﾞｯﾌｧ数")) {
        // The limits are the range of a signed byte.
        Dlg_GetInt(page, id, 1, -128, 127, &p->history);
        return 1;
    }
    if (code != BN_CLICKED)
        return 0;
    for (int32_t i = 0; i < KEY_COUNT; ++i)
        if (id == Id(page, kKeyBoxes[i])) {
            SetBit(&p->buttons, i, HostDlg_GetCheck(page, id) != 0);
            return 1;
        }
    if (id == Id(page, "完全一致のみ"))
        p->exact = HostDlg_GetCheck(page, id) ? 1 : 0;
    else if (id == Id(page, "右向き設定"))
        p->relative = HostDlg_GetCheck(page, id) ? 1 : 0;
    else
        return 0;
    return 1;
}

int OnValueCommand(ChgDlgState* s, HostDlg* page, ChgParamValue* p, int32_t id, uint32_t code) {
    if (code == EN_CHANGE && id == Id(page, "数値1")) {
        Dlg_GetInt(page, id, 1, -99999, 99999, &p->value);
        return 1;
    }
    if (code == EN_CHANGE && id == Id(page, "数値2")) {
        Dlg_GetInt(page, id, 1, -99999, 99999, &p->value2);
        return 1;
    }
    if (code == BN_CLICKED && id == Id(page, "技指定")) {
        // The choice goes straight into the working copy, not the element, so it takes effect with
        // OK like a typed number.
        Tool_PickMove(s->dlg, 2, &p->value, &p->value2);
        return 1;
    }
    return 0;
}

intptr_t CategoryPageProc(HostDlg* page, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == DLG_INIT) {
        // lParam is the dialog state given to HostDlg_CreateChild. Storing it first lets later
        // messages reach the working copies.
        HostDlg_SetUser(page, lParam);
        if (HostDlg_TemplateOf(page) == 280) {
            const int32_t combo = Id(page, "ｱﾙｺﾞﾘｽﾞﾑ");
            HostDlg_ComboReset(page, combo);
            // The list of names ends at the first null, so its length does not have to be known
            // here.
            for (int32_t i = 0; MekaActionName(i); ++i)
                HostDlg_ComboAdd(page, combo, MekaActionName(i));
        }
        return 1;
    }
    auto* s = reinterpret_cast<ChgDlgState*>(HostDlg_User(page));
    if (message != DLG_COMMAND || !s)
        return 0;
    const int32_t id = (int32_t)(wParam & 0xFFFF);
    const uint32_t code = (uint32_t)(wParam >> 16);
    int handled = 0;
    int32_t group = -1;
    // The template number tells which group the page edits. Template 263 has no case, so its
    // commands stay unhandled and group stays -1.
    switch (HostDlg_TemplateOf(page)) {
        case 256:
            group = 2;
            if (auto* p = Work<ChgParamContact>(s, group); p && code == BN_CLICKED)
                handled = OnContactCommand(page, p, id);
            break;
        case 242:
            group = 3;
            if (auto* p = Work<ChgParamKey>(s, group))
                handled = OnKeyCommand(page, p, id, code);
            break;
        case 243:
            group = 4;
            if (auto* p = Work<ChgParamValue>(s, group))
                handled = OnValueCommand(s, page, p, id, code);
            break;
        case 280:
            group = 5;
            if (auto* p = Work<ChgParamMeka>(s, group);
                p && code == CBN_SELCHANGE && id == Id(page, "ｱﾙｺﾞﾘｽﾞﾑ")) {
                const int32_t sel = HostDlg_ComboGetSel(page, id);
                // A selection without a name, such as none at all, leaves the stored value as it
                // was.
                if (MekaActionName(sel))
                    p->value = sel;
                handled = 1;
            }
            break;
        default:
            break;
    }
    // Only buttons change what other controls show; a typed number stays as
    // typed.
    if (handled && code == BN_CLICKED)
        RefreshCategoryPage(s, group);
    return handled;
}

void CreateCategoryPages(ChgDlgState* s) {
    for (int32_t g = 0; g < CHG_CATEGORY_COUNT; ++g) {
        // Each group starts from zeroed bytes with its defaults written over them, so a group the
        // user has not visited is still complete when OK commits it.
        s->work[g].assign(Cond_GetParamSize(g), 0);
        if (!s->work[g].empty())
            Cond_InitParams(g, s->work[g].data());
    }
    const ChgElement* e = s->e;
    // This must follow the defaults, or they would overwrite the element's own values. The size
    // copied is that of the group, so params must point to a block of the element's category.
    if (ValidCategory(e->category) && e->params)
        std::memcpy(s->work[e->category].data(), e->params, s->work[e->category].size());
    // Group 0 has no parameters: it shows the empty page of group 1.
    for (int32_t g = 1; g < CHG_CATEGORY_COUNT; ++g)
        s->pages[g] = HostDlg_CreateChild(kPageTemplates[g], s->dlg, CategoryPageProc,
                                          reinterpret_cast<intptr_t>(s));
    // Groups 0 and 1 share one window.
    s->pages[0] = s->pages[1];
    ShowCategoryPage(s);
}

intptr_t ChgDlgProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == DLG_INIT) {
        HostDlg_SetUser(dlg, lParam);
        auto* s = reinterpret_cast<ChgDlgState*>(lParam);
        // Set before the pages are created, because they take this window as their parent and
        // Refresh draws through it.
        s->dlg = dlg;
        for (const char* list : {"ｸﾞﾙｰﾌﾟ/list", "条件/list"}) {
            Lv_Setup(dlg, Id(dlg, list), LV_STYLE_GRID);
            Lv_InsertColumn(dlg, Id(dlg, list), 0, 140, "");
        }
        // Refresh reads both the working copies and the pages, so they are made first. Without
        // them the group page would stay blank.
        CreateCategoryPages(s);
        Refresh(s);
        // The copy includes the params pointer but not the block's contents, which is enough
        // because the pages write to working copies. The earlier copy from ChgDlg_Run covers a
        // dialog that does not get this far.
        s->backup = *s->e;
        return 1;
    }
    auto* s = reinterpret_cast<ChgDlgState*>(HostDlg_User(dlg));
    if (!s)
        return 0;
    if (message == DLG_DESTROY) {
        Cancel(s);  // closing the window is ｷｬﾝｾﾙ (nothing after OK)
        return 1;
    }
    if (message == DLG_NOTIFY && lParam) {
        OnListClick(s, (int32_t)wParam, reinterpret_cast<const HostDlgNotify*>(lParam));
        return 1;
    }
    if (message != DLG_COMMAND)
        return 0;
    const int32_t id = (int32_t)(wParam & 0xFFFF);
    const uint32_t code = (uint32_t)(wParam >> 16);
    if (id == DLG_IDOK) {
        // When the new block cannot be made, the edits to the fixed fields are undone too, and the
        // dialog closes with the result of a cancel.
        if (!CommitParams(s)) {
            Sys_DebugPrint("ChgDlg: no memory for the parameter block; the element is kept");
            Cancel(s);
            HostDlg_EndModal(dlg, 0);
            return 1;
        }
        // Must be set before the window is destroyed: the Cancel called from DLG_DESTROY would
        // otherwise write the backup, with its freed block, over the committed element.
        s->done = true;
        HostDlg_EndModal(dlg, 1);
        return 1;
    }
    if (id == DLG_IDCANCEL) {
        Cancel(s);
        HostDlg_EndModal(dlg, 0);
        return 1;
    }
    if (code == EN_CHANGE && id == Id(dlg, "飛び先/番号")) {
        // The number goes directly into the element and nothing is redrawn, so the text stays as
        // typed.
        Dlg_GetInt(dlg, id, 1, -9999, 9999, &s->e->value1);
        return 1;
    }
    if (code == BN_CLICKED)
        return OnClick(s, id);
    return 0;
}

// ---------------------------------------------------------------------------
// The page of tab 9.

void PageColumns(HostDlg* page, int32_t list) {
    ChgPage_Columns(page, list);
}

void PageRow(HostDlg* page, int32_t list, int32_t row) {
    const ListCursor<ChgElement>& c = MoveContext.chg;
    if (c.IsRecord(row))
        ChgPage_RowText(page, list, row, *c.array + row, MoveCtx_Set());
}

void PageEdit(HostDlg* page, int32_t row) {
    ListCursor<ChgElement>& c = MoveContext.chg;
    if (!c.IsRecord(row))
        return;
    // ChgDlg_Run takes its element from the cursor's current entry, so the cursor has to be on the
    // row before the call.
    c.Set(row);
    ChgDlg_Run(page);
}

}  // namespace

const ElementPageKind ChgPageKind = {PageColumns, PageRow, PageEdit};

// ChgPage_RowText fills these six as cells 1 to 6 and leaves cell 0 alone, so the order here and
// there must match.
void ChgPage_Columns(HostDlg* dlg, int32_t list, int32_t jumpWidth) {
    Lv_InsertColumn(dlg, list, 0, 200, "条件");
    Lv_InsertColumn(dlg, list, 2, 40, "反転");
    Lv_InsertColumn(dlg, list, 0, 104, "条件詳細");
    Lv_InsertColumn(dlg, list, 0, 40, "実行");
    Lv_InsertColumn(dlg, list, 0, 64, "処理");
    Lv_InsertColumn(dlg, list, 0, jumpWidth, "飛び先");
}

void ChgPage_RowText(HostDlg* dlg, int32_t list, int32_t row, const ChgElement* e, int32_t set,
                     bool greyNoJump) {
    if (!e)
        return;
    const ConditionEntry* c = ConditionOf(e->category, e->condition);
    // An unknown condition leaves this cell empty, and the remaining cells are still filled from
    // the element.
    Lv_SetCell(dlg, list, row, 1, c ? c->name : "");
    Lv_SetCell(dlg, list, row, 2, (e->flags & 1) ? "○" : "");
    Lv_SetCell(dlg, list, row, 3, DetailText(e).c_str());
    // Bits 1 and 2 are shown and bit 0, the start, is not. Timing 6 gives "実終", 2 gives "実--" and
    // 1 gives "----".
    std::string timing = (e->timing & 2) ? "実" : "--";
    timing += (e->timing & 4) ? "終" : "--";
    Lv_SetCell(dlg, list, row, 4, timing.c_str());
    const char* process = "";
    // Chain 0 or 1 shows OR or AND. Chain 2 shows the kind of jump instead, so action 1 reads "技".
    // Values beyond the tables leave the cell empty.
    if (e->chain < 2)
        process = kChainTexts[e->chain];
    else if (e->chain == 2 && e->action < 4)
        process = kActionTexts[e->action];
    Lv_SetCell(dlg, list, row, 5, process);
    Lv_SetCell(dlg, list, row, 6, JumpText(e, set).c_str());
    // Rows that do not jump are greyed when the caller asks for it, which leaves the rows that can
    // change the flow in normal colours.
    if (greyNoJump && e->chain != 2)
        Lv_SetRowColours(dlg, list, row, LV_GREY_TEXT, LV_GREY_BK);
}

int ChgDlg_Run(HostDlg* owner) {
    ChgElement* e = MoveContext.chg.current;
    if (!e)
        return 0;
    // The state lives on this stack frame. That is enough because the modal call returns after the
    // dialog has ended.
    ChgDlgState s;
    s.e = e;
    s.backup = *e;
    const intptr_t result =
        HostDlg_RunModal(DLG_CHANGE, owner, ChgDlgProc, reinterpret_cast<intptr_t>(&s));
    // This also covers a dialog that could not be opened. After a normal cancel, done is already
    // set and the call does nothing.
    if (result != 1)
        Cancel(&s);
    return result == 1 ? 1 : 0;
}
