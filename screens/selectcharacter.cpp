/*
 * Runs the choice of the player's character before a battle. The screen waits for the current
 * transition, creates one row object per selectable character, and then reads pad and mouse in
 * Choose. Rows and button animate and draw themselves; the screen holds pointers to them and tells
 * them when the pointer enters or leaves and when to close. Close hands every row's role to the
 * battle code and starts the return to the battle background, after which the screen kills itself.
 */
#include "screens/selectcharacter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "adv/advgame.h"
#include "adv/ani.h"
#include "adv/config.h"
#include "adv/image.h"
#include "adv/infotables.h"
#include "adv/message.h"
#include "adv/savestate.h"
#include "adv/text.h"
#include "battle/phases.h"
#include "battle/world.h"
#include "engine/database.h"
#include "platform/host/host.h"
#include "platform/host/host_input.h"
#include "platform/input/input.h"
#include "platform/io/archives.h"
#include "platform/io/debug.h"
#include "platform/io/sjis.h"
#include "platform/sound/soundbuffer.h"

// The battle aggregate of each character, used both to look up its name in the database and to
// report the result.
const int32_t CharSelAggregate[CHARSEL_CHARACTERS] = {4, 6, 9, 8, 13, 10, 14, 74, 19, 26, 77};
// The experience record of each character. Some share one: 0, 8 and 10 use record 0, 1 and 7
// record 1, and 2 and 9 record 3.
const int32_t CharSelExpRecord[CHARSEL_CHARACTERS] = {0, 1, 3, 2, 5, 4, 6, 1, 0, 3, 0};

namespace {

const ScreenClassRegistrar kRegisterSelectCharacter(SCREEN_SELECT_CHARACTER, []() -> ScreenObject* {
    return new SelectCharacter;
});

// 24 + 23 + ... + 1 is 300, the sum of kSteps shrinking steps. Change the two together or the
// slides stop short of or overshoot their targets.
constexpr int32_t kTotal = 300;
constexpr int32_t kSteps = 24;
// 16 + 15 + ... + 1 is 136, the same rule for the rows' way out.
constexpr int32_t kOutTotal = 136;
constexpr int32_t kOutSteps = 16;
constexpr int32_t kSlide = 640;
constexpr int32_t kRowGap = 33;
constexpr int32_t kGlowTop = 192;
constexpr int32_t kGlowStep = 32;
constexpr int32_t kGlowPulseTop = 128;
constexpr int32_t kButtonY = 140;
constexpr int32_t kButtonOut = 640;
constexpr int32_t kButtonIn = 610;
constexpr int32_t kFull = 256;

constexpr int32_t kSeCursor = 0;
constexpr int32_t kSeSelect = 1;
constexpr int32_t kSeFail = 3;

// The backgrounds of the screen and of the battle it returns to.
constexpr int32_t kVisualSelect = 452;
constexpr int32_t kVisualBattle = 441;

bool MouseInUse() {
    return AdvGame && AdvGame->cursorVisible;
}

template <class T>
void Watch(T** slot) {
    if (ObjManager)
        ObjManager->WatchPointer(slot);
}

void Unwatch(void* slot) {
    if (ObjManager)
        ObjManager->Unwatch(slot);
}

AniFile* LoadAni(const char* name) {
    return AnimCache && AdvArchive ? AnimCache->Get(AdvArchive, name, 1) : nullptr;
}

void ReleaseAni(AniFile** ani) {
    if (AnimCache && *ani)
        AnimCache->Release(*ani);
    *ani = nullptr;
}

// The character's display name: the name of its battle aggregate's move set
// in the project database (empty when the database has no such set).
std::string CharacterName(int32_t c) {
    const int32_t set = CharSelAggregate[c];
    if (!DbRoot.grps || set < 0 || set >= DbRoot.grpCount)
        return std::string();
    const char* field = DbRoot.grps[set].name;
    // The length is bounded by the field, since a name that fills it may have no terminator.
    const size_t n = strnlen(field, sizeof DbRoot.grps[set].name);
    const std::string whole(field, n);
    return whole.substr(0, Sjis_FitLength(whole.c_str(), sizeof DbRoot.grps[set].name - 1));
}

// The configured name colour of the character; character 7 takes
// character 1's.
uint16_t NameColour(int32_t c) {
    const int32_t speaker = c == 7 ? 1 : c;
    return Config.nameColour[std::clamp(speaker, 0, 19)];
}

// A shrinking step: progress += step, step - 1; true when the step was 1.
bool Advance(int32_t* progress, int32_t* step) {
    *progress += *step;
    return --*step <= 0;
}

// The value is held at the end it reaches and the step's sign is set rather than flipped, so a
// value already at an end still turns inward.
void Bounce(int32_t* value, int32_t* step, int32_t low, int32_t high) {
    *value += *step;
    if (*value >= high) {
        *value = high;
        *step = -std::abs(*step);
    } else if (*value <= low) {
        *value = low;
        *step = std::abs(*step);
    }
}

void Trace(const std::string& text) {
    Host_Trace("menu", "character " + text);
}

}  // namespace

// ---------------------------------------------------------------------------
// SelectCharacter

void SelectCharacter::Init(const ObjectParams*) {
    // Published so that other code can find the running screen; Release clears it only if it still
    // points here.
    CurrentSelectCharacter = this;
    Host_Trace("screen", "open SelectCharacter");
    mask = Save.charSelMask;
    limit = Save.charSelCount;
    count = 0;
    for (int32_t c = 0; c < CHARSEL_CHARACTERS; ++c)
        count += (mask >> c) & 1;
    if (count > CHARSEL_UNITS) {
        Sys_DebugPrint("SelectCharacter: %d characters are selectable; the first %d are shown",
                       count, CHARSEL_UNITS);
        // The rows go into a fixed array, so the count is capped; SetUp then takes the first
        // selectable characters in index order.
        count = CHARSEL_UNITS;
    }
    if (limit == 0)
        limit = count;
    // The manager receives the addresses of these members, so Release must withdraw each of them.
    // It is done before the early return below, which keeps the two in step.
    for (SelectCharacterUnit*& unit : units)
        Watch(&unit);
    Watch(&button);
    Watch(&focused);
    if (count == 0) {
        Sys_DebugPrint(
            "SelectCharacter: no character is selectable; the screen goes without a "
            "result");
        // Nothing has been loaded or created yet, and no result is reported to the battle.
        Kill();
        return;
    }
    if (AdvGame) {
        AdvGame->SetBackground(kVisualSelect, 0, 100, 100, 100);
        AdvGame->FadeFromBlack(50, 100, 320, 240, 0);
    }
    infoAni = LoadAni("SelectCharacterInfo.ani");
    stringAni = LoadAni("SelectCharacterString.ani");
    for (int32_t i = 0; i < CHARSEL_CHARACTERS - 1; ++i) {
        char name[40];
        // File numbers start at 1, so voices[0] holds number 01.
        std::snprintf(name, sizeof name, "SelectCharacterVoice%02d.ogg", i + 1);
        voices[i] = new (std::nothrow) SoundBuffer;
        if (voices[i] && voices[i]->LoadEntry(AdvArchive, name))
            voices[i]->SetVolume(192);
    }
}

void SelectCharacter::Release() {
    if (CurrentSelectCharacter == this)
        CurrentSelectCharacter = nullptr;
    for (SelectCharacterUnit*& unit : units)
        Unwatch(&unit);
    Unwatch(&button);
    Unwatch(&focused);
    ReleaseAni(&infoAni);
    ReleaseAni(&stringAni);
    for (SoundBuffer*& v : voices) {
        delete v;
        v = nullptr;
    }
    Host_Trace("screen", "close SelectCharacter");
}

void SelectCharacter::SetUp() {
    unitCount = 0;
    for (int32_t c = 0; c < CHARSEL_CHARACTERS && unitCount < count; ++c) {
        if (!((mask >> c) & 1))
            continue;
        const int32_t k = unitCount;
        ObjectParams p;
        p.w[1] = k;
        p.w[2] = 0;
        p.w[3] = (2 * k + 8 - count) * kRowGap;
        // Rows are 66 pixels apart and centred on y 231: three rows stand at 165, 231 and 297.
        p.w[8] = c;
        units[k] = static_cast<SelectCharacterUnit*>(Adv_AddObject(new SelectCharacterUnit, &p));
        ++unitCount;
        // Set as soon as any character other than 0 can be chosen; then the player has to pick a
        // leader.
        if (c != 0)
            chooseFirst = 1;
    }
    // With only character 0 there is nothing to pick: it becomes leader at once and the OK button
    // is created to confirm. In the other case no button exists and picking a row closes the
    // screen.
    if (!chooseFirst && units[0]) {
        units[0]->leader = 1;
        units[0]->selected = 1;
        numberSelected = 1;
        leaderChosen = 1;
        button =
            static_cast<SelectCharacterButton*>(Adv_AddObject(new SelectCharacterButton, nullptr));
    }
    state = 1;
    progress = 0;
    stepSize = kSteps;
}

// Highlights a row without clearing the previous one, so callers unfocus first. An index out of
// range or a missing row changes nothing.
void SelectCharacter::Focus(int32_t index) {
    SelectCharacterUnit* unit = index >= 0 && index < unitCount ? units[index] : nullptr;
    if (!unit)
        return;
    unit->PointerEnter();
    focused = unit;
    focusIndex = index;
    Trace("focus " + std::to_string(index));
}

void SelectCharacter::Unfocus() {
    if (focused)
        focused->PointerLeave();
    // focusIndex is kept, so the pad can return to the row that was last lit.
    focused = nullptr;
}

void SelectCharacter::Update() {
    switch (state) {
        case 0:
            // The rows are created only once the transition has ended, so their slide is not
            // played behind it.
            if (!CurrentTransition)
                SetUp();
            break;
        case 1:
            if (Advance(&progress, &stepSize)) {
                progress = 0;
                state = 2;
                // With a visible cursor the focus is left to the hover test in Choose.
                if (!MouseInUse())
                    Focus(focusIndex);
            }
            break;
        case 2:
            Choose();
            break;
        case 3:
            if (Advance(&progress, &stepSize))
                Kill();
            break;
        default:
            break;
    }
}

// Handles at most one kind of input per update, in the order decide, cancel, directions, mouse
// hover. A later kind is not looked at when an earlier one was pressed.
void SelectCharacter::Choose() {
    // A system menu over the screen (the config menu) has the input.
    if (SystemState != SYS_NORMAL)
        return;
    const bool inWindow = Adv_IsMouseInWindow();
    // The pad button counts anywhere, a mouse press only inside the window.
    const bool decide =
        (GameInput.pressed & BTN_A) || ((AdvMouse.buttons & ADVMOUSE_LEFT_PRESSED) && inWindow);
    const bool cancel =
        (GameInput.pressed & BTN_B) || ((AdvMouse.buttons & ADVMOUSE_RIGHT_PRESSED) && inWindow);
    const uint16_t dirs = GameInput.repeat;
    if (decide) {
        // The first decision makes the focused row leader and ends the screen. Once a leader is
        // set, deciding on a row only gives the failure sound and the button has to be used.
        if (focused && !leaderChosen) {
            focused->leader = 1;
            focused->selected = 1;
            numberSelected = 1;
            leaderChosen = 1;
            Trace("decide " + std::to_string(focused->kind));
            Adv_PlaySystemSe(kSeSelect);
            Close();
        } else if (focused) {
            Adv_PlaySystemSe(kSeFail);
        } else if (button && buttonActive) {
            Trace("decide ok");
            Close();
            Adv_PlaySystemSe(kSeSelect);
        }
        return;
    }
    // Cancel has no action here, but it still uses up the update.
    if (cancel)
        return;
    if (dirs & (BTN_UP | BTN_DOWN)) {
        if (unitCount == 0)
            return;
        int32_t next = focusIndex;
        if (focused) {
            const int32_t from = focused->kind;
            Unfocus();
            // The row number wraps at both ends; adding unitCount first keeps it from going
            // negative. With three rows, up from row 0 gives (0 + 3 - 1) % 3 = 2.
            next = (dirs & BTN_UP) ? (from + unitCount - 1) % unitCount : (from + 1) % unitCount;
        }
        Focus(next);
        Adv_PlaySystemSe(kSeCursor);
        return;
    }
    if (dirs & (BTN_LEFT | BTN_RIGHT)) {
        if (!button)
            return;
        // Left and right both toggle between the rows and the button; going back restores the row
        // in focusIndex.
        if (focused) {
            Unfocus();
            button->PointerEnter();
            buttonActive = 1;
            Trace("ok");
            Adv_PlaySystemSe(kSeCursor);
        } else if (buttonActive) {
            button->PointerLeave();
            buttonActive = 0;
            Focus(focusIndex);
            Adv_PlaySystemSe(kSeCursor);
        }
        return;
    }
    if (!MouseInUse())
        return;
    SelectCharacterUnit* under = nullptr;
    for (int32_t i = 0; i < unitCount; ++i) {
        if (units[i] && units[i]->HitTestPixel(AdvMouse.x, AdvMouse.y)) {
            under = units[i];
            break;
        }
    }
    if (!under) {
        Unfocus();
    } else if (under != focused) {
        Unfocus();
        Focus(under->kind);
        Adv_PlaySystemSe(kSeCursor);
    }
    if (button) {
        // Tested apart from the rows, and acted on only when the pointer crosses the button's
        // edge.
        const bool over = button->HitTestRect(AdvMouse.x, AdvMouse.y);
        if (over && !buttonActive) {
            button->PointerEnter();
            buttonActive = 1;
            Trace("ok");
            Adv_PlaySystemSe(kSeCursor);
        } else if (!over && buttonActive) {
            button->PointerLeave();
            buttonActive = 0;
        }
    }
}

void SelectCharacter::Close() {
    // A second call would report the results and start the cross-fade again.
    if (state == 3)
        return;
    for (int32_t i = 0; i < unitCount; ++i) {
        SelectCharacterUnit* unit = units[i];
        if (!unit)
            continue;
        // The role sent to the battle is 0 for the leader, 1 for another selected character and 2
        // for the rest. With three rows and the second one picked, the roles are 2, 0, 2.
        const int32_t op = unit->selected ? (unit->leader ? 0 : 1) : 2;
        const int32_t aggregate = CharSelAggregate[unit->character];
        Trace("result " + std::to_string(aggregate) + " " + std::to_string(op));
        Bat_SetPlayerMeka(aggregate, op);
        unit->Close();
    }
    if (button)
        button->Close();
    if (AdvGame) {
        AdvGame->SetBackground(kVisualBattle, 0, 100, 100, 100);
        AdvGame->ZoomCrossFade(50, 100, 320, 240, 0);
    }
    state = 3;
    progress = 0;
    // The screen stays for 24 updates while its rows need 16 to leave, so they are gone before it
    // is.
    stepSize = kSteps;
}

void SelectCharacter::Kill() {
    // In state 3 the rows and the button are already closing and end themselves. In any other
    // state they would outlive the screen unless they were killed here.
    if (!dead && state != 3) {
        for (SelectCharacterUnit* unit : units)
            if (unit)
                unit->Kill();
        if (button)
            button->Kill();
    }
    ScreenObject::Kill();
}

void SelectCharacter::Draw() {
    if (state == 0 || !stringAni || !ScreenImage)
        return;
    int32_t x = 16, level = kFull;
    if (state == 1) {
        // Slides from x -24 to 16 while fading in; the first step has progress 24, giving x -21
        // and level 20. State 3 runs the same path backwards.
        x = progress * 40 / kTotal - 24;
        level = progress * kFull / kTotal;
    } else if (state == 3) {
        x = 16 - progress * 40 / kTotal;
        level = kFull - progress * kFull / kTotal;
    }
    stringAni->Draw(ScreenImage, x, 232, 0, 0, IMG_ADD, level);
}

// ---------------------------------------------------------------------------
// SelectCharacterUnit

void SelectCharacterUnit::Init(const ObjectParams* params) {
    const ObjectParams none;
    const ObjectParams& p = params ? *params : none;
    kind = p.Word(1);
    y = p.Word(3);
    character = std::clamp(p.Word(8), 0, CHARSEL_CHARACTERS - 1);
    hover = glow = glowPulse = leader = selected = 0;
    glowStep = 4;
    leaderPulse = 128;
    leaderStep = 4;
    state = 0;
    progress = 0;
    stepSize = kSteps;
    // Odd rows come in from the left and even rows from the right, each from one screen width
    // away.
    x = (kind & 1) ? -kSlide : kSlide;
    char aniName[40];
    std::snprintf(aniName, sizeof aniName, "SelectCharacterUnit%02d.ani", character);
    picture = LoadAni(aniName);
    playerAni = LoadAni("SelectCharacterPlayer.ani");
    const std::string text = CharacterName(character);
    // Moves the start 9 pixels left for every two bytes of the name, so a longer name begins
    // further left: 8 bytes give 118 - 36 = 82.
    nameOffset = 118 - 9 * (static_cast<int32_t>(text.size()) / 2);
    name = Adv_AddText(x + nameOffset, y - 12, NameColour(character), 4, 640, 0, text.c_str());
    Watch(&name);
    const int32_t record = CharSelExpRecord[character];
    if (ScreenObject* gauge = Screen_New(SCREEN_EXP_GAUGE)) {
        ObjectParams g;
        g.w[2] = 216;
        g.w[3] = 0;
        // Passes the address of the record itself, not a copy of its values.
        g.w[24] = reinterpret_cast<intptr_t>(&BattleWorld.exp[record]);
        // Converted to the base class first, because an address stored as an integer can only be
        // read back correctly as the pointer type it had when stored.
        g.w[27] = reinterpret_cast<intptr_t>(static_cast<ScreenObject*>(this));
        expGauge = Adv_AddObject(gauge, &g);
        Watch(&expGauge);
    }
    if (ScreenObject* gauge = Screen_New(SCREEN_WAZA_GAUGE)) {
        ObjectParams g;
        g.w[2] = 410;
        g.w[3] = -16;
        g.w[8] = BattleWorld.exp[record].level + 2;
        g.w[9] = 0;
        g.w[27] = reinterpret_cast<intptr_t>(static_cast<ScreenObject*>(this));
        wazaGauge = Adv_AddObject(gauge, &g);
        Watch(&wazaGauge);
    }
}

void SelectCharacterUnit::Release() {
    Unwatch(&name);
    Unwatch(&expGauge);
    Unwatch(&wazaGauge);
    ReleaseAni(&picture);
    ReleaseAni(&playerAni);
}

void SelectCharacterUnit::Update() {
    switch (state) {
        case 0: {
            const bool done = Advance(&progress, &stepSize);
            // Must follow Advance, so that the last step, with progress at 300, puts the row
            // exactly at x 0.
            SlideTo(kTotal);
            if (done) {
                progress = 0;
                state = 1;
            }
            break;
        }
        case 1:
            if (hover) {
                glow = std::min(glow + kGlowStep, kGlowTop);
                Bounce(&glowPulse, &glowStep, 0, kGlowPulseTop);
            } else {
                glow = std::max(glow - kGlowStep, 0);
            }
            if (leader)
                Bounce(&leaderPulse, &leaderStep, 128, 256);
            break;
        case 2: {
            // Leaving counts progress down from 136 to 0, so SlideTo retraces the way in. For an
            // even row the first step leaves 120 and gives x 640 - 564 = 76.
            progress -= stepSize;
            const bool done = --stepSize <= 0;
            SlideTo(kOutTotal);
            if (done)
                Kill();
            break;
        }
        default:
            break;
    }
    if (picture)
        tick = picture->NextTick(0, tick);
}

void SelectCharacterUnit::SlideTo(int32_t slideTotal) {
    x = (kind & 1) ? progress * kSlide / slideTotal - kSlide
                   : kSlide - progress * kSlide / slideTotal;
    // The name is a separate object and has to be moved along with the row; its y is kept.
    if (name)
        name->SetPos(x + nameOffset, name->y);
}

void SelectCharacterUnit::Draw() {
    if (!ScreenImage || !picture)
        return;
    if (state == 0) {
        picture->Draw(ScreenImage, x + 64, y, 0, tick, IMG_COPY, kFull);
        return;
    }
    if (state != 1)
        return;
    picture->Draw(ScreenImage, 64, y, 0, tick, IMG_COPY, kFull);
    if (hover) {
        // Once glow has reached 192 the level swings between 64 and 192, as the pulse takes away 0
        // to 128.
        const int32_t level = glow - glowPulse;
        const uint32_t grey = UiColours[3], white = UiColours[1];
        ScreenImage->FrameRect(32, y - 33, 608, y + 33, grey, IMG_ADD, level);
        ScreenImage->FrameRect(33, y - 32, 607, y + 32, white, IMG_ADD, level);
        ScreenImage->FillRect(34, y - 31, 40, y + 31, white, IMG_ADD, level);
        ScreenImage->FillRect(600, y - 31, 606, y + 31, white, IMG_ADD, level);
    }
    if (leader && playerAni) {
        // The picture is darkened first and then lit with the same strength, so both layers pulse
        // together.
        playerAni->Draw(ScreenImage, 64, y + 16, 0, 1, IMG_SUB, leaderPulse);
        playerAni->Draw(ScreenImage, 64, y + 16, 0, 0, IMG_ADD, leaderPulse);
    }
}

void SelectCharacterUnit::Close() {
    state = 2;
    progress = kOutTotal;
    stepSize = kOutSteps;
}

void SelectCharacterUnit::Kill() {
    // The name and gauges are objects of their own and would stay on screen without their row. The
    // cast gives the braced list one element type, which the loop needs.
    for (ScreenObject* o : {static_cast<ScreenObject*>(name), expGauge, wazaGauge})
        if (o)
            o->Kill();
    ScreenObject::Kill();
}

void SelectCharacterUnit::PointerEnter() {
    hover = 1;
    // Restarting the pulse keeps glow - glowPulse from going negative when glow has faded to 0
    // while the old pulse was high.
    glowPulse = 0;
    glowStep = 4;
}

void SelectCharacterUnit::PointerLeave() {
    hover = 0;
}

bool SelectCharacterUnit::HitTestPixel(int32_t px, int32_t py) {
    // The band is 66 pixels high with its lower edge excluded. That equals the row distance, so
    // neighbouring rows leave no gap and never both match.
    return Host_InputHasFocus() && px >= 32 && px < 608 && py >= y - 33 && py < y + 33;
}

// ---------------------------------------------------------------------------
// SelectCharacterButton

void SelectCharacterButton::Init(const ObjectParams*) {
    x = kButtonOut;
    y = kButtonY;
    state = 0;
    highlight = glow = pulse = 0;
    pulseStep = 8;
    // A reference from the image cache, given back in Release. Without the picture the button
    // still works but draws nothing.
    image = ImgCache && AdvArchive ? ImgCache->Get(AdvArchive, "SelectCharacterButton.bmp", 0)
                                   : nullptr;
}

void SelectCharacterButton::Release() {
    if (ImgCache && image)
        ImgCache->Release(image);
    image = nullptr;
}

void SelectCharacterButton::Update() {
    switch (state) {
        case 0:
            // Six updates of 5 pixels bring the button from 640 to 610; state 2 takes the same six
            // to leave.
            x -= 5;
            if (x <= kButtonIn) {
                x = kButtonIn;
                state = 1;
            }
            break;
        case 1:
            if (highlight) {
                // Glow fills in 8 updates while the pulse needs 32 to reach 256, so the extra
                // light first rises and then swings between 0 and 256.
                glow = std::min(glow + 32, kFull);
                Bounce(&pulse, &pulseStep, 0, kFull);
            } else {
                glow = std::max(glow - 32, 0);
            }
            break;
        case 2:
            x += 5;
            if (x >= kButtonOut)
                Kill();
            break;
        default:
            break;
    }
}

void SelectCharacterButton::Draw() {
    if (!image || !ScreenImage)
        return;
    image->Blit(ScreenImage, x, y, IMG_ADD, kFull);
    // A second additive pass over the same picture brightens it by the current glow.
    if (highlight)
        image->Blit(ScreenImage, x, y, IMG_ADD, glow - pulse);
}

void SelectCharacterButton::Close() {
    state = 2;
}

void SelectCharacterButton::PointerEnter() {
    highlight = 1;
    // Starts from 0 again, so the pulse cannot exceed a glow that has faded in the meantime.
    pulse = 0;
    pulseStep = 8;
}

void SelectCharacterButton::PointerLeave() {
    highlight = 0;
}
