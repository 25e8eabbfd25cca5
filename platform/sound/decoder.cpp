// The decoder base, the PCM WAVE decoder and the choice of a decoder.
#include "platform/sound/decoder.h"

#include <new>

#include "platform/io/datastream.h"

SoundDecoder::SoundDecoder() = default;
SoundDecoder::~SoundDecoder() = default;
int SoundDecoder::Open(DataStream*) {
    return 0;
}
uint32_t SoundDecoder::Read(void*, uint32_t) {
    return 0;
}
int SoundDecoder::Seek(uint32_t) {
    return 0;
}

// ===========================================================================
// PcmWaveDecoder.

int PcmWaveDecoder::Open(DataStream* stream) {
    WaveWalk walk;
    if (!Wave_WalkToFormat(stream, &walk))
        return 0;
    stream_ = stream;
    if (walk.fmtSize > sizeof(WaveFormat))
        return 0;  // an extended format: not this decoder's
    Wave_ReadFormat(stream, walk.fmtSize, &format_);
    uint32_t size = 0;
    if (!Wave_WalkToData(stream, walk, &size))
        return 0;
    // The walk leaves the stream at the first data byte. Seek adds its position to this offset, so
    // a sound that starts partway into a stream still works.
    dataStart_ = stream->Tell();
    dataSize_ = size;
    total_ = size;
    readPos_ = 0;
    return 1;
}

uint32_t PcmWaveDecoder::Read(void* buffer, uint32_t n) {
    if (!stream_ || readPos_ >= dataSize_)
        return 0;
    // Comparing with the bytes left cannot wrap as readPos_ + n could. With 1000 data bytes and
    // 900 delivered, a request for 256 becomes 100.
    if (n > dataSize_ - readPos_)
        n = dataSize_ - readPos_;
    const uint32_t got = stream_->Read(buffer, n);
    // Counts the bytes received, not those asked for, so a short read keeps readPos_ level with
    // the stream.
    readPos_ += got;
    return got;
}

int PcmWaveDecoder::Seek(uint32_t bytePosition) {
    if (!stream_)
        return 0;
    if (bytePosition > dataSize_)
        bytePosition = dataSize_;
    readPos_ = bytePosition;
    return stream_->Seek(int32_t(dataStart_ + bytePosition), 0);
}

// ===========================================================================
// The choice.

namespace {
// Each attempt gets a new object. A refused one is deleted before the stream goes back to at,
// since its Open may have moved the position.
template <class D>
SoundDecoder* TryDecoder(DataStream* stream, uint32_t at) {
    SoundDecoder* d = new (std::nothrow) D;
    if (!d)
        return nullptr;
    if (d->Open(stream))
        return d;
    delete d;
    stream->Seek(int32_t(at), 0);
    return nullptr;
}
}  // namespace

SoundDecoder* Snd_OpenDecoder(DataStream* stream, int withAdpcm) {
    if (!stream || !stream->IsOpen())
        return nullptr;
    const uint32_t at = stream->Tell();
    if (SoundDecoder* d = TryDecoder<PcmWaveDecoder>(stream, at))
        return d;
    if (SoundDecoder* d = TryDecoder<OggDecoder>(stream, at))
        return d;
    // The two WAVE decoders cannot claim the same stream: PcmWaveDecoder refuses a format chunk
    // larger than WaveFormat, and AdpcmDecoder needs at least four bytes more. The caller owns the
    // decoder returned.
    if (withAdpcm == 1)
        if (SoundDecoder* d = TryDecoder<AdpcmDecoder>(stream, at))
            return d;
    return nullptr;
}
