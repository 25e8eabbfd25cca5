/*
 * Draws and slides the rows of the save slot list and keeps ready-made pictures of what they show.
 * Init makes a row's two pictures, enters the row in UiSlots and calls Refresh to fill them; Draw
 * blits them without looking at the slot, so a new list top shows after another Refresh.
 * BeginOpen, Update and Close drive state: closed, 1 waiting, 2 sliding in, open, 4 sliding out.
 * slideDistance is both the row's x and the measure of its fade. Rows find each other through
 * UiSlots, which lets Refresh copy a neighbour's texts.
 */
#include "screens/slotlist.h"

#include <algorithm>
#include <cstdio>

#include "adv/advgame.h"
#include "adv/ani.h"
#include "adv/config.h"
#include "adv/infotables.h"
#include "adv/message.h"
#include "adv/saveload.h"
#include "adv/text.h"
#include "platform/gfx/ddraw.h"

namespace {

const ScreenClassRegistrar kRegisterSlotButton(SCREEN_SAVE_SLOT_BUTTON, []() -> ScreenObject* {
    return new SaveSlotButton;
});

constexpr int32_t kFirstSlotId = 11;
constexpr int32_t kRows = 10;
// "SaveMenuNo.ani" among the system animations, and the system sound of a
// row starting its slide.
constexpr int32_t kNumberAni = 0;
constexpr int32_t kMenuSound = 4;

uint16_t Colour(uint8_t r, uint8_t g, uint8_t b) {
    return DD_PackColor(r, g, b);
}

// An id outside 0 to 19 takes colour 0, so an odd value in a save header or chapter record cannot
// index past the table.
uint16_t NameColour(int32_t id) {
    return Config.nameColour[id >= 0 && id < 20 ? id : 0];
}

// A text drawn once into a picture and dropped.
void RenderText(Image* into, int32_t x, int32_t y, int32_t kind, uint16_t colour,
                const char* text) {
    // The width handed over is what remains of the row to the right of x.
    TextObject* label = Adv_AddText(x, y, colour, kind, SaveSlotButton::kRowWidth - x, 0, text);
    if (!label)
        return;
    label->RenderTo(into);
    label->Kill();
}

// The cast gives null both for an empty UiSlots entry and for one held by an object of another
// class, so callers test a single result.
SaveSlotButton* Row(int32_t index) {
    if (index < 0 || index >= kRows)
        return nullptr;
    return dynamic_cast<SaveSlotButton*>(UiSlots[kFirstSlotId + index]);
}

bool InstantMenus() {
    return Config.optInstantMenus != 0;
}

}  // namespace

int32_t Slot_NumberCells(int32_t n, SlotNumberCell (&out)[3]) {
    int32_t count = 0;
    int32_t digitsAnim = 0, line = 20;
    if (n >= 100) {
        out[count++] = {2, 0, 12, 13};
        // 100 becomes AUTO 1 and 109 becomes AUTO 10. The latter fills three cells: the AUTO cell,
        // then 1 at x 8 and 0 at x 16, both at y 27 in animation 1.
        n -= 99;
        digitsAnim = 1;
        line = 27;
    }
    // Keeps the number to two digits, so the cells stay within out and the ticks within 0 to 9.
    n = std::clamp(n, 0, 99);
    if (n < 10) {
        out[count++] = {digitsAnim, n, 12, line};
    } else {
        out[count++] = {digitsAnim, n / 10, 8, line};
        out[count++] = {digitsAnim, n % 10, 16, line};
    }
    return count;
}

void SaveSlotButton::Init(const ObjectParams* params) {
    layer = LAYER_DEFAULT;
    // Without params this is row 0; other values are pulled into 0 to 9, since index also picks
    // the UiSlots entry.
    index = std::clamp(params ? params->Word(1) : 0, 0, kRows - 1);
    state = SLOT_ROW_CLOSED;
    delay = slideStep = 0;
    slideDistance = kSlideDistance;
    textImage = new Image(kRowWidth, kRowHeight, 0);
    textImage->ClearMask();
    numberImage = new Image(kNumberWidth, kRowHeight, 0);
    UiSlots[kFirstSlotId + index] = this;
    // Comes last because it draws into the pictures made above.
    Refresh(0);
}

void SaveSlotButton::Release() {
    // The entry is cleared only while it still points here; another object may have taken it
    // since.
    if (UiSlots[kFirstSlotId + index] == this)
        UiSlots[kFirstSlotId + index] = nullptr;
    delete textImage;
    textImage = nullptr;
    delete numberImage;
    numberImage = nullptr;
}

// Row 0 starts sliding at once and row i on its i-th Update, which gives the one-frame stagger.
// With instant menus the row is open straight away, without a slide but with the sound.
void SaveSlotButton::BeginOpen() {
    if (InstantMenus()) {
        state = SLOT_ROW_OPEN;
        slideDistance = 0;
        redraw = 0;
        Adv_PlaySystemSe(kMenuSound);
        return;
    }
    delay = index;
    if (index == 0) {
        StartSlide();
        // StartSlide leaves state at 1. Without this line the next Update would find delay 0 and
        // start the slide, and its sound, a second time.
        state = 2;
    } else {
        state = 1;
        slideDistance = kSlideDistance;
    }
}

void SaveSlotButton::StartSlide() {
    delay = 0;
    // 12 + 11 + ... + 1 = 78, so kSlideSteps and kSlideDistance must change together for the row
    // to arrive exactly.
    slideStep = kSlideSteps;
    slideDistance = kSlideDistance;
    state = 1;
    Adv_PlaySystemSe(kMenuSound);
}

void SaveSlotButton::Update() {
    switch (state) {
        // Row 3 has delay 3: two Updates count it down to 1, and the third reaches 0 and starts
        // the slide.
        case 1:
            // Waiting for the rows above to have started.
            if (delay > 0 && --delay > 0)
                break;
            StartSlide();
            state = 2;
            break;
        case 2:
            // The distance runs 78, 66, 55, 45 and so on down to 0 on the twelfth step.
            slideDistance -= slideStep;
            if (--slideStep <= 0) {
                slideDistance = 0;
                state = SLOT_ROW_OPEN;
            }
            break;
        case 4:
            // Out the way it came, speeding up.
            ++slideStep;
            slideDistance += slideStep;
            // From a fully open row this is reached after twelve steps of 1 to 12. A row closed
            // while still waiting stands at 78 already, goes to 79 on its first step and is set
            // back to 78 here.
            if (slideDistance >= kSlideDistance) {
                slideDistance = kSlideDistance;
                state = SLOT_ROW_CLOSED;
            }
            break;
        default:
            break;
    }
}

// A closed row is left alone, or it would be drawn as a list row again while sliding out.
void SaveSlotButton::Close() {
    if (state == SLOT_ROW_CLOSED)
        return;
    if (InstantMenus()) {
        state = SLOT_ROW_CLOSED;
        slideDistance = kSlideDistance;
        return;
    }
    // Out from where the row stands, speeding up.
    slideStep = 0;
    state = 4;
}

// A closed row follows the save bar; with no bar it reports 640, just past the right edge, which
// Draw and HitTestPixel take as out of sight.
int32_t SaveSlotButton::GetX() {
    if (state == SLOT_ROW_CLOSED)
        return SaveBarObject ? SaveBarObject->x : 640;
    return slideDistance;
}

// A row that waits or slides is never hit, so the mouse finds it either fully open or as a bar
// cell.
bool SaveSlotButton::HitTestPixel(int32_t px, int32_t py) {
    if (!Adv_IsMouseInWindow())
        return false;
    const int32_t top = GetY();
    if (py < top || py >= top + kRowHeight)
        return false;
    if (state == SLOT_ROW_OPEN)
        return px >= 0 && px < kRowWidth;
    if (state == SLOT_ROW_CLOSED) {
        // A cell of the save bar, while the bar is in sight.
        const int32_t barX = GetX();
        return barX < 640 && px >= barX && px < barX + kNumberWidth;
    }
    return false;
}

void SaveSlotButton::Draw() {
    Image* s = ScreenImage;
    if (!s)
        return;
    const int32_t top = GetY();
    if (state == SLOT_ROW_CLOSED) {
        const int32_t barX = GetX();
        if (barX >= 640 || !numberImage)
            return;
        // The number brightens as the bar comes in: 26 at x 639, 256 at x 616.
        numberImage->Blit(s, barX, top, IMG_ADD, 256 - (barX - 616) * 10);
        return;
    }
    const int32_t left = slideDistance;
    // 0 at the full distance of 78, 39 after the first step (12 x 256 / 78), 256 in place. The
    // other parts of the row scale with it; the dark ground reaches three quarters, 192.
    const int32_t alpha = (kSlideDistance - slideDistance) * 256 / kSlideDistance;
    s->FillRect(left, top + 1, left + kRowWidth, top + kRowHeight - 1, Colour(0, 16, 48), IMG_ALPHA,
                alpha * 3 / 4);
    s->HLine(left, left + kRowWidth, top + kRowHeight - 1, Colour(64, 128, 224), IMG_ALPHA, alpha);
    if (AdvGame && AdvGame->hovered == this)
        s->FillRect(left, top + 1, left + kRowWidth, top + kRowHeight - 1, Colour(32, 64, 128),
                    IMG_ADD, alpha / 2);
    if (textImage)
        textImage->BlitMasked(s, left, top, IMGM_ALPHA, alpha);
    if (numberImage)
        numberImage->Blit(s, left, top, IMG_ADD, alpha);
}

// Call with delta 0 to draw the texts anew, or with the number of slots the list moved after
// slotListTop has changed. If the top goes from 5 to 6, row 3 needs slot 9, which row 4 still
// holds. The neighbour must not have been refreshed yet, so for a positive delta go from row 0
// upwards and for a negative one from row 9 down. A row whose neighbour would lie outside the list
// renders its own texts.
void SaveSlotButton::Refresh(int32_t delta) {
    const int32_t slot = Config.slotListTop + index;
    SaveSlotButton* neighbour = delta != 0 ? Row(index + delta) : nullptr;
    if (neighbour && neighbour->textImage && textImage) {
        // The neighbour already shows this slot's texts.
        neighbour->textImage->Blit(textImage, 0, 0, IMG_COPY, 0);
        textImage->CopyMask(neighbour->textImage);
        shownSlot = neighbour->shownSlot;
    } else {
        RenderTexts(slot);
    }
    RenderNumber(slot);
    redraw = 0;
}

void SaveSlotButton::RenderTexts(int32_t slot) {
    shownSlot = slot;
    ++renders;
    if (!textImage)
        return;
    textImage->Clear();
    // A slot outside the listed ones is treated like an empty one, whose chapter is negative.
    const SaveSlotHeader* h = slot >= 0 && slot < SAVE_LISTED_SLOTS ? &SlotHeaders[slot] : nullptr;
    if (!h || h->chapter < 0) {
        RenderText(textImage, 256, 12, TEXT_SMALL, Colour(0, 96, 240), "<<　ＮＯ　ＤＡＴＡ　>>");
        return;
    }
    // A chapter past the table loses only its label; caption and time are still drawn.
    if (h->chapter < CHAPTERINFO_COUNT) {
        const ChapterInfoRec& chapter = ChapterInfo[h->chapter];
        char label[sizeof chapter.name + 1] = {};
        // The precision stops the read at the field's size, so a name that fills its field without
        // a terminating zero is still copied correctly.
        std::snprintf(label, sizeof label, "%.*s", int(sizeof chapter.name), chapter.name);
        RenderText(textImage, 40, 8, TEXT_SLOT, NameColour(chapter.colour), label);
    }
    char caption[SAVE_CAPTION_SIZE + 1] = {};
    std::snprintf(caption, sizeof caption, "%.*s", SAVE_CAPTION_SIZE, h->caption);
    RenderText(textImage, 84, 8, TEXT_SLOT, NameColour(h->captionColour), caption);
    char when[20];
    Adv_FormatSaveTime(when, int32_t(h->year), int32_t(h->month), int32_t(h->day), int32_t(h->hour),
                       int32_t(h->minute), int32_t(h->second));
    RenderText(textImage, 488, 12, TEXT_SMALL, Colour(0, 240, 240), when);
}

void SaveSlotButton::RenderNumber(int32_t slot) {
    if (!numberImage)
        return;
    numberImage->Clear();
    AniFile* digits = SystemAnis[kNumberAni];
    if (!digits)
        return;
    SlotNumberCell cells[3];
    // Slots count from 0 and numbers from 1: slot 98 shows 99, and slot 99 becomes 100, which is
    // drawn as AUTO 1.
    const int32_t count = Slot_NumberCells(slot + 1, cells);
    for (int32_t i = 0; i < count; ++i)
        digits->Draw(numberImage, cells[i].x, cells[i].y, cells[i].anim, cells[i].tick, IMG_COPY,
                     0);
}
