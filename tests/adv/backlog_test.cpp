// The backlog's lines: the newest 128 kept, texts cut at a character
// boundary, appends, and records read back from a saved state.
#include "adv/backlog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "adv/config.h"

namespace {

class BacklogLines : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(&Save, 0, sizeof Save);
        Adv_ClearBacklog();
    }
    void TearDown() override { Adv_ClearBacklog(); }
};

// Two bytes of one character ("あ" in Shift-JIS).
const std::string kWide = "\x82\xA0";

TEST_F(BacklogLines, TheHundredAndTwentyNinthLineDropsTheFirst) {
    for (int i = 0; i < 129; ++i)
        Adv_AddBacklog(uint32_t(i % 20), -1, ("line " + std::to_string(i)).c_str());
    ASSERT_EQ(Adv_BacklogCount(), 128);
    EXPECT_STREQ(Adv_BacklogRecord(0)->text, "line 1");
    EXPECT_STREQ(Adv_BacklogRecord(127)->text, "line 128");
    EXPECT_EQ(Adv_BacklogRecord(127)->speaker, 128u % 20);
    EXPECT_EQ(Adv_BacklogRecord(128), nullptr);
}

TEST_F(BacklogLines, LongTextsAreCutAtACharacterBoundary) {
    struct Case {
        const char* name;
        std::string text;
        size_t kept;
    };
    const Case cases[] = {
        {"1,023 bytes fit", std::string(1023, 'a'), 1023},
        {"a longer text is cut", std::string(1500, 'a'), 1023},
        {"a character across the end goes whole", std::string(1022, 'a') + kWide, 1022},
        {"a character that ends at 1,023 stays", std::string(1021, 'a') + kWide + "b", 1023},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Adv_ClearBacklog();
        Adv_AddBacklog(0, -1, c.text.c_str());
        ASSERT_EQ(Adv_BacklogCount(), 1);
        EXPECT_EQ(std::strlen(Adv_BacklogRecord(0)->text), c.kept);
        EXPECT_EQ(std::memcmp(Adv_BacklogRecord(0)->text, c.text.data(), c.kept), 0);
    }
}

TEST_F(BacklogLines, AppendsGoToTheNewestLine) {
    Adv_AppendBacklog("nothing to append to");
    EXPECT_EQ(Adv_BacklogCount(), 0);

    Adv_AddBacklog(1, 3, "first");
    Adv_AddBacklog(2, 4, "second");
    Adv_AppendBacklog(" and more");
    EXPECT_STREQ(Adv_BacklogRecord(0)->text, "first");
    EXPECT_STREQ(Adv_BacklogRecord(1)->text, "second and more");

    // Cut like a new line.
    Adv_AppendBacklog((std::string(1007, 'x') + kWide).c_str());
    EXPECT_EQ(std::strlen(Adv_BacklogRecord(1)->text), 15u + 1007);
    Adv_AppendBacklog("yz");
    EXPECT_EQ(std::strlen(Adv_BacklogRecord(1)->text), 1023u);
    EXPECT_EQ(Adv_BacklogRecord(1)->text[1022], 'y');
}

TEST_F(BacklogLines, AnEmptyLineWaitsForItsAppend) {
    // A line without text is not kept (it would end the saved lines); the
    // append that follows it becomes its text.
    Adv_AddBacklog(1, -1, "before");
    Adv_AddBacklog(5, 7, "");
    EXPECT_EQ(Adv_BacklogCount(), 1);
    Adv_AppendBacklog("late text");
    ASSERT_EQ(Adv_BacklogCount(), 2);
    EXPECT_STREQ(Adv_BacklogRecord(0)->text, "before");
    EXPECT_STREQ(Adv_BacklogRecord(1)->text, "late text");
    EXPECT_EQ(Adv_BacklogRecord(1)->speaker, 5u);
    EXPECT_EQ(Adv_BacklogRecord(1)->face, 7);
    Adv_AppendBacklog("!");
    EXPECT_STREQ(Adv_BacklogRecord(1)->text, "late text!");
}

TEST_F(BacklogLines, FacesOutsideTheStandTableAreNone) {
    Adv_AddBacklog(0, 817, "a");
    Adv_AddBacklog(0, 818, "b");
    Adv_AddBacklog(0, -7, "c");
    EXPECT_EQ(Adv_BacklogRecord(0)->face, 817);
    EXPECT_EQ(Adv_BacklogRecord(1)->face, -1);
    EXPECT_EQ(Adv_BacklogRecord(2)->face, -1);
}

TEST_F(BacklogLines, SavedRecordsAreMadeSafe) {
    // Record 0: a text without its zero; 1: a lead byte cut off at the end;
    // 2: faces out of range; 3: empty, which ends the lines; 4: a stale
    // record behind the end.
    std::memset(Save.backlog[0].text, 'q', BACKLOG_TEXT_SIZE);
    Save.backlog[0].face = 12;
    std::memset(Save.backlog[1].text, 'r', 1022);
    Save.backlog[1].text[1022] = '\x82';
    Save.backlog[1].text[1023] = '\xA0';
    Save.backlog[1].face = 818;
    std::strcpy(Save.backlog[2].text, "ok");
    Save.backlog[2].face = -3;
    Save.backlog[2].speaker = 99;
    Save.backlog[3].face = 5;
    std::strcpy(Save.backlog[4].text, "stale");
    Save.backlog[4].face = 2;

    Adv_RestoreBacklog();
    ASSERT_EQ(Adv_BacklogCount(), 3);
    EXPECT_EQ(std::strlen(Save.backlog[0].text), 1023u);
    EXPECT_EQ(Save.backlog[0].face, 12);
    EXPECT_EQ(std::strlen(Save.backlog[1].text), 1022u);
    EXPECT_EQ(Save.backlog[1].text[1023], '\0');
    EXPECT_EQ(Save.backlog[1].face, -1);
    EXPECT_EQ(Save.backlog[2].face, -1);
    EXPECT_EQ(Save.backlog[2].speaker, 99u);  // kept; its colour is entry 0's
    for (int i = 3; i < BACKLOG_COUNT; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Save.backlog[i].text[0], '\0');
        EXPECT_EQ(Save.backlog[i].face, 0);
    }
    // The next line goes behind the restored ones.
    Adv_AddBacklog(0, -1, "new");
    EXPECT_STREQ(Adv_BacklogRecord(3)->text, "new");
}

TEST_F(BacklogLines, SpeakersOutsideTheColoursUseTheFirst) {
    for (int i = 0; i < 20; ++i)
        Config.nameColour[i] = uint16_t(100 + i);
    EXPECT_EQ(Adv_BacklogColour(19), 119);
    EXPECT_EQ(Adv_BacklogColour(20), 100);
    EXPECT_EQ(Adv_BacklogColour(0xFFFFFFFFu), 100);
}

}  // namespace
