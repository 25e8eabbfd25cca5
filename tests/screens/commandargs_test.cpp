// Script commands with hostile arguments on the real screen classes: a
// compiled script is a data file, so each integer argument may be any 32-bit
// value. Every command runs with each of its integer arguments in turn at an
// extreme (the others sane), then frames of update and drawing follow; the
// sanitizer build turns an overflow, a bad shift or an access out of bounds
// into a failure.
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/screens/adv_frames.h"
#include "tools/fixtures/wavewriter.h"

namespace screens_test {
namespace {

struct ArgsCase {
    const char* name;
    int32_t command;
    std::vector<int32_t> sane;                            // every argument, in order
    std::vector<std::pair<int, const char*>> texts = {};  // text arguments
};

// clang-format off
const ArgsCase kCases[] = {
    {"5 movie", 5, {0, 100, 0}, {{0, "Op.mpg"}}},
    {"6 pause", 6, {100, 0}},
    {"13 choice text", 13, {0, 0}, {{1, "Yes"}}},
    {"15 character select", 15, {3, 1}},
    {"16 chapter", 16, {1, 0}},
    {"16 eye-catch", 16, {2, 0}},
    {"16 chapter number", 16, {0, 1}},
    {"22 picture", 22, {5, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}},
    {"23 picture close", 23, {0}},
    {"24 picture move", 24, {0, 10, 20}},
    {"25 background", 25, {1, 0, 0, 0, 0}},
    {"27 background place", 27, {10, 10}},
    {"28 fade from black", 28, {30, 1}},
    {"29 fade to black", 29, {30, 1}},
    {"30 fade from white", 30, {30, 1}},
    {"31 fade to white", 31, {30, 1}},
    {"32 zoom fade from black", 32, {30, 200, 320, 240, 1}},
    {"33 zoom fade to black", 33, {30, 200, 320, 240, 1}},
    {"34 zoom fade from white", 34, {30, 200, 320, 240, 1}},
    {"35 zoom fade to white", 35, {30, 200, 320, 240, 1}},
    {"36 mosaic from black", 36, {30, 1}},
    {"37 mosaic to black", 37, {30, 1}},
    {"38 mosaic from white", 38, {30, 1}},
    {"39 mosaic to white", 39, {30, 1}},
    {"40 brightness", 40, {30, 150, 1}},
    {"41 cross-fade", 41, {30, 1}},
    {"42 zoom cross-fade", 42, {30, 200, 320, 240, 1}},
    {"43 slide from black", 43, {30, 3, 1}},
    {"44 slide to black", 44, {30, 3, 1}},
    {"45 slide from white", 45, {30, 3, 1}},
    {"46 slide to white", 46, {30, 3, 1}},
    {"47 push", 47, {30, 2, 1}},
    {"48 box in", 48, {30, 1}},
    {"49 box out", 49, {30, 1}},
    {"50 rule from black", 50, {30, 1, 1}},
    {"51 rule to black", 51, {30, 1, 1}},
    {"52 rule from white", 52, {30, 1, 1}},
    {"53 rule to white", 53, {30, 1, 1}},
    {"54 rule cross-fade", 54, {30, 1, 1}},
    {"55 shake", 55, {8, 100, 0, 1}},
    {"56 shake across", 56, {8, 100, 0, 1}},
    {"57 shake up and down", 57, {8, 100, 0, 1}},
    {"58 wave", 58, {8, 4, 100, 0}},
    {"59 zoom", 59, {200, 320, 240, 1, 100, 0}},
    {"60 brightness effect", 60, {100, 150, 0}},
    {"61 background scroll", 61, {40, 40, 100, 0}},
    {"66 stand change", 66, {1, 0, 1, 30}},
    {"66 stand show", 66, {1, 1, 1, 30}},
    {"67 stand hide", 67, {0, 1, 30}},
    {"68 message window", 68, {0}},
    {"70 message", 70, {0, 0}, {{2, "Sora"}, {3, "Hello."}}},
    {"74 game variable", 74, {0, 1}},
    {"75 game variable read", 75, {0}},
    {"76 system variable", 76, {0, 1}},
    {"77 system variable read", 77, {0}},
    {"78 scene seen", 78, {0}},
    {"80 script", 80, {0, 0}, {{0, "Other.bin"}}},
    {"81 label", 81, {0}},
    {"82 sound", 82, {0, 100, 1}, {{0, "Se.wav"}}},
    {"83 sound slot", 83, {1, 0, 100}, {{1, "Se.wav"}}},
    {"84 sound slot fade", 84, {1, 0, 30, 100, 1}, {{1, "Se.wav"}}},
    {"85 sound fade out", 85, {0, 30, 0}},
    {"86 sound fade to", 86, {0, 30, 50}},
    {"87 sound stop", 87, {0}},
    {"88 music", 88, {0, 100, 0}},
    {"89 music fade", 89, {0, 30, 100, 0, 0}},
    {"90 music fade out", 90, {30, 0}},
    {"91 music volume", 91, {30, 50}},
    {"93 music position", 93, {100}},
};
// clang-format on

// Command 22 for each of its fifteen picture kinds.
std::vector<ArgsCase> AllCases() {
    std::vector<ArgsCase> all(std::begin(kCases), std::end(kCases));
    static std::vector<std::string> names;
    names.reserve(15);
    for (int32_t kind = 1; kind < 15; ++kind) {
        names.push_back("22 picture kind " + std::to_string(kind));
        ArgsCase c = kCases[7];
        c.name = names.back().c_str();
        c.sane[0] = 5;
        c.sane[1] = kind;
        all.push_back(c);
    }
    return all;
}

const int32_t kHostile[] = {-1, INT32_MIN, INT32_MAX, 1 << 30};

class CommandArgs : public AdvFrames, public ::testing::WithParamInterface<ArgsCase> {
protected:
    void SetUp() override {
        AdvFrames::SetUp();
        StandArchive = AdvArchive;
        Adv_BuildUiColours();
        std::snprintf(VisualInfo[1].picture, sizeof VisualInfo[1].picture, "%s", "Back.bmp");
        PutFixtureBmp("Back.bmp", 800, 600, 0x406080);
        StandInfoRec& stand = StandInfo[1];
        stand.character = 1;
        std::snprintf(stand.picture, sizeof stand.picture, "%s", "Sora.fil");
        std::snprintf(stand.ani, sizeof stand.ani, "%s", "Sora.ani");
        PutFixtureBmp("SoraSheet.bmp", 100, 200, 0xC08040);
        PutAni("Sora.ani", FixtureAni{"SoraSheet.bmp", {{0, 0, 100, 200, 50, 0}}, {{{0, 1}}}});
        PutFil("Sora.fil", 100, 200, 32);
        // The sets and pictures of the script's picture kinds: eight cells,
        // eight animations.
        PutFixtureBmp("Cells.bmp", 128, 64, 0x80C040);
        FixtureAni cells{"Cells.bmp", {}, {}};
        for (int32_t i = 0; i < 8; ++i) {
            cells.cells.push_back({32 * (i % 4), 32 * (i / 4), 32, 32, 16, 16});
            cells.anims.push_back({{uint32_t(i), 2}, {uint32_t((i + 1) % 8), 2}});
        }
        for (const char* ani : {"Staff.ani", "Ending1.ani", "Ending2.ani", "Ending3.ani"})
            PutAni(ani, cells);
        for (int32_t i = 1; i <= 23; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "VISUAL_CLIMAX%02d.bmp", i);
            PutFixtureBmp(name, 64, 48, 0x203040 + uint32_t(i));
            std::snprintf(name, sizeof name, "Climax%02d.bmp", i);
            PutFixtureBmp(name, 64, 48, 0x402030 + uint32_t(i));
            std::snprintf(name, sizeof name, "Climax%02d-msk.fil", i);
            PutFil(name, 64, 48, 16);
        }
        PutFixtureBmp("BoxFade.bmp", 64, 64, 0xFFFFFF);
        PutFil("Filter02.fil", 640, 480, 100);
        // A sound and a looping track of a tenth of a second.
        const std::vector<uint8_t> wave =
            Fixture_WaveWrite(22050, std::vector<int16_t>(2205, int16_t(1000)));
        PutFile("Se.wav", std::string(wave.begin(), wave.end()));
        PutFile("Track.wav", std::string(wave.begin(), wave.end()));
        std::snprintf(BGMInfo[0].file, sizeof BGMInfo[0].file, "%s", "Track.wav");
        BGMInfo[0].loopPosition = 0;
        BGMInfo[0].volume = 100;
        std::filesystem::create_directory("Save");
        // The whole-screen effects as the adventure composes them.
        ObjManager->compose.effect = &game_.effect;
        ObjManager->compose.systemState = [] { return SystemState; };
        // The pointers the adventure keeps to objects, cleared as they go.
        ObjManager->WatchPointers(PictureSlots, PICTURE_SLOT_COUNT);
        ObjManager->WatchPointers(SoundSlots, SOUND_SLOT_COUNT);
        ObjManager->WatchPointers(StandSlots, STAND_SLOT_COUNT);
        ScreenObject** const singles[] = {
            &MessageWindowObj,  &MessageTextObj,         &FaceIconObj,
            &NameTextObj,       &NameWindowObj,          &CurrentHint,
            &CurrentConfirmBox, &CurrentGameOver,        &CurrentSelectMap,
            &CurrentChoiceList, &CurrentSelectCharacter, &SaveBarObject,
            &SystemBarObject,   &game_.cursor,           &game_.hovered,
            &game_.caption,     &game_.confirmDialog,
        };
        for (ScreenObject** p : singles)
            ObjManager->WatchPointer(p);
    }
    void TearDown() override {
        StandArchive = nullptr;
        AdvFrames::TearDown();
    }

    // What the command works on, afresh before each run: picture slot 5
    // and sound slot 1 free, a picture in slot 0, sound slot 0 playing, a
    // standing picture in slot 0 and none in slot 1, no track recorded as
    // playing.
    void Prepare() {
        Exec({"", 23, {5}}, -1, 0);
        Exec({"", 87, {1}}, -1, 0);
        if (!SoundSlots[0])
            Exec({"", 83, {0, 0, 100}, {{1, "Se.wav"}}}, -1, 0);
        if (!PictureSlots[0])  // a staff picture to move
            Exec({"", 22, {0, 3, 100, 100, 0}}, -1, 0);
        if (StandSlots[1])
            Exec({"", 67, {1, 1, 0}}, -1, 0);
        if (!StandSlots[0])
            Exec({"", 66, {1, 0, 1, 0}}, -1, 0);
        Save.bgm = -1;
    }

    void Exec(const ArgsCase& c, int arg, int32_t value) {
        std::vector<ScriptValue> args(SCRIPT_MAX_ARGS);
        for (size_t i = 0; i < c.sane.size(); ++i)
            args[i].value = int32_t(i) == arg ? value : c.sane[i];
        for (const auto& [i, text] : c.texts) {
            args[size_t(i)].type = SV_STRING;
            std::snprintf(args[size_t(i)].text, sizeof args[size_t(i)].text, "%s", text);
        }
        game_.ExecCommand(c.command, args.data(), int32_t(c.sane.size()));
    }
    // Frames of the whole adventure update (input, shake, effects, script,
    // objects, system state) and the compose.
    void Run(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            Host_SetTraceFrame(uint32_t(frame++));
            game_.Update();
            Compose();
        }
    }
};

TEST_P(CommandArgs, AnyArgumentValueIsSafe) {
    const ArgsCase& c = GetParam();
    Exec({"", 25, {1, 0, 0, 0, 0}}, -1, 0);
    Run(2);
    for (size_t arg = 0; arg < c.sane.size(); ++arg) {
        bool isText = false;
        for (const auto& t : c.texts)
            isText = isText || size_t(t.first) == arg;
        if (isText)
            continue;
        for (int32_t value : kHostile) {
            SCOPED_TRACE(std::string(c.name) + ": argument " + std::to_string(arg) + " = " +
                         std::to_string(value));
            Prepare();
            Exec(c, int(arg), value);
            Run(6);
            // Skipping: the update sets the flag anew each frame.
            SkipFlag = 1;
            Prepare();
            Exec(c, int(arg), value);
            Run(2);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandArgs, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<ArgsCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum((unsigned char)*p) ? *p : '_';
                             return name;
                         });

}  // namespace
}  // namespace screens_test
