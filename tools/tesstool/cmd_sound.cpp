// tesstool sound: a sound file decoded by the program's decoders, and a
// sound played through the streamed path and the mixer into a WAVE file.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/host_chars.h"
#include "platform/host/mixer.h"
#include "platform/io/archives.h"
#include "platform/io/datastream.h"
#include "platform/io/memory.h"
#include "platform/io/pacarchive.h"
#include "platform/sound/decoder.h"
#include "platform/sound/sound.h"
#include "platform/sound/soundbuffer.h"
#include "platform/sound/stream.h"
#include "tools/tesstool/commands.h"
#include "tools/tesstool/source.h"

namespace {

// Sends a sound along one of two paths: decode writes raw samples straight from a decoder to
// standard output, and play streams the sound through the mixer into a WAVE file. For decode, a
// name ending in .snd goes to the program's own .snd reader and anything else to the decoder that
// recognises it; both end in Write, which widens 8-bit data. Play attaches a mixer without a
// device, renders the wanted number of frames and then takes everything down in a fixed order.
// Messages go to the standard error, which keeps the sample output free of text.
int Usage() {
    std::fputs(
        "usage: tesstool sound decode FILE|PAC:NAME\n"
        "       tesstool sound play FILE|PAC:NAME --seconds S [--loop-from SAMPLE] --out FILE.wav\n"
        "decode writes the PCM that the program's decoders give (PCM WAVE, Ogg Vorbis,\n"
        "MS-ADPCM WAVE) to the standard output as raw 16-bit little-endian samples\n"
        "(8-bit data is widened) and its channels and rate to the standard error.\n"
        "A NAME ending in .snd is read as the program reads its .snd files, through\n"
        "the battle-side archive: here the archive PAC, or the FILE alone.\n"
        "play streams the sound (PCM WAVE or Ogg Vorbis) for S seconds through the\n"
        "mixer at 44,100 Hz, once, or looping back to sample frame SAMPLE, and\n"
        "writes what was mixed to FILE.wav. PAC:NAME is entry NAME of archive PAC.\n",
        stderr);
    return 2;
}

// A stream on a disk file, or on an archive entry given as PAC:NAME.
struct Source {
    // Declared before stream so that it is destroyed after it: the stream is opened on an entry of
    // this archive.
    PacArchive archive;
    std::unique_ptr<DataStream> stream = std::make_unique<DataStream>();

    // Returns 1 when the stream is ready and 0 after a failure. Decode does these steps itself
    // because it must see the entry's name before it opens the stream.
    int Open(const std::string& arg) {
        std::string name;
        if (!Tool_OpenSource(arg, &archive, &name))
            return 0;
        if (stream->OpenEntry(&archive, name.c_str()))
            return 1;
        std::fprintf(stderr, "tesstool: %s: no readable entry\n", arg.c_str());
        return 0;
    }
};

int Write(const uint8_t* data, size_t size, int bits) {
    if (bits == 8) {
        std::vector<uint8_t> wide(size * 2);
        for (size_t i = 0; i < size; ++i) {
            // 8-bit samples are unsigned with silence at 128: 128 becomes 0, 255 becomes 32512 and
            // 0 becomes -32768.
            const int16_t v = int16_t((int(data[i]) - 128) * 256);
            wide[2 * i] = uint8_t(v);
            // The low byte goes first whatever the host's byte order, so 32512 (0x7F00) is written
            // as 00 7F.
            wide[2 * i + 1] = uint8_t(uint16_t(v) >> 8);
        }
        return std::fwrite(wide.data(), 1, wide.size(), stdout) == wide.size();
    }
    return std::fwrite(data, 1, size, stdout) == size;
}

bool EndsWithSnd(const std::string& name) {
    // Without this test size() - 4 would wrap to a huge position for a short name, and substr
    // would throw.
    if (name.size() < 4)
        return false;
    return Ascii_EqualNoCase(name.substr(name.size() - 4), ".snd");
}

// A ".snd" file read by Snd_ReadFile with the source as the battle-side
// archive.
int DecodeSnd(const std::string& source, PacArchive* archive, const std::string& name) {
    // The reader finds its file through the global BattleArchive, so that is pointed at this
    // archive for one call and put back before any return.
    PacArchive* const saved = BattleArchive;
    BattleArchive = archive;
    uint32_t size = 0;
    WaveFormat f{};
    uint8_t* data = Snd_ReadFile(name.c_str(), &size, &f);
    BattleArchive = saved;
    if (!data) {
        std::fprintf(stderr, "tesstool: %s is not a readable .snd file\n", source.c_str());
        return 1;
    }
    HostPcmFormat pcm;
    // Starts as failure; only a complete write and flush set it to 0.
    int code = 1;
    if (!Wave_HostFormat(f, &pcm, "tesstool")) {
        std::fprintf(stderr, "tesstool: %s does not hold playable PCM\n", source.c_str());
    } else {
        std::fprintf(stderr, "tesstool: %u channels, %u Hz, %u bits\n", unsigned(f.channels),
                     unsigned(f.samplesPerSec), unsigned(f.bitsPerSample));
        // Whole sample frames only, as the mixer plays them.
        const uint32_t frames = size / f.blockAlign * f.blockAlign;
        // Despite its name, frames is a byte count cut down to whole sample frames: 1003 bytes
        // with a blockAlign of 4 give 1000.
        if (!Write(data, frames, f.bitsPerSample) || std::fflush(stdout) != 0)
            std::fputs("tesstool: cannot write the standard output\n", stderr);
        else
            code = 0;
    }
    // Reached after success and failure alike, so the data is freed once on either path.
    Mem_Free(&data);
    return code;
}

int Decode(const std::string& source) {
    Source src;
    std::string name;
    if (!Tool_OpenSource(source, &src.archive, &name))
        return 1;
    // Tested before the stream is opened, since the .snd reader does its own opening by name.
    if (EndsWithSnd(name))
        return DecodeSnd(source, &src.archive, name);
    if (!src.stream->OpenEntry(&src.archive, name.c_str())) {
        std::fprintf(stderr, "tesstool: %s: no readable entry\n", source.c_str());
        return 1;
    }
    // The decoder is declared after src, so it goes away before the stream it reads from.
    std::unique_ptr<SoundDecoder> decoder(Snd_OpenDecoder(src.stream.get(), 1));
    if (!decoder) {
        std::fprintf(stderr, "tesstool: %s: no decoder reads it\n", source.c_str());
        return 1;
    }
    const WaveFormat& f = decoder->Format();
    std::fprintf(stderr, "tesstool: %u channels, %u Hz, %u bits\n", unsigned(f.channels),
                 unsigned(f.samplesPerSec), unsigned(f.bitsPerSample));
    const int bits = f.bitsPerSample;
    // MS-ADPCM is decoded whole by one read; the others come in chunks.
    const bool whole = dynamic_cast<AdpcmDecoder*>(decoder.get()) != nullptr;
    // Total() becomes the buffer size just below, so the limit has to be tested before that memory
    // is asked for.
    if (whole && decoder->Total() > SND_MAX_WHOLE_SOUND) {
        std::fprintf(stderr, "tesstool: %s is too long to decode\n", source.c_str());
        return 1;
    }
    std::vector<uint8_t> buffer(whole ? decoder->Total() : 64 * 1024);
    // The loop serves both cases: an MS-ADPCM sound comes in one pass and the next read gives 0,
    // the others repeat in chunks of up to 64 KiB.
    while (uint32_t n = decoder->Read(buffer.data(), uint32_t(buffer.size()))) {
        if (!Write(buffer.data(), n, bits)) {
            std::fputs("tesstool: cannot write the standard output\n", stderr);
            return 1;
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int Play(const std::string& source, double seconds, long long loopFrom, const std::string& out) {
    Source src;
    if (!src.Open(source))
        return 1;
    HostMixerOptions options;
    // The mixer plays to no device; what it mixes goes to the capture file.
    options.device = false;
    options.capturePath = out;
    std::unique_ptr<HostMixer> mixer(HostMixer::Open(options));
    if (!mixer) {
        std::fprintf(stderr, "tesstool: cannot write %s\n", out.c_str());
        return 1;
    }
    SoundBuffer::SetDevice(mixer.get(), 0);
    int code = 0;
    {
        // Lives in its own block so that it is destroyed while the mixer is still attached.
        StreamSound sound;
        // release() hands the stream over to the sound, and src.stream is null from here on. The
        // archive stays in src, which outlives the sound.
        if (!sound.Open(src.stream.release()) || !sound.GetBuffer()) {
            std::fprintf(stderr, "tesstool: %s cannot be streamed\n", source.c_str());
            code = 1;
        } else {
            // A negative loopFrom means that --loop-from was not given, so the sound plays once.
            if (loopFrom >= 0)
                sound.PlayLoopFrom(uint32_t(loopFrom), 0);
            else
                sound.PlayFrom(0);
            // Adding 0.5 rounds to the nearest frame. At 44,100 Hz, 1.5 seconds is 66150 frames,
            // rendered below as 65536 and then 614.
            uint64_t frames = uint64_t(seconds * mixer->Rate() + 0.5);
            while (frames > 0) {
                const uint32_t n = uint32_t(frames < 65536 ? frames : 65536);
                // No output buffer is passed: the call is made for the capture.
                mixer->Render(nullptr, n);
                frames -= n;
            }
            sound.Stop();
        }
    }
    // Detached before the mixer is destroyed, so the sound buffers are not left with a dead
    // pointer.
    SoundBuffer::SetDevice(nullptr, 0);
    mixer.reset();  // completes the WAVE file
    return code;
}

}  // namespace

int Cmd_Sound(const ToolArgs& args) {
    if (args.size() == 2 && args[0] == "decode")
        return Decode(args[1]);
    if (args.size() < 2 || args[0] != "play")
        return Usage();
    // -1 marks an option as not given, which works because the parsing below refuses negative
    // values for both.
    double seconds = -1;
    long long loopFrom = -1;
    std::string out;
    for (size_t i = 2; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Every option takes a value, so a last word standing alone is an error whatever it is.
        if (i + 1 >= args.size())
            return Usage();
        const std::string& v = args[++i];
        char* end = nullptr;
        if (a == "--seconds") {
            seconds = std::strtod(v.c_str(), &end);
            // Written as a negated range so that NaN, for which both comparisons are false, is
            // refused as well. The upper limit is one day, 86,400 seconds.
            if (*end || !(seconds >= 0 && seconds <= 24 * 3600))
                return Usage();
        } else if (a == "--loop-from") {
            loopFrom = std::strtoll(v.c_str(), &end, 10);
            // The limit is the largest uint32_t, because Play casts the value to that type.
            if (*end || loopFrom < 0 || loopFrom > 0xFFFFFFFFll)
                return Usage();
        } else if (a == "--out") {
            out = v;
        } else {
            return Usage();
        }
    }
    // --seconds and --out are required; --loop-from may be left out.
    if (seconds < 0 || out.empty())
        return Usage();
    return Play(args[1], seconds, loopFrom, out);
}
