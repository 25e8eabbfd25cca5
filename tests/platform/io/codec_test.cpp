// The codecs: HuffPack's exact bytes, round trips and damaged trees; the
// LZSS ring; zlib; the LzPack reader's edge cases and refusals.
#include "platform/io/codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "io_test_util.h"
#include "platform/io/datastream.h"
#include "platform/io/memory.h"
#include "platform/io/path.h"
#include "tools/fixtures/encoders.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes FromString(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

std::string Hex(const Bytes& b) {
    std::string s;
    char part[4];
    for (uint8_t v : b) {
        snprintf(part, sizeof part, "%02X ", v);
        s += part;
    }
    return s;
}

// MSB-first bit writer for hand-made HuffPack streams.
class Bits {
public:
    void Put(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            if (used_ == 0)
                bytes_.push_back(0);
            if ((value >> i) & 1)
                bytes_.back() |= uint8_t(0x80 >> used_);
            used_ = (used_ + 1) % 8;
        }
    }
    void Leaf(int symbol) {
        Put(0, 1);
        Put(uint32_t(symbol), 8);
    }
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
    int used_ = 0;
};

// Test data: size bytes of one kind, from a fixed seed.
struct Source {
    const char* name;
    std::function<uint8_t(std::mt19937&, size_t)> next;
};

const Source kSources[] = {
    {"uniform", [](std::mt19937& r, size_t) { return uint8_t(r()); }},
    {"every value in turn", [](std::mt19937&, size_t i) { return uint8_t(i); }},
    {"one value", [](std::mt19937&, size_t) { return uint8_t('q'); }},
    {"two values", [](std::mt19937& r, size_t) { return uint8_t(r() & 1 ? 0 : 255); }},
    {"skewed",
     [](std::mt19937& r, size_t) {
         // Geometric: value v with probability 2^-(v+1), a deep tree.
         uint32_t x = r() | 0x80000000u;
         return uint8_t(__builtin_ctz(x));
     }},
    {"text-like",
     [](std::mt19937& r, size_t) {
         static const char kText[] = "the quick brown fox jumps over the lazy dog ";
         return uint8_t(r() % 7 == 0 ? ' ' : kText[r() % (sizeof kText - 1)]);
     }},
    {"runs",
     [](std::mt19937& r, size_t i) {
         // Long runs with random breaks: matches of every length and distance.
         static uint8_t value = 0;
         if (i == 0 || r() % 40 == 0)
             value = uint8_t(r() % 5 == 0 ? r() : r() % 4);
         return value;
     }},
};

const size_t kSizes[] = {1, 2, 3, 17, 255, 256, 257, 1000, 4095, 4096, 4097, 20000, 70001};

Bytes Make(const Source& source, size_t size, uint32_t seed) {
    std::mt19937 r(seed);
    Bytes b(size);
    for (size_t i = 0; i < size; ++i)
        b[i] = source.next(r, i);
    return b;
}

// ---------------------------------------------------------------- HuffPack

Bytes HuffEncode(HuffmanCodec& codec, const Bytes& in) {
    Bytes out(HuffmanCodec::MaxEncodedSize(in.size()));
    out.resize(codec.Encode(out.data(), uint32_t(out.size()), in.data(), uint32_t(in.size())));
    return out;
}

Bytes HuffDecode(HuffmanCodec& codec, const Bytes& in, size_t outLen) {
    Bytes out(outLen, 0xEE);
    EXPECT_EQ(codec.Decode(out.data(), uint32_t(outLen), in.data(), uint32_t(in.size())), outLen);
    return out;
}

TEST(HuffPack, KnownAnswers) {
    struct Case {
        Bytes in;
        Bytes packed;
    };
    const Case cases[] = {
        // a = 10, b = 0, c = 11: c stays on top against b at equal count.
        {FromString("abc"), {0x98, 0xA6, 0x13, 0x1C, 0xC0}},
        {{}, {0x00, 0x00}},                // the leaf of symbol 0
        {Bytes(1000, 'a'), {0x30, 0x80}},  // one leaf, empty codes
        {Bytes(8, 0), {0x00, 0x00}},       // the same for the symbol 0
        // b and c tie under a: the left child (b) moves up, so b = 00,
        // c = 01, a = 1.
        {FromString("aabc"), {0xCC, 0x46, 0x33, 0x0E, 0x20}},
        // b = 0, a = 1: 19 bits of tree and 5 of codes end on a byte
        // boundary, so no fill byte follows.
        {FromString("ababa"), {0x98, 0x8C, 0x35}},
    };
    HuffmanCodec codec;
    for (const Case& c : cases) {
        EXPECT_EQ(Hex(HuffEncode(codec, c.in)), Hex(c.packed)) << c.in.size() << " bytes";
        EXPECT_EQ(HuffDecode(codec, c.packed, c.in.size()), c.in) << c.in.size() << " bytes";
    }
}

TEST(HuffPack, RoundTripsAndStaysWithinTheBound) {
    HuffmanCodec codec;  // one object for every run
    uint32_t seed = 1;
    for (const Source& source : kSources) {
        for (size_t size : kSizes) {
            const Bytes in = Make(source, size, seed++);
            const Bytes packed = HuffEncode(codec, in);
            EXPECT_LE(packed.size(), HuffmanCodec::MaxEncodedSize(size));
            EXPECT_EQ(HuffDecode(codec, packed, size), in) << source.name << ", " << size;
        }
    }
}

TEST(HuffPack, CodesLongerThan32Bits) {
    // Counts 1, 1, 2, 3, 5, ... (Fibonacci) for 34 symbols make a chain: the
    // two rarest symbols get codes of 33 bits. The order of the bytes does
    // not matter to the tree; the rare ones come last, deep in the stream.
    uint32_t counts[34] = {1, 1};
    for (int s = 2; s < 34; ++s)
        counts[s] = counts[s - 1] + counts[s - 2];
    Bytes in;
    for (int s = 33; s >= 0; --s)
        in.insert(in.end(), counts[s], uint8_t(s));
    HuffmanCodec codec;
    EXPECT_EQ(HuffDecode(codec, HuffEncode(codec, in), in.size()), in);
}

TEST(HuffPack, MaxEncodedSizeHoldsTheWorstCase) {
    // Every byte value once: a full tree (320 bytes) and 8-bit codes. Twice
    // the input (512 bytes) cannot hold it.
    Bytes in(256);
    for (int i = 0; i < 256; ++i)
        in[i] = uint8_t(i);
    HuffmanCodec codec;
    const Bytes packed = HuffEncode(codec, in);
    EXPECT_EQ(packed.size(), HuffmanCodec::MaxEncodedSize(in.size()));
    EXPECT_EQ(HuffDecode(codec, packed, in.size()), in);

    Bytes small(512 + 8, 0xEE);
    EXPECT_EQ(codec.Encode(small.data(), 512, in.data(), 256), 512u);
    EXPECT_EQ(Bytes(small.begin(), small.begin() + 512),
              Bytes(packed.begin(), packed.begin() + 512));
    EXPECT_EQ(Bytes(small.begin() + 512, small.end()), Bytes(8, 0xEE));  // nothing past outMax
}

TEST(HuffPack, EncodeDropsWhatPassesOutMax) {
    HuffmanCodec codec;
    const Bytes in = FromString("abc");
    for (uint32_t outMax : {0u, 1u, 3u, 4u}) {
        Bytes out(8, 0xEE);
        EXPECT_EQ(codec.Encode(out.data(), outMax, in.data(), 3), outMax);
        Bytes expected = {0x98, 0xA6, 0x13, 0x1C, 0xC0};
        expected.resize(outMax);
        expected.resize(8, 0xEE);
        EXPECT_EQ(Hex(out), Hex(expected)) << "outMax " << outMax;
    }
}

TEST(HuffPack, DecodeWritesExactlyOutLen) {
    HuffmanCodec codec;
    const Bytes packed = HuffEncode(codec, Make(kSources[0], 1000, 3));
    Bytes out(200, 0xEE);
    EXPECT_EQ(codec.Decode(out.data(), 100, packed.data(), uint32_t(packed.size())), 100u);
    EXPECT_EQ(Bytes(out.begin() + 100, out.end()), Bytes(100, 0xEE));
}

TEST(HuffPack, PastTheEndOfTheInputBitsAreOnes) {
    // Tree 1, 0 'a', 0 'b' (a = 0, b = 1), one code 0, four fill bits: 3
    // bytes. Four more a's come from the fill bits, then b's from past the
    // end.
    Bits bits;
    bits.Put(1, 1);
    bits.Leaf('a');
    bits.Leaf('b');
    bits.Put(0, 1);
    ASSERT_EQ(bits.bytes().size(), 3u);
    HuffmanCodec codec;
    EXPECT_EQ(HuffDecode(codec, bits.bytes(), 8), FromString("aaaaabbb"));
}

// A chain of internal nodes, each with the leaf 7 as its 0-child; the last
// one has two leaves.
Bytes ChainTree(int internalNodes) {
    Bits bits;
    for (int i = 0; i < internalNodes; ++i) {
        bits.Put(1, 1);
        bits.Leaf(7);
    }
    bits.Leaf(7);
    bits.Put(0, 8);  // codes: eight 7s
    return bits.bytes();
}

// The complete tree of depth 8 with the leaves 0 to 255 in order: 255
// internal nodes, and the code of each byte is the byte itself.
void IdentityTree(Bits* bits, int depth, int prefix) {
    if (depth == 8) {
        bits->Leaf(prefix);
        return;
    }
    bits->Put(1, 1);
    IdentityTree(bits, depth + 1, prefix << 1);
    IdentityTree(bits, depth + 1, prefix << 1 | 1);
}

TEST(HuffPack, TreeOfMoreThan255InternalNodesIsRefused) {
    Bits identity;
    IdentityTree(&identity, 0, 0);
    for (uint32_t v : {0x00u, 0x5Cu, 0x81u, 0xFFu})
        identity.Put(v, 8);
    struct Case {
        const char* name;
        Bytes stream;
        Bytes decoded;
    };
    const Case cases[] = {
        {"255 internal nodes, a chain", ChainTree(255), Bytes(4, 7)},
        {"255 internal nodes, the identity tree", identity.bytes(), {0x00, 0x5C, 0x81, 0xFF}},
        {"256 internal nodes", ChainTree(256), Bytes(4, 255)},
        {"no input: endless 1 bits", {}, Bytes(4, 255)},
        {"a tree cut short", Bytes(identity.bytes().begin(), identity.bytes().begin() + 20),
         Bytes(4, 255)},
    };
    HuffmanCodec codec;
    for (const Case& c : cases)
        EXPECT_EQ(HuffDecode(codec, c.stream, 4), c.decoded) << c.name;
}

// The fault report that the settings and save readers refuse by: the
// output stays as Decode describes, only the report differs.
TEST(HuffPack, LastFaultNamesABadTreeOrBitsPastTheEnd) {
    Bits identity;
    IdentityTree(&identity, 0, 0);
    for (uint32_t v : {0x00u, 0x5Cu, 0x81u, 0xFFu})
        identity.Put(v, 8);
    // Tree 1, 0 'a', 0 'b', one code 0 and four fill bits (see above).
    Bits ab;
    ab.Put(1, 1);
    ab.Leaf('a');
    ab.Leaf('b');
    ab.Put(0, 1);
    HuffmanCodec encoder;
    const Bytes text = HuffEncode(encoder, Make(kSources[5], 4000, 21));
    struct Case {
        const char* name;
        Bytes stream;
        uint32_t outLen;
        HuffmanCodec::Fault fault;
    };
    const Case cases[] = {
        {"the identity tree, every code in the input", identity.bytes(), 4, HuffmanCodec::HUFF_OK},
        {"the identity tree, one code short", identity.bytes(), 5, HuffmanCodec::HUFF_PAST_END},
        {"the last code ends on the last bit", {0x98, 0x8C, 0x35}, 5, HuffmanCodec::HUFF_OK},
        {"codes from the fill bits only", ab.bytes(), 5, HuffmanCodec::HUFF_OK},
        {"codes from past the end", ab.bytes(), 6, HuffmanCodec::HUFF_PAST_END},
        {"one leaf, empty codes", {0x30, 0x80}, 1000, HuffmanCodec::HUFF_OK},
        {"one leaf cut inside the tree", {0x30}, 1, HuffmanCodec::HUFF_PAST_END},
        {"an encoded text", text, 4000, HuffmanCodec::HUFF_OK},
        {"an encoded text without its last byte", Bytes(text.begin(), text.end() - 1), 4000,
         HuffmanCodec::HUFF_PAST_END},
        {"256 internal nodes", ChainTree(256), 4, HuffmanCodec::HUFF_BAD_TREE},
        {"no input", {}, 4, HuffmanCodec::HUFF_BAD_TREE},
    };
    HuffmanCodec codec;
    for (const Case& c : cases) {
        Bytes out(c.outLen);
        codec.Decode(out.data(), c.outLen, c.stream.data(), uint32_t(c.stream.size()));
        EXPECT_EQ(codec.LastFault(), c.fault) << c.name;
    }
    // Every run starts clean.
    Bytes out(4);
    codec.Decode(out.data(), 4, identity.bytes().data(), uint32_t(identity.bytes().size()));
    EXPECT_EQ(codec.LastFault(), HuffmanCodec::HUFF_OK);
}

// -------------------------------------------------------------------- LZSS

TEST(Lzss, HandMadeStreams) {
    struct Case {
        const char* name;
        Bytes stream;
        uint32_t outLen;
        Bytes out;
    };
    const Case cases[] = {
        {"literals, flag bits from the lowest", {0x07, 'a', 'b', 'c'}, 10, FromString("abc")},
        {"unwritten ring positions read as zero", {0x00, 0x00, 0x0F}, 30, Bytes(18, 0)},
        {"literal then unwritten positions", {0x01, 'x', 0x10, 0x00}, 10, {'x', 0, 0, 0}},
        // 'a' lands at 4078; a reference there of 5 repeats what it writes.
        {"overlapping reference", {0x01, 'a', 0xEE, 0xF2}, 10, FromString("aaaaaa")},
        // 18 literals fill 4078 to 4095; a reference of 4 at 4094 then reads
        // 4094, 4095, 0 and 1, the last two written by the copy itself.
        {"positions wrap at 4096",
         FromString("\xFF"
                    "ABCDEFGH"
                    "\xFF"
                    "IJKLMNOP"
                    "\x03"
                    "QR\xFE\xF1"),
         30, FromString("ABCDEFGHIJKLMNOPQRQRQR")},
        {"a flag byte with no items", {0xFF}, 10, {}},
        {"the input ends inside a reference", {0x01, 'a', 0xEE}, 10, FromString("a")},
        {"output stops at outLen", {0x01, 'a', 0xEE, 0xFF}, 5, FromString("aaaaa")},
        {"no output room", {0x01, 'a'}, 0, {}},
    };
    LzssCodec codec;
    for (const Case& c : cases) {
        Bytes out(c.outLen + 8, 0xEE);
        const uint32_t n =
            codec.Decode(out.data(), c.outLen, c.stream.data(), uint32_t(c.stream.size()));
        EXPECT_EQ(Bytes(out.begin(), out.begin() + n), c.out) << c.name;
        EXPECT_EQ(Bytes(out.begin() + c.outLen, out.end()), Bytes(8, 0xEE)) << c.name;
    }
}

TEST(Lzss, RingIsResetOnEveryCall) {
    LzssCodec codec;
    const Bytes first = {0x01, 'a', 0xEE, 0xF2};
    const Bytes zeros = {0x00, 0x00, 0x0F};
    Bytes out(18);
    codec.Decode(out.data(), 6, first.data(), 4);
    EXPECT_EQ(codec.Decode(out.data(), 18, zeros.data(), 3), 18u);
    EXPECT_EQ(out, Bytes(18, 0));
}

TEST(Lzss, RoundTripsFixtureStreams) {
    LzssCodec codec;
    uint32_t seed = 100;
    for (const Source& source : kSources) {
        for (size_t size : kSizes) {
            const Bytes in = Make(source, size, seed++);
            const Bytes packed = Fixture_LzssEncode(in.data(), in.size());
            Bytes out(size + 1);
            EXPECT_EQ(codec.Decode(out.data(), uint32_t(size + 1), packed.data(),
                                   uint32_t(packed.size())),
                      size)
                << source.name << ", " << size;
            out.resize(size);
            EXPECT_EQ(out, in) << source.name << ", " << size;
            // The streams go through references, not only literals: 18
            // bytes per 2-byte reference.
            if (std::string(source.name) == "one value" && size >= 1000) {
                EXPECT_LT(packed.size(), size / 7) << size;
            }
        }
    }
}

TEST(Lzss, TruncatedStreamsStopWithoutOverrun) {
    const Bytes in = Make(kSources[6], 5000, 9);
    const Bytes packed = Fixture_LzssEncode(in.data(), in.size());
    LzssCodec codec;
    for (size_t cut = 0; cut < packed.size(); cut += 37) {
        // A block of exactly the cut length, so a read past it is caught by
        // the sanitizers.
        Bytes part(packed.begin(), packed.begin() + cut);
        Bytes out(in.size());
        const uint32_t n =
            codec.Decode(out.data(), uint32_t(out.size()), part.data(), uint32_t(cut));
        EXPECT_LE(n, in.size());
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + n, in.begin())) << "cut " << cut;
    }
}

// -------------------------------------------------------------------- zlib

TEST(Zlib, RoundTripAndLimits) {
    const Bytes in = Make(kSources[5], 20000, 11);
    const Bytes packed = Fixture_ZlibEncode(in.data(), in.size());
    ASSERT_FALSE(packed.empty());
    ZlibCodec codec;
    struct Case {
        const char* name;
        size_t inLen;
        uint32_t outLen;
    };
    const Case cases[] = {
        {"whole", packed.size(), 20000},
        {"output smaller than the data", packed.size(), 1234},
        {"stream cut short", packed.size() / 2, 20000},
        {"nothing", 0, 20000},
    };
    for (const Case& c : cases) {
        Bytes part(packed.begin(), packed.begin() + c.inLen);
        Bytes out(c.outLen + 8, 0xEE);
        const uint32_t n = codec.Decode(out.data(), c.outLen, part.data(), uint32_t(c.inLen));
        EXPECT_LE(n, c.outLen) << c.name;
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + n, in.begin())) << c.name;
        EXPECT_EQ(Bytes(out.begin() + c.outLen, out.end()), Bytes(8, 0xEE)) << c.name;
        if (c.inLen == packed.size()) {
            EXPECT_EQ(n, c.outLen) << c.name;
        }
    }
}

// ------------------------------------------------------------------ LzPack

void PutU32(Bytes* b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b->push_back(uint8_t(v >> (8 * i)));
}

// An LzPack with the given fields; the payload size field may differ from
// the payload's real length.
Bytes LzPack(uint32_t unpacked, uint32_t tokens, const Bytes& flags, uint32_t payloadSize,
             const Bytes& payload) {
    Bytes b;
    PutU32(&b, unpacked);
    PutU32(&b, tokens);
    b.insert(b.end(), flags.begin(), flags.end());
    PutU32(&b, payloadSize);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

Bytes LzPack(uint32_t unpacked, uint32_t tokens, const Bytes& flags, const Bytes& payload) {
    return LzPack(unpacked, tokens, flags, uint32_t(payload.size()), payload);
}

// A stream over the bytes; left closed for no bytes (a memory stream of
// size 0 has no end).
void Open(DataStream* s, Bytes& bytes) {
    if (!bytes.empty())
        s->OpenMemory(bytes.data(), uint32_t(bytes.size()));
}

// Decodes with both entry points; they must agree. 1 and the output, or 0.
int DecodeLz(Bytes stream, Bytes* out) {
    DataStream s1;
    Open(&s1, stream);
    Bytes buffer(1 << 16, 0xEE);
    uint32_t size1 = 0xDEAD;
    const int ok1 = Lz_Decode(&s1, buffer.data(), &size1, uint32_t(buffer.size()));

    DataStream s2;
    Open(&s2, stream);
    uint8_t* block = reinterpret_cast<uint8_t*>(1);
    uint32_t size2 = 0xDEAD;
    const int ok2 = Lz_DecodeAlloc(&s2, &block, &size2);
    EXPECT_EQ(ok1, ok2);
    EXPECT_EQ(size1, size2);
    if (!ok2) {
        EXPECT_EQ(block, nullptr);
        return 0;
    }
    EXPECT_TRUE(std::equal(block, block + size2, buffer.begin()));
    out->assign(block, block + size2);
    Mem_Free(&block);
    return 1;
}

TEST(LzPackReader, HandMadeStreams) {
    struct Case {
        const char* name;
        Bytes stream;
        Bytes out;
    };
    const Case cases[] = {
        {"w = 0 copies the previous byte once", LzPack(2, 2, {0x02}, {'x', 0x00, 0x00}),
         FromString("xx")},
        {"w = 31 copies the previous byte 32 times", LzPack(33, 2, {0x02}, {'x', 0x1F, 0x00}),
         Bytes(33, 'x')},
        {"3 back, 5 long, overlapping", LzPack(8, 4, {0x08}, {'a', 'b', 'c', 0x44, 0x00}),
         FromString("abcabcab")},
        {"flag bits of a second byte",
         LzPack(10, 9, {0x00, 0x01}, {'1', '2', '3', '4', '5', '6', '7', '8', 0x21, 0x00}),
         FromString("1234567878")},
        {"nothing", LzPack(0, 0, {}, {}), {}},
        {"a longer payload than the tokens use", LzPack(1, 1, {0x00}, {'z', 'y'}), FromString("z")},
        {"flag bits beyond the last token are ignored", LzPack(1, 1, {0xFE}, {'z'}),
         FromString("z")},
    };
    for (const Case& c : cases) {
        Bytes out;
        ASSERT_EQ(DecodeLz(c.stream, &out), 1) << c.name;
        EXPECT_EQ(out, c.out) << c.name;
    }
}

TEST(LzPackReader, LongestDistance) {
    // 2,048 literals, then a reference 2,048 back (w >> 5 = 2047).
    Bytes payload;
    Bytes flags(257, 0);
    for (int i = 0; i < 2048; ++i)
        payload.push_back(uint8_t(i * 7));
    flags[256] = 0x01;
    const uint32_t w = 2047u << 5 | 3;
    payload.push_back(uint8_t(w));
    payload.push_back(uint8_t(w >> 8));
    Bytes out;
    ASSERT_EQ(DecodeLz(LzPack(2052, 2049, flags, payload), &out), 1);
    EXPECT_EQ(Bytes(out.begin() + 2048, out.end()), Bytes(out.begin(), out.begin() + 4));
}

TEST(LzPackReader, DamagedStreamsAreRefused) {
    const Bytes good = LzPack(4, 2, {0x02}, {'x', 0x02, 0x00});  // "xxxx"
    struct Case {
        const char* name;
        Bytes stream;
    };
    const Case cases[] = {
        {"no bytes", {}},
        {"cut in the unpacked size", Bytes(good.begin(), good.begin() + 3)},
        {"cut in the token count", Bytes(good.begin(), good.begin() + 7)},
        {"cut before the flags", Bytes(good.begin(), good.begin() + 8)},
        {"cut in the payload size", Bytes(good.begin(), good.begin() + 11)},
        {"cut in the payload", Bytes(good.begin(), good.end() - 1)},
        {"more tokens than unpacked bytes", LzPack(1, 2, {0x00}, {'a', 'b'})},
        {"flags far beyond the stream", LzPack(0x7FFFFFFF, 0x7FFFFFFF, {0x00}, {'a'})},
        {"payload size beyond the stream", LzPack(4, 2, {0x02}, 0xFFFFFFF0u, {'x', 0x02, 0x00})},
        {"payload shorter than the tokens", LzPack(4, 2, {0x02}, 2, {'x', 0x02, 0x00})},
        {"a reference first", LzPack(2, 2, {0x01}, {0x00, 0x00, 'x'})},
        {"a reference before the start", LzPack(4, 2, {0x02}, {'x', 0x20, 0x00})},
        {"a reference past the unpacked size", LzPack(3, 2, {0x02}, {'x', 0x02, 0x00})},
        {"a literal past the unpacked size", LzPack(3, 3, {0x02}, {'x', 0x01, 0x00, 'y'})},
        {"fewer bytes than the unpacked size", LzPack(5, 2, {0x02}, {'x', 0x00, 0x00})},
        {"an unpacked size no tokens can give", LzPack(0xFFFFFFF0u, 1, {0x01}, {0x00, 0x00})},
    };
    Bytes out;
    ASSERT_EQ(DecodeLz(good, &out), 1);
    ASSERT_EQ(out, FromString("xxxx"));
    for (const Case& c : cases)
        EXPECT_EQ(DecodeLz(c.stream, &out), 0) << c.name;
}

TEST(LzPackReader, UnpackedSizeBeyondTheBufferIsRefused) {
    Bytes stream = LzPack(33, 2, {0x02}, {'x', 0x1F, 0x00});
    for (uint32_t outMax : {32u, 33u}) {
        DataStream s;
        Open(&s, stream);
        Bytes buffer(40, 0xEE);
        uint32_t size = 0;
        EXPECT_EQ(Lz_Decode(&s, buffer.data(), &size, outMax), outMax >= 33 ? 1 : 0);
        EXPECT_EQ(size, 33u);  // the size is reported even when refused
        EXPECT_EQ(Bytes(buffer.begin() + 33, buffer.end()), Bytes(7, 0xEE));
        if (outMax < 33) {
            EXPECT_EQ(buffer, Bytes(40, 0xEE));
        }
    }
    DataStream s;
    Open(&s, stream);
    EXPECT_EQ(Lz_Decode(&s, nullptr, nullptr, 100), 0);  // no buffer at all
}

TEST(LzPackReader, RoundTripsAndLeavesTheStreamAfterTheBlock) {
    uint32_t seed = 200;
    for (const Source& source : kSources) {
        for (size_t size : kSizes) {
            const Bytes in = Make(source, size, seed++);
            Bytes stream = Fixture_LzPackEncode(in.data(), in.size());
            stream.push_back(0xA5);  // what the file holds after the block
            DataStream s;
            Open(&s, stream);
            uint8_t* out = nullptr;
            uint32_t outSize = 0;
            ASSERT_EQ(Lz_DecodeAlloc(&s, &out, &outSize), 1) << source.name << ", " << size;
            EXPECT_EQ(Bytes(out, out + outSize), in) << source.name << ", " << size;
            Mem_Free(&out);
            EXPECT_EQ(s.ReadU8(), 0xA5) << source.name << ", " << size;
            // References of 32 bytes, not only literals.
            if (std::string(source.name) == "one value" && size >= 1000) {
                EXPECT_LT(stream.size(), size / 10) << size;
            }
        }
    }
}

using LzPackFile = io_test::TempDirTest;

TEST_F(LzPackFile, ReadsFromAFile) {
    // Larger than the first read step of the flags and the payload.
    const Bytes in = Make(kSources[0], 300000, 5);
    const Bytes stream = Fixture_LzPackEncode(in.data(), in.size());
    io_test::WriteAll(At("data.lz"), std::string(stream.begin(), stream.end()));
    DataStream s(Path_Make("data.lz"), 0);
    ASSERT_TRUE(s.IsOpen());
    Bytes out(in.size());
    uint32_t size = 0;
    EXPECT_EQ(Lz_Decode(&s, out.data(), &size, uint32_t(out.size())), 1);
    EXPECT_EQ(size, in.size());
    EXPECT_EQ(out, in);
}

}  // namespace
