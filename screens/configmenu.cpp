/*
 * Runs the sliding settings panel: its picture, its key and button labels, the items on it and its
 * sliders. Init prepares the images and draws the marks of the current settings into the panel;
 * CreateItems fills UiSlots and starts the slide in, and Close empties the slots and starts the
 * slide out. Once open, Draw keeps a finished copy in view and shows that until composed is reset,
 * so a change to the panel or labels must clear it. Sliders hold their place relative to the
 * panel, follow it as it slides or scrolls, and draw their own knobs.
 */
#include "screens/configmenu.h"

#include <algorithm>
#include <cstdio>

#include "adv/advgame.h"
#include "adv/ani.h"
#include "adv/config.h"
#include "adv/cursor.h"
#include "adv/imagecache.h"
#include "adv/infotables.h"
#include "adv/message.h"
#include "adv/text.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "platform/host/host_input.h"
#include "platform/io/archives.h"
#include "platform/io/debug.h"

namespace {

const ScreenClassRegistrar kRegisterConfigMenu(SCREEN_CONFIG_MENU,
                                               []() -> ScreenObject* { return new ConfigMenu; });

// Among the system animations.
constexpr int32_t kCheckButtonAni = 2;  // "CheckButton.ani"
constexpr int32_t kMenuButtonAni = 4;   // "ConfigMenuButton.ani"
constexpr int32_t kSliderAni = 12;      // "Slider.ani"
constexpr int32_t kMenuTextColour = 1;  // of the UiColours
constexpr int32_t kViewW = 616, kViewH = ConfigMenuBase::kViewRows, kViewTop = 24;
// The slide covers 48 pixels in 8 updates of 6.
constexpr int32_t kHiddenX = -48, kSlideStep = 6;
constexpr int32_t kPanelAlpha = 240;
constexpr int32_t kOffLevel = 160;
constexpr int32_t kLabelW = 120, kLabelH = 24, kLabelX = 320;
constexpr int32_t kLabelTextWidth = 152, kByteWidth = 7, kLabelTextY = 2;
// The ids form ranges: 33 to 49 get radio marks, 56 to 59 check marks, 60 to 62 are sliders, and
// 50 to 55 are buttons without a mark of their own in Init.
constexpr int32_t kFirstItem = 33, kLastRadio = 49, kFirstCheck = 56, kFirstSlider = 60,
                  kLastItem = 62;
constexpr int32_t kButtonA = 8;  // A, B and C are logical buttons 8 to 10
constexpr int32_t kNoPadBit = 16;
constexpr int32_t kMaximum = 128;

// Rows 0 to 2 lie at 68, 104 and 140, and row 3 starts the second group at 204.
constexpr int32_t LabelY(int32_t row) {
    return row < 3 ? 68 + 36 * row : 204 + 36 * (row - 3);
}

// The variable is read as an int32_t, so a table entry must point to one; an entry without a
// variable counts as 0.
int32_t Setting(int32_t id) {
    const void* v = UiButtons[id].variable;
    return v ? *static_cast<const int32_t*>(v) : 0;
}

// The screen's clip rectangle while the panel's parts are drawn.
struct ViewClip {
    ViewClip() {
        if (ScreenImage)
            ScreenImage->SetClip(0, kViewTop, 640, kViewTop + kViewH);
    }
    ~ViewClip() {
        if (ScreenImage)
            ScreenImage->SetClip(0, 0, 640, 480);
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// ConfigMenu

void ConfigMenu::Init(const ObjectParams*) {
    layer = LAYER_DEFAULT;
    // The setting follows the real display mode, and must do so before the marks below are drawn.
    Config.screenMode = DisplayFullScreen ? 1 : 0;
    x = kHiddenX;
    composed = 0;
    state = CONFIG_MENU_HIDDEN;
    panel = ImgCache ? ImgCache->Get(AdvArchive, "ConfigMenu.bmp", 0) : nullptr;
    // Remembers who owns the panel: Release returns a cached one to ImgCache and deletes the black
    // substitute.
    panelCached = panel != nullptr;
    if (!panel) {
        Sys_DebugPrint("ConfigMenu: ConfigMenu.bmp is missing, a black panel instead");
        panel = new Image(kViewW, kViewH, 0);
    }
    image = panel;
    ApplyScroll();
    view = new Image(kViewW, kViewH, 0);
    for (Image*& label : labels) {
        label = new Image(kLabelW, kLabelH, 0);
        label->ClearMask();
    }
    for (int32_t row = 0; row < kLabels; ++row)
        UpdateKeyLabel(row);
    // The marks of the settings as they stand.
    AniFile* buttons = SystemAnis[kMenuButtonAni];
    AniFile* check = SystemAnis[kCheckButtonAni];
    for (int32_t id = kFirstItem; id <= kLastRadio; ++id) {
        const UiButtonDef& def = UiButtons[id];
        // The panel picture shows the choices lit, so those not in force are darkened. The marks
        // go into the panel's own pixels and move with it without further drawing.
        if (buttons && Setting(id) != def.value)
            buttons->Draw(panel, def.x, def.y, 0, def.frame, IMG_DARKEN, kOffLevel);
    }
    for (int32_t id = kFirstCheck; id < kFirstSlider; ++id) {
        const UiButtonDef& def = UiButtons[id];
        if (check && Setting(id) != 0)
            check->Draw(panel, def.x + 12, def.y + 4, 0, 1, IMG_COPY, 256);
    }
}

void ConfigMenu::Release() {
    if (panelCached && ImgCache)
        ImgCache->Release(panel);
    else
        delete panel;
    panel = image = nullptr;
    delete view;
    view = nullptr;
    for (Image*& label : labels) {
        delete label;
        label = nullptr;
    }
}

// Never less than the visible height, even for a shorter picture or none.
int32_t ConfigMenu::PanelHeight() const {
    return panel ? std::max(kViewH, panel->Height()) : kViewH;
}

void ConfigMenu::CreateItems() {
    Host_Trace("screen", "open ConfigMenu");
    state = 1;
    Config.screenMode = DisplayFullScreen ? 1 : 0;
    for (int32_t id = kFirstItem; id <= kLastItem; ++id) {
        const UiButtonDef& def = UiButtons[id];
        // An item left from an earlier opening is removed before its slot is used again.
        if (UiSlots[id]) {
            UiSlots[id]->Kill();
            UiSlots[id] = nullptr;
        }
        ObjectParams p;
        p.w[0] = LAYER_DEFAULT;
        p.w[1] = id;
        p.w[2] = def.x + x;
        p.w[3] = def.y + y;
        // Converted to ScreenObject first, because the slider reads the word back as that type and
        // a base class may lie at another address than the whole object.
        p.w[27] = reinterpret_cast<intptr_t>(static_cast<ScreenObject*>(this));
        if (id < kFirstSlider) {
            p.w[8] = 0;
            p.w[9] = def.frame;
            p.SetName("ConfigMenuButton.ani");
            UiSlots[id] = Adv_AddObject(new AniButton, &p);
        } else {
            // For a slider the table's frame field holds the track width, not an animation frame.
            p.w[4] = def.frame;
            p.w[8] = Setting(id);
            p.w[9] = kMaximum;
            UiSlots[id] = Adv_AddObject(new ConfigSlider, &p);
        }
    }
    // The display mode may have changed since Init drew these two marks, so they are drawn again
    // from the value just read.
    for (int32_t id : {35, 36})
        if (auto* button = dynamic_cast<AniButton*>(UiSlots[id]))
            button->DrawRadioMark(Config.screenMode == UiButtons[id].value);
    ApplyScroll();
    Adv_PlaySystemSe(4);
}

void ConfigMenu::ApplyScroll() {
    // The stored scroll comes from the settings file and is brought into the
    // panel's range only when the menu opens: the place is taken within it.
    const int32_t scroll = std::clamp(Config.configScroll, 0, ScrollMax());
    // A scroll of 50 puts the panel's top at 24 - 50 = -26, with the rows above the view clipped
    // away.
    y = kViewTop - scroll;
    composed = 0;
}

// Rows 0 to 2 name the keys and the later rows the pad buttons of the same logical buttons,
// starting at kButtonA. The name is kept in labelText even if the label image is missing.
void ConfigMenu::UpdateKeyLabel(int32_t row) {
    if (row < 0 || row >= kLabels)
        return;
    Image* label = labels[row];
    char text[32];
    if (row < 3) {
        std::snprintf(text, sizeof text, "%s", Adv_KeyName(Config.keyMap[kButtonA + row]));
    } else {
        const uint16_t pad = Config.padMap[kButtonA + row - 3];
        int32_t bit = 0;
        // Finds the lowest set bit: a map of 4 has bit 2 set and is shown as BUTTON3. The limit
        // ends the search when no bit is set.
        while (bit < kNoPadBit && !(pad & (1u << bit)))
            ++bit;
        std::snprintf(text, sizeof text, "BUTTON%d", bit + 1);
    }
    labelText[row] = text;
    if (label) {
        label->Clear();
        const int32_t length = static_cast<int32_t>(labelText[row].size());
        if (length > 0) {
            // A temporary text object draws the name into the label and is killed right away.
            // Centring counts 7 pixels a byte: 7 bytes take 49, so the text starts at (120 - 49) /
            // 2 = 35.
            TextObject* t =
                Adv_AddText((kLabelW - length * kByteWidth) / 2, kLabelTextY,
                            UiColours[kMenuTextColour], TEXT_KEY, kLabelTextWidth, 0, text);
            if (t) {
                t->RenderTo(label);  // clipped to the label
                t->Kill();
            }
        }
    }
    ApplyScroll();
}

void ConfigMenu::Update() {
    switch (state) {
        case 1:
            x += kSlideStep;
            if (Config.optInstantMenus)
                x = 0;
            if (x >= 0) {
                x = 0;
                // Makes the first Draw in the open state compose the panel afresh at its final
                // place.
                composed = 0;
                state = CONFIG_MENU_OPEN;
            }
            break;
        case 3:
            x -= kSlideStep;
            if (Config.optInstantMenus)
                x = kHiddenX;
            if (x <= kHiddenX) {
                x = kHiddenX;
                state = CONFIG_MENU_HIDDEN;
            }
            break;
        default:
            break;
    }
}

void ConfigMenu::Draw() {
    if (state == CONFIG_MENU_HIDDEN || !ScreenImage || !panel)
        return;
    const ViewClip clip;
    if (state == CONFIG_MENU_OPEN && composed) {
        if (view)
            view->Blit(ScreenImage, 0, kViewTop, IMG_COPY, 0);
        return;
    }
    const bool open = state == CONFIG_MENU_OPEN;
    // Both alphas follow the slide: at x = -24 the panel has 240 - 120 = 120 and the labels 256 -
    // 128 = 128, and at -48 both are 0.
    const int32_t panelAlpha = open ? kPanelAlpha : kPanelAlpha + x * kPanelAlpha / -kHiddenX;
    const int32_t labelAlpha = open ? 256 : 256 + x * 256 / -kHiddenX;
    panel->Blit(ScreenImage, x, y, IMG_ALPHA, panelAlpha);
    for (int32_t row = 0; row < kLabels; ++row) {
        Image* label = labels[row];
        if (!label)
            continue;
        const int32_t lx = x + kLabelX, ly = y + LabelY(row);
        // The shadow goes first, one pixel down and right, so that the text covers it.
        if (Config.optTextShadow)
            label->BlitMasked(ScreenImage, lx + 1, ly + 1, IMGM_SHADOW, labelAlpha);
        if (open)
            label->BlitMasked(ScreenImage, lx, ly, IMGM_COPY, 0);
        else
            label->BlitMasked(ScreenImage, lx, ly, IMGM_ALPHA, labelAlpha);
    }
    if (open && view) {
        // Copies back what is now on the screen, including what shows through the panel at alpha
        // 240. Changes behind the panel therefore stay unseen until composed is cleared.
        ScreenImage->BlitRect(view, 0, 0, Rect{0, kViewTop, kViewW, kViewTop + kViewH}, IMG_COPY,
                              0);
        composed = 1;
    }
}

void ConfigMenu::Close() {
    Host_Trace("screen", "close ConfigMenu");
    state = 3;
    for (int32_t id = kFirstItem; id <= kLastItem; ++id) {
        ScreenObject* item = UiSlots[id];
        if (!item)
            continue;
        // Buttons go at once, since their look is in the panel. Sliders are told to close, and one
        // in state 1 stays until the panel is hidden. The slots are emptied for both, ready for
        // the next CreateItems.
        if (id >= kFirstSlider)
            item->Close();
        else
            item->Kill();
        UiSlots[id] = nullptr;
    }
}

// ---------------------------------------------------------------------------
// ConfigSlider

void ConfigSlider::Init(const ObjectParams* params) {
    const ObjectParams none;
    const ObjectParams& p = params ? *params : none;
    layer = std::clamp(p.Word(0), 0, OBJ_LAYER_COUNT - 1);
    kind = p.Word(1);
    x = p.Word(2);
    y = p.Word(3);
    width = p.Word(4);
    // At least 1, because it is used as a divisor, and set before SetValue, which clamps to it.
    maximum = std::max(1, p.Word(9));
    SetValue(p.Word(8));
    parent = reinterpret_cast<ScreenObject*>(p.w[27]);
    parentX = parent ? parent->GetX() : 0;
    parentY = parent ? parent->GetY() : 0;
    // Place relative to the parent: an x of 152 with the parent at -48 gives 200, and GetX follows
    // the parent from there. The 12 makes GetY the top of the knob's row instead of its middle.
    general[0] = x - parentX;
    general[1] = y - parentY - 12;
    ani = SystemAnis[kSliderAni];
    anim = tick = 0;
    highlight = glow = pulse = 0;
    pulseStep = 4;
    state = 0;
}

int32_t ConfigSlider::TrackLeft() {
    return parent ? parent->GetX() + (x - parentX) : x;
}

int32_t ConfigSlider::KnobLine() {
    return parent ? parent->GetY() + (y - parentY) : y;
}

int32_t ConfigSlider::GetX() {
    return (parent ? parent->GetX() : 0) + general[0];
}

int32_t ConfigSlider::GetY() {
    return (parent ? parent->GetY() : 0) + general[1];
}

void ConfigSlider::SetValue(int32_t v) {
    value = std::clamp(v, 0, maximum);
}

void ConfigSlider::SetValueFromX(int32_t px) {
    const int32_t w = std::max(1, width);
    // Adds half a step so that the nearest value wins: with width 256 and maximum 128, pixels 99
    // and 100 from the left both give 50. The result is clamped in 64 bits before narrowing, and
    // SetValue then brings it into range.
    const int64_t offset = int64_t(px) - TrackLeft() + (w / maximum) / 2;
    SetValue(static_cast<int32_t>(std::clamp<int64_t>(offset * maximum / w, -1, maximum + 1)));
}

bool ConfigSlider::HitTestPixel(int32_t px, int32_t py) {
    if (!Host_InputHasFocus())
        return false;
    // Sliders of the panel can be hit only in its visible rows, so one scrolled out of view does
    // not react; other sliders use the whole screen height.
    const bool configItem = kind >= kFirstItem && kind <= kLastItem;
    const int32_t top = configItem ? kViewTop : 0;
    const int32_t bottom = configItem ? kViewTop + kViewH : 480;
    if (px < 0 || px >= 640 || py < top || py >= bottom)
        return false;
    const int32_t l = TrackLeft(), t = KnobLine();
    // The area reaches 6 pixels past both ends of the track, which keeps the end values easy to
    // grab.
    return px >= l - 6 && px < l + width + 6 && py >= t - 12 && py < t + 12;
}

void ConfigSlider::PointerEnter() {
    highlight = 1;
    pulse = 0;
    pulseStep = 4;
}

// Clearing the pulse keeps glow - pulse in Draw from going below zero while the glow fades.
void ConfigSlider::PointerLeave() {
    highlight = 0;
    pulse = 0;
}

void ConfigSlider::Update() {
    if (state == 1) {
        // Closing: the slider rides out with the panel and goes once that is hidden, or at once
        // without a parent.
        if (!parent || parent->state == CONFIG_MENU_HIDDEN)
            Kill();
        return;
    }
    if (!highlight) {
        glow = std::max(0, glow - 32);
        return;
    }
    // The glow rises to 192 in 6 updates, and only then does the pulse run between 0 and 128, so
    // the added light swings between 192 and 64.
    if (glow < 192) {
        glow = std::min(192, glow + 32);
        return;
    }
    pulse += pulseStep;
    if (pulse >= 128 || pulse <= 0) {
        pulse = std::clamp(pulse, 0, 128);
        pulseStep = -pulseStep;
    }
}

void ConfigSlider::Draw() {
    if (!ani || !ScreenImage)
        return;
    const ViewClip clip;
    // Half the maximum puts the knob in the middle: width 256, value 64 of 128 gives 128 pixels
    // from the left.
    const int32_t k = TrackLeft() + width * value / maximum;
    const int32_t t = KnobLine();
    const int32_t panelState = parent ? parent->state : CONFIG_MENU_OPEN;
    if (panelState == CONFIG_MENU_OPEN) {
        ani->Draw(ScreenImage, k, t, 0, 0, IMG_COPY, 256);
        ani->Draw(ScreenImage, k, t, 0, 0, IMG_ADD, glow - pulse);
        if (AdvGame && AdvGame->sliderDrag == 2) {
            // While dragged, two side marks swing between 24 and 28 pixels from the knob in time
            // with the pulse.
            ani->Draw(ScreenImage, k - pulse / 32 - 24, t, 0, 1, IMG_ADD, glow - pulse / 2);
            ani->Draw(ScreenImage, k + pulse / 32 + 24, t, 0, 2, IMG_ADD, glow - pulse / 2);
        }
        return;
    }
    if (panelState == CONFIG_MENU_HIDDEN)
        return;
    const int32_t panelX = parent ? parent->x : 0;
    // The same fade as the panel's labels, so knob and labels appear and vanish together.
    ani->Draw(ScreenImage, k, t, 0, 0, IMG_ALPHA, 256 + panelX * 256 / -kHiddenX);
}
