// The sprite preview panel and the sprite viewer.
#include "tool/preview.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/database.h"
#include "engine/sprite.h"
#include "platform/gfx/ddraw.h"
#include "platform/gfx/surface.h"
#include "platform/io/debug.h"
#include "tool/frame.h"
#include "tool/movewin.h"

namespace {

struct PreviewState {
    Surface* surface = nullptr;  // the preview surface, while a panel is open
    int32_t sprite = -1;         // the sprite-file slot
    int32_t animation = -1;
    int32_t value = -1;  // kept for the callers; drawing does not use it
    int32_t zoom = 100;
    int32_t gridX = 120, gridY = 120;
    int32_t width = PREVIEW_WIDTH, height = PREVIEW_HEIGHT;
};
PreviewState Preview;
HostDlg* currentPanel = nullptr;
// The panels open, the newest last: the current one is the newest, and a
// dialog's panel that goes gives the place back to the one before it.
std::vector<HostDlg*> panels;
int32_t lastFrame = 0;

constexpr struct {
    int32_t id;
    int32_t percent;
} kZoomButtons[] = {
    {1040, 25}, {1041, 50}, {1042, 75}, {1043, 100}, {1044, 150}, {1045, 200}, {1046, 300},
};

// The sprite-file slot of a database sprite file, or -1 when the file is
// outside the database or not loaded.
int32_t LoadedSlot(int32_t file) {
    if (file < 0 || file >= DbRoot.objCount || !DbRuntime.objs)
        return -1;
    const int32_t slot = DbRuntime.objs[file].sprSlot;
    if (slot < 0 || slot >= SPRFILE_COUNT || !SprFiles[slot].used)
        return -1;
    return slot;
}

// Every pixel of the preview takes the work pixel at (x * zw / w,
// y * zh / h) unless that one is the work surface's colour key, so each
// work pixel becomes one whole block and the grid lines show through the
// transparent ones.
void SpreadOver(Surface* preview, const Surface* work) {
    const int32_t w = preview->width, h = preview->height;
    const int32_t zw = work->width, zh = work->height;
    const uint32_t low = work->colorKeyLow, high = work->colorKeyHigh;
    const bool keyed = work->hasColorKey;
    const size_t workStride = size_t(work->pitch / 2), previewStride = size_t(preview->pitch / 2);
    for (int32_t y = 0; y < h; ++y) {
        const uint16_t* src = work->pixels.get() + size_t(int64_t(y) * zh / h) * workStride;
        uint16_t* dst = preview->pixels.get() + size_t(y) * previewStride;
        for (int32_t x = 0; x < w; ++x) {
            const uint16_t p = src[size_t(int64_t(x) * zw / w)];
            if (!keyed || p < low || p > high)
                dst[x] = p;
        }
    }
}

void Draw(HostDlg* panel, int32_t frame) {
    Surface* preview = Preview.surface;
    if (!panel || !preview)
        return;
    const int32_t cell = Spr_GetAnimFrame(Preview.sprite, Preview.animation, frame);
    if (cell >= 0)
        HostDlg_SetText(panel, PREVIEW_MESSAGE,
                        Spr_IsFrameLoaded(Preview.sprite, cell)
                            ? ""
                            : "※兵士よ！ロードしていないＢＭＰがあるー！");
    const int32_t w = preview->width, h = preview->height;
    const int32_t zoom = std::max(Preview.zoom, 1);
    const int32_t zw = w * 100 / zoom, zh = h * 100 / zoom;
    Surface* work = zw > 0 && zh > 0 ? Surf_Create(zw, zh, SURF_SYSTEMMEMORY) : nullptr;
    if (!work) {
        Sys_DebugPrint("preview: no %d x %d work surface; the picture stays", zw, zh);
        return;
    }
    Surf_SetColorKey(work, 0);
    const Rect saved = ClipRect;
    ClipRect = {0, 0, zw, zh};
    if (cell < 0)
        Surf_Fill(work, nullptr, DD_PackColor(0, 0, 255));
    else
        Spr_DrawFrame(work, Preview.sprite, cell, Preview.gridX * zw / Preview.width,
                      Preview.gridY * zh / Preview.height, 0, 1);
    ClipRect = {0, 0, w, h};
    Surf_Fill(preview, nullptr, 1);
    const uint16_t grey = DD_PackColor(128, 128, 128);
    const Rect across = {0, Preview.gridY, w, Preview.gridY + 1};
    const Rect down = {Preview.gridX, 0, Preview.gridX + 1, h};
    Surf_Fill(preview, &across, grey);
    Surf_Fill(preview, &down, grey);
    SpreadOver(preview, work);
    Surf_Release(work);
    ClipRect = saved;
    HostDlg_PreviewSet(panel, PREVIEW_AREA, preview->pixels.get(), w, h, preview->pitch,
                       preview->is555);
}

intptr_t PanelProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
        case DLG_INIT:
            panels.push_back(dlg);
            currentPanel = dlg;
            // The panel's own surface (no slot: nothing else draws from it).
            if (!Preview.surface)
                Preview.surface = Surf_Create(Preview.width, Preview.height, SURF_SYSTEMMEMORY);
            if (!Preview.surface)
                Sys_DebugPrint("preview: no preview surface");
            Draw(dlg, lastFrame);
            return 1;
        case DLG_DESTROY:
            panels.erase(std::remove(panels.begin(), panels.end(), dlg), panels.end());
            currentPanel = panels.empty() ? nullptr : panels.back();
            if (!currentPanel) {
                Surf_Release(Preview.surface);
                Preview.surface = nullptr;
            } else {
                Draw(currentPanel, lastFrame);
            }
            return 1;
        case DLG_ACTIVATE:
            return 1;
        case DLG_COMMAND: {
            if ((wParam >> 16) != BN_CLICKED)
                return 0;
            const int32_t id = static_cast<int32_t>(wParam & 0xFFFF);
            for (const auto& z : kZoomButtons) {
                if (z.id == id) {
                    Preview.zoom = z.percent;
                    Draw(dlg, lastFrame);
                    return 1;
                }
            }
            if (id == PREVIEW_CENTRE) {
                Preview.gridX = Preview.width / 2;
                Preview.gridY = Preview.height / 2;
                Draw(dlg, lastFrame);
                return 1;
            }
            return 0;
        }
        case DLG_NOTIFY: {
            const HostDlgNotify* n = reinterpret_cast<const HostDlgNotify*>(lParam);
            if (static_cast<int32_t>(wParam) != PREVIEW_AREA || !n || n->code != NM_CLICK)
                return 0;
            Preview.gridX = std::clamp<int32_t>(n->row & 0xFFFF, 0, Preview.width - 1);
            Preview.gridY = std::clamp<int32_t>((n->row >> 16) & 0x7FFF, 0, Preview.height - 1);
            Draw(dlg, lastFrame);
            return 1;
        }
        default:
            return 0;
    }
}

// The viewer answers no command: it has no close box, and it goes only
// when the tool destroys it.
intptr_t ViewerProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == DLG_INIT) {
        Tool_WindowInit(TW_SPRITE_VIEW, dlg);
        Preview_Create(dlg);
        return 1;
    }
    if (message == DLG_COMMAND)
        return 1;
    intptr_t result = 0;
    if (Tool_CommonMessage(TW_SPRITE_VIEW, dlg, message, wParam, lParam, &result))
        return result;
    return 0;
}

}  // namespace

HostDlg* Preview_Create(HostDlg* parent) {
    HostDlg* panel = HostDlg_CreateChild(PREVIEW_TEMPLATE, parent, PanelProc, 0);
    if (panel)
        HostDlg_ShowPage(panel);
    return panel;
}

void Preview_SetSprite(int32_t file, int32_t animation, int32_t value) {
    if (file == -999) {
        const int32_t set = MoveCtx_Set();
        Preview.sprite = set >= 0 && DbRoot.grps ? LoadedSlot(DbRoot.grps[set].baseObj) : -1;
    } else if (file >= 0) {
        Preview.sprite = LoadedSlot(file);
    }
    if (animation != -999)
        Preview.animation = animation;
    if (value != -999)
        Preview.value = value;
}

void Preview_SetZoom(int32_t percent) {
    if (percent > 0)
        Preview.zoom = percent;
}

void Preview_Redraw(int32_t frame) {
    lastFrame = frame;
    Draw(currentPanel, frame);
}

void SpriteView_Open() {
    Tool_CreateWindow(TW_SPRITE_VIEW, nullptr, ViewerProc, 0, 0);
}
