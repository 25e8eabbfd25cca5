// The WAVE format record and the RIFF chunk walk.
#include "platform/sound/wave.h"

#include <cstring>

#include "platform/io/datastream.h"
#include "platform/io/debug.h"

// Only what Read delivers lands in the zeroed buffer, and the fields are put together from it byte
// by byte, so the result does not hang on the host's byte order. A 16-byte PCM format chunk leaves
// extraSize 0.
uint32_t Wave_ReadFormat(DataStream* stream, uint32_t bytes, WaveFormat* format) {
    std::memset(format, 0, sizeof *format);
    uint8_t raw[sizeof(WaveFormat)] = {};
    const uint32_t want = bytes < sizeof raw ? bytes : uint32_t(sizeof raw);
    const uint32_t got = stream->Read(raw, want);
    // The low byte comes first: 0x44, 0xAC gives 0xAC44, which is 44100.
    auto u16 = [&](int at) { return uint16_t(raw[at] | raw[at + 1] << 8); };
    auto u32 = [&](int at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
    format->formatTag = u16(0);
    format->channels = u16(2);
    format->samplesPerSec = u32(4);
    format->avgBytesPerSec = u32(8);
    format->blockAlign = u16(12);
    format->bitsPerSample = u16(14);
    format->extraSize = u16(16);
    return got;
}

int Wave_HostFormat(const WaveFormat& f, HostPcmFormat* out, const char* who) {
    const uint32_t tag = f.formatTag, channels = f.channels, bits = f.bitsPerSample;
    const uint32_t align = f.blockAlign, rate = f.samplesPerSec;
    if (tag != WAVE_FORMAT_PCM) {
        Sys_DebugPrint("%s: format %u is not PCM", who, tag);
        return 0;
    }
    if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) ||
        align != channels * bits / 8 || rate < DSBFREQUENCY_MIN || rate > DSBFREQUENCY_MAX) {
        Sys_DebugPrint("%s: unplayable PCM: %u channels, %u bits, block %u, %u Hz", who, channels,
                       bits, align, rate);
        return 0;
    }
    // Written only after every check has passed; on a return of 0 the caller's record is as it
    // was.
    out->channels = uint16_t(channels);
    out->bits = uint16_t(bits);
    out->rate = rate;
    return 1;
}

WaveFormat Wave_Pcm16(uint16_t channels, uint32_t rate) {
    WaveFormat f{};
    f.formatTag = WAVE_FORMAT_PCM;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.blockAlign = uint16_t(channels * 2);
    // Needs blockAlign from the line above: stereo at 44100 Hz gives 4 bytes a frame and 176400
    // bytes a second.
    f.avgBytesPerSec = rate * f.blockAlign;
    f.bitsPerSample = 16;
    f.extraSize = 0;
    return f;
}

uint32_t Riff_BytesLeft(DataStream* stream) {
    return stream->BytesLeft();
}

int Riff_OpenWave(DataStream* stream, uint32_t* riffEnd) {
    char id[4], form[4];
    if (stream->Read(id, 4) != 4 || std::memcmp(id, "RIFF", 4) != 0)
        return 0;
    const uint32_t size = stream->ReadU32();
    const uint32_t start = stream->Tell();
    if (stream->Read(form, 4) != 4 || std::memcmp(form, "WAVE", 4) != 0)
        return 0;
    // The RIFF size counts from the form type, so the four bytes just read are added back. In a
    // 1000-byte file read from 0, start is 8, 988 bytes are left after "WAVE", and the end is at
    // most 8 + 992 = 1000.
    const uint32_t left = Riff_BytesLeft(stream) + 4;  // from start
    *riffEnd = start + (size < left ? size : left);
    return 1;
}

int Riff_FindChunk(DataStream* stream, const char* id, uint32_t end, uint32_t* size) {
    const uint32_t streamEnd = stream->Tell() + Riff_BytesLeft(stream);
    if (end > streamEnd)
        end = streamEnd;
    while (true) {
        const uint32_t at = stream->Tell();
        // A chunk head takes 8 bytes. Testing end < 8 first keeps the unsigned end - 8 from
        // wrapping; with end 100, a head at 92 is read and one at 93 is not.
        if (end < 8 || at > end - 8)
            return 0;
        char head[4];
        stream->Read(head, 4);
        const uint32_t n = stream->ReadU32();
        const uint32_t data = at + 8;
        // The test above guarantees data <= end, so end - data cannot wrap.
        if (std::memcmp(head, id, 4) == 0) {
            *size = n < end - data ? n : end - data;
            return 1;
        }
        // Skip it and its pad byte; a size that passes the end ends the walk.
        const uint64_t next = uint64_t(data) + n + (n & 1u);
        // The sum is 64-bit, so a huge size cannot wrap round and send the walk backwards. With
        // data at 20 and size 5, next is 26.
        if (next > end)
            return 0;
        stream->Seek(int32_t(next), 0);
    }
}

void Riff_SkipChunk(DataStream* stream, uint32_t dataStart, uint32_t size) {
    const uint64_t next = uint64_t(dataStart) + size + (size & 1u);
    stream->Seek(int32_t(next > 0x7FFFFFFF ? 0x7FFFFFFF : next), 0);
}

int Wave_WalkToFormat(DataStream* stream, WaveWalk* walk) {
    uint32_t riffEnd = 0;
    if (!stream || !stream->IsOpen() || !Riff_OpenWave(stream, &riffEnd))
        return 0;
    walk->end = stream->Tell() + Riff_BytesLeft(stream);
    if (!Riff_FindChunk(stream, "fmt ", walk->end, &walk->fmtSize))
        return 0;
    walk->fmtStart = stream->Tell();
    return 1;
}

int Wave_WalkToData(DataStream* stream, const WaveWalk& walk, uint32_t* size) {
    // Seeks from the recorded start, so the caller may have read any part of the format chunk
    // before. The walk only goes forward: a "data" chunk ahead of "fmt " is not found.
    Riff_SkipChunk(stream, walk.fmtStart, walk.fmtSize);
    return Riff_FindChunk(stream, "data", walk.end, size);
}
