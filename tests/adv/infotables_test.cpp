// The Info tables: every field of every table read from an archive, record
// counts (fewer, more, a partial last record), a missing table's box, text
// fields that end inside their field, the user-interface colours.
#include "adv/infotables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "platform/io/pacarchive.h"
#include "tests/platform/io/io_test_util.h"
#include "tools/fixtures/infowriter.h"
#include "tools/fixtures/pacwriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

// In C++20 a u8 literal is an array of char8_t, from which a std::string cannot be made directly.
// Only the pointer type changes here, the bytes stay UTF-8.
std::string U8(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

// The table file of a text form (UTF-8).
Bytes Table(const std::string& text) {
    Bytes bytes;
    std::string error;
    // EXPECT and not ASSERT, because the ASSERT macros of gtest return without a value and this
    // function has to return one. A text that the writer refuses fails the test with the writer's
    // message, and the caller still goes on with the bytes it gets.
    EXPECT_EQ(Fixture_InfoBuild(text, &bytes, &error), 1) << error;
    return bytes;
}

// Small tables for all eight files, each with values of its own.
std::map<std::string, Bytes> AllTables() {
    // A load fails when one file is missing, so a test takes this full set and replaces or erases
    // the one it is about. The nonzero values matter: volume 90 and chapter colour 4 tell a table
    // that was read from a cleared one.
    return {
        {"BGMInfo.dat", Table(U8(u8"table bgm\nrecord \"Bgm01.ogg\" \"夜明け\" 1234 90\n"
                                 u8"record \"Bgm02.ogg\" \"\" -1 100\n"))},
        {"ScriptInfo.dat", Table("table script\nrecord \"System.bin\"\nrecord \"Day01.bin\"\n")},
        {"CGInfo.dat", Table("table cg\nrecord 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 -1\n")},
        {"VisualInfo.dat", Table("table visual\nrecord -1 0 0 \"Room.bmp\" \"\" 0 0\n"
                                 "record 200 100 50 \"Street.bmp\" \"Rain.bmp\" -16 32\n")},
        {"SceneInfo.dat", Table("table scene\nrecord 7 -1 9\n")},
        {"StandInfo.dat",
         Table("table stand\nrecord 3 \"S.fil\" \"F.bmp\" \"S.ani\" \"O.bmp\" 5 -6\n")},
        {"MapInfo.dat",
         Table(U8(u8"table map\nrecord \"駅前\" 180 220 \"A.bmp\" \"B.bmp\" \"C.bmp\"\n"))},
        {"ChapterInfo.dat", Table(U8(u8"table chapter\nrecord \"Ch1\" \"はじまり\" \"Ch1.ani\" 4 2 "
                                     u8"-7 8 3\n"))},
    };
}

// Gives each test a running host, a trace file and at most one open archive. A test turns a map of
// file names and bytes into a real archive with Archive, loads the global tables from it and reads
// the message boxes back with Boxes. The tables outlive a test, so they are cleared both before
// and after it.
class InfoTables : public io_test::TempDirTest {
protected:
    void SetUp() override {
        // The base goes first, because the trace path below lies in its temporary folder.
        TempDirTest::SetUp();
        HostOptions o;
        o.headless = true;
        o.tracePath = At("trace.txt");
        ASSERT_EQ(Host_Init(o), 1);
        // The load also fills UiColours in this pixel format, so it is fixed to 5-6-5: red loses 3
        // bits and moves up by 11, green loses 2 and moves up by 5, blue loses 3 and keeps the
        // shift 0 of the empty initialiser. The colours expected in EveryFieldIsRead hold only for
        // this format.
        PixelFormat = {};
        PixelFormat.lossR = PixelFormat.lossB = 3;
        PixelFormat.lossG = 2;
        PixelFormat.shiftG = 5;
        PixelFormat.shiftR = 11;
        Info_Clear();
    }
    void TearDown() override {
        delete archive_;
        Info_Clear();
        Host_Quit();
        TempDirTest::TearDown();
    }
    // The archive of the files, every other table missing.
    PacArchive* Archive(const std::map<std::string, Bytes>& files) {
        std::vector<PacFixtureFile> list;
        for (const auto& [name, bytes] : files)
            list.push_back({name, bytes, PAC_STORED});
        const Bytes pac = Fixture_PacBuild(list);
        // Each call takes a new name, Table1.pac, then Table2.pac, since the archive of the call
        // before still exists while this file is written.
        const std::string path = At("Table" + std::to_string(++count_) + ".pac");
        io_test::WriteAll(path, std::string(pac.begin(), pac.end()));
        // The fixture owns the archive. A pointer returned by an earlier call dangles from here
        // on, so it is good only until the next Archive call.
        delete archive_;
        archive_ = new PacArchive();
        EXPECT_EQ(archive_->OpenPac(Host_Utf8ToSjis(path).c_str()), 1);
        return archive_;
    }
    // The boxes of the trace, as "title|text|answer" in UTF-8.
    std::vector<std::string> Boxes() const {
        // The trace is read from its start on each call, so the boxes of earlier loads in the same
        // test come back too, the newest last. The host is still running, so this relies on its
        // lines reaching the file at once.
        std::vector<std::string> boxes;
        std::ifstream in(At("trace.txt"));
        for (std::string line; std::getline(in, line);) {
            // The 5 is the length of the searched word with its two blanks: a line that ends in "
            // box |text|ok" gives "|text|ok".
            const size_t at = line.find(" box ");
            if (at != std::string::npos)
                boxes.push_back(line.substr(at + 5));
        }
        return boxes;
    }

    PacArchive* archive_ = nullptr;
    int count_ = 0;
};

TEST_F(InfoTables, EveryFieldIsRead) {
    ASSERT_EQ(Adv_LoadInfoTables(Archive(AllTables())), 1);
    EXPECT_TRUE(Boxes().empty());

    EXPECT_STREQ(BGMInfo[0].file, "Bgm01.ogg");
    // The comparison is by bytes, so this plain literal must compile to the encoding the loaded
    // field holds, unlike the u8 literals given to the table writer.
    EXPECT_STREQ(BGMInfo[0].title, "夜明け");
    EXPECT_EQ(BGMInfo[0].loopPosition, 1234);
    EXPECT_EQ(BGMInfo[0].volume, 90);
    EXPECT_EQ(BGMInfo[1].loopPosition, -1);
    // Only two records were written, so the third is still empty.
    EXPECT_STREQ(BGMInfo[2].file, "");

    EXPECT_STREQ(ScriptInfo[1].file, "Day01.bin");
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(CGInfo[0].visual[i], i);
    EXPECT_EQ(CGInfo[0].visual[15], -1);

    const VisualInfoRec& v = VisualInfo[1];
    EXPECT_EQ(v.tint[0], 200);
    EXPECT_EQ(v.tint[1], 100);
    EXPECT_EQ(v.tint[2], 50);
    EXPECT_STREQ(v.picture, "Street.bmp");
    EXPECT_STREQ(v.overlay, "Rain.bmp");
    EXPECT_EQ(v.overlayX, -16);
    EXPECT_EQ(v.overlayY, 32);
    EXPECT_EQ(VisualInfo[0].tint[0], -1);

    EXPECT_EQ(SceneInfo[0].entry[0], 7);
    EXPECT_EQ(SceneInfo[0].entry[1], -1);
    EXPECT_EQ(SceneInfo[0].entry[2], 9);
    EXPECT_EQ(SceneInfo[0].entry[3], 0);

    const StandInfoRec& s = StandInfo[0];
    EXPECT_EQ(s.character, 3);
    EXPECT_STREQ(s.picture, "S.fil");
    EXPECT_STREQ(s.face, "F.bmp");
    EXPECT_STREQ(s.ani, "S.ani");
    EXPECT_STREQ(s.overlay, "O.bmp");
    EXPECT_EQ(s.overlayX, 5);
    EXPECT_EQ(s.overlayY, -6);

    const MapInfoRec& m = MapInfo[0];
    EXPECT_STREQ(m.name, "駅前");
    EXPECT_EQ(m.x, 180);
    EXPECT_EQ(m.y, 220);
    EXPECT_STREQ(m.picture[0], "A.bmp");
    EXPECT_STREQ(m.picture[1], "B.bmp");
    EXPECT_STREQ(m.picture[2], "C.bmp");

    const ChapterInfoRec& c = ChapterInfo[0];
    EXPECT_STREQ(c.name, "Ch1");
    EXPECT_STREQ(c.title, "はじまり");
    EXPECT_STREQ(c.ani, "Ch1.ani");
    EXPECT_EQ(c.colour, 4);
    EXPECT_EQ(c.stand, 2);
    EXPECT_EQ(c.side, -7);
    EXPECT_EQ(c.bandVisual, 8);
    EXPECT_EQ(c.stripRow, 3);

    // The user-interface colours in 5-6-5, after the tables.
    const uint16_t expected[UI_COLOUR_COUNT] = {0x0000, 0xF79E, 0x4208, 0x8410, 0xC618, 0x0200,
                                                0x0780, 0x8790, 0x0008, 0x001E, 0x079E, 0xF780};
    // A value packs red, green and blue into 5, 6 and 5 bits. 0xF79E is red 30, green 60, blue 30,
    // which is what 240 in each channel gives after losing 3, 2 and 3 bits.
    for (int i = 0; i < UI_COLOUR_COUNT; ++i)
        EXPECT_EQ(UiColours[i], expected[i]) << i;
}

// VisualInfo record i names "P<i>.bmp" and has x = i.
std::string Visuals(int count) {
    // The number also goes into tint[0]. Record 0 therefore has the same zeros as an unread
    // record, and only its name "P0.bmp" tells the two apart.
    std::string text = "table visual\n";
    for (int i = 0; i < count; ++i)
        text += "record " + std::to_string(i) + " 0 0 \"P" + std::to_string(i) + ".bmp\" \"\" " +
                std::to_string(i) + " 0\n";
    return text;
}

TEST_F(InfoTables, RecordsAreReadUntilTheFileEndsOrTheTableIsFull) {
    struct Case {
        const char* name;
        Bytes visual;
        int expected;  // records read
    };
    // 716 records just fill the table; the 4 beyond them in the last case must neither be stored
    // nor fail the load. The first case is a file of no bytes, which differs from a missing file:
    // it loads as an empty table.
    const Case cases[] = {
        {"no record", {}, 0},
        {"three records", Table(Visuals(3)), 3},
        {"a full table", Table(Visuals(716)), 716},
        {"more records are cut", Table(Visuals(720)), 716},
    };
    for (const Case& c : cases) {
        std::map<std::string, Bytes> files = AllTables();
        files["VisualInfo.dat"] = c.visual;
        // Left over from the case before: a new load starts from zero.
        VisualInfo[700].overlayX = 99;
        ASSERT_EQ(Adv_LoadInfoTables(Archive(files)), 1) << c.name;
        // The walk covers the whole table, not just the records read. Record 700 is unread in the
        // first two cases, so its 99 disappears only if the load clears it.
        for (int i = 0; i < VISUALINFO_COUNT; ++i) {
            const bool read = i < c.expected;
            const std::string picture = read ? "P" + std::to_string(i) + ".bmp" : "";
            ASSERT_EQ(VisualInfo[i].picture, picture) << c.name << " record " << i;
            ASSERT_EQ(VisualInfo[i].tint[0], read ? i : 0) << c.name << " record " << i;
            ASSERT_EQ(VisualInfo[i].overlayX, read ? i : 0) << c.name << " record " << i;
        }
    }
}

TEST_F(InfoTables, APartialLastRecordKeepsWhatWasRead) {
    std::map<std::string, Bytes> files = AllTables();
    // Of the 66 bytes cut below, 8 are x and y and 58 belong to the 64-byte overlay, so 6 bytes of
    // its text remain.
    Bytes visual = Table(Visuals(2) + "record 1 2 3 \"Cut.bmp\" \"Overlay.bmp\" 4 5\n");
    // The third record loses its last 66 bytes: the overlay keeps "Overla",
    // x and y are gone.
    visual.resize(visual.size() - 66);
    files["VisualInfo.dat"] = visual;
    // A script record of 10 bytes.
    files["ScriptInfo.dat"] = Bytes{'A', 'b', 'c', '.', 'b', 'i', 'n', 0, 'x', 'y'};
    ASSERT_EQ(Adv_LoadInfoTables(Archive(files)), 1);
    EXPECT_STREQ(VisualInfo[1].picture, "P1.bmp");
    EXPECT_EQ(VisualInfo[2].tint[2], 3);
    EXPECT_STREQ(VisualInfo[2].picture, "Cut.bmp");
    // The file ends right after these 6 letters, so the NUL that ends the text was not read from
    // it but was already in the cleared record.
    EXPECT_STREQ(VisualInfo[2].overlay, "Overla");
    EXPECT_EQ(VisualInfo[2].overlayX, 0);
    EXPECT_EQ(VisualInfo[2].overlayY, 0);
    EXPECT_STREQ(VisualInfo[3].picture, "");
    EXPECT_STREQ(ScriptInfo[0].file, "Abc.bin");
    EXPECT_STREQ(ScriptInfo[1].file, "");
}

TEST_F(InfoTables, AMissingTableShowsItsBoxAndFails) {
    int32_t count = 0;
    const InfoTableDesc* tables = Info_Tables(&count);
    ASSERT_EQ(count, 8);
    const char8_t* const texts[8] = {
        u8"BGM情報テーブルの初期化に失敗しました",
        u8"スクリプト情報テーブルの初期化に失敗しました",
        u8"CG情報テーブルの初期化に失敗しました",
        u8"ビジュアル情報テーブルの初期化に失敗しました",
        u8"シーン情報テーブルの初期化に失敗しました",
        u8"立ちキャラ情報テーブルの初期化に失敗しました",
        u8"マップ情報テーブルの初期化に失敗しました",
        u8"章情報テーブルの初期化に失敗しました",
    };
    size_t boxes = 0;
    for (int missing = 0; missing < 8; ++missing) {
        std::map<std::string, Bytes> files = AllTables();
        // The erase must hit exactly one entry. If a name in the descriptors differed from the
        // keys of AllTables, nothing would be missing and the round would prove nothing.
        ASSERT_EQ(files.erase(tables[missing].file), 1u) << tables[missing].file;
        // Without this the volume 90 of the round before could pass for one read in this round.
        Info_Clear();
        EXPECT_EQ(Adv_LoadInfoTables(Archive(files)), 0) << tables[missing].file;
        const std::vector<std::string> seen = Boxes();
        // Boxes returns those of all rounds so far, so one more each time means that this load
        // showed exactly one.
        ASSERT_EQ(seen.size(), ++boxes) << tables[missing].file;
        // No owner, no title; OK.
        EXPECT_EQ(seen.back(), "|" + U8(texts[missing]) + "|ok");
        // The tables before it were read, the ones after it not, nor the
        // colours.
        EXPECT_EQ(BGMInfo[0].volume, missing > 0 ? 90 : 0) << tables[missing].file;
        // The chapter table is the last of the eight, so in each round it is either the missing
        // one or never reached.
        EXPECT_EQ(ChapterInfo[0].colour, 0) << tables[missing].file;
        EXPECT_EQ(UiColours[1], 0) << tables[missing].file;
    }
    // No archive at all ends like a missing first table.
    EXPECT_EQ(Adv_LoadInfoTables(nullptr), 0);
    EXPECT_EQ(Boxes().back(), "|" + U8(texts[0]) + "|ok");
}

TEST_F(InfoTables, TextFieldsEndInsideTheirField) {
    struct Case {
        const char* name;
        std::string field;  // 64 bytes as the file has them
        std::string loaded;
    };
    const std::string a62(62, 'A');
    // A field has 64 bytes and the terminator takes byte 63, so at most 63 bytes of text stay. If
    // byte 62 is then a lead byte without its second byte, it goes too. 0xFF is no lead byte, so
    // 63 of them stay, while 0x81 is one and pairs up from the start: 31 pairs fill 62 bytes and
    // the lone one at 62 is dropped.
    const Case cases[] = {
        {"64 bytes without NUL", std::string(64, 'B'), std::string(63, 'B')},
        // The lead byte at 62 would take the terminator as its second byte.
        {"a two-byte character across the end", a62 + "\x82\xA0", a62},
        {"a two-byte character just inside", std::string(61, 'A') + "\x82\xA0" + '\0',
         std::string(61, 'A') + "\x82\xA0"},
        {"bytes after the NUL", "ab" + std::string(1, '\0') + std::string(61, 'Z'), "ab"},
        {"64 bytes of 0xFF", std::string(64, '\xFF'), std::string(63, '\xFF')},
        // 31 characters of two lead bytes, then a lead byte alone.
        {"64 lead bytes", std::string(64, '\x81'), std::string(62, '\x81')},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.field.size(), 64u) << c.name;
        std::map<std::string, Bytes> files = AllTables();
        // One record by hand, since bytes such as 0xFF cannot come from a UTF-8 text form: 64 for
        // the name, 4 each for x and y, three pictures of 64, together 264. The last picture
        // starts at 72 + 2 * 64 = 200.
        Bytes map(264, 0);
        // name and the last picture: the first and the last field.
        memcpy(map.data(), c.field.data(), 64);
        memcpy(map.data() + 200, c.field.data(), 64);
        files["MapInfo.dat"] = map;
        ASSERT_EQ(Adv_LoadInfoTables(Archive(files)), 1) << c.name;
        // The std::string stops at the first NUL, so a name left without one would run on into the
        // fields after it and come out different.
        EXPECT_EQ(std::string(MapInfo[0].name), c.loaded) << c.name;
        EXPECT_EQ(std::string(MapInfo[0].picture[2]), c.loaded) << c.name;
        EXPECT_EQ(MapInfo[0].x, 0) << c.name;
    }
}

}  // namespace
