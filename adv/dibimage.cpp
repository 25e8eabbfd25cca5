// BMP files painted by the program's own reader or through the host's.
#include "adv/dibimage.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gfx/blitrows.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host_bmp.h"
#include "platform/io/datastream.h"
#include "platform/io/debug.h"

namespace {

// The largest file read: far beyond any picture of 32767 x 32767 that the
// surfaces can hold.
constexpr uint32_t kMaxFileSize = 256u << 20;

uint32_t U16(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
uint32_t U32(const uint8_t* p) {
    return U16(p) | U16(p + 2) << 16;
}

// How the host's reader widens a channel to 8 bits before it is narrowed
// again: a 5-bit value v as floor(v x 255 / 31); the green of a 5-6-5 word
// as 4v plus a third of its top three bits (the reader's table of 5-6-5
// words).
uint32_t Widen5(uint32_t v) {
    return v * 255 / 31;
}
uint32_t Widen6(uint32_t v) {
    return 4 * v + (v >> 3) / 3;
}

// Packs 8-bit channels into the display's layout: each channel shifted
// down by its loss and up to its place. Two fixed layouts and the one
// PixelFormat describes, so that the usual ones are packed with constant
// shifts.
template <int LossR, int LossG, int LossB, int ShiftR, int ShiftG, int ShiftB>
struct FixedPack {
    uint16_t operator()(uint32_t r, uint32_t g, uint32_t b) const {
        return uint16_t((r >> LossR) << ShiftR | (g >> LossG) << ShiftG | (b >> LossB) << ShiftB);
    }
};
using Pack565 = FixedPack<3, 2, 3, 11, 5, 0>;
using Pack555 = FixedPack<3, 3, 3, 10, 5, 0>;

struct FormatPack {
    const PixelFormatInfo& f;
    uint16_t operator()(uint32_t r, uint32_t g, uint32_t b) const {
        return uint16_t((r >> f.lossR) << f.shiftR | (g >> f.lossG) << f.shiftG |
                        (b >> f.lossB) << f.shiftB);
    }
};

bool Is(const PixelFormatInfo& f, int lr, int lg, int lb, int sr, int sg, int sb) {
    return f.lossR == lr && f.lossG == lg && f.lossB == lb && f.shiftR == sr && f.shiftG == sg &&
           f.shiftB == sb;
}

// Calls body with the packer of the display's layout.
template <class Body>
void WithPacker(const PixelFormatInfo& f, Body body) {
    if (Is(f, 3, 2, 3, 11, 5, 0))
        body(Pack565{});
    else if (Is(f, 3, 3, 3, 10, 5, 0))
        body(Pack555{});
    else
        body(FormatPack{f});
}

// Row converters of the stored forms: count pixels from column first of a
// stored row into out.
template <class Pack>
void Row24(uint16_t* out, const uint8_t* in, int32_t first, int32_t count, Pack pack) {
    in += size_t(first) * 3;
    for (int32_t i = 0; i < count; ++i, in += 3)
        out[i] = pack(in[2], in[1], in[0]);
}

// The two usual layouts through the blitters' row packer.
void Row24(uint16_t* out, const uint8_t* in, int32_t first, int32_t count, Pack565) {
    Blt_PackRow24(out, in + size_t(first) * 3, count, false);
}
void Row24(uint16_t* out, const uint8_t* in, int32_t first, int32_t count, Pack555) {
    Blt_PackRow24(out, in + size_t(first) * 3, count, true);
}

template <class Pack>
void Row32(uint16_t* out, const uint8_t* in, int32_t first, int32_t count, Pack pack) {
    in += size_t(first) * 4;
    for (int32_t i = 0; i < count; ++i, in += 4)
        out[i] = pack(in[2], in[1], in[0]);
}

void Row8(uint16_t* out, const uint8_t* in, int32_t first, int32_t count, const uint16_t* lut) {
    in += first;
    for (int32_t i = 0; i < count; ++i)
        out[i] = lut[in[i]];
}

// 1 and 4 bits: the leftmost pixel in the high bits of each byte.
template <int Bits>
void RowPacked(uint16_t* out, const uint8_t* in, int32_t first, int32_t count,
               const uint16_t* lut) {
    constexpr int kPerByte = 8 / Bits;
    constexpr uint32_t kMask = (1u << Bits) - 1;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t c = first + i;
        const int shift = 8 - Bits - (c % kPerByte) * Bits;
        out[i] = lut[(in[c / kPerByte] >> shift) & kMask];
    }
}

// 16-bit words through the tables of the three channels (the widened
// channel packed into the display's layout, by the channel's value).
struct Tables16 {
    uint16_t r[32], g[64], b[32];
    int rShift;         // 10 or 11
    uint32_t gMask;     // 31 or 63
    bool same = false;  // the display's layout is the file's: the words pass
    uint16_t keep;      // the bits of the word that pass
};

Tables16 MakeTables16(bool is565, const PixelFormatInfo& f) {
    Tables16 t{};
    FormatPack pack{f};
    t.rShift = is565 ? 11 : 10;
    t.gMask = is565 ? 63 : 31;
    t.keep = is565 ? 0xFFFF : 0x7FFF;
    t.same = true;
    for (uint32_t v = 0; v < 32; ++v) {
        t.r[v] = pack(Widen5(v), 0, 0);
        t.b[v] = pack(0, 0, Widen5(v));
        t.same = t.same && t.r[v] == v << t.rShift && t.b[v] == v;
    }
    for (uint32_t v = 0; v <= t.gMask; ++v) {
        t.g[v] = pack(0, is565 ? Widen6(v) : Widen5(v), 0);
        t.same = t.same && t.g[v] == v << 5;
    }
    return t;
}

void Row16(uint16_t* out, const uint8_t* in, int32_t first, int32_t count, const Tables16& t) {
    in += size_t(first) * 2;
    if (t.same) {
        for (int32_t i = 0; i < count; ++i)
            out[i] = uint16_t(U16(in + 2 * i) & t.keep);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t w = U16(in + 2 * i);
        out[i] = uint16_t(t.r[(w >> t.rShift) & 31] | t.g[(w >> 5) & t.gMask] | t.b[w & 31]);
    }
}

uint16_t* DestRow(const SurfaceDesc& desc, int32_t y) {
    return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(desc.pixels) +
                                       size_t(y) * size_t(desc.pitch));
}

// The part of a picture of width x rows at (x, y) that lands on the
// surface: destination columns [x0, x1) and rows [y0, y1).
struct Visible {
    int32_t x0, x1, y0, y1;
};

Visible VisibleArea(const SurfaceDesc& desc, int32_t x, int32_t y, int32_t width, int32_t rows) {
    return {std::max(x, 0), int32_t(std::min<int64_t>(int64_t(x) + width, desc.width)),
            std::max(y, 0), int32_t(std::min<int64_t>(int64_t(y) + rows, desc.height))};
}

// Pictures of this many bytes and more are written out with stores that go
// around the cache: a picture being loaded is not drawn from at once, and
// its rows need not be read in before they are overwritten.
constexpr size_t kStreamedBytes = 256 * 1024;

bool Streamed(const Visible& v) {
    return v.x0 < v.x1 && v.y0 < v.y1 &&
           size_t(v.x1 - v.x0) * size_t(v.y1 - v.y0) * 2 >= kStreamedBytes;
}

// Copies n pixels of a finished row into the surface.
void PutRow(uint16_t* out, const uint16_t* in, size_t n, bool stream) {
#if defined(__SSE2__)
    if (stream) {
        size_t i = 0;
        for (; i < n && (reinterpret_cast<uintptr_t>(out + i) & 15); ++i)
            out[i] = in[i];
        for (; i + 8 <= n; i += 8)
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + i),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
        for (; i < n; ++i)
            out[i] = in[i];
        return;
    }
#else
    (void)stream;
#endif
    std::memcpy(out, in, n * 2);
}

// After the rows of PutRow: its stores are ordered before what follows.
void EndStreamedRows() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

// Fills n pixels with value.
void Fill16(uint16_t* out, size_t n, uint16_t value) {
    typedef uint16_t Wide __attribute__((vector_size(16)));
    const Wide wide = Wide{} + value;
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
        std::memcpy(out + i, &wide, sizeof wide);
    for (; i < n; ++i)
        out[i] = value;
}

// Value i of a count of stored values: bytes, or nibbles from the high one.
uint32_t StoredValue(const uint8_t* p, int64_t i, bool nibbles) {
    return nibbles ? (i & 1 ? p[i / 2] & 15u : uint32_t(p[i / 2]) >> 4) : p[i];
}

// The run-length rows (RLE8, or RLE4 with rle8 false) from offset, bottom
// row first: a count and a value (at 4 bits two values taken in turn), or
// an escape 0 followed by 0 (the next row), 1 (the end), 2 and two bytes (a
// move right and up) or a count of stored values padded to whole pairs of
// bytes. sink.Fill, Pair and Stored take each run at its row (from the
// bottom) and column and say whether it is acceptable; sink.Skip is told
// of the pixels passed over by a row's end, a move and the end. True when
// the end is reached within the bytes and every run was taken; the host's
// reader then paints the same.
template <class Sink>
bool WalkRle(bool rle8, const uint8_t* p, size_t size, size_t offset, const Sink& sink) {
    size_t at = offset;
    int64_t row = 0, col = 0;
    for (;;) {
        if (at > size || size - at < 2)
            return false;
        const uint32_t n = p[at], c = p[at + 1];
        at += 2;
        if (n) {
            const bool ok =
                rle8 ? sink.Fill(row, col, n, c) : sink.Pair(row, col, n, c >> 4, c & 15);
            if (!ok)
                return false;
            col += n;
            continue;
        }
        switch (c) {
            case 0:
                sink.Skip(row, col, row + 1, 0);
                col = 0;
                ++row;
                break;
            case 1:
                sink.Skip(row, col, INT64_MAX, 0);
                return true;
            case 2: {
                if (size - at < 2)
                    return false;
                const int64_t toRow = row + p[at + 1], toCol = col + p[at];
                sink.Skip(row, col, toRow, toCol);
                row = toRow;
                col = toCol;
                at += 2;
                break;
            }
            default: {
                const size_t bytes = rle8 ? c : (c + 1) / 2;
                const size_t pad = bytes & 1;
                if (size - at < bytes + pad)
                    return false;
                if (!sink.Stored(row, col, c, p + at, !rle8))
                    return false;
                col += c;
                at += bytes + pad;
                break;
            }
        }
    }
}

}  // namespace

bool DibImage::Load(DataStream* stream) {
    Free();
    return Read(stream);
}

bool DibImage::Read(DataStream* stream) {
    if (!stream || !stream->IsOpen())
        return false;
    const uint32_t start = stream->Tell();
    stream->Seek(0, 2);
    const uint32_t end = stream->Tell();
    stream->Seek(int32_t(start), 0);
    if (end <= start)
        return false;
    const uint32_t size = end - start;
    if (size > kMaxFileSize) {
        Sys_DebugPrint("DibImage: %s has %u bytes, more than a picture can hold", name_.c_str(),
                       size);
        return false;
    }
    std::vector<uint8_t> bytes(size);
    bytes.resize(stream->Read(bytes.data(), size));
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    // The size as the info header gives it: the short OS/2 header has two
    // 16-bit fields, the others two 32-bit ones.
    int32_t w = 0, h = 0;
    if (bytes.size() >= 18) {
        const uint32_t infoSize = U32(&bytes[14]);
        if (infoSize == 12 && bytes.size() >= 22) {
            w = int32_t(U16(&bytes[18]));
            h = int16_t(U16(&bytes[20]));
        } else if (infoSize != 12 && bytes.size() >= 26) {
            w = int32_t(U32(&bytes[18]));
            h = int32_t(U32(&bytes[22]));
        }
    }
    bytes_ = std::move(bytes);
    width_ = w;
    height_ = h == INT32_MIN ? 0 : std::abs(h);
    return true;
}

bool DibImage::LoadEntry(PacArchive* archive, const char* name) {
    Free();
    DataStream stream;
    if (!archive || !name || !stream.OpenEntry(archive, name))
        return false;
    name_ = name;
    const bool ok = Read(&stream);
    stream.Close();
    return ok;
}

void DibImage::Free() {
    bytes_.clear();
    bytes_.shrink_to_fit();
    xrgb_.clear();
    xrgb_.shrink_to_fit();
    width_ = height_ = 0;
    decoded_ = 0;
    native_ = false;
    name_.clear();
}

bool DibImage::ReadForm() {
    const uint8_t* p = bytes_.data();
    const size_t size = bytes_.size();
    // What the host refuses before its reader sees the file is left to it,
    // with its reason; past that check the size lies within 1..32767 each
    // way, the pixel offset within the file and plain rows within its bytes.
    if (!Host_CheckBmp(p, size, nullptr))
        return false;
    Form f;
    const uint32_t infoSize = U32(p + 14);
    uint32_t compression = 0, colorsUsed = 0;
    size_t headerEnd;
    int64_t height;
    if (infoSize == 12) {
        // The OS/2 header: 16-bit fields, no compression, a table of
        // three-byte entries. The host's reader takes its height unsigned.
        f.width = int32_t(U16(p + 18));
        height = int16_t(U16(p + 20));
        if (height < 0)
            return false;
        f.bits = U16(p + 24);
        headerEnd = 26;
    } else if (infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 108 ||
               infoSize == 124) {
        if (size < 14 + size_t(infoSize))
            return false;
        f.width = int32_t(U32(p + 18));
        height = int32_t(U32(p + 22));
        f.bits = U16(p + 28);
        compression = U32(p + 30);
        colorsUsed = U32(p + 46);
        headerEnd = 14 + size_t(infoSize);
    } else {
        return false;
    }
    f.topDown = height < 0;
    f.rows = int32_t(height < 0 ? -height : height);
    switch (f.bits) {
        case 1:
        case 4:
        case 8:
            if (compression == 1 && f.bits == 8)
                f.rle = 8;
            else if (compression == 2 && f.bits == 4)
                f.rle = 4;
            else if (compression != 0)
                return false;
            // Run-length rows are stored bottom-up only.
            if (f.rle && f.topDown)
                return false;
            break;
        case 16:
        case 32:
            if (compression != 0 && compression != 3)
                return false;
            break;
        case 24:
            if (compression != 0)
                return false;
            break;
        default:
            return false;
    }
    if (compression == 3) {
        // The masks follow the 40 bytes of the header's first part, inside a
        // longer header or after a 40-byte one; from 56 bytes on an alpha
        // mask comes with them.
        if (size < 14 + 40 + 12)
            return false;
        const uint32_t r = U32(p + 54), g = U32(p + 58), b = U32(p + 62);
        const uint32_t a = infoSize >= 56 ? U32(p + 66) : 0;
        if (f.bits == 16) {
            if (a != 0)
                return false;
            if (r == 0xF800 && g == 0x07E0 && b == 0x001F)
                f.is565 = true;
            else if (!(r == 0x7C00 && g == 0x03E0 && b == 0x001F))
                return false;
        } else if (r != 0xFF0000 || g != 0xFF00 || b != 0xFF || (a != 0 && a != 0xFF000000)) {
            return false;
        }
    }
    if (f.bits <= 8) {
        // The colour table follows the header, whole within the file.
        const uint32_t full = 1u << f.bits;
        if (colorsUsed > full)
            return false;
        f.paletteCount = colorsUsed ? colorsUsed : full;
        const size_t entry = infoSize == 12 ? 3 : 4;
        if (headerEnd + size_t(f.paletteCount) * entry > size)
            return false;
        for (uint32_t i = 0; i < f.paletteCount; ++i) {
            const uint8_t* e = p + headerEnd + i * entry;
            f.palette[i] = uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
        }
    }
    f.offset = U32(p + 10);
    f.stride = (size_t(f.width) * f.bits + 31) / 32 * 4;
    form_ = f;
    return f.rle ? CheckRuns() : CheckIndexes();
}

bool DibImage::CheckIndexes() const {
    const Form& f = form_;
    if (f.bits > 8 || f.paletteCount >= (1u << f.bits))
        return true;
    for (int32_t row = 0; row < f.rows; ++row) {
        const uint8_t* in = bytes_.data() + f.offset + size_t(row) * f.stride;
        for (int32_t c = 0; c < f.width; ++c) {
            const uint32_t v = f.bits == 8
                                   ? in[c]
                                   : (in[c * f.bits / 8] >> (8 - f.bits - (c * f.bits) % 8)) &
                                         ((1u << f.bits) - 1);
            if (v >= f.paletteCount)
                return false;
        }
    }
    return true;
}

bool DibImage::CheckRuns() const {
    const Form& f = form_;
    // Every pixel inside the picture and the colour table.
    auto inside = [&](int64_t row, int64_t col, int64_t n) {
        return row < f.rows && col + n <= f.width;
    };
    struct Checker {
        decltype(inside)& in;
        uint32_t count;
        bool Fill(int64_t row, int64_t col, int64_t n, uint32_t value) const {
            return in(row, col, n) && value < count;
        }
        bool Pair(int64_t row, int64_t col, int64_t n, uint32_t hi, uint32_t lo) const {
            return in(row, col, n) && hi < count && (n < 2 || lo < count);
        }
        bool Stored(int64_t row, int64_t col, int64_t n, const uint8_t* p, bool nibbles) const {
            if (!in(row, col, n))
                return false;
            for (int64_t i = 0; i < n; ++i)
                if (StoredValue(p, i, nibbles) >= count)
                    return false;
            return true;
        }
        void Skip(int64_t, int64_t, int64_t, int64_t) const {}
    } checker{inside, f.paletteCount};
    return WalkRle(f.rle == 8, bytes_.data(), bytes_.size(), f.offset, checker);
}

void DibImage::PaintRuns(const SurfaceDesc& desc, int32_t x, int32_t y, const uint16_t* lut,
                         uint16_t* line) const {
    // Each stored row is put together in line, every pixel of it from the
    // runs and the entries passed over, and written out as the walk leaves
    // it (the rows are walked in their order, each once).
    struct Painter {
        const Form& f;
        const Visible v;
        const SurfaceDesc& desc;
        int32_t x, y;
        const uint16_t* lut;
        uint16_t* line;
        bool stream;
        bool Fill(int64_t row, int64_t col, int64_t n, uint32_t value) const {
            if (row < f.rows)
                Fill16(line + col, size_t(n), lut[value]);
            return true;
        }
        bool Pair(int64_t row, int64_t col, int64_t n, uint32_t hi, uint32_t lo) const {
            if (row < f.rows)
                for (int64_t i = 0; i < n; ++i)
                    line[col + i] = lut[i & 1 ? lo : hi];
            return true;
        }
        bool Stored(int64_t row, int64_t col, int64_t n, const uint8_t* p, bool nibbles) const {
            if (row < f.rows)
                for (int64_t i = 0; i < n; ++i)
                    line[col + i] = lut[StoredValue(p, i, nibbles)];
            return true;
        }
        // The pixels passed over from (row, col) up to (toRow, toCol), in the
        // order the rows are stored, keep entry 0 of the table; each row
        // left behind is written out.
        void Skip(int64_t row, int64_t col, int64_t toRow, int64_t toCol) const {
            for (; row <= toRow && row < f.rows; ++row, col = 0) {
                const int64_t end = row == toRow ? std::min<int64_t>(toCol, f.width) : f.width;
                if (col < end)
                    Fill16(line + col, size_t(end - col), lut[0]);
                if (row < toRow)
                    Flush(row);
            }
        }
        void Flush(int64_t row) const {
            const int64_t dy = int64_t(y) + (f.rows - 1 - row);
            if (dy >= v.y0 && dy < v.y1 && v.x0 < v.x1)
                PutRow(DestRow(desc, int32_t(dy)) + v.x0, line + (v.x0 - x), size_t(v.x1 - v.x0),
                       stream);
        }
    };
    const Visible v = VisibleArea(desc, x, y, form_.width, form_.rows);
    const Painter painter{form_, v, desc, x, y, lut, line, Streamed(v)};
    WalkRle(form_.rle == 8, bytes_.data(), bytes_.size(), form_.offset, painter);
}

void DibImage::PaintForm(const SurfaceDesc& desc, int32_t x, int32_t y) const {
    const Form& f = form_;
    const PixelFormatInfo& pf = PixelFormat;
    uint16_t lut[256] = {};
    if (f.bits <= 8) {
        FormatPack pack{pf};
        for (uint32_t i = 0; i < f.paletteCount; ++i) {
            const uint32_t c = f.palette[i];
            lut[i] = pack((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
        }
    }
    std::vector<uint16_t> line(size_t(f.width));
    if (f.rle) {
        PaintRuns(desc, x, y, lut, line.data());
        EndStreamedRows();
        return;
    }
    const Visible v = VisibleArea(desc, x, y, f.width, f.rows);
    const int32_t first = v.x0 - x, count = v.x1 - v.x0;
    if (count <= 0)
        return;
    Tables16 t16{};
    if (f.bits == 16)
        t16 = MakeTables16(f.is565, pf);
    // Each visible row converted: into line and written out from there when
    // the rows are streamed, else into the surface itself.
    const bool stream = Streamed(v);
    auto rows = [&](auto row) {
        for (int32_t dy = v.y0; dy < v.y1; ++dy) {
            const int32_t sy = dy - y;
            const int32_t stored = f.topDown ? sy : f.rows - 1 - sy;
            const uint8_t* in = bytes_.data() + f.offset + size_t(stored) * f.stride;
            uint16_t* out = DestRow(desc, dy) + v.x0;
            if (!stream) {
                row(out, in);
                continue;
            }
            row(line.data(), in);
            PutRow(out, line.data(), size_t(count), true);
        }
        EndStreamedRows();
    };
    switch (f.bits) {
        case 1:
            rows([&](uint16_t* out, const uint8_t* in) {
                RowPacked<1>(out, in, first, count, lut);
            });
            break;
        case 4:
            rows([&](uint16_t* out, const uint8_t* in) {
                RowPacked<4>(out, in, first, count, lut);
            });
            break;
        case 8:
            rows([&](uint16_t* out, const uint8_t* in) { Row8(out, in, first, count, lut); });
            break;
        case 16:
            rows([&](uint16_t* out, const uint8_t* in) { Row16(out, in, first, count, t16); });
            break;
        case 24:
            WithPacker(pf, [&](auto pack) {
                rows([&](uint16_t* out, const uint8_t* in) { Row24(out, in, first, count, pack); });
            });
            break;
        case 32:
            WithPacker(pf, [&](auto pack) {
                rows([&](uint16_t* out, const uint8_t* in) { Row32(out, in, first, count, pack); });
            });
            break;
        default:
            break;
    }
}

bool DibImage::Decode() {
    if (decoded_ != 0)
        return decoded_ > 0;
    if (bytes_.empty()) {
        decoded_ = -1;
        return false;
    }
    if (!hostOnly_ && ReadForm()) {
        width_ = form_.width;
        height_ = form_.rows;
        native_ = true;
        decoded_ = 1;
        return true;
    }
    int32_t w = 0, h = 0;
    std::string error;
    if (!Host_DecodeBmp(bytes_.data(), bytes_.size(), &w, &h, &xrgb_, &error)) {
        Sys_DebugPrint("DibImage: %s cannot be painted: %s", name_.c_str(), error.c_str());
        decoded_ = -1;
        return false;
    }
    width_ = w;
    height_ = h;
    decoded_ = 1;
    return true;
}

int32_t DibImage::Draw(Surface* surface, int32_t x, int32_t y) {
    if (!surface || !Decode())
        return 0;
    SurfaceDesc desc;
    if (!Surf_Lock(surface, &desc))
        return 0;
    const PixelFormatInfo& f = PixelFormat;
    const Visible v = VisibleArea(desc, x, y, width_, height_);
    const int32_t x0 = v.x0, x1 = v.x1, y0 = v.y0, y1 = v.y1;
    if (native_) {
        PaintForm(desc, x, y);
        Surf_Unlock(surface);
        return x0 < x1 ? std::max(y1 - y0, 0) : 0;
    }
    int32_t rows = 0;
    for (int32_t dy = y0; dy < y1; ++dy, ++rows) {
        const uint32_t* in = xrgb_.data() + size_t(dy - y) * width_;
        uint16_t* out = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(desc.pixels) +
                                                    size_t(dy) * desc.pitch);
        for (int32_t dx = x0; dx < x1; ++dx) {
            const uint32_t p = in[dx - x];
            const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            out[dx] = uint16_t((r >> f.lossR) << f.shiftR | (g >> f.lossG) << f.shiftG |
                               (b >> f.lossB) << f.shiftB);
        }
    }
    Surf_Unlock(surface);
    return x0 < x1 ? rows : 0;
}
