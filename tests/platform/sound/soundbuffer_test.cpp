// Whole sounds in mixer buffers, the volume rule and the sound cache.
#include "platform/sound/soundbuffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/io/datastream.h"
#include "platform/io/pacarchive.h"
#include "tests/platform/sound/sound_test_util.h"

using namespace soundtest;

// Checks that whole sounds are loaded into mixer buffers and played frame for frame, that a 0 to
// 256 level becomes an attenuation, and that the cache shares loaded sounds by reference count.
// The fixture makes an output-less mixer the device, and sounds come from WAVE bytes in memory or
// from archive entries. Time passes for the mixer only as a test calls Render, so what a sound
// plays is read from the returned samples, whose frames carry their own index.
TEST(SoundVolume, LevelToAttenuation) {
    // Attenuations are hundredths of a decibel: 128 is half of 256, and 20 * log10(0.5) is about
    // -6.02 dB, so -602. Levels outside 0 to 256 act like the nearer end, and 0 has the floor of
    // -10000 because its logarithm does not exist.
    struct Case {
        int32_t volume, attenuation;
    } cases[] = {{256, 0},    {128, -602},  {64, -1204}, {1, -4816},
                 {0, -10000}, {-5, -10000}, {300, 0},    {255, -3}};
    for (const Case& c : cases)
        EXPECT_EQ(Snd_Attenuation(c.volume), c.attenuation) << c.volume;
}

namespace {

// Two archives let a test put the same entry name in both. Members are destroyed in reverse order,
// so both archives go before the folder their loose files lie in.
class Sounds : public MixerTest {
protected:
    void SetUp() override {
        MixerTest::SetUp();
        archive.Init();
        other.Init();
    }
    // Adds a file of bytes under name to an archive (as a loose file).
    void Add(PacArchive* to, const std::string& name, const Bytes& bytes) {
        WriteFile(dir.At(name), bytes);
        // The entry is added by its full path, but the tests look it up by the bare file name. A
        // failed ASSERT leaves only Add, not the calling test.
        ASSERT_EQ(to->AddFile(ProgramPath(dir.At(name)).c_str()), 1);
    }
    TempDir dir;
    PacArchive archive, other;
};

Bytes Tone(uint32_t frames) {
    return PcmWave(2, 44100, 16, IndexPcm(frames));
}

}  // namespace

TEST_F(Sounds, LoadedSoundPlaysBitExact) {
    Bytes file = Tone(3000);
    SoundBuffer s;
    // The temporary stream is destroyed at the end of this statement, so Load must have taken all
    // it needs by the time it returns.
    ASSERT_EQ(s.Load(Memory(file).get()), 1);
    ASSERT_TRUE(s.GetBuffer());
    EXPECT_EQ(s.GetVolume(), 256);
    // 2 channels of 2 bytes make a 4-byte frame, and 44100 * 4 = 176400.
    EXPECT_EQ(s.BytesPerSecond(), 176400u);
    EXPECT_EQ(s.BlockAlign(), 4u);
    s.Play();
    EXPECT_TRUE(s.IsPlaying());
    // 100 frames more than the sound has, to see it end by itself: got[2999] is 3000 and got[3000]
    // is 0.
    const std::vector<uint32_t> got = Indices(Render(3100));
    for (uint32_t i = 0; i < 3100; ++i)
        ASSERT_EQ(got[i], i < 3000 ? i + 1 : 0) << i;
    EXPECT_FALSE(s.IsPlaying());
}

TEST_F(Sounds, StopAndReplayGoOnWhereItStood) {
    Bytes file = Tone(3000);
    SoundBuffer s;
    ASSERT_EQ(s.Load(Memory(file).get()), 1);
    s.PlayLoop();
    Render(2500);
    s.Pause();
    EXPECT_FALSE(s.IsPlaying());
    // Rendering while paused must not move the play position, or the 2501 below would come out
    // later.
    EXPECT_EQ(Indices(Render(10))[0], 0u);
    s.Replay();  // on from 2500, still looping
    const std::vector<uint32_t> got = Indices(Render(1000));
    EXPECT_EQ(got[0], 2501u);
    // Frames 2501 to 3000 fill got[0] to got[499], so the wrap to the first frame lands at 500.
    EXPECT_EQ(got[500], 1u);
    EXPECT_TRUE(s.IsPlaying());
    s.Play();  // once, from the start
    EXPECT_EQ(Indices(Render(1))[0], 1u);
}

TEST_F(Sounds, WhatMakesALoadFail) {
    struct Case {
        const char* what;
        Bytes file;
        int ok;
    } cases[] = {
        {"16-bit stereo PCM", Tone(10), 1},
        {"8-bit mono PCM", PcmWave(1, 11025, 8, Bytes(100, 0x80)), 1},
        {"a 16-byte fmt whose tag is not PCM",
         Riff({{"fmt ", Fmt(2, 2, 44100, 16, 16)}, {"data", Bytes(40)}}), 0},
        {"a block alignment that is not channels x bits / 8",
         Riff({{"fmt ", Fmt(1, 2, 44100, 16, 16, 3)}, {"data", Bytes(40)}}), 0},
        {"24-bit PCM", PcmWave(2, 44100, 24, Bytes(60)), 0},
        {"a rate of 0", PcmWave(2, 0, 16, Bytes(40)), 0},
        {"no data bytes", PcmWave(2, 44100, 16, Bytes()), 0},
        {"fewer data bytes than one frame", PcmWave(2, 44100, 16, Bytes(3)), 0},
        {"nothing decodes it", Bytes(100, 'z'), 0},
    };
    for (Case& c : cases) {
        // A new sound for each case, so a buffer left by an earlier load cannot hide a failure.
        SoundBuffer s;
        EXPECT_EQ(s.Load(Memory(c.file).get()), c.ok) << c.what;
        EXPECT_EQ(s.GetBuffer() != nullptr, c.ok == 1) << c.what;
    }
}

TEST_F(Sounds, WithoutADeviceEveryLoadSucceedsSilently) {
    SoundBuffer::SetDevice(nullptr, 0);
    Add(&archive, "a.wav", Tone(100));
    Bytes junk(50, 'j');
    SoundBuffer s;
    // With a device, bytes that nothing decodes are refused; here they are not even judged.
    EXPECT_EQ(s.Load(Memory(junk).get()), 1);
    EXPECT_EQ(s.LoadEntry(&archive, "a.wav"), 1);
    EXPECT_EQ(s.GetBuffer(), nullptr);
    s.Play();
    s.PlayLoop();
    s.Replay();
    s.SetVolume(100);
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_EQ(s.LoadEntry(&archive, "missing.wav"), 0);  // the entry must still be there
    SoundCache cache;
    // A sound from the cache can thus be non-null and still have no buffer.
    SoundBuffer* c = cache.Get(&archive, "a.wav");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetBuffer(), nullptr);
    EXPECT_EQ(cache.Get(&archive, "missing.wav"), nullptr);
    EXPECT_EQ(cache.Count(), 1);
}

TEST_F(Sounds, CacheReferenceCounts) {
    Add(&archive, "a.wav", Tone(100));
    Add(&archive, "b.wav", Tone(200));
    // This writes over the same a.wav on disk; the steps below tell the two entries apart by
    // archive, not by content.
    Add(&other, "a.wav", Tone(300));
    SoundCache cache;
    // The first hold on a; the two steps marked sameAsA add the second and third.
    SoundBuffer* a = cache.Get(&archive, "a.wav");
    ASSERT_NE(a, nullptr);
    struct Step {
        const char* what;
        PacArchive* archive;
        const char* name;
        bool sameAsA;
        int32_t count;  // records afterwards
    } steps[] = {
        {"the same name", &archive, "a.wav", true, 1},
        {"another letter case", &archive, "A.WAV", true, 1},
        {"the same name in another archive", &other, "a.wav", false, 2},
        {"another name", &archive, "b.wav", false, 3},
        {"a missing name stores nothing", &archive, "c.wav", false, 3},
    };
    for (const Step& s : steps) {
        SoundBuffer* got = cache.Get(s.archive, s.name);
        EXPECT_EQ(got == a, s.sameAsA) << s.what;
        EXPECT_EQ(cache.Count(), s.count) << s.what;
    }
    // a is held three times: two releases keep it, the third deletes it.
    cache.Release(a);
    cache.Release(a);
    EXPECT_EQ(cache.Count(), 3);
    EXPECT_EQ(cache.Get(&archive, "a.wav"), a);  // still cached: held twice
    cache.Release(a);
    EXPECT_EQ(cache.Count(), 3);
    cache.Release(a);
    EXPECT_EQ(cache.Count(), 2);
    SoundBuffer stranger;
    cache.Release(&stranger);  // not the cache's: ignored
    cache.Release(nullptr);
    EXPECT_EQ(cache.Count(), 2);
    // Names longer than 31 bytes are kept whole.
    const std::string longName(40, 'n');  // the first 31 bytes are the same
    Add(&archive, longName + "1.wav", Tone(10));
    Add(&archive, longName + "2.wav", Tone(10));
    SoundBuffer* l1 = cache.Get(&archive, (longName + "1.wav").c_str());
    SoundBuffer* l2 = cache.Get(&archive, (longName + "2.wav").c_str());
    ASSERT_TRUE(l1 && l2);
    EXPECT_NE(l1, l2);
    // Clear drops records that are still held: four are left here, each with one hold.
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0);
}

TEST_F(Sounds, CacheVolumeReachesEveryBuffer) {
    Add(&archive, "a.wav", Tone(100));
    Add(&archive, "b.wav", Tone(100));
    SoundCache cache;
    SoundBuffer* a = cache.Get(&archive, "a.wav");
    SoundBuffer* b = cache.Get(&archive, "b.wav");
    ASSERT_TRUE(a && b);
    struct Case {
        int32_t volume, attenuation;
    } cases[] = {{0, -10000}, {128, -602}, {256, 0}, {1000, 0}};
    for (const Case& c : cases) {
        cache.SetVolume(c.volume);
        for (SoundBuffer* s : {a, b}) {
            // The level is reported as it was set, even 1000; only the attenuation is capped.
            EXPECT_EQ(s->GetVolume(), c.volume);
            EXPECT_EQ(s->GetBuffer()->GetVolume(), c.attenuation) << c.volume;
        }
    }
    // A sound loaded afterwards takes the cache volume.
    cache.SetVolume(64);
    Add(&archive, "c.wav", Tone(100));
    SoundBuffer* c = cache.Get(&archive, "c.wav");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetVolume(), 64);
    EXPECT_EQ(c->GetBuffer()->GetVolume(), -1204);
    // And it is heard at that level.
    cache.SetVolume(0);
    c->Play();
    // Only 50 of the 100 frames are rendered, so the silence comes from the level and not from the
    // sound having ended.
    for (int16_t v : Render(50))
        ASSERT_EQ(v, 0);
}
