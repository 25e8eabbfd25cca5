// The Info table writer: record layouts byte for byte and its errors.
#include "tools/fixtures/infowriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/host.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A u8 literal has the type char8_t in C++20 and no longer converts to std::string; the cast reads
// the same UTF-8 bytes. The copy ends at the first zero byte, so a literal with a zero inside
// would be cut.
std::string U8(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

class InfoWriter : public ::testing::Test {
protected:
    // The host layer is up before each test body runs. If Host_Init does not return 1, the fatal
    // assertion makes gtest skip the body, but TearDown still runs.
    void SetUp() override {
        HostOptions o;
        o.headless = true;
        ASSERT_EQ(Host_Init(o), 1);
    }
    void TearDown() override { Host_Quit(); }
};

// The sizes fix the file format, so a changed field shows up here. A bgm record is 136 bytes: two
// texts of 64 bytes and two numbers of 4. A name that is no table gives 0.
TEST_F(InfoWriter, RecordSizes) {
    const struct {
        const char* table;
        uint32_t size;
    } cases[] = {{"bgm", 136},   {"script", 64}, {"cg", 64},       {"visual", 148}, {"scene", 64},
                 {"stand", 268}, {"map", 264},   {"chapter", 212}, {"other", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Fixture_InfoRecordSize(c.table), c.size) << c.table;
}

TEST_F(InfoWriter, FieldsInOrderLittleEndianTextsInShiftJis) {
    Bytes bytes;
    std::string error;
    ASSERT_EQ(Fixture_InfoBuild(U8(u8"# music\n\ntable bgm\n"
                                   u8"record \"a\\\"\\\\\\x81\" \"夜\" -2 0x10  # the first\n"
                                   u8"record\n"),
                                &bytes, &error),
              1)
        << error;
    // 272 is two records of 136 bytes. The second record line has no values, so its whole half
    // stays zero, as does the padding behind each text.
    Bytes expected(272, 0);
    expected[0] = 'a';
    expected[1] = '"';
    expected[2] = '\\';
    expected[3] = 0x81;
    expected[64] = 0x96;  // 夜
    expected[65] = 0xE9;
    // -2 is FE FF FF FF in two's complement, lowest byte first; 0x10 at offset 132 shows that
    // hexadecimal numbers are read too.
    expected[128] = 0xFE;
    expected[129] = expected[130] = expected[131] = 0xFF;
    expected[132] = 0x10;
    EXPECT_EQ(bytes, expected);

    // A text may fill its field; missing values are zero.
    ASSERT_EQ(Fixture_InfoBuild("table script\nrecord \"" + std::string(64, 'x') + "\"\n", &bytes,
                                &error),
              1)
        << error;
    // All 64 bytes are text, so a full field has no terminating zero and a reader has to stop at
    // the field's width.
    EXPECT_EQ(bytes, Bytes(64, 'x'));
    // A number field takes the signed and the unsigned 32-bit range. The largest unsigned value
    // fills bytes 0 to 3 with FF; the smallest signed one is 00 00 00 80, so just byte 7 is set.
    ASSERT_EQ(Fixture_InfoBuild("table cg\nrecord 4294967295 -2147483648\n", &bytes, &error), 1);
    Bytes cg(64, 0);
    cg[0] = cg[1] = cg[2] = cg[3] = 0xFF;
    cg[7] = 0x80;
    EXPECT_EQ(bytes, cg);
    ASSERT_EQ(Fixture_InfoBuild("table map\n", &bytes, &error), 1);
    EXPECT_TRUE(bytes.empty());
    // "at N" fills the gap with zero records; "at" the current count is no gap.
    ASSERT_EQ(Fixture_InfoBuild("table cg\nrecord 1\nat 3\nrecord 7\nat 4\nrecord 9\n", &bytes,
                                &error),
              1)
        << error;
    // Record 0 holds 1, "at 3" adds the zero records 1 and 2, and the next record becomes number
    // 3. The count is then 4, so "at 4" adds nothing and 9 lands in record 4.
    Bytes gapped(5 * 64, 0);
    gapped[0] = 1;
    gapped[3 * 64] = 7;
    gapped[4 * 64] = 9;
    EXPECT_EQ(bytes, gapped);
}

TEST_F(InfoWriter, Errors) {
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "line 1: no table is named"},
        {"record 1\n", "line 1: the first line names the table"},
        {"table song\n", "line 1: table bgm|script|cg|visual|scene|stand|map|chapter is expected"},
        {"table cg\ntable cg\n", "line 2: the table is already named"},
        {"table cg\nrow 1\n", "line 2: 'row': a line begins with 'table', 'record' or 'at'"},
        {"at 3\n", "line 1: the first line names the table"},
        {"table cg\nrecord 1\nrecord 2\nat 1\n",
         "line 4: at N: N is a record number not below the records so far"},
        {"table cg\nat -1\n", "line 2: at N: N is a record number not below the records so far"},
        {"table cg\nat x\n", "line 2: at N: N is a record number not below the records so far"},
        {"table script\nrecord \"a\" \"b\"\n",
         "line 2: a script record has 1 fields, 2 values given"},
        {"table script\nrecord 5\n", "line 2: value 1 is a text field"},
        {"table cg\nrecord \"5\"\n", "line 2: value 1 is a number field"},
        {"table cg\nrecord 4294967296\n",
         "line 2: 4294967296 is out of range (-2147483648 to 4294967295)"},
        {"table cg\nrecord 12a\n", "line 2: '12a' is not a number"},
        {"table script\nrecord \"" + std::string(65, 'x') + "\"\n",
         "line 2: value 1 has 65 bytes, at most 64 fit"},
        {"table script\nrecord \"abc\n", "line 2: the text is not closed"},
        {"table script\nrecord \"a\\q\"\n", "line 2: unknown escape \\q"},
        {"table script\nrecord \"a\"b\n", "line 2: a blank is expected after the text"},
        {"table script\nrecord \"" + U8(u8"😀") + "\"\n",
         "line 2: the text has a character that Shift-JIS does not have"},
    };
    for (const auto& c : cases) {
        // The vector starts with one byte, so the check for emptiness proves that a failed build
        // clears its output and does not just leave it alone.
        Bytes bytes = {1};
        std::string error;
        EXPECT_EQ(Fixture_InfoBuild(c.text, &bytes, &error), 0) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_TRUE(bytes.empty()) << c.text;
    }
}

}  // namespace
