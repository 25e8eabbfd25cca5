// The text object: line breaking (the line and place of every glyph), the
// markup that outside data can get wrong, the reveal timing and the excerpt,
// the pause and its continuation, the text's image and its height helpers.
#include "adv/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "adv/advgame.h"
#include "adv/config.h"
#include "adv/savestate.h"
#include "battle/frames.h"
#include "tests/support/headless_display.h"

namespace {

// Repeats the whole string, so for a two-byte character n counts characters, not bytes. With n of
// 0 or less the result is empty.
std::string Rep(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// The characters of the glyphs, one after the other (Shift-JIS).
std::string GlyphText(const TextObject& t) {
    std::string out;
    for (const GlyphObject* g : t.Glyphs())
        out += g->ch;
    return out;
}

// A fixture with the display up (for the texts' images), the default
// settings, no message window and the script running.
class TextFixture : public ::testing::Test {
protected:
    // The settings, the save data and the wait state are globals that outlive a test, so each one
    // is set again here. Without that, a test that changes textSpeed would alter the layouts of
    // the next.
    void SetUp() override {
        ASSERT_EQ(display_.Open(false), 1);
        Cfg_SetDefaults(&Config);
        std::memset(&Save, 0, sizeof Save);
        SkipFlag = 0;
        MessageWindowObj = FaceIconObj = nullptr;
        ScriptWaitState = WAIT_STOPPED;
    }
    void TearDown() override {
        // The texts are destroyed while the display is still open. Left to the fixture's
        // destructor they would go only after Close.
        texts_.clear();
        // A test may have pointed this at an object on its own stack, which is gone by now.
        MessageWindowObj = nullptr;
        display_.Close();
    }

    // A text laid out by Init from its parameters, kept until the end.
    TextObject* Make(const std::string& sjis, uint32_t kind, int32_t width = 0, int32_t x = 0,
                     int32_t y = 0) {
        // SetName is given a bare pointer, so the string has its own heap object and keeps its
        // address when the vector grows. A short string held directly in the vector could move and
        // leave the pointer dangling.
        sources_.push_back(std::make_unique<std::string>(sjis));
        auto t = std::make_unique<TextObject>();
        t->ResetBase();
        ObjectParams p;
        // Init takes its arguments from numbered slots: 2 and 3 hold the position, 9 the kind and
        // 10 the width.
        p.w[2] = x;
        p.w[3] = y;
        p.w[8] = 0xFFFF;
        p.w[9] = intptr_t(kind);
        p.w[10] = width;
        p.SetName(sources_.back()->c_str());
        t->Init(&p);
        // The fixture owns the text. The returned pointer stays valid when more texts are made,
        // because growing the vector moves only the unique_ptrs, so a test can hold several texts
        // at once.
        texts_.push_back(std::move(t));
        return texts_.back().get();
    }

    HeadlessDisplay display_;
    std::vector<std::unique_ptr<std::string>> sources_;
    // Declared after sources_ and therefore destroyed before it, so no text outlives the string it
    // was made from.
    std::vector<std::unique_ptr<TextObject>> texts_;
};

// ---------------------------------------------------------------------------
// Line breaking.

// count glyphs on a line from x, step apart, at y.
struct GlyphRun {
    // The k-th glyph of a run is expected at x + k * step. A line needs a second run when the
    // pitch or the height changes within it, as after "@s". For a run of one glyph the step has no
    // effect and is given as 0.
    int32_t line, x, y, count, step;
};
struct BreakCase {
    const char* name;
    std::string text;
    uint32_t kind;
    // Width 0 turns wrapping off; only "@n" then starts a new line.
    int32_t width;
    bool window;  // a message window exists
    std::vector<GlyphRun> runs;
};

class LineBreaking : public TextFixture {};

// The expected breaks fit one rule: an ordinary character stays on the line only while two full
// cells from the cursor end before the width. At pitch 18 and width 550 the 29th starts at 504 and
// 504 + 36 = 540 fits, while the 30th would start at 522 and 558 does not. At pitch 30 and width
// 300 the ninth starts at 240, and 240 + 60 only equals the width, so eight fit.
TEST_F(LineBreaking, EveryGlyphOnItsLineAndPlace) {
    // Centred lines are measured with one cell more than they have glyphs: three of pitch 18 in
    // 550 start at (550 - 4 * 18) / 2 = 239. After "@s3040" a glyph is 40 high instead of 24, so
    // on the same baseline it starts at 24 - 40 = -16. The next line then comes 40 + 8 = 48 below
    // that, at 32.
    const BreakCase cases[] = {
        // With width 550 and pitch 18 a line holds 29 characters; the 30th
        // cell takes only a mark that may not start a line ...
        {"closing mark in the 30th cell",
         Rep("あ", 29) + "。い",
         TEXT_NAME,
         550,
         false,
         {{0, 0, 0, 30, 18}, {1, 0, 32, 1, 0}}},
        // ... or a character after one that may not end a line.
        {"character after an opening mark in the 30th cell",
         Rep("あ", 28) + "「いう",
         TEXT_NAME,
         550,
         false,
         {{0, 0, 0, 30, 18}, {1, 0, 32, 1, 0}}},
        {"ordinary character goes to the next line",
         Rep("あ", 30),
         TEXT_NAME,
         550,
         false,
         {{0, 0, 0, 29, 18}, {1, 0, 32, 1, 0}}},
        {"an ordinary character with two closing marks goes down with them",
         Rep("あ", 28) + "い」。",
         TEXT_NAME,
         550,
         false,
         {{0, 0, 0, 28, 18}, {1, 0, 32, 3, 18}}},
        {"two closing marks after the 29th character take it down",
         Rep("あ", 29) + "」。い",
         TEXT_NAME,
         550,
         false,
         {{0, 0, 0, 28, 18}, {1, 0, 32, 4, 18}}},
        {"an opening mark in the 29th cell before two closing marks ends the line",
         Rep("あ", 28) + "「い」。",
         TEXT_NAME,
         550,
         false,
         {{0, 0, 0, 29, 18}, {1, 0, 32, 3, 18}}},
        {"a run of opening marks fills the 30th cell",
         Rep("あ", 27) + "「「「い",
         TEXT_NAME,
         550,
         false,
         {{0, 0, 0, 30, 18}, {1, 0, 32, 1, 0}}},
        // Half-width characters advance half the pitch; the look-ahead still
        // counts in full cells.
        {"half width", Rep("a", 60), TEXT_NAME, 550, false, {{0, 0, 0, 58, 9}, {1, 0, 32, 2, 9}}},
        {"no wrapping without a width", Rep("あ", 40), TEXT_NAME, 0, false, {{0, 0, 0, 40, 18}}},
        {"@n breaks a line", "あ@nい", TEXT_NAME, 0, false, {{0, 0, 0, 1, 0}, {1, 0, 32, 1, 0}}},
        {"@n@n leaves an empty line without a number",
         "あ@n@nい",
         TEXT_NAME,
         0,
         false,
         {{0, 0, 0, 1, 0}, {1, 0, 64, 1, 0}}},
        {"a message without a window is centred",
         "あいう",
         TEXT_MESSAGE,
         550,
         false,
         {{0, 239, 0, 3, 18}}},
        {"each line centred by itself",
         "あい@nう",
         TEXT_MESSAGE,
         550,
         false,
         {{0, 248, 0, 2, 18}, {1, 257, 32, 1, 0}}},
        {"a full line centred",
         Rep("あ", 30),
         TEXT_MESSAGE,
         550,
         false,
         {{0, 5, 0, 29, 18}, {1, 257, 32, 1, 0}}},
        {"a message in its window is not centred",
         "あいう",
         TEXT_MESSAGE,
         550,
         true,
         {{0, 0, 0, 3, 18}}},
        {"the confirm box is always centred",
         "はい@nいいえ",
         TEXT_CONFIRM,
         300,
         true,
         {{0, 129, 0, 2, 14}, {1, 122, 28, 3, 14}}},
        {"@c centres a message in its window",
         "@cあいう",
         TEXT_MESSAGE,
         550,
         true,
         {{0, 239, 0, 3, 18}}},
        {"@c from the second line on",
         "あ@n@cいう",
         TEXT_MESSAGE,
         550,
         true,
         {{0, 0, 0, 1, 0}, {1, 248, 32, 2, 18}}},
        {"@c centres no name", "@cあいう", TEXT_NAME, 550, false, {{0, 0, 0, 3, 18}}},
        // "@s" inside a line keeps the baseline: a taller font starts higher.
        {"@s inside a line keeps the baseline",
         "あ@s3040いう",
         TEXT_BACKLOG,
         0,
         false,
         {{0, 0, 0, 1, 0}, {0, 18, -16, 2, 30}}},
        {"@s smaller inside a line starts lower",
         "あ@s0001いう",
         TEXT_BACKLOG,
         0,
         false,
         {{0, 0, 0, 1, 0}, {0, 18, 8, 2, 12}}},
        {"@s at a line's start changes no place",
         "@s0005あい",
         TEXT_BACKLOG,
         0,
         false,
         {{0, 0, 0, 2, 26}}},
        {"a line after @s advances by the new height",
         "あ@s3040い@nう",
         TEXT_BACKLOG,
         0,
         false,
         {{0, 0, 0, 1, 0}, {0, 18, -16, 1, 0}, {1, 0, 32, 1, 0}}},
        {"@s breaks lines with its pitch",
         "@s3040" + Rep("あ", 20),
         TEXT_BACKLOG,
         300,
         false,
         {{0, 0, 0, 8, 30}, {1, 0, 48, 8, 30}, {2, 0, 96, 4, 30}}},
        {"@s does nothing for names", "あ@s3040い", TEXT_NAME, 0, false, {{0, 0, 0, 2, 18}}},
        {"small labels", "ab@nc", TEXT_SMALL, 0, false, {{0, 0, 0, 2, 6}, {1, 0, 18, 1, 0}}},
    };
    ScreenObject window;
    for (const BreakCase& c : cases) {
        // Set before Make, because Init does the layout and whether a message is centred depends
        // on the window being there.
        MessageWindowObj = c.window ? &window : nullptr;
        const TextObject* t = Make(c.text, c.kind, c.width);
        // The index runs on through all runs of a case, so the runs must list the glyphs in layout
        // order and leave none out.
        size_t i = 0;
        for (const GlyphRun& run : c.runs) {
            for (int32_t k = 0; k < run.count; ++k, ++i) {
                // Stops before an index past the end. Being an ASSERT it ends the whole test, so
                // the cases after a failing one are not run.
                ASSERT_LT(i, t->Glyphs().size()) << c.name;
                const GlyphObject* g = t->Glyphs()[i];
                EXPECT_EQ(g->lineNo, run.line) << c.name << ": glyph " << i;
                // In the half-width case, for example, the last glyph of the first line has k = 57
                // and must stand at 0 + 57 * 9 = 513.
                EXPECT_EQ(g->x, run.x + k * run.step) << c.name << ": glyph " << i;
                EXPECT_EQ(g->y, run.y) << c.name << ": glyph " << i;
            }
        }
        // The loops above notice missing glyphs only; this one catches glyphs laid out beyond the
        // last run.
        EXPECT_EQ(t->Glyphs().size(), i) << c.name;
    }
}

TEST_F(LineBreaking, PlacesFollowThePositionAndSetPos) {
    TextObject* t = Make("あい@nう", TEXT_NAME, 0, 100, 50);
    ASSERT_EQ(t->Glyphs().size(), 3u);
    EXPECT_EQ(t->Glyphs()[1]->x, 118);
    EXPECT_EQ(t->Glyphs()[1]->y, 50);
    EXPECT_EQ(t->Glyphs()[2]->y, 82);
    // Cleared so that the bit checked below can only have been set by SetPos.
    RedrawFlags = 0;
    t->SetPos(90, 60);
    EXPECT_EQ(t->Glyphs()[1]->x, 108);
    EXPECT_EQ(t->Glyphs()[2]->y, 92);
    // The cursor stands behind the one glyph of the second line, 90 + 18. It has to move with the
    // text, or text appended later would start at the old place.
    EXPECT_EQ(t->cursorX, 108);
    EXPECT_EQ(RedrawFlags & 1u, 1u);
    // The glyphs keep their place in the text's image.
    EXPECT_EQ(t->Glyphs()[1]->relX, 18);
    EXPECT_EQ(t->Glyphs()[2]->relY, 32);
}

// A result of 1 means the character may not start a line, 2 that it may not end one, 0 that it is
// ordinary, and -1 that there was no string. The check needs no display, so this test uses no
// fixture.
TEST(Kinsoku, Sets) {
    EXPECT_EQ(TextObject::IsKinsoku(nullptr), -1);
    for (const char* c : {"…",  "・", "：", "；", "！", "？", "゛", "゜", "‐",  "’",  "”",  "）",
                          "〕", "］", "｝", "〉", "》", "」", "』", "】", "、", "。", "，", "．"})
        EXPECT_EQ(TextObject::IsKinsoku(c), 1) << c;
    for (const char* c : {"‘", "“", "（", "〔", "［", "｛", "〈", "《", "「", "『", "【"})
        EXPECT_EQ(TextObject::IsKinsoku(c), 2) << c;
    // The long vowel mark and the one-byte "." and ")" count as ordinary characters. So do an
    // empty string and a lone lead byte, even though 0x81 is the first byte of many of the marks
    // above.
    for (const char* c : {"あ", "ー", "a", ".", ")", "", "\x81"})
        EXPECT_EQ(TextObject::IsKinsoku(c), 0) << c;
}

// ---------------------------------------------------------------------------
// Markup from outside data.

struct MarkupCase {
    const char* name;
    std::string text;
    uint32_t kind;
    std::string glyphs;  // the characters laid out
    // The pitch shows whether an "@s" took effect: 18 is the unchanged size, 30 that of preset 6.
    int32_t lastPitch;   // of the last glyph; 0: not checked
    uint32_t wait;       // ScriptWaitState after Init (it starts stopped, 1)
    bool atEnd;          // nothing is left to lay out
};

class Markup : public TextFixture {};

// A damaged code must neither stop the layout of what follows nor read beyond the end of the text.
// Each case checks the glyphs that come out, the wait state left for the script and whether the
// text was used up.
TEST_F(Markup, CutUnknownOverlongAndNotDigits) {
    // The texts are Shift-JIS, where "あ" is the bytes 82 A0. An "@" before it swallows the 82, and
    // the A0 is laid out as a one-byte glyph. In "@vAbあ" the capital A ends the voice name at
    // once, so "Ab" becomes text.
    const MarkupCase cases[] = {
        {"empty", "", TEXT_MESSAGE, "", 0, 1, true},
        {"@ as the last byte", "あ@", TEXT_MESSAGE, "あ", 18, 1, true},
        {"a lead byte as the last byte", "あ\x82", TEXT_MESSAGE, "あ", 18, 1, true},
        {"letters outside a to w skip two bytes", "@zあ@Aい@@う@1え", TEXT_MESSAGE, "あいうえ", 18,
         1, true},
        {"@ before a lead byte skips the lead byte", "@あい", TEXT_MESSAGE, "\xA0い", 18, 1, true},
        {"letters that do nothing", "@b@d@i@j@l@q@r@uあ", TEXT_MESSAGE, "あ", 18, 1, true},
        {"@m cut", "あ@m1", TEXT_MESSAGE, "あ", 18, 1, true},
        {"@o cut", "あ@o12", TEXT_MESSAGE, "あ", 18, 1, true},
        {"@s cut", "あ@s001", TEXT_BACKLOG, "あ", 18, 1, true},
        {"@t cut", "あ@t123", TEXT_MESSAGE, "あ", 18, 1, true},
        {"@f cut", "あ@f", TEXT_MESSAGE, "あ", 18, 1, true},
        {"@g cut", "あ@g", TEXT_MESSAGE, "あ", 18, 1, true},
        {"@g with a cut lead byte", "あ@g\x88", TEXT_MESSAGE, "あ", 18, 1, true},
        {"@h cut", "あ@h12345", TEXT_MESSAGE, "あ", 18, 1, true},
        {"@m with a letter skips four bytes", "@m1xあ", TEXT_MESSAGE, "あ", 18, 1, true},
        {"@w with a dot skips six bytes", "@w12.4あ", TEXT_MESSAGE, "あ", 18, 1, true},
        {"@s with a letter changes no size", "@s18a3あ", TEXT_BACKLOG, "あ", 18, 1, true},
        {"@s00DD beyond the presets is ignored", "@s0007あ", TEXT_BACKLOG, "あ", 18, 1, true},
        {"@s0000 is ignored", "@s0000あ", TEXT_BACKLOG, "あ", 18, 1, true},
        {"@s0006 is the largest preset", "@s0006あ", TEXT_BACKLOG, "あ", 30, 1, true},
        {"@h without a face icon changes nothing", "@h123456あ", TEXT_MESSAGE, "あ", 18, 1, true},
        {"@v name ends at a byte outside 0-9 a-z", "@vAbあ", TEXT_NAME, "Abあ", 18, 1, true},
        {"@a ends the message by itself", "あ@a", TEXT_MESSAGE, "あ", 18, 0x10, true},
        {"@a acts for messages only", "あ@a", TEXT_NAME, "あ", 18, 1, true},
        {"@e goes on when shown", "@eあ", TEXT_MESSAGE, "あ", 18, 0x400000, true},
        {"@k lets the script go on", "@kあ", TEXT_MESSAGE, "あ", 18, 2, true},
        {"@p stops the layout", "あ@pい", TEXT_MESSAGE, "あ", 18, 8, false},
        {"@p as the last code", "あ@p", TEXT_MESSAGE, "あ", 18, 8, true},
        {"@p is skipped for names", "あ@pい", TEXT_NAME, "あい", 18, 1, true},
        {"@t without a voice waits for the player", "あ@t0100い", TEXT_MESSAGE, "あ", 18, 8, false},
        {"@g of a one-byte character", "@gaあ", TEXT_MESSAGE, "aあ", 18, 1, true},
    };
    for (const MarkupCase& c : cases) {
        // Codes such as "@a", "@k" and "@p" change this global during Init, so it is put back
        // before every case.
        ScriptWaitState = WAIT_STOPPED;
        const TextObject* t = Make(c.text, c.kind, 550);
        EXPECT_EQ(GlyphText(*t), c.glyphs) << c.name;
        // The empty case has no last glyph, and back() on an empty vector is undefined.
        if (c.lastPitch && !t->Glyphs().empty()) {
            EXPECT_EQ(t->Glyphs().back()->pitch, c.lastPitch) << c.name;
        }
        EXPECT_EQ(ScriptWaitState, c.wait) << c.name;
        EXPECT_EQ(t->AtEnd(), c.atEnd) << c.name;
        // The position may equal the size, which is the end of the text, but not pass it. The cast
        // turns a negative position into a huge number, so that fails here too.
        EXPECT_LE(size_t(t->readPos), t->text.size()) << c.name;
    }
}

// The name in the text is 41 characters long. Only 31 are kept, but all 41 must be consumed, or
// the rest would appear as glyphs before "あ".
TEST_F(Markup, VoiceNamesAreCutAt31Bytes) {
    const TextObject* t = Make("@v" + Rep("a", 40) + "1あ@o050", TEXT_NAME);
    EXPECT_EQ(std::string(t->VoiceName()), Rep("a", 31));
    EXPECT_EQ(GlyphText(*t), "あ");
    EXPECT_EQ(t->voiceVolume, 50);
    // The voice of a message is asked for; the stand-in of the voices starts
    // none, so the text has not started one.
    const TextObject* m = Make("@vv01あ", TEXT_MESSAGE);
    EXPECT_EQ(std::string(m->VoiceName()), "v01");
    EXPECT_EQ(m->voiceStarted, 0);
}

// Values outside the range are brought to its nearest end, whether they come from the markup or
// from the settings: 99 becomes speed 32 and -5 becomes 0.
TEST_F(Markup, SpeedAndFadeAreKeptInRange) {
    // "@m99" is speed 32: every glyph starts at once.
    const TextObject* fast = Make("@m99あいう", TEXT_MESSAGE);
    EXPECT_EQ(fast->speed, 32);
    for (const GlyphObject* g : fast->Glyphs())
        EXPECT_EQ(g->counter, 0);
    // "@f00" fades in over one frame.
    const TextObject* t = Make("@f00あ", TEXT_MESSAGE);
    ASSERT_EQ(t->Glyphs().size(), 1u);
    EXPECT_EQ(t->Glyphs()[0]->fadeFrames, 1);
    // A speed setting beyond 32 (a settings block not read from a file).
    Config.textSpeed = 99;
    EXPECT_EQ(Make("あ", TEXT_MESSAGE)->speed, 32);
    // The speed is taken over when a text is made, so the setting has to be changed before Make.
    Config.textSpeed = -5;
    EXPECT_EQ(Make("あ", TEXT_MESSAGE)->speed, 0);
}

// A lone "@" at the end counts as used up but is not lost: with "n" appended it is read as "@n",
// and the "い" after it lands on the second line.
TEST_F(Markup, TextAppendedAfterACutCodeCompletesIt) {
    TextObject* t = Make("あ@", TEXT_NAME);
    EXPECT_TRUE(t->AtEnd());
    t->AppendText("nい");
    ASSERT_EQ(t->Glyphs().size(), 2u);
    EXPECT_EQ(t->Glyphs()[1]->lineNo, 1);
    EXPECT_EQ(t->Glyphs()[1]->y, 32);
    // Appending null leaves the glyphs as they are.
    t->AppendText(nullptr);
    EXPECT_EQ(t->Glyphs().size(), 2u);
}

TEST_F(Markup, NullTextIsEmpty) {
    // Built by hand because Make always sets a name, and here the parameters must carry none.
    TextObject t;
    t.ResetBase();
    ObjectParams p;
    p.w[9] = TEXT_MESSAGE;
    t.Init(&p);
    EXPECT_TRUE(t.Glyphs().empty());
    // With nothing left to show or lay out, the first request already reports the end.
    EXPECT_EQ(t.Advance(), 1);
    EXPECT_FALSE(t.IsLastGlyphStarted());
    EXPECT_EQ(t.GetRevealLine(), 0);
    EXPECT_EQ(t.GetLineY(0), 0);
}

// ---------------------------------------------------------------------------
// The reveal.

struct RevealCase {
    const char* name;
    std::string text;
    int32_t textSpeed;
    int32_t punctuationPause;
    bool readBefore;              // the line was read and instant read text is on
    std::vector<int32_t> starts;  // the frame in which each glyph starts
};

class Reveal : public TextFixture {
protected:
    // The frame (counted from 1) in which each glyph leaves its wait.
    std::vector<int32_t> Starts(TextObject* t, int32_t frames = 400) {
        // A 0 means not started yet. Frames count from 1, so a glyph that never starts within the
        // limit keeps its 0 and fails the comparison.
        std::vector<int32_t> starts(t->Glyphs().size(), 0);
        for (int32_t f = 1; f <= frames; ++f) {
            t->Update();
            // All glyphs are looked at in every frame, since several can start in the same one, as
            // they do at speed 32.
            for (size_t i = 0; i < starts.size(); ++i) {
                if (!starts[i] && t->Glyphs()[i]->state != 0)
                    starts[i] = f;
            }
        }
        return starts;
    }
};

// The expected frames fit a delay of 32 - speed eighths of a frame after a full-width glyph: 16
// eighths, or two frames, at speed 16, and 32 eighths, or four, at speed 0. A half-width glyph
// costs half of that, and a pause mark four times as much, so what follows "。" starts at 3 + 8 =
// 11.
TEST_F(Reveal, GlyphsStartAfterTheirDelays) {
    // The delay belongs to the glyph before it. In "あ@m32いう" the "い" therefore still waits two
    // frames for "あ", and only "う" starts together with its predecessor. With "@w0050" the two
    // frames after "あ" and the 30 of the wait add up: 1 + 2 + 30 = 33.
    const RevealCase cases[] = {
        {"speed 16: two frames apart", "あいう", 16, 0, false, {1, 3, 5}},
        {"speed 0: four frames apart", "あいう", 0, 0, false, {1, 5, 9}},
        {"speed 32: all at once", "あいう", 32, 0, false, {1, 1, 1}},
        {"half width: half the delay", "abc", 16, 0, false, {1, 2, 3}},
        {"punctuation pause off", "あ。い", 16, 0, false, {1, 3, 5}},
        {"punctuation pause: four times after 。", "あ。い", 16, 1, false, {1, 3, 11}},
        {"punctuation pause after 、 and …", "、…あ", 16, 1, false, {1, 9, 17}},
        // 50 hundredths of a second are 240 eighths of a frame.
        {"@w waits", "あ@w0050い", 16, 0, false, {1, 33}},
        {"@m changes the speed from there", "あ@m32いう", 16, 0, false, {1, 3, 3}},
        {"@m00 is the slowest", "@m00あい", 32, 0, false, {1, 5}},
        {"a line read before shows at once", "あ@m00い@w0050う", 16, 0, true, {1, 1, 1}},
    };
    for (const RevealCase& c : cases) {
        // Every setting is written in every case, so none carries over from the case before.
        Config.textSpeed = c.textSpeed;
        Config.optPunctuationPause = c.punctuationPause;
        Config.optInstantReadText = c.readBefore ? 1 : 0;
        // Without a script position every line counts as read.
        Save.scriptIndex = c.readBefore ? -1 : 0;
        TextObject* t = Make(c.text, TEXT_MESSAGE, 550);
        EXPECT_EQ(Starts(t), c.starts) << c.name;
    }
}

// A glyph's state goes from 0, waiting, over 1, fading in, to 2, shown. The first update only
// starts the fade, so a fade of six frames is over after the seventh.
TEST_F(Reveal, FadeInOverTheFadeFramesThenShown) {
    Config.textSpeed = 32;
    TextObject* t = Make("@f10あ", TEXT_MESSAGE);  // 10 hundredths: 6 frames
    GlyphObject* g = t->Glyphs()[0];
    t->Update();  // starts: level 0
    EXPECT_EQ(g->state, 1);
    // Five more updates bring the counter to 5, one short of the six fade frames, so the glyph
    // must still be fading.
    for (int i = 0; i < 5; ++i)
        t->Update();
    EXPECT_EQ(g->state, 1);
    EXPECT_EQ(g->counter, 5);
    t->Update();
    EXPECT_EQ(g->state, 2);
    EXPECT_EQ(g->counter, 6);
    EXPECT_TRUE(t->IsLastGlyphStarted());
}

TEST_F(Reveal, SkippingShowsAMessageAtOnce) {
    // Set before Make, because the glyphs are checked without a single Update: they must be shown
    // as soon as the text is laid out.
    SkipFlag = 1;
    TextObject* t = Make("あいう", TEXT_MESSAGE);
    for (const GlyphObject* g : t->Glyphs())
        EXPECT_EQ(g->state, 2);
    // A name is revealed as usual.
    TextObject* name = Make("あいう", TEXT_NAME);
    EXPECT_EQ(name->Glyphs()[0]->state, 0);
    // Put back here as well, so that the flag does not stay set for a test that does not use this
    // fixture.
    SkipFlag = 0;
}

// Advance takes one step per request: it first shows what is still hidden, then lays out the next
// part, and returns 1 only when neither is left. For "あ@pい" that makes three requests answered
// with 0 and a fourth with 1.
TEST_F(Reveal, PauseContinuesWhereTheCursorStands) {
    TextObject* t = Make("あ@pい", TEXT_MESSAGE, 550);
    // The layout up to "@p" has already changed the wait state. It is put back so that the checks
    // below see only what Advance does.
    ScriptWaitState = WAIT_STOPPED;
    ASSERT_EQ(t->Glyphs().size(), 1u);
    EXPECT_FALSE(t->AtEnd());
    // The first request shows what is not shown yet.
    EXPECT_EQ(t->Advance(), 0);
    EXPECT_TRUE(t->Glyphs()[0]->IsShown());
    EXPECT_EQ(ScriptWaitState, WAIT_STOPPED);
    // The next lays out the rest after the first part and waits at the end.
    EXPECT_EQ(t->Advance(), 0);
    EXPECT_EQ(ScriptWaitState, WAIT_MESSAGE);
    ASSERT_EQ(t->Glyphs().size(), 2u);
    const GlyphObject* rest = t->Glyphs()[1];
    EXPECT_EQ(rest->lineNo, 0);
    EXPECT_EQ(rest->y, 0);
    // A centred line is centred again as a whole.
    EXPECT_EQ(t->Glyphs()[0]->x, 248);
    // The line now has two glyphs, so it starts at (550 - 3 * 18) / 2 = 248 and the second stands
    // 18 further. Alone, the first glyph would have stood at 257.
    EXPECT_EQ(rest->x, 266);
    EXPECT_EQ(rest->counter, 0);  // the reveal delay starts again
    EXPECT_TRUE(t->AtEnd());
    EXPECT_EQ(t->Advance(), 0);  // shows it
    EXPECT_EQ(t->Advance(), 1);  // the end
}

TEST_F(Reveal, RevealLineAndLineBottoms) {
    Config.textSpeed = 0;
    TextObject* t = Make("あ@nい@n@nう", TEXT_NAME, 0, 10, 100);
    EXPECT_FALSE(t->IsLastGlyphStarted());
    EXPECT_EQ(t->GetRevealLine(), 0);
    EXPECT_EQ(t->GetLineY(0), 124);
    EXPECT_EQ(t->GetLineY(1), 156);
    EXPECT_EQ(t->GetLineY(2), 220);
    EXPECT_EQ(t->GetLineY(3), 0);
    t->ShowAllNow();
    EXPECT_EQ(t->GetRevealLine(), 2);
    EXPECT_TRUE(t->IsLastGlyphStarted());
    // Three breaks of 32; the last line's height.
    EXPECT_EQ(t->GetTextHeight(), 96 + 24);
    // After a closing "@n" no glyph follows, so the height is that of the first line without the
    // gap of 8 below it.
    EXPECT_EQ(Make("あ@n", TEXT_NAME)->GetTextHeight(), 32 - 8);
    EXPECT_EQ(Make("あ", TEXT_SMALL)->GetTextHeight(), 18);
}

struct ExcerptCase {
    const char* name;
    std::string text;
    std::string excerpt;
};

// The limit is in bytes, so 44 hold 22 full-width characters. Each "@g" icon takes four bytes but
// raises the limit by two: one icon leaves 46 - 4 = 42 bytes, or 21 characters, and two leave 48 -
// 8 = 40, or 20.
TEST_F(Reveal, ExcerptKeeps44BytesAndTwoMorePerIcon) {
    // A character that does not fit is passed over without ending the excerpt. After "a" and 21
    // full-width characters 43 bytes are used, the remaining "あ" are skipped, and the one-byte "b"
    // still takes the last place.
    const ExcerptCase cases[] = {
        {"full width", Rep("あ", 30), Rep("あ", 22)},
        {"half width", Rep("a", 50), Rep("a", 44)},
        {"half width fills the last byte", "a" + Rep("あ", 30) + "bc", "a" + Rep("あ", 21) + "b"},
        {"markup is left out", "あ@nい@m10う@vabcえ", "あいうえ"},
        {"an icon keeps its @g", "@g愛" + Rep("あ", 30), "@g愛" + Rep("あ", 21)},
        {"two icons", "@g愛@g汗" + Rep("あ", 30), "@g愛@g汗" + Rep("あ", 20)},
        {"an icon past the limit adds nothing", Rep("あ", 22) + "@g愛", Rep("あ", 22)},
    };
    for (const ExcerptCase& c : cases) {
        const TextObject* t = Make(c.text, TEXT_NAME);
        EXPECT_EQ(std::string(t->Excerpt()), c.excerpt) << c.name;
        EXPECT_EQ(t->excerptLength, int32_t(c.excerpt.size())) << c.name;
    }
}

// The excerpt covers only the parts laid out so far, so text behind a pause is missing until the
// pause is over.
TEST_F(Reveal, ExcerptGrowsWithTheParts) {
    TextObject* t = Make("あ@pい", TEXT_MESSAGE);
    EXPECT_EQ(std::string(t->Excerpt()), "あ");
    // The first request only shows the first part; the second lays out the rest and so extends the
    // excerpt.
    t->Advance();
    t->Advance();
    EXPECT_EQ(std::string(t->Excerpt()), "あい");
    t->AppendText("う");
    EXPECT_EQ(std::string(t->Excerpt()), "あいう");
}

// ---------------------------------------------------------------------------
// The image.

class TextImage : public TextFixture {};

// The image has 16 pixels more than the text in both directions. The height is the top of the
// second line, 32, plus its glyphs, 24, plus those 16. All glyphs share this one image.
TEST_F(TextImage, SizeFromTheWidthAndTheLines) {
    const TextObject* t = Make("あい@nう", TEXT_NAME, 550);
    ASSERT_NE(t->image, nullptr);
    EXPECT_EQ(t->image->Width(), 550 + 16);
    EXPECT_EQ(t->image->Height(), 32 + 24 + 16);
    EXPECT_TRUE(t->image->HasMask());
    for (const GlyphObject* g : t->Glyphs())
        EXPECT_EQ(g->image, t->image);
}

// With no width given, the image must hold the five cells of 18 and the margin of 16, and the last
// glyph's part must end inside it.
TEST_F(TextImage, WithoutAWidthTheGlyphsSizeIt) {
    TextObject* t = Make("あいうえお", TEXT_NAME, 0);
    ASSERT_NE(t->image, nullptr);
    EXPECT_GE(t->image->Width(), 5 * 18 + 16);
    t->ShowAllNow();
    const GlyphObject* last = t->Glyphs().back();
    ASSERT_NE(last->part, nullptr);
    EXPECT_GT(last->part->w, 0);
    EXPECT_LE(last->part->left + last->part->w, t->image->Width());
}

TEST_F(TextImage, GlyphsLiftedAboveTheTextAreInside) {
    TextObject* t = Make("あ@s3040い", TEXT_BACKLOG, 0, 0, 0);
    EXPECT_EQ(t->image, nullptr);  // a backlog entry makes it when shown
    t->Update();
    ASSERT_NE(t->image, nullptr);
    // The taller glyph starts 16 above the text's own top, so the image has to begin there too.
    // Measured from the text's y, the glyph's part would have a negative top.
    EXPECT_EQ(t->imageTop, -16);
    const GlyphObject* lifted = t->Glyphs()[1];
    ASSERT_NE(lifted->part, nullptr);
    EXPECT_GT(lifted->part->h, 20);
    EXPECT_GE(lifted->part->top, 0);
    EXPECT_EQ(lifted->drawY, lifted->y + lifted->originY);
}

TEST_F(TextImage, GrowingKeepsWhatWasRendered) {
    TextObject* t = Make("あ@pい@n@nう", TEXT_MESSAGE, 300);
    t->ShowAllNow();
    const Image* before = t->image;
    ASSERT_NE(before, nullptr);
    const int32_t height = before->Height();
    // A copy, not a reference, because Advance may change the part or replace it when the image
    // grows. For the same reason the old image pointer is not used after that call.
    const ImagePart first = *t->Glyphs()[0]->part;
    std::vector<uint8_t> mask(first.w * first.h);
    // The mask has one byte per pixel and rows of the image's full width, so the glyph's rectangle
    // has to be copied row by row.
    for (int32_t r = 0; r < first.h; ++r)
        std::memcpy(&mask[size_t(r * first.w)],
                    before->Mask() + size_t(first.top + r) * before->Width() + first.left,
                    size_t(first.w));
    // One request is enough here, because ShowAllNow has already shown the first part.
    t->Advance();  // lays out the rest: two more lines
    ASSERT_GT(t->image->Height(), height);
    // The part is read again, since the glyph may lie elsewhere in the larger image. Its pixels
    // must be the same, and its image pointer must name the image now in use.
    const ImagePart& moved = *t->Glyphs()[0]->part;
    EXPECT_EQ(moved.image, t->image);
    for (int32_t r = 0; r < first.h; ++r)
        EXPECT_EQ(0, std::memcmp(
                         &mask[size_t(r * first.w)],
                         t->image->Mask() + size_t(moved.top + r) * t->image->Width() + moved.left,
                         size_t(first.w)))
            << "row " << r;
}

// A backlog entry holds an image only while it can be seen. Update makes or releases it by
// position, and on release the glyphs' parts must become null too, so that none points into an
// image that is gone.
TEST_F(TextImage, BacklogEntryGivesItsImageBackOffTheScreen) {
    TextObject* t = Make("あい", TEXT_BACKLOG, 478, 0, 100);
    t->Update();
    ASSERT_NE(t->image, nullptr);
    EXPECT_NE(t->Glyphs()[0]->part, nullptr);
    t->SetPos(0, 500);
    t->Update();
    EXPECT_EQ(t->image, nullptr);
    EXPECT_EQ(t->Glyphs()[0]->part, nullptr);
    // At -10 the line of height 24 still reaches down to 14, so it is partly visible and needs its
    // image and its parts again.
    t->SetPos(0, -10);
    t->Update();
    ASSERT_NE(t->image, nullptr);
    EXPECT_NE(t->Glyphs()[0]->part, nullptr);
}

}  // namespace
