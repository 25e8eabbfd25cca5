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

// EXPECT is used because gtest's ASSERT macros need a function that returns void. A bad text
// therefore fails the test but still hands back whatever is in out, with the parser's message in
// the log.
Bytes Osy(const std::string& text) {
    Bytes out;
    std::string error;
    EXPECT_EQ(Fixture_OsyFromText(text, &out, &error), 1) << error;
    return out;
}
Bytes Wa2(const std::string& text) {
    Bytes out;
    std::string error;
    EXPECT_EQ(Fixture_Wa2FromText(text, &out, &error), 1) << error;
    return out;
}

// Tests build files from text, load them through LoadOsy, then read the outcome from DbRoot (the
// records), DbRuntime (the reference counts) and the temporary folder.
class DbRules : public engine_test::EngineTest {
protected:
    // The tool globals outlive a test, so they go back to "no selection" here. Db_FreeAll has to
    // run before the base TearDown, which shuts down the sprite tables and surface slots and
    // clears the archive.
    void TearDown() override {
        ToolGrpBodies = nullptr;
        ToolGrpSelection = -1;
        Db_FreeAll();
        engine_test::EngineTest::TearDown();
    }
    // The file is archived under its bare name but loaded through a Dat path. The result goes back
    // to the caller, so that a failed load can stop the test there.
    int LoadOsy(const std::string& text) {
        AddFile("Morvane.osy", Osy(text));
        return Db_Load("Dat\\Morvane.osy");
    }
    bool Exists(const std::string& name) { return std::filesystem::exists(At(name)); }
    std::string Disk(const std::string& name) { return io_test::ReadAll(At(name)); }
};

TEST_F(DbRules, MissingSetFileIsCreatedOnlyWhereNoFileIs) {
    std::filesystem::create_directories(At("Dat"));
    // Written straight to disk and not through AddFile, so the archive doesn't know it: the load
    // fails although the file exists. That is the case in which creating an empty set would
    // destroy work.
    io_test::WriteAll(At("Dat/Saved.wa2"), "work saved by the tool");
    ASSERT_EQ(LoadOsy("grp path=\"Dat\\\\Saved.wa2\"\ngrp path=\"Dat\\\\New.wa2\"\n"), 1);
    // Both loads return 0, also for the set whose file is created on the way: creating the file
    // does not count as loading it, and no reference is taken.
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
    // AddFile writes these to the root of the temporary folder, so a file found later under Dat
    // can only come from Db_Save.
    for (const char* name : {"A.wa2", "B.wa2", "C.wa2", "D.wa2"})
        AddFile(name, set);
    // Set 2 climbs out of the data folder and set 3 has a path from the root. Both still load
    // below, since the archive holds files of those names, so the save itself has to refuse them.
    ASSERT_EQ(LoadOsy("grp path=\"Dat\\\\A.wa2\"\n"
                      "grp path=\"Dat\\\\B.wa2\"\n"
                      "grp path=\"Dat\\\\..\\\\..\\\\C.wa2\"\n"
                      "grp path=\"\\\\tmp\\\\D.wa2\"\n"),
              1);
    for (int32_t i : {0, 2, 3})
        ASSERT_EQ(Grp_Load(i), 1) << i;
    // Returns 1 although two loaded sets are left out: a refused path skips that set and does not
    // fail the save.
    ASSERT_EQ(Db_Save("Dat\\in\\Morvane.osy", &DbRoot, 1), 1);
    EXPECT_TRUE(Exists("Dat/in/Morvane.osy"));
    EXPECT_EQ(Disk("Dat/A.wa2"), std::string(set.begin(), set.end()));
    // Set 1 was never loaded: its file is not written over with nothing.
    EXPECT_FALSE(Exists("Dat/B.wa2"));
    // From Dat, the two parent steps lead first to the temporary folder and then to the folder
    // above it, so that is where an unguarded save would put C.wa2.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir_).parent_path() / "C.wa2"));
    // The marker of the set being saved must be back at -1 once the save is over.
    EXPECT_EQ(GrpSaving.set, -1);
}

// An Obj whose sprite file has one bitmap, animation 0 of one step showing
// a frame with a chip of bitmap 0 and one of a bitmap the file lacks.
class ObjRefs : public DbRules {
protected:
    // The base SetUp comes first because AddFile needs the temporary folder and the archive. The
    // sprite file lists one bitmap, so chip index 0 is valid and 7 is past the end; Obj 1 has a
    // path without an extension.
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
    // Animation 0 has step 0 alone, so step 5 fails, yet the Obj was loaded on the way and its
    // reference stays. Callers must pair each Obj_LoadFrame with an Obj_ReleaseFrame even when it
    // returns 0; the release then drops the count from 1 to 0 and frees the sprite slot.
    EXPECT_EQ(Obj_LoadFrame(0, 0, 5), 0);
    EXPECT_EQ(Rt(0).refCount, 1);
    EXPECT_EQ(Obj_ReleaseFrame(0, 0, 5), 0);
    EXPECT_EQ(Rt(0).refCount, 0);
    EXPECT_EQ(Rt(0).sprSlot, -1);
}

TEST_F(ObjRefs, ChipOfAMissingBitmapIsSkipped) {
    // One bad chip does not fail the frame. Load and release must skip the same chip, or the
    // bitmap counts would drift apart.
    EXPECT_EQ(Obj_LoadFrame(0, 0, 0), 1);
    EXPECT_EQ(Rt(0).refCount, 1);
    EXPECT_EQ(Rt(0).bitmapRefs[0], 1);
    EXPECT_EQ(Rt(0).bitmapRefs[7], 0);
    EXPECT_EQ(Obj_ReleaseFrame(0, 0, 0), 1);
    EXPECT_EQ(Rt(0).refCount, 0);
    EXPECT_EQ(Rt(0).bitmapRefs[0], 0);
}

TEST_F(ObjRefs, PathWithoutDotIsRefusedByLoadAndUnload) {
    // The unload must refuse the same path as the load; otherwise it would take back a reference
    // that was never given and push the count below 0.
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

TEST_F(DbRules, PatternNamesComeFromTheListBesideTheSpriteFile) {
    std::filesystem::create_directories(At("Bmp"));
    io_test::WriteAll(At("Bmp/hero.txt"),
                      "// a comment\nstand\n\npunch high\n/also a comment\nlast");
    ASSERT_EQ(LoadOsy("obj path=\"Bmp\\\\hero.spr\"\nobj path=\"Bmp\\\\none.spr\"\n"), 1);
    EXPECT_STREQ(Obj_PatternName(0, 0), "stand");
    EXPECT_STREQ(Obj_PatternName(0, 1), OBJ_PATTERN_DEFAULT);
    EXPECT_STREQ(Obj_PatternName(0, 2), "punch");
    EXPECT_STREQ(Obj_PatternName(0, 3), "last");
    EXPECT_STREQ(Obj_PatternName(0, 4), OBJ_PATTERN_DEFAULT);
    EXPECT_STREQ(Obj_PatternName(1, 0), OBJ_PATTERN_DEFAULT);
    EXPECT_STREQ(DbRuntime.objs[0].name, "hero");
}

TEST_F(DbRules, ReleaseAtZeroDoesNothing) {
    AddFile("S0.wa2", Wa2("set kind=1\nmove\nmove\n"));
    ASSERT_EQ(LoadOsy("grp path=\"Dat\\\\S0.wa2\"\n"), 1);
    // References move 0 alone, so the release of move 1 below starts from a count of 0 and must
    // not make it -1.
    Grp_LoadResources(0, 0, -333, -333);
    Waza_Release(0, 1, -333, -333);
    EXPECT_EQ(DbRuntime.grps[0].moveRefs[1], 0);
    Waza_Release(0, 0, -333, -333);
    // The second release of move 0 finds its count already at 0.
    Waza_Release(0, 0, -333, -333);
    EXPECT_EQ(DbRuntime.grps[0].moveRefs[0], 0);
}

// A move added to a set while it is loaded (the authoring tool adds them)
// has a count of its own from its first reference on; the counts of the
// moves before it stay.
TEST_F(DbRules, AMoveAddedToALoadedSetIsCounted) {
    AddFile("S0.wa2", Wa2("set kind=1\nmove\n"));
    ASSERT_EQ(LoadOsy("grp path=\"Dat\\\\S0.wa2\"\n"), 1);
    Grp_LoadResources(0, 0, -333, -333);
    GrpBody& body = DbRoot.bodies[0];
    ASSERT_EQ(body.moveCount, 1);
    // Adds moves 1 to 3 behind the loader's back: moveCount goes from 1 to 4 while the runtime
    // counts still cover one move.
    for (int32_t added = 1; added <= 3; ++added)
        ASSERT_EQ(Waza_Add(&body.moves, &body.moveCount, added), 1);
    // The first reference to move 3 has to grow the counts to 4 entries, keeping the 1 of move 0
    // and starting the new ones at 0.
    Waza_AddRef(0, 3, -333, -333);
    ASSERT_EQ(DbRuntime.grps[0].moveRefCount, 4);
    EXPECT_EQ(DbRuntime.grps[0].moveRefs[0], 1);
    EXPECT_EQ(DbRuntime.grps[0].moveRefs[2], 0);
    EXPECT_EQ(DbRuntime.grps[0].moveRefs[3], 1);
    // Move 0 still holds its reference from Grp_LoadResources, so the set stays loaded until the
    // release below.
    Waza_Release(0, 3, -333, -333);
    // Every count back at 0 releases the set.
    Grp_ReleaseResources(0, -1);
    EXPECT_EQ(DbRuntime.grps[0].refCount, 0);
    EXPECT_EQ(DbRuntime.grps[0].moveRefs, nullptr);
}

// Action 2 names a command slot of the set's MekaParams: a set without
// them, or a slot outside 0 to 82, adds nothing.
TEST_F(DbRules, SlotChangeWithoutParametersOrOutsideTheSlotsAddsNothing) {
    // The first set has no parameters; the others miss the slot range by one on either side. Their
    // slot 0 names set 1, move 0, so a slot wrongly clamped to 0 would show up as a reference on
    // set 1.
    const struct {
        const char* set;
    } cases[] = {
        {"set kind=1\nmove\n  block\n    chg action=2 v1=0\n"},
        {"set kind=2\nmove\n  block\n    chg action=2 v1=83\nmeka sets[0]=1 moves[0]=0\n"},
        {"set kind=2\nmove\n  block\n    chg action=2 v1=-1\nmeka sets[0]=1 moves[0]=0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        // S0.wa2 has other contents in each round, so the archive is emptied before the name is
        // added again.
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
    // The counterpart of the cases above: with v1=0 the walk follows slot 0 to set 1, which proves
    // that the zero counts there come from the guards.
    AddFile("S0.wa2",
            Wa2("set kind=2\nmove\n  block\n    chg action=2 v1=0\nmeka sets[0]=1 moves[0]=0\n"));
    AddFile("S1.wa2", Wa2("set kind=1\nmove\n"));
    ASSERT_EQ(LoadOsy("grp path=\"Dat\\\\S0.wa2\"\ngrp path=\"Dat\\\\S1.wa2\"\n"), 1);
    Grp_LoadResources(0, 0, -333, -333);
    // moveRefs is null if set 1 was never loaded; -1 then makes the check fail instead of crashing
    // the test.
    EXPECT_EQ(DbRuntime.grps[1].moveRefs ? DbRuntime.grps[1].moveRefs[0] : -1, 1);
}

TEST_F(DbRules, NewMoveOutsideAToolSelectionIsNamed0000) {
    AddFile("S0.wa2", Wa2("move header=\"0000\"\nmove header=\"0002\"\n"));
    ASSERT_EQ(LoadOsy("grp path=\"Dat\\\\S0.wa2\"\n"), 1);
    ASSERT_EQ(Grp_Load(0), 1);
    // No selection, one past the single set, and far past it.
    for (int32_t selection : {-1, 1, 99}) {
        ToolGrpSelection = selection;
        WazaRecord w;
        // Fills the record with junk so that a field Waza_Init leaves unwritten shows up in the
        // checks.
        std::memset(&w, 0x55, sizeof w);
        Waza_Init(&w);
        EXPECT_STREQ(w.header, "0000") << selection;
        EXPECT_EQ(w.blockCount, 0);
        EXPECT_EQ(w.blocks, nullptr);
    }
    ToolGrpSelection = 0;
    WazaRecord w{};
    Waza_Init(&w);
    // 0000 and 0002 are taken in set 0, so the name is the free one between them; going by the
    // number of moves would give 0002 a second time.
    EXPECT_STREQ(w.header, "0001");
}

TEST_F(DbRules, InsertedRuntimeEntriesAreZeroed) {
    ASSERT_EQ(LoadOsy("obj path=\"Bmp\\\\a.spr\"\ngrp path=\"Dat\\\\a.wa2\"\n"), 1);
    // Give entry 0 owned data, then insert before it.
    DbRuntime.objs[0].refCount = 3;
    // A copy of the count, so DbRoot.objCount stays as it was. The inserted entry must therefore
    // be removed again before teardown, to keep the runtime array in step with the records.
    int32_t objs = DbRoot.objCount;
    ASSERT_EQ(ObjRuntime_Add(&DbRuntime.objs, &objs, 0), 1);
    EXPECT_EQ(DbRuntime.objs[0].refCount, 0);
    // The one field checked here that does not start at 0: -1 means no sprite slot, as after an
    // unload.
    EXPECT_EQ(DbRuntime.objs[0].sprSlot, -1);
    EXPECT_EQ(DbRuntime.objs[0].patternNames, nullptr);
    EXPECT_EQ(DbRuntime.objs[0].bitmapPath[0], nullptr);
    EXPECT_EQ(DbRuntime.objs[1].refCount, 3);
    // The 3 was set by hand with no loads behind it, so it is cleared before the database is
    // freed.
    DbRuntime.objs[1].refCount = 0;
    ASSERT_EQ(ObjRuntime_Remove(&DbRuntime.objs, &objs, 0), 1);

    int32_t grps = DbRoot.grpCount;
    // The same check for sets: the made-up count must move to entry 1 and the new entry 0 must
    // start empty.
    DbRuntime.grps[0].refCount = 2;
    ASSERT_EQ(GrpRuntime_Add(&DbRuntime.grps, &grps, 0), 1);
    EXPECT_EQ(DbRuntime.grps[0].refCount, 0);
    EXPECT_EQ(DbRuntime.grps[0].moveRefs, nullptr);
    EXPECT_EQ(DbRuntime.grps[1].refCount, 2);
    DbRuntime.grps[1].refCount = 0;
    ASSERT_EQ(GrpRuntime_Remove(&DbRuntime.grps, &grps, 0), 1);
}

// ---------------------------------------------------------------------------
// Reference fix-ups after the tool inserts or deletes a record.

class ShiftRefs : public DbRules {
protected:
    // Sets 0 to n - 1 from their texts, all loaded; fields adds to each
    // set's record.
    void LoadSets(const std::vector<std::string>& sets, const std::string& fields = "") {
        std::string osy;
        // A text's position in the list becomes its set number, which the references inside the
        // texts rely on.
        for (size_t i = 0; i < sets.size(); ++i) {
            const std::string name = "S" + std::to_string(i) + ".wa2";
            osy += "grp path=\"Dat\\\\" + name + "\" " + fields + "\n";
            AddFile(name, Wa2(sets[i]));
        }
        // An ASSERT in a helper leaves only the helper; the calling test goes on with its failure
        // recorded.
        ASSERT_EQ(LoadOsy(osy), 1);
        for (int32_t i = 0; i < int32_t(sets.size()); ++i)
            ASSERT_EQ(Grp_Load(i), 1) << i;
    }
    // Valid only for a set that has parameters, as the pointer is followed unchecked.
    const MekaParams& Params(int32_t set) { return *DbRoot.bodies[set].params; }
    const CmdSlot& Slot(int32_t set, int32_t s) {
        return DbRoot.bodies[set].moves[0].cmds[0].slots[s];
    }
    const ProcessStep& Step(int32_t set, int32_t list, int32_t i) {
        return DbRoot.bodies[set].moves[0].blocks[0].procs[list].steps[i];
    }
};

TEST_F(ShiftRefs, InsertedSetMovesCommandSlotsAtOrAfterIt) {
    LoadSets({"set kind=2\nmove\nmeka sets[0]=2 sets[1]=1 sets[2]=-998 sets[3]=5\n"});
    // The first argument tells what changed (0 a set, 1 a move, 2 an Obj, 3 a sound effect, 5 a
    // voice), and the last one the shift. Here sets from 2 on move up by one: 2 becomes 3 and 5
    // becomes 6, while 1 and the special value -998 stay.
    Db_ShiftRefs(0, 2, -998, +1);
    EXPECT_EQ(Params(0).slotSet[0], 3);
    EXPECT_EQ(Params(0).slotSet[1], 1);
    EXPECT_EQ(Params(0).slotSet[2], -998);
    EXPECT_EQ(Params(0).slotSet[3], 6);
}

TEST_F(ShiftRefs, InsertedMoveMovesThePairsOfItsSet) {
    // The pairs are (3,5), (3,7), (3,4), (4,5) and (-998,5), repeated in five sets because every
    // set may refer to set 3. The moves they name need not exist: the fix-up works on the numbers
    // alone.
    const std::string pairs = "set kind=1\nmove\n  cmd set=3,3,3,4,-998 move=5,7,4,5,5\nmove\n";
    LoadSets({pairs, pairs, pairs, pairs, pairs});
    // A move is inserted at 5 in set 3: (3,5) becomes (3,6) and (3,7) becomes (3,8). (3,4) lies
    // before it and (4,5) is in another set, so both stay.
    Db_ShiftRefs(1, 3, 5, +1);
    const struct {
        int32_t slot, set, move;
    } expected[] = {{0, 3, 6}, {1, 3, 8}, {2, 3, 4}, {3, 4, 5}};
    for (int32_t g = 0; g < 5; ++g) {
        for (const auto& e : expected) {
            EXPECT_EQ(Slot(g, e.slot).set, e.set) << g << " " << e.slot;
            EXPECT_EQ(Slot(g, e.slot).move, e.move) << g << " " << e.slot;
        }
        // (-998, 5) names the referring set: moved only in set 3.
        EXPECT_EQ(Slot(g, 4).move, g == 3 ? 6 : 5) << g;
    }
}

TEST_F(ShiftRefs, DeletedObjMovesSpriteStepsAndKeepsTheBaseObj) {
    LoadSets({"move\n  block\n    sprite obj=1\n    sprite obj=0\n    sprite obj=-999\n"},
             "base=1");
    // Obj 0 is deleted, so references to Obj 1 drop to 0, the set's baseObj among them. The step
    // that named the deleted Obj ends at -1, and -999 stays because it stands for the base Obj and
    // is no index.
    Db_ShiftRefs(2, 0, -998, -1);
    EXPECT_EQ(DbRoot.grps[0].baseObj, 0);
    EXPECT_EQ(Proc_Sprite(&Step(0, 0, 0))->obj, 0);
    EXPECT_EQ(Proc_Sprite(&Step(0, 0, 1))->obj, -1);
    EXPECT_EQ(Proc_Sprite(&Step(0, 0, 2))->obj, PROC_OBJ_BASE);
}

TEST_F(ShiftRefs, InsertedSeMovesWaveStepsOfTheSoundListOnly) {
    LoadSets({"move\n  block\n    wave ids=0,2\n    wave ids=0 list=3\n"});
    // The insert at 1 leaves id 0 and turns 2 into 3. The insert at 0 further down then moves id 0
    // to 1 in list 6, while the same id in list 3 stays.
    Db_ShiftRefs(3, 1, -998, +1);
    EXPECT_EQ(Proc_Wave(&Step(0, 6, 0))->ids[0], 0);
    EXPECT_EQ(Proc_Wave(&Step(0, 6, 0))->ids[1], 3);
    Db_ShiftRefs(3, 0, -998, +1);
    EXPECT_EQ(Proc_Wave(&Step(0, 6, 0))->ids[0], 1);
    EXPECT_EQ(Proc_Wave(&Step(0, 3, 0))->ids[0], 0);
}

TEST_F(ShiftRefs, DeletedVoiceMovesTheSituationVoicesOfItsGroup) {
    LoadSets(
        {"set kind=2\nmove\nmeka vgroup[0]=1 vvoice[0]=4 vgroup[1]=0 vvoice[1]=4 "
         "vgroup[2]=1 vvoice[2]=1\n"});
    // Voice 2 of group 1 is deleted: voice 4 of group 1 becomes 3, voice 4 of group 0 belongs
    // elsewhere, and voice 1 lies before the gap. The group numbers themselves must not move.
    Db_ShiftRefs(5, 1, 2, -1);
    EXPECT_EQ(Params(0).voices[0][0].voice, 3);
    EXPECT_EQ(Params(0).voices[0][1].voice, 4);
    EXPECT_EQ(Params(0).voices[0][2].voice, 1);
    EXPECT_EQ(Params(0).voices[0][0].group, 1);
}

}  // namespace
