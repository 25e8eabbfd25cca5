// Sound decoders: RIFF WAVE with PCM data, Ogg Vorbis and RIFF WAVE with
// MS-ADPCM data, each delivering PCM from a DataStream.
//
// A decoder reads the stream it was opened on (it does not own it) from the
// position Open found it at. Format() is the PCM it delivers; DataSize() the
// bytes of the data chunk (of the whole stream for Ogg); Total() the bytes of
// PCM the whole sound gives, or an upper bound; DataStart() the stream
// position of the first data byte (PCM WAVE) or the first PCM sample
// position (Ogg).
#pragma once

#include <cstdint>

#include "platform/sound/wave.h"

class DataStream;

class SoundDecoder {
public:
    SoundDecoder();
    // 1 when the stream holds a sound this decoder reads; the base refuses.
    virtual int Open(DataStream* stream);
    // Up to n bytes of PCM into buffer; the bytes delivered (0 at the end).
    virtual uint32_t Read(void* buffer, uint32_t n);
    // Moves to a byte position of the PCM output; 1 ok, 0 refused.
    virtual int Seek(uint32_t bytePosition);
    virtual ~SoundDecoder();

    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;

    const WaveFormat& Format() const { return format_; }
    uint32_t DataSize() const { return dataSize_; }
    uint32_t Total() const { return total_; }
    uint32_t DataStart() const { return dataStart_; }

protected:
    DataStream* stream_ = nullptr;
    WaveFormat format_{};
    uint32_t dataSize_ = 0;
    uint32_t total_ = 0;
    uint32_t dataStart_ = 0;
};

// "RIFF", size, "WAVE"; chunks until "fmt ", which must hold at most 18
// bytes (read into the format as it is, the format tag not examined), then
// chunks until "data". Delivers the data chunk unchanged.
class PcmWaveDecoder : public SoundDecoder {
public:
    int Open(DataStream* stream) override;
    uint32_t Read(void* buffer, uint32_t n) override;
    int Seek(uint32_t bytePosition) override;

private:
    uint32_t readPos_ = 0;  // bytes of the data chunk delivered
};

// Ogg Vorbis through vorbisfile: 16-bit signed little-endian interleaved
// PCM of the stream's channels and rate.
class OggDecoder : public SoundDecoder {
public:
    OggDecoder();
    ~OggDecoder() override;  // ov_clear; the stream is left open
    int Open(DataStream* stream) override;
    uint32_t Read(void* buffer, uint32_t n) override;
    int Seek(uint32_t bytePosition) override;

private:
    void* file_ = nullptr;  // OggVorbis_File
};

// "RIFF", size, "WAVE"; chunks until "fmt ": an 18-byte WAVEFORMATEX with
// format tag 2, u16 samples per block, u16 coefficient pairs (skipped: the
// published table is used); then chunks until "data". Delivers 16-bit PCM.
// The whole sound is decoded by the first Read; Seek is refused.
class AdpcmDecoder : public SoundDecoder {
public:
    int Open(DataStream* stream) override;
    uint32_t Read(void* buffer, uint32_t n) override;

    // Decodes MS-ADPCM blocks of blockAlign bytes (the last may be short)
    // from data into out (outMax bytes) as 16-bit PCM; each block gives at
    // most samplesPerBlock samples per channel, and no more than its bytes
    // hold. A block whose head is cut off, or whose predictor is 7 or more,
    // ends the decoding. Returns the bytes written.
    static uint32_t DecodeBlocks(const uint8_t* data, uint32_t size, uint32_t channels,
                                 uint32_t blockAlign, uint32_t samplesPerBlock, int16_t* out,
                                 uint32_t outMax);

private:
    uint32_t samplesPerBlock_ = 0;
    uint32_t blockAlign_ = 0;
    bool done_ = false;
};

// The first decoder, in the order PcmWaveDecoder, OggDecoder and (when
// withAdpcm is 1) AdpcmDecoder, that accepts the stream, the stream moved
// back to its position between the attempts; null when none does.
SoundDecoder* Snd_OpenDecoder(DataStream* stream, int withAdpcm);
