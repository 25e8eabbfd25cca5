// The MS-ADPCM WAVE decoder.
#include <climits>
#include <cstring>

#include "platform/io/datastream.h"
#include "platform/io/debug.h"
#include "platform/io/memory.h"
#include "platform/sound/decoder.h"

namespace {

// The tables of the published MS-ADPCM format (a file's own coefficient
// table is not read).
constexpr int32_t kAdapt[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                768, 614, 512, 409, 307, 230, 230, 230};
// Weights of s1 and s2 in 1/256 units. Pair 1 (512, -256) predicts 2 x s1 - s2, a straight line
// through the last two samples.
constexpr int32_t kCoef1[7] = {256, 512, 0, 192, 240, 460, 392};
constexpr int32_t kCoef2[7] = {0, -256, 0, 64, 0, -208, -232};
// A step that keeps growing can only come from damaged data; this bound
// keeps the arithmetic in range and is never reached by an encoder.
constexpr int32_t kMaxDelta = INT32_MAX / 768;

// Lives for one block: DecodeBlocks loads it again from each block head, so an error does not
// carry into the next block.
struct Channel {
    int32_t predictor;
    int32_t delta;
    int32_t s1, s2;  // the last sample and the one before
};

int16_t I16(const uint8_t* p) {
    return int16_t(uint16_t(p[0] | p[1] << 8));
}

// Decodes one 4-bit code and updates the channel. With predictor 0, s1 = 100, delta 16 and code 9,
// the signed code is -7, the sample is 100 - 112 = -12, and the next delta is 614 x 16 / 256 = 38.
int16_t Nibble(Channel* c, uint32_t n) {
    const int64_t predicted =
        (int64_t(c->s1) * kCoef1[c->predictor] + int64_t(c->s2) * kCoef2[c->predictor]) >> 8;
    const int32_t signedN = n >= 8 ? int32_t(n) - 16 : int32_t(n);
    int64_t sample = predicted + int64_t(signedN) * c->delta;
    if (sample > 32767)
        sample = 32767;
    if (sample < -32768)
        sample = -32768;
    int32_t delta = int32_t((int64_t(kAdapt[n]) * c->delta) >> 8);
    // Without this floor a small step would scale down to 0 and stay there, since each new step is
    // a multiple of the last.
    if (delta < 16)
        delta = 16;
    if (delta > kMaxDelta)
        delta = kMaxDelta;
    c->delta = delta;
    // s2 must take the old s1 before s1 is replaced. The clamped sample is stored, so the next
    // prediction starts from what was really output.
    c->s2 = c->s1;
    c->s1 = int32_t(sample);
    return int16_t(sample);
}

}  // namespace

uint32_t AdpcmDecoder::DecodeBlocks(const uint8_t* data, uint32_t size, uint32_t channels,
                                    uint32_t blockAlign, uint32_t samplesPerBlock, int16_t* out,
                                    uint32_t outMax) {
    if (channels < 1 || channels > 2)
        return 0;
    // Per channel: one predictor byte, then delta, s1 and s2 of two bytes each. The fields are
    // grouped by kind, so in stereo the predictors are at 0 and 1, the deltas at 2 and 4, s1 at 6
    // and 8, s2 at 10 and 12.
    const uint32_t head = 7 * channels;
    if (blockAlign < head)
        return 0;
    // Samples per channel that a block's bytes hold, the head's two included.
    const uint32_t fits = 2 + (blockAlign - head) * 2 / channels;
    // A mono block of 256 bytes holds 2 + 249 x 2 = 500 samples, so a larger samplesPerBlock is
    // cut to 500. The minimum is 2 because the head's samples are written in any case.
    uint32_t cap = samplesPerBlock < fits ? samplesPerBlock : fits;
    if (cap < 2)
        cap = 2;
    const uint32_t room = outMax / 2;  // samples
    uint32_t written = 0;
    auto put = [&](int32_t v) {
        if (written >= room)
            return false;
        out[written++] = int16_t(v);
        return true;
    };
    // The 64-bit offset keeps start + blockAlign from wrapping when size is near the 32-bit limit.
    for (uint64_t start = 0; start < size; start += blockAlign) {
        const uint64_t end = start + blockAlign < size ? start + blockAlign : size;
        if (end - start < head)
            break;
        const uint8_t* p = data + start;
        Channel ch[2] = {};
        for (uint32_t c = 0; c < channels; ++c) {
            // The predictor indexes tables of seven entries. Blocks decoded before this one still
            // count in the result.
            if (p[c] >= 7)
                return written * 2;
            ch[c].predictor = p[c];
            ch[c].delta = I16(p + channels + 2 * c);
            ch[c].s1 = I16(p + 3 * channels + 2 * c);
            ch[c].s2 = I16(p + 5 * channels + 2 * c);
        }
        // s2 is the older sample, so it goes out first, for both channels, and then s1; this gives
        // interleaved frames in time order.
        for (uint32_t c = 0; c < channels; ++c)
            if (!put(ch[c].s2))
                return written * 2;
        for (uint32_t c = 0; c < channels; ++c)
            if (!put(ch[c].s1))
                return written * 2;
        uint32_t count = 2;
        for (uint64_t at = start + head; count < cap && at < end; ++at) {
            const uint8_t b = data[at];
            if (channels == 1) {
                if (!put(Nibble(&ch[0], b >> 4)))
                    return written * 2;
                // An odd cap ends a mono block after the high nibble, and the low one is skipped
                // as padding.
                if (++count < cap) {
                    if (!put(Nibble(&ch[0], b & 15)))
                        return written * 2;
                    ++count;
                }
            } else {
                // A frame needs room for both channels.
                if (written + 2 > room)
                    return written * 2;
                put(Nibble(&ch[0], b >> 4));
                put(Nibble(&ch[1], b & 15));
                ++count;
            }
        }
    }
    return written * 2;
}

int AdpcmDecoder::Open(DataStream* stream) {
    WaveWalk walk;
    if (!Wave_WalkToFormat(stream, &walk))
        return 0;
    stream_ = stream;
    if (walk.fmtSize < sizeof(WaveFormat) + 4)
        return 0;
    WaveFormat f;
    Wave_ReadFormat(stream, sizeof(WaveFormat), &f);
    const uint32_t samplesPerBlock = stream->ReadU16();
    stream->ReadU16();  // coefficient pairs: the published table is used
    if (f.formatTag != WAVE_FORMAT_ADPCM)
        return 0;
    const uint32_t channels = f.channels, align = f.blockAlign;
    if ((channels != 1 && channels != 2) || align < 7 * channels || samplesPerBlock < 2) {
        Sys_DebugPrint("AdpcmDecoder: inconsistent format: %u channels, block %u, %u samples",
                       channels, align, samplesPerBlock);
        return 0;
    }
    uint32_t size = 0;
    if (!Wave_WalkToData(stream, walk, &size))
        return 0;
    dataStart_ = stream->Tell();
    dataSize_ = size;
    // Each data byte holds at most two codes of two PCM bytes each, hence 4: 1000 bytes give at
    // most 4000. Block heads give less, so this is an upper bound. The clamp is the largest 32-bit
    // multiple of 4.
    const uint64_t total = uint64_t(size) * 4;
    total_ = total > 0xFFFFFFFCull ? 0xFFFFFFFCu : uint32_t(total);
    format_ = Wave_Pcm16(uint16_t(channels), f.samplesPerSec);
    samplesPerBlock_ = samplesPerBlock;
    blockAlign_ = align;
    done_ = false;
    return 1;
}

uint32_t AdpcmDecoder::Read(void* buffer, uint32_t n) {
    if (!stream_ || done_ || !buffer)
        return 0;
    // Set before anything can fail, so a later Read returns 0 even after a failed one. The first
    // call needs a buffer for the whole sound, up to Total() bytes, since output beyond n is not
    // kept.
    done_ = true;
    if (dataSize_ == 0)
        return 0;
    uint8_t* data = static_cast<uint8_t*>(Mem_Alloc(dataSize_));
    if (!data) {
        Sys_DebugPrint("AdpcmDecoder: no memory for %u bytes", dataSize_);
        return 0;
    }
    stream_->Seek(int32_t(dataStart_), 0);
    const uint32_t got = stream_->Read(data, dataSize_);
    // Passes the bytes really read, so a data chunk cut short is decoded as far as it goes.
    const uint32_t produced = DecodeBlocks(data, got, format_.channels, blockAlign_,
                                           samplesPerBlock_, static_cast<int16_t*>(buffer), n);
    Mem_Free(&data);
    return produced;
}
