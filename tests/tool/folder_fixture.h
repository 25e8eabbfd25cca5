// A project written into a fresh folder that is the current one and the
// base folder: its data folders mounted as the battle-side archive, the
// project file and set 0 loaded; saved and read back again; the tool's
// state cleared before and after. A test's fixture writes the files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/database.h"
#include "engine/moveset.h"
#include "platform/io/archives.h"
#include "platform/io/pacarchive.h"
#include "tests/tool/moveedit_fixture.h"
#include "tool/frame.h"
#include "tool/layout.h"
#include "tool/toolrefs.h"

namespace tool_test {

class FolderProjectTest : public MoveEditTest {
protected:
    // The folder's name and the data folders mounted (besides "Dat").
    FolderProjectTest(const char* name, std::vector<std::string> folders)
        : dir_(name), folders_(std::move(folders)) {}

    void SetUp() override {
        MoveEditTest::SetUp();
        Db_FreeAll();
        ASSERT_FALSE(dir_.path().empty());
        saved_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
        WriteProject();
    }
    void TearDown() override {
        MoveEditTest::TearDown();
        ToolRefs_Forget();
        ToolSelection = ToolSelectionState{};
        ToolLayout = ToolLayoutRecord{};
        BattleArchive = nullptr;
        if (!saved_.empty())
            std::filesystem::current_path(saved_);
    }
    // The fixture's files written and loaded (Load), the tool's state cleared.
    virtual void WriteProject() = 0;
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(dir_.At(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The folders mounted as the battle-side archive (again after a save
    // changed the files), the project and its move set loaded.
    void Load() {
        archive_.Init();
        ASSERT_EQ(archive_.AddFolder("Dat"), 1);
        for (const std::string& folder : folders_)
            ASSERT_EQ(archive_.AddFolder(folder.c_str()), 1);
        BattleArchive = &archive_;
        ASSERT_EQ(Db_Load("Dat\\Morvane.osy"), 1);
        ASSERT_EQ(Grp_Load(0), 1);
        ToolGrpSelection = 0;
    }
    // Back to the fixture's project (for the next case of a table).
    void Reset() {
        Tool_Close();
        ToolRefs_Forget();
        Db_FreeAll();
        WriteProject();
    }
    // Saved, freed and read back.
    void SaveAndReload() {
        ASSERT_EQ(Tool_SaveProject(), 1);
        Tool_Close();
        ToolRefs_Forget();
        Db_FreeAll();
        Load();
    }

    TempDir dir_;
    std::filesystem::path saved_;
    std::vector<std::string> folders_;
    PacArchive archive_;
};

}  // namespace tool_test
