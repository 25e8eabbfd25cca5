// tesstool text layout and glyph: the text object's layout and a glyph as
// the program renders it, seen from the shell. Both run without the
// adventure: the settings are the defaults, no message window exists, and
// the display device is opened headless for the pictures.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "adv/config.h"
#include "adv/image.h"
#include "adv/text.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "platform/host/host_chars.h"
#include "platform/host/host_glyph.h"
#include "tools/tesstool/commands.h"

namespace {

// Returns the exit code 2 itself, so a caller reports a bad command line and leaves with one
// return statement.
int TextUsage() {
    std::fputs(
        "usage: tesstool text layout [--kind K] [--width W] [--x X] [--y Y] TEXT\n"
        "Lays out TEXT (UTF-8, markup allowed) as a text object of kind K (default\n"
        "4) with wrap width W (default 0: none) at (X, Y) (default 0, 0), with the\n"
        "default settings and no message window, and prints one line per glyph\n"
        "'glyph LINE X Y CHAR', then 'height H' (the text's height) and\n"
        "'excerpt TEXT'.\n",
        stderr);
    return 2;
}

int GlyphUsage() {
    std::fputs(
        "usage: tesstool glyph CHAR [--face NAME] [--height H] [--pitch P] [--bold]\n"
        "Renders the character CHAR (UTF-8) as a text glyph of font height H (default\n"
        "24) and pitch P (default 18) in the face NAME (UTF-8; default the settings'\n"
        "default face), with the bold setting when --bold is given, and\n"
        "prints 'box W H origin X Y ascent A', H rows of W mask values (0 to 32) as\n"
        "the glyph writes them, and 'font FILE', the font file that drew it. A\n"
        "character without pixels has a box of 0 x 0.\n",
        stderr);
    return 2;
}

// Base 0 lets strtol read decimal, 0x hexadecimal and leading-zero octal, so "010" gives 8.
// Trailing characters fail, and a number too large for long is clamped by strtol and then fails
// the range test. *out is written only on success, so a default stays in place otherwise.
bool ParseInt(const std::string& text, int32_t* out) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 0);
    // An empty string leaves end at its terminator, so *end alone would let it pass as 0.
    if (text.empty() || *end || v < -1000000 || v > 1000000)
        return false;
    *out = int32_t(v);
    return true;
}

bool OpenDisplay() {
    uint32_t fullScreen = 1;
    if (!DD_Init(nullptr, 640, 480, 16, &fullScreen)) {
        std::fprintf(stderr, "tesstool: cannot open the display device\n");
        return false;
    }
    return true;
}

// The character of a glyph in UTF-8.
std::string CharText(const GlyphObject& g) {
    return Host_SjisToUtf8(g.ch);
}

// Parses the options, lays the text out by initialising one TextObject, then prints what the
// object holds. args[0] is the word "layout", which is why the loop starts at 1.
int Layout(const ToolArgs& args) {
    int32_t kind = TEXT_NAME, width = 0, x = 0, y = 0;
    std::string text;
    bool haveText = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool more = i + 1 < args.size();
        // Points at the variable the option sets, or is null when the argument is no option and
        // must be TEXT.
        int32_t* target = a == "--kind"    ? &kind
                          : a == "--width" ? &width
                          : a == "--x"     ? &x
                          : a == "--y"     ? &y
                                           : nullptr;
        if (target) {
            // Testing more first keeps args[++i] inside the vector. The value is taken without
            // checking whether it looks like an option, so "--x -5" works.
            if (!more || !ParseInt(args[++i], target))
                return TextUsage();
        } else if (!haveText) {
            text = a;
            haveText = true;
        } else {
            return TextUsage();
        }
    }
    if (!haveText)
        return TextUsage();
    if (!OpenDisplay())
        return 1;
    // Must come before t.Init, so that the layout runs with default settings in Config.
    Cfg_SetDefaults(&Config);
    const std::string sjis = Host_Utf8ToSjis(text);
    {
        // The inner block ends the life of t before DD_Release, so its destructor still runs with
        // the display open.
        TextObject t;
        t.ResetBase();
        ObjectParams p;
        // The kind of an object decides nothing here: these slots of ObjectParams carry position,
        // kind and wrap width, and their indexes must match what TextObject::Init reads.
        p.w[2] = x;
        p.w[3] = y;
        p.w[9] = kind;
        p.w[10] = width;
        p.SetName(sjis.c_str());
        t.Init(&p);
        for (const GlyphObject* g : t.Glyphs())
            std::printf("glyph %d %d %d %s\n", g->lineNo, g->x, g->y, CharText(*g).c_str());
        std::printf("height %d\n", t.GetTextHeight());
        std::printf("excerpt %s\n", Host_SjisToUtf8(t.Excerpt()).c_str());
    }
    DD_Release();
    return 0;
}

// The settings' face field from a UTF-8 name, cut at a character boundary.
void SetFace(const std::string& utf8) {
    const std::string sjis = Host_Utf8ToSjis(utf8);
    // n counts the bytes of whole characters that fit. In a field of 6 bytes, three double-byte
    // characters need 6, but one byte is kept for the terminator: the third would reach 6 > 5, so
    // n stops at 4.
    size_t n = 0;
    while (n < sjis.size()) {
        // A lead byte at the very end has no second byte and counts as one, which keeps n within
        // the string.
        const size_t len = Sjis_IsLead(uint8_t(sjis[n])) && n + 1 < sjis.size() ? 2 : 1;
        if (n + len > sizeof Config.fontFace - 1)
            break;
        n += len;
    }
    // Clearing the whole field first supplies the terminator and removes the rest of a longer
    // previous name.
    std::memset(Config.fontFace, 0, sizeof Config.fontFace);
    std::memcpy(Config.fontFace, sjis.data(), n);
}

}  // namespace

int Cmd_Text(const ToolArgs& args) {
    if (args.empty() || args[0] != "layout")
        return TextUsage();
    return Layout(args);
}

// Checks that CHAR is one character, renders it through a GlyphObject into a private picture, and
// prints the glyph's part of that picture's mask. The font made afterwards serves only the ascent
// and the font file name.
int Cmd_Glyph(const ToolArgs& args) {
    std::string ch, face;
    bool haveChar = false, haveFace = false, bold = false;
    int32_t height = 24, pitch = 18;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool more = i + 1 < args.size();
        // Without a value, "--face" falls through to the CHAR branches and still ends in the usage
        // text, as a second CHAR or as one that is too long.
        if (a == "--face" && more) {
            face = args[++i];
            haveFace = true;
        } else if (a == "--height") {
            if (!more || !ParseInt(args[++i], &height))
                return GlyphUsage();
        } else if (a == "--pitch") {
            if (!more || !ParseInt(args[++i], &pitch))
                return GlyphUsage();
        } else if (a == "--bold") {
            bold = true;
        } else if (!haveChar) {
            ch = a;
            haveChar = true;
        } else {
            return GlyphUsage();
        }
    }
    const std::string sjis = Host_Utf8ToSjis(ch);
    // The first byte tells how long a single character must be: "A" is one byte, while a hiragana
    // such as 82 A0 needs two. "AB" has two bytes but an expected length of 1 and is refused, as
    // is an empty string.
    const size_t len = !sjis.empty() && Sjis_IsLead(uint8_t(sjis[0])) ? 2 : 1;
    // A lone "?" that was not typed as "?" counts as a character with no Shift-JIS form.
    if (!haveChar || sjis.size() != len || (sjis == "?" && ch != "?")) {
        if (haveChar)
            std::fprintf(stderr, "tesstool: CHAR must be one Shift-JIS character\n");
        return GlyphUsage();
    }
    if (!OpenDisplay())
        return 1;
    Cfg_SetDefaults(&Config);
    if (haveFace)
        SetFace(face);
    // Set after Cfg_SetDefaults, which would overwrite it, and before the glyph is initialised and
    // rendered.
    Config.optBoldText = bold ? 1 : 0;
    {
        // The glyph stands alone at (0, 0) and writes into a picture of
        // ample size.
        Image picture(2 * pitch + 64, 2 * height + 64, 0);
        picture.ClearMask();
        GlyphObject g;
        g.ResetBase();
        ObjectParams p;
        p.w[4] = pitch;
        p.w[5] = height;
        p.w[6] = 6;
        p.w[8] = TEXT_NAME;
        p.w[11] = 0xFFFF;
        p.SetName(sjis.c_str());
        g.Init(&p);
        // Render needs its target picture, so this has to be set before the call; the part is read
        // only after it.
        g.image = &picture;
        g.Render();
        // With the default pitch the third argument is 18 / 2 - 1 = 8. The font belongs to this
        // function and is deleted at the end of the block.
        HostFont* font = Host_CreateFont(Config.fontFace, height, pitch / 2 - 1, 900);
        HostTextMetrics tm;
        Host_GetTextMetrics(font, &tm);
        const ImagePart* part = g.part;
        // A glyph without a part gets a 0 x 0 box, so the loops below never run and part is not
        // dereferenced there.
        const int32_t w = part ? part->w : 0, h = part ? part->h : 0;
        std::printf("box %d %d origin %d %d ascent %d\n", w, h, g.originX, g.originY, tm.ascent);
        const uint8_t* mask = picture.Mask();
        for (int32_t r = 0; r < h && mask; ++r) {
            // The mask is indexed by picture rows, so each row of the box starts at the part's top
            // and left offsets. The format choice puts a space before every value but the first.
            for (int32_t c = 0; c < w; ++c)
                std::printf(c ? " %d" : "%d",
                            mask[size_t(part->top + r) * picture.Width() + part->left + c]);
            std::printf("\n");
        }
        // Packs the character with its lead byte high: 82 A0 becomes 0x82A0, and "A" stays 0x41.
        const uint32_t code =
            len == 2 ? uint32_t(uint8_t(sjis[0])) << 8 | uint8_t(sjis[1]) : uint8_t(sjis[0]);
        std::printf("font %s\n", Host_GlyphFontFile(font, code).c_str());
        Host_DeleteFont(font);
    }
    DD_Release();
    return 0;
}
