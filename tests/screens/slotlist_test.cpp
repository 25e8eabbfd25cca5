// The rows of the save slot list: the cells of a slot number, what a row
// renders from its slot's header, the rows that take their neighbour's
// texts when the list scrolls, the opening one row after another (and at
// once with InstantMenus), the slide out, and where a row can be hovered.
#include "screens/slotlist.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "adv/message.h"
#include "adv/saveload.h"
#include "adv/text.h"
#include "tests/screens/screens_fixture.h"
#include "tools/fixtures/scriptasm.h"

namespace screens_test {
namespace {

std::string U8(const char8_t* s) {
    // A u8 literal is made of char8_t in C++20, which std::string cannot be built from. Reading
    // the same bytes through a char pointer is allowed and leaves the UTF-8 unchanged.
    return reinterpret_cast<const char*>(s);
}

class SlotRows : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        ObjManager->WatchPointers(UiSlots, UI_BUTTON_COUNT);
        Config.slotListTop = 0;
        Config.optInstantMenus = 0;
        // Chapter -1 marks an empty slot. Zero would not do, because a header of chapter 0 counts
        // as used.
        for (SaveSlotHeader& h : SlotHeaders)
            h.chapter = -1;
        for (int32_t i = 0; i < 10; ++i) {
            ObjectParams p;
            // Word 1 is the row's index, so with the list top at 0, row i shows slot i.
            p.w[1] = i;
            rows_[i] = static_cast<SaveSlotButton*>(
                Adv_AddObject(Screen_New(SCREEN_SAVE_SLOT_BUTTON), &p));
        }
        // Rows just added are still pending; this step makes them live before the test body
        // starts.
        Step();
    }
    void TearDown() override {
        // The headers, UiSlots and SaveBarObject are globals that outlast a test, so they are
        // reset here. SaveBarObject may point at bar_, which dies with the fixture.
        for (SaveSlotHeader& h : SlotHeaders)
            h = SaveSlotHeader{};
        for (ScreenObject*& slot : UiSlots)
            slot = nullptr;
        SaveBarObject = nullptr;
        ScreensTest::TearDown();
    }
    // One frame without drawing. Objects added during the update are flushed in after it, and the
    // dead are deleted last.
    void Step() {
        ObjManager->UpdateAll();
        ObjManager->FlushPending();
        ObjManager->DeleteDead();
    }
    SaveSlotButton* rows_[10] = {};
    // Takes the place of the save bar in the hover test, where only its x is set.
    ScreenObject bar_;
};

// Up to 99 the number itself is drawn; from 100 the AUTO cell stands above the number less 99, so
// 105 gives 6. The tick picks the digit, and two digits stand 4 either side of the x of a single
// one: 8 and 16 around 12.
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
        // Three cells are the longest case: the AUTO cell and two digits, as for 109.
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
    // Empties the pending queue, so that the list below holds only what the next Refresh adds.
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
    // Only the chapter decides whether a slot is empty, so a zero date is still printed. The year
    // is not padded, while the other fields take two digits.
    EXPECT_EQ(PendingTexts(), (std::vector<std::string>{"far", "0/00/00 00:00:00"}));
}

// A header as a file holds it, each word set alone to values a damaged or
// edited file could hold: read at start-up, drawn by its row and by the
// slot's hint window of the save bar.
TEST_F(SlotRows, HostileHeaderWordsAreDrawnWithinTheirFields) {
    std::snprintf(ChapterInfo[2].name, sizeof ChapterInfo[2].name, "%s", "CH2");
    // The save names the running script, which its check opens.
    std::vector<uint8_t> script;
    std::string error;
    ASSERT_EQ(ScriptAsm_Assemble(":0\ncmd 4", &script, &error), 1) << error;
    PutFile("Test.bin", std::string(script.begin(), script.end()));
    std::strcpy(Save.scriptName, "Test.bin");
    Save.chapter = 2;
    ASSERT_EQ(Adv_SaveGame(3), 1);
    // File numbers run one above the slot index: slot 3 is Save004.dat.
    const std::string path = At("Save/Save004.dat");
    std::vector<uint8_t> good;
    {
        std::ifstream in(path, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The cases patch a copy of this buffer at header offsets, so a file too short must end the
    // test here.
    ASSERT_GT(good.size(), size_t(SAVE_BLOCKS_OFFSET));
    Save_LoadSlotHeaders();
    ASSERT_EQ(SlotHeaders[3].chapter, 2);
    struct Case {
        std::string what;
        size_t at;  // within the header
        std::vector<uint8_t> bytes;
    };
    // Lowest byte first, as the header's words are stored: 44 becomes 2C 00 00 00.
    auto bytesOf = [](uint32_t v) {
        return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16),
                                    uint8_t(v >> 24)};
    };
    // Each caption fills its whole field and leaves no terminating zero, so the reader has to
    // supply the end itself.
    std::vector<Case> cases = {
        {"caption of 0xFF bytes", offsetof(SaveSlotHeader, caption),
         std::vector<uint8_t>(SAVE_CAPTION_SIZE, 0xFF)},
        {"caption of lead bytes", offsetof(SaveSlotHeader, caption),
         std::vector<uint8_t>(SAVE_CAPTION_SIZE, 0x81)},
        {"caption of markup", offsetof(SaveSlotHeader, caption),
         std::vector<uint8_t>(SAVE_CAPTION_SIZE, '@')},
    };
    const struct {
        const char* name;
        size_t at;
    } words[] = {
        {"chapter", offsetof(SaveSlotHeader, chapter)},
        {"captionColour", offsetof(SaveSlotHeader, captionColour)},
        {"year", offsetof(SaveSlotHeader, year)},
        {"month", offsetof(SaveSlotHeader, month)},
        {"second", offsetof(SaveSlotHeader, second)},
    };
    // Five words by five values add 25 cases to the three captions. The name prints the value as
    // signed, so 0xFFFFFFFF reads as -1.
    for (const auto& w : words)
        for (uint32_t v : {0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 1u << 30, 44u})
            cases.push_back(
                {std::string(w.name) + " " + std::to_string(int32_t(v)), w.at, bytesOf(v)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from the sound file each time keeps the damage to one field per case.
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + SAVE_HEADER_OFFSET + c.at, c.bytes.data(), c.bytes.size());
        {
            // The inner scope closes the stream, so the bytes are on disk before the headers are
            // read again.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        Save_LoadSlotHeaders();
        const SaveSlotHeader& h = SlotHeaders[3];
        // strnlen returns the full size when it finds no zero, so a smaller result proves the
        // caption is terminated.
        EXPECT_LT(strnlen(h.caption, SAVE_CAPTION_SIZE), size_t(SAVE_CAPTION_SIZE));
        EXPECT_TRUE(h.captionColour >= 0 && h.captionColour <= CAPTION_COLOUR_PLAIN);
        rows_[3]->Refresh(0);
        const ObjectParams hintWords = Words({{1, 3}, {2, 454}, {3, 200}});
        ScreenObject* hint = Adv_AddObject(Screen_New(SCREEN_HINT_WINDOW), &hintWords);
        // Nothing is compared after drawing; the frames only have to run through without a fault.
        for (int32_t frame = 0; frame < 4; ++frame) {
            Step();
            ObjManager->DrawAll();
        }
        if (hint)
            hint->Kill();
        Step();
    }
}

TEST_F(SlotRows, ScrollingTakesTheNeighboursTexts) {
    struct Case {
        int32_t from, delta;
        int32_t renderedRow;  // the one row rendered from its header
    };
    // Scrolling by -1 from 5 brings slot 4 into row 0, and by 1 brings slot 15 into row 9. By 2
    // from 0, rows 8 and 9 both need new texts, so no single row is named.
    const Case cases[] = {{5, -1, 0}, {5, 1, 9}, {0, 2, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " by " + std::to_string(c.delta));
        Config.slotListTop = c.from;
        for (SaveSlotButton* row : rows_)
            row->Refresh(0);
        int32_t before[10];
        for (int32_t i = 0; i < 10; ++i)
            before[i] = rows_[i]->renders;
        // The new top is set before the call, which is told only how far the list moved.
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
    // The first frame in which each row was seen open; 0 means not yet.
    int32_t opened[10] = {};
    for (int32_t frame = 1; frame <= 30; ++frame) {
        Step();
        for (int32_t i = 0; i < 10; ++i)
            if (!opened[i] && rows_[i]->state == SLOT_ROW_OPEN)
                opened[i] = frame;
    }
    for (int32_t i = 0; i < 10; ++i) {
        // A slide takes 12 frames and each row starts one frame after the row above, so row 9
        // opens at frame 21, inside the 30 stepped.
        EXPECT_EQ(opened[i], 12 + i) << "row " << i;
        EXPECT_EQ(rows_[i]->GetX(), 0);
    }
    // Closing slides out from the open place and ends closed.
    rows_[0]->Close();
    EXPECT_EQ(rows_[0]->state, 4);
    int32_t frames = 0;
    // The limit ends the loop if the row never closes; the count below then fails instead of the
    // test hanging.
    while (rows_[0]->state != SLOT_ROW_CLOSED && frames < 30) {
        Step();
        ++frames;
    }
    EXPECT_EQ(frames, 12);

    // With InstantMenus every row is open at once.
    Config.optInstantMenus = 1;
    // Row 0 is already closed here and the others are open; all must read closed with no frame
    // stepped between.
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
    // Row 2 starts at y 24 + 40 * 2 = 104 and is 40 high, so y 144 already belongs to row 3. A
    // closed row is hit only over its cell on the bar, an open one across the screen up to the
    // scroll bar's strip.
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
        // The state is set directly and no frame is stepped, so the sliding row stays in state 2
        // while it is tested.
        rows_[2]->state = c.state;
        bar.x = c.barX;
        EXPECT_EQ(rows_[2]->HitTestPixel(c.px, c.py), c.hit) << c.name;
    }
}

}  // namespace
}  // namespace screens_test
