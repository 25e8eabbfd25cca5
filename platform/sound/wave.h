// The WAVE format record and the RIFF chunk walk shared by the sound
// readers and decoders.
//
// Every size in a RIFF file is outside input: chunk walks stop at the end
// they are given (at most the end of the stream), a chunk is followed by a
// pad byte when its size is odd, and the size of a found chunk is cut to the
// bytes that are there.
#pragma once

#include <cstdint>

#include "platform/host/mixer.h"

class DataStream;

enum : uint16_t {
    WAVE_FORMAT_PCM = 1,
    WAVE_FORMAT_ADPCM = 2,
};

// WAVEFORMATEX as stored: 18 bytes, little-endian, no padding.
#pragma pack(push, 1)
struct WaveFormat {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint16_t extraSize;
};
#pragma pack(pop)
static_assert(sizeof(WaveFormat) == 18);

// Reads the first bytes (at most 18) of a stored WAVEFORMATEX field by
// field; the fields they do not reach are 0. Returns the bytes read.
uint32_t Wave_ReadFormat(DataStream* stream, uint32_t bytes, WaveFormat* format);

// The mixer's layout of a PCM format: 1, or 0 with a debug line (naming
// who) when the format is not PCM, has other than 1 or 2 channels or 8 or 16
// bits, a block alignment that is not channels x bits / 8, or a rate outside
// 100 to 200,000.
int Wave_HostFormat(const WaveFormat& format, HostPcmFormat* out, const char* who);

// The 16-bit PCM format of channels and rate (block alignment and bytes per
// second filled in).
WaveFormat Wave_Pcm16(uint16_t channels, uint32_t rate);

// Bytes from the stream's position to its end.
uint32_t Riff_BytesLeft(DataStream* stream);

// Reads "RIFF", the size and "WAVE" at the stream's position. *riffEnd is
// the position where the RIFF chunk ends, at most the end of the stream.
// 1 ok, 0 when the stream does not start so.
int Riff_OpenWave(DataStream* stream, uint32_t* riffEnd);

// From the stream's position (the start of a chunk head), skips chunks
// until one whose id is id and that begins before end; leaves the stream at
// its data and sets *size to its size cut to end. 0 when there is none.
int Riff_FindChunk(DataStream* stream, const char* id, uint32_t end, uint32_t* size);

// Moves the stream to the chunk after one whose data starts at dataStart
// and has size bytes (and its pad byte when size is odd).
void Riff_SkipChunk(DataStream* stream, uint32_t dataStart, uint32_t size);

// The chunk walk of the WAVE decoders: the RIFF head, the "fmt " chunk, then
// the "data" chunk after it. Both are searched up to the end of the stream,
// so that a file whose RIFF size a careless writer left short still plays.
struct WaveWalk {
    uint32_t end = 0;       // where the search stops
    uint32_t fmtStart = 0;  // the format chunk's data
    uint32_t fmtSize = 0;
};
// Reads the RIFF WAVE head at the stream's position and finds the format
// chunk; the stream is left at its data. 0 for a null or closed stream, one
// that does not start so, or one without a format chunk.
int Wave_WalkToFormat(DataStream* stream, WaveWalk* walk);
// Skips the format chunk and finds the "data" chunk; the stream is left at
// its data and *size is its size cut to the end. 0 when there is none.
int Wave_WalkToData(DataStream* stream, const WaveWalk& walk, uint32_t* size);
