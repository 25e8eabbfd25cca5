// The rules of the database that keep files and references sound: missing
// move-set files created only where no file is, saves of loaded sets under
// the data folder only, Obj references given back in full, the resource
// walk's guards, zeroed inserts, and the tool's default move names.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/database.h"
#include "engine/moveset.h"
#include "tests/engine/engine_fixture.h"
#include "tools/fixtures/dbwriter.h"
#include "tools/fixtures/sprwriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Osy(const std::string& spec) {
    Bytes out;
    std::string error;
    EXPECT_EQ(Fixture_OsyFromSpec(spec, &out, &error), 1) << error;
    return out;
}
Bytes Wa2(const std::string& spec) {
    Bytes out;
    std::string error;
    EXPECT_EQ(Fixture_Wa2FromSpec(spec, &out, &error), 1) << error;
    return out;
}

class DbRules : public engine_test::EngineTest {
protected:
    void TearDown() override {
        ToolGrpBodies = nullptr;
        ToolGrpSelection = -1;
        Db_FreeAll();
        engine_test::EngineTest::TearDown();
    }
    int LoadOsy(const std::string& spec) {
        AddFile("Morvane.osy", Osy(spec));
        return Db_Load("Dat\\Morvane.osy");
    }
    bool Exists(const std::string& name) { return std::filesystem::exists(At(name)); }
    std::string Disk(const std::string& name) { return io_test::ReadAll(At(name)); }
};

TEST_F(DbRules, MissingSetFileIsCreatedOnlyWhereNoFileIs) {
    std::filesystem::create_directories(At("Dat"));
    io_test::WriteAll(At("Dat/Saved.wa2"), "work saved by the tool");
    ASSERT_EQ(LoadOsy("grp path=\"Dat\\\\Saved.wa2\"\ngrp path=\"Dat\\\\New.wa2\"\n"), 1);
    EXPECT_EQ(Grp_Load(0), 0);
    EXPECT_EQ(Grp_Load(1), 0);
    EXPECT_EQ(Disk("Dat/Saved.wa2"), "work saved by the tool");
    // An empty set of the body's kind (0): the 8-byte head.
    EXPECT_EQ(Disk("Dat/New.wa2"), std::string(8, '\0'));
    EXPECT_EQ(DbRuntime.grps[0].refCount, 0);
    EXPECT_EQ(DbRoot.bodies[0].moveCount, 0);
}

TEST_F(DbRules, SaveWritesLoadedSetsUnderTheDataFolderOnly) {
    std::filesystem::create_directories(At("Dat/in"));
    const Bytes set = Wa2("set kind=1\nmove\n");
    for (const char* name : {"A.wa2", "B.wa2", "C.wa2", "D.wa2"})
        AddFile(name, set);
    ASSERT_EQ(LoadOsy("grp path=\"Dat\\\\A.wa2\"\n"
                      "grp path=\"Dat\\\\B.wa2\"\n"
                      "grp path=\"Dat\\\\..\\\\..\\\\C.wa2\"\n"
                      "grp path=\"\\\\tmp\\\\D.wa2\"\n"),
              1);
    for (int32_t i : {0, 2, 3})
        ASSERT_EQ(Grp_Load(i), 1) << i;
    ASSERT_EQ(Db_Save("Dat\\in\\Morvane.osy", &DbRoot, 1), 1);
    EXPECT_TRUE(Exists("Dat/in/Morvane.osy"));
    EXPECT_EQ(Disk("Dat/A.wa2"), std::string(set.begin(), set.end()));
    // Set 1 was never loaded: its file is not written over with nothing.
    EXPECT_FALSE(Exists("Dat/B.wa2"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir_).parent_path() / "C.wa2"));
    EXPECT_EQ(GrpSaving.set, -1);
}

// An Obj whose sprite file has one bitmap, animation 0 of one step showing
// a frame with a chip of bitmap 0 and one of a bitmap the file lacks.
class ObjRefs : public DbRules {
protected:
    void SetUp() override {
        DbRules::SetUp();
        FixtureSpr spr;
        spr.bitmaps = {"sheet"};
        FixtureSprFrame f;
        f.chips = {engine_test::Chip(0, {0, 0, 8, 8}, {0, 0, 8, 8}),
                   engine_test::Chip(7, {0, 0, 8, 8}, {0, 0, 8, 8})};
        spr.frames.push_back(f);
        spr.anims[0].steps = {{0, 0}};
        AddFile("hero.spr", Fixture_SprWrite(spr));
        AddBmp("sheet.bmp", 8, 8, 0xff0000);
        ASSERT_EQ(LoadOsy("obj path=\"Bmp\\\\hero.spr\"\nobj path=\"nodot\"\n"), 1);
    }
    const ObjRuntime& Rt(int32_t obj) { return DbRuntime.objs[obj]; }
};

TEST_F(ObjRefs, MissingStepGivesBackTheObjReference) {
    EXPECT_EQ(Obj_LoadFrame(0, 0, 5), 0);
    EXPECT_EQ(Rt(0).refCount, 1);
    EXPECT_EQ(Obj_ReleaseFrame(0, 0, 5), 0);
    EXPECT_EQ(Rt(0).refCount, 0);
    EXPECT_EQ(Rt(0).sprSlot, -1);
}

TEST_F(ObjRefs, ChipOfAMissingBitmapIsSkipped) {
    EXPECT_EQ(Obj_LoadFrame(0, 0, 0), 1);
    EXPECT_EQ(Rt(0).refCount, 1);
    EXPECT_EQ(Rt(0).bitmapRefs[0], 1);
    EXPECT_EQ(Rt(0).bitmapRefs[7], 0);
    EXPECT_EQ(Obj_ReleaseFrame(0, 0, 0), 1);
    EXPECT_EQ(Rt(0).refCount, 0);
    EXPECT_EQ(Rt(0).bitmapRefs[0], 0);
}

TEST_F(ObjRefs, PathWithoutDotIsRefusedByLoadAndUnload) {
    Obj_Load(1);
    EXPECT_EQ(Rt(1).refCount, 0);
    Obj_Unload(1);
    EXPECT_EQ(Rt(1).refCount, 0);
    Obj_Load(0);
    EXPECT_EQ(Rt(0).refCount, 1);
    EXPECT_EQ(Rt(0).bitmapRefs[0], 1);
    Obj_Unload(0);
    EXPECT_EQ(Rt(0).refCount, 0);
    EXPECT_EQ(Rt(0).bitmapRefs[0], 0);
}

TEST_F(DbRules, ReleaseAtZeroDoesNothing) {
    AddFile("S0.wa2", Wa2("set kind=1\nmove\nmove\n"));
    ASSERT_EQ(LoadOsy("grp path=\"Dat\\\\S0.wa2\"\n"), 1);
    Grp_LoadResources(0, 0, -333, -333);
    Waza_Release(0, 1, -333, -333);
    EXPECT_EQ(DbRuntime.grps[0].moveRefs[1], 0);
    Waza_Release(0, 0, -333, -333);
    Waza_Release(0, 0, -333, -333);
    EXPECT_EQ(DbRuntime.grps[0].moveRefs[0], 0);
}

// Action 2 names a command slot of the set's MekaParams: a set without
// them, or a slot outside 0 to 82, adds nothing.
TEST_F(DbRules, SlotChangeWithoutParametersOrOutsideTheSlotsAddsNothing) {
    const struct {
        const char* set;
    } cases[] = {
        {"set kind=1\nmove\n  block\n    chg action=2 v1=0\n"},
        {"set kind=2\nmove\n  block\n    chg action=2 v1=83\nmeka sets[0]=1 moves[0]=0\n"},
        {"set kind=2\nmove\n  block\n    chg action=2 v1=-1\nmeka sets[0]=1 moves[0]=0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        archive_.Clear();
        archive_.Init();
        AddFile("S0.wa2", Wa2(c.set));
        AddFile("S1.wa2", Wa2("set kind=1\nmove\n"));
        ASSERT_EQ(LoadOsy("grp path=\"Dat\\\\S0.wa2\"\ngrp path=\"Dat\\\\S1.wa2\"\n"), 1);
        Grp_LoadResources(0, 0, -333, -333);
        EXPECT_EQ(DbRuntime.grps[1].refCount, 0);
        Grp_ReleaseResources(0, 0);
        EXPECT_EQ(DbRuntime.grps[0].refCount, 0);
    }
    // Slot 0 inside the range does reach set 1.
    archive_.Clear();
    archive_.Init();
    AddFile("S0.wa2",
            Wa2("set kind=2\nmove\n  block\n    chg action=2 v1=0\nmeka sets[0]=1 moves[0]=0\n"));
    AddFile("S1.wa2", Wa2("set kind=1\nmove\n"));
    ASSERT_EQ(LoadOsy("grp path=\"Dat\\\\S0.wa2\"\ngrp path=\"Dat\\\\S1.wa2\"\n"), 1);
    Grp_LoadResources(0, 0, -333, -333);
    EXPECT_EQ(DbRuntime.grps[1].moveRefs ? DbRuntime.grps[1].moveRefs[0] : -1, 1);
}

TEST_F(DbRules, NewMoveOutsideAToolSelectionIsNamed0000) {
    AddFile("S0.wa2", Wa2("move header=\"0000\"\nmove header=\"0002\"\n"));
    ASSERT_EQ(LoadOsy("grp path=\"Dat\\\\S0.wa2\"\n"), 1);
    ASSERT_EQ(Grp_Load(0), 1);
    for (int32_t selection : {-1, 1, 99}) {
        ToolGrpSelection = selection;
        WazaRecord w;
        std::memset(&w, 0x55, sizeof w);
        Waza_Init(&w);
        EXPECT_STREQ(w.header, "0000") << selection;
        EXPECT_EQ(w.blockCount, 0);
        EXPECT_EQ(w.blocks, nullptr);
    }
    ToolGrpSelection = 0;
    WazaRecord w{};
    Waza_Init(&w);
    EXPECT_STREQ(w.header, "0001");
}

TEST_F(DbRules, InsertedRuntimeEntriesAreZeroed) {
    ASSERT_EQ(LoadOsy("obj path=\"Bmp\\\\a.spr\"\ngrp path=\"Dat\\\\a.wa2\"\n"), 1);
    // Give entry 0 owned data, then insert before it.
    DbRuntime.objs[0].refCount = 3;
    int32_t objs = DbRoot.objCount;
    ASSERT_EQ(ObjRuntime_Add(&DbRuntime.objs, &objs, 0), 1);
    EXPECT_EQ(DbRuntime.objs[0].refCount, 0);
    EXPECT_EQ(DbRuntime.objs[0].sprSlot, -1);
    EXPECT_EQ(DbRuntime.objs[0].patternNames, nullptr);
    EXPECT_EQ(DbRuntime.objs[0].bitmapPath[0], nullptr);
    EXPECT_EQ(DbRuntime.objs[1].refCount, 3);
    DbRuntime.objs[1].refCount = 0;
    ASSERT_EQ(ObjRuntime_Remove(&DbRuntime.objs, &objs, 0), 1);

    int32_t grps = DbRoot.grpCount;
    DbRuntime.grps[0].refCount = 2;
    ASSERT_EQ(GrpRuntime_Add(&DbRuntime.grps, &grps, 0), 1);
    EXPECT_EQ(DbRuntime.grps[0].refCount, 0);
    EXPECT_EQ(DbRuntime.grps[0].moveRefs, nullptr);
    EXPECT_EQ(DbRuntime.grps[1].refCount, 2);
    DbRuntime.grps[1].refCount = 0;
    ASSERT_EQ(GrpRuntime_Remove(&DbRuntime.grps, &grps, 0), 1);
}

}  // namespace
