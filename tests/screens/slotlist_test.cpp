// The rows of the save slot list: the cells of a slot number, what a row
// renders from its slot's header, the rows that take their neighbour's
// texts when the list scrolls, the opening one row after another (and at
// once with InstantMenus), the slide out, and where a row can be hovered.
#include "screens/slotlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adv/message.h"
#include "adv/saveload.h"
#include "adv/text.h"
#include "tests/screens/screens_fixture.h"

namespace screens_test {
namespace {

std::string U8(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

class SlotRows : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        ObjManager->WatchPointers(UiSlots, UI_BUTTON_COUNT);
        Config.slotListTop = 0;
        Config.optInstantMenus = 0;
        for (SaveSlotHeader& h : SlotHeaders)
            h.chapter = -1;
        for (int32_t i = 0; i < 10; ++i) {
            ObjectParams p;
            p.w[1] = i;
            rows_[i] = static_cast<SaveSlotButton*>(
                Adv_AddObject(Screen_New(SCREEN_SAVE_SLOT_BUTTON), &p));
        }
        Step();
    }
    void TearDown() override {
        for (SaveSlotHeader& h : SlotHeaders)
            h = SaveSlotHeader{};
        for (ScreenObject*& slot : UiSlots)
            slot = nullptr;
        SaveBarObject = nullptr;
        ScreensTest::TearDown();
    }
    void Step() {
        ObjManager->UpdateAll();
        ObjManager->FlushPending();
        ObjManager->DeleteDead();
    }
    SaveSlotButton* rows_[10] = {};
    ScreenObject bar_;
};

TEST(SlotNumber, CellsOfTheNumber) {
    struct Case {
        int32_t n;
        std::vector<std::vector<int32_t>> cells;  // anim, tick, x, y
    };
    const Case cases[] = {
        {1, {{0, 1, 12, 20}}},
        {10, {{0, 1, 8, 20}, {0, 0, 16, 20}}},
        {99, {{0, 9, 8, 20}, {0, 9, 16, 20}}},
        {100, {{2, 0, 12, 13}, {1, 1, 12, 27}}},                 // AUTO 1
        {105, {{2, 0, 12, 13}, {1, 6, 12, 27}}},                 // AUTO 6
        {109, {{2, 0, 12, 13}, {1, 1, 8, 27}, {1, 0, 16, 27}}},  // AUTO 10
    };
    for (const Case& c : cases) {
        SlotNumberCell cells[3];
        const int32_t count = Slot_NumberCells(c.n, cells);
        std::vector<std::vector<int32_t>> got;
        for (int32_t i = 0; i < count; ++i)
            got.push_back({cells[i].anim, cells[i].tick, cells[i].x, cells[i].y});
        EXPECT_EQ(got, c.cells) << c.n;
    }
}

TEST_F(SlotRows, ARowShowsItsSlotsHeader) {
    std::snprintf(ChapterInfo[2].name, sizeof ChapterInfo[2].name, "%s", "CH2");
    SaveSlotHeader& h = SlotHeaders[3];
    h.chapter = 2;
    std::snprintf(h.caption, sizeof h.caption, "%s", "caption");
    h.year = 2026;
    h.month = 12;
    h.day = 9;
    h.hour = 7;
    h.minute = 5;
    h.second = 3;
    Step();
    rows_[3]->Refresh(0);
    EXPECT_EQ(PendingTexts(), (std::vector<std::string>{"CH2", "caption", "2026/12/09 07:05:03"}));
    Step();
    rows_[4]->Refresh(0);
    EXPECT_EQ(PendingTexts(), std::vector<std::string>{U8(u8"<<　ＮＯ　ＤＡＴＡ　>>")});
    // A header of chapter 0 is a used slot; a chapter outside the table
    // shows no label but its caption.
    Step();
    SlotHeaders[4].chapter = 900;
    std::snprintf(SlotHeaders[4].caption, sizeof SlotHeaders[4].caption, "%s", "far");
    rows_[4]->Refresh(0);
    EXPECT_EQ(PendingTexts(), (std::vector<std::string>{"far", "0/00/00 00:00:00"}));
}

TEST_F(SlotRows, ScrollingTakesTheNeighboursTexts) {
    struct Case {
        int32_t from, delta;
        int32_t renderedRow;  // the one row rendered from its header
    };
    const Case cases[] = {{5, -1, 0}, {5, 1, 9}, {0, 2, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " by " + std::to_string(c.delta));
        Config.slotListTop = c.from;
        for (SaveSlotButton* row : rows_)
            row->Refresh(0);
        int32_t before[10];
        for (int32_t i = 0; i < 10; ++i)
            before[i] = rows_[i]->renders;
        Config.slotListTop = c.from + c.delta;
        AdvGame->ScrollSlotList(c.delta);
        for (int32_t i = 0; i < 10; ++i) {
            EXPECT_EQ(rows_[i]->shownSlot, c.from + c.delta + i) << "row " << i;
            const bool rendered = i == c.renderedRow || (c.delta == 2 && i >= 8);
            EXPECT_EQ(rows_[i]->renders - before[i], rendered ? 1 : 0) << "row " << i;
        }
    }
}

TEST_F(SlotRows, RowsOpenOneAfterAnother) {
    for (SaveSlotButton* row : rows_)
        row->BeginOpen();
    EXPECT_EQ(rows_[0]->state, 2);
    EXPECT_EQ(rows_[1]->state, 1);
    int32_t opened[10] = {};
    for (int32_t frame = 1; frame <= 30; ++frame) {
        Step();
        for (int32_t i = 0; i < 10; ++i)
            if (!opened[i] && rows_[i]->state == SLOT_ROW_OPEN)
                opened[i] = frame;
    }
    for (int32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(opened[i], 12 + i) << "row " << i;
        EXPECT_EQ(rows_[i]->GetX(), 0);
    }
    // Closing slides out from the open place and ends closed.
    rows_[0]->Close();
    EXPECT_EQ(rows_[0]->state, 4);
    int32_t frames = 0;
    while (rows_[0]->state != SLOT_ROW_CLOSED && frames < 30) {
        Step();
        ++frames;
    }
    EXPECT_EQ(frames, 12);

    // With InstantMenus every row is open at once.
    Config.optInstantMenus = 1;
    for (SaveSlotButton* row : rows_)
        row->Close();
    for (SaveSlotButton* row : rows_) {
        EXPECT_EQ(row->state, SLOT_ROW_CLOSED);
        row->BeginOpen();
        EXPECT_EQ(row->state, SLOT_ROW_OPEN);
    }
}

TEST_F(SlotRows, WhereARowIsHovered) {
    ScreenObject& bar = bar_;
    SaveBarObject = &bar_;
    struct Case {
        const char* name;
        int32_t state, barX, px, py;
        bool hit;
    };
    const Case cases[] = {
        {"closed, the bar in, its cell", SLOT_ROW_CLOSED, 616, 620, 24 + 40 * 2 + 5, true},
        {"closed, the bar in, beside it", SLOT_ROW_CLOSED, 616, 600, 24 + 40 * 2 + 5, false},
        {"closed, the bar out", SLOT_ROW_CLOSED, 640, 639, 24 + 40 * 2 + 5, false},
        {"closed, another row's height", SLOT_ROW_CLOSED, 616, 620, 24 + 40 * 3, false},
        {"open, across the screen", SLOT_ROW_OPEN, 616, 10, 24 + 40 * 2, true},
        {"open, the scroll bar's strip", SLOT_ROW_OPEN, 616, 620, 24 + 40 * 2, false},
        {"sliding in", 2, 616, 10, 24 + 40 * 2, false},
    };
    for (const Case& c : cases) {
        rows_[2]->state = c.state;
        bar.x = c.barX;
        EXPECT_EQ(rows_[2]->HitTestPixel(c.px, c.py), c.hit) << c.name;
    }
}

}  // namespace
}  // namespace screens_test
