/*
 * Turns the choice texts of the saved state into a stack of plates and stores the index of the
 * plate taken in game variable 35. ChoiceList lays the plates out and keeps the selection, while
 * each SelectMenu runs its own opening, pulsing and closing. The list stays in state 0 until its
 * plates have all reached state 2, and accepts no decision before that. Mouse and keys both go
 * through Select and DropSelection, which move the highlight and keep the index for later. On a
 * decision the list lets go of its plates and dies at once; they finish their closing ramp alone.
 */
#include "screens/choice.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "adv/advgame.h"
#include "adv/ani.h"
#include "adv/config.h"
#include "adv/infotables.h"
#include "adv/text.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "platform/input/input.h"
#include "platform/io/archives.h"
#include "platform/io/debug.h"
#include "platform/io/sjis.h"

namespace {

const ScreenClassRegistrar kRegisterChoiceList(SCREEN_CHOICE_LIST,
                                               []() -> ScreenObject* { return new ChoiceList; });

constexpr int32_t kPlateHeight = 32;
constexpr int32_t kMinWidth = 256;
constexpr int32_t kRowGap = 44;
constexpr int32_t kCentreX = 320;
constexpr int32_t kCentreY = 220;
constexpr int32_t kAboveWindow = 60;
constexpr int32_t kFullRamp = 136;  // 16 + 15 + ... + 1
constexpr int32_t kRampStep = 16;
constexpr int32_t kPulseTop = 96;

// A choice text read within its field and cut to 63 bytes at a character
// boundary.
std::string ChoiceText(int32_t i) {
    // One byte longer than the field and zeroed, so the copy is terminated even when all of the
    // field's bytes are in use.
    char buffer[CHOICE_TEXT_SIZE + 1] = {};
    std::memcpy(buffer, Save.choiceText[i], CHOICE_TEXT_SIZE);
    return std::string(buffer, Sjis_FitLength(buffer, CHOICE_TEXT_SIZE - 1));
}

bool KeysActive() {
    return AdvGame && !AdvGame->cursorVisible;
}

// The opposite of KeysActive once AdvGame exists; without AdvGame both are false.
bool MouseActive() {
    return AdvGame && AdvGame->cursorVisible;
}

// A mouse press counts only inside the window, while button A counts wherever the mouse is.
bool Decided() {
    return ((AdvMouse.buttons & ADVMOUSE_LEFT_PRESSED) && Adv_IsMouseInWindow()) ||
           (GameInput.pressed & BTN_A);
}

// Registers the address of a pointer member, not its value, so the member must be unwatched before
// the object holding it goes away.
template <class T>
void Watch(T** slot) {
    if (ObjManager)
        ObjManager->WatchPointer(slot);
}

void Unwatch(void* slot) {
    if (ObjManager)
        ObjManager->Unwatch(slot);
}

}  // namespace

// ---------------------------------------------------------------------------
// ChoiceList

void ChoiceList::Init(const ObjectParams*) {
    // Set before anything can fail, because the early Kill below clears it again only if it points
    // to this list.
    CurrentChoiceList = this;
    selected = nullptr;
    remembered = 0;
    std::string texts[CHOICE_COUNT];
    int32_t count = 0;
    int32_t width = kMinWidth;
    for (int32_t i = 0; i < CHOICE_COUNT; ++i) {
        texts[i] = ChoiceText(i);
        if (texts[i].empty())
            continue;
        ++count;
        // A text of 40 bytes gives 40 * 9 + 16 = 376; up to 26 bytes (250) the minimum of 256
        // holds.
        width = std::max(width, static_cast<int32_t>(texts[i].size()) * 9 + 16);
    }
    if (count == 0) {
        // Nothing the player could decide: no result, and the script goes on.
        Sys_DebugPrint("ChoiceList: no choice text; the list goes without a result");
        Kill();
        return;
    }
    // Centres the stack on kCentreY: three plates span 88 pixels, so the first centre is 220 - 44
    // = 176 and the others 220 and 264. With the message window they are 116, 160 and 204.
    const int32_t top =
        kCentreY - (kRowGap * count - kRowGap) / 2 - (MessageWindowObj ? kAboveWindow : 0);
    int32_t k = 0;
    for (int32_t i = 0; i < CHOICE_COUNT; ++i) {
        if (texts[i].empty())
            continue;
        // Rows are counted by k without gaps, but the plate keeps its text index: texts 0 and 2
        // fill rows 0 and 1 and still report 0 and 2.
        ObjectParams p;
        p.w[1] = i;
        p.w[2] = kCentreX;
        p.w[3] = top + kRowGap * k;
        p.w[4] = width;
        p.SetName(texts[i].c_str());
        items[i] = static_cast<SelectMenu*>(Adv_AddObject(new SelectMenu, &p));
        Watch(&items[i]);
        Host_Trace("choice", "item " + std::to_string(i) + " " + Host_SjisToUtf8(texts[i]));
        ++k;
    }
    Watch(&selected);
    // The first plate becomes the starting point for the keys, and is highlighted at once only
    // when the keys are in use.
    for (int32_t i = 0; i < CHOICE_COUNT; ++i) {
        if (items[i]) {
            remembered = i;
            if (KeysActive())
                Select(items[i]);
            break;
        }
    }
}

void ChoiceList::Release() {
    for (SelectMenu*& item : items)
        Unwatch(&item);
    Unwatch(&selected);
}

// Callers drop the old selection first, as this does not take the highlight off another plate.
void ChoiceList::Select(SelectMenu* item) {
    selected = item;
    item->PointerEnter();
    remembered = item->kind;
}

void ChoiceList::DropSelection() {
    if (selected)
        selected->PointerLeave();
    selected = nullptr;
}

void ChoiceList::Update() {
    if (state == 0) {
        bool open = true;
        // Null slots belong to empty texts and do not hold the list back. Later indices wait
        // longer, so the last plate decides when input starts.
        for (SelectMenu* item : items)
            if (item && item->state != 2)
                open = false;
        if (open)
            state = 1;
        return;
    }
    if (state != 1 || SystemState != SYS_NORMAL)
        return;
    // Tested before the hit test below, so a press takes the plate selected by an earlier update,
    // and does nothing while none is selected.
    if (selected && Decided()) {
        Adv_PlaySystemSe(1);
        const int32_t index = selected->kind;
        // Written before Close, which clears CurrentChoiceList and with it the script's wait.
        Save.GameVars[35] = index;
        Host_Trace("choice", "take " + std::to_string(index));
        Close();
        return;
    }
    if (!MouseActive())
        return;
    SelectMenu* under = nullptr;
    for (SelectMenu* item : items) {
        // A plate's x and y are its centre, so the mouse is shifted by half a plate: a mouse on
        // the left edge, x - width / 2, is tested as x.
        if (item &&
            item->HitTestRect(AdvMouse.x + item->width / 2, AdvMouse.y + kPlateHeight / 2)) {
            under = item;
            break;
        }
    }
    if (!under) {
        DropSelection();
    } else if (under != selected) {
        Adv_PlaySystemSe(0);
        DropSelection();
        Select(under);
    }
}

// Directions 1 and 2 take the first and last plate, 3 and 4 the nearest one before or after the
// remembered index, others the remembered one. There is no wrapping: with plates 0, 2 and 5,
// direction 4 goes from 2 to 5, and from 5 returns 0 with nothing selected. The remembered index
// stays 5, so direction 0 can bring it back.
int32_t ChoiceList::MoveCursor(int32_t direction) {
    DropSelection();
    int32_t found = -1;
    switch (direction) {
        case 1:
            for (int32_t i = 0; i < CHOICE_COUNT && found < 0; ++i)
                if (items[i])
                    found = i;
            break;
        case 2:
            for (int32_t i = CHOICE_COUNT - 1; i >= 0 && found < 0; --i)
                if (items[i])
                    found = i;
            break;
        case 3:
            for (int32_t i = remembered - 1; i >= 0 && found < 0; --i)
                if (items[i])
                    found = i;
            break;
        case 4:
            for (int32_t i = remembered + 1; i < CHOICE_COUNT && found < 0; ++i)
                if (items[i])
                    found = i;
            break;
        default:
            if (remembered >= 0 && remembered < CHOICE_COUNT && items[remembered])
                found = remembered;
            break;
    }
    if (found < 0)
        return 0;
    Select(items[found]);
    Adv_PlaySystemSe(0);
    return 1;
}

// Each slot is emptied after its plate starts closing, so that the Kill below does not find the
// plates and cut their slide short.
void ChoiceList::Close() {
    for (SelectMenu*& item : items) {
        if (item)
            item->Close();
        item = nullptr;
    }
    selected = nullptr;
    Kill();
}

void ChoiceList::Kill() {
    for (SelectMenu*& item : items) {
        if (item)
            item->Kill();
        item = nullptr;
    }
    selected = nullptr;
    // A zero first byte marks a text as empty, so the next list does not offer these choices
    // again.
    for (auto& text : Save.choiceText)
        text[0] = '\0';
    // Another list may have registered itself since; its pointer is left alone.
    if (CurrentChoiceList == this)
        CurrentChoiceList = nullptr;
    ScreenObject::Kill();
}

// Back to state 0, so input waits until the plates have opened again. The plates start their ramps
// together here, without the delay by index.
void ChoiceList::Show() {
    for (SelectMenu* item : items)
        if (item)
            item->Show();
    state = 0;
    if (KeysActive())
        MoveCursor(0);
}

// The remembered index survives the dropped selection, and Show uses it to restore the highlight
// for the keys.
void ChoiceList::Hide() {
    DropSelection();
    for (SelectMenu* item : items)
        if (item)
            item->Hide();
    state = 2;
}

void ChoiceList::PointerLeave() {
    DropSelection();
}

// ---------------------------------------------------------------------------
// SelectMenu

void SelectMenu::Init(const ObjectParams* params) {
    const ObjectParams none;
    const ObjectParams& p = params ? *params : none;
    layer = LAYER_WINDOW;
    kind = p.Word(1);
    x = p.Word(2);
    y = p.Word(3);
    // At least 32, room for the two 16-pixel end pieces.
    width = std::max(p.Word(4), kPlateHeight);
    // No terminator is copied; the array starts zeroed and at most 127 of its 128 bytes are
    // filled.
    if (const char* t = p.Name())
        std::memcpy(text, t, Sjis_FitLength(t, sizeof text - 1));
    // Staggers the plates: index 3 starts after 12 updates of waiting.
    delay = Config.optInstantMenus ? 0 : 4 * std::max(kind, 0);
    value = 0;
    step = 0;
    total = kFullRamp;
    highlight = 0;
    pulse = 0;
    pulseStep = 0;
    Watch(&label);
    ani = AnimCache ? AnimCache->Get(AdvArchive, "SelectMenu.ani", 1) : nullptr;
    Build();
}

// Composes the plate (animation 0) and shadow (animation 1) from a left end, repeated middle and
// right end. Without the animation file the images are still made, so the parts and the hit test
// have something to refer to.
void SelectMenu::Build() {
    plate = new Image(width, kPlateHeight, 1);
    silhouette = new Image(width, kPlateHeight, 1);
    shadow = new Image(width, kPlateHeight, 1);
    image = plate;
    if (ani) {
        for (int32_t a = 0; a < 2; ++a) {
            Image* dst = a == 0 ? plate : shadow;
            ani->Draw(dst, 0, 0, a, 0, IMG_COPY, 256);
            for (int32_t cx = 16; cx < width - 16; cx += 8)
                ani->Draw(dst, cx, 0, a, 1, IMG_COPY, 256);
            // Drawn last, over any middle piece that runs into it: at width 259 the last piece
            // starts at 240 and this end at 243.
            ani->Draw(dst, width - 16, 0, a, 2, IMG_COPY, 256);
        }
    }
    // Taken from the finished plate, so it must follow the drawing above.
    plate->Blit(silhouette, 0, 0, IMG_SILHOUETTE, DD_PackColor(255, 255, 255));
    const int32_t cx = width / 2, cy = kPlateHeight / 2;
    platePart.Set(plate, 0, 0, width, kPlateHeight, cx, cy);
    silhouettePart.Set(silhouette, 0, 0, width, kPlateHeight, cx, cy);
    // An origin 8 pixels up and left makes the shadow fall 8 pixels down and right of the plate.
    shadowPart.Set(shadow, 0, 0, width, kPlateHeight, cx - 8, cy - 8);
}

void SelectMenu::Release() {
    Unwatch(&label);
    if (AnimCache && ani)
        AnimCache->Release(ani);
    ani = nullptr;
    // image is only another name for plate, and the parts refer to all three images, so these
    // references go before the images are deleted.
    image = nullptr;
    platePart.Set(nullptr, 0, 0, 0, 0, 0, 0);
    silhouettePart.Set(nullptr, 0, 0, 0, 0, 0, 0);
    shadowPart.Set(nullptr, 0, 0, 0, 0, 0, 0);
    delete plate;
    delete silhouette;
    delete shadow;
    plate = silhouette = shadow = nullptr;
}

void SelectMenu::Update() {
    switch (state) {
        case 0:
            if (delay > 0) {
                --delay;
            } else {
                state = 1;
                value = 0;
                step = kRampStep;
            }
            break;
        case 1:
            // Adds 16, 15, ... 1, a fast start that slows down, and reaches 136 on the 16th
            // update.
            value += step;
            if (--step <= 0) {
                value = kFullRamp;
                state = 2;
                CloseLabel();
                ObjectParams p;
                // Half of the 16 spare pixels in the width lie left of the text: a 256-wide plate
                // centred at 320 starts its text at 320 - 128 + 8 = 200.
                p.w[2] = x - width / 2 + 8;
                p.w[3] = y - 12;
                p.w[8] = UiColours[1];
                p.w[9] = TEXT_NAME;
                p.w[10] = 640;
                p.w[11] = 0;
                p.SetName(text);
                label = Adv_AddObject(new TextObject, &p);
            }
            break;
        case 2:
            if (highlight) {
                // Falls from 96 to 0 in 24 updates, then climbs back at the same rate.
                pulse += pulseStep;
                if (pulse <= 0 || pulse >= kPulseTop) {
                    pulse = std::clamp(pulse, 0, kPulseTop);
                    pulseStep = -pulseStep;
                }
            }
            break;
        case 3:
        case 4:
            value -= step;
            if (--step <= 0) {
                value = 0;
                if (state == 3)
                    Kill();
                else
                    state = 5;
            }
            break;
        default:
            break;
    }
}

void SelectMenu::Draw() {
    if (!ScreenImage)
        return;
    const int32_t r = value;
    switch (state) {
        case 1:
        case 3:
        case 4: {
            // After the first opening step r is 16: the plate is 113 pixels left of its place,
            // 30/256 of its height and at alpha 22.
            const int32_t shift = 128 * r / kFullRamp;
            const int32_t px = state == 1 ? x + shift - 128 : x - shift + 128;
            const int32_t scaleY = 256 * r / kFullRamp;
            shadowPart.DrawScaled(ScreenImage, px, y, 256, scaleY, IMG_ALPHA, 128 * r / kFullRamp);
            platePart.DrawScaled(ScreenImage, px, y, 256, scaleY, IMG_ALPHA, 192 * r / kFullRamp);
            break;
        }
        case 2:
            shadowPart.Draw(ScreenImage, x, y, IMG_ALPHA, 128);
            platePart.Draw(ScreenImage, x, y, IMG_ALPHA, 192);
            if (highlight)
                silhouettePart.Draw(ScreenImage, x, y, IMG_ADD, pulse);
            break;
        default:
            break;
    }
}

void SelectMenu::CloseLabel() {
    if (label)
        label->Close();
    label = nullptr;
}

void SelectMenu::Close() {
    state = 3;
    value = kFullRamp;
    step = kRampStep;
    CloseLabel();
}

void SelectMenu::Hide() {
    state = 4;
    value = kFullRamp;
    step = kRampStep;
    CloseLabel();
}

void SelectMenu::Show() {
    state = 1;
    value = 0;
    step = kRampStep;
}

// Starts at full brightness and fades first. The pulse moves only in state 2, so a plate selected
// while opening keeps its 96 until then.
void SelectMenu::PointerEnter() {
    highlight = 1;
    pulse = kPulseTop;
    pulseStep = -4;
}

void SelectMenu::PointerLeave() {
    highlight = 0;
}

// Ends the text immediately, where CloseLabel lets it close in its own way.
void SelectMenu::Kill() {
    if (label)
        label->Kill();
    label = nullptr;
    ScreenObject::Kill();
}
