// The glyph service: what the text glyphs need of the window system's fonts
// (a font made from a face name, a height, a width and a weight; its text
// metrics; the 8-bit grey bitmap of one character), over fontconfig and
// FreeType.
//
// Face: the Shift-JIS face name, in UTF-8, as the fontconfig family with
// lang=ja and the weight asked, substituted and matched ("ＭＳ ゴシック"
// finds IPAGothic where fonts-ipafont-gothic is installed). A character the
// matched font lacks comes from the first font of fontconfig's sorted list
// for the same pattern that has it. Fonts that are not scalable are passed
// over.
//
// Size, as the window system reads a positive height H and a width W: for
// the font file that draws a character, pixels per em vertically
// ppem_y = H x units per em / (usWinAscent + usWinDescent) and horizontally
// ppem_x = W x units per em / xAvgCharWidth (ppem_y when W is 0 or less);
// ascent = round(usWinAscent x ppem_y / units per em). A file without those
// metrics uses its ascender and descender and half an em for the average
// width. IPAGothic at height 24 and width 8 is set to 22.31 by 16.
//
// Weight: a weight of 600 or more on a file whose usWeightClass is below 600
// is made by widening each outline by one pixel horizontally before it is
// rendered.
//
// Bitmaps: FreeType's grey level v becomes (v x 64 + 127) / 255, so that a
// pixel's coverage runs from 0 to 64; rows top-down, each padded to a
// multiple of 4 bytes. Characters are given as their Shift-JIS code (one
// byte, or lead byte x 256 + trail byte) and converted through iconv
// "CP932".
//
// Opened files, their sizes and the fontconfig answers are cached for the
// whole run, so that making a font for every character costs little. The
// service is used from one thread at a time.
#pragma once

#include <cstdint>
#include <string>

struct HostFont;

// A font; null when the height is not above 0 or above 1024, or when the
// font libraries cannot start. Faces that fontconfig does not know still
// give a font (its default match).
HostFont* Host_CreateFont(const char* faceSjis, int32_t height, int32_t width, int32_t weight);
void Host_DeleteFont(HostFont* font);

struct HostTextMetrics {
    int32_t height;        // ascent + descent
    int32_t ascent;        // pixels above the baseline
    int32_t descent;       // pixels below it
    int32_t aveCharWidth;  // the average width at this size
    int32_t weight;        // the matched file's usWeightClass
    // Beyond the window system's metrics: the pixels per em of the matched
    // file in 1/64 pixel.
    int32_t ppemX64, ppemY64;
};
// The metrics of the matched font: 1, or 0 (zeros) for a null font or when
// no file could be opened.
int Host_GetTextMetrics(HostFont* font, HostTextMetrics* tm);

struct HostGlyphMetrics {
    int32_t blackBoxX, blackBoxY;  // the bitmap's width and rows
    int32_t originX;               // its left edge from the pen position
    int32_t originY;               // its top edge above the baseline
    int32_t cellIncX;              // the pen's advance in whole pixels
};
// The grey bitmap of a character: returns the bytes it takes (rows padded
// to 4 bytes), 0 for a character without pixels (a space, a character no
// font has, a code that is no Shift-JIS character: the metrics then all
// zero but the advance), -1 for a null font. The bitmap is copied into
// buffer when buffer is not null and size holds it; asking for the size
// first and the bitmap then renders once.
int32_t Host_GetGlyphGray8(HostFont* font, uint32_t code, HostGlyphMetrics* gm, uint8_t* buffer,
                           uint32_t size);
// The font file (UTF-8 path) that draws the character; empty when none does.
std::string Host_GlyphFontFile(HostFont* font, uint32_t code);
