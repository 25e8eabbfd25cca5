// tesstool spr: sprite files written from their text form, and read, animated
// and drawn as the program does.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/sprite.h"
#include "engine/sprobj.h"
#include "engine/surfslot.h"
#include "platform/gfx/bmp.h"
#include "platform/gfx/bmpwrite.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "platform/io/archives.h"
#include "platform/io/datastream.h"
#include "platform/io/pacarchive.h"
#include "tools/fixtures/sprwriter.h"
#include "tools/tesstool/commands.h"
#include "tools/tesstool/source.h"

namespace {

// The result 2 marks a wrong command line, so each handler can end with "return Usage();". Work
// that was started and failed gives 1, and success gives 0.
int Usage() {
    std::fputs(
        "usage: tesstool spr build DESC.txt OUT.spr\n"
        "       tesstool spr info FILE\n"
        "       tesstool spr anim FILE --anim N [--loop 0|1] [--angle DEG] --frames C\n"
        "       tesstool spr draw FILE --frame N [--mode BITS] [--p1 N] [--p2 N]\n"
        "                [--scale SX,SY] [--centre] [--angle DEG] [--at X,Y]\n"
        "                --bg BG.bmp [--layout 565|555] --out OUT.bmp\n"
        "build writes a sprite file from its text form (tools/fixtures/sprwriter.h).\n"
        "The others read FILE (or PAC:NAME) as the game does, with FILE's folder (or\n"
        "the PAC) as the battle-side archive from which its bitmaps come:\n"
        "info prints its bitmaps, frames, chips, judgement rectangles and animations;\n"
        "anim starts animation N on an object and prints it after each frame's\n"
        "animation pass: F frame N shown G flip X step S animating A;\n"
        "draw draws frame N as a sprite object onto BG and writes the result.\n"
        "A file the game refuses: a line on the standard error, exit 1.\n",
        stderr);
    return 2;
}

// Base 0 lets strtol take "0x10" as 16 and "010" as 8. The whole text must be used up, so "12a"
// fails. Empty text needs its own test, because strtol then leaves end on the terminator and *end
// alone would pass it as 0. On failure *out keeps its old value, which is how option defaults
// survive.
bool ParseLong(const std::string& text, long* out) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 0);
    if (text.empty() || *end)
        return false;
    *out = v;
    return true;
}

// The split is at the first comma, so "3,4" gives 3 and 4, while "3,4,5" fails because "4,5" is
// not one number. *a may already be written when the second half fails.
bool ParsePair(const std::string& text, long* a, long* b) {
    const size_t comma = text.find(',');
    return comma != std::string::npos && ParseLong(text.substr(0, comma), a) &&
           ParseLong(text.substr(comma + 1), b);
}

// args still holds the command word at index 0, so DESC and OUT make three. No display is opened
// here, as the conversion works on text and bytes alone.
int Build(const ToolArgs& args) {
    if (args.size() != 3)
        return Usage();
    std::ifstream in(args[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "tesstool: cannot read %s\n", args[1].c_str());
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> bytes;
    std::string error;
    if (!Fixture_SprFromText(text, &bytes, &error)) {
        std::fprintf(stderr, "tesstool: %s: %s\n", args[1].c_str(), error.c_str());
        return 1;
    }
    // The output is opened only after the conversion has succeeded, because trunc empties an
    // existing file at once. A faulty description therefore leaves an older OUT as it was.
    std::ofstream out(args[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes the last buffered bytes, so the test after it catches a late write error as
    // well as a failed open or write.
    out.close();
    if (!out) {
        std::fprintf(stderr, "tesstool: cannot write %s\n", args[2].c_str());
        return 1;
    }
    return 0;
}

// The sprite file of arg loaded into slot 0, its folder as the battle-side
// archive; -1 with a message when it is refused.
int32_t Load(const std::string& arg, PacArchive* archive) {
    std::string name;
    if (!Tool_MountBattleSource(arg, archive, &name))
        return -1;
    Spr_Init();
    if (!Spr_Load(0, name.c_str(), 0)) {
        std::fprintf(stderr, "tesstool: %s is not a sprite file the program reads\n", arg.c_str());
        return -1;
    }
    // The 0 is the slot number as well as the sign of success, so callers test for n < 0 and then
    // pass n on as the file's slot.
    return 0;
}

// Sprite files and surface slots go before DD_Release ends the display they were loaded under.
// BattleArchive is a global, while the archive mounted by Load is a local of the caller, so it is
// cleared before that local is destroyed.
void Close() {
    Spr_Shutdown();
    SurfSlot_ReleaseAll();
    BattleArchive = nullptr;
    DD_Release();
}

// No line end is printed, so a rectangle can stand in the middle of a line.
void PrintRect(const Rect& r) {
    std::printf("%d %d %d %d", int(r.left), int(r.top), int(r.right), int(r.bottom));
}

int Info(const ToolArgs& args) {
    if (args.size() != 2)
        return Usage();
    // The display comes before Load. If it cannot be opened nothing has been loaded yet, so this
    // return needs no Close, unlike the ones after it.
    if (!Tool_OpenDisplay("565"))
        return 1;
    PacArchive archive;
    const int32_t n = Load(args[1], &archive);
    if (n < 0) {
        Close();
        return 1;
    }
    const SpriteFile& f = *Spr_GetFile(n);
    std::printf("bitmaps %d\n", int(f.bitmapCount));
    for (int32_t i = 0; i < f.bitmapCount; ++i) {
        // The file holds its bitmap names in Shift-JIS, and they are turned into UTF-8 for
        // printing.
        const std::string name = Host_SjisToUtf8(f.bitmapNames[size_t(i)]);
        // A bitmap without a surface is listed as missing and does not end the listing, so the
        // frames that use it can still be read.
        if (const Surface* s = Spr_GetBitmap(n, i))
            std::printf("bitmap %d %s %dx%d\n", int(i), name.c_str(), int(s->width),
                        int(s->height));
        else
            std::printf("bitmap %d %s missing\n", int(i), name.c_str());
    }
    std::printf("frames %d\n", int(f.frameCount));
    for (int32_t i = 0; i < f.frameCount; ++i) {
        const SpriteFrame& fr = f.frames[size_t(i)];
        Rect r;
        Spr_GetFrameRect(n, i, &r);
        std::printf("frame %d chips %d wait %d flip %d rect ", int(i), int(fr.chipCount),
                    int(fr.wait), int(fr.flip));
        PrintRect(r);
        std::printf("\n");
        for (int32_t j = 0; j < fr.chipCount; ++j) {
            const SpriteChip& c = fr.chips[size_t(j)];
            std::printf("chip %d %d bitmap %d dst ", int(i), int(j), int(c.bitmap));
            PrintRect(c.dst);
            std::printf(" src ");
            PrintRect(c.src);
            std::printf(" mode 0x%x\n", unsigned(c.mode));
        }
        for (int32_t k = 0; k < SPR_JUDGE_COUNT; ++k) {
            const Rect& j = fr.judge[k];
            // A rectangle is left out only when all four edges are 0; one such as 0 0 0 10 is
            // printed. The index k is printed with it, so gaps in the numbers show which
            // rectangles are unset.
            if (j.left || j.top || j.right || j.bottom) {
                std::printf("judge %d %d ", int(i), int(k));
                PrintRect(j);
                std::printf("\n");
            }
        }
    }
    // Only animations with steps are counted, but the listing below keeps their own indices. With
    // steps in 0 and 5 alone, it prints "anims 2" and then lines for anim 0 and anim 5.
    int32_t anims = 0;
    for (const SpriteAnim& a : f.anims)
        anims += a.stepCount ? 1 : 0;
    std::printf("anims %d\n", int(anims));
    for (int32_t i = 0; i < SPR_ANIM_COUNT; ++i) {
        const SpriteAnim& a = f.anims[i];
        if (!a.stepCount)
            continue;
        std::printf("anim %d dirs %d mirror %d steps", int(i), int(a.dirIndex), int(a.mirror));
        for (const SpriteAnimStep& s : a.steps)
            std::printf(" %d/%d", int(s.frame), int(s.wait));
        std::printf("\n");
    }
    Close();
    return 0;
}

int Anim(const ToolArgs& args) {
    if (args.size() < 2)
        return Usage();
    // The -1 stands for "not given". The range test after the loop refuses it along with other
    // negative values, which makes --anim and --frames obligatory.
    long anim = -1, loop = 0, angle = 0, frames = -1;
    for (size_t i = 2; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool more = i + 1 < args.size();
        // The option's name picks the variable its number goes to; an unknown name gives null and
        // ends in the usage text.
        long* target = a == "--anim"     ? &anim
                       : a == "--loop"   ? &loop
                       : a == "--angle"  ? &angle
                       : a == "--frames" ? &frames
                                         : nullptr;
        // The order of the tests matters: i moves on to the value only when the option is known
        // and a value follows, so an option at the very end never reads past the list.
        if (!target || !more || !ParseLong(args[++i], target))
            return Usage();
    }
    if (anim < 0 || frames < 0 || (loop != 0 && loop != 1))
        return Usage();
    if (!Tool_OpenDisplay("565"))
        return 1;
    PacArchive archive;
    const int32_t n = Load(args[1], &archive);
    int code = 1;
    const int32_t obj = 0;
    if (n >= 0 && SprObj_Create(obj, 0, 128, 0, 0, n, 0)) {
        // The angle is set before the animation starts, so that the start and all later passes see
        // the same one. It is narrowed to the object's 16-bit field.
        SprObjs[obj]->angle = int16_t(angle);
        if (!SprObj_AnimStart(obj, int32_t(anim), int32_t(loop), 1)) {
            std::fprintf(stderr, "tesstool: animation %ld has no steps\n", anim);
        } else {
            for (long f = 0; f < frames; ++f) {
                SprObj_AnimateAll();
                const SpriteObject& o = *SprObjs[obj];
                uint32_t flip = 0;
                int32_t offset = 0;
                SprObj_GetDirFrame(obj, &flip, &offset);
                // The frame shown is the object's frame plus the direction's offset: frame 4 with
                // offset 2 shows 6. The two flips are joined by exclusive or, so a mirrored
                // direction showing a frame that is itself flipped gives 1 ^ 1 = 0. Without such a
                // frame the direction's flip stands alone.
                if (const SpriteFrame* fr = Spr_GetFrame(n, int32_t(o.frame) + offset))
                    flip ^= fr->flip;
                std::printf("%ld frame %d shown %d flip %u step %d animating %d\n", f, int(o.frame),
                            int(o.frame) + int(offset), unsigned(flip), int(o.step),
                            int(o.animating));
            }
            code = 0;
        }
    }
    Close();
    return code;
}

// The surface belongs to the caller, and Draw releases it. Paths arrive in UTF-8 and are converted
// to Shift-JIS for the stream.
Surface* LoadPicture(const std::string& path) {
    DataStream stream(Host_Utf8ToSjis(path).c_str(), 0);
    if (!stream.IsOpen()) {
        std::fprintf(stderr, "tesstool: cannot read %s\n", path.c_str());
        return nullptr;
    }
    Surface* s = Surf_LoadBmpStream(&stream, Host_Utf8ToSjis(path).c_str(), 0, nullptr);
    if (!s)
        std::fprintf(stderr, "tesstool: %s is not a BMP picture that can be loaded\n",
                     path.c_str());
    return s;
}

int Draw(const ToolArgs& args) {
    if (args.size() < 2)
        return Usage();
    long frame = -1, mode = 0, p1 = 0, p2 = 0, sx = 256, sy = 256, angle = 0, x = 0, y = 0;
    bool centre = false;
    std::string bg, out, layout = "565";
    for (size_t i = 2; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool more = i + 1 < args.size();
        bool ok = more;
        // This is the one option without a value, so it is handled before the test for a following
        // argument and may stand last.
        if (a == "--centre") {
            centre = true;
            continue;
        }
        if (!more)
            return Usage();
        const std::string& v = args[++i];
        // Each branch sets ok from its own check. Scales must fit the object's unsigned 16-bit
        // fields, so 65535 passes and 65536 brings the usage text. The values of --p1, --p2 and
        // --angle have no range check and are narrowed when stored.
        if (a == "--frame")
            ok = ParseLong(v, &frame) && frame >= 0;
        else if (a == "--mode")
            ok = ParseLong(v, &mode) && mode >= 0;
        else if (a == "--p1")
            ok = ParseLong(v, &p1);
        else if (a == "--p2")
            ok = ParseLong(v, &p2);
        else if (a == "--scale")
            ok = ParsePair(v, &sx, &sy) && sx >= 0 && sy >= 0 && sx < 65536 && sy < 65536;
        else if (a == "--angle")
            ok = ParseLong(v, &angle);
        else if (a == "--at")
            ok = ParsePair(v, &x, &y);
        else if (a == "--bg")
            bg = v;
        else if (a == "--layout")
            layout = v;
        else if (a == "--out")
            out = v;
        else
            ok = false;
        if (!ok)
            return Usage();
    }
    if (frame < 0 || bg.empty() || out.empty())
        return Usage();
    if (!Tool_OpenDisplay(layout))
        return 1;
    PacArchive archive;
    int code = 1;
    const int32_t n = Load(args[1], &archive);
    // The background is read only once the sprite file is in, so one failure gives one message. A
    // null target skips the drawing and leaves code at 1.
    Surface* target = n >= 0 ? LoadPicture(bg) : nullptr;
    const int32_t obj = 0;
    if (target && SprObj_Create(obj, 0, 128, int32_t(x), int32_t(y), n, int32_t(frame))) {
        SpriteObject& o = *SprObjs[obj];
        o.mode = int32_t(mode);
        o.p1 = uint16_t(p1);
        o.p2 = uint16_t(p2);
        o.scaleX = uint16_t(sx);
        o.scaleY = uint16_t(sy);
        o.centre = centre ? 1 : 0;
        o.angle = int16_t(angle);
        // The clip area follows the background's own size, whatever that is, since the background
        // is the surface drawn on.
        DD_SetClip(0, 0, target->width, target->height);
        // A frame that is not drawn only gives a message. The picture is still written, and the
        // exit code depends on that writing alone.
        if (!SprObj_DrawSprite(target, obj))
            std::fprintf(stderr, "tesstool: frame %ld is not drawn\n", frame);
        SurfaceDesc desc;
        Surf_Lock(target, &desc);
        // The pitch is passed beside the width because a surface row may take more bytes than its
        // visible pixels. The last argument tells the writer whether the pixels are 5-5-5 or
        // 5-6-5.
        if (Bmp_Write24(out.c_str(), desc.pixels, desc.width, desc.height, desc.pitch,
                        layout == "555"))
            code = 0;
        else
            std::fprintf(stderr, "tesstool: cannot write %s\n", out.c_str());
        Surf_Unlock(target);
    }
    // The background goes before Close, which ends by releasing the display.
    Surf_Release(target);
    Close();
    return code;
}

}  // namespace

int Cmd_Spr(const ToolArgs& args) {
    if (args.empty())
        return Usage();
    // This is a copy of the whole list, command word included, so in the handlers args[1] is the
    // file and options start at index 2.
    const ToolArgs rest(args.begin(), args.end());
    if (args[0] == "build")
        return Build(rest);
    if (args[0] == "info")
        return Info(rest);
    if (args[0] == "anim")
        return Anim(rest);
    if (args[0] == "draw")
        return Draw(rest);
    return Usage();
}
