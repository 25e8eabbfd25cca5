// The text object: the layout of a Shift-JIS text with its markup into
// glyphs, line breaking by the Japanese line-start and line-end rules, the
// reveal delays, the script waits and voices the markup asks for, and the
// one image its glyphs are rendered into.
#include <algorithm>
#include <cstring>

#include "adv/advgame.h"
#include "adv/config.h"
#include "adv/message.h"
#include "adv/sound.h"
#include "adv/text.h"
#include "battle/frames.h"
#include "platform/host/host_chars.h"

namespace {

// What Init takes from the kind.
struct KindRow {
    uint32_t kind;
    // A two-byte character advances by pitch, a single byte by half of it; gap is added to height
    // between lines. Each character delays the next by 32 - speed, so 32 reveals without delay.
    int32_t pitch, height, gap, speed, fade, layer;
    int32_t centring;  // 0 never, 1 while no message window exists, 2 always
};
// A kind without a row here keeps the values Init sets before its search, among them a pitch and
// height of 0.
constexpr KindRow kKinds[] = {
    {TEXT_MESSAGE, 18, 24, 8, 32, 6, 5, 1}, {TEXT_RESTORED, 18, 24, 8, 32, 6, 5, 1},
    {TEXT_NAME, 18, 24, 8, 32, 6, 5, 0},    {TEXT_BACKLOG, 18, 24, 8, 32, 6, 5, 0},
    {TEXT_SMALL, 12, 18, 0, 32, 6, 6, 0},   {TEXT_SLOT, 18, 24, 0, 32, 1, 6, 0},
    {TEXT_CAPTION, 14, 20, 6, 32, 1, 6, 0}, {TEXT_KEY, 14, 20, 0, 32, 1, 5, 0},
    {TEXT_CONFIRM, 14, 20, 8, 32, 6, 7, 2},
};

// The size presets of "@s00DD" (pitch, height), DD 1 to 6.
constexpr int32_t kSizePresets[6][2] = {{12, 16}, {15, 20}, {18, 24}, {22, 28}, {26, 34}, {30, 40}};

// Characters that may not start a line, and that may not end one (their
// Shift-JIS codes).
constexpr uint16_t kNoStart[] = {
    0x8163,  // …
    0x8145,  // ・
    0x8146,  // ：
    0x8147,  // ；
    0x8149,  // ！
    0x8148,  // ？
    0x814A,  // ゛
    0x814B,  // ゜
    0x815D,  // ‐
    0x8166,  // ’
    0x8168,  // ”
    0x816A,  // ）
    0x816C,  // 〕
    0x816E,  // ］
    0x8170,  // ｝
    0x8172,  // 〉
    0x8174,  // 》
    0x8176,  // 」
    0x8178,  // 』
    0x817A,  // 】
    0x8141,  // 、
    0x8142,  // 。
    0x8143,  // ，
    0x8144,  // ．
};
constexpr uint16_t kNoEnd[] = {
    0x8165,  // ‘
    0x8167,  // “
    0x8169,  // （
    0x816B,  // 〔
    0x816D,  // ［
    0x816F,  // ｛
    0x8171,  // 〈
    0x8173,  // 《
    0x8175,  // 「
    0x8177,  // 『
    0x8179,  // 【
};
// Characters after which the reveal pauses when the setting asks for it.
constexpr uint16_t kPauses[] = {
    0x8142,  // 。
    0x8141,  // 、
    0x8163,  // …
};

template <size_t N>
bool InSet(const uint16_t (&set)[N], uint16_t code) {
    return std::find(set, set + N, code) != set + N;
}

// Returns 1 for a character that may not start a line, 2 for one that may not end one, 0 for the
// rest. The two lists share no code, so the order of the tests doesn't matter.
int32_t Classify(uint8_t lead, uint8_t trail) {
    const uint16_t code = uint16_t(lead << 8 | trail);
    if (InSet(kNoStart, code))
        return 1;
    if (InSet(kNoEnd, code))
        return 2;
    return 0;
}

// The number of bytes of digit arguments a markup letter takes.
int32_t DigitCount(uint8_t letter) {
    // The six bytes after "@h" are not counted here since they need not be digits; CutAt and
    // Layout handle them themselves.
    switch (letter) {
        case 'f':
        case 'm':
            return 2;
        case 'o':
            return 3;
        case 's':
        case 't':
        case 'w':
            return 4;
        default:
            return 0;
    }
}

// An upper-case letter, an '@' or a Shift-JIS lead byte therefore ends a voice name.
bool IsVoiceNameByte(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
}

// The longest "@v" name kept (the rest of the run is skipped).
constexpr int32_t kVoiceNameMax = int32_t(sizeof(TextObject::voiceName)) - 1;
// The largest text image in either direction; glyphs beyond are cut.
constexpr int32_t kImageMax = 1024;

}  // namespace

TextObject::~TextObject() {
    TextObject::Release();
}

// Reads 0 outside the text, so the parsing code can look ahead without checking the length first.
uint8_t TextObject::At(int32_t i) const {
    return i >= 0 && size_t(i) < text.size() ? uint8_t(text[size_t(i)]) : 0;
}

// 0 means that no whole character stands here: either the text ends, or it ends between a lead
// byte and its trail byte.
int32_t TextObject::CharLength(int32_t i) const {
    const uint8_t b = At(i);
    if (b == 0)
        return 0;
    if (!Sjis_IsLead(b))
        return 1;
    return At(i + 1) ? 2 : 0;
}

// Doesn't check that i is at a character's start; a pair beginning with an ASCII byte is in
// neither list and gives 0.
int32_t TextObject::KinsokuAt(int32_t i) const {
    return Classify(At(i), At(i + 1));
}

int32_t TextObject::IsKinsoku(const char* character) {
    if (!character)
        return -1;
    const uint8_t lead = uint8_t(character[0]);
    if (!Sjis_IsLead(lead))
        return 0;
    return Classify(lead, uint8_t(character[1]));
}

// True when the text ends inside the code or character at i. Layout stops in front of it, and
// AppendText can bring the rest: "@w01" is cut because two of its four digits are absent. The
// plain end of the text is not a cut, and neither is "@v", whose name may have any length.
bool TextObject::CutAt(int32_t i) const {
    const uint8_t b = At(i);
    if (b == 0)
        return false;
    if (b != '@')
        return CharLength(i) == 0;
    const uint8_t letter = At(i + 1);
    if (letter == 0)
        return true;
    int32_t need = DigitCount(letter);
    if (letter == 'h')
        need = 6;
    if (letter == 'g')
        return CharLength(i + 2) == 0;
    for (int32_t k = 0; k < need; ++k) {
        if (At(i + 2 + k) == 0)
            return true;
    }
    return false;
}

// A cut code counts as the end too, since Layout can't get past it until more text is appended.
bool TextObject::AtEnd() const {
    return At(readPos) == 0 || CutAt(readPos);
}

// ---------------------------------------------------------------------------
// Init and the layout.

void TextObject::Init(const ObjectParams* params) {
    // Null params are read as a default-built set, so every field below still gets a value.
    static const ObjectParams kNone;
    const ObjectParams& p = params ? *params : kNone;
    layer = LAYER_TEXT;
    x = p.Word(2);
    y = p.Word(3);
    colour = uint32_t(p.Word(8));
    textKind = uint32_t(p.Word(9));
    width = p.Word(10);
    speaker = p.Word(11);
    cursorX = x;
    cursorY = y;
    readPos = lineNo = lineStartGlyph = totalHeight = newlinePending = spacing = 0;
    std::memset(voiceName, 0, sizeof voiceName);
    centred = voiceStarted = fixedSpeed = 0;
    voiceVolume = 100;
    // Counted in bytes: 44 hold 22 two-byte characters.
    excerptCapacity = 44;
    excerptLength = 0;
    imageLeft = imageTop = 0;

    pitch = height = lineGap = 0;
    speed = 32;
    fadeFrames = 6;
    for (const KindRow& row : kKinds) {
        if (row.kind != textKind)
            continue;
        pitch = row.pitch;
        height = row.height;
        lineGap = row.gap;
        speed = row.speed;
        fadeFrames = row.fade;
        layer = row.layer;
        // Centring value 1 is decided once, by whether a message window exists at this moment; one
        // opened later doesn't change it.
        centred = row.centring == 2 || (row.centring == 1 && !MessageWindowObj);
    }
    if (textKind == TEXT_MESSAGE) {
        if (Config.optInstantReadText && Adv_IsTextRead()) {
            // fixedSpeed makes Layout ignore "@f", "@m" and "@w", so the markup can't slow down a
            // line that was read before.
            speed = 32;
            fixedSpeed = 1;
        } else {
            // The upper limit keeps 32 - speed from going negative, which would give later glyphs
            // smaller delays than earlier ones.
            speed = std::clamp(Config.textSpeed, 0, 32);
        }
    }

    const char* source = p.Name();
    text = source ? source : "";
    excerpt.clear();
    glyphs.clear();

    Layout();
    // NewLine centres the lines it closes, so the last, still open line has to be centred here.
    if (centred)
        CentreLine();
    if (SkipFlag && (textKind == TEXT_MESSAGE || textKind == TEXT_RESTORED)) {
        for (GlyphObject* g : glyphs)
            g->ShowNow();
    }
}

// Lays out from readPos to the end, to a cut code, or in a message to "@p" or "@t". All progress
// is in members, so a later call from Advance or AppendText goes on exactly there. The counter
// restarts at 0, which makes the delays of the new part count from its own beginning.
void TextObject::Layout() {
    counter = 0;
    excerptLength = int32_t(excerpt.size());
    // Script waits, face changes and the text's own pace codes work only in message kinds; other
    // kinds read past them.
    const bool message = (textKind & TEXT_MESSAGE) != 0;
    for (;;) {
        const int32_t pos = readPos;
        const uint8_t b = At(pos);
        if (b == 0 || CutAt(pos))
            break;  // the end, or a code or character the end cuts
        if (b != '@') {
            // PutChar works out the position from this pointer, so it has to point into text's own
            // buffer.
            PutChar(text.c_str() + pos, false);
            readPos = pos + CharLength(pos);
            continue;
        }
        const uint8_t letter = At(pos + 1);
        // Unknown codes are dropped as two bytes, so "@@" shows nothing.
        if (letter < 'a' || letter > 'w') {
            readPos = pos + 2;
            continue;
        }
        // Digit arguments: a byte that is not a digit skips the code.
        const int32_t digits = DigitCount(letter);
        int32_t value = 0;
        bool digitsOk = true;
        // The loop runs through all the arguments even after a bad one, because the code is
        // skipped at its full length: "@m2x" takes four bytes and changes nothing.
        for (int32_t k = 0; k < digits; ++k) {
            const uint8_t d = At(pos + 2 + k);
            if (d < '0' || d > '9')
                digitsOk = false;
            value = value * 10 + (d - '0');
        }
        // Moved on before the code acts, so a code that stops the layout isn't read again next
        // time. "@g", "@h" and "@v" have no counted digits and set their own end below.
        readPos = pos + 2 + digits;
        if (!digitsOk)
            continue;
        bool stop = false;
        switch (letter) {
            case 'a':
                if (message)
                    Adv_SetWaitState(0x10);
                break;
            case 'c':
                centred = 1;
                break;
            case 'e':
                if (message)
                    Adv_SetWaitState(WAIT_LINE_SHOWN);
                break;
            case 'f':
                // "@f10" gives 10 * 3 / 5 = 6, for the glyphs made from here on.
                if (message && !fixedSpeed)
                    fadeFrames = value * 3 / 5;
                break;
            case 'g':
                PutChar(text.c_str() + pos + 2, true);
                readPos = pos + 2 + CharLength(pos + 2);
                break;
            case 'h':
                if (message && FaceIconObj) {
                    // CutAt has made sure that six bytes follow; the seventh stays zero and ends
                    // the string.
                    char code[7] = {};
                    std::memcpy(code, text.c_str() + pos + 2, 6);
                    Adv_ChangeExpression(code);
                }
                readPos = pos + 8;
                break;
            case 'k':
                if (message)
                    Adv_SetWaitState(WAIT_RUNNING);
                break;
            case 'm':
                if (message && !fixedSpeed)
                    speed = std::min(value, 32);
                break;
            case 'n':
                NewLine();
                break;
            case 'o':
                voiceVolume = value;
                break;
            case 'p':
                if (message) {
                    Adv_SetWaitState(0x8);
                    stop = true;
                }
                break;
            case 's': {
                if (!(textKind & (TEXT_MESSAGE | TEXT_RESTORED | TEXT_BACKLOG)))
                    break;
                // "@s2026" means pitch 20 and height 26, while "@s0004" picks the fourth preset,
                // 22 and 28. Going from height 24 to 34 inside a line moves cursorY up by 10, so
                // the bottoms still meet.
                int32_t newPitch = value / 100, newHeight = value % 100;
                if (newPitch == 0) {
                    if (newHeight < 1 || newHeight > 6)
                        break;  // there are six presets
                    newPitch = kSizePresets[newHeight - 1][0];
                    newHeight = kSizePresets[newHeight - 1][1];
                }
                // A change inside a line keeps the line's baseline.
                if (cursorX != x)
                    cursorY += height - newHeight;
                pitch = newPitch;
                height = newHeight;
                break;
            }
            case 't':
                if (message) {
                    // With a voice playing, the value is kept for a wait of its own; without one
                    // the code waits just as "@p" does. The layout stops in both cases.
                    if (Adv_VoicePlaying()) {
                        voiceWaitTime = value;
                        Adv_SetWaitState(0x20);
                    } else {
                        Adv_SetWaitState(0x8);
                    }
                    stop = true;
                }
                break;
            case 'v': {
                int32_t n = 0;
                // The whole run is measured, not only the part that fits, so that the rest of a
                // long name isn't laid out as visible characters.
                while (IsVoiceNameByte(At(pos + 2 + n)))
                    ++n;
                const int32_t kept = std::min(n, kVoiceNameMax);
                std::memset(voiceName, 0, sizeof voiceName);
                std::memcpy(voiceName, text.c_str() + pos + 2, size_t(kept));
                readPos = pos + 2 + n;
                // Other kinds, and any text while skipping, only keep the name, which PlayVoice
                // can start later.
                if ((textKind & (TEXT_MESSAGE | TEXT_RESTORED)) && !SkipFlag) {
                    // A speaker outside 0 to 19 uses the switch of entry 0, which keeps the index
                    // inside the range tested here.
                    const int32_t who = speaker >= 0 && speaker < 20 ? speaker : 0;
                    if (Config.speakerFlags[who] && Adv_StartVoice(voiceName, voiceVolume))
                        voiceStarted = 1;
                }
                break;
            }
            case 'w':
                // "@w0100" adds 100 * 24 / 5 = 480, as much as 60 two-byte characters at speed 24.
                if (message && !fixedSpeed)
                    counter += value * 24 / 5;
                break;
            default:  // b, d, i, j, l, q, r, u: two bytes that do nothing
                break;
        }
        if (stop)
            break;
    }
    // A backlog text gets its image from Update once it is on screen, or from RenderTo when one is
    // needed.
    if (textKind != TEXT_BACKLOG)
        MakeImage();
    excerpt.resize(size_t(excerptLength));
}

void TextObject::PutChar(const char* character, bool icon) {
    // The line number rises with the first glyph of a line, not with the break. "@n@n" moves the
    // cursor down twice but raises lineNo once, so blank lines have no number.
    if (newlinePending) {
        newlinePending = 0;
        ++lineNo;
    }
    const int32_t pos = int32_t(character - text.c_str());
    const int32_t len = CharLength(pos);

    GlyphObject* g = new GlyphObject();
    g->ResetBase();
    ObjectParams p;
    p.w[2] = cursorX;
    p.w[3] = cursorY;
    p.w[4] = pitch;
    p.w[5] = height;
    p.w[6] = fadeFrames;
    p.w[8] = intptr_t(textKind);
    // The delay is the sum of the characters before this one; its own share is added afterwards
    // and so holds back the next glyph.
    p.w[10] = counter;
    p.w[11] = intptr_t(colour);
    p.w[12] = lineNo;
    p.w[13] = icon ? 1 : 0;
    p.SetName(character);
    // The word carries the ScreenObject address, which may differ from the TextObject's; it must
    // be cast back to that same type.
    p.w[27] = reinterpret_cast<intptr_t>(static_cast<ScreenObject*>(this));
    g->Init(&p);
    // Still null in a first layout; MakeImage hands the image to all glyphs when the layout is
    // done.
    g->image = image;
    glyphs.push_back(g);

    // A single byte takes half a cell and half the delay: at pitch 18 and speed 24 it adds 9
    // pixels and 4 to the counter, where a two-byte character adds 18 and 8.
    if (len == 1) {
        if (excerptLength < excerptCapacity) {
            excerpt.push_back(character[0]);
            ++excerptLength;
        }
        cursorX += pitch / 2 + spacing;
        counter += (32 - speed) / 2;
    } else {
        // Needs room for both bytes, so a character is never split at the excerpt's end.
        if (excerptLength < excerptCapacity - 1) {
            if (icon) {
                // The limit grows by the two bytes of the "@g" mark, so an icon uses up no more of
                // the excerpt than another character.
                excerptCapacity += 2;
                excerpt += "@g";
                excerptLength += 2;
            }
            excerpt.append(character, 2);
            excerptLength += 2;
        }
        cursorX += pitch + spacing;
        const uint16_t code = uint16_t(uint8_t(character[0]) << 8 | uint8_t(character[1]));
        // At speed 24 a pause adds 8 * 4 = 32 instead of 8; at speed 32 it adds nothing.
        if (Config.optPunctuationPause && InSet(kPauses, code))
            counter += (32 - speed) * 4;
        else
            counter += 32 - speed;
    }

    if (width <= 0)
        return;
    // The look-ahead reads the bytes after this character as two-byte
    // characters, at +2, +4 and +6.
    const int32_t r = cursorX - x + spacing;
    const int32_t remaining = int32_t(text.size()) - pos;
    // With width 180, pitch 18 and no spacing, a break is certain after nine characters (162 +
    // 18). After eight (144 + 36) the line breaks unless the line rules want a ninth. After seven
    // (126 + 54) it breaks early if the next character brings two closing marks, as the second of
    // them would need a tenth cell.
    if (r + pitch >= width) {
        NewLine();
    } else if (remaining > 2 && r + 2 * pitch >= width && KinsokuAt(pos) != 2 &&
               KinsokuAt(pos + 2) != 1) {
        // The last cell of a line takes only a character that may not start
        // one, or one after a character that may not end one.
        NewLine();
    } else if (remaining > 6 && r + 3 * pitch >= width && KinsokuAt(pos + 2) == 0 &&
               KinsokuAt(pos + 4) == 1 && KinsokuAt(pos + 6) == 1) {
        // The next character goes to the new line with its two closing marks.
        NewLine();
    }
}

void TextObject::NewLine() {
    // Has to come before lineStartGlyph moves on, as CentreLine would otherwise find an empty
    // line.
    if (centred)
        CentreLine();
    // The next glyph opens the line that is filled from now on.
    lineStartGlyph = int32_t(glyphs.size());
    // Set after the centring, which shifts cursorX along with the glyphs.
    cursorX = x;
    newlinePending = 1;
    cursorY += height + lineGap;
    totalHeight += height + lineGap;
}

void TextObject::CentreLine() {
    if (textKind != TEXT_MESSAGE && textKind != TEXT_RESTORED && textKind != TEXT_CONFIRM)
        return;
    const int32_t count = int32_t(glyphs.size());
    // A line without glyphs has nothing to move, and the reads of its first and last glyph below
    // would be invalid.
    if (lineStartGlyph >= count)
        return;
    // The line from its first glyph is put to start at
    // x + (width - last + first) / 2 - pitch, wherever it stands now: a line
    // continued after "@p" or "@t" is centred again as a whole.
    const int32_t last = glyphs.back()->x;
    const int32_t first = glyphs[size_t(lineStartGlyph)]->x;
    // With x 100, width 360 and pitch 18, glyphs at 100, 118 and 136 shift by 100 + 324 / 2 - 18 -
    // 100 = 144, to start at 244. A second call then gives a shift of 0.
    const int32_t shift = x + (width - last + first) / 2 - pitch - first;
    for (int32_t i = lineStartGlyph; i < count; ++i) {
        GlyphObject* g = glyphs[size_t(i)];
        g->SetPos(g->x + shift, g->y);
    }
    // Text that continues this line must follow the moved glyphs.
    cursorX += shift;
}

void TextObject::MakeImage() {
    // The extent the glyphs need, from the layout's origin: the wrap width
    // and the lines so far (as a text of a positive width always had), and
    // every glyph's cell with room for its box.
    int32_t left = 0, top = 0;
    int32_t right = std::max(width, 0), bottom = cursorY - y + height;
    for (const GlyphObject* g : glyphs) {
        // left and top start at 0 and only go down, so the layout's origin stays inside the image.
        left = std::min(left, g->relX);
        top = std::min(top, g->relY);
        right = std::max(right, g->relX + g->pitch);
        bottom = std::max(bottom, g->relY + g->height);
    }
    right += 16;
    bottom += 16;
    // The image never loses area it already had, since rendered glyphs lie in it. The margin is
    // added before this, so a repeated call with the same glyphs doesn't grow it.
    if (image) {
        left = std::min(left, imageLeft);
        top = std::min(top, imageTop);
        right = std::max(right, imageLeft + image->Width());
        bottom = std::max(bottom, imageTop + image->Height());
    }
    // The limit is measured from left and top, so it is the right and bottom parts that are cut.
    right = std::min(right, left + kImageMax);
    bottom = std::min(bottom, top + kImageMax);
    const bool fits = image && left == imageLeft && top == imageTop &&
                      right - left == image->Width() && bottom - top == image->Height();
    if (!fits) {
        Image* next = new Image(right - left, bottom - top, 0);
        next->ClearMask();
        // How far the old content moves in the new image: if top goes from 0 to -10, everything
        // already drawn lands 10 rows lower.
        const int32_t dx = imageLeft - left, dy = imageTop - top;
        if (image) {
            image->BlitRect(next, dx, dy, {0, 0, image->Width(), image->Height()}, IMG_COPY, 0);
            const uint8_t* from = image->Mask();
            uint8_t* to = next->Mask();
            for (int32_t row = 0; from && to && row < image->Height(); ++row) {
                const int32_t ty = row + dy;
                if (ty < 0 || ty >= next->Height())
                    continue;
                // The mask is copied as raw bytes, one per pixel, so each row must be cut to what
                // the new image can hold.
                const int32_t n = std::min(image->Width(), next->Width() - dx);
                if (n > 0)
                    std::memcpy(to + size_t(ty) * next->Width() + dx,
                                from + size_t(row) * image->Width(), size_t(n));
            }
        }
        // Rendered parts refer to the old image and its coordinates, so they are moved over before
        // it is deleted.
        for (GlyphObject* g : glyphs) {
            if (ImagePart* part = g->part) {
                part->Set(next, part->left + dx, part->top + dy, part->w, part->h, part->originX,
                          part->originY);
            }
        }
        delete image;
        image = next;
        imageLeft = left;
        imageTop = top;
    }
    for (GlyphObject* g : glyphs)
        g->image = image;
}

// ---------------------------------------------------------------------------
// The reveal and the player's requests.

int32_t TextObject::Advance() {
    // One request takes one step: finish the running reveal, or else lay out the next part; 1
    // comes back only when nothing is left. The walk from the back stops at the first shown glyph,
    // which relies on glyphs appearing in order.
    if (!glyphs.empty() && !glyphs.back()->IsShown()) {
        for (auto it = glyphs.rbegin(); it != glyphs.rend() && !(*it)->IsShown(); ++it)
            (*it)->ShowNow();
        return 0;
    }
    if (AtEnd())
        return 1;
    // Set before Layout, whose codes may then set waits of their own.
    Adv_SetWaitState(WAIT_MESSAGE);
    Layout();
    if (centred)
        CentreLine();
    return 0;
}

void TextObject::AppendText(const char* more) {
    if (more)
        text += more;
    // Runs for a null more as well, and goes on from readPos, even past an earlier "@p". A code
    // cut by the old end is read whole now: "@w01" followed by "00" becomes "@w0100".
    Layout();
}

// Shows just what is laid out; unlike Advance it doesn't go on to the text after a stop.
void TextObject::ShowAllNow() {
    for (GlyphObject* g : glyphs)
        g->ShowNow();
}

void TextObject::Rerender() {
    for (GlyphObject* g : glyphs) {
        // Noted before Release so that only glyphs that had been rendered are rendered again, and
        // waiting ones keep waiting.
        const bool rendered = g->part != nullptr;
        g->Release();
        if (rendered)
            g->Render();
    }
}

int32_t TextObject::PlayVoice() {
    // The name is that of the last "@v" laid out. Neither the speaker switches nor SkipFlag are
    // asked here, as they are when Layout meets the code.
    if (!voiceName[0])
        return 0;
    return Adv_StartVoice(voiceName, voiceVolume) ? 1 : 0;
}

bool TextObject::IsLastGlyphStarted() const {
    return !glyphs.empty() && glyphs.back()->state != 0;
}

int32_t TextObject::GetRevealLine() const {
    // Gives the line of the first glyph still in state 0, or the last glyph's line once all have
    // left that state.
    if (glyphs.empty())
        return 0;
    for (const GlyphObject* g : glyphs) {
        if (g->state == 0)
            return g->lineNo;
    }
    return glyphs.back()->lineNo;
}

int32_t TextObject::GetLineY(int32_t line) const {
    // This is the bottom edge of the line's first glyph, not its top; a line number without glyphs
    // gives 0.
    for (const GlyphObject* g : glyphs) {
        if (g->lineNo == line)
            return g->y + g->height;
    }
    return 0;
}

int32_t TextObject::GetTextHeight() const {
    // At height 24 and gap 8, an open second line gives 32 + 24 = 56. A text that has just broken
    // after its first line gives 32 - 8 = 24, without the gap below it.
    return newlinePending ? totalHeight - lineGap : totalHeight + height;
}

// ---------------------------------------------------------------------------
// The object's life.

void TextObject::Update() {
    // Close only starts the closing. Glyphs that have reached state 7 are removed here, and the
    // text ends itself when the last is gone, or at once if it had none.
    if (state == 1) {
        for (auto it = glyphs.begin(); it != glyphs.end();) {
            if ((*it)->state == 7) {
                (*it)->Release();
                delete *it;
                it = glyphs.erase(it);
            } else {
                ++it;
            }
        }
        if (glyphs.empty()) {
            Kill();
            return;
        }
    }
    if (textKind == TEXT_BACKLOG) {
        // Tests the bottom of the last line laid out against the top of the screen, and the text's
        // top against its 480 rows.
        const bool onScreen = cursorY + height > 0 && y < 480;
        if (onScreen && !image) {
            MakeImage();
            for (GlyphObject* g : glyphs)
                g->Render();
        } else if (!onScreen && image) {
            // Glyphs let go of their parts before the image under them is deleted. The offsets go
            // back to 0 so that the next MakeImage measures afresh.
            for (GlyphObject* g : glyphs) {
                g->Release();
                g->image = nullptr;
            }
            delete image;
            image = nullptr;
            imageLeft = imageTop = 0;
        }
    }
    for (GlyphObject* g : glyphs)
        g->Update();
}

void TextObject::Draw() {
    if (!image)
        return;
    // UiShake is shared by other drawing, so the old value is put back at the end; only message,
    // restored and name texts are drawn with it.
    const ShakeOffset saved = UiShake;
    if (!(textKind & (TEXT_MESSAGE | TEXT_RESTORED | TEXT_NAME)))
        UiShake = {0, 0};
    if (ScreenImage)
        ScreenImage->Lock();
    image->Lock();
    for (GlyphObject* g : glyphs)
        g->Draw();
    image->Unlock();
    if (ScreenImage)
        ScreenImage->Unlock();
    UiShake = saved;
}

void TextObject::RenderTo(Image* dst) {
    if (!dst)
        return;
    const ShakeOffset saved = UiShake;
    UiShake = {0, 0};
    // A backlog text that is off screen has no image yet.
    if (!image)
        MakeImage();
    dst->Lock();
    image->Lock();
    for (GlyphObject* g : glyphs)
        g->RenderTo(dst);
    image->Unlock();
    dst->Unlock();
    UiShake = saved;
}

void TextObject::Close() {
    for (GlyphObject* g : glyphs)
        g->Close();
    state = 1;
}

void TextObject::Show() {
    for (GlyphObject* g : glyphs)
        g->Show();
}

void TextObject::Hide() {
    for (auto it = glyphs.rbegin(); it != glyphs.rend() && !(*it)->IsShown(); ++it)
        (*it)->Render();
    for (GlyphObject* g : glyphs)
        g->Hide();
    // Hiding one of these kinds also stops the voice; the other kinds leave it playing.
    if (textKind & (TEXT_MESSAGE | TEXT_RESTORED | TEXT_BACKLOG))
        Adv_StopVoice();
}

void TextObject::Kill() {
    for (GlyphObject* g : glyphs) {
        g->Release();
        delete g;
    }
    // Emptied so that a later Release doesn't delete the glyphs a second time; the text and image
    // are left for Release.
    glyphs.clear();
    ScreenObject::Kill();
}

// Frees the glyphs before the image their parts refer to. Everything is left empty or null, so the
// destructor can call it again after an earlier Release.
void TextObject::Release() {
    for (GlyphObject* g : glyphs) {
        g->Release();
        delete g;
    }
    glyphs.clear();
    text.clear();
    text.shrink_to_fit();
    excerpt.clear();
    excerpt.shrink_to_fit();
    delete image;
    image = nullptr;
}

void TextObject::SetPos(int32_t nx, int32_t ny) {
    // The offsets are taken before x and y change. The layout cursor moves by the same amount, so
    // text laid out later joins on at the new place.
    const int32_t dx = nx - x, dy = ny - y;
    for (GlyphObject* g : glyphs)
        g->SetPos(g->x + dx, g->y + dy);
    cursorX += dx;
    cursorY += dy;
    x = nx;
    y = ny;
    RedrawFlags |= 0x1;
}
