// A Windows BMP file read from an archive entry into memory, and painted
// into a surface by the host's BMP reader (SDL's), which stands in for the
// window system's painting of device-independent bitmaps: 1, 4 and 8 bits
// with RLE4 and RLE8, 16 bits with 5-5-5 or bit fields, 24 and 32 bits, the
// longer V4 and V5 headers and top-down rows. Channels are narrowed to the
// display's layout (PixelFormat) by truncation; black paints 0, and no
// colour is treated specially.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Surface;
class DataStream;
class PacArchive;

class DibImage {
public:
    DibImage() = default;
    virtual ~DibImage() = default;
    DibImage(const DibImage&) = delete;
    DibImage& operator=(const DibImage&) = delete;

    // Reads the file whole from the stream's position to its end. False
    // (nothing kept) unless it begins with "BM"; the width and height come
    // from the info header (the height as a row count, also for top-down
    // files; 0 when the header is cut short).
    bool Load(DataStream* stream);
    // Load from an archive entry; false when it does not open.
    bool LoadEntry(PacArchive* archive, const char* name);
    void Free();

    // Decodes the file through the host's reader, once. False, with a debug
    // line naming the reader's reason, when it refuses the file or the file
    // claims more bytes than were read; the width and height are then those
    // of the decoded picture.
    bool Decode();
    // Paints the picture into surface at (x, y), clipped to the surface,
    // decoding it first when that has not been done. Returns the number of
    // rows painted; 0 when nothing was (a refused file: see Decode).
    int32_t Draw(Surface* surface, int32_t x, int32_t y);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }

private:
    bool Read(DataStream* stream);

    std::vector<uint8_t> bytes_;  // the whole file
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::string name_;  // for debug lines
    // After Decode: 0 not tried, 1 decoded, -1 refused.
    int decoded_ = 0;
    std::vector<uint32_t> xrgb_;  // the decoded rows, top first
};
