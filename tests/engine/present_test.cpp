// The present of a frame: the adventure composes the back buffer first,
// unless the frame is run without drawing.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "platform/io/gamestate.h"

namespace {

int g_draws = 0;
void CountDraw() {
    ++g_draws;
}

TEST(ScenePresent, TheAdventureComposesEveryDrawnFrame) {
    g_draws = 0;
    Scene_AdvDraw = CountDraw;
    SkipDraw = 0;
    Scene_Present();
    EXPECT_EQ(g_draws, 1);
    SkipDraw = 1;
    Scene_Present();
    EXPECT_EQ(g_draws, 1);
    SkipDraw = 0;
    Scene_AdvDraw = nullptr;
    Scene_Present();  // nothing to compose: the back buffer as it is
    EXPECT_EQ(g_draws, 1);
}

}  // namespace
