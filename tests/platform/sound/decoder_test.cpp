// The sound decoders: which one takes a file, the RIFF walk over outside
// sizes, MS-ADPCM blocks, and decoding against independent tools.
#include "platform/sound/decoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/io/datastream.h"
#include "tests/platform/sound/sound_test_util.h"

using namespace soundtest;

namespace {

// The kind of decoder that takes the bytes, or "none".
std::string Taker(Bytes bytes, int withAdpcm = 1) {
    // The stream is declared before the decoder, so it is destroyed after it; the decoder is
    // opened on the stream and must not outlive it. The casts below ask for the real class, since
    // all decoders come back as SoundDecoder.
    auto s = Memory(bytes);
    std::unique_ptr<SoundDecoder> d(Snd_OpenDecoder(s.get(), withAdpcm));
    if (!d)
        return "none";
    if (dynamic_cast<PcmWaveDecoder*>(d.get()))
        return "pcm";
    if (dynamic_cast<OggDecoder*>(d.get()))
        return "ogg";
    if (dynamic_cast<AdpcmDecoder*>(d.get()))
        return "adpcm";
    return "?";
}

// The "fmt " data of an MS-ADPCM file: 18 bytes of WAVEFORMATEX (extra size
// 32), samples per block, the 7 coefficient pairs.
Bytes AdpcmFmt(uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t samplesPerBlock) {
    // The tag 2 is MS-ADPCM, with 4 bits per sample. The low byte of the extra size is at offset
    // 16, and 32 counts what follows the 18 bytes: 2 + 2 + 7 pairs of 4 bytes. That gives the 50
    // bytes in all.
    Bytes b = Fmt(2, channels, rate, 4, 18, blockAlign);
    b[16] = 32;
    PutU16(&b, samplesPerBlock);
    PutU16(&b, 7);
    const int16_t c1[7] = {256, 512, 0, 192, 240, 460, 392};
    const int16_t c2[7] = {0, -256, 0, 64, 0, -208, -232};
    for (int i = 0; i < 7; ++i) {
        // The cast keeps the bits of negative coefficients, so -256 is stored as 0xFF00.
        PutU16(&b, uint16_t(c1[i]));
        PutU16(&b, uint16_t(c2[i]));
    }
    return b;  // 50 bytes
}

// A mono block head: predictor, delta, first sample, second sample.
Bytes MonoHead(uint8_t predictor, int16_t delta, int16_t s1, int16_t s2) {
    // The head takes 1 + 3 x 2 = 7 bytes, the number that the sample counts in the tests below are
    // built on.
    Bytes b{predictor};
    PutU16(&b, uint16_t(delta));
    PutU16(&b, uint16_t(s1));
    PutU16(&b, uint16_t(s2));
    return b;
}

// Fills the block up to size behind the 7 bytes of its head. The size must be at least 7, or
// resize would cut the head itself. A block of 256 bytes has 249 bytes of nibbles.
Bytes MonoBlock(uint32_t size, int16_t s1, int16_t s2, uint8_t fill = 0x12) {
    Bytes b = MonoHead(1, 16, s1, s2);
    b.resize(size, fill);
    return b;
}

// Takes Total() as the room to provide and then shrinks the buffer to what Read delivered, because
// Total() may be more than the real length. A file that no decoder takes gives an empty result.
std::vector<int16_t> DecodeAll(Bytes bytes, int withAdpcm = 1) {
    auto s = Memory(bytes);
    std::unique_ptr<SoundDecoder> d(Snd_OpenDecoder(s.get(), withAdpcm));
    if (!d)
        return {};
    Bytes out(d->Total());
    out.resize(d->Read(out.data(), uint32_t(out.size())));
    return Samples16(out);
}

}  // namespace

// ---------------------------------------------------------------------------
// Which decoder takes a file.

TEST(SoundDecoders, TheFmtChunkDecidesTheDecoder) {
    // The last check after the loop picks the MS-ADPCM row by its index, 3, so a row added before
    // it would change what that check tests.
    struct Case {
        const char* what;
        Bytes file;
        const char* taker;
    } cases[] = {
        {"16-byte PCM", Riff({{"fmt ", Fmt(1, 2, 44100, 16, 16)}, {"data", Bytes(8)}}), "pcm"},
        {"16-byte, tag 2: the tag is not examined",
         Riff({{"fmt ", Fmt(2, 2, 44100, 16, 16)}, {"data", Bytes(8)}}), "pcm"},
        {"18-byte PCM", Riff({{"fmt ", Fmt(1, 1, 22050, 8, 18)}, {"data", Bytes(8)}}), "pcm"},
        {"50-byte MS-ADPCM",
         Riff({{"fmt ", AdpcmFmt(1, 22050, 256, 500)}, {"data", MonoBlock(256, 0, 0)}}), "adpcm"},
        {"50-byte, tag 1", Riff({{"fmt ", Fmt(1, 2, 44100, 16, 50)}, {"data", Bytes(8)}}), "none"},
        {"no data chunk", Riff({{"fmt ", Fmt(1, 2, 44100, 16, 16)}}), "none"},
        {"not RIFF", Bytes(64, 'x'), "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Taker(c.file), c.taker) << c.what;
    // Streams are never MS-ADPCM.
    EXPECT_EQ(Taker(cases[3].file, 0), "none");
}

// Snd_OpenDecoder is bypassed here, so that the refusal is seen to come from the PCM decoder's own
// Open and not from the order in which decoders are tried.
TEST(SoundDecoders, ADirectPcmDecoderRefusesA50ByteFmt) {
    Bytes file = Riff({{"fmt ", AdpcmFmt(1, 22050, 256, 500)}, {"data", MonoBlock(256, 0, 0)}});
    auto s = Memory(file);
    PcmWaveDecoder pcm;
    EXPECT_EQ(pcm.Open(s.get()), 0);
    // The failed attempt has already read from the stream, so the next decoder needs it back at
    // the start.
    s->Seek(0, 0);
    AdpcmDecoder adpcm;
    ASSERT_EQ(adpcm.Open(s.get()), 1);
    EXPECT_EQ(adpcm.Format().formatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(adpcm.Format().bitsPerSample, 16);
    // The total is an upper bound: each byte holds two nibbles and so gives at most two samples of
    // 2 bytes, 256 x 4 = 1024. The block's real 500 samples take 1000 bytes.
    EXPECT_EQ(adpcm.Total(), 256u * 4);
    EXPECT_EQ(adpcm.Seek(0), 0);  // not supported
}

// ---------------------------------------------------------------------------
// The RIFF walk: pad bytes and sizes from the file.

TEST(SoundDecoders, RiffWalkHonoursPadsAndBoundsSizes) {
    const Bytes pcm = {1, 2, 3, 4, 5, 6, 7, 8};
    // The third member of a chunk, where given, is the size its header claims in place of the real
    // one. An oversized data chunk is cut to the 8 bytes present, but an oversized chunk before it
    // makes the file refused, since the walk can't get past it to the data.
    struct Case {
        const char* what;
        Bytes file;
        uint32_t dataSize;  // 0: refused
    } cases[] = {
        {"odd chunk before fmt",
         Riff({{"LIST", {'a', 'b', 'c'}}, {"fmt ", Fmt(1, 2, 44100, 16, 16)}, {"data", pcm}}), 8},
        {"odd chunk between fmt and data",
         Riff({{"fmt ", Fmt(1, 2, 44100, 16, 16)}, {"junk", {9}}, {"data", pcm}}), 8},
        {"data claims more than the file holds",
         Riff({{"fmt ", Fmt(1, 2, 44100, 16, 16)}, {"data", pcm, 0x7FFFFFF0}}), 8},
        {"a skipped chunk claims more than the file holds",
         Riff({{"fmt ", Fmt(1, 2, 44100, 16, 16)}, {"junk", {1, 2}, 0xFFFFFFF0}, {"data", pcm}}),
         0},
        {"fmt claims 4 GB", Riff({{"fmt ", Fmt(1, 2, 44100, 16, 16), 0xFFFFFFFF}, {"data", pcm}}),
         0},
    };
    for (Case& c : cases) {
        auto s = Memory(c.file);
        PcmWaveDecoder d;
        const int ok = d.Open(s.get());
        EXPECT_EQ(ok, c.dataSize ? 1 : 0) << c.what;
        if (!ok)
            continue;
        EXPECT_EQ(d.DataSize(), c.dataSize) << c.what;
        EXPECT_EQ(d.Total(), c.dataSize) << c.what;
        // The buffer and the request are larger than the data, so the count that comes back shows
        // where the decoder stops and not where the caller did.
        Bytes out(64);
        ASSERT_EQ(d.Read(out.data(), 64), c.dataSize) << c.what;
        EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), out.begin())) << c.what;
    }
}

TEST(SoundDecoders, PcmReadsStopAtTheDataChunkAndSeekInIt) {
    // The data chunk has an odd length and another chunk behind it, so a read that went by the end
    // of the file would deliver the pad byte and the 0xEE bytes as sound.
    Bytes file = Riff({{"fmt ", Fmt(1, 1, 8000, 8, 16)},
                       {"data", {10, 20, 30, 40, 50}},
                       {"LIST", Bytes(100, 0xEE)}});
    auto s = Memory(file);
    PcmWaveDecoder d;
    ASSERT_EQ(d.Open(s.get()), 1);
    uint8_t out[16] = {};
    EXPECT_EQ(d.Read(out, 16), 5u);  // not the LIST chunk behind it
    EXPECT_EQ(d.Read(out, 16), 0u);
    // The position counts from the start of the sound data, not of the file: byte 3 is the value
    // 40, and two bytes remain.
    ASSERT_EQ(d.Seek(3), 1);
    EXPECT_EQ(d.Read(out, 16), 2u);
    EXPECT_EQ(out[0], 40);
    EXPECT_EQ(out[1], 50);
}

// ---------------------------------------------------------------------------
// MS-ADPCM blocks.

TEST(SoundDecoders, AdpcmBlocks) {
    // DecodeBlocks is called directly on block data, with no file around it, so block sizes and
    // sample counts can be set freely. The heads list is used for mono only, as stereo output has
    // the channels interleaved.
    struct Case {
        const char* what;
        Bytes data;
        uint32_t channels, blockAlign, samplesPerBlock;
        uint32_t samples;             // produced
        std::vector<uint32_t> heads;  // where a block's two head samples (s2, s1) begin
    } cases[] = {
        // 2 from the head and 2 for each of the other 249 bytes.
        {"a mono block of 256 bytes, 500 samples", MonoBlock(256, 1, 2), 1, 256, 500, 500, {0}},
        {"samples per block above what the block holds: capped",
         [] {
             // A block of 256 bytes holds 2 + 249 x 2 = 500 samples, so the claimed 600 are cut to
             // 500. The second block's samples then begin at 500 in the output, not at 600.
             Bytes b = MonoBlock(256, 1, 2);
             Bytes c = MonoBlock(256, 3, 4);
             b.insert(b.end(), c.begin(), c.end());
             return b;
         }(),
         1,
         256,
         600,
         1000,
         {0, 500}},
        {"padded blocks: the next block starts at the block alignment",
         [] {
             // Only 400 of the 500 samples that fit are wanted, so the rest of the first block is
             // padding. Decoding has to go on at byte 256, not right behind the last nibble used.
             Bytes b = MonoBlock(256, 1, 2);
             Bytes c = MonoBlock(256, 3, 4);
             b.insert(b.end(), c.begin(), c.end());
             return b;
         }(),
         1,
         256,
         400,
         800,
         {0, 400}},
        {"a short last block is decoded up to the end of the data",
         [] {
             // The second block has 100 - 7 = 93 bytes of nibbles, giving 2 + 186 = 188 samples.
             // With the 500 of the first block that makes 688.
             Bytes b = MonoBlock(256, 1, 2);
             Bytes c = MonoBlock(100, 3, 4);
             b.insert(b.end(), c.begin(), c.end());
             return b;
         }(),
         1,
         256,
         500,
         500 + 2 + 93 * 2,
         {0, 500}},
        {"a last block cut inside its head ends the decoding",
         [] {
             // Six bytes remain where a mono head needs seven, so the second block yields nothing,
             // not even its head samples.
             Bytes b = MonoBlock(256, 1, 2);
             b.resize(256 + 6, 0);
             return b;
         }(),
         1,
         256,
         500,
         500,
         {0}},
        {"a predictor of 7 ends the decoding",
         [] {
             // There are seven coefficient pairs, numbered 0 to 6, so 7 would index past the
             // table. The first block's output is kept.
             Bytes b = MonoBlock(256, 1, 2);
             Bytes c = MonoBlock(256, 3, 4);
             c[0] = 7;
             b.insert(b.end(), c.begin(), c.end());
             return b;
         }(),
         1,
         256,
         500,
         500,
         {0}},
        {"stereo: one byte per frame",
         [] {
             // A stereo head takes 14 bytes, 7 for each channel. The other 50 bytes give one frame
             // each, and with the two frames of the head that is 52 frames or 104 samples.
             Bytes b = {0, 0};
             for (int16_t v : {16, 16, 11, 22, 33, 44})
                 PutU16(&b, uint16_t(v));
             b.resize(64, 0);
             return b;
         }(),
         2,
         64,
         52,
         2 * 52,
         {}},
    };
    for (Case& c : cases) {
        // The buffer is larger than any row's output, so out[c.samples] exists in each case and
        // still holds 0x7777 if the decoder stopped in time.
        std::vector<int16_t> out(4096, 0x7777);
        const uint32_t bytes = AdpcmDecoder::DecodeBlocks(
            c.data.data(), uint32_t(c.data.size()), c.channels, c.blockAlign, c.samplesPerBlock,
            out.data(), uint32_t(out.size() * 2));
        EXPECT_EQ(bytes, c.samples * 2) << c.what;
        EXPECT_EQ(out[c.samples], 0x7777) << c.what;  // nothing written beyond
        // The blocks were built as (s1, s2) = (1, 2) and then (3, 4), so the values tell which
        // block was decoded at that place.
        for (size_t k = 0; k < c.heads.size(); ++k) {
            // Block k's head: s2 then s1, as 2k + 2 and 2k + 1.
            EXPECT_EQ(out[c.heads[k]], int16_t(2 * k + 2)) << c.what << " block " << k;
            EXPECT_EQ(out[c.heads[k] + 1], int16_t(2 * k + 1)) << c.what << " block " << k;
        }
    }
}

TEST(SoundDecoders, AdpcmStereoHeadOrderAndNibbles) {
    // Head: predictors 0 0, deltas 16 16, first samples 11 22, second 33 44.
    Bytes b = {0, 0};
    for (int16_t v : {16, 16, 11, 22, 33, 44})
        PutU16(&b, uint16_t(v));
    // The high nibble belongs to the left channel and the low one to the right. 0xF is -1 as a
    // signed 4-bit number.
    b.push_back(0x1F);  // left +1, right -1
    int16_t out[6];
    // The block is its 14-byte head and one byte of nibbles, 15 in all. Three frames of two
    // samples fill the 12 bytes of room exactly.
    ASSERT_EQ(AdpcmDecoder::DecodeBlocks(b.data(), uint32_t(b.size()), 2, 15, 3, out, 12), 12u);
    EXPECT_EQ(out[0], 33);  // second samples first, by channel
    EXPECT_EQ(out[1], 44);
    EXPECT_EQ(out[2], 11);
    EXPECT_EQ(out[3], 22);
    // Predictor 0: s1 x 256 / 256 + n x delta.
    EXPECT_EQ(out[4], 11 + 16);
    EXPECT_EQ(out[5], 22 - 16);
}

TEST(SoundDecoders, AdpcmOutputIsBoundedByTheCaller) {
    Bytes block = MonoBlock(256, 1, 2);
    // The call is given 20 bytes, which is ten samples, so the eleventh element is a guard behind
    // the allowed room. The limit is in bytes, not in samples.
    int16_t out[11];
    out[10] = 0x5555;
    EXPECT_EQ(AdpcmDecoder::DecodeBlocks(block.data(), 256, 1, 256, 500, out, 20), 20u);
    EXPECT_EQ(out[10], 0x5555);
    // Damaged data that keeps raising the step stays in range.
    Bytes wild = MonoHead(0, 32767, 32767, 32767);
    // Each nibble is 8, that is -8, for which the MS-ADPCM table makes the step three times as
    // large. Starting at 32767, an unbounded step would pass 2^31 after eleven nibbles.
    wild.resize(4096, 0x88);
    std::vector<int16_t> big(8192);
    // The 8200 samples asked for are more than the block holds. 4096 - 7 = 4089 bytes give 8180
    // samples, or 16360 bytes, which still fits in the 16384 bytes of room, so here the block sets
    // the limit and not the caller.
    EXPECT_EQ(AdpcmDecoder::DecodeBlocks(wild.data(), 4096, 1, 4096, 8200, big.data(), 16384),
              (2 + 4089 * 2) * 2u);
}

TEST(SoundDecoders, AdpcmDecoderRefusesInconsistentFormats) {
    struct Case {
        const char* what;
        Bytes fmt;
    } cases[] = {
        {"block smaller than its head", AdpcmFmt(2, 22050, 13, 2)},
        {"three channels", AdpcmFmt(3, 22050, 256, 500)},
        {"fewer than 2 samples per block", AdpcmFmt(1, 22050, 256, 1)},
        {"fmt too short for samples per block",
         [] {
             Bytes b = AdpcmFmt(1, 22050, 256, 500);
             b.resize(20);
             return b;
         }()},
    };
    for (Case& c : cases) {
        // The data chunk is the same well-formed mono block each time, so a refusal has to come
        // from the format.
        Bytes file = Riff({{"fmt ", c.fmt}, {"data", MonoBlock(256, 0, 0)}});
        auto s = Memory(file);
        AdpcmDecoder d;
        EXPECT_EQ(d.Open(s.get()), 0) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Against independent tools.

namespace {

class ToolDecoding : public ::testing::Test {
protected:
    // GTEST_SKIP returns from this function only, not from the test that called it. Each test
    // therefore has to ask IsSkipped() right after the call and return by itself.
    void Need(std::initializer_list<const char*> tools) {
        for (const char* t : tools)
            if (!HaveTool(t))
                GTEST_SKIP() << t << " is not installed";
    }
    TempDir dir;
};

}  // namespace

TEST_F(ToolDecoding, MsAdpcmMatchesSox) {
    Need({"sox"});
    if (IsSkipped())
        return;
    struct Case {
        int channels, rate;
        const char* synth;
    } cases[] = {{1, 22050, "sine 440"}, {2, 44100, "sine 300 sine 500"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        // Both rows use the same file names, so the second one overwrites the files of the first.
        const std::string tone = dir.At("tone.wav"), adpcm = dir.At("a.wav"), ref = dir.At("a.raw");
        ASSERT_TRUE(Shell("sox -n -r " + std::to_string(c.rate) + " -c " +
                          std::to_string(c.channels) + " -b 16 " + tone + " synth 1.3 " + c.synth +
                          " vol 0.7"));
        ASSERT_TRUE(Shell("sox " + tone + " -e ms-adpcm " + adpcm));
        // The reference is raw 16-bit little-endian sound without a header, so it can be compared
        // sample by sample with the decoder's output.
        ASSERT_TRUE(Shell("sox " + adpcm + " -t raw -e signed-integer -b 16 -L " + ref));
        Bytes file = ReadFile(adpcm);
        // Confirms that the tool wrote a file which takes the MS-ADPCM path; otherwise the
        // comparison would test another decoder.
        ASSERT_EQ(Taker(file), "adpcm");
        const std::vector<int16_t> got = DecodeAll(file);
        const std::vector<int16_t> want = Samples16(ReadFile(ref));
        ASSERT_FALSE(want.empty());
        ASSERT_EQ(got.size(), want.size());
        // The assertion ends the test at the first wrong sample. As each sample is predicted from
        // the two before it, one error would usually spoil the ones that follow.
        for (size_t i = 0; i < want.size(); ++i)
            ASSERT_EQ(got[i], want[i]) << "sample " << i;
    }
}

TEST_F(ToolDecoding, OggMatchesOggdecAndSeeks) {
    Need({"sox", "oggenc", "oggdec"});
    if (IsSkipped())
        return;
    struct Case {
        int channels, rate;
        const char* synth;
    } cases[] = {{2, 44100, "sine 440 sine 660"}, {1, 22050, "sine 330"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        const std::string tone = dir.At("tone.wav"), ogg = dir.At("t.ogg"), ref = dir.At("t.raw");
        ASSERT_TRUE(Shell("sox -n -r " + std::to_string(c.rate) + " -c " +
                          std::to_string(c.channels) + " -b 16 " + tone + " synth 1.7 " + c.synth +
                          " vol 0.7"));
        ASSERT_TRUE(Shell("oggenc -Q -q 3 -o " + ogg + " " + tone));
        ASSERT_TRUE(Shell("oggdec -Q -R -o " + ref + " " + ogg));
        Bytes file = ReadFile(ogg);
        const Bytes want = ReadFile(ref);
        ASSERT_FALSE(want.empty());

        auto s = Memory(file);
        std::unique_ptr<SoundDecoder> d(Snd_OpenDecoder(s.get(), 1));
        ASSERT_TRUE(d);
        ASSERT_TRUE(dynamic_cast<OggDecoder*>(d.get()));
        EXPECT_EQ(d->Format().channels, c.channels);
        EXPECT_EQ(d->Format().samplesPerSec, uint32_t(c.rate));
        // For Ogg this is the size of the whole compressed file, while the PCM decoder reports the
        // size of its data chunk.
        EXPECT_EQ(d->DataSize(), file.size());
        EXPECT_GE(d->Total(), want.size());  // an upper bound
        // The bound may exceed the real length by 4 bytes per channel, which is two frames of
        // 16-bit samples.
        EXPECT_LE(d->Total(), want.size() + 4u * c.channels);
        // The extra 1000 bytes let Read deliver more than Total() promised, so a bound that was
        // too low would show up as a longer result.
        Bytes got(d->Total() + 1000);
        got.resize(d->Read(got.data(), uint32_t(got.size())));
        ASSERT_EQ(got.size(), want.size());
        EXPECT_TRUE(got == want);

        // Seeking needs a seek callback that vorbisfile takes as working.
        const uint32_t frame = 2 * c.channels, at = uint32_t(want.size() / 2 / frame * frame);
        // Positions are in decoded bytes and have to fall on a whole frame, so the middle is
        // rounded down. In mono, 1.7 s at 22050 Hz is 74970 bytes; half of that is 37485, and the
        // seek goes to 37484.
        ASSERT_EQ(d->Seek(at), 1);
        Bytes tail(want.size() - at);
        ASSERT_EQ(d->Read(tail.data(), uint32_t(tail.size())), tail.size());
        EXPECT_TRUE(std::equal(tail.begin(), tail.end(), want.begin() + at));
    }
}

namespace {

// The CRC of an Ogg page (polynomial 0x04C11DB7, no reflection, start 0),
// taken with its CRC field as zeros.
uint32_t OggPageCrc(const uint8_t* page, size_t size) {
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        // Bytes 22 to 25 are the CRC field. Reading them as zeros lets the function run on a page
        // that still carries its old CRC.
        const uint8_t byte = (i >= 22 && i < 26) ? 0 : page[i];
        // The byte enters at the top because this CRC works from the highest bit down. In each of
        // the eight steps the bit shifted out decides whether the polynomial is applied.
        crc ^= uint32_t(byte) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// Overwrites four existing bytes, lowest first, so 0x80000000 becomes 00 00 00 80. The vector does
// not grow: at + 3 must lie inside it.
void PutU32At(Bytes* b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        (*b)[at + i] = uint8_t(v >> (8 * i));
}

}  // namespace

// An Ogg file that vorbisfile opens but whose description the decoder
// refuses (a rate above 2^31 - 1): the decoder that gave up must leave the
// caller's stream open, and the choice moves it back for the next decoder.
TEST_F(ToolDecoding, OggRefusedAfterOpeningLeavesTheStreamOpen) {
    Need({"sox", "oggenc"});
    if (IsSkipped())
        return;
    const std::string tone = dir.At("tone.wav"), ogg = dir.At("t.ogg");
    ASSERT_TRUE(Shell("sox -n -r 22050 -c 1 -b 16 " + tone + " synth 0.2 sine 440"));
    ASSERT_TRUE(Shell("oggenc -Q -q 1 -o " + ogg + " " + tone));
    const Bytes good = ReadFile(ogg);
    // The first page holds only the identification header: page head (27
    // bytes), one segment, then 1, "vorbis", version, channels, rate.
    ASSERT_GT(good.size(), 58u);
    // With exactly one segment, byte 27 is the length of the page's whole body, and the page ends
    // at 28 + good[27]. The rate is then at offset 28 + 1 + 6 + 4 + 1 = 40.
    ASSERT_EQ(good[26], 1);
    const size_t firstPage = 28 + good[27], rateAt = 28 + 1 + 6 + 4 + 1;
    Bytes bad = good;
    PutU32At(&bad, rateAt, 0x80000000u);
    // This has to come after the rate is changed, since the CRC covers it. With a wrong CRC the
    // Ogg library would drop the page, and the file would fail to open at all instead of being
    // refused for its rate.
    PutU32At(&bad, 22, OggPageCrc(bad.data(), firstPage));

    for (const Bytes* file : {&good, const_cast<const Bytes*>(&bad)}) {
        SCOPED_TRACE(file == &good ? "good" : "bad");
        // Behind a few bytes of something else, so that moving back is seen.
        Bytes data = {'x', 'y', 'z'};
        data.insert(data.end(), file->begin(), file->end());
        auto s = Memory(data);
        ASSERT_EQ(s->Seek(3, 0), 1);

        // Held by a plain pointer so that the decoder is destroyed at a chosen point, before the
        // stream is checked. This covers the destructor both after a successful Open and after a
        // refused one.
        OggDecoder* direct = new OggDecoder;
        EXPECT_EQ(direct->Open(s.get()), file == &good ? 1 : 0);
        delete direct;
        EXPECT_TRUE(s->IsOpen());

        // The direct attempt moved the stream, so it is set to the start of the Ogg data again.
        // Left elsewhere, the choice below would not begin at the page head.
        ASSERT_EQ(s->Seek(3, 0), 1);
        std::unique_ptr<SoundDecoder> d(Snd_OpenDecoder(s.get(), 1));
        EXPECT_EQ(d != nullptr, file == &good);
        // The decoder goes first, so that the next check also covers what its destructor does to
        // the stream.
        d.reset();
        ASSERT_TRUE(s->IsOpen());
        if (file == &bad) {
            // The position is where the caller had put it, 3, and not 0: moving back means to the
            // place where the choice began, not to the start of the stream.
            EXPECT_EQ(s->Tell(), 3u);
        }
    }
}
