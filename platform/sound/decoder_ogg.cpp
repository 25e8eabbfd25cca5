// The Ogg Vorbis decoder, through vorbisfile with callbacks over the
// DataStream.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <climits>
#include <cmath>
#include <new>

#include "platform/io/datastream.h"
#include "platform/sound/decoder.h"

namespace {

DataStream* Src(void* source) {
    return static_cast<DataStream*>(source);
}

size_t ReadCallback(void* buffer, size_t size, size_t count, void* source) {
    if (size == 0 || count == 0)
        return 0;
    const size_t limit = 0x7FFFFFFF / size;
    if (count > limit)
        count = limit;
    return Src(source)->Read(buffer, uint32_t(size * count)) / size;
}

// vorbisfile takes 0 for success; any other result tells it the stream
// cannot seek.
int SeekCallback(void* source, ogg_int64_t offset, int origin) {
    DataStream* s = Src(source);
    if (!s->IsOpen() || offset < INT32_MIN || offset > INT32_MAX || origin < 0 || origin > 2)
        return -1;
    return s->Seek(int32_t(offset), origin) ? 0 : -1;
}

// The stream belongs to the caller, who may go on reading it after the
// decoder is gone: a refused Ogg is followed by the next decoder, and
// ov_clear runs this when the decoder is deleted. So it does not close.
int CloseCallback(void*) {
    return 0;
}

long TellCallback(void* source) {
    return long(Src(source)->Tell());
}

}  // namespace

OggDecoder::OggDecoder() = default;

OggDecoder::~OggDecoder() {
    auto* vf = static_cast<OggVorbis_File*>(file_);
    if (vf)
        ov_clear(vf);
    delete vf;
}

int OggDecoder::Open(DataStream* stream) {
    if (!stream || !stream->IsOpen() || file_)
        return 0;
    stream_ = stream;
    // The whole stream's size, taken before vorbisfile owns the position.
    dataSize_ = Riff_BytesLeft(stream);
    auto* vf = new (std::nothrow) OggVorbis_File;
    if (!vf)
        return 0;
    const ov_callbacks callbacks = {ReadCallback, SeekCallback, CloseCallback, TellCallback};
    if (ov_open_callbacks(stream, vf, nullptr, 0, callbacks) != 0) {
        // A failed open has cleared the decoder and left the stream open.
        delete vf;
        return 0;
    }
    file_ = vf;
    const vorbis_info* info = ov_info(vf, -1);
    if (!info || info->channels < 1 || info->channels > 255 || info->rate <= 0 ||
        info->rate > 0x7FFFFFFF)
        return 0;
    const double seconds = ov_time_total(vf, -1);
    if (seconds < 0)
        return 0;
    format_ = Wave_Pcm16(uint16_t(info->channels), uint32_t(info->rate));
    const double bytes = std::ceil(seconds * double(info->rate) * info->channels * 2);
    total_ = bytes >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(bytes);
    const ogg_int64_t first = ov_pcm_tell(vf);
    dataStart_ = first < 0 ? 0 : uint32_t(first);
    return 1;
}

uint32_t OggDecoder::Read(void* buffer, uint32_t n) {
    auto* vf = static_cast<OggVorbis_File*>(file_);
    if (!vf || !buffer)
        return 0;
    char* out = static_cast<char*>(buffer);
    uint32_t got = 0;
    while (got < n) {
        const uint32_t want = n - got > 0x7FFFFFFF ? 0x7FFFFFFF : n - got;
        int section = 0;
        const long r = ov_read(vf, out + got, int(want), 0, 2, 1, &section);
        if (r == OV_HOLE)
            continue;  // a gap in the data: decoding goes on after it
        if (r <= 0)
            break;  // the end, or damage it cannot go past
        got += uint32_t(r);
    }
    return got;
}

int OggDecoder::Seek(uint32_t bytePosition) {
    auto* vf = static_cast<OggVorbis_File*>(file_);
    if (!vf)
        return 0;
    const uint32_t frame = uint32_t(format_.channels) * 2;
    return ov_pcm_seek(vf, ogg_int64_t(bytePosition / frame)) == 0 ? 1 : 0;
}
