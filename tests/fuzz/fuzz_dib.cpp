// BMP files painted through the host's reader, on arbitrary bytes: the
// header check in front of the reader, the reader, and the painting into a
// small surface at an offset taken from the input.

#include <cstddef>
#include <cstdint>

#include "adv/dibimage.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "platform/io/datastream.h"

namespace {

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Display() || size < 2 || size > (1u << 20))
        return 0;
    const int32_t x = int8_t(data[0]);
    const int32_t y = int8_t(data[1]);
    DataStream stream;
    if (!stream.OpenMemory(const_cast<uint8_t*>(data + 2), uint32_t(size - 2)))
        return 0;
    DibImage dib;
    if (!dib.Load(&stream))
        return 0;
    static Surface* target = Surf_Create(48, 40, SURF_SYSTEMMEMORY);
    dib.Draw(target, x, y);
    return 0;
}
