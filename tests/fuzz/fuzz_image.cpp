// The adventure image's draws with arbitrary modes, levels, points, source
// and destination rectangles, clips and masks: every draw must stay inside
// both pictures.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "adv/image.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"

namespace {

// Builds two small pictures from the input's first bytes, then treats the rest as a list of
// drawing calls between them until the bytes run out. The display is started once, on the first
// input, and its result kept for later ones; the pictures are made anew for each input. Nothing is
// compared afterwards, so a run passes by finishing without a bad memory access.
bool Display() {
    static const bool up = [] {
        HostOptions options;
        options.headless = true;
        Host_Init(options);
        uint32_t fullScreen = 1;
        return DD_Init(nullptr, 640, 480, 16, &fullScreen) == 1;
    }();
    return up;
}

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    // Past the end this gives 0 and leaves the position alone, so a call cut short is still made,
    // with zeros for what is lacking.
    int32_t Next() {
        int8_t v = 0;
        if (at < size)
            v = int8_t(data[at++]);
        return v;
    }
    // The low byte is masked so its sign cannot disturb the high one: -1 and -2 give -256 + 254 =
    // -2.
    int32_t Next16() { return Next() * 256 + (Next() & 0xFF); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Display() || size < 8)
        return 0;
    Reader in{data, size};
    // Masking before adding 1 keeps sides from 1 to 16 even for negative bytes: -1 gives 16.
    // Signed coordinates then easily fall outside.
    const int32_t sw = (in.Next() & 15) + 1, sh = (in.Next() & 15) + 1;
    const int32_t dw = (in.Next() & 31) + 1, dh = (in.Next() & 31) + 1;
    Image src(sw, sh, in.Next() & 1);
    Image dst(dw, dh, 0);
    const int32_t flags = in.Next();
    if (flags & 1) {
        src.ClearMask();
        for (int32_t i = 0; i < sw * sh; ++i)
            src.Mask()[i] = uint8_t(in.Next());
    }
    if (flags & 2)
        dst.ClearMask();
    src.FillRect(0, 0, sw, sh, uint32_t(in.Next16()), 0, 256);
    src.FillRect(0, 0, sw, sh, 0, 12, 1);
    dst.SetClip(in.Next(), in.Next(), in.Next(), in.Next());
    // A full call takes 14 bytes; even a cut one takes at least one, so the loop ends.
    while (in.at < size) {
        const int32_t op = in.Next() & 7, mode = in.Next(), param = in.Next16();
        const Rect r = {in.Next(), in.Next(), in.Next(), in.Next()};
        const Rect d = {in.Next(), in.Next(), in.Next(), in.Next()};
        const int32_t x = in.Next(), y = in.Next();
        switch (op) {
            case 0:
                src.BlitRect(&dst, x, y, r, mode, param);
                break;
            case 1:
                src.BlitMaskedRect(&dst, x, y, r, mode, param);
                break;
            case 2:
                src.StretchBlit(&dst, d, r, mode, param);
                break;
            case 3:
                src.StretchBlitMasked(&dst, d, r, mode, param);
                break;
            case 4:
                // Scaling x gives levels from -512 to 508, on both sides of the 256 used above.
                dst.FillRect(r.left, r.top, r.right, r.bottom, uint32_t(param), mode, x * 4);
                break;
            case 5:
                dst.FrameRectR(r, uint32_t(param), mode, y * 4);
                break;
            case 6:
                // The picture is its own source here, so the two rectangles may overlap.
                dst.BlitRect(&dst, x, y, r, mode, param);
                break;
            // Only 7 lands here; it draws back into the source, so later calls read changed
            // pixels.
            default:
                dst.BlitMaskedRect(&src, x, y, r, mode, param);
                break;
        }
    }
    return 0;
}
