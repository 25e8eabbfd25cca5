// tesstool huff, lzss, lzpack: the program's codecs and the fixture
// encoders of the formats it only reads, from standard input to standard
// output.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/io/codec.h"
#include "platform/io/datastream.h"
#include "platform/io/memory.h"
#include "tools/fixtures/encoders.h"
#include "tools/tesstool/commands.h"

namespace {

// The largest input, and output length of a decode, that the commands take.
constexpr unsigned long kMaxLength = 1ul << 30;

// Runs one codec as a filter over standard input and output. Each command checks its verb, gathers
// the optional length and all the input through ReadArgsAndInput, converts in memory and hands the
// result to WriteOutput, whose return value is the exit code. The readers return 1 for success,
// while WriteOutput returns 0 for it. Messages go to standard error, so the data stream stays
// pure.
int Usage(const char* text) {
    std::fputs(text, stderr);
    return 2;
}

// Reads all of standard input; 0 when it fails or passes kMaxLength.
int ReadInput(std::vector<uint8_t>* data) {
    uint8_t chunk[64 * 1024];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) {
        data->insert(data->end(), chunk, chunk + n);
        // Tested after each chunk, so the buffer passes the limit by less than one chunk before
        // the read is given up. Exactly kMaxLength bytes are accepted, and sizes up to there fit
        // the uint32_t casts in the commands.
        if (data->size() > kMaxLength) {
            std::fprintf(stderr, "tesstool: the input is larger than %lu bytes\n", kMaxLength);
            return 0;
        }
    }
    // fread returns 0 both at the end of the input and on an error; only ferror tells them apart.
    if (std::ferror(stdin)) {
        std::fputs("tesstool: cannot read the standard input\n", stderr);
        return 0;
    }
    return 1;
}

// The flush is part of the test, since a full disk may show only when the buffer is emptied. Size
// 0 writes nothing and succeeds.
int WriteOutput(const void* data, size_t size) {
    if (std::fwrite(data, 1, size, stdout) != size || std::fflush(stdout) != 0) {
        std::fputs("tesstool: cannot write the standard output\n", stderr);
        return 1;
    }
    return 0;
}

// A decimal output length; 0 when the text is not one.
int ParseLength(const std::string& text, uint32_t* length) {
    // strtoul would also take spaces and a sign, and would turn "-1" into a huge value, so only
    // digits pass. Too many digits give its largest value, which the limit below refuses.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const unsigned long v = std::strtoul(text.c_str(), nullptr, 10);
    if (v > kMaxLength) {
        std::fprintf(stderr, "tesstool: LENGTH is larger than %lu\n", kMaxLength);
        return 0;
    }
    *length = uint32_t(v);
    return 1;
}

// Reads standard input and, for a decode, the output length argument.
int ReadArgsAndInput(const ToolArgs& args, bool wantLength, uint32_t* length,
                     std::vector<uint8_t>* data) {
    // The verb counts as an argument: decode with a length has two, the other forms one. The
    // length is checked before standard input is read, so a bad one fails without waiting for
    // data.
    if (args.size() != (wantLength ? 2u : 1u))
        return 0;
    if (wantLength && !ParseLength(args[1], length))
        return 0;
    return ReadInput(data);
}

}  // namespace

int Cmd_Huff(const ToolArgs& args) {
    static const char kUsage[] =
        "usage: tesstool huff encode          < DATA > HUFFPACK\n"
        "       tesstool huff decode LENGTH   < HUFFPACK > DATA\n";
    std::vector<uint8_t> in;
    uint32_t length = 0;
    if (args.empty() || (args[0] != "encode" && args[0] != "decode"))
        return Usage(kUsage);
    const bool encode = args[0] == "encode";
    if (!ReadArgsAndInput(args, !encode, &length, &in))
        return Usage(kUsage);
    HuffmanCodec codec;
    std::vector<uint8_t> out;
    if (encode) {
        // Encode needs its room in advance: the buffer starts at the worst-case size and is then
        // cut to the number of bytes Encode returns.
        out.resize(HuffmanCodec::MaxEncodedSize(in.size()));
        out.resize(codec.Encode(out.data(), uint32_t(out.size()), in.data(), uint32_t(in.size())));
    } else {
        // The buffer is zeroed and exactly LENGTH bytes long, and all of it is written.
        out.resize(length);
        codec.Decode(out.data(), length, in.data(), uint32_t(in.size()));
    }
    return WriteOutput(out.data(), out.size());
}

int Cmd_Lzss(const ToolArgs& args) {
    static const char kUsage[] =
        "usage: tesstool lzss encode          < DATA > LZSS\n"
        "       tesstool lzss decode LENGTH   < LZSS > DATA\n";
    std::vector<uint8_t> in;
    uint32_t length = 0;
    if (args.empty() || (args[0] != "encode" && args[0] != "decode"))
        return Usage(kUsage);
    const bool encode = args[0] == "encode";
    if (!ReadArgsAndInput(args, !encode, &length, &in))
        return Usage(kUsage);
    if (encode) {
        const std::vector<uint8_t> out = Fixture_LzssEncode(in.data(), in.size());
        return WriteOutput(out.data(), out.size());
    }
    std::vector<uint8_t> out(length);
    LzssCodec codec;
    // A short result is still written before it is reported: with LENGTH 100 and 60 bytes
    // produced, 60 go out, followed by the message and exit code 1.
    const uint32_t produced = codec.Decode(out.data(), length, in.data(), uint32_t(in.size()));
    const int code = WriteOutput(out.data(), produced);
    if (code == 0 && produced < length) {
        std::fprintf(stderr, "tesstool: the stream gave %u of %u bytes\n", produced, length);
        return 1;
    }
    return code;
}

int Cmd_LzPack(const ToolArgs& args) {
    static const char kUsage[] =
        "usage: tesstool lzpack encode   < DATA > LZPACK\n"
        "       tesstool lzpack decode   < LZPACK > DATA\n";
    std::vector<uint8_t> in;
    uint32_t length = 0;
    if (args.empty() || (args[0] != "encode" && args[0] != "decode"))
        return Usage(kUsage);
    const bool encode = args[0] == "encode";
    // No length is wanted for either verb, because Lz_DecodeAlloc itself delivers the decoded
    // size.
    if (!ReadArgsAndInput(args, false, &length, &in))
        return Usage(kUsage);
    if (encode) {
        const std::vector<uint8_t> out = Fixture_LzPackEncode(in.data(), in.size());
        return WriteOutput(out.data(), out.size());
    }
    // A memory stream of size 0 would have no end; an empty input has no
    // header anyway.
    if (in.empty()) {
        std::fputs("tesstool: the LzPack stream is empty\n", stderr);
        return 1;
    }
    DataStream stream;
    stream.OpenMemory(in.data(), uint32_t(in.size()));
    uint8_t* out = nullptr;
    uint32_t size = 0;
    if (!Lz_DecodeAlloc(&stream, &out, &size)) {
        std::fputs("tesstool: the LzPack stream is damaged\n", stderr);
        return 1;
    }
    // The buffer belongs to this function after a successful decode, so the exit code is kept
    // until it has been freed, whether or not the write worked.
    const int code = WriteOutput(out, size);
    Mem_Free(&out);
    return code;
}
