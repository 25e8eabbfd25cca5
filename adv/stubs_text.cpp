// Stand-in of the text object until the text layout is built: it keeps its
// position and text kind and shows nothing. (Delete this file when the text
// layout comes.)
#include "adv/screenclasses.h"
#include "adv/text.h"

TextObject::~TextObject() = default;

void TextObject::Init(const ObjectParams* params) {
    layer = LAYER_TEXT;
    if (params) {
        x = params->Word(2);
        y = params->Word(3);
        textKind = static_cast<uint32_t>(params->Word(9));
        if (params->Name())
            text = params->Name();
    }
    Adv_NotBuiltOnce("TextObject");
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
