// The writer of project and move-set files and its text form: records at
// their sizes and offsets, counts from the nested records unless given, the
// file's order of sections and lists, each change category's parameter
// bytes, and the errors with their line numbers. The bytes are checked
// against the file layouts themselves, not through the program's readers.
#include "tools/fixtures/dbwriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

int32_t I32(const Bytes& b, size_t at) {
    return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                   uint32_t(b[at + 3]) << 24);
}
std::string Str(const Bytes& b, size_t at) {
    return std::string(reinterpret_cast<const char*>(&b[at]));
}

Bytes Osy(const std::string& text) {
    Bytes out;
    std::string error;
    EXPECT_EQ(Fixture_OsyFromText(text, &out, &error), 1) << error;
    return out;
}
Bytes Wa2(const std::string& text) {
    Bytes out;
    std::string error;
    EXPECT_EQ(Fixture_Wa2FromText(text, &out, &error), 1) << error;
    return out;
}

TEST(DbWriter, ProjectSectionsGoInTheFileOrderWithTheirCounts) {
    const Bytes b =
        Osy("map file=\"M\" header=\"MAP\"\n"
            "  layer bitmap=\"L\" place=1\n"
            "obj path=\"a.spr\"\n"
            "grp name=\"G\" path=\"g.wa2\" base=-1\n"
            "se header=\"S\"\n"
            "vgroup header=\"V\"\n"
            "  voice header=\"W\" prio=-2\n");
    ASSERT_EQ(b.size(), 20u + 312 + 260 + 144 + 52 + 145 + 344 + 272);
    // Header counts: Obj, GRP, SE, voice group, map.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(I32(b, 4 * size_t(i)), 1) << i;
    EXPECT_EQ(Str(b, 20), "G");
    EXPECT_EQ(Str(b, 20 + 32), "g.wa2");
    EXPECT_EQ(Str(b, 20 + 292), "UNKNOWN");
    EXPECT_EQ(I32(b, 20 + 308), -1);
    size_t at = 20 + 312;
    EXPECT_EQ(Str(b, at), "a.spr");
    at += 260;
    EXPECT_EQ(Str(b, at + 128), "S");
    at += 144;
    EXPECT_EQ(Str(b, at + 32), "V");
    EXPECT_EQ(I32(b, at + 48), 1);
    at += 52;
    EXPECT_EQ(Str(b, at + 128), "W");
    EXPECT_EQ(int8_t(b[at + 144]), -2);
    at += 145;
    EXPECT_EQ(Str(b, at + 64), "M");
    EXPECT_EQ(I32(b, at + 340), 1);
    at += 344;
    EXPECT_EQ(Str(b, at), "L");
    EXPECT_EQ(I32(b, at + 260), 1);
    EXPECT_EQ(I32(b, at + 264), 480);
    EXPECT_EQ(I32(b, at + 268), 480);
}

TEST(DbWriter, GivenCountsAndBytesAfterTheTerminatorAreWrittenAsGiven) {
    const Bytes b = Osy("head grp=7\ngrp name=\"ab\\x00cd\"\n");
    EXPECT_EQ(I32(b, 4), 7);
    EXPECT_EQ(Str(b, 20), "ab");
    EXPECT_EQ(Str(b, 23), "cd");
}

TEST(DbWriter, MoveListsFollowInTheFileOrder) {
    // Lists 19, 18, 20, 21, 22, 23, 26, 27, 24, 25, 28, 29 after the head.
    const Bytes b =
        Wa2("move\n"
            "  launch\n  contact\n  inertia\n  motion\n  reaction\n  attack ids=5,6\n"
            "  dir\n  link\n  cmd\n  free\n  step kind=1 target=2 rounds=3\n  block\n");
    const size_t head = 8, move = head;
    EXPECT_EQ(I32(b, 4), 1);
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(I32(b, move + 72 + 4 * size_t(k)), 1) << "list " << 18 + k;
    size_t at = move + 160;
    EXPECT_EQ(I32(b, at), 100);  // the block's frame rate from
    at += 180;
    EXPECT_EQ(I32(b, at), 1);  // the LOOP step: kind 1, then target, rounds
    EXPECT_EQ(I32(b, at + 4), 2);
    EXPECT_EQ(I32(b, at + 8), 3);
    at += 12 + 40;                    // free movement
    EXPECT_EQ(I32(b, at + 4), -999);  // command table slot 0: the default set
    at += 604 + 28 + 76;
    EXPECT_EQ(I32(b, at + 72 + 4), 2);  // attack: two sound ids
    EXPECT_EQ(I32(b, at + 80), 5);
    at += 80 + 8 + 116;
    EXPECT_EQ(I32(b, at + 88), 1000);  // motion: the gravity scale
    at += 96 + 196 + 45;
    EXPECT_EQ(I32(b, at + 248), -999);  // launch: no initial speed
    EXPECT_EQ(b.size(), at + 268);
}

TEST(DbWriter, ChangeParametersTakeTheSizeOfTheirCategory) {
    const struct {
        int category;
        size_t params;
    } cases[] = {{0, 0}, {1, 1}, {2, 31}, {3, 8}, {4, 8}, {5, 4}, {6, 0}, {-1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        const Bytes b = Wa2("move\n  block\n    chg cat=" + std::to_string(c.category) + "\n");
        ASSERT_EQ(b.size(), 8u + 160 + 180 + 20 + c.params);
        const size_t chg = 8 + 160 + 180;
        EXPECT_EQ(b[chg + 2], 2);        // timing: while running
        EXPECT_EQ(I32(b, chg + 8), -2);  // value 1: the next step
        if (c.category == 2) {
            EXPECT_EQ(b[chg + 20 + 30], 1);  // contact mode: any
        }
        if (c.category == 3) {
            EXPECT_EQ(b[chg + 20 + 6], 1);  // key history: one frame
        }
    }
}

TEST(DbWriter, ProcessStepsGoToTheirListsAndParametersWithCpuData) {
    const Bytes b =
        Wa2("set kind=2\n"
            "move\n"
            "  block\n"
            "    wait list=7\n"
            "    voice ids=3\n"
            "    sprite\n"
            "meka vgroup[87]=4\n"
            "  cpu\n"
            "    pattern\n"
            "      cpustep\n"
            "        chg\n");
    const size_t block = 8 + 160;
    EXPECT_EQ(I32(b, block + 32), 1);       // list 0: the sprite
    EXPECT_EQ(I32(b, block + 32 + 56), 2);  // list 7: the wait and the voice
    size_t at = block + 180;
    EXPECT_EQ(I32(b, at), 0);  // SPRITE
    at += 40;
    EXPECT_EQ(I32(b, at), 8);  // WAIT, in text order within list 7
    at += 8;
    EXPECT_EQ(I32(b, at), 7);  // VOICE: priority -1, 100 %, group, 1 id
    EXPECT_EQ(int8_t(b[at + 4]), -1);
    EXPECT_EQ(I32(b, at + 12), 1);
    EXPECT_EQ(I32(b, at + 16), 3);
    at += 20;
    // MekaParams: 720 bytes, the CpuData, then 88 voice entries.
    EXPECT_EQ(b[at], 2);
    EXPECT_EQ(I32(b, at + 56), -998);
    at += 720;
    EXPECT_EQ(I32(b, at), 150);
    EXPECT_EQ(I32(b, at + 24), 1);
    at += 28;
    EXPECT_EQ(I32(b, at), 1);  // pattern: one step, no changes
    EXPECT_EQ(I32(b, at + 4), 0);
    at += 56;
    EXPECT_EQ(I32(b, at + 20), -998);  // step: its set
    EXPECT_EQ(I32(b, at + 40), 1);
    at += 44 + 20;
    EXPECT_EQ(I32(b, at + 87 * 8), 4);
    EXPECT_EQ(I32(b, at + 87 * 8 + 4), -998);
    EXPECT_EQ(b.size(), at + 704);
}

TEST(DbWriter, ErrorsNameTheirLine) {
    const struct {
        bool project;
        const char* text;
        const char* error;
    } cases[] = {
        {true, "grp\nbogus\n", "line 2: 'bogus' cannot stand at the top"},
        {true, "grp colour=1\n", "line 1: 'grp' has no field 'colour'"},
        {true, "grp header=\"ABCDEFGHIJKLMNOPQ\"\n", "line 1: 'header' holds at most 16 bytes"},
        {true, "grp base=\"x\"\n", "line 1: 'base' takes numbers"},
        {true, "grp name=5\n", "line 1: 'name' takes a quoted text"},
        {true, "map\n\tlayer\n", "line 2: indent with spaces only"},
        {true, "head\nhead\n", "line 2: one head only"},
        {false, "move\n  block\n    chg cat=300\n", "line 3: 300 does not fit 'cat'"},
        {false, "move\n  sprite\n", "line 2: 'sprite' cannot stand under 'move'"},
        {false, "move\n  block\n    wait list=8\n", "line 3: list takes 0 to 7"},
        {false, "move\n  block\n    procstep\n", "line 3: procstep needs kind="},
        {false, "move\n  cmd set[49]=1,2\n", "line 2: 'set' has 50 elements"},
        {false, "move n30=1\n", "line 1: 'move' has no field 'n30'"},
        {false, "move junk\n", "line 1: 'junk' is not field=value"},
        {false, "meka\n  cpu\n  cpu\n", "line 1: one cpu only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Bytes out = {1};
        std::string error;
        const int ok = c.project ? Fixture_OsyFromText(c.text, &out, &error)
                                 : Fixture_Wa2FromText(c.text, &out, &error);
        EXPECT_EQ(ok, 0);
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
