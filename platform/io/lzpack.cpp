// LzPack: the LZ stream of the sprite and sound files, with its flag bitmap
// ahead of the payload.
#include <bit>
#include <cstring>

#include "platform/io/codec.h"
#include "platform/io/datastream.h"
#include "platform/io/debug.h"
#include "platform/io/memory.h"

namespace {

// Bytes read per step while a block of a length taken from the stream is
// read: the block grows only with what the stream really holds, so a length
// field larger than the stream costs no more memory than the stream itself.
constexpr uint32_t kFirstChunk = 64 * 1024;

enum ReadResult { READ_OK, READ_SHORT, READ_NO_MEMORY };

// Reads exactly n bytes into a new block (Mem_Alloc) at *block.
ReadResult ReadBlock(DataStream* stream, uint32_t n, uint8_t** block) {
    *block = nullptr;
    uint32_t capacity = n < kFirstChunk ? n : kFirstChunk;
    uint8_t* data = static_cast<uint8_t*>(Mem_Alloc(capacity));
    if (!data)
        return READ_NO_MEMORY;
    uint32_t got = 0;
    while (true) {
        const uint32_t want = capacity - got;
        const uint32_t read = stream->Read(data + got, want);
        got += read;
        if (read < want) {
            Mem_Free(&data);
            return READ_SHORT;
        }
        if (got == n)
            break;
        const uint32_t grown = n - capacity < capacity ? n : capacity * 2;
        uint8_t* bigger = static_cast<uint8_t*>(Mem_Alloc(grown));
        if (!bigger) {
            Mem_Free(&data);
            return READ_NO_MEMORY;
        }
        memcpy(bigger, data, got);
        Mem_Free(&data);
        data = bigger;
        capacity = grown;
    }
    *block = data;
    return READ_OK;
}

int ReadU32(DataStream* stream, uint32_t* value) {
    uint8_t b[4];
    if (stream->Read(b, 4) != 4)
        return 0;
    *value =
        (uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16) | ((uint32_t)b[3] << 24);
    return 1;
}

// The parts of one LzPack, read and checked against each other.
struct LzParts {
    uint32_t unpacked = 0;
    uint32_t tokens = 0;
    uint8_t* flags = nullptr;
    uint8_t* payload = nullptr;
    uint32_t payloadSize = 0;

    ~LzParts() {
        Mem_Free(&flags);
        Mem_Free(&payload);
    }
};

int Refuse(const char* what) {
    Sys_DebugPrint("Lz_Decode: %s", what);
    return 0;
}

// Reads the header, the flags and the payload. outMax bounds the unpacked
// size (UINT32_MAX for a block made to measure).
int ReadParts(DataStream* stream, LzParts* parts, uint32_t* size, uint32_t outMax) {
    if (!stream)
        return Refuse("no stream");
    if (!ReadU32(stream, &parts->unpacked))
        return Refuse("the stream ends in the header");
    if (size)
        *size = parts->unpacked;
    if (parts->unpacked > outMax) {
        Sys_DebugPrint("Lz_Decode: %u unpacked bytes do not fit the %u-byte buffer",
                       parts->unpacked, outMax);
        return 0;
    }
    if (!ReadU32(stream, &parts->tokens))
        return Refuse("the stream ends in the header");
    // Every token gives at least one byte.
    if (parts->tokens > parts->unpacked)
        return Refuse("more tokens than unpacked bytes");

    const uint32_t flagBytes = (uint32_t)(((uint64_t)parts->tokens + 7) / 8);
    ReadResult r = ReadBlock(stream, flagBytes, &parts->flags);
    if (r != READ_OK)
        return Refuse(r == READ_SHORT ? "the stream ends in the flags" : "out of memory");

    uint32_t references = 0;
    for (uint32_t i = 0; i < parts->tokens / 8; ++i)
        references += (uint32_t)std::popcount(parts->flags[i]);
    if (parts->tokens % 8) {
        const uint32_t last = parts->flags[parts->tokens / 8] & ((1u << (parts->tokens % 8)) - 1);
        references += (uint32_t)std::popcount(last);
    }
    // Literals give one byte, references 1 to 32.
    const uint64_t most = (uint64_t)parts->tokens + 31 * (uint64_t)references;
    if (parts->unpacked > most)
        return Refuse("the tokens cannot give the unpacked size");

    if (!ReadU32(stream, &parts->payloadSize))
        return Refuse("the stream ends before the payload");
    // A literal takes one payload byte, a reference two.
    if (parts->payloadSize < (uint64_t)parts->tokens + references)
        return Refuse("the payload is shorter than its tokens");
    r = ReadBlock(stream, parts->payloadSize, &parts->payload);
    if (r != READ_OK)
        return Refuse(r == READ_SHORT ? "the stream ends in the payload" : "out of memory");
    return 1;
}

// Runs the tokens into out (parts.unpacked bytes).
int RunTokens(const LzParts& parts, uint8_t* out) {
    const uint8_t* p = parts.payload;
    const uint32_t end = parts.unpacked;
    uint32_t pos = 0;
    for (uint32_t i = 0; i < parts.tokens; ++i) {
        if (!(parts.flags[i >> 3] & (1u << (i & 7)))) {
            if (pos == end)
                return Refuse("the tokens give more than the unpacked size");
            out[pos++] = *p++;
            continue;
        }
        const uint32_t w = (uint32_t)p[0] | ((uint32_t)p[1] << 8);
        p += 2;
        const uint32_t length = (w & 31) + 1;
        const uint32_t distance = (w >> 5) + 1;
        if (distance > pos)
            return Refuse("a reference before the start of the output");
        if (length > end - pos)
            return Refuse("the tokens give more than the unpacked size");
        // One byte at a time: a reference may repeat what it has just
        // written.
        const uint8_t* from = out + pos - distance;
        for (uint32_t k = 0; k < length; ++k)
            out[pos + k] = from[k];
        pos += length;
    }
    if (pos != end)
        return Refuse("the tokens give fewer than the unpacked size");
    return 1;
}

}  // namespace

int Lz_Decode(DataStream* stream, void* out, uint32_t* size, uint32_t outMax) {
    if (!out)
        outMax = 0;
    LzParts parts;
    if (!ReadParts(stream, &parts, size, outMax))
        return 0;
    return RunTokens(parts, static_cast<uint8_t*>(out));
}

int Lz_DecodeAlloc(DataStream* stream, uint8_t** out, uint32_t* size) {
    if (!out)
        return Refuse("no output pointer");
    *out = nullptr;
    LzParts parts;
    if (!ReadParts(stream, &parts, size, UINT32_MAX))
        return 0;
    uint8_t* block = static_cast<uint8_t*>(Mem_Alloc(parts.unpacked));
    if (!block)
        return Refuse("out of memory");
    if (!RunTokens(parts, block)) {
        Mem_Free(&block);
        return 0;
    }
    *out = block;
    return 1;
}
