// The move-set list and settings over the sample's project.
#include "tool/grplist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/mekaparams.h"
#include "platform/host/host_dialogsim.h"
#include "tests/tool/tool_fixture.h"
#include "tool/dlg.h"

namespace {

class GrpList : public ToolProject {
protected:
    void SetUp() override {
        ToolProject::SetUp();
        if (IsSkipped())
            return;
        ToolLayout.flags[TW_GRP_LIST] = 1;
        ASSERT_EQ(Tool_Open(), 1);
    }
    std::vector<std::string> Dump() {
        std::vector<std::string> lines;
        EXPECT_EQ(DlgSim_Dump(273, "2724", &lines), DLGSIM_OK);
        return lines;
    }
};

// The cells of a dumped row from its first cell on.
std::string Cells(const std::string& line) {
    size_t at = 0;
    for (int i = 0; i < 6 && at != std::string::npos; ++i)
        at = line.find('\t', at + 1);
    return at == std::string::npos ? "" : line.substr(at + 1);
}

std::string Name(int32_t grp) {
    return std::string(DbRoot.grps[grp].name, strnlen(DbRoot.grps[grp].name, 32));
}

TEST_F(GrpList, RowsFollowTheListConventions) {
    const int32_t count = DbRoot.grpCount;
    std::vector<std::string> rows = Dump();
    ASSERT_EQ(rows.size(), size_t(count + 2));
    EXPECT_EQ(rows[0], U8(u8"cols\tNo:1:32\t名前:0:120\tファイル名:0:160\t仮ﾛｰﾄﾞ:2:48"));
    EXPECT_EQ(rows[1], U8(u8"row\t0\t1\t-\t804040\tFFE0E0\t   0\t自機弾\tDat\\Shot.wa2\t×"));
    EXPECT_EQ(rows[5], U8(u8"row\t4\t0\t-\t000040\tF6F6FF\t   4\t主人公\tDat\\Hero.wa2\t×"));
    EXPECT_EQ(Cells(rows.back()), U8(u8"\t■新規作成\t\t"));

    // 挿入 before row 2: a default set there, selected, its neighbours
    // moved down.
    const std::string two = Name(2);
    ASSERT_EQ(DlgSim_Row(273, "2724", 2), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Click(273, "2720"), DLGSIM_OK);
    ASSERT_EQ(DbRoot.grpCount, count + 1);
    EXPECT_EQ(Name(2), "（未定）");
    EXPECT_EQ(Name(3), two);
    EXPECT_EQ(ToolGrpSelection, 2);
    EXPECT_EQ(ToolGrpBodies, DbRoot.bodies);
    EXPECT_EQ(ToolSelection.bodies.current, &DbRoot.bodies[2]);
    rows = Dump();
    EXPECT_EQ(Cells(rows[3]), U8(u8"   2\t（未定）\t\t×"));
    EXPECT_EQ(rows[3].rfind("row\t2\t1\t-\t808080\tE0E0EC\t", 0), 0u);  // not loaded: grey

    // 削除 of the last set selects the one before it.
    ASSERT_EQ(DlgSim_Row(273, "2724", count), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Click(273, "2721"), DLGSIM_OK);
    ASSERT_EQ(DbRoot.grpCount, count);
    EXPECT_EQ(ToolGrpSelection, count - 1);

    // 記憶, then deleting the remembered row, then ｺﾋﾟｰ pastes what was
    // remembered; the pasted row keeps its own load state.
    const std::string hero = Name(5);  // 主人公, moved down by the insert
    const int32_t heroMoves = DbRoot.bodies[5].moveCount;
    ASSERT_EQ(DlgSim_Row(273, "2724", 5), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Click(273, "2722"), DLGSIM_OK);
    EXPECT_EQ(ToolGrpSelection, 6);
    ASSERT_EQ(DlgSim_Row(273, "2724", 5), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Click(273, "2721"), DLGSIM_OK);
    EXPECT_NE(Name(5), hero);
    const int32_t target = 1;  // a set of no moves
    const int32_t refs = DbRuntime.grps[target].refCount;
    ASSERT_EQ(DlgSim_Row(273, "2724", target), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Click(273, "2723"), DLGSIM_OK);
    EXPECT_EQ(Name(target), hero);
    EXPECT_EQ(DbRoot.bodies[target].moveCount, heroMoves);
    EXPECT_EQ(DbRoot.bodies[target].kind, GRP_KIND_MEKA);
    ASSERT_NE(DbRoot.bodies[target].params, nullptr);
    EXPECT_EQ(DbRuntime.grps[target].refCount, refs);
    ASSERT_EQ(DbRuntime.grps[target].moveRefCount, heroMoves);
    for (int32_t m = 0; m < heroMoves; ++m)
        EXPECT_EQ(DbRuntime.grps[target].moveRefs[m], 0);
    EXPECT_EQ(ToolGrpSelection, target + 1);

    // A double-click on the extra row appends a set.
    const int32_t now = DbRoot.grpCount;
    ASSERT_EQ(DlgSim_Dbl(273, "2724", now), DLGSIM_OK);
    ASSERT_EQ(DbRoot.grpCount, now + 1);
    EXPECT_EQ(Name(now), "（未定）");
    EXPECT_EQ(ToolGrpSelection, now);
    EXPECT_EQ(NewMisses(), 0);
}

TEST_F(GrpList, StructuralEditsAreRefusedDuringAFight) {
    const int32_t count = DbRoot.grpCount;
    ASSERT_EQ(DlgSim_Row(273, "2724", 4), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Click(273, "2722"), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Row(273, "2724", 6), DLGSIM_OK);
    GameMode = GM_BATTLE;
    Events().clear();
    ASSERT_EQ(DlgSim_Click(273, "2720"), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Click(273, "2721"), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Click(273, "2723"), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Dbl(273, "2724", count), DLGSIM_OK);
    EXPECT_EQ(Events(), (std::vector<std::string>{U8(u8"refused\t挿入"), U8(u8"refused\t削除"),
                                                  U8(u8"refused\tｺﾋﾟｰ"), U8(u8"refused\t挿入")}));
    EXPECT_EQ(DbRoot.grpCount, count);
    EXPECT_EQ(Name(6), "chr06");
    // Field edits stay live.
    ASSERT_EQ(DlgSim_Row(273, "2724", 6), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Type(268, "2555", U8(u8"表ソ～")), DLGSIM_OK);
    EXPECT_EQ(Name(6), "表ソ～");
    EXPECT_EQ(Cells(Dump()[7]), U8(u8"   6\t表ソ～\tDat\\Chr.wa2\t×"));
}

TEST_F(GrpList, SettingsEditTheSelectedSet) {
    ASSERT_EQ(DlgSim_Row(273, "2724", 5), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Type(268, "2556", U8(u8"ENEMY_LONG_HEADER_NAME")), DLGSIM_OK);
    EXPECT_EQ(std::string(DbRoot.grps[5].header), "ENEMY_LONG_HEAD");  // 15 bytes
    ASSERT_EQ(DlgSim_Type(268, "2557", "99999"), DLGSIM_OK);
    EXPECT_EQ(DbRoot.grps[5].baseObj, 32767);
    ASSERT_EQ(DlgSim_Type(268, "2557", "-12"), DLGSIM_OK);
    EXPECT_EQ(DbRoot.grps[5].baseObj, -12);
    ASSERT_EQ(DlgSim_Type(268, "1040", "Dat\\Other.wa2"), DLGSIM_OK);
    EXPECT_EQ(std::string(DbRoot.grps[5].path), "Dat\\Other.wa2");
    // 参照: a file under the base folder, stored relative with its extension.
    std::filesystem::create_directories(dir_.At("Dat/Sub"));
    std::ofstream(dir_.At("Dat/Sub/Picked.WA2")) << "x";
    DlgSim_QueueFile(dir_.At("Dat/Sub/Picked.WA2"));
    ASSERT_EQ(DlgSim_Click(268, "3"), DLGSIM_OK);
    EXPECT_EQ(std::string(DbRoot.grps[5].path), "Dat\\Sub\\Picked.WA2");
    EXPECT_EQ(Cells(Dump()[6]).find(U8(u8"   5\t敵\tDat\\Sub\\Picked.WA2")), 0u);

    // The extra row: the boxes are disabled and the buttons do nothing.
    ASSERT_EQ(DlgSim_Row(273, "2724", DbRoot.grpCount), DLGSIM_OK);
    for (const char* id : {"2555", "1040", "2556", "2557"})
        EXPECT_EQ(DlgSim_Type(268, id, "x"), DLGSIM_DISABLED) << id;
    EXPECT_EQ(DlgSim_Check(268, "2661", 1), DLGSIM_OK);
    EXPECT_EQ(HostDlg_GetCheck(DlgSim_Window(268), 2661), 0);
    EXPECT_EQ(DlgSim_Click(268, "1052"), DLGSIM_OK);
    EXPECT_TRUE(Tool_IsOpen(TW_GRP_SET));
    EXPECT_EQ(DlgSim_Click(268, "1053"), DLGSIM_DISABLED);

    // 技ﾘｽﾄ and ﾎﾞｲｽﾘｽﾄ keep their flags.
    ASSERT_EQ(DlgSim_Check(268, "1037", 1), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Check(268, "1038", 1), DLGSIM_OK);
    EXPECT_EQ(ToolLayout.flags[TW_SHEET], 1);
    EXPECT_EQ(ToolLayout.flags[TW_MEKA_VOICES], 1);
    ASSERT_EQ(DlgSim_Row(273, "2724", 3), DLGSIM_OK);  // the settings reopen
    EXPECT_EQ(HostDlg_GetCheck(DlgSim_Window(268), 1038), 1);
    EXPECT_EQ(NewMisses(), 0);
}

TEST_F(GrpList, AKindChangeAsksFirst) {
    ASSERT_EQ(DlgSim_Row(273, "2724", 4), DLGSIM_OK);
    GrpBody& body = DbRoot.bodies[4];
    const MekaParams* params = body.params;
    ASSERT_NE(params, nullptr);
    HostDlg* set = DlgSim_Window(268);
    EXPECT_EQ(HostDlg_IsEnabled(set, 1053), 1);

    Events().clear();
    DlgSim_QueueAnswer(IDNO);
    ASSERT_EQ(DlgSim_Check(268, "2660", 1), DLGSIM_OK);
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0],
              U8(u8"box\tちょ、ちょっと待って\t現在のデータは失われますがよろしいですか？\tno"));
    EXPECT_EQ(body.kind, GRP_KIND_MEKA);
    EXPECT_EQ(body.params, params);
    EXPECT_EQ(HostDlg_GetCheck(set, 2661), 1);
    EXPECT_EQ(HostDlg_GetCheck(set, 2660), 0);

    const int32_t moves = body.moveCount;
    DlgSim_QueueAnswer(IDYES);
    ASSERT_EQ(DlgSim_Check(268, "2660", 1), DLGSIM_OK);
    EXPECT_EQ(body.kind, GRP_KIND_EFFECT);
    EXPECT_EQ(body.params, nullptr);
    EXPECT_EQ(body.moveCount, moves);  // the moves stay
    EXPECT_EQ(HostDlg_IsEnabled(set, 1053), 0);

    DlgSim_QueueAnswer(IDYES);
    ASSERT_EQ(DlgSim_Check(268, "2661", 1), DLGSIM_OK);
    ASSERT_NE(body.params, nullptr);
    MekaParams defaults;
    std::memset(&defaults, 0, sizeof defaults);
    MekaParams_Init(&defaults);
    EXPECT_EQ(std::memcmp(body.params, &defaults, 720), 0);  // fresh defaults
    MekaParams_Free(&defaults);
    EXPECT_EQ(HostDlg_IsEnabled(set, 1053), 1);
    EXPECT_EQ(NewMisses(), 0);
}

// 技ﾘｽﾄ and ﾎﾞｲｽﾘｽﾄ open the character sheet and the meka voices over a
// meka only; a kind change closes them with the block it frees and opens
// the sheet over a new one; CPUｴﾃﾞｨｯﾄ opens the CPU editor alone.
TEST_F(GrpList, MekaWindowsFollowTheChecksTheSelectionAndTheKind) {
    ASSERT_EQ(DlgSim_Row(273, "2724", 4), DLGSIM_OK);  // 主人公, a meka
    ASSERT_EQ(DlgSim_Check(268, "1037", 1), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Check(268, "1038", 1), DLGSIM_OK);
    EXPECT_TRUE(Tool_IsOpen(TW_SHEET));
    EXPECT_TRUE(Tool_IsOpen(TW_MEKA_VOICES));
    ASSERT_EQ(DlgSim_Row(273, "2724", 0), DLGSIM_OK);  // an effect set
    EXPECT_FALSE(Tool_IsOpen(TW_SHEET));
    EXPECT_FALSE(Tool_IsOpen(TW_MEKA_VOICES));
    EXPECT_EQ(ToolLayout.flags[TW_SHEET], 1);
    ASSERT_EQ(DlgSim_Row(273, "2724", 4), DLGSIM_OK);
    EXPECT_TRUE(Tool_IsOpen(TW_SHEET));
    EXPECT_TRUE(Tool_IsOpen(TW_MEKA_VOICES));

    DlgSim_QueueAnswer(IDYES);
    ASSERT_EQ(DlgSim_Check(268, "2660", 1), DLGSIM_OK);
    EXPECT_FALSE(Tool_IsOpen(TW_SHEET));
    EXPECT_FALSE(Tool_IsOpen(TW_MEKA_VOICES));
    ASSERT_EQ(DlgSim_Check(268, "1037", 0), DLGSIM_OK);
    DlgSim_QueueAnswer(IDYES);
    ASSERT_EQ(DlgSim_Check(268, "2661", 1), DLGSIM_OK);
    ASSERT_TRUE(Tool_IsOpen(TW_SHEET));  // over the fresh block
    std::string life;
    HostDlg_GetText(DlgSim_Window(269), 2842, &life);
    EXPECT_EQ(life, "100");
    EXPECT_TRUE(Tool_IsOpen(TW_MEKA_VOICES));
    ASSERT_EQ(DlgSim_Check(268, "1038", 0), DLGSIM_OK);
    EXPECT_FALSE(Tool_IsOpen(TW_MEKA_VOICES));

    ASSERT_EQ(DlgSim_Click(268, "1053"), DLGSIM_OK);
    EXPECT_TRUE(Tool_IsOpen(TW_CPU));
    for (int32_t slot : {TW_GRP_LIST, TW_GRP_SET, TW_SHEET, TW_MAIN})
        EXPECT_FALSE(Tool_IsOpen(slot)) << slot;
    EXPECT_EQ(NewMisses(), 0);
}

// A kind-2 set read from a file without parameters is no meka to the tool
// and is saved as it was read.
TEST_F(GrpList, AMekaSetWithoutParametersStaysAsRead) {
    const int32_t grp = 1;  // Dat\Spare.wa2, no moves
    const std::string before = Bytes("Dat/Spare.wa2");
    DbRoot.bodies[grp].kind = GRP_KIND_MEKA;
    ASSERT_EQ(DbRoot.bodies[grp].params, nullptr);
    DbRoot.bodies[2].loaded = 0;  // the other set of that file is not saved
    ASSERT_EQ(DlgSim_Row(273, "2724", grp), DLGSIM_OK);
    EXPECT_EQ(HostDlg_IsEnabled(DlgSim_Window(268), 1053), 0);
    EXPECT_EQ(HostDlg_GetCheck(DlgSim_Window(268), 2661), 1);
    Events().clear();
    EXPECT_EQ(Tool_SaveProject(), 1);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(Bytes("Dat/Spare.wa2"), before);
}

TEST_F(GrpList, KeysMoveTheCursorWithinTheRows) {
    const int32_t count = DbRoot.grpCount;
    const int32_t page = HostDlg_LvRowsPerPage(DlgSim_Window(273), 2724);
    struct Step {
        int32_t vk;
        int32_t want;
    };
    const Step steps[] = {
        {VK_UP, 0},   {VK_DOWN, 1}, {VK_RIGHT, 1 + page},
        {VK_LEFT, 1}, {VK_LEFT, 0}, {VK_RIGHT, page},
    };
    for (const Step& s : steps) {
        ASSERT_EQ(DlgSim_Key(273, "2724", s.vk), DLGSIM_OK);
        EXPECT_EQ(ToolGrpSelection, s.want) << s.vk;
    }
    ASSERT_EQ(DlgSim_Row(273, "2724", count - 1), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Key(273, "2724", VK_RIGHT), DLGSIM_OK);
    EXPECT_EQ(ToolGrpSelection, count);  // the extra row
    ASSERT_EQ(DlgSim_Key(273, "2724", VK_DOWN), DLGSIM_OK);
    EXPECT_EQ(ToolGrpSelection, count);
    EXPECT_EQ(Lv_GetSel(DlgSim_Window(273), 2724), count);
}

TEST_F(GrpList, TrialLoadsAreTheWindowsOwn) {
    const int32_t hero = 4;
    auto refsOfMoves = [](int32_t grp) {
        int32_t sum = 0;
        for (int32_t m = 0; m < DbRuntime.grps[grp].moveRefCount; ++m)
            sum += DbRuntime.grps[grp].moveRefs[m];
        return sum;
    };
    ASSERT_EQ(refsOfMoves(hero), 0);
    // The check follows the selected row and is off on the extra row.
    ASSERT_EQ(DlgSim_Row(273, "2724", DbRoot.grpCount), DLGSIM_OK);
    EXPECT_EQ(DlgSim_Check(273, "2725", 1), DLGSIM_DISABLED);
    ASSERT_EQ(DlgSim_Row(273, "2724", hero), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Check(273, "2725", 1), DLGSIM_OK);
    EXPECT_GT(refsOfMoves(hero), 0);
    EXPECT_EQ(Cells(Dump()[hero + 1]), U8(u8"   4\t主人公\tDat\\Hero.wa2\t○"));
    ASSERT_EQ(DlgSim_Check(273, "2725", 0), DLGSIM_OK);
    EXPECT_EQ(refsOfMoves(hero), 0);

    ASSERT_EQ(DlgSim_Click(273, "2726"), DLGSIM_OK);
    for (int32_t i = 0; i < DbRoot.grpCount; ++i)
        EXPECT_EQ(GrpTrial_Get(i), 1) << i;
    ASSERT_EQ(DlgSim_Click(273, "2727"), DLGSIM_OK);
    for (int32_t i = 0; i < DbRoot.grpCount; ++i)
        EXPECT_EQ(GrpTrial_Get(i), 0) << i;
    EXPECT_EQ(refsOfMoves(hero), 0);

    // A double-click loads the set, marks it, and opens the move editor in
    // place of every tool window.
    ASSERT_EQ(DlgSim_Dbl(273, "2724", hero), DLGSIM_OK);
    EXPECT_EQ(GrpTrial_Get(hero), 1);
    EXPECT_GT(refsOfMoves(hero), 0);
    // Only the move editor's windows (slots 21 to 27) are open.
    const std::vector<std::string> windows = Tool_WindowLines();
    EXPECT_FALSE(windows.empty());
    for (const std::string& line : windows)
        EXPECT_GE(std::stoi(line.substr(4)), TW_MOVE_LIST) << line;
    EXPECT_EQ(ToolGrpSelection, hero);
    ASSERT_EQ(Tool_Open(), 1);
    EXPECT_EQ(Cells(Dump()[hero + 1]), U8(u8"   4\t主人公\tDat\\Hero.wa2\t○"));
    ASSERT_EQ(DlgSim_Click(273, "2727"), DLGSIM_OK);
    EXPECT_EQ(refsOfMoves(hero), 0);
    EXPECT_EQ(NewMisses(), 0);
}

}  // namespace
