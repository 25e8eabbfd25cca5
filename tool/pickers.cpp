// The sound-effect and voice pickers.
#include "tool/pickers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/io/debug.h"
#include "platform/io/memory.h"
#include "tool/dlg.h"
#include "tool/toolrefs.h"

namespace {

// Runs three modal dialogs that choose sounds from the loaded databases: a set of sound effects, a
// set of voices from one group, or a single voice. The two set pickers write typed values and
// radio choices straight into the caller's record, but checked rows stay in the list until OK,
// when Choose turns them into a new index block and swaps the held loads. The single-voice picker
// works on two file-level variables that outlive the dialog. Each entry function takes a snapshot
// before running its dialog and puts it back unless the dialog ends with 1.
enum : int32_t {
    IDC_OK = 1,
    IDC_CANCEL = 2,
    // Dialog 277.
    IDC_SE_LIST = 2739,
    // The three play-type buttons are consecutive, so the control id minus 2740 is the stored
    // mode: 2741 stands for mode 1. Ids repeat between dialogs (2740 is also the voice list of
    // dialog 285), so an id has meaning only together with its dialog.
    IDC_SE_ONCE = 2740,  // 2740 + play type
    IDC_SE_STOP = 2742,
    IDC_SE_PROBABILITY = 2745,
    // Dialog 285.
    IDC_VS_VOICES = 2740,
    IDC_VS_PRIORITY = 2746,
    IDC_VS_GROUPS = 2795,
    IDC_VS_PROBABILITY = 2796,
    // Dialog 294.
    IDC_V1_GROUPS = 2851,
    IDC_V1_VOICES = 2852,
};

// The pickers' row colours (0x00BBGGRR).
constexpr uint32_t kChosenText = 0x606080;
constexpr uint32_t kChosenBk = 0xD8CCFF;
constexpr uint32_t kMissingText = 0x606060;
constexpr uint32_t kMissingBk = 0xD8CCCC;

// The record fields are fixed-size arrays that may be filled to the last byte with no terminator,
// so the length is bounded by the field size rather than found by strlen.
std::string Text(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

// The longest int32_t in decimal takes 11 characters, so 16 bytes hold any value under the "%3d"
// and "%d" formats used here.
std::string Number(const char* format, int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Must hold before VoiceDb.groups is indexed. Negative values fail it, so a group of -1 gives
// empty voice lists instead of a bad read.
bool IsGroup(int32_t group) {
    return group >= 0 && group < VoiceDb.count && VoiceDb.groups;
}

// Voice_Record is asked first so that a pair naming no voice never reaches the handle tables.
// Callers treat a null result as a voice that is not loaded.
const VoiceHandle* Handle(int32_t group, int32_t voice) {
    if (!Voice_Record(group, voice) || !VoiceDb.handles || !VoiceDb.handles[group])
        return nullptr;
    return &VoiceDb.handles[group][voice];
}

// Checked: chosen; not loaded: grey; loaded without a sound: missing.
void Colour(HostDlg* dlg, int32_t id, int32_t row, bool checked, int32_t loads, bool sound) {
    // The tests run in priority order: a checked row gets the chosen colours even when its load
    // count is 0, so its load state shows again only once it is unchecked.
    if (checked)
        Lv_SetRowColours(dlg, id, row, kChosenText, kChosenBk);
    else if (loads == 0)
        Lv_SetRowColours(dlg, id, row, LV_GREY_TEXT, LV_GREY_BK);
    else if (!sound)
        Lv_SetRowColours(dlg, id, row, kMissingText, kMissingBk);
    else
        Lv_SetRowColours(dlg, id, row, LV_TEXT_COLOUR, LV_BK_COLOUR);
}

// The checked rows of a list, in list order.
std::vector<int32_t> Checked(HostDlg* dlg, int32_t id) {
    // The returned row numbers serve directly as sound or voice indexes, because the fill
    // functions of the check lists put record n on row n. Sorting or filtering those lists would
    // break this.
    std::vector<int32_t> rows;
    const int32_t count = HostDlg_LvRowCount(dlg, id);
    for (int32_t row = 0; row < count; ++row) {
        if (HostDlg_LvGetRowCheck(dlg, id, row))
            rows.push_back(row);
    }
    return rows;
}

// A new index block of rows (null for none); 0 when no memory is left.
int NewIds(const std::vector<int32_t>& rows, int32_t** ids) {
    *ids = nullptr;
    // An empty choice succeeds with a null block and without calling the allocator, so a null
    // pointer after the allocation can only mean that memory ran out.
    if (rows.empty())
        return 1;
    *ids = static_cast<int32_t*>(Mem_Alloc(rows.size() * sizeof(int32_t)));
    if (!*ids)
        return 0;
    std::copy(rows.begin(), rows.end(), *ids);
    return 1;
}

// A picker's OK: the choice's index block replaced by rows, the loads the
// tool held for the old choice dropped and one taken on each new index.
// 0 (nothing changed, a debug line) when no memory is left.
int Choose(const void* owner, const std::vector<int32_t>& rows, int32_t kind, int32_t group,
           int32_t** ids, int32_t* count) {
    // The new block is made before anything is released, which is what lets a failure leave the
    // old indexes and their loads as they were.
    int32_t* block = nullptr;
    if (!NewIds(rows, &block)) {
        Sys_DebugPrint("pickers: no memory left for %zu chosen sounds", rows.size());
        return 0;
    }
    // The old loads must go before the new ones are taken: both are held under the same owner, so
    // dropping afterwards would release the new ones too. The owner is the choice's own address,
    // so code that later drops these loads has to pass that same pointer.
    ToolRefs_DropOwner(owner);
    Mem_Free(ids);
    *ids = block;
    *count = static_cast<int32_t>(rows.size());
    for (int32_t row : rows)
        ToolRefs_Take(kind, group, row, owner);
    return 1;
}

// The first chosen index that names a row, or -1.
int32_t FirstChosen(const int32_t* ids, int32_t count, int32_t rows) {
    // Stale indexes are passed over. With ids {-1, 7, 3} and 5 rows, -1 and 7 are skipped and 3 is
    // returned; a null ids gives -1.
    for (int32_t i = 0; ids && i < count; ++i) {
        if (ids[i] >= 0 && ids[i] < rows)
            return ids[i];
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Tool_PickSe.

struct SePick {
    // The mode and probability as they were on opening. The index block and count need no copy,
    // since only a successful Choose alters them and that ends the dialog with OK.
    SeChoice* choice;
    uint8_t mode;
    uint8_t probability;
};

// Reads the check back from the list, so it has to run after the check has been set. The row must
// be below SeDb.count; without a slot table each unchecked row shows as not loaded.
void SeColour(HostDlg* dlg, int32_t row) {
    const SeSlot* slot = SeDb.slots ? &SeDb.slots[row] : nullptr;
    Colour(dlg, IDC_SE_LIST, row, HostDlg_LvGetRowCheck(dlg, IDC_SE_LIST, row) != 0,
           slot ? slot->loadCount : 0, slot && slot->sound);
}

// The dialog's user pointer carries the SePick from DLG_INIT onwards. Handled messages return 1,
// the others 0.
intptr_t PickSeProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    SePick* pick = reinterpret_cast<SePick*>(HostDlg_User(dlg));
    if (message == DLG_INIT) {
        // The user pointer is not set yet during DLG_INIT, so the pick comes from lParam and is
        // stored for later messages.
        pick = reinterpret_cast<SePick*>(lParam);
        HostDlg_SetUser(dlg, lParam);
        SeChoice* c = pick->choice;
        Lv_Setup(dlg, IDC_SE_LIST, LV_STYLE_CHECKS);
        Lv_InsertColumn(dlg, IDC_SE_LIST, 0, 48, "No");
        Lv_InsertColumn(dlg, IDC_SE_LIST, 0, 100, "ＳＥ名");
        Lv_InsertColumn(dlg, IDC_SE_LIST, 0, 100, "ﾌｧｲﾙ名");
        Lv_Refresh(dlg, IDC_SE_LIST, SeDb.count, [dlg](int32_t row) {
            const SeRecord& r = SeDb.records[row];
            Lv_SetCell(dlg, IDC_SE_LIST, row, 0, Number("%3d", row).c_str());
            Lv_SetCell(dlg, IDC_SE_LIST, row, 1, Text(r.name, sizeof r.name).c_str());
            Lv_SetCell(dlg, IDC_SE_LIST, row, 2, Text(r.file, sizeof r.file).c_str());
        });
        // Indexes outside the database get no check. As OK saves only checked rows, such an index
        // disappears from the choice at the next OK.
        for (int32_t i = 0; c->ids && i < c->count; ++i) {
            if (c->ids[i] >= 0 && c->ids[i] < SeDb.count)
                HostDlg_LvSetRowCheck(dlg, IDC_SE_LIST, c->ids[i], 1);
        }
        // Colouring follows the checks, because SeColour chooses by the check state.
        for (int32_t row = 0; row < SeDb.count; ++row)
            SeColour(dlg, row);
        Lv_ScrollTo(dlg, IDC_SE_LIST, FirstChosen(c->ids, c->count, SeDb.count), SeDb.count);
        // Marks the button whose offset equals the mode; a mode above 2 leaves all three unmarked.
        for (int32_t id = IDC_SE_ONCE; id <= IDC_SE_STOP; ++id)
            HostDlg_SetCheck(dlg, id, c->mode == id - IDC_SE_ONCE);
        Dlg_SetInt(dlg, IDC_SE_PROBABILITY, c->probability);
        return 1;
    }
    // Messages that arrive before DLG_INIT has stored the pick are left unhandled.
    if (!pick)
        return 0;
    if (message == DLG_COMMAND) {
        // A command packs the control id in the low 16 bits of wParam and the notification code in
        // the bits above.
        const int32_t id = static_cast<int32_t>(wParam & 0xFFFF);
        const uint32_t code = static_cast<uint32_t>(wParam >> 16);
        SeChoice* c = pick->choice;
        if (code == EN_CHANGE && id == IDC_SE_PROBABILITY) {
            Dlg_GetInt(dlg, id, 0, 0, 100, &c->probability);
            return 1;
        }
        if (code != BN_CLICKED)
            return 0;
        if (id >= IDC_SE_ONCE && id <= IDC_SE_STOP) {
            // The mode changes only if the clicked button is now checked.
            if (HostDlg_GetCheck(dlg, id))
                c->mode = static_cast<uint8_t>(id - IDC_SE_ONCE);
            return 1;
        }
        if (id == IDC_OK) {
            // When Choose fails the dialog stays open with its checks intact, so the user can try
            // again or cancel. Sound effects have no groups, hence the 0.
            if (Choose(c, Checked(dlg, IDC_SE_LIST), TOOLREF_SE, 0, &c->ids, &c->count))
                HostDlg_EndModal(dlg, 1);
            return 1;
        }
        if (id == IDC_CANCEL) {
            HostDlg_EndModal(dlg, 0);  // the fields are restored by the caller
            return 1;
        }
    }
    if (message == DLG_NOTIFY && static_cast<int32_t>(wParam) == IDC_SE_LIST && lParam) {
        const HostDlgNotify* n = reinterpret_cast<const HostDlgNotify*>(lParam);
        // A toggled check arrives as an item change, and the row is recoloured from its new state.
        // The range test keeps SeColour from indexing past the slots.
        if (n->code == LVN_ITEMCHANGED && n->row >= 0 && n->row < SeDb.count) {
            SeColour(dlg, n->row);
            return 1;
        }
        if (n->code == NM_DBLCLK && n->row >= 0 && n->row < SeDb.count) {
            // Plays by the record's file name, so the row's load count is not consulted.
            Tool_PlaySeFile(SeDb.records[n->row].file, sizeof SeDb.records[n->row].file);
            return 1;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Tool_PickVoices.

struct VoicesPick {
    // Same snapshot idea as SePick, with the group added because a click in the group list
    // overwrites it at once.
    VoiceChoice* choice;
    int8_t priority;
    uint8_t probability;
    int32_t group;
};

void VoicesColour(HostDlg* dlg, int32_t group, int32_t row) {
    const VoiceHandle* h = Handle(group, row);
    Colour(dlg, IDC_VS_VOICES, row, HostDlg_LvGetRowCheck(dlg, IDC_VS_VOICES, row) != 0,
           h ? h->loadCount : 0, h && h->sound);
}

// The voice rows of the choice's group, none checked.
void FillVoices(HostDlg* dlg, int32_t group) {
    // An invalid group gives zero rows, so the row callback below never indexes VoiceDb.groups
    // with it.
    const int32_t count = IsGroup(group) ? VoiceDb.groups[group].count : 0;
    Lv_Refresh(dlg, IDC_VS_VOICES, count, [dlg, group](int32_t row) {
        const VoiceRecord& v = VoiceDb.groups[group].voices[row];
        Lv_SetCell(dlg, IDC_VS_VOICES, row, 0, Number("%3d", row).c_str());
        Lv_SetCell(dlg, IDC_VS_VOICES, row, 1, Text(v.name, sizeof v.name).c_str());
        Lv_SetCell(dlg, IDC_VS_VOICES, row, 2, Number("%d", v.priority).c_str());
        Lv_SetCell(dlg, IDC_VS_VOICES, row, 3, Text(v.file, sizeof v.file).c_str());
    });
    for (int32_t row = 0; row < count; ++row) {
        // The check is cleared before colouring because VoicesColour reads it back; a check left
        // on the row would paint it as chosen.
        HostDlg_LvSetRowCheck(dlg, IDC_VS_VOICES, row, 0);
        VoicesColour(dlg, group, row);
    }
}

// Group rows: normal with voices, else missing.
void FillGroups(HostDlg* dlg, int32_t id, int32_t first) {
    // first is the number of leading rows that name no group. With first 1, row 0 is the "none"
    // entry and row 3 shows group 2; with first 0, rows and groups coincide.
    Lv_Refresh(dlg, id, VoiceDb.count + first, [dlg, id, first](int32_t row) {
        if (row < first) {
            Lv_SetCell(dlg, id, row, 1, "指定しない");
            return;
        }
        const VoiceGroupRecord& g = VoiceDb.groups[row - first];
        Lv_SetCell(dlg, id, row, 0, Number("%3d", row - first).c_str());
        Lv_SetCell(dlg, id, row, 1, Text(g.name, sizeof g.name).c_str());
        if (g.count < 1)
            Lv_SetRowColours(dlg, id, row, kMissingText, kMissingBk);
    });
}

// The column order has to match the cell numbers 0 to 3 written by FillVoices and FillOneVoice,
// which share this layout.
void VoiceColumns(HostDlg* dlg, int32_t id) {
    Lv_InsertColumn(dlg, id, 0, 48, "No");
    Lv_InsertColumn(dlg, id, 0, 128, "ﾒｯｾｰｼﾞ");
    Lv_InsertColumn(dlg, id, 1, 32, "pri");
    Lv_InsertColumn(dlg, id, 0, 100, "ﾌｧｲﾙ名");
}

void GroupColumns(HostDlg* dlg, int32_t id) {
    Lv_InsertColumn(dlg, id, 0, 28, "No");
    Lv_InsertColumn(dlg, id, 0, 100, "キャラ名");
}

// Priority, probability and group go into the choice as they are edited, while voice checks are
// collected only on OK. Until then the choice may hold the new group beside the old group's
// indexes, which is why a cancel must restore the group.
intptr_t PickVoicesProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    VoicesPick* pick = reinterpret_cast<VoicesPick*>(HostDlg_User(dlg));
    if (message == DLG_INIT) {
        pick = reinterpret_cast<VoicesPick*>(lParam);
        HostDlg_SetUser(dlg, lParam);
        VoiceChoice* c = pick->choice;
        Lv_Setup(dlg, IDC_VS_GROUPS, LV_STYLE_GRID);
        GroupColumns(dlg, IDC_VS_GROUPS);
        Lv_Setup(dlg, IDC_VS_VOICES, LV_STYLE_CHECKS);
        VoiceColumns(dlg, IDC_VS_VOICES);
        FillGroups(dlg, IDC_VS_GROUPS, 0);
        FillVoices(dlg, c->group);
        Dlg_SetInt(dlg, IDC_VS_PRIORITY, c->priority);
        Dlg_SetInt(dlg, IDC_VS_PROBABILITY, c->probability);
        if (IsGroup(c->group)) {
            Lv_ScrollTo(dlg, IDC_VS_GROUPS, c->group, VoiceDb.count);
            Lv_Select(dlg, IDC_VS_GROUPS, c->group);
            const int32_t count = VoiceDb.groups[c->group].count;
            for (int32_t i = 0; c->ids && i < c->count; ++i) {
                if (c->ids[i] >= 0 && c->ids[i] < count) {
                    HostDlg_LvSetRowCheck(dlg, IDC_VS_VOICES, c->ids[i], 1);
                    // FillVoices has already painted this row as unchecked, so it needs colouring
                    // again after its check is set.
                    VoicesColour(dlg, c->group, c->ids[i]);
                }
            }
            Lv_ScrollTo(dlg, IDC_VS_VOICES, FirstChosen(c->ids, c->count, count), count);
        }
        return 1;
    }
    if (!pick)
        return 0;
    VoiceChoice* c = pick->choice;
    if (message == DLG_COMMAND) {
        const int32_t id = static_cast<int32_t>(wParam & 0xFFFF);
        const uint32_t code = static_cast<uint32_t>(wParam >> 16);
        if (code == EN_CHANGE && id == IDC_VS_PRIORITY) {
            // The limits are those of the int8_t field that receives the priority.
            Dlg_GetInt(dlg, id, 1, -128, 127, &c->priority);
            return 1;
        }
        if (code == EN_CHANGE && id == IDC_VS_PROBABILITY) {
            Dlg_GetInt(dlg, id, 0, 0, 100, &c->probability);
            return 1;
        }
        if (code == BN_CLICKED && id == IDC_OK) {
            // Without a valid group the choice is saved as empty: a null block and a count of 0.
            const std::vector<int32_t> rows =
                IsGroup(c->group) ? Checked(dlg, IDC_VS_VOICES) : std::vector<int32_t>{};
            // The group is already the new one here. The old loads are still released, since they
            // are dropped by owner and not by group.
            if (Choose(c, rows, TOOLREF_VOICE, c->group, &c->ids, &c->count))
                HostDlg_EndModal(dlg, 1);
            return 1;
        }
        if (code == BN_CLICKED && id == IDC_CANCEL) {
            HostDlg_EndModal(dlg, 0);  // the fields are restored by the caller
            return 1;
        }
    }
    if (message == DLG_NOTIFY && lParam) {
        const HostDlgNotify* n = reinterpret_cast<const HostDlgNotify*>(lParam);
        const int32_t list = static_cast<int32_t>(wParam);
        if (list == IDC_VS_GROUPS && n->code == NM_CLICK && IsGroup(n->row)) {
            // Voice indexes mean something only within their group, so a click refills the voice
            // list with nothing checked. Clicking the same group again, or going to another and
            // back, clears the checks as well.
            c->group = n->row;
            FillGroups(dlg, IDC_VS_GROUPS, 0);
            Lv_Select(dlg, IDC_VS_GROUPS, n->row);
            FillVoices(dlg, c->group);
            return 1;
        }
        if (list == IDC_VS_VOICES && n->code == LVN_ITEMCHANGED && Handle(c->group, n->row)) {
            VoicesColour(dlg, c->group, n->row);
            return 1;
        }
        if (list == IDC_VS_VOICES && n->code == NM_DBLCLK) {
            if (const VoiceRecord* v = Voice_Record(c->group, n->row))
                Tool_PlayVoiceFile(v->file, sizeof v->file);
            return 1;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Tool_PickVoice.

// The remembered pick (-1 none).
int32_t pickedGroup = -1;
// Clicks change both variables directly, and they keep their values after the dialog closes, so a
// later call can open on the last pick.
int32_t pickedVoice = -1;

// Voice rows of the picked group: "指定しない", then the voices; none while
// no group is picked.
void FillOneVoice(HostDlg* dlg) {
    const int32_t group = pickedGroup;
    // One row more than there are voices: a group of 5 voices gives 6 rows, where row 0 is "none"
    // and row 4 is voice 3.
    const int32_t rows = IsGroup(group) ? VoiceDb.groups[group].count + 1 : 0;
    Lv_Refresh(dlg, IDC_V1_VOICES, rows, [dlg, group](int32_t row) {
        if (row == 0) {
            Lv_SetCell(dlg, IDC_V1_VOICES, row, 1, "指定しない");
            return;
        }
        const VoiceRecord& v = VoiceDb.groups[group].voices[row - 1];
        Lv_SetCell(dlg, IDC_V1_VOICES, row, 0, Number("%3d", row - 1).c_str());
        Lv_SetCell(dlg, IDC_V1_VOICES, row, 1, Text(v.name, sizeof v.name).c_str());
        Lv_SetCell(dlg, IDC_V1_VOICES, row, 2, Number("%d", v.priority).c_str());
        Lv_SetCell(dlg, IDC_V1_VOICES, row, 3, Text(v.file, sizeof v.file).c_str());
        // This list has no check boxes, so only the load state affects the colour; a loaded voice
        // with a sound is given no colours here.
        const VoiceHandle* h = Handle(group, row - 1);
        if (!h || h->loadCount == 0)
            Lv_SetRowColours(dlg, IDC_V1_VOICES, row, LV_GREY_TEXT, LV_GREY_BK);
        else if (!h->sound)
            Lv_SetRowColours(dlg, IDC_V1_VOICES, row, kMissingText, kMissingBk);
    });
}

struct OnePick {
    // Holds the values to put back on cancel, as the dialog edits the remembered pick itself.
    int32_t group;  // the remembered pick when the dialog opened
    int32_t voice;
};

// After DLG_INIT the user pointer is only tested for null, to tell whether the lists are set up;
// the picks are read and written through the file-level variables.
intptr_t PickVoiceProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    OnePick* pick = reinterpret_cast<OnePick*>(HostDlg_User(dlg));
    if (message == DLG_INIT) {
        HostDlg_SetUser(dlg, lParam);
        Lv_Setup(dlg, IDC_V1_GROUPS, LV_STYLE_GRID);
        GroupColumns(dlg, IDC_V1_GROUPS);
        Lv_Setup(dlg, IDC_V1_VOICES, LV_STYLE_GRID);
        VoiceColumns(dlg, IDC_V1_VOICES);
        FillGroups(dlg, IDC_V1_GROUPS, 1);
        FillOneVoice(dlg);
        // A pick that names no group or voice selects no row.
        if (pickedGroup == -1 || IsGroup(pickedGroup)) {
            // The shift by one maps -1 to row 0, the "none" entry, and group 4 to row 5.
            Lv_ScrollTo(dlg, IDC_V1_GROUPS, pickedGroup + 1, VoiceDb.count + 1);
            Lv_Select(dlg, IDC_V1_GROUPS, pickedGroup + 1);
        }
        // The voice list has rows only for a valid group, so a voice is selected only when the
        // group is valid too.
        if (IsGroup(pickedGroup) && (pickedVoice == -1 || Voice_Record(pickedGroup, pickedVoice))) {
            const int32_t rows = VoiceDb.groups[pickedGroup].count + 1;
            Lv_ScrollTo(dlg, IDC_V1_VOICES, pickedVoice + 1, rows);
            Lv_Select(dlg, IDC_V1_VOICES, pickedVoice + 1);
        }
        return 1;
    }
    if (!pick)
        return 0;
    if (message == DLG_COMMAND && (wParam >> 16) == BN_CLICKED) {
        const int32_t id = static_cast<int32_t>(wParam & 0xFFFF);
        if (id == IDC_OK || id == IDC_CANCEL) {
            // Both buttons leave the remembered pick alone; the result tells Tool_PickVoice
            // whether to keep it or restore it.
            HostDlg_EndModal(dlg, id == IDC_OK ? 1 : 0);
            return 1;
        }
    }
    if (message == DLG_NOTIFY && lParam) {
        const HostDlgNotify* n = reinterpret_cast<const HostDlgNotify*>(lParam);
        const int32_t list = static_cast<int32_t>(wParam);
        if (list == IDC_V1_GROUPS && n->code == NM_CLICK && n->row >= 0) {
            pickedGroup = n->row - 1;
            FillOneVoice(dlg);
            return 1;
        }
        if (list == IDC_V1_VOICES && n->code == NM_CLICK && n->row >= 0) {
            pickedVoice = n->row - 1;
            return 1;
        }
        if (list == IDC_V1_VOICES && n->code == NM_DBLCLK) {
            if (const VoiceRecord* v = Voice_Record(pickedGroup, n->row - 1))
                Tool_PlayVoiceFile(v->file, sizeof v->file);
            return 1;
        }
    }
    return 0;
}

}  // namespace

int Tool_PickSe(HostDlg* owner, SeChoice* choice) {
    if (!choice)
        return 0;
    // The snapshot can live on the stack because the modal call does not return before the dialog
    // has ended.
    SePick pick{choice, choice->mode, choice->probability};
    const intptr_t result =
        HostDlg_RunModal(277, owner, PickSeProc, reinterpret_cast<intptr_t>(&pick));
    // Any result but 1 counts as a cancel. The index block is still the old one then, so restoring
    // these two fields brings the whole choice back.
    if (result != 1) {
        choice->mode = pick.mode;
        choice->probability = pick.probability;
        return 0;
    }
    return 1;
}

int Tool_PickVoices(HostDlg* owner, VoiceChoice* choice) {
    if (!choice)
        return 0;
    VoicesPick pick{choice, choice->priority, choice->probability, choice->group};
    const intptr_t result =
        HostDlg_RunModal(285, owner, PickVoicesProc, reinterpret_cast<intptr_t>(&pick));
    // Restoring the group matters most: the untouched indexes belong to the group that was set on
    // opening.
    if (result != 1) {
        choice->priority = pick.priority;
        choice->probability = pick.probability;
        choice->group = pick.group;
        return 0;
    }
    return 1;
}

int Tool_PickVoice(HostDlg* owner, int32_t* group, int32_t* voice) {
    if (!group || !voice)
        return 0;
    // -998 and -1 differ on input: -998 opens on the remembered value, while -1 replaces it with
    // "none". After a pick of group 4, passing -998 opens on group 4 again.
    if (*group != -998)
        pickedGroup = *group;
    if (*voice != -998)
        pickedVoice = *voice;
    // Taken after the caller's values are applied, so a cancel returns to the pick the dialog
    // opened with, not to the one from the call before.
    OnePick pick{pickedGroup, pickedVoice};
    const intptr_t result =
        HostDlg_RunModal(294, owner, PickVoiceProc, reinterpret_cast<intptr_t>(&pick));
    if (result != 1) {
        pickedGroup = pick.group;
        pickedVoice = pick.voice;
        return 0;
    }
    *group = pickedGroup < 0 ? -998 : pickedGroup;
    *voice = pickedVoice < 0 ? -998 : pickedVoice;
    return 1;
}
