// The debug keys and the overlay: the effects of the keys on a staged
// fight through the real battle frame, the key lock-out, debug mode off,
// the font text, the box colours and the windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/debug.h"
#include "battle/frames.h"
#include "battle/hits.h"
#include "battle/meka.h"
#include "battle/object.h"
#include "engine/mekaparams.h"
#include "engine/scene.h"
#include "engine/sprobj.h"
#include "engine/surfslot.h"
#include "platform/host/host.h"
#include "platform/input/input.h"
#include "tests/battle/battle_fixture.h"

namespace {

using battle_test::BattleTest;

constexpr int32_t kSet = 4;
constexpr uint32_t kF2 = 60, kF6 = 64, kF9 = 67, kF10 = 68, kF11 = 87, kF12 = 88;

int g_toolOpened = 0;

class DebugKeys : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        DebugMode = 1;
        g_toolOpened = 0;
        DbgHooks = {};
        DbgHooks.openTool = [] { ++g_toolOpened; };
        // The font: cell k in grey level k + 1 (5-6-5 keeps every level
        // apart in green), so that a drawn pixel names its character.
        FixturePicture font{94 * 8, 8, {}};
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 94 * 8; ++x)
                font.rgb.push_back(CellColour(x / 8));
        AddPicture("DebugEft.bmp", font);
        Dbg_Init();
        ASSERT_GE(DbgFontSlot, 0);
        MakeActorSet(kSet)->slotMove[CMD_DEATH] = 0;
    }
    void TearDown() override {
        ReleaseKeys();
        Dbg_Release();
        DbgHooks = {};
        DebugMode = 0;
        BattleTest::TearDown();
    }

    static uint32_t CellColour(int32_t k) {
        const uint32_t v = uint32_t(4 * (k + 1));
        return v << 16 | v << 8 | v;
    }
    static void ReleaseKeys() {
        for (uint8_t& k : DiDevices.keys)
            k = 0;
    }
    static void Hold(uint32_t key) { DiDevices.keys[key] = 0x80; }

    // One frame of 16 ms as the shell runs it: the battle frame, then the
    // debug keys.
    static void Frame() {
        Host_AdvanceClock(16);
        App_RunBattleFrame();
        Dbg_Update();
    }
    // A key held for one frame after the lock-out of an earlier press.
    static void Press(uint32_t key) {
        Host_AdvanceClock(300);
        Hold(key);
        Frame();
        ReleaseKeys();
    }

    Task* Actor(int32_t side, int32_t id, int32_t x, int32_t life) {
        Task* t = MEKA_Set(side, id, kSet, 0, side == 2 ? 1 : 0, x, 400, 0, 256, 0, -1, 0, 0);
        EXPECT_NE(t, nullptr);
        if (BattleObject* o = Bat_Obj(t))
            o->life[0] = {1, {}, life, 1000, life, 0};
        return t;
    }
    static int32_t Life(const Task* t) { return Bat_Obj(t) ? Bat_Obj(t)->life[0].life : -1; }
    static bool Defeated(const Task* t) {
        return Bat_Obj(t) && (Bat_Obj(t)->state & OBJ_DEFEATED) != 0;
    }
};

// Every key flips its own toggle and only that one; the renderers see it
// through the sprite engine's hook.
TEST_F(DebugKeys, EachKeyFlipsItsToggle) {
    const uint32_t keys[DBG_TOGGLE_COUNT] = {2,  3,  4,  5,  16, 17, 18, 20, 25,
                                             59, 60, 64, 65, 66, 67, 68, 87, 88};
    for (int32_t n = 0; n < DBG_TOGGLE_COUNT; ++n) {
        Press(keys[n]);
        for (int32_t m = 0; m < DBG_TOGGLE_COUNT; ++m)
            EXPECT_EQ(Dbg_IsOn(m), m <= n ? 1 : 0) << "key " << keys[n] << " toggle " << m;
        ASSERT_NE(Spr_DebugIsOn, nullptr);
        EXPECT_EQ(Spr_DebugIsOn(n), 1);
    }
    Press(keys[4]);
    EXPECT_EQ(Dbg_IsOn(DBG_BOXES), 0);
}

// The press actions on a fight of a player (slot 0), an ally (1) and two
// enemies (2, 3). F10 and F12 take life as a hit would: at 0 the actor is
// defeated and its life stays 0.
TEST_F(DebugKeys, PressActionsOnAFight) {
    struct Case {
        const char* what;
        uint32_t key;
        int32_t playerLife, allyLife;  // before
        int32_t endCountdown;
        int32_t playerAfter, allyAfter, enemyAfter;
        bool playerDown, allyDown, enemiesDown;
        int toolOpened;
    };
    const Case cases[] = {
        {"F2 ends the battle", kF2, 1000, 1000, 1, 1000, 1000, 1000, false, false, false, 0},
        {"F9 opens the tool", kF9, 1000, 1000, 0, 1000, 1000, 1000, false, false, false, 1},
        {"F10 hurts the player", kF10, 1000, 1000, 0, 500, 1000, 1000, false, false, false, 0},
        {"F10 defeats a weak player", kF10, 400, 1000, 0, 0, 1000, 1000, true, false, false, 0},
        {"F10 at exactly 500", kF10, 500, 1000, 0, 0, 1000, 1000, true, false, false, 0},
        {"F11 defeats the enemies", kF11, 1000, 1000, 0, 1000, 1000, 1000, false, false, true, 0},
        {"F12 hurts the allies", kF12, 1000, 1000, 0, 1000, 500, 1000, false, false, false, 0},
        {"F12 defeats a weak ally", kF12, 1000, 100, 0, 1000, 0, 1000, false, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Meka_ResetSlots();
        Bat_InitWorld();
        g_toolOpened = 0;
        Task* player = Actor(0, 0, 100, c.playerLife);
        Task* ally = Actor(1, 1, 150, c.allyLife);
        Task* enemies[2] = {Actor(2, 2, 400, 1000), Actor(2, 3, 500, 1000)};
        BattleWorld.playerSlot = 0;
        Frame();
        Press(c.key);
        EXPECT_EQ(BattleWorld.endCountdown, c.endCountdown);
        EXPECT_EQ(Life(player), c.playerAfter);
        EXPECT_EQ(Life(ally), c.allyAfter);
        EXPECT_EQ(Defeated(player), c.playerDown);
        EXPECT_EQ(Defeated(ally), c.allyDown);
        for (Task* e : enemies) {
            EXPECT_EQ(Life(e), c.enemyAfter);
            EXPECT_EQ(Defeated(e), c.enemiesDown);
            if (c.enemiesDown) {
                EXPECT_EQ(Bat_Obj(e)->cmdSlot, CMD_DEATH);
            }
        }
        EXPECT_EQ(g_toolOpened, c.toolOpened);
        // A second F10 on a defeated player takes nothing more.
        if (c.playerDown) {
            Press(kF10);
            EXPECT_EQ(Life(player), 0);
        }
        for (Task* t : {player, ally, enemies[0], enemies[1]})
            TASK_Delete(t);
    }
}

// F11 hands each enemy it newly defeats to the battle modes' defeat count,
// as a hit's defeat is handed; one already defeated is not counted again.
TEST_F(DebugKeys, F11CountsEachNewDefeatOnce) {
    static std::vector<int32_t> counted;
    counted.clear();
    HitHooks.trialPairCountHit = [](int32_t set) { counted.push_back(set); };
    Meka_ResetSlots();
    Bat_InitWorld();
    Task* player = Actor(0, 0, 100, 1000);
    Task* enemies[2] = {Actor(2, 2, 400, 1000), Actor(2, 3, 500, 1000)};
    BattleWorld.playerSlot = 0;
    Bat_Obj(enemies[1])->state |= OBJ_DEFEATED;
    Frame();
    Press(kF11);
    EXPECT_EQ(counted, (std::vector<int32_t>{kSet}));
    Press(kF11);
    EXPECT_EQ(counted.size(), 1u);
    HitHooks.trialPairCountHit = nullptr;
    for (Task* t : {player, enemies[0], enemies[1]})
        TASK_Delete(t);
}

// The defeat rule is the hits': in practice and blocking training the life
// runs out without a defeat.
TEST_F(DebugKeys, NoDefeatInPracticeOrBlocking) {
    for (int32_t mode : {GM_PRACTICE, GM_BLOCKING, GM_BATTLE}) {
        SCOPED_TRACE(mode);
        App_SetGameMode(mode);
        Meka_ResetSlots();
        Task* player = Actor(0, 0, 100, 400);
        BattleWorld.playerSlot = 0;
        Press(kF10);
        EXPECT_EQ(Life(player), 0);
        EXPECT_EQ(Defeated(player), mode == GM_BATTLE);
        TASK_Delete(player);
    }
}

// F10 without a player's actor does nothing (and does not crash).
TEST_F(DebugKeys, F10WithoutAPlayer) {
    Task* enemy = Actor(2, 2, 400, 1000);
    for (int32_t slot : {-1, 5, 40}) {
        BattleWorld.playerSlot = slot;
        Press(kF10);
        EXPECT_EQ(Life(enemy), 1000);
    }
}

// A held key flips its toggle again only after 300 ms: F6 switches the
// computer opponents off, and on again 300 ms later.
TEST_F(DebugKeys, AHeldKeyFlipsEvery300Ms) {
    Host_AdvanceClock(10);
    Hold(kF6);
    Frame();
    EXPECT_EQ(Dbg_IsOn(DBG_CPU_OFF), 1);
    // 18 more frames of 16 ms: 288 ms since the press.
    for (int i = 0; i < 18; ++i) {
        Frame();
        ASSERT_EQ(Dbg_IsOn(DBG_CPU_OFF), 1) << "frame " << i;
    }
    Host_AdvanceClock(11);  // 299 ms
    Dbg_Update();
    EXPECT_EQ(Dbg_IsOn(DBG_CPU_OFF), 1);
    Host_AdvanceClock(1);
    Dbg_Update();
    EXPECT_EQ(Dbg_IsOn(DBG_CPU_OFF), 0);
}

// Two keys held in the same frame both flip.
TEST_F(DebugKeys, KeysHeldTogetherAllFlip) {
    Host_AdvanceClock(10);
    Hold(16);
    Hold(20);
    Hold(kF2);
    Frame();
    EXPECT_EQ(Dbg_IsOn(DBG_BOXES), 1);
    EXPECT_EQ(Dbg_IsOn(DBG_GROUND_LINE), 1);
    EXPECT_EQ(BattleWorld.endCountdown, 1);
}

// Outside debug mode no key acts and every toggle reads off, whatever its
// byte holds: no outlines, ground line or marks, and effects are made.
TEST_F(DebugKeys, OutsideDebugModeEverythingIsOff) {
    Task* player = Actor(0, 0, 100, 1000);
    BattleWorld.playerSlot = 0;
    DebugMode = 0;
    for (uint32_t key : {2u, 16u, kF2, kF6, kF9, kF10, kF11, kF12})
        Press(key);
    EXPECT_EQ(BattleWorld.endCountdown, 0);
    EXPECT_EQ(Life(player), 1000);
    EXPECT_EQ(g_toolOpened, 0);
    for (DebugToggle& t : DbgToggles)
        t.on = 1;
    for (int32_t n = 0; n < DBG_TOGGLE_COUNT; ++n) {
        EXPECT_EQ(Dbg_IsOn(n), 0) << n;
        EXPECT_EQ(Spr_DebugIsOn(n), 0) << n;
    }
    EXPECT_NE(Bat_ObjCreate(TASK_EFFECT), nullptr);
    for (DebugToggle& t : DbgToggles)
        t.on = 0;
}

// The marks' colours follow the blink level: 0 before the first pass, then
// 16 a pass up to 255 and back to 128.
TEST_F(DebugKeys, BoxColoursBlink) {
    EXPECT_EQ(Dbg_GetBoxColour(4), DD_PackColor(0, 0, 0));
    EXPECT_EQ(Dbg_GetBoxColour(7), DD_PackColor(0, 0, 255));
    struct Row {
        int passes;
        uint8_t level;
    };
    const Row rows[] = {{1, 16}, {15, 240}, {16, 128}, {17, 144}, {23, 240}, {24, 128}};
    int done = 0;
    for (const Row& r : rows) {
        for (; done < r.passes; ++done) {
            Host_AdvanceClock(16);
            Dbg_Update();
        }
        const uint8_t l = r.level;
        EXPECT_EQ(Dbg_GetBoxColour(4), DD_PackColor(0, 0, l)) << r.passes;
        EXPECT_EQ(Dbg_GetBoxColour(5), DD_PackColor(0, l, l)) << r.passes;
        EXPECT_EQ(Dbg_GetBoxColour(6), DD_PackColor(l, l, 0)) << r.passes;
        EXPECT_EQ(Dbg_GetBoxColour(7), DD_PackColor(0, 0, 255)) << r.passes;
        for (int32_t n : {0, 8, 17, -1, 18})
            EXPECT_EQ(Dbg_GetBoxColour(n), DD_PackColor(0, 0, 0)) << n;
    }
}

// The renderer's aids through the sprite engine's hooks: Q outlines a drawn
// surface in box colour 4 and W draws a lifted object's height line in box
// colour 5, each at its toggle's blink level; off, neither is drawn.
TEST_F(DebugKeys, TheRendererDrawsTheAidsInTheirColours) {
    const int32_t slot = SurfSlot_Create(16, 8, 0);
    ASSERT_GE(slot, 0);
    const uint16_t fill = Pack(200, 0, 0);
    Surf_Fill(*SurfSlot_Handle(slot), nullptr, fill);
    const int32_t index = SprObj_FindFree();
    ASSERT_EQ(SprObj_CreateSurface(index, 0, 144, 100, 120, slot, nullptr), 1);
    SprObjs[index]->height = 20;  // drawn from y 100, the line down to 119
    Surface* target = MakeSurface(640, 480, 0);
    Spr_SetTarget(&target);
    struct Row {
        std::vector<uint32_t> keys;
        bool outline, line;
    };
    const Row rows[] = {{{}, false, false},
                        {{16}, true, false},
                        {{17}, true, true},
                        {{16}, false, true},
                        {{17}, false, false}};
    for (const Row& r : rows) {
        for (uint32_t key : r.keys)
            Press(key);
        Surf_Fill(target, nullptr, 0);
        ASSERT_EQ(Scene_DrawSurface(index), 1);
        const uint8_t l4 = uint8_t(DbgToggles[DBG_BOXES].blink);
        const uint8_t l5 = uint8_t(DbgToggles[DBG_HEIGHT_LINES].blink);
        EXPECT_EQ(Px(target, 100, 100), r.line      ? DD_PackColor(0, l5, l5)
                                        : r.outline ? DD_PackColor(0, 0, l4)
                                                    : fill);
        EXPECT_EQ(Px(target, 110, 100), r.outline ? DD_PackColor(0, 0, l4) : fill);
        EXPECT_EQ(Px(target, 105, 104), fill);
        EXPECT_EQ(Px(target, 100, 115), r.line ? DD_PackColor(0, l5, l5) : 0);
    }
    Spr_SetTarget(nullptr);
    Surf_Release(target);
}

// Text: byte i at x + 7i from its cell; spaces and the two bytes of a
// two-byte character leave the surface alone.
TEST_F(DebugKeys, TextFromTheFontCells) {
    const int32_t slot = SurfSlot_Create(64, 8, 0);
    ASSERT_GE(slot, 0);
    Surface* s = *SurfSlot_Handle(slot);
    const uint16_t back = Pack(200, 0, 0);
    Surf_Fill(s, nullptr, back);
    // 0x82 0x41 is one two-byte character (its second byte an 'A').
    Dbg_DrawText(slot, 0, 0, "%c %c\x82\x41%c", 'A', '!', '~');
    const auto cell = [&](char c) {
        const uint32_t rgb = CellColour(c - 33);
        return Pack(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
    };
    EXPECT_EQ(Px(s, 0, 0), cell('A'));
    EXPECT_EQ(Px(s, 6, 7), cell('A'));
    EXPECT_EQ(Px(s, 8, 0), back);  // the space
    EXPECT_EQ(Px(s, 13, 0), back);
    EXPECT_EQ(Px(s, 14, 0), cell('!'));
    EXPECT_EQ(Px(s, 21, 0), cell('!'));  // its cell's last column
    EXPECT_EQ(Px(s, 23, 4), back);       // the two-byte character
    EXPECT_EQ(Px(s, 30, 4), back);
    EXPECT_EQ(Px(s, 35, 0), cell('~'));
}

// The windows: their sizes from the longest label, shown and hidden by
// their keys.
TEST_F(DebugKeys, WindowsBySizeAndKey) {
    struct Row {
        int32_t kind, x, y, width, height, valueX, group;
    };
    const Row rows[] = {
        {0, 8, 8, 166, 112, 86, 0},
        {1, 480, 8, 168, 90, 112, 0},
        {2, 8, 300, 712, 99, 72, 0},
        {3, 8, 200, 712, 99, 72, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        Task* t = TASK_Resolve(DbgToggles[r.kind].window);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->category, TASK_DEBUG_MAIN);
        const DebugWindow* w = static_cast<const DebugWindow*>(t->user);
        EXPECT_EQ(w->width, r.width);
        EXPECT_EQ(w->height, r.height);
        EXPECT_EQ(w->valueX, r.valueX);
        EXPECT_EQ(w->group, r.group);
        const SpriteObject* o = SprObj_Get(TASK_MainSprite(t));
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->x, r.x);
        EXPECT_EQ(o->y, r.y);
        EXPECT_EQ(o->priority, 1);
        EXPECT_EQ(o->visible, 0);
        Press(uint32_t(2 + r.kind));
        EXPECT_EQ(o->visible, 1);
        Press(uint32_t(2 + r.kind));
        EXPECT_EQ(o->visible, 0);
    }
}

// The task window prints each category's count, blank for none, and the
// sum; the actor windows print a column per actor of their group.
TEST_F(DebugKeys, PagesPrintWhileShown) {
    Actor(0, 0, 100, 1000);
    Actor(2, 5, 400, 1000);
    Press(3);
    Press(4);
    Press(5);
    Frame();
    const auto cellAt = [](Task* t, int32_t x, int32_t y) {
        Surface* s = *SurfSlot_Handle(t->sprite->surfSlot);
        return s->pixels[size_t(y) * size_t(s->width) + size_t(x)];
    };
    Task* tasks = TASK_Resolve(DbgToggles[DBG_WIN_TASKS].window);
    ASSERT_NE(tasks, nullptr);
    // Row 0 (mouse cursors): none, blank; row 2 (actors): "   2", the digit
    // at the fourth character.
    EXPECT_EQ(cellAt(tasks, 112 + 21, 0), 0);
    EXPECT_NE(cellAt(tasks, 112 + 21, 18), 0);
    Task* friends = TASK_Resolve(DbgToggles[DBG_WIN_FRIENDS].window);
    Task* foes = TASK_Resolve(DbgToggles[DBG_WIN_ENEMIES].window);
    ASSERT_NE(friends, nullptr);
    ASSERT_NE(foes, nullptr);
    // The ID row "%3d": slot 0's digit in the friends' first column, slot
    // 5's in the enemies' first column, nothing in a second column.
    EXPECT_NE(cellAt(friends, 72 + 14, 0), 0);
    EXPECT_NE(cellAt(foes, 72 + 14, 0), 0);
    EXPECT_EQ(cellAt(foes, 72 + 108 + 14, 0), 0);
    // The column's line.
    EXPECT_EQ(cellAt(foes, 72 + 107, 50), DD_PackColor(32, 32, 32));
}

TEST_F(DebugKeys, SystemValues) {
    struct Row {
        int32_t row;
        void (*setUp)();
        const char* text;
    };
    const Row rows[] = {
        {0, [] { BattleWorld.frameCounter = 90000; }, " 0: 1:30"},
        {0, [] { BattleWorld.frameCounter = 3600000 + 59999; }, " 1: 0:59"},
        {3, [] { BattleWorld.speed.head.value = 25600; }, " 100"},
        {9, [] { BattleMap.loaded = 0; }, "----:----"},
        {9,
         [] {
             BattleMap.loaded = 1;
             BattleMap.originX = 100;
             BattleMap.originY = 50;
         },
         " 100/  50"},
        {10,
         [] {
             BattleMap.loaded = 1;
             BattleMap.originX = 100;
             BattleMap.originY = 50;
         },
         " 420/ 290"},
        {13,
         [] {
             BattleWorld.tokens[0] = 3;
             BattleWorld.tokens[1] = 12;
         },
         "  3: 12"},
        {8, [] {}, ""},
    };
    for (const Row& r : rows) {
        r.setUp();
        char text[64];
        Dbg_SystemValueText(r.row, text, sizeof text);
        EXPECT_STREQ(text, r.text) << "row " << r.row;
    }
}

}  // namespace
