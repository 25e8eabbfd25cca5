// tesstool bmp and blit: the BMP loader and the blend-mode blitters seen
// from the shell, so that pictures made by other programs can be checked.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gfx/blend.h"
#include "platform/gfx/bmp.h"
#include "platform/gfx/bmpwrite.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "platform/io/datastream.h"
#include "tools/tesstool/commands.h"

namespace {

int BmpUsage() {
    std::fputs(
        "usage: tesstool bmp FILE.bmp [--layout 565|555]\n"
        "Prints the picture converted into a 16-bit surface (default 565): one\n"
        "line per row, top row first, each pixel a 4-digit hex word.\n",
        stderr);
    return 2;
}

int BlitUsage() {
    std::fputs(
        "usage: tesstool blit SRC.bmp DST.bmp --mode BITS --level N [--x X --y Y]\n"
        "                     [--scale W H] [--key 0|1] [--layout 565|555] --out OUT.bmp\n"
        "Draws SRC onto DST with the blend mode BITS (decimal or 0x hex) as a sprite\n"
        "draw chooses its blitter, at (X, Y) or scaled to W x H there. N is the level\n"
        "or, for the silhouettes, the fill pixel value. --key 0 draws source pixels\n"
        "of 0 too (default 1). The result is written as a 24-bit BMP.\n",
        stderr);
    return 2;
}

// Base 0 lets strtol choose by prefix: 0x10 is 16, 010 is 8 and 10 is 10. Trailing characters
// refuse the text, as in 12a. Empty text needs its own test, because end then points at the
// terminator just as it does after a good number. On failure the output keeps its old value.
bool ParseInt(const std::string& text, long* out) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 0);
    if (text.empty() || *end) {
        return false;
    }
    *out = v;
    return true;
}

// Opens the display device, without a window, in the given layout.
bool OpenDevice(const std::string& layout) {
    // Checked before the host or the device is touched, so a bad layout leaves nothing to release.
    if (layout != "565" && layout != "555") {
        std::fprintf(stderr, "tesstool: layout must be 565 or 555\n");
        return false;
    }
    // The pixel format is chosen before DD_Init, so that the device opens with it and pictures
    // loaded later are converted to it.
    Host_SetPixelFormat555(layout == "555");
    uint32_t fullScreen = 1;
    if (!DD_Init(nullptr, 640, 480, 16, &fullScreen)) {
        std::fprintf(stderr, "tesstool: cannot open the display device\n");
        return false;
    }
    return true;
}

// Loads a BMP given on the command line (UTF-8 path).
Surface* LoadPicture(const std::string& path) {
    // The device must already be open, and the caller owns the surface returned. A file that
    // cannot be opened and a file that is not a loadable picture get different messages, but both
    // give null.
    DataStream stream(Host_Utf8ToSjis(path).c_str(), 0);
    if (!stream.IsOpen()) {
        std::fprintf(stderr, "tesstool: cannot read %s\n", path.c_str());
        return nullptr;
    }
    Surface* s = Surf_LoadBmpStream(&stream, Host_Utf8ToSjis(path).c_str(), 0, nullptr);
    if (!s) {
        std::fprintf(stderr, "tesstool: %s is not a BMP picture that can be loaded\n",
                     path.c_str());
    }
    return s;
}

// Draws as a sprite draw does: the first bit of the dispatch order decides
// the blitter; the mirror bits go with it. The level is the draw's first
// parameter, the second is 0.
int Draw(Surface* dst, Surface* src, BlendMode mode, int32_t level, uint32_t key, int32_t x,
         int32_t y, bool scaled, int32_t w, int32_t h) {
    // One mode can carry several bits, so the blitter is chosen from the whole value, and the mode
    // is passed on to Blt_Draw as well for the bits that do not choose the kind.
    const BlendKind kind = Blt_SelectKind(mode);
    // The refusal uses -1 because the caller treats any result of 0 or more as a finished draw.
    if (kind == BLENDKIND_RGB || kind == BLENDKIND_RGB_ALPHA || kind == BLENDKIND_RGB_ALPHA_ADD) {
        std::fprintf(stderr, "tesstool: the tint modes are not drawn by this command\n");
        return -1;
    }
    // The rectangle matters only for a scaled draw: x 10 with w 32 gives the edges 10 and 42.
    // Unscaled, w and h are 0 and the position alone is passed.
    Rect r = {x, y, x + w, y + h};
    return Blt_Draw(kind, dst, scaled ? Blt_Into(&r) : Blt_At(x, y), src, nullptr, level, 0, mode,
                    key);
}

}  // namespace

int Cmd_Bmp(const ToolArgs& args) {
    std::string file, layout = "565";
    for (size_t i = 0; i < args.size(); ++i) {
        // An option in last place has no value to take; it then fails the next test too, as it
        // starts with --, and ends in the usage text. A second file name ends there as well,
        // because file is already filled.
        if (args[i] == "--layout" && i + 1 < args.size()) {
            layout = args[++i];
        } else if (file.empty() && args[i].rfind("--", 0) != 0) {
            file = args[i];
        } else {
            return BmpUsage();
        }
    }
    if (file.empty()) {
        return BmpUsage();
    }
    if (!OpenDevice(layout)) {
        return 1;
    }
    // Loaded after OpenDevice, since the conversion into 16-bit pixels follows the layout set
    // there.
    Surface* s = LoadPicture(file);
    if (!s) {
        DD_Release();
        return 1;
    }
    SurfaceDesc desc;
    Surf_Lock(s, &desc);
    for (int32_t y = 0; y < desc.height; ++y) {
        // The pitch is in bytes and the pixels are 16-bit words, hence the division: a pitch of
        // 1280 moves 640 words per row. Stepping by the width instead would go wrong on rows with
        // padding.
        const uint16_t* row = desc.pixels + size_t(y) * (desc.pitch / 2);
        for (int32_t x = 0; x < desc.width; ++x) {
            // The first pixel of a row has no space before it, so the words are separated without
            // a leading or trailing blank.
            std::printf(x ? " %04x" : "%04x", row[x]);
        }
        std::printf("\n");
    }
    Surf_Unlock(s);
    // The surface goes before the device it was made under.
    Surf_Release(s);
    DD_Release();
    return 0;
}

int Cmd_Blit(const ToolArgs& args) {
    std::string files[2], out, layout = "565";
    // A mode of -1 means not given, which is unambiguous because negative modes are refused below.
    // The level may be any number, so it needs the separate flag haveLevel.
    long mode = -1, level = 0, x = 0, y = 0, w = 0, h = 0, key = 1;
    bool haveLevel = false, scaled = false;
    int nfiles = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool more = i + 1 < args.size();
        if (a == "--mode" && more) {
            if (!ParseInt(args[++i], &mode) || mode < 0) {
                return BlitUsage();
            }
        } else if (a == "--level" && more) {
            if (!ParseInt(args[++i], &level)) {
                return BlitUsage();
            }
            haveLevel = true;
        } else if (a == "--x" && more) {
            if (!ParseInt(args[++i], &x)) {
                return BlitUsage();
            }
        } else if (a == "--y" && more) {
            if (!ParseInt(args[++i], &y)) {
                return BlitUsage();
            }
        } else if (a == "--scale" && i + 2 < args.size()) {
            // This option takes two values, so both are read ahead of i and i moves past them
            // afterwards. Sizes below 1 are refused, which keeps the target rectangle from being
            // empty or reversed.
            if (!ParseInt(args[i + 1], &w) || !ParseInt(args[i + 2], &h) || w < 1 || h < 1) {
                return BlitUsage();
            }
            i += 2;
            scaled = true;
        } else if (a == "--key" && more) {
            if (!ParseInt(args[++i], &key) || (key != 0 && key != 1)) {
                return BlitUsage();
            }
        } else if (a == "--layout" && more) {
            layout = args[++i];
        } else if (a == "--out" && more) {
            out = args[++i];
        } else if (a.rfind("--", 0) != 0 && nfiles < 2) {
            files[nfiles++] = a;
        } else {
            return BlitUsage();
        }
    }
    // The position, scale, key and layout have defaults; the two pictures, the output, the mode
    // and the level do not.
    if (nfiles != 2 || out.empty() || mode < 0 || !haveLevel) {
        return BlitUsage();
    }
    if (!OpenDevice(layout)) {
        return 1;
    }
    // Stays 1 through a failed load, a refused mode and a failed write, so that all of them reach
    // the shared release at the end.
    int code = 1;
    Surface* src = LoadPicture(files[0]);
    // DST is not tried once SRC has failed, so one bad file gives one message.
    Surface* dst = src ? LoadPicture(files[1]) : nullptr;
    if (src && dst) {
        Surf_SetColorKey(src, 0);  // sprites key on 0
        // The clip follows the size of DST, which need not be the 640 x 480 of the device.
        DD_SetClip(0, 0, dst->width, dst->height);
        int drawn = Draw(dst, src, BlendMode(mode), int32_t(level), uint32_t(key), int32_t(x),
                         int32_t(y), scaled, int32_t(w), int32_t(h));
        if (drawn >= 0) {
            SurfaceDesc desc;
            Surf_Lock(dst, &desc);
            // The layout is read back from the green mask: in 565 it is 0x07E0, which contains
            // 0x400, and in 555 it is 0x03E0, which does not. A zero result therefore tells the
            // BMP writer that the pixels are 555.
            if (Bmp_Write24(out.c_str(), desc.pixels, desc.width, desc.height, desc.pitch,
                            (desc.maskG & 0x400) == 0)) {
                code = 0;
            } else {
                std::fprintf(stderr, "tesstool: cannot write %s\n", out.c_str());
            }
            // Unlocked after a failed write too, before the surface is released.
            Surf_Unlock(dst);
        }
    }
    Surf_Release(src);
    Surf_Release(dst);
    DD_Release();
    return code;
}
