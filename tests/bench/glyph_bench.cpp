// Speed of glyph rendering: a page of 116 kanji (four lines of 29, the
// message window's page) rendered through GlyphObject::Render into the
// text's image, beside FreeType's own load-and-render of the same glyphs
// from the same font file at the same size. Items are glyphs, so the two
// rates compare directly: Render should stay within three times FreeType's
// time per glyph.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include <iconv.h>
#include FT_FREETYPE_H

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "adv/advgame.h"
#include "adv/config.h"
#include "adv/savestate.h"
#include "adv/text.h"
#include "battle/frames.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "platform/host/host_glyph.h"

namespace {

constexpr int32_t kGlyphs = 116;

// The first 116 kanji of the first level, from 0x889F on.
std::string PageText() {
    std::string text;
    uint32_t code = 0x889F;
    for (int32_t n = 0; n < kGlyphs; ++n) {
        text += char(code >> 8);
        text += char(code & 0xFF);
        if ((code & 0xFF) == 0xFC)
            code = (code & 0xFF00) + 0x0140;
        else if ((code & 0xFF) == 0x7E)
            code += 2;
        else
            ++code;
    }
    return text;
}

struct Page {
    std::string text = PageText();
    std::unique_ptr<TextObject> object;
    bool ready = false;

    Page() {
        if (!DisplayDevice) {
            HostOptions options;
            options.headless = true;
            if (!Host_Init(options))
                return;
            uint32_t fullScreen = 1;
            if (DD_Init(nullptr, 640, 480, 16, &fullScreen) != 1)
                return;
        }
        Cfg_SetDefaults(&Config);
        std::memset(&Save, 0, sizeof Save);
        SkipFlag = 0;
        object = std::make_unique<TextObject>();
        object->ResetBase();
        ObjectParams p;
        p.w[8] = 0xFFFF;
        p.w[9] = TEXT_NAME;
        p.w[10] = 550;
        p.SetName(text.c_str());
        object->Init(&p);
        ready = object->Glyphs().size() == size_t(kGlyphs);
    }
};

Page& ThePage() {
    static Page page;
    return page;
}

void BM_GlyphRenderPage(benchmark::State& state) {
    Page& page = ThePage();
    if (!page.ready) {
        state.SkipWithError("the page cannot be laid out");
        return;
    }
    for (auto _ : state) {
        for (GlyphObject* g : page.object->Glyphs()) {
            g->Release();
            g->Render();
        }
        benchmark::DoNotOptimize(page.object->Glyphs().back()->part);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kGlyphs);
}
BENCHMARK(BM_GlyphRenderPage);

// The same glyphs straight from FreeType: the file and the pixels per em
// the glyph service chose, one FT_Load_Char with rendering per glyph.
void BM_FreeTypeLoadAndRenderPage(benchmark::State& state) {
    Page& page = ThePage();
    if (!page.ready) {
        state.SkipWithError("the page cannot be laid out");
        return;
    }
    HostFont* font = Host_CreateFont(Config.fontFace, 24, 8, 900);
    HostTextMetrics tm;
    const uint32_t first = uint32_t(uint8_t(page.text[0])) << 8 | uint8_t(page.text[1]);
    const std::string file = Host_GlyphFontFile(font, first);
    const bool metrics = Host_GetTextMetrics(font, &tm) == 1;
    Host_DeleteFont(font);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (!metrics || file.empty() || FT_Init_FreeType(&library) != 0 ||
        FT_New_Face(library, file.c_str(), 0, &face) != 0 ||
        FT_Set_Char_Size(face, tm.ppemX64, tm.ppemY64, 72, 72) != 0) {
        state.SkipWithError("the font cannot be opened");
        if (library)
            FT_Done_FreeType(library);
        return;
    }
    // The page's characters as code points.
    std::vector<FT_ULong> points;
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    for (size_t i = 0; i + 1 < page.text.size(); i += 2) {
        char in[2] = {page.text[i], page.text[i + 1]};
        uint8_t out[4] = {};
        char* src = in;
        char* dst = reinterpret_cast<char*>(out);
        size_t inLeft = 2, outLeft = 4;
        iconv(cd, &src, &inLeft, &dst, &outLeft);
        points.push_back(FT_ULong(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24));
    }
    iconv_close(cd);
    for (auto _ : state) {
        for (FT_ULong cp : points) {
            FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(points.size()));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeLoadAndRenderPage);

}  // namespace
