// Streamed sounds, checked frame by frame in the mixer's output: every frame
// of the source says its own index, so the capture shows exactly what was
// played from where. The mixer has no output device, so it runs in lockstep
// with the workers and every run is the same.
#include "platform/sound/stream.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "tests/platform/sound/sound_test_util.h"

using namespace soundtest;

namespace {

constexpr uint32_t kRate = 44100;

class Streams : public MixerTest {
protected:
    // A stream of a 16-bit stereo PCM WAVE of frames index frames.
    std::unique_ptr<StreamSound> Open(uint32_t frames) {
        files.push_back(PcmWave(2, kRate, 16, IndexPcm(frames)));
        auto s = std::make_unique<StreamSound>();
        EXPECT_EQ(s->Open(NewMemory(files.back())), 1);
        return s;
    }
    std::vector<uint32_t> Play(uint32_t frames) { return Indices(Render(frames)); }
    std::deque<Bytes> files;
};

// The first frame (from 0) where got differs from want(i), or -1.
template <class F>
int64_t FirstDifference(const std::vector<uint32_t>& got, F want) {
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want(uint32_t(i)))
            return int64_t(i);
    return -1;
}

}  // namespace

// A 3.5-second track played once: its last half second, then silence, and
// from then on only silence.
TEST_F(Streams, PlayedOnceEndsInSilence) {
    const uint32_t frames = kRate * 7 / 2;
    auto s = Open(frames);
    s->PlayFrom(0);
    EXPECT_TRUE(s->HasWorker());
    const std::vector<uint32_t> got = Play(kRate * 2 + 600);
    EXPECT_EQ(s->GetState(), StreamSound::STATE_DATA_ENDED);  // the fourth half was filled
    EXPECT_EQ(s->GetDecoded(), frames * 4);
    const std::vector<uint32_t> rest = Play(kRate * 5);
    std::vector<uint32_t> all = got;
    all.insert(all.end(), rest.begin(), rest.end());
    EXPECT_EQ(FirstDifference(all, [&](uint32_t i) { return i < frames ? i + 1 : 0; }), -1);
    EXPECT_EQ(s->GetState(), StreamSound::STATE_DATA_ENDED);
    EXPECT_TRUE(s->HasWorker());  // silence plays until the owner stops it
}

// The same track looping to 0: no gap; the fourth half takes the last half
// second and the first half second again.
TEST_F(Streams, LoopToZeroHasNoGap) {
    const uint32_t frames = kRate * 7 / 2;
    auto s = Open(frames);
    s->PlayLoopFrom(0, 0);
    const std::vector<uint32_t> first = Play(kRate * 2 + 600);
    EXPECT_EQ(s->GetDecoded(), kRate / 2 * 4);  // half a second of bytes
    EXPECT_EQ(s->GetState(), StreamSound::STATE_PLAYING);
    std::vector<uint32_t> all = first;
    const std::vector<uint32_t> rest = Play(kRate * 6);
    all.insert(all.end(), rest.begin(), rest.end());
    EXPECT_EQ(FirstDifference(all, [&](uint32_t i) { return i % frames + 1; }), -1);
}

// Loops whose section is shorter than what a half still needs: each half is
// filled with as many turns of the section as it takes.
TEST_F(Streams, ShortLoopSectionsAreSeamless) {
    struct Case {
        uint32_t frames, loopStart;
    } cases[] = {
        {kRate * 6 / 5, kRate},              // 1.2 s, looping the last 0.2 s
        {kRate * 6 / 5, kRate * 6 / 5 - 1},  // a section of one frame
        {30000, 0},                          // the whole track is shorter than a half
        {100000, 99000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " from " << c.loopStart);
        auto s = Open(c.frames);
        s->PlayLoopFrom(c.loopStart, 0);
        const std::vector<uint32_t> got = Play(kRate * 5);
        const uint32_t section = c.frames - c.loopStart;
        EXPECT_EQ(FirstDifference(got,
                                  [&](uint32_t i) {
                                      return i < c.frames
                                                 ? i + 1
                                                 : c.loopStart + (i - c.frames) % section + 1;
                                  }),
                  -1);
        s->Stop();
    }
}

// Pause, then Resume: play goes on at the sample GetSamplePos showed.
TEST_F(Streams, PauseAndResumeContinueInPlace) {
    struct Case {
        const char* what;
        uint32_t frames, loopStart;
        bool loop;
        uint32_t pauseAt;  // output frames played before the pause
    } cases[] = {
        {"early", kRate * 7 / 2, 0, false, kRate * 3 / 10},
        {"at the middle of the buffer", kRate * 7 / 2, 0, false, kRate},
        {"in the second second", kRate * 7 / 2, 0, false, kRate * 17 / 10},
        {"right after a loop", kRate * 3 / 2, 0, true, kRate * 8 / 5},
        {"right after a loop to a later start", kRate * 3 / 2, kRate / 2, true, kRate * 8 / 5},
        {"two seconds after a short loop", kRate * 6 / 5, kRate, true, kRate * 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = Open(c.frames);
        if (c.loop)
            s->PlayLoopFrom(c.loopStart, 0);
        else
            s->PlayFrom(0);
        const std::vector<uint32_t> before = Play(c.pauseAt);
        const uint32_t shown = s->GetSamplePos();
        // The sample under the cursor is the one that plays next.
        const uint32_t section = c.frames - c.loopStart;
        const uint32_t next =
            c.pauseAt < c.frames ? c.pauseAt : c.loopStart + (c.pauseAt - c.frames) % section;
        EXPECT_EQ(shown, next);
        EXPECT_EQ(s->GetPositionMs(), int32_t(uint64_t(next) * 1000 / kRate));
        s->Pause();
        EXPECT_EQ(s->GetState(), StreamSound::STATE_PAUSED);
        EXPECT_FALSE(s->HasWorker());
        EXPECT_EQ(s->GetSamplePos(), shown);
        for (uint32_t v : Play(3000))
            ASSERT_EQ(v, 0u);
        s->Resume();
        EXPECT_EQ(s->GetState(), StreamSound::STATE_PLAYING);
        const std::vector<uint32_t> after = Play(kRate * 3);
        EXPECT_EQ(after[0], shown + 1);
        if (c.loop) {
            EXPECT_EQ(
                FirstDifference(
                    after,
                    [&](uint32_t i) {
                        const uint32_t at = shown + i;
                        return (at < c.frames ? at : c.loopStart + (at - c.frames) % section) + 1;
                    }),
                -1);
        } else {
            EXPECT_EQ(
                FirstDifference(
                    after, [&](uint32_t i) { return shown + i < c.frames ? shown + i + 1 : 0; }),
                -1);
        }
        s->Stop();
    }
}

// Stop ends the worker, which is waiting for its next event, and returns
// only once the thread has ended: the stream can go at once.
TEST_F(Streams, StopEndsTheWaitingWorker) {
    auto s = Open(kRate * 3);
    s->PlayLoopFrom(0, 0);
    Play(kRate / 2);
    ASSERT_TRUE(s->HasWorker());
    s->Stop();
    EXPECT_FALSE(s->HasWorker());
    EXPECT_EQ(s->GetState(), StreamSound::STATE_STOPPED);
    EXPECT_EQ(s->GetSamplePos(), 0u);
    EXPECT_EQ(s->GetPositionMs(), 0);
    s.reset();
    for (uint32_t v : Play(1000))
        ASSERT_EQ(v, 0u);
}

TEST_F(Streams, StartPositionsAndReplay) {
    const uint32_t frames = kRate * 2;
    auto s = Open(frames);
    s->PlayFrom(frames);  // past the data: nothing
    EXPECT_EQ(s->GetState(), StreamSound::STATE_STOPPED);
    EXPECT_FALSE(s->HasWorker());
    s->PlayLoopFrom(1000, frames + 5);  // past the data: from the loop start
    EXPECT_EQ(Play(1)[0], 1001u);
    s->PlayFrom(12345);
    EXPECT_EQ(Play(1)[0], 12346u);
    s->Replay();  // from 0, once
    std::vector<uint32_t> got = Play(frames + 10);
    EXPECT_EQ(got[0], 1u);
    EXPECT_EQ(got[frames], 0u);
    s->PlayLoopFrom(7, 100);
    Play(10);
    s->Replay();  // from 0, looping to 7 again
    got = Play(frames + 10);
    EXPECT_EQ(got[0], 1u);
    EXPECT_EQ(got[frames], 8u);
}

TEST_F(Streams, WithoutADeviceNothingPlays) {
    SoundBuffer::SetDevice(nullptr, 0);
    files.push_back(PcmWave(2, kRate, 16, IndexPcm(1000)));
    StreamSound s;
    EXPECT_EQ(s.Open(NewMemory(files.back())), 1);
    s.PlayLoopFrom(0, 0);
    s.PlayFrom(0);
    s.Pause();
    s.Resume();
    EXPECT_FALSE(s.HasWorker());
    EXPECT_EQ(s.GetSamplePos(), 0u);
    EXPECT_EQ(s.GetPositionMs(), 0);
}

TEST_F(Streams, WhatOpenRefuses) {
    Bytes adpcm = Riff({{"fmt ", Fmt(2, 1, 22050, 4, 50)}, {"data", Bytes(256)}});
    Bytes junk(100, 'q');
    Bytes mono24 = PcmWave(1, kRate, 24, Bytes(300));
    for (Bytes* b : {&adpcm, &junk, &mono24}) {
        StreamSound s;
        EXPECT_EQ(s.Open(NewMemory(*b)), 0);
        s.PlayFrom(0);
        EXPECT_FALSE(s.HasWorker());
    }
    StreamSound none;
    EXPECT_EQ(none.Open(nullptr), 0);
}

// The silence after the end of unsigned 8-bit data is 128, not 0.
TEST_F(Streams, EightBitSilenceIsTheMidpoint) {
    files.push_back(PcmWave(1, kRate, 8, Bytes(kRate / 2, 0xC0)));
    StreamSound s;
    ASSERT_EQ(s.Open(NewMemory(files.back())), 1);
    s.PlayFrom(0);
    const std::vector<int16_t> out = Render(kRate * 3);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], i < kRate ? 0x4000 : 0) << i / 2;
}

// An Ogg stream plays what oggdec gives, and loops seamlessly although its
// total is only an upper bound.
TEST_F(Streams, OggStreamsAsOggdecDecodes) {
    for (const char* tool : {"sox", "oggenc", "oggdec"})
        if (!HaveTool(tool))
            GTEST_SKIP() << tool << " is not installed";
    TempDir dir;
    const std::string wav = dir.At("t.wav"), ogg = dir.At("t.ogg"), raw = dir.At("t.raw");
    ASSERT_TRUE(
        Shell("sox -n -r 44100 -c 2 -b 16 " + wav + " synth 1.3 sine 440 sine 550 vol 0.6"));
    ASSERT_TRUE(Shell("oggenc -Q -q 2 -o " + ogg + " " + wav));
    ASSERT_TRUE(Shell("oggdec -Q -R -o " + raw + " " + ogg));
    const std::vector<int16_t> want = Samples16(ReadFile(raw));
    const size_t frames = want.size() / 2;
    ASSERT_GT(frames, 0u);
    files.push_back(ReadFile(ogg));
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "looping" : "once");
        StreamSound s;
        ASSERT_EQ(s.Open(NewMemory(files.back())), 1);
        if (loop)
            s.PlayLoopFrom(0, 0);
        else
            s.PlayFrom(0);
        const std::vector<int16_t> out = Render(uint32_t(frames * 3));
        for (size_t i = 0; i < out.size() / 2; ++i) {
            const size_t src = loop ? i % frames : i;
            for (int ch = 0; ch < 2; ++ch) {
                const int16_t w = src < frames ? want[2 * src + ch] : 0;
                ASSERT_EQ(out[2 * i + ch], w) << "frame " << i;
            }
        }
        s.Stop();
    }
}
