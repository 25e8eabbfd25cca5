// The glyph service over fontconfig and FreeType (see host_glyph.h).
//
// Three caches live for the whole run: the answers of fontconfig by face
// name and weight (a Family, with the character choices made so far), the
// opened font files (a FaceFile, one FT_Face each), and per file the sizes
// it has been set to (one FT_Size each). A HostFont is then a small object
// naming a family and a size; the last bitmap it rendered is kept in it, so
// that asking for a bitmap's size and then for the bitmap renders once.
#include "platform/host/host_glyph.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <iconv.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/host/host.h"

namespace {

// The sizes kept set up per font file.
constexpr size_t kSizesKept = 8;

// One opened font file and the sizes it has been set to.
struct FaceFile {
    std::string path;
    int index = 0;
    // The fields below are filled in only when this is set. With a null face they keep their zeros
    // and Ppem would divide by zero, so callers test face first.
    FT_Face face = nullptr;  // null: the file could not be used
    int32_t upem = 0;
    int32_t winAscent = 0, winDescent = 0;
    int32_t avgWidth = 0;
    int32_t weightClass = 400;
    struct Sized {
        int32_t x64, y64;
        FT_Size size;
    };
    // Ordered by use: the back is the size used last, the front the first to be dropped.
    std::vector<Sized> sizes;

    // The ppem in 1/64 pixel for a height and a width, by the rule of the
    // header.
    void Ppem(int32_t height, int32_t width, int32_t* x64, int32_t* y64) const {
        // Both divisions round to nearest by adding half the divisor. With upem 1000, a cell of
        // 1200 and avgWidth 500, height 24 gives 1536600 / 1200 = 1280 (20 pixels) and width 8
        // gives 512250 / 500 = 1024 (16 pixels).
        const int64_t cell = int64_t(winAscent) + winDescent;
        *y64 = int32_t((int64_t(height) * upem * 64 + cell / 2) / cell);
        if (width > 0)
            *x64 = int32_t((int64_t(width) * upem * 64 + avgWidth / 2) / avgWidth);
        else
            *x64 = *y64;
        // FT_Set_Char_Size reads a zero as "same as the other dimension", so a tiny result is
        // raised to 1 rather than left at 0.
        if (*x64 < 1)
            *x64 = 1;
        if (*y64 < 1)
            *y64 = 1;
    }

    // Makes the size current for the next load; false when FreeType refuses
    // it. The sizes used last are kept (sizes come from the texts' markup,
    // so that how many there are is not the program's to choose).
    bool Activate(int32_t x64, int32_t y64) {
        for (size_t i = 0; i < sizes.size(); ++i) {
            if (sizes[i].x64 == x64 && sizes[i].y64 == y64) {
                // Moves the hit to the back and closes the gap: a hit on A in A, B, C leaves B, C,
                // A.
                std::rotate(sizes.begin() + ptrdiff_t(i), sizes.begin() + ptrdiff_t(i) + 1,
                            sizes.end());
                return FT_Activate_Size(sizes.back().size) == 0;
            }
        }
        FT_Size size = nullptr;
        if (FT_New_Size(face, &size) != 0)
            return false;
        // FT_Set_Char_Size changes the face's active size, so the new one has to be activated
        // first, or a cached size would be altered. At 72 dpi a point is a pixel, so x64 and y64
        // are taken as 1/64 pixels.
        if (FT_Activate_Size(size) != 0 || FT_Set_Char_Size(face, x64, y64, 72, 72) != 0) {
            FT_Done_Size(size);
            return false;
        }
        // The oldest size is dropped only once the new one works, so a refused size costs no
        // cached one.
        if (sizes.size() >= kSizesKept) {
            FT_Done_Size(sizes.front().size);
            sizes.erase(sizes.begin());
        }
        sizes.push_back({x64, y64, size});
        return true;
    }
};

// Where a character is drawn from.
struct Choice {
    FaceFile* file = nullptr;  // null: no font has it
    // Index 0 is the font's missing-glyph shape and is treated as not having the character.
    FT_UInt glyph = 0;
};

// The fontconfig answer for one face name and weight.
struct Family {
    std::string name;  // UTF-8
    int32_t weight = 0;
    FcPattern* pattern = nullptr;  // substituted, for the sorted list
    // Borrowed from the service's list of files. Null when fontconfig gave no match, and its face
    // may be null when the file could not be used.
    FaceFile* primary = nullptr;
    FcFontSet* sorted = nullptr;  // made when a character is first missing
    // Set even when the sort fails, so that it is tried once per family.
    bool sortedDone = false;
    std::unordered_map<uint32_t, Choice> chars;  // by Shift-JIS code
};

// Owns the library handles and the caches. Entries are added but not removed before the destructor
// runs, so the Family and FaceFile pointers handed out stay good while the service lives.
class Service {
public:
    Service() {
        libraryOk_ = FT_Init_FreeType(&library_) == 0;
        fontconfigOk_ = FcInit() == FcTrue;
        toUtf32_ = iconv_open("UTF-32LE", "CP932");
        // Rounds 0..255 to 0..64: 1 gives 191 / 255 = 0, 2 gives 255 / 255 = 1, 128 gives 32 and
        // 255 gives 64.
        for (int v = 0; v < 256; ++v)
            levels_[v] = uint8_t((v * 64 + 127) / 255);
    }
    ~Service() {
        for (auto& f : families_) {
            if (f->sorted)
                FcFontSetDestroy(f->sorted);
            if (f->pattern)
                FcPatternDestroy(f->pattern);
        }
        // Faces go before the library: FT_Done_FreeType frees the faces still open, and closing
        // one after it would free it twice.
        for (auto& file : files_) {
            if (file->face)
                FT_Done_Face(file->face);  // its sizes with it
        }
        if (libraryOk_)
            FT_Done_FreeType(library_);
        if (toUtf32_ != (iconv_t)-1)
            iconv_close(toUtf32_);
    }
    // A copy would release the same library handles a second time.
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // The converter is not part of this: without it fonts can still be made and measured, but
    // CodePoint returns 0 and no character gets a glyph.
    bool Ok() const { return libraryOk_ && fontconfigOk_; }
    const uint8_t* Levels() const { return levels_; }

    Family* GetFamily(const std::string& name, int32_t weight) {
        for (auto& f : families_) {
            if (f->weight == weight && f->name == name)
                return f.get();
        }
        auto family = std::make_unique<Family>();
        family->name = name;
        family->weight = weight;
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
        // Turns the 100..900 style of weight into fontconfig's own scale, where 400 is 80 and 700
        // is 200.
        FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
        // Fontconfig requires both substitutions before a match or a sort. The finished pattern is
        // kept because Fallback sorts with it later.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        family->pattern = pattern;
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
            family->primary = FileOf(match);
            // The match can go at once, since Open keeps its own copy of the path.
            FcPatternDestroy(match);
        }
        families_.push_back(std::move(family));
        return families_.back().get();
    }

    // The file and glyph that draw the Shift-JIS code in this family.
    Choice Choose(Family* family, uint32_t code) {
        // A stored answer may also be "no font has it".
        auto it = family->chars.find(code);
        if (it != family->chars.end())
            return it->second;
        Choice choice;
        const uint32_t cp = CodePoint(code);
        if (cp != 0) {
            if (family->primary && family->primary->face)
                choice = {family->primary, FT_Get_Char_Index(family->primary->face, cp)};
            // Reached both when the primary file is unusable and when it lacks the character.
            if (choice.glyph == 0)
                choice = Fallback(family, cp);
        }
        if (choice.glyph == 0)
            choice = {};
        // Misses are stored too, so a character no font has does not walk the sorted list again.
        family->chars.emplace(code, choice);
        return choice;
    }

    // The Unicode code point of a Shift-JIS code, 0 when it is none.
    uint32_t CodePoint(uint32_t code) {
        if (toUtf32_ == (iconv_t)-1 || code == 0 || code > 0xFFFF)
            return 0;
        char in[2];
        size_t inLeft = 0;
        // 0x82A0 becomes the bytes 82 A0, which convert to 42 30 00 00, that is U+3042. A code up
        // to 0xFF goes in as one byte.
        if (code > 0xFF) {
            in[0] = char(code >> 8);
            in[1] = char(code & 0xFF);
            inLeft = 2;
        } else {
            in[0] = char(code);
            inLeft = 1;
        }
        uint8_t out[8] = {};
        char* src = in;
        char* dst = reinterpret_cast<char*>(out);
        size_t outLeft = sizeof out;
        // Returns the converter to its initial state, so that a failed earlier conversion cannot
        // affect this one.
        iconv(toUtf32_, nullptr, nullptr, nullptr, nullptr);
        // Exactly four bytes means exactly one code point. 0x4142 would convert as the two letters
        // A and B, eight bytes, and is refused; a lone lead byte is incomplete input and makes
        // iconv fail.
        if (iconv(toUtf32_, &src, &inLeft, &dst, &outLeft) == (size_t)-1 || inLeft != 0 ||
            sizeof out - outLeft != 4)
            return 0;
        return uint32_t(out[0]) | uint32_t(out[1]) << 8 | uint32_t(out[2]) << 16 |
               uint32_t(out[3]) << 24;
    }

private:
    FaceFile* FileOf(FcPattern* pattern) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch || !file)
            return nullptr;
        // The face number within a collection file; it stays 0 when the pattern has none.
        int index = 0;
        FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
        return Open(reinterpret_cast<const char*>(file), index);
    }

    // Path and index together are the key, so two faces of one collection are two entries. A file
    // that cannot be used is also stored, with a null face, and is not opened again.
    FaceFile* Open(const std::string& path, int index) {
        for (auto& f : files_) {
            if (f->index == index && f->path == path)
                return f.get();
        }
        auto file = std::make_unique<FaceFile>();
        file->path = path;
        file->index = index;
        FT_Face face = nullptr;
        if (libraryOk_ && FT_New_Face(library_, path.c_str(), index, &face) == 0) {
            if (FT_IS_SCALABLE(face) && face->units_per_EM > 0) {
                file->face = face;
                file->upem = face->units_per_EM;
                const TT_OS2* os2 =
                    static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
                // Version 0xFFFF is FreeType's mark for a font without an OS/2 table.
                if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
                    file->winAscent = os2->usWinAscent;
                    file->winDescent = os2->usWinDescent;
                } else {
                    file->winAscent = face->ascender;
                    // FreeType gives the descender as negative below the baseline; winDescent
                    // counts downwards, so -120 becomes 120.
                    file->winDescent = -face->descender;
                }
                // Keeps the cell above zero for the divisions in Ppem and Host_GetTextMetrics. An
                // em of 1000 is split into 800 and 200.
                if (file->winAscent + file->winDescent <= 0) {
                    file->winAscent = file->upem * 4 / 5;
                    file->winDescent = file->upem - file->winAscent;
                }
                file->avgWidth = os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0
                                     ? os2->xAvgCharWidth
                                     : file->upem / 2;
                if (os2 && os2->version != 0xFFFF && os2->usWeightClass > 0)
                    file->weightClass = os2->usWeightClass;
            } else {
                FT_Done_Face(face);
            }
        }
        files_.push_back(std::move(file));
        return files_.back().get();
    }

    Choice Fallback(Family* family, uint32_t cp) {
        if (!family->sortedDone) {
            family->sortedDone = true;
            FcResult result = FcResultNoMatch;
            // FcTrue trims the list of fonts that add no characters to those before them.
            family->sorted = FcFontSort(nullptr, family->pattern, FcTrue, nullptr, &result);
        }
        if (!family->sorted)
            return {};
        for (int i = 0; i < family->sorted->nfont; ++i) {
            FcPattern* font = family->sorted->fonts[i];
            FcCharSet* set = nullptr;
            // The character set is in the pattern, so fonts without the character are skipped
            // before their files are opened.
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &set) != FcResultMatch || !set ||
                !FcCharSetHasChar(set, cp))
                continue;
            FaceFile* file = FileOf(font);
            if (!file || !file->face)
                continue;
            // The file itself has the last word: if it has no glyph despite the listed set, the
            // search goes on.
            if (FT_UInt glyph = FT_Get_Char_Index(file->face, cp))
                return {file, glyph};
        }
        return {};
    }

    FT_Library library_ = nullptr;
    bool libraryOk_ = false;
    bool fontconfigOk_ = false;
    iconv_t toUtf32_ = (iconv_t)-1;
    uint8_t levels_[256] = {};
    // Held by pointer so that the addresses stay put when the vector grows.
    std::vector<std::unique_ptr<FaceFile>> files_;
    std::vector<std::unique_ptr<Family>> families_;
};

// Built on the first call, so the font libraries start only when a font is first needed.
Service& G() {
    static Service service;
    return service;
}

}  // namespace

// The family belongs to the service and is shared by fonts of the same name and weight. Height,
// width and weight are not changed after creation, so the code alone identifies the kept bitmap.
struct HostFont {
    Family* family = nullptr;
    int32_t height = 0, width = 0, weight = 0;
    // The last bitmap rendered (converted and padded), by code.
    bool haveLast = false;
    uint32_t lastCode = 0;
    HostGlyphMetrics lastMetrics = {};
    std::vector<uint8_t> lastBits;
};

HostFont* Host_CreateFont(const char* faceSjis, int32_t height, int32_t width, int32_t weight) {
    // A width of 0 or less is let through: Ppem then uses the vertical size for both directions.
    if (height <= 0 || height > 1024 || width > 1024)
        return nullptr;
    Service& g = G();
    if (!g.Ok())
        return nullptr;
    HostFont* font = new HostFont();
    font->family = g.GetFamily(Host_SjisToUtf8(faceSjis ? faceSjis : ""), weight);
    font->height = height;
    font->width = width;
    font->weight = weight;
    return font;
}

void Host_DeleteFont(HostFont* font) {
    // Frees the font and its last bitmap only; the family and the opened files stay cached.
    delete font;
}

int Host_GetTextMetrics(HostFont* font, HostTextMetrics* tm) {
    *tm = {};
    // These metrics describe the primary file even if some characters are drawn from a fallback
    // file.
    if (!font || !font->family->primary || !font->family->primary->face)
        return 0;
    const FaceFile* file = font->family->primary;
    const int64_t cell = int64_t(file->winAscent) + file->winDescent;
    // Each part is rounded on its own. Win metrics 880 and 320 at height 24 give 18 and 6, but two
    // equal halves at height 25 give 13 and 13, so the height can come out one above the height
    // asked.
    tm->ascent = int32_t((int64_t(file->winAscent) * font->height * 2 + cell) / (cell * 2));
    tm->descent = int32_t((int64_t(file->winDescent) * font->height * 2 + cell) / (cell * 2));
    tm->height = tm->ascent + tm->descent;
    file->Ppem(font->height, font->width, &tm->ppemX64, &tm->ppemY64);
    // Font units times 1/64 pixels, rounded: 500 units at ppemX64 1024 and 1000 units per em give
    // 544000 / 64000 = 8.
    tm->aveCharWidth = int32_t((int64_t(file->avgWidth) * tm->ppemX64 + file->upem * 32) /
                               (int64_t(file->upem) * 64));
    tm->weight = file->weightClass;
    return 1;
}

int32_t Host_GetGlyphGray8(HostFont* font, uint32_t code, HostGlyphMetrics* gm, uint8_t* buffer,
                           uint32_t size) {
    if (!font)
        return -1;
    if (!font->haveLast || font->lastCode != code) {
        // The entry is marked and emptied before rendering, so a failure at any step below is
        // remembered as a blank character.
        font->haveLast = true;
        font->lastCode = code;
        font->lastMetrics = {};
        font->lastBits.clear();
        Service& g = G();
        const Choice choice = g.Choose(font->family, code);
        FaceFile* file = choice.file;
        int32_t x64 = 0, y64 = 0;
        if (file)
            file->Ppem(font->height, font->width, &x64, &y64);
        // The face is shared by fonts of different sizes, and FT_Load_Glyph uses whichever size is
        // active, so Activate must come first. Embedded bitmaps are ignored in favour of outlines.
        if (file && file->Activate(x64, y64) &&
            FT_Load_Glyph(file->face, choice.glyph, FT_LOAD_NO_BITMAP) == 0) {
            FT_GlyphSlot slot = file->face->glyph;
            // Tests the file that draws this character, so a fallback file can be widened when the
            // primary is not, and the other way round.
            const bool embolden = font->weight >= 600 && file->weightClass < 600;
            if (embolden && slot->format == FT_GLYPH_FORMAT_OUTLINE)
                FT_Outline_EmboldenXY(&slot->outline, 64, 0);
            HostGlyphMetrics& m = font->lastMetrics;
            // Taken before rendering, so that a space keeps its advance. 1000 / 64 pixels rounds
            // to 16; widening adds 64 first and gives 17.
            m.cellIncX = int32_t((slot->advance.x + (embolden ? 64 : 0) + 32) >> 6);
            if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0 && slot->bitmap.width > 0 &&
                slot->bitmap.rows > 0 && slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                const FT_Bitmap& bm = slot->bitmap;
                m.blackBoxX = int32_t(bm.width);
                m.blackBoxY = int32_t(bm.rows);
                m.originX = slot->bitmap_left;
                m.originY = slot->bitmap_top;
                // Rounds the width up to a multiple of 4: 13 becomes 16, and 16 stays. The bytes
                // past the width stay zero.
                const size_t stride = (size_t(bm.width) + 3) & ~size_t(3);
                font->lastBits.assign(stride * bm.rows, 0);
                const uint8_t* levels = g.Levels();
                // A negative pitch stores the rows bottom-up.
                const size_t rowBytes = size_t(bm.pitch < 0 ? -bm.pitch : bm.pitch);
                for (unsigned r = 0; r < bm.rows; ++r) {
                    // With 10 rows stored bottom-up, output row 0 is read from stored row 9.
                    const unsigned from = bm.pitch < 0 ? bm.rows - 1 - r : r;
                    const uint8_t* src = bm.buffer + from * rowBytes;
                    uint8_t* dst = font->lastBits.data() + r * stride;
                    for (unsigned c = 0; c < bm.width; ++c)
                        dst[c] = levels[src[c]];
                }
            }
        }
    }
    if (gm)
        *gm = font->lastMetrics;
    const uint32_t need = uint32_t(font->lastBits.size());
    // A buffer that is too small is left untouched, yet the full size is still returned, so the
    // caller must compare it with what it passed.
    if (buffer && need > 0 && size >= need)
        std::memcpy(buffer, font->lastBits.data(), need);
    return int32_t(need);
}

std::string Host_GlyphFontFile(HostFont* font, uint32_t code) {
    if (!font)
        return {};
    // Uses the same cached choice as the rendering, so the two agree on the file, and renders
    // nothing.
    const Choice choice = G().Choose(font->family, code);
    return choice.file ? choice.file->path : std::string();
}
