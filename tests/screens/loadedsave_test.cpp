// A loaded save's words reach the real screen classes: the background with
// its effect words, the fades of the screen fill, the choice list, the map
// and the character selections, the message window and the standing
// pictures. Each word of a good save set alone to a hostile value loads or
// is refused, and the scene plays and draws on either way.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "adv/image.h"
#include "tests/adv/adv_fixture.h"
#include "tests/adv/hostile_save.h"

namespace {

// The adventure fixture with the real screen classes in place of its
// recording ones.
class LoadedSave : public adv_test::AdvFixture {
protected:
    void SetUp() override {
        // The buttons of other tests' objects are gone with their managers.
        for (ScreenObject*& slot : UiSlots)
            slot = nullptr;
        AdvFixture::SetUp();
        adv_test::RestoreMakers(previousMakers_);
        ScreenImage = new Image(Image::BackBufferView{});
    }
    void TearDown() override {
        AdvFixture::TearDown();
        // The scene's shake and its slots are not left to the next test.
        SceneShake = UiShake = {0, 0};
        for (ScreenObject*& slot : UiSlots)
            slot = nullptr;
    }
};

using adv_test::ReadAll;
using adv_test::WriteAll;

TEST_F(LoadedSave, HostileWordsReachTheScreenClassesWithoutHarm) {
    PutScript("Test.bin", adv_test::HostileTestScript());
    adv_test::SetHostileTestScene();
    ASSERT_EQ(Adv_SaveGameAs(5, WAIT_MESSAGE), 1);
    std::vector<uint8_t> good = ReadAll("Save/Save006.dat");
    std::vector<uint8_t> goodState = adv_test::UnpackSaveState(good);
    ASSERT_EQ(goodState.size(), SAVE_STATE_SIZE);
    adv_test::PutHostileTestMessage(&goodState);
    good = adv_test::RepackSaveState(good, goodState);
    // The good file itself loads.
    WriteAll("Save/Save007.dat", good);
    ASSERT_EQ(adv_test::LoadAndPlay(6, false), 1);

    Config.optShowNotices = 1;
    for (const adv_test::HostileCase& c : adv_test::HostileSaveCases()) {
        SCOPED_TRACE(c.what);
        WriteAll("Save/Save007.dat",
                 adv_test::RepackSaveState(good, adv_test::ApplyHostileCase(goodState, c)));
        const int loaded = adv_test::LoadAndPlay(6, false);
        EXPECT_TRUE(loaded == 0 || loaded == 1);
    }
}

}  // namespace
