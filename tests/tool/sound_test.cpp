// The sound-effect and voice windows, the sound pickers and the tool's own
// references, over a small project written for each test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/procdata.h"
#include "engine/se.h"
#include "engine/voice.h"
#include "platform/host/host_dialogsim.h"
#include "platform/io/memory.h"
#include "platform/sound/sound.h"
#include "tests/tool/folder_fixture.h"
#include "tests/tool/moveedit_fixture.h"
#include "tool/elempage.h"
#include "tool/pickers.h"
#include "tool/toolrefs.h"
#include "tool/voicelist.h"
#include "tools/fixtures/dbwriter.h"
#include "tools/fixtures/wavewriter.h"

namespace {

// ---------------------------------------------------------------------------
// The category of a chosen voice file.

TEST(VoiceCategory, HeaderAndPriorityFromTheFileName) {
    const struct {
        const char* file;
        int changed;
        const char* header;
        int priority;
    } cases[] = {
        {"Se\\Voice\\hero0003", 1, "ATTACK03", 80},
        {"hero0103", 1, "SP03", 72},
        {"0103", 1, "SP03", 72},
        {"hero1507b", 1, "WARNING07B", 64},
        {"hero1507B", 1, "WARNING07B", 64},
        {"hero1112", 1, "ENTER_A12", 64},
        {"hero1601", 0, "000", 64},    // category 16 does not exist
        {"hero01x3", 0, "000", 64},    // not four digits
        {"103", 0, "000", 64},         // fewer than four characters
        {"hero0103ab", 0, "000", 64},  // only one letter is a suffix
        {"", 0, "000", 64},
    };
    for (const auto& c : cases) {
        VoiceRecord v{};
        std::strcpy(v.header, "000");
        v.priority = 64;
        std::memcpy(v.file, c.file, std::strlen(c.file));
        EXPECT_EQ(Tool_VoiceCategory(&v), c.changed) << c.file;
        EXPECT_STREQ(v.header, c.header) << c.file;
        EXPECT_EQ(v.priority, c.priority) << c.file;
    }
    // A file field without a terminator is read within its 64 bytes.
    VoiceRecord full{};
    std::memset(full.file, '1', sizeof full.file);
    std::memcpy(full.file + 60, "0205", 4);
    EXPECT_EQ(Tool_VoiceCategory(&full), 1);
    EXPECT_STREQ(full.header, "UNIQUE05");
}

// ---------------------------------------------------------------------------
// A project in a fresh folder: four sound effects (files a, b, c exist),
// two voice groups of three voices, and one loaded move set whose move
// names the sounds 0, 1 and 2 in its attack's sound list, a WAVE step and
// VOICE steps of both groups.

class SoundTool : public tool_test::FolderProjectTest {
protected:
    SoundTool() : FolderProjectTest("tess-sound", {"Se"}) {}
    void WriteProject() override {
        std::filesystem::create_directories(dir_.At("Dat"));
        std::filesystem::create_directories(dir_.At("Se"));
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_EQ(Fixture_WaveFromText("tone 440 20\n", &bytes, &error), 1) << error;
        for (const char* name : {"a", "b", "c"})
            Write(std::string("Se/") + name + ".wav", bytes);
        ASSERT_EQ(
            Fixture_OsyFromText("se name=\"A\" file=\"Se\\\\a\"\nse name=\"B\" file=\"Se\\\\b\"\n"
                                "se name=\"C\" file=\"c\"\nse name=\"D\" file=\"none\"\n"
                                "vgroup name=\"G0\"\n  voice file=\"g0v0\"\n  voice\n  voice\n"
                                "vgroup name=\"G1\"\n  voice\n  voice\n  voice\n"
                                "grp path=\"Dat\\\\S0.wa2\"\n",
                                &bytes, &error),
            1)
            << error;
        Write("Dat/Morvane.osy", bytes);
        ASSERT_EQ(Fixture_Wa2FromText("set kind=1\nmove\n  attack ids=0,1,2\n  block\n"
                                      "    wave ids=0,1,2\n"
                                      "    voice group=0 ids=0,1,2\n"
                                      "    voice group=1 ids=0,1,2\n",
                                      &bytes, &error),
                  1)
            << error;
        Write("Dat/S0.wa2", bytes);
        ASSERT_EQ(Path_SetBaseDir(), 1);
        Load();
        ToolSelection = ToolSelectionState{};
        ToolLayout = ToolLayoutRecord{};
    }
    const WazaRecord& MoveRec() { return DbRoot.bodies[0].moves[0]; }
    const ProcessStep& Step(int32_t list, int32_t i) {
        return MoveRec().blocks[0].procs[list].steps[i];
    }
    static std::vector<int32_t> Ids(const int32_t* ids, int32_t count) {
        return ids ? std::vector<int32_t>(ids, ids + count) : std::vector<int32_t>{};
    }
    std::vector<int32_t> AttackSe() {
        return Ids(MoveRec().attacks[0].se.ids, MoveRec().attacks[0].se.count);
    }
    std::vector<int32_t> WaveSe() {
        const SeChoice* c = Proc_Wave(&Step(6, 0));
        return Ids(c->ids, c->count);
    }
    // The VOICE step of group 0 (0) or 1 (1).
    std::vector<int32_t> VoiceIds(int32_t step) {
        const VoiceChoice* c = Proc_Voice(&Step(7, step));
        return Ids(c->ids, c->count);
    }
    std::vector<int32_t> SeLoads() {
        std::vector<int32_t> loads;
        for (int32_t i = 0; i < SeDb.count; ++i)
            loads.push_back(SeDb.slots[i].loadCount);
        return loads;
    }
    int32_t VoiceLoads(int32_t g, int32_t v) { return VoiceDb.handles[g][v].loadCount; }
    std::vector<std::string> PlayEvents() {
        std::vector<std::string> plays;
        for (const std::string& e : Events()) {
            if (e.rfind("play\t", 0) == 0)
                plays.push_back(e);
        }
        return plays;
    }
};

TEST_F(SoundTool, SeInsertAndDeleteMoveTheSavedIndices) {
    const struct {
        const char* button;
        int32_t row;
        std::vector<int32_t> ids;  // the move's 0, 1, 2 afterwards
        int32_t count;
    } cases[] = {
        {"2729", 1, {0, 2, 3}, 5}, {"2729", 0, {1, 2, 3}, 5},
        {"2729", 4, {0, 1, 2}, 5},  // the extra row: after every index
        {"2730", 1, {0, 0, 1}, 3}, {"2730", 3, {0, 1, 2}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " at " + std::to_string(c.row));
        ToolLayout.flags[TW_SE_LIST] = 1;
        ASSERT_EQ(Tool_Open(), 1);
        ASSERT_EQ(DlgSim_Row(275, "2728", c.row), DLGSIM_OK);
        ASSERT_EQ(DlgSim_Click(275, c.button), DLGSIM_OK);
        EXPECT_EQ(SeDb.count, c.count);
        EXPECT_EQ(Rows(275, 2728), c.count + 1);
        SaveAndReload();
        EXPECT_EQ(SeDb.count, c.count);
        EXPECT_EQ(AttackSe(), c.ids);
        EXPECT_EQ(WaveSe(), c.ids);
        Reset();
    }
}

TEST_F(SoundTool, VoiceInsertAndDeleteMoveOnlyTheirGroup) {
    const struct {
        int32_t group;
        const char* button;
        int32_t row;
        std::vector<int32_t> g0, g1;
    } cases[] = {
        {1, "2781", 1, {0, 1, 2}, {0, 2, 3}},
        {1, "2782", 0, {0, 1, 2}, {-1, 0, 1}},
        {0, "2781", 2, {0, 1, 3}, {0, 1, 2}},
        {0, "2782", 2, {0, 1, 1}, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " at " + std::to_string(c.group) + "/" +
                     std::to_string(c.row));
        ToolLayout.flags[TW_VOICEGRP_LIST] = 1;
        ASSERT_EQ(Tool_Open(), 1);
        ASSERT_EQ(DlgSim_Row(283, "2788", c.group), DLGSIM_OK);
        ASSERT_EQ(DlgSim_Row(281, "2789", c.row), DLGSIM_OK);
        ASSERT_EQ(DlgSim_Click(281, c.button), DLGSIM_OK);
        SaveAndReload();
        EXPECT_EQ(VoiceIds(0), c.g0);
        EXPECT_EQ(VoiceIds(1), c.g1);
        Reset();
    }
}

TEST_F(SoundTool, VoiceWindowsFollowTheGroupRow) {
    ToolLayout.flags[TW_VOICEGRP_LIST] = 1;
    ASSERT_EQ(Tool_Open(), 1);
    EXPECT_TRUE(Tool_IsOpen(TW_VOICE_LIST));
    EXPECT_TRUE(Tool_IsOpen(TW_VOICE_SET));
    ASSERT_EQ(DlgSim_Row(283, "2788", 2), DLGSIM_OK);  // the extra row
    EXPECT_FALSE(Tool_IsOpen(TW_VOICE_LIST));
    EXPECT_FALSE(Tool_IsOpen(TW_VOICE_SET));
    EXPECT_EQ(ToolLayout.flags[TW_VOICE_LIST], 0);
    ASSERT_EQ(DlgSim_Row(283, "2788", 1), DLGSIM_OK);
    EXPECT_TRUE(Tool_IsOpen(TW_VOICE_LIST));
    EXPECT_EQ(Rows(281, 2789), 4);
    EXPECT_EQ(ToolVoiceGroup, 1);
}

// The voice list's trial loads are real loads, shown by the load column.
TEST_F(SoundTool, VoiceTrialLoadsTakeAndDropVoiceReferences) {
    ToolLayout.flags[TW_VOICEGRP_LIST] = 1;
    ASSERT_EQ(Tool_Open(), 1);
    ASSERT_EQ(DlgSim_Row(281, "2789", 1), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Check(281, "2785", 1), DLGSIM_OK);
    EXPECT_EQ(VoiceLoads(0, 1), 1);
    EXPECT_EQ(Cells(281, "2789", 1).back(), U8(u8"○"));
    ASSERT_EQ(DlgSim_Click(281, "2786"), DLGSIM_OK);
    EXPECT_EQ(VoiceLoads(0, 0), 1);
    EXPECT_EQ(VoiceLoads(0, 1), 1);  // taken once
    ASSERT_EQ(DlgSim_Click(281, "2787"), DLGSIM_OK);
    for (int32_t v = 0; v < 3; ++v)
        EXPECT_EQ(VoiceLoads(0, v), 0) << v;
    EXPECT_EQ(Cells(281, "2789", 1).back(), U8(u8"×"));
    // A trial load moves with its voice when a row is inserted before it,
    // and goes with a deleted one.
    ASSERT_EQ(DlgSim_Row(281, "2789", 1), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Check(281, "2785", 1), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Row(281, "2789", 0), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Click(281, "2781"), DLGSIM_OK);
    EXPECT_EQ(ToolRefs_Trial(TOOLREF_VOICE, 0, 2), 1);
    EXPECT_EQ(VoiceLoads(0, 2), 1);
    EXPECT_EQ(Cells(281, "2789", 2).back(), U8(u8"○"));
    ASSERT_EQ(DlgSim_Row(281, "2789", 2), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Click(281, "2782"), DLGSIM_OK);
    EXPECT_EQ(ToolRefs_Count(TOOLREF_VOICE, 0, 2), 0);
    for (int32_t v = 0; v < 3; ++v)
        EXPECT_EQ(VoiceLoads(0, v), 0) << v;
}

// Trial loads, picks, ｷｬﾝｾﾙ and OK over a choice read from the file that the
// move's resource walk loaded: the tool releases only what it took.
TEST_F(SoundTool, ReferenceCountsEndWhereTheyStarted) {
    Grp_LoadResources(0, -1, -333, -333);
    const std::vector<int32_t> walk = SeLoads();
    ASSERT_EQ(walk[1], 2);  // the attack and the WAVE step
    SeChoice* choice = &DbRoot.bodies[0].moves[0].attacks[0].se;

    ToolLayout.flags[TW_SE_LIST] = 1;
    ASSERT_EQ(Tool_Open(), 1);
    ASSERT_EQ(DlgSim_Row(275, "2728", 1), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Check(275, "2733", 1), DLGSIM_OK);
    EXPECT_EQ(SeLoads()[1], walk[1] + 1);

    // OK: row 1 unticked, row 3 ticked. The chosen rows are marked, a
    // sound nobody loaded is grey.
    Modal().push_back([] {
        EXPECT_EQ(Colours(277, "2739", 0), "806060 FFCCD8");
        EXPECT_EQ(Colours(277, "2739", 3), "808080 E0E0EC");
        EXPECT_EQ(DlgSim_Tick(277, "2739", 1, 0), DLGSIM_OK);
    });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Tick(277, "2739", 3, 1), DLGSIM_OK); });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Click(277, "1"), DLGSIM_OK); });
    EXPECT_EQ(Tool_PickSe(nullptr, choice), 1);
    EXPECT_EQ(Ids(choice->ids, choice->count), (std::vector<int32_t>{0, 2, 3}));
    EXPECT_EQ(SeLoads(), (std::vector<int32_t>{walk[0] + 1, walk[1] + 1, walk[2] + 1, 1}));

    // An outer editor that restores the choice restores the table's loads.
    {
        const std::vector<ToolRef> held = ToolRefs_Held(choice);
        EXPECT_EQ(held.size(), size_t(3));
        ToolRefs_Restore(choice, {});
        EXPECT_EQ(SeLoads()[3], 0);
        ToolRefs_Restore(choice, held);
        EXPECT_EQ(SeLoads(), (std::vector<int32_t>{walk[0] + 1, walk[1] + 1, walk[2] + 1, 1}));
    }

    // ｷｬﾝｾﾙ after changing everything: nothing changes.
    Modal().push_back([] { EXPECT_EQ(DlgSim_Tick(277, "2739", 0, 0), DLGSIM_OK); });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Click(277, "2741"), DLGSIM_OK); });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Type(277, "2745", "50"), DLGSIM_OK); });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Click(277, "2"), DLGSIM_OK); });
    EXPECT_EQ(Tool_PickSe(nullptr, choice), 0);
    EXPECT_EQ(choice->mode, 0);
    EXPECT_EQ(choice->probability, 100);
    EXPECT_EQ(Ids(choice->ids, choice->count), (std::vector<int32_t>{0, 2, 3}));

    // OK with nothing ticked drops the picker's loads only.
    for (int32_t row : {0, 2, 3})
        Modal().push_back([row] { EXPECT_EQ(DlgSim_Tick(277, "2739", row, 0), DLGSIM_OK); });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Click(277, "1"), DLGSIM_OK); });
    EXPECT_EQ(Tool_PickSe(nullptr, choice), 1);
    EXPECT_EQ(choice->count, 0);
    EXPECT_EQ(choice->ids, nullptr);
    ASSERT_EQ(DlgSim_Check(275, "2733", 0), DLGSIM_OK);
    EXPECT_EQ(SeLoads(), walk);
    // Releasing again takes nothing below 0.
    ToolRefs_SetTrial(TOOLREF_SE, 0, 3, 0);
    ToolRefs_DropOwner(choice);
    EXPECT_EQ(SeLoads(), walk);

    // The same for voices of the VOICE step of group 1.
    VoiceChoice* voices = Proc_Voice(&DbRoot.bodies[0].moves[0].blocks[0].procs[7].steps[1]);
    const int32_t before = VoiceLoads(1, 0);
    Modal().push_back([] { EXPECT_EQ(DlgSim_Tick(285, "2740", 0, 0), DLGSIM_OK); });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Click(285, "1"), DLGSIM_OK); });
    EXPECT_EQ(Tool_PickVoices(nullptr, voices), 1);
    EXPECT_EQ(Ids(voices->ids, voices->count), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(VoiceLoads(1, 0), before);
    EXPECT_EQ(VoiceLoads(1, 1), before + 1);
    // ｷｬﾝｾﾙ restores the group, priority and probability.
    Modal().push_back([] { EXPECT_EQ(DlgSim_Row(285, "2795", 0), DLGSIM_OK); });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Type(285, "2746", "-5"), DLGSIM_OK); });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Type(285, "2796", "7"), DLGSIM_OK); });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Click(285, "2"), DLGSIM_OK); });
    EXPECT_EQ(Tool_PickVoices(nullptr, voices), 0);
    EXPECT_EQ(voices->group, 1);
    EXPECT_EQ(voices->priority, -1);
    EXPECT_EQ(voices->probability, 100);
    // The priority box is read signed.
    Modal().push_back([] { EXPECT_EQ(DlgSim_Type(285, "2746", "-5"), DLGSIM_OK); });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Click(285, "1"), DLGSIM_OK); });
    EXPECT_EQ(Tool_PickVoices(nullptr, voices), 1);
    EXPECT_EQ(voices->priority, -5);
    ToolRefs_DropOwner(voices);
    EXPECT_EQ(VoiceLoads(1, 1), before);
}

// The attack editor's ﾋｯﾄSE: ｷｬﾝｾﾙ after the picker's OK puts the former
// sounds back and drops the loads the picker took; OK keeps both.
TEST_F(SoundTool, AttackHitSoundsCancelRestoresTheListAndTheLoads) {
    const std::vector<int32_t> walk = SeLoads();
    AlgInfo_InstallPageKinds();
    MoveEditor_Open();
    ASSERT_EQ(DlgSim_Tab(210, 5), DLGSIM_OK);
    const auto pickOneAndThree = [] {
        Modal().push_back([] { EXPECT_EQ(DlgSim_Click(237, "3175"), DLGSIM_OK); });
        Modal().push_back([] { EXPECT_EQ(DlgSim_Tick(277, "2739", 1, 0), DLGSIM_OK); });
        Modal().push_back([] { EXPECT_EQ(DlgSim_Tick(277, "2739", 3, 1), DLGSIM_OK); });
        Modal().push_back([] { EXPECT_EQ(DlgSim_Click(277, "1"), DLGSIM_OK); });
    };
    pickOneAndThree();
    Modal().push_back([this, walk] {
        EXPECT_EQ(AttackSe(), (std::vector<int32_t>{0, 2, 3}));
        EXPECT_EQ(SeLoads()[3], walk[3] + 1);
    });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Click(237, "2"), DLGSIM_OK); });
    EXPECT_EQ(DlgSim_Dbl(233, "list", 0), DLGSIM_OK);
    EXPECT_EQ(AttackSe(), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(SeLoads(), walk);
    EXPECT_EQ(Cells(233, "list", 0).at(10), "A ...");

    pickOneAndThree();
    Modal().push_back([] { EXPECT_EQ(DlgSim_Click(237, "1"), DLGSIM_OK); });
    EXPECT_EQ(DlgSim_Dbl(233, "list", 0), DLGSIM_OK);
    EXPECT_EQ(AttackSe(), (std::vector<int32_t>{0, 2, 3}));
    EXPECT_EQ(SeLoads(), (std::vector<int32_t>{walk[0] + 1, walk[1], walk[2] + 1, walk[3] + 1}));
}

TEST_F(SoundTool, PickVoiceKeepsItsPickAndGivesMinus998ForNone) {
    int32_t group = 1, voice = 2;
    Modal().push_back([] { EXPECT_EQ(DlgSim_Click(294, "1"), DLGSIM_OK); });
    EXPECT_EQ(Tool_PickVoice(nullptr, &group, &voice), 1);
    EXPECT_EQ(group, 1);
    EXPECT_EQ(voice, 2);

    // -998 keeps the previous pick; the rows show it.
    group = voice = -998;
    Modal().push_back([] {
        std::vector<std::string> lines;
        EXPECT_EQ(DlgSim_Dump(294, "2852", &lines), DLGSIM_OK);
        ASSERT_EQ(lines.size(), size_t(5));
        EXPECT_EQ(lines[4].substr(0, 8), "row\t3\t1\t");
        EXPECT_EQ(DlgSim_Row(294, "2851", 0), DLGSIM_OK);  // 指定しない
    });
    Modal().push_back([] { EXPECT_EQ(Rows(294, 2852), 0); });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Click(294, "1"), DLGSIM_OK); });
    EXPECT_EQ(Tool_PickVoice(nullptr, &group, &voice), 1);
    EXPECT_EQ(group, -998);
    EXPECT_EQ(voice, 2);

    // ｷｬﾝｾﾙ writes nothing and keeps the pick from before.
    group = 0;
    voice = 0;
    Modal().push_back([] { EXPECT_EQ(DlgSim_Row(294, "2851", 2), DLGSIM_OK); });
    Modal().push_back([] { EXPECT_EQ(DlgSim_Click(294, "2"), DLGSIM_OK); });
    EXPECT_EQ(Tool_PickVoice(nullptr, &group, &voice), 0);
    EXPECT_EQ(group, 0);
    group = voice = -998;
    Modal().push_back([] { EXPECT_EQ(DlgSim_Click(294, "1"), DLGSIM_OK); });
    EXPECT_EQ(Tool_PickVoice(nullptr, &group, &voice), 1);
    EXPECT_EQ(group, 0);
    EXPECT_EQ(voice, 0);
}

TEST_F(SoundTool, DoubleClickPlaysOnePreviewAtATime) {
    Snd_SetAudioOut(dir_.At("out.wav").c_str());
    ASSERT_EQ(Snd_Init(nullptr), 1);
    ToolLayout.flags[TW_SE_LIST] = 1;
    ASSERT_EQ(Tool_Open(), 1);
    ASSERT_EQ(DlgSim_Dbl(275, "2728", 0), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Dbl(275, "2728", 1), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Dbl(275, "2728", 3), DLGSIM_OK);  // its file does not exist
    const std::vector<std::string> plays = PlayEvents();
    ASSERT_EQ(plays.size(), size_t(2));
    EXPECT_NE(plays[0].find("a.wav"), std::string::npos) << plays[0];
    EXPECT_NE(plays[1].find("b.wav"), std::string::npos) << plays[1];
    // The extra row inserts.
    ASSERT_EQ(DlgSim_Dbl(275, "2728", 4), DLGSIM_OK);
    EXPECT_EQ(SeDb.count, 5);
    Tool_Close();  // the preview goes before the device
    Snd_Release();
    Snd_SetAudioOut(nullptr);
}

}  // namespace

// A click on a row makes the settings window anew, where the old one was;
// 記憶 and ｺﾋﾟｰ paste the record and leave the row its own slot.
TEST_F(SoundTool, SeRowsReopenTheSettingsInPlaceAndPasteRecords) {
    ToolLayout.flags[TW_SE_LIST] = 1;
    ASSERT_EQ(Tool_Open(), 1);
    std::vector<std::string> lines;
    ASSERT_EQ(DlgSim_Dump(275, "2728", &lines), DLGSIM_OK);
    EXPECT_EQ(lines[0], U8(u8"cols\tNo:1:32\tＳＥ名:0:112\tファイル名:0:112\t仮ﾛｰﾄﾞ:2:48"));
    EXPECT_EQ(Cells(275, "2728", 0), (std::vector<std::string>{"   0", "A", "Se\\a", U8(u8"×")}));
    HostDlg* before = DlgSim_Window(276);
    HostDlg_MoveTo(before, 500, 300);
    ASSERT_EQ(DlgSim_Row(275, "2728", 2), DLGSIM_OK);
    int32_t rect[4];
    HostDlg_GetRect(DlgSim_Window(276), rect);
    EXPECT_EQ(rect[0], 500);
    EXPECT_EQ(rect[1], 300);
    std::string line;
    ASSERT_EQ(DlgSim_Get(276, "2736", &line), DLGSIM_OK);
    EXPECT_EQ(line, "ctl\t2736\tedit\tC\t0\t1\t1");

    // The extra row: the boxes are disabled.
    ASSERT_EQ(DlgSim_Row(275, "2728", 4), DLGSIM_OK);
    for (const char* id : {"2736", "2737", "2800"}) {
        ASSERT_EQ(DlgSim_Get(276, id, &line), DLGSIM_OK);
        EXPECT_EQ(line.substr(line.size() - 4), "\t0\t1") << id;
    }

    Se_Load(1);
    SoundBuffer* sound = SeDb.slots[1].sound;
    ASSERT_EQ(DlgSim_Row(275, "2728", 0), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Click(275, "2731"), DLGSIM_OK);  // 記憶, then row 1
    ASSERT_EQ(DlgSim_Click(275, "2732"), DLGSIM_OK);  // ｺﾋﾟｰ onto row 1
    EXPECT_STREQ(SeDb.records[1].name, "A");
    EXPECT_EQ(SeDb.slots[1].loadCount, 1);
    EXPECT_EQ(SeDb.slots[1].sound, sound);
    EXPECT_EQ(SeDb.slots[0].loadCount, 0);
    EXPECT_EQ(ToolSelection.ses.row, 2);
    Se_Release(1);
}

// The sample's project has no voice group: the first one is made from the
// extra row, and its voice windows open with it.
class SampleVoices : public ToolProject {};

TEST_F(SampleVoices, TheFirstGroupAndVoiceAreMadeFromTheExtraRows) {
    ASSERT_EQ(VoiceDb.count, 0);
    ToolLayout.flags[TW_VOICEGRP_LIST] = 1;
    ASSERT_EQ(Tool_Open(), 1);
    EXPECT_FALSE(Tool_IsOpen(TW_VOICE_LIST));
    ASSERT_EQ(DlgSim_Dbl(283, "2788", 0), DLGSIM_OK);
    ASSERT_EQ(VoiceDb.count, 1);
    EXPECT_TRUE(Tool_IsOpen(TW_VOICE_LIST));
    ASSERT_EQ(DlgSim_Dbl(281, "2789", 0), DLGSIM_OK);
    ASSERT_EQ(VoiceDb.groups[0].count, 1);
    EXPECT_STREQ(VoiceDb.groups[0].voices[0].header, "000");
    EXPECT_EQ(HostDlg_LvRowCount(DlgSim_Window(281), 2789), 2);
    EXPECT_EQ(NewMisses(), 0);
}
