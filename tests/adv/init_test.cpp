// The adventure object's start-up and end: what Init builds, and how it
// fails when a table, a system animation or sound or the first script is
// missing; the battle bridge.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "adv_fixture.h"
#include "engine/engine.h"
#include "platform/host/host_cursor.h"
#include "tools/fixtures/gfxwriters.h"

namespace adv_test {
namespace {

// Runs parallel to kTableBoxes: the same index gives a file and the box shown when it is missing,
// so the two lists must keep the same order.
const char* const kTables[] = {"BGMInfo.dat",   "ScriptInfo.dat", "CGInfo.dat",  "VisualInfo.dat",
                               "SceneInfo.dat", "StandInfo.dat",  "MapInfo.dat", "ChapterInfo.dat"};
const char8_t* const kTableBoxes[] = {
    u8"BGM情報テーブルの初期化に失敗しました",    u8"スクリプト情報テーブルの初期化に失敗しました",
    u8"CG情報テーブルの初期化に失敗しました",     u8"ビジュアル情報テーブルの初期化に失敗しました",
    u8"シーン情報テーブルの初期化に失敗しました", u8"立ちキャラ情報テーブルの初期化に失敗しました",
    u8"マップ情報テーブルの初期化に失敗しました", u8"章情報テーブルの初期化に失敗しました",
};

// A PCM WAVE of a few silent samples.
std::vector<uint8_t> SilentWave() {
    // WAVE numbers are little-endian, so u32 and u16 push the lowest byte first, whatever the byte
    // order of the machine.
    std::vector<uint8_t> b;
    auto u32 = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back((uint8_t)(v >> (8 * i)));
    };
    auto u16 = [&b](uint16_t v) {
        b.push_back((uint8_t)v);
        b.push_back((uint8_t)(v >> 8));
    };
    const uint32_t dataBytes = 40;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk, 8 for
    // the data header and 40 of data make 76, in a file of 84 bytes.
    u32(36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    // PCM, one channel, 22050 samples a second. The two fields after the rate depend on it: 2
    // bytes for each 16-bit sample, so 44100 bytes a second. The 40 data bytes are 20 samples.
    u16(1);
    u16(1);
    u32(22050);
    u32(44100);
    u16(2);
    u16(16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    u32(dataBytes);
    b.insert(b.end(), dataBytes, 0);
    return b;
}

// Runs the real Adv_Create on files the test puts in place. SetUp throws away the game that
// AdvFixture made, PutAll writes what the start-up needs, less one file if asked, and the test
// then looks at the globals, the trace and the log of created objects. Adv_Destroy also takes down
// the archive, so a test that creates more than once has to make a new one for each round.
class Startup : public AdvFixture {
protected:
    void SetUp() override {
        AdvFixture::SetUp();
        // Start from nothing: Init builds it all.
        AdvGame->Release();
        delete AdvGame;
        AdvGame = nullptr;
        AdvArchive = new PacArchive();
        AdvArchive->Init();
        // From 0, a running script after Adv_Create can only have been started by it.
        ScriptWaitState = 0;
    }
    void TearDown() override {
        // This also runs after tests that have already destroyed the game, so Adv_Destroy has to
        // bear a second call and a start-up that stopped halfway.
        Adv_Destroy();
        Adv_DeleteArchives();
        AdvFixture::TearDown();
    }
    // Everything the start-up reads, but skip.
    void PutAll(const std::string& skip = "") {
        // The tables are present but of no bytes, which is enough for them to load. ScriptInfo.dat
        // alone needs a record, because the start-up looks up the first script there: 64 bytes,
        // with the zeros after the 10 letters ending the name.
        for (const char* table : kTables) {
            if (skip == table)
                continue;
            std::vector<uint8_t> bytes;
            if (std::string(table) == "ScriptInfo.dat") {
                bytes.assign(64, 0);
                std::memcpy(bytes.data(), "System.bin", 10);
            }
            PutFile(table, bytes);
        }
        // One picture of 8 x 8 = 64 pixels serves all system animations. Each of them is a single
        // cell that covers the whole sheet, the least that can be loaded and drawn.
        FixturePicture sheet;
        sheet.width = sheet.height = 8;
        sheet.rgb.assign(64, 0x406080);
        PutFile("Sheet.bmp", Fixture_BmpWrite(sheet, FixtureBmpOptions{}));
        FixtureAni ani;
        ani.sheet = "Sheet.bmp";
        ani.cells = {{0, 0, 8, 8, 0, 0}};
        ani.anims = {{{0, 1}}};
        for (const char* name : SystemAniNames)
            if (skip != name)
                PutFile(name, Fixture_AniWrite(ani));
        for (const char* name : SystemSoundNames)
            if (skip != name)
                PutFile(name, SilentWave());
        if (skip != "System.bin")
            PutScript("System.bin", ":0\ncmd 4\nend\n:1\ncmd 17");
    }
};

TEST_F(Startup, InitBuildsEverythingAndRunsTheFirstScript) {
    PutAll();
    // Only the change is tested, since the counter need not start at a known value.
    const int cursorBefore = Host_CursorCounter();
    ASSERT_EQ(Adv_Create(), 1);
    EXPECT_EQ(Host_CursorCounter(), cursorBefore - 1);
    EXPECT_NE(AdvGame, nullptr);
    EXPECT_NE(ObjManager, nullptr);
    EXPECT_NE(ScreenImage, nullptr);
    EXPECT_EQ(Adv_HasScreenImage(), 1);
    for (AniFile* ani : SystemAnis)
        EXPECT_NE(ani, nullptr);
    for (SoundBuffer* se : SystemSounds)
        EXPECT_NE(se, nullptr);
    EXPECT_NE(SystemVoice, nullptr);
    // The settings were written with their defaults.
    struct stat st;
    EXPECT_EQ(stat((dir_ + "/Save/Config.dat").c_str(), &st), 0);
    // The objects of the whole run, made without parameters.
    EXPECT_NE(SaveBarObject, nullptr);
    EXPECT_NE(SystemBarObject, nullptr);
    EXPECT_NE(ConfigMenuObject, nullptr);
    EXPECT_NE(SpeedLinesObject, nullptr);
    EXPECT_NE(FocusLinesObject, nullptr);
    // The ten rows of the slot list, each told its row.
    std::vector<int32_t> rows;
    // The log keeps the order of creation, so the comparison below proves both that there are
    // exactly ten slot buttons and that they are made from row 0 to row 9. Anything else created
    // during the start-up must come without parameters.
    for (const Created& c : Log().created) {
        if (c.id == SCREEN_SAVE_SLOT_BUTTON) {
            EXPECT_TRUE(c.params);
            rows.push_back(c.words.Word(1));
        } else {
            EXPECT_FALSE(c.params) << Screen_ClassName(c.id);
        }
    }
    EXPECT_EQ(rows, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // The mouse cursor, hidden until the script shows it, of the chosen type.
    ASSERT_NE(AdvGame->cursor, nullptr);
    EXPECT_EQ(AdvGame->cursor->layer, LAYER_CURSOR);
    EXPECT_EQ(AdvGame->cursor->kind, Config.cursorType);
    EXPECT_EQ(AdvGame->cursor->state, 0);
    // The first script at label 0, recorded with its ScriptInfo record.
    EXPECT_EQ(ScriptWaitState, WAIT_RUNNING);
    EXPECT_TRUE(TraceHas("wait 0x0 0x2"));
    EXPECT_STREQ(Save.scriptName, "System.bin");
    EXPECT_EQ(Save.scriptIndex, 0);
    EXPECT_EQ(Save.background, -1);
    EXPECT_EQ(Save.bgm, -1);
    EXPECT_EQ(Save.standKind[2], -1);
    EXPECT_EQ(AdvGame->effect.zoom, 256);
    EXPECT_EQ(AdvGame->effect.bright, 100);
    // The frame functions' hooks.
    EXPECT_EQ(App_AdventureUpdate, &Adv_Update);
    EXPECT_EQ(Scene_AdvDraw, &Adv_Draw);
    Mark();
    // Called through the hook, as the frame loop would. The trace since Mark holds one command, so
    // this update ran the code at label 0 and did not reach the cmd 17 at label 1.
    App_AdventureUpdate();
    EXPECT_EQ(Trace({"cmd"}), std::vector<std::string>{"cmd 4"});
    EXPECT_EQ(Config.ReadMarks[0][0], 1);

    // The pointers must be null and not just freed: later code, such as the test for AdvArchive in
    // the loops below, decides by them whether to build anew.
    Adv_Destroy();
    EXPECT_EQ(AdvGame, nullptr);
    EXPECT_EQ(ObjManager, nullptr);
    EXPECT_EQ(ScreenImage, nullptr);
    EXPECT_EQ(AdvArchive, nullptr);
    EXPECT_EQ(App_AdventureUpdate, nullptr);
    EXPECT_EQ(Scene_AdvDraw, nullptr);
    EXPECT_EQ(SaveBarObject, nullptr);
}

TEST_F(Startup, AMissingTableShowsItsBoxAndFails) {
    for (size_t i = 0; i < std::size(kTables); ++i) {
        SCOPED_TRACE(kTables[i]);
        // The files of the round before go, or the one skipped now would still be found.
        std::filesystem::remove_all(dir_ + "/data");
        std::filesystem::create_directory(dir_ + "/data");
        if (!AdvArchive)
            AdvArchive = new PacArchive();
        PutAll(kTables[i]);
        Mark();
        EXPECT_EQ(Adv_Create(), 0);
        // The whole list is compared, so a second box, say from a table after the missing one,
        // would fail the test.
        EXPECT_EQ(Trace({"box"}), std::vector<std::string>{"box |" + U8(kTableBoxes[i]) + "|ok"});
        // A failed start must leave no update hook behind, or the next frame would run a game that
        // is only partly built.
        EXPECT_EQ(App_AdventureUpdate, nullptr);
        Adv_Destroy();
    }
}

TEST_F(Startup, MissingSystemFilesFail) {
    struct Missing {
        const char* file;
        const char8_t* line;
    };
    // One file for each later stage of the start-up. They report differently: the animation and
    // the script leave only a debug line, while the sound shows a box.
    const Missing missing[] = {
        {"ScrollBar.ani", u8"debug Adv_LoadSystemAnis: ScrollBar.ani cannot be loaded"},
        {"SystemSE_Fail.wav", u8"box |WAVE(SystemSE_Fail.wav)の初期化に失敗しました|ok"},
        {"System.bin", u8"debug AdventureGame::Init: System.bin cannot be loaded"},
    };
    for (const Missing& m : missing) {
        SCOPED_TRACE(m.file);
        std::filesystem::remove_all(dir_ + "/data");
        std::filesystem::create_directory(dir_ + "/data");
        if (!AdvArchive)
            AdvArchive = new PacArchive();
        PutAll(m.file);
        Mark();
        EXPECT_EQ(Adv_Create(), 0);
        EXPECT_TRUE(TraceHas(U8(m.line)));
        // The shell's shutdown releases what was made.
        EXPECT_EQ(Adv_HasScreenImage(), 1);
        // Adv_Create does not clean up after its own failure. The screen image still exists above
        // and goes only with this call.
        Adv_Destroy();
        EXPECT_EQ(Adv_HasScreenImage(), 0);
    }
}

TEST_F(Startup, TheFrameSkipSettingGivesThePacingPair) {
    AdventureGame game;
    // Each row is the setting, then the expected minimum and maximum. The unknown setting 7 must
    // act like 0, and it comes right after 2 so that a call that changed nothing would leave 2 and
    // 2 and fail.
    const int32_t pairs[][3] = {{0, 1, 5}, {1, 1, 0}, {2, 2, 2}, {7, 1, 5}};
    for (const auto& p : pairs) {
        game.ApplyFrameSkip(p[0]);
        EXPECT_EQ(Config.FrameSkipMin, p[1]) << p[0];
        EXPECT_EQ(Config.FrameSkipMax, p[2]) << p[0];
    }
}

// ---------------------------------------------------------------------------
// The battle bridge.

class Bridge : public AdvFixture {};

TEST_F(Bridge, GaugesInTheirSlots) {
    int32_t red = 1, blue = 2, length = 3;
    // Slots 64 and -1 are refused without creating an object.
    Adv_CreateWazaGauge(64, 0, 1, 2, &red, &blue, &length);
    Adv_CreateWazaGauge(-1, 0, 1, 2, &red, &blue, &length);
    EXPECT_TRUE(Log().created.empty());
    Adv_CreateWazaGauge(5, 1, 30, 40, &red, &blue, &length);
    ASSERT_EQ(Log().created.size(), 1u);
    const ObjectParams& w = Log().created[0].words;
    EXPECT_EQ(w.w[2], 30);
    EXPECT_EQ(w.w[3], 40);
    EXPECT_EQ(w.w[9], 1);
    // The words carry the addresses of the three variables, not their values, so the caller must
    // keep the variables alive as long as the gauge reads them.
    EXPECT_EQ(w.w[24], reinterpret_cast<intptr_t>(&red));
    EXPECT_EQ(w.w[25], reinterpret_cast<intptr_t>(&blue));
    EXPECT_EQ(w.w[26], reinterpret_cast<intptr_t>(&length));
    EXPECT_EQ(w.w[27], 0);
    ScreenObject* first = WazaGauges[5];
    ASSERT_NE(first, nullptr);
    Adv_MoveWazaGauge(5, 7, 8);
    EXPECT_EQ(first->x, 7);
    EXPECT_EQ(first->y, 8);
    // An occupied slot is replaced.
    Adv_CreateWazaGauge(5, 0, 0, 0, &red, &blue, &length);
    // The replaced gauge is only marked dead and its memory still stands. That is why it can be
    // read here, and why the new gauge cannot have the same address.
    EXPECT_EQ(first->dead, 1);
    EXPECT_NE(WazaGauges[5], first);
    Adv_KillWazaGauge(5);
    EXPECT_EQ(WazaGauges[5], nullptr);

    ScreenObject* exp = Adv_CreateExpGauge(3, 4);
    ASSERT_NE(exp, nullptr);
    EXPECT_EQ(Adv_CreateExpGauge(9, 9), exp);  // one at a time
    // The two waza gauges and one exp gauge. The second Adv_CreateExpGauge gave back the existing
    // object and created nothing.
    EXPECT_EQ(Log().created.size(), 3u);
    EXPECT_EQ(Log().created[2].words.w[2], 3);
    Adv_KillExpGauge();
    EXPECT_EQ(exp->dead, 1);
    EXPECT_EQ(CurrentExpGauge, nullptr);
}

TEST_F(Bridge, GaugesThatAreNotBuiltAreNamed) {
    // Takes the class away, so that the creation has nothing to build with. The slot must then
    // stay null and the trace must name the class.
    Screen_Register(SCREEN_WAZA_GAUGE, nullptr);
    int32_t v = 0;
    Adv_CreateWazaGauge(1, 0, 0, 0, &v, &v, &v);
    EXPECT_EQ(WazaGauges[1], nullptr);
    EXPECT_TRUE(TraceHas("debug not built yet: WazaGauge"));
}

TEST_F(Bridge, SaveTimeAndSystemSounds) {
    char buffer[32];
    // Month, day, hour, minute and second are padded to two digits. The text is 19 characters
    // long, so the buffer needs at least 20 bytes.
    Adv_FormatSaveTime(buffer, 2024, 3, 7, 9, 5, 0);
    EXPECT_STREQ(buffer, "2024/03/07 09:05:00");
    // No sound loaded: nothing plays, nothing breaks.
    Adv_PlaySystemSe(0);
    Adv_PlaySystemSe(7);
    Adv_PlaySystemSe(-1);
    Config.systemVoice = 0;
    Adv_PlaySystemVoice(3);
}

}  // namespace
}  // namespace adv_test
