// BMP pictures: reading a Windows BMP file and converting its
// device-independent bitmap into a 16-bit surface.
//
// A packed bitmap ("dib") is what follows the 14-byte file header: the info
// header, an optional colour table and the pixel rows, bottom row first,
// each padded to a multiple of 4 bytes. 8-, 16- (5-5-5 words) and 24-bit
// pictures are converted; palette index 255 of an 8-bit picture and pure
// black of the others (after the channels lose their low bits) become the
// colour key 0, every other colour stays visible.
//
// Files are outside input: a file is checked before anything is converted
// (info header of at least 40 bytes, bit count 8, 16 or 24, no run-length
// compression, width and height within 1..32767, header, colour table and
// rows within the bytes the file holds), and a refused file gives no
// bitmap, no surface and a debug line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gfx/surface.h"
#include "platform/io/rect.h"

class DataStream;

// The size of the file header that precedes a packed bitmap.
inline constexpr uint32_t BMP_FILE_HEADER_SIZE = 14;
// The longest path Surf_LoadBmp takes.
inline constexpr size_t BMP_MAX_PATH = 259;

// What a checked packed bitmap holds.
struct DibInfo {
    int32_t width;
    int32_t height;
    uint32_t bitCount;       // 8, 16 or 24
    uint32_t compression;    // 0 plain, 3 bit fields (the masks are not used)
    uint32_t stride;         // bytes from one stored row to the next
    const uint8_t* palette;  // paletteCount entries of blue, green, red, reserved
    uint32_t paletteCount;
    const uint8_t* bits;  // the stored rows, bottom row first
};

// The width and height of a loaded picture.
struct BmpSize {
    int32_t width;
    int32_t height;
};

// Checks the packed bitmap of size bytes and describes it. 1 when it can
// be converted; 0 otherwise (info untouched).
int Dib_GetInfo(const void* dib, uint32_t size, DibInfo* info);

// Reads a ".bmp" file (the ending compared with case) from the battle-side
// archive (Res_Open, looked up by file name). On success *dib is a
// zero-filled block (Mem_Alloc; the caller frees it with Mem_Free) holding
// the checked packed bitmap of *size bytes. 0 for another ending, a missing
// file or a refused one (*dib null).
int Bmp_Load(const char* path, void** dib, uint32_t* size);
// The same from a stream positioned at the file header: from memory
// through DataStream::OpenMemory, a disk file or an archive entry. name
// only labels the debug line of a refused file (may be null).
int Bmp_LoadStream(DataStream* stream, const char* name, void** dib, uint32_t* size);

// Converts the rectangle srcRect of the bitmap (null: the whole bitmap) into
// surface at (x, y), clipped to the surface only. A negative left or top of
// srcRect moves the destination instead; its right and bottom are cut to
// the bitmap. 1 when something was converted; 0 when nothing was (clipped
// away, the lock failed, a bitmap that does not check).
int Dib_ToSurface(Surface* surface, int32_t x, int32_t y, const void* dib, uint32_t size,
                  const Rect* srcRect);

// Loads path (at most BMP_MAX_PATH bytes) with Bmp_Load into a new surface of
// the picture's size: in system memory when videoMemory is 0, else with the
// memory left to the driver. When size is given it receives the picture's
// width and height, also when making the surface fails. Null on failure.
Surface* Surf_LoadBmp(const char* path, int videoMemory, BmpSize* size);
// The same from a stream (Bmp_LoadStream).
Surface* Surf_LoadBmpStream(DataStream* stream, const char* name, int videoMemory, BmpSize* size);
