// Archive mounting: the mount list into the battle-side and adventure
// archives, folders in place of archive files, the optional archives.
#include "adv/archives.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/io/datastream.h"
#include "platform/io/gamestate.h"
#include "platform/io/pacarchive.h"
#include "platform/io/path.h"
#include "tests/platform/io/io_test_util.h"
#include "tools/fixtures/pacwriter.h"

namespace {

// The mount list in its order, with the archive each name goes to.
const struct {
    // Also names the fixture entry and its content: "Dat" stands for an entry Dat.txt that holds
    // the text Dat.
    const char* name;
    // The address of the global, not its value, because mounting sets the pointer long after this
    // table is built.
    PacArchive** archive;
} kRequired[] = {
    {"Dat", &BattleArchive}, {"Bmp", &BattleArchive}, {"Se", &BattleArchive},
    {"System", &AdvArchive}, {"Script", &AdvArchive}, {"Bgm", &AdvArchive},
    {"Se", &AdvArchive},     {"Table", &AdvArchive},
};
// Se appears once here though twice above: a single Se.pac feeds both sides.
const char* const kRequiredFiles[] = {"Dat", "Bmp", "Se", "System", "Script", "Bgm", "Table"};

// The content of an entry, or "-" when the archive has none of that name.
std::string Content(PacArchive* archive, const std::string& name) {
    // A null archive reads as "-" too, so a test can ask without checking the pointer first.
    DataStream s;
    if (!archive || !s.OpenEntry(archive, name.c_str()))
        return "-";
    // Read gives the number of bytes it got, and the string shrinks to that. An entry over 4096
    // bytes would come back cut.
    std::string out(4096, '\0');
    out.resize(s.Read(out.data(), (uint32_t)out.size()));
    return out;
}

// Each test lays out archives in the temporary directory with the Put helpers, mounts them, then
// checks through Content which copy of an entry is found.
class Mounting : public io_test::TempDirTest {
protected:
    void TearDown() override {
        // The archives are globals, so they must go before the next test. Tests may have deleted
        // them already, so both calls have to accept null archives.
        Adv_DeleteBattleArchive();
        Adv_DeleteArchives();
        io_test::TempDirTest::TearDown();
    }
    // The files that stand for an archive NAME: "NAME.txt" holding NAME,
    // and extra ones.
    static std::vector<PacFixtureFile> Files(const std::string& name,
                                             std::vector<PacFixtureFile> extra = {}) {
        std::vector<uint8_t> text(name.begin(), name.end());
        // NAME.txt goes in front of the extras: Files("Dat", Shared("Dat")) gives Dat.txt, then
        // shared.bin.
        extra.insert(extra.begin(), {name + ".txt", text, PAC_STORED});
        return extra;
    }
    void PutPac(const std::string& fileName, const std::vector<PacFixtureFile>& files) {
        const std::vector<uint8_t> pac = Fixture_PacBuild(files);
        // A failed ASSERT leaves only this helper; the calling test goes on without the file.
        ASSERT_FALSE(pac.empty());
        io_test::WriteAll(At(fileName), std::string(pac.begin(), pac.end()));
    }
    void PutFolder(const std::string& folder, const std::vector<PacFixtureFile>& files) {
        // Loose files are written as plain bytes; the packing kind in the fixture entry has no
        // effect here.
        std::filesystem::create_directories(At(folder));
        for (const PacFixtureFile& f : files)
            io_test::WriteAll(At(folder + "/" + f.name),
                              std::string(f.bytes.begin(), f.bytes.end()));
    }
    // Every required archive as NAME.pac, but skip.
    void PutRequired(const std::string& skip = "") {
        for (const char* name : kRequiredFiles) {
            // Compares text, not pointers, since skip is a std::string. The default empty skip
            // matches no name, so all seven files are written.
            if (name != skip)
                PutPac(std::string(name) + ".pac", Files(name, Shared(name)));
        }
    }
    // Dat and Bmp both hold shared.bin.
    static std::vector<PacFixtureFile> Shared(const std::string& name) {
        if (name != "Dat" && name != "Bmp")
            return {};
        // The text names its source, so reading shared.bin tells which of the two archives won.
        std::string text = "from " + name;
        return {{"shared.bin", std::vector<uint8_t>(text.begin(), text.end()), PAC_STORED}};
    }
};

TEST_F(Mounting, EveryArchiveFileGoesToItsArchivesInListOrder) {
    PutRequired();
    ASSERT_EQ(Adv_MountArchives(), 1);
    // Copies the pointer values, so this table has to be built after the mount. The "-" rows check
    // that neither side sees the other's entries.
    const struct {
        PacArchive* archive;
        const char* name;
        const char* content;
    } cases[] = {
        {BattleArchive, "Dat.txt", "Dat"},    {BattleArchive, "Bmp.txt", "Bmp"},
        {BattleArchive, "Se.txt", "Se"},      {BattleArchive, "shared.bin", "from Dat"},
        {BattleArchive, "System.txt", "-"},   {AdvArchive, "System.txt", "System"},
        {AdvArchive, "Script.txt", "Script"}, {AdvArchive, "Bgm.txt", "Bgm"},
        {AdvArchive, "Se.txt", "Se"},         {AdvArchive, "Table.txt", "Table"},
        {AdvArchive, "Dat.txt", "-"},         {AdvArchive, "shared.bin", "-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Content(c.archive, c.name), c.content) << c.name;
    // Res_Open reads the battle side.
    DataStream* s = Res_Open("Dat\\Se.txt", GENERIC_READ);
    // Failure is reported as RES_MISSING, so that is what must be ruled out before the delete
    // below.
    ASSERT_NE(s, RES_MISSING);
    delete s;
    // The other five exist and are empty.
    for (PacArchive* a : {StandArchive, FaceArchive, VoiceArchive, SpareArchive, ThumbArchive}) {
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->EntryCount(), 0);
    }

    // The battle side can go alone: Res_Open then reports a missing file while the adventure side
    // stays mounted.
    Adv_DeleteBattleArchive();
    EXPECT_EQ(BattleArchive, nullptr);
    EXPECT_EQ(Res_Open("Dat\\Se.txt", GENERIC_READ), RES_MISSING);
    EXPECT_NE(AdvArchive, nullptr);
    Adv_DeleteArchives();
    for (PacArchive* a :
         {AdvArchive, StandArchive, FaceArchive, VoiceArchive, SpareArchive, ThumbArchive}) {
        EXPECT_EQ(a, nullptr);
    }
}

TEST_F(Mounting, MissingArchiveFileStopsTheListThere) {
    // The first name, one in the middle that the list uses twice, and the last. Without Se, Dat
    // and Bmp are mounted and everything from System on is not.
    for (const char* missing : {"Dat", "Se", "Table"}) {
        SCOPED_TRACE(missing);
        // Files left from the previous round would otherwise stand in for the missing one.
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            std::filesystem::remove_all(e.path());
        PutRequired(missing);
        // A good optional archive, so finding nothing in it below shows that the failure also
        // stops the optional mounts.
        PutPac("Stand.pac", Files("Stand"));
        EXPECT_EQ(Adv_MountArchives(), 0);
        // What comes before the missing file is mounted, nothing after it.
        bool before = true;
        for (const auto& r : kRequired) {
            // Turns false at the first match and stays so; the second Se in the list is therefore
            // also expected to be absent.
            if (r.name == std::string(missing))
                before = false;
            // Even a failed mount leaves both archive objects in place.
            ASSERT_NE(*r.archive, nullptr);
            const std::string name = std::string(r.name) + ".txt";
            EXPECT_EQ(Content(*r.archive, name), before ? r.name : "-") << name;
        }
        EXPECT_EQ(Content(StandArchive, "Stand.txt"), "-");
    }
}

TEST_F(Mounting, FoldersAndAnyLetterCase) {
    PutFolder("Dat", Files("Dat"));
    PutPac("bmp.PAC", Files("Bmp"));
    PutFolder("SE", Files("Se", {{"deep.wav", {1}, PAC_STORED}}));
    PutPac("SYSTEM.pac", Files("System"));
    PutPac("Script.pac", Files("Script"));
    // An archive file comes before a folder of the same name.
    PutPac("Bgm.pac", Files("Bgm"));
    // An entry that only the folder has, to show that the folder is not merged with Bgm.pac.
    PutFolder("Bgm", {{"folderonly.ogg", {1}, PAC_STORED}});
    PutFolder("table", Files("Table"));
    ASSERT_EQ(Adv_MountArchives(), 1);
    for (const auto& r : kRequired)
        EXPECT_EQ(Content(*r.archive, std::string(r.name) + ".txt"), r.name) << r.name;
    // One SE folder serves both sides, like a single Se.pac.
    EXPECT_EQ(Content(BattleArchive, "deep.wav"), "\x01");
    EXPECT_EQ(Content(AdvArchive, "deep.wav"), "\x01");
    EXPECT_EQ(Content(AdvArchive, "folderonly.ogg"), "-");
}

TEST_F(Mounting, DamagedArchiveFileFailsEvenBesideAFolder) {
    PutRequired("Bgm");
    io_test::WriteAll(At("Bgm.pac"), "PAK not an archive at all");
    // The folder holds a good Bgm.txt, so "-" below proves it is no fallback for a damaged file.
    PutFolder("Bgm", Files("Bgm"));
    EXPECT_EQ(Adv_MountArchives(), 0);
    EXPECT_EQ(Content(AdvArchive, "Bgm.txt"), "-");
}

TEST_F(Mounting, OptionalArchivesFromFileOrFolderAndNeverAFailure) {
    PutRequired();
    // The content is "St" rather than the usual "Stand", and both entries are compressed, so
    // unpacking is covered too.
    PutPac("stand.pac", {{"Stand.txt", {'S', 't'}, PAC_ZLIB}, {"St01.ani", {7}, PAC_ZLIB}});
    PutFolder("Face", Files("Face"));
    io_test::WriteAll(At("Thumb.pac"), "damaged");  // Voice is absent
    ASSERT_EQ(Adv_MountArchives(), 1);
    const struct {
        PacArchive* archive;
        const char* name;
        const char* content;
    } cases[] = {
        {StandArchive, "Stand.txt", "St"}, {StandArchive, "St01.ani", "\x07"},
        {FaceArchive, "Face.txt", "Face"}, {VoiceArchive, "Voice.txt", "-"},
        {ThumbArchive, "Thumb.txt", "-"},  {SpareArchive, "Stand.txt", "-"},
        {AdvArchive, "Face.txt", "-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Content(c.archive, c.name), c.content) << c.name;
    // Absent and damaged end alike: the archive exists and has no entries.
    EXPECT_EQ(VoiceArchive->EntryCount(), 0);
    EXPECT_EQ(ThumbArchive->EntryCount(), 0);
}

}  // namespace

TEST_F(Mounting, LooseBattleFoldersComeFirstInDebugModeOnly) {
    PutRequired();
    auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    // The tool's saves: a project file beside the archive's copy, and a file
    // in the Bmp folder that Dat.pac also holds.
    PutFolder("Dat", {{"shared.bin", bytes("saved"), PAC_STORED}});
    // Named after Dat's entry on purpose: it shows that the loose Bmp folder beats Dat.pac, not
    // just Bmp.pac.
    PutFolder("Bmp", {{"Dat.txt", bytes("loose Bmp"), PAC_STORED}});
    PutFolder("Se", {{"Se.txt", bytes("loose Se"), PAC_STORED}});
    const struct {
        uint32_t debug;
        const char* shared;
        const char* datTxt;
        const char* battleSe;
    } cases[] = {
        {0, "from Dat", "Dat", "Se"},
        {1, "saved", "loose Bmp", "loose Se"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.debug);
        DebugMode = c.debug;
        // The second round mounts over the first with no delete between, and must still give its
        // own results.
        ASSERT_EQ(Adv_MountArchives(), 1);
        // Cleared before the reads, so the order they see was fixed while mounting.
        DebugMode = 0;
        EXPECT_EQ(Content(BattleArchive, "shared.bin"), c.shared);
        EXPECT_EQ(Content(BattleArchive, "Dat.txt"), c.datTxt);
        EXPECT_EQ(Content(BattleArchive, "Se.txt"), c.battleSe);
        // The adventure side mounts as built.
        EXPECT_EQ(Content(AdvArchive, "Se.txt"), "Se");
        // The loose Dat folder must not leak into this side, even in debug mode.
        EXPECT_EQ(Content(AdvArchive, "shared.bin"), "-");
    }
}
