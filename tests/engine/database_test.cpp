// The project database and move-set files: files of the fixture writer read
// and written back byte for byte, the generated header against iconv's
// encoding of the expected text, damaged files refused whole, and the
// reference counts of moves shared between sets.
#include "engine/database.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/moveset.h"
#include "tests/engine/engine_fixture.h"
#include "tools/fixtures/dbwriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Texts of the fixture's text form and of the expected header are UTF-8
// (narrow literals are compiled as CP932).
std::string U(const char8_t* s) {
    // The cast only changes the pointer type, and the string ends at the literal's first NUL. In
    // the raw literals below \x00 is four plain characters, so such bytes reach the fixture writer
    // as escapes instead of cutting the text short.
    return reinterpret_cast<const char*>(s);
}

// Builds the bytes of a project file from the fixture's text form. A text the writer rejects fails
// the test with the writer's message but does not stop it, so a caller that cannot go on without
// the bytes has to assert on them itself.
Bytes Osy(const std::string& text) {
    Bytes out;
    std::string error;
    EXPECT_EQ(Fixture_OsyFromText(text, &out, &error), 1) << error;
    return out;
}
// The same for a move-set file. The text may state counts that disagree with its records; the
// damaged-file table depends on the writer passing those through.
Bytes Wa2(const std::string& text) {
    Bytes out;
    std::string error;
    EXPECT_EQ(Fixture_Wa2FromText(text, &out, &error), 1) << error;
    return out;
}

// Base of all tests here. A project is loaded first, which only names the sets; a set's moves come
// in later through Grp_Load or Grp_LoadResources.
class Database : public engine_test::EngineTest {
protected:
    void TearDown() override {
        // OpenToolKeepsEverySetLoaded points this at DbRoot.bodies. It is cleared before the
        // database is freed so that neither the freeing nor the next test runs with the tool's
        // pointer still set.
        ToolGrpBodies = nullptr;
        Db_FreeAll();
        engine_test::EngineTest::TearDown();
    }
    // Reads from the test's folder directly and not through the archive, so a comparison sees what
    // a save really left on the disk.
    Bytes Disk(const std::string& name) {
        const std::string s = io_test::ReadAll(At(name));
        return Bytes(s.begin(), s.end());
    }
    bool Exists(const std::string& name) { return std::filesystem::exists(At(name)); }
    // The project file of the archive, loaded.
    int LoadOsy(const Bytes& osy) {
        // The file is added under its bare name but asked for below the Dat folder, as the program
        // does. The sets' files follow the same pattern, S0.wa2 being named Dat\S0.wa2 in the
        // project.
        AddFile("Morvane.osy", osy);
        return Db_Load("Dat\\Morvane.osy");
    }
    // Sets 0 to n - 1 named S0.wa2 ...; the files given are in the archive.
    void LoadSets(const std::vector<std::string>& texts) {
        // The index in the list becomes the set's index, so empty texts serve as placeholders:
        // {"", "", "", a, "", b} puts a at set 3 and b at set 5. The four backslashes are two in
        // the text form, which stand for one in the path.
        std::string osy;
        for (size_t i = 0; i < texts.size(); ++i) {
            osy += "grp path=\"Dat\\\\S" + std::to_string(i) + ".wa2\" header=\"S" +
                   std::to_string(i) + "\"\n";
            // An empty text still gets its project entry but no file, so such a set can be named
            // but not loaded.
            if (!texts[i].empty())
                AddFile("S" + std::to_string(i) + ".wa2", Wa2(texts[i]));
        }
        // A failed assertion in a helper returns from the helper only; the calling test carries
        // on.
        ASSERT_EQ(LoadOsy(Osy(osy)), 1);
    }
    // Gives -1 when the set has no array of move counts, which keeps "not loaded" apart from
    // "loaded, but nobody refers to this move" (0). The move index is not checked against the
    // set's move count.
    int32_t MoveRefs(int32_t set, int32_t move) {
        const GrpRuntime& r = DbRuntime.grps[set];
        return r.moveRefs ? r.moveRefs[move] : -1;
    }
};

// ---------------------------------------------------------------------------
// Round trips.

const std::string kFullProject =
    U(u8R"(
# the sections in another order than the file's: the writer orders them
map name="草原" file="Grass" header="GRASS\x00zz"
  layer bitmap="sky\x00\x01" place=0 from=100 to=480
  layer bitmap="front" place=1
se name="爆発\x00after" file="bomb" header="BOMB"
se name="斬る" file="slash\x00\x7f" header="SLASH"
grp name="主人公\x00junk" path="Dat\\Hero.wa2\x00old.wa2" header="HERO\x00\xff" base=1
grp name="弾" path="Dat\\Shot.wa2" header="SHOT" base=-1
obj path="Bmp\\hero.spr\x00\x01\x02"
obj path="Bmp\\shot.spr"
vgroup name="主人公" header="HERO\x00x"
  voice name="掛け声" file="hero_ya\x00" header="YA" prio=-5
  voice name="悲鳴" file="hero_ow" header="OW" prio=127
vgroup name="空" header="EMPTY"
map name="空の地図" file="Empty" header="EMPTY"
)");

// The junk after the NULs is the point of the text: a reader that kept only the strings, or a
// writer that cleared the fields, would lose those bytes and fail the last comparison.
TEST_F(Database, ProjectWithEverySectionIsWrittenBackByteForByte) {
    const Bytes osy = Osy(kFullProject);
    // Twenty bytes of head, then two records of each of the seven kinds: 20 + 2 * 1529 = 3078
    // bytes. Checking the size first tells a wrong fixture from a wrong reader or writer.
    ASSERT_EQ(osy.size(), 20u + 312 * 2 + 260 * 2 + 144 * 2 + 52 * 2 + 145 * 2 + 344 * 2 + 272 * 2);
    ASSERT_EQ(LoadOsy(osy), 1);
    EXPECT_EQ(DbRoot.grpCount, 2);
    EXPECT_EQ(DbRoot.objCount, 2);
    EXPECT_EQ(DbRoot.mapCount, 2);
    EXPECT_EQ(DbRoot.maps[0].layerCount, 2);
    // The runtime name comes from the path, without folder, extension and the bytes after the NUL.
    // It is not the name field (主人公) nor the header field (HERO).
    EXPECT_STREQ(DbRuntime.grps[0].name, "Hero");
    ASSERT_EQ(Db_Save("Again.osy", &DbRoot, 0), 1);
    EXPECT_EQ(Disk("Again.osy"), osy);
}

// Freeing is done first so that the save starts from empty lists; TearDown frees once more, so
// Db_FreeAll has to bear being called on an empty database.
TEST_F(Database, EmptyDatabaseSavesTwentyZeroBytes) {
    Db_FreeAll();
    ASSERT_EQ(Db_Save("Empty.osy", &DbRoot, 0), 1);
    EXPECT_EQ(Disk("Empty.osy"), Bytes(20, 0));
    // The fixture writer's empty project is the same file and loads.
    EXPECT_EQ(Osy(""), Bytes(20, 0));
    // An empty project is a valid one: the load reports 1, unlike the damaged files further down,
    // which also leave a count of 0 but report 0.
    EXPECT_EQ(LoadOsy(Osy("")), 1);
    EXPECT_EQ(DbRoot.grpCount, 0);
}

// A kind-2 set with every list of a move, all eleven process-step kinds
// and one of another kind, every change category, a CpuData with patterns,
// steps and their change lists, and the bytes nothing reads set.
const std::string kFullSet =
    U(u8R"(
set kind=2 pad=1,2,3
move name="パンチ\x00x" header="PUNCH" flags=9 type=1 u61=7 position=2 u63=5 counter=30 action=-3 attacklv=4 u70=1,2 ref18=0x11111111 ref19=2 ref27=0xdeadbeef
  step kind=0 block=1
  step kind=1 pad=3 target=0 rounds=2
  step kind=7 pad=0xffff
  block ratefrom=50 rateto=200 calc=4 calcvalue=-3 flags=0x7ff cancel=1 actiontype=7 redtiming=1 red=-5 blue=99999 ref0=0x1234 ref7=9 dir=1,2,3,4 reaction[2]=0 firedir=5 push=50
    sprite obj=-999 anim=3 astep=1 show=2 u14=9 u16=0x55 launch[0]=2 launch[15]=-1
    sprite obj=1 anim=511 list=0
    zoom flags=1 from=128 to=512 steps=4
    attr mode=17 levelfrom=0 rgbto=255,0,0
    yure unread=7 mode=3 ampto=-1
    bg axfrom=10 blur=2 steps=9
    frame frommode=1 pad1=1,2,3 from=50 tomode=2 pad2=4,5,6 to=-7
    wave ids=0,1 res=9,8 prob=50 mode=1
    wave list=3
    voice group=0 ids=0,1 prio=3 res=7,7
    wait steps=3 list=1
    loop count=-1 target=0 list=2
    jump n=3 list=3
    procstep kind=99 list=4
    chg cat=0 action=1 v1=-998 v2=0 pad=1,2 flags=0x3ff
    chg cat=1 hit=7
    chg cat=2 contact[3]=1 overlap[14]=1 mode=0
    chg cat=3 buttons=0x30 exact=1 history=5 spare=9
    chg cat=4 cond=33 value=0 value2=1
    chg cat=5 value=-7 timing=4 target=4 chain=0
  block
  free startx=1 decely=-1
  cmd flags=1 pad=0x55 set[0]=3 move[0]=2 zero[49]=7
  cmd
  link kind=2 dx=-5
  dir source=1 pad6=3,4 pad75=9 l2point=5
  motion von=1 framespeed=50 u8@1=1,2,3
  inertia mode[1]=3 gravity[0]=5 u8@13=4
  attack power=300 pad23=1 pad27=2 seres=1,2 ids=0 effset=3 effmove=0
  attack
  reaction recoil=12 unread=3
  contact handling[14]=3 exclusive[0]=1
  launch set=1 move=0 total=3 u16@194=5
move header="0001"
meka weight=4 pad1=1,2,3 pad2=5,6 sets[0]=-998 moves[0]=0 moves[82]=1 vgroup[3]=0 vvoice[3]=1 vgroup[87]=0 vvoice[87]=0
  cpu near=99 farcost=7
    pattern priority=2 pad9=1 pad26=3,4 pad55=5 weights[7]=1
      cpustep action=3 reserved=1,2 set=-998 move=0
        chg cat=5 value=1
        chg cat=2
      cpustep flags=0x1f
      chg cat=4 value=2 value2=3
    pattern
)");

TEST_F(Database, KindTwoSetWithEveryListIsWrittenBackByteForByte) {
    const Bytes wa2 = Wa2(kFullSet);
    ASSERT_FALSE(wa2.empty());
    // The set's file has to be in the archive before Grp_Load, which finds it through the path in
    // the project.
    AddFile("Hero.wa2", wa2);
    ASSERT_EQ(LoadOsy(Osy("grp path=\"Dat\\\\Hero.wa2\"")), 1);
    ASSERT_EQ(Grp_Load(0), 1);
    const GrpBody& body = DbRoot.bodies[0];
    ASSERT_EQ(body.moveCount, 2);
    ASSERT_NE(body.params, nullptr);
    EXPECT_EQ(body.params->cpu.patternCount, 2);
    // A few fields where their layout puts them.
    const WazaRecord& m = body.moves[0];
    EXPECT_EQ(m.blockCount, 2);
    EXPECT_EQ(m.counter, 30);
    EXPECT_EQ(m.attackLevel, 4);
    EXPECT_EQ(m.stepCount, 3);
    const WazaBlock& b = m.blocks[0];
    EXPECT_EQ(b.red, -5);
    EXPECT_EQ(b.blue, 99999);
    EXPECT_EQ(b.dir[3], 4);
    EXPECT_EQ(b.reaction[2], 0);
    // Entry 2 was given as 0 and entry 3 was not given at all: an entry left out is -1, so 0
    // remains usable as a real value.
    EXPECT_EQ(b.reaction[3], -1);
    EXPECT_EQ(b.procs[0].count, 2);
    EXPECT_EQ(b.procs[3].count, 3);  // yure, and the wave and jump moved there
    ASSERT_NE(Proc_Sprite(&b.procs[0].steps[0]), nullptr);
    // The text's obj=-999 is the value of PROC_OBJ_BASE.
    EXPECT_EQ(Proc_Sprite(&b.procs[0].steps[0])->obj, PROC_OBJ_BASE);
    EXPECT_EQ(Proc_Sprite(&b.procs[0].steps[0])->launch[15], -1);
    EXPECT_EQ(b.chgCount, 6);
    // The block lists its changes in the order of categories 0 to 5, so here the index and the
    // category happen to agree.
    EXPECT_EQ(b.chgs[4].category, 4);
    EXPECT_EQ(static_cast<const ChgParamValue*>(b.chgs[4].params)->value2, 1);
    EXPECT_EQ(m.attacks[0].power, 300);
    EXPECT_EQ(m.attacks[0].hitEffectSet, 3);
    // The text gives total=3 and then u16@194=5. The raw write comes later and lands on the same
    // field, so 5 shows that total sits at byte 194 of the launch record.
    EXPECT_EQ(m.launches[0].pattern.total, 5);
    EXPECT_EQ(body.params->weight, 4);
    EXPECT_EQ(body.params->slotMove[82], 1);
    EXPECT_EQ(body.params->voices[0][3].voice, 1);
    // The text numbers the voices in one flat row and the structure has rows of eight: entry 87 is
    // 10 * 8 + 7, hence [10][7], and entry 3 is [0][3].
    EXPECT_EQ(body.params->voices[10][7].group, 0);
    EXPECT_EQ(body.params->cpu.nearRange, 99);
    EXPECT_EQ(body.params->cpu.patterns[0].priority, 2);
    // Two changes are nested under the first step. The third, with cat=4, is indented as the
    // step's sibling and belongs to the pattern, so it must not be counted here.
    EXPECT_EQ(body.params->cpu.patterns[0].steps[0].chgCount, 2);
    // Saves straight from the body, without the database, so a difference here points at the set's
    // writer alone.
    ASSERT_EQ(Grp_SaveMoves("Again.wa2", &body), 1);
    EXPECT_EQ(Disk("Again.wa2"), wa2);

    // And the tool's save of every loaded set through the database.
    std::filesystem::create_directories(At("Dat"));
    // The last argument 1 asks for the sets' files too. They go to the path each set has in the
    // project, which is why the Dat folder had to be made; the source file lies outside it and is
    // not overwritten.
    ASSERT_EQ(Db_Save("Again.osy", &DbRoot, 1), 1);
    EXPECT_EQ(Disk("Dat/Hero.wa2"), wa2);
}

// The load succeeds although the parameters in the file are dropped. Saving such a set would
// replace a file by less than it held, so the save has to refuse with 0 and must not even create
// the file.
TEST_F(Database, KindTwoSetWithoutMovesLoadsWithoutParametersAndIsNotWritten) {
    LoadSets({"set kind=2\nmeka\n"});
    ASSERT_EQ(Grp_Load(0), 1);
    EXPECT_EQ(DbRoot.bodies[0].moveCount, 0);
    EXPECT_EQ(DbRoot.bodies[0].params, nullptr);
    EXPECT_EQ(Grp_SaveMoves("Again.wa2", &DbRoot.bodies[0]), 0);
    EXPECT_FALSE(Exists("Again.wa2"));
}

// Two sets that name one file (the second in another case) load one content each. The save writes the file once
// while both hold the same bytes; an edit in one of them would be
// overwritten by the other's unedited copy, so the file is then kept and
// counted as not written.
TEST_F(Database, SetsSharingAFileWriteItOnceAndKeepItWhenTheyDiffer) {
    const Bytes wa2 = Wa2(U(u8"move name=\"立ち\" header=\"STAND\"\n"
                             u8"move name=\"歩き\" header=\"WALK\"\n"));
    AddFile("P.wa2", wa2);
    ASSERT_EQ(LoadOsy(Osy("grp path=\"Dat\\\\P.wa2\" header=\"A\"\n"
                          "grp path=\"dat\\\\p.WA2\" header=\"B\"\n")),
              1);
    // Each index gets a body of its own, although both paths lead to the same file. That is what
    // lets the two copies drift apart below.
    ASSERT_EQ(Grp_Load(0), 1);
    ASSERT_EQ(Grp_Load(1), 1);
    std::filesystem::create_directories(At("Dat"));
    ASSERT_EQ(Db_Save("Again.osy", &DbRoot, 1), 1);
    EXPECT_EQ(DbSaveMoveFailures, 0);
    EXPECT_EQ(Disk("Dat/P.wa2"), wa2);

    // Only the copy in set 1 is changed; set 0 still holds the bytes of the file.
    std::snprintf(DbRoot.bodies[1].moves[0].name, sizeof DbRoot.bodies[1].moves[0].name, "X");
    // The project itself is written, so the result stays 1. A set that was held back shows only in
    // DbSaveMoveFailures, which a caller has to look at separately.
    EXPECT_EQ(Db_Save("Again.osy", &DbRoot, 1), 1);
    EXPECT_EQ(DbSaveMoveFailures, 1);
    EXPECT_EQ(Disk("Dat/P.wa2"), wa2);

    // The same edit in both: one content again, written.
    std::snprintf(DbRoot.bodies[0].moves[0].name, sizeof DbRoot.bodies[0].moves[0].name, "X");
    EXPECT_EQ(Db_Save("Again.osy", &DbRoot, 1), 1);
    // The counter describes the latest save only: the 1 of the save before is gone.
    EXPECT_EQ(DbSaveMoveFailures, 0);
    EXPECT_NE(Disk("Dat/P.wa2"), wa2);
}

// ---------------------------------------------------------------------------
// The generated header against iconv's Shift-JIS of the expected text.

std::string Iconv(const std::string& utf8, const std::string& dir) {
    // Converts through files and the external program, so the expectation does not rest on the
    // encoder under test. An empty result means that the command failed; the caller has to rule
    // that out before comparing.
    const std::string in = dir + "/expected.utf8", out = dir + "/expected.sjis";
    io_test::WriteAll(in, utf8);
    const std::string cmd = "iconv -f UTF-8 -t CP932 '" + in + "' > '" + out + "'";
    if (std::system(cmd.c_str()) != 0)
        return "";
    return io_test::ReadAll(out);
}

TEST_F(Database, GeneratedHeaderMatchesIconvOutput) {
    if (std::system("iconv --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "iconv is not installed";
    // The second header is 15 characters long, which together with the 15 of its set gives the
    // longest enumerator here. The text of Q.wa2 is left out on purpose: that set stays unloaded
    // and shows what the header says about it.
    AddFile("P.wa2", Wa2(U(u8"move name=\"立ち\" header=\"STAND\"\n"
                           u8"move name=\"長い名前\" header=\"PQRSTUVWXYZ1234\"\n")));
    ASSERT_EQ(LoadOsy(Osy(U(u8R"(
se name="爆発" header="BOMB"
se name="十五文字" header="ABCDEFGHIJKLMNO"
vgroup name="主人公" header="HERO"
  voice name="掛け声" header="YA"
vgroup name="空" header="NONE"
map name="平原" header="PLAIN"
grp name="主人公機" path="Dat\\P.wa2" header="ABCDEFGHIJKLMNO"
grp name="未読" path="Dat\\Q.wa2" header="Q"
)"))),
              1);
    ASSERT_EQ(Grp_Load(0), 1);
    ASSERT_EQ(Db_WriteHeader("OSY.h"), 1);

    const std::string rule = "//----------------------\n";
    auto title = [&](const std::string& t) { return rule + "// " + t + "\n" + rule + "\n"; };
    // The tab counts below fit (40 - n) / 4 rounded down but at least 1, where n is the bytes of
    // the line so far with its leading tab and comma. SE_BOMB has n = 9 and gets 7 tabs, the
    // 15-character effect n = 20 and 5, the 15-character set n = 21 and 4.
    auto tabs = [](int n) { return std::string(size_t(n), '\t'); };
    std::string text;
    text += title(U(u8"ＳＥ")) + "enum {\n";
    text += "\tSE_BOMB," + tabs(7) + U(u8"//   0：爆発\n");
    text += "\tSE_ABCDEFGHIJKLMNO," + tabs(5) + U(u8"//   1：十五文字\n");
    text += "\n\tSE_MAX,\n};\n\n\n";
    // Voice groups are listed without number and name, so no tabs are needed; the names follow as
    // titles of the groups' own enums.
    text += title(U(u8"ボイスグループ")) + "enum {\n\tVOICE_GRP_HERO,\n\tVOICE_GRP_NONE,\n";
    text += "\n\tVOICE_GRP_MAX,\n};\n\n\n";
    text += title(U(u8"各ボイス"));
    text += U(u8"\n// 主人公\nenum {\n");
    // Voices are numbered from 0 within their group, so each group has its own enum and its own
    // MAX.
    text += "\tVOICE_HERO_YA," + tabs(6) + U(u8"//   0：掛け声\n");
    text += "\n\tVOICE_HERO_MAX,\n};\n\n\n";
    // A group without voices still gets its enum. MAX is then the first enumerator and so 0, which
    // is the right count.
    text += U(u8"\n// 空\nenum {\n\n\tVOICE_NONE_MAX,\n};\n\n\n");
    text += title(U(u8"マップ")) + "enum {\n";
    text += "\tMAP_PLAIN," + tabs(7) + U(u8"//   0：平原\n");
    text += "\n\tMAP_MAX,\n};\n\n\n";
    text += title(U(u8"技集合体")) + "enum {\n";
    text += "\tGRP_ABCDEFGHIJKLMNO," + tabs(4) + U(u8"//   0：主人公機\n");
    // A set takes part in this list whether or not its moves are loaded, because the entry comes
    // from the project file.
    text += "\tGRP_Q," + tabs(8) + U(u8"//   1：未読\n");
    text += "\n\tGRP_MAX,\n};\n\n\n";
    text += title(U(u8"技"));
    text += U(u8"\n//------------ 主人公機\nenum {\n");
    text += "\tWAZA_ABCDEFGHIJKLMNO_STAND," + tabs(3) + U(u8"//   0：立ち\n");
    // 15 + 15 characters: a first part of 38 bytes, still one tab.
    text += "\tWAZA_ABCDEFGHIJKLMNO_PQRSTUVWXYZ1234," + tabs(1) + U(u8"//   1：長い名前\n");
    text += "\n\tWAZA_ABCDEFGHIJKLMNO_MAX,\n};\n\n";
    // Set 1 was never loaded, so its enum has nothing but MAX. The enums of this section end with
    // one blank line instead of two; the single line break added after the last one closes the
    // section.
    text += U(u8"\n//------------ 未読\nenum {\n\n\tWAZA_Q_MAX,\n};\n\n");
    text += "\n";
    std::string crlf;
    for (char ch : text) {
        // The expected text is written with bare line feeds and turned into CR LF here, before the
        // conversion, because iconv changes the encoding and leaves line ends alone.
        if (ch == '\n')
            crlf += '\r';
        crlf += ch;
    }
    const std::string expected = Iconv(crlf, dir_);
    // Without this check a failed conversion would show up as a confusing difference to an empty
    // text.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(io_test::ReadAll(At("OSY.h")), expected);
}

// ---------------------------------------------------------------------------
// Damaged files: refused whole, nothing kept, nothing written.

struct Damaged {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits and underscores only.
    const char* name;
    bool project;      // a project file, else the move-set file of set 0
    const char* text;  // the fixture's text
    size_t cut;        // bytes taken off its end
};

// Most rows state a false count in the text and leave the records as they are: "head se=3" with
// two se lines claims one record more than the file holds. The rows with a cut have correct counts
// and lose bytes at the end instead.
const Damaged kDamaged[] = {
    {"ProjectHugeCount", true, "head grp=100000000\ngrp\n", 0},
    {"ProjectNegativeCount", true, "head obj=-1\n", 0},
    {"ProjectNegativeMapCount", true, "head map=-3\nmap\n", 0},
    {"ProjectTruncatedRecord", true, "grp\nobj\n", 1},
    {"ProjectCountPastTheRecords", true, "head se=3\nse\nse\n", 0},
    {"ProjectHugeVoiceCount", true, "vgroup voices=100000000\n", 0},
    {"ProjectNegativeLayerCount", true, "map layers=-2\n", 0},
    {"ProjectTruncatedLayer", true, "map\n  layer\n", 4},
    {"SetHugeMoveCount", false, "set moves=100000000\n", 0},
    {"SetNegativeMoveCount", false, "set moves=-1\nmove\n", 0},
    {"SetMissingMove", false, "set moves=2\nmove\n", 0},
    {"MoveHugeBlockCount", false, "move n19=100000000\n", 0},
    {"MoveNegativeStepCount", false, "move n18=-1\n", 0},
    {"MoveCountOfAFlatList", false, "move n28=1000\n  contact\n", 0},
    {"BlockNegativeProcessCount", false, "move\n  block n3=-5\n", 0},
    {"BlockHugeChangeCount", false, "move\n  block nchg=100000000\n", 0},
    {"ChangeCategorySix", false, "move\n  block\n    chg cat=6\n", 0},
    {"ChangeCategoryNegative", false, "move\n  block\n    chg cat=-1\n", 0},
    {"WaveHugeIdCount", false, "move\n  block\n    wave count=100000000\n", 0},
    {"VoiceNegativeIdCount", false, "move\n  block\n    voice count=-3\n", 0},
    {"AttackHugeSoundCount", false, "move\n  attack count=100000000\n", 0},
    {"CpuHugePatternCount", false, "set kind=2\nmove\nmeka\n  cpu patterns=100000000\n", 0},
    {"CpuNegativeStepCount", false, "set kind=2\nmove\nmeka\n  cpu\n    pattern steps=-1\n", 0},
    {"CpuStepBadCategory", false,
     "set kind=2\nmove\nmeka\n  cpu\n    pattern\n      cpustep\n        chg cat=9\n", 0},
    {"TruncatedParameters", false, "set kind=2\nmove\nmeka\n", 1},
    {"TruncatedStep", false, "move\n  step kind=1\n", 4},
    {"TruncatedHead", false, "move\n", 160 + 4},
};

class DamagedFile : public Database, public ::testing::WithParamInterface<Damaged> {};

TEST_P(DamagedFile, IsRefusedWhole) {
    const Damaged& d = GetParam();
    Bytes bytes = d.project ? Osy(d.text) : Wa2(d.text);
    // Keeps the subtraction below from wrapping around: with a cut larger than the file, the
    // unsigned size would become huge.
    ASSERT_GE(bytes.size(), d.cut);
    bytes.resize(bytes.size() - d.cut);
    if (d.project) {
        AddFile("Morvane.osy", bytes);
        EXPECT_EQ(Db_Load("Dat\\Morvane.osy"), 0);
        // No list may survive, whichever one was damaged; the sections read before the bad one
        // have to be given back as well.
        EXPECT_EQ(DbRoot.grpCount, 0);
        EXPECT_EQ(DbRoot.objCount, 0);
        EXPECT_EQ(DbRoot.mapCount, 0);
        EXPECT_EQ(SeDb.count, 0);
        EXPECT_EQ(VoiceDb.count, 0);
        EXPECT_EQ(DbRoot.grps, nullptr);
        return;
    }
    AddFile("S0.wa2", bytes);
    // The project is sound here and must load; the damage is met only when the set itself is read.
    ASSERT_EQ(LoadOsy(Osy("grp path=\"Dat\\\\S0.wa2\"\n")), 1);
    EXPECT_EQ(Grp_Load(0), 0);
    const GrpBody& body = DbRoot.bodies[0];
    EXPECT_EQ(body.moveCount, 0);
    EXPECT_EQ(body.moves, nullptr);
    EXPECT_EQ(body.params, nullptr);
    EXPECT_EQ(body.loaded, 0);
    // A refused load must not leave a reference behind, or the set would count as in use with
    // nothing in it.
    EXPECT_EQ(DbRuntime.grps[0].refCount, 0);
    EXPECT_EQ(DbRuntime.grps[0].moveRefs, nullptr);
    // The file on the disk is left as it was, and no empty set is written.
    EXPECT_EQ(Disk("S0.wa2"), bytes);
    EXPECT_FALSE(Exists("Dat/S0.wa2"));
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedFile, ::testing::ValuesIn(kDamaged),
                         [](const ::testing::TestParamInfo<Damaged>& info) {
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------
// Moves shared between sets: counted once per referring move.

// Set 3: three plain moves; set 5: two moves that both launch move 2 of set 3.
const char* const kEffects = "set kind=1\nmove\nmove\nmove\n";
// Both moves name the same target, so set 3 is reached twice through two different moves of set 5.
const char* const kLaunchers =
    "set kind=1\nmove\n  launch set=3 move=2\nmove\n  launch set=3 move=2\n";

TEST_F(Database, TwoLaunchersShareOneMoveUntilBothAreReleased) {
    LoadSets({"", "", "", kEffects, "", kLaunchers});
    // No Grp_Load is needed before: this loads set 5 and, following the launch, set 3 as well.
    Grp_LoadResources(5, 0, -333, -333);
    Grp_LoadResources(5, 1, -333, -333);
    EXPECT_EQ(MoveRefs(3, 2), 2);
    EXPECT_EQ(MoveRefs(3, 0), 0);
    // The set is counted once however many of its moves are referred to: move 2 has two
    // references, the set has one.
    EXPECT_EQ(DbRuntime.grps[3].refCount, 1);

    Grp_ReleaseResources(5, 0);
    EXPECT_EQ(MoveRefs(3, 2), 1);
    EXPECT_EQ(DbRuntime.grps[3].refCount, 1);
    // Move 1 still holds set 5, and through its launch set 3, so neither may be freed yet.
    EXPECT_EQ(DbRuntime.grps[5].refCount, 1);

    Grp_ReleaseResources(5, 1);
    EXPECT_EQ(DbRuntime.grps[3].refCount, 0);
    EXPECT_EQ(DbRuntime.grps[5].refCount, 0);
    // The last reference to the launcher takes the launched move's count to zero, and the content
    // of set 3 goes with it.
    EXPECT_EQ(DbRoot.bodies[3].moves, nullptr);
}

TEST_F(Database, WholeSetIsReferencedOnceAndSweptAfterRelease) {
    LoadSets({"", "", "", kEffects, "", kLaunchers});
    // The move index -1 stands for the whole set: one reference for each of the three moves, and
    // the release with -1 takes back the same.
    Grp_LoadResources(3, -1, -333, -333);
    for (int32_t m = 0; m < 3; ++m)
        EXPECT_EQ(MoveRefs(3, m), 1) << m;
    Grp_ReleaseResources(3, -1);
    EXPECT_EQ(DbRuntime.grps[3].refCount, 0);
    EXPECT_EQ(DbRuntime.grps[3].moveRefs, nullptr);
}

TEST_F(Database, OpenToolKeepsEverySetLoaded) {
    LoadSets({"", "", "", kEffects, "", kLaunchers});
    // Has to follow LoadSets, since the bodies exist only once the project is loaded.
    ToolGrpBodies = DbRoot.bodies;
    Grp_LoadResources(5, -1, -333, -333);
    EXPECT_EQ(MoveRefs(3, 2), 2);
    Grp_ReleaseResources(5, -1);
    // It is 0 and not -1: the moves have lost their references, but the array is still there
    // because the set was not swept.
    EXPECT_EQ(MoveRefs(3, 2), 0);
    // Without the tool's pointer both counts would be 0 at this point, as in the test of the two
    // launchers.
    EXPECT_EQ(DbRuntime.grps[3].refCount, 1);
    EXPECT_EQ(DbRuntime.grps[5].refCount, 1);
}

// A change element that starts move 4 of a set named by value 1.
struct OwnMove {
    int32_t set;
    int32_t value1;
    int32_t refs;  // the references move 4 of that set gets
};

class ChangeStartsMove : public Database, public ::testing::WithParamInterface<OwnMove> {};

TEST_P(ChangeStartsMove, CountsItsOwnSetOnlyBelowSetFour) {
    const OwnMove& c = GetParam();
    // Move 0 holds the change and four plain moves follow, so the move started, number 4, is the
    // last of the set.
    const std::string starter =
        "set kind=1\nmove\n  block\n    chg action=1 v1=" + std::to_string(c.value1) +
        " v2=4\nmove\nmove\nmove\nmove\n";
    // Eight entries make index 7 valid; only the set under test gets a file.
    std::vector<std::string> sets(8, "");
    sets[size_t(c.set)] = starter;
    LoadSets(sets);
    Grp_LoadResources(c.set, 0, -333, -333);
    // An expected 0 also proves that the set was loaded, since MoveRefs would otherwise give -1.
    EXPECT_EQ(MoveRefs(c.set, 4), c.refs);
    Grp_ReleaseResources(c.set, 0);
    // Where the set refers to its own move 4, that reference must not keep it alive once move 0 is
    // released.
    EXPECT_EQ(DbRuntime.grps[c.set].refCount, 0);
}

// The value -998 acts like the set's own number: set 2 gets one reference with -998 and with 2,
// set 7 none with -998 and with 7. The last row names no set and must be passed over.
INSTANTIATE_TEST_SUITE_P(Table, ChangeStartsMove,
                         ::testing::Values(OwnMove{7, -998, 0}, OwnMove{7, 7, 0},
                                           OwnMove{2, -998, 1}, OwnMove{2, 2, 1},
                                           OwnMove{7, -5, 0}));

// The sample's move sets: the player's and the enemy's moves reach their
// sprite frames, the bullet set through the shot's launch and the common
// spark through the attacks' hit effects; releasing them gives everything
// back.
TEST_F(Database, SampleActorsLoadWhatTheirMovesReach) {
    const char* bin = std::getenv("TESS_BINARY_DIR");
    // The variable may be unset, and a std::string must not be made from a null pointer; the empty
    // path then leads to the skip.
    const std::string sample = bin ? std::string(bin) + "/sample/" : "";
    if (sample.empty() || !std::filesystem::exists(sample + "Dat.pac"))
        GTEST_SKIP() << "the sample data is not built";
    ASSERT_EQ(archive_.OpenPac((sample + "Dat.pac").c_str()), 1);
    ASSERT_EQ(archive_.OpenPac((sample + "Bmp.pac").c_str()), 1);
    ASSERT_EQ(Db_Load("Dat\\Morvane.osy"), 1);
    // Sets 0 to 5 of the story, 6 to 92 and maps 1 to 54 of the battle
    // modes.
    ASSERT_EQ(DbRoot.grpCount, 93);
    ASSERT_EQ(DbRoot.mapCount, 55);
    EXPECT_STREQ(DbRoot.maps[0].file, "Map\\Duel");
    EXPECT_STREQ(DbRoot.maps[54].file, "Map\\Duel");

    Grp_LoadResources(4, -1, -333, -333);
    Grp_LoadResources(5, -1, -333, -333);
    ASSERT_NE(DbRoot.bodies[4].params, nullptr);
    EXPECT_EQ(DbRoot.bodies[4].params->slotMove[33], 1);
    EXPECT_EQ(MoveRefs(0, 0), 1);  // the bullet, launched by the shot
    EXPECT_EQ(MoveRefs(3, 0), 3);  // the spark: two punches and the bullet
    for (int32_t obj : {0, 1}) {
        EXPECT_GT(DbRuntime.objs[obj].refCount, 0) << obj;
        EXPECT_GT(DbRuntime.objs[obj].bitmapRefs[0], 0) << obj;
    }

    Grp_ReleaseResources(4, -1);
    Grp_ReleaseResources(5, -1);
    // Covers the sets loaded by name and those reached only through launches and hit effects, so a
    // reference lost on the way would show here.
    for (int32_t set = 0; set < 6; ++set)
        EXPECT_EQ(DbRuntime.grps[set].refCount, 0) << set;
    for (int32_t obj : {0, 1})
        EXPECT_EQ(DbRuntime.objs[obj].refCount, 0) << obj;
}

}  // namespace
