// Test helper for the move editor: a headless host with the dialog model,
// a database in memory with one move set whose moves the test builds, the
// move editor's windows read back through the model (rows as cells), and
// a queue of actions that a modal dialog runs while it is open. Every
// control call of the code under test must find its control (the model's
// miss counter stays where it was).
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/database.h"
#include "engine/moveset.h"
#include "platform/host/host.h"
#include "platform/host/host_dialog.h"
#include "platform/host/host_dialogsim.h"
#include "platform/io/gamestate.h"
#include "tests/platform/host/host_test_util.h"
#include "tests/tool/tool_fixture.h"
#include "tool/frame.h"
#include "tool/movectx.h"

namespace tool_test {

class MoveEditTest : public HeadlessTool {
protected:
    void SetUp() override {
        HeadlessTool::SetUp();
        GameMode = GM_ADVENTURE;
        Modal().clear();
        DlgSim_SetModalDriver(&RunQueued);
        AddSet();
        ToolGrpSelection = 0;
    }
    void TearDown() override {
        Tool_Close();
        EXPECT_EQ(NewMisses(), 0) << "a control call missed its control";
        EXPECT_TRUE(Modal().empty()) << "modal actions left unrun";
        DlgSim_SetModalDriver(nullptr);
        ToolGrpSelection = -1;
        ToolGrpBodies = nullptr;
        MoveContext = MoveContextState{};
        Db_FreeAll();
        HeadlessTool::TearDown();
    }

    // A move set appended to the database (loaded, no moves).
    void AddSet() {
        const int32_t at = DbRoot.grpCount;
        ASSERT_EQ(Grp_Add(&DbRoot.grps, &DbRoot.grpCount, at), 1);
        int32_t bodies = at, runtimes = at;
        ASSERT_EQ(GrpBody_Add(&DbRoot.bodies, &bodies, at), 1);
        ASSERT_EQ(GrpRuntime_Add(&DbRuntime.grps, &runtimes, at), 1);
    }
    GrpBody& Body() { return DbRoot.bodies[0]; }
    // A move appended to set 0 with blocks and BLOCK steps.
    WazaRecord& AddMove(int32_t blocks, int32_t steps, const char* name = nullptr) {
        GrpBody& b = Body();
        EXPECT_EQ(Waza_Add(&b.moves, &b.moveCount, b.moveCount), 1);
        WazaRecord& m = b.moves[b.moveCount - 1];
        for (int32_t i = 0; i < blocks; ++i)
            EXPECT_EQ(WazaBlock_Add(&m.blocks, &m.blockCount, i), 1);
        for (int32_t i = 0; i < steps; ++i)
            EXPECT_EQ(MoveStep_Add(&m.steps, &m.stepCount, i), 1);
        if (name)
            std::snprintf(m.name, sizeof m.name, "%s", name);
        return m;
    }
    WazaRecord& Move(int32_t i) { return Body().moves[i]; }

    // The cells of a list row as the runner prints them (UTF-8).
    static std::vector<std::string> Cells(int32_t dlg, const std::string& list, int32_t row) {
        std::vector<std::string> lines;
        EXPECT_EQ(DlgSim_Dump(dlg, list, &lines), DLGSIM_OK);
        for (const std::string& line : lines) {
            std::vector<std::string> f = Split(line);
            if (f.size() >= 6 && f[0] == "row" && f[1] == std::to_string(row))
                return std::vector<std::string>(f.begin() + 6, f.end());
        }
        ADD_FAILURE() << "no row " << row;
        return {};
    }
    // "FG BG" of a row (RRGGBB each).
    static std::string Colours(int32_t dlg, const std::string& list, int32_t row) {
        std::vector<std::string> lines;
        EXPECT_EQ(DlgSim_Dump(dlg, list, &lines), DLGSIM_OK);
        for (const std::string& line : lines) {
            std::vector<std::string> f = Split(line);
            if (f.size() >= 6 && f[0] == "row" && f[1] == std::to_string(row))
                return f[4] + " " + f[5];
        }
        return "";
    }
    static int32_t Rows(int32_t dlg, int32_t list) {
        return HostDlg_LvRowCount(DlgSim_Window(dlg), list);
    }
    static std::vector<std::string> Split(const std::string& line) {
        std::vector<std::string> out;
        std::string cell;
        std::istringstream in(line);
        while (std::getline(in, cell, '\t'))
            out.push_back(cell);
        if (!line.empty() && line.back() == '\t')
            out.push_back("");
        return out;
    }

    // What the next modal dialogs do, one action a call of the model.
    static std::deque<std::function<void()>>& Modal() {
        static std::deque<std::function<void()>> queue;
        return queue;
    }
    static int RunQueued() {
        if (Modal().empty())
            return 0;
        std::function<void()> action = std::move(Modal().front());
        Modal().pop_front();
        action();
        return 1;
    }
};

}  // namespace tool_test
