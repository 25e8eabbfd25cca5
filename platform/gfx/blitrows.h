// Row operations of the plain and masked blits that have a vector path: the
// keyed copy, the gather of the source pixels (and mask bytes) that land on
// a scaled or mirrored row, and the masked rows of the adventure's pictures.
//
// Each has its plain scalar code beside it, which is the reference: the
// vector path gives the same pixels for every input. The vector paths work
// on sixteen pixels at a time; on a machine with AVX2 a second build of
// each uses the 32-byte registers (chosen when the program loads).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// The vector paths are taken while this is set (from the start); cleared,
// every row operation here runs its scalar code, so that a test can draw the
// same blit both ways.
void Blt_UseVectorRows(bool on);
bool Blt_VectorRows();

// ---------------------------------------------------------------------------
// Keyed copy

// Copies count pixels, leaving the destination alone where the source
// pixel is within low..high (no pixel is when low > high). The rows do not
// overlap.
void Blt_CopyRowKeyed(uint16_t* dst, const uint16_t* src, int32_t count, uint32_t low,
                      uint32_t high);
void Blt_CopyRowKeyedScalar(uint16_t* dst, const uint16_t* src, int32_t count, uint32_t low,
                            uint32_t high);

// ---------------------------------------------------------------------------
// 24-bit picture rows: count pixels of blue, green and red bytes packed into
// the display's layout, each channel's top bits kept (5-6-5, or 5-5-5 when
// is555). The bytes of in[0 .. 3 x count - 1] are all that is read.

void Blt_PackRow24(uint16_t* out, const uint8_t* in, int32_t count, bool is555);
void Blt_PackRow24Scalar(uint16_t* out, const uint8_t* in, int32_t count, bool is555);

// ---------------------------------------------------------------------------
// Gathers: out[j] = row[columns[j]]

void Blt_GatherRowScalar(uint16_t* out, const uint16_t* row, const int32_t* columns, int32_t count);
void Blt_GatherBytesScalar(uint8_t* out, const uint8_t* row, const int32_t* columns, int32_t count);

// The source columns of the rows of one scaled or mirrored blit, laid out
// once for the blit: for each run of eight destination columns whose
// source columns lie within eight neighbouring pixels, the first of those
// pixels and the shuffle that puts them in place. Runs that do not fit (a
// blit that shrinks), runs that would read past limit and the last few
// columns are gathered one at a time.
class BltGather {
public:
    // columns[0..count-1] each in 0..limit-1, where limit is how many
    // pixels (or mask bytes) can be read from the start of a row. The
    // columns are read again by every gather: they must outlive the plan.
    // Without memory for the plan the gathers go one pixel at a time. A
    // gather planned again keeps its memory for the new plan.
    void Plan(const int32_t* columns, int32_t count, int32_t limit);
    void Pixels(uint16_t* out, const uint16_t* row) const;
    void Bytes(uint8_t* out, const uint8_t* row) const;

    struct Block {
        int32_t base;        // the first source column of the run; -1: one at a time
        uint8_t pixels[16];  // the shuffle of the sixteen bytes of eight pixels at base
        uint8_t bytes[16];   // of the eight bytes at base (the upper half unused)
    };

private:
    const int32_t* columns_ = nullptr;
    int32_t count_ = 0;
    int32_t blocks_ = 0;  // whole runs of eight laid out in plan_
    int32_t room_ = 0;    // the runs plan_ has room for, kept for the next plan
    std::unique_ptr<Block[]> plan_;
};

// ---------------------------------------------------------------------------
// Masked rows: each destination pixel d from its source pixel s and the
// source's mask byte m (0..255), in the layout is555 names. With the
// pixel arithmetic below (scale, blend, toward white), and a = min(m, 32):
//   ALPHA       m = 0: d; else level = a x param / 32 (param 0..32):
//               32 gives s, else blend(d, s, level)
//   SHADOW      m = 0: d; else scale(d, 32 - a x param / 32) (param 0..32)
//   WIPE_BLACK  v = m + param - 32 (param 0..63): below 0 black, up to 32
//               scale(s, v), above s
//   WIPE_WHITE  v = param - m (param 0..63): below 0 s, up to 32
//               toward white(s, v), above white
//   SOFT_WIPE   v = m + param - 32 (param 0..63): above 32 s, above 0
//               blend(d, s, v), else d
// A parameter beyond its range is taken as its end. A null mask reads as
// every byte 32.
enum BltMaskRule : int32_t {
    BLTMASK_ALPHA,
    BLTMASK_SHADOW,
    BLTMASK_WIPE_BLACK,
    BLTMASK_WIPE_WHITE,
    BLTMASK_SOFT_WIPE,
};
struct BltMask {
    BltMaskRule rule;
    int32_t param;
    bool is555;
};

// Source row, mask row and destination row side by side.
void Blt_MaskRow(const BltMask& op, uint16_t* dst, const uint16_t* src, const uint8_t* mask,
                 int32_t count);
// The plain code, pixel by pixel from left to right: pixel j reads src and
// mask at columns[j] (null: at j), so it also serves a scaled row read
// straight from its source, and a row drawn within one picture.
void Blt_MaskRowScalar(const BltMask& op, uint16_t* dst, const uint16_t* src, const uint8_t* mask,
                       const int32_t* columns, int32_t count);

// The pixel arithmetic, per channel with k 0..32: scale gives floor(c x k /
// 32) (red and blue by krb, green by kg, bit 15 of a 5-5-5 pixel dropped);
// blend(d, s, a) = scale(d, 32 - a) + scale(s, a); toward white moves every
// channel k / 32 of its way to full: c + floor((max - c) x k / 32).
inline uint16_t Blt_ScalePixel(uint32_t p, uint32_t krb, uint32_t kg, bool is555) {
    // Red and blue are worked together under their combined mask: a product
    // of a channel and a level of 0..32 stays clear of its neighbour's bits.
    const uint32_t rb = is555 ? 0x7C1F : 0xF81F;
    const uint32_t g = is555 ? 0x03E0 : 0x07E0;
    return uint16_t(((((p & rb) * krb) >> 5) & rb) | ((((p & g) * kg) >> 5) & g));
}
inline uint16_t Blt_BlendPixel(uint32_t d, uint32_t s, uint32_t a, bool is555) {
    return uint16_t(Blt_ScalePixel(d, 32 - a, 32 - a, is555) + Blt_ScalePixel(s, a, a, is555));
}
inline uint16_t Blt_TowardWhite(uint32_t p, uint32_t k, bool is555) {
    return uint16_t(p + Blt_ScalePixel(~p & (is555 ? 0x7FFFu : 0xFFFFu), k, k, is555));
}
