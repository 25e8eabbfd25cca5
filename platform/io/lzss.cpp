// The LZSS decoder of the method-1 archive entries.
#include <cstring>

#include "platform/io/codec.h"
#include "platform/io/debug.h"

LzssCodec::LzssCodec() = default;

LzssCodec::~LzssCodec() = default;

// Each byte that goes to out also goes into ring_, and references copy from the ring, not from
// out. The result is the number of bytes written, which damaged or short input can leave below
// outLen; the rest of out is not touched.
uint32_t LzssCodec::Decode(void* out, uint32_t outLen, const void* in, uint32_t inLen) {
    uint8_t* dst = static_cast<uint8_t*>(out);
    const uint8_t* src = static_cast<const uint8_t*>(in);
    if (!dst)
        outLen = 0;
    // A null input counts as empty, so the loop does not run and the result is 0.
    if (!src)
        inLen = 0;
    // Positions never written yet read as zero bytes.
    memset(ring_, 0, sizeof ring_);
    // References hold absolute ring positions, not distances, so the first write position is part
    // of the format.
    uint32_t r = kRingStart;
    uint32_t inPos = 0;
    uint32_t outPos = 0;

    while (inPos < inLen) {
        const uint32_t flags = src[inPos++];
        // The lowest bit belongs to the first token. The last group may hold fewer than eight
        // tokens, so the end of the input ends it too.
        for (int bit = 0; bit < 8 && inPos < inLen; ++bit) {
            if (outPos == outLen) {
                Sys_DebugPrint("LzssCodec: data beyond the %u-byte output dropped", outLen);
                return outPos;
            }
            if (flags & (1u << bit)) {
                const uint8_t c = src[inPos++];
                dst[outPos++] = c;
                ring_[r] = c;
                r = (r + 1) & (kRingSize - 1);
                continue;
            }
            if (inLen - inPos < 2) {
                Sys_DebugPrint("LzssCodec: the input ends inside a reference");
                return outPos;
            }
            const uint32_t b0 = src[inPos];
            const uint32_t b1 = src[inPos + 1];
            inPos += 2;
            // Twelve bits of position and four of length: bytes 0x10 0x25 give position 0x210 and
            // length 5 + 3 = 8.
            const uint32_t position = b0 | ((b1 >> 4) << 8);
            uint32_t length = (b1 & 15) + 3;
            // outPos never passes outLen, so the subtraction cannot wrap.
            if (length > outLen - outPos) {
                Sys_DebugPrint("LzssCodec: data beyond the %u-byte output dropped", outLen);
                length = outLen - outPos;
            }
            // One byte at a time: a reference may read what it has just
            // written.
            for (uint32_t k = 0; k < length; ++k) {
                const uint8_t c = ring_[(position + k) & (kRingSize - 1)];
                dst[outPos++] = c;
                ring_[r] = c;
                r = (r + 1) & (kRingSize - 1);
            }
        }
    }
    return outPos;
}
