// The endings' pictures: particles that outlive their scene (killed or
// closed), a particle made without a scene, the wind's drift, the turning
// cells' shared origin, and the sparks that outlive their emitter.
#include "screens/endings.h"

#include "screens/staffroll.h"
#include "tests/screens/pictures_fixture.h"

namespace {

using namespace screens_test;

class Endings : public PicturesTest {
protected:
    void SetUp() override {
        PicturesTest::SetUp();
        // "Ending1.ani": animation 0, tick 0 the particle (16 x 16), tick 1
        // the spark (8 x 8). "Ending3.ani": ticks 0 to 3 four 20 x 20 cells,
        // each with its origin 40 pixels to its left.
        PutPicture("EndingSheet.bmp", Flat(128, 32, 0xE0E0FF));
        PutAni(
            "Ending1.ani",
            {"EndingSheet.bmp", {{0, 0, 16, 16, 8, 8}, {16, 0, 8, 8, 4, 4}}, {{{0, 1}, {1, 1}}}});
        PutAni("Ending3.ani", {"EndingSheet.bmp",
                               {{0, 0, 20, 20, -40, 10},
                                {20, 0, 20, 20, -40, 10},
                                {40, 0, 20, 20, -40, 10},
                                {60, 0, 20, 20, -40, 10}},
                               {{{0, 1}, {1, 1}, {2, 1}, {3, 1}}}});
    }
    // Frames with a compose before each update, as the adventure frame
    // runs them (the particles draw with random twinkles).
    void DrawnFrames(int n) {
        for (int i = 0; i < n; ++i) {
            ObjManager->DrawAll();
            Frame();
        }
    }
};

TEST_F(Endings, ParticlesOutliveTheirScene) {
    // Killed by a scene reset rather than closed: the particles let go of
    // the scene and finish their lives without wind (under ASan a read of
    // the deleted scene fails here).
    enum How { KILL_SCENE, KILL_LAYER_AFTER_SCENE };
    for (How how : {KILL_SCENE, KILL_LAYER_AFTER_SCENE}) {
        SCOPED_TRACE(how);
        auto* scene = dynamic_cast<Ending1Scene*>(MakePicture(0, 8, {}));
        ASSERT_NE(scene, nullptr);
        DrawnFrames(30);
        std::vector<Ending1Particle*> particles = Objects<Ending1Particle>();
        EXPECT_EQ(particles.size(), 30u * 4u);
        EXPECT_EQ(scene->particles.size(), particles.size());
        scene->wind = 400;
        scene->Kill();
        if (how == KILL_LAYER_AFTER_SCENE)
            ObjManager->KillLayer(LAYER_DEFAULT);
        Frame();
        EXPECT_EQ(PictureSlots[0], nullptr);
        // A killed scene makes no more particles.
        particles = Objects<Ending1Particle>();
        ASSERT_EQ(particles.size(), how == KILL_SCENE ? 30u * 4u : 0u);
        std::vector<int32_t> xs;
        for (Ending1Particle* p : particles) {
            EXPECT_EQ(p->scene, nullptr);
            xs.push_back(p->x);
        }
        DrawnFrames(1);
        particles = Objects<Ending1Particle>();
        for (size_t i = 0; i < particles.size(); ++i)
            EXPECT_EQ(particles[i]->x, xs[i]) << i;
        DrawnFrames(256);
        EXPECT_TRUE(Objects<Ending1Particle>().empty());
    }
}

TEST_F(Endings, ClosingTheSceneStopsTheParticlesAndLeavesTheirs) {
    auto* scene = dynamic_cast<Ending1Scene*>(MakePicture(0, 8, {}));
    DrawnFrames(10);
    Command(23, {0});
    DrawnFrames(2);
    const size_t left = Objects<Ending1Particle>().size();
    EXPECT_EQ(left, 10u * 4u);  // those made up to the close, none after
    DrawnFrames(253);
    EXPECT_EQ(Objects<Ending1Scene>().size(), 1u);
    EXPECT_EQ(scene->state, 2);
    // The scene goes 256 frames after the close, after its last particle.
    DrawnFrames(1);
    EXPECT_TRUE(Objects<Ending1Scene>().empty());
    EXPECT_TRUE(Objects<Ending1Particle>().empty());
    EXPECT_EQ(TraceLines("screen"),
              (std::vector<std::string>{"screen open Ending1Scene", "screen close Ending1Scene"}));
}

TEST_F(Endings, AParticleMadeByTheCommandHasNoWind) {
    auto* p = dynamic_cast<Ending1Particle*>(MakePicture(1, 9, {}));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->scene, nullptr);
    const int32_t x = p->x;
    const int32_t y = p->y;
    DrawnFrames(5);
    EXPECT_EQ(p->x, x);
    EXPECT_LE(p->y, y);
    DrawnFrames(256);
    EXPECT_EQ(PictureSlots[1], nullptr);
    EXPECT_EQ(TraceLines("screen"), (std::vector<std::string>{"screen open Ending1Particle",
                                                              "screen close Ending1Particle"}));
}

struct DriftCase {
    int32_t wind, scale, dx;
};

const DriftCase kDrifts[] = {
    {-512, 255, -510},                // about two pixels a frame
    {511, 255, 509},   {-1, 255, 0},  // toward zero
    {-300, 100, -117}, {511, 0, 0},
};

TEST_F(Endings, AParticleDriftsByTheWindTimesItsScale) {
    auto* scene = dynamic_cast<Ending1Scene*>(MakePicture(0, 8, {}));
    Frame();
    Ending1Particle* p = Objects<Ending1Particle>().at(0);
    for (const DriftCase& c : kDrifts) {
        SCOPED_TRACE(c.wind);
        scene->wind = c.wind;
        p->scale = c.scale;
        p->life = 100;
        const int32_t x = p->x;
        p->Update();
        EXPECT_EQ(p->x - x, c.dx);
    }
}

TEST_F(Endings, TheTurningCellsShiftTheSharedOrigin) {
    // A keeper holds "Ending3.ani"; two scenes in turn each move the origin
    // of the cell at tick 0 by one pixel on every odd step (200 of 400).
    MakePicture(0, 0, {1});
    AniFile* set = PictureSlots[0]->ani;
    ASSERT_NE(set, nullptr);
    const int32_t index = set->CellAt(0, 0);
    auto* first = dynamic_cast<Ending3Scene*>(MakePicture(1, 11, {0}));
    Frames(399);
    EXPECT_EQ(first->state, 0);
    Frame();
    EXPECT_EQ(first->state, 1);
    EXPECT_EQ(set->cells[index]->originX, -40 - 200);
    EXPECT_EQ(set->cells[index + 1]->originX, -40);
    Command(23, {1});
    auto* second = dynamic_cast<Ending3Scene*>(MakePicture(1, 11, {2}));
    EXPECT_EQ(second->ani, set);
    Frames(400);
    EXPECT_EQ(set->cells[index]->originX, -40 - 400);
    // Once nobody holds the set it is loaded afresh.
    Command(23, {-1});
    Frame();
    MakePicture(0, 0, {1});
    AniFile* again = PictureSlots[0]->ani;
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Cell(again->CellAt(0, 0))->originX, -40);
}

TEST_F(Endings, SparksOutliveTheirEmitter) {
    MakePicture(0, 12, {});
    DrawnFrames(300);
    // One a frame, each for 256 frames.
    EXPECT_EQ(Objects<Ending1Spark>().size(), 256u);
    Command(23, {0});
    DrawnFrames(1);
    EXPECT_TRUE(Objects<Ending1Emitter>().empty());
    EXPECT_EQ(Objects<Ending1Spark>().size(), 255u);
    DrawnFrames(254);
    EXPECT_EQ(Objects<Ending1Spark>().size(), 1u);
    DrawnFrames(1);
    EXPECT_TRUE(Objects<Ending1Spark>().empty());
    EXPECT_EQ(TraceLines("screen"), (std::vector<std::string>{"screen open Ending1Emitter",
                                                              "screen close Ending1Emitter"}));
}

}  // namespace
