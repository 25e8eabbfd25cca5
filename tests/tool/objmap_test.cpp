// The sprite-file list: inserting and deleting rows moves the stored
// sprite-file indices in the saved project and move-set files, and the
// trial loads are the window's own. The map and background windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/procdata.h"
#include "engine/sprite.h"
#include "platform/host/host_dialogsim.h"
#include "platform/io/archives.h"
#include "platform/io/pacarchive.h"
#include "platform/io/path.h"
#include "tests/tool/folder_fixture.h"
#include "tests/tool/moveedit_fixture.h"
#include "tool/layout.h"
#include "tool/toolrefs.h"
#include "tools/fixtures/dbwriter.h"
#include "tools/fixtures/sprwriter.h"

namespace {

// A project of four sprite files (0 and 1 exist in Bmp) and one loaded
// move set with the base sprite file 2 whose move's block shows the
// sprite files 0 to 3 in four SPRITE steps.
class ProjectLists : public tool_test::FolderProjectTest {
protected:
    ProjectLists() : FolderProjectTest("tess-objlist", {"Bmp"}) {}
    void WriteProject() override { WriteProject(true); }
    void WriteProject(bool withObjs) {
        for (const char* folder : {"Dat", "Bmp"})
            std::filesystem::create_directories(dir_.At(folder));
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_EQ(Fixture_SprFromText("frame\nanim 0 0/3\n", &bytes, &error), 1) << error;
        Write("Bmp/o0.spr", bytes);
        Write("Bmp/o1.spr", bytes);
        const std::string objs = withObjs
                                     ? "obj path=\"Bmp\\\\o0.spr\"\nobj path=\"Bmp\\\\o1.spr\"\n"
                                       "obj path=\"Bmp\\\\o2.spr\"\nobj path=\"Bmp\\\\o3.spr\"\n"
                                     : "";
        ASSERT_EQ(Fixture_OsyFromText(objs + "grp path=\"Dat\\\\S0.wa2\" base=2\n", &bytes, &error),
                  1)
            << error;
        Write("Dat/Morvane.osy", bytes);
        ASSERT_EQ(Fixture_Wa2FromText("set kind=1\nmove\n  block\n"
                                      "    sprite obj=0\n    sprite obj=1\n"
                                      "    sprite obj=2\n    sprite obj=3\n",
                                      &bytes, &error),
                  1)
            << error;
        Write("Dat/S0.wa2", bytes);
        ASSERT_EQ(Path_SetBaseDir(), 1);
        Load();
        ToolSelection = ToolSelectionState{};
        ToolLayout = ToolLayoutRecord{};
    }
    void Reset(bool withObjs = true) {
        Tool_Close();
        ToolRefs_Forget();
        Db_FreeAll();
        WriteProject(withObjs);
    }
    std::vector<int32_t> StepObjs() {
        const WazaBlock& b = DbRoot.bodies[0].moves[0].blocks[0];
        std::vector<int32_t> objs;
        for (int32_t i = 0; i < b.procs[0].count; ++i)
            objs.push_back(Proc_Sprite(&b.procs[0].steps[i])->obj);
        return objs;
    }
    void OpenList() {
        ToolLayout.flags[TW_OBJ_LIST] = 1;
        ASSERT_EQ(Tool_Open(), 1);
        ASSERT_NE(DlgSim_Window(274), nullptr);
    }
};

TEST_F(ProjectLists, InsertAndDeleteMoveEveryStoredIndex) {
    const struct {
        const char* button;
        int32_t row;
        std::vector<int32_t> steps;  // the SPRITE steps' files afterwards
        int32_t base, count;
    } cases[] = {
        {"2556", 1, {0, 2, 3, 4}, 3, 5},
        {"2556", 4, {0, 1, 2, 3}, 2, 5},  // the extra row: after every index
        {"2557", 1, {0, 0, 1, 2}, 1, 3},
        {"2557", 3, {0, 1, 2, 2}, 2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " at " + std::to_string(c.row));
        OpenList();
        ASSERT_EQ(DlgSim_Row(274, "2554", c.row), DLGSIM_OK);
        ASSERT_EQ(DlgSim_Click(274, c.button), DLGSIM_OK);
        EXPECT_EQ(DbRoot.objCount, c.count);
        EXPECT_EQ(Rows(274, 2554), c.count + 1);
        SaveAndReload();
        EXPECT_EQ(DbRoot.objCount, c.count);
        EXPECT_EQ(StepObjs(), c.steps);
        EXPECT_EQ(DbRoot.grps[0].baseObj, c.base);
        Reset();
    }
}

TEST_F(ProjectLists, AnEmptyListTakesNoInsert) {
    Reset(false);
    OpenList();
    EXPECT_EQ(Rows(274, 2554), 1);
    EXPECT_EQ(Cells(274, "2554", 0)[1], U8(u8"■新規作成"));
    ASSERT_EQ(DlgSim_Click(274, "2556"), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Dbl(274, "2554", 0), DLGSIM_OK);
    EXPECT_EQ(DbRoot.objCount, 0);
    EXPECT_EQ(Rows(274, 2554), 1);
}

TEST_F(ProjectLists, ReleaseAllDropsOnlyTheWindowsOwnLoads) {
    Obj_Load(0);  // the game's own load
    ASSERT_EQ(DbRuntime.objs[0].refCount, 1);
    OpenList();
    ASSERT_EQ(DlgSim_Click(274, "2560"), DLGSIM_OK);
    EXPECT_EQ(DbRuntime.objs[0].refCount, 2);
    EXPECT_EQ(DbRuntime.objs[1].refCount, 1);
    EXPECT_EQ(Cells(274, "2554", 1)[2], U8(u8"○"));
    ASSERT_EQ(DlgSim_Click(274, "2561"), DLGSIM_OK);
    EXPECT_EQ(DbRuntime.objs[0].refCount, 1);
    EXPECT_EQ(DbRuntime.objs[1].refCount, 0);
    EXPECT_EQ(Cells(274, "2554", 0)[2], U8(u8"×"));
    ASSERT_EQ(DlgSim_Row(274, "2554", 4), DLGSIM_OK);     // no record row selected
    EXPECT_EQ(Colours(274, "2554", 0), "000040 F6F6FF");  // the normal colours
    EXPECT_EQ(Colours(274, "2554", 1), "808080 E0E0EC");
    // The check box takes and drops one row's load; deleting a trial row
    // gives its load back first.
    ASSERT_EQ(DlgSim_Row(274, "2554", 1), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Check(274, "1037", 1), DLGSIM_OK);
    EXPECT_EQ(DbRuntime.objs[1].refCount, 1);
    const int32_t slot = DbRuntime.objs[1].sprSlot;
    ASSERT_GE(slot, 0);
    ASSERT_EQ(DlgSim_Click(274, "2557"), DLGSIM_OK);
    EXPECT_FALSE(SprFiles[slot].used);
    EXPECT_EQ(ToolRefs_Count(TOOLREF_OBJ, 0, 1), 0);
}

TEST_F(ProjectLists, PasteOntoALoadedRowKeepsItsLoadedFile) {
    Obj_Load(0);  // the game's own load
    const int32_t slot = DbRuntime.objs[0].sprSlot;
    ASSERT_GE(slot, 0);
    OpenList();
    ASSERT_EQ(DlgSim_Row(274, "2554", 2), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Click(274, "2558"), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Row(274, "2554", 0), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Click(274, "2559"), DLGSIM_OK);
    EXPECT_STREQ(DbRoot.objs[0].path, "Bmp\\o2.spr");
    EXPECT_EQ(DbRuntime.objs[0].refCount, 1);
    EXPECT_EQ(DbRuntime.objs[0].sprSlot, slot);
    Obj_Unload(0);
    EXPECT_FALSE(SprFiles[slot].used);
}

TEST_F(ProjectLists, MapsAreMadeFromTheExtraRowAndGoWithTheirLayers) {
    ToolLayout.flags[TW_MAP_LIST] = 1;
    ASSERT_EQ(Tool_Open(), 1);
    ASSERT_EQ(DbRoot.mapCount, 0);
    EXPECT_FALSE(Tool_IsOpen(TW_MAPBG_LIST));
    ASSERT_EQ(DlgSim_Click(290, "2820"), DLGSIM_OK);  // 挿入 needs a map
    EXPECT_EQ(DbRoot.mapCount, 0);
    ASSERT_EQ(DlgSim_Dbl(290, "2824", 0), DLGSIM_OK);
    ASSERT_EQ(DbRoot.mapCount, 1);
    EXPECT_TRUE(Tool_IsOpen(TW_MAPBG_LIST));
    EXPECT_TRUE(Tool_IsOpen(TW_MAPBG_SET));
    EXPECT_EQ(Cells(292, "2836", 0)[2], U8(u8"■新規"));
    ASSERT_EQ(DlgSim_Dbl(292, "2836", 0), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Dbl(292, "2836", 1), DLGSIM_OK);
    ASSERT_EQ(DbRoot.maps[0].layerCount, 2);

    // The layer's settings: the scroll range clamps to 16 bits, the place
    // follows the radios, a bitmap under Bmp\Map is stored relative.
    ASSERT_EQ(DlgSim_Row(292, "2836", 1), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Type(293, "2841", "-40000"), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Type(293, "2842", "640"), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Check(293, "2840", 1), DLGSIM_OK);
    std::filesystem::create_directories(dir_.At("Bmp/Map"));
    Write("Bmp/Map/stage01.bmp", {'B', 'M'});
    DlgSim_QueueFile(std::filesystem::absolute(dir_.At("Bmp/Map/stage01.bmp")).string());
    ASSERT_EQ(DlgSim_Click(293, "2838"), DLGSIM_OK);
    const MapLayer& l = DbRoot.maps[0].layers[1];
    EXPECT_EQ(l.scrollFrom, -32768);
    EXPECT_EQ(l.scrollTo, 640);
    EXPECT_EQ(l.place, 1);
    EXPECT_STREQ(l.bitmap, "Bmp\\Map\\stage01");
    ASSERT_EQ(DlgSim_Row(292, "2836", 2), DLGSIM_OK);
    EXPECT_EQ(Cells(292, "2836", 1)[1], U8(u8"手前"));
    EXPECT_EQ(Cells(292, "2836", 1)[2], "-32768- 640");

    // A second map without layers; deleting the first takes its layers.
    ASSERT_EQ(DlgSim_Dbl(290, "2824", 1), DLGSIM_OK);
    ASSERT_EQ(DbRoot.mapCount, 2);
    ASSERT_EQ(DlgSim_Row(290, "2824", 0), DLGSIM_OK);
    ASSERT_EQ(DlgSim_Click(290, "2821"), DLGSIM_OK);
    ASSERT_EQ(DbRoot.mapCount, 1);
    EXPECT_EQ(DbRoot.maps[0].layerCount, 0);
    EXPECT_EQ(Rows(292, 2836), 1);
    // The extra row closes the background windows.
    ASSERT_EQ(DlgSim_Row(290, "2824", 1), DLGSIM_OK);
    EXPECT_FALSE(Tool_IsOpen(TW_MAPBG_LIST));
    EXPECT_FALSE(Tool_IsOpen(TW_MAPBG_SET));
}

}  // namespace
