// Test helper of the battle sound tests: a headless host with a trace, a
// mixer without output device that every sound buffer uses, a temporary
// folder whose files form the battle-side archive, and empty sound-effect
// and voice tables (emptied again afterwards).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/se.h"
#include "engine/voice.h"
#include "platform/host/host.h"
#include "platform/host/mixer.h"
#include "platform/io/archives.h"
#include "platform/io/datastream.h"
#include "platform/io/pacarchive.h"
#include "platform/io/random.h"
#include "platform/sound/soundbuffer.h"
#include "tests/platform/sound/sound_test_util.h"
#include "tests/support/temp_dir.h"

namespace battlesound {

using soundtest::Bytes;

// A 44,100 Hz 16-bit stereo WAVE of frames frames, every sample value.
inline Bytes Level(uint32_t frames, int16_t value) {
    Bytes pcm;
    for (uint32_t i = 0; i < frames * 2; ++i)
        soundtest::PutU16(&pcm, uint16_t(value));
    return soundtest::PcmWave(2, 44100, 16, pcm);
}

// The UTF-8 form of a u8 literal (narrow literals of the tests are
// Shift-JIS, like the program's).
inline std::string U8(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

// Fills a fixed character field: text, its NUL, then fill bytes.
inline void SetField(char* field, size_t size, const char* text, uint8_t fill = 0) {
    std::memset(field, fill, size);
    std::memcpy(field, text, std::strlen(text) < size ? std::strlen(text) + 1 : size);
}

class BattleSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        trace = dir.At("trace.txt");
        HostOptions o;
        o.headless = true;
        o.tracePath = trace;
        ASSERT_EQ(Host_Init(o), 1);
        HostMixerOptions m;
        m.device = false;
        mixer.reset(HostMixer::Open(m));
        ASSERT_TRUE(mixer);
        SoundBuffer::SetDevice(mixer.get(), 0);
        archive.Init();
        BattleArchive = &archive;
        SeDb = {nullptr, 0, nullptr};
        VoiceDb = {nullptr, 0, nullptr};
        SeVolume = 100;
        VoiceLevel = 160;
        ToolVoiceGroup = 0;
        Voice_AddSoundObject = nullptr;
        Sys_Srand(1);
    }
    void TearDown() override {
        SeSlot_Remove(&SeDb.slots, SeDb.count, -1);
        Se_Remove(&SeDb.records, &SeDb.count, -1);
        int32_t n = VoiceDb.count;
        VoiceHandles_Remove(&VoiceDb.handles, &n, -1, VoiceDb.groups);
        VoiceGrp_Remove(&VoiceDb.groups, &VoiceDb.count, -1);
        Voice_AddSoundObject = nullptr;
        BattleArchive = nullptr;
        archive.Clear();
        SoundBuffer::SetDevice(nullptr, 0);
        mixer.reset();
        Host_Quit();
    }

    // A file of the battle-side archive.
    void AddFile(const std::string& name, const Bytes& bytes) {
        soundtest::WriteFile(dir.At(name), bytes);
        ASSERT_EQ(archive.AddFile(soundtest::ProgramPath(dir.At(name)).c_str()), 1);
    }

    // Sound-effect records naming files (without ".wav"), with their slots.
    void AddEffects(const std::vector<std::string>& files) {
        for (const std::string& f : files) {
            const int32_t i = SeDb.count;
            ASSERT_EQ(SeSlot_Add(&SeDb.slots, SeDb.count, i), 1);
            ASSERT_EQ(Se_Add(&SeDb.records, &SeDb.count, i), 1);
            SetField(SeDb.records[i].file, sizeof SeDb.records[i].file, f.c_str());
        }
    }

    // A voice group of voices naming files (without ".ogg"), with its
    // handles. Returns the group's index.
    int32_t AddGroup(const std::vector<std::string>& files) {
        const int32_t g = VoiceDb.count;
        int32_t n = VoiceDb.count;
        EXPECT_EQ(VoiceHandles_Add(&VoiceDb.handles, &n, g), 1);
        EXPECT_EQ(VoiceGrp_Add(&VoiceDb.groups, &VoiceDb.count, g), 1);
        VoiceGroupRecord& group = VoiceDb.groups[g];
        for (const std::string& f : files) {
            const int32_t v = group.count;
            EXPECT_EQ(VoiceHandle_Add(&VoiceDb.handles[g], group.count, v), 1);
            EXPECT_EQ(Voice_Add(&group.voices, &group.count, v), 1);
            SetField(group.voices[v].file, sizeof group.voices[v].file, f.c_str());
        }
        return g;
    }

    // The next frames of the mix, interleaved stereo.
    std::vector<int16_t> Render(uint32_t frames) {
        std::vector<int16_t> out(2 * size_t(frames));
        EXPECT_EQ(mixer->Render(out.data(), frames), frames);
        return out;
    }

    // The trace lines of a kind ("debug", "box"), without frame and kind.
    std::vector<std::string> Trace(const std::string& kind) {
        std::ifstream in(trace);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) {
            const size_t a = line.find(' ');
            if (a == std::string::npos)
                continue;
            const size_t b = line.find(' ', a + 1);
            if (line.compare(a + 1, b - a - 1, kind) == 0)
                out.push_back(b == std::string::npos ? "" : line.substr(b + 1));
        }
        return out;
    }
    bool TraceHas(const std::string& kind, const std::string& part) {
        for (const std::string& l : Trace(kind))
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }

    // The bytes an enum writer writes to a file.
    std::string WrittenBy(int (*writer)(int)) {
        const std::string path = dir.At("osy.h");
        const int file = Host_OpenFile(soundtest::ProgramPath(path).c_str(), HOST_OPEN_WRITE);
        EXPECT_GE(file, 0);
        EXPECT_EQ(writer(file), 1);
        Host_CloseFile(file);
        const Bytes b = soundtest::ReadFile(path);
        return std::string(b.begin(), b.end());
    }

    TempDir dir{"tess-bsnd"};
    std::string trace;
    std::unique_ptr<HostMixer> mixer;
    PacArchive archive;
};

// A memory stream over bytes (kept alive by the caller).
inline std::unique_ptr<DataStream> Reader(Bytes& bytes) {
    return soundtest::Memory(bytes);
}

// Bytes written by a writer into a growing memory block.
class Writer {
public:
    Writer() : block_(1 << 16, 0) { stream.OpenMemory(block_.data(), uint32_t(block_.size())); }
    Bytes Written() const { return Bytes(block_.begin(), block_.begin() + stream.Tell()); }
    DataStream stream;

private:
    Bytes block_;
};

}  // namespace battlesound
