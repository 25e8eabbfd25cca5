/*
 * Value runs from 0 to total with a step that shrinks by one a frame, and the plate's offset and
 * its blend level are both value / total, so slide and fade end together.
 */
#include "screens/exitpicture.h"

#include "adv/screenclasses.h"
#include "platform/host/host.h"
#include "platform/io/archives.h"

namespace {

const ScreenClassRegistrar kRegisterExit(SCREEN_EXIT_PICTURE,
                                         []() -> ScreenObject* { return new ExitPicture; });

constexpr int32_t kSlideFrames = 64;
constexpr int32_t kSlideTotal = 2080;  // 64 + 63 + ... + 1

}  // namespace

void ExitPicture::Init(const ObjectParams*) {
    Host_Trace("screen", "open ExitPicture");
    value = 0;
    step = kSlideFrames;
    total = kSlideTotal;
    picture = new Image(AdvArchive, "Exit.bmp", 0);
}

void ExitPicture::Release() {
    Host_Trace("screen", "close ExitPicture");
    delete picture;
    picture = nullptr;
}

void ExitPicture::Update() {
    if (state != 0)
        return;
    // Half of the frames cover three quarters of the way: after 32 of them value is 64 + 63 + ...
    // + 33 = 1552, which gives 1552 * 256 / 2080 = 191 as blend level.
    value += step;
    if (--step <= 0)
        state = 1;
}

int32_t ExitPicture::PlateX() const {
    const int32_t w = picture ? picture->Width() : 0;
    return 632 - static_cast<int32_t>(int64_t{w} * value / total);
}

int32_t ExitPicture::PlateY() const {
    return 472 - (picture ? picture->Height() : 0);
}

void ExitPicture::Draw() {
    if (!ScreenImage || !picture || !picture->GetSurface())
        return;
    const int32_t a = static_cast<int32_t>(int64_t{value} * 256 / total);
    picture->Blit(ScreenImage, PlateX() + 2, PlateY() + 2, IMG_SUB, a);
    picture->Blit(ScreenImage, PlateX(), PlateY(), IMG_ADD, a);
}
