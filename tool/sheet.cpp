// The character sheet, the meka voices and the action-row picker.
#include "tool/sheet.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/database.h"
#include "engine/mekaparams.h"
#include "engine/moveset.h"
#include "engine/voice.h"
#include "tool/dlg.h"
#include "tool/frame.h"
#include "tool/mekaslots.h"
#include "tool/movectx.h"
#include "tool/pickers.h"

namespace {

// The character sheet (dialog 269).
enum : int32_t {
    // Controls are found by id within the dialog they belong to, so ids may repeat between
    // dialogs: 2849 and 2850 are the two lists of the voices window here and stat boxes in the
    // character sheet.
    IDC_SHEET_LIST = 2667,
    // The handler recovers the weight class by subtraction, so the five radios must keep
    // consecutive ids: 2687 stands for class 3.
    IDC_SHEET_WEIGHT = 2684,  // 2684 + weight class, 5 radios
    IDC_SHEET_JUMPS = 2854,
    IDC_SHEET_AIR_DASHES = 2855,
};

// The meka voices (dialog 166).
enum : int32_t {
    IDC_VOICE_SITUATIONS = 2849,
    IDC_VOICE_SLOTS = 2850,
    IDC_VOICE_RESET = 1040,
    IDC_VOICE_RESET_ALL = 1041,
};

// The action-row picker (dialog 270).
constexpr int32_t kPickTemplate = 270;
constexpr int32_t IDC_PICK_LIST = 2695;

// The stored marker for "nothing chosen". As a slot's set it means the current move set, as a
// slot's move it means no move, and in a voice entry either half holding it makes the entry unset.
constexpr int32_t kNone = -998;

// The position in this table is the situation index into MekaParams::voices, so the order must not
// change. FillSituations also compares the text "未定" to grey a row, so rewording that entry
// changes how its row looks.
const char* const kSituations[MEKA_VOICE_SITUATIONS] = {
    "ﾀﾞﾒｰｼﾞ小", "ﾀﾞﾒｰｼﾞ大", "死亡", "ｶﾞｰﾄﾞ（青多）", "ｶﾞｰﾄﾞ（青少）", "ｺﾝﾎﾞ感想",
    "増援報告", "戦闘開始", "勝利", "未定",          "未定",
};

template <size_t N>
std::string Text(const char (&field)[N]) {
    // A name may fill its whole field without a terminating zero, so the length is bounded by the
    // array size taken from the type.
    return std::string(field, strnlen(field, N));
}

// The current move set's parameter block; null unless it is a meka with one.
MekaParams* Params() {
    GrpBody* body = ToolSelection.bodies.current;
    // The pointer belongs to the current selection and may be stale once a nested message loop has
    // run. Callers ask again after a modal picker instead of keeping it.
    return body && body->kind == GRP_KIND_MEKA ? body->params : nullptr;
}

// Used by both the sheet and the modal picker. The insertion order gives the column numbers 0 to 3
// that FillActionRow writes to, so the two must change together.
void SetupActionList(HostDlg* dlg, int32_t list) {
    Lv_Setup(dlg, list, LV_STYLE_GRID);
    Lv_InsertColumn(dlg, list, 1, 26, "No");
    Lv_InsertColumn(dlg, list, 1, 112, "行動名");
    Lv_InsertColumn(dlg, list, 0, 128, "grp");
    Lv_InsertColumn(dlg, list, 0, 128, "技名");
}

// One action row; without a block only its number and name.
void FillActionRow(HostDlg* dlg, int32_t list, int32_t row, const MekaParams* p) {
    char no[16];
    std::snprintf(no, sizeof no, "%4d", row);
    Lv_SetCell(dlg, list, row, 0, no);
    const char* name = MekaActionName(row);
    Lv_SetCell(dlg, list, row, 1, name ? name : "");
    // The number and name are already written here, so a missing block leaves the last two columns
    // without text. The range test has to come before the two slot arrays are indexed.
    if (!p || row < 0 || row >= MEKA_SLOT_COUNT)
        return;
    const int32_t set = p->slotSet[row], move = p->slotMove[row];
    // The temporary string lives until the end of the whole call expression, so its c_str() stays
    // valid while the cell is being set.
    Lv_SetCell(dlg, list, row, 2, set == kNone ? "デフォルト" : Tool_GrpName(set).c_str());
    // The set is passed on even when it is -998, because Tool_GrpMoveName resolves that value to
    // the current move set.
    Lv_SetCell(dlg, list, row, 3, move == kNone ? "指定なし" : Tool_GrpMoveName(set, move).c_str());
    // The move alone decides the grey: a row with a set chosen but no move still counts as
    // unassigned.
    if (move == kNone)
        Lv_SetRowColours(dlg, list, row, LV_GREY_TEXT, LV_GREY_BK);
}

void FillActionList(HostDlg* dlg, int32_t list) {
    // The block is read once for the whole refill. Null is allowed, which lets the list show the
    // plain action names when no meka is selected.
    const MekaParams* p = Params();
    Lv_Refresh(dlg, list, MEKA_SLOT_COUNT, [&](int32_t row) { FillActionRow(dlg, list, row, p); });
}

// ---------------------------------------------------------------------------
// The character sheet.

// The integer boxes and the fields they edit.
struct StatBox {
    int32_t id;
    // A pointer to member, so one table serves any block: p->*field reaches the integer inside
    // whichever MekaParams is current.
    int32_t MekaParams::*field;
};
// RefreshSheet writes the boxes from this table and StoreBox reads them back through it, so a new
// integer stat needs one row here. The rows are matched by id, and their order has no effect.
constexpr StatBox kStatBoxes[] = {
    {2842, &MekaParams::lifeBase},    {2843, &MekaParams::lifeLevel},
    {2844, &MekaParams::gaugeBase},   {2845, &MekaParams::gaugeLevel},
    {2846, &MekaParams::guardBase},   {2847, &MekaParams::guardLevel},
    {2850, &MekaParams::evadeBase},   {2851, &MekaParams::evadeLevel},
    {2848, &MekaParams::gutsBase},    {2849, &MekaParams::gutsLevel},
    {2852, &MekaParams::recoverBase}, {2853, &MekaParams::recoverLevel},
};

void RefreshSheet(HostDlg* dlg) {
    MekaParams* p = Params();
    // The list is filled before the null test, so it still shows the action names when the block
    // has gone, while the boxes keep their previous contents.
    FillActionList(dlg, IDC_SHEET_LIST);
    if (!p)
        return;
    // Each radio is set from a comparison, which also clears the previous one. A weight outside 0
    // to 4 leaves all five unchecked.
    for (int32_t i = 0; i < 5; ++i)
        HostDlg_SetCheck(dlg, IDC_SHEET_WEIGHT + i, p->weight == i);
    for (const StatBox& box : kStatBoxes)
        Dlg_SetInt(dlg, box.id, p->*box.field);
    Dlg_SetInt(dlg, IDC_SHEET_JUMPS, p->jumps);
    Dlg_SetInt(dlg, IDC_SHEET_AIR_DASHES, p->airDashes);
}

// Stores a typed box; 1 when id was one of the boxes.
int StoreBox(HostDlg* dlg, MekaParams* p, int32_t id) {
    for (const StatBox& box : kStatBoxes) {
        if (box.id == id) {
            // The number goes straight into the block, limited by the range -9999 to 9999 passed
            // here. The result of the read is not looked at: the return value 1 tells that the id
            // was recognised, not that a number was stored.
            Dlg_GetInt(dlg, id, 1, -9999, 9999, &(p->*box.field));
            return 1;
        }
    }
    if (id == IDC_SHEET_JUMPS) {
        Dlg_GetInt(dlg, id, 1, -9999, 9999, &p->jumps);
        return 1;
    }
    if (id == IDC_SHEET_AIR_DASHES) {
        Dlg_GetInt(dlg, id, 1, -9999, 9999, &p->airDashes);
        return 1;
    }
    // Zero lets SheetProc go on to its other tests and then to the common handler.
    return 0;
}

// A double-click on an action row: the move picker on copies of the row's
// set and move, both stored only when it returns 1.
void PickRowMove(HostDlg* dlg, int32_t row) {
    MekaParams* p = Params();
    if (!p || row < 0 || row >= MEKA_SLOT_COUNT)
        return;
    // The picker works on these locals, so a cancelled choice leaves the block as it was.
    int32_t set = p->slotSet[row], move = p->slotMove[row];
    if (Tool_PickMove(dlg, 3, &set, &move) == 1) {
        p = Params();  // the picker ran a loop: read the block again
        if (!p)
            return;
        p->slotSet[row] = set;
        p->slotMove[row] = move;
    }
    // Runs after a cancel as well, and reads the block afresh, so the sheet shows the current
    // state whatever happened while the picker was open.
    RefreshSheet(dlg);
}

intptr_t SheetProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == DLG_INIT) {
        Tool_WindowInit(TW_SHEET, dlg);
        SetupActionList(dlg, IDC_SHEET_LIST);
        RefreshSheet(dlg);
        return 1;
    }
    if (message == DLG_COMMAND) {
        // A command packs the control id into the low 16 bits of wParam and the notification code
        // into the bits above them.
        const int32_t id = static_cast<int32_t>(wParam & 0xFFFF);
        const uint32_t code = static_cast<uint32_t>(wParam >> 16);
        MekaParams* p = Params();
        // Without a block, edits are not stored and the message goes on to the common handler.
        if (p && code == EN_CHANGE && StoreBox(dlg, p, id))
            return 1;
        if (p && code == BN_CLICKED && id >= IDC_SHEET_WEIGHT && id < IDC_SHEET_WEIGHT + 5) {
            p->weight = static_cast<uint8_t>(id - IDC_SHEET_WEIGHT);
            return 1;
        }
    }
    // For a notification wParam holds the list's id and lParam points to the details, hence the
    // null test before the cast. The row itself is range-checked in PickRowMove.
    if (message == DLG_NOTIFY && static_cast<int32_t>(wParam) == IDC_SHEET_LIST && lParam) {
        const HostDlgNotify* n = reinterpret_cast<const HostDlgNotify*>(lParam);
        if (n->code == NM_DBLCLK) {
            PickRowMove(dlg, n->row);
            return 1;
        }
    }
    intptr_t result = 0;
    // Reached by whatever was not answered above. A true return means the common handler took the
    // message and its result must be passed back.
    if (Tool_CommonMessage(TW_SHEET, dlg, message, wParam, lParam, &result))
        return result;
    return 0;
}

// ---------------------------------------------------------------------------
// The meka voices.

int32_t voiceSituation = 0;
// Shared with voiceSituation by the fill, pick and reset code. Both index MekaParams::voices
// without a further test, so each assignment has to stay in range: they start at 0, and the
// handlers check a row before storing it.
int32_t voiceSlot = 0;

const VoiceGroupRecord* VoiceGroup(int32_t group) {
    // A group of -998 or a bad index from a file fails the range test and yields null, which
    // callers show as an empty name.
    if (group < 0 || group >= VoiceDb.count || !VoiceDb.groups)
        return nullptr;
    return &VoiceDb.groups[group];
}

// One missing half is enough: a group without a voice is treated like no entry at all.
bool SlotUnset(const MekaVoice& v) {
    return v.group == kNone || v.voice == kNone;
}

void FillSituations(HostDlg* dlg, const MekaParams* p) {
    Lv_Refresh(dlg, IDC_VOICE_SITUATIONS, MEKA_VOICE_SITUATIONS, [&](int32_t row) {
        char no[16];
        std::snprintf(no, sizeof no, "%3d", row);
        Lv_SetCell(dlg, IDC_VOICE_SITUATIONS, row, 0, no);
        Lv_SetCell(dlg, IDC_VOICE_SITUATIONS, row, 1, kSituations[row]);
        // The first slot stands for the whole situation here. If its group is -998 the row is
        // grey, whatever the other slots hold.
        if (std::strcmp(kSituations[row], "未定") == 0 || p->voices[row][0].group == kNone)
            Lv_SetRowColours(dlg, IDC_VOICE_SITUATIONS, row, LV_GREY_TEXT, LV_GREY_BK);
    });
}

void FillSlots(HostDlg* dlg, const MekaParams* p) {
    Lv_Refresh(dlg, IDC_VOICE_SLOTS, MEKA_VOICE_ENTRIES, [&](int32_t row) {
        char no[16];
        std::snprintf(no, sizeof no, "%3d", row);
        Lv_SetCell(dlg, IDC_VOICE_SLOTS, row, 0, no);
        // The rows belong to the selected situation, so a change of voiceSituation needs this list
        // refilled, which RefreshVoices does.
        const MekaVoice& v = p->voices[voiceSituation][row];
        if (SlotUnset(v)) {
            Lv_SetCell(dlg, IDC_VOICE_SLOTS, row, 1, "指定なし");
            Lv_SetCell(dlg, IDC_VOICE_SLOTS, row, 2, "指定なし");
            Lv_SetRowColours(dlg, IDC_VOICE_SLOTS, row, LV_GREY_TEXT, LV_GREY_BK);
            return;
        }
        // Indices read from a file may name nothing: empty cells then.
        const VoiceGroupRecord* group = VoiceGroup(v.group);
        Lv_SetCell(dlg, IDC_VOICE_SLOTS, row, 1, group ? Text(group->name).c_str() : "");
        // The order of the tests matters: group and its voices array are checked before the index,
        // and the cell below reads the record only when all of them hold.
        const bool voice = group && group->voices && v.voice >= 0 && v.voice < group->count;
        Lv_SetCell(dlg, IDC_VOICE_SLOTS, row, 2,
                   voice ? Text(group->voices[v.voice].name).c_str() : "");
    });
}

void RefreshVoices(HostDlg* dlg) {
    // With no block the function leaves both lists as they are, since neither fill function
    // accepts null.
    const MekaParams* p = Params();
    if (!p)
        return;
    FillSituations(dlg, p);
    // Both selections are set again from the stored indices after the refill, so the marked rows
    // agree with what the reset and pick code will act on.
    Lv_Select(dlg, IDC_VOICE_SITUATIONS, voiceSituation);
    FillSlots(dlg, p);
    Lv_Select(dlg, IDC_VOICE_SLOTS, voiceSlot);
}

void PickSlotVoice(HostDlg* dlg, int32_t slot) {
    MekaParams* p = Params();
    if (!p || slot < 0 || slot >= MEKA_VOICE_ENTRIES)
        return;
    // The double-clicked slot also becomes the selected one, so RefreshVoices marks it and a later
    // single reset applies to it.
    voiceSlot = slot;
    MekaVoice& v = p->voices[voiceSituation][slot];
    int32_t group = v.group, voice = v.voice;
    // The picker runs its own message loop, so the block is fetched again after it. The result is
    // then written through the new pointer, not through the reference v taken before.
    if (Tool_PickVoice(dlg, &group, &voice) == 1 && (p = Params()) != nullptr) {
        p->voices[voiceSituation][slot].group = group;
        p->voices[voiceSituation][slot].voice = voice;
    }
    RefreshVoices(dlg);
}

intptr_t VoicesProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == DLG_INIT) {
        Tool_WindowInit(TW_MEKA_VOICES, dlg);
        Lv_Setup(dlg, IDC_VOICE_SITUATIONS, LV_STYLE_GRID);
        Lv_InsertColumn(dlg, IDC_VOICE_SITUATIONS, 0, 28, "No");
        Lv_InsertColumn(dlg, IDC_VOICE_SITUATIONS, 0, 100, "グループ名");
        Lv_Setup(dlg, IDC_VOICE_SLOTS, LV_STYLE_GRID);
        Lv_InsertColumn(dlg, IDC_VOICE_SLOTS, 0, 48, "No");
        Lv_InsertColumn(dlg, IDC_VOICE_SLOTS, 0, 96, "キャラ名");
        Lv_InsertColumn(dlg, IDC_VOICE_SLOTS, 1, 136, "ボイス名");
        // The columns must exist before this fill. The scrolling comes after it, when the lists
        // have their rows.
        RefreshVoices(dlg);
        Lv_ScrollTo(dlg, IDC_VOICE_SITUATIONS, 0, MEKA_VOICE_SITUATIONS);
        Lv_ScrollTo(dlg, IDC_VOICE_SLOTS, 0, MEKA_VOICE_ENTRIES);
        return 1;
    }
    MekaParams* p = Params();
    if (message == DLG_COMMAND && (wParam >> 16) == BN_CLICKED && p) {
        const int32_t id = static_cast<int32_t>(wParam & 0xFFFF);
        if (id == IDC_VOICE_RESET || id == IDC_VOICE_RESET_ALL) {
            for (int32_t e = 0; e < MEKA_VOICE_ENTRIES; ++e) {
                // One loop serves both buttons: the single reset touches the selected slot, the
                // other all slots of the selected situation. Voices of other situations stay as
                // they are.
                if (id == IDC_VOICE_RESET_ALL || e == voiceSlot)
                    MekaVoice_Init(&p->voices[voiceSituation][e]);
            }
            RefreshVoices(dlg);
            return 1;
        }
    }
    if (message == DLG_NOTIFY && lParam && p) {
        const HostDlgNotify* n = reinterpret_cast<const HostDlgNotify*>(lParam);
        const int32_t list = static_cast<int32_t>(wParam);
        if (list == IDC_VOICE_SITUATIONS && n->code == NM_CLICK && n->row >= 0 &&
            n->row < MEKA_VOICE_SITUATIONS) {
            // The slot index is kept across situations. Every situation has the same number of
            // slots, so it stays in range.
            voiceSituation = n->row;
            RefreshVoices(dlg);
            return 1;
        }
        if (list == IDC_VOICE_SLOTS && n->row >= 0 && n->row < MEKA_VOICE_ENTRIES) {
            if (n->code == NM_CLICK) {
                // A single click changes no data, so the lists need no refill.
                voiceSlot = n->row;
                return 1;
            }
            if (n->code == NM_DBLCLK) {
                PickSlotVoice(dlg, n->row);
                return 1;
            }
        }
    }
    intptr_t result = 0;
    if (Tool_CommonMessage(TW_MEKA_VOICES, dlg, message, wParam, lParam, &result))
        return result;
    return 0;
}

// ---------------------------------------------------------------------------
// The action-row picker.

struct RowPick {
    // The row chosen so far. It begins as the caller's value, so OK without a click returns that
    // value, even one that names no action.
    int32_t row;
    // The value at opening, put back into row on cancel.
    int32_t start;
};

intptr_t PickProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Null until DLG_INIT has stored the pointer, so the later cases test it before use.
    RowPick* s = reinterpret_cast<RowPick*>(HostDlg_User(dlg));
    switch (message) {
        case DLG_INIT:
            s = reinterpret_cast<RowPick*>(lParam);
            // The pointer refers to a local of Tool_PickMoveList, which stays alive because that
            // function waits inside the modal run.
            HostDlg_SetUser(dlg, lParam);
            SetupActionList(dlg, IDC_PICK_LIST);
            FillActionList(dlg, IDC_PICK_LIST);
            // A start row that names no action (read from a file) selects none.
            if (s->row >= 0 && s->row < MEKA_SLOT_COUNT) {
                Lv_ScrollTo(dlg, IDC_PICK_LIST, s->row, MEKA_SLOT_COUNT);
                Lv_Select(dlg, IDC_PICK_LIST, s->row);
            } else {
                HostDlg_LvSelect(dlg, IDC_PICK_LIST, -1);
            }
            return 1;
        case DLG_COMMAND:
            if (!s)
                return 0;
            if ((wParam & 0xFFFF) == DLG_IDOK) {
                HostDlg_EndModal(dlg, 1);
                return 1;
            }
            if ((wParam & 0xFFFF) == DLG_IDCANCEL) {
                s->row = s->start;
                HostDlg_EndModal(dlg, 0);
                return 1;
            }
            return 0;
        case DLG_NOTIFY: {
            const HostDlgNotify* n = reinterpret_cast<const HostDlgNotify*>(lParam);
            if (!s || !n || static_cast<int32_t>(wParam) != IDC_PICK_LIST)
                return 0;
            // Clicks outside the rows and other notifications are left unanswered, so row takes a
            // click only from 0 to MEKA_SLOT_COUNT - 1.
            if ((n->code != NM_CLICK && n->code != NM_DBLCLK) || n->row < 0 ||
                n->row >= MEKA_SLOT_COUNT)
                return 0;
            // Stored on a single click already, so OK needs no query to the list. A double-click
            // stores the row and then closes with 1.
            s->row = n->row;
            if (n->code == NM_DBLCLK)
                HostDlg_EndModal(dlg, 1);
            return 1;
        }
        default:
            return 0;
    }
}

}  // namespace

std::string Tool_GrpName(int32_t grp) {
    // The marker -998 is negative and gives "" as well: unlike Tool_GrpMoveName, this function
    // does not replace it by the current set.
    if (grp < 0 || grp >= DbRoot.grpCount || !DbRoot.grps)
        return "";
    return Text(DbRoot.grps[grp].name);
}

std::string Tool_GrpMoveName(int32_t grp, int32_t move) {
    // The replacement comes before the range test, so a selection row that is itself out of range
    // also ends in "".
    if (grp == kNone)
        grp = ToolSelection.grps.row;
    if (grp < 0 || grp >= DbRoot.grpCount || !DbRoot.bodies)
        return "";
    const GrpBody& body = DbRoot.bodies[grp];
    if (move < 0 || move >= body.moveCount || !body.moves)
        return "";
    return Text(body.moves[move].name);
}

void Sheet_Open(HostDlg* owner) {
    // The old window is destroyed before the test, so calling this with a move set that is no meka
    // closes an open sheet and opens nothing.
    Tool_DestroyWindow(TW_SHEET);
    if (Params())
        Tool_CreateWindow(TW_SHEET, owner, SheetProc);
}

void MekaVoices_Open(HostDlg* owner) {
    Tool_DestroyWindow(TW_MEKA_VOICES);
    // Both indices are reset before the window is created, because its DLG_INIT already fills and
    // selects from them.
    voiceSituation = 0;
    voiceSlot = 0;
    if (Params())
        Tool_CreateWindow(TW_MEKA_VOICES, owner, VoicesProc, 0, 0);
}

int Tool_PickMoveList(HostDlg* owner, int32_t* row) {
    // Both members start from the caller's value. *row is written only after the dialog ended with
    // 1, so a cancel or a failed run leaves it alone.
    RowPick s{*row, *row};
    const intptr_t result =
        HostDlg_RunModal(kPickTemplate, owner, PickProc, reinterpret_cast<intptr_t>(&s));
    if (result != 1)
        return 0;
    *row = s.row;
    return 1;
}
