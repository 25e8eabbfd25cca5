// Stand-in of the text objects until the text layout is built: a text keeps
// its words and its text, lays out nothing (no glyphs, no image) and counts
// as one line shown at once.
#include "adv/screenclasses.h"
#include "adv/text.h"

TextObject::~TextObject() = default;

void TextObject::Init(const ObjectParams* params) {
    Adv_NotBuiltOnce("TextObject");
    const ObjectParams none;
    const ObjectParams& p = params ? *params : none;
    x = cursorX = p.Word(2);
    y = cursorY = p.Word(3);
    colour = static_cast<uint32_t>(p.Word(8));
    textKind = static_cast<uint32_t>(p.Word(9));
    width = p.Word(10);
    speaker = p.Word(11);
    text = p.Name() ? p.Name() : "";
    layer = textKind == TEXT_CONFIRM ? LAYER_TOP
            : textKind >= TEXT_SMALL ? LAYER_DEFAULT
                                     : LAYER_TEXT;
    height = 24;
}
void TextObject::Release() {}
void TextObject::Update() {
    if (state == 1)
        Kill();
}
void TextObject::Draw() {}
void TextObject::Close() {
    state = 1;
}
void TextObject::Show() {}
void TextObject::Hide() {}
void TextObject::Kill() {
    dead = 1;
}
void TextObject::SetPos(int32_t nx, int32_t ny) {
    x = nx;
    y = ny;
}
int32_t TextObject::Advance() {
    return 1;
}
void TextObject::AppendText(const char* more) {
    text += more ? more : "";
}
void TextObject::RenderTo(Image*) {}
void TextObject::ShowAllNow() {}
void TextObject::Rerender() {}
int32_t TextObject::PlayVoice() {
    return 0;
}
bool TextObject::IsLastGlyphStarted() const {
    return true;
}
int32_t TextObject::GetRevealLine() const {
    return 0;
}
int32_t TextObject::GetLineY(int32_t line) const {
    return line == 0 ? y + height : 0;
}
int32_t TextObject::GetTextHeight() const {
    return height;
}
int32_t TextObject::IsKinsoku(const char* character) {
    return character ? 0 : -1;
}
bool TextObject::AtEnd() const {
    return true;
}
