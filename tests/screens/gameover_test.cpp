// The game-over screen as command 3 shows it: the menu with and without
// the second retry file, its cursor moves, a retry whose file is missing
// (refused, the menu stays) or present (the screen fades and loads), the
// title choice, and the load item's hide and show.
#include "screens/gameover.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "adv/sysmenus.h"
#include "platform/io/random.h"
#include "tests/screens/adv_frames.h"

namespace screens_test {
namespace {

// The save files as the game over sees them: a slot loads when its file
// exists; the loads asked for are kept.
std::vector<int32_t>& Loads() {
    static std::vector<int32_t> loads;
    return loads;
}
int TestCheck(int32_t slot) {
    char name[32];
    std::snprintf(name, sizeof name, "Save/Save%03d.dat", slot + 1);
    FILE* f = std::fopen(name, "rb");
    if (f)
        std::fclose(f);
    return f != nullptr;
}
// A load that fails, or that restores a saved script: "Test.bin".
bool& LoadFails() {
    static bool fails = false;
    return fails;
}
int TestLoad(int32_t slot) {
    Loads().push_back(slot);
    if (LoadFails())
        return 0;
    std::snprintf(Save.scriptName, sizeof Save.scriptName, "Test.bin");
    return 1;
}

class GameOverScreen : public AdvFrames {
protected:
    void SetUp() override {
        AdvFrames::SetUp();
        // Labels 40 x 20, the bar and glow 60 x 20, centred; the sign.
        FixtureAni menu;
        menu.sheet = "GameOverMenuSheet.bmp";
        for (int32_t i = 0; i < 4; ++i)
            menu.cells.push_back({0, 20 * i, 40, 20, 20, 10});
        menu.cells.push_back({0, 80, 60, 20, 30, 10});
        menu.cells.push_back({0, 100, 60, 20, 30, 10});
        menu.anims = {{{0, 1}, {1, 1}, {2, 1}, {3, 1}}, {{4, 1}, {5, 1}}};
        PutAni("GameOverMenu.ani", menu);
        PutFixtureBmp("GameOverMenuSheet.bmp", 60, 120, 0x808080);
        FixtureAni sign;
        sign.sheet = "GameOverSheet.bmp";
        sign.cells = {{0, 0, 100, 20, 50, 10}, {0, 20, 100, 20, 50, 10}};
        sign.anims = {{{0, 1}, {1, 1}}};
        PutAni("GameOver.ani", sign);
        PutFixtureBmp("GameOverSheet.bmp", 100, 40, 0x806040);
        mkdir(At("Save").c_str(), 0755);
        savedOps_ = Adv_SaveFiles;
        Adv_SaveFiles.check = TestCheck;
        Adv_SaveFiles.load = TestLoad;
        Loads().clear();
        LoadFails() = false;
        Config.optShowNotices = 1;
    }
    void TearDown() override {
        Adv_SaveFiles = savedOps_;
        CurrentGameOver = nullptr;
        AdvFrames::TearDown();
    }
    void PutSave(int32_t file) {
        io_test::WriteAll(At("Save/Save" + std::to_string(1000 + file).substr(1) + ".dat"),
                          std::string(64, 'x'));
    }

    size_t CountNotices(const std::string& text) {
        size_t n = 0;
        for (const std::string& l : TraceLines("notice"))
            n += l == "notice " + text;
        return n;
    }
    // Trace lines equal to text.
    size_t Count(const std::string& text) {
        size_t n = 0;
        for (const std::string& l : TraceLines("gameover"))
            n += l == text;
        return n;
    }

    SaveFileOps savedOps_{};

    GameOver* screen() { return dynamic_cast<GameOver*>(CurrentGameOver); }

    // Command 3 and the frames until the menu takes input.
    GameOver* Open() {
        Command(3, {});
        EXPECT_EQ(ScriptWaitState, uint32_t(WAIT_GAME_OVER));
        ObjManager->FlushPending();
        if (!screen())
            return nullptr;
        EXPECT_GE(FramesUntil([this] { return screen()->state == GAMEOVER_MENU; }, 600), 0);
        return screen();
    }
    int32_t SelectedIndex() {
        for (int32_t i = 0; i < GAMEOVER_ITEMS; ++i)
            if (screen()->selected && screen()->items[i] == screen()->selected)
                return i;
        return -1;
    }
};

// The items and their places: the second retry only with "Save111.dat", no
// gap left for it; item 0 selected first.
TEST_F(GameOverScreen, TheMenuWithAndWithoutFile111) {
    struct Case {
        bool file111;
        std::vector<int32_t> ys;  // by index, -1 not offered
    };
    const Case cases[] = {
        {false, {280, -1, 316, 352}},
        {true, {280, 316, 352, 388}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file111 ? "with 111" : "without 111");
        if (c.file111)
            PutSave(111);
        GameOver* g = Open();
        ASSERT_NE(g, nullptr);
        for (int32_t i = 0; i < GAMEOVER_ITEMS; ++i) {
            if (c.ys[i] < 0) {
                EXPECT_EQ(g->items[i], nullptr);
                continue;
            }
            ASSERT_NE(g->items[i], nullptr) << i;
            EXPECT_EQ(g->items[i]->index, i);
            EXPECT_EQ(g->items[i]->x, 320);
            EXPECT_EQ(g->items[i]->y, c.ys[i]);
        }
        EXPECT_EQ(SelectedIndex(), 0);
        EXPECT_EQ(TraceLines("gameover").size(), c.file111 ? 2u : 1u);
        ObjManager->KillAll();
        ObjManager->DeleteDead();
        Adv_SetWaitState(WAIT_RUNNING);
    }
}

// Up and down pass over the missing second retry and wrap at the ends.
TEST_F(GameOverScreen, TheCursorPassesOverAMissingItem) {
    struct Case {
        bool file111;
        std::vector<std::pair<uint16_t, int32_t>> moves;  // key, the index then selected
    };
    const Case cases[] = {
        {false,
         {{BTN_DOWN, 2}, {BTN_UP, 0}, {BTN_UP, 3}, {BTN_DOWN, 0}, {BTN_DOWN, 2}, {BTN_DOWN, 3}}},
        {true, {{BTN_DOWN, 1}, {BTN_DOWN, 2}, {BTN_UP, 1}, {BTN_UP, 0}, {BTN_UP, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file111 ? "with 111" : "without 111");
        if (c.file111)
            PutSave(111);
        ASSERT_NE(Open(), nullptr);
        for (const auto& [key, index] : c.moves) {
            Repeat(key);
            Frame();
            EXPECT_EQ(SelectedIndex(), index);
            EXPECT_EQ(screen()->items[index]->selectedFlag, 1);
        }
        ObjManager->KillAll();
        ObjManager->DeleteDead();
        Adv_SetWaitState(WAIT_RUNNING);
    }
}

// A retry decides on its file: missing, it is refused and the menu stays;
// present, the screen fades out, loads the slot and goes.
TEST_F(GameOverScreen, RetryTestsItsFileFirst) {
    struct Case {
        const char* what;
        std::vector<int32_t> files;
        int32_t item;
        bool closes;
        int32_t slot;  // loaded, or refused with its file number
    };
    const Case cases[] = {
        {"retry without file 110", {111}, 0, false, 109},
        {"retry with file 110", {110, 111}, 0, true, 109},
        {"earlier point, file 111 removed after the menu", {110, 111}, 1, false, 110},
        {"earlier point", {110, 111}, 1, true, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int32_t f : c.files)
            PutSave(f);
        GameOver* g = Open();
        ASSERT_NE(g, nullptr);
        for (int32_t i = 0; i < c.item; ++i) {
            Repeat(BTN_DOWN);
            Frame();
        }
        if (!c.closes)
            std::remove(At(c.item == 0 ? "Save/Save110.dat" : "Save/Save111.dat").c_str());
        Loads().clear();
        const std::string notice =
            "red " + std::to_string(c.slot + 1) + U8(u8"番にはセーブされていません");
        const size_t notices = CountNotices(notice);
        const std::string line = "gameover choice " + std::to_string(c.item);
        const size_t choices = Count(line);
        Press(BTN_A);
        Frame();
        EXPECT_EQ(Count(line), choices + 1);
        if (!c.closes) {
            EXPECT_EQ(CountNotices(notice), notices + 1);
            EXPECT_EQ(g->state, GAMEOVER_MENU);
            EXPECT_EQ(SelectedIndex(), c.item);
            Frames(5);
            EXPECT_EQ(screen(), g);
        } else {
            EXPECT_EQ(g->state, GAMEOVER_CLOSING);
            EXPECT_EQ(g->choice, c.item);
            EXPECT_GE(FramesUntil([this] { return screen() == nullptr; }, 400), 0);
            EXPECT_EQ(CountNotices(notice), notices);
        }
        EXPECT_EQ(Loads(), c.closes ? std::vector<int32_t>{c.slot} : std::vector<int32_t>{});
        ObjManager->KillAll();
        ObjManager->DeleteDead();
        CurrentGameOver = nullptr;
        std::remove(At("Save/Save110.dat").c_str());
        std::remove(At("Save/Save111.dat").c_str());
        Adv_SetWaitState(WAIT_RUNNING);
        SystemState = SYS_NORMAL;
    }
}

// The restart after a retry names the retry file it loaded, not the slot
// some earlier menu chose; a file that fails to load when the screen has
// gone is refused once, by its own number, and the game goes to the title.
TEST_F(GameOverScreen, TheRestartNamesTheRetryFile) {
    struct Case {
        const char* what;
        int32_t item;
        bool fails;
        const char8_t* notice;
    };
    const Case cases[] = {
        {"retry", 0, false, u8"green AUTO 11番をロードしました"},
        {"earlier point", 1, false, u8"green AUTO 12番をロードしました"},
        {"retry, the load fails", 0, true, u8"red 110番にはセーブされていません"},
        {"earlier point, the load fails", 1, true, u8"red 111番にはセーブされていません"},
    };
    RunScript("label 0\ncmd 8\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutSave(110);
        PutSave(111);
        game_.slotChosen = 4;  // the slot list's last choice
        LoadFails() = c.fails;
        GameOver* g = Open();
        ASSERT_NE(g, nullptr);
        for (int32_t i = 0; i < c.item; ++i) {
            Repeat(BTN_DOWN);
            Frame();
        }
        const size_t before = TraceLines("notice").size();
        Press(BTN_A);
        Frame();
        ASSERT_GE(FramesUntil([this] { return screen() == nullptr; }, 400), 0);
        Frames(3);
        std::vector<std::string> notices = TraceLines("notice");
        notices.erase(notices.begin(), notices.begin() + int64_t(before));
        EXPECT_EQ(notices, std::vector<std::string>{"notice " + U8(c.notice)});
        EXPECT_EQ(SystemState, uint32_t(SYS_NORMAL));
        if (!c.fails) {
            EXPECT_STREQ(Save.scriptName, "Test.bin");
        }
        ObjManager->KillAll();
        ObjManager->DeleteDead();
        CurrentGameOver = nullptr;
        Adv_SetWaitState(WAIT_RUNNING);
        SystemState = SYS_NORMAL;
    }
}

// The load item hides the screen under the slot list; the list's cancel
// shows it again with the same item selected.
TEST_F(GameOverScreen, LoadHidesAndShowBringsItBack) {
    GameOver* g = Open();
    ASSERT_NE(g, nullptr);
    Repeat(BTN_DOWN);
    Frame();
    ASSERT_EQ(SelectedIndex(), 2);
    Press(BTN_A);
    Frame();
    EXPECT_EQ(g->state, GAMEOVER_HIDING);
    EXPECT_EQ(ScriptWaitState, 4u);
    // The list opening, or open once its rows are.
    EXPECT_TRUE(SystemState == 0x20u || SystemState == uint32_t(SYS_SLOT_LIST)) << SystemState;
    EXPECT_GE(FramesUntil([&] { return g->state == GAMEOVER_HIDDEN; }, 40), 0);
    g->Show();
    EXPECT_EQ(SystemState, 0x80000u);
    EXPECT_GE(FramesUntil([&] { return g->state == GAMEOVER_MENU; }, 40), 0);
    EXPECT_EQ(SelectedIndex(), 2);
}

// A click decides only on the selected item, inside its highlight bar's
// cell (60 x 20 about the item's place), which is wider than the label.
TEST_F(GameOverScreen, AClickDecidesOnlyOnTheSelectedBar) {
    PutSave(110);
    struct Case {
        const char* what;
        int32_t x, y;
        int cursorVisible;
        int32_t state;     // after the click
        int32_t selected;  // index then selected
    };
    const Case cases[] = {
        {"on the bar beyond the label", 345, 280, 1, GAMEOVER_CLOSING, 0},
        {"on the label", 320, 285, 1, GAMEOVER_CLOSING, 0},
        {"right of the bar", 352, 280, 1, GAMEOVER_MENU, 0},
        {"on another item: selects it", 320, 316, 1, GAMEOVER_MENU, 2},
        {"on another item, pointer idle", 320, 316, 0, GAMEOVER_MENU, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameOver* g = Open();
        ASSERT_NE(g, nullptr);
        game_.cursorVisible = c.cursorVisible;
        Point(c.x, c.y);
        Click();
        Frame();
        EXPECT_EQ(g->state, c.state);
        if (c.state == GAMEOVER_MENU) {
            EXPECT_EQ(SelectedIndex(), c.selected);
        }
        ObjManager->KillAll();
        ObjManager->DeleteDead();
        CurrentGameOver = nullptr;
        game_.cursorVisible = 1;
        Adv_SetWaitState(WAIT_RUNNING);
    }
}

// The sign flickers by two numbers of the shared generator per drawn frame
// of the menu; undrawn frames take none.
TEST_F(GameOverScreen, TheFlickerDrawsFromTheSharedGenerator) {
    GameOver* g = Open();
    ASSERT_NE(g, nullptr);
    Sys_Srand(77);
    const int first = Sys_Rand();
    Sys_Rand();
    const int third = Sys_Rand();
    Sys_Srand(77);
    Frame(false);
    EXPECT_EQ(Sys_Rand(), first);
    Sys_Srand(77);
    Frame(true);
    EXPECT_EQ(Sys_Rand(), third);
}

// The title item fades out and starts the start script at label 1.
TEST_F(GameOverScreen, TitleRestartsTheStartScript) {
    GameOver* g = Open();
    ASSERT_NE(g, nullptr);
    Repeat(BTN_UP);
    Frame();
    ASSERT_EQ(SelectedIndex(), 3);
    Press(BTN_A);
    Frame();
    EXPECT_EQ(g->choice, 3);
    EXPECT_GE(FramesUntil([this] { return screen() == nullptr; }, 400), 0);
    EXPECT_EQ(SystemState, uint32_t(SYS_NORMAL));
    EXPECT_EQ(ScriptWaitState, uint32_t(WAIT_RUNNING));
}

}  // namespace
}  // namespace screens_test
