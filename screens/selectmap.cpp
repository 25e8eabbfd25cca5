/*
 * Runs the map choice as a screen object that owns one point per open map entry and keeps at most
 * one of them selected. The screen polls the mouse in Update, while MoveCursor lets a caller move
 * the same selection by direction; both go through DropSelection and Select, which tell the points
 * to leave and enter. An entered point creates a picture, a plate and a label, and closes them
 * again when it is left. A decision is stored in the game variables before the screen closes, and
 * the points then finish their own shrinking without it.
 */
#include "screens/selectmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "adv/advgame.h"
#include "adv/ani.h"
#include "adv/config.h"
#include "adv/image.h"
#include "adv/message.h"
#include "adv/savestate.h"
#include "adv/text.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "platform/host/host_input.h"
#include "platform/input/input.h"
#include "platform/io/archives.h"
#include "platform/io/debug.h"
#include "platform/io/sjis.h"

namespace {

const ScreenClassRegistrar kRegisterSelectMap(SCREEN_SELECT_MAP, []() -> ScreenObject* {
    return new SelectMapScreen;
});

// Matches the points' appearance: 256 / 32 also takes 8 updates, so input starts when the points
// have reached full size. Change these values together.
constexpr int32_t kStartFrames = 8;
constexpr int32_t kFull = 256;
constexpr int32_t kAppearStep = 32;
constexpr int32_t kGrowStep = 16;
constexpr int32_t kGrowTop = 128;
constexpr int32_t kHitHalf = 24;
constexpr int32_t kMarkerGap = 32;
constexpr int32_t kCheckAnim = 7;
// Points this low show their picture above them; the picture of a point
// further right than this stands at it.
constexpr int32_t kLowerHalf = 320;
constexpr int32_t kRightmostCompanion = 536;
constexpr int32_t kMenuTextColour = 1;  // of the UiColours
constexpr int32_t kPulseTop = 240;
constexpr int32_t kShadowOffset = 8;
// The farthest a point's place may lie from the screen's origin.
constexpr int32_t kPlaceLimit = 32767;

const char* const kAniName = "SelectMap.ani";

// KeysActive and MouseActive exclude each other, and both are false while AdvGame is null.
bool KeysActive() {
    return AdvGame && !AdvGame->cursorVisible;
}

bool MouseActive() {
    return AdvGame && AdvGame->cursorVisible;
}

// The A button decides in mouse mode too; only the mouse press is tied to the window.
bool Decided() {
    return ((AdvMouse.buttons & ADVMOUSE_LEFT_PRESSED) && Adv_IsMouseInWindow()) ||
           (GameInput.pressed & BTN_A);
}

int32_t MapFlag(int32_t i) {
    return Save.GameVars[GAMEVAR_MAP_FLAGS + i];
}

// The variable is clamped at every read because it indexes the picture names of a MapInfo record.
int32_t Variant() {
    return std::clamp(Save.GameVars[GAMEVAR_MAP_VARIANT], 0, 2);
}

// A text field of a table record, read within its size and cut at a
// character boundary.
std::string Field(const char* field, size_t size) {
    // The field need not be terminated, so strnlen bounds the read. A field filled to its last
    // byte is still cut to at most size - 1 bytes.
    const size_t n = strnlen(field, size);
    const std::string whole(field, n);
    return whole.substr(0, Sjis_FitLength(whole.c_str(), size - 1));
}

// The manager is given the address of the slot, not its value, so a watched slot must stay in
// place until Release unwatches it.
template <class T>
void Watch(T** slot) {
    if (ObjManager)
        ObjManager->WatchPointer(slot);
}

void Unwatch(void* slot) {
    if (ObjManager)
        ObjManager->Unwatch(slot);
}

void Advance(const AniFile* ani, int32_t anim, int32_t* tick) {
    if (!ani || anim < 0 || anim >= static_cast<int32_t>(ani->lengths.size()))
        return;
    // A length of zero or less gives tick 0 and avoids a modulo by zero. With length 12, tick 11
    // wraps to 0.
    const int32_t length = ani->lengths[anim];
    *tick = length > 0 ? (*tick + 1) % length : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// SelectMapScreen

void SelectMapScreen::Init(const ObjectParams*) {
    // Set before the loop so that the early Kill below, when no entry is open, finds this screen
    // registered and clears it again.
    CurrentSelectMap = this;
    selected = nullptr;
    remembered = -1;
    Host_Trace("screen", "open SelectMapScreen");
    for (int32_t i = 0; i < MAPINFO_COUNT; ++i) {
        if (MapFlag(i) <= 0)
            continue;
        ObjectParams p;
        p.w[1] = i;
        p.w[8] = MapFlag(i);
        points[i] = static_cast<SelectMapPoint*>(Adv_AddObject(new SelectMapPoint, &p));
        Watch(&points[i]);
        // The lowest open entry becomes the starting place for the keys; -1 means that none has
        // been found yet.
        if (remembered < 0)
            remembered = i;
    }
    Watch(&selected);
    if (remembered < 0) {
        // Nothing the player could choose: no result, and the script goes on.
        Sys_DebugPrint("SelectMapScreen: no map entry is open; the screen goes without a result");
        remembered = 0;
        Kill();
        return;
    }
    // With the keys no hover will ever supply a first selection, so it is made here. It cannot be
    // decided on until the start frames are over.
    if (KeysActive() && points[remembered])
        Select(points[remembered]);
}

void SelectMapScreen::Release() {
    for (SelectMapPoint*& point : points)
        Unwatch(&point);
    Unwatch(&selected);
    Host_Trace("screen", "close SelectMapScreen");
}

// The point must not be null, and any earlier selection must already be dropped. Overwriting it
// would leave the old point highlighted with its companions open.
void SelectMapScreen::Select(SelectMapPoint* point) {
    selected = point;
    point->PointerEnter();
    remembered = point->kind;
    Host_Trace("menu", "map select " + std::to_string(point->kind));
}

// The remembered index is left alone, so that the keys can resume from the last selected point.
void SelectMapScreen::DropSelection() {
    if (selected)
        selected->PointerLeave();
    selected = nullptr;
}

void SelectMapScreen::Update() {
    if (state == 0) {
        if (++counter >= kStartFrames)
            state = 1;
        return;
    }
    if (state != 1 || SystemState != SYS_NORMAL)
        return;
    // The decision comes before the hover test, so a click takes the point selected by an earlier
    // update, the one already highlighted.
    if (selected && Decided()) {
        const int32_t index = selected->kind;
        // The result must be written before Close, which clears CurrentSelectMap and lets the
        // script continue.
        Save.GameVars[35] = index;
        Host_Trace("menu", "map decide " + std::to_string(index));
        Close();
        Adv_PlaySystemSe(1);
        return;
    }
    // With the keys in use the pointer position is ignored; otherwise a resting mouse would drop
    // the selection made by MoveCursor.
    if (!MouseActive())
        return;
    SelectMapPoint* under = nullptr;
    // Where the squares of two points overlap, the lower index wins.
    for (SelectMapPoint* point : points) {
        if (point && point->HitTestPixel(AdvMouse.x, AdvMouse.y)) {
            under = point;
            break;
        }
    }
    // Leaving all points drops the selection, so a later click on empty ground decides nothing.
    // Staying on the same point does nothing, which keeps its companions from being rebuilt and
    // the sound from repeating each frame.
    if (!under) {
        DropSelection();
    } else if (under != selected) {
        DropSelection();
        Select(under);
        Adv_PlaySystemSe(0);
    }
}

// Returns 1 when a point was selected. The old selection is dropped first, so a return of 0 leaves
// nothing selected; the remembered index survives, and direction 0 can bring that point back.
int32_t SelectMapScreen::MoveCursor(int32_t direction) {
    DropSelection();
    const SelectMapPoint* from =
        remembered >= 0 && remembered < MAPINFO_COUNT ? points[remembered] : nullptr;
    int32_t found = -1;
    // Strictly better only, so that ties keep the lower index.
    auto better = [&](int32_t key, int32_t bestKey, bool smaller) {
        return found < 0 || (smaller ? key < bestKey : key > bestKey);
    };
    switch (direction) {
        case 1:
        case 2:
        case 3:
        case 4: {
            const bool onY = direction <= 2;
            const bool smallest = direction == 1 || direction == 3;
            int32_t bestKey = 0;
            for (int32_t i = 0; i < MAPINFO_COUNT; ++i) {
                if (!points[i])
                    continue;
                const int32_t key = onY ? points[i]->y : points[i]->x;
                if (better(key, bestKey, smallest)) {
                    found = i;
                    bestKey = key;
                }
            }
            if (found < 0)
                return 0;  // no point at all: the remembered index stays
            break;
        }
        case 5:
        case 6:
        case 7:
        case 8: {
            if (!from)
                return 0;
            // Along: the axis of the direction; across: the other one.
            const bool vertical = direction <= 6;
            // The sign makes distances in the wanted direction positive. Going up from y 200, a
            // point at y 150 gives 50 and counts, while one at y 260 gives -60 and does not. The
            // starting point itself gives 0 and is excluded too.
            const int32_t sign = (direction == 5 || direction == 7) ? -1 : 1;
            const int32_t fromAlong = vertical ? from->y : from->x;
            const int32_t fromAcross = vertical ? from->x : from->y;
            // The nearest row (or column) that way, then the nearest point
            // across it.
            int32_t nearest = -1;
            // The row or column is settled before the distance across it. Going right from (100,
            // 200) with points at (180, 190) and (150, 400), the nearest column is 50 away, so
            // (150, 400) wins although it lies much further down.
            for (const SelectMapPoint* p : points) {
                if (!p)
                    continue;
                const int32_t d = sign * ((vertical ? p->y : p->x) - fromAlong);
                if (d > 0 && (nearest < 0 || d < nearest))
                    nearest = d;
            }
            if (nearest < 0)
                return 0;
            int32_t bestAcross = 0;
            for (int32_t i = 0; i < MAPINFO_COUNT; ++i) {
                const SelectMapPoint* p = points[i];
                // Only an exactly equal distance belongs to the chosen row or column; a point one
                // pixel off forms its own.
                if (!p || sign * ((vertical ? p->y : p->x) - fromAlong) != nearest)
                    continue;
                const int32_t across = std::abs((vertical ? p->x : p->y) - fromAcross);
                if (found < 0 || across < bestAcross) {
                    found = i;
                    bestAcross = across;
                }
            }
            break;
        }
        default:
            if (from)
                found = remembered;
            break;
    }
    // Only the default case gets here without a find, when the remembered point does not exist.
    if (found < 0)
        return 0;
    Select(points[found]);
    Adv_PlaySystemSe(0);
    return 1;
}

void SelectMapScreen::Close() {
    DropSelection();
    for (SelectMapPoint*& point : points) {
        if (point)
            point->Close();
        // The slot is cleared so that the Kill below does not reach this point; it would otherwise
        // be removed at once, without its closing animation.
        point = nullptr;
    }
    Kill();
}

void SelectMapScreen::Kill() {
    // Taken away without Close (a reset of the scene): the points go too.
    DropSelection();
    for (SelectMapPoint*& point : points) {
        if (point)
            point->Kill();
        point = nullptr;
    }
    // Cleared only if it still refers to this screen, so that another one registered since then is
    // not lost.
    if (CurrentSelectMap == this)
        CurrentSelectMap = nullptr;
    ScreenObject::Kill();
}

// Starts the wait again to match the points, which appear anew. With the keys the remembered point
// is selected again at once; with the mouse Update finds the hovered one.
void SelectMapScreen::Show() {
    state = 0;
    counter = 0;
    for (SelectMapPoint* point : points)
        if (point)
            point->Show();
    if (KeysActive())
        MoveCursor(0);
}

void SelectMapScreen::Hide() {
    state = 2;
    // Dropped before the points hide, so that the picture, plate and label close as well.
    DropSelection();
    for (SelectMapPoint* point : points)
        if (point)
            point->Hide();
}

void SelectMapScreen::PointerLeave() {
    DropSelection();
}

// ---------------------------------------------------------------------------
// SelectMapPoint

void SelectMapPoint::Init(const ObjectParams* params) {
    const ObjectParams none;
    const ObjectParams& p = params ? *params : none;
    layer = LAYER_WINDOW;
    // Keeps every later use of kind as a MapInfo index in range.
    kind = std::clamp(p.Word(1), 0, MAPINFO_COUNT - 1);
    flag = p.Word(8);
    // The place is taken within a range far beyond the screen, so that the
    // differences and offsets worked out from it stay integers.
    x = std::clamp(MapInfo[kind].x, -kPlaceLimit, kPlaceLimit);
    y = std::clamp(MapInfo[kind].y, -kPlaceLimit, kPlaceLimit);
    if (x != MapInfo[kind].x || y != MapInfo[kind].y)
        Sys_DebugPrint(
            "SelectMapPoint: MapInfo record %d has its place (%d, %d) far off the "
            "screen; it stands at (%d, %d)",
            kind, MapInfo[kind].x, MapInfo[kind].y, x, y);
    value = 0;
    highlight = 0;
    markerCount = 0;
    // Bit 0 adds no marker. A flag of 13 (bits 0, 2 and 3) gives two markers, with animations 2
    // and 3, ticked by system variables 1 and 2. The ticks are read only here, so a later change
    // of those variables does not show on this point.
    for (int32_t bit = 1; bit <= 6; ++bit) {
        if (!(flag & (1 << bit)))
            continue;
        Marker& m = markers[markerCount++];
        m.anim = bit;
        m.tick = 0;
        m.checkTick = 0;
        m.checked = Config.SystemVars[bit - 1] != 0;
    }
    Watch(&picture);
    Watch(&plate);
    Watch(&label);
    ani = AnimCache ? AnimCache->Get(AdvArchive, kAniName, 1) : nullptr;
}

void SelectMapPoint::Release() {
    CloseCompanions();
    Unwatch(&picture);
    Unwatch(&plate);
    Unwatch(&label);
    if (AnimCache && ani)
        AnimCache->Release(ani);
    ani = nullptr;
}

void SelectMapPoint::Update() {
    switch (state) {
        case 0:
            value += kAppearStep;
            if (value >= kFull) {
                // The value changes meaning here: while appearing it is the whole scale, once
                // shown it is the part above 256. Without the reset the point would jump to double
                // size.
                value = 0;
                state = 1;
            }
            break;
        case 1:
            value =
                highlight ? std::min(kGrowTop, value + kGrowStep) : std::max(0, value - kGrowStep);
            break;
        case 2:
        case 3:
            value -= kAppearStep;
            if (value <= 0) {
                value = 0;
                // Closing and hiding share the shrinking and differ only at its end: a hidden
                // point stays alive for Show.
                if (state == 2)
                    Kill();
                else
                    state = 4;
            }
            break;
        default:
            break;
    }
    Advance(ani, 0, &tick);
    for (int32_t k = 0; k < markerCount; ++k) {
        Advance(ani, markers[k].anim, &markers[k].tick);
        Advance(ani, kCheckAnim, &markers[k].checkTick);
    }
}

void SelectMapPoint::Draw() {
    if (!ani || !ScreenImage || state == 4)
        return;
    const bool shown = state == 1;
    // A value of 64 draws a quarter-size, quarter-strength point while appearing or shrinking, but
    // an opaque one at 320 / 256, or 1.25 times its size, once shown.
    const int32_t scale = shown ? kFull + value : value;
    const int32_t mode = shown ? IMG_COPY : IMG_ALPHA;
    const int32_t level = shown ? kFull : value;
    if (scale > 0)
        ani->DrawScaled(ScreenImage, x, y, scale, scale, 0, tick, mode, level);
    for (int32_t k = 0; k < markerCount; ++k) {
        // The row ends 32 pixels left of the point whatever the count: three markers stand at x -
        // 96, x - 64 and x - 32. They blend with the point but do not scale with it.
        const int32_t mx = x + (k - markerCount) * kMarkerGap;
        ani->Draw(ScreenImage, mx, y, markers[k].anim, markers[k].tick, mode, level);
        if (markers[k].checked)
            ani->Draw(ScreenImage, mx - 12, y + 10, kCheckAnim, markers[k].checkTick, mode, level);
    }
}

void SelectMapPoint::Close() {
    // A hidden point goes at once; starting the shrinking from 256 would make it flash up again.
    if (state == 4) {
        Kill();
        return;
    }
    state = 2;
    value = kFull;
}

void SelectMapPoint::Show() {
    state = 0;
    value = 0;
}

void SelectMapPoint::Hide() {
    state = 3;
    value = kFull;
}

void SelectMapPoint::PointerEnter() {
    highlight = 1;
    // Closes what an earlier enter left open before the pointers are overwritten.
    CloseCompanions();
    const std::string name = Field(MapInfo[kind].name, sizeof MapInfo[kind].name);
    const std::string pictureName =
        Field(MapInfo[kind].picture[Variant()], sizeof MapInfo[kind].picture[0]);
    const int32_t length = static_cast<int32_t>(name.size());
    // Low points have the picture above and the name below, high points the reverse. At y 400 the
    // picture starts from 392, with the plate at 428 and the label at 415; at y 100 they are at
    // 100, 64 and 51.
    const bool low = y >= kLowerHalf;
    const int32_t cx = low ? x : std::min(x, kRightmostCompanion);
    ObjectParams pict;
    pict.w[2] = cx;
    pict.w[3] = low ? y - 8 : y;
    pict.w[5] = low ? -1 : 1;
    pict.SetName(pictureName.c_str());
    picture = Adv_AddObject(new MapPicture, &pict);
    ObjectParams window;
    window.w[1] = 1;
    window.w[2] = cx;
    window.w[3] = low ? y + 28 : y - 36;
    plate = Adv_AddObject(Screen_New(SCREEN_NAME_WINDOW), &window);
    // Centres the name by counting 9 pixels for each byte: a name of 10 bytes starts 45 pixels
    // left of cx.
    label = Adv_AddText(cx - length * 9 / 2, low ? y + 15 : y - 49, UiColours[kMenuTextColour],
                        TEXT_NAME, 640, 0, name.c_str());
}

void SelectMapPoint::PointerLeave() {
    highlight = 0;
    CloseCompanions();
}

// Safe to call repeatedly, since each slot is cleared once closed. The companions are asked to
// close rather than killed, so the picture can play its shrinking.
void SelectMapPoint::CloseCompanions() {
    for (ScreenObject** c : {&picture, &plate, &label}) {
        if (*c)
            (*c)->Close();
        *c = nullptr;
    }
}

void SelectMapPoint::Kill() {
    CloseCompanions();
    ScreenObject::Kill();
}

bool SelectMapPoint::HitTestPixel(int32_t px, int32_t py) {
    if (!Host_InputHasFocus() || px < 0 || px >= 640 || py < 0 || py >= 480)
        return false;
    // The square is half open: a point at x 100 takes 76 to 123.
    return px >= x - kHitHalf && px < x + kHitHalf && py >= y - kHitHalf && py < y + kHitHalf;
}

// ---------------------------------------------------------------------------
// MapPicture

void MapPicture::Init(const ObjectParams* params) {
    const ObjectParams none;
    const ObjectParams& p = params ? *params : none;
    layer = LAYER_WINDOW;
    x = p.Word(2);
    y = p.Word(3);
    side = p.Word(5) < 0 ? -1 : 1;
    ramp = 0;
    // The step falls by one each update, and 12 + 11 + ... + 1 = 78 is exactly kFullRamp. The
    // motion therefore starts fast and slows down; a different step needs a different full ramp.
    rampStep = 12;
    pulseStep = 8;
    const char* name = p.Name();
    // Without a picture the states still run, so the object closes normally and merely draws
    // nothing.
    picture =
        ImgCache && AdvArchive && name && name[0] ? ImgCache->Get(AdvArchive, name, 0) : nullptr;
    if (picture) {
        const int32_t w = picture->Width(), h = picture->Height();
        pictPart.Set(picture, 0, 0, w, h, w / 2, h / 2);
    }
}

void MapPicture::Release() {
    // The part lets go of the image before the cache reference is given back.
    pictPart.Set(nullptr, 0, 0, 0, 0, 0, 0);
    if (ImgCache && picture)
        ImgCache->Release(picture);
    picture = nullptr;
}

void MapPicture::Close() {
    state = 2;
    // Closing starts from the full ramp even if the opening was not finished, so that the falling
    // steps bring it to exactly 0 on the twelfth update.
    ramp = kFullRamp;
    rampStep = 12;
}

void MapPicture::Update() {
    switch (state) {
        case 0:
            ramp += rampStep;
            if (--rampStep <= 0) {
                // From here the ramp is the outline's brightness, so it restarts from black.
                ramp = 0;
                pulseStep = 8;
                state = 1;
            }
            break;
        case 1:
            ramp += pulseStep;
            // Turns round at both ends: 30 updates up to 240, then 30 back to 0.
            if (ramp >= kPulseTop || ramp <= 0) {
                ramp = std::clamp(ramp, 0, kPulseTop);
                pulseStep = -pulseStep;
            }
            break;
        case 2:
            ramp -= rampStep;
            if (--rampStep <= 0)
                Kill();
            break;
        default:
            break;
    }
}

void MapPicture::Draw() {
    if (!picture || !ScreenImage)
        return;
    const uint32_t black = DD_PackColor(0, 0, 0);
    if (state == 1) {
        const int32_t cy = y + kOffset * side;
        Rect r;
        pictPart.GetDrawRect(&r, x, cy);
        ScreenImage->FillRect(r.left + kShadowOffset, r.top + kShadowOffset,
                              r.right + kShadowOffset, r.bottom + kShadowOffset, black, IMG_ALPHA,
                              128);
        pictPart.Draw(ScreenImage, x, cy, IMG_COPY, kFull);
        const int32_t pv = ramp;
        ScreenImage->FrameRect(r.left, r.top, r.right, r.bottom, DD_PackColor(pv, pv, pv), IMG_COPY,
                               kFull);
        // A second outline, one pixel further out and half as bright, softens the edge.
        ScreenImage->FrameRect(r.left - 1, r.top - 1, r.right + 1, r.bottom + 1,
                               DD_PackColor(pv / 2, pv / 2, pv / 2), IMG_COPY, kFull);
        return;
    }
    const int32_t r78 = std::clamp(ramp, 0, kFullRamp);
    // Opening moves the centre away from the point while the height grows: at ramp 39 it is 36 of
    // the 72 pixels out, with vertical scale and strength 128 and shadow strength 64. Closing
    // holds the centre at the full 72, so the picture shrinks where it stands.
    const int32_t cy = state == 0 ? y + kOffset * side * r78 / kFullRamp : y + kOffset * side;
    const int32_t scaleY = kFull * r78 / kFullRamp;
    if (scaleY <= 0)
        return;
    Rect r;
    pictPart.GetDrawRectScaled(&r, x, cy, kFull, scaleY);
    ScreenImage->FillRect(r.left + kShadowOffset, r.top + kShadowOffset, r.right + kShadowOffset,
                          r.bottom + kShadowOffset, black, IMG_ALPHA, 128 * r78 / kFullRamp);
    pictPart.DrawScaled(ScreenImage, x, cy, kFull, scaleY, IMG_ALPHA, kFull * r78 / kFullRamp);
}
