// The map and map-background windows.
#include "tool/maplist.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/database.h"
#include "platform/host/host_dialog.h"
#include "tool/dlg.h"
#include "tool/frame.h"

namespace {

// Runs four tool windows that edit the maps in DbRoot and the layers of each map, with a list and
// a settings window for either. The selection lives in ToolSelection, where the current map
// decides which layers the mapBgs cursor walks. Clicks, keys and list edits end in SelectMap or
// SelectLayer, which clamp the row, point the cursors again and redraw through RefreshAll;
// SelectMap also opens or closes the layer windows. Code that adds or removes a record must finish
// with one of these two, because the cursors hold pointers to records in the arrays.
enum : int32_t {
    IDC_MAP_INSERT = 2820,
    IDC_MAP_DELETE = 2821,
    IDC_MAP_REMEMBER = 2822,
    IDC_MAP_PASTE = 2823,
    IDC_MAP_LIST = 2824,
    IDC_MAPSET_FILE = 2828,
    IDC_MAPSET_BROWSE = 2829,
    IDC_MAPSET_NAME = 2830,
    IDC_MAPSET_HEADER = 2831,
    IDC_BG_INSERT = 2832,
    IDC_BG_DELETE = 2833,
    IDC_BG_REMEMBER = 2834,
    IDC_BG_PASTE = 2835,
    IDC_BG_LIST = 2836,
    IDC_BGSET_FILE = 2837,
    IDC_BGSET_BROWSE = 2838,
    // BACK and FRONT must stay consecutive and in this order: BgSetProc stores id - IDC_BGSET_BACK
    // as the layer's place, so 2839 gives 0 and 2840 gives 1.
    IDC_BGSET_BACK = 2839,
    IDC_BGSET_FRONT = 2840,
    IDC_BGSET_FROM = 2841,
    IDC_BGSET_TO = 2842,
};

// The map clipboard holds the map with a copy of its layers.
struct MapClipboard {
    // While this is false, MapPaste does nothing and the next MapRemember initialises the record
    // before copying into it.
    bool set = false;
    MapRecord record{};
};
MapClipboard mapClip;
struct LayerClipboard {
    bool set = false;
    MapLayer record{};
};
LayerClipboard layerClip;

int32_t MapCount() {
    return DbRoot.mapCount;
}
int32_t MapRow() {
    return ToolSelection.maps.row;
}
MapRecord* CurrentMap() {
    return ToolSelection.maps.current;
}
int32_t LayerCount() {
    MapRecord* m = CurrentMap();
    // Zero also when there is no map, so a caller that must tell an empty map from a missing one
    // has to test CurrentMap itself.
    return m ? m->layerCount : 0;
}
int32_t LayerRow() {
    return ToolSelection.mapBgs.row;
}

std::string Text(const char* field, size_t size) {
    // strnlen stops at the field's size, so a name that fills its array to the last byte without a
    // terminator is still read within bounds.
    return std::string(field, strnlen(field, size));
}

// Declared ahead because the calls form a loop: the selectors open windows and redraw, and the
// window procedures call the selectors.
void OpenBgWindows();
void CloseBgWindows();
void RefreshAll();

// The layer cursor over the current map's layers at row (clamped to the
// rows, the extra one included).
void PointLayers(int32_t row) {
    MapRecord* m = CurrentMap();
    if (m) {
        ToolSelection.mapBgs.Point(&m->layerCount, &m->layers);
        // The upper bound is the count, not count - 1, because the list has one more row for
        // adding a layer: two layers allow rows 0, 1 and 2.
        ToolSelection.mapBgs.Set(std::clamp(row, 0, m->layerCount));
    } else {
        // Without a map the cursor must let go of the former map's count and layers, which may
        // belong to a record that was just removed.
        ToolSelection.mapBgs.Point(nullptr, nullptr);
        ToolSelection.mapBgs.Set(0);
    }
}

// Moves the cursor first, then scrolls to the clamped row and redraws, so that the list and the
// settings show the same layer. Callers may pass a row outside the list, such as a page step from
// KeyStep.
void SelectLayer(int32_t row) {
    PointLayers(row);
    if (HostDlg* dlg = ToolWnd[TW_MAPBG_LIST])
        Lv_ScrollTo(dlg, IDC_BG_LIST, LayerRow(), LayerCount() + 1);
    RefreshAll();
}

// Makes row the current map and starts its layers at row 0. The cursor is pointed again each time,
// since an insert or a delete may have replaced the array. With 3 maps, row -4 becomes 0 and row 9
// becomes 3, the row for a new map.
void SelectMap(int32_t row) {
    ToolSelection.maps.Point(&DbRoot.mapCount, &DbRoot.maps);
    ToolSelection.maps.Set(std::clamp(row, 0, MapCount()));
    // Needed before the windows open: BgSetProc fills its controls from the layer cursor during
    // DLG_INIT and would otherwise show a layer of the previous map.
    PointLayers(0);
    // The layer windows exist only alongside a current map. They are closed when there is none,
    // and a layer list that is already open is kept rather than created again.
    if (!CurrentMap())
        CloseBgWindows();
    else if (!Tool_IsOpen(TW_MAPBG_LIST))
        OpenBgWindows();
    if (HostDlg* dlg = ToolWnd[TW_MAP_LIST])
        Lv_ScrollTo(dlg, IDC_MAP_LIST, MapRow(), MapCount() + 1);
    // Runs after the windows exist, so a layer list created just now is scrolled and filled too;
    // its RefreshAll also redraws the map list.
    SelectLayer(0);
}

// ---------------------------------------------------------------------------
// Lists.

void FillMapRow(HostDlg* dlg, int32_t row) {
    // The row after the last map offers a new one and has no number, header or file. The null test
    // keeps a count without an array from being indexed.
    if (row >= MapCount() || !DbRoot.maps) {
        Lv_SetCell(dlg, IDC_MAP_LIST, row, 1, "■新規作成");
        return;
    }
    const MapRecord& m = DbRoot.maps[row];
    char text[16];
    std::snprintf(text, sizeof text, "%4d", row);
    Lv_SetCell(dlg, IDC_MAP_LIST, row, 0, text);
    Lv_SetCell(dlg, IDC_MAP_LIST, row, 1, Text(m.name, sizeof m.name).c_str());
    Lv_SetCell(dlg, IDC_MAP_LIST, row, 2, Text(m.header, sizeof m.header).c_str());
    Lv_SetCell(dlg, IDC_MAP_LIST, row, 3, Text(m.file, sizeof m.file).c_str());
    // Grey marks a map whose file name is empty, whatever its name and header hold.
    if (m.file[0] == '\0')
        Lv_SetRowColours(dlg, IDC_MAP_LIST, row, LV_GREY_TEXT, LV_GREY_BK);
}

void FillLayerRow(HostDlg* dlg, int32_t row) {
    MapRecord* m = CurrentMap();
    // A missing map, a row past the last layer and a null array all end in the new-layer text, so
    // the code below can index layers freely.
    if (!m || row >= m->layerCount || !m->layers) {
        Lv_SetCell(dlg, IDC_BG_LIST, row, 2, "■新規");
        return;
    }
    const MapLayer& l = m->layers[row];
    char text[32];
    std::snprintf(text, sizeof text, "%4d", row);
    Lv_SetCell(dlg, IDC_BG_LIST, row, 0, text);
    Lv_SetCell(dlg, IDC_BG_LIST, row, 1, l.place != 0 ? "手前" : "奥");
    // A 32-bit number takes at most 11 characters, so two of them with the dash and the terminator
    // need 24 of the 32 bytes.
    std::snprintf(text, sizeof text, "%4d-%4d", l.scrollFrom, l.scrollTo);
    Lv_SetCell(dlg, IDC_BG_LIST, row, 2, text);
    Lv_SetCell(dlg, IDC_BG_LIST, row, 3, Text(l.bitmap, sizeof l.bitmap).c_str());
    if (l.bitmap[0] == '\0')
        Lv_SetRowColours(dlg, IDC_BG_LIST, row, LV_GREY_TEXT, LV_GREY_BK);
}

void RefreshMapSettings(HostDlg* dlg);
void RefreshBgSettings(HostDlg* dlg);

// Redraws whichever of the four windows are open, from the records and cursors as they stand.
// ToolWnd is tested for each one because the layer windows come and go with the current map.
void RefreshAll() {
    if (HostDlg* dlg = ToolWnd[TW_MAP_LIST]) {
        Lv_Refresh(dlg, IDC_MAP_LIST, MapCount() + 1, [dlg](int32_t row) { FillMapRow(dlg, row); });
        // Selected after the refill, when the row exists; it may be the extra row, which the + 1
        // above makes room for.
        Lv_Select(dlg, IDC_MAP_LIST, MapRow());
    }
    if (HostDlg* dlg = ToolWnd[TW_MAPBG_LIST]) {
        // Rows only while a map row is selected.
        Lv_Refresh(dlg, IDC_BG_LIST, CurrentMap() ? LayerCount() + 1 : 0,
                   [dlg](int32_t row) { FillLayerRow(dlg, row); });
        Lv_Select(dlg, IDC_BG_LIST, CurrentMap() ? LayerRow() : -1);
    }
    if (HostDlg* dlg = ToolWnd[TW_MAP_SET])
        RefreshMapSettings(dlg);
    if (HostDlg* dlg = ToolWnd[TW_MAPBG_SET])
        RefreshBgSettings(dlg);
}

// Adds a map at the selected row and selects it. The extra row is refused here and left to
// MapAddAtEnd. Tool_EditAllowed stands last in the test, so it is asked only when there is a row
// to act on.
void MapInsert() {
    const int32_t row = MapRow();
    if (row < 0 || row >= MapCount() || !Tool_EditAllowed("挿入"))
        return;
    if (MapRec_Add(&DbRoot.maps, &DbRoot.mapCount, row))
        SelectMap(row);
}

// The extra row makes a map there, also the first one of an empty list.
void MapAddAtEnd() {
    const int32_t row = MapCount();
    if (!Tool_EditAllowed("挿入"))
        return;
    // The old count is the index of the map being added, 0 when the list was empty.
    if (MapRec_Add(&DbRoot.maps, &DbRoot.mapCount, row))
        SelectMap(row);
}

void MapDelete() {
    const int32_t row = MapRow();
    if (row < 0 || row >= MapCount() || !Tool_EditAllowed("削除"))
        return;
    MapRec_Remove(&DbRoot.maps, &DbRoot.mapCount, row);
    // Of 3 maps, deleting row 2 leaves 2 and selects row 1. Deleting an earlier row keeps the row
    // number, which now shows the following map, and deleting the only map leaves row 0, the
    // new-map row.
    SelectMap(row >= MapCount() && MapCount() > 0 ? MapCount() - 1 : row);
}

// Copies the current map to the clipboard and steps down a row. Tool_EditAllowed is not asked, as
// the database does not change.
void MapRemember() {
    MapRecord* m = CurrentMap();
    if (!m)
        return;
    // Initialised only while the clipboard is not set; otherwise the layers kept from an earlier
    // copy would be wiped from the record before MapRec_Copy sees them.
    if (!mapClip.set)
        MapRec_Init(&mapClip.record);
    // Any result other than 1 marks the clipboard as empty, so MapPaste cannot use a failed copy.
    mapClip.set = MapRec_Copy(&mapClip.record, m) == 1;
    SelectMap(MapRow() + 1);
}

// Overwrites the current map instead of inserting one, then steps down, so that pasting again
// fills the next map.
void MapPaste() {
    MapRecord* m = CurrentMap();
    if (!m || !mapClip.set || !Tool_EditAllowed("ｺﾋﾟｰ"))
        return;
    MapRec_Copy(m, &mapClip.record);
    SelectMap(MapRow() + 1);
}

// Adds a layer at the cursor, or after the last one when atEnd is set, as for a double click on
// the extra row. Without atEnd that row is refused: with 2 layers, rows 0 and 1 are accepted and
// row 2 is not.
void LayerInsert(bool atEnd) {
    MapRecord* m = CurrentMap();
    const int32_t row = atEnd ? LayerCount() : LayerRow();
    if (!m || row < 0 || (!atEnd && row >= m->layerCount) || !Tool_EditAllowed("挿入"))
        return;
    if (MapLayer_Add(&m->layers, &m->layerCount, row))
        SelectLayer(row);
}

void LayerDelete() {
    MapRecord* m = CurrentMap();
    const int32_t row = LayerRow();
    if (!m || row < 0 || row >= m->layerCount || !Tool_EditAllowed("削除"))
        return;
    MapLayer_Remove(&m->layers, &m->layerCount, row);
    // m is still valid, because the removal touched this map's layers and not the map array. The
    // new row is chosen as in MapDelete.
    SelectLayer(row >= m->layerCount && m->layerCount > 0 ? m->layerCount - 1 : row);
}

void LayerRemember() {
    MapLayer* l = ToolSelection.mapBgs.current;
    if (!l)
        return;
    // The clipboard keeps a record of its own, not a pointer, so the layer can be pasted into
    // another map after the selection has moved.
    MapLayer_Copy(&layerClip.record, l);
    layerClip.set = true;
    SelectLayer(LayerRow() + 1);
}

void LayerPaste() {
    MapLayer* l = ToolSelection.mapBgs.current;
    if (!l || !layerClip.set || !Tool_EditAllowed("ｺﾋﾟｰ"))
        return;
    MapLayer_Copy(l, &layerClip.record);
    SelectLayer(LayerRow() + 1);
}

// Turns a key into a row step: one row for up and down, a visible page for left and right. Other
// keys give 0, which makes the callers select the same row again. The sum may leave the list;
// SelectMap and SelectLayer clamp it.
int32_t KeyStep(HostDlg* dlg, int32_t list, int32_t key) {
    const int32_t page = HostDlg_LvRowsPerPage(dlg, list);
    return key == VK_LEFT    ? -page
           : key == VK_RIGHT ? page
           : key == VK_UP    ? -1
           : key == VK_DOWN  ? 1
                             : 0;
}

intptr_t MapListProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == DLG_INIT) {
        Tool_WindowInit(TW_MAP_LIST, dlg);
        Lv_Setup(dlg, IDC_MAP_LIST, LV_STYLE_GRID);
        Lv_InsertColumn(dlg, IDC_MAP_LIST, 1, 32, "No");
        Lv_InsertColumn(dlg, IDC_MAP_LIST, 0, 160, "マップ名");
        Lv_InsertColumn(dlg, IDC_MAP_LIST, 0, 120, "ヘッダ名");
        Lv_InsertColumn(dlg, IDC_MAP_LIST, 0, 180, "ファイル名");
        return 1;
    }
    // The high word of wParam holds the notification code and the low word the control id. Buttons
    // not named here go on to Tool_CommonMessage.
    if (message == DLG_COMMAND && (wParam >> 16) == BN_CLICKED) {
        switch (static_cast<int32_t>(wParam & 0xFFFF)) {
            case IDC_MAP_INSERT:
                MapInsert();
                return 1;
            case IDC_MAP_DELETE:
                MapDelete();
                return 1;
            case IDC_MAP_REMEMBER:
                MapRemember();
                return 1;
            case IDC_MAP_PASTE:
                MapPaste();
                return 1;
            default:
                break;
        }
    }
    if (message == DLG_NOTIFY && static_cast<int32_t>(wParam) == IDC_MAP_LIST && lParam) {
        const HostDlgNotify* n = reinterpret_cast<const HostDlgNotify*>(lParam);
        switch (n->code) {
            case NM_CLICK:
                if (n->row >= 0)
                    SelectMap(n->row);
                return 1;
            case NM_DBLCLK:
                // Only the extra row answers a double click: with 5 maps, that is row 5.
                if (n->row == MapCount())
                    MapAddAtEnd();
                return 1;
            case LVN_KEYDOWN:
                // SelectMap also returns the layer cursor to row 0, even for a key that moves
                // nothing.
                SelectMap(MapRow() + KeyStep(dlg, IDC_MAP_LIST, n->key));
                return 1;
            default:
                break;
        }
    }
    intptr_t result = 0;
    // The return value tells whether the message was taken; the answer to give for it arrives in
    // result.
    if (Tool_CommonMessage(TW_MAP_LIST, dlg, message, wParam, lParam, &result))
        return result;
    return 0;
}

intptr_t BgListProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == DLG_INIT) {
        Tool_WindowInit(TW_MAPBG_LIST, dlg);
        Lv_Setup(dlg, IDC_BG_LIST, LV_STYLE_GRID);
        Lv_InsertColumn(dlg, IDC_BG_LIST, 1, 28, "No");
        Lv_InsertColumn(dlg, IDC_BG_LIST, 2, 40, "場所");
        Lv_InsertColumn(dlg, IDC_BG_LIST, 1, 80, "ｽｸﾛｰﾙ範囲");
        Lv_InsertColumn(dlg, IDC_BG_LIST, 0, 200, "ファイル名");
        return 1;
    }
    if (message == DLG_COMMAND && (wParam >> 16) == BN_CLICKED) {
        switch (static_cast<int32_t>(wParam & 0xFFFF)) {
            case IDC_BG_INSERT:
                LayerInsert(false);
                return 1;
            case IDC_BG_DELETE:
                LayerDelete();
                return 1;
            case IDC_BG_REMEMBER:
                LayerRemember();
                return 1;
            case IDC_BG_PASTE:
                LayerPaste();
                return 1;
            default:
                break;
        }
    }
    if (message == DLG_NOTIFY && static_cast<int32_t>(wParam) == IDC_BG_LIST && lParam) {
        const HostDlgNotify* n = reinterpret_cast<const HostDlgNotify*>(lParam);
        switch (n->code) {
            case NM_CLICK:
                if (n->row >= 0)
                    SelectLayer(n->row);
                return 1;
            case NM_DBLCLK:
                // The map is tested first because LayerCount is 0 without one, which a row of 0
                // would match.
                if (CurrentMap() && n->row == LayerCount())
                    LayerInsert(true);
                return 1;
            case LVN_KEYDOWN:
                SelectLayer(LayerRow() + KeyStep(dlg, IDC_BG_LIST, n->key));
                return 1;
            default:
                break;
        }
    }
    intptr_t result = 0;
    if (Tool_CommonMessage(TW_MAPBG_LIST, dlg, message, wParam, lParam, &result))
        return result;
    return 0;
}

// ---------------------------------------------------------------------------
// Settings.

void RefreshMapSettings(HostDlg* dlg) {
    MapRecord* m = CurrentMap();
    HostDlg_Enable(dlg, IDC_MAPSET_NAME, m != nullptr);
    HostDlg_Enable(dlg, IDC_MAPSET_HEADER, m != nullptr);
    // The file box accepts typing only once it holds a name; an empty one is first filled with the
    // browse button.
    HostDlg_Enable(dlg, IDC_MAPSET_FILE, m && m->file[0] != '\0');
    if (m) {
        Dlg_SetField(dlg, IDC_MAPSET_NAME, m->name, sizeof m->name);
        Dlg_SetField(dlg, IDC_MAPSET_FILE, m->file, sizeof m->file);
        Dlg_SetField(dlg, IDC_MAPSET_HEADER, m->header, sizeof m->header);
    } else {
        for (int32_t id : {IDC_MAPSET_NAME, IDC_MAPSET_FILE, IDC_MAPSET_HEADER})
            HostDlg_SetText(dlg, id, "");
    }
}

// Typed text goes straight into the current record without RefreshAll, so the map list shows it at
// its next refresh. A file chosen by browsing refreshes at once, which also enables the file box.
intptr_t MapSetProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == DLG_INIT) {
        Tool_WindowInit(TW_MAP_SET, dlg);
        RefreshMapSettings(dlg);
        return 1;
    }
    if (message == DLG_COMMAND) {
        const int32_t id = static_cast<int32_t>(wParam & 0xFFFF);
        const uint32_t code = static_cast<uint32_t>(wParam >> 16);
        MapRecord* m = CurrentMap();
        // Without a current map a change event must write nothing, including one raised while
        // RefreshMapSettings empties the boxes.
        if (code == EN_CHANGE && m) {
            switch (id) {
                case IDC_MAPSET_NAME:
                    Dlg_GetField(dlg, id, m->name, sizeof m->name);
                    return 1;
                case IDC_MAPSET_FILE:
                    Dlg_GetField(dlg, id, m->file, sizeof m->file);
                    return 1;
                case IDC_MAPSET_HEADER:
                    Dlg_GetField(dlg, id, m->header, sizeof m->header);
                    return 1;
                default:
                    return 0;
            }
        }
        if (code == BN_CLICKED && id == IDC_MAPSET_BROWSE) {
            if (m && Dlg_Browse(dlg, m->file, sizeof m->file, "Map Files(*.map)", "*.map",
                                "Bmp\\Map\\*.map", true))
                RefreshAll();
            return 1;
        }
    }
    intptr_t result = 0;
    if (Tool_CommonMessage(TW_MAP_SET, dlg, message, wParam, lParam, &result))
        return result;
    return 0;
}

void RefreshBgSettings(HostDlg* dlg) {
    // The layer cursor is trusted only together with a current map; otherwise the window is
    // emptied and disabled.
    MapLayer* l = CurrentMap() ? ToolSelection.mapBgs.current : nullptr;
    for (int32_t id : {IDC_BGSET_BACK, IDC_BGSET_FRONT, IDC_BGSET_FROM, IDC_BGSET_TO})
        HostDlg_Enable(dlg, id, l != nullptr);
    HostDlg_Enable(dlg, IDC_BGSET_FILE, l && l->bitmap[0] != '\0');
    if (l) {
        Dlg_SetField(dlg, IDC_BGSET_FILE, l->bitmap, sizeof l->bitmap);
        HostDlg_SetCheck(dlg, IDC_BGSET_BACK, l->place == 0);
        HostDlg_SetCheck(dlg, IDC_BGSET_FRONT, l->place == 1);
        Dlg_SetInt(dlg, IDC_BGSET_FROM, l->scrollFrom);
        Dlg_SetInt(dlg, IDC_BGSET_TO, l->scrollTo);
    } else {
        for (int32_t id : {IDC_BGSET_FILE, IDC_BGSET_FROM, IDC_BGSET_TO})
            HostDlg_SetText(dlg, id, "");
    }
}

intptr_t BgSetProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == DLG_INIT) {
        Tool_WindowInit(TW_MAPBG_SET, dlg);
        RefreshBgSettings(dlg);
        return 1;
    }
    if (message == DLG_COMMAND) {
        const int32_t id = static_cast<int32_t>(wParam & 0xFFFF);
        const uint32_t code = static_cast<uint32_t>(wParam >> 16);
        MapLayer* l = CurrentMap() ? ToolSelection.mapBgs.current : nullptr;
        if (code == EN_CHANGE && l) {
            switch (id) {
                case IDC_BGSET_FILE:
                    Dlg_GetField(dlg, id, l->bitmap, sizeof l->bitmap);
                    return 1;
                case IDC_BGSET_FROM:
                    // The limits allow negative scroll values, so the range may begin below zero.
                    Dlg_GetInt<int32_t>(dlg, id, 1, -32768, 32767, &l->scrollFrom);
                    return 1;
                case IDC_BGSET_TO:
                    Dlg_GetInt<int32_t>(dlg, id, 1, -32768, 32767, &l->scrollTo);
                    return 1;
                default:
                    return 0;
            }
        }
        if (code == BN_CLICKED) {
            switch (id) {
                case IDC_BGSET_BACK:
                case IDC_BGSET_FRONT:
                    if (l)
                        l->place = id - IDC_BGSET_BACK;
                    RefreshAll();
                    return 1;
                case IDC_BGSET_BROWSE:
                    if (l && Dlg_Browse(dlg, l->bitmap, sizeof l->bitmap, "Bmp Files(*.bmp)",
                                        "*.bmp", "Bmp\\Map\\*.bmp", true))
                        RefreshAll();
                    return 1;
                default:
                    break;
            }
        }
    }
    intptr_t result = 0;
    if (Tool_CommonMessage(TW_MAPBG_SET, dlg, message, wParam, lParam, &result))
        return result;
    return 0;
}

// The list is created first because the settings window takes it from ToolWnd as its owner. The
// flags belong to ToolLayout, so Tool_SaveLayout writes them with the window positions.
void OpenBgWindows() {
    ToolLayout.flags[TW_MAPBG_LIST] = 1;
    ToolLayout.flags[TW_MAPBG_SET] = 1;
    Tool_CreateWindow(TW_MAPBG_LIST, ToolWnd[TW_MAP_LIST], BgListProc);
    Tool_CreateWindow(TW_MAPBG_SET, ToolWnd[TW_MAPBG_LIST], BgSetProc);
}

void CloseBgWindows() {
    ToolLayout.flags[TW_MAPBG_LIST] = 0;
    ToolLayout.flags[TW_MAPBG_SET] = 0;
    Tool_DestroyWindow(TW_MAPBG_LIST);
    Tool_DestroyWindow(TW_MAPBG_SET);
}

}  // namespace

// The cursor is pointed before any window exists, because MapSetProc reads the current map during
// DLG_INIT. SelectMap comes last, when ToolWnd already has the map list that OpenBgWindows passes
// on as owner.
void MapList_Open() {
    ToolSelection.maps.Point(&DbRoot.mapCount, &DbRoot.maps);
    Tool_CreateWindow(TW_MAP_LIST, nullptr, MapListProc);
    Tool_CreateWindow(TW_MAP_SET, ToolWnd[TW_MAP_LIST], MapSetProc);
    SelectMap(std::max(MapRow(), 0));
}
