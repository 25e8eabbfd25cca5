// A Windows BMP file read from an archive entry into memory, and painted
// into a surface by the host's BMP reader (SDL's), which stands in for the
// window system's painting of device-independent bitmaps: 1, 4 and 8 bits
// with RLE4 and RLE8, 16 bits with 5-5-5 or bit fields, 24 and 32 bits, the
// longer V4 and V5 headers and top-down rows. Channels are narrowed to the
// display's layout by truncation; black paints 0.
#pragma once

#include <cstdint>
#include <vector>

struct Surface;
class DataStream;
class PacArchive;

class DibImage {
public:
    DibImage() = default;
    virtual ~DibImage() = default;

    // Reads the file whole from the stream's position to its end. False
    // (nothing kept) unless it begins with "BM"; the width and height come
    // from the info header.
    bool Load(DataStream* stream);
    // Load from an archive entry; false when it does not open.
    bool LoadEntry(PacArchive* archive, const char* name);
    void Free();

    // Paints the picture into surface at (x, y), clipped to the surface.
    // Returns the number of rows painted; 0 (a debug line naming the
    // reader's reason) when the reader refuses the file or the file claims
    // more bytes than were read.
    int32_t Draw(Surface* surface, int32_t x, int32_t y) const;

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }

private:
    std::vector<uint8_t> bytes_;  // the whole file
    int32_t width_ = 0;
    int32_t height_ = 0;
    char name_[64] = {};  // for debug lines
};
