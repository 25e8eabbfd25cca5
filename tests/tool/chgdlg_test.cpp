// The change conditions: the row texts of a change list on the page of tab
// 9, and the algorithm change dialog's cancel, its commit of the chosen
// group's parameters and its enable rules.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/mekaparams.h"
#include "platform/io/memory.h"
#include "tests/tool/moveedit_fixture.h"
#include "tool/chgdlg.h"
#include "tool/elempage.h"

namespace {

using tool_test::MoveEditTest;

// Builds change elements in the first block of move 0, reads them back as list rows, and edits
// them through the modal dialog and the parameter page of the chosen group. AddChg appends an
// element and reselects the move. The Queue helpers store closures in Modal(), and Edit opens the
// dialog, which runs them. A closing click is therefore queued last and Edit is called after it.
// Once Edit returns, the element is read again through Block() and compared with its earlier bytes
// or the expected parameter block.
constexpr int32_t PAGE = 211;
constexpr int32_t DLG = 212;

class ChgTest : public MoveEditTest {
protected:
    // The page kinds are installed and both moves added before the editor opens, so it comes up
    // with them in place. "first" is move 0 and "second" move 1, the indexes the jump cases rely
    // on.
    void SetUp() override {
        MoveEditTest::SetUp();
        AlgInfo_InstallPageKinds();
        AddMove(1, 1, "first");
        AddMove(1, 1, "second");
        MoveEditor_Open();
    }
    // Resolved on each call, so the tests can read the block again after an edit without relying
    // on an older reference.
    WazaBlock& Block() { return Move(0).blocks[0]; }
    // A change element appended to the block, made by f from the defaults.
    ChgElement& AddChg(const std::function<void(ChgElement&)>& f = nullptr) {
        WazaBlock& b = Block();
        // The current count is passed as the position, which appends. The call raises the count,
        // so the new element is at chgCount - 1 afterwards.
        EXPECT_EQ(Chg_Add(&b.chgs, &b.chgCount, b.chgCount), 1);
        ChgElement& e = b.chgs[b.chgCount - 1];
        if (f)
            f(e);
        // Keeps the set, move and block as they are and selects them again, so that the page takes
        // in the element just changed behind its back.
        Tool_SelectMove(WAZA_KEEP, WAZA_KEEP, WAZA_KEEP);
        return Block().chgs[b.chgCount - 1];
    }
    // Gives the element the block of category c with its defaults.
    static void Category(ChgElement& e, int8_t c) {
        // The category comes first, because Chg_InitParams gets only the element and has to learn
        // from it which block to make. Callers may cast and write params only after this.
        e.category = c;
        ASSERT_EQ(Chg_InitParams(&e), 1);
    }
    // Opens the dialog on element row: the queued actions run inside it.
    void Edit(int32_t row) { EXPECT_EQ(DlgSim_Dbl(PAGE, "list", row), DLGSIM_OK); }
    // Actions run in the order they were queued. One that opens another dialog, such as the move
    // picker, is followed by the actions meant for that dialog.
    static void Queue(std::function<void()> f) { Modal().push_back(std::move(f)); }
    static void QueueClick(const char8_t* control) {
        // Converted up front and captured by value, as the closure runs long after this call has
        // returned.
        const std::string c = U8(control);
        Queue([c] { EXPECT_EQ(DlgSim_Click(DLG, c), DLGSIM_OK) << c; });
    }
    static void QueueGroup(int32_t group) {
        // The row in the group list is also the category number: row 3 gives an element of
        // category 3.
        Queue([group] { EXPECT_EQ(DlgSim_Row(DLG, U8(u8"ｸﾞﾙｰﾌﾟ/list"), group), DLGSIM_OK); });
    }
    // A control's read-out fields: kind, text, checked, enabled, visible.
    static std::vector<std::string> Ctl(int32_t dlg, const char8_t* control) {
        std::string line;
        EXPECT_EQ(DlgSim_Get(dlg, U8(control), &line), DLGSIM_OK);
        std::vector<std::string> f = Split(line);
        // The first two fields are dropped, which puts the text at 1, checked at 2, enabled at 3
        // and visible at 4. A short line gives an empty vector, and the callers' at() then throws
        // instead of reading past the end.
        return f.size() >= 7 ? std::vector<std::string>(f.begin() + 2, f.end())
                             : std::vector<std::string>{};
    }
};

// The element's bytes and those of its parameter block.
std::vector<uint8_t> Bytes(const ChgElement& e) {
    // The raw bytes include the params pointer, so two results are equal only if the element still
    // has the same block at the same address. A fresh block with equal contents would count as a
    // change.
    std::vector<uint8_t> out(reinterpret_cast<const uint8_t*>(&e),
                             reinterpret_cast<const uint8_t*>(&e) + sizeof e);
    const uint32_t n = Cond_GetParamSize(e.category);
    // An element without a block adds nothing here, whatever size its category has.
    if (e.params)
        out.insert(out.end(), static_cast<const uint8_t*>(e.params),
                   static_cast<const uint8_t*>(e.params) + n);
    return out;
}

struct RowCase {
    const char* name;
    // Null keeps the defaults, as AddChg calls it only when it is set.
    std::function<void(ChgElement&)> make;
    std::vector<std::u8string> cells;  // 条件 反転 条件詳細 実行 処理 飛び先
    // True for the rows chained by OR or AND to the next condition: they have no jump of their
    // own, so their target cell is empty as well.
    bool grey;
};

TEST_F(ChgTest, RowTextsOfTheChangeList) {
    const std::u8string sprite = u8"スプライトアニメが終了したら";
    const std::u8string key = u8"キーを押していたら";
    const std::u8string contact = u8"接触・重なりチェック";
    const RowCase cases[] = {
        {"a new element", nullptr, {sprite, u8"", u8"", u8"実--", u8"ﾘｽﾄ", u8"(次へ)"}, false},
        {"an OR row with the invert flag",
         [](ChgElement& e) {
             // Chain 0 is OR and chain 1 is AND. The default chain is the list entry that carries
             // an action and a target.
             e.chain = 0;
             e.flags = 1;
             e.timing = 7;
         },
         {sprite, u8"○", u8"", u8"実終", u8"OR", u8""},
         true},
        {"keys down and A",
         [](ChgElement& e) {
             Category(e, 3);
             // 0x2 is ↓ and 0x10 is A, so the details cell joins them as ↓Ａ.
             static_cast<ChgParamKey*>(e.params)->buttons = 0x2 | 0x10;
             e.chain = 1;
             e.timing = 4;
         },
         {key, u8"", u8"↓Ａ", u8"--終", u8"AND", u8""},
         true},
        {"left and right while facing",
         [](ChgElement& e) {
             Category(e, 3);
             auto* p = static_cast<ChgParamKey*>(e.params);
             // With relative set, the pair 0x4 and 0x8 is shown as 後前; 0x1000 adds Ｓ after them.
             p->buttons = 0x4 | 0x8 | 0x1000;
             p->relative = 1;
         },
         {key, u8"", u8"後前Ｓ", u8"実--", u8"ﾘｽﾄ", u8"(次へ)"},
         false},
        {"contact: only the overlap of the ground, OR",
         [](ChgElement& e) {
             Category(e, 2);
             // Index 14 is the ground. mode is not touched, so the OR in the expected text is the
             // default.
             static_cast<ChgParamContact*>(e.params)->overlap[14] = 1;
         },
         {contact, u8"", u8" OR|地面", u8"実--", u8"ﾘｽﾄ", u8"(次へ)"},
         false},
        {"contact: AND over two types",
         [](ChgElement& e) {
             Category(e, 2);
             auto* p = static_cast<ChgParamContact*>(e.params);
             // Mode 0 is AND. Type 0 comes from the contact array and type 6 from the overlap
             // array, and both names appear in the one cell.
             p->mode = 0;
             p->contact[0] = 1;
             p->overlap[6] = 1;
         },
         {contact, u8"", u8"AND|ﾒｶ敵|OBJ", u8"実--", u8"ﾘｽﾄ", u8"(次へ)"},
         false},
        {"a value comparison",
         [](ChgElement& e) {
             Category(e, 4);
             static_cast<ChgParamValue*>(e.params)->value = -5;
             // A list jump reads -3 as the end of the list, shown as (終了), while 5 in a later case
             // is printed as a plain step number.
             e.value1 = -3;
         },
         {u8"確率（10000 = 100%）", u8"", u8"-5", u8"実--", u8"ﾘｽﾄ", u8"(終了)"},
         false},
        {"a jump to a move of the set being edited",
         [](ChgElement& e) {
             e.action = CHG_START_MOVE;
             // -998 stands for the set being edited, so move 1 resolves to "second" without naming
             // set 0.
             e.value1 = -998;
             e.value2 = 1;
         },
         {sprite, u8"", u8"", u8"実--", u8"技", u8"second"},
         false},
        {"a jump to a move the set lacks",
         [](ChgElement& e) {
             e.action = CHG_START_MOVE;
             e.value1 = 0;
             // The set has moves 0 and 1 only, so 2 is the first index past them. The action is
             // still named and just the target is blank.
             e.value2 = 2;
         },
         {sprite, u8"", u8"", u8"実--", u8"技", u8""},
         false},
        {"a jump to a set outside the database",
         [](ChgElement& e) {
             e.action = CHG_START_MOVE;
             e.value1 = 7;
             e.value2 = 0;
         },
         {sprite, u8"", u8"", u8"実--", u8"技", u8""},
         false},
        {"a meka slot",
         [](ChgElement& e) {
             e.action = CHG_SET_STATE;
             e.value1 = 75;
         },
         {sprite, u8"", u8"", u8"実--", u8"ﾒｶalg", u8" →→"},
         false},
        {"a meka attack slot",
         [](ChgElement& e) {
             e.action = CHG_SET_STATE;
             // 33 + 28 + 4 = 65, the slot shown as →ABC.
             e.value1 = 33 + 4 * 7 + 4;
         },
         {sprite, u8"", u8"", u8"実--", u8"ﾒｶalg", u8" →ABC"},
         false},
        {"a meka slot out of range",
         [](ChgElement& e) {
             e.action = CHG_SET_STATE;
             e.value1 = 83;
         },
         {sprite, u8"", u8"", u8"実--", u8"ﾒｶalg", u8""},
         false},
        {"a list step",
         [](ChgElement& e) { e.value1 = 5; },
         {sprite, u8"", u8"", u8"実--", u8"ﾘｽﾄ", u8"5"},
         false},
        {"stop checking",
         [](ChgElement& e) {
             e.action = CHG_STOP;
             e.value1 = 4;
         },
         {sprite, u8"", u8"", u8"実--", u8"ﾁｪｯｸ中断", u8"4"},
         false},
        {"a category out of range",
         [](ChgElement& e) { e.category = 9; },
         {u8"", u8"", u8"", u8"実--", u8"ﾘｽﾄ", u8"(次へ)"},
         false},
        {"a condition past its table",
         [](ChgElement& e) { e.condition = 23; },
         {u8"", u8"", u8"", u8"実--", u8"ﾘｽﾄ", u8"(次へ)"},
         false},
        {"a negative condition",
         [](ChgElement& e) { e.condition = -1; },
         {u8"", u8"", u8"", u8"実--", u8"ﾘｽﾄ", u8"(次へ)"},
         false},
        {"an action out of range",
         [](ChgElement& e) {
             e.action = 9;
             // With an action that has no name the target is blank too, even though value1 holds a
             // number that a list jump would print.
             e.value1 = 1;
         },
         {sprite, u8"", u8"", u8"実--", u8"", u8""},
         false},
    };
    // All cases go into one block in order, so the list row equals the index of the case and one
    // dump covers them all.
    for (const RowCase& c : cases)
        AddChg(c.make);
    std::vector<std::string> lines;
    ASSERT_EQ(DlgSim_Dump(PAGE, "list", &lines), DLGSIM_OK);
    EXPECT_EQ(lines.at(0), U8(u8"cols\tNo:0:26\t条件:0:200\t反転:2:40\t条件詳細:0:104\t"
                              u8"実行:0:40\t処理:0:64\t飛び先:0:128"));
    int32_t row = 0;
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Right-aligned to four characters: row 9 reads "   9" and row 10 reads "  10". Two
        // branches are enough while the table stays below 100 cases.
        std::vector<std::string> want = {row < 10 ? "   " + std::to_string(row)
                                                  : "  " + std::to_string(row)};
        for (const std::u8string& cell : c.cells)
            want.push_back(std::string(reinterpret_cast<const char*>(cell.c_str())));
        EXPECT_EQ(Cells(PAGE, "list", row), want);
        EXPECT_EQ(Colours(PAGE, "list", row), c.grey ? "808080 E0E0EC" : "000040 F6F6FF");
        ++row;
    }
    // row has moved past the last case here, which is where the entry for a new element stands.
    EXPECT_EQ(Cells(PAGE, "list", row).at(1), U8(u8"(■新規作成)"));
}

// Every way out but OK leaves the element as it was, byte for byte, after
// a group switch and edits on every part of the dialog.
TEST_F(ChgTest, GroupSwitchThenCancelLeavesTheElementByteForByte) {
    // kNothingMore queues no closing action at all: the dialog ends because the queue has run out,
    // and that must not count as OK.
    enum class End { kCancel, kCloseBox, kNothingMore };
    for (End end : {End::kCancel, End::kCloseBox, End::kNothingMore}) {
        SCOPED_TRACE((int)end);
        ChgElement& e = AddChg([](ChgElement& x) {
            Category(x, 4);
            x.condition = 3;
            auto* p = static_cast<ChgParamValue*>(x.params);
            p->value = 77;
            p->value2 = 5;
        });
        // Each pass appends another element and leaves the earlier ones in place, so the row is
        // taken from the count instead of being fixed at 0.
        const int32_t row = Block().chgCount - 1;
        const std::vector<uint8_t> before = Bytes(e);
        // The value page 243 belongs to group 4, so it is edited before the switch. The key page
        // 242 is used only after group 3 has been chosen.
        Queue([] { EXPECT_EQ(DlgSim_Type(243, U8(u8"数値1"), "12"), DLGSIM_OK); });
        QueueGroup(3);
        Queue([] { EXPECT_EQ(DlgSim_Check(242, U8(u8"ｷｰ/A"), 1), DLGSIM_OK); });
        Queue([] { EXPECT_EQ(DlgSim_Row(DLG, U8(u8"条件/list"), 2), DLGSIM_OK); });
        Queue([] { EXPECT_EQ(DlgSim_Check(DLG, U8(u8"条件付加/条件を反転"), 1), DLGSIM_OK); });
        Queue([] { EXPECT_EQ(DlgSim_Check(DLG, U8(u8"実行/終了時"), 1), DLGSIM_OK); });
        QueueClick(u8"対象/親");
        QueueClick(u8"飛び先/指定");
        // The number is typed after 指定 has enabled its field and before the chain is changed to
        // OR.
        Queue([] { EXPECT_EQ(DlgSim_Type(DLG, U8(u8"飛び先/番号"), "42"), DLGSIM_OK); });
        QueueClick(u8"処理/OR");
        if (end == End::kCancel)
            QueueClick(u8"2");
        else if (end == End::kCloseBox)
            Queue([] { EXPECT_EQ(DlgSim_Close(DLG), DLGSIM_OK); });
        Edit(row);
        // Covers the element and its original parameter block, which the dialog may not have freed
        // or replaced while group 3 was selected.
        EXPECT_EQ(Bytes(Block().chgs[row]), before);
        EXPECT_TRUE(DlgSim_Modals().empty());
    }
}

struct CommitCase {
    const char* name;
    // Only fills the queue; nothing happens until Edit opens the dialog.
    std::function<void()> queue;  // after the dialog opened on group 4
    int8_t group;
    // Listed byte by byte in little-endian order, as the block lies in memory.
    std::vector<uint8_t> params;  // the block OK leaves
};

TEST_F(ChgTest, GroupSwitchThenOkGivesTheNewGroupsBlock) {
    const auto group = [](int32_t g) { QueueGroup(g); };
    const auto check = [](int32_t page, const char8_t* control) {
        const std::string c = U8(control);
        Queue([page, c] { EXPECT_EQ(DlgSim_Check(page, c, 1), DLGSIM_OK) << c; });
    };
    // 15 contact bytes, then 15 overlap bytes, then one more. The ground is index 14 in each
    // array, so bytes 14 and 29 are set; AND is mode 0 and leaves the rest at zero.
    std::vector<uint8_t> contact(31, 0);
    contact[14] = 1;
    contact[15 + 14] = 1;
    const CommitCase cases[] = {
        {"keys: the defaults", [&] { group(3); }, 3, {0, 0, 0, 0, 0, 0, 1, 0}},
        {"keys: what was typed",
         [&] {
             // ↓ (0x02) and A (0x10) give 0x12 in the first byte, 右向き設定 sets the sixth, and -5
             // replaces the default 1 as the signed byte 0xFB.
             group(3);
             check(242, u8"ｷｰ/↓");
             check(242, u8"ｷｰ/A");
             check(242, u8"右向き設定");
             Queue([] { EXPECT_EQ(DlgSim_Type(242, U8(u8"調査ｷｰﾊﾞｯﾌｧ数"), "-5"), DLGSIM_OK); });
         },
         3,
         {0x12, 0, 0, 0, 0, 1, 0xFB, 0}},
        {"keys: kept across a switch back and forth",
         [&] {
             // S is 0x1000, which puts 0x10 in the second byte. It has to survive the visit to
             // group 4, so the dialog keeps what was typed for a group until it closes.
             group(3);
             check(242, u8"ｷｰ/S");
             group(4);
             group(3);
         },
         3,
         {0, 0x10, 0, 0, 0, 0, 1, 0}},
        {"contact: adjacency and overlap of the ground, AND",
         [&] {
             group(2);
             check(256, u8"地面/隣接");
             check(256, u8"地面/重なり");
             Queue([] { EXPECT_EQ(DlgSim_Click(256, U8(u8"処理ﾀｲﾌﾟ/AND")), DLGSIM_OK); });
         },
         2, contact},
        {"meka: the chosen slot",
         [&] {
             group(5);
             // Entry 75 of the list is stored as the number 75 in a four-byte field.
             Queue([] { EXPECT_EQ(DlgSim_Select(280, U8(u8"ｱﾙｺﾞﾘｽﾞﾑ"), 75), DLGSIM_OK); });
         },
         5,
         {75, 0, 0, 0}},
        {"general: no block", [&] { group(0); }, 0, {}},
        {"hit: the default byte", [&] { group(1); }, 1, {0}},
        {"values: what was typed, the group left and taken again",
         [&] {
             // The input is held at -99999, which is 0xFFFE7961 and so the bytes 61 79 FE FF. The
             // 77 in front comes from the element and survives leaving the group.
             Queue([] { EXPECT_EQ(DlgSim_Type(243, U8(u8"数値2"), "-99999999"), DLGSIM_OK); });
             group(0);
             group(4);
         },
         4,
         {77, 0, 0, 0, 0x61, 0x79, 0xFE, 0xFF}},
    };
    for (const CommitCase& c : cases) {
        SCOPED_TRACE(c.name);
        AddChg([](ChgElement& x) {
            Category(x, 4);
            // Condition 3 is not the first of its group, so the 0 expected after OK can come only
            // from the group switch, even in the case that ends on group 4 again.
            x.condition = 3;
            static_cast<ChgParamValue*>(x.params)->value = 77;
        });
        const int32_t row = Block().chgCount - 1;
        c.queue();
        // OK goes in after the case's own steps; queued earlier, it would close the dialog before
        // they ran.
        QueueClick(u8"1");
        Edit(row);
        const ChgElement& e = Block().chgs[row];
        EXPECT_EQ(e.category, c.group);
        // A group switch starts on the group's first condition.
        EXPECT_EQ(e.condition, 0);
        // Group 0 has no parameters, so the old block of group 4 must be gone and the pointer
        // null, with no empty block left in its place.
        if (c.params.empty()) {
            EXPECT_EQ(e.params, nullptr);
            continue;
        }
        ASSERT_NE(e.params, nullptr);
        const auto* p = static_cast<const uint8_t*>(e.params);
        EXPECT_EQ(std::vector<uint8_t>(p, p + Cond_GetParamSize(e.category)), c.params);
    }
}

// The dialog's enable rules: the jump controls follow the chain and the
// action; ﾒｶｱﾙｺﾞﾘｽﾞﾑ only for a meka with its block; the move and slot
// names.
TEST_F(ChgTest, JumpControlsFollowTheChainTheActionAndTheMeka) {
    AddChg();  // a list jump to the next step
    AddChg([](ChgElement& e) {
        e.action = CHG_START_MOVE;
        e.value1 = -998;
        e.value2 = 1;
    });
    AddChg([](ChgElement& e) {
        e.action = CHG_SET_STATE;
        e.value1 = 1;
    });
    AddChg([](ChgElement& e) {
        // The category is set without Chg_InitParams, so params stays as the new element had it.
        // Condition 60 lies outside the group's table.
        e.category = 4;  // a value group read without its block
        e.condition = 60;
    });
    // "ENABLED" of a control.
    const auto enabled = [](const char8_t* c) { return Ctl(DLG, c).at(3); };
    const auto text = [](const char8_t* c) { return Ctl(DLG, c).at(1); };
    Queue([&] {
        // 次へ is a choice without a number, so the number field is off until 指定 is clicked.
        EXPECT_EQ(enabled(u8"飛び先/番号"), "0");
        EXPECT_EQ(Ctl(DLG, u8"飛び先/次へ").at(2), "1");
        EXPECT_EQ(enabled(u8"飛び先/ﾒｶｱﾙｺﾞﾘｽﾞﾑ"), "0");
        EXPECT_EQ(enabled(u8"飛び先/技"), "1");
    });
    QueueClick(u8"飛び先/指定");
    Queue([&] {
        EXPECT_EQ(enabled(u8"飛び先/番号"), "1");
        EXPECT_EQ(text(u8"飛び先/番号"), "0");
        EXPECT_EQ(DlgSim_Type(DLG, U8(u8"飛び先/番号"), "12345"), DLGSIM_OK);
    });
    // AND takes the element's own jump away, so its controls go off. The number typed before is
    // not dropped: OK stores it, limited from 12345 to 9999.
    QueueClick(u8"処理/AND");
    Queue([&] {
        for (const char8_t* c : {u8"飛び先/番号", u8"飛び先/指定", u8"飛び先/次へ", u8"飛び先/終了",
                                 u8"飛び先/リスト", u8"飛び先/技", u8"飛び先/チェックを中断"})
            EXPECT_EQ(enabled(c), "0");
    });
    QueueClick(u8"1");
    Edit(0);
    EXPECT_EQ(Block().chgs[0].value1, 9999);
    EXPECT_EQ(Block().chgs[0].chain, 1);

    Queue([&] {
        // The set is -998, so the group field shows デフォルト, while the move name is still looked up
        // in the set being edited.
        EXPECT_EQ(text(u8"飛び先/ｸﾞﾙｰﾌﾟ名"), U8(u8"デフォルト"));
        EXPECT_EQ(text(u8"飛び先/技名"), "second");
        for (const char8_t* c :
             {u8"飛び先/番号", u8"飛び先/指定", u8"飛び先/次へ", u8"飛び先/終了"})
            EXPECT_EQ(enabled(c), "0");
    });
    QueueClick(u8"2");
    Edit(1);

    // A meka set without its block is no meka to pick a slot of.
    Body().kind = GRP_KIND_MEKA;
    Queue([&] {
        EXPECT_EQ(enabled(u8"飛び先/ﾒｶｱﾙｺﾞﾘｽﾞﾑ"), "0");
        EXPECT_EQ(text(u8"飛び先/ｱﾙｺﾞﾘｽﾞﾑ名"), "");
    });
    QueueClick(u8"2");
    Edit(2);

    // The meka: its own slot 1 plays move 0 of its set.
    Body().params = static_cast<MekaParams*>(Mem_Alloc(sizeof(MekaParams)));
    ASSERT_NE(Body().params, nullptr);
    // Initialised before slotMove is written, since the allocation itself does not set up the
    // fields and a later init could overwrite the slot.
    MekaParams_Init(Body().params);
    Body().params->slotMove[1] = 0;
    Queue([&] {
        EXPECT_EQ(enabled(u8"飛び先/ﾒｶｱﾙｺﾞﾘｽﾞﾑ"), "1");
        // Slot 1 has its own name, 歩行, and its move is read through slotMove[1] = 0, which leads
        // to "first".
        EXPECT_EQ(text(u8"飛び先/ｱﾙｺﾞﾘｽﾞﾑ名"), U8(u8"歩行"));
        EXPECT_EQ(text(u8"飛び先/ｸﾞﾙｰﾌﾟ名"), U8(u8"デフォルト"));
        EXPECT_EQ(text(u8"飛び先/技名"), "first");
    });
    QueueClick(u8"2");
    Edit(2);

    // A condition out of range selects no row; the group's defaults are
    // shown and OK gives the element its block.
    Queue([&] {
        EXPECT_EQ(HostDlg_LvGetSel(DlgSim_Window(DLG),
                                   HostDlg_ControlId(DlgSim_Window(DLG), "条件/list")),
                  -1);
        EXPECT_EQ(Ctl(243, u8"数値1").at(1), "0");
    });
    QueueClick(u8"1");
    Edit(3);
    // No group switch took place and no condition row was chosen, so OK adds the block but leaves
    // condition 60 alone. After a switch it would be 0.
    ASSERT_NE(Block().chgs[3].params, nullptr);
    EXPECT_EQ(Block().chgs[3].condition, 60);
}

// The value page names the move of "指定技なら" only; its 技指定 picks
// the set and the move, and the picker's ｷｬﾝｾﾙ leaves both.
TEST_F(ChgTest, ValuePageNamesTheMoveOfItsConditionAndPicksIt) {
    AddChg([](ChgElement& e) {
        Category(e, 4);
        // Under condition 33 the two numbers are a set and a move, here the edited set and its
        // move 1. Under other conditions they are plain values.
        e.condition = 33;
        auto* p = static_cast<ChgParamValue*>(e.params);
        p->value = -998;
        p->value2 = 1;
    });
    const auto text = [](const char8_t* c) { return Ctl(243, c).at(1); };
    Queue([&] {
        EXPECT_EQ(text(u8"ｸﾞﾙｰﾌﾟ名"), U8(u8"デフォルト"));
        EXPECT_EQ(text(u8"技名"), "second");
    });
    QueueClick(u8"2");  // none of it kept
    Edit(0);
    // The click opens the picker 258 over the dialog, so the action queued next is already meant
    // for the picker.
    Queue([] { EXPECT_EQ(DlgSim_Click(243, U8(u8"技指定")), DLGSIM_OK); });
    Queue([] { EXPECT_EQ(DlgSim_Click(258, "2"), DLGSIM_OK); });
    Queue([&] {
        EXPECT_EQ(text(u8"数値1"), "-998");
        EXPECT_EQ(text(u8"技名"), "second");
    });
    Queue([] { EXPECT_EQ(DlgSim_Click(243, U8(u8"技指定")), DLGSIM_OK); });
    // The set list starts with "（デフォルト）": row 1 is set 0.
    Queue([] { EXPECT_EQ(DlgSim_Row(258, "2555", 1), DLGSIM_OK); });
    // Only the set list has the extra first row here: row 0 of the move list is move 0, stored as
    // value2 = 0.
    Queue([] { EXPECT_EQ(DlgSim_Row(258, "2556", 0), DLGSIM_OK); });
    Queue([] { EXPECT_EQ(DlgSim_Click(258, "1"), DLGSIM_OK); });
    Queue([&] {
        EXPECT_EQ(text(u8"数値1"), "0");
        EXPECT_EQ(text(u8"技名"), "first");
        // Row 34 is in the same group, so the parameters stay and just the names go blank. The
        // names are read in this same action to show that they follow the selection at once.
        EXPECT_EQ(DlgSim_Row(DLG, U8(u8"条件/list"), 34), DLGSIM_OK);
        EXPECT_EQ(text(u8"技名"), "");
        EXPECT_EQ(text(u8"ｸﾞﾙｰﾌﾟ名"), "");
    });
    QueueClick(u8"1");
    Edit(0);
    const ChgElement& e = Block().chgs[0];
    // The new condition and the numbers picked under the old one are stored together; changing the
    // condition within a group does not reset its block.
    EXPECT_EQ(e.condition, 34);
    const auto* p = static_cast<const ChgParamValue*>(e.params);
    EXPECT_EQ(p->value, 0);
    EXPECT_EQ(p->value2, 0);
}

}  // namespace
