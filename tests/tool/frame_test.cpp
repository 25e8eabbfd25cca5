// The tool's frame over the sample's project: opening, the remembered
// groups and places, the toggles, the controls of its windows, the save.
#include "tool/frame.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/host_dialogsim.h"
#include "tests/tool/tool_fixture.h"
#include "tool/tool.h"

namespace {

// The tests compare the whole vector, so an unexpected open window fails a check just as a missing
// one does.
std::vector<std::string> Windows() {
    return Tool_WindowLines();
}

// Builds the exact tab-separated line that Tool_WindowLines gives for an open window. Win(0, 257,
// 100, 50, "Ossary") becomes "win", 0, 257, 100, 50 and "Ossary" joined by tabs, so slot, dialog,
// place and title are checked in one comparison.
std::string Win(int slot, int dlg, int x, int y, const std::string& title) {
    return "win\t" + std::to_string(slot) + "\t" + std::to_string(dlg) + "\t" + std::to_string(x) +
           "\t" + std::to_string(y) + "\t" + title;
}

class ToolFrame : public ToolProject {};

// The layout record is filled before Tool_Open because opening takes its flags and places from
// there. Just the two list flags are set, yet slots 3 and 9 open as well: the settings window
// comes with its list.
TEST_F(ToolFrame, OpensTheMainWindowAndTheRememberedGroups) {
    ToolLayout.flags[TW_GRP_LIST] = 7;  // any non-zero flag counts as 1
    ToolLayout.flags[TW_SE_LIST] = 1;   // the list with its settings
    ToolLayout.pos[TW_MAIN] = {100, 50};
    ToolLayout.pos[TW_GRP_LIST] = {400, 60};
    ToolLayout.pos[TW_GRP_SET] = {-20, 300};  // partly off the screen, enough on it
    ASSERT_EQ(Tool_Open(), 1);
    // The lines come in slot order, not dialog order, so 273 in slot 8 stands before 268 in slot
    // 9. The two windows given no place stand at 0,0.
    EXPECT_EQ(Windows(), (std::vector<std::string>{
                             Win(0, 257, 100, 50, "Ossary"),
                             Win(2, 275, 0, 0, U8(u8"ＳＥの一覧")),
                             Win(3, 276, 0, 0, U8(u8"ＳＥ設定")),
                             Win(8, 273, 400, 60, U8(u8"技集合体の一覧")),
                             Win(9, 268, -20, 300, U8(u8"技集合体設定")),
                         }));
    const std::vector<std::string> trace = ToolTrace();
    // The size check guards the index below. The first trace entry shows that the main window
    // opens before the groups do.
    ASSERT_GE(trace.size(), 3u);
    EXPECT_EQ(trace[0], "open 0 257 100 50 Ossary");
    HostDlg* main = DlgSim_Window(257);
    // The boxes of the main window have to mirror the groups just opened: 1041 for the move-set
    // windows and 1038 for the SE ones, while 1037 stays off.
    EXPECT_EQ(HostDlg_GetCheck(main, 1041), 1);
    EXPECT_EQ(HostDlg_GetCheck(main, 1038), 1);
    EXPECT_EQ(HostDlg_GetCheck(main, 1037), 0);
    EXPECT_EQ(HostDlg_IsEnabled(main, 1042), 0);
    // The tool holds every move set that is not trial-loaded.
    EXPECT_EQ(ToolGrpBodies, DbRoot.bodies);
    EXPECT_EQ(ToolGrpSelection, 0);
    // The selection holds a pointer into the DbRoot.bodies array, so index 0 and the current
    // pointer must name the same body.
    EXPECT_EQ(ToolSelection.bodies.current, &DbRoot.bodies[0]);
    int loaded = 0;
    for (int32_t i = 0; i < DbRoot.grpCount; ++i)
        loaded += DbRuntime.grps[i].refCount > 0;
    EXPECT_GT(loaded, 3);

    // Opening again closes and recreates the windows at their captured
    // places, and takes no second reference.
    const int32_t refs = DbRuntime.grps[4].refCount;
    // The move changes the window but not ToolLayout, which still says 400,60. The second
    // Tool_Open has to capture 420,80 before it destroys the window, or the list would come back
    // at the old place.
    HostDlg_MoveTo(DlgSim_Window(273), 420, 80);
    ASSERT_EQ(Tool_Open(), 1);
    EXPECT_EQ(Windows()[3], Win(8, 273, 420, 80, U8(u8"技集合体の一覧")));
    EXPECT_EQ(DbRuntime.grps[4].refCount, refs);
    EXPECT_EQ(NewMisses(), 0);
}

TEST_F(ToolFrame, PlacesOffTheScreenOpenClampedOntoIt) {
    struct Case {
        int32_t x, y;
        bool kept;
    };
    // The screen is 1280 x 1024; a model window 320 x 240.
    const Case cases[] = {
        {1280 - 32, 1024 - 32, true}, {1280 - 31, 500, false}, {-320 + 32, -240 + 32, true},
        {-320 + 31, 0, false},        {5000, 5000, false},     {-5000, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        Tool_Close();  // captures the last place; this one replaces it
        ToolLayout.pos[TW_MAIN] = {c.x, c.y};
        ASSERT_EQ(Tool_Open(), 1);
        int32_t rect[4];
        // The rectangle is left, top, right, bottom, so the last two entries are edges and not a
        // size.
        HostDlg_GetRect(DlgSim_Window(257), rect);
        if (c.kept) {
            EXPECT_EQ(rect[0], c.x);
            EXPECT_EQ(rect[1], c.y);
        } else {
            // A place that was not kept is not tied to one exact point; the whole window must lie
            // inside the screen.
            EXPECT_GE(rect[0], 0);
            EXPECT_GE(rect[1], 0);
            EXPECT_LE(rect[2], 1280);
            EXPECT_LE(rect[3], 1024);
        }
    }
}

TEST_F(ToolFrame, TogglesStoreTheirFlagsAndCloseTheirGroups) {
    ASSERT_EQ(Tool_Open(), 1);
    // One box drives a pair of windows: checking 1041 opens both the list and the settings and
    // stores a flag for both.
    ASSERT_EQ(DlgSim_Check(257, "1041", 1), DLGSIM_OK);
    EXPECT_TRUE(Tool_IsOpen(TW_GRP_LIST));
    EXPECT_TRUE(Tool_IsOpen(TW_GRP_SET));
    EXPECT_EQ(ToolLayout.flags[TW_GRP_LIST], 1);
    EXPECT_EQ(ToolLayout.flags[TW_GRP_SET], 1);
    // These groups go on and straight off again, so the flags checked further down come from 1041
    // and from the 1039 that is turned on after the loop.
    for (const char* id : {"1037", "1038", "1039", "1040"}) {
        SCOPED_TRACE(id);
        ASSERT_EQ(DlgSim_Check(257, id, 1), DLGSIM_OK);
        ASSERT_EQ(DlgSim_Check(257, id, 0), DLGSIM_OK);
    }
    ASSERT_EQ(DlgSim_Check(257, "1039", 1), DLGSIM_OK);
    EXPECT_EQ(ToolLayout.flags[TW_VOICEGRP_LIST], 1);
    EXPECT_EQ(ToolLayout.flags[TW_VOICEGRP_SET], 1);
    EXPECT_EQ(ToolLayout.flags[TW_OBJ_LIST], 0);

    // A window's own close box keeps the flag; the main window's close
    // leaves the others open.
    ASSERT_EQ(DlgSim_Close(268), DLGSIM_OK);
    // Tool_IsOpen tells what is on the screen now, while the flag tells what the next Tool_Open
    // brings back. They differ here on purpose.
    EXPECT_FALSE(Tool_IsOpen(TW_GRP_SET));
    EXPECT_EQ(ToolLayout.flags[TW_GRP_SET], 1);
    ASSERT_EQ(DlgSim_Close(257), DLGSIM_OK);
    EXPECT_FALSE(Tool_IsOpen(TW_MAIN));
    EXPECT_TRUE(Tool_IsOpen(TW_GRP_LIST));

    // The main window returns, and so does the settings window closed by its own box, because its
    // flag was still 1.
    ASSERT_EQ(Tool_Open(), 1);
    EXPECT_TRUE(Tool_IsOpen(TW_GRP_SET));
    // Unlike the close box, the toggle clears the flag too, so this group would stay closed at the
    // next opening.
    ASSERT_EQ(DlgSim_Check(257, "1041", 0), DLGSIM_OK);
    EXPECT_FALSE(Tool_IsOpen(TW_GRP_LIST));
    EXPECT_FALSE(Tool_IsOpen(TW_GRP_SET));
    EXPECT_EQ(ToolLayout.flags[TW_GRP_LIST], 0);
    // What stays open: the main window and the voice-group windows (the
    // sample has no voice group, so no voice list).
    EXPECT_EQ(Windows(), (std::vector<std::string>{
                             Win(0, 257, 0, 0, "Ossary"),
                             Win(4, 283, 0, 0, U8(u8"ボイスグループの一覧")),
                             Win(6, 282, 0, 0, U8(u8"ボイスグループ設定")),
                         }));
    EXPECT_EQ(NewMisses(), 0);
}

TEST_F(ToolFrame, TheLayoutRoundTripsThroughItsFile) {
    ToolLayout.flags[TW_GRP_LIST] = 1;
    ASSERT_EQ(Tool_Open(), 1);
    HostDlg_MoveTo(DlgSim_Window(257), 30, 40);
    HostDlg_MoveTo(DlgSim_Window(268), 700, 500);
    ASSERT_EQ(DlgSim_Check(257, "1039", 1), DLGSIM_OK);
    // The program's end: the windows go first, then the layout is saved.
    Tool_Close();
    EXPECT_TRUE(Windows().empty());
    // The moved window's place is already in ToolLayout after the closing alone, before the layout
    // file is written.
    EXPECT_EQ(ToolLayout.pos[TW_GRP_SET].x, 700);
    ASSERT_EQ(Tool_SaveLayout(), 1);
    // With the state in memory cleared, the places and flags checked below can have come from the
    // file alone.
    ClearToolState();
    ASSERT_EQ(Tool_LoadLayout(), 1);
    ASSERT_EQ(Tool_Open(), 1);
    const std::vector<std::string> lines = Windows();
    // The five are slots 0, 4, 6, 8 and 9, which makes the move-set settings the last line, index
    // 4.
    ASSERT_EQ(lines.size(), 5u);  // the voice-group windows too
    EXPECT_EQ(lines[0], Win(0, 257, 30, 40, "Ossary"));
    EXPECT_EQ(lines[4], Win(9, 268, 700, 500, U8(u8"技集合体設定")));
    EXPECT_EQ(HostDlg_GetCheck(DlgSim_Window(257), 1039), 1);
}

// Every control the tool's procedures address is in its layout with the
// kind they use it as.
TEST_F(ToolFrame, LayoutsHoldEveryControlOfTheirWindows) {
    struct Want {
        int32_t dlg;
        std::vector<std::string> controls;
    };
    // An entry is a control's id and its kind. The kind is part of the match, so a control that
    // exists under the right id but as another kind fails too.
    const std::vector<Want> wants = {
        {257,
         {"1037 check", "1038 check", "1039 check", "1040 check", "1041 check", "1042 check",
          "2553 button"}},
        {273,
         {"2720 button", "2721 button", "2722 button", "2723 button", "2724 list", "2725 check",
          "2726 button", "2727 button"}},
        {268,
         {"2555 edit", "1040 edit", "3 button", "2556 edit", "2557 edit", "2659 radio",
          "2660 radio", "2661 radio", "2662 radio", "2666 radio", "1037 check", "1038 check",
          "1039 check", "1041 check", "1045 check", "1052 button", "1053 button"}},
    };
    for (const Want& w : wants) {
        SCOPED_TRACE(w.dlg);
        const std::vector<std::string> have = DlgSim_TemplateControls(w.dlg);
        for (const std::string& c : w.controls) {
            // The wanted text has a space between id and kind; a second form with a tab is made so
            // that either separator in the template's line matches, as in "2720 button".
            std::string line = c;
            std::replace(line.begin(), line.end(), ' ', '\t');
            EXPECT_TRUE(std::find(have.begin(), have.end(), c) != have.end() ||
                        std::find(have.begin(), have.end(), line) != have.end())
                << c;
        }
    }
    // The disabled "(未定)" ones.
    ToolLayout.flags[TW_GRP_LIST] = 1;
    // Reading the templates needed no open window, but the enabled state belongs to a live one, so
    // the group is opened first.
    ASSERT_EQ(Tool_Open(), 1);
    for (int32_t id : {2662, 2663, 2664, 2665, 2666, 1039, 1041, 1042, 1043, 1044, 1045})
        EXPECT_EQ(HostDlg_IsEnabled(DlgSim_Window(268), id), 0) << id;
    EXPECT_EQ(NewMisses(), 0);
}

// The folder's files after a save, by name.
std::vector<std::string> SavedFiles(const std::string& root) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        // Names are taken relative to the root so that the lists of two different folders can be
        // compared.
        const std::string rel = std::filesystem::relative(e.path(), root).string();
        // The archives are the input of a save, not its result, and are left out along with the
        // directories.
        if (e.is_regular_file() && rel.find(".pac") == std::string::npos)
            names.push_back(rel);
    }
    // Directory iteration has no fixed order; unsorted, two equal folders could give different
    // lists.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(ToolFrame, AnUneditedSaveEqualsTheResave) {
    const char* bin = std::getenv("TESS_BINARY_DIR");
    // Building a std::string from a null pointer is undefined, so a missing variable has to end
    // the test here.
    ASSERT_NE(bin, nullptr);
    TempDir other("tess-resave");
    // The archives are copied before the tool saves, so both saves start from the same input.
    for (const char* name : {"Dat.pac", "Bmp.pac", "Se.pac"})
        std::filesystem::copy_file(dir_.At(name), other.At(name));
    // The change of folder stays inside the child shell, and the && makes a failed cd give a
    // non-zero status as well.
    const std::string command =
        "cd '" + other.path() + "' && '" + bin + "/tools/tesstool/tesstool' db resave >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);

    ASSERT_EQ(Tool_Open(), 1);
    ASSERT_EQ(DlgSim_Click(257, "2553"), DLGSIM_OK);
    const std::vector<std::string> files = SavedFiles(dir_.path());
    // The name lists must agree first; after that, one loop over this side's files covers the
    // other side's too.
    ASSERT_EQ(files, SavedFiles(other.path()));
    // Two saves that wrote nothing would also be equal, so two files known to belong to a save are
    // looked for by name.
    EXPECT_NE(std::find(files.begin(), files.end(), "Dat/Morvane.osy"), files.end());
    EXPECT_NE(std::find(files.begin(), files.end(), "Script/OSY.h"), files.end());
    for (const std::string& f : files) {
        std::ifstream in(other.At(f), std::ios::binary);
        EXPECT_EQ(Bytes(f), std::string(std::istreambuf_iterator<char>(in), {})) << f;
    }
    // rfind with position 0 tests for a prefix: a save that succeeds must not have shown a message
    // box.
    for (const std::string& line : Events())
        EXPECT_NE(line.rfind("box", 0), 0u) << line;
}

// A folder that refuses writes: as root a plain mode does not stop the
// writer, so the folder is also made immutable where the system allows it.
bool Refuse(const std::string& folder, bool refuse) {
    if (refuse) {
        chmod(folder.c_str(), 0555);
        std::system(("chattr +i '" + folder + "' 2>/dev/null").c_str());
        // The results of chmod and chattr are not relied on. Creating a file is the real test, and
        // true is returned when that fails.
        const std::string probe = folder + "/.probe";
        if (FILE* f = std::fopen(probe.c_str(), "w")) {
            std::fclose(f);
            std::remove(probe.c_str());
            // The folder still has its read-only mode at this point, so the caller must undo it
            // with a second call even after false.
            return false;
        }
        return true;
    }
    // The immutable flag has to go first, since the mode of an immutable folder cannot be changed.
    std::system(("chattr -i '" + folder + "' 2>/dev/null").c_str());
    chmod(folder.c_str(), 0755);
    return true;
}

TEST_F(ToolFrame, AFolderRefusingWritesKeepsTheOldFilesAndSaysSo) {
    ASSERT_EQ(Tool_Open(), 1);
    // This first save puts the files on disk that the refused one must leave as they are.
    ASSERT_EQ(Tool_SaveProject(), 1);
    const std::string project = Bytes("Dat/Morvane.osy");
    const std::string hero = Bytes("Dat/Hero.wa2");
    // An empty result before and after would compare equal and prove nothing.
    ASSERT_FALSE(hero.empty());
    // The edit makes the next save differ from the files on disk; without it, an overwritten
    // project file could look untouched.
    std::strcpy(DbRoot.grps[0].name, "changed");
    if (!Refuse(dir_.At("Dat"), true)) {
        Refuse(dir_.At("Dat"), false);
        GTEST_SKIP() << "the folder cannot be made to refuse writes here";
    }
    Events().clear();
    // The result is kept and checked after the folder is writable again, because an assertion that
    // left the test earlier would leave the folder locked for the cleanup.
    const int saved = Tool_SaveProject();
    Refuse(dir_.At("Dat"), false);
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(Bytes("Dat/Morvane.osy"), project);
    EXPECT_EQ(Bytes("Dat/Hero.wa2"), hero);
    // The failures are gathered into one box instead of one per file, and the check also guards
    // the index below.
    ASSERT_EQ(Events().size(), 1u);
    const std::string& box = Events()[0];
    EXPECT_EQ(box.rfind("box\t", 0), 0u) << box;
    EXPECT_NE(box.find("Dat\\Morvane.osy"), std::string::npos) << box;
    EXPECT_NE(box.find("Hero.wa2"), std::string::npos) << box;
    EXPECT_NE(box.find("Effect.wa2"), std::string::npos) << box;
    EXPECT_NE(box.find("Target.wa2"), std::string::npos) << box;  // the last file, not cut
    // Many sets share Hero.wa2: it is named once.
    EXPECT_EQ(box.find("Hero.wa2"), box.rfind("Hero.wa2")) << box;
    // A refused save must not leave a partly written file behind under a temporary name.
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir_.At("Dat")))
        left.push_back(e.path().filename().string());
    for (const std::string& name : left)
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

}  // namespace
