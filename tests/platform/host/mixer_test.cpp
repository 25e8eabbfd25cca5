// The mixer's contract (no output device: rendered on demand), and the
// events and worker threads it hands notifications to.
#include "platform/host/mixer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/host_thread.h"
#include "tests/platform/host/host_test_util.h"
#include "tests/support/mixer_fixture.h"

using hosttest::ScopedEnv;
using hosttest::TempDir;

namespace {

// Each flag unlocks one control of a buffer: volume, pan, frequency and notification positions.
// Without its flag the matching setter returns 0.
constexpr uint32_t kAll =
    DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPOSITIONNOTIFY;

// The tests share the mixer of the base fixture, opened without a device. Render(n) moves it on by
// n frames and returns 2n samples, left and right in turn.
class Mixer : public MixerFixture {
protected:
    // A buffer filled with bytes.
    HostSoundBuffer* Make(HostPcmFormat f, const std::vector<uint8_t>& bytes,
                          uint32_t flags = kAll) {
        // The caller owns the buffer. A null result means that the mixer refused the format, the
        // size or the flags.
        HostSoundBuffer* b = mixer->CreateBuffer(f, uint32_t(bytes.size()), flags);
        if (!b)
            return nullptr;
        void* p = nullptr;
        uint32_t n = 0;
        // A lock of the whole buffer from offset 0 cannot wrap, so there is no second region to
        // ask for.
        if (!b->Lock(0, b->Size(), &p, &n, nullptr, nullptr))
            return b;
        std::copy(bytes.begin(), bytes.begin() + n, static_cast<uint8_t*>(p));
        b->Unlock(p, n, nullptr, 0);
        return b;
    }
};

// Puts the low byte first, as 16-bit PCM wants it: -2 is 0xFFFE and becomes FE, FF.
std::vector<uint8_t> S16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> b;
    for (int16_t s : samples) {
        b.push_back(uint8_t(s));
        b.push_back(uint8_t(uint16_t(s) >> 8));
    }
    return b;
}

// Samples that use the whole range, different in every frame.
std::vector<int16_t> Noise(size_t n) {
    std::vector<int16_t> v(n);
    // The fixed seed gives the same samples on every run, so a failure can be repeated.
    uint32_t x = 12345;
    for (auto& s : v) {
        x = x * 1103515245u + 12345u;
        // The upper half of the state is used because the low bits of such a generator repeat
        // after a short period.
        s = int16_t(x >> 16);
    }
    return v;
}

}  // namespace

// ---------------------------------------------------------------------------
// Full volume, centre pan, the output rate: the samples reach the output as
// they are, whatever the layout.

TEST_F(Mixer, UnityGainIsBitExact) {
    struct Case {
        uint16_t channels, bits;
    } cases[] = {{2, 16}, {1, 16}, {2, 8}, {1, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " ch " << c.bits << " bit");
        const uint32_t frames = 3000;
        std::vector<uint8_t> bytes;
        std::vector<int16_t> want;  // left, right per frame
        const std::vector<int16_t> noise = Noise(frames * c.channels);
        for (uint32_t i = 0; i < frames * c.channels; ++i) {
            if (c.bits == 16) {
                bytes.push_back(uint8_t(noise[i]));
                bytes.push_back(uint8_t(uint16_t(noise[i]) >> 8));
            } else {
                // For 8 bits only the upper byte of the noise is kept, and it is then read as an
                // unsigned sample.
                bytes.push_back(uint8_t(uint16_t(noise[i]) >> 8));
            }
        }
        for (uint32_t f = 0; f < frames; ++f) {
            for (int ch = 0; ch < 2; ++ch) {
                // A mono sample goes to both sides: frame 5 reads index 5 twice in mono, but 10
                // and 11 in stereo.
                const uint32_t i = f * c.channels + (c.channels == 2 ? ch : 0);
                // 8-bit samples are unsigned with silence at 128. Byte 0 becomes -32768, 128
                // becomes 0 and 255 becomes 32512.
                want.push_back(c.bits == 16 ? noise[i] : int16_t((int(bytes[i]) - 128) * 256));
            }
        }
        std::unique_ptr<HostSoundBuffer> b(Make({44100, c.channels, c.bits}, bytes));
        ASSERT_TRUE(b);
        ASSERT_EQ(b->SetVolume(0), 1);
        b->Play(0);
        // The 100 frames past the end show that the buffer stops cleanly and is followed by
        // silence, not by a repeat or by leftovers.
        const std::vector<int16_t> out = Render(frames + 100);
        EXPECT_TRUE(std::equal(want.begin(), want.end(), out.begin()));
        for (size_t i = want.size(); i < out.size(); ++i)
            ASSERT_EQ(out[i], 0) << i;
        EXPECT_EQ(b->GetStatus(), 0u);  // played to its end
    }
}

TEST_F(Mixer, SumSaturates) {
    // 30000 + 30000 is 60000, which must stop at 32767 and not wrap round to -5536. 32767 and
    // -32768 give -1, so two loud inputs that cancel are left as they are.
    struct Case {
        int16_t a, b, out;
    } cases[] = {
        {30000, 30000, 32767}, {-30000, -30000, -32768}, {32767, -32768, -1}, {100, 200, 300}};
    for (const Case& c : cases) {
        std::unique_ptr<HostSoundBuffer> x(Make({44100, 1, 16}, S16({c.a, c.a})));
        std::unique_ptr<HostSoundBuffer> y(Make({44100, 1, 16}, S16({c.b, c.b})));
        x->Play(0);
        y->Play(0);
        const std::vector<int16_t> out = Render(2);
        EXPECT_EQ(out[0], c.out) << c.a << " + " << c.b;
        // Index 3 is the right side of the second frame, so the two checks together touch both
        // sides and both frames.
        EXPECT_EQ(out[3], c.out) << c.a << " + " << c.b;
    }
}

TEST_F(Mixer, VolumeAndPanAttenuate) {
    // Volume and pan are in hundredths of a decibel. A positive pan lowers the left side, a
    // negative one the right, and the volume applies on top: with -602 for both, the right side is
    // halved twice, from 20000 to 5000.
    struct Case {
        int32_t volume, pan;
        int16_t left, right;  // of an input of 20000
    } cases[] = {
        {0, 0, 20000, 20000},  {-602, 0, 10000, 10000},  // 10^(-602/2000) = 0.50003
        {-10000, 0, 0, 0},                               // the minimum is silence
        {0, 10000, 0, 20000},                            // full right: the left is gone
        {0, -10000, 20000, 0}, {0, 602, 10000, 20000},  {-602, -602, 10000, 5000},
    };
    for (const Case& c : cases) {
        std::unique_ptr<HostSoundBuffer> b(Make({44100, 1, 16}, S16({20000, 20000})));
        ASSERT_EQ(b->SetVolume(c.volume), 1);
        ASSERT_EQ(b->SetPan(c.pan), 1);
        b->Play(0);
        const std::vector<int16_t> out = Render(1);
        // The factor for -602 is not exactly one half, so a difference of 2 is allowed for it and
        // for rounding.
        EXPECT_NEAR(out[0], c.left, 2) << c.volume << " " << c.pan;
        EXPECT_NEAR(out[1], c.right, 2) << c.volume << " " << c.pan;
    }
}

TEST_F(Mixer, ControlsNeedTheirCapabilityAndRange) {
    // The flags are 0, so each setter below must refuse a value that would be valid on a buffer
    // with the capability.
    std::unique_ptr<HostSoundBuffer> bare(Make({44100, 2, 16}, std::vector<uint8_t>(64), 0));
    EXPECT_EQ(bare->SetVolume(-100), 0);
    EXPECT_EQ(bare->SetPan(100), 0);
    EXPECT_EQ(bare->SetFrequency(22050), 0);
    HostEventSet events(1);
    // The fields are the byte offset, the event set and the index of the event in that set.
    HostNotify n{0, &events, 0};
    EXPECT_EQ(bare->SetNotificationPositions(1, &n), 0);

    std::unique_ptr<HostSoundBuffer> b(Make({44100, 2, 16}, std::vector<uint8_t>(64)));
    // Each refused value is one step past a limit: volume runs from -10000 to 0, pan goes up to
    // 10000, and frequency from 100 to 200000.
    EXPECT_EQ(b->SetVolume(1), 0);
    EXPECT_EQ(b->SetVolume(-10001), 0);
    EXPECT_EQ(b->SetPan(10001), 0);
    EXPECT_EQ(b->SetFrequency(99), 0);
    EXPECT_EQ(b->SetFrequency(200001), 0);
    // This constant stands for the rate given in the buffer's format, here 44100, and is accepted
    // although it is no frequency itself.
    EXPECT_EQ(b->SetFrequency(DSBFREQUENCY_ORIGINAL), 1);
    EXPECT_EQ(b->GetFrequency(), 44100u);
    // The buffer has 64 bytes, so 63 is its last offset, and the set has one event, so index 1
    // lies outside it.
    HostNotify outside{64, &events, 0}, badIndex{0, &events, 1};
    EXPECT_EQ(b->SetNotificationPositions(1, &outside), 0);
    EXPECT_EQ(b->SetNotificationPositions(1, &badIndex), 0);
    EXPECT_EQ(b->SetCurrentPosition(64), 0);
    EXPECT_EQ(b->SetCurrentPosition(63), 1);
    // Starts at 1, which is no frame boundary, so the check fails if the call writes nothing. A
    // frame has 4 bytes, and 63 is 15 frames and 3 bytes.
    uint32_t play = 1;
    b->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 60u);  // rounded down to a frame
}

TEST_F(Mixer, RefusedFormats) {
    // Each row breaks one rule: the channels, the bits, the rate below and above its range, 3
    // bytes where one frame needs 4, the primary buffer flag, and a size one byte over the
    // maximum.
    struct Case {
        HostPcmFormat format;
        uint32_t bytes, flags;
    } cases[] = {
        {{44100, 3, 16}, 600, 0},
        {{44100, 2, 24}, 600, 0},
        {{99, 2, 16}, 600, 0},
        {{200001, 2, 16}, 600, 0},
        {{44100, 2, 16}, 3, 0},
        {{44100, 2, 16}, 600, DSBCAPS_PRIMARYBUFFER},
        {{44100, 1, 8}, HOST_SOUND_BUFFER_MAX + 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mixer->CreateBuffer(c.format, c.bytes, c.flags), nullptr)
            << c.format.channels << " " << c.format.bits << " " << c.format.rate;
    }
}

// A buffer at half the output rate is stretched by linear interpolation;
// one at another frequency is read faster.
TEST_F(Mixer, Resampling) {
    std::unique_ptr<HostSoundBuffer> b(Make({22050, 1, 16}, S16({0, 1000, 2000, 3000})));
    b->Play(0);
    const std::vector<int16_t> out = Render(8);
    // Each output frame moves half a source frame: the second lies midway between 0 and 1000 and
    // gives 500. The last lies past the final sample, which has no successor, so 3000 is held.
    const int16_t want[] = {0, 500, 1000, 1500, 2000, 2500, 3000, 3000};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[2 * i], want[i]) << i;

    std::unique_ptr<HostSoundBuffer> fast(Make({44100, 1, 16}, S16({0, 1, 2, 3, 4, 5, 6, 7})));
    // Twice the output rate reads every second frame. Eight frames last for four outputs, and the
    // fifth is silence.
    ASSERT_EQ(fast->SetFrequency(88200), 1);
    fast->Play(0);
    const std::vector<int16_t> out2 = Render(5);
    const int16_t want2[] = {0, 2, 4, 6, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(out2[2 * i], want2[i]) << i;
}

TEST_F(Mixer, LockHandsOutOneOrTwoRegions) {
    std::unique_ptr<HostSoundBuffer> b(Make({44100, 2, 16}, std::vector<uint8_t>(400)));
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    // 100 + 200 stays below the 400 bytes of the buffer, so there is one region, and the second is
    // reported as null and 0.
    ASSERT_EQ(b->Lock(100, 200, &p1, &n1, &p2, &n2), 1);
    EXPECT_EQ(n1, 200u);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(n2, 0u);
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), 1);
    // 300 + 200 runs past the end: 100 bytes are left up to 400, and the other 100 begin at offset
    // 0. The distance of 300 between the pointers shows that the second is the start of the
    // buffer.
    ASSERT_EQ(b->Lock(300, 200, &p1, &n1, &p2, &n2), 1);
    EXPECT_EQ(n1, 100u);
    EXPECT_EQ(n2, 100u);
    EXPECT_EQ(static_cast<uint8_t*>(p1) - static_cast<uint8_t*>(p2), 300);
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), 1);
    // An offset at the end, a length over the size and a length of zero are each refused.
    EXPECT_EQ(b->Lock(400, 4, &p1, &n1, &p2, &n2), 0);
    EXPECT_EQ(b->Lock(0, 401, &p1, &n1, &p2, &n2), 0);
    EXPECT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2), 0);
    EXPECT_EQ(b->Lock(300, 200, &p1, &n1, nullptr, nullptr), 0);  // a wrap needs the second
    uint8_t other[4];
    // A pointer that did not come from this buffer is refused.
    EXPECT_EQ(b->Unlock(other, 4, nullptr, 0), 0);
}

// ---------------------------------------------------------------------------
// Notifications: offset 0 when play begins there, the half when the cursor
// reaches it, 0 again at the wrap, and the stop.

TEST_F(Mixer, NotificationsAtStartHalfWrapAndStop) {
    const uint32_t frames = 4096;
    std::unique_ptr<HostSoundBuffer> b(Make({44100, 2, 16}, std::vector<uint8_t>(frames * 4)));
    HostEventSet events(3);
    // Offsets are in bytes and a frame has 4, so frames * 2 is the middle of the buffer, frame
    // 2048. The stop entry has a special constant in place of an offset.
    const HostNotify n[3] = {
        {0, &events, 0}, {frames * 2, &events, 1}, {DSBPN_OFFSETSTOP, &events, 2}};
    ASSERT_EQ(b->SetNotificationPositions(3, n), 1);
    Render(10);
    EXPECT_FALSE(events.IsSet(0));  // nothing while stopped
    b->Play(DSBPLAY_LOOPING);
    Render(1);
    ASSERT_TRUE(events.IsSet(0));  // (WaitAny below would block otherwise)
    EXPECT_EQ(events.WaitAny(), 0);
    // One frame has been played, and 2046 more put the cursor on 2047. The next single frame
    // brings it to 2048, where the event must fire, neither earlier nor later.
    Render(frames / 2 - 2);  // the cursor stands one frame before the half
    EXPECT_FALSE(events.IsSet(1));
    Render(1);
    ASSERT_TRUE(events.IsSet(1));
    EXPECT_FALSE(events.IsSet(0));
    EXPECT_EQ(events.WaitAny(), 1);
    // From 2048 this leads to 4095, the last frame, and the event for offset 0 must still wait for
    // the wrap.
    Render(frames / 2 - 1);
    EXPECT_FALSE(events.IsSet(0));
    Render(1);  // back at 0
    EXPECT_TRUE(events.IsSet(0));
    EXPECT_FALSE(events.IsSet(2));
    // The stop is signalled by the call itself, with no rendering needed.
    b->Stop();
    EXPECT_TRUE(events.IsSet(2));
    events.Reset(2);
    b->Stop();  // not playing: no second stop
    EXPECT_FALSE(events.IsSet(2));
}

TEST_F(Mixer, AnOffsetPassedOverFires) {
    std::unique_ptr<HostSoundBuffer> b(Make({44100, 2, 16}, std::vector<uint8_t>(4000 * 4)));
    ASSERT_EQ(b->SetFrequency(88200), 1);  // two frames a step: odd frames are passed over
    HostEventSet events(1);
    // The cursor steps from 1000 to 1002 and never stands on frame 1001, so a test for equality
    // would miss it. The mixer has to look at the range it crossed.
    const HostNotify n{1001 * 4, &events, 0};
    ASSERT_EQ(b->SetNotificationPositions(1, &n), 1);
    b->Play(0);
    Render(500);  // the cursor stands at 1000
    EXPECT_FALSE(events.IsSet(0));
    Render(1);  // 1002
    EXPECT_TRUE(events.IsSet(0));
}

TEST_F(Mixer, TheEndOfAOnceBufferStopsIt) {
    std::unique_ptr<HostSoundBuffer> b(Make({44100, 2, 16}, std::vector<uint8_t>(1000 * 4)));
    HostEventSet events(2);
    const HostNotify n[2] = {{996 * 4, &events, 0}, {DSBPN_OFFSETSTOP, &events, 1}};
    ASSERT_EQ(b->SetNotificationPositions(2, n), 1);
    // Play starts at frame 500, so 499 frames lead to 999, one short of the end. The last one ends
    // the buffer, which signals the stop without a call to Stop and puts the cursor back to 0.
    ASSERT_EQ(b->SetCurrentPosition(500 * 4), 1);
    b->Play(0);
    EXPECT_EQ(b->GetStatus(), DSBSTATUS_PLAYING);
    Render(499);
    EXPECT_TRUE(events.IsSet(0));  // 996 was reached on the way
    EXPECT_FALSE(events.IsSet(1));
    EXPECT_EQ(b->GetStatus(), DSBSTATUS_PLAYING);
    Render(1);
    EXPECT_TRUE(events.IsSet(1));
    EXPECT_EQ(b->GetStatus(), 0u);
    uint32_t play = 1;
    b->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 0u);
}

// Without an output device the mixer waits for a worker to deal with a
// hand-over event before it mixes on, so what the worker writes in reply is
// in place however late the worker runs.
class Refiller : public WorkerThread {
public:
    Refiller(HostEventSet* events, HostSoundBuffer* buffer, uint32_t half)
        : events_(events), buffer_(buffer), half_(half) {}
    // The thread has to end here, while Run, Wake and the members still belong to a whole object.
    // The destructor of the base class would be too late.
    ~Refiller() override { Terminate(); }
    int Run() override {
        int16_t value = 1;
        while (true) {
            // Coming back to wait also tells a hand-over set that the event taken before has been
            // dealt with, so the refill must be complete by then.
            const int e = events_->WaitAny();
            if (e < 0 || StopRequested())
                break;
            // Event 0: the first half plays, so write the second; 1: the
            // other way round. Each refill has a value of its own.
            void* p = nullptr;
            uint32_t n = 0;
            // The length is half the buffer and starts at 0 or at the middle, so the region never
            // wraps and one pointer is enough.
            buffer_->Lock(e == 0 ? half_ : 0, half_, &p, &n, nullptr, nullptr);
            for (uint32_t i = 0; i < n / 2; ++i)
                static_cast<int16_t*>(p)[i] = value;
            buffer_->Unlock(p, n, nullptr, 0);
            ++value;
        }
        events_->Done();
        return 0;
    }

protected:
    // A closed set makes WaitAny return -1, which gets Run out of its wait and its loop.
    void Wake() override { events_->Close(); }

private:
    HostEventSet* events_;
    HostSoundBuffer* buffer_;
    uint32_t half_;
};

TEST_F(Mixer, LockstepWaitsForTheWorker) {
    // The half is in bytes, 4096, as Lock and the notifications want it. In frames it is 1024.
    const uint32_t frames = 2048, half = frames * 2;  // bytes of a half
    std::unique_ptr<HostSoundBuffer> b(Make({44100, 2, 16}, std::vector<uint8_t>(frames * 4)));
    // The second argument makes it a hand-over set, on which the mixer waits for the worker.
    HostEventSet events(2, true);
    const HostNotify n[2] = {{0, &events, 0}, {half, &events, 1}};
    ASSERT_EQ(b->SetNotificationPositions(2, n), 1);
    Refiller worker(&events, b.get(), half);
    ASSERT_EQ(worker.Start(0), 1);
    b->Play(DSBPLAY_LOOPING);
    // The first half was never written (0); then every half holds the value
    // of the refill that was made while the other one played.
    const std::vector<int16_t> out = Render(frames * 3);
    // The start of play signals event 0, and the worker writes 1 into the second half. At frame
    // 1024 event 1 has it write 2 into the first, and so on. Three rounds of two halves give 0 to
    // 5, and a late refill would show as an older value.
    const int16_t want[6] = {0, 1, 2, 3, 4, 5};
    for (uint32_t f = 0; f < frames * 3; ++f)
        ASSERT_EQ(out[2 * f], want[f / (frames / 2)]) << f;
    // No more events may be signalled once the worker is gone, so the buffer is stopped and its
    // notifications are removed first.
    b->Stop();
    b->SetNotificationPositions(0, nullptr);
    worker.Terminate();
    EXPECT_FALSE(worker.IsRunning());
}

TEST_F(Mixer, CaptureWritesAWaveFileOfTheOutput) {
    TempDir dir;
    const std::string path = dir.path() + "/out.wav";
    HostMixerOptions o;
    o.device = false;
    o.rate = 22050;
    o.capturePath = path;
    // A mixer of its own, because the rate and the capture path are given when it is opened.
    std::unique_ptr<HostMixer> m(HostMixer::Open(o));
    ASSERT_TRUE(m);
    std::unique_ptr<HostSoundBuffer> b(m->CreateBuffer({22050, 2, 16}, 8, 0));
    void* p = nullptr;
    uint32_t n = 0;
    b->Lock(0, 8, &p, &n, nullptr, nullptr);
    const int16_t frames[4] = {1, -2, 3, -4};
    std::memcpy(p, frames, 8);
    b->Unlock(p, n, nullptr, 0);
    b->Play(0);
    // With a null output the frames go to the capture alone. The buffer holds two frames, so the
    // third is silence and must be in the file too.
    m->Render(nullptr, 3);
    // The mixer is closed before the file is read, so that the data and the sizes in the header
    // are complete. The buffer outlives it.
    m.reset();
    const std::string file = hosttest::ReadFile(path);
    // A header of 44 bytes, then three frames of 4 bytes.
    ASSERT_EQ(file.size(), 44u + 12);
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
    uint32_t rate = 0, dataSize = 0, riffSize = 0;
    // The RIFF size leaves out the first 8 bytes of the file, hence 36 + 12. The rate stands at
    // offset 24 and the size of the data at 40.
    std::memcpy(&riffSize, file.data() + 4, 4);
    std::memcpy(&rate, file.data() + 24, 4);
    std::memcpy(&dataSize, file.data() + 40, 4);
    EXPECT_EQ(riffSize, 36u + 12);
    EXPECT_EQ(rate, 22050u);
    EXPECT_EQ(dataSize, 12u);
    int16_t got[6];
    std::memcpy(got, file.data() + 44, 12);
    const int16_t want[6] = {1, -2, 3, -4, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(got[i], want[i]) << i;
}

// Pump mixes rate x milliseconds / 1000 in all, across the wrap of the clock.
TEST_F(Mixer, PumpFollowsTheClock) {
    mixer.reset();
    // This is 16 ms before the 32-bit clock wraps, so the first step lands exactly on 0. The mixer
    // is opened after the clock is set and counts from there.
    Host_SetVirtualClock(0xFFFFFFF0u);
    HostMixerOptions o;
    o.device = false;
    mixer.reset(HostMixer::Open(o));
    mixer->Pump();
    EXPECT_EQ(mixer->FramesMixed(), 0u);
    uint64_t ms = 0;
    for (int frame = 0; frame < 3; ++frame) {
        Host_AdvanceClock(16);
        ms += 16;
        mixer->Pump();
        // The total is rounded down, not each step: 16, 32 and 48 ms give 705, 1411 and 2116
        // frames. Adding 705 three times would give 2115 and slowly fall behind the clock.
        EXPECT_EQ(mixer->FramesMixed(), ms * 44100 / 1000);
    }
    EXPECT_EQ(mixer->FramesMixed(), 2116u);
}

TEST_F(Mixer, RefusedRatesAndBuffersThatOutliveTheDevice) {
    struct Case {
        const char* env;                              // TESSALINE_AUDIO_REFUSE
        // No value means that the option was not given and the variable counts. An empty list is a
        // given option that refuses nothing, so in the last row it overrides the variable.
        std::optional<std::vector<uint32_t>> option;  // HostOptions::audioRefuse
        bool refuses44100, refuses22050;
    };
    const Case cases[] = {
        {"44100", std::nullopt, true, false},
        {"22050,44100", std::nullopt, true, true},
        {nullptr, std::vector<uint32_t>{44100}, true, false},
        {"44100", std::vector<uint32_t>{22050}, false, true},  // the option wins
        {"44100", std::vector<uint32_t>{}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env ? c.env : "unset");
        // Read when the host starts.
        ScopedEnv refuse("TESSALINE_AUDIO_REFUSE", c.env);
        HostOptions ho;
        ho.headless = true;
        ho.audioRefuse = c.option;
        ASSERT_EQ(Host_Init(ho), 1);
        HostMixerOptions o;
        o.device = false;
        std::unique_ptr<HostMixer> m44(HostMixer::Open(o));
        // The options name no rate at first, so this opening uses the default of 44100.
        EXPECT_EQ(m44 == nullptr, c.refuses44100);
        o.rate = 22050;
        std::unique_ptr<HostMixer> m22(HostMixer::Open(o));
        EXPECT_EQ(m22 == nullptr, c.refuses22050);
        if (m22) {
            EXPECT_EQ(m22->Rate(), 22050u);
        }
    }
    HostSoundBuffer* b = mixer->CreateBuffer({44100, 2, 16}, 64, kAll);
    b->Play(DSBPLAY_LOOPING);
    // The mixer goes while the buffer is still playing. The buffer belongs to the caller: its
    // calls still succeed, and it is deleted afterwards.
    mixer.reset();
    EXPECT_EQ(b->SetVolume(-100), 1);
    EXPECT_EQ(b->Stop(), 1);
    delete b;
}

// ---------------------------------------------------------------------------
// Events and workers.

TEST(HostEvents, WaitAnyTakesTheLowestSignalledAndResetsIt) {
    HostEventSet events(3);
    events.Set(2);
    events.Set(1);
    // 2 was set first, but the lowest index wins, not the oldest. Only the event taken is reset,
    // so 2 is still there for a later wait.
    EXPECT_EQ(events.WaitAny(), 1);
    EXPECT_FALSE(events.IsSet(1));
    EXPECT_TRUE(events.IsSet(2));
    events.Set(0);
    EXPECT_EQ(events.WaitAny(), 0);
    EXPECT_EQ(events.WaitAny(), 2);
    events.Set(7);  // outside: ignored
    events.Set(1);
    // The reset leaves no event pending, so the closed set has nothing to hand out and returns -1
    // at once.
    events.Reset(1);
    events.Close();
    EXPECT_EQ(events.WaitAny(), -1);
}

// Counts how often event 0 was taken. Any other result of the wait ends Run, and its 42 differs
// from the exit code 0 of a worker that never ran.
class Counter : public WorkerThread {
public:
    Counter(HostEventSet* events, HostEventSet* started) : events_(events), started_(started) {}
    ~Counter() override { Terminate(); }
    int Run() override {
        started_->Set(0);
        while (events_->WaitAny() == 0 && !StopRequested())
            ++count;
        return 42;
    }
    // A plain int shared by two threads: the tests read it only after Terminate or WaitHandled,
    // when the worker is not changing it.
    int count = 0;

protected:
    // Event 1 exists to end the wait, so a set given to a Counter needs two events.
    void Wake() override { events_->Set(1); }

private:
    HostEventSet* events_;
    HostEventSet* started_;
};

TEST(HostWorker, AWaitingWorkerIsWokenAndJoined) {
    HostEventSet events(2), started(1);
    Counter worker(&events, &started);
    // With 1 the thread is created but held until Resume, and it already counts as running. With
    // 0, as below, Run begins at once.
    ASSERT_EQ(worker.Start(1), 1);
    EXPECT_TRUE(worker.IsRunning());
    worker.Resume();
    EXPECT_EQ(started.WaitAny(), 0);  // Run has begun and waits
    worker.Terminate();
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(worker.ExitCode(), 42);
    EXPECT_EQ(worker.count, 0);
    // The same object starts again.
    ASSERT_EQ(worker.Start(0), 1);
    EXPECT_EQ(started.WaitAny(), 0);
    worker.Terminate();
    EXPECT_EQ(worker.ExitCode(), 42);
}

TEST(HostWorker, TerminateBeforeResumeNeverRuns) {
    HostEventSet events(2), started(1);
    Counter worker(&events, &started);
    ASSERT_EQ(worker.Start(1), 1);
    worker.Terminate();
    EXPECT_FALSE(worker.IsRunning());
    // Neither the 42 nor the started event appears, so Run was not entered at all.
    EXPECT_EQ(worker.ExitCode(), 0);
    EXPECT_FALSE(started.IsSet(0));
}

TEST(HostEvents, WaitHandledWaitsForTheTakerToComeBack) {
    HostEventSet events(2, true), started(1);
    Counter worker(&events, &started);
    ASSERT_EQ(worker.Start(0), 1);
    for (int i = 1; i <= 3; ++i) {
        events.Set(0);
        // Returns when the worker has taken the event and come back to WaitAny. The count is
        // raised in between, so it can be compared without a race.
        events.WaitHandled();
        EXPECT_EQ(worker.count, i);  // counted before the worker came back to wait
    }
    worker.Terminate();
}

// The teardown of a notification worker: the worker ends and goes, then the
// notifications come off the buffer before their events go, so a buffer
// that plays on signals nothing (a set left behind would be used after it
// was freed).
TEST_F(Mixer, ANotificationWorkerEndsBeforeItsEvents) {
    std::unique_ptr<HostSoundBuffer> b(Make({44100, 2, 16}, std::vector<uint8_t>(1000 * 4)));
    // On the heap because Host_EndNotifications frees the set and nulls the pointer, as
    // Host_EndWorker does for the worker.
    auto* events = new HostEventSet(2, true);
    HostEventSet started(1);
    // Both offsets signal event 0, since a Counter would end on any other.
    const HostNotify n[2] = {{0, events, 0}, {500 * 4, events, 0}};
    ASSERT_EQ(b->SetNotificationPositions(2, n), 1);
    auto* worker = new Counter(events, &started);
    ASSERT_EQ(worker->Start(0), 1);
    b->Play(DSBPLAY_LOOPING);
    Render(600);
    Host_EndWorker(worker);
    EXPECT_EQ(worker, nullptr);
    Host_EndNotifications(b.get(), events);
    EXPECT_EQ(events, nullptr);
    // From frame 600 this crosses the wrap and the middle twice each, with the worker and the
    // events already gone.
    Render(2000);  // past both offsets again
    // Both teardown calls accept null, so a caller can use them without knowing whether anything
    // was set up.
    HostEventSet* none = nullptr;
    Host_EndNotifications(nullptr, none);  // nothing to end
    Counter* noWorker = nullptr;
    Host_EndWorker(noWorker);
}

// With an output device SDL's audio thread mixes: Render and Pump leave it
// alone, and the device closes with buffers still playing.
TEST(MixerDevice, PlaysThroughSdlAudio) {
    // The dummy driver needs no sound hardware. It has to be set before the mixer opens the
    // device, which the default options ask for.
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    HostMixerOptions o;
    std::unique_ptr<HostMixer> m(HostMixer::Open(o));
    if (!m)
        GTEST_SKIP() << "SDL has no dummy audio driver";
    EXPECT_TRUE(m->HasOutputDevice());
    EXPECT_EQ(m->Rate(), 44100u);
    std::unique_ptr<HostSoundBuffer> b(m->CreateBuffer({22050, 1, 16}, 4410, kAll));
    ASSERT_TRUE(b);
    b->Play(DSBPLAY_LOOPING);
    // The audio thread owns the mixing here, so a request to render yields 0 frames.
    EXPECT_EQ(m->Render(nullptr, 100), 0u);
    m->Pump();
    m.reset();
    // The buffer outlives its mixer and keeps its state: closing the device does not stop it.
    EXPECT_EQ(b->GetStatus(), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
}
