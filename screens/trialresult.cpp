/*
 * Shows a result screen over a darkened snapshot of the scene: three rows count up one after
 * another, then orbs fly up and feed their points to the number of the last row. TrialResult is a
 * state machine that makes labels, numbers and orbs as child objects and moves on by polling their
 * state; a child that is gone counts as done. An orb adds its points straight to the number object
 * and bursts into one spark per point. A click or button A then closes the rows, fades the picture
 * out and changes the background.
 */
#include "screens/trialresult.h"

#include <algorithm>

#include "adv/advgame.h"
#include "adv/ani.h"
#include "adv/image.h"
#include "adv/imagecache.h"
#include "adv/screenclasses.h"
#include "battle/world.h"
#include "platform/input/input.h"
#include "platform/io/archives.h"
#include "platform/io/debug.h"
#include "platform/io/random.h"
#include "platform/sound/soundbuffer.h"

namespace {

const ScreenClassRegistrar kRegisterTrialResult(SCREEN_TRIAL_RESULT,
                                                []() -> ScreenObject* { return new TrialResult; });

constexpr const char* kAni = "TrialResult.ani";
constexpr int32_t kBackground = 441;
constexpr int32_t kOrbPoints = 50;
constexpr int32_t kLabelX[TRIAL_ROWS] = {80, 80, 80, 72};
constexpr int32_t kRowY[TRIAL_ROWS] = {80, 160, 240, 340};

enum Anim : int32_t {
    ANIM_LABELS = 0,
    ANIM_SMALL_DIGITS = 1,
    ANIM_LARGE_DIGITS = 2,
    ANIM_BAR = 3,
    ANIM_SMALL_ORB = 4,
    ANIM_MIDDLE_ORB = 5,
    ANIM_LARGE_ORB = 6,
};

// Each object that calls this gives the sheet back through ReleaseAni in its own Release.
AniFile* CachedAni() {
    return AnimCache ? AnimCache->Get(AdvArchive, kAni, 1) : nullptr;
}

void ReleaseAni(AniFile** ani) {
    if (*ani && AnimCache)
        AnimCache->Release(*ani);
    *ani = nullptr;
}

SoundBuffer* CachedSound(const char* name) {
    return SndCache ? SndCache->Get(AdvArchive, name) : nullptr;
}

void ReleaseSound(SoundBuffer** sound) {
    if (*sound && SndCache)
        SndCache->Release(*sound);
    *sound = nullptr;
}

void Play(SoundBuffer* sound) {
    if (sound)
        sound->Play();
}

// The next tick of an animation of the sheet, 0 without one.
int32_t NextTick(const AniFile* ani, int32_t anim, int32_t tick) {
    return ani ? ani->NextTick(anim, tick) : 0;
}

// Scales n by value / total, rounding toward zero. With total 136 and n 256, value 16 gives 30 and
// value 136 gives 256.
int32_t Part(int32_t value, int32_t n, int32_t total) {
    return total != 0 ? int32_t(int64_t{value} * n / total) : 0;
}

// The parameter block may be a local of the caller, because Init runs inside Adv_AddObject.
template <class T>
T* AddChild(T* child, const ObjectParams& p) {
    return static_cast<T*>(Adv_AddObject(child, &p));
}

ObjectParams RowParams(int32_t row) {
    ObjectParams p;
    p.w[1] = row;
    return p;
}

}  // namespace

std::vector<TrialIcon> TrialResult_Icons(int32_t thrown) {
    std::vector<TrialIcon> icons;
    if (thrown <= 0)
        return icons;
    // Splits the points into icons worth 400, 50 and 1. For 567 that is 1 large, 3 middle and 17
    // small ones.
    const int32_t large = thrown / 400;
    const int32_t middle = thrown % 400 / 50;
    const int32_t small = thrown % 50;
    // The pile is laid out from the right, x being its leftmost column. 17 small icons fill 4
    // columns of up to five, starting at 532.
    int32_t x = 580 - 12 * ((small + 4) / 5);
    for (int32_t i = 0; i < small; ++i)
        icons.push_back({ANIM_SMALL_ORB, x + 12 * (i / 5), 396 + 12 * (i % 5)});
    // Half a small column, then half a middle one, lead from one group to the next. In the example
    // x goes from 532 to 526 and the 2 middle columns start at 490; then 478 leads to the large
    // icon at 454.
    x -= 6;
    if (middle > 0) {
        x += 12 - 24 * ((middle + 1) / 2);
        for (int32_t i = 0; i < middle; ++i)
            icons.push_back({ANIM_MIDDLE_ORB, x + 24 * (i / 2), 408 + 24 * (i % 2)});
        x -= 12;
    }
    if (large > 0) {
        x += 24 - 48 * large;
        for (int32_t k = 0; k < large; ++k)
            icons.push_back({ANIM_LARGE_ORB, x + 48 * k, 420});
    }
    return icons;
}

// ---------------------------------------------------------------------------
// TrialResult

void TrialResult::Init(const ObjectParams*) {
    value = 256;
    level = 0;
    thrown = 0;
    tick = 0;
    if (ObjManager) {
        ObjManager->FlushPending();
        ObjManager->DeleteDead();
        ObjManager->DrawScene(0);
    }
    snapshot = new Image(640, 480, 0);
    // Without a snapshot the screen still runs; Draw just leaves the picture out.
    if (!snapshot->GetSurface()) {
        Sys_DebugPrint("TrialResult: no picture for the snapshot");
        delete snapshot;
        snapshot = nullptr;
    } else if (ScreenImage) {
        ScreenImage->Blit(snapshot, 0, 0, IMG_COPY, 0);
    }
    sheet = CachedAni();
    for (SoundBuffer*& s : rowSounds)
        s = new SoundBuffer(AdvArchive, "TrialResult01.wav");
    endSound = new SoundBuffer(AdvArchive, "TrialResult03.wav");
    if (ObjManager) {
        // The parts can be deleted before this object. Watching sets their pointers to null then,
        // and the null tests in the update code rely on it.
        ObjManager->WatchPointers(labels, TRIAL_ROWS);
        ObjManager->WatchPointers(numbers, TRIAL_ROWS);
        ObjManager->WatchPointer(&lastOrb);
    }
    // Set after the snapshot is taken, since a current transition is drawn in place of the scene
    // layers.
    CurrentTransition = this;
    state = TRIAL_DARKENING;
}

void TrialResult::Release() {
    if (CurrentTransition == this)
        CurrentTransition = nullptr;
    Adv_SetWaitState(WAIT_RUNNING);
    if (ObjManager) {
        // The watched pointers are members of this object, so the manager must forget them before
        // it is deleted.
        for (TrialResultPart3*& p : labels)
            ObjManager->Unwatch(&p);
        for (TrialResultPart2*& p : numbers)
            ObjManager->Unwatch(&p);
        ObjManager->Unwatch(&lastOrb);
    }
    delete snapshot;
    snapshot = nullptr;
    ReleaseAni(&sheet);
    for (SoundBuffer*& s : rowSounds) {
        delete s;
        s = nullptr;
    }
    delete endSound;
    endSound = nullptr;
}

void TrialResult::PlayEnd() {
    Play(endSound);
}

void TrialResult::UpdateRows() {
    // In this state value is a phase, not a darkness: 0 waits for the row's label to stand, 1 for
    // its number to finish. level counts the frames to the next tick sound.
    if (value == 0) {
        // A label that is gone counts as shown.
        if (labels[row] && labels[row]->state != 1)
            return;
        numbers[row] = AddChild(new TrialResultPart2, RowParams(row));
        value = 1;
        level = 0;
        // The last number does not count by itself but is fed by the orbs, so the rows end here
        // and row never passes TRIAL_ROWS - 1.
        if (row == TRIAL_ROWS - 1) {
            expTotal = BattleWorld.curExp ? std::max(BattleWorld.curExp->total, 0) : 0;
            thrown = 0;
            value = 0;
            state = TRIAL_THROWING;
            // With no points there is no orb to wait for, so the end sound plays at once.
            if (expTotal == 0) {
                PlayEnd();
                value = 0;
                state = TRIAL_WAITING;
            }
        }
        return;
    }
    if (!numbers[row] || numbers[row]->state == TRIAL_NUMBER_FINISHED) {
        ++row;
        labels[row] = AddChild(new TrialResultPart3, RowParams(row));
        value = 0;
        return;
    }
    // A tick every 5 frames while the number counts and pops.
    if (level == 0) {
        Play(rowSounds[row]);
        level = 4;
    } else {
        --level;
    }
}

void TrialResult::Update() {
    switch (state) {
        case TRIAL_DARKENING:
            // Falls from 256 to 128 in 16 frames. After that value is free for other uses, and
            // Draw takes a fixed 128.
            value -= 8;
            if (value <= 128) {
                row = 0;
                value = 0;
                labels[0] = AddChild(new TrialResultPart3, RowParams(0));
                state = TRIAL_ROWS_UP;
            }
            break;
        case TRIAL_ROWS_UP:
            UpdateRows();
            break;
        case TRIAL_THROWING:
            if (value == 0) {
                // value counts down to 0 before the next throw, so throws are 17 to 32 frames
                // apart.
                value = 16 + Sys_Rand() % 16;
                const int32_t rest = expTotal - thrown;
                // A total of 120 is thrown as orbs of 50, 50 and 20; the third brings thrown up to
                // expTotal and ends the throwing.
                const int32_t points = rest <= kOrbPoints ? rest : kOrbPoints;
                thrown += points;
                if (thrown >= expTotal) {
                    state = TRIAL_LAST_ORB;
                    value = 0;
                }
                ObjectParams p;
                p.w[8] = points;
                // The orb gets the number object as a pointer in word 27 and adds its points there
                // when it bursts.
                p.w[27] = reinterpret_cast<intptr_t>(numbers[TRIAL_ROWS - 1]);
                lastOrb = AddChild(new TrialResultPart1, p);
                ++orbsThrown;
            } else {
                --value;
            }
            break;
        case TRIAL_LAST_ORB:
            // State 1 means that the orb has burst and delivered its points. Waiting for the last
            // one is enough: an orb rises for 24 to 40 frames and throws are at least 17 apart, so
            // earlier orbs burst before it.
            if (!lastOrb || lastOrb->state == 1) {
                PlayEnd();
                value = 0;
                level = 0;
                state = TRIAL_WAITING;
            }
            break;
        case TRIAL_WAITING:
            if (level < 256)
                level += 16;
            if (((AdvMouse.buttons & ADVMOUSE_LEFT_PRESSED) && Adv_IsMouseInWindow()) ||
                (GameInput.pressed & BTN_A)) {
                for (TrialResultPart3* p : labels)
                    if (p)
                        p->Close();
                for (TrialResultPart2* p : numbers)
                    if (p)
                        p->Close();
                // Starts at the darkness Draw has used since the rows came up, so the fade begins
                // without a jump. It takes 32 frames, while the pile and the rows are gone after
                // at most 16.
                value = 128;
                state = TRIAL_ENDING;
            }
            break;
        case TRIAL_ENDING:
            value -= 4;
            if (level > 0)
                level -= 16;
            if (value <= 0) {
                value = 0;
                // Removes orbs and sparks that are still flying, as both live on this layer.
                if (ObjManager)
                    ObjManager->KillLayer(LAYER_TOP);
                if (AdvGame)
                    AdvGame->SetBackground(kBackground, 0, 100, 100, 100);
                Kill();
            }
            break;
        default:
            break;
    }
    tick = NextTick(sheet, ANIM_SMALL_ORB, tick);
}

void TrialResult::Draw() {
    Image* screen = ScreenImage;
    if (!screen)
        return;
    if (snapshot) {
        // Outside the two fading states value holds a phase or a waiting time and must not reach
        // the picture.
        const bool fading = state == TRIAL_DARKENING || state == TRIAL_ENDING;
        snapshot->Blit(screen, 0, 0, IMG_DARKEN, fading ? value : 128);
    }
    if (!sheet || (state != TRIAL_WAITING && state != TRIAL_ENDING))
        return;
    for (const TrialIcon& icon : TrialResult_Icons(thrown))
        sheet->Draw(screen, icon.x, icon.y, icon.anim, tick, IMG_ALPHA, level);
}

// ---------------------------------------------------------------------------
// TrialResultPart3: a row's label.

void TrialResultPart3::Init(const ObjectParams* params) {
    // Clamped because row indexes the position tables; a missing block gives row 0.
    row = std::clamp(params ? params->Word(1) : 0, 0, TRIAL_ROWS - 1);
    x = kLabelX[row];
    y = kRowY[row];
    ani = CachedAni();
    // The slide takes 16 frames, fast at first: 16 + 15 + ... + 1 = 136, so value ends exactly at
    // total.
    value = 0;
    step = 16;
    total = 136;
    state = 0;
}

void TrialResultPart3::Release() {
    ReleaseAni(&ani);
}

void TrialResultPart3::Update() {
    switch (state) {
        case 0:
            value += step;
            if (--step <= 0)
                state = 1;
            break;
        case 2:
            value -= step;
            if (--step <= 0)
                Kill();
            break;
        default:
            break;
    }
}

void TrialResultPart3::Close() {
    // Runs the same slide backwards from its full value. The controller closes labels only in
    // TRIAL_WAITING, when they have long come to rest, so nothing jumps.
    value = 136;
    step = 16;
    total = 136;
    state = 2;
}

void TrialResultPart3::Draw() {
    Image* screen = ScreenImage;
    if (!screen || !ani)
        return;
    if (state == 1) {
        ani->Draw(screen, 320, y, ANIM_BAR, 0, IMG_SUB, 64);
        ani->Draw(screen, x, y, ANIM_LABELS, row, IMG_ADD, 256);
        return;
    }
    // At value 16 the bar has scale 30 of 256 and the label stands 29 pixels left of its place; at
    // 136 both match the look of state 1.
    const int32_t a = Part(value, 256, total);
    ani->DrawScaled(screen, 320, y, a, a, ANIM_BAR, 0, IMG_SUB, Part(value, 64, total));
    ani->Draw(screen, x - 32 + Part(value, 32, total), y, ANIM_LABELS, row, IMG_ADD, a);
}

// ---------------------------------------------------------------------------
// TrialResultPart2: a row's number.

void TrialResultPart2::Init(const ObjectParams* params) {
    row = std::clamp(params ? params->Word(1) : 0, 0, TRIAL_ROWS - 1);
    x = 560;
    y = kRowY[row];
    const bool last = row == TRIAL_ROWS - 1;
    spacing = last ? 60 : 32;
    digits = last ? ANIM_LARGE_DIGITS : ANIM_SMALL_DIGITS;
    const ComboRecord* c = BattleWorld.curCombo;
    // Only the first three rows have a target here. The test of last below keeps index 3 away from
    // this array, and without a record the targets are 0.
    const int32_t targets[3] = {c ? c->moves : 0, c ? c->hits : 0, c ? c->damage : 0};
    // A negative record would never be counted up to.
    target = last ? 0 : std::max(targets[row], 0);
    received = 0;
    shown = 0;
    ani = CachedAni();
    state = 0;
}

void TrialResultPart2::Release() {
    ReleaseAni(&ani);
}

void TrialResultPart2::Update() {
    // Tested before the row, so that the last number, which otherwise stays in state 0, can close
    // too.
    if (state == 3) {
        progress += step;
        if (--step <= 0)
            Kill();
        return;
    }
    if (row == TRIAL_ROWS - 1) {
        // Follows received by a fifth of the gap, rounded up: a gap of 50 adds 10, the next of 40
        // adds 8, and a gap of 1 still adds 1. It never overshoots.
        if (state == 0)
            shown += (received - shown + 4) / 5;
        return;
    }
    switch (state) {
        case 0:
            // Adds a fiftieth of the remaining gap, rounded up, so the count slows down but always
            // arrives. A target of 200 starts with steps of 4; a target of 0 is reached in the
            // first update.
            shown += (target - shown + 49) / 50;
            if (shown >= target) {
                shown = target;
                value = 0;
                step = 32;
                // 32 + 31 + ... + 1 = 528, so the pop lasts 32 frames.
                total = 528;
                state = 1;
            }
            break;
        case 1:
            value += step;
            if (--step <= 0)
                state = TRIAL_NUMBER_FINISHED;
            break;
        default:
            break;
    }
}

void TrialResultPart2::Close() {
    progress = 0;
    step = 16;
    total = 136;
    state = 3;
}

void TrialResultPart2::Draw() {
    Image* screen = ScreenImage;
    if (!screen || !ani)
        return;
    int32_t n = std::max(shown, 0);
    int32_t dx = x;
    // Draws from the ones digit leftward, and at least once, so that 0 shows a digit. With spacing
    // 32, 305 puts 5 at 560, 0 at 528 and 3 at 496.
    do {
        const int32_t d = n % 10;
        switch (state) {
            case 1:
                ani->Draw(screen, dx, y, digits, d, IMG_ADD, 256);
                // Over the steady digit a second copy grows from scale 256 to 384 while its level
                // falls from 256 to 0.
                ani->DrawScaled(screen, dx, y, 256 + Part(value, 128, total),
                                256 + Part(value, 128, total), digits, d, IMG_ADD,
                                256 - Part(value, 256, total));
                break;
            case 3:
                ani->Draw(screen, dx + progress * 32 / 136, y, digits, d, IMG_ADD,
                          256 - progress * 256 / 136);
                break;
            default:
                ani->Draw(screen, dx, y, digits, d, IMG_ADD, 256);
                break;
        }
        dx -= spacing;
        n /= 10;
    } while (n != 0);
}

// ---------------------------------------------------------------------------
// TrialResultPart1: an orb.

void TrialResultPart1::Init(const ObjectParams* params) {
    layer = LAYER_TOP;
    // Positions and speeds are in 1/256 pixel. The orb starts at x 20 to 619, below the 480-line
    // screen, and rises 12 to nearly 20 pixels in its first frame.
    fx = (20 + Sys_Rand() % 600) * 256;
    fy = 520 * 256;
    speed = 3072 + Sys_Rand() % 2048;
    points = params ? std::max(params->Word(8), 0) : 0;
    receiver = params ? reinterpret_cast<TrialResultPart2*>(params->w[27]) : nullptr;
    // The number may be deleted while the orb flies; the pointer then becomes null and the points
    // go nowhere.
    if (ObjManager)
        ObjManager->WatchPointer(&receiver);
    ani = CachedAni();
    tick = 0;
    riseSound = CachedSound("TrialResult04.wav");
    burstSound = CachedSound("TrialResult05.wav");
    Play(riseSound);
    state = 0;
}

void TrialResultPart1::Release() {
    if (ObjManager)
        ObjManager->Unwatch(&receiver);
    ReleaseAni(&ani);
    ReleaseSound(&riseSound);
    ReleaseSound(&burstSound);
}

void TrialResultPart1::Update() {
    // A burst orb is no longer drawn but lives until its sound ends, because Release gives the
    // sound back.
    if (state == 1) {
        if (!burstSound || !burstSound->IsPlaying())
            Kill();
        return;
    }
    fy -= speed;
    speed -= 128;
    tick = NextTick(ani, ANIM_MIDDLE_ORB, tick);
    // The orb bursts at the top of its rise. A speed of 3072 lasts 24 frames and climbs 150
    // pixels, to y 370.
    if (speed > 0)
        return;
    Play(burstSound);
    for (int32_t i = 0; i < points; ++i) {
        ObjectParams p;
        // Passed on in 1/256 pixel, the unit in which the spark reads them.
        p.w[2] = fx;
        p.w[3] = fy;
        AddChild(new TrialResultPart4, p);
    }
    if (receiver)
        receiver->received += points;
    state = 1;
}

void TrialResultPart1::Draw() {
    if (state != 0 || !ScreenImage || !ani)
        return;
    ani->Draw(ScreenImage, fx / 256, fy / 256, ANIM_MIDDLE_ORB, tick, IMG_COPY, 256);
}

// ---------------------------------------------------------------------------
// TrialResultPart4: a spark.

void TrialResultPart4::Init(const ObjectParams* params) {
    layer = LAYER_TOP;
    fx = params ? params->Word(2) : 0;
    fy = params ? params->Word(3) : 0;
    vy = Sys_Rand() % 6144 - 3072;
    vx = Sys_Rand() % 6144 - 3072;
    level = 256;
    ani = CachedAni();
    tick = 0;
}

void TrialResultPart4::Release() {
    ReleaseAni(&ani);
}

void TrialResultPart4::Update() {
    fy += vy;
    vy += 32;
    fx += vx;
    // Sideways speed shrinks by 8 a frame and stops at 0, so a vx of 5 becomes 0 and not -3.
    vx = vx > 0 ? std::max(vx - 8, 0) : std::min(vx + 8, 0);
    // Only falling past y 640 ends a spark by itself. Its level is 0 after 32 frames, but that
    // does not kill it.
    if (fy / 256 > 640) {
        Kill();
        return;
    }
    if (level > 0)
        level -= 8;
    tick = NextTick(ani, ANIM_SMALL_ORB, tick);
}

void TrialResultPart4::Draw() {
    if (!ScreenImage || !ani)
        return;
    ani->Draw(ScreenImage, fx / 256, fy / 256, ANIM_SMALL_ORB, tick, IMG_LIGHTEN, level);
}
