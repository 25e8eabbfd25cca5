// The movie scene of script command 5 on the object manager, over a movie
// made by ffmpeg: it plays to its end from a loose file and from inside a
// PAC, the skip inputs end it within a frame, a movie that cannot be played
// lets the script go on in the next frame, and the volume is kept within the
// player's range.
#include "screens/movie.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/screens/adv_frames.h"
#include "tests/support/temp_dir.h"
#include "tools/fixtures/pacwriter.h"

namespace screens_test {
namespace {

bool HaveFfmpeg() {
    return std::system("ffmpeg -version >/dev/null 2>&1") == 0;
}

// One second of the test pattern (25 pictures) with a tone, made once per
// test program (ffmpeg takes longer than a test); empty when it failed.
const std::string& MovieBytes() {
    static TempDir dir("tess-movie-scene");
    static const std::string bytes = [] {
        const std::string path = dir.At("op.mpg");
        const std::string cmd =
            "ffmpeg -nostdin -hide_banner -loglevel error -y "
            "-f lavfi -i testsrc=d=1:s=160x120:r=25 -f lavfi -i sine=d=1 "
            "-c:v mpeg1video -c:a mp2 '" +
            path + "'";
        if (std::system(cmd.c_str()) != 0)
            return std::string();
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

class MovieScreen : public AdvFrames {
protected:
    void SetUp() override {
        AdvFrames::SetUp();
        if (!HaveFfmpeg())
            GTEST_SKIP() << "ffmpeg is not installed; these tests make their movie with it";
        ASSERT_FALSE(MovieBytes().empty()) << "ffmpeg could not make the movie";
        // The shell keeps the frame period while a movie plays: each frame
        // begins 16 ms after the one before (the player's own short waits
        // inside the period).
        clockStep = [this](int32_t) {
            due_ += 16;
            Host_WaitUntil(due_);
        };
        beforeUpdate = [this](int32_t f) {
            clockStep(f);
            if (f == startFrame && !movieName.empty())
                Command(5, {0, volume, 0}, movieName.c_str());
        };
    }
    // The movie as a loose file of the adventure archive.
    void PutLoose() { PutFile("op.mpg", MovieBytes()); }
    // The movie stored in "Movie.pac", which the adventure archive mounts.
    void PutPac() {
        PacFixtureFile f;
        f.name = "op.mpg";
        f.bytes.assign(MovieBytes().begin(), MovieBytes().end());
        std::string error;
        const std::vector<uint8_t> pac = Fixture_PacBuild({f}, &error);
        ASSERT_FALSE(pac.empty()) << error;
        io_test::WriteAll(At("Movie.pac"), std::string(pac.begin(), pac.end()));
        ASSERT_EQ(AdvArchive->OpenPac("Movie.pac"), 1);
    }
    MovieScene* scene() { return dynamic_cast<MovieScene*>(CurrentMovieScene); }
    // The frame of the wait's end (the script going on), -1 for none.
    int32_t ScriptGoesOn() {
        const std::vector<int32_t> f = TraceFrames("wait 0x2000 0x2");
        return f.empty() ? -1 : f.front();
    }

    std::function<void(int32_t)> clockStep;
    uint32_t due_ = Host_TimeMs();
    std::string movieName = "op.mpg";
    int32_t volume = 100;
    int32_t startFrame = 0;
};

// Plays to the end, from a loose file and from a PAC entry.
class MovieSource : public MovieScreen, public ::testing::WithParamInterface<bool> {};

TEST_P(MovieSource, PlaysToItsEndThenTheScriptGoesOn) {
    if (GetParam())
        PutPac();
    else
        PutLoose();
    Frame();
    ASSERT_NE(scene(), nullptr);
    EXPECT_EQ(ScriptWaitState, WAIT_MOVIE);
    EXPECT_EQ(scene()->volume, 256);
    const int32_t n = FramesUntil([] { return CurrentMovieScene == nullptr; }, 400);
    // One second of pictures at one frame every 16 ms, and a little for the
    // last picture's time and the sound's end.
    EXPECT_GE(n, 60);
    EXPECT_LE(n, 75);
    EXPECT_EQ(TraceLines("movie"),
              (std::vector<std::string>{"movie open op.mpg", "movie end complete"}));
    const std::vector<int32_t> closed = TraceFrames("screen close MovieScene");
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(ScriptWaitState, WAIT_MOVIE) << "the script waits until the next frame";
    Frame();
    EXPECT_EQ(ScriptWaitState, WAIT_RUNNING);
    EXPECT_EQ(ScriptGoesOn(), closed[0] + 1);
}

INSTANTIATE_TEST_SUITE_P(LooseAndInAPac, MovieSource, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "InAPac" : "Loose";
                         });

// A skip input in frame 10: the scene goes in that frame's pass, the script
// goes on in the next. A left click outside the window is no skip.
TEST_F(MovieScreen, SkipInputs) {
    struct Case {
        const char* name;
        std::function<void()> input;
        bool skips;
    };
    const Case cases[] = {
        {"left click inside",
         [this] {
             Point(320, 240);
             Click();
         },
         true},
        {"right click outside",
         [this] {
             Point(-40, 600);
             AdvMouse.buttons |= ADVMOUSE_RIGHT_PRESSED | ADVMOUSE_RIGHT_HELD;
         },
         true},
        {"A pressed", [this] { Press(BTN_A); }, true},
        {"left click outside",
         [this] {
             Point(700, 240);
             Click();
         },
         false},
    };
    PutLoose();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjManager->KillAll();
        ObjManager->DeleteDead();
        Adv_SetWaitState(WAIT_RUNNING);
        startFrame = frame;
        Frames(10);
        ASSERT_NE(scene(), nullptr);
        const int32_t at = frame;
        c.input();
        Frame();
        Release(BTN_A);
        AdvMouse.buttons = 0;
        if (c.skips) {
            EXPECT_EQ(scene(), nullptr);
            EXPECT_EQ(TraceLines("movie").back(), "movie end skip");
            Frame();
            EXPECT_EQ(ScriptWaitState, WAIT_RUNNING);
            EXPECT_EQ(TraceFrames("wait 0x2000 0x2").back(), at + 1);
        } else {
            EXPECT_NE(scene(), nullptr);
            EXPECT_EQ(ScriptWaitState, WAIT_MOVIE);
        }
    }
}

// A movie that cannot be played: a debug line, the scene gone in the frame
// of the command, the script on in the next.
TEST_F(MovieScreen, FailuresLetTheScriptGoOn) {
    struct Case {
        const char* name;
        std::function<void()> data;
        std::string line;
    };
    const Case cases[] = {
        {"missing", [] {}, "movie fail op.mpg missing"},
        {"not a movie", [this] { PutFile("op.mpg", std::string(4000, 'x')); },
         "movie fail op.mpg unplayable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdvArchive->Init();
        c.data();
        Adv_SetWaitState(WAIT_RUNNING);
        startFrame = frame;
        Frame();
        EXPECT_EQ(scene(), nullptr);
        EXPECT_EQ(TraceLines("movie").back(), c.line);
        Frame();
        EXPECT_EQ(ScriptWaitState, WAIT_RUNNING);
        EXPECT_EQ(TraceFrames("wait 0x2000 0x2").back(), startFrame + 1);
    }
    std::ifstream in(At("trace.txt"));
    const std::string trace((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(trace.find("debug MovieScene: op.mpg cannot be played (missing)"), std::string::npos);
    EXPECT_EQ(trace.find("movie end"), std::string::npos) << "no end for what never played";
}

// The volume in percent as the player's 0 to 256.
TEST_F(MovieScreen, Volume) {
    struct Case {
        int32_t percent, player;
    };
    const Case cases[] = {{100, 256}, {0, 0}, {150, 256}, {50, 128}, {-20, 0}};
    PutLoose();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        ObjManager->KillAll();
        ObjManager->DeleteDead();
        volume = c.percent;
        startFrame = frame;
        Frame();
        ASSERT_NE(scene(), nullptr);
        EXPECT_EQ(scene()->volume, c.player);
        EXPECT_EQ(MovieScene::PlayerVolume(c.percent), c.player);
    }
}

}  // namespace
}  // namespace screens_test
