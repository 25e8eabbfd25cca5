// The list menus' scroll bar (its layout for the shop's list, a short
// thumb, an empty list, drags and clicks clamped at both ends), the shop's
// item table and purchases over records set up here (a purchase, each
// refusal, characters the id table lacks, the partner slots' ceiling), the
// stage select's opening layout and row markers, and both screens driven
// frame by frame over the built sample: a purchase saved when the shop
// closes, a closed round refused and an open one chosen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <vector>

#include "adv/advgame.h"
#include "battle/scenario.h"
#include "engine/sprobj.h"
#include "modes/chrsel.h"
#include "modes/menuscrollbar.h"
#include "modes/modes.h"
#include "modes/record.h"
#include "modes/shop.h"
#include "modes/stagesel.h"
#include "modes/survivalwaves.h"
#include "platform/input/input.h"
#include "platform/io/path.h"
#include "tests/modes/modes_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(MenuScrollBarLayout, TrackThumbAndPositionOverTheListSize) {
    struct Case {
        int32_t top, bottom, total, page, position;
        int32_t track, thumb, trackTop, wantPosition, thumbY;
    };
    const Case cases[] = {
        // The shop's bar.
        {8, 472, 82, 7, 0, 416, 35, 32, 0, 32},
        // A long list: the thumb is never shorter than 4 pixels.
        {8, 472, 10000, 7, 0, 416, 4, 32, 0, 32},
        // Empty, and shorter than the page: everything shown.
        {8, 472, 0, 7, 5, 416, 416, 32, 0, 32},
        {8, 472, 3, 7, 2, 416, 416, 32, 0, 32},
        // Built at a position: the thumb where SetPosition puts it.
        {40, 472, 36, 10, 20, 384, 106, 64, 20, 64 + 384 * 20 / 36},
        // Past the end: the last page.
        {8, 472, 82, 7, 99, 416, 35, 32, 75, 32 + 416 * 75 / 82},
    };
    for (const Case& c : cases) {
        MenuScrollBar bar;
        EXPECT_EQ(bar.Layout(0, c.top, c.bottom, c.total, c.page, c.position), 1);
        EXPECT_EQ(bar.trackLength, c.track) << c.total;
        EXPECT_EQ(bar.thumbLength, c.thumb) << c.total;
        EXPECT_EQ(bar.trackTop, c.trackTop) << c.total;
        EXPECT_EQ(bar.position, c.wantPosition) << c.total;
        EXPECT_EQ(bar.thumbY, c.thumbY) << c.total;
    }
    MenuScrollBar tooShort;
    EXPECT_EQ(tooShort.Layout(0, 8, 56, 82, 7, 0), 0);
}

TEST(MenuScrollBarLayout, DragsAndHalfPagesStayInTheList) {
    MenuScrollBar bar;
    ASSERT_EQ(bar.Layout(212, 8, 472, 82, 7, 0), 1);
    bar.DragTo(10000);
    EXPECT_EQ(bar.thumbY, 32 + 416 - 35);
    EXPECT_EQ(bar.position, 75);
    bar.DragTo(-50);
    EXPECT_EQ(bar.thumbY, 32);
    EXPECT_EQ(bar.position, 0);
    // An arrow's half page is 3 entries for a page of 7.
    bar.SetPosition(bar.position - bar.page / 2);
    EXPECT_EQ(bar.position, 0);
    bar.SetPosition(74 + bar.page / 2);
    EXPECT_EQ(bar.position, 75);
    // An empty list neither divides by zero nor moves.
    MenuScrollBar empty;
    ASSERT_EQ(empty.Layout(0, 8, 472, 0, 7, 0), 1);
    empty.DragTo(300);
    empty.SetPosition(4);
    EXPECT_EQ(empty.position, 0);
}

TEST(ShopTable, PricesRoundsAndPrerequisitesAddUp) {
    int64_t prices = 0, rounds = 0, needs6 = 0, characters = 0;
    for (int32_t i = 0; i < SHOP_ITEMS; ++i) {
        prices += ShopItems[i].price;
        rounds += std::max(ShopItems[i].round, 0);
        needs6 += ShopItems[i].prerequisite == 6;
        characters += ShopItemCharacter[i] >= 0;
    }
    EXPECT_EQ(prices, 9300 + 15200 + 19325);
    EXPECT_EQ(rounds, 305 + 1215 + 1944);
    EXPECT_EQ(needs6, 2 + 40);  // items 7 and 8, every partner
    EXPECT_EQ(characters, 82 - 9);
    for (int32_t i = 1; i <= 5; ++i)
        EXPECT_EQ(ShopItems[i].prerequisite, i - 1);
    // The player and partner lists name the same characters at the start.
    for (int32_t i = 0; i < 15; ++i)
        EXPECT_EQ(ShopItemCharacter[9 + i], ShopItemCharacter[42 + i]) << i;
}

class ShopRecord : public ::testing::Test {
protected:
    void SetUp() override { Record_SetDefaults(&record_); }
    BattleRecord record_ = {};
};

TEST_F(ShopRecord, APurchasePaysAndTakesEffect) {
    record_.shopPoints = 100;
    record_.bestRound = 5;
    EXPECT_EQ(Shop_ItemState(record_, 0).status, SHOP_AVAILABLE);
    EXPECT_EQ(Shop_ItemState(record_, 1).flag[0], 1);
    ASSERT_EQ(Shop_Buy(&record_, 0), 1);
    EXPECT_EQ(record_.shopPoints, 50);
    EXPECT_EQ(record_.startRoundGap, 5);
    EXPECT_EQ(record_.itemBought[0], 1);
    EXPECT_EQ(Shop_ItemState(record_, 0).status, SHOP_BOUGHT);
    // Item 1 no longer waits for item 0, only for its round.
    const ShopItemState next = Shop_ItemState(record_, 1);
    EXPECT_EQ(next.flag[0], 0);
    EXPECT_EQ(next.status, SHOP_TOO_EXPENSIVE);
    // Bought once only.
    record_.shopPoints = 1000;
    EXPECT_EQ(Shop_Buy(&record_, 0), 0);
    EXPECT_EQ(record_.shopPoints, 1000);
}

TEST_F(ShopRecord, RefusalsChangeNothing) {
    struct Case {
        int32_t item, points, bestRound, status;
    };
    const Case cases[] = {
        {0, 49, 5, SHOP_TOO_EXPENSIVE},      // too expensive
        {0, 100, 4, SHOP_ROUND_UNMET},       // the round not reached
        {1, 500, 50, SHOP_PREREQ_MISSING},   // item 0 not bought
        {42, 500, 50, SHOP_PREREQ_MISSING},  // every partner needs item 6
        {-1, 500, 50, SHOP_TOO_EXPENSIVE},  {82, 500, 50, SHOP_TOO_EXPENSIVE},
    };
    for (const Case& c : cases) {
        Record_SetDefaults(&record_);
        record_.shopPoints = c.points;
        record_.bestRound = c.bestRound;
        const BattleRecord before = record_;
        EXPECT_EQ(Shop_ItemState(record_, c.item).status, c.status) << c.item;
        EXPECT_EQ(Shop_Buy(&record_, c.item), 0) << c.item;
        EXPECT_EQ(std::memcmp(&before, &record_, sizeof record_), 0) << c.item;
    }
}

TEST_F(ShopRecord, CharactersAndPartnerSlots) {
    record_.shopPoints = 100000;
    record_.bestRound = 200;
    // Item 14: character 62 (slot 26) becomes playable.
    ASSERT_EQ(Shop_Buy(&record_, 14), 1);
    EXPECT_EQ(record_.entries[ChrSelMode::FindCharacter(62)].selectable, 1);
    // Item 13: character 82 has no slot; paid and marked, no entry changes.
    const BattleRecord before = record_;
    ASSERT_EQ(Shop_Buy(&record_, 13), 1);
    EXPECT_EQ(record_.shopPoints, before.shopPoints - 50);
    EXPECT_EQ(record_.itemBought[13], 1);
    EXPECT_EQ(std::memcmp(record_.entries, before.entries, sizeof record_.entries), 0);
    // Item 6 opens the partners; item 70 makes character 6 one.
    ASSERT_EQ(Shop_Buy(&record_, 6), 1);
    ASSERT_EQ(Shop_Buy(&record_, 70), 1);
    EXPECT_EQ(record_.entries[ChrSelMode::FindCharacter(6)].partnerAllowed, 1);
    // Two partner slots at most, whatever the record held.
    record_.partnerSlots = 2;
    ASSERT_EQ(Shop_Buy(&record_, 7), 1);
    EXPECT_EQ(record_.partnerSlots, 2);
    ASSERT_EQ(Shop_Buy(&record_, 8), 1);
    EXPECT_EQ(record_.repeatPicks, 1);
}

TEST_F(ShopRecord, StageSelectLayouts) {
    // A first visit: rounds 1 to 6, only round 1 open.
    StageSelLayout l = StageSel_Layout(record_);
    EXPECT_EQ(l.entries, 6);
    EXPECT_EQ(l.selectable, 1);
    EXPECT_EQ(l.rows, 6);
    EXPECT_EQ(l.first, 0);
    EXPECT_EQ(l.cursor, 0);
    // Best round 30 with no gap: the latest round in the middle row.
    record_.bestRound = 30;
    record_.startRoundGap = 0;
    record_.lastRound = 20;
    l = StageSel_Layout(record_);
    EXPECT_EQ(l.entries, 36);
    EXPECT_EQ(l.selectable, 31);
    EXPECT_EQ(l.rows, 10);
    EXPECT_EQ(l.first, 15);
    EXPECT_EQ(l.cursor, 5);
    record_.lastRound = 33;
    EXPECT_EQ(StageSel_Layout(record_).first, 26);
}

TEST_F(ShopRecord, StageSelectRowMarkers) {
    Survival_FillTables();
    record_.bestRound = 12;
    // Round 10 passed, round 20 still to come; round 11's notice waits
    // until it is won; beyond the best round the wave is unknown.
    EXPECT_EQ(StageSel_RowLook(record_, -1, 9).marker, 1);
    EXPECT_EQ(StageSel_RowLook(record_, -1, 19).marker, 0);
    EXPECT_EQ(StageSel_RowLook(record_, -1, 10).marker, 2);
    record_.rewardTaken[0] = 1;
    EXPECT_EQ(StageSel_RowLook(record_, -1, 10).marker, 3);
    EXPECT_EQ(StageSel_RowLook(record_, -1, 4).marker, -1);
    EXPECT_EQ(StageSel_RowLook(record_, -1, 12).unknown, 0);
    EXPECT_EQ(StageSel_RowLook(record_, -1, 13).unknown, 1);
}

// Both screens over the built sample.
class ListMenus : public modes_test::SampleModesTest {
protected:
    void SetUp() override {
        SampleModesTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // The record is saved into a folder of the test's own.
        old_ = std::filesystem::current_path();
        ASSERT_FALSE(tmp_.path().empty());
        std::filesystem::current_path(tmp_.path());
        ASSERT_EQ(Path_SetBaseDir(), 1);
        std::filesystem::create_directory("Save");
        AdvArchive = BattleArchive;
        saved_ = SurvivalRecord;
        Record_SetDefaults(&SurvivalRecord);
        Survival_FillTables();
        Mode_Runners = {nullptr, [] {
                            TASK_RunAll();
                            SprObj_AnimateAll();
                        }};
        savedHooks_ = SCR_Modes;
        Modes_Install();
        Shop.ResetForTest();
        StageSel.ResetForTest();
        GameInput = InputState{};
        AdvMouse = AdvMouseBlock{};
    }
    void TearDown() override {
        Shop.ResetForTest();
        StageSel.ResetForTest();
        SCR_Modes = savedHooks_;
        Mode_Runners = savedRunners_;
        SurvivalRecord = saved_;
        GameInput = InputState{};
        AdvArchive = nullptr;
        if (!old_.empty())
            std::filesystem::current_path(old_);
        BaseDir[0] = '\0';
        SampleModesTest::TearDown();
    }

    // One frame with these repeat pulses and presses; the frame's result.
    static int Step(ModeObject& m, uint16_t repeat = 0, uint16_t pressed = 0) {
        GameInput.repeat = repeat;
        GameInput.pressed = pressed;
        const int r = m.Frame();
        GameInput.repeat = GameInput.pressed = 0;
        return r;
    }
    // Frames until the state is reached (true) or 200 have run.
    static bool RunTo(BattleModeObject& m, int32_t state) {
        for (int i = 0; i < 200 && m.state != state; ++i) {
            if (Step(m) == 2)
                return false;
        }
        return m.state == state;
    }

    TempDir tmp_{"tessshop"};
    std::filesystem::path old_;
    BattleRecord saved_ = {};
    // Taken as the test is made, before a set-up that may skip.
    ModeFrameRunners savedRunners_ = Mode_Runners;
    ScenarioModeHooks savedHooks_ = {};
};

TEST_F(ListMenus, ShopBuysAndSavesWhenItCloses) {
    SurvivalRecord.shopPoints = 100;
    SurvivalRecord.bestRound = 5;
    const int32_t none[1] = {0};
    SCR_OpenMode(SCRMODE_SHOP, none);
    ASSERT_EQ(GameMode, GM_SHOP);
    EXPECT_EQ(Shop.top, 0);
    EXPECT_EQ(Shop.selected, 2);
    ASSERT_TRUE(RunTo(Shop, SHOP_BROWSE));
    EXPECT_EQ(Shop.bar.trackLength, 416);
    // Item 2 is refused; up twice to item 0, bought.
    Step(Shop, 0, BTN_A);
    EXPECT_EQ(SurvivalRecord.shopPoints, 100);
    Step(Shop, BTN_UP);
    Step(Shop, BTN_UP);
    Step(Shop, 0, BTN_A);
    EXPECT_EQ(SurvivalRecord.itemBought[0], 1);
    EXPECT_EQ(SurvivalRecord.shopPoints, 50);
    EXPECT_EQ(Trace("shop buy").size(), 1u);
    EXPECT_EQ(Trace("shop buy 0 points 50").size(), 1u);
    // Item 1's row no longer waits for item 0; it is too expensive now.
    EXPECT_EQ(Shop.rows[1].flag[0], 0);
    EXPECT_EQ(Shop.rows[1].flag[2], 1);
    // Scrolling stops at item 75.
    for (int i = 0; i < 15; ++i)
        Step(Shop, BTN_RIGHT);
    EXPECT_EQ(Shop.top, SHOP_TOP_MAX);
    EXPECT_EQ(Shop.bar.position, SHOP_TOP_MAX);
    // B asks; left chooses to leave; A leaves and saves.
    Step(Shop, 0, BTN_B);
    ASSERT_EQ(Shop.state, SHOP_LEAVE_QUESTION);
    EXPECT_EQ(Shop.choice, 1);
    Step(Shop, BTN_LEFT);
    EXPECT_EQ(Shop.choice, 0);
    Step(Shop, 0, BTN_A);
    int r = 0;
    for (int i = 0; i < 200 && r != 2; ++i)
        r = Step(Shop);
    ASSERT_EQ(r, 2);
    BattleRecord onDisk = {};
    ASSERT_EQ(Record_ReadFile(BATTLE_RECORD_FILE, &onDisk), RECORD_OK);
    EXPECT_EQ(onDisk.itemBought[0], 1);
    EXPECT_EQ(onDisk.shopPoints, 50);
    EXPECT_EQ(onDisk.startRoundGap, 5);
}

TEST_F(ListMenus, StageSelectRefusesAClosedRoundAndReturnsAnOpenOne) {
    const int32_t none[1] = {0};
    SCR_OpenMode(SCRMODE_STAGESEL, none);
    ASSERT_EQ(GameMode, GM_STAGESEL);
    EXPECT_EQ(StageSel.entryCount, 6);
    EXPECT_EQ(StageSel.selectableCount, 1);
    ASSERT_TRUE(RunTo(StageSel, STAGESEL_BROWSE));
    EXPECT_EQ(StageSel.bar.thumbLength, StageSel.bar.trackLength);
    // Round 2 is closed: refused, the result stays at its entry.
    Step(StageSel, BTN_DOWN);
    Step(StageSel, 0, BTN_A);
    EXPECT_EQ(StageSel.state, STAGESEL_BROWSE);
    EXPECT_EQ(StageSel.result, 1);
    Step(StageSel, BTN_UP);
    Step(StageSel, 0, BTN_A);
    int r = 0;
    for (int i = 0; i < 200 && r != 2; ++i)
        r = Step(StageSel);
    ASSERT_EQ(r, 2);
    EXPECT_EQ(SCR_Modes.stageSelResult(), 0);
}

// The sprite object of a task the shop holds; null when it is gone.
const SpriteObject* ShopObj(const TaskRef& ref) {
    const Task* t = TASK_Resolve(ref);
    return t ? SprObj_Peek(TASK_MainSprite(t)) : nullptr;
}

// Where a row rests in each status, too expensive to bought.
constexpr int32_t kRowRestX[5] = {508, 428, 348, 240, 160};

TEST_F(ListMenus, ShopRowsComeToRestAtTheirStatusWithOnlyTheirUnmetMarks) {
    // Item 0 bought, item 1 on sale, items 2 and 3 each missing the one
    // before, item 4 beyond its round, items 5 and 6 beyond the points.
    SurvivalRecord.shopPoints = 380;
    SurvivalRecord.bestRound = 20;
    SurvivalRecord.itemBought[0] = 1;
    const int32_t none[1] = {0};
    SCR_OpenMode(SCRMODE_SHOP, none);
    ASSERT_TRUE(RunTo(Shop, SHOP_BROWSE));
    for (int i = 0; i < 200; ++i)
        Step(Shop);
    int32_t want[SHOP_ROWS] = {SHOP_BOUGHT,         SHOP_AVAILABLE,   SHOP_PREREQ_MISSING,
                               SHOP_PREREQ_MISSING, SHOP_ROUND_UNMET, SHOP_TOO_EXPENSIVE,
                               SHOP_TOO_EXPENSIVE};
    auto check = [&](const char* when) {
        for (int32_t r = 0; r < SHOP_ROWS; ++r) {
            const ShopRow& row = Shop.rows[r];
            EXPECT_EQ(row.status, want[r]) << when << " row " << r;
            const SpriteObject* o = ShopObj(row.row);
            ASSERT_NE(o, nullptr);
            // The shakes leave the row where its slide took it.
            EXPECT_EQ(o->x, kRowRestX[want[r]]) << when << " row " << r;
            EXPECT_EQ(o->y, 16 + 64 * r) << when << " row " << r;
            for (int32_t k = 0; k < 3; ++k) {
                // A met requirement's mark has fallen away; an unmet one
                // stands still over its panel after its knock.
                const SpriteObject* mark = ShopObj(row.mark[k]);
                EXPECT_EQ(mark != nullptr, row.flag[k] == 1) << when << " row " << r << " k " << k;
                if (mark) {
                    EXPECT_EQ(mark->x, 268 + 80 * k);
                    EXPECT_EQ(mark->y, 16 + 64 * r + 8);
                }
            }
        }
    };
    check("opened");
    // Lower priorities are drawn over higher ones: the backdrops lie under
    // each row, its panels and its cursor.
    for (const TaskRef& backdrop : Shop.backdrops) {
        const SpriteObject* b = ShopObj(backdrop);
        ASSERT_NE(b, nullptr);
        for (const ShopRow& row : Shop.rows) {
            for (const TaskRef* part : {&row.row, &row.cursor, &row.panel[0], &row.mark[0]}) {
                if (const SpriteObject* o = ShopObj(*part)) {
                    EXPECT_GT(b->priority, o->priority);
                }
            }
        }
    }
    // Item 1 bought (280 points left): its row is stamped and slides back,
    // item 2 slides on to sale, item 4 back to the price block.
    Step(Shop, BTN_UP);
    Step(Shop, 0, BTN_A);
    ASSERT_EQ(SurvivalRecord.itemBought[1], 1);
    for (int i = 0; i < 200; ++i)
        Step(Shop);
    want[1] = SHOP_BOUGHT;
    want[2] = SHOP_AVAILABLE;
    want[4] = SHOP_TOO_EXPENSIVE;
    check("bought");
}

TEST_F(ListMenus, ShopKeeperTurnsThroughHisFacings) {
    const int32_t none[1] = {0};
    SCR_OpenMode(SCRMODE_SHOP, none);
    ASSERT_GE(Shop.keeperFile, 0);
    // The sample's file: animation a is frames 8a to 8a + 7.
    ASSERT_EQ(Spr_GetAnimFrame(Shop.keeperFile, 7, 0), 56);
    // The facings a run of frames shows, each with how long it stood.
    struct Run {
        int32_t anim, facing, frames;
    };
    auto watch = [&](int32_t n) {
        std::vector<Run> runs;
        for (int i = 0; i < n; ++i) {
            Step(Shop);
            const SpriteObject* o = ShopObj(Shop.keeper.task);
            if (!o)
                break;
            const int32_t anim = o->frame / 8, facing = o->frame & 7;
            if (runs.empty() || runs.back().anim != anim || runs.back().facing != facing)
                runs.push_back({anim, facing, 0});
            runs.back().frames++;
        }
        return runs;
    };
    // Entering: the standing facings backwards from 0, four frames each,
    // while he walks to x 100.
    std::vector<Run> runs = watch(40);
    ASSERT_EQ(runs.size(), 8u);
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].anim, 7);
        EXPECT_EQ(runs[i].facing, int32_t(8 - i) & 7) << i;
        if (i > 0 && i < 7) {
            EXPECT_EQ(runs[i].frames, 4) << i;
        }
    }
    EXPECT_EQ(ShopObj(Shop.keeper.task)->x, 100);
    ASSERT_TRUE(RunTo(Shop, SHOP_BROWSE));

    // Spins by their animation, direction and pace, once or looping.
    struct Case {
        int32_t anim, reverse, perStep, loop, frames;
    };
    const Case cases[] = {
        {0, 0, 2, 1, 40},
        {1, 1, 3, 1, 60},
        {6, 0, 2, 0, 40},
        {7, 1, 4, 0, 50},
    };
    for (const Case& c : cases) {
        const int32_t from = Shop.keeper.Facing();
        Shop.keeper.Spin(c.anim, c.reverse, c.perStep, c.loop);
        EXPECT_EQ(Shop.keeper.anim, c.anim);
        runs = watch(c.frames);
        const size_t steps = c.loop ? size_t(c.frames / c.perStep) : 8u;
        ASSERT_GE(runs.size(), steps - 1) << c.anim;
        if (!c.loop) {
            ASSERT_EQ(runs.size(), 8u) << c.anim;
        }
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].anim, c.anim);
            const int32_t step = c.reverse ? -int32_t(i) : int32_t(i);
            EXPECT_EQ(runs[i].facing, (from + step) & 7) << c.anim << " step " << i;
            // Whole steps between the first and the last, also across the
            // loop's turn.
            if (i > 0 && i + 1 < runs.size()) {
                EXPECT_EQ(runs[i].frames, c.perStep) << c.anim << " step " << i;
            }
        }
    }

    // A purchase: up and down three times over 40 frames spinning through
    // animation 1; landed, he stands at the facing the spin reached.
    SurvivalRecord.shopPoints = 100;
    Shop.keeper.Jump();
    int32_t highest = 460;
    for (int i = 0; i < 39; ++i) {
        Step(Shop);
        const SpriteObject* o = ShopObj(Shop.keeper.task);
        highest = std::min(highest, o->y);
        EXPECT_EQ(o->frame / 8, 1) << i;
    }
    EXPECT_EQ(highest, 460 - 80);
    Step(Shop);
    const SpriteObject* o = ShopObj(Shop.keeper.task);
    EXPECT_EQ(o->y, 460);
    EXPECT_EQ(o->frame / 8, 7);
    const int32_t landed = o->frame & 7;
    runs = watch(20);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].facing, landed);

    // A refusal: the refusal pose at his facing for 30 frames, then
    // standing again.
    Shop.keeper.Refuse();
    runs = watch(40);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].anim, 6);
    EXPECT_EQ(runs[0].facing, landed);
    EXPECT_GE(runs[0].frames, 29);
    EXPECT_EQ(runs[1].anim, 7);
    EXPECT_EQ(runs[1].facing, landed);
}

TEST_F(ListMenus, ShopBalloonChoicesOpenWithItAndSwapTheirLight) {
    const int32_t none[1] = {0};
    SCR_OpenMode(SCRMODE_SHOP, none);
    ASSERT_TRUE(RunTo(Shop, SHOP_BROWSE));
    Step(Shop, 0, BTN_B);
    ASSERT_EQ(Shop.state, SHOP_LEAVE_QUESTION);
    const SpriteObject* c0 = ShopObj(Shop.choices[0]);
    const SpriteObject* c1 = ShopObj(Shop.choices[1]);
    ASSERT_TRUE(c0 && c1);
    // They grow and fade in with the balloon over 20 frames.
    EXPECT_LT(c1->scaleX, 256);
    EXPECT_LT(c1->p1, 31);
    for (int i = 0; i < 20; ++i)
        Step(Shop);
    const SpriteObject* balloon = ShopObj(Shop.balloon);
    ASSERT_NE(balloon, nullptr);
    struct Want {
        const SpriteObject* o;
        int32_t x, level;
    };
    for (const Want& w : {Want{c0, 8 + 16, 12}, Want{c1, 8 + 104, 31}}) {
        EXPECT_EQ(w.o->x, w.x);
        EXPECT_EQ(w.o->y, 260 + 32);
        EXPECT_EQ(w.o->scaleX, 256);
        EXPECT_EQ(w.o->p1, w.level);
    }
    EXPECT_EQ(balloon->scaleX, 256);
    EXPECT_EQ(balloon->p1, 31);
    // Left: choice 0 lights and choice 1 dims over 5 frames.
    Step(Shop, BTN_LEFT);
    for (int i = 0; i < 5; ++i)
        Step(Shop);
    EXPECT_EQ(Shop.choice, 0);
    EXPECT_EQ(c0->p1, 31);
    EXPECT_EQ(c1->p1, 12);
}

}  // namespace
