// FilterTransition, FilterCrossFade and BoxFade: the transitions that wipe
// the scene in a pattern, by a rule image or by columns of boxes.
#include "adv/imagecache.h"
#include "adv/screenclasses.h"
#include "platform/io/archives.h"
#include "platform/io/debug.h"
#include "screens/transition.h"

namespace {

const ScreenClassRegistrar kRegisterFilter(SCREEN_FILTER_TRANSITION,
                                           []() -> ScreenObject* { return new FilterTransition; });
const ScreenClassRegistrar kRegisterFilterCross(SCREEN_FILTER_CROSS_FADE, []() -> ScreenObject* {
    return new FilterCrossFade;
});
const ScreenClassRegistrar kRegisterBox(SCREEN_BOX_FADE,
                                        []() -> ScreenObject* { return new BoxFade; });

// The rule image of a rule number as the picture's mask; one that cannot be
// read leaves a mask of zeros (every pixel changes together).
void LoadRule(Image* picture, int32_t rule) {
    // The Inits call this whether or not their snapshot was made, so a null picture is passed over
    // here.
    if (!picture)
        return;
    char name[32];
    Transition_RuleFileName(name, sizeof name, rule);
    if (AdvArchive) {
        picture->LoadMask(AdvArchive, name);
    } else {
        Sys_DebugPrint("ScreenTransition: no archive for %s", name);
        picture->ClearMask();
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// FilterTransition

void FilterTransition::Init(const ObjectParams* params) {
    const ObjectParams none;
    const ObjectParams& p = params ? *params : none;
    // Word 9 and word 10 go to Begin, word 1 picks the rule image and word 8 the colour and
    // direction of the fade.
    Begin(p.Word(9), p.Word(10));
    kind = p.Word(1);
    fadeKind = p.Word(8);
    EndCurrent();
    const bool pictures = SnapshotScene();
    // Draw wipes the snapshot through its own mask, so the rule can be loaded only once
    // SnapshotScene has had its turn.
    LoadRule(snapshot, kind);
    Start(pictures);
}

// The rule image has no say in the fill; only fadeKind counts, and the fades that come in fall to
// the default.
ScreenTransition::EndFill FilterTransition::EndRule() const {
    switch (fadeKind) {
        case TO_BLACK:
            return END_BLACK;
        case TO_WHITE:
            return END_WHITE;
        default:
            return END_BLACK_IF_BARE;
    }
}

void FilterTransition::Draw() {
    if (dead || Finished())
        return;
    EndTest();
    if (!ScreenImage || !snapshot)
        return;
    const int32_t p = Progress();
    int32_t mode = IMGM_WIPE_BLACK;
    int32_t level = 0;
    // On false there is no look for this fadeKind, and the frame is left as it is.
    if (!Transition_FadeLook(fadeKind, p, IMGM_WIPE_BLACK, IMGM_WIPE_WHITE, &mode, &level))
        return;
    snapshot->BlitMasked(ScreenImage, SceneShake.x, SceneShake.y, mode, level);
}

// ---------------------------------------------------------------------------
// FilterCrossFade

void FilterCrossFade::Init(const ObjectParams* params) {
    const ObjectParams none;
    const ObjectParams& p = params ? *params : none;
    // The words for Begin are 8 and 9 here, one lower than in the other two transitions of this
    // group.
    Begin(p.Word(8), p.Word(9));
    kind = p.Word(1);
    const bool pictures = SnapshotBeforeAfter();
    // The mask goes to the later picture, because that is the one wiped in over the earlier.
    LoadRule(after, kind);
    Start(pictures);
}

void FilterCrossFade::Draw() {
    if (dead || !ScreenImage || !snapshot || !after)
        return;
    if (counter < duration && !Skipping()) {
        // The earlier picture is laid down whole on each frame, so the places the wipe has not
        // reached yet show it.
        snapshot->Blit(ScreenImage, SceneShake.x, SceneShake.y, IMG_COPY, 0);
        after->BlitMasked(ScreenImage, SceneShake.x, SceneShake.y, IMGM_SOFT_WIPE, Progress());
        return;
    }
    // The closing frame copies the later picture without the shake offset and without the mask,
    // then state 1 marks the end.
    after->Blit(ScreenImage, 0, 0, IMG_COPY, 0);
    state = 1;
}

// ---------------------------------------------------------------------------
// BoxFade

void BoxFade::Init(const ObjectParams* params) {
    const ObjectParams none;
    const ObjectParams& p = params ? *params : none;
    Begin(p.Word(9), p.Word(10));
    kind = p.Word(8);
    EndCurrent();
    const bool pictures = SnapshotScene();
    if (ImgCache && AdvArchive)
        box = ImgCache->Get(AdvArchive, "BoxFade.bmp", 0);
    if (!box)
        Sys_DebugPrint("BoxFade: BoxFade.bmp cannot be read; the columns are only filled");
    work = new Image(kCell, kCell, 0);
    Start(pictures);
}

// The box belongs to the image cache and is handed back to it, while work was made by Init and is
// deleted.
void BoxFade::Release() {
    ScreenTransition::Release();
    delete work;
    work = nullptr;
    if (box && ImgCache)
        ImgCache->Release(box);
    box = nullptr;
}

ScreenTransition::EndFill BoxFade::EndRule() const {
    return kind == OUT ? END_BLACK : END_NOTHING;
}

void BoxFade::Draw() {
    if (dead || Finished() || !ScreenImage || !snapshot)
        return;
    if (kind != IN && kind != OUT)
        return;
    const int32_t sx = SceneShake.x;
    const int32_t sy = SceneShake.y;
    // The product is taken in 64 bits so that a long counter cannot overflow, and a duration of 0
    // divides by 1; the test below then ends the fade at once.
    const int32_t t = static_cast<int32_t>(static_cast<int64_t>(counter) * kSweep /
                                           (duration > 0 ? duration : 1));
    if (t >= kSweep || counter >= duration || Skipping()) {
        if (kind == IN)
            snapshot->Blit(ScreenImage, sx, sy, IMG_COPY, 0);
        else
            ScreenImage->Clear();
        state = 1;
        return;
    }
    snapshot->Blit(ScreenImage, sx, sy, IMG_COPY, 0);
    const Rect cell = {0, 0, kCell, kCell};
    for (int32_t i = 0; i < 640 / kCell; ++i) {
        const int32_t left = kCell * i;
        // kind 2 darkens from the left; kind 0 starts black and clears from
        // the left.
        const int32_t a = kind == OUT ? t - left : left - t + 256;
        if (a >= 256) {
            ScreenImage->FillRect(left, 0, left + kCell, 480, 0, IMG_COPY, 256);
        } else if (a > 128) {
            if (!box || !work)
                continue;
            // The pattern turning white: subtracting it removes everything.
            box->BlitRect(work, 0, 0, cell, IMG_LIGHTEN, 2 * a - 256);
            for (int32_t top = 0; top < 480; top += kCell)
                work->Blit(ScreenImage, left, top, IMG_SUB, 256);
        } else if (a > 0) {
            // Without the box the column keeps the plain picture until a reaches 256.
            if (!box)
                continue;
            for (int32_t top = 0; top < 480; top += kCell)
                box->BlitRect(ScreenImage, left, top, cell, IMG_SUB, 2 * a);
        }
    }
}
