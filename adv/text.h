// Texts of the adventure screen: TextObject lays out one Shift-JIS text with
// its inline markup into one GlyphObject per character, breaks lines by the
// Japanese line-start and line-end rules, reveals the glyphs one by one,
// pauses the script at marked points, starts the line's voice and composes
// its glyphs into one image of its own.
//
// Markup: "@" and a lower-case letter, some with fixed-width decimal
// arguments:
//   @a  (kind 1) the message ends by itself (ScriptWaitState 0x10)
//   @c  lines centred from here on
//   @e  (kind 1) the script goes on when the reveal reaches the end (0x400000)
//   @fdd (kind 1) glyph fade-in time, dd hundredths of a second
//   @gX the next character X is an icon character
//   @hNNNNNN (kind 1, a face icon shown) change of expression
//   @k  (kind 1) the script goes on at once (ScriptWaitState 2)
//   @mdd (kind 1) reveal speed dd (0 slowest, 32 at once)
//   @n  line break
//   @oddd voice volume ddd percent
//   @p  (kind 1) the layout stops; the player continues it (ScriptWaitState 8)
//   @sddDD pitch dd and height DD (dd 0: size preset DD, 1 to 6)
//   @tdddd (kind 1) the layout stops; goes on when the voice passes dddd
//   @vNAME the voice NAME ([0-9a-z], at most 31 bytes)
//   @wdddd (kind 1) wait dddd hundredths of a second
// Letters b, d, i, j, l, q, r, u take two bytes and do nothing; a byte after
// "@" outside a to w skips both.
//
// Voices start through Adv_StartVoice (adv/sound.h); "@h" goes to
// Adv_ChangeExpression and message glyphs wait on Adv_IsStandPictureBusy
// (adv/message.h).
//
// The text is outside input. The layout never reads past its terminating
// zero: a markup code or a lead byte cut by it ends the text, and an argument
// byte that is not a digit skips the code with its length. "@v" names are cut
// at 31 bytes; "@s00DD" with DD outside 1 to 6 is ignored; speeds are kept
// within 0 to 32; a fade length below 1 counts as 1. With a width of 0 or
// less, or an "@s" that lifts the cursor above y, the text's image is sized
// from the glyphs laid out; every glyph write is clipped to the image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "adv/screenobject.h"

class GlyphObject;

// Text kinds (a bit set: 0x1, 0x2, 0x4 and 0x8 select behaviour).
enum TextKind : uint32_t {
    TEXT_MESSAGE = 1,    // a new message line from the script
    TEXT_RESTORED = 2,   // a message restored after loading a save
    TEXT_NAME = 4,       // names
    TEXT_BACKLOG = 8,    // backlog entries
    TEXT_SMALL = 16,     // hint balloon, notice line, music title, slot captions
    TEXT_SLOT = 32,      // captions of the save slot buttons
    TEXT_CAPTION = 64,   // small captions with a gap
    TEXT_KEY = 128,      // key names of the key configuration
    TEXT_CONFIRM = 256,  // the text of the confirm box
};

// ObjectParams words of a text: 2 x, 3 y (top left of the first line), 8
// colour (a 16-bit pixel value), 9 kind, 10 wrap width (0 or less: none),
// 11 speaker, 23 the text.
class TextObject : public ScreenObject {
public:
    TextObject() = default;
    ~TextObject() override;

    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override;
    void Show() override;
    void Hide() override;
    void Kill() override;
    void SetPos(int32_t nx, int32_t ny) override;

    // The player's request to go on: 1 when the whole text is shown and
    // nothing follows, else 0 (showing what is not shown yet, or laying out
    // the part after an "@p" / "@t").
    int32_t Advance();
    // Appends more text and lays it out from where the layout stands.
    void AppendText(const char* more);
    // Every glyph, rendered if needed, copied with its mask into dst at its
    // screen position.
    void RenderTo(Image* dst);
    void ShowAllNow();
    void Rerender();
    // Starts the voice of the last "@v" code (1), or nothing (0).
    int32_t PlayVoice();
    bool IsLastGlyphStarted() const;
    int32_t GetRevealLine() const;
    int32_t GetLineY(int32_t line) const;
    int32_t GetTextHeight() const;
    // 1 for a character that may not start a line, 2 for one that may not
    // end one, 0 for any other, -1 for null.
    static int32_t IsKinsoku(const char* character);

    const std::vector<GlyphObject*>& Glyphs() const { return glyphs; }
    const char* Excerpt() const { return excerpt.c_str(); }
    const char* VoiceName() const { return voiceName; }
    // The whole text at end: nothing is left to lay out.
    bool AtEnd() const;

    int32_t excerptLength = 0;
    std::vector<GlyphObject*> glyphs;  // owned, in reading order
    std::string text;                  // with its markup
    std::string excerpt;
    char voiceName[32] = {};
    uint32_t colour = 0;
    int32_t readPos = 0;
    int32_t pitch = 0, height = 0;
    int32_t totalHeight = 0;
    int32_t spacing = 0;
    int32_t lineGap = 0;
    int32_t lineNo = 0;
    int32_t lineStartGlyph = 0;
    int32_t width = 0;
    int32_t cursorX = 0, cursorY = 0;
    uint32_t textKind = 0;
    int32_t newlinePending = 0;
    int32_t speed = 0, fadeFrames = 0;
    int32_t voiceVolume = 100;
    int32_t centred = 0;
    int32_t speaker = 0;
    int32_t voiceWaitTime = 0;
    int32_t excerptCapacity = 44;
    int32_t voiceStarted = 0;
    int32_t fixedSpeed = 0;
    // Where the image's top left lies from (x, y) as the glyphs were laid
    // out (0 or less: an "@s" may lift glyphs above y). A glyph is written at
    // its relX, relY less these.
    int32_t imageLeft = 0, imageTop = 0;

protected:
    void Layout();
    void PutChar(const char* character, bool icon);
    void NewLine();
    void CentreLine();
    // A new image when the glyphs laid out do not fit the one there is (the
    // old pixels and mask kept where they were); every glyph points at it.
    void MakeImage();
    // The byte at i, 0 at and past the end.
    uint8_t At(int32_t i) const;
    // The bytes of the character at i: 1, 2, or 0 for a lead byte cut by the
    // end.
    int32_t CharLength(int32_t i) const;
    // IsKinsoku of the two bytes at i (0 past the end).
    int32_t KinsokuAt(int32_t i) const;
    // At i stands a markup code or a character that the end of the text
    // cuts: the layout stops before it until more text is appended.
    bool CutAt(int32_t i) const;
};

// One character of a text, owned by its TextObject (never in the manager's
// layers). States: 0 waiting, 1 fading in, 2 shown, 3 closing, 4 hiding,
// 5 hidden, 6 showing again, 7 gone.
//
// ObjectParams words: 2 x, 3 y, 4 pitch, 5 height, 6 fade frames, 8 text
// kind, 10 start delay (eighths of a frame), 11 colour, 12 line number,
// 13 icon flag, 23 the character, 27 the parent text.
class GlyphObject : public ScreenObject {
public:
    GlyphObject() = default;
    ~GlyphObject() override;

    void Init(const ObjectParams* params) override;
    void Release() override;
    void Update() override;
    void Draw() override;
    void Close() override;
    void Show() override;
    void Hide() override;
    void SetPos(int32_t nx, int32_t ny) override;

    void Render();
    void RenderTo(Image* dst);
    bool IsShown() const { return state == 2; }
    void ShowNow();

    int32_t fadeFrames = 0;
    char ch[3] = {};
    uint16_t colour = 0;
    int32_t pitch = 0, height = 0;
    int32_t textKind = 0;
    int32_t originX = 0, originY = 0;
    int32_t lineNo = 0;
    int32_t fadeLength = 0;
    int32_t drawX = 0, drawY = 0;
    int32_t relX = 0, relY = 0;
    int32_t icon = 0;

protected:
    // Writes a black box of coverage rows (0 to 64, stride bytes apart) into
    // the parent's image at the glyph's cell, cut to the image, with the
    // colour, gradient and bold rules, and makes the part over it.
    void WriteBox(const uint8_t* coverage, int32_t stride, int32_t w, int32_t h);
};

// The icon characters ("愛" "焦" "汗" "怒" "喜" "驚" "呆" "沸") rendered
// into coverage cells (0 to 64) at start-up: entries 0 to 7 of 18 x 24, 8 to
// 15 of 14 x 20. Freed at the adventure's release.
inline constexpr int32_t ICON_COUNT = 8;
int Adv_LoadIconTable();
void Adv_FreeIconTable();
// The coverage cell of an icon at a pitch (18 or 14), or null.
const uint8_t* Adv_IconCell(int32_t index, int32_t pitch);
// The index of an icon character, or -1.
int32_t Adv_IconIndex(const char* character);
