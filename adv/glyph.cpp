// One character of a text: its wait, fades and draw, its rendering from the
// host's glyph service (or from the icon table) into the parent text's
// image, and the icon table itself.
#include <algorithm>
#include <cstring>
#include <vector>

#include "adv/advgame.h"
#include "adv/config.h"
#include "adv/message.h"
#include "adv/text.h"
#include "battle/frames.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host_chars.h"
#include "platform/host/host_glyph.h"
#include "platform/io/debug.h"

namespace {

// The icon characters in their order.
const uint8_t kIconCodes[ICON_COUNT][2] = {
    {0x88, 0xA4},  // 愛
    {0x8F, 0xC5},  // 焦
    {0x8A, 0xBE},  // 汗
    {0x93, 0x7B},  // 怒
    {0x8A, 0xEC},  // 喜
    {0x8B, 0xC1},  // 驚
    {0x95, 0xF0},  // 呆
    {0x95, 0xA6},  // 沸
};

// The two cell sizes of the icon table: entries 0 to 7, then 8 to 15.
struct IconSize {
    int32_t pitch, height;
};
constexpr IconSize kIconSizes[2] = {{18, 24}, {14, 20}};

uint8_t* IconTable[ICON_COUNT * 2] = {};

// The weight every text glyph asks for.
constexpr int32_t kGlyphWeight = 900;

// The fade frames a glyph counts with: never below 1.
int32_t AtLeastOne(int32_t frames) {
    return frames < 1 ? 1 : frames;
}

// The Shift-JIS code of a character as the glyph service takes it.
uint32_t CodeOf(const char* ch) {
    const uint8_t lead = uint8_t(ch[0]);
    if (Sjis_IsLead(lead) && ch[1])
        return uint32_t(lead) << 8 | uint8_t(ch[1]);
    return lead;
}

// The 8-bit component of a channel of a display pixel.
int32_t Component(uint16_t pixel, uint16_t mask, uint8_t shift, uint8_t loss) {
    return ((pixel & mask) >> shift) << loss;
}

// Renders a character in the message font into a coverage cell of
// pitch x height (the icon table's cells): the black box placed at its
// origin in the cell, cut where it leaves the cell.
bool RenderCell(uint32_t code, int32_t pitch, int32_t height, uint8_t* cell) {
    HostFont* font = Host_CreateFont(Config.fontFace, height, pitch / 2 - 1, kGlyphWeight);
    if (!font)
        return false;
    HostTextMetrics tm;
    HostGlyphMetrics gm;
    Host_GetTextMetrics(font, &tm);
    const int32_t size = Host_GetGlyphGray8(font, code, &gm, nullptr, 0);
    std::vector<uint8_t> bits(size > 0 ? size_t(size) : 0);
    if (size > 0)
        Host_GetGlyphGray8(font, code, &gm, bits.data(), uint32_t(size));
    Host_DeleteFont(font);
    if (size <= 0)
        return false;
    const int32_t stride = (gm.blackBoxX + 3) & ~3;
    const int32_t left = gm.originX, top = tm.ascent - gm.originY;
    for (int32_t r = 0; r < gm.blackBoxY; ++r) {
        const int32_t cy = top + r;
        if (cy < 0 || cy >= height)
            continue;
        for (int32_t c = 0; c < gm.blackBoxX; ++c) {
            const int32_t cx = left + c;
            if (cx >= 0 && cx < pitch)
                cell[cy * pitch + cx] = bits[size_t(r * stride + c)];
        }
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// The icon table.

int Adv_LoadIconTable() {
    Adv_FreeIconTable();
    int ok = 1;
    for (int32_t s = 0; s < 2; ++s) {
        const IconSize size = kIconSizes[s];
        for (int32_t i = 0; i < ICON_COUNT; ++i) {
            uint8_t* cell = new uint8_t[size_t(size.pitch * size.height)]();
            const uint32_t code = uint32_t(kIconCodes[i][0]) << 8 | kIconCodes[i][1];
            if (!RenderCell(code, size.pitch, size.height, cell)) {
                Sys_DebugPrint("Adv_LoadIconTable: icon %d at pitch %d cannot be rendered", i,
                               size.pitch);
                delete[] cell;
                ok = 0;
                continue;
            }
            IconTable[s * ICON_COUNT + i] = cell;
        }
    }
    return ok;
}

void Adv_FreeIconTable() {
    for (uint8_t*& cell : IconTable) {
        delete[] cell;
        cell = nullptr;
    }
}

const uint8_t* Adv_IconCell(int32_t index, int32_t pitch) {
    if (index < 0 || index >= ICON_COUNT)
        return nullptr;
    for (int32_t s = 0; s < 2; ++s) {
        if (kIconSizes[s].pitch == pitch)
            return IconTable[s * ICON_COUNT + index];
    }
    return nullptr;
}

int32_t Adv_IconIndex(const char* character) {
    if (!character || !character[0])
        return -1;
    for (int32_t i = 0; i < ICON_COUNT; ++i) {
        if (uint8_t(character[0]) == kIconCodes[i][0] && uint8_t(character[1]) == kIconCodes[i][1])
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// GlyphObject.

GlyphObject::~GlyphObject() {
    GlyphObject::Release();
}

void GlyphObject::Init(const ObjectParams* params) {
    layer = LAYER_TEXT;
    if (!params)
        return;
    x = params->Word(2);
    y = params->Word(3);
    pitch = params->Word(4);
    height = params->Word(5);
    fadeFrames = AtLeastOne(params->Word(6));
    textKind = params->Word(8);
    counter = params->Word(10);
    colour = uint16_t(params->Word(11) & 0xFFFF);
    lineNo = params->Word(12);
    icon = params->Word(13) ? 1 : 0;
    parent = reinterpret_cast<ScreenObject*>(params->w[27]);
    fadeLength = fadeFrames;
    std::memset(ch, 0, sizeof ch);
    if (const char* c = params->Name()) {
        ch[0] = c[0];
        if (Sjis_IsLead(uint8_t(c[0])) && c[1])
            ch[1] = c[1];
    }
    relX = x - (parent ? parent->x : 0);
    relY = y - (parent ? parent->y : 0);
    drawX = x;
    drawY = y;
}

void GlyphObject::Release() {
    delete part;
    part = nullptr;
}

void GlyphObject::Update() {
    switch (state) {
        case 0:
            if (textKind == TEXT_MESSAGE && Adv_IsStandPictureBusy())
                return;
            if (counter > 0) {
                counter -= 8;
                return;
            }
            if (textKind != TEXT_BACKLOG)
                Render();
            counter = 0;
            state = 1;
            break;
        case 1:
            counter += 1;
            if (SkipFlag)
                counter = fadeLength;
            if (counter >= fadeLength) {
                counter = fadeLength;
                state = 2;
            }
            break;
        case 3:
            counter = SkipFlag ? 0 : counter - 1;
            if (counter <= 0) {
                counter = 0;
                state = 7;
            }
            break;
        case 4:
            counter -= 1;
            if (counter <= 0) {
                counter = 0;
                state = 5;
            }
            break;
        case 6:
            counter += 1;
            if (counter >= fadeLength) {
                counter = fadeLength;
                state = 2;
            }
            break;
        default:
            return;
    }
    RedrawFlags |= 0x1;
}

void GlyphObject::Draw() {
    if (state == 0 || state == 7 || !part || !ScreenImage)
        return;
    const int32_t a = std::clamp(counter * 256 / AtLeastOne(fadeLength), 0, 256);
    const int32_t px = drawX + UiShake.x, py = drawY + UiShake.y;
    if (Config.optTextShadow)
        part->DrawMasked(ScreenImage, px + 1, py + 1, IMGM_SHADOW, a);
    part->DrawMasked(ScreenImage, px, py, IMGM_ALPHA, a);
}

void GlyphObject::Close() {
    counter = fadeLength = fadeFrames;
    state = state == 5 ? 7 : 3;
}

void GlyphObject::Show() {
    fadeLength = 6;
    state = 6;
}

void GlyphObject::Hide() {
    counter = state == 0 ? 0 : 6;
    fadeLength = 6;
    state = 4;
}

void GlyphObject::ShowNow() {
    Render();
    state = 2;
    counter = fadeLength;
}

void GlyphObject::SetPos(int32_t nx, int32_t ny) {
    x = nx;
    y = ny;
    drawX = x + originX;
    drawY = y + originY;
}

void GlyphObject::RenderTo(Image* dst) {
    Render();
    if (part && dst)
        part->DrawMasked(dst, drawX, drawY, IMGM_COPY, 0);
}

void GlyphObject::Render() {
    if (part || !image)
        return;
    const uint8_t c0 = uint8_t(ch[0]), c1 = uint8_t(ch[1]);
    if (c0 == ' ' || (c0 == 0x81 && c1 == 0x40) || c0 == 0)
        return;  // a space has no part
    if (icon) {
        const uint8_t* cell = Adv_IconCell(Adv_IconIndex(ch), pitch);
        if (!cell)
            return;
        // The cells are 18 x 24 and 14 x 20: a taller glyph reads no further.
        const int32_t cellHeight =
            pitch == kIconSizes[0].pitch ? kIconSizes[0].height : kIconSizes[1].height;
        originX = originY = 0;
        WriteBox(cell, pitch, pitch, std::min(height, cellHeight));
        return;
    }
    HostFont* font = Host_CreateFont(Config.fontFace, height, pitch / 2 - 1, kGlyphWeight);
    if (!font)
        return;
    HostTextMetrics tm;
    HostGlyphMetrics gm;
    Host_GetTextMetrics(font, &tm);
    const uint32_t code = CodeOf(ch);
    const int32_t size = Host_GetGlyphGray8(font, code, &gm, nullptr, 0);
    if (size <= 0) {
        Host_DeleteFont(font);
        return;  // nothing to draw: no part
    }
    // One buffer for every render: glyphs render on the main thread only.
    static std::vector<uint8_t> bits;
    if (bits.size() < size_t(size))
        bits.resize(size_t(size));
    Host_GetGlyphGray8(font, code, &gm, bits.data(), uint32_t(size));
    Host_DeleteFont(font);
    originX = gm.originX;
    originY = tm.ascent - gm.originY;
    WriteBox(bits.data(), (gm.blackBoxX + 3) & ~3, gm.blackBoxX, gm.blackBoxY);
}

void GlyphObject::WriteBox(const uint8_t* coverage, int32_t stride, int32_t w, int32_t h) {
    if (!image || w <= 0 || h <= 0)
        return;
    const bool bold = Config.optBoldText != 0;
    const bool gradient = Config.optGradientText != 0;
    const int32_t outW = w + (bold ? 1 : 0);
    // Where the cell lies in the parent's image.
    int32_t boxX = relX, boxY = relY;
    if (parent && parent != this) {
        const auto* text = static_cast<const TextObject*>(parent);
        boxX -= text->imageLeft;
        boxY -= text->imageTop;
    }
    const int32_t imgW = image->Width(), imgH = image->Height();
    const int32_t x0 = std::max(boxX, 0), x1 = std::min(boxX + outW, imgW);
    const int32_t y0 = std::max(boxY, 0), y1 = std::min(boxY + h, imgH);
    if (x0 < x1 && y0 < y1 && image->Lock()) {
        const PixelFormatInfo& pf = PixelFormat;
        int32_t top[3] = {}, bottom[3] = {};
        if (gradient) {
            const int32_t rgb[3] = {Component(colour, pf.maskR, pf.shiftR, pf.lossR),
                                    Component(colour, pf.maskG, pf.shiftG, pf.lossG),
                                    Component(colour, pf.maskB, pf.shiftB, pf.lossB)};
            for (int i = 0; i < 3; ++i) {
                top[i] = std::min(rgb[i] + 64, 255);
                bottom[i] = std::max(rgb[i] - 64, 0);
            }
        }
        uint8_t* mask = image->Mask();
        for (int32_t iy = y0; iy < y1; ++iy) {
            const int32_t r = iy - boxY;
            uint16_t pixel = colour;
            if (gradient) {
                int32_t c[3];
                for (int i = 0; i < 3; ++i)
                    c[i] = top[i] + (bottom[i] - top[i]) * r / h;
                pixel = DD_PackColor(uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]));
            }
            const uint8_t* row = coverage + size_t(r) * stride;
            uint16_t* out = image->pixels + size_t(iy) * image->pitch;
            uint8_t* outMask = mask ? mask + size_t(iy) * imgW : nullptr;
            for (int32_t ix = x0; ix < x1; ++ix) {
                const int32_t c = ix - boxX;
                const int32_t here = c < w ? row[c] : 0;
                int32_t m;
                if (bold) {
                    // Each column the mean of itself and its left neighbour:
                    // one column wider, the last one half the last coverage.
                    const int32_t left = c > 0 ? row[c - 1] : 0;
                    m = std::min((left + here) / 2, 32);
                } else {
                    m = here / 2;
                }
                out[ix] = pixel;
                if (outMask)
                    outMask[ix] = uint8_t(m);
            }
        }
        image->Unlock();
    }
    // The part covers what lies inside the image; a box cut on its left or
    // top is drawn as far in as it was cut.
    part = new ImagePart();
    if (x0 < x1 && y0 < y1)
        part->Set(image, x0, y0, x1 - x0, y1 - y0, boxX - x0, boxY - y0);
    else
        part->Set(image, 0, 0, 0, 0, 0, 0);
    drawX = x + originX;
    drawY = y + originY;
}
