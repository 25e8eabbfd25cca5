// The camera: scroll speed and scrolling, the scroll area and its clamps,
// focus modes, quake, zoom requests, the view and the map surface.
#include <gtest/gtest.h>

#include "platform/gfx/fixmath.h"
#include "tests/battle/map_fixture.h"

namespace map_test {
namespace {

// The tests write starting values straight into the shared BattleMap, call one or two MAP_
// functions and read the same fields back. In most arguments -999 means "leave this value as it
// is", and zooms are in thousandths, so 2000 shows half as many map pixels each way.
class CameraTest : public MapTest {
protected:
    // A loaded map of w x h with scroll area 0 = area (empty: none), the
    // game's view of 640 x 480 at 100 % open on the area.
    void LoadMap(int32_t w, int32_t h, Rect area = {0, 0, 0, 0}, int32_t ground = 400) {
        FixtureMap m = MakeMap(w, h, ground, {0});
        m.areas[0] = area;
        AddMap("Cam.map", m);
        ASSERT_EQ(MAP_Load(AddRecord("Cam")), 1);
        // Equal left and right edges mean that no area was asked for, so the view opens on area
        // -1, which is the whole map. Only a real rectangle is selected as area 0.
        OpenGameView(area.left != area.right ? 0 : -1);
    }
    // A task at (x, y) with a position block (category cat).
    Task* PlacedTask(int32_t x, int32_t y, int32_t cat = TASK_EFFECT) {
        Task* t = TASK_Create(cat, 0);
        EXPECT_NE(t, nullptr);
        TaskPosition* p = TASK_AttachPosition(t);
        p->now = {x, y, 0};
        return t;
    }
    // An actor at (x, y) whose sprite object faces angle, box height boxH.
    Task* Actor(int32_t x, int32_t y, int32_t angle, int32_t boxH) {
        // The sprite file is loaded for the first actor of a test and shared by the later ones.
        // Each test runs on a new fixture object, so sprFile_ starts at -1 again.
        if (sprFile_ < 0) {
            FixtureSpr spr;
            spr.frames.resize(1);
            sprFile_ = LoadSpr("Actor.spr", spr);
        }
        Task* t = TASK_CreateSprite(sprFile_, 0, x, y, 200, TASK_MEKA);
        EXPECT_NE(t, nullptr);
        SprObj_Get(TASK_MainSprite(t))->angle = int16_t(angle);
        t->sprite->boxH = boxH;
        TASK_AttachPosition(t)->now = {x, y, 0};
        return t;
    }
    int32_t sprFile_ = -1;
};

TEST_F(CameraTest, ScrollSpeedSignsTheAccelerationTowardTheMaximum) {
    struct Case {
        int32_t before[3];  // speed, maximum, acceleration
        int32_t args[3];
        int32_t after[3];
    };
    // Only the size of the acceleration given counts; its sign comes from the speed and maximum
    // left after the call. It is positive when the speed is below the maximum and negative
    // otherwise, equality included, so 8, 8, 2 stores -2. With 5, 9, 4 a new maximum of 2 alone
    // turns 4 into -4.
    const Case cases[] = {
        {{0, 0, 0}, {0, 8, -2}, {0, 8, 2}},          {{0, 0, 0}, {10, 4, 3}, {10, 4, -3}},
        {{3, 8, -5}, {-999, -999, -999}, {3, 8, 5}}, {{0, 0, 0}, {8, 8, 2}, {8, 8, -2}},
        {{5, 9, 4}, {-999, 2, -999}, {5, 2, -4}},    {{5, 9, 4}, {20, -999, 6}, {20, 9, -6}},
    };
    for (const Case& c : cases) {
        BattleMap.speed = c.before[0];
        BattleMap.maxSpeed = c.before[1];
        BattleMap.accel = c.before[2];
        MAP_SetScrollSpeed(c.args[0], c.args[1], c.args[2]);
        EXPECT_EQ(BattleMap.speed, c.after[0]);
        EXPECT_EQ(BattleMap.maxSpeed, c.after[1]);
        EXPECT_EQ(BattleMap.accel, c.after[2]) << c.args[0] << " " << c.args[1];
    }
}

TEST_F(CameraTest, ScrollingBySpeedAcceleratesUpToTheMaximum) {
    struct Case {
        const char* what;
        int32_t speed, maximum, accel;
        int32_t target;
        std::vector<int32_t> xs;  // the camera x after each step from 100
        std::vector<int32_t> speeds;
    };
    // A step moves by the speed it finds and changes the speed afterwards. From rest the first
    // step therefore stays at 100 and only sets the speed to 2, the second reaches 102. From 10
    // with -3 the steps are 10, 7, 4, 4, as the speed is held at the maximum of 4 and does not
    // fall to 1.
    const Case cases[] = {
        {"from rest", 0, 8, 2, 1000, {100, 102, 106, 112, 120, 128}, {2, 4, 6, 8, 8, 8}},
        {"down from above", 10, 4, -3, 1000, {110, 117, 121, 125}, {7, 4, 4, 4}},
        {"at the maximum", 8, 8, 2, 1000, {108, 116, 124}, {8, 8, 8}},
        {"999 jumps and never accelerates", 999, 8, 2, 700, {700, 700}, {999, 999}},
        {"backwards", 0, 8, 2, 50, {100, 98, 94, 88}, {2, 4, 6, 8}},
        // Arriving snaps onto the point; standing on it stops, then the
        // speed grows again.
        {"arriving", 6, 8, 2, 110, {106, 110, 110, 110}, {8, 8, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapState& m = BattleMap;
        m.camX = 100;
        // The camera is kept twice, as whole pixels and in 16.16 fixed point. Both must be set
        // together, or the next step would start from a stale fraction or a different place.
        m.camX16 = 100 << 16;
        m.camY = 50;
        m.camY16 = 50 << 16;
        m.speed = c.speed;
        m.maxSpeed = c.maximum;
        m.accel = c.accel;
        for (size_t i = 0; i < c.xs.size(); ++i) {
            // The start is the camera's own position, read again for each step, and both y values
            // are 50, so the movement is purely horizontal.
            MAP_ScrollBySpeed(m.camX, m.camY, c.target, 50);
            EXPECT_EQ(m.camX, c.xs[i]) << i;
            EXPECT_EQ(m.camX16 >> 16, m.camX) << i;
            EXPECT_EQ(m.camY, 50);
            EXPECT_EQ(m.speed, c.speeds[i]) << i;
        }
    }
}

TEST_F(CameraTest, ScrollingBySpeedFollowsTheAngle) {
    MapState& m = BattleMap;
    m.camX = m.camY = 0;
    m.camX16 = m.camY16 = 0;
    m.speed = m.maxSpeed = 10;
    MAP_ScrollBySpeed(0, 0, 300, 400);  // 53 degrees down and right
    const int32_t a = Trig_Angle(0, 0, 300, 400);
    // The sine and cosine are 16.16 values, so the speed multiplies them directly. At 53 degrees
    // the step is about 6.02 by 7.99 pixels, and the whole part makes that 6 and 7, not 6 and 8.
    EXPECT_EQ(m.camX16, Trig_Cos(a) * 10);
    EXPECT_EQ(m.camY16, Trig_Sin(a) * 10);
    EXPECT_EQ(m.camX, 6);
    EXPECT_EQ(m.camY, 7);
    // Only the axis that differs moves.
    m.camX16 = 300 << 16;
    m.camX = 300;
    MAP_ScrollBySpeed(300, 7, 300, 400);
    EXPECT_EQ(m.camX, 300);
    // camY16 still holds about 7.99 from the first step, so ten more pixels give 17.99, which
    // reads as 17.
    EXPECT_EQ(m.camY, 17);
}

TEST_F(CameraTest, ScrollingByTimeArrivesWhenTheFramesRunOut) {
    MapState& m = BattleMap;
    m.camX = m.camY = 0;
    m.camX16 = m.camY16 = 0;
    MAP_SetFocusPoint(201, -30, 4);
    EXPECT_EQ(m.cameraMode, 1);
    EXPECT_EQ(m.moveMethod, 1);
    // The exact path is 50.25, 100.5, 150.75, 201 across and -7.5, -15, -22.5, -30 down. Whole
    // pixels are rounded down, also below zero, which is why -7.5 shows as -8 and -22.5 as -23.
    // The last frame lands on the target itself, so no rounding error is left.
    const int32_t xs[] = {50, 100, 150, 201};
    const int32_t ys[] = {-8, -15, -23, -30};
    for (int i = 0; i < 4; ++i) {
        MAP_ScrollByTime(m.targetX, m.targetY);
        EXPECT_EQ(m.camX, xs[i]) << i;
        EXPECT_EQ(m.camY, ys[i]) << i;
    }
    EXPECT_EQ(m.targetFrames, 0);
    // With the frame count at 0 a further call does nothing, even with another target.
    MAP_ScrollByTime(900, 900);
    EXPECT_EQ(m.camX, 201);

    // No frames: the point stays; -999 keeps a coordinate of the target.
    MAP_SetFocusPoint(-999, 77, 0);
    EXPECT_EQ(m.targetX, 201);
    EXPECT_EQ(m.targetY, 77);
    MAP_ScrollByTime(m.targetX, m.targetY);
    EXPECT_EQ(m.camY, -30);
}

TEST_F(CameraTest, ScrollAreasNeedARectangleThatIsNotEmpty) {
    FixtureMap m = MakeMap(2000, 1024, 900, {0});
    m.areas[2] = {100, 50, 1900, 1000};
    m.areas[3] = {100, 50, 100, 1000};
    m.areas[4] = {100, 50, 1900, 50};
    AddMap("Areas.map", m);
    ASSERT_EQ(MAP_Load(AddRecord("Areas")), 1);
    struct Case {
        int32_t n;
        int32_t number;
        Rect area;
    };
    // Area 3 has no width, area 4 no height, area 0 was given no rectangle, and 8 and -1 name no
    // area. All of these select -1 with the whole 2000 x 1024 map as the limit.
    const Case cases[] = {
        {2, 2, {100, 50, 1900, 1000}}, {3, -1, {0, 0, 2000, 1024}}, {4, -1, {0, 0, 2000, 1024}},
        {0, -1, {0, 0, 2000, 1024}},   {8, -1, {0, 0, 2000, 1024}}, {-1, -1, {0, 0, 2000, 1024}},
    };
    for (const Case& c : cases) {
        // The result is 1 even when the area is refused, so a caller learns of the fallback only
        // from scrollAreaNo.
        EXPECT_EQ(MAP_SetScrollArea(c.n), 1);
        EXPECT_EQ(BattleMap.scrollAreaNo, c.number) << c.n;
        EXPECT_EQ(BattleMap.scrollArea.left, c.area.left) << c.n;
        EXPECT_EQ(BattleMap.scrollArea.top, c.area.top) << c.n;
        EXPECT_EQ(BattleMap.scrollArea.right, c.area.right) << c.n;
        EXPECT_EQ(BattleMap.scrollArea.bottom, c.area.bottom) << c.n;
    }
}

TEST_F(CameraTest, JumpsStayInsideTheScrollArea) {
    LoadMap(2000, 1000, {100, 50, 1900, 1000});
    struct Case {
        int32_t zoom;
        int32_t x, y;
        int32_t camX, camY;  // = the displayed centre
        int32_t left, top;   // the origin of the jump
    };
    // At zoom 1000 half the view is 320 x 240, which keeps the centre within 420 to 1580 and 290
    // to 760. At 2000 the half is 160 x 120, so the corner case stops at 260, 170.
    const Case cases[] = {
        {1000, 1000, 500, 1000, 500, 680, 260},
        {1000, 0, 0, 420, 290, 100, 50},
        {1000, 5000, 5000, 1580, 760, 1260, 520},
        // Reaching the right edge exactly is already "past" it.
        {1000, 1580, 760, 1580, 760, 1260, 520},
        {2000, 1000, 500, 1000, 500, 840, 380},
        {2000, 0, 0, 260, 170, 100, 50},
        // A zoom of 0 counts as the base zoom.
        {0, 1000, 500, 1000, 500, 680, 260},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.zoom) + " " + std::to_string(c.x));
        BattleMap.zoom = c.zoom;
        // The size is put back to 640 x 480 even for zoom 2000. The expected left edge 840 = 1000
        // - 160 then holds only if the jump takes the size from the zoom and not from these
        // fields.
        BattleMap.zoomW = 640;
        BattleMap.zoomH = 480;
        MAP_JumpTo(c.x, c.y);
        const MapState& m = BattleMap;
        EXPECT_EQ(m.camX, c.camX);
        EXPECT_EQ(m.camY, c.camY);
        EXPECT_EQ(m.camX16, c.camX << 16);
        EXPECT_EQ(m.centreX, c.camX);
        EXPECT_EQ(m.centreY, c.camY);
        EXPECT_EQ(m.jumpX, c.left);
        EXPECT_EQ(m.jumpY, c.top);
        EXPECT_EQ(m.originX, c.camX - m.zoomW / 2);
        // The origin may not go so low that the view passes the bottom of the map, hence the
        // second limit beside the centred position.
        EXPECT_EQ(m.originY, std::min(c.camY - m.zoomH / 2, m.height - m.zoomH));
    }
}

TEST_F(CameraTest, TheCentreKeepsTheLowClampsAtZeroAndHalfTheView) {
    LoadMap(2000, 1000, {100, 50, 1900, 1000});
    struct Case {
        int32_t zoom;
        int32_t camX;
        int32_t quakeX;
        int32_t centreX;
        int32_t zoomOffX;
    };
    // The upper limit is the area's right edge less half the view, 1900 - 320 = 1580, or 1740 at
    // zoom 2000. The quake is added before the clamp: 1570 + 30 = 1600 comes back to 1580, while
    // 1000 + 12 has room and stays 1012.
    const Case cases[] = {
        {1000, 150, 0, 320, 0},  // held at h = 320, not at area left + h
        {1000, 1000, 0, 1000, 0},    {1000, 1800, 0, 1580, 0},
        {1000, 1570, 30, 1580, 0},  // the quake is clamped again
        {1000, 330, -30, 320, 0},    {1000, 1000, 12, 1012, 0},
        {2000, 1000, 0, 1000, -160}, {2000, 150, 0, 160, 0},
        {2000, 1850, 0, 1740, -320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.zoom) + " " + std::to_string(c.camX));
        MapState& m = BattleMap;
        m.zoom = c.zoom;
        // The view size has to follow the new zoom before the scroll update, since the clamps use
        // half of it.
        MAP_UpdateViewSize();
        m.moveMethod = 2;  // the camera point stays
        m.camX = c.camX;
        m.camY = 500;
        MAP_UpdateScroll(c.quakeX, 0);
        // Clamp and quake affect only the displayed centre. The camera point keeps its value even
        // where it lies outside the permitted range, as 150 does here.
        EXPECT_EQ(m.camX, c.camX);
        EXPECT_EQ(m.centreX, c.centreX);
        EXPECT_EQ(m.centreY, 500);
        EXPECT_EQ(m.zoomOffX, c.zoomOffX);
    }
}

TEST_F(CameraTest, FollowingATaskAndLookingAhead) {
    LoadMap(4000, 1000);
    // In this mode the look-ahead takes the actor's direction from the angle of its sprite object.
    GameMode = GM_BATTLE_READY;
    struct Case {
        int32_t angle;
        int32_t x;  // with 15 % of half the zoomed width ahead
    };
    // The look-ahead is 15 x 320 / 100 = 48 pixels. Angles are taken round the circle, so 450 acts
    // as 90 and -180 as 180; from 270 through 0 to 90, both ends included, the actor faces right
    // and the 48 is added, otherwise it is subtracted.
    const Case cases[] = {{0, 1048},   {90, 1048},  {91, 952},   {180, 952}, {269, 952},
                          {270, 1048}, {-90, 1048}, {450, 1048}, {-180, 952}};
    for (const Case& c : cases) {
        Task* t = Actor(1000, 600, c.angle, 61);
        MAP_SetFocusMekaAhead(t, 15, 10);
        int32_t x = 0, y = 0;
        MAP_GetFocus(&x, &y);
        EXPECT_EQ(x, c.x) << c.angle;
        // The focus is half the box height above the actor, 61 / 2 = 30, then lowered by 10 % of
        // half the view height, 24.
        EXPECT_EQ(y, 600 - 30 + 24) << c.angle;
        TASK_Delete(t);
    }
    Task* t = Actor(1000, 600, 180, 40);
    MAP_SetFocusMekaAhead(t, -7, -10);
    int32_t x = 0, y = 0;
    MAP_GetFocus(&x, &y);
    EXPECT_EQ(x, 1022);  // -7 x 320 / 100 = -22, truncated toward zero
    EXPECT_EQ(y, 600 - 20 - 24);
    // The override replaces the horizontal percentage only: 50 % of 320 is 160, subtracted because
    // the actor faces left. The -999 leaves the vertical -10 in force, so y stays 556.
    MAP_SetFocusOffsetOverride(50, -999);
    MAP_GetFocus(&x, &y);
    EXPECT_EQ(x, 840);
    EXPECT_EQ(y, 556);
    // Passing -999 for both ends the override, so the offsets set with the focus count again.
    MAP_SetFocusOffsetOverride(-999, -999);

    // Outside the ready mode the battle object's direction counts (0 until
    // the objects are built): ahead to the right.
    GameMode = GM_BATTLE;
    MAP_SetFocusOffset(15, 0);
    MAP_GetFocus(&x, &y);
    EXPECT_EQ(x, 1048);

    // Any other task: x plus, y minus the look-ahead.
    Task* e = PlacedTask(500, 300);
    MAP_SetFocusMekaAhead(e, 15, 10);
    MAP_GetFocus(&x, &y);
    EXPECT_EQ(x, 548);
    EXPECT_EQ(y, 276);
    // The plain focus also drops the look-ahead left by the call before, so the result is the
    // task's own position.
    MAP_SetFocusMeka(e);
    EXPECT_EQ(BattleMap.cameraMode, 2);
    EXPECT_EQ(BattleMap.moveMethod, 0);
    MAP_GetFocus(&x, &y);
    EXPECT_EQ(x, 500);
    EXPECT_EQ(y, 300);
}

TEST_F(CameraTest, AGoneTaskHoldsTheLastCentreAndTheQuakeDoesNotMoveIt) {
    LoadMap(4000, 1000);
    MAP_JumpTo(1000, 500);
    Task* t = PlacedTask(1200, 500);
    MAP_SetFocusMeka(t);
    // A speed of 999 makes the update reach the task in one step, whatever the distance.
    MAP_SetScrollSpeed(999, 999, 0);
    MAP_Update();
    EXPECT_EQ(BattleMap.camX, 1200);
    TASK_Delete(t);
    BattleMap.quakeAmpX = 20;
    BattleMap.quakeDecayX = 0;  // a quake that does not decay
    // With a finite speed a focus that took in the shaken centre would draw the camera away from
    // 1200 by up to 32 pixels a frame. The loop shows that only centreX swings by 20.
    MAP_SetScrollSpeed(32, 32, 0);
    for (int i = 0; i < 8; ++i) {
        ++BattleWorld.frameCounter;
        MAP_Update();
        EXPECT_EQ(BattleMap.camX, 1200) << i;
        EXPECT_EQ(BattleMap.centreX, BattleWorld.frameCounter % 4 ? 1220 : 1180) << i;
    }
    // Mode 0 the same.
    MAP_SetFocusFixed(-999, -999);
    for (int i = 0; i < 8; ++i) {
        ++BattleWorld.frameCounter;
        MAP_Update();
        EXPECT_EQ(BattleMap.camX, 1200) << i;
    }
    // A fixed focus with coordinates puts the camera there and keeps it.
    MAP_SetFocusFixed(2000, -999);
    MAP_Update();
    EXPECT_EQ(BattleMap.camX, 2000);
    EXPECT_EQ(BattleMap.camY, 500);
}

TEST_F(CameraTest, TheQuakeDecaysAndAlternates) {
    struct Case {
        const char* what;
        int32_t amplitude, decay;
        int32_t amplitudeAfter, decayAfter;
    };
    // The decay value first falls by 32, but not below 256, and its multiple of 256 then divides
    // the amplitude. From 2048 it becomes 2016, 2016 / 256 gives 7, and 50 / 7 = 7 leaves 43. At
    // 256 the divisor is 1, so the whole amplitude goes in one tick.
    const Case cases[] = {
        {"50 at 2048 steps by 50 / 7", 50, 2048, 43, 2016},
        {"at 256 the rest goes at once", 9, 256, 0, 256},
        {"below 256 counts as 256", 9, 100, 0, 256},
        {"decay 0 keeps the amplitude", 9, 0, 9, 0},
        {"a step is at least 1", 3, 1024, 2, 992},
        {"nothing left", 0, 1024, 0, 992},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapState& m = BattleMap;
        m.quakeAmpX = m.quakeAmpY = c.amplitude;
        m.quakeDecayX = m.quakeDecayY = c.decay;
        // Counter 1 is one of the positive ticks, so the offset can be compared with the amplitude
        // without a sign.
        BattleWorld.frameCounter = 1;
        MAP_UpdateQuake();
        EXPECT_EQ(m.quakeOffX, c.amplitude);  // before this tick's decay
        EXPECT_EQ(m.quakeAmpX, c.amplitudeAfter);
        EXPECT_EQ(m.quakeDecayX, c.decayAfter);
        EXPECT_EQ(m.quakeAmpY, c.amplitudeAfter);
    }
    // Three ticks in four positive, one negative.
    BattleMap.quakeAmpX = 6;
    BattleMap.quakeDecayX = 0;
    BattleMap.quakeAmpY = BattleMap.quakeDecayY = 0;
    int32_t shake = 2;
    MapAdv.shakeX = &shake;
    std::vector<int32_t> offsets;
    for (uint32_t f = 0; f < 8; ++f) {
        BattleWorld.frameCounter = f;
        MAP_UpdateQuake();
        offsets.push_back(BattleMap.quakeOffX);
    }
    // The outside shake of 2 is subtracted whatever the sign of the quake: 6 - 2 = 4 on three
    // ticks, -6 - 2 = -8 when the counter is a multiple of 4.
    EXPECT_EQ(offsets, (std::vector<int32_t>{-8, 4, 4, 4, -8, 4, 4, 4}));

    MAP_SetQuakeDecay(2048, -999);
    EXPECT_EQ(BattleMap.quakeDecayX, 2048);
    EXPECT_EQ(BattleMap.quakeDecayY, 0);
    MAP_ResetQuake();
    EXPECT_EQ(BattleMap.quakeAmpX, 0);
    EXPECT_EQ(BattleMap.quakeOffX, 0);
    // A reset returns the decay to 1024 and not to 0, as 0 would let the next quake run on without
    // end.
    EXPECT_EQ(BattleMap.quakeDecayX, 1024);
    EXPECT_EQ(BattleMap.quakeDecayY, 1024);
}

TEST_F(CameraTest, QuakeRequestsAreScaledByTheZoomAndOnlyGrow) {
    struct Case {
        int32_t base, zoom, request, running, result;
    };
    // A request becomes request x base / zoom and then replaces the running amplitude only if it
    // is larger. 8 x 1000 / 2000 = 4 wins over 3 but not over 5, and 8 x 1250 / 1000 = 10. A
    // request of -999 leaves the axis alone.
    const Case cases[] = {
        {1000, 2000, 8, 3, 4}, {1000, 2000, 8, 5, 5}, {1250, 1000, 8, 0, 10},
        {1000, 0, 8, 0, 8},  // no zoom yet: the base zoom
        {1000, -5, 8, 0, 8},   {0, 0, 8, 0, 8},       {1000, 1000, -999, 6, 6},
    };
    for (const Case& c : cases) {
        BattleMap.baseZoom = c.base;
        BattleMap.zoom = c.zoom;
        BattleMap.quakeAmpX = BattleMap.quakeAmpY = c.running;
        MAP_Quake(c.request, -999);
        EXPECT_EQ(BattleMap.quakeAmpX, c.result) << c.zoom << " " << c.request;
        EXPECT_EQ(BattleMap.quakeAmpY, c.running);
    }
    // In the view only, edges included.
    BattleMap.baseZoom = BattleMap.zoom = 1000;
    BattleMap.originX = 100;
    BattleMap.originY = 50;
    BattleMap.zoomW = 640;
    BattleMap.zoomH = 480;
    struct At {
        int32_t x, y;
        bool quakes;
    };
    // The view covers 100 to 740 across and 50 to 530 down. The first two points are its corners,
    // the others lie one pixel outside one edge each or, for the last two, above and below.
    const At points[] = {{100, 50, true},  {740, 530, true}, {99, 60, false},
                         {741, 60, false}, {300, 49, false}, {300, 531, false}};
    for (const At& p : points) {
        BattleMap.quakeAmpX = BattleMap.quakeAmpY = 0;
        MAP_QuakeAt(p.x, p.y, 5, 7);
        EXPECT_EQ(BattleMap.quakeAmpX, p.quakes ? 5 : 0) << p.x << "," << p.y;
        EXPECT_EQ(BattleMap.quakeAmpY, p.quakes ? 7 : 0) << p.x << "," << p.y;
    }
}

TEST_F(CameraTest, ZoomRequestsAreRaisedToTheReferenceAndPointTheirSpeed) {
    LoadMap(1280, 960);
    MAP_SetView(0, 0, 640, 480, 800, 1000);
    // The reference stays on the slot itself, so the checks below see what each later request
    // stores.
    ZoomSlot& s = *Bat_ZoomSlot(2);
    MAP_ZoomBySpeed(2, 500, 1500, 50, 25);
    EXPECT_EQ(s.mode, 0);
    EXPECT_EQ(s.value, 800);
    EXPECT_EQ(s.target, 1500);
    EXPECT_EQ(s.step, 50);
    EXPECT_EQ(s.returnStep, 25);
    // The step is given as 50 both times; its sign comes from the start and the target, here 1500
    // down to 900. The return step keeps its 25 through the -999.
    MAP_ZoomBySpeed(2, 1500, 900, 50, -999);
    EXPECT_EQ(s.step, -50);
    EXPECT_EQ(s.returnStep, 25);
    MAP_ZoomBySpeed(2, -999, 700, -999, -999);  // toward 800 from 1500
    EXPECT_EQ(s.target, 800);
    EXPECT_EQ(s.step, -50);
    // -999 in the slot is the base zoom (1000).
    MAP_ZoomBySpeed(1, -999, 1200, 10, 0);
    EXPECT_EQ(Bat_ZoomSlot(1)->value, -999);
    EXPECT_EQ(Bat_ZoomSlot(1)->step, 10);
    // A target of -999 is stored as such and compared as the base zoom of 1000, so the way from
    // 1500 is down and the step becomes -10.
    MAP_ZoomBySpeed(3, 1500, -999, 10, 0);
    EXPECT_EQ(Bat_ZoomSlot(3)->target, -999);
    EXPECT_EQ(Bat_ZoomSlot(3)->step, -10);

    ZoomSlot& t = *Bat_ZoomSlot(5);
    MAP_ZoomByTime(5, 2000, 600, 12);
    EXPECT_EQ(t.mode, 1);
    EXPECT_EQ(t.value, 2000);
    EXPECT_EQ(t.target, 800);
    // In the timed mode the step field holds the number of frames, so it takes no sign from the
    // direction.
    EXPECT_EQ(t.step, 12);
    MAP_ZoomByTime(5, -999, -999, -999);  // the frames are always stored
    EXPECT_EQ(t.value, 2000);
    EXPECT_EQ(t.step, -999);
    // Numbers 6 and -1 lie outside the slots, and the calls must simply return.
    MAP_ZoomBySpeed(6, 1, 2, 3, 4);  // no such slot
    MAP_ZoomByTime(-1, 1, 2, 3);

    MAP_SetBlur(3);
    // A blur request only raises the level: 2 after 3 changes nothing, 5 does.
    MAP_SetBlur(2);
    EXPECT_EQ(BattleMap.blur, 3);
    MAP_SetBlur(5);
    EXPECT_EQ(BattleMap.blur, 5);
}

TEST_F(CameraTest, EdgesOfTheView) {
    LoadMap(3008, 480);
    BattleMap.originX = 700;
    BattleMap.zoomW = 640;
    struct Case {
        int32_t kind, x;
    };
    // Kinds 0 and 1 are the edges of the map, 2 and 3 those of the view, 700 and 700 + 640. Kind 4
    // gives 0, while 7 and -3 come back unchanged.
    const Case cases[] = {{0, 0}, {1, 3008}, {2, 700}, {3, 1340}, {4, 0}, {7, 7}, {-3, -3}};
    for (const Case& c : cases)
        EXPECT_EQ(MAP_GetEdgeX(c.kind), c.x) << c.kind;
}

TEST_F(CameraTest, ClampingASpriteBoxToTheAreaAndTheGround) {
    BattleMap.scrollArea = {100, 50, 900, 480};
    BattleMap.groundLine = 400;
    Task* t = TASK_Create(TASK_EFFECT, 0);
    TaskSprite* s = TASK_AttachSprite(t);
    s->boxX = -10;
    s->boxY = -40;
    s->boxW = 20;
    s->boxH = 40;
    struct Case {
        int32_t mask, x, y, wantX, wantY;
    };
    // Mask bit 1 holds the top, 2 the ground, 4 the left and 8 the right; bits combine, as in 14.
    // Sideways the point stays a full box width from the area, 100 + 20 = 120 and 900 - 20 = 880.
    // At the top it stays 50 + 40 = 90, and on the ground its lower edge rests at 400.
    const Case cases[] = {
        {4, 95, 200, 120, 200},  {4, 130, 200, 130, 200}, {8, 895, 200, 880, 200},
        {8, 700, 200, 700, 200}, {1, 500, 60, 500, 90},   {2, 500, 450, 500, 400},
        {14, 95, 450, 120, 400}, {0, 95, 450, 95, 450},   {15, 895, 60, 880, 90},
    };
    for (const Case& c : cases) {
        int32_t x = c.x, y = c.y;
        MAP_ClampRect(t, &x, &y, c.mask);
        EXPECT_EQ(x, c.wantX) << c.mask << " " << c.x;
        EXPECT_EQ(y, c.wantY) << c.mask << " " << c.y;
    }
    // A task without a sprite block has no box to hold inside, so its point stays as it was even
    // with all four bits set.
    Task* bare = TASK_Create(TASK_EFFECT, 0);
    int32_t x = 0, y = 999;
    MAP_ClampRect(bare, &x, &y, 15);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 999);
}

TEST_F(CameraTest, TheViewMakesTheMapSurfaceAgainOnlyWhenItsSizeChanges) {
    AddChipImage("ViewChips.bmp", 2, 1);
    AddMap("View.map", MakeMap(64, 32, 30, {0, 1, 1, 0, 1, 0, 0, 1}, "ViewChips.bmp"));
    ASSERT_EQ(MAP_Load(AddRecord("View")), 1);
    MAP_SetView(0, 0, 640, 480, 750, -999);
    const MapState& m = BattleMap;
    // The largest view is the screen divided by the smallest zoom: 640 / 0.75 = 853 and 480 / 0.75
    // = 640, each brought down to a multiple of 16.
    EXPECT_EQ(m.maxW, 848);  // 853 rounded down to 16
    EXPECT_EQ(m.maxH, 640);
    EXPECT_EQ(m.zoom, 1000);  // -999: the base zoom
    EXPECT_EQ(m.brightness, 31);
    EXPECT_EQ(m.halfW, 320);
    const int32_t slot = m.mapSurfSlot;
    ASSERT_GE(slot, 0);
    Surface* surface = SurfSlots[slot].surface;
    EXPECT_EQ(surface->width, 64);
    EXPECT_EQ(surface->height, 32);
    MAP_JumpTo(0, 0);
    EXPECT_EQ(BattleMapData.chipSlot, -1);  // rendered, then let go
    // Chips are 16 pixels square and four to a row. Pixel (20, 5) lies in the second chip of the
    // first row, (5, 20) in the first chip of the second row, and both hold chip 1.
    EXPECT_EQ(Px(surface, 20, 5), ChipPixel(1));
    EXPECT_EQ(Px(surface, 5, 20), ChipPixel(1));

    // The smallest zoom changes here but the view stays 640 x 480, so slot and surface must be the
    // very same and nothing is drawn again.
    MAP_SetView(0, 0, 640, 480, 1000, 1300);
    EXPECT_EQ(m.mapSurfSlot, slot);
    EXPECT_EQ(SurfSlots[slot].surface, surface);
    EXPECT_EQ(m.zoom, 1300);
    EXPECT_EQ(m.baseZoom, 1300);
    MAP_SetView(0, 0, 640, 480, 1000, -999);
    EXPECT_EQ(m.zoom, 1300);

    // Another size: a new surface with the chips in it again.
    MAP_SetView(0, 0, 320, 240, 1000, 1000);
    ASSERT_GE(m.mapSurfSlot, 0);
    // The surface is looked up anew because the earlier pointer belongs to the one replaced. No
    // jump comes between, so the chips must have been drawn by the view change itself.
    Surface* again = SurfSlots[m.mapSurfSlot].surface;
    EXPECT_EQ(Px(again, 20, 5), ChipPixel(1));
    EXPECT_EQ(Px(again, 5, 5), ChipPixel(0));
    EXPECT_EQ(BattleMapData.chipSlot, -1);
    // One slot in use means that the old map surface and the chip image loaded again for the
    // drawing were both released.
    EXPECT_EQ(SurfSlot_Count(), 1);
}

TEST_F(CameraTest, OpeningTheViewAgainKeepsOneSceneSurface) {
    LoadMap(1280, 960);
    // The count is taken with a view already open, so a second scene surface left beside the first
    // would show as one more.
    const int32_t slots = SurfSlot_Count();
    BattleMap.camX = 55;
    BattleMap.aheadOverX = 3;
    BattleMap.quakeAmpX = 9;
    MAP_OpenView(0, 0, 640, 480, 800, 1000);
    EXPECT_EQ(SurfSlot_Count(), slots);
    const Surface* scene = SurfSlots[BattleMap.sceneSurfSlot].surface;
    // At zoom 800 the view can grow to 800 x 600, and 600 is brought down to 592, a multiple of
    // 16. The scene surface has 16 pixels more each way.
    EXPECT_EQ(scene->width, 800 + 16);
    EXPECT_EQ(scene->height, 592 + 16);
    EXPECT_EQ(BattleMap.cameraMode, 0);
    EXPECT_EQ(BattleMap.camX, 0);
    EXPECT_EQ(BattleMap.aheadOverX, -999);
    EXPECT_EQ(BattleMap.aheadOverY, -999);
    EXPECT_EQ(BattleMap.quakeAmpX, 0);
    MAP_Release();
    EXPECT_EQ(SurfSlot_Count(), 0);
}

TEST_F(CameraTest, NothingMovesWithoutAMap) {
    BattleMap.camX = 5;
    BattleMap.quakeAmpX = 4;
    // Without a loaded map the update leaves before the quake too: the amplitude does not decay
    // and no offset is made from it.
    MAP_Update();
    EXPECT_EQ(BattleMap.camX, 5);
    EXPECT_EQ(BattleMap.quakeAmpX, 4);
    EXPECT_EQ(BattleMap.quakeOffX, 0);
}

}  // namespace
}  // namespace map_test
