// Test helpers of the tool's tests: a headless host with the dialog layer's
// model started, its event lines collected, torn down after each test; and
// the same over a copy of the built sample's project.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/database.h"
#include "engine/moveset.h"
#include "platform/host/host.h"
#include "platform/host/host_dialog.h"
#include "platform/host/host_dialogsim.h"
#include "platform/io/archives.h"
#include "platform/io/gamestate.h"
#include "platform/io/pacarchive.h"
#include "platform/io/path.h"
#include "tests/platform/host/host_test_util.h"
#include "tests/support/temp_dir.h"
#include "tool/frame.h"
#include "tool/layout.h"

class HeadlessTool : public ::testing::Test {
protected:
    void SetUp() override {
        tracePath_ = ::testing::TempDir() + "tess_tool_" + std::to_string(getpid()) + ".txt";
        std::remove(tracePath_.c_str());
        HostOptions options;
        options.headless = true;
        options.tracePath = tracePath_;
        options.screenWidth = 1280;
        options.screenHeight = 1024;
        ASSERT_TRUE(Host_Init(options));
        ASSERT_EQ(HostDlg_Start(), 1);
        Events().clear();
        DlgSim_SetEventSink([](const std::string& line) { Events().push_back(line); });
        misses_ = HostDlg_Misses();
    }
    void TearDown() override {
        HostDlg_DestroyAll();
        DlgSim_SetEventSink(nullptr);
        Host_Quit();
        std::remove(tracePath_.c_str());
    }
    // The event lines reported since SetUp.
    static std::vector<std::string>& Events() {
        static std::vector<std::string> events;
        return events;
    }
    // Control calls that missed their control since SetUp.
    int32_t NewMisses() const { return HostDlg_Misses() - misses_; }
    static std::string U8(const char8_t* s) { return hosttest::U8(s); }

    std::string tracePath_;
    int32_t misses_ = 0;
};

// A copy of the built sample's battle-side archives in a fresh folder that
// is the current one and the base folder, mounted as the battle-side
// archive, its project database loaded; the tool's state cleared before and
// after.
class ToolProject : public HeadlessTool {
protected:
    void SetUp() override {
        HeadlessTool::SetUp();
        const char* bin = std::getenv("TESS_BINARY_DIR");
        const std::string sample = bin ? std::string(bin) + "/sample/" : "";
        if (sample.empty() || !std::filesystem::exists(sample + "Dat.pac"))
            GTEST_SKIP() << "no built sample";
        ASSERT_FALSE(dir_.path().empty());
        for (const char* name : {"Dat.pac", "Bmp.pac", "Se.pac"})
            std::filesystem::copy_file(sample + name, dir_.At(name));
        saved_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
        ASSERT_TRUE(Mount());
        ASSERT_EQ(Db_Load("Dat\\Morvane.osy"), 1);
        ASSERT_GT(DbRoot.grpCount, 3);
        ClearToolState();
    }
    void TearDown() override {
        Tool_Close();
        HeadlessTool::TearDown();
        Db_FreeAll();
        ClearToolState();
        BattleArchive = nullptr;
        GameMode = GM_ADVENTURE;
        if (!saved_.empty())
            std::filesystem::current_path(saved_);
    }
    // The battle-side archive as debug mode mounts it: the loose folders
    // first, then the archive files.
    bool Mount() {
        archive_.Init();
        for (const char* name : {"Dat", "Bmp", "Se"}) {
            if (std::filesystem::is_directory(dir_.At(name)) && !archive_.AddFolder(name))
                return false;
        }
        for (const char* name : {"Dat.pac", "Bmp.pac", "Se.pac"}) {
            if (!archive_.OpenPac(name))
                return false;
        }
        BattleArchive = &archive_;
        return Path_SetBaseDir() == 1;
    }
    static void ClearToolState() {
        ToolSelection = ToolSelectionState{};
        ToolLayout = ToolLayoutRecord{};
        ToolGrpBodies = nullptr;
        ToolGrpSelection = -1;
    }
    // The bytes of a file of the folder ("" when there is none).
    std::string Bytes(const std::string& name) const {
        std::ifstream in(dir_.At(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The trace lines of kind "tool" (their text from "open"/"close" on).
    std::vector<std::string> ToolTrace() const {
        std::ifstream in(tracePath_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find(" tool ");
            if (at != std::string::npos)
                lines.push_back(line.substr(at + 6));
        }
        return lines;
    }

    TempDir dir_{"tess-tool"};
    std::filesystem::path saved_;
    PacArchive archive_;
};
