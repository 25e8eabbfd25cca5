/*
 * Turns a 16-bit picture into a complete BMP file image in memory and hands it to the host in one
 * write. Bmp_Write24 appends the 54-byte header, then the rows, to one byte vector; the Put
 * helpers fix the byte order as little-endian whatever the machine, and Widen brings each channel
 * to 8 bits.
 */
#include "platform/gfx/bmpwrite.h"

#include <vector>

#include "platform/host/host.h"

static void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
static void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// Widens a 5- or 6-bit channel to 8 bits, repeating the top bits so that
// the full channel becomes 255.
static uint8_t Widen(uint32_t v, int bits) {
    return bits == 5 ? uint8_t((v << 3) | (v >> 2)) : uint8_t((v << 2) | (v >> 4));
}

int Bmp_Write24(const char* utf8Path, const uint16_t* pixels, int width, int height, int pitch,
                bool is555) {
    if (!pixels || width <= 0 || height <= 0)
        return 0;
    // BMP rows are padded to a multiple of 4 bytes: width 5 gives 15 bytes of colour, (15 + 3) &
    // ~3 = 16, so one pad byte follows.
    const uint32_t rowBytes = (uint32_t(width) * 3 + 3) & ~3u;
    const uint32_t imageBytes = rowBytes * uint32_t(height);
    std::vector<uint8_t> b;
    b.reserve(54 + imageBytes);
    b.push_back('B');
    b.push_back('M');
    Put32(b, 54 + imageBytes);
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, uint32_t(width));
    Put32(b, uint32_t(height));
    Put16(b, 1);
    Put16(b, 24);
    Put32(b, 0);
    Put32(b, imageBytes);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 0);
    Put32(b, 0);
    // The positive height in the header means bottom-up rows, so the last picture row goes first.
    for (int y = height - 1; y >= 0; y--) {
        const uint16_t* row =
            reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(pixels) + y * pitch);
        for (int x = 0; x < width; x++) {
            const uint32_t p = row[x];
            uint8_t r, g, bl;
            if (is555) {
                r = Widen((p >> 10) & 31, 5);
                g = Widen((p >> 5) & 31, 5);
            } else {
                r = Widen((p >> 11) & 31, 5);
                g = Widen((p >> 5) & 63, 6);
            }
            bl = Widen(p & 31, 5);
            b.push_back(bl);
            b.push_back(g);
            b.push_back(r);
        }
        for (uint32_t pad = uint32_t(width) * 3; pad < rowBytes; pad++)
            b.push_back(0);
    }
    return Host_WriteFileAtomicUtf8(utf8Path, b.data(), b.size());
}
