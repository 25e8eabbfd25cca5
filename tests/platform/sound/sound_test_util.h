// Helpers of the sound tests: RIFF WAVE files built in memory, PCM whose
// every frame says its own index, a mixer without output device that the
// sound classes use, a temporary folder, and the command-line tools (sox,
// oggenc, oggdec) used as independent references.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/host/host.h"
#include "platform/host/mixer.h"
#include "platform/io/datastream.h"
#include "platform/sound/soundbuffer.h"
#include "tests/support/mixer_fixture.h"
#include "tests/support/temp_dir.h"

namespace soundtest {

using Bytes = std::vector<uint8_t>;

inline void PutU16(Bytes* b, uint32_t v) {
    b->push_back(uint8_t(v));
    b->push_back(uint8_t(v >> 8));
}
inline void PutU32(Bytes* b, uint32_t v) {
    PutU16(b, v & 0xFFFF);
    PutU16(b, v >> 16);
}
inline void PutId(Bytes* b, const char* id) {
    for (int i = 0; i < 4; ++i)
        b->push_back(uint8_t(id[i]));
}

struct Chunk {
    std::string id;
    Bytes data;
    int64_t statedSize = -1;  // -1: the data's size
};

// "RIFF", size, "WAVE" and the chunks, each followed by its pad byte when
// its size is odd.
inline Bytes Riff(const std::vector<Chunk>& chunks) {
    Bytes body;
    PutId(&body, "WAVE");
    for (const Chunk& c : chunks) {
        PutId(&body, c.id.c_str());
        PutU32(&body, c.statedSize >= 0 ? uint32_t(c.statedSize) : uint32_t(c.data.size()));
        body.insert(body.end(), c.data.begin(), c.data.end());
        if (c.data.size() & 1)
            body.push_back(0);
    }
    Bytes out;
    PutId(&out, "RIFF");
    PutU32(&out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A "fmt " chunk's data: the WAVEFORMATEX fields, cut or zero-padded to
// size bytes.
inline Bytes Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, size_t size,
                 int blockAlign = -1) {
    const uint16_t align = uint16_t(blockAlign >= 0 ? blockAlign : channels * bits / 8);
    Bytes b;
    PutU16(&b, tag);
    PutU16(&b, channels);
    PutU32(&b, rate);
    PutU32(&b, rate * align);
    PutU16(&b, align);
    PutU16(&b, bits);
    PutU16(&b, 0);
    b.resize(size, 0);
    return b;
}

inline Bytes PcmWave(uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& data) {
    return Riff({{"fmt ", Fmt(1, channels, rate, bits, 16)}, {"data", data}});
}

// 16-bit stereo PCM in which frame i holds i + 1 (low 16 bits left, high
// right), so that 0 is silence and every frame of a capture says where it
// came from.
inline Bytes IndexPcm(uint32_t frames) {
    Bytes b;
    b.reserve(size_t(frames) * 4);
    for (uint32_t i = 0; i < frames; ++i)
        PutU32(&b, i + 1);
    return b;
}
// The index (i + 1) of each captured frame; 0 for silence.
inline std::vector<uint32_t> Indices(const std::vector<int16_t>& out) {
    std::vector<uint32_t> v(out.size() / 2);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = uint32_t(uint16_t(out[2 * i])) | uint32_t(uint16_t(out[2 * i + 1])) << 16;
    return v;
}

inline std::vector<int16_t> Samples16(const Bytes& b) {
    std::vector<int16_t> v(b.size() / 2);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = int16_t(uint16_t(b[2 * i] | b[2 * i + 1] << 8));
    return v;
}

// A memory stream over bytes (kept alive by the caller).
inline std::unique_ptr<DataStream> Memory(Bytes& bytes) {
    auto s = std::make_unique<DataStream>();
    s->OpenMemory(bytes.data(), uint32_t(bytes.size()));
    return s;
}
// A stream that the caller gives away (StreamSound::Open takes it).
inline DataStream* NewMemory(Bytes& bytes) {
    return Memory(bytes).release();
}

// A mixer without output device at 44,100 Hz, made the device of every
// sound; the host headless (virtual clock).
class MixerTest : public MixerFixture {
protected:
    void SetUp() override {
        MixerFixture::SetUp();
        if (!HasFatalFailure())
            SoundBuffer::SetDevice(mixer.get(), 0);
    }
    void TearDown() override {
        SoundBuffer::SetDevice(nullptr, 0);
        MixerFixture::TearDown();
    }
};

using ::TempDir;

// The program path (backslashes) of a POSIX path.
inline std::string ProgramPath(std::string posix) {
    for (char& c : posix)
        if (c == '/')
            c = '\\';
    return posix;
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
inline Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// True when a program is on the PATH.
inline bool HaveTool(const char* name) {
    const std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}
// Runs a shell command quietly; true when it succeeded.
inline bool Shell(const std::string& cmd) {
    return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace soundtest
