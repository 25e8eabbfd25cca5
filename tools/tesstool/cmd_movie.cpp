// tesstool movie: plays a movie headless through the program's movie player,
// on the virtual clock, and writes what it shows and sounds.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "platform/host/mixer.h"
#include "platform/io/pacarchive.h"
#include "platform/gfx/bmpwrite.h"
#include "platform/sound/movie.h"
#include "platform/sound/soundbuffer.h"
#include "tools/tesstool/commands.h"
#include "tools/tesstool/source.h"

namespace {

// Virtual time after which a movie that has not completed is given up.
constexpr uint32_t kGiveUpMs = 30 * 60 * 1000;

// Plays one movie with no window or sound device, as fast as the virtual clock can be moved, and
// reports each new picture it notices. Cmd_Movie sets up the display, then the mixer, then the
// player, and takes them down in the reverse order. Its loop pumps the mixer, asks the player
// whether it is done, and compares the player's picture count with the last one seen. The primary
// surface is the source of the BMP files, and the mixer's capture is the source of the WAVE file.
int Usage() {
    std::fputs(
        "usage: tesstool movie FILE|PAC:NAME [--seek MS] [--out-frames DIR]\n"
        "                      [--audio-out FILE.wav]\n"
        "Plays the movie file FILE, or the entry NAME of the PAC archive PAC, headless\n"
        "on the virtual clock at full volume, from MS milliseconds (default 0).\n"
        "Every picture shown is written to DIR as frame_NNNNN.bmp (from 00000), and\n"
        "the mixed sound (16-bit stereo, 44,100 Hz) to FILE.wav. Prints one line\n"
        "'shown N T' per picture (N from 0, T the milliseconds since play began) and\n"
        "'complete T FRAMES' when the player first reports the end.\n",
        stderr);
    return 2;
}

bool ParseMs(const std::string& s, int32_t* out) {
    // At most nine digits are taken, so the largest value, 999999999, fits int32_t and strtol
    // cannot overflow. Signs and spaces are refused too.
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *out = static_cast<int32_t>(std::strtol(s.c_str(), nullptr, 10));
    return true;
}

}  // namespace

int Cmd_Movie(const ToolArgs& args) {
    std::string source, framesDir, audioOut;
    int32_t seekMs = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--seek") {
            // hasValue is tested before ++i moves on, so args is not read past its end.
            if (!hasValue || !ParseMs(args[++i], &seekMs)) {
                std::fputs("tesstool: --seek takes milliseconds\n", stderr);
                return 2;
            }
        } else if (a == "--out-frames") {
            if (!hasValue)
                return Usage();
            framesDir = args[++i];
        } else if (a == "--audio-out") {
            if (!hasValue)
                return Usage();
            audioOut = args[++i];
        } else if (source.empty() && !a.empty() && a[0] != '-') {
            // Only one source is taken. A second plain word, an empty word or an unknown option
            // falls through to the usage text.
            source = a;
        } else {
            return Usage();
        }
    }
    if (source.empty())
        return Usage();

    PacArchive archive;
    std::string name;
    if (!Tool_OpenSource(source, &archive, &name))
        return 1;

    uint32_t fullScreen = 0;
    if (!DD_Init(nullptr, 640, 480, 16, &fullScreen)) {
        std::fputs("tesstool: no display\n", stderr);
        return 1;
    }
    HostMixerOptions mixerOptions;
    // No sound device is opened; the mixed sound goes only to the capture path, which is empty
    // when --audio-out is not given.
    mixerOptions.device = false;
    mixerOptions.capturePath = audioOut;
    HostMixer* mixer = HostMixer::Open(mixerOptions);
    if (!mixer) {
        // The display is already up at this point, so this early return has to release it.
        DD_Release();
        return 1;
    }
    // The mixer is made the sound buffers' device before the player exists.
    SoundBuffer::SetDevice(mixer, 0);

    int code = 0;
    {
        // The inner block ends the player's life before the mixer is detached and deleted below.
        // Without it the player would outlive both the mixer and the display.
        MoviePlayer player;
        player.Init();
        if (!player.OpenEntry(&archive, name.c_str(), nullptr)) {
            std::fprintf(stderr, "tesstool: %s cannot be played\n", source.c_str());
            code = 1;
        } else {
            player.SetVolume(256);
            player.Seek(seekMs);
            player.Play();
            // Time is counted from Play, not from the movie's beginning, so after --seek 5000 the
            // printed times still start near 0.
            const uint32_t start = Host_TimeMs();
            uint32_t written = 0;
            bool complete = false;
            // The unsigned difference stays right even if the millisecond clock wraps round. The
            // limit is 1,800,000 ms.
            while (!complete && Host_TimeMs() - start < kGiveUpMs) {
                mixer->Pump();
                // The clock is noted before the player is asked, so the test below can tell
                // whether that call moved time by itself.
                const uint32_t before = Host_TimeMs();
                complete = player.IsComplete() == 1;
                // No new picture since the last pass. If the movie has just completed, continue
                // still ends the loop, because the while condition is tested again.
                if (player.FramesShown() == written) {
                    if (Host_TimeMs() == before)
                        Host_AdvanceClock(1);  // never spin on a stopped clock
                    continue;
                }
                // written is the count before this picture, which makes the numbers start at 0:
                // when the player's count goes from 0 to 1, "shown 0" is printed.
                std::printf("shown %u %u\n", written, Host_TimeMs() - start);
                if (!framesDir.empty() && PrimarySurface) {
                    // The longest name is 7 characters, 10 digits and 4 more, 22 bytes with the
                    // terminator, so 32 is enough even past 99999 pictures.
                    char file[32];
                    std::snprintf(file, sizeof file, "/frame_%05u.bmp", written);
                    const std::string path = framesDir + file;
                    if (!Bmp_Write24(path.c_str(), PrimarySurface->pixels.get(),
                                        PrimarySurface->width, PrimarySurface->height,
                                        PrimarySurface->pitch, PrimarySurface->is555)) {
                        std::fprintf(stderr, "tesstool: cannot write %s\n", path.c_str());
                        code = 1;
                        break;
                    }
                }
                written = player.FramesShown();
            }
            // A failed BMP write leaves the loop with code already 1. The code == 0 test below
            // keeps that case from also being reported as a movie that did not complete.
            if (complete) {
                // The sound of the last moments is in the mixer already.
                std::printf("complete %u %u\n", Host_TimeMs() - start, player.FramesShown());
            } else if (code == 0) {
                std::fputs("tesstool: the movie did not complete\n", stderr);
                code = 1;
            }
        }
    }
    // The sound buffers are detached first, so that they do not keep a pointer to the deleted
    // mixer.
    SoundBuffer::SetDevice(nullptr, 0);
    delete mixer;  // completes the WAVE file
    DD_Release();
    return code;
}
