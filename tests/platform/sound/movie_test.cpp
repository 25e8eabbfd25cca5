// The movie player, driven headless on the virtual clock with a mixer that
// has no output device, over short movies made with the ffmpeg command-line
// tool (each one once per test program, see Movies).
#include "platform/sound/movie.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include <string>
#include <vector>

#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "platform/host/mixer.h"
#include "platform/io/pacarchive.h"
#include "platform/sound/soundbuffer.h"
#include "tests/support/temp_dir.h"
#include "tools/fixtures/pacwriter.h"

namespace {

bool HaveFfmpeg() {
    return std::system("ffmpeg -version >/dev/null 2>&1") == 0;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The movies the tests play, made with ffmpeg the first time a test asks for
// one and kept in one temporary folder until the test program ends (ffmpeg
// takes far longer than a test): one file per name and set of arguments,
// each in a folder of its own so that the name stays as asked.
class Movies {
public:
    static std::string Make(const std::string& name, const std::string& args) {
        Movies& m = Get();
        const std::string key = name + '\n' + args;
        const auto found = m.made_.find(key);
        if (found != m.made_.end())
            return found->second;
        const std::string dir = m.dir_.At(std::to_string(m.made_.size()));
        const std::string path = dir + "/" + name;
        const std::string cmd = "mkdir -p '" + dir +
                                "' && ffmpeg -nostdin -hide_banner -loglevel error -y " + args +
                                " '" + path + "'";
        if (std::system(cmd.c_str()) != 0) {
            ADD_FAILURE() << cmd;
            return path;  // not kept: the next test tries again
        }
        m.made_[key] = path;
        return path;
    }

private:
    static Movies& Get() {
        static Movies movies;
        return movies;
    }
    TempDir dir_{"tess-movies"};
    std::map<std::string, std::string> made_;
};

// A program path: Shift-JIS (the test folders are ASCII) with '\' separators.
std::string ProgramPath(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// What the left channel of the captured sound holds.
struct Tone {
    size_t first = 0, last = 0;  // first and last sample above the noise
    int peak = 0;
    double hz = 0;       // from the zero crossings between first and last
    double seconds = 0;  // last - first
    int maxStep = 0;     // largest change from one sample to the next in between
    int gaps = 0;        // runs of 32 or more quiet samples in between
};

Tone Analyse(const std::vector<int16_t>& left, uint32_t rate) {
    Tone t;
    const int noise = 64;
    size_t first = left.size(), last = 0;
    for (size_t i = 0; i < left.size(); ++i) {
        if (std::abs(left[i]) > noise) {
            first = std::min(first, i);
            last = i;
        }
        t.peak = std::max(t.peak, std::abs(int(left[i])));
    }
    if (first >= last)
        return t;
    t.first = first;
    t.last = last;
    int crossings = 0;
    bool negative = left[first] < 0;
    for (size_t i = first; i <= last; ++i) {
        if (left[i] == 0)
            continue;
        const bool n = left[i] < 0;
        if (n != negative)
            ++crossings;
        negative = n;
    }
    t.seconds = double(last - first) / rate;
    t.hz = crossings / 2.0 / t.seconds;
    int quiet = 0;
    for (size_t i = first + 1; i <= last; ++i) {
        t.maxStep = std::max(t.maxStep, std::abs(left[i] - left[i - 1]));
        quiet = std::abs(left[i]) <= noise ? quiet + 1 : 0;
        if (quiet == 32)
            ++t.gaps;
    }
    return t;
}

// A picture is not blank when it has many colours.
bool HasPicture(const std::vector<uint16_t>& pixels) {
    std::bitset<65536> seen;
    for (uint16_t p : pixels)
        seen.set(p);
    return seen.count() >= 8;
}

// One pixel's channels widened to 8 bits.
struct Rgb {
    int r, g, b;
};
Rgb ChannelsOf(uint16_t p, bool is555) {
    if (is555)
        return {((p >> 10) & 31) * 255 / 31, ((p >> 5) & 31) * 255 / 31, (p & 31) * 255 / 31};
    return {((p >> 11) & 31) * 255 / 31, ((p >> 5) & 63) * 255 / 63, (p & 31) * 255 / 31};
}

struct Played {
    bool complete = false;
    uint32_t completeMs = 0;  // from Play to the first 1 of IsComplete
    uint32_t frames = 0;
    uint32_t blank = 0;
    std::vector<uint16_t> first, last;  // the screen after the first and last picture
    uint32_t framesAtComplete = 0;
    int zerosBeforeComplete = 0;  // IsComplete calls that returned 0 while playing
};

class MovieTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveFfmpeg())
            GTEST_SKIP() << "ffmpeg is not installed; these tests make their movies with it";
        ASSERT_FALSE(tmp_.path().empty());
        dir_ = tmp_.path();
        HostOptions options;
        options.headless = true;
        options.tracePath = dir_ + "/trace.txt";
        ASSERT_EQ(Host_Init(options), 1);
        hostUp_ = true;
        uint32_t fullScreen = 0;
        ASSERT_EQ(DD_Init(nullptr, 640, 480, 16, &fullScreen), 1);
    }

    void TearDown() override {
        player_.reset();
        CloseMixer();
        DD_Release();
        if (hostUp_)
            Host_Quit();
        unsetenv("TESSALINE_PIXEL_FORMAT");
    }

    // The movie name made by ffmpeg from the given inputs and options.
    std::string Make(const std::string& name, const std::string& args) {
        return Movies::Make(name, args);
    }
    // Red for 1.6 s, blue for 0.4 s, at 25 pictures a second; with a tone of
    // 2 s when asked.
    std::string MakeRedBlue(bool tone) {
        return Make("rb.mpg",
                    std::string("-f lavfi -i color=c=red:size=160x120:rate=25:duration=1.6 "
                                "-f lavfi -i color=c=blue:size=160x120:rate=25:duration=0.4 ") +
                        (tone ? "-f lavfi -i sine=frequency=440:duration=2 " : "") +
                        "-filter_complex [0:v][1:v]concat=n=2:v=1:a=0[v] -map [v] " +
                        (tone ? "-map 2:a -c:a mp2 " : "") + "-c:v mpeg1video");
    }
    // The pattern and the tone of the given length, MPEG-1 with MP2 sound.
    std::string MakePatternMovie(const std::string& name, double videoSeconds = 1,
                                 double toneSeconds = 1) {
        char args[512];
        std::snprintf(args, sizeof args,
                      "-f lavfi -i testsrc=duration=%g:size=160x120:rate=25 "
                      "-f lavfi -i sine=frequency=440:duration=%g -c:v mpeg1video -c:a mp2",
                      videoSeconds, toneSeconds);
        return Make(name, args);
    }

    void OpenMixer() {
        HostMixerOptions o;
        o.device = false;
        o.capturePath = dir_ + "/sound.wav";
        mixer_ = HostMixer::Open(o);
        ASSERT_NE(mixer_, nullptr);
        SoundBuffer::SetDevice(mixer_, 0);
    }
    void CloseMixer() {
        SoundBuffer::SetDevice(nullptr, 0);
        delete mixer_;
        mixer_ = nullptr;
    }
    // Ends the capture and returns its left channel.
    std::vector<int16_t> CapturedLeft() {
        CloseMixer();
        const std::vector<uint8_t> wav = ReadBytes(dir_ + "/sound.wav");
        std::vector<int16_t> left;
        for (size_t i = 44; i + 4 <= wav.size(); i += 4)
            left.push_back(int16_t(wav[i] | wav[i + 1] << 8));
        return left;
    }

    // A started player on the archive's entry.
    MoviePlayer* Open(PacArchive* archive, const std::string& name) {
        player_ = std::make_unique<MoviePlayer>();
        player_->Init();
        if (!player_->OpenEntry(archive, name.c_str(), nullptr))
            return nullptr;
        return player_.get();
    }
    // An archive holding the loose file at path.
    void AddLoose(PacArchive* archive, const std::string& path) {
        archive->Init();
        ASSERT_EQ(archive->AddFile(ProgramPath(path).c_str()), 1);
    }
    // An archive holding files under their names, with one method.
    void MakePac(PacArchive* archive, const std::vector<std::string>& paths, uint32_t method) {
        std::vector<PacFixtureFile> files;
        for (const std::string& p : paths) {
            PacFixtureFile f;
            f.name = p.substr(p.rfind('/') + 1);
            f.bytes = ReadBytes(p);
            f.method = method;
            files.push_back(f);
        }
        std::string error;
        const std::vector<uint8_t> pac = Fixture_PacBuild(files, &error);
        ASSERT_FALSE(pac.empty()) << error;
        WriteBytes(dir_ + "/Movie.pac", pac);
        archive->Init();
        ASSERT_EQ(archive->OpenPac(ProgramPath(dir_ + "/Movie.pac").c_str()), 1);
    }

    // Polls IsComplete as the movie scene does, pumping the mixer, until it
    // returns 1 or limitMs of virtual time have passed.
    Played Drive(MoviePlayer* p, uint32_t limitMs = 10000) {
        Played r;
        const uint32_t start = Host_TimeMs();
        uint32_t seen = p->FramesShown();
        for (int calls = 0; calls < 100000 && Host_TimeMs() - start < limitMs; ++calls) {
            if (mixer_)
                mixer_->Pump();
            const int done = p->IsComplete();
            if (p->FramesShown() != seen) {
                seen = p->FramesShown();
                ++r.frames;
                std::vector<uint16_t> screen(PrimarySurface->pixels.get(),
                                             PrimarySurface->pixels.get() + 640 * 480);
                if (!HasPicture(screen))
                    ++r.blank;
                if (r.first.empty())
                    r.first = screen;
                r.last = std::move(screen);
            }
            if (done) {
                r.complete = true;
                r.completeMs = Host_TimeMs() - start;
                r.framesAtComplete = p->FramesShown();
                break;
            }
            ++r.zerosBeforeComplete;
        }
        return r;
    }

    // The debug lines written so far.
    std::vector<std::string> DebugLines() const {
        std::ifstream in(dir_ + "/trace.txt");
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line))
            if (line.find(" debug ") != std::string::npos)
                lines.push_back(line);
        return lines;
    }

    TempDir tmp_{"tess-movie-test"};  // what a test writes
    std::string dir_;
    bool hostUp_ = false;
    HostMixer* mixer_ = nullptr;
    std::unique_ptr<MoviePlayer> player_;
};

// ---------------------------------------------------------------------------
// A movie plays to its end from a loose file and from inside a PAC file
// (stored, and packed, which is unpacked into memory): 25 pictures of the
// pattern, the tone, and the end reported once both are over.

enum class Source { kLoose, kPacStored, kPacZlib };

class MovieSourceTest : public MovieTest, public ::testing::WithParamInterface<Source> {};

TEST_P(MovieSourceTest, PlaysToTheEndWithPicturesAndTone) {
    const std::string path = MakePatternMovie("op.mpg");
    PacArchive archive;
    switch (GetParam()) {
        case Source::kLoose:
            AddLoose(&archive, path);
            break;
        case Source::kPacStored:
            MakePac(&archive, {path}, PAC_STORED);
            break;
        case Source::kPacZlib:
            MakePac(&archive, {path}, PAC_ZLIB);
            break;
    }
    OpenMixer();
    MoviePlayer* p = Open(&archive, "OP.MPG");  // names match without regard to case
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->GetSoundBuffer(), nullptr);
    p->SetVolume(256);
    p->Seek(0);
    p->Play();
    const Played r = Drive(p);
    ASSERT_TRUE(r.complete);
    EXPECT_EQ(r.frames, 25u);
    EXPECT_EQ(r.blank, 0u);
    EXPECT_GE(r.completeMs, 950u);
    EXPECT_LE(r.completeMs, 1200u);

    const Tone t = Analyse(CapturedLeft(), 44100);
    EXPECT_NEAR(t.hz, 440, 10);
    EXPECT_NEAR(t.seconds, 1.0, 0.06);
    EXPECT_NEAR(t.peak, 4096, 400);  // the sine source's amplitude, 1/8 of full scale
    // One unbroken tone: a 440 Hz sine of that amplitude moves at most
    // about 260 from one sample to the next.
    EXPECT_EQ(t.gaps, 0);
    EXPECT_LT(t.maxStep, 400);
}

INSTANTIATE_TEST_SUITE_P(Sources, MovieSourceTest,
                         ::testing::Values(Source::kLoose, Source::kPacStored, Source::kPacZlib),
                         [](const ::testing::TestParamInfo<Source>& i) {
                             return std::string(i.param == Source::kLoose       ? "Loose"
                                                : i.param == Source::kPacStored ? "PacStored"
                                                                                : "PacZlib");
                         });

// Two runs of the same movie show and sound the same: the virtual clock
// waits for the decoder, and the mixer for the sound worker.
TEST_F(MovieTest, HeadlessRunsAreTheSame) {
    const std::string path = MakePatternMovie("op.mpg");
    PacArchive archive;
    AddLoose(&archive, path);
    std::vector<int16_t> sound[2];
    std::vector<uint16_t> last[2];
    for (int run = 0; run < 2; ++run) {
        OpenMixer();
        MoviePlayer* p = Open(&archive, "op.mpg");
        ASSERT_NE(p, nullptr);
        p->Play();
        const Played r = Drive(p);
        ASSERT_TRUE(r.complete);
        last[run] = r.last;
        player_.reset();
        sound[run] = CapturedLeft();
        Host_SetVirtualClock(0);
    }
    EXPECT_TRUE(sound[0] == sound[1]);
    EXPECT_TRUE(last[0] == last[1]);
}

// ---------------------------------------------------------------------------
// IsComplete: 0 before Play and while the movie runs, 1 first when the last
// picture has been shown and the sound has ended, and 1 from then on.

TEST_F(MovieTest, IsCompleteIsZeroWhileRunning) {
    const std::string path = MakePatternMovie("op.mpg");
    PacArchive archive;
    AddLoose(&archive, path);
    OpenMixer();
    MoviePlayer* p = Open(&archive, "op.mpg");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->IsComplete(), 0);  // not started
    p->Play();
    const Played r = Drive(p);
    ASSERT_TRUE(r.complete);
    EXPECT_GT(r.zerosBeforeComplete, 200);  // about 4 ms each for a second
    EXPECT_EQ(r.framesAtComplete, 25u);
    EXPECT_EQ(p->IsComplete(), 1);
    EXPECT_EQ(p->IsComplete(), 1);
    // The sound of the whole second has been played before the end.
    const Tone t = Analyse(CapturedLeft(), 44100);
    EXPECT_LE(t.last, size_t(r.completeMs) * 44100 / 1000);
}

// ---------------------------------------------------------------------------
// Seek: the position is in media time (Seek(1500) is 15,000,000), the first
// picture is the one that covers the position and the sound starts there.
// The movie is red for 1.6 s and then blue for 0.4 s, with a 2-second tone;
// its time starts with the sound, 11 ms before the first picture, so that
// picture n covers 11 + 40 n to 51 + 40 n ms.

struct SeekCase {
    const char* name;
    int32_t seekMs;
    int64_t position;  // GetPosition after Seek
    bool firstBlue;    // the first picture shown
    uint32_t frames;
    double toneSeconds;  // 0: no sound at all
};

class MovieSeekTest : public MovieTest, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(MovieSeekTest, StartsAtThePosition) {
    const SeekCase& c = GetParam();
    const std::string path = MakeRedBlue(true);
    PacArchive archive;
    MakePac(&archive, {path}, PAC_STORED);
    OpenMixer();
    MoviePlayer* p = Open(&archive, "rb.mpg");
    ASSERT_NE(p, nullptr);
    p->Seek(c.seekMs);
    EXPECT_EQ(p->GetPosition(), c.position);
    p->Play();
    const Played r = Drive(p);
    ASSERT_TRUE(r.complete);
    EXPECT_EQ(r.frames, c.frames);
    if (c.frames) {
        const Rgb px = ChannelsOf(r.first[240 * 640 + 320], false);
        EXPECT_EQ(px.b > 200 && px.r < 60, c.firstBlue) << px.r << " " << px.g << " " << px.b;
        EXPECT_EQ(px.r > 200 && px.b < 60, !c.firstBlue) << px.r << " " << px.g << " " << px.b;
    }
    const Tone t = Analyse(CapturedLeft(), 44100);
    if (c.toneSeconds > 0) {
        EXPECT_NEAR(t.seconds, c.toneSeconds, 0.06);
        EXPECT_NEAR(t.hz, 440, 10);
        EXPECT_EQ(t.gaps, 0);
        EXPECT_LT(t.maxStep, 400);
        EXPECT_LT(t.first, 44100u * 30 / 1000);  // the sound starts with the first picture
    } else {
        EXPECT_EQ(t.peak, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Positions, MovieSeekTest,
    ::testing::Values(SeekCase{"FromTheStart", 0, 0, false, 50, 2.0},
                      SeekCase{"InTheRedPart", 1500, 15000000, false, 13, 0.5},
                      SeekCase{"LastRedPicture", 1610, 16100000, false, 11, 0.39},
                      SeekCase{"FirstBluePicture", 1611, 16110000, true, 10, 0.389},
                      SeekCase{"NegativeIsTheStart", -20, 0, false, 50, 2.0},
                      SeekCase{"PastTheEnd", 5000, 50000000, false, 0, 0}),
    [](const ::testing::TestParamInfo<SeekCase>& i) { return std::string(i.param.name); });

// Stop keeps the position and Play goes on from it; Seek while playing
// plays on from the new position.
TEST_F(MovieTest, StopAndSeekWhilePlaying) {
    const std::string path = MakeRedBlue(false);
    PacArchive archive;
    AddLoose(&archive, path);
    MoviePlayer* p = Open(&archive, "rb.mpg");
    ASSERT_NE(p, nullptr);
    p->Play();
    Played r = Drive(p, 500);
    ASSERT_FALSE(r.complete);
    p->Stop();
    const int64_t stopped = p->GetPosition();
    EXPECT_NEAR(double(stopped), 5000000.0, 100000.0);
    Host_AdvanceClock(3000);  // time passes while stopped
    EXPECT_EQ(p->IsComplete(), 0);
    EXPECT_EQ(p->GetPosition(), stopped);
    p->Play();
    Drive(p, 100);
    p->Seek(1620);  // while playing
    r = Drive(p);
    ASSERT_TRUE(r.complete);
    EXPECT_EQ(r.frames, 10u);
    const Rgb px = ChannelsOf(r.first[240 * 640 + 320], false);
    EXPECT_GT(px.b, 200);
    // Without sound the movie's time starts with the first picture: the last
    // one is shown at 1960 ms.
    EXPECT_NEAR(r.completeMs, 1960 - 1620, 8);
}

// ---------------------------------------------------------------------------
// SetVolume: 0 to 256 by the attenuation rule (256 full, 0 -10000, which is
// silent), before and while playing.

struct VolumeCase {
    int32_t volume;
    int32_t attenuation;
    double gain;  // of the tone's peak against full volume
};

class MovieVolumeTest : public MovieTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(MovieVolumeTest, GivesTheAttenuation) {
    const VolumeCase& c = GetParam();
    const std::string path = MakePatternMovie("op.mpg");
    PacArchive archive;
    AddLoose(&archive, path);
    OpenMixer();
    MoviePlayer* p = Open(&archive, "op.mpg");
    ASSERT_NE(p, nullptr);
    p->SetVolume(c.volume);
    EXPECT_EQ(p->GetSoundBuffer()->GetVolume(), c.attenuation);
    p->Play();
    ASSERT_TRUE(Drive(p).complete);
    // The tone of the sine source has the amplitude 1/8 of full scale.
    const Tone t = Analyse(CapturedLeft(), 44100);
    EXPECT_NEAR(t.peak, 4096 * c.gain, 4096 * 0.1 + 2);
}

INSTANTIATE_TEST_SUITE_P(Volumes, MovieVolumeTest,
                         ::testing::Values(VolumeCase{256, 0, 1.0}, VolumeCase{128, -602, 0.5},
                                           VolumeCase{0, -10000, 0.0}, VolumeCase{-5, -10000, 0.0},
                                           VolumeCase{300, 0, 1.0}),
                         [](const ::testing::TestParamInfo<VolumeCase>& i) {
                             const int32_t v = i.param.volume;
                             return (v < 0 ? "LevelMinus" : "Level") +
                                    std::to_string(v < 0 ? -v : v);
                         });

TEST_F(MovieTest, VolumeChangesWhilePlaying) {
    const std::string path = MakePatternMovie("op.mpg", 1, 1);
    PacArchive archive;
    AddLoose(&archive, path);
    OpenMixer();
    MoviePlayer* p = Open(&archive, "op.mpg");
    ASSERT_NE(p, nullptr);
    p->SetVolume(256);
    p->Play();
    Drive(p, 500);
    p->SetVolume(0);
    EXPECT_EQ(p->GetSoundBuffer()->GetVolume(), -10000);
    ASSERT_TRUE(Drive(p).complete);
    const Tone t = Analyse(CapturedLeft(), 44100);
    // The tone stops within the sound buffer's lead (1/4 s) after 0.5 s.
    EXPECT_GT(t.seconds, 0.4);
    EXPECT_LT(double(t.last) / 44100, 0.8);
}

// ---------------------------------------------------------------------------
// Streams of different lengths: the end waits for the longer one, and no
// picture is lost while the sound has none to give.

struct LengthCase {
    const char* name;
    double video, tone;
    uint32_t frames;
    uint32_t completeMs;
};

class MovieLengthTest : public MovieTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(MovieLengthTest, EndsWithTheLongerStream) {
    const LengthCase& c = GetParam();
    const std::string path = MakePatternMovie("op.mpg", c.video, c.tone);
    PacArchive archive;
    AddLoose(&archive, path);
    OpenMixer();
    MoviePlayer* p = Open(&archive, "op.mpg");
    ASSERT_NE(p, nullptr);
    p->Play();
    const Played r = Drive(p);
    ASSERT_TRUE(r.complete);
    EXPECT_EQ(r.frames, c.frames);
    EXPECT_EQ(r.blank, 0u);
    EXPECT_NEAR(r.completeMs, c.completeMs, 80);
    const Tone t = Analyse(CapturedLeft(), 44100);
    EXPECT_NEAR(t.seconds, c.tone, 0.06);
}

INSTANTIATE_TEST_SUITE_P(Lengths, MovieLengthTest,
                         ::testing::Values(LengthCase{"SoundEndsFirst", 3, 0.5, 75, 3000},
                                           LengthCase{"PicturesEndFirst", 0.5, 1.5, 13, 1500}),
                         [](const ::testing::TestParamInfo<LengthCase>& i) {
                             return std::string(i.param.name);
                         });

// Only pictures, only sound, and pictures without a sound device.
TEST_F(MovieTest, PicturesWithoutSoundDevice) {
    const std::string path = MakePatternMovie("op.mpg");
    PacArchive archive;
    AddLoose(&archive, path);
    MoviePlayer* p = Open(&archive, "op.mpg");  // no mixer
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetSoundBuffer(), nullptr);
    p->SetVolume(128);  // nothing to set
    p->Play();
    const Played r = Drive(p);
    ASSERT_TRUE(r.complete);
    EXPECT_EQ(r.frames, 25u);
    EXPECT_NEAR(r.completeMs, 1000, 60);
}

TEST_F(MovieTest, SoundOnly) {
    const std::string path = Make("tone.mp2", "-f lavfi -i sine=frequency=440:duration=1 -c:a mp2");
    PacArchive archive;
    MakePac(&archive, {path}, PAC_STORED);
    OpenMixer();
    MoviePlayer* p = Open(&archive, "tone.mp2");
    ASSERT_NE(p, nullptr);
    p->Play();
    const Played r = Drive(p);
    ASSERT_TRUE(r.complete);
    EXPECT_EQ(r.frames, 0u);
    EXPECT_GE(r.completeMs, 1000u);
    const Tone t = Analyse(CapturedLeft(), 44100);
    EXPECT_NEAR(t.hz, 440, 10);
    EXPECT_NEAR(t.seconds, 1.0, 0.06);
}

// ---------------------------------------------------------------------------
// The picture fills the screen with its aspect kept (sample aspect
// included), black around it.

struct AspectCase {
    const char* name;
    const char* video;  // ffmpeg input and filter
    int32_t rect[4];
};

class MovieAspectTest : public MovieTest, public ::testing::WithParamInterface<AspectCase> {};

TEST_P(MovieAspectTest, FitsTheScreen) {
    const AspectCase& c = GetParam();
    const std::string path = Make("a.avi", std::string(c.video) + " -c:v mpeg4");
    PacArchive archive;
    AddLoose(&archive, path);
    MoviePlayer* p = Open(&archive, "a.avi");
    ASSERT_NE(p, nullptr);
    int32_t rect[4];
    p->GetPictureRect(rect);
    EXPECT_EQ(std::vector<int32_t>(rect, rect + 4), std::vector<int32_t>(c.rect, c.rect + 4));
    p->Play();
    const Played r = Drive(p);
    ASSERT_TRUE(r.complete);
    ASSERT_FALSE(r.first.empty());
    int outsideLit = 0, insideDark = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const bool inside =
                x >= rect[0] && x < rect[0] + rect[2] && y >= rect[1] && y < rect[1] + rect[3];
            const uint16_t px = r.first[y * 640 + x];
            if (!inside && px != 0)
                ++outsideLit;
            if (inside && px == 0)
                ++insideDark;
        }
    }
    EXPECT_EQ(outsideLit, 0);
    EXPECT_EQ(insideDark, 0);  // the source is white
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, MovieAspectTest,
    ::testing::Values(
        AspectCase{"FourByThree",
                   "-f lavfi -i color=c=white:size=160x120:rate=25:duration=0.2",
                   {0, 0, 640, 480}},
        AspectCase{"Wide",
                   "-f lavfi -i color=c=white:size=192x108:rate=25:duration=0.2",
                   {0, 60, 640, 360}},
        AspectCase{"Tall",
                   "-f lavfi -i color=c=white:size=120x160:rate=25:duration=0.2",
                   {140, 0, 360, 480}},
        AspectCase{"WideSamples",
                   "-f lavfi -i color=c=white:size=160x120:rate=25:duration=0.2 -vf setsar=2",
                   {0, 120, 640, 240}}),
    [](const ::testing::TestParamInfo<AspectCase>& i) { return std::string(i.param.name); });

// Pictures come in the display's 16-bit layout.
class MovieLayoutTest : public MovieTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        if (GetParam())
            setenv("TESSALINE_PIXEL_FORMAT", "555", 1);
        MovieTest::SetUp();
    }
};

TEST_P(MovieLayoutTest, PicturesUseTheDisplayLayout) {
    const bool is555 = GetParam();
    ASSERT_EQ(BackBuffer->is555, is555);
    const std::string path =
        Make("red.avi", "-f lavfi -i color=c=0xFF0000:size=64x48:rate=25:duration=0.2 -c:v mpeg4");
    PacArchive archive;
    AddLoose(&archive, path);
    MoviePlayer* p = Open(&archive, "red.avi");
    ASSERT_NE(p, nullptr);
    p->Play();
    const Played r = Drive(p);
    ASSERT_TRUE(r.complete);
    const uint16_t px = r.first[240 * 640 + 320];
    const Rgb c = ChannelsOf(px, is555);
    EXPECT_GT(c.r, 220);
    EXPECT_LT(c.g, 40);
    EXPECT_LT(c.b, 40);
    if (is555) {
        EXPECT_EQ(px & 0x8000, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, MovieLayoutTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "Rgb555" : "Rgb565");
                         });

// ---------------------------------------------------------------------------
// What cannot be played: OpenEntry fails with a debug line that names the
// file and the decoder's reason, and the player stays safe to use.

struct RefusalCase {
    const char* name;
    bool inPac;
    const char* entry;   // the name asked for
    const char* reason;  // part of the debug line
};

class MovieRefusalTest : public MovieTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(MovieRefusalTest, FailsOpenWithADebugLine) {
    const RefusalCase& c = GetParam();
    WriteBytes(dir_ + "/junk.mpg", std::vector<uint8_t>(3000, 0x5A));
    WriteBytes(dir_ + "/empty.mpg", {});
    const std::vector<uint8_t> movie = ReadBytes(MakePatternMovie("op.mpg"));
    // Only the head of the stream, before the first picture's data.
    WriteBytes(dir_ + "/cut.mpg", std::vector<uint8_t>(movie.begin(), movie.begin() + 30));
    const std::vector<std::string> files = {dir_ + "/junk.mpg", dir_ + "/empty.mpg",
                                            dir_ + "/cut.mpg"};
    PacArchive archive;
    if (c.inPac) {
        MakePac(&archive, files, PAC_STORED);
    } else {
        archive.Init();
        for (const std::string& f : files)
            ASSERT_EQ(archive.AddFile(ProgramPath(f).c_str()), 1);
    }
    OpenMixer();
    MoviePlayer* p = Open(&archive, c.entry);
    ASSERT_EQ(p, nullptr);
    bool found = false;
    for (const std::string& line : DebugLines())
        found |=
            line.find(c.entry) != std::string::npos && line.find(c.reason) != std::string::npos;
    EXPECT_TRUE(found) << "no debug line with " << c.entry << " and " << c.reason;
    // Nothing is open: every call does nothing.
    player_->SetVolume(0);
    player_->Seek(100);
    player_->Play();
    EXPECT_EQ(player_->IsComplete(), 0);
    EXPECT_EQ(player_->GetSoundBuffer(), nullptr);
    EXPECT_EQ(player_->FramesShown(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, MovieRefusalTest,
    ::testing::Values(RefusalCase{"Missing", false, "none.mpg", "no entry"},
                      RefusalCase{"NotAMovie", false, "junk.mpg", "Invalid data"},
                      RefusalCase{"Empty", false, "empty.mpg", "cannot"},
                      RefusalCase{"Truncated", false, "cut.mpg", "cannot be played"},
                      RefusalCase{"NotAMovieInPac", true, "junk.mpg", "Invalid data"},
                      RefusalCase{"EmptyInPac", true, "empty.mpg", "cannot"},
                      RefusalCase{"TruncatedInPac", true, "cut.mpg", "cannot be played"}),
    [](const ::testing::TestParamInfo<RefusalCase>& i) { return std::string(i.param.name); });

// Without Init nothing opens; after Release the player needs Init again.
TEST_F(MovieTest, OpensOnlyAfterInit) {
    const std::string path = MakePatternMovie("op.mpg");
    PacArchive archive;
    AddLoose(&archive, path);
    MoviePlayer p;
    EXPECT_EQ(p.OpenEntry(&archive, "op.mpg", nullptr), 0);
    EXPECT_EQ(p.Init(), 1);
    EXPECT_EQ(p.OpenEntry(&archive, "op.mpg", nullptr), 1);
    p.Release();
    EXPECT_EQ(p.IsComplete(), 0);
    EXPECT_EQ(p.OpenEntry(&archive, "op.mpg", nullptr), 0);
}

// Releasing (or opening another movie) while one plays ends its threads.
TEST_F(MovieTest, ReleaseWhilePlaying) {
    const std::string path = MakePatternMovie("op.mpg", 3, 3);
    PacArchive archive;
    AddLoose(&archive, path);
    OpenMixer();
    MoviePlayer* p = Open(&archive, "op.mpg");
    ASSERT_NE(p, nullptr);
    p->Play();
    ASSERT_FALSE(Drive(p, 300).complete);
    ASSERT_EQ(p->OpenEntry(&archive, "op.mpg", nullptr), 1);  // the first one goes
    p->Play();
    ASSERT_FALSE(Drive(p, 300).complete);
    p->Release();
    EXPECT_EQ(p->GetSoundBuffer(), nullptr);
    player_.reset();
}

}  // namespace
