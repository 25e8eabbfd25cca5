// The tool's dialog helpers: the integer rule of the edit boxes, text
// fields written only by the user's edits, list refreshes.
#include "tool/dlg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "engine/task.h"
#include "platform/host/host_dialogsim.h"
#include "platform/io/gamestate.h"
#include "platform/io/path.h"
#include "tests/support/temp_dir.h"
#include "tests/tool/tool_fixture.h"

namespace {

constexpr int32_t kTestDlg = 9001;  // the dialog layer's test layout
constexpr int32_t kEdit = 1010;
constexpr int32_t kList = 1030;

TEST(DlgParseInt, FollowsTheEditBoxRule) {
    struct Case {
        const char* text;
        int sign;
        int64_t min, max, typeMin, typeMax;
        int64_t want;
    };
    const int64_t i32min = std::numeric_limits<int32_t>::min();
    const int64_t i32max = std::numeric_limits<int32_t>::max();
    const Case cases[] = {
        {"", 1, -9999, 9999, i32min, i32max, -9999},      // no number: min
        {"-", 1, -9999, 9999, i32min, i32max, -9999},     // a sign alone is no number
        {"99999", 1, -9999, 9999, i32min, i32max, 9999},  // clamped to the range
        {" 12 ", 1, -9999, 9999, i32min, i32max, 12},     // blanks around it skipped
        {"-12", 1, -9999, 9999, i32min, i32max, -12},
        {"-12", 0, 0, 9999, 0, 65535, 0},        // unsigned: no number
        {"12a", 1, 5, 9999, i32min, i32max, 5},  // trailing junk: no number
        {"300", 0, 0, 9999, 0, 255, 255},        // u8 field: 255, not 44
        {"200", 1, -128, 9999, -128, 127, 127},  // i8 field: 127, not -56
        {"-300", 1, -9999, 9999, -128, 127, -128},
        {"5", 1, 0, -1, i32min, i32max, -1},  // min > max gives max
        {"", 1, 0, -1, i32min, i32max, -1},
        {"4294967296", 0, 0, i32max, 0, i32max, 0},  // beyond 32 bits: no number
        {"2147483648", 1, -5, i32max, i32min, i32max, -5},
        {"-2147483648", 1, i32min, i32max, i32min, i32max, i32min},
        {"4294967295", 0, 0, 9999, 0, 65535, 9999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(Dlg_ParseInt(c.text, c.sign, c.min, c.max, c.typeMin, c.typeMax), c.want);
    }
}

// A window whose edit box is bound to one text field or one integer field,
// written on each of the user's changes as the tool's windows do.
struct Binding {
    char text[8];
    uint8_t byte;
    int8_t level;
    int16_t word;
    int mode;  // 0 text, 1 u8, 2 i8, 3 i16 in 1..32767
    int changes;
};
Binding bound;

intptr_t BoundProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t) {
    if (message != DLG_COMMAND || (wParam & 0xFFFF) != kEdit || (wParam >> 16) != EN_CHANGE)
        return 0;
    ++bound.changes;
    switch (bound.mode) {
        case 0:
            Dlg_GetField(dlg, kEdit, bound.text, sizeof bound.text);
            break;
        case 1:
            Dlg_GetInt(dlg, kEdit, 0, 0, 9999, &bound.byte);
            break;
        case 2:
            Dlg_GetInt(dlg, kEdit, 1, -9999, 9999, &bound.level);
            break;
        default:
            Dlg_GetInt(dlg, kEdit, 1, 1, 32767, &bound.word);
            break;
    }
    return 1;
}

class DlgFields : public HeadlessTool {
protected:
    void SetUp() override {
        HeadlessTool::SetUp();
        std::memset(&bound, 0, sizeof bound);
        dlg_ = HostDlg_Create(kTestDlg, nullptr, BoundProc, 0);
        ASSERT_NE(dlg_, nullptr);
    }
    HostDlg* dlg_ = nullptr;
};

TEST_F(DlgFields, IntegerBoxesStoreClampedToTheFieldType) {
    struct Case {
        int mode;
        const char8_t* typed;
        int64_t want;
    };
    const Case cases[] = {
        {1, u8"300", 255}, {1, u8"", 0},          {2, u8"200", 127},
        {2, u8"-", -128},  {3, u8"99999", 32767}, {3, u8" 12 ", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.typed));
        bound.mode = c.mode;
        bound.byte = 7;
        bound.level = 7;
        bound.word = 7;
        // An empty text is typed by emptying a box that held something.
        HostDlg_SetText(dlg_, kEdit, "1");
        ASSERT_EQ(DlgSim_Type(kTestDlg, "1010", U8(c.typed)), DLGSIM_OK);
        const int64_t got = c.mode == 1 ? bound.byte : c.mode == 2 ? bound.level : bound.word;
        EXPECT_EQ(got, c.want);
    }
    EXPECT_EQ(NewMisses(), 0);
}

TEST_F(DlgFields, TextEditsKeepCp932AndCutAtACharacter) {
    struct Case {
        const char8_t* typed;
        const char* want;  // the field's 8 bytes
    };
    const Case cases[] = {
        {u8"ソ", "\x83\x5C\0\x7F\x7F\x7F\x7F\x7F"},  // trail byte 0x5C
        {u8"表", "\x95\x5C\0\x7F\x7F\x7F\x7F\x7F"},
        {u8"～", "\x81\x60\0\x7F\x7F\x7F\x7F\x7F"},  // CP932's wave dash
        {u8"①", "\x87\x40\0\x7F\x7F\x7F\x7F\x7F"},   // an NEC special character
        {u8"髙", "\xFB\xFC\0\x7F\x7F\x7F\x7F\x7F"},  // an NEC-selected IBM kanji
        {u8"abcdefgh", "abcdefg\0"},                 // size - 1 bytes
        {u8"abcアイ", "abc\x83\x41\x83\x43"},        // 7 bytes and the zero
        {u8"abcdアイ", "abcd\x83\x41\0\x7F"},        // no room for イ
        {u8"abcdefア", "abcdef\0\x7F"},              // no half of a character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.typed));
        bound.mode = 0;
        std::memset(bound.text, 0x7F, sizeof bound.text);
        ASSERT_EQ(DlgSim_Type(kTestDlg, "1010", U8(c.typed)), DLGSIM_OK);
        EXPECT_EQ(std::string(bound.text, sizeof bound.text), std::string(c.want, 8));
    }
    // A character code page 932 cannot hold leaves the field as it was
    // after the last change it could take ("a").
    std::memcpy(bound.text, "keep\0\x7F\x7F\x7F", 8);
    const std::string accented = U8(u8"a\u00E9");  // aé
    ASSERT_EQ(DlgSim_Type(kTestDlg, "1010", accented), DLGSIM_OK);
    EXPECT_EQ(std::string(bound.text, 8), std::string("a\0ep\0\x7F\x7F\x7F", 8));
    EXPECT_EQ(NewMisses(), 0);
}

TEST_F(DlgFields, ARefreshWritesNothingBack) {
    // 0x8790 (≒, NEC row 13) comes back from Unicode as 0x81E0; -999 lies
    // outside the box's range. Showing them must not store anything.
    bound.mode = 0;
    std::memcpy(bound.text, "\x87\x90\0\x11\x22\x33\x44\x55", 8);
    const std::string before(bound.text, 8);
    Dlg_SetField(dlg_, kEdit, bound.text, sizeof bound.text);
    EXPECT_EQ(std::string(bound.text, 8), before);
    bound.mode = 3;
    bound.word = -999;
    Dlg_SetInt(dlg_, kEdit, bound.word);
    EXPECT_EQ(bound.word, -999);
    EXPECT_EQ(bound.changes, 0);
    std::string shown;
    ASSERT_EQ(HostDlg_GetText(dlg_, kEdit, &shown), 1);
    EXPECT_EQ(shown, "-999");
}

class DlgLists : public DlgFields {
protected:
    void Fill(int32_t count) {
        Lv_Refresh(dlg_, kList, count, [&](int32_t row) {
            Lv_SetCell(dlg_, kList, row, 0, std::to_string(row).c_str());
            if (row % 2)
                Lv_SetRowColours(dlg_, kList, row, LV_GREY_TEXT, LV_GREY_BK);
        });
    }
    int32_t Bottom() {
        return HostDlg_LvTopRow(dlg_, kList) + HostDlg_LvRowsPerPage(dlg_, kList) - 1;
    }
};

TEST_F(DlgLists, RefreshKeepsSelectionAndBottomRow) {
    Lv_Setup(dlg_, kList, LV_STYLE_GRID);
    Lv_InsertColumn(dlg_, kList, 1, 32, "No");
    const int32_t page = HostDlg_LvRowsPerPage(dlg_, kList);
    ASSERT_GT(page, 2);
    const int32_t count = page * 3;

    // No selection before: row 0 afterwards.
    Fill(count);
    EXPECT_EQ(Lv_GetSel(dlg_, kList), 0);

    // A selection and a scrolled list stay as they were.
    HostDlg_LvEnsureVisible(dlg_, kList, 2 * page);
    const int32_t bottom = Bottom();
    ASSERT_GE(bottom, 2 * page);
    Lv_Select(dlg_, kList, page + 1);
    Fill(count);
    EXPECT_EQ(Lv_GetSel(dlg_, kList), page + 1);
    EXPECT_EQ(Bottom(), bottom);

    // A former bottom row beyond the new end: the last row shows.
    Fill(page + 3);
    EXPECT_LE(HostDlg_LvTopRow(dlg_, kList), page + 2);
    EXPECT_GE(Bottom(), page + 2);

    std::vector<std::string> dump;
    ASSERT_EQ(DlgSim_Dump(kTestDlg, "1030", &dump), DLGSIM_OK);
    ASSERT_EQ(dump.size(), size_t(page + 4));
    EXPECT_EQ(dump[1], "row\t0\t0\t-\t000040\tF6F6FF\t0");  // normal colours, RRGGBB
    EXPECT_EQ(dump[2], "row\t1\t0\t-\t808080\tE0E0EC\t1");  // grey
    EXPECT_EQ(NewMisses(), 0);
}

TEST_F(DlgLists, ScrollToShowsHalfAPageAhead) {
    Lv_Setup(dlg_, kList, LV_STYLE_GRID);
    Lv_InsertColumn(dlg_, kList, 0, 32, "No");
    const int32_t page = HostDlg_LvRowsPerPage(dlg_, kList);
    const int32_t count = page * 4;
    Fill(count);
    Lv_ScrollTo(dlg_, kList, 2 * page, count);
    EXPECT_EQ(Bottom(), 2 * page + page / 2 - 1);
    Lv_ScrollTo(dlg_, kList, count - 1, count);
    EXPECT_EQ(Bottom(), count - 1);
}

TEST_F(DlgFields, BrowseStoresFilesUnderTheBaseFolderOnly) {
    TempDir root("tess-browse");
    namespace fs = std::filesystem;
    const std::string base = root.At("base");
    for (const std::string& f :
         {base + "/Dat/x.wa2", base + "/Dat/" + U8(u8"日本.wa2"),
          base + "/Dat/" + U8(u8"caf\u00E9.wa2"), root.At("base2/x.wa2"), root.At("other/x.wa2")}) {
        fs::create_directories(fs::path(f).parent_path());
        std::ofstream(f) << "x";
    }
    fs::create_directory_symlink(base, root.At("link"));
    ASSERT_EQ(Path_SetBaseDirFrom(root.At("link").c_str()), 1);  // resolved on both sides

    struct Case {
        std::string chosen;  // "" cancels
        bool cut;
        const char* want;  // null: unchanged
    };
    const std::string japanese = "Dat\\\x93\xfa\x96\x7b.wa2";  // 日本 in code page 932
    const Case cases[] = {
        {base + "/Dat/x.wa2", false, "Dat\\x.wa2"},
        {root.At("link/Dat/x.wa2"), false, "Dat\\x.wa2"},
        {base + "/Dat/../Dat/x.wa2", true, "Dat\\x"},
        {base + "/Dat/" + U8(u8"日本.wa2"), false, japanese.c_str()},
        {base + "/Dat/" + U8(u8"caf\u00E9.wa2"), false, nullptr},  // no CP932 name
        {root.At("base2/x.wa2"), false, nullptr},                  // starts like the base folder
        {root.At("other/x.wa2"), false, nullptr},
        {"", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        char field[32];
        std::memset(field, 0x7F, sizeof field);
        std::strcpy(field, "Dat\\old.wa2");
        const std::string before(field, sizeof field);
        DlgSim_QueueFile(c.chosen);
        const int changed =
            Dlg_Browse(dlg_, field, sizeof field, "Files(*.wa2)", "*.wa2", "Dat\\*.wa2", c.cut);
        if (!c.want) {
            EXPECT_EQ(changed, 0);
            EXPECT_EQ(std::string(field, sizeof field), before);
        } else {
            EXPECT_EQ(changed, 1);
            EXPECT_STREQ(field, c.want);
            EXPECT_EQ(field[sizeof field - 1], 0x7F);  // later bytes kept
        }
    }
    // A name longer than the field leaves it as it was.
    char small[8] = "keep";
    DlgSim_QueueFile(base + "/Dat/x.wa2");
    EXPECT_EQ(Dlg_Browse(dlg_, small, sizeof small, "F", "*.*", "*.*", false), 0);
    EXPECT_STREQ(small, "keep");
    Path_SetBaseDir();
}

TEST_F(HeadlessTool, StructuralEditsWaitForTheAdventure) {
    struct Case {
        int32_t mode;
        int8_t category;  // a task of it exists; -1 none
        int allowed;
    };
    const Case cases[] = {
        {GM_ADVENTURE, -1, 1},        {GM_ADVENTURE, TASK_PARTS, 1}, {GM_ADVENTURE, TASK_VOID, 1},
        {GM_ADVENTURE, TASK_MEKA, 0}, {GM_ADVENTURE, TASK_TAMA, 0},  {GM_ADVENTURE, TASK_EFFECT, 0},
        {GM_BATTLE, -1, 0},           {GM_BATTLE_PAUSE, -1, 0},      {GM_SURVIVAL, -1, 0},
        {GM_CHRSEL, -1, 0},
    };
    const int32_t savedMode = GameMode;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.category));
        GameMode = c.mode;
        if (c.category >= 0)
            ++TaskCounts[c.category];
        Events().clear();
        EXPECT_EQ(Tool_EditAllowed("削除"), c.allowed);
        EXPECT_EQ(Events(), c.allowed ? std::vector<std::string>{}
                                      : std::vector<std::string>{U8(u8"refused\t削除")});
        if (c.category >= 0)
            --TaskCounts[c.category];
    }
    GameMode = savedMode;
}

}  // namespace
