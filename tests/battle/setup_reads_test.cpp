// The sample's scenario battle set-up read from its archives: how many host
// reads it takes (every stream on a file reads through its buffer, every
// packed entry with one read).
#include <gtest/gtest.h>

#include <memory>

#include "battle/map.h"
#include "battle/meka.h"
#include "engine/mapstate.h"
#include "platform/host/host.h"
#include "platform/host/mixer.h"
#include "platform/sound/soundbuffer.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/sample_battle.h"

namespace {

class SampleSetUpReads : public engine_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        HostMixerOptions m;
        m.device = false;
        mixer_.reset(HostMixer::Open(m));
        ASSERT_TRUE(mixer_);
        // The sound effects are read only for a device.
        SoundBuffer::SetDevice(mixer_.get(), 0);
    }
    void TearDown() override {
        sample_battle::Release();
        SoundBuffer::SetDevice(nullptr, 0);
        mixer_.reset();
        EngineTest::TearDown();
    }
    std::unique_ptr<HostMixer> mixer_;
};

TEST_F(SampleSetUpReads, TakesAtMost64HostReads) {
    const std::string folder = sample_battle::Folder();
    if (folder.empty())
        GTEST_SKIP() << "the sample data is not built";
    ASSERT_TRUE(sample_battle::Mount(&archive_, folder));
    const uint64_t before = Host_ReadFileCalls();
    ASSERT_TRUE(sample_battle::SetUp());
    const uint64_t reads = Host_ReadFileCalls() - before;
    // It is all there: the map and both actors.
    EXPECT_TRUE(BattleMap.loaded);
    EXPECT_NE(Meka_SlotTask(0), nullptr);
    EXPECT_NE(Meka_SlotTask(1), nullptr);
    // At most 64 (about 13,100 when every field was a host read); the
    // number the sample takes today, so that a change shows (the project
    // file and the common effects, above 64 KiB each, take two reads).
    EXPECT_LE(reads, 64u);
    EXPECT_EQ(reads, 17u);
}

}  // namespace
