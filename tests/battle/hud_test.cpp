// The HUD: life gauges drawn from a parts sheet made by ImageMagick, their
// damage trail and chips, the places of the gauges as they come and go, the
// move-gauge displays and the combo counter.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/hud.h"
#include "battle/phases.h"
#include "engine/exec.h"
#include "engine/sprobj.h"
#include "engine/surfslot.h"
#include "tests/battle/battle_fixture.h"
#include "tools/fixtures/sprwriter.h"

namespace {

using battle_test::BattleTest;

bool HaveConvert() {
    return std::system("command -v convert >/dev/null 2>&1") == 0;
}

struct Rgb8 {
    int r, g, b;
};

// The bar strips: row k is colour A(k) over its left half and B(k) over its
// right half, so that a drawn span tells which columns it came from; row 0
// starts with the edge colour.
Rgb8 ColourA(int k) {
    return {8 * (k + 1), 100, 0};
}
Rgb8 ColourB(int k) {
    return {8 * (k + 1), 200, 0};
}
constexpr Rgb8 kEdge = {248, 248, 248};
constexpr Rgb8 kFrame = {0, 0, 200};

struct WazaCall {
    int32_t what;  // 0 create, 1 move, 2 kill
    int32_t slot, kind, x, y;
};
std::vector<WazaCall> Calls;

void RecordCreate(int32_t slot, int32_t kind, int32_t x, int32_t y, const int32_t*, const int32_t*,
                  const int32_t*) {
    Calls.push_back({0, slot, kind, x, y});
}
void RecordMove(int32_t slot, int32_t x, int32_t y) {
    Calls.push_back({1, slot, 0, x, y});
}
void RecordKill(int32_t slot) {
    Calls.push_back({2, slot, 0, 0, 0});
}

class HudTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        Calls.clear();
        HudAdv = HudAdvHooks();
        HudAdv.createWazaGauge = RecordCreate;
        HudAdv.moveWazaGauge = RecordMove;
        HudAdv.killWazaGauge = RecordKill;
        for (int32_t set = 4; set < 8; ++set)
            MakeActorSet(set);
    }
    void TearDown() override {
        HudAdv = HudAdvHooks();
        if (target_)
            Surf_Release(target_);
        BattleTest::TearDown();
    }

    // Parts.bmp drawn by ImageMagick, Parts.spr with its 36 frames and the
    // icons; false when convert is missing.
    bool MakeParts() {
        if (!HaveConvert())
            return false;
        std::string cmd = "convert -size 320x240 xc:black";
        auto rect = [&](int x, int y, int w, int h, Rgb8 c) {
            cmd += " -fill 'rgb(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," +
                   std::to_string(c.b) + ")' -draw 'rectangle " + std::to_string(x) + "," +
                   std::to_string(y) + " " + std::to_string(x + w - 1) + "," +
                   std::to_string(y + h - 1) + "'";
        };
        rect(0, 8, 306, 16, kFrame);
        for (int k = 0; k <= 10; ++k) {
            rect(0, 32 + 10 * k, 125, 10, ColourA(k));
            rect(125, 32 + 10 * k, 125, 10, ColourB(k));
            rect(0, 160 + 7 * k, 65, 7, ColourA(k));
            rect(65, 160 + 7 * k, 65, 7, ColourB(k));
        }
        rect(0, 32, 1, 10, kEdge);
        rect(0, 160, 1, 7, kEdge);
        cmd += " -type TrueColor BMP3:'" + At("Parts.bmp") + "'";
        if (std::system(cmd.c_str()) != 0)
            return false;
        EXPECT_EQ(archive_.AddFile("Parts.bmp"), 1);
        FixtureSpr spr;
        spr.bitmaps = {"Parts"};
        for (int f = 0; f < 36; ++f) {
            FixtureSprFrame fr;
            fr.chips.push_back({0, {0, 0, 8, 8}, {8 * (f % 30), 0, 8 * (f % 30) + 8, 8}, 0});
            spr.frames.push_back(fr);
        }
        AddFile("Parts.spr", Fixture_SprWrite(spr));
        Bat_LoadParts();
        EXPECT_GE(Hud.partsBitmap, 0);
        EXPECT_GE(BattleWorld.partsSprSlot, 0);
        return Hud.partsBitmap >= 0;
    }

    Task* Actor(int32_t side, int32_t id, int32_t life = 3000) {
        Task* t = MEKA_Set(side, id, 4, 0, 0, 100 + 10 * id, 400, 0, 256, 0, life, 0, 0);
        EXPECT_NE(t, nullptr);
        return t;
    }
    static GaugeData& G(Task* actor) {
        static GaugeData none{};
        GaugeData* g = Gauge_Data(Gauge_Of(actor));
        EXPECT_NE(g, nullptr);
        return g ? *g : none;
    }
    static void SetLife(Task* actor, int32_t life) { actor->battle->life[0].life = life; }

    Surface* Target() {
        if (!target_) {
            target_ = MakeSurface(640, 480, Pack(0, 0, 8));
            Spr_SetTarget(&target_);
        }
        Surf_Fill(target_, nullptr, Pack(0, 0, 8));
        return target_;
    }
    uint16_t P(Rgb8 c) const { return Pack(uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)); }

    struct Span {
        int32_t x0, x1;  // inclusive
        Rgb8 colour;
    };
    // The bar row at y shows the spans.
    void ExpectSpans(int32_t y, const std::vector<Span>& spans) {
        for (const Span& s : spans) {
            for (int32_t x = s.x0; x <= s.x1; ++x) {
                ASSERT_EQ(Px(target_, x, y), P(s.colour)) << "x " << x << " y " << y;
            }
        }
    }

    std::vector<Task*> Parts() const {
        std::vector<Task*> out;
        for (int32_t i = TaskActiveHead; i >= 0;) {
            Task* t = TASK_DATA[i];
            i = t->next;
            if (t->active && t->category == TASK_PARTS)
                out.push_back(t);
        }
        return out;
    }

    Surface* target_ = nullptr;
};

// ---------------------------------------------------------------------------
// Drawing.

TEST_F(HudTest, OwnGaugeShowsTheBarsOfItsLife) {
    if (!MakeParts())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    Task* player = Actor(0, 0);
    Gauge_Create(player, GAUGE_STYLE_OWN);
    struct Case {
        const char* what;
        int32_t life;
        std::vector<Span> spans;  // the bar is x 43 to 292
    };
    const Case cases[] = {
        {"2300: the current bar's right end over 0..75, the bar below after it",
         2300,
         {{43, 43, kEdge}, {44, 117, ColourB(3)}, {118, 167, ColourA(2)}, {168, 292, ColourB(2)}}},
        {"a whole bar: only the bar below", 1000, {{44, 167, ColourA(1)}, {168, 292, ColourB(1)}}},
        {"half of the first bar over the frame", 500, {{44, 167, ColourB(1)}, {168, 292, kFrame}}},
        {"life past the eighth bar keeps the top colour",
         9500,
         {{44, 167, ColourB(8)}, {168, 292, ColourB(8)}}},
        {"life below 0 draws as 0", -50, {{43, 43, kEdge}, {44, 292, kFrame}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLife(player, c.life);
        Target();
        Gauge_Draw(Gauge_Of(player));
        for (int32_t y : {19, 23, 28})
            ExpectSpans(y, c.spans);
        // Nothing above or below the bar's rows but the frame.
        EXPECT_EQ(Px(target_, 100, 18), P(kFrame));
        EXPECT_EQ(Px(target_, 100, 29), P(kFrame));
    }
}

TEST_F(HudTest, TrailLiesOverTheBarsItLost) {
    if (!MakeParts())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    Task* player = Actor(0, 0);
    Gauge_Create(player, GAUGE_STYLE_OWN);
    Task* gauge = Gauge_Of(player);

    // 2300 -> 1800: the trail from 300 of the third bar down into the second.
    Gauge_SetDamage(player, 2300, 500);
    EXPECT_EQ(G(player).trailPos, 300);
    EXPECT_EQ(G(player).trailBar, 2);
    EXPECT_EQ(G(player).trailAmount, 500);
    EXPECT_EQ(G(player).trailDelay, GAUGE_TRAIL_HELD);
    SetLife(player, 1800);
    Target();
    Gauge_Draw(gauge);
    ExpectSpans(
        23,
        {{43, 43, kEdge}, {44, 117, ColourB(9)}, {118, 242, ColourB(2)}, {243, 292, ColourB(10)}});

    // A trail from a whole bar shows in row 10 only until its first run.
    G(player).trailAmount = 0;
    Gauge_SetDamage(player, 2000, 300);
    SetLife(player, 1700);
    Target();
    Gauge_Draw(gauge);
    ExpectSpans(23, {{44, 92, ColourA(2)}, {93, 217, ColourB(2)}, {218, 292, ColourB(10)}});
    Gauge_SetTrailDelay(player, 0);
    Gauge_UpdateTrail(gauge, 0);
    EXPECT_EQ(G(player).trailPos, 1000);
    EXPECT_EQ(G(player).trailBar, 1);
    EXPECT_EQ(G(player).trailAmount, 300);
    Target();
    Gauge_Draw(gauge);
    ExpectSpans(23, {{44, 92, ColourA(2)}, {93, 217, ColourB(2)}, {218, 292, ColourB(9)}});
}

TEST_F(HudTest, EnemyGaugesStandBelowTheLeadingEnemies) {
    if (!MakeParts())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    Gauge_Create(Actor(2, 1), GAUGE_STYLE_OWN);
    Gauge_Create(Actor(2, 2), GAUGE_STYLE_OWN);
    Task* enemy = Actor(2, 3, 700);
    Gauge_Create(enemy, GAUGE_STYLE_ENEMY);
    EXPECT_EQ(Hud.leadGauges, 2);
    EXPECT_EQ(G(enemy).x, 295);
    EXPECT_EQ(G(enemy).y, 0);
    Calls.clear();
    Target();
    Gauge_Draw(Gauge_Of(enemy));
    // Drawn at (295, 36): bar at (337, 58), 130 wide; 700 fills 91 pixels.
    ExpectSpans(60, {{337, 337, kEdge}, {338, 362, ColourA(1)}, {363, 427, ColourB(1)}});
    EXPECT_EQ(Px(target_, 428, 60), Pack(0, 0, 8));
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].what, 1);
    EXPECT_EQ(Calls[0].slot, 2 * 3 + 1);
    EXPECT_EQ(Calls[0].x, 343);
    EXPECT_EQ(Calls[0].y, 60);
}

TEST_F(HudTest, NothingIsDrawnWhileTheScreenIsCaptured) {
    if (!MakeParts())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    Task* player = Actor(0, 0);
    Gauge_Create(player, GAUGE_STYLE_OWN);
    Target();
    ScreenCapture.state = 1;
    Gauge_DrawHook(TASK_MainSprite(Gauge_Of(player)));
    ScreenCapture.state = 0;
    EXPECT_EQ(Px(target_, 100, 23), Pack(0, 0, 8));
    Gauge_DrawHook(TASK_MainSprite(Gauge_Of(player)));
    EXPECT_EQ(Px(target_, 100, 23), P(ColourA(3)));
}

// ---------------------------------------------------------------------------
// The damage trail.

TEST_F(HudTest, TrailDrainsOncePerRunAfterItsDelay) {
    struct Case {
        const char* what;
        int32_t lifeBefore, damage;
        int32_t runs;  // runs until the trail is gone
    };
    const Case cases[] = {
        {"500 across a bar boundary", 2300, 500, 133},
        {"15 drains one per run", 5600, 15, 15},
        {"a trail past the bottom of the first bar ends there", 120, 200, 25},
    };
    Task* player = Actor(0, 0);
    Gauge_Create(player, GAUGE_STYLE_OWN);
    Task* gauge = Gauge_Of(player);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GaugeData& g = G(player);
        g.trailAmount = 0;
        Gauge_SetDamage(player, c.lifeBefore, c.damage);
        // Held: nothing drains.
        for (int i = 0; i < 300; ++i)
            Gauge_UpdateTrail(gauge, 0);
        EXPECT_EQ(g.trailAmount, c.damage);
        Gauge_SetTrailDelay(player, 3);
        for (int i = 0; i < 3; ++i)
            Gauge_UpdateTrail(gauge, 0);
        EXPECT_EQ(g.trailAmount, c.damage);
        int32_t runs = 0;
        while (g.trailAmount > 0 && runs < 1000) {
            Gauge_UpdateTrail(gauge, 0);
            ++runs;
        }
        EXPECT_EQ(runs, c.runs);
    }
    // 2300 -> 1800 in detail: 60 runs to the bottom of the bar, one to the
    // top of the bar below that drains nothing.
    GaugeData& g = G(player);
    Gauge_SetDamage(player, 2300, 500);
    Gauge_SetTrailDelay(player, 0);
    for (int i = 0; i < 60; ++i)
        Gauge_UpdateTrail(gauge, 0);
    EXPECT_EQ(g.trailPos, 0);
    EXPECT_EQ(g.trailAmount, 200);
    Gauge_UpdateTrail(gauge, 0);
    EXPECT_EQ(g.trailPos, 1000);
    EXPECT_EQ(g.trailBar, 1);
    EXPECT_EQ(g.trailAmount, 200);
    // Drain steps of a trail of 100 shrink with it: 5, 4, 3, 2, 1.
    g.trailAmount = 0;
    Gauge_SetDamage(player, 5600, 100);
    Gauge_SetTrailDelay(player, 0);
    std::vector<int32_t> steps;
    for (int32_t before = g.trailAmount; g.trailAmount > 0; before = g.trailAmount) {
        Gauge_UpdateTrail(gauge, 0);
        if (steps.empty() || steps.back() != before - g.trailAmount)
            steps.push_back(before - g.trailAmount);
    }
    EXPECT_EQ(steps, (std::vector<int32_t>{5, 4, 3, 2, 1}));
    // A hit during a running trail lengthens it; recovered life shortens it.
    Gauge_SetDamage(player, 2900, 200);
    Gauge_SetTrailDelay(player, 0);
    Gauge_UpdateTrail(gauge, 0);
    const int32_t pos = g.trailPos;
    Gauge_SetDamage(player, 2700, 100);
    EXPECT_EQ(g.trailAmount, 295);
    EXPECT_EQ(g.trailPos, pos);
    EXPECT_EQ(g.trailDelay, GAUGE_TRAIL_HELD);
    Gauge_ConsumeDamage(gauge, 45);
    EXPECT_EQ(g.trailAmount, 250);
    Gauge_ConsumeDamage(gauge, 1000);
    EXPECT_EQ(g.trailAmount, 0);
    Gauge_ConsumeDamage(nullptr, 5);
}

TEST_F(HudTest, GaugeOperationsOnAnActorWithoutGauge) {
    Task* actor = Actor(2, 1);
    Gauge_SetDamage(actor, 1000, 100);
    Gauge_SetTrailDelay(actor, 0);
    EXPECT_EQ(Gauge_ShowDamage(actor, 1000, 900), nullptr);
    Gauge_Remove(actor);
    Gauge_Remove(nullptr);
    EXPECT_EQ(TaskCounts[TASK_BATGAGE], 0);
    EXPECT_TRUE(Parts().empty());
}

// ---------------------------------------------------------------------------
// Damage chips.

TEST_F(HudTest, ChipsCutTheLostSpanFromTheBar) {
    if (!MakeParts())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    struct Chip {
        int32_t x, width;
        int32_t row;  // of the strip
    };
    struct Case {
        const char* what;
        int32_t style, before, after;
        bool returned;
        std::vector<Chip> chips;
    };
    // The own bar stands at (43, 19), the enemy bar at (295 + 42, 22).
    const Case cases[] = {
        {"across a boundary: the upper piece and the lower piece",
         GAUGE_STYLE_OWN,
         2300,
         1800,
         false,
         {{43, 75, 3}, {243, 50, 2}}},
        {"a whole bar from within a bar: no span", GAUGE_STYLE_OWN, 2300, 1300, true, {}},
        {"a whole bar from its top", GAUGE_STYLE_OWN, 2000, 1000, true, {{43, 250, 2}}},
        {"part of one bar", GAUGE_STYLE_OWN, 1600, 1200, true, {{93, 100, 2}}},
        {"one pixel", GAUGE_STYLE_OWN, 1004, 1000, true, {{43, 1, 2}}},
        {"a fall below 0 counted from 0", GAUGE_STYLE_OWN, 300, -200, true, {{43, 75, 1}}},
        {"enemy style", GAUGE_STYLE_ENEMY, 700, 200, true, {{337 + 26, 65, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Task* actor = Actor(c.style == GAUGE_STYLE_OWN ? 0 : 2, 5);
        Gauge_Create(actor, c.style);
        Task* chip = Gauge_ShowDamage(actor, c.before, c.after);
        EXPECT_EQ(chip != nullptr, c.returned && !c.chips.empty());
        const std::vector<Task*> made = Parts();
        ASSERT_EQ(made.size(), c.chips.size());
        for (size_t i = 0; i < made.size(); ++i) {
            SCOPED_TRACE(i);
            const SpriteObject* o = SprObj_Get(TASK_MainSprite(made[i]));
            ASSERT_NE(o, nullptr);
            EXPECT_EQ(o->priority, 66);
            EXPECT_EQ(o->x, c.chips[i].x);
            EXPECT_EQ(o->y, c.style == GAUGE_STYLE_OWN ? 19 : 22);
            Surface* s = *SurfSlot_Handle(made[i]->sprite->surfSlot);
            ASSERT_EQ(s->width, c.chips[i].width);
            const int32_t half = c.style == GAUGE_STYLE_OWN ? 125 : 65;
            const int32_t w = c.style == GAUGE_STYLE_OWN ? 250 : 130;
            // The chip is the right end of the row, its first column the
            // row's first column.
            EXPECT_EQ(Px(s, 0, 2), P(ColourA(c.chips[i].row)));
            for (int32_t x = 1; x < s->width; ++x) {
                const int32_t col = w - s->width + x;
                ASSERT_EQ(Px(s, x, 2),
                          P(col < half ? ColourA(c.chips[i].row) : ColourB(c.chips[i].row)))
                    << x;
            }
        }
        // The chips fall and are gone 70 frames later.
        for (int i = 0; i < 69; ++i)
            TASK_RunAll();
        EXPECT_EQ(Parts().size(), c.chips.size());
        TASK_RunAll();
        EXPECT_TRUE(Parts().empty());
        TASK_Delete(actor);
    }
}

// ---------------------------------------------------------------------------
// Places.

TEST_F(HudTest, GaugesCloseUpWhenOneGoes) {
    Task* player = Actor(0, 0);
    Gauge_Create(player, GAUGE_STYLE_OWN);
    EXPECT_EQ(Calls.back().slot, 0);
    EXPECT_EQ(Calls.back().x, 32);
    EXPECT_EQ(Calls.back().y, 444);
    Task* lead[3];
    for (int i = 0; i < 3; ++i) {
        lead[i] = Actor(2, 1 + i);
        Gauge_Create(lead[i], GAUGE_STYLE_OWN);
        EXPECT_EQ(G(lead[i]).x, 328);
        EXPECT_EQ(G(lead[i]).y, 18 * i);
        EXPECT_EQ(SprObj_Get(TASK_MainSprite(Gauge_Of(lead[i])))->priority, 104 - i);
    }
    Task* ally[2];
    for (int i = 0; i < 2; ++i) {
        ally[i] = Actor(1, 4 + i);
        Gauge_Create(ally[i], GAUGE_STYLE_OWN);
        EXPECT_EQ(G(ally[i]).index, i + 1);
        EXPECT_EQ(G(ally[i]).y, (i + 3) * 18);
    }
    Task* enemy[4];
    for (int i = 0; i < 4; ++i) {
        enemy[i] = Actor(2, 6 + i);
        Gauge_Create(enemy[i], GAUGE_STYLE_ENEMY);
        EXPECT_EQ(G(enemy[i]).index, i);
        EXPECT_EQ(G(enemy[i]).x, i % 2 ? 467 : 295);
        EXPECT_EQ(G(enemy[i]).y, i / 2 * 16);
    }
    EXPECT_EQ(Hud.allyGauges, 2);
    EXPECT_EQ(Hud.leadGauges, 3);

    // The leading enemy of index 0 goes: the others move up, the new first
    // one shows the red display.
    Calls.clear();
    Gauge_Remove(lead[0]);
    EXPECT_EQ(Hud.leadGauges, 2);
    EXPECT_EQ(G(lead[1]).index, 0);
    EXPECT_EQ(G(lead[1]).y, 0);
    EXPECT_EQ(G(lead[2]).y, 18);
    EXPECT_EQ(SprObj_Get(TASK_MainSprite(Gauge_Of(lead[1])))->priority, 104);
    bool red = false;
    for (const WazaCall& c : Calls)
        red |= c.what == 0 && c.slot == 2 * 2 && c.kind == 0 && c.x == 360 && c.y == 444;
    EXPECT_TRUE(red);

    // The ally of index 1 goes: the ally of index 2 takes its place at 54.
    Gauge_Remove(ally[0]);
    EXPECT_EQ(G(ally[1]).index, 1);
    EXPECT_EQ(G(ally[1]).y, 54);
    EXPECT_EQ(Hud.allyGauges, 1);

    // The enemy-style gauge of row 1 goes: row 3 moves up in the right
    // column, the left column stays; a new one takes the lowest free row.
    Gauge_Remove(enemy[1]);
    EXPECT_EQ(G(enemy[0]).index, 0);
    EXPECT_EQ(G(enemy[2]).index, 2);
    EXPECT_EQ(G(enemy[3]).index, 1);
    EXPECT_EQ(G(enemy[3]).y, 0);
    EXPECT_EQ(G(enemy[3]).x, 467);
    Task* late = Actor(2, 10);
    Gauge_Create(late, GAUGE_STYLE_ENEMY);
    EXPECT_EQ(G(late).index, 3);

    // The player's gauge goes: the allies keep their places.
    Gauge_Remove(player);
    EXPECT_EQ(G(ally[1]).index, 1);
    EXPECT_EQ(Gauge_Of(player), nullptr);
}

TEST_F(HudTest, MoveGaugeDisplaysOfAPairAreKilledTogether) {
    Task* player = Actor(0, 3);
    Task* enemy = Actor(2, 7);
    Calls.clear();
    Gauge_KillWazaGauges(&Meka_SlotOf(enemy)->gauges);
    ASSERT_EQ(Calls.size(), 2u);
    EXPECT_EQ(Calls[0].slot, 14);
    EXPECT_EQ(Calls[1].slot, 15);
    // The player's pair has no blue display of its own: another actor's
    // display is left alone.
    Calls.clear();
    Gauge_KillWazaGauges(&Meka_SlotOf(player)->gauges);
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].slot, 6);
    Gauge_KillWazaGauges(nullptr);
}

// ---------------------------------------------------------------------------
// The combo counter.

class ComboTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        if (!MakeParts())
            GTEST_SKIP() << "ImageMagick's convert is not installed";
        player_ = Actor(0, 0);
        BattleWorld.playerSlot = 0;
        display_ = ComboDisplay_Create(2, 240);
        ASSERT_NE(display_, nullptr);
    }
    // Runs the display with the player at hits.
    void Hits(int32_t hits) {
        MekaSlots[0].comboHits = hits;
        ComboDisplay_Update(display_, 0);
    }
    // The frame shown at each digit position, -1 for an empty one.
    std::vector<int32_t> Digits() {
        std::vector<int32_t> out;
        ComboData* c = ComboDisplay_Data(display_);
        for (const TaskRef& r : c->digits) {
            const SpriteObject* o = SprObj_Get(TASK_MainSprite(TASK_Resolve(r)));
            out.push_back(o ? o->frame : -1);
        }
        return out;
    }
    Task* player_ = nullptr;
    Task* display_ = nullptr;
};

TEST_F(ComboTest, CountShowsRightAlignedAndReplacesChangedDigits) {
    struct Step {
        int32_t hits;
        std::vector<int32_t> digits;
        size_t parts;  // PARTS tasks alive right after
    };
    // The second hit brings the label, its glow, the digit and its glow; a
    // replaced digit and its glow stay until they have left.
    const Step steps[] = {
        {1, {-1, -1, -1, -1}, 0},  {2, {-1, -1, -1, 2}, 4},  {9, {-1, -1, -1, 9}, 6},
        {10, {-1, -1, 1, 0}, 10},  {100, {-1, 1, 0, 0}, 14}, {101, {-1, 1, 0, 1}, 16},
        {12000, {9, 9, 9, 9}, 24},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.hits);
        Hits(s.hits);
        EXPECT_EQ(Digits(), s.digits);
        EXPECT_EQ(Parts().size(), s.parts);
    }
    EXPECT_EQ(ComboDisplay_Data(display_)->shown, COMBO_SHOWN_MAX);
}

TEST_F(ComboTest, NineToTenSendsTheNineAway) {
    Hits(2);
    Hits(9);
    ComboData* c = ComboDisplay_Data(display_);
    const TaskRef nine = c->digits[3], nineGlow = c->glows[3];
    ASSERT_NE(TASK_Resolve(nine), nullptr);
    Task* label = TASK_Resolve(c->label);
    Hits(10);
    EXPECT_EQ(Digits(), (std::vector<int32_t>{-1, -1, 1, 0}));
    EXPECT_EQ(TASK_Resolve(c->label), label);
    // The nine rises and is gone after 10 frames; its glow after 3.
    ASSERT_NE(TASK_Resolve(nine), nullptr);
    EXPECT_EQ(SprObj_Get(TASK_MainSprite(TASK_Resolve(nine)))->frame, 9);
    const int32_t y0 = SprObj_Get(TASK_MainSprite(TASK_Resolve(nine)))->y;
    for (int i = 0; i < 3; ++i)
        TASK_RunAll();
    EXPECT_EQ(TASK_Resolve(nineGlow), nullptr);
    for (int i = 3; i < 9; ++i)
        TASK_RunAll();
    ASSERT_NE(TASK_Resolve(nine), nullptr);
    EXPECT_LT(SprObj_Get(TASK_MainSprite(TASK_Resolve(nine)))->y, y0);
    TASK_RunAll();
    EXPECT_EQ(TASK_Resolve(nine), nullptr);
    // The new digits stand where they were brought: position 2 at x 70.
    EXPECT_EQ(SprObj_Get(TASK_MainSprite(TASK_Resolve(c->digits[2])))->x, 2 + 68);
}

TEST_F(ComboTest, ComboEndShowsTheDamageAndFlushes) {
    struct Case {
        const char* what;
        int32_t hits, damage;
        std::vector<int32_t> damageFrames;  // digit frames made at the end
        int32_t firstX;
    };
    const Case cases[] = {
        {"2345 shows 234 from position 1", 5, 2345, {2, 3, 4}, 2 + 34},
        {"below 10 shows nothing", 5, 9, {}, 0},
        {"one hit: no damage, nothing to send away", 1, 2345, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (Task* t : Parts())
            TASK_Delete(t);
        Hits(c.hits);
        const size_t before = Parts().size();
        MekaSlots[0].comboDamage = c.damage;
        if (c.hits >= 2)
            ComboDisplay_Show(display_);
        ComboDisplay_Flush(display_);
        EXPECT_EQ(Digits(), (std::vector<int32_t>{-1, -1, -1, -1}));
        EXPECT_FALSE(TASK_Resolve(ComboDisplay_Data(display_)->label));
        // The damage: each digit with its glow, the label with its glow.
        const size_t made = c.damageFrames.empty() ? 0 : 2 * c.damageFrames.size() + 2;
        const std::vector<Task*> parts = Parts();
        ASSERT_EQ(parts.size(), before + made);
        std::vector<int32_t> frames;
        int32_t firstX = 0;
        for (size_t i = before; i < parts.size(); ++i) {
            const SpriteObject* o = SprObj_Get(TASK_MainSprite(parts[i]));
            if (o->frame < 10) {
                if (frames.empty())
                    firstX = o->x;
                frames.push_back(o->frame);
            }
        }
        EXPECT_EQ(frames, c.damageFrames);
        if (!frames.empty()) {
            EXPECT_EQ(firstX, c.firstX);
        }
        // The flushed count leaves after 60 frames, the damage after 70.
        for (int i = 0; i < 70; ++i)
            TASK_RunAll();
        EXPECT_TRUE(Parts().empty());
        Hits(0);
    }
}

TEST_F(ComboTest, ThePlayersComboEndReachesTheDisplay) {
    Task* enemy = Actor(2, 1);
    Gauge_Create(enemy, GAUGE_STYLE_OWN);
    Gauge_SetDamage(enemy, 3000, 400);
    // An enemy's combo end leaves the player's count alone.
    Hits(5);
    MekaSlot& e = *Meka_SlotOf(enemy);
    e.comboHits = 3;
    e.comboDamage = 500;
    Meka_EndCombo(enemy);
    EXPECT_EQ(Digits(), (std::vector<int32_t>{-1, -1, -1, 5}));
    EXPECT_EQ(Parts().size(), 4u);
    // The player's: the count leaves, the damage (2345: 234) rises, and the
    // opponents' trails are let go.
    MekaSlots[0].comboHits = 5;
    MekaSlots[0].comboDamage = 2345;
    MekaSlots[0].inCombo = 0;
    Meka_EndCombo(player_);
    EXPECT_EQ(Digits(), (std::vector<int32_t>{-1, -1, -1, -1}));
    EXPECT_EQ(TASK_Resolve(ComboDisplay_Data(display_)->label), nullptr);
    EXPECT_EQ(Parts().size(), 4u + 8u);
    EXPECT_EQ(G(enemy).trailDelay, 0);
    EXPECT_EQ(MekaSlots[0].comboHits, 0);
}

TEST_F(ComboTest, NoPlayerCountsNothingAndASecondDisplayIsRefused) {
    BattleWorld.playerSlot = -1;
    MekaSlots[0].comboHits = 5;
    ComboDisplay_Update(display_, 0);
    EXPECT_EQ(ComboDisplay_Data(display_)->shown, 0);
    EXPECT_TRUE(Parts().empty());
    const TaskRef kept = BattleWorld.comboDisplay;
    EXPECT_EQ(ComboDisplay_Create(2, 240), nullptr);
    EXPECT_EQ(TASK_Resolve(BattleWorld.comboDisplay), display_);
    EXPECT_EQ(BattleWorld.comboDisplay.generation, kept.generation);
    // A label deleted with the battle's PARTS tasks comes in again.
    BattleWorld.playerSlot = 0;
    Hits(3);
    TASK_DeleteBattle();
    Hits(0);
    Hits(2);
    EXPECT_TRUE(TASK_Resolve(ComboDisplay_Data(display_)->label));
    ComboDisplay_Delete(display_);
    EXPECT_TRUE(Parts().empty());
    EXPECT_EQ(TASK_Resolve(BattleWorld.comboDisplay), nullptr);
    ComboDisplay_Delete(nullptr);
    ComboDisplay_Show(nullptr);
    ComboDisplay_Flush(nullptr);
}

// ---------------------------------------------------------------------------
// The battle's begin and end.

TEST_F(HudTest, BeginAndEndMakeAndRemoveEverything) {
    if (!MakeParts())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    Bat_FreeParts();
    Actor(0, 0);
    Actor(2, 1);
    BattleWorld.playerSlot = 0;
    Bat_Begin(1, 0, 0, 1, 0);
    EXPECT_EQ(TaskCounts[TASK_BATGAGE], 2);
    EXPECT_NE(TASK_Resolve(BattleWorld.comboDisplay), nullptr);
    EXPECT_GE(Hud.partsBitmap, 0);
    Bat_End();
    EXPECT_EQ(TaskCounts[TASK_BATGAGE], 0);
    EXPECT_EQ(TASK_Resolve(BattleWorld.comboDisplay), nullptr);
    EXPECT_EQ(Hud.partsBitmap, -1);
    EXPECT_EQ(BattleWorld.partsSprSlot, -1);
    EXPECT_EQ(Hud.leadGauges, 0);
    // Freeing twice releases nothing that is not the sheet's.
    const int32_t used = SurfSlot_Count();
    Bat_FreeParts();
    EXPECT_EQ(SurfSlot_Count(), used);
}

// ---------------------------------------------------------------------------
// The sample's sheet.

TEST_F(HudTest, SampleSheetHoldsWhatTheHudReads) {
    const char* bin = std::getenv("TESS_BINARY_DIR");
    const std::string sample = bin ? std::string(bin) + "/sample/" : "";
    if (sample.empty() || !std::filesystem::exists(sample + "Bmp.pac"))
        GTEST_SKIP() << "the sample data is not built";
    ASSERT_EQ(archive_.OpenPac((sample + "Bmp.pac").c_str()), 1);
    Bat_LoadParts();
    ASSERT_GE(Hud.partsBitmap, 0);
    ASSERT_GE(BattleWorld.partsSprSlot, 0);
    for (int32_t f : {0, 9, 10, 19, 20, 29, 30, 31, 32, 33, 35}) {
        SCOPED_TRACE(f);
        EXPECT_EQ(Spr_IsFrameLoaded(BattleWorld.partsSprSlot, f), 1);
        EXPECT_NE(Spr_GetFrame(BattleWorld.partsSprSlot, f)->chipCount, 0);
    }
    // Every row of both strips is coloured over the whole bar width (black
    // would be the key), and so is the own style's frame.
    const Surface* parts = *SurfSlot_Handle(Hud.partsBitmap);
    struct Strip {
        int32_t y, height, width;
    };
    for (const Strip& st : {Strip{32, 10, 250}, Strip{160, 7, 130}}) {
        for (int32_t row = 0; row <= 10; ++row) {
            for (int32_t x : {0, st.width / 2, st.width - 1}) {
                for (int32_t dy : {0, st.height - 1}) {
                    ASSERT_NE(Px(parts, x, st.y + row * st.height + dy), 0)
                        << "strip " << st.y << " row " << row << " x " << x;
                }
            }
        }
    }
    for (int32_t x : {0, 150, 305})
        EXPECT_NE(Px(parts, x, 8), 0);
    // The icons: set 4 at the first frame of animation 0, then set by set.
    BattleWorld.iconSprSlot = Spr_FindFree();
    ASSERT_EQ(Spr_Load(BattleWorld.iconSprSlot, "Bmp\\BatParts\\mini.spr", 0), 1);
    const int32_t first = Spr_GetAnimFrame(BattleWorld.iconSprSlot, 0, 0);
    ASSERT_GE(first, 0);
    for (int32_t set = 4; set <= 5; ++set)
        EXPECT_EQ(Spr_IsFrameLoaded(BattleWorld.iconSprSlot, first + set - 4), 1);
    Spr_Free(BattleWorld.iconSprSlot, 1);
    BattleWorld.iconSprSlot = -1;
    Bat_FreeParts();
}

}  // namespace
