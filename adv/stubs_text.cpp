// A stand-in of the text object until the text layout is built: it keeps
// its words and its text, counts its lines ("@n") as 24-pixel lines and
// remembers the voice of its last "@v" code; it lays out and draws nothing.
#include <cstring>

#include "adv/screenclasses.h"
#include "adv/sound.h"
#include "adv/text.h"

// Init copies position, kind and text from its parameters, then scans the markup once for the line
// count and voice name that the size query and PlayVoice use later. Nothing is revealed over time,
// so Advance, AtEnd and IsLastGlyphStarted report a finished text at once. The class members here
// are also defined in adv/text.cpp, so a program can link only one of the two.
TextObject::~TextObject() = default;

void TextObject::Init(const ObjectParams* params) {
    Adv_NotBuiltOnce("TextObject");
    layer = LAYER_TEXT;
    if (!params)
        return;
    x = params->Word(2);
    y = params->Word(3);
    colour = static_cast<uint32_t>(params->Word(8));
    textKind = static_cast<uint32_t>(params->Word(9));
    width = params->Word(10);
    speaker = params->Word(11);
    text = params->Name() ? params->Name() : "";
    height = textKind == TEXT_SMALL ? 18 : 24;
    int32_t lines = 1;
    // Stops one byte early because a code needs a letter after its '@'; a lone '@' at the end is
    // ignored.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '@')
            continue;
        if (text[i + 1] == 'n') {
            ++lines;
        } else if (text[i + 1] == 'v') {
            size_t n = 0;
            // Keeps one byte of voiceName for the terminator; a longer name is cut.
            while (n < sizeof voiceName - 1 && i + 2 + n < text.size() &&
                   ((text[i + 2 + n] >= '0' && text[i + 2 + n] <= '9') ||
                    (text[i + 2 + n] >= 'a' && text[i + 2 + n] <= 'z')))
                ++n;
            std::memcpy(voiceName, text.data() + i + 2, n);
            voiceName[n] = '\0';
        }
        // Steps over the letter as well, so "@@n" is one unknown code and not a line break.
        ++i;
    }
    // "a@nb" in a kind other than TEXT_SMALL gives 2 * 24 = 48.
    totalHeight = lines * height;
    excerpt = text;
}

void TextObject::Release() {}
void TextObject::Update() {}
void TextObject::Draw() {}
void TextObject::Close() {
    Kill();
}
void TextObject::Show() {}
void TextObject::Hide() {}
void TextObject::Kill() {
    ScreenObject::Kill();
}
void TextObject::SetPos(int32_t nx, int32_t ny) {
    x = nx;
    y = ny;
}
int32_t TextObject::Advance() {
    return 1;
}
void TextObject::AppendText(const char* more) {
    if (more)
        text += more;
}
void TextObject::RenderTo(Image*) {}
void TextObject::ShowAllNow() {}
void TextObject::Rerender() {}
int32_t TextObject::PlayVoice() {
    return voiceName[0] != '\0' && Adv_StartVoice(voiceName, voiceVolume) ? 1 : 0;
}
bool TextObject::IsLastGlyphStarted() const {
    return true;
}
int32_t TextObject::GetRevealLine() const {
    return 0;
}
int32_t TextObject::GetLineY(int32_t line) const {
    return y + line * height;
}
int32_t TextObject::GetTextHeight() const {
    return totalHeight;
}
int32_t TextObject::IsKinsoku(const char* character) {
    return character ? 0 : -1;
}
bool TextObject::AtEnd() const {
    return true;
}
