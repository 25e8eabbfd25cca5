// Sprite drawing in both pixel layouts: the blitter each blend mode picks,
// the chip modes of objects that blend and of those that do not, mirrors,
// scale and centring, draw lists, numbers, and baking a task's sprite into
// a picture that looks the same.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/blend.h"
#include "platform/gfx/tint.h"
#include "tests/engine/engine_fixture.h"

namespace {

using engine_test::Chip;
using engine_test::EngineLayoutTest;

// A 4 x 4 picture with a transparent corner and rows of different colours,
// so that keys and mirrors show.
FixturePicture Sheet() {
    // The pixels are pushed row by row from the top, and each row has a single colour. An up-down
    // mirror therefore shows in the order of the rows, while a left-right mirror shows just in
    // where the black pixel of (0, 0) lands.
    FixturePicture p{4, 4, {}};
    const uint32_t rows[4] = {0xC86432, 0x3264C8, 0x64C832, 0xF0F0F0};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            p.rgb.push_back(x == 0 && y == 0 ? 0 : rows[y]);
    return p;
}

// Two 32 x 32 surfaces are compared: got_ receives what the engine's sprite calls draw, want_
// receives direct blitter calls at positions worked out by hand, and both must match to the byte.
// The tests change the fields of o_ directly and call Reset before they draw the next comparison.
class SprDraw : public EngineLayoutTest {
protected:
    void SetUp() override {
        EngineLayoutTest::SetUp();
        AddPicture("px.bmp", Sheet());
        FixtureSpr spr;
        spr.bitmaps = {"px"};
        spr.frames.resize(4);
        // Frame 0 shows the sheet at its own size with its top left on the object's origin. Frame
        // 1 is the same chip with blend mode 8 of its own, frame 2 stretches the 4 x 4 source to 8
        // x 8, and frame 3 puts one chip up-left of the origin and a mirrored one down-right of
        // it.
        spr.frames[0].chips = {Chip(0, {0, 0, 4, 4}, {0, 0, 4, 4})};
        spr.frames[1].chips = {Chip(0, {0, 0, 4, 4}, {0, 0, 4, 4}, 8)};
        spr.frames[2].chips = {Chip(0, {0, 0, 8, 8}, {0, 0, 4, 4})};
        spr.frames[3].chips = {Chip(0, {-4, -4, 0, 0}, {0, 0, 4, 4}),
                               Chip(0, {0, 0, 4, 4}, {0, 0, 4, 4}, 2)};
        file_ = LoadSpr("px.spr", spr);
        ASSERT_GE(file_, 0);
        // The bitmap belongs to the loaded file. The fixture borrows it as the source of the
        // expected blits and does not release it in TearDown.
        bmp_ = Spr_GetBitmap(file_, 0);
        ASSERT_NE(bmp_, nullptr);
        // The ground is packed at run time because its pixel value depends on the layout under
        // test. It is not black, so a skipped key pixel and a pixel drawn black give different
        // results.
        ground_ = Pack(40, 80, 120);
        got_ = MakeSurface(32, 32, ground_);
        want_ = MakeSurface(32, 32, ground_);
        DD_SetClip(0, 0, 32, 32);
        // Object 0 stands at (10, 12) and shows frame 0; the positions in the expected blits are
        // worked out from there.
        ASSERT_EQ(SprObj_Create(0, 0, 128, 10, 12, file_, 0), 1);
        o_ = SprObjs[0];
    }
    void TearDown() override {
        Surf_Release(got_);
        Surf_Release(want_);
        EngineLayoutTest::TearDown();
    }
    void Reset() {
        // Both surfaces go back to the ground together, as old pixels left on one of them would
        // fail the next comparison.
        Surf_Fill(got_, nullptr, ground_);
        Surf_Fill(want_, nullptr, ground_);
    }
    void ExpectSame(const char* what) {
        // The size is 32 * 32 pixels of two bytes, 2048 in all, so a stray pixel beside the sprite
        // fails too. A failing ASSERT leaves just this helper; the calling test goes on with its
        // next statement.
        ASSERT_EQ(std::memcmp(got_->pixels.get(), want_->pixels.get(), 32 * 32 * 2), 0) << what;
    }

    int32_t file_ = -1;
    Surface* bmp_ = nullptr;
    uint16_t ground_ = 0;
    Surface* got_ = nullptr;
    Surface* want_ = nullptr;
    SpriteObject* o_ = nullptr;
};

TEST_P(SprDraw, EachBlendModePicksItsBlitter) {
    const uint16_t tintPixel = Pack(255, 0, 255);
    using Oracle = void (*)(Surface * d, const Surface* s, uint16_t p1, uint16_t p2);
    // A row holds the object's mode and parameters, and a function that calls the expected blitter
    // on want_.
    struct Case {
        const char* name;
        uint32_t mode;
        uint16_t p1, p2;
        Oracle draw;
    };
    // The draw functions must convert to plain function pointers, so they cannot capture a local;
    // a static can be read without a capture. It is assigned on a line of its own because a
    // static's initializer would run once, while this test runs once per layout and the packed
    // colour differs.
    static uint16_t fill;
    fill = tintPixel;
    const Case cases[] = {
        {"plain, keyed", 0, 0, 0,
         [](Surface* d, const Surface* s, uint16_t, uint16_t) {
             Blt_Normal(d, 10, 12, s, nullptr, 1);
         }},
        {"half comes before alpha", 0x44, 16, 0,
         [](Surface* d, const Surface* s, uint16_t, uint16_t) {
             // Mode 0x44 holds both the alpha bit 0x40 and the half bit 0x4. The half blitter is
             // expected, which takes no alpha value, so p1 = 16 must have no effect.
             Blt_Half(d, 10, 12, s, nullptr, 0x44, 1);
         }},
        {"half silhouette", 0x104, 0, 0,
         [](Surface* d, const Surface* s, uint16_t, uint16_t) {
             // 0x104 joins the silhouette bit 0x100 with the half bit 0x4. The bitmap gives the
             // shape and fill the colour.
             Blt_FillHalf(d, 10, 12, s, nullptr, fill, 0x104);
         }},
        {"silhouette", 0x100, 0, 0,
         [](Surface* d, const Surface* s, uint16_t, uint16_t) {
             Blt_Fill(d, 10, 12, s, nullptr, fill, 0x100);
         }},
        {"alpha", 0x40, 16, 0,
         [](Surface* d, const Surface* s, uint16_t p1, uint16_t) {
             Blt_Alpha(d, 10, 12, s, nullptr, p1, 0x40, 1);
         }},
        {"additive", 0x8, 0, 0,
         [](Surface* d, const Surface* s, uint16_t, uint16_t) {
             Blt_Add(d, 10, 12, s, nullptr, 0x8, 1);
         }},
        {"subtractive 25 %", 0x2000, 0, 0,
         [](Surface* d, const Surface* s, uint16_t, uint16_t) {
             Blt_Sub25(d, 10, 12, s, nullptr, 0x2000, 1);
         }},
        {"darken keyed while p2 is 0", 0x8000, 12, 0,
         [](Surface* d, const Surface* s, uint16_t p1, uint16_t) {
             Blt_Darken(d, 10, 12, s, nullptr, p1, 0x8000, 1);
         }},
        {"darken unkeyed once p2 is set", 0x8000, 12, 1,
         [](Surface* d, const Surface* s, uint16_t p1, uint16_t) {
             Blt_Darken(d, 10, 12, s, nullptr, p1, 0x8000, 0);
         }},
        {"no key", 0x4000, 0, 0,
         [](Surface* d, const Surface* s, uint16_t, uint16_t) {
             Blt_Normal(d, 10, 12, s, nullptr, 0);
         }},
        {"fade toward white", 0x200, 50, 0,
         [](Surface* d, const Surface* s, uint16_t p1, uint16_t) {
             Blt_Fade(d, 10, 12, s, nullptr, p1, 0x200, 1);
         }},
        {"tint", 0x10000, 10 | 200 << 8, 30,
         [](Surface* d, const Surface* s, uint16_t p1, uint16_t p2) {
             // The tint packs two components into p1 and keeps the third in p2: 10 | 200 << 8 is
             // 51210, which splits back into 51210 & 255 = 10 and 51210 >> 8 = 200.
             Blt_Rgb(d, 10, 12, s, nullptr, p1 & 255, p1 >> 8, p2, 0x10000, 1);
         }},
        {"mirrored up-down", 0x2, 0, 0,
         [](Surface* d, const Surface* s, uint16_t, uint16_t) {
             // The chip hangs from the origin by its bottom.
             Blt_Mirror(d, 10, 12 - 4, s, nullptr, 2, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        o_->mode = int32_t(c.mode);
        // A silhouette takes its colour from p1 as a packed pixel. The table holds 0 in those
        // rows, and the pixel of the current layout goes in here, the same value the draw
        // functions read from fill.
        o_->p1 = c.mode & 0x100 ? tintPixel : c.p1;
        o_->p2 = c.p2;
        ASSERT_EQ(SprObj_DrawSprite(got_, 0), 1);
        c.draw(want_, bmp_, c.p1, c.p2);
        ExpectSame(c.name);
    }
    // The corner key: drawn black without key, left alone with it.
    Reset();
    o_->mode = 0x4000;
    SprObj_DrawSprite(got_, 0);
    EXPECT_EQ(Px(got_, 10, 12), 0);
    o_->mode = 0;
    Reset();
    SprObj_DrawSprite(got_, 0);
    EXPECT_EQ(Px(got_, 10, 12), ground_);
}

TEST_P(SprDraw, AChipBlendsByItselfOnlyUnderAPlainObject) {
    struct Case {
        const char* name;
        uint32_t objectMode;
        uint16_t p1;
        bool additive;  // else alpha 16
    };
    // The chip of frame 1 carries mode 8. Under object mode 2 both join to 0xA, additive and
    // mirrored. Under 0x42 the object's own blend wins and the chip's 8 is dropped.
    const Case cases[] = {
        {"mirror up-down: the chip's own additive bit, flipped", 2, 0, true},
        {"alpha and mirror: alpha, flipped, the additive bit ignored", 0x42, 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        o_->frame = 1;
        o_->mode = int32_t(c.objectMode);
        o_->p1 = c.p1;
        ASSERT_EQ(SprObj_DrawSprite(got_, 0), 1);
        // The chip spans 0 to 4 below the origin. Mirrored up-down it spans -4 to 0, so its top
        // lies at 12 - 4 = 8.
        if (c.additive)
            Blt_Add(want_, 10, 12 - 4, bmp_, nullptr, 0xA, 1);
        else
            Blt_Alpha(want_, 10, 12 - 4, bmp_, nullptr, 16, 0x42, 1);
        ExpectSame(c.name);
    }
}

TEST_P(SprDraw, StretchedChipsScaledObjectsCentringAndTheDrawOffset) {
    o_->frame = 2;  // a chip stretched to 8 x 8
    SprObj_DrawSprite(got_, 0);
    Rect r = {10, 12, 18, 20};
    Blt_Stretch(want_, &r, bmp_, nullptr, 0, 1);
    ExpectSame("stretched chip");

    Reset();
    o_->frame = 0;
    // A scale of 256 leaves the size alone, so 512 doubles it. The 4 x 4 chip becomes 8 x 8 and
    // gains 4 on each axis, and centring moves it back by 2, from (10, 12) to (8, 10).
    o_->scaleX = o_->scaleY = 512;
    o_->centre = 1;
    SprObj_DrawSprite(got_, 0);
    r = {8, 10, 16, 18};  // moved back by half the size it gained
    Blt_Stretch(want_, &r, bmp_, nullptr, 0, 1);
    ExpectSame("scaled and centred");

    Reset();
    o_->scaleX = o_->scaleY = 256;
    o_->centre = 0;
    // The height lifts the sprite and the draw offset is added on top: x = 10 + 5 = 15 and y = 12
    // - 3 - 2 = 7.
    o_->height = 3;
    Spr_SetOffset(5, -2);
    SprObj_DrawSprite(got_, 0);
    // The offset is not a field of the object, so Reset does not clear it; it is put back before
    // anything else is drawn.
    Spr_SetOffset(0, 0);
    Blt_Normal(want_, 15, 7, bmp_, nullptr, 1);
    ExpectSame("lifted and offset");

    // Invisible, missing, of another type: nothing.
    Reset();
    // The three calls return 0 and leave got_ at the ground: a hidden object, index 5 where none
    // was created, and a surface draw asked of a frame object.
    o_->visible = 0;
    EXPECT_EQ(SprObj_DrawSprite(got_, 0), 0);
    EXPECT_EQ(SprObj_DrawSprite(got_, 5), 0);
    EXPECT_EQ(SprObj_DrawSurface(got_, 0), 0);
    ExpectSame("nothing");
}

TEST_P(SprDraw, SurfaceObjectsAndDrawLists) {
    const int32_t slot = SurfSlot_Create(4, 4, 0);
    Blt_Normal(SurfSlots[slot].surface, 0, 0, bmp_, nullptr, 0);
    // The part is 2 pixels wide and 3 high, and it leaves out the sheet's black corner.
    const Rect part = {1, 1, 3, 4};
    ASSERT_EQ(SprObj_CreateSurface(1, 0, 5, 3, 4, slot, &part), 1);
    SpriteObject* s = SprObjs[1];
    // From (3, 4) the offsets lead to (5, 5), and the height of 2 lifts that to (5, 3), where the
    // expected blit goes.
    s->offX = 2;
    s->offY = 1;
    s->height = 2;
    SprObj_DrawSurface(got_, 1);
    Blt_Normal(want_, 5, 3, SurfSlots[slot].surface, &part, 1);
    ExpectSame("offsets and height");

    Reset();
    // With x alone doubled the rectangle runs from (7, 3) to (11, 6): the offset 2 and the width 2
    // become 4 each, while the 3 rows keep their size.
    s->scaleX = 512;
    SprObj_DrawSurface(got_, 1);
    // x scaled: the offset scaled, no height on that axis; y at 256: offset
    // and height as unscaled.
    Rect r = {3 + 2 * 2, 4 + 1 - 2, 3 + 2 * 2 + 2 * 2, 4 + 1 - 2 + 3};
    Blt_Stretch(want_, &r, SurfSlots[slot].surface, &part, 0, 1);
    ExpectSame("scaled surface");

    // A list drawn in order onto the render target, custom objects too.
    static int32_t customDrawn;
    // The callback is a plain function pointer, so it reports through a static. The value is set
    // anew here because the test runs once per layout.
    customDrawn = -1;
    SprObj_CreateCustom(2, 0, 0, [](int32_t index) { customDrawn = index; });
    Reset();
    s->scaleX = 256;
    Surface* const back = BackBuffer;
    Surface* target = got_;
    // The engine is given the address of a surface pointer, here that of a local. It has to be
    // pointed back at BackBuffer before the test ends, because target goes out of scope then.
    Spr_SetTarget(&target);
    // The list is passed without a count, so -1 has to end it. Entry 9 names an object that was
    // not created and must be passed over.
    const int16_t list[] = {0, 1, 2, 9, -1, 0};
    SprObj_DrawList(list);
    Spr_SetTarget(&BackBuffer);
    EXPECT_EQ(BackBuffer, back);
    Blt_Normal(want_, 10, 12, bmp_, nullptr, 1);
    Blt_Normal(want_, 5, 3, SurfSlots[slot].surface, &part, 1);
    ExpectSame("list");
    EXPECT_EQ(customDrawn, 2);
}

TEST_P(SprDraw, FramesAndChipsMirrorWithTheirMode) {
    // Frame 3: one chip up-left of the origin, one mirrored up-down below.
    Spr_DrawFrame(got_, file_, 3, 16, 16, 1, 1);
    Blt_Mirror(want_, 16, 12, bmp_, nullptr, 1, 1);      // -right = 0, top -4
    // The chip's up-down bit 2 and the frame's left-right bit 1 join by exclusive or into 3.
    // Joined this way, two equal mirror bits would cancel out.
    Blt_Mirror(want_, 12, 16, bmp_, nullptr, 2 ^ 1, 1);  // -right = -4, top 0
    ExpectSame("frame mirrored left-right");

    Reset();
    // This is the lower half of the sheet, 4 x 2. The chip still supplies the position, 16 - 4 =
    // 12, but the part is drawn at its own size and not stretched to the chip's 4 x 4.
    const Rect part = {0, 2, 4, 4};
    EXPECT_EQ(Spr_DrawChip(got_, 16, 16, file_, 3, 0, &part, 0, 1), 1);
    Blt_Normal(want_, 12, 12, bmp_, &part, 1);
    ExpectSame("chip with its own source");
    // Frame 3 has chips 0 and 1, and the file has frames 0 to 3, so chip 2 and frame 9 are both
    // refused.
    EXPECT_EQ(Spr_DrawChip(got_, 16, 16, file_, 3, 2, nullptr, 0, 1), 0);
    EXPECT_EQ(Spr_DrawChip(got_, 16, 16, file_, 9, 0, nullptr, 0, 1), 0);
}

TEST_P(SprDraw, NumbersDrawTheirDigitsFromTheRight) {
    // Ten digit frames of one pixel each, coloured by digit.
    FixturePicture digits{10, 1, {}};
    // Counting from d + 1 keeps digit 0 off black: it becomes 0x101010, and digit 9 becomes
    // 0xA0A0A0. A black digit would be skipped as the key and look like the empty line.
    for (uint32_t d = 0; d < 10; ++d)
        digits.rgb.push_back(0x101010 * (d + 1));
    AddPicture("dg.bmp", digits);
    FixtureSpr spr;
    spr.bitmaps = {"dg"};
    for (int d = 0; d < 10; ++d) {
        FixtureSprFrame f;
        f.chips = {Chip(0, {0, 0, 1, 1}, {d, 0, d + 1, 1})};
        spr.frames.push_back(f);
    }
    const int32_t n = LoadSpr("dg.spr", spr);
    ASSERT_GE(n, 0);
    Surface* line = MakeSurface(160, 1, 0);
    // SetUp clipped to 32 x 32, which would cut off digits drawn from x = 100 on.
    DD_SetClip(0, 0, 160, 1);
    // Reads a digit back from the colour at x. -1 means the line is still black there, -2 a colour
    // that belongs to no digit.
    auto digitAt = [&](int32_t x) -> int {
        for (int d = 0; d < 10; ++d)
            if (Px(line, x, 0) ==
                Pack(uint8_t(16 * (d + 1)), uint8_t(16 * (d + 1)), uint8_t(16 * (d + 1))))
                return d;
        return Px(line, x, 0) == 0 ? -1 : -2;
    };
    struct Case {
        int32_t value, digits, alignment, spacing;
        int32_t wantEnd;
        std::vector<std::pair<int32_t, int>> drawn;  // x, digit
    };
    // Alignment 0 starts at x and ends behind the last digit: 7 with spacing 10 ends at 110.
    // Alignment 1 fills a field of the given digits from the right, so 7 in three places lands at
    // 120 and ends at 130. Too few places keep the low digits, 123 becoming 23, and the sign is
    // not drawn. INT32_MIN must show 2147483648, which does not fit int32_t. With alignment 2 the
    // returned end stays at 100.
    const Case cases[] = {
        {7, 3, 0, 10, 110, {{100, 7}, {110, -1}, {120, -1}}},
        {7, 3, 1, 10, 130, {{100, -1}, {110, -1}, {120, 7}}},
        {0, 3, 1, 10, 130, {{120, 0}}},
        {-45, 4, 0, 3, 106, {{100, 4}, {103, 5}}},
        {123, 2, 0, 2, 104, {{100, 2}, {102, 3}}},
        {INT32_MIN, 10, 0, 1, 110, {{100, 2}, {101, 1}, {109, 8}}},
        {5, 2, 2, 10, 100, {{100, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " alignment " + std::to_string(c.alignment));
        Surf_Fill(line, nullptr, 0);
        EXPECT_EQ(Spr_DrawNumber(line, 100, 0, n, 0, c.spacing, c.value, c.digits, c.alignment, 1),
                  c.wantEnd);
        for (const auto& [x, d] : c.drawn)
            EXPECT_EQ(digitAt(x), d) << x;
    }
    Surf_Release(line);
}

// Baking: the still copy looks as the animated sprite did.

class Bake : public EngineLayoutTest {
protected:
    void SetUp() override {
        EngineLayoutTest::SetUp();
        // The left half is red under four white rows and the right half is blue, so a mirror on
        // either axis changes the picture.
        FixturePicture halves{40, 40, {}};
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                halves.rgb.push_back(x < 20 ? (y < 4 ? 0xFFFFFF : 0xC83232) : 0x3232C8);
        AddPicture("halves.bmp", halves);
        FixtureSpr spr;
        spr.bitmaps = {"halves"};
        spr.frames.resize(3);
        // Two chips spanning (-20, -40) to (20, 0).
        spr.frames[0].chips = {Chip(0, {-20, -40, 0, 0}, {0, 0, 20, 40}),
                               Chip(0, {0, -40, 20, 0}, {20, 0, 40, 40})};
        spr.frames[1].chips = {Chip(0, {-20, -40, 0, 0}, {0, 0, 20, 40})};
        spr.frames[1].flip = 1;
        spr.anims[0].steps = {{0, 5}, {1, 5}};
        spr.anims[1].dirIndex = 1;  // two directions, the second mirrored
        spr.anims[1].mirror = 1;
        spr.anims[1].steps = {{0, 5}};
        file_ = LoadSpr("bake.spr", spr);
        ASSERT_GE(file_, 0);
    }
    // The interface layer drawn onto a fresh grey back buffer.
    std::vector<uint16_t> Picture() {
        Surf_Fill(BackBuffer, nullptr, Pack(90, 90, 90));
        TASK_DrawSprites();
        // The pixels are copied out, since the next call paints over the back buffer.
        return std::vector<uint16_t>(BackBuffer->pixels.get(),
                                     BackBuffer->pixels.get() + 640 * 480);
    }
    int32_t file_ = -1;
};

TEST_P(Bake, BakingKeepsThePicture) {
    struct Case {
        const char* name;
        int32_t frame, mode, angle, anim;
        uint16_t scale;
        int32_t height;
    };
    // Angle 270 falls into the second of the two directions, the mirrored one. Animation -1 leaves
    // the object on its still frame.
    const Case cases[] = {
        {"plain", 0, 0, 0, -1, 256, 5},
        {"mirrored by the object", 0, 1, 0, -1, 256, 5},
        {"mirrored by the frame", 1, 0, 0, -1, 256, 5},
        {"mirrored by the direction", 0, 0, 270, 1, 256, 5},
        {"alpha blended", 0, 0x40, 0, -1, 256, 5},
        // A scaled picture leaves the height out (and two chips stretched
        // apart step differently from one): one chip, on the ground.
        {"scaled", 1, 0, 0, -1, 512, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = TASK_CreateSprite(file_, c.frame, 100, 100, 20, TASK_PARTS);
        SpriteObject* o = SprObj_Get(TASK_MainSprite(t));
        ASSERT_NE(o, nullptr);
        if (c.anim >= 0)
            SprObj_AnimStart(t->sprite->sprObj, c.anim, 1, 1);
        // These fields are set before the first picture is taken, so the bake has to carry all of
        // them over. p1 = 20 matters for the row that blends by alpha.
        o->mode = c.mode;
        o->p1 = 20;
        o->angle = int16_t(c.angle);
        o->scaleX = o->scaleY = c.scale;
        o->height = c.height;
        const std::vector<uint16_t> before = Picture();
        const int32_t old = TASK_MainSprite(t);
        TASK_BakeSprite(t->index);
        const SpriteObject* baked = SprObj_Get(TASK_MainSprite(t));
        ASSERT_NE(baked, nullptr);
        EXPECT_EQ(baked->type, SPROBJ_SURFACE);
        EXPECT_EQ(t->sprite->sprObj, TASK_MainSprite(t));
        EXPECT_EQ(baked->priority, 20);
        EXPECT_EQ(baked->x, 100);
        // The baked object may take the old index again, and then that index names the new object.
        // The old slot has to be empty just when the index changed.
        if (old != TASK_MainSprite(t)) {
            EXPECT_EQ(SprObj_Get(old), nullptr);
        }
        EXPECT_TRUE(Picture() == before);
        // Left alive, this task's sprite would also be drawn in the pictures of the next case.
        TASK_Delete(t);
    }
}

TEST_P(Bake, FreeingAFileWithBakingLeavesItsTasksShowingTheirFrames) {
    Task* a = TASK_CreateSpriteAnim(file_, 0, 1, 100, 100, 20, TASK_PARTS);
    Task* b = TASK_CreateSprite(file_, 0, 300, 200, 10, TASK_PARTS);
    // A task holding a picture of its own gives it up for the baked one.
    const int32_t held = SurfSlot_Create(4, 4, 0);
    b->sprite->surfSlot = held;
    const std::vector<uint16_t> before = Picture();
    // The 1 asks for baking: tasks showing frames of this file get pictures of their own before it
    // goes.
    Spr_Free(file_, 1);
    EXPECT_EQ(Spr_GetFile(file_), nullptr);
    // The sheet and the held picture are gone; the two baked pictures stay.
    EXPECT_EQ(SurfSlot_Count(), 2);
    EXPECT_NE(b->sprite->surfSlot, -1);
    int32_t w = 0, h = 0;
    // Frame 0 spans (-20, -40) to (20, 0), so its picture is 40 x 40. The offsets below are that
    // top left corner and keep the picture in place relative to the object.
    SurfSlot_GetSize(SurfSlots[b->sprite->surfSlot].surface, &w, &h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 40);
    EXPECT_EQ(SprObj_Get(TASK_MainSprite(b))->offX, -20);
    EXPECT_EQ(SprObj_Get(TASK_MainSprite(b))->offY, -40);
    // Task a was running an animation. Its object is a still picture now, so an animation pass
    // must change nothing on screen.
    SprObj_AnimateAll();
    EXPECT_TRUE(Picture() == before);
    EXPECT_EQ(SprObj_Get(TASK_MainSprite(a))->type, SPROBJ_SURFACE);
}

TEST_P(Bake, AFrameWithNothingToShowOrTooLargeIsNotBaked) {
    FixtureSpr spr;
    spr.bitmaps = {"halves"};
    // Frame 0 is left without chips and is the case with nothing to show.
    spr.frames.resize(2);
    // 3000 x 3000 pixels stretched from the sheet: more than a bake keeps.
    spr.frames[1].chips = {Chip(0, {-1500, -1500, 1500, 1500}, {0, 0, 40, 40})};
    const int32_t n = LoadSpr("empty.spr", spr);
    for (int32_t frame : {0, 1}) {
        SCOPED_TRACE(frame);
        Task* t = TASK_CreateSprite(n, frame, 1, 1, 20, TASK_PARTS);
        // A refused bake leaves the task as it was: the same object index, still the frame type,
        // and no surface slot.
        const int32_t obj = TASK_MainSprite(t);
        TASK_BakeSprite(t->index);
        EXPECT_EQ(TASK_MainSprite(t), obj);
        EXPECT_EQ(SprObj_Get(obj)->type, SPROBJ_FRAME);
        EXPECT_EQ(t->sprite->surfSlot, -1);
    }
}

// Bool runs the suite once for each of the two layouts, and LayoutName supplies the name of each
// run.
INSTANTIATE_TEST_SUITE_P(Layouts, SprDraw, ::testing::Bool(), engine_test::LayoutName);
INSTANTIATE_TEST_SUITE_P(Layouts, Bake, ::testing::Bool(), engine_test::LayoutName);

}  // namespace
