// Save files: the header at its offsets, the thumbnail, the captions, the
// automatic ring, the retry slots, and files that are refused before the
// running game is touched.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "adv/backlog.h"
#include "adv/hintobjects.h"
#include "adv/image.h"
#include "adv/message.h"
#include "adv/saveload.h"
#include "adv/text.h"
#include "battle/snapshot.h"
#include "platform/gfx/ddraw.h"
#include "platform/io/codec.h"
#include "tests/adv/adv_fixture.h"
#include "tests/adv/hostile_save.h"

namespace {

using adv_test::AdvFixture;
using adv_test::Log;
using adv_test::ReadAll;
using adv_test::U8;
using adv_test::WriteAll;

uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
void PutU32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
    std::memcpy(b->data() + at, &v, 4);
}
std::string FileOf(int32_t slot) {
    char name[32];
    snprintf(name, sizeof name, "Save/Save%03d.dat", slot + 1);
    return name;
}

// The bit at which the eight symbol bits of a leaf of symbol begin in the
// code tree at the front of a HuffPack stream (bits from the most
// significant down; an internal node is a 1 bit and its two subtrees, a
// leaf a 0 bit and its symbol); -1 when the tree has no such leaf.
int64_t HuffLeafBit(const std::vector<uint8_t>& packed, uint8_t symbol) {
    size_t pos = 0;
    int64_t found = -1;
    auto bit = [&](size_t at) {
        return at / 8 < packed.size() ? (packed[at / 8] >> (7 - at % 8)) & 1 : 1;
    };
    int32_t internal = 0;
    auto node = [&](auto&& self) -> void {
        if (found >= 0 || internal > 255)
            return;
        if (bit(pos++)) {
            ++internal;
            self(self);
            self(self);
            return;
        }
        uint8_t value = 0;
        for (int i = 0; i < 8; ++i)
            value = uint8_t(value << 1 | bit(pos + size_t(i)));
        if (value == symbol)
            found = int64_t(pos);
        pos += 8;
    };
    node(node);
    return found;
}

// Saves whose script would not run again after the load, made from a good
// file whose record names a script with labels 0 and 4 of five: each with
// the reason Save_ReadFile gives. One flips the lowest bit of the symbol of
// the name's first letter in the state block's code tree: the codes keep
// their lengths, so the block still unpacks to its full size.
struct ScriptDamage {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* why;
};
std::vector<ScriptDamage> ScriptDamages(const std::vector<uint8_t>& good) {
    const std::vector<uint8_t> state = adv_test::UnpackSaveState(good);
    auto with = [&](size_t at, const std::vector<uint8_t>& bytes) {
        std::vector<uint8_t> s = state;
        std::memcpy(s.data() + at, bytes.data(), bytes.size());
        return adv_test::RepackSaveState(good, s);
    };
    auto name = [&](const char* text) {
        std::vector<uint8_t> field(SCRIPT_FILE_NAME_SIZE, 0);
        std::memcpy(field.data(), text, std::strlen(text));
        return with(offsetof(SaveState, scriptName), field);
    };
    auto label = [&](int32_t v) {
        std::vector<uint8_t> word(4);
        std::memcpy(word.data(), &v, 4);
        return with(offsetof(SaveState, scriptLabel), word);
    };
    std::vector<uint8_t> flipped = good;
    {
        uint32_t len1 = 0;
        std::memcpy(&len1, good.data() + SAVE_BLOCKS_OFFSET, 4);
        const auto first = good.begin() + SAVE_BLOCKS_OFFSET + 4;
        const std::vector<uint8_t> packed(first, first + len1);
        const int64_t at = HuffLeafBit(packed, uint8_t(state[offsetof(SaveState, scriptName)])) + 7;
        if (at >= 7)
            flipped[SAVE_BLOCKS_OFFSET + 4 + size_t(at / 8)] ^= uint8_t(0x80 >> (at % 8));
    }
    const char* notOpen = "the saved script does not open";
    const char* noLabel = "the saved script has no such label";
    return {
        {"a damaged script name", name("Te\xFF\xFFt.bin"), notOpen},
        {"a name of no file", name("Nowhere.bin"), notOpen},
        {"a flipped byte in the state block's code tree", flipped, notOpen},
        {"no script name", name(""), "the save names no script"},
        {"a label the script does not define", label(2), noLabel},
        {"a label past the script's labels", label(5), noLabel},
        {"a negative label", label(-1), noLabel},
    };
}

class SaveFiles : public AdvFixture {
protected:
    void SetUp() override {
        AdvFixture::SetUp();
        Save_LoadSlotHeaders();
        // The game's saves name the running script, which a load opens
        // again at the saved label.
        PutScript("Test.bin", kTestScript);
        AdvGame->LoadScript("Test.bin", 0);
    }
    // Labels 0 and 4 of the five it counts (1 to 3 are not defined).
    static constexpr const char* kTestScript = "labels 5\n:0\ncmd 4\n:4\ncmd 4";
    void TearDown() override {
        CurrentChoiceList = CurrentSelectMap = nullptr;
        AdvFixture::TearDown();
    }
    int32_t ChapterInFile(int32_t slot) {
        const std::vector<uint8_t> b = ReadAll(FileOf(slot));
        return b.size() > SAVE_HEADER_OFFSET + 0x6038
                   ? int32_t(U32At(b, SAVE_HEADER_OFFSET + 0x6034))
                   : -100;
    }
};

TEST_F(SaveFiles, HeaderFieldsAtTheirOffsets) {
    std::strcpy(ChapterInfo[3].title, Host_Utf8ToSjis(U8(u8"港")).c_str());
    Save.chapter = 3;
    Save.msgSpeaker = 5;
    ASSERT_EQ(Adv_SaveGame(4), 1);
    EXPECT_TRUE(TraceHas("save 4 begin"));
    EXPECT_TRUE(TraceHas("save 4 ok"));
    const std::vector<uint8_t> b = ReadAll(FileOf(4));
    ASSERT_GT(b.size(), SAVE_BLOCKS_OFFSET + 8);
    EXPECT_EQ(U32At(b, 0), 100u);
    EXPECT_EQ(U32At(b, 4), 180464u);
    EXPECT_EQ(U32At(b, 8 + 0x6034), 3u);
    EXPECT_EQ(U32At(b, 8 + 0x6038), 19u);  // no message: the plain colour
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 8 + 0x6000)),
              Host_Utf8ToSjis(U8(u8"－港－")));
    EXPECT_GE(U32At(b, 8 + 0x603C), 2000u);  // year
    const uint32_t month = U32At(b, 8 + 0x6040);
    EXPECT_TRUE(month >= 1 && month <= 12);
    const uint32_t len1 = U32At(b, SAVE_BLOCKS_OFFSET);
    const uint32_t len2 = U32At(b, SAVE_BLOCKS_OFFSET + 4 + len1);
    EXPECT_EQ(size_t(SAVE_BLOCKS_OFFSET) + 8 + len1 + len2, b.size());
    // The packed blocks unpack to the record and the snapshot.
    HuffmanCodec codec;
    std::vector<uint8_t> state(SAVE_STATE_SIZE);
    codec.Decode(state.data(), SAVE_STATE_SIZE, b.data() + SAVE_BLOCKS_OFFSET + 4, len1);
    EXPECT_EQ(codec.LastFault(), HuffmanCodec::HUFF_OK);
    EXPECT_EQ(U32At(state, 0x20D9C), 3u);  // chapter
    EXPECT_EQ(SlotHeaders[4].chapter, 3);
    EXPECT_EQ(Save_CheckSlot(4), 1);
}

TEST_F(SaveFiles, ThumbnailIsTheMeanOfEachFiveByFiveBox) {
    struct Format {
        const char* name;
        PixelFormatInfo f;
        uint32_t rBits, gBits, bBits;
    };
    const Format formats[] = {
        {"565", {31, 63, 31, 3, 2, 3, 0, 5, 11, 0xF800, 0x07E0, 0x001F}, 5, 6, 5},
        {"555", {31, 31, 31, 3, 3, 3, 0, 5, 10, 0x7C00, 0x03E0, 0x001F}, 5, 5, 5},
    };
    const int32_t w = 638, h = 480, pitch = 640;  // the last column of boxes is cut
    std::vector<uint16_t> screen(size_t(pitch) * h);
    uint32_t seed = 7;
    for (uint16_t& p : screen) {
        seed = seed * 1103515245u + 12345u;
        p = uint16_t(seed >> 16);
    }
    static uint16_t thumb[THUMB_HEIGHT][THUMB_WIDTH];
    for (const Format& fm : formats) {
        SCOPED_TRACE(fm.name);
        Save_Thumbnail(screen.data(), pitch, w, h, fm.f, thumb);
        const uint32_t gShift = fm.bBits, rShift = fm.bBits + fm.gBits;
        for (int32_t ty : {0, 1, 47, 95}) {
            for (int32_t tx : {0, 3, 126, 127}) {
                if (tx == 127) {
                    EXPECT_EQ(thumb[ty][tx], 0);
                    continue;
                }
                uint32_t r = 0, g = 0, b = 0;
                for (int32_t y = ty * 5; y < ty * 5 + 5; ++y) {
                    for (int32_t x = tx * 5; x < tx * 5 + 5; ++x) {
                        const uint32_t p = screen[size_t(y) * pitch + x];
                        r += ((p >> rShift) & ((1u << fm.rBits) - 1)) << (8 - fm.rBits);
                        g += ((p >> gShift) & ((1u << fm.gBits) - 1)) << (8 - fm.gBits);
                        b += (p & ((1u << fm.bBits) - 1)) << (8 - fm.bBits);
                    }
                }
                const uint32_t want = ((r / 25) >> (8 - fm.rBits) << rShift) |
                                      ((g / 25) >> (8 - fm.gBits) << gShift) |
                                      ((b / 25) >> (8 - fm.bBits));
                EXPECT_EQ(thumb[ty][tx], want) << tx << "," << ty;
            }
        }
    }
}

TEST_F(SaveFiles, CaptionsOfRoutesChoicesAndTheBattleStart) {
    struct Case {
        const char* what;
        uint32_t wait;
        int32_t route;
        bool choice, map;
        const char8_t* caption;
        int32_t colour;
    };
    const Case cases[] = {
        {"harem", WAIT_SLOT_LIST, 0, false, false, u8"【ハーレム編クリア　3周目】", 0},
        {"true end", WAIT_SLOT_LIST, 1, false, false, u8"【Mirel編 TRUE END クリア　3周目】", 1},
        {"Nolwe", WAIT_SLOT_LIST, 6, false, false, u8"【Nolwe編クリア　3周目】", 6},
        {"normal end", WAIT_SLOT_LIST, 102, false, false, u8"【Mirel編 NORMAL END クリア　3周目】",
         1},
        {"bad end", WAIT_SLOT_LIST, 7, false, false, u8"【バッドエンド　3周目】", 19},
        {"choice", WAIT_CHOICE, 0, true, false, u8"【選択肢】", 19},
        {"map", WAIT_MAP_SELECT, 0, false, true, u8"【マップ選択】", 19},
        {"battle start", WAIT_BATTLE_START, 0, false, false, u8"【バトル開始】", 19},
    };
    adv_test::FakeScreen list(SCREEN_CHOICE_LIST), map(SCREEN_SELECT_MAP);
    Save.GameVars[8] = 3;
    Save.msgSpeaker = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Save.GameVars[36] = c.route;
        CurrentChoiceList = c.choice ? &list : nullptr;
        CurrentSelectMap = c.map ? &map : nullptr;
        ASSERT_EQ(Adv_SaveGameAs(7, c.wait), 1);
        EXPECT_EQ(std::string(SlotHeaders[7].caption), Host_Utf8ToSjis(U8(c.caption)));
        EXPECT_EQ(SlotHeaders[7].captionColour, c.colour);
        const std::vector<uint8_t> b = ReadAll(FileOf(7));
        EXPECT_EQ(std::memcmp(b.data() + 8, &SlotHeaders[7], 0x6000), 0) << "thumbnail";
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 8 + 0x6000)),
                  std::string(SlotHeaders[7].caption));
    }
}

TEST_F(SaveFiles, AShownMessageGivesItsExcerptAndTheSpeakersColour) {
    TextObject text;
    text.text = Host_Utf8ToSjis(U8(u8"@vv0001やっと着いた。ここが町……。@a"));
    text.excerpt = Host_Utf8ToSjis(U8(u8"やっと着いた。ここが町……。"));
    MessageTextObj = &text;
    Save.msgSpeaker = 2;
    const int32_t saved = Adv_SaveGame(1);
    MessageTextObj = nullptr;
    ASSERT_EQ(saved, 1);
    EXPECT_EQ(std::string(SlotHeaders[1].caption), text.excerpt);
    EXPECT_EQ(SlotHeaders[1].captionColour, 2);
    // The record stores the whole text with its markup.
    auto state = std::make_unique<SaveState>();
    ASSERT_EQ(
        Save_ReadFile("Save\\Save002.dat", SaveFileParts{nullptr, state.get(), nullptr}, nullptr),
        1);
    EXPECT_EQ(std::string(state->msgText), text.text);
}

TEST_F(SaveFiles, OverwriteOptionMovesTheOldFileIntoTheRing) {
    Config.optAutoSaveOverwrite = 1;
    Save.chapter = 1;
    ASSERT_EQ(Adv_SaveGame(0), 1);  // an empty slot: the ring stays empty
    EXPECT_FALSE(std::filesystem::exists(FileOf(99)));
    Save.chapter = 2;
    ASSERT_EQ(Adv_SaveGame(0), 1);
    EXPECT_EQ(ChapterInFile(0), 2);
    EXPECT_EQ(ChapterInFile(99), 1);
    EXPECT_EQ(SlotHeaders[99].chapter, 1);
    Save.chapter = 3;
    ASSERT_EQ(Adv_SaveGame(0), 1);
    EXPECT_EQ(ChapterInFile(99), 2);
    EXPECT_EQ(ChapterInFile(100), 1);
    EXPECT_EQ(SlotHeaders[100].chapter, 1);
    // Saving into the ring itself does not move it.
    Save.chapter = 4;
    ASSERT_EQ(Adv_SaveGame(99), 1);
    EXPECT_EQ(ChapterInFile(100), 1);
    EXPECT_FALSE(std::filesystem::exists(FileOf(101)));
    // Off: the old file is simply replaced.
    Config.optAutoSaveOverwrite = 0;
    Save.chapter = 5;
    ASSERT_EQ(Adv_SaveGame(0), 1);
    EXPECT_EQ(ChapterInFile(99), 4);
}

TEST_F(SaveFiles, RingDropsTheOldestWhenFull) {
    for (int32_t n = 0; n < 11; ++n) {
        Save.chapter = n;
        ASSERT_EQ(Adv_AutoSave(-1), 1);
    }
    EXPECT_EQ(ChapterInFile(99), 10);
    EXPECT_EQ(ChapterInFile(108), 1);  // chapter 0 has gone
    EXPECT_FALSE(std::filesystem::exists(FileOf(109)));
}

TEST_F(SaveFiles, RetrySlotsHaveAZeroHeaderAndLeaveTheTable) {
    const SaveSlotHeader before = SlotHeaders[SAVE_LISTED_SLOTS - 1];
    Save.chapter = 6;
    for (int32_t slot : {SAVE_RETRY_BATTLE, SAVE_RETRY_CHOICE}) {
        SCOPED_TRACE(slot);
        ASSERT_EQ(Adv_SaveGameAs(slot, WAIT_BATTLE_START), 1);
        const std::vector<uint8_t> b = ReadAll(FileOf(slot));
        ASSERT_GT(b.size(), SAVE_BLOCKS_OFFSET);
        for (size_t i = SAVE_HEADER_OFFSET; i < SAVE_BLOCKS_OFFSET; ++i)
            ASSERT_EQ(b[i], 0) << "header byte " << i;
        EXPECT_EQ(Save_CheckSlot(slot), 1);
    }
    EXPECT_EQ(std::memcmp(&before, &SlotHeaders[SAVE_LISTED_SLOTS - 1], sizeof before), 0);
    EXPECT_EQ(Adv_SaveGame(SAVE_SLOT_COUNT), 0);
}

TEST_F(SaveFiles, SaveThatCannotBeWrittenReportsFailure) {
    Save.chapter = 2;
    std::filesystem::create_directory(FileOf(5));  // nothing can replace a folder
    const SaveSlotHeader before = SlotHeaders[5];
    EXPECT_EQ(Adv_SaveGame(5), 0);
    EXPECT_TRUE(TraceHas("save 5 failed"));
    EXPECT_EQ(std::memcmp(&before, &SlotHeaders[5], sizeof before), 0);
    EXPECT_EQ(SlotHeaders[5].chapter, -1);
}

TEST_F(SaveFiles, LoadBringsTheRecordBackAndOffersTheChoiceAgain) {
    std::strcpy(Save.scriptName, "Test.bin");
    Save.scriptLabel = 4;
    Save.commandCount = 17;
    Save.chapter = 2;
    Save.bgm = -1;
    Save.shakePower = 6;
    Save.GameVars[36] = 5;
    std::strcpy(Save.choiceText[0], "A");
    ASSERT_EQ(Adv_SaveGameAs(8, WAIT_CHOICE), 1);
    AdvGame->ResetGameState();
    Log() = adv_test::FakeLog{};
    ASSERT_EQ(Adv_LoadGame(8), 1);
    EXPECT_TRUE(TraceHas("load 8 ok"));
    EXPECT_STREQ(Save.scriptName, "Test.bin");
    EXPECT_EQ(Save.scriptLabel, 4);
    EXPECT_EQ(Save.commandCount, 17);
    EXPECT_EQ(Save.GameVars[36], 5);
    EXPECT_EQ(AdvGame->shakePower, 6);
    EXPECT_EQ(ScriptWaitState, WAIT_CHOICE);
    bool offered = false;
    for (const adv_test::Created& c : Log().created)
        offered |= c.id == SCREEN_CHOICE_LIST;
    EXPECT_TRUE(offered);

    // Saved in the scenario's slot list: on, two commands further.
    ASSERT_EQ(Adv_SaveGameAs(9, WAIT_SLOT_LIST), 1);
    ASSERT_EQ(Adv_LoadGame(9), 1);
    EXPECT_EQ(ScriptWaitState, WAIT_RUNNING);
    EXPECT_EQ(Save.commandCount, 19);
}

TEST_F(SaveFiles, ASaveAfterALoadKeepsTheLoadedBackground) {
    Save.background = 3;
    Save.bgParams[0] = 1;
    Save.bgParams[1] = 60;
    Save.bgLevel = 80;
    ASSERT_EQ(Adv_SaveGame(2), 1);
    ASSERT_EQ(Adv_LoadGame(2), 1);
    EXPECT_EQ(Save.background, 3);
    EXPECT_TRUE(Called("Background SetBrightness 80"));
    // The second generation names the same picture.
    ASSERT_EQ(Adv_SaveGame(3), 1);
    Log() = adv_test::FakeLog{};
    ASSERT_EQ(Adv_LoadGame(3), 1);
    EXPECT_EQ(Save.background, 3);
    std::vector<int64_t> shown;
    for (const adv_test::Created& c : Log().created)
        if (c.id == SCREEN_BACKGROUND)
            shown.push_back(c.words.w[1]);
    EXPECT_EQ(shown, std::vector<int64_t>{3});

    // A picture outside the table is not shown and not kept.
    Save.background = VISUALINFO_COUNT;
    ASSERT_EQ(Adv_SaveGame(4), 1);
    AdvGame->ResetScene(0);
    ASSERT_EQ(Adv_LoadGame(4), 1);
    EXPECT_EQ(Save.background, -1);
    EXPECT_EQ(CurrentBackground, nullptr);
}

TEST_F(SaveFiles, AGameStartedOnTheTitleSavesItsScriptAndResumesBehindTheSave) {
    // The script shows the title (here: the new game's reset) and plays on
    // in the same file; a save after that names the script and counts the
    // commands since its label, so that the load replays them and the next
    // command is the one that came after the save.
    PutScript("Story.bin",
              ":0\npush 0\npush 5\ncmd 74 2\ncmd 62\n"
              "push 1\npush 6\ncmd 74 2\ncmd 62\n"
              "push 2\npush 7\ncmd 74 2\ncmd 4");
    AdvGame->LoadScript("Story.bin", 0);
    Adv_SetWaitState(WAIT_RUNNING);
    AdvGame->UpdateScript();
    ASSERT_EQ(Save.GameVars[0], 5);
    AdvGame->ResetGameStateKeepingScript();
    EXPECT_EQ(Save.GameVars[0], 0);  // the rest of the game is new
    EXPECT_EQ(Save.bgm, -1);
    EXPECT_STREQ(Save.scriptName, "Story.bin");
    EXPECT_EQ(Save.commandCount, 2);
    Adv_SetWaitState(WAIT_RUNNING);
    AdvGame->UpdateScript();
    ASSERT_EQ(Save.GameVars[1], 6);
    Adv_SetWaitState(WAIT_RUNNING);  // the shake's wait is not what is tested
    ASSERT_EQ(Adv_SaveGame(3), 1);

    AdvGame->ResetGameState();
    ASSERT_EQ(Adv_LoadGame(3), 1);
    EXPECT_STREQ(Save.scriptName, "Story.bin");
    EXPECT_EQ(Save.scriptLabel, 0);
    EXPECT_EQ(Save.commandCount, 4);
    AdvGame->slotChosen = 3;
    AdvGame->RestartLoadedScript();
    for (const std::string& line : Trace({"notice"}))  // no refusal shown
        EXPECT_NE(line.rfind("notice red ", 0), 0u) << line;
    Mark();
    AdvGame->UpdateScript();
    EXPECT_EQ(Trace({"cmd", "replay"}),
              (std::vector<std::string>{"replay 74 0 5", "replay 62", "replay 74 1 6", "replay 62",
                                        "cmd 74 2 7", "cmd 4"}));
    EXPECT_EQ(Save.GameVars[0], 0);
    EXPECT_EQ(Save.GameVars[1], 6);
    EXPECT_EQ(Save.GameVars[2], 7);
}

TEST_F(SaveFiles, ALoadedScriptNameIsLookedUpInTheArchiveOnly) {
    // A script beside the program, outside every archive: a save naming it
    // is refused, with the archive and without one.
    std::vector<uint8_t> script;
    std::string error;
    ASSERT_EQ(ScriptAsm_Assemble(":0\ncmd 4", &script, &error), 1) << error;
    WriteAll("Loose.bin", script);
    std::strcpy(Save.scriptName, "Loose.bin");
    ASSERT_EQ(Adv_SaveGame(2), 1);
    const char* why = nullptr;
    EXPECT_EQ(Save_CheckSlot(2, &why), 0);
    EXPECT_STREQ(why, "the saved script does not open");
    PacArchive* const archive = AdvArchive;
    AdvArchive = nullptr;
    EXPECT_EQ(Save_CheckSlot(2, &why), 0);
    EXPECT_STREQ(why, "no adventure archive to open the saved script from");
    AdvArchive = archive;
    EXPECT_EQ(Adv_LoadGame(2), 0);

    // The restart looks there only as well: a record naming the loose file
    // goes back to the title.
    Config.optShowNotices = 1;
    Mark();
    AdvArchive = nullptr;
    AdvGame->slotChosen = 2;
    AdvGame->RestartLoadedScript();
    AdvArchive = archive;
    const std::vector<std::string> notices = Trace({"notice"});
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices[0].rfind("notice red ", 0), 0u) << notices[0];
}

TEST_F(SaveFiles, LoadingAnyButTheRetrySlotsDeletesTheChoiceRetry) {
    ASSERT_EQ(Adv_SaveGame(SAVE_RETRY_CHOICE), 1);
    ASSERT_EQ(Adv_SaveGame(SAVE_RETRY_BATTLE), 1);
    ASSERT_EQ(Adv_SaveGame(2), 1);
    ASSERT_EQ(Adv_LoadGame(SAVE_RETRY_BATTLE), 1);
    EXPECT_TRUE(std::filesystem::exists(FileOf(SAVE_RETRY_CHOICE)));
    ASSERT_EQ(Adv_LoadGame(SAVE_RETRY_CHOICE), 1);
    EXPECT_TRUE(std::filesystem::exists(FileOf(SAVE_RETRY_CHOICE)));
    ASSERT_EQ(Adv_LoadGame(2), 1);
    EXPECT_FALSE(std::filesystem::exists(FileOf(SAVE_RETRY_CHOICE)));
}

TEST_F(SaveFiles, TruncatedAndDamagedFilesAreRefusedAndChangeNothing) {
    Save.chapter = 4;
    ASSERT_EQ(Adv_SaveGame(3), 1);
    const std::vector<uint8_t> good = ReadAll(FileOf(3));
    const uint32_t len1 = U32At(good, SAVE_BLOCKS_OFFSET);
    const size_t at2 = SAVE_BLOCKS_OFFSET + 4 + len1;

    // A snapshot naming player slot 40, packed as the writer packs it.
    std::vector<uint8_t> snap(BAT_SNAPSHOT_SIZE);
    ASSERT_EQ(Bat_SaveSnapshot(snap.data()), 1);
    PutU32(&snap, 16, 40);
    std::vector<uint8_t> packed(HuffmanCodec::MaxEncodedSize(snap.size()));
    HuffmanCodec codec;
    packed.resize(
        codec.Encode(packed.data(), uint32_t(packed.size()), snap.data(), uint32_t(snap.size())));
    std::vector<uint8_t> badSnap(good.begin(), good.begin() + long(at2));
    const uint32_t len2 = uint32_t(packed.size());
    badSnap.insert(badSnap.end(), reinterpret_cast<const uint8_t*>(&len2),
                   reinterpret_cast<const uint8_t*>(&len2) + 4);
    badSnap.insert(badSnap.end(), packed.begin(), packed.end());

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* why = nullptr;  // the reason, where it matters
    };
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + long(n)); };
    auto patched = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> b = good;
        PutU32(&b, at, v);
        return b;
    };
    auto withWait = [&](uint32_t wait) {
        std::vector<uint8_t> state = adv_test::UnpackSaveState(good);
        PutU32(&state, offsetof(SaveState, waitState), wait);
        return adv_test::RepackSaveState(good, state);
    };
    std::vector<uint8_t> garbled = good;
    for (size_t i = SAVE_BLOCKS_OFFSET + 4; i < SAVE_BLOCKS_OFFSET + 4 + 40; ++i)
        garbled[i] = 0xFF;  // a tree of more internal nodes than a tree has
    std::vector<Case> cases = {
        {"empty", {}},
        {"cut in the header", cut(100)},
        {"cut before the first length", cut(SAVE_BLOCKS_OFFSET + 2)},
        {"cut in the first block", cut(SAVE_BLOCKS_OFFSET + 4 + len1 / 2)},
        {"cut in the second block", cut(good.size() - 1)},
        {"version 99", patched(0, 99)},
        {"size word", patched(4, 180463)},
        {"first length past the end", patched(SAVE_BLOCKS_OFFSET, 0xFFFFFFF0u)},
        {"second length past the end", patched(at2, uint32_t(good.size()))},
        {"first block too short", patched(SAVE_BLOCKS_OFFSET, 8)},
        {"first block garbled", garbled},
        {"snapshot with player slot 40", badSnap},
        {"two wait states at once", withWait(WAIT_MESSAGE | WAIT_CHOICE)},
        {"a wait state above the known ones", withWait(0x20000000u)},
    };
    for (ScriptDamage& d : ScriptDamages(good)) {
        cases.push_back({d.what, d.bytes, d.why});
        if (std::string(d.what).find("code tree") != std::string::npos) {
            // Full size, and a name of another first letter.
            const std::vector<uint8_t> state = adv_test::UnpackSaveState(d.bytes);
            ASSERT_EQ(state.size(), SAVE_STATE_SIZE) << d.what;
            EXPECT_STREQ(
                reinterpret_cast<const char*>(state.data()) + offsetof(SaveState, scriptName),
                "Uest.bin");
        }
    }
    Save.chapter = 77;
    Save.GameVars[1] = 55;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(FileOf(6), c.bytes);
        const char* why = nullptr;
        EXPECT_EQ(Save_CheckSlot(6, &why), 0);
        ASSERT_NE(why, nullptr);
        EXPECT_STRNE(why, "");
        if (c.why) {
            EXPECT_STREQ(why, c.why);
        }
        Mark();
        EXPECT_EQ(Adv_LoadGame(6), 0);
        EXPECT_TRUE(TraceHas("load 6 refused"));
        EXPECT_EQ(Save.chapter, 77);
        EXPECT_EQ(Save.GameVars[1], 55);
        Save_LoadSlotHeaders();
        EXPECT_EQ(SlotHeaders[6].chapter, -1);
    }
    EXPECT_EQ(SlotHeaders[3].chapter, 4);  // the good file reads at start-up
}

// A load answered yes on the save bar, of a file whose script would not
// run again (changed since the slots were read at start-up): refused before
// the scene goes, and the game goes on as it was.
TEST_F(SaveFiles, ASaveWhoseScriptWouldNotRunIsRefusedBeforeTheSceneGoes) {
    Save.chapter = 2;
    ASSERT_EQ(Adv_SaveGame(0), 1);
    Save_LoadSlotHeaders();
    ASSERT_EQ(SlotHeaders[0].chapter, 2);
    const std::vector<uint8_t> good = ReadAll(FileOf(0));
    // The running game's scene.
    AdvGame->SetBackground(3, 1, 60, 0, 0);
    ScreenObject* const background = CurrentBackground;
    ASSERT_NE(background, nullptr);
    Save.chapter = 5;
    Save.GameVars[1] = 55;
    Save.bgm = 2;
    Adv_SetWaitState(WAIT_MESSAGE);
    Config.optShowNotices = 1;
    const auto before = std::make_unique<SaveState>(Save);
    for (const ScriptDamage& d : ScriptDamages(good)) {
        SCOPED_TRACE(d.what);
        WriteAll(FileOf(0), d.bytes);
        Mark();
        AdvGame->slotChosen = 0;
        AdvGame->loadMode = 1;
        AdvGame->rememberedState = SYS_NORMAL;
        AdvGame->OpenConfirmation(1, SYS_BAR_CONFIRM);
        ConfirmResult = 1;
        AdvGame->confirmDialog->Kill();
        for (int32_t frame = 0; frame < 4; ++frame) {
            ObjManager->FlushPending();
            ObjManager->DeleteDead();
            AdvGame->UpdateSystemState();
        }
        EXPECT_EQ(SystemState, SYS_NORMAL);
        EXPECT_EQ(ScriptWaitState, WAIT_MESSAGE);
        EXPECT_TRUE(TraceHas("load 0 refused"));
        EXPECT_EQ(Trace({"notice"}),
                  std::vector<std::string>{"notice red " + U8(u8"1番にはセーブされていません")});
        EXPECT_EQ(CurrentBackground, background);
        EXPECT_EQ(CurrentTransition, nullptr) << "no fade";
        EXPECT_EQ(std::memcmp(&Save, before.get(), sizeof Save), 0) << "the record is as it was";
        EXPECT_STREQ(AdvScript->Name(), "Test.bin");
        EXPECT_TRUE(AdvScript->IsRunnable());
    }
}

// tesstool save check in a game's folder (its archives as folders, the
// script in Script) refuses what the game refuses, for the same reason.
TEST_F(SaveFiles, TesstoolSaveCheckRefusesASaveWhoseScriptWouldNotRun) {
    const char* bin = std::getenv("TESS_BINARY_DIR");
    const std::string tool = bin ? std::string(bin) + "/tools/tesstool/tesstool" : "";
    if (tool.empty() || !std::filesystem::exists(tool))
        GTEST_SKIP() << "tesstool is not built";
    for (const char* folder : {"Dat", "Bmp", "Se", "System", "Script", "Bgm", "Table"})
        std::filesystem::create_directory(folder);
    std::filesystem::copy_file("data/Test.bin", "Script/Test.bin");
    ASSERT_EQ(Adv_SaveGame(3), 1);
    const std::vector<uint8_t> good = ReadAll(FileOf(3));
    // The tool's exit status and first line for a file in slot 6.
    auto check = [&](const std::vector<uint8_t>& bytes, std::string* line) {
        WriteAll(FileOf(6), bytes);
        const int status =
            std::system((tool + " save check Save/Save007.dat > check.txt 2> /dev/null").c_str());
        std::ifstream in("check.txt");
        line->clear();
        std::getline(in, *line);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::string line;
    EXPECT_EQ(check(good, &line), 0);
    EXPECT_EQ(line, "ok");
    for (const ScriptDamage& d : ScriptDamages(good)) {
        SCOPED_TRACE(d.what);
        EXPECT_EQ(check(d.bytes, &line), 1);
        EXPECT_EQ(line, std::string("refused: ") + d.why);
    }
    // Outside a game's folder there is no script to look the name up in.
    std::filesystem::remove_all("Table");
    EXPECT_EQ(check(good, &line), 1);
    EXPECT_EQ(line, "refused: the game's archives do not mount in this folder");
}

// A good save's record words set one at a time to hostile values: the file
// loads or is refused, and the game plays and draws on either way, and what
// it kept saves again.
TEST_F(SaveFiles, HostileWordsOfTheRecordLoadOrAreRefusedWithoutHarm) {
    ScreenImage = new Image(Image::BackBufferView{});
    PutScript("Test.bin", adv_test::HostileTestScript());
    adv_test::SetHostileTestScene();
    ASSERT_EQ(Adv_SaveGameAs(5, WAIT_MESSAGE), 1);
    std::vector<uint8_t> good = ReadAll(FileOf(5));
    std::vector<uint8_t> goodState = adv_test::UnpackSaveState(good);
    ASSERT_EQ(goodState.size(), SAVE_STATE_SIZE);
    adv_test::PutHostileTestMessage(&goodState);
    good = adv_test::RepackSaveState(good, goodState);

    Config.optShowNotices = 1;
    Config.optBgmTitle = 1;
    for (const adv_test::HostileCase& c : adv_test::HostileSaveCases()) {
        SCOPED_TRACE(c.what);
        WriteAll(FileOf(6),
                 adv_test::RepackSaveState(good, adv_test::ApplyHostileCase(goodState, c)));
        CurrentChoiceList = CurrentSelectMap = nullptr;
        Mark();
        // The backlog window shows the records (in their cases only: it
        // renders every line).
        const int loaded = adv_test::LoadAndPlay(6, c.what.find("backlog") != std::string::npos);
        EXPECT_TRUE(loaded == 1 ? TraceHas("load 6 ok") : TraceHas("load 6 refused"));
        // What the load kept of the record still reads within its fields.
        EXPECT_LT(strnlen(Save.scriptName, SCRIPT_FILE_NAME_SIZE), size_t(SCRIPT_FILE_NAME_SIZE));
        EXPECT_LT(strnlen(Save.msgText, MSG_TEXT_SIZE), size_t(MSG_TEXT_SIZE));
        for (int32_t i = 0; i < Adv_BacklogCount(); ++i)
            EXPECT_LT(strnlen(Save.backlog[i].text, BACKLOG_TEXT_SIZE), size_t(BACKLOG_TEXT_SIZE));
        // A save of what was loaded reads back.
        ASSERT_EQ(Adv_SaveGame(7), 1);
        EXPECT_EQ(Save_CheckSlot(7), 1);
    }
}

TEST_F(SaveFiles, RefusalsAndReportsNameTheSlot) {
    struct Case {
        void (*report)(int32_t);
        int32_t slot;
        const char8_t* text;
        bool red;
    };
    const Case cases[] = {
        {Adv_RefuseEmptySlot, 4, u8"5番にはセーブされていません", true},
        {Adv_RefuseEmptySlot, 100, u8"AUTO 2番にはセーブされていません", true},
        {Adv_RefuseEmptySlot, SAVE_RETRY_BATTLE, u8"110番にはセーブされていません", true},
        {Adv_ReportSaveFailed, 0, u8"1番にセーブできませんでした", true},
        {Adv_ReportSaved, 98, u8"99番にセーブしました", false},
    };
    Config.optShowNotices = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        Mark();
        c.report(c.slot);
        auto* notice = static_cast<NoticeLine*>(CurrentNotice);
        ASSERT_NE(notice, nullptr);
        ASSERT_NE(notice->label, nullptr);
        EXPECT_EQ(notice->label->text, Host_Utf8ToSjis(U8(c.text)));
        EXPECT_EQ(notice->label->colour, c.red ? DD_PackColor(240, 0, 0) : UiColours[6]);
    }
}

}  // namespace
