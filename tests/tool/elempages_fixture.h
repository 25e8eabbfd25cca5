// Test helper for the element pages of the algorithm info window: the page
// of a tab over the current move's lists, its rows as cells, and the
// actions of the modal editors that run next (in order, nested modals
// included).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/tool/moveedit_fixture.h"
#include "tool/elempage.h"

namespace tool_test {

using RowCells = std::vector<std::string>;
using hosttest::U8;

class ElementPages : public MoveEditTest {
protected:
    // The page of tab over the move's lists (the move has one block).
    static void Show(int32_t tab) {
        AlgInfo_InstallPageKinds();
        MoveEditor_Open();
        EXPECT_EQ(DlgSim_Tab(210, tab), DLGSIM_OK);
    }
    // The cells after "No" of a page's row.
    static RowCells PageRow(int32_t page, int32_t row) {
        RowCells cells = Cells(page, "list", row);
        if (!cells.empty())
            cells.erase(cells.begin());
        return cells;
    }
    static std::string Text(int32_t dlg, int32_t id) {
        std::string sjis;
        HostDlg_GetText(DlgSim_Window(dlg), id, &sjis);
        return Host_SjisToUtf8(sjis);
    }
    static bool Enabled(int32_t dlg, int32_t id) {
        return HostDlg_IsEnabled(DlgSim_Window(dlg), id) != 0;
    }
    static int32_t Sel(int32_t dlg, int32_t list) {
        return HostDlg_LvGetSel(DlgSim_Window(dlg), list);
    }
    // The actions of the modals that run next, in order.
    static void Then(std::function<void()> f) { Modal().push_back(std::move(f)); }
    static void Type(int32_t dlg, int32_t id, const char* text) {
        Then([=] { EXPECT_EQ(DlgSim_Type(dlg, std::to_string(id), text), DLGSIM_OK) << id; });
    }
    static void Click(int32_t dlg, int32_t id) {
        Then([=] { EXPECT_EQ(DlgSim_Click(dlg, std::to_string(id)), DLGSIM_OK) << id; });
    }
    static void Check(int32_t dlg, int32_t id, int on) {
        Then([=] { EXPECT_EQ(DlgSim_Check(dlg, std::to_string(id), on), DLGSIM_OK) << id; });
    }
    static void Row(int32_t dlg, int32_t id, int32_t row) {
        Then([=] { EXPECT_EQ(DlgSim_Row(dlg, std::to_string(id), row), DLGSIM_OK) << id; });
    }
};

template <typename T>
inline bool SameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline RowCells U8s(std::initializer_list<const char8_t*> texts) {
    RowCells out;
    for (const char8_t* t : texts)
        out.push_back(U8(t));
    return out;
}

}  // namespace tool_test
