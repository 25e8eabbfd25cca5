// BMP reading and the conversion of packed bitmaps into 16-bit surfaces.
#include "platform/gfx/bmp.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/blitrows.h"
#include "platform/gfx/ddraw.h"
#include "platform/io/datastream.h"
#include "platform/io/debug.h"
#include "platform/io/memory.h"
#include "platform/io/path.h"

namespace {

// The file header (magic, file size, reserved word, pixel offset) is not
// trusted: the bitmap is found from its info header and read from the bytes
// the file holds.

// The 40-byte BITMAPINFOHEADER; longer headers start with the same fields.
struct BmpInfoHeader {
    uint32_t size;
    int32_t width;
    int32_t height;
    uint16_t planes;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t imageSize;
    int32_t xPixelsPerMeter;
    int32_t yPixelsPerMeter;
    uint32_t colorsUsed;
    uint32_t colorsImportant;
};
constexpr uint32_t kInfoHeaderSize = 40;
static_assert(sizeof(BmpInfoHeader) == kInfoHeaderSize);

// Headers of this size and more carry the bit-field masks themselves; after
// a shorter one the three masks follow the header.
constexpr uint32_t kHeaderWithMasks = 52;
constexpr uint32_t kCompressionNone = 0;
constexpr uint32_t kCompressionBitFields = 3;

uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t U32(const uint8_t* p) {
    return uint32_t(U16(p)) | uint32_t(U16(p + 2)) << 16;
}

// The 40 bytes at p.
void ParseInfoHeader(const uint8_t* p, BmpInfoHeader* h) {
    h->size = U32(p);
    h->width = static_cast<int32_t>(U32(p + 4));
    h->height = static_cast<int32_t>(U32(p + 8));
    h->planes = U16(p + 12);
    h->bitCount = U16(p + 14);
    h->compression = U32(p + 16);
    h->imageSize = U32(p + 20);
    h->xPixelsPerMeter = static_cast<int32_t>(U32(p + 24));
    h->yPixelsPerMeter = static_cast<int32_t>(U32(p + 28));
    h->colorsUsed = U32(p + 32);
    h->colorsImportant = U32(p + 36);
}

// Where the parts of a packed bitmap lie, found from its info header.
struct DibLayout {
    int32_t width;
    int32_t height;
    uint32_t bitCount;
    uint32_t compression;
    uint32_t stride;
    uint64_t paletteOffset;
    uint32_t paletteCount;
    uint64_t bitsOffset;
    uint64_t size;  // bytes the bitmap needs
};

// Finds the layout from an info header and checks it against the bytes
// available. why receives the reason of a refusal.
bool CheckHeader(const BmpInfoHeader& h, uint64_t available, DibLayout* out, const char** why) {
    const uint32_t headerSize = h.size;
    const int32_t width = h.width;
    const int32_t height = h.height;
    const uint32_t bitCount = h.bitCount;
    const uint32_t compression = h.compression;
    const uint32_t colorsUsed = h.colorsUsed;
    if (headerSize < kInfoHeaderSize) {
        *why = "info header too small";
        return false;
    }
    if (bitCount != 8 && bitCount != 16 && bitCount != 24) {
        *why = "bit count not 8, 16 or 24";
        return false;
    }
    if (compression != kCompressionNone && compression != kCompressionBitFields) {
        *why = "compressed pixels";
        return false;
    }
    if (width < 1 || width > SURF_MAX_SIZE || height < 1 || height > SURF_MAX_SIZE) {
        *why = "width or height outside 1..32767";
        return false;
    }
    // Bit fields: the three masks follow a 40-byte header (a longer header
    // holds them). A file with bit fields and a colorsUsed above 0 also
    // carries that many colour-table entries after the masks, before its
    // pixels: real files are laid out so. The pixels are therefore found
    // behind both, not 12 bytes behind the header alone; for colorsUsed 0
    // the two agree.
    uint64_t masks =
        (compression == kCompressionBitFields && headerSize < kHeaderWithMasks) ? 12 : 0;
    uint64_t entries = colorsUsed ? colorsUsed : (bitCount <= 8 ? (1u << bitCount) : 0);
    uint64_t stride = (uint64_t(bitCount) * uint64_t(width) + 31) / 32 * 4;
    DibLayout l;
    l.width = width;
    l.height = height;
    l.bitCount = bitCount;
    l.compression = compression;
    l.stride = static_cast<uint32_t>(stride);
    l.paletteOffset = uint64_t(headerSize) + masks;
    l.paletteCount = colorsUsed ? colorsUsed : static_cast<uint32_t>(entries);
    l.bitsOffset = l.paletteOffset + entries * 4;
    l.size = l.bitsOffset + stride * uint64_t(height);
    if (l.size > available) {
        *why = "file cut short";
        return false;
    }
    *out = l;
    return true;
}

void Refuse(const char* name, const char* why) {
    Sys_DebugPrint("BMP refused: %s: %s", name ? name : "(stream)", why);
}

// 8-bit colours of the bitmap's colour table packed for the surface:
// entries past the table read as black; index 255 is the colour key 0,
// and any other colour that packs to 0 becomes 1 so that it stays visible.
void PackPalette(const DibInfo& info, bool is555, uint16_t (&out)[256]) {
    uint32_t count = std::min<uint32_t>(info.paletteCount, 256);
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t b = 0, g = 0, r = 0;
        if (i < count) {
            b = info.palette[i * 4];
            g = info.palette[i * 4 + 1];
            r = info.palette[i * 4 + 2];
        }
        uint32_t p = is555 ? ((r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3)
                           : ((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
        out[i] = static_cast<uint16_t>(p ? p : 1);
    }
    out[255] = 0;
}

void ConvertRow(uint16_t* out, const uint8_t* in, int32_t count, const DibInfo& info, bool is555,
                const uint16_t (&palette)[256]) {
    switch (info.bitCount) {
        case 24:
            Blt_PackRow24(out, in, count, is555);
            break;
        case 16:
            if (is555) {
                std::memcpy(out, in, static_cast<size_t>(count) * 2);
            } else {
                // 5-5-5 words: red and green move up one bit; the top bit is
                // dropped and green's lowest bit is 0.
                for (int32_t i = 0; i < count; ++i, in += 2) {
                    uint32_t w = U16(in);
                    out[i] = static_cast<uint16_t>((w & 0x1F) | ((w & 0xFFE0) << 1));
                }
            }
            break;
        case 8:
            for (int32_t i = 0; i < count; ++i) {
                out[i] = palette[in[i]];
            }
            break;
        default:
            break;
    }
}

int32_t Saturate(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

bool EndsWithBmp(const char* path) {
    size_t n = std::strlen(path);
    return n >= 4 && std::strcmp(path + n - 4, ".bmp") == 0;
}

Surface* SurfaceOf(void* dib, uint32_t dibSize, int videoMemory, BmpSize* size) {
    DibInfo info;
    if (!Dib_GetInfo(dib, dibSize, &info)) {
        Mem_Free(&dib);
        return nullptr;
    }
    if (size) {
        *size = {info.width, info.height};
    }
    // The picture covers the surface: its pixels are cleared only when the
    // painting fails.
    Surface* surface = Surf_CreateUncleared(info.width, info.height,
                                            videoMemory ? SURF_VIDEOMEMORY : SURF_SYSTEMMEMORY);
    if (surface && !Dib_ToSurface(surface, 0, 0, dib, dibSize, nullptr)) {
        std::memset(surface->pixels.get(), 0,
                    size_t(surface->width) * size_t(surface->height) * sizeof(uint16_t));
    }
    Mem_Free(&dib);
    return surface;
}

}  // namespace

int Dib_GetInfo(const void* dib, uint32_t size, DibInfo* info) {
    if (!dib || !info || size < kInfoHeaderSize) {
        return 0;
    }
    const auto* p = static_cast<const uint8_t*>(dib);
    BmpInfoHeader header;
    ParseInfoHeader(p, &header);
    DibLayout l;
    const char* why = nullptr;
    if (!CheckHeader(header, size, &l, &why)) {
        return 0;
    }
    info->width = l.width;
    info->height = l.height;
    info->bitCount = l.bitCount;
    info->compression = l.compression;
    info->stride = l.stride;
    info->palette = p + l.paletteOffset;
    info->paletteCount = l.paletteCount;
    info->bits = p + l.bitsOffset;
    return 1;
}

int Bmp_LoadStream(DataStream* stream, const char* name, void** dib, uint32_t* size) {
    if (dib) {
        *dib = nullptr;
    }
    if (size) {
        *size = 0;
    }
    if (!stream || !stream->IsOpen() || !dib) {
        return 0;
    }
    uint32_t fileStart = stream->Tell();
    stream->Seek(0, 2);
    uint32_t end = stream->Tell();
    if (fileStart > uint32_t(INT32_MAX) - BMP_FILE_HEADER_SIZE ||
        !stream->Seek(static_cast<int32_t>(fileStart), 0)) {
        Refuse(name, "cannot seek");
        return 0;
    }
    uint64_t total = end > fileStart ? end - fileStart : 0;
    if (total < BMP_FILE_HEADER_SIZE) {
        Refuse(name, "file header cut short");
        return 0;
    }
    // Both headers in one read; bytes the stream does not give read as 0,
    // as they would field by field. The file header itself is not used.
    uint8_t head[BMP_FILE_HEADER_SIZE + kInfoHeaderSize] = {};
    stream->Read(head, static_cast<uint32_t>(std::min<uint64_t>(total, sizeof head)));
    const uint32_t start = fileStart + BMP_FILE_HEADER_SIZE;
    const uint64_t available = total - BMP_FILE_HEADER_SIZE;
    if (available < kInfoHeaderSize) {
        Refuse(name, "info header cut short");
        return 0;
    }
    BmpInfoHeader header;
    ParseInfoHeader(head + BMP_FILE_HEADER_SIZE, &header);
    DibLayout l;
    const char* why = nullptr;
    if (!CheckHeader(header, available, &l, &why)) {
        Refuse(name, why);
        return 0;
    }
    // Filled whole by the read below, or freed.
    auto* block = static_cast<uint8_t*>(Mem_AllocUncleared(static_cast<size_t>(l.size)));
    if (!block) {
        Refuse(name, "out of memory");
        return 0;
    }
    if (!stream->Seek(static_cast<int32_t>(start), 0) ||
        stream->Read(block, static_cast<uint32_t>(l.size)) != l.size) {
        Mem_Free(&block);
        Refuse(name, "short read");
        return 0;
    }
    *dib = block;
    if (size) {
        *size = static_cast<uint32_t>(l.size);
    }
    return 1;
}

int Bmp_Load(const char* path, void** dib, uint32_t* size) {
    if (dib) {
        *dib = nullptr;
    }
    if (size) {
        *size = 0;
    }
    if (!path || !dib || !EndsWithBmp(path)) {
        return 0;
    }
    DataStream* stream = Res_Open(path, GENERIC_READ);
    if (!stream || stream == RES_MISSING) {
        return 0;
    }
    int ok = Bmp_LoadStream(stream, path, dib, size);
    delete stream;
    return ok;
}

int Dib_ToSurface(Surface* surface, int32_t x, int32_t y, const void* dib, uint32_t size,
                  const Rect* srcRect) {
    DibInfo info;
    if (!surface || !dib) {
        return 0;
    }
    if (!Dib_GetInfo(dib, size, &info)) {
        Refuse("(bitmap)", "does not check");
        return 0;
    }
    SurfaceDesc desc;
    if (!Surf_Lock(surface, &desc)) {
        return 0;
    }
    Rect r = srcRect ? *srcRect : Rect{0, 0, info.width, info.height};
    if (r.left < 0) {
        x = Saturate(int64_t(x) - r.left);
        r.left = 0;
    }
    if (r.top < 0) {
        y = Saturate(int64_t(y) - r.top);
        r.top = 0;
    }
    r.right = std::min(r.right, info.width);
    r.bottom = std::min(r.bottom, info.height);
    if (!Blt_Clip(&desc, nullptr, &x, &y, &r, 0)) {
        Surf_Unlock(surface);
        return 0;
    }
    const bool is555 = (desc.maskG & 0x400) == 0;
    uint16_t palette[256];
    if (info.bitCount == 8) {
        PackPalette(info, is555, palette);
    }
    const uint32_t bytesPerPixel = info.bitCount / 8;
    const int32_t count = r.right - r.left;
    for (int32_t k = 0; k < r.bottom - r.top; ++k) {
        // Rows are stored bottom-up.
        uint32_t stored = static_cast<uint32_t>(info.height - 1 - (r.top + k));
        const uint8_t* in =
            info.bits + size_t(stored) * info.stride + size_t(r.left) * bytesPerPixel;
        uint16_t* out = desc.pixels + ptrdiff_t(y + k) * (desc.pitch / 2) + x;
        ConvertRow(out, in, count, info, is555, palette);
    }
    Surf_Unlock(surface);
    return 1;
}

Surface* Surf_LoadBmpStream(DataStream* stream, const char* name, int videoMemory, BmpSize* size) {
    void* dib = nullptr;
    uint32_t dibSize = 0;
    if (!Bmp_LoadStream(stream, name, &dib, &dibSize)) {
        return nullptr;
    }
    return SurfaceOf(dib, dibSize, videoMemory, size);
}

Surface* Surf_LoadBmp(const char* path, int videoMemory, BmpSize* size) {
    if (!path || std::strlen(path) > BMP_MAX_PATH) {
        return nullptr;
    }
    void* dib = nullptr;
    uint32_t dibSize = 0;
    if (!Bmp_Load(path, &dib, &dibSize)) {
        return nullptr;
    }
    return SurfaceOf(dib, dibSize, videoMemory, size);
}
