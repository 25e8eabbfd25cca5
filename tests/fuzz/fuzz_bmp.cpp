// The BMP reader on arbitrary bytes: checked, then converted into a small
// surface at an offset taken from the input, so that clipping is exercised.

#include <cstddef>
#include <cstdint>

#include "platform/gfx/bmp.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "platform/io/datastream.h"
#include "platform/io/memory.h"
#include "tests/fuzz/fuzz_quiet.h"

namespace {

HostWindow* Window() {
    static HostWindow* window = [] {
        HostOptions options;
        options.headless = true;
        Host_Init(options);
        HostWindow* w = Host_CreateWindow(
            "Tessaline ", "Tessaline",
            [](HostWindow*, uint32_t, uintptr_t, intptr_t) -> intptr_t { return 0; });
        uint32_t fullScreen = 0;
        DD_Init(w, 640, 480, 16, &fullScreen);
        return w;
    }();
    return window;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz_MuteDebugOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Window();
    if (size < 2 || size > (1u << 20))
        return 0;
    // The first two bytes place the picture; the rest is the file.
    const int32_t x = int8_t(data[0]);
    const int32_t y = int8_t(data[1]);
    DataStream stream;
    if (!stream.OpenMemory(const_cast<uint8_t*>(data + 2), uint32_t(size - 2)))
        return 0;
    void* dib = nullptr;
    uint32_t dibSize = 0;
    if (Bmp_LoadStream(&stream, "fuzz.bmp", &dib, &dibSize)) {
        Surface* surface = Surf_Create(64, 48, SURF_SYSTEMMEMORY);
        if (surface) {
            const Rect part = {-3, 2, 40, 30};
            Dib_ToSurface(surface, x, y, dib, dibSize, nullptr);
            Dib_ToSurface(surface, x, y, dib, dibSize, &part);
            Surf_Release(surface);
        }
        Mem_Free(&dib);
    }
    return 0;
}
