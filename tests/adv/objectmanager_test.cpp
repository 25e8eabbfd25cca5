// The object manager: the life of an object across the frame's passes, the
// update order of the layers, deletion inside a pass, the pointers it clears,
// and the compose: which scene it draws and the whole-screen effects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adv/image.h"
#include "adv/screenobject.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host_input.h"
#include "tests/support/headless_display.h"

namespace {

std::vector<std::string> g_events;

// Records what happens to it, tagged with its name; optional actions run
// inside its Update.
class Recorder : public ScreenObject {
public:
    Recorder(std::string name, int32_t layerOf) : name_(std::move(name)), layerOf_(layerOf) {}
    ~Recorder() override { g_events.push_back("delete " + name_); }
    void Init(const ObjectParams*) override {
        layer = layerOf_;
        g_events.push_back("init " + name_);
    }
    void Release() override { g_events.push_back("release " + name_); }
    void Update() override {
        g_events.push_back("update " + name_);
        if (onUpdate)
            onUpdate(this);
    }
    void Draw() override {
        g_events.push_back("draw " + name_);
        if (fill >= 0 && ScreenImage)
            ScreenImage->FillRect(0, 0, 640, 480, uint32_t(fill), IMG_COPY, 256);
    }
    void (*onUpdate)(Recorder*) = nullptr;
    int32_t fill = -1;  // a colour to cover the screen with when drawn

private:
    std::string name_;
    int32_t layerOf_;
};

class ObjectManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(display_.Open(false), 1);
        g_events.clear();
        manager_ = new ObjectManager;
        ASSERT_EQ(manager_->Init(), 1);
        ObjManager = manager_;
        screen_ = new Image(Image::BackBufferView{});
        ScreenImage = screen_;
        CurrentTransition = nullptr;
    }
    void TearDown() override {
        delete manager_;
        ObjManager = nullptr;
        delete screen_;
        ScreenImage = nullptr;
        CurrentTransition = nullptr;
        display_.Close();
    }
    Recorder* Add(const std::string& name, int32_t layer) {
        Recorder* r = new Recorder(name, layer);
        Adv_AddObject(r, nullptr);
        return r;
    }
    // The adventure's part of one frame: the passes in their order.
    void Frame() {
        manager_->UpdateAll();
        manager_->FlushPending();
        manager_->DeleteDead();
    }
    uint16_t ScreenPixel(int32_t x, int32_t y) { return screen_->GetPixel(x, y); }

    HeadlessDisplay display_;
    ObjectManager* manager_ = nullptr;
    Image* screen_ = nullptr;
};

TEST_F(ObjectManagerTest, AnObjectJoinsAfterThePassAndIsDeletedAfterThePassThatKilledIt) {
    Add("a", LAYER_DEFAULT);
    EXPECT_EQ(g_events, std::vector<std::string>({"init a"}));
    Frame();  // not updated in the frame it was added in
    EXPECT_EQ(g_events, std::vector<std::string>({"init a"}));
    ASSERT_EQ(manager_->Layer(LAYER_DEFAULT).size(), 1u);
    g_events.clear();
    manager_->Layer(LAYER_DEFAULT)[0]->Kill();
    Frame();  // a killed object is still updated until the pass ends
    EXPECT_EQ(g_events, std::vector<std::string>({"update a", "release a", "delete a"}));
    EXPECT_TRUE(manager_->LayerEmpty(LAYER_DEFAULT));
}

TEST_F(ObjectManagerTest, KilledRightAfterAddingGoesInTheSameFrame) {
    Recorder* r = Add("a", LAYER_TOP);
    r->Kill();
    Frame();
    EXPECT_EQ(g_events, std::vector<std::string>({"init a", "release a", "delete a"}));
    EXPECT_TRUE(manager_->LayerEmpty(LAYER_TOP));
}

TEST_F(ObjectManagerTest, LayersUpdateInTheirOrderAndATransitionFreezesTheScene) {
    for (int32_t layer : {1, 11, 9, 10, 0, 7, 6, 5, 4, 3, 2})
        Add("L" + std::to_string(layer), layer);
    manager_->FlushPending();
    g_events.clear();
    manager_->UpdateAll();
    EXPECT_EQ(g_events,
              std::vector<std::string>({"update L2", "update L3", "update L4", "update L5",
                                        "update L6", "update L7", "update L0", "update L10",
                                        "update L9", "update L11", "update L1"}));
    Add("T", LAYER_TRANSITION);
    manager_->FlushPending();
    g_events.clear();
    manager_->UpdateAll();
    EXPECT_EQ(g_events, std::vector<std::string>({"update T", "update L4", "update L5", "update L6",
                                                  "update L7", "update L0", "update L10",
                                                  "update L9", "update L11", "update L1"}));
}

TEST_F(ObjectManagerTest, DeletionAskedInsideAPassWaitsForItsEnd) {
    // An Update that adds an object, flushes, kills its neighbour and asks
    // for deletion, as a transition launched from an Update does.
    Recorder* first = Add("first", LAYER_DEFAULT);
    Add("second", LAYER_DEFAULT);
    manager_->FlushPending();
    first->onUpdate = [](Recorder* self) {
        self->onUpdate = nullptr;
        Recorder* t = new Recorder("t", LAYER_TRANSITION);
        Adv_AddObject(t, nullptr);
        ObjManager->FlushPending();
        ObjManager->Layer(LAYER_DEFAULT)[1]->Kill();
        ObjManager->DeleteDead();
        g_events.push_back("after DeleteDead");
    };
    g_events.clear();
    manager_->UpdateAll();
    // The killed neighbour still got its update in this pass; it went only
    // when the pass was over.
    EXPECT_EQ(g_events,
              std::vector<std::string>({"update first", "init t", "after DeleteDead",
                                        "update second", "release second", "delete second"}));
    EXPECT_EQ(manager_->Layer(LAYER_DEFAULT).size(), 1u);
    EXPECT_EQ(manager_->Layer(LAYER_TRANSITION).size(), 1u);
}

TEST_F(ObjectManagerTest, DeleteDeadClearsThePointersThatNameTheObject) {
    ScreenObject* slots[3] = {};
    ScreenObject* current = nullptr;
    manager_->WatchPointers(slots, 3);
    manager_->WatchPointer(&current);
    Recorder* a = Add("a", LAYER_DEFAULT);
    Recorder* b = Add("b", LAYER_DEFAULT);
    slots[0] = a;
    slots[2] = b;
    current = a;
    Frame();
    a->Kill();
    Frame();
    EXPECT_EQ(slots[0], nullptr);
    EXPECT_EQ(current, nullptr);
    EXPECT_EQ(slots[2], b);  // not deleted: kept
    manager_->Unwatch(&current);
    manager_->Unwatch(&slots[0]);
    manager_->Unwatch(&slots[1]);
    manager_->Unwatch(&slots[2]);
}

TEST_F(ObjectManagerTest, ReleaseEndsEveryObjectPendingOrNot) {
    Add("a", LAYER_DEFAULT);
    Frame();
    Add("b", LAYER_SOUND);  // still pending
    g_events.clear();
    manager_->Release();
    EXPECT_EQ(g_events,
              std::vector<std::string>({"release a", "delete a", "release b", "delete b"}));
}

// ---------------------------------------------------------------------------
// The compose.

TEST_F(ObjectManagerTest, TheSceneDrawnDependsOnTheTransitionTheBackgroundAndTheFill) {
    int32_t screenFill = 0;
    uint16_t fillColour = 0x1234;
    int32_t mapLoaded = 0;
    static int32_t* s_map;
    s_map = &mapLoaded;
    static int captures;
    captures = 0;
    manager_->compose.screenFill = &screenFill;
    manager_->compose.fillColour = &fillColour;
    manager_->compose.battleMapLoaded = [] { return *s_map; };
    manager_->compose.drawCapture = [] { captures++; };
    Recorder* stand = Add("stand", LAYER_STAND);
    Add("window", LAYER_WINDOW);
    Add("cursor", LAYER_CURSOR);
    manager_->FlushPending();

    struct Case {
        const char* name;
        bool background, transition, fill, map;
        std::vector<std::string> draws;
        int captures;
        uint16_t pixel;  // of the screen afterwards, where no draw covered it
    };
    const Case cases[] = {
        {"nothing: the scene is black, no standing pictures",
         false,
         false,
         false,
         false,
         {"draw window", "draw cursor"},
         0,
         0},
        {"nothing, filled: the fill colour",
         false,
         false,
         true,
         false,
         {"draw window", "draw cursor"},
         0,
         0x1234},
        {"a battle map: the capture (here drawing nothing), then the standing pictures",
         false,
         false,
         false,
         true,
         {"draw stand", "draw window", "draw cursor"},
         1,
         0xFFFF},
        {"a background",
         true,
         false,
         false,
         false,
         {"draw bg", "draw stand", "draw window", "draw cursor"},
         0,
         0x0F0F},
        {"a background under the fill: neither it nor the stands",
         true,
         false,
         true,
         false,
         {"draw window", "draw cursor"},
         0,
         0x1234},
        {"a transition instead of the scene",
         true,
         true,
         false,
         false,
         {"draw t", "draw window", "draw cursor"},
         0,
         0x7777},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager_->KillLayer(LAYER_BACKGROUND);
        manager_->KillLayer(LAYER_TRANSITION);
        manager_->DeleteDead();
        CurrentTransition = nullptr;
        if (c.background)
            Add("bg", LAYER_BACKGROUND)->fill = 0x0F0F;
        if (c.transition) {
            Recorder* t = Add("t", LAYER_TRANSITION);
            t->fill = 0x7777;
            CurrentTransition = t;
        }
        manager_->FlushPending();
        screenFill = c.fill;
        mapLoaded = c.map;
        captures = 0;
        screen_->FillRect(0, 0, 640, 480, 0xFFFF, IMG_COPY, 256);
        g_events.clear();
        manager_->DrawAll();
        EXPECT_EQ(g_events, c.draws);
        EXPECT_EQ(captures, c.captures);
        EXPECT_EQ(ScreenPixel(100, 100), c.pixel);
    }
    CurrentTransition = nullptr;
    (void)stand;
}

TEST_F(ObjectManagerTest, EffectsApplyToTheSceneOnly) {
    ScreenEffect fx;
    manager_->compose.effect = &fx;
    static uint32_t s_state;
    s_state = 1;
    manager_->compose.systemState = [] { return s_state; };
    Recorder* bg = Add("bg", LAYER_BACKGROUND);
    bg->fill = 0xFFFF;
    manager_->FlushPending();

    // Brightness 50: the scene at half brightness (level 128 / 8 = 16).
    fx.bright = fx.brightTo = 50;
    RedrawFlags = 0;
    manager_->DrawAll();
    const uint16_t half = ScreenPixel(10, 10);
    EXPECT_EQ(half, uint16_t(15 << 11 | 31 << 5 | 15));
    EXPECT_EQ(RedrawFlags, 0u);  // at its target: nothing animates
    fx.brightTo = 60;
    manager_->DrawAll();
    EXPECT_EQ(RedrawFlags & 0xF, 0xFu);            // on its way: the windows redraw
    EXPECT_EQ(BackBuffer, screen_->GetSurface());  // the back buffer is back

    // Brightness 100 and zoom 256 are no effect.
    fx.bright = fx.brightTo = 100;
    manager_->DrawAll();
    EXPECT_EQ(ScreenPixel(10, 10), 0xFFFF);

    // The wave needs a state that shows the scene; an amplitude of 320 or
    // more repeats one source pixel per row.
    fx.waveAmp = 400;
    s_state = 0x10;  // not one of the scene states
    manager_->DrawAll();
    EXPECT_EQ(ScreenPixel(10, 10), 0xFFFF);
    s_state = 1;
    bg->fill = -1;
    // A scene with a vertical edge at x = 320 (left black, right white).
    bg->onUpdate = nullptr;
    manager_->KillLayer(LAYER_BACKGROUND);
    manager_->DeleteDead();
    class Edge : public ScreenObject {
        void Draw() override {
            ScreenImage->FillRect(0, 0, 320, 480, 0, IMG_COPY, 256);
            ScreenImage->FillRect(320, 0, 640, 480, 0xFFFF, IMG_COPY, 256);
        }
    };
    Adv_AddObject(new Edge, nullptr)->layer = LAYER_BACKGROUND;
    manager_->FlushPending();
    fx.waveAmp = 0;
    manager_->DrawAll();
    EXPECT_EQ(ScreenPixel(319, 5), 0);
    EXPECT_EQ(ScreenPixel(320, 5), 0xFFFF);
    // Amplitude 160: 320 source columns stretched over 640, row 0 shifted by
    // 160 x cos(phase) (phase 0: the source starts at column 320).
    fx.waveAmp = 160;
    fx.wavePhase = 0;
    manager_->DrawAll();
    EXPECT_EQ(ScreenPixel(0, 0), 0xFFFF);
    EXPECT_EQ(ScreenPixel(639, 0), 0xFFFF);
    // Phase 180 degrees (1440 eighths): the source starts at column 0 and
    // shows columns 0 to 319, all black.
    fx.wavePhase = 180 * 8;
    manager_->DrawAll();
    EXPECT_EQ(ScreenPixel(0, 0), 0);
    EXPECT_EQ(ScreenPixel(639, 0), 0);
    // Phase 90: the source starts at column 160, so the edge (column 320)
    // comes in the middle of the row.
    fx.wavePhase = 90 * 8;
    manager_->DrawAll();
    EXPECT_EQ(ScreenPixel(318, 0), 0);
    EXPECT_EQ(ScreenPixel(321, 0), 0xFFFF);
    EXPECT_EQ(RedrawFlags & 0xF, 0xFu);
}

TEST_F(ObjectManagerTest, DrawSceneLeavesTheForegroundOutAndZoomsOnlyWhenAsked) {
    ScreenEffect fx;
    manager_->compose.effect = &fx;
    class Quarter : public ScreenObject {
        void Draw() override {
            ScreenImage->FillRect(0, 0, 640, 480, 0, IMG_COPY, 256);
            ScreenImage->FillRect(320, 240, 640, 480, 0xFFFF, IMG_COPY, 256);
        }
    };
    Adv_AddObject(new Quarter, nullptr)->layer = LAYER_BACKGROUND;
    Add("window", LAYER_WINDOW);
    manager_->FlushPending();
    SceneShake = {3, 4};
    fx.zoom = fx.zoomTo = 512;
    fx.zoomX = 480;
    fx.zoomY = 360;
    g_events.clear();
    manager_->DrawScene(0);
    EXPECT_TRUE(g_events.empty());  // no window
    EXPECT_EQ(SceneShake.x, 0);
    EXPECT_EQ(SceneShake.y, 0);
    EXPECT_EQ(ScreenPixel(100, 100), 0);  // not zoomed
    manager_->DrawScene(1);
    // Zoomed 2x about (480, 360), which comes to the middle: all white.
    EXPECT_EQ(ScreenPixel(100, 100), 0xFFFF);
    EXPECT_EQ(ScreenPixel(600, 400), 0xFFFF);
}

// ---------------------------------------------------------------------------
// Hit tests.

TEST_F(ObjectManagerTest, HitTestsAskForTheFocus) {
    Image picture(20, 10, 0);
    ScreenObject obj;
    obj.image = &picture;
    obj.x = 100;
    obj.y = 50;
    EXPECT_TRUE(obj.HitTestPixel(100, 50));
    EXPECT_TRUE(obj.HitTestRect(119, 59));
    EXPECT_FALSE(obj.HitTestRect(120, 59));
    EXPECT_FALSE(obj.HitTestRect(99, 50));
    std::string error;
    ASSERT_EQ(Host_InputApply("focus 0", &error), 1) << error;
    EXPECT_FALSE(obj.HitTestPixel(100, 50));
    EXPECT_FALSE(obj.HitTestRect(100, 50));
    ASSERT_EQ(Host_InputApply("focus 1", &error), 1) << error;
    EXPECT_TRUE(obj.HitTestRect(100, 50));
    obj.image = nullptr;
}

}  // namespace
