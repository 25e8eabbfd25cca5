// The backlog window and its entries.
#include <algorithm>
#include <cstring>

#include "adv/ani.h"
#include "adv/backlog.h"
#include "adv/image.h"
#include "adv/imagecache.h"
#include "adv/infotables.h"
#include "adv/message.h"
#include "adv/sound.h"
#include "adv/text.h"
#include "battle/world.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host_input.h"
#include "platform/input/input.h"
#include "platform/io/archives.h"

// Shows the saved message lines as a scrolling list over a tinted copy of the scene. OpenBacklog
// adds a window, whose Init takes the picture, then adds an entry for each line and the scroll
// bar. Entries draw strips of the window's picture without owning it, so the window has to outlast
// them. The scroll position is held by the window, and a change of it must reach both the bar
// (SetBar) and the entries (ScrollBy). Object pointers are watched by the manager and may turn
// null between frames, hence the null tests before use.
BacklogWindow* CurrentBacklog = nullptr;

namespace {

constexpr int32_t kScreenW = 640;
constexpr int32_t kScreenH = 480;
constexpr int32_t kPictureW = 616;
constexpr int32_t kBacklogAni = 13;  // "BackLog.ani" among the system animations
// Its animations: 0 the top edge, 1 the bottom edge, 2 the sides (each at
// tick 0), 3 the voice mark (all its ticks in turn).
constexpr int32_t kVoiceMarkAnim = 3;
constexpr int32_t kBlue = 9;      // user-interface colours (0, 0, 240)
constexpr int32_t kDarkBlue = 8;  // and (0, 0, 64)
constexpr int32_t kEntryFade = 32;
constexpr int32_t kHighlightTop = 96;
// Must not be shorter than an entry's fade of 256 / 32 = 8 frames, because the fading entries
// still draw from the picture that the window deletes in Release.
constexpr int32_t kCloseFrames = 16;

AniFile* BacklogAni() {
    return SystemAnis[kBacklogAni];
}

// Registers the address of the pointer, not its value, so the slot must stay where it is until
// Unwatch is called for it.
template <class T>
void Watch(T** slot) {
    if (ObjManager)
        ObjManager->WatchPointer(slot);
}

void Unwatch(void* slot) {
    if (ObjManager)
        ObjManager->Unwatch(slot);
}

// The battle is what the scene shows: a map is loaded and no background
// covers it.
bool BattleOnScreen() {
    return ObjManager && ObjManager->compose.battleMapLoaded &&
           ObjManager->compose.battleMapLoaded() && ObjManager->LayerEmpty(LAYER_BACKGROUND);
}

// The left 616 x 480 pixels of the screen into picture, each channel halved
// and half of the row's tint added: blue on even rows, dark blue on odd.
void TintScene(Image* picture) {
    if (!ScreenImage || !picture || !ScreenImage->Lock())
        return;
    // If the second lock fails the first is undone, and the picture stays untinted.
    if (!picture->Lock()) {
        ScreenImage->Unlock();
        return;
    }
    // Shifting a whole pixel right moves the low bit of one channel into the top of the next; this
    // mask removes it. With 5-6-5 pixels the parts are 0x7800, 0x03E0 and 0x000F, together 0x7BEF.
    const uint16_t half = static_cast<uint16_t>(((PixelFormat.maskR >> 1) & PixelFormat.maskR) |
                                                ((PixelFormat.maskG >> 1) & PixelFormat.maskG) |
                                                ((PixelFormat.maskB >> 1) & PixelFormat.maskB));
    const int32_t w = std::min({kPictureW, ScreenImage->Width(), picture->Width()});
    const int32_t h = std::min(ScreenImage->Height(), picture->Height());
    for (int32_t y = 0; y < h; ++y) {
        const uint16_t tint = (UiColours[(y & 1) ? kDarkBlue : kBlue] >> 1) & half;
        // pitch is added to a 16-bit pointer, so it counts pixels and not bytes.
        const uint16_t* src = ScreenImage->pixels + static_cast<size_t>(y) * ScreenImage->pitch;
        uint16_t* dst = picture->pixels + static_cast<size_t>(y) * picture->pitch;
        // The sum cannot carry into the next channel: two halved 5-bit values are at most 15 + 15
        // = 30.
        for (int32_t x = 0; x < w; ++x)
            dst[x] = static_cast<uint16_t>(((src[x] >> 1) & half) + tint);
    }
    picture->Unlock();
    ScreenImage->Unlock();
}

}  // namespace

// ---------------------------------------------------------------------------
// BacklogWindow

void BacklogWindow::Init(const ObjectParams*) {
    CurrentBacklog = this;
    Watch(&CurrentBacklog);
    selected = nullptr;
    selectedIndex = 0;
    entryCount = 0;
    image = new Image(kPictureW, kScreenH, 0);
    // The scene is drawn and copied before any entry or the bar is added, so that neither shows up
    // in the picture.
    if (ObjManager)
        ObjManager->DrawScene(1);
    TintScene(image);

    // Newest first, each above the one before.
    int32_t bottom = kScreenH;
    for (int32_t i = Adv_BacklogCount() - 1; i >= 0; --i) {
        ObjectParams p;
        p.w[1] = entryCount;
        p.w[2] = 0;
        p.w[3] = bottom;
        p.w[24] = reinterpret_cast<intptr_t>(&Save.backlog[i]);
        p.w[27] = reinterpret_cast<intptr_t>(this);
        auto* entry = static_cast<BacklogEntry*>(Adv_AddObject(new BacklogEntry, &p));
        // The list ends at the first entry that cannot be made; the older lines are then not
        // shown, and contentTop is the top of the last one made.
        if (!entry)
            break;
        entries[entryCount] = entry;
        Watch(&entries[entryCount]);
        ++entryCount;
        // An entry's top is the bottom edge of the next older one: heights of 46 and 80 give tops
        // of 434 and 354, and a long backlog runs to negative values.
        bottom = entry->GetY();
    }
    contentTop = bottom;

    // The scroll position starts at the newest line; the bar divides by its
    // range, which is therefore at least 1.
    range = std::max(1, kScreenH - contentTop);
    page = std::min(kScreenH, range);
    // The first value is always past the end, so the clamp gives the last position. A contentTop
    // of -520 gives range 1000, page 480 and position 520. A contentTop of 354 gives range and
    // page 126 and position 0. As page never exceeds range, the upper bound is never negative.
    position = std::clamp(2 * kScreenH - contentTop, 0, range - page);
    barObject = nullptr;
    ObjectParams b;
    b.w[2] = kPictureW;
    b.w[3] = 24;
    b.w[4] = kScreenW;
    b.w[5] = 424;
    b.w[8] = 2 * kScreenH - contentTop;  // the bar clamps them as above
    b.w[9] = kScreenH;
    b.w[10] = range;
    b.w[11] = 0;
    if (ScreenObject* obj = Adv_AddObject(Screen_New(SCREEN_SCROLL_BAR), &b)) {
        UiSlots[0] = barObject = obj;
        Watch(&barObject);
    }

    // With no pointer on show the newest line is selected at once; otherwise Update selects what
    // lies under the pointer. It has to follow the set-up of range, page and the bar, which
    // SelectEntry uses.
    if (AdvGame && !AdvGame->cursorVisible)
        SelectEntry(0);
    Watch(&selected);
    if (BattleOnScreen())
        Bat_SetPause(1);
}

void BacklogWindow::Release() {
    // All the slots are covered, not just entryCount of them, because Close has already set the
    // count to 0 while the slots were still watched. They lie inside this object and must be
    // unregistered before it goes.
    for (BacklogEntry*& entry : entries)
        Unwatch(&entry);
    Unwatch(&barObject);
    Unwatch(&selected);
    entryCount = 0;
    delete image;
    image = nullptr;
    if (CurrentBacklog == this)
        CurrentBacklog = nullptr;
    Unwatch(&CurrentBacklog);
}

void BacklogWindow::Kill() {
    // After a Close the count is 0 and barObject is null, so the kill at the end of the closing
    // frames leaves the fading entries and the bar alone.
    for (int32_t i = 0; i < entryCount; ++i)
        if (entries[i])
            entries[i]->Kill();
    if (barObject) {
        if (UiSlots[0] == barObject)
            UiSlots[0] = nullptr;
        barObject->Kill();
        barObject = nullptr;
    }
    ScreenObject::Kill();
}

ScrollBarBase* BacklogWindow::Bar() const {
    return dynamic_cast<ScrollBarBase*>(barObject);
}

void BacklogWindow::SetBar() {
    if (ScrollBarBase* bar = Bar())
        bar->SetPosition(position);
}

// selectedIndex is kept, so that the next cursor key takes up the same line again.
void BacklogWindow::Drop() {
    if (selected)
        selected->PointerLeave();
    selected = nullptr;
}

// Moves the entries only. The caller must change position by -dy, or the bar and the lines no
// longer agree.
void BacklogWindow::ScrollBy(int32_t dy) {
    for (int32_t i = 0; i < entryCount; ++i)
        if (BacklogEntry* e = entries[i])
            e->SetPos(e->GetX(), e->GetY() + dy);
}

bool BacklogWindow::ScrollTo(int32_t target) {
    const int32_t old = position;
    position = std::clamp(target, 0, range - page);
    if (position == old)
        return false;
    SetBar();
    // A larger position shows newer lines, so the entries go up: from 100 to 130 they move by -30.
    ScrollBy(old - position);
    return true;
}

void BacklogWindow::SelectEntry(int32_t index) {
    if (index < 0 || index >= entryCount || !entries[index])
        return;
    Drop();
    BacklogEntry* e = entries[index];
    selected = e;
    selectedIndex = index;
    e->PointerEnter();
    // The entry's middle to the middle of the screen.
    const int32_t old = position;
    // Worked out from the bottom edge at opening, so the current scrolling does not matter. With
    // contentTop -520, initialY 100 and height 80 the position is 100 - 40 + 520 - 240 = 340.
    // Coming from 520, the entries move down by 180 and the middle goes from 60 to 240. Near
    // either end the clamp leaves the line off centre.
    position = std::clamp(e->initialY - e->height / 2 - contentTop - kScreenH / 2, 0, range - page);
    SetBar();
    ScrollBy(old - position);
    Adv_PlaySystemSe(0);
}

void BacklogWindow::Update() {
    switch (state) {
        case 0:
            // An empty backlog has no entry to wait for and opens at once.
            if (entryCount == 0 || !entries[0] || entries[0]->state >= 1)
                state = 1;
            break;
        case 1: {
            // While something else is hovered the lines lose their selection, and neither keys nor
            // clicks act on them.
            if (AdvGame && AdvGame->hovered) {
                Drop();
                break;
            }
            const uint16_t repeat = GameInput.repeat;
            const int32_t oldest = entryCount - 1;
            int32_t index = selectedIndex;
            bool moved = true;
            // Index 0 is at the bottom, so up raises the index. Without a selection the first key
            // only selects the remembered line. Up and down wrap round: with five lines, up from 4
            // gives 0.
            if (repeat & BTN_UP) {
                if (selected)
                    index = index >= oldest ? 0 : index + 1;
            } else if (repeat & BTN_DOWN) {
                if (selected)
                    index = index <= 0 ? oldest : index - 1;
            } else if (repeat & BTN_LEFT) {
                // Left and right take the same steps but stop at the ends. The key still counts as
                // a move there, so the line is centred again and the sound plays.
                if (selected && index < oldest)
                    ++index;
            } else if (repeat & BTN_RIGHT) {
                if (selected && index > 0)
                    --index;
            } else {
                moved = false;
            }
            if (moved) {
                SelectEntry(index);
                break;
            }
            // The pointer test comes further down, so a click acts on the line selected in an
            // earlier frame.
            if (selected &&
                ((AdvMouse.buttons & ADVMOUSE_LEFT_PRESSED) || (GameInput.pressed & BTN_A))) {
                if (selected->voice) {
                    selected->ReplayVoice();
                    Adv_PlaySystemSe(1);
                } else {
                    Adv_PlaySystemSe(3);
                }
            }
            // With the pointer hidden its last place must not take the selection away from the
            // keys.
            if (!AdvGame || !AdvGame->cursorVisible)
                break;
            BacklogEntry* under = nullptr;
            for (int32_t i = 0; i < entryCount && !under; ++i)
                if (entries[i] && entries[i]->HitTestPixel(AdvMouse.x, AdvMouse.y))
                    under = entries[i];
            if (!under) {
                Drop();
            } else if (under != selected) {
                Drop();
                selected = under;
                selected->PointerEnter();
                // kind holds the entry's index, so the keys go on from here. SelectEntry is not
                // used because it would scroll the line away from under the pointer.
                selectedIndex = under->kind;
                Adv_PlaySystemSe(0);
            }
            break;
        }
        case 2:
            if (++counter >= kCloseFrames)
                Kill();
            break;
        default:
            break;
    }
}

void BacklogWindow::Close() {
    Adv_StopVoice();
    for (int32_t i = 0; i < entryCount; ++i) {
        if (entries[i])
            entries[i]->Close();
        // The entries fade out and kill themselves from here on; the window lets go of them so
        // that its own Kill does not cut the fade short.
        entries[i] = nullptr;
    }
    entryCount = 0;
    selected = nullptr;
    if (barObject) {
        barObject->Close();
        // The slot is freed at once, not when the bar is gone, so that input handlers no longer
        // find a closing bar.
        if (UiSlots[0] == barObject)
            UiSlots[0] = nullptr;
        barObject = nullptr;
    }
    state = 2;
    counter = 0;
    if (BattleOnScreen())
        Bat_SetPause(0);
}

// ---------------------------------------------------------------------------
// BacklogEntry

void BacklogEntry::Init(const ObjectParams* params) {
    const ObjectParams none;
    const ObjectParams& p = params ? *params : none;
    layer = LAYER_WINDOW;
    kind = p.Word(1);
    x = p.Word(2);
    // y holds the bottom edge until the height is known; further down it becomes the top.
    y = initialY = p.Word(3);
    // A copy is needed because a new line may shift the records in Save.backlog.
    if (const auto* r = reinterpret_cast<const BacklogRecord*>(p.w[24]))
        std::memcpy(&record, r, sizeof record);
    record.text[BACKLOG_TEXT_SIZE - 1] = '\0';
    parent = reinterpret_cast<ScreenObject*>(p.w[27]);
    image = parent ? parent->image : nullptr;
    face = nullptr;
    anim = kVoiceMarkAnim;
    tick = 0;
    highlight = 0;
    selectedFlag = 0;

    ObjectParams t;
    t.w[2] = x + 56;
    t.w[3] = y;
    t.w[8] = Adv_BacklogColour(record.speaker);
    t.w[9] = TEXT_BACKLOG;
    t.w[10] = 550;
    t.w[11] = 0;
    t.SetName(record.text);
    // This decides the layout even if the picture cannot be loaded: the column stays free and the
    // entry is at least 80 high. Both layouts end at the same place, 56 + 550 = 128 + 478 = 606.
    const bool hasFace = record.face >= 0 && record.face < STANDINFO_COUNT;
    if (hasFace) {
        // One byte longer than the table's field, which may be filled to its end without a zero.
        char name[sizeof StandInfo[0].face + 1] = {};
        std::memcpy(name, StandInfo[record.face].face, sizeof StandInfo[0].face);
        if (name[0] != '\0' && ImgCache && FaceArchive)
            face = ImgCache->Get(FaceArchive, name, 0);
        t.w[2] = x + 128;
        t.w[10] = 478;
    }
    text = Adv_AddObject(new TextObject, &t);
    Watch(&text);
    auto* textObj = static_cast<TextObject*>(text);
    textHeight = textObj ? textObj->GetTextHeight() : 0;
    width = kPictureW;
    height = textHeight + 22;
    if (hasFace)
        height = std::max(height, 80);
    y -= height;
    // The text was made before the height was known and is centred only now: 24 in an entry of 80
    // starts 28 below its top.
    if (text)
        text->SetPos(text->GetX(), y + (height - textHeight) / 2);
    voice = textObj && textObj->VoiceName()[0] != '\0';

    // The music title would stand over the lines.
    if (CurrentBgmTitle) {
        CurrentBgmTitle->Close();
        CurrentBgmTitle = nullptr;
    }
}

void BacklogEntry::Release() {
    Unwatch(&text);
    if (face && ImgCache)
        ImgCache->Release(face);
    face = nullptr;
    // The picture belongs to the window, so it is only forgotten here, not deleted.
    image = nullptr;
}

void BacklogEntry::Update() {
    if (state == 0) {
        counter += kEntryFade;
        if (counter >= 256) {
            counter = 256;
            state = 1;
        }
    } else if (state == 2) {
        // Counts down from wherever the fade-in had got to: an entry closed at 96 is gone after
        // three frames.
        counter -= kEntryFade;
        if (counter <= 0) {
            counter = 0;
            Kill();
        }
    }
    // 96 is a multiple of the step of 16, so the highlight stops exactly at 96 and at 0, six
    // frames apart.
    if (selectedFlag && highlight < kHighlightTop)
        highlight += 16;
    else if (!selectedFlag && highlight > 0)
        highlight -= 16;
    AniFile* a = BacklogAni();
    const int32_t length =
        a && anim >= 0 && anim < a->animCount ? a->lengths[static_cast<size_t>(anim)] : 0;
    // Without the animation the length is 0 and the tick stays at 0.
    if (++tick >= length)
        tick = 0;
}

void BacklogEntry::Draw() {
    // Every line held has an entry, and most of a long backlog lies off the screen.
    if (!ScreenImage || y >= kScreenH || y + height < 0)
        return;
    const bool steady = state == 1;
    const int32_t mode = steady ? IMG_COPY : IMG_ALPHA;
    const int32_t param = steady ? 0 : counter;
    if (image) {
        // The source is the same rectangle as the target, so the tinted scene seems to stand still
        // while the lines scroll over it.
        const Rect strip = {x, y, x + kPictureW, y + height};
        image->BlitRect(ScreenImage, x, y, strip, steady ? IMG_LIGHTEN : IMG_ALPHA,
                        steady ? highlight : counter);
    }
    AniFile* a = BacklogAni();
    if (a) {
        // For a height of 46 the side pieces are at y + 12 and y + 24. The edges are drawn
        // afterwards and cover any overlap.
        for (int32_t sy = y + 12; sy < y + height - 12; sy += 12) {
            a->Draw(ScreenImage, x, sy, 2, 0, mode, param);
            a->Draw(ScreenImage, x + 613, sy, 2, 0, mode, param);
        }
        a->Draw(ScreenImage, x, y, 0, 0, mode, param);
        a->Draw(ScreenImage, x, y + height - 12, 1, 0, mode, param);
    }
    if (face) {
        const int32_t top = y + (height - face->Height()) / 2;
        face->Blit(ScreenImage, x + 56, top, mode, param);
        // The frame is 66 x 66, one pixel round a face of 64 x 64, and ends before the text column
        // at 128.
        ScreenImage->FrameRect(x + 55, top - 1, x + 121, top + 65, UiColours[kDarkBlue],
                               steady ? 0 : 8, steady ? 256 : counter);
    }
    if (voice && a)
        a->Draw(ScreenImage, 12, y + height / 2, anim, tick, mode, param);
}

// The text closes by itself and is forgotten, so the entry's later Kill does not reach it.
void BacklogEntry::Close() {
    if (text)
        text->Close();
    text = nullptr;
    state = 2;
}

void BacklogEntry::Kill() {
    if (text)
        text->Kill();
    text = nullptr;
    ScreenObject::Kill();
}

bool BacklogEntry::HitTestPixel(int32_t px, int32_t py) {
    // Scrolled entries can lie partly off the screen, hence both tests. The lower edge is
    // excluded, so two neighbours are never hit at once.
    return Host_InputHasFocus() && px >= 0 && px < kScreenW && py >= 0 && py < kScreenH &&
           px >= x && px < x + width && py >= y && py < y + height;
}

void BacklogEntry::SetPos(int32_t nx, int32_t ny) {
    x = nx;
    y = ny;
    // Only the text's height follows; its x stays as Init set it, which suits ScrollBy, where x
    // does not change.
    if (text)
        text->SetPos(text->GetX(), y + (height - textHeight) / 2);
}

void BacklogEntry::ReplayVoice() {
    Adv_StopVoice();
    // The cast holds because Init puts nothing but a TextObject into text; after Close it is null
    // and nothing plays.
    if (text)
        static_cast<TextObject*>(text)->PlayVoice();
}

// ---------------------------------------------------------------------------
// Opening

void AdventureGame::OpenBacklog() {
    // Both are hidden before the window is added, because its Init copies the scene straight away.
    Adv_HideMessageGroup();
    Adv_HideNotice();
    Adv_AddObject(new BacklogWindow, nullptr);
}
