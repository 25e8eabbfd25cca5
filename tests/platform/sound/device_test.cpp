// The sound device and one-shot sounds: start-up with and without a
// device, the 22,050 Hz fallback, WAVE files from disk and ".snd" files
// from the battle-side archive.
#include "platform/sound/sound.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/io/archives.h"
#include "platform/io/memory.h"
#include "platform/io/pacarchive.h"
#include "tests/platform/sound/sound_test_util.h"
#include "tests/support/scoped_env.h"
#include "tools/fixtures/encoders.h"

using namespace soundtest;

namespace {

// The fixture starts a headless host and publishes a member archive as BattleArchive, but leaves
// the sound device off until a test calls StartDevice. Tests write small encoded files to a
// temporary folder, and register them in the archive when a ".snd" reader should find them. They
// then compare what the loaders, buffers or mixer give back with the source bytes. The output
// path, the device and BattleArchive are shared by the whole program, so TearDown resets them
// before the next test.
class Device : public ::testing::Test {
protected:
    void SetUp() override {
        HostOptions o;
        o.headless = true;
        ASSERT_EQ(Host_Init(o), 1);
        archive.Init();
        BattleArchive = &archive;
    }
    // BattleArchive points at a member of this fixture, so it is cleared before that member dies.
    // Clearing the output path matters as well: a path left set would give the next test a device
    // where it expects none. The sound goes before the host it runs on.
    void TearDown() override {
        BattleArchive = nullptr;
        // Some tests have released the device themselves or never had one, so Snd_Release must
        // accept being called with nothing to release.
        Snd_Release();
        Snd_SetAudioOut(nullptr);
        Host_Quit();
    }
    // Tests later ask for the entry by its bare file name, not by the folder it was written to.
    void Add(const std::string& name, const Bytes& bytes) {
        WriteFile(dir.At(name), bytes);
        ASSERT_EQ(archive.AddFile(ProgramPath(dir.At(name)).c_str()), 1);
    }
    // Starts the device on a capture file (headless has a device only so).
    void StartDevice() {
        // The path must be set before Snd_Init, which otherwise returns 0 on a headless host.
        Snd_SetAudioOut(dir.At("out.wav").c_str());
        ASSERT_EQ(Snd_Init(nullptr), 1);
    }
    // Locks the whole buffer from offset 0, so the range cannot wrap and the second part is passed
    // as null. A failed lock gives an empty result, which then fails the caller's comparison with
    // the expected bytes.
    Bytes BufferBytes(HostSoundBuffer* b) {
        void* p = nullptr;
        uint32_t n = 0;
        if (!b->Lock(0, b->Size(), &p, &n, nullptr, nullptr))
            return {};
        // The bytes are copied out before Unlock because p is only valid while the lock is held.
        Bytes out(static_cast<uint8_t*>(p), static_cast<uint8_t*>(p) + n);
        b->Unlock(p, n, nullptr, 0);
        return out;
    }
    // Declared before archive and so destroyed after it, which keeps the files in place for as
    // long as the archive may refer to them.
    TempDir dir;
    PacArchive archive;
};

// A ".snd" file: 'S' 'N', the third byte, the format, the size, the data.
Bytes Snd(uint8_t third, const Bytes& format, uint32_t size, const Bytes& data) {
    Bytes b = {'S', 'N', third};
    b.insert(b.end(), format.begin(), format.end());
    // The size is written as given, not taken from data, so a case can state a wrong one, such as
    // 5000 over 3000 bytes.
    PutU32(&b, size);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

}  // namespace

TEST_F(Device, HeadlessWithoutOutputFileHasNoDevice) {
    EXPECT_EQ(Snd_Init(nullptr), 0);
    EXPECT_EQ(Snd_GetDevice(), nullptr);
    EXPECT_EQ(Snd_GetPrimary(), nullptr);
    // The wave itself is valid, so the null from Snd_Load comes from the lack of a device and not
    // from the file.
    WriteFile(dir.At("a.wav"), PcmWave(2, 44100, 16, Bytes(400)));
    EXPECT_EQ(Snd_Load(dir.At("a.wav").c_str()), nullptr);
    WaveFormat f = Wave_Pcm16(2, 44100);
    EXPECT_EQ(Sb_Create(nullptr, 400, 0, &f), nullptr);
    EXPECT_EQ(Sb_Play(nullptr, 1), 0);
    EXPECT_EQ(Sb_Stop(nullptr), 0);
    EXPECT_EQ(Sb_SetPan(nullptr, 0), 0);
    EXPECT_EQ(Sb_SetPosition(nullptr, 0), 0);
    // Nothing to compare here: the test passes if pumping without a device returns.
    Snd_Pump();
}

TEST_F(Device, OutputRateAndItsFallback) {
    struct Case {
        const char* refuse;
        uint32_t rate;
    } cases[] = {{nullptr, 44100}, {"44100", 22050}};
    for (const Case& c : cases) {
        // The host reads the refused rates from the environment when it
        // starts.
        ScopedEnv refuse("TESSALINE_AUDIO_REFUSE", c.refuse);
        HostOptions o;
        o.headless = true;
        ASSERT_EQ(Host_Init(o), 1);
        StartDevice();
        ASSERT_NE(Snd_GetPrimary(), nullptr);
        EXPECT_EQ(Snd_GetPrimary()->rate, c.rate);
        EXPECT_EQ(Snd_GetPrimary()->channels, 2);
        EXPECT_EQ(Snd_GetPrimary()->bits, 16);
        // A sound of 44,100 Hz still plays.
        Bytes pcm;
        // Each value is one stereo frame with 0x1000 in both channels, and 4410 of them last 0.1
        // s. A constant level stays the same when converted to 22,050 Hz, so both cases can expect
        // the same samples.
        for (int i = 0; i < 4410; ++i)
            PutU32(&pcm, 0x10001000u);
        WriteFile(dir.At("s.wav"), PcmWave(2, 44100, 16, pcm));
        std::unique_ptr<HostSoundBuffer> s(Snd_Load(dir.At("s.wav").c_str()));
        ASSERT_TRUE(s);
        EXPECT_EQ(s->Flags(), 0x141E0u);
        ASSERT_EQ(Sb_Play(s.get(), 0), 1);
        std::vector<int16_t> out(2 * 100);
        Snd_GetDevice()->Render(out.data(), 100);
        EXPECT_EQ(out[0], 0x1000);
        EXPECT_EQ(out[1], 0x1000);
        Snd_Release();
        const Bytes file = ReadFile(dir.At("out.wav"));
        ASSERT_GT(file.size(), 44u);
        // Bytes 24 and 25 of a WAVE header are the low half of the sample rate, low byte first:
        // 44100 is 0xAC44, stored as 0x44 0xAC. Both rates fit in 16 bits, so the low half is
        // enough.
        EXPECT_EQ(file[24] | file[25] << 8, int(c.rate & 0xFFFF));
    }
}

TEST_F(Device, ReleaseClearsTheSoundBufferDevice) {
    StartDevice();
    // SoundBuffer keeps its own device pointer, which would dangle if Snd_Release left it set.
    SoundBuffer::SetDevice(Snd_GetDevice(), 0);
    Snd_Release();
    EXPECT_EQ(SoundBuffer::Device(), nullptr);
}

// Snd_Load picks its reader by the extension: ".snd" in any letter case from
// the archive, anything else from disk, whatever the archive holds.
TEST_F(Device, SndLoadChoosesTheReaderByExtension) {
    StartDevice();
    const Bytes fmt8 = Fmt(1, 1, 22050, 8, 18);
    Add("beep.snd", Snd('R', fmt8, 4, {1, 2, 3, 4}));
    // No case expects the 9s, so a ".wav" path wrongly served from the archive shows up as a data
    // mismatch or as a buffer where null is due.
    Add("same.wav", PcmWave(1, 22050, 8, {9, 9, 9, 9}));
    WriteFile(dir.At("disk.wav"), PcmWave(1, 22050, 8, {5, 6, 7, 8}));
    const std::string diskSame = dir.path() + "/sub";
    ASSERT_EQ(system(("mkdir -p " + diskSame).c_str()), 0);
    WriteFile(diskSame + "/same.wav", PcmWave(1, 22050, 8, {4, 3, 2, 1}));
    struct Case {
        std::string path;
        Bytes data;  // empty: null
    } cases[] = {
        {"Se\\beep.snd", {1, 2, 3, 4}},
        {"Se\\BEEP.SND", {1, 2, 3, 4}},
        {"beep.Snd", {1, 2, 3, 4}},
        {dir.At("disk.wav"), {5, 6, 7, 8}},
        {diskSame + "/same.wav", {4, 3, 2, 1}},  // the disk file, not the entry
        {"same.wav", {}},                        // no such disk file
        {"nothing.snd", {}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<HostSoundBuffer> b(Snd_Load(c.path.c_str()));
        EXPECT_EQ(b != nullptr, !c.data.empty()) << c.path;
        if (b) {
            EXPECT_EQ(BufferBytes(b.get()), c.data) << c.path;
        }
    }
}

TEST_F(Device, SndFiles) {
    Bytes data(3000);
    // The pattern rises by 1 or 2 per byte and repeats every 1280 bytes (1280 * 7 / 5 is 7 * 256),
    // which gives the packer repeats to work with.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7 / 5);
    const std::vector<uint8_t> packed = Fixture_LzPackEncode(data.data(), data.size());
    ASSERT_FALSE(packed.empty());
    const Bytes fmt = Fmt(1, 2, 44100, 16, 18);
    // Only a third byte of 'D' means packed data. Raw data may be shorter than the stated size and
    // is cut to what is there, while packed data must unpack to exactly that size: 2999 for 3000
    // bytes is refused.
    struct Case {
        const char* what;
        Bytes file;
        uint32_t size;  // 0: refused
    } cases[] = {
        {"packed", Snd('D', fmt, 3000, packed), 3000},
        {"third byte not 'D': raw", Snd('X', fmt, 3000, data), 3000},
        {"raw data longer than the file: cut", Snd(0, fmt, 5000, data), 3000},
        {"packed data that unpacks to another size", Snd('D', fmt, 2999, packed), 0},
        {"a size no LzPack of this length can give", Snd('D', fmt, 0x7FFFFFFF, packed), 0},
        {"packed data cut short", Snd('D', fmt, 3000, Bytes(packed.begin(), packed.begin() + 40)),
         0},
        {"not 'S' 'N'",
         [&] {
             Bytes b = Snd('D', fmt, 3000, packed);
             b[1] = 'M';
             return b;
         }(),
         0},
        {"head cut short", Bytes{'S', 'N', 'D', 1, 0, 2, 0}, 0},
        {"no data", Snd('R', fmt, 0, {}), 0},
    };
    int k = 0;
    for (Case& c : cases) {
        const std::string name = "f" + std::to_string(k++) + ".snd";
        Add(name, c.file);
        uint32_t size = 0;
        WaveFormat f{};
        uint8_t* got = Snd_ReadFile(name.c_str(), &size, &f);
        EXPECT_EQ(got != nullptr, c.size != 0) << c.what;
        if (!got)
            continue;
        EXPECT_EQ(size, c.size) << c.what;
        EXPECT_TRUE(std::equal(data.begin(), data.begin() + size, got)) << c.what;
        EXPECT_EQ(f.channels, 2) << c.what;
        EXPECT_EQ(f.samplesPerSec, 44100u) << c.what;
        // The caller owns the returned block and frees it with Mem_Free; a refused file returns
        // null and leaves nothing to free.
        Mem_Free(&got);
    }
    uint32_t size = 0;
    WaveFormat f{};
    EXPECT_EQ(Snd_ReadFile("f0.wav", &size, &f), nullptr);  // only ".snd" paths
}

TEST_F(Device, WavLoad) {
    const Bytes pcm = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        const char* what;
        Bytes file;
        uint32_t size;  // 0: refused
    } cases[] = {
        {"PCM", PcmWave(2, 44100, 16, pcm), 8},
        {"an 18-byte fmt", Riff({{"fmt ", Fmt(1, 2, 44100, 16, 18)}, {"data", pcm}}), 8},
        {"MS-ADPCM", Riff({{"fmt ", Fmt(2, 1, 22050, 4, 50)}, {"data", pcm}}), 0},
        {"a 14-byte fmt", Riff({{"fmt ", Fmt(1, 2, 44100, 16, 14)}, {"data", pcm}}), 0},
        {"data cut to the file", Riff({{"fmt ", Fmt(1, 2, 44100, 16, 16)}, {"data", pcm, 1 << 30}}),
         8},
        {"data outside the RIFF chunk",
         [&] {
             // The RIFF size counts from offset 8: 4 bytes for "WAVE" and 24 for the "fmt " chunk
             // make 28, so the chunk ends at offset 36, just where "data" begins. The bytes are
             // still in the file but must not be read.
             Bytes b = PcmWave(2, 44100, 16, pcm);
             b[4] = 4 + 24;  // the RIFF chunk ends after "fmt "
             b[5] = b[6] = b[7] = 0;
             return b;
         }(),
         0},
        {"not WAVE", Bytes(40, 'w'), 0},
    };
    int k = 0;
    for (Case& c : cases) {
        const std::string path = dir.At("w" + std::to_string(k++) + ".wav");
        WriteFile(path, c.file);
        uint32_t size = 0;
        WaveFormat f{};
        uint8_t* got = Wav_Load(path.c_str(), &size, &f);
        EXPECT_EQ(got != nullptr, c.size != 0) << c.what;
        if (!got)
            continue;
        EXPECT_EQ(size, c.size) << c.what;
        EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), got)) << c.what;
        // Holds for both the 16-byte and the 18-byte format, so callers never see a leftover
        // value.
        EXPECT_EQ(f.extraSize, 0) << c.what;
        Mem_Free(&got);
    }
}

TEST_F(Device, SbCreateRefusesWhatTheMixerCannotPlay) {
    StartDevice();
    struct Case {
        const char* what;
        WaveFormat format;
        bool ok;
    } cases[] = {
        {"PCM", Wave_Pcm16(2, 44100), true},
        {"MS-ADPCM",
         [] {
             WaveFormat f = Wave_Pcm16(1, 22050);
             f.formatTag = WAVE_FORMAT_ADPCM;
             return f;
         }(),
         false},
        {"block alignment 3 for 16-bit stereo",
         [] {
             // A 16-bit stereo frame takes 2 * 2 = 4 bytes; all other fields stay valid, so the
             // alignment alone causes the refusal.
             WaveFormat f = Wave_Pcm16(2, 44100);
             f.blockAlign = 3;
             return f;
         }(),
         false},
    };
    const Bytes data(400, 1);
    for (const Case& c : cases) {
        std::unique_ptr<HostSoundBuffer> b(Sb_Create(data.data(), 400, DSBCAPS_CTRLPAN, &c.format));
        EXPECT_EQ(b != nullptr, c.ok) << c.what;
        if (!b)
            continue;
        EXPECT_EQ(BufferBytes(b.get()), data);
        EXPECT_EQ(b->GetPan(), 0);
        EXPECT_EQ(Sb_SetPosition(b.get(), 8), 1);
        // Positions are byte offsets below the buffer's size: 8 is accepted, 400 is one past the
        // last byte and is refused.
        EXPECT_EQ(Sb_SetPosition(b.get(), 400), 0);
        // DirectSound pan runs from -10000 to 10000; a value outside is refused, not clamped.
        EXPECT_EQ(Sb_SetPan(b.get(), -20000), 0);
        // The second argument asks for looping, hence both status flags below.
        EXPECT_EQ(Sb_Play(b.get(), 1), 1);
        EXPECT_EQ(b->GetStatus(), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
        EXPECT_EQ(Sb_Stop(b.get()), 1);
    }
}
