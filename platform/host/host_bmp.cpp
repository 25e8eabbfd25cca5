// BMP decoding through SDL_LoadBMP_RW over memory.
#include "platform/host/host_bmp.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace {

// Compression kinds of the info header.
enum : uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitFields = 3,
    kAlphaBitFields = 6,
};

// A run-length picture encodes at most 255 pixels in two bytes; a skip of
// four bytes may jump further, so the bound is kept generous.
constexpr uint64_t kRlePixelsPerByte = 256;

// Builds the value byte by byte, lowest byte first, so p needs no alignment and the host's byte
// order does not matter: 0x34 0x12 gives 0x1234. The caller must already know that the bytes
// exist.
uint32_t U16(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
uint32_t U32(const uint8_t* p) {
    return U16(p) | U16(p + 2) << 16;
}

// format takes one or two unsigned long long values (an unused one is
// ignored).
std::string Format(const char* format, unsigned long long a, unsigned long long b) {
    // A message longer than 159 characters is cut by snprintf, not written past the buffer.
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Checks what the header claims against the bytes there are. True when the
// file may be handed to the reader.
bool CheckHeader(const uint8_t* p, size_t size, std::string* error) {
    // 18 bytes reach just past the info header's size field at offset 14, which is read below
    // before the kind of header is known.
    if (size < 18 || p[0] != 'B' || p[1] != 'M') {
        *error = "not a BMP file";
        return false;
    }
    const uint32_t offBits = U32(p + 10);
    const uint32_t infoSize = U32(p + 14);
    int64_t width, height;
    uint32_t bits, compression = kRgb;
    if (infoSize == 12) {
        if (size < 26) {
            *error = "the info header is cut short";
            return false;
        }
        // The short header keeps 16-bit sizes: the width is read unsigned, the height signed, so
        // 0xFFFF means -1, one row stored top-down.
        width = U16(p + 18);
        height = int16_t(U16(p + 20));
        bits = U16(p + 24);
    } else {
        if (infoSize < 16 || size < 30) {
            *error = "the info header is cut short";
            return false;
        }
        width = int32_t(U32(p + 18));
        height = int32_t(U32(p + 22));
        bits = U16(p + 28);
        // A header that ends before this field leaves compression at kRgb, so the file is measured
        // as plain rows.
        if (infoSize >= 20 && size >= 34)
            compression = U32(p + 30);
    }
    // In 64 bits even the lowest 32-bit height can be negated without overflow; the range check
    // then refuses it.
    const int64_t rows = height < 0 ? -height : height;
    if (width < 1 || width > HOST_BMP_MAX_SIZE || rows < 1 || rows > HOST_BMP_MAX_SIZE) {
        char text[160];
        std::snprintf(text, sizeof text, "the picture's size %lld x %lld is outside 1 to 32767",
                      (long long)width, (long long)height);
        *error = text;
        return false;
    }
    if (width * rows > HOST_BMP_MAX_PIXELS) {
        *error =
            Format("the picture's %llu pixels are more than %llu",
                   (unsigned long long)(width * rows), (unsigned long long)HOST_BMP_MAX_PIXELS);
        return false;
    }
    // Must come before the subtraction that yields data, which would otherwise wrap to a huge
    // size.
    if (offBits > size) {
        *error = Format("the pixel rows start at byte %llu of a file of %llu bytes", offBits, size);
        return false;
    }
    // JPEG and PNG inside a BMP (4, 5) are for printers; the reader would
    // take their bytes for pixels.
    if (compression != kRgb && compression != kRle8 && compression != kRle4 &&
        compression != kBitFields && compression != kAlphaBitFields) {
        *error =
            Format("compression %llu is not plain rows, RLE8, RLE4 or bit fields", compression, 0);
        return false;
    }
    const uint64_t data = size - offBits;
    if (compression == kRgb || compression == kBitFields || compression == kAlphaBitFields) {
        // Rows are padded to whole groups of 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) /
        // 32 = 3 groups, so 12 bytes. The 64-bit sum keeps large claims from wrapping.
        const uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
        const uint64_t need = uint64_t(offBits) + stride * uint64_t(rows);
        if (need > size) {
            *error = Format("the file claims %llu bytes, %llu were read", need, size);
            return false;
        }
    } else if (compression == kRle8 || compression == kRle4) {
        // With 100 bytes after offBits, up to 25600 pixels pass, so a tiny file cannot demand a
        // huge picture.
        if (uint64_t(width) * uint64_t(rows) > data * kRlePixelsPerByte) {
            *error = Format("the run-length rows of %llu bytes cannot hold %llu pixels", data,
                            uint64_t(width) * uint64_t(rows));
            return false;
        }
    }
    return true;
}

}  // namespace

int Host_CheckBmp(const void* data, size_t size, std::string* error) {
    std::string reason;
    if (!data || !CheckHeader(static_cast<const uint8_t*>(data), size, &reason)) {
        if (error)
            *error = data ? reason : "no data";
        return 0;
    }
    return 1;
}

int Host_DecodeBmp(const void* data, size_t size, int32_t* width, int32_t* height,
                   std::vector<uint32_t>* xrgb, std::string* error) {
    if (!Host_CheckBmp(data, size, error))
        return 0;
    // SDL takes the length as an int, hence the cap. The stream reads the caller's memory in
    // place, so data must stay valid until loading ends.
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size > size_t(INT32_MAX) ? INT32_MAX : size));
    // The 1 makes SDL close rw, on failure too, so it is not closed here.
    SDL_Surface* loaded = rw ? SDL_LoadBMP_RW(rw, 1) : nullptr;
    if (!loaded) {
        if (error)
            *error = SDL_GetError();
        return 0;
    }
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_XRGB8888, 0);
    // The conversion made a separate surface, so the loaded one is released whether or not that
    // succeeded.
    SDL_FreeSurface(loaded);
    if (!rgb) {
        if (error)
            *error = SDL_GetError();
        return 0;
    }
    const int32_t w = rgb->w, h = rgb->h;
    std::vector<uint32_t> out(size_t(w) * size_t(h));
    SDL_LockSurface(rgb);
    for (int32_t y = 0; y < h; ++y) {
        // Copied row by row because pitch may be larger than w * 4.
        const uint8_t* row = static_cast<const uint8_t*>(rgb->pixels) + size_t(y) * rgb->pitch;
        std::memcpy(out.data() + size_t(y) * w, row, size_t(w) * 4);
    }
    SDL_UnlockSurface(rgb);
    SDL_FreeSurface(rgb);
    // The top byte of XRGB8888 carries no defined value; clearing it gives callers exactly
    // 0x00RRGGBB.
    for (uint32_t& p : out)
        p &= 0x00FFFFFF;
    *width = w;
    *height = h;
    *xrgb = std::move(out);
    return 1;
}
