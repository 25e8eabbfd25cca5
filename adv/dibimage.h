// A Windows BMP file read from an archive entry into memory, and painted
// into a surface by the host's BMP reader (SDL's), which stands in for the
// window system's painting of device-independent bitmaps: 1, 4 and 8 bits
// with RLE4 and RLE8, 16 bits with 5-5-5 or bit fields, 24 and 32 bits, the
// longer V4 and V5 headers and top-down rows. Channels are narrowed to the
// display's layout (PixelFormat) by truncation; black paints 0, and no
// colour is treated specially.
//
// The forms pictures come in (1, 4 and 8 bits with a colour table, RLE8 and
// RLE4, 16 bits in 5-5-5 or 5-6-5, 24 bits, 32 bits with the usual masks;
// the OS/2, 40-byte, V2, V3, V4 and V5 headers; bottom-up and top-down rows)
// are painted by the program's own reader straight from the file's bytes
// into the surface, to the value what the host's reader paints (its widening
// of 5- and 6-bit channels included). A file of another form, or one the
// own reader finds anything unusual in (a run that leaves the picture, an
// index past the colour table, a colour table past the end, bytes that run
// out), goes through the host's reader, which paints or refuses it as it
// always has.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Surface;
struct SurfaceDesc;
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

    // Decode through the host's reader whatever the file's form: the
    // reference that the own reader is held to (tests). Set before Decode.
    void SetHostReaderOnly(bool on) { hostOnly_ = on; }
    // After a successful Decode: true when the own reader took the file.
    bool ReadNatively() const { return decoded_ > 0 && native_; }

private:
    // What the own reader found in a file of a form it paints.
    struct Form {
        int32_t width = 0;
        int32_t rows = 0;
        uint32_t bits = 0;  // 1, 4, 8, 16, 24 or 32
        uint32_t rle = 0;   // 8 or 4 for run-length rows, else 0
        bool topDown = false;
        bool is565 = false;  // 16 bits: 5-6-5 words, else 5-5-5
        size_t offset = 0;   // of the pixel data in the file
        size_t stride = 0;   // bytes of a stored row
        uint32_t paletteCount = 0;
        uint32_t palette[256] = {};  // 0xRRGGBB
    };

    bool Read(DataStream* stream);
    // The own reader's check of bytes_: true (form_ filled) when it paints
    // the file exactly as the host's reader would.
    bool ReadForm();
    bool CheckIndexes() const;
    bool CheckRuns() const;
    void PaintRuns(const SurfaceDesc& desc, int32_t x, int32_t y, const uint16_t* lut,
                   uint16_t* line) const;
    void PaintForm(const SurfaceDesc& desc, int32_t x, int32_t y) const;

    std::vector<uint8_t> bytes_;  // the whole file
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::string name_;  // for debug lines
    // After Decode: 0 not tried, 1 decoded, -1 refused.
    int decoded_ = 0;
    std::vector<uint32_t> xrgb_;  // the decoded rows, top first (host's reader)
    bool hostOnly_ = false;
    bool native_ = false;  // decoded by the own reader: form_ holds the file's form
    Form form_;
};
