// Speed of the archive codecs on 1 MiB of data.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/io/codec.h"

namespace {

constexpr uint32_t kSize = 1 << 20;

// Text-like bytes: a skewed distribution, as in scripts and tables.
std::vector<uint8_t> TextLike() {
    static const char kText[] = "the message window shows the speaker and the text, ";
    std::mt19937 r(1);
    std::vector<uint8_t> b(kSize);
    for (uint8_t& v : b)
        v = uint8_t(r() % 16 == 0 ? r() : kText[r() % (sizeof kText - 1)]);
    return b;
}

void BM_HuffmanDecode(benchmark::State& state) {
    const std::vector<uint8_t> in = TextLike();
    HuffmanCodec codec;
    std::vector<uint8_t> packed(HuffmanCodec::MaxEncodedSize(kSize));
    packed.resize(codec.Encode(packed.data(), uint32_t(packed.size()), in.data(), kSize));
    std::vector<uint8_t> out(kSize);
    for (auto _ : state) {
        codec.Decode(out.data(), kSize, packed.data(), uint32_t(packed.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize);
}
BENCHMARK(BM_HuffmanDecode);

void BM_HuffmanEncode(benchmark::State& state) {
    const std::vector<uint8_t> in = TextLike();
    HuffmanCodec codec;
    std::vector<uint8_t> packed(HuffmanCodec::MaxEncodedSize(kSize));
    for (auto _ : state) {
        codec.Encode(packed.data(), uint32_t(packed.size()), in.data(), kSize);
        benchmark::DoNotOptimize(packed.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize);
}
BENCHMARK(BM_HuffmanEncode);

// Every byte string is an LZSS stream. Flag bytes with six of eight bits
// set give mostly literals with references of 3 to 18 bytes between them.
void BM_LzssDecode(benchmark::State& state) {
    std::mt19937 r(2);
    std::vector<uint8_t> stream;
    uint32_t produced = 0;  // a little over 1 MiB: the last group ends it
    while (produced < kSize) {
        const uint8_t flags = uint8_t(0xFF & ~(1u << (r() % 8)) & ~(1u << (r() % 8)));
        stream.push_back(flags);
        for (int bit = 0; bit < 8; ++bit) {
            if (flags & (1u << bit)) {
                stream.push_back(uint8_t(r()));
                produced += 1;
            } else {
                stream.push_back(uint8_t(r()));
                const uint8_t b1 = uint8_t(r());
                stream.push_back(b1);
                produced += (b1 & 15) + 3;
            }
        }
    }
    LzssCodec codec;
    std::vector<uint8_t> out(produced);
    for (auto _ : state) {
        codec.Decode(out.data(), produced, stream.data(), uint32_t(stream.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * produced);
}
BENCHMARK(BM_LzssDecode);

}  // namespace
