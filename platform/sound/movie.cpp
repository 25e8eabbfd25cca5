// The movie player over FFmpeg's libavformat, libavcodec, libswscale and
// libswresample. See movie.h for the contract.
#include "platform/sound/movie.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/gfx/ddraw.h"
#include "platform/host/host_thread.h"
#include "platform/host/mixer.h"
#include "platform/io/datastream.h"
#include "platform/io/debug.h"
#include "platform/io/pacarchive.h"
#include "platform/sound/soundbuffer.h"

namespace {

// The size of the picture area when there is no back buffer to measure.
constexpr int32_t kScreenWidth = 640;
constexpr int32_t kScreenHeight = 480;
// Pictures decoded ahead of the one on screen. While the sound waits for
// samples the decoder reads on beyond this, up to the hard limit, since in
// many files the sound lies well behind the pictures; when the limit is
// reached the sound is taken to have a gap (or to have ended before the
// pictures) and the half is filled with silence.
constexpr size_t kQueuePictures = 8;
constexpr size_t kQueueHardLimit = 64;
// The sound: a mixer buffer of two halves of 1/8 second each, fed from a
// queue of converted samples that holds up to 8 seconds.
constexpr uint32_t kHalvesPerSecond = 8;
constexpr uint32_t kFifoSeconds = 8;
// A gap between the sound's timestamps and the samples delivered so far
// that is larger than this (1/20 s) is filled with silence, or an overlap
// dropped, so that the sound stays with the pictures.
constexpr uint32_t kAudioToleranceDivisor = 20;

// The longest wait of one IsComplete.
constexpr uint32_t kPollWaitMs = 4;
// When the sound has been decoded to its end and the clock has passed that
// end by this much, the sound counts as played even if the mixer has not
// got there (a mixer that nobody drives must not hold the movie forever).
constexpr int64_t kAudioGraceMs = 1000;
// How far before the target a seek goes back when decoding began after
// it: first this, then twice as far each time, up to the limit.
constexpr int64_t kSeekBackStepMs = 1000;
constexpr int64_t kSeekBackLimitMs = 16000;
// Packets read at most while Open looks for the first picture or sound.
constexpr int kPrimePackets = 20000;
// Bytes of the buffer of the stream reader over an archive entry.
constexpr int kIoBufferSize = 32 * 1024;

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(code, text, sizeof text) < 0)
        std::snprintf(text, sizeof text, "error %d", code);
    return text;
}

// A decoded picture, converted and scaled, waiting for its time.
struct Picture {
    int64_t ms;  // movie time
    uint16_t* pixels;
};

}  // namespace

// Everything of one open movie. The fields below the mutex are shared by the
// main thread, the decode thread and the sound worker; the FFmpeg contexts
// belong to the decode thread while it runs and to the main thread
// otherwise.
struct MovieDecoder {
    std::string name;  // Shift-JIS, for messages

    // Reading.
    DataStream* stream = nullptr;  // the file or archive entry read through avio
    int64_t streamSize = 0;
    AVIOContext* avio = nullptr;
    AVFormatContext* format = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int64_t startUs = 0;  // movie time 0, in AV_TIME_BASE units
    bool eof = false;     // the file has been read and the decoders drained
    int lastError = 0;

    // Pictures.
    int videoIndex = -1;
    AVCodecContext* video = nullptr;
    SwsContext* sws = nullptr;
    AVPixelFormat pictureFormat = AV_PIX_FMT_RGB565LE;
    int32_t rect[4] = {0, 0, 0, 0};  // x, y, width, height in the back buffer
    int64_t frameMs = 40;            // duration of a picture
    int64_t firstPictureMs = 0;
    int64_t lastPictureMs = 0;
    uint32_t picturesDecoded = 0;

    // Sound.
    int audioIndex = -1;
    AVCodecContext* audio = nullptr;
    SwrContext* swr = nullptr;
    AVSampleFormat swrFormat = AV_SAMPLE_FMT_NONE;
    int swrRate = 0;
    AVChannelLayout swrLayout = {};
    int16_t* scratch = nullptr;  // converted samples of one frame
    int scratchFrames = 0;
    uint32_t rate = 0;  // the mixer's
    HostSoundBuffer* buffer = nullptr;
    HostEventSet* events = nullptr;
    uint32_t halfFrames = 0;
    std::atomic<uint64_t> halvesFilled{0};
    std::atomic<uint64_t> dataEnd{UINT64_MAX};  // sample frame of the sound's end, once known

    // Movie time at which the decoding (re)started; the decode thread reads
    // it, the main thread sets it while the thread does not run.
    int64_t baseMs = 0;

    std::mutex mutex;
    std::condition_variable changed;
    bool halting = false;
    bool priming = false;  // Open decodes on the main thread: never wait
    std::deque<Picture> queue;
    std::vector<uint16_t*> pool;  // free picture buffers
    bool videoEnded = false;
    bool audioEnded = false;
    bool audioWaiting = false;  // the sound waits for samples
    bool audioStarved = false;  // ... and the decoder cannot read further for it

    int16_t* fifo = nullptr;  // ring of stereo sample frames
    uint32_t fifoCapacity = 0;
    uint32_t fifoHead = 0;
    uint32_t fifoCount = 0;
    int64_t audioTimeline = 0;  // sample frames delivered since baseMs (silence included)
    int64_t audioSkip = 0;      // sample frames still to drop (they lie before the timeline)
    bool audioStarted = false;  // the timeline has been started
    bool soundStarted = false;  // the mixer buffer plays
    bool audioDropNoted = false;
    std::string messages;  // debug lines of the decode thread, for the main thread

    class DecodeThread : public WorkerThread {
    public:
        explicit DecodeThread(MovieDecoder* owner) : owner_(owner) {}
        ~DecodeThread() override { Terminate(); }
        int Run() override {
            owner_->DecodeLoop();
            return 0;
        }

    protected:
        void Wake() override { owner_->WakeAll(); }

    private:
        MovieDecoder* owner_;
    };

    // Refills the half of the mixer buffer that the cursor has just left:
    // woken by the notifications at the start and the middle of the buffer,
    // ended by the one at the stop. Which half is due is told by the cursor,
    // so that a notification for the half already filled (the one at the
    // cursor when play begins) does nothing.
    class SoundThread : public WorkerThread {
    public:
        explicit SoundThread(MovieDecoder* owner) : owner_(owner) {}
        ~SoundThread() override { Terminate(); }
        int Run() override {
            HostEventSet* events = owner_->events;
            for (;;) {
                const int index = events->WaitAny();
                if (index < 0 || index == 2 || StopRequested())
                    break;
                uint32_t play = 0;
                owner_->buffer->GetCurrentPosition(&play, nullptr);
                const uint64_t filled = owner_->halvesFilled.load();
                // The cursor has entered the last half filled: the other
                // one is free.
                if (play / 4 / owner_->halfFrames == (filled - 1) % 2)
                    owner_->FillHalf(filled);
            }
            events->Done();
            return 0;
        }

    protected:
        void Wake() override {
            owner_->events->Close();
            owner_->WakeAll();
        }

    private:
        MovieDecoder* owner_;
    };

    DecodeThread* decodeThread = nullptr;
    SoundThread* soundThread = nullptr;

    ~MovieDecoder();

    int64_t Timeline() {
        std::lock_guard<std::mutex> lock(mutex);
        return audioTimeline;
    }
    void WakeAll() {
        std::lock_guard<std::mutex> lock(mutex);
        changed.notify_all();
    }
    // A debug line from the decode thread (written by the main thread).
    void Note(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex);
        messages += line;
        messages += '\n';
    }
    void FlushMessages();

    bool OpenStreams();
    bool SetUpSound();
    bool Prime();
    void DecodeLoop();
    bool DecodeStep();
    void Drain(AVCodecContext* codec, bool isVideo);
    void EndOfFile();
    void TakePicture(AVFrame* f);
    void TakeSound(AVFrame* f);
    bool ConfigureResampler(const AVFrame* f);
    void DeliverSound(const int16_t* samples, int64_t frames);
    bool PushSamples(const int16_t* samples, int64_t frames);
    void PadSilenceTo(int64_t timeline);
    void FillHalf(uint64_t half);
    uint64_t PlayedFrames() const;
    void ClearQueues();
    bool Rewind(int64_t ms);
    bool SeekTo(int64_t at, int64_t ms);
    bool StartThreads();
    void StopThreads();
};

// ===========================================================================
// Reading a file or an archive entry through avio.

namespace {

int ReadEntry(void* opaque, uint8_t* buf, int size) {
    MovieDecoder* d = static_cast<MovieDecoder*>(opaque);
    if (size <= 0)
        return 0;
    const uint32_t n = d->stream->Read(buf, static_cast<uint32_t>(size));
    return n ? static_cast<int>(n) : AVERROR_EOF;
}

int64_t SeekEntry(void* opaque, int64_t offset, int whence) {
    MovieDecoder* d = static_cast<MovieDecoder*>(opaque);
    int64_t target;
    switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return d->streamSize;
        case SEEK_SET:
            target = offset;
            break;
        case SEEK_CUR:
            target = int64_t(d->stream->Tell()) + offset;
            break;
        case SEEK_END:
            target = d->streamSize + offset;
            break;
        default:
            return AVERROR(EINVAL);
    }
    if (target < 0 || target > INT32_MAX)
        return AVERROR(EINVAL);
    d->stream->Seek(static_cast<int32_t>(target), 0);
    return target;
}

}  // namespace

// ===========================================================================
// MovieDecoder.

MovieDecoder::~MovieDecoder() {
    StopThreads();  // the threads, the notifications and their events
    if (buffer)
        buffer->Stop();
    delete buffer;
    sws_freeContext(sws);
    swr_free(&swr);
    av_channel_layout_uninit(&swrLayout);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    avformat_close_input(&format);
    if (avio) {
        av_freep(&avio->buffer);
        avio_context_free(&avio);
    }
    delete stream;
    av_packet_free(&packet);
    av_frame_free(&frame);
    for (const Picture& p : queue)
        delete[] p.pixels;
    for (uint16_t* p : pool)
        delete[] p;
    delete[] fifo;
    delete[] scratch;
}

void MovieDecoder::FlushMessages() {
    std::string lines;
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.swap(messages);
    }
    size_t at = 0;
    while (at < lines.size()) {
        const size_t end = lines.find('\n', at);
        Sys_DebugPrint("%s", lines.substr(at, end - at).c_str());
        at = end + 1;
    }
}

namespace {

AVCodecContext* OpenCodec(AVStream* st, int* error) {
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec) {
        *error = AVERROR_DECODER_NOT_FOUND;
        return nullptr;
    }
    AVCodecContext* c = avcodec_alloc_context3(codec);
    if (!c) {
        *error = AVERROR(ENOMEM);
        return nullptr;
    }
    int r = avcodec_parameters_to_context(c, st->codecpar);
    if (r >= 0) {
        c->pkt_timebase = st->time_base;
        r = avcodec_open2(c, codec, nullptr);
    }
    if (r < 0) {
        *error = r;
        avcodec_free_context(&c);
        return nullptr;
    }
    return c;
}

}  // namespace

// Finds and opens the decoders. False when neither a picture nor a sound
// stream can be decoded.
bool MovieDecoder::OpenStreams() {
    int r = avformat_find_stream_info(format, nullptr);
    if (r < 0) {
        Note("MoviePlayer: " + name + ": no stream information (" + AvError(r) + ")");
        lastError = r;
        return false;
    }
    startUs = format->start_time != AV_NOPTS_VALUE ? format->start_time : 0;

    const int v = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (v >= 0) {
        AVStream* st = format->streams[v];
        int error = 0;
        video = OpenCodec(st, &error);
        if (!video) {
            Note("MoviePlayer: " + name + ": the pictures do not decode (" + AvError(error) + ")");
            lastError = error;
        } else if (video->width <= 0 || video->height <= 0) {
            Note("MoviePlayer: " + name + ": the pictures have no size");
            lastError = AVERROR_INVALIDDATA;
            avcodec_free_context(&video);
        } else {
            videoIndex = v;
            const AVRational fps =
                st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
            if (fps.num > 0 && fps.den > 0)
                frameMs = std::max<int64_t>(1, av_rescale(1000, fps.den, fps.num));
        }
    }

    // The sound is decoded only when there is a mixer to play it.
    if (SoundBuffer::Device()) {
        const int a =
            av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, v >= 0 ? v : -1, nullptr, 0);
        if (a >= 0) {
            int error = 0;
            audio = OpenCodec(format->streams[a], &error);
            if (!audio) {
                Note("MoviePlayer: " + name + ": the sound does not decode (" + AvError(error) +
                     ")");
                lastError = error;
            } else {
                audioIndex = a;
                if (!SetUpSound()) {
                    avcodec_free_context(&audio);
                    audioIndex = -1;
                }
            }
        }
    }

    if (videoIndex < 0 && audioIndex < 0) {
        if (!lastError)
            lastError = AVERROR_STREAM_NOT_FOUND;
        return false;
    }
    videoEnded = videoIndex < 0;
    audioEnded = audioIndex < 0;
    packet = av_packet_alloc();
    frame = av_frame_alloc();
    if (!packet || !frame) {
        lastError = AVERROR(ENOMEM);
        return false;
    }
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const int n = static_cast<int>(i);
        format->streams[i]->discard =
            (n == videoIndex || n == audioIndex) ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    return true;
}

// The mixer buffer of the sound (16-bit stereo at the mixer's rate) and its
// sample queue.
bool MovieDecoder::SetUpSound() {
    HostMixer* mixer = SoundBuffer::Device();
    rate = mixer->Rate();
    halfFrames = std::max<uint32_t>(rate / kHalvesPerSecond, HOST_MIX_CHUNK);
    HostPcmFormat f;
    f.rate = rate;
    f.channels = 2;
    f.bits = 16;
    buffer = mixer->CreateBuffer(f, halfFrames * 2 * f.BlockAlign(),
                                 DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLVOLUME |
                                     DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_GETCURRENTPOSITION2);
    fifoCapacity = rate * kFifoSeconds;
    fifo = new (std::nothrow) int16_t[size_t(fifoCapacity) * 2];
    if (!buffer || !fifo) {
        Note("MoviePlayer: " + name + ": no mixer buffer for the sound; it plays without sound");
        delete buffer;
        buffer = nullptr;
        delete[] fifo;
        fifo = nullptr;
        return false;
    }
    return true;
}

// Decodes on the main thread until the first picture (or, without pictures,
// the first sound) is there. False when the file ends or gives up first.
bool MovieDecoder::Prime() {
    auto ready = [this] { return videoIndex >= 0 ? picturesDecoded > 0 : audioTimeline > 0; };
    priming = true;
    for (int i = 0; i < kPrimePackets && !ready(); ++i) {
        if (!DecodeStep())
            break;
    }
    priming = false;
    return ready();
}

void MovieDecoder::DecodeLoop() {
    while (DecodeStep()) {
    }
}

// Reads and decodes one packet. False at the end of the file (the decoders
// drained, both streams ended) or when the player halts.
bool MovieDecoder::DecodeStep() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (halting)
            return false;
    }
    if (eof)
        return false;
    const int r = av_read_frame(format, packet);
    if (r < 0) {
        if (r != AVERROR_EOF) {
            Note("MoviePlayer: " + name + ": reading stopped (" + AvError(r) + ")");
            lastError = r;
        }
        EndOfFile();
        return false;
    }
    if (packet->stream_index == videoIndex) {
        const int s = avcodec_send_packet(video, packet);
        if (s < 0 && s != AVERROR(EAGAIN))
            lastError = s;
        av_packet_unref(packet);
        Drain(video, true);
    } else if (packet->stream_index == audioIndex) {
        const int s = avcodec_send_packet(audio, packet);
        if (s < 0 && s != AVERROR(EAGAIN))
            lastError = s;
        av_packet_unref(packet);
        Drain(audio, false);
    } else {
        av_packet_unref(packet);
    }
    return true;
}

void MovieDecoder::Drain(AVCodecContext* codec, bool isVideo) {
    for (;;) {
        const int r = avcodec_receive_frame(codec, frame);
        if (r < 0) {
            if (r != AVERROR(EAGAIN) && r != AVERROR_EOF)
                lastError = r;
            return;
        }
        if (isVideo)
            TakePicture(frame);
        else
            TakeSound(frame);
        av_frame_unref(frame);
    }
}

void MovieDecoder::EndOfFile() {
    if (video) {
        avcodec_send_packet(video, nullptr);
        Drain(video, true);
    }
    if (audio) {
        avcodec_send_packet(audio, nullptr);
        Drain(audio, false);
        // What the resampler still holds.
        if (swr) {
            for (;;) {
                uint8_t* out = reinterpret_cast<uint8_t*>(scratch);
                const int n = scratch ? swr_convert(swr, &out, scratchFrames, nullptr, 0) : 0;
                if (n <= 0)
                    break;
                DeliverSound(scratch, n);
            }
        }
    }
    eof = true;
    std::lock_guard<std::mutex> lock(mutex);
    videoEnded = true;
    audioEnded = true;
    changed.notify_all();
}

void MovieDecoder::TakePicture(AVFrame* f) {
    const AVStream* st = format->streams[videoIndex];
    int64_t ms;
    bool known = true;
    const int64_t ts = f->best_effort_timestamp;
    if (ts != AV_NOPTS_VALUE) {
        ms = av_rescale_q(ts, st->time_base, AVRational{1, 1000}) - startUs / 1000;
    } else if (picturesDecoded) {
        ms = lastPictureMs + frameMs;  // the one after the last
    } else {
        ms = baseMs;  // shown at once, but its time is not known
        known = false;
    }
    if (!picturesDecoded)
        firstPictureMs = known ? ms : INT64_MAX;
    lastPictureMs = ms;
    ++picturesDecoded;
    // Pictures that end before the position are not shown.
    if (ms + frameMs <= baseMs)
        return;
    if (f->width <= 0 || f->height <= 0 || f->format < 0)
        return;

    sws = sws_getCachedContext(sws, f->width, f->height, static_cast<AVPixelFormat>(f->format),
                               rect[2], rect[3], pictureFormat, SWS_BILINEAR, nullptr, nullptr,
                               nullptr);
    if (!sws) {
        if (lastError != AVERROR(ENOSYS))
            Note("MoviePlayer: " + name + ": a picture cannot be converted");
        lastError = AVERROR(ENOSYS);
        return;
    }
    uint16_t* pixels = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!pool.empty()) {
            pixels = pool.back();
            pool.pop_back();
        }
    }
    if (!pixels)
        pixels = new (std::nothrow) uint16_t[size_t(rect[2]) * rect[3]];
    if (!pixels)
        return;
    uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(pixels), nullptr, nullptr, nullptr};
    int dstLines[4] = {rect[2] * 2, 0, 0, 0};
    sws_scale(sws, f->data, f->linesize, 0, f->height, dst, dstLines);
    // The unused top bit of 5-5-5 is left undefined by the converter.
    if (pictureFormat == AV_PIX_FMT_RGB555LE) {
        for (size_t i = 0, n = size_t(rect[2]) * rect[3]; i < n; ++i)
            pixels[i] &= 0x7FFF;
    }

    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        if (halting) {
            pool.push_back(pixels);
            return;
        }
        if (priming || queue.size() < kQueuePictures)
            break;
        if (audioWaiting) {
            if (queue.size() < kQueueHardLimit)
                break;
            audioStarved = true;
            changed.notify_all();
        }
        changed.wait(lock);
    }
    queue.push_back(Picture{ms, pixels});
    changed.notify_all();
}

bool MovieDecoder::ConfigureResampler(const AVFrame* f) {
    AVChannelLayout in = {};
    if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || f->ch_layout.nb_channels <= 0) {
        av_channel_layout_default(&in, f->ch_layout.nb_channels > 0 ? f->ch_layout.nb_channels : 1);
    } else if (av_channel_layout_copy(&in, &f->ch_layout) < 0) {
        return false;
    }
    if (swr && swrFormat == f->format && swrRate == f->sample_rate &&
        av_channel_layout_compare(&swrLayout, &in) == 0) {
        av_channel_layout_uninit(&in);
        return true;
    }
    swr_free(&swr);
    av_channel_layout_uninit(&swrLayout);
    AVChannelLayout out = {};
    av_channel_layout_default(&out, 2);
    int r = swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_S16, static_cast<int>(rate), &in,
                                static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr);
    // Mono goes to both sides at its own level (the resampler's own
    // mix would take 3 dB off).
    static const double kMonoToStereo[2] = {1.0, 1.0};
    if (r >= 0 && in.nb_channels == 1)
        r = swr_set_matrix(swr, kMonoToStereo, 1);
    if (r >= 0)
        r = swr_init(swr);
    av_channel_layout_uninit(&out);
    if (r < 0) {
        swr_free(&swr);
        av_channel_layout_uninit(&in);
        lastError = r;
        return false;
    }
    swrFormat = static_cast<AVSampleFormat>(f->format);
    swrRate = f->sample_rate;
    swrLayout = in;
    return true;
}

void MovieDecoder::TakeSound(AVFrame* f) {
    if (f->nb_samples <= 0 || f->sample_rate <= 0)
        return;
    if (!ConfigureResampler(f)) {
        if (!audioDropNoted)
            Note("MoviePlayer: " + name + ": the sound cannot be converted");
        audioDropNoted = true;
        return;
    }
    const int need = swr_get_out_samples(swr, f->nb_samples);
    if (need <= 0)
        return;
    if (need > scratchFrames) {
        delete[] scratch;
        scratch = new (std::nothrow) int16_t[size_t(need) * 2];
        scratchFrames = scratch ? need : 0;
        if (!scratch)
            return;
    }
    // Where this frame belongs on the timeline of the samples delivered.
    const int64_t ts = f->best_effort_timestamp;
    if (ts != AV_NOPTS_VALUE) {
        const AVRational tb = format->streams[audioIndex]->time_base;
        const int64_t at = av_rescale_q(ts, tb, AVRational{1, static_cast<int>(rate)}) -
                           av_rescale(startUs, rate, AV_TIME_BASE) - baseMs * rate / 1000;
        // The first frame is placed exactly (it may begin before the
        // position); later ones only when they are off by more than jitter.
        const int64_t timeline = Timeline();
        const int64_t tolerance = audioStarted ? rate / kAudioToleranceDivisor : 0;
        if (at > timeline + tolerance)
            PadSilenceTo(at);
        else if (at < timeline - tolerance)
            audioSkip = timeline - at;
    }
    uint8_t* out = reinterpret_cast<uint8_t*>(scratch);
    const int n = swr_convert(swr, &out, scratchFrames,
                              const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
    if (n <= 0)
        return;
    DeliverSound(scratch, n);
}

void MovieDecoder::DeliverSound(const int16_t* samples, int64_t frames) {
    if (audioSkip > 0) {
        const int64_t cut = std::min(audioSkip, frames);
        audioSkip -= cut;
        samples += cut * 2;
        frames -= cut;
    }
    if (frames > 0)
        PushSamples(samples, frames);
}

// Silence up to the sample frame timeline (nothing when the sound has got
// there already). At most a queue's worth at a time.
void MovieDecoder::PadSilenceTo(int64_t timeline) {
    const int64_t gap = std::min<int64_t>(timeline - Timeline(), fifoCapacity);
    if (gap > 0)
        PushSamples(nullptr, gap);
}

// Appends sample frames (null: silence) to the queue of the sound. While the
// queue is full the decoder waits for the mixer, except when the pictures
// have run out: then the samples are dropped (the sound lies far ahead of
// the pictures in the file, or the mixer does not take it), so that the
// pictures go on. False when the player halts.
bool MovieDecoder::PushSamples(const int16_t* samples, int64_t frames) {
    std::unique_lock<std::mutex> lock(mutex);
    audioStarted = true;
    while (frames > 0) {
        if (halting)
            return false;
        const uint32_t space = fifoCapacity - fifoCount;
        if (space == 0) {
            if (!priming && (videoIndex < 0 || !queue.empty())) {
                changed.wait(lock);
                continue;
            }
            if (!audioDropNoted) {
                audioDropNoted = true;
                messages += "MoviePlayer: " + name +
                            ": the sound runs too far ahead; some of it is dropped\n";
            }
            audioTimeline += frames;
            return true;
        }
        const uint32_t n = static_cast<uint32_t>(std::min<int64_t>(frames, space));
        uint32_t at = (fifoHead + fifoCount) % fifoCapacity;
        uint32_t done = 0;
        while (done < n) {
            const uint32_t run = std::min(n - done, fifoCapacity - at);
            int16_t* to = fifo + size_t(at) * 2;
            if (samples)
                std::memcpy(to, samples + size_t(done) * 2, size_t(run) * 4);
            else
                std::memset(to, 0, size_t(run) * 4);
            done += run;
            at = (at + run) % fifoCapacity;
        }
        fifoCount += n;
        audioTimeline += n;
        frames -= n;
        if (samples)
            samples += size_t(n) * 2;
        changed.notify_all();
    }
    return true;
}

// Fills the buffer half of sample half number half (counted from the start
// of playing; even numbers go to the first half) from the queue, waiting for
// the decoder; silence after the end of the sound.
void MovieDecoder::FillHalf(uint64_t half) {
    const uint32_t halfBytes = halfFrames * 4;
    std::unique_lock<std::mutex> lock(mutex);
    audioWaiting = true;
    changed.notify_all();
    changed.wait(
        lock, [this] { return halting || fifoCount >= halfFrames || audioEnded || audioStarved; });
    audioWaiting = false;
    if (halting)
        return;
    if (audioStarved && fifoCount < halfFrames && !audioEnded) {
        // The samples of this half are not in the file near here: silence,
        // which moves the timeline on (samples that turn up later for this
        // time are dropped).
        const uint32_t missing = halfFrames - fifoCount;
        uint32_t at = (fifoHead + fifoCount) % fifoCapacity;
        for (uint32_t done = 0; done < missing;) {
            const uint32_t run = std::min(missing - done, fifoCapacity - at);
            std::memset(fifo + size_t(at) * 2, 0, size_t(run) * 4);
            done += run;
            at = (at + run) % fifoCapacity;
        }
        fifoCount += missing;
        audioTimeline += missing;
    }
    audioStarved = false;
    const uint32_t n = std::min(halfFrames, fifoCount);
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstBytes = 0, secondBytes = 0;
    const bool locked = buffer->Lock(static_cast<uint32_t>(half % 2) * halfBytes, halfBytes, &first,
                                     &firstBytes, &second, &secondBytes);
    if (locked) {
        uint8_t* to = static_cast<uint8_t*>(first);
        uint32_t done = 0;
        while (done < n) {
            const uint32_t run = std::min(n - done, fifoCapacity - fifoHead);
            std::memcpy(to + size_t(done) * 4, fifo + size_t(fifoHead) * 2, size_t(run) * 4);
            done += run;
            fifoHead = (fifoHead + run) % fifoCapacity;
        }
        std::memset(to + size_t(n) * 4, 0, size_t(firstBytes) - size_t(n) * 4);
    } else {
        fifoHead = (fifoHead + n) % fifoCapacity;
    }
    fifoCount -= n;
    changed.notify_all();
    lock.unlock();
    if (locked)
        buffer->Unlock(first, firstBytes, second, secondBytes);
    if (n < halfFrames && dataEnd.load() == UINT64_MAX)
        dataEnd = half * halfFrames + n;
    halvesFilled = half + 1;
}

// The sample frame under the mixer's cursor, counted from the start of
// playing.
uint64_t MovieDecoder::PlayedFrames() const {
    uint32_t play = 0;
    buffer->GetCurrentPosition(&play, nullptr);
    const uint32_t at = play / 4;
    // Halves 0 and 1 are filled before play begins; half k + 2 as soon as
    // the cursor enters half k + 1. So the cursor is in half filled - 2 or,
    // entered and not yet refilled, filled - 1: the parity tells which.
    const uint64_t filled = halvesFilled.load();
    uint64_t half = filled >= 2 ? filled - 2 : 0;
    if ((half & 1) != at / halfFrames)
        ++half;
    return half * halfFrames + at % halfFrames;
}

void MovieDecoder::ClearQueues() {
    std::lock_guard<std::mutex> lock(mutex);
    for (const Picture& p : queue)
        pool.push_back(p.pixels);
    queue.clear();
    fifoHead = 0;
    fifoCount = 0;
}

// Positions the file for playing from ms (main thread, no thread running).
bool MovieDecoder::Rewind(int64_t ms) {
    const int64_t target = startUs + ms * 1000;
    // Some demuxers (MPEG program streams) seek by timestamps without
    // knowing where pictures can be decoded from, so that decoding begins at
    // the next key picture after the target. The first picture is therefore
    // decoded here, and while it lies after the target the file is sought
    // again from further back (the pictures before the target are skipped);
    // also when no picture came at all, as the last one may cover the target.
    int64_t back = 0;
    for (;;) {
        const int64_t at = std::max(target - back * 1000, startUs);
        const bool ok = SeekTo(at, ms);
        if (!ok || videoIndex < 0)
            return ok;
        Prime();
        if ((picturesDecoded && firstPictureMs <= ms) || at == startUs || back >= kSeekBackLimitMs)
            return true;
        back = back ? back * 2 : kSeekBackStepMs;
    }
}

// Seeks to at (AV_TIME_BASE units) and resets the decoding for playing from
// ms. False when the file cannot seek (it is then read on from where it
// is, skipping what lies before ms).
bool MovieDecoder::SeekTo(int64_t at, int64_t ms) {
    ClearQueues();
    int r = av_seek_frame(format, -1, at, AVSEEK_FLAG_BACKWARD);
    if (r < 0)
        r = avformat_seek_file(format, -1, INT64_MIN, at, at, 0);
    if (r < 0)
        Note("MoviePlayer: " + name + ": cannot seek (" + AvError(r) + ")");
    if (video)
        avcodec_flush_buffers(video);
    if (audio)
        avcodec_flush_buffers(audio);
    swr_free(&swr);
    eof = false;
    baseMs = ms;
    picturesDecoded = 0;
    firstPictureMs = 0;
    lastPictureMs = 0;
    audioSkip = 0;
    std::lock_guard<std::mutex> lock(mutex);
    videoEnded = videoIndex < 0;
    audioEnded = audioIndex < 0;
    audioStarted = false;
    audioTimeline = 0;
    audioDropNoted = false;
    return r >= 0;
}

// Starts the decode thread and the sound (main thread; nothing running).
bool MovieDecoder::StartThreads() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        halting = false;
        audioWaiting = false;
        audioStarved = false;
    }
    decodeThread = new (std::nothrow) DecodeThread(this);
    if (!decodeThread || !decodeThread->Start(0)) {
        Note("MoviePlayer: " + name + ": no decode thread");
        Host_EndWorker(decodeThread);
        std::lock_guard<std::mutex> lock(mutex);
        videoEnded = true;
        audioEnded = true;
    }
    soundStarted = false;
    halvesFilled = 0;
    dataEnd = UINT64_MAX;
    if (!buffer)
        return true;
    events = new (std::nothrow) HostEventSet(3, true);
    if (!events)
        return true;
    const HostNotify notifies[3] = {
        {0, events, 0},
        {halfFrames * 4, events, 1},
        {DSBPN_OFFSETSTOP, events, 2},
    };
    if (!buffer->SetNotificationPositions(3, notifies))
        return true;
    FillHalf(0);
    FillHalf(1);
    soundThread = new (std::nothrow) SoundThread(this);
    if (!soundThread || !soundThread->Start(0)) {
        Note("MoviePlayer: " + name + ": no sound thread; it plays without sound");
        Host_EndWorker(soundThread);
        return true;
    }
    buffer->SetCurrentPosition(0);
    buffer->Play(DSBPLAY_LOOPING);
    soundStarted = true;
    return true;
}

// Ends both threads and the sound (main thread).
void MovieDecoder::StopThreads() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        halting = true;
        changed.notify_all();
    }
    if (buffer)
        buffer->Stop();
    Host_EndWorker(soundThread);
    Host_EndWorker(decodeThread);
    Host_EndNotifications(buffer, events);
    soundStarted = false;
    std::lock_guard<std::mutex> lock(mutex);
    halting = false;
    audioWaiting = false;
    audioStarved = false;
}

// ===========================================================================
// MoviePlayer.

MoviePlayer::MoviePlayer() = default;

MoviePlayer::~MoviePlayer() {
    Release();
}

int MoviePlayer::Init() {
    // The reasons of failures are written by the player itself.
    av_log_set_level(AV_LOG_QUIET);
    initialised_ = true;
    return 1;
}

void MoviePlayer::Release() {
    Close();
    initialised_ = false;
}

void MoviePlayer::Close() {
    Stop();
    if (decoder_) {
        delete decoder_;
        decoder_ = nullptr;
    }
    playing_ = false;
    complete_ = false;
    rewind_ = false;
    positionMs_ = 0;
}

namespace {

// Sets FFmpeg to read d's stream (d->stream, d->streamSize) through avio;
// probeName (UTF-8) helps the probe by its extension. 1 ok; 0 with a debug
// line.
int OpenThroughStream(MovieDecoder* d, const std::string& probeName) {
    uint8_t* io = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    d->avio =
        io ? avio_alloc_context(io, kIoBufferSize, 0, d, ReadEntry, nullptr, SeekEntry) : nullptr;
    if (!d->avio)
        av_free(io);
    d->format = d->avio ? avformat_alloc_context() : nullptr;
    if (!d->format) {
        Sys_DebugPrint("MoviePlayer: %s: %s", d->name.c_str(), AvError(AVERROR(ENOMEM)).c_str());
        return 0;
    }
    d->format->pb = d->avio;
    d->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    const int r = avformat_open_input(&d->format, probeName.c_str(), nullptr, nullptr);
    if (r < 0) {
        Sys_DebugPrint("MoviePlayer: %s: cannot open (%s)", d->name.c_str(), AvError(r).c_str());
        return 0;
    }
    return 1;
}

}  // namespace

int MoviePlayer::Open(const char* path, HostWindow* ownerWindow) {
    if (!initialised_)
        return 0;
    Close();
    owner_ = ownerWindow;
    if (!path || !*path)
        return 0;
    MovieDecoder* d = new (std::nothrow) MovieDecoder;
    if (!d)
        return 0;
    d->name = path;
    // Read through a stream of the host's files, as an archive entry is.
    d->stream = new (std::nothrow) DataStream;
    if (!d->stream || !d->stream->OpenFile(path, 0)) {
        Sys_DebugPrint("MoviePlayer: %s: cannot open the file", path);
        delete d;
        return 0;
    }
    d->stream->Seek(0, 2);
    d->streamSize = d->stream->Tell();
    d->stream->Seek(0, 0);
    if (!OpenThroughStream(d, Host_SjisToUtf8(path))) {
        delete d;
        return 0;
    }
    return OpenDecoder(d);
}

int MoviePlayer::OpenEntry(PacArchive* archive, const char* name, HostWindow* ownerWindow) {
    if (!initialised_ || !archive || !name)
        return 0;
    Close();
    owner_ = ownerWindow;
    const PacEntry* entry = archive->Find(name);
    if (!entry) {
        Sys_DebugPrint("MoviePlayer: no entry %s", name);
        return 0;
    }
    // A loose file is its own entry from offset 0; inside a PAC file data
    // begins after the 12-byte head.
    if (entry->method == PAC_STORED && entry->offset == 0)
        return Open(entry->path.c_str(), ownerWindow);

    MovieDecoder* d = new (std::nothrow) MovieDecoder;
    if (!d)
        return 0;
    d->name = name;
    d->stream = new (std::nothrow) DataStream;
    if (!d->stream || !d->stream->OpenEntry(archive, name)) {
        Sys_DebugPrint("MoviePlayer: %s: cannot read the entry", name);
        delete d;
        return 0;
    }
    d->streamSize = entry->size;
    if (!OpenThroughStream(d, Host_SjisToUtf8(name))) {
        delete d;
        return 0;
    }
    return OpenDecoder(d);
}

// The rest of opening, shared by both sources; takes d.
int MoviePlayer::OpenDecoder(MovieDecoder* d) {
    const Surface* screen = BackBuffer;
    const int32_t screenWidth = screen ? screen->width : kScreenWidth;
    const int32_t screenHeight = screen ? screen->height : kScreenHeight;
    const bool is555 = screen ? screen->is555 : Host_PixelFormatIs555();
    d->pictureFormat = is555 ? AV_PIX_FMT_RGB555LE : AV_PIX_FMT_RGB565LE;
    // The picture rectangle is needed by the first picture Prime decodes.
    bool ok = d->OpenStreams();
    if (ok && d->videoIndex >= 0) {
        AVStream* st = d->format->streams[d->videoIndex];
        AVRational sar = av_guess_sample_aspect_ratio(d->format, st, nullptr);
        if (sar.num <= 0 || sar.den <= 0)
            sar = AVRational{1, 1};
        // Fit width x sar by height into the screen, keeping the aspect.
        const int64_t w = int64_t(d->video->width) * sar.num;
        const int64_t h = int64_t(d->video->height) * sar.den;
        int64_t outWidth, outHeight;
        if (w * screenHeight >= h * screenWidth) {
            outWidth = screenWidth;
            outHeight = (int64_t(screenWidth) * h + w / 2) / w;
        } else {
            outHeight = screenHeight;
            outWidth = (int64_t(screenHeight) * w + h / 2) / h;
        }
        outWidth = std::clamp<int64_t>(outWidth, 1, screenWidth);
        outHeight = std::clamp<int64_t>(outHeight, 1, screenHeight);
        d->rect[0] = static_cast<int32_t>((screenWidth - outWidth) / 2);
        d->rect[1] = static_cast<int32_t>((screenHeight - outHeight) / 2);
        d->rect[2] = static_cast<int32_t>(outWidth);
        d->rect[3] = static_cast<int32_t>(outHeight);
    }
    if (ok && !d->Prime()) {
        ok = false;
        if (!d->lastError)
            d->lastError = AVERROR_INVALIDDATA;
    }
    d->FlushMessages();
    if (!ok) {
        Sys_DebugPrint("MoviePlayer: %s: cannot be played (%s)", d->name.c_str(),
                       AvError(d->lastError).c_str());
        delete d;
        return 0;
    }
    decoder_ = d;
    playing_ = false;
    complete_ = false;
    rewind_ = false;
    positionMs_ = 0;
    framesShown_ = 0;
    if (d->buffer)
        d->buffer->SetVolume(Snd_Attenuation(volume_));
    return 1;
}

void MoviePlayer::Play() {
    if (!decoder_ || playing_ || complete_)
        return;
    if (rewind_) {
        decoder_->Rewind(positionMs_);
        rewind_ = false;
    }
    decoder_->StartThreads();
    decoder_->FlushMessages();
    playStart_ = Host_TimeMs();
    playing_ = true;
}

void MoviePlayer::Stop() {
    if (!decoder_ || !playing_)
        return;
    positionMs_ = static_cast<int32_t>(CurrentMs());
    decoder_->StopThreads();
    decoder_->FlushMessages();
    playing_ = false;
    rewind_ = true;
}

int MoviePlayer::IsComplete() {
    if (!decoder_)
        return 0;
    decoder_->FlushMessages();
    if (complete_)
        return 1;
    if (!playing_)
        return 0;
    bool shown = false;
    if (Step(&shown))
        return 1;
    if (!shown) {
        // Wait for the next picture, at most kPollWaitMs.
        const uint32_t now = Host_TimeMs();
        uint32_t wait = kPollWaitMs;
        {
            std::lock_guard<std::mutex> lock(decoder_->mutex);
            if (!decoder_->queue.empty()) {
                const int64_t ahead = decoder_->queue.front().ms - CurrentMs();
                wait = static_cast<uint32_t>(std::clamp<int64_t>(ahead, 0, kPollWaitMs));
            }
        }
        if (wait)
            Host_WaitUntil(now + wait);
        if (Step(&shown))
            return 1;
    }
    decoder_->FlushMessages();
    return 0;
}

void MoviePlayer::Seek(int32_t ms) {
    if (!decoder_)
        return;
    ms = std::max<int32_t>(ms, 0);
    if (!playing_ && !rewind_ && !complete_ && ms == positionMs_)
        return;  // there already
    const bool wasPlaying = playing_;
    if (playing_) {
        decoder_->StopThreads();
        decoder_->FlushMessages();
        playing_ = false;
    }
    positionMs_ = ms;
    rewind_ = true;
    complete_ = false;
    if (wasPlaying)
        Play();
}

void MoviePlayer::SetVolume(int32_t volume) {
    volume_ = volume;
    if (decoder_ && decoder_->buffer)
        decoder_->buffer->SetVolume(Snd_Attenuation(volume));
}

int64_t MoviePlayer::GetPosition() const {
    if (!decoder_)
        return 0;
    return (playing_ ? CurrentMs() : int64_t(positionMs_)) * 10000;
}

HostSoundBuffer* MoviePlayer::GetSoundBuffer() const {
    return decoder_ ? decoder_->buffer : nullptr;
}

void MoviePlayer::GetPictureRect(int32_t rect[4]) const {
    for (int i = 0; i < 4; ++i)
        rect[i] = decoder_ ? decoder_->rect[i] : 0;
}

int64_t MoviePlayer::CurrentMs() const {
    return int64_t(positionMs_) + static_cast<int32_t>(Host_TimeMs() - playStart_);
}

// Shows the latest picture that is due and tests for the end. On the virtual
// clock the decoder is waited for, so that every run shows the same
// pictures.
bool MoviePlayer::Step(bool* shownOne) {
    MovieDecoder* d = decoder_;
    const int64_t now = CurrentMs();
    Picture shown{0, nullptr};
    bool videoDone;
    {
        std::unique_lock<std::mutex> lock(d->mutex);
        const bool wait = Host_ClockIsVirtual() && d->videoIndex >= 0;
        for (;;) {
            if (wait)
                d->changed.wait(lock, [d] { return !d->queue.empty() || d->videoEnded; });
            if (d->queue.empty() || d->queue.front().ms > now)
                break;
            if (shown.pixels)
                d->pool.push_back(shown.pixels);
            shown = d->queue.front();
            d->queue.pop_front();
        }
        d->changed.notify_all();
        videoDone = d->videoIndex < 0 || (d->videoEnded && d->queue.empty());
    }
    if (shown.pixels) {
        *shownOne = true;
        Present(shown.pixels);
        std::lock_guard<std::mutex> lock(d->mutex);
        d->pool.push_back(shown.pixels);
    }
    if (!videoDone || !SoundDone(now))
        return false;
    positionMs_ = static_cast<int32_t>(now);
    d->StopThreads();
    playing_ = false;
    complete_ = true;
    return true;
}

// The sound has been played to its end (or there is none).
bool MoviePlayer::SoundDone(int64_t now) const {
    MovieDecoder* d = decoder_;
    if (!d->soundStarted)
        return true;
    const uint64_t end = d->dataEnd.load();
    if (end != UINT64_MAX && d->PlayedFrames() >= end)
        return true;
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->audioEnded && now >= d->baseMs + d->audioTimeline * 1000 / d->rate + kAudioGraceMs;
}

// Draws a picture into the back buffer, black around it, and presents it.
void MoviePlayer::Present(const uint16_t* pixels) {
    Surface* screen = BackBuffer;
    if (!screen || !screen->pixels)
        return;
    const int32_t* r = decoder_->rect;
    Surf_Fill(screen, nullptr, 0);
    const int32_t width = std::min(r[2], screen->width - r[0]);
    const int32_t height = std::min(r[3], screen->height - r[1]);
    if (r[0] < 0 || r[1] < 0 || width <= 0 || height <= 0)
        return;
    for (int32_t y = 0; y < height; ++y) {
        std::memcpy(screen->pixels.get() + size_t(r[1] + y) * screen->width + r[0],
                    pixels + size_t(y) * r[2], size_t(width) * 2);
    }
    DD_Present();
    ++framesShown_;
}
