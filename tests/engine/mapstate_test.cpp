// The camera block of the map state as stored: 56 little-endian words in
// their fixed order, the words that name things of the running program (the
// two surface slots, the followed task) written as 0 and never read back.
#include "engine/mapstate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/io/datastream.h"

namespace {

int32_t Word(const std::vector<uint8_t>& b, size_t i) {
    return int32_t(uint32_t(b[4 * i]) | uint32_t(b[4 * i + 1]) << 8 | uint32_t(b[4 * i + 2]) << 16 |
                   uint32_t(b[4 * i + 3]) << 24);
}

MapCamera Filled() {
    MapCamera c;
    int32_t words[MAP_CAMERA_WORDS];
    for (int32_t i = 0; i < MAP_CAMERA_WORDS; ++i)
        words[i] = 1000 + i;
    std::memcpy(&c, words, sizeof c);
    return c;
}

TEST(MapCameraBlock, WordsAreWrittenInTheirPlacesWithoutTheProgramsOwn) {
    MapCamera c = Filled();
    c.scrollAreaNo = 3;
    c.baseZoom = 1250;
    c.quakeAmpX = -7;
    std::vector<uint8_t> bytes(MAP_CAMERA_WORDS * 4 + 8, 0xEE);
    DataStream s;
    ASSERT_EQ(s.OpenMemory(bytes.data(), uint32_t(bytes.size())), 1);
    EXPECT_EQ(MapCamera_Write(&s, c), uint32_t(MAP_CAMERA_WORDS * 4));
    EXPECT_EQ(Word(bytes, 26), 3);
    EXPECT_EQ(Word(bytes, 54), 1250);
    EXPECT_EQ(Word(bytes, 45), -7);
    EXPECT_EQ(Word(bytes, 2), 1002);
    EXPECT_EQ(Word(bytes, 55), 1055);
    for (const size_t i : {0, 1, 43, 44})
        EXPECT_EQ(Word(bytes, i), 0) << i;
    EXPECT_EQ(bytes[MAP_CAMERA_WORDS * 4], 0xEE);  // nothing past the block
}

TEST(MapCameraBlock, ReadingKeepsTheSurfacesAndTheFollowedTask) {
    const MapCamera stored = Filled();
    std::vector<uint8_t> bytes(MAP_CAMERA_WORDS * 4);
    DataStream out;
    ASSERT_EQ(out.OpenMemory(bytes.data(), uint32_t(bytes.size())), 1);
    ASSERT_EQ(MapCamera_Write(&out, stored), bytes.size());

    MapCamera c;
    c.mapSurfSlot = 7;
    c.sceneSurfSlot = 8;
    c.followed = TaskRef{12, 34};
    DataStream in;
    ASSERT_EQ(in.OpenMemory(bytes.data(), uint32_t(bytes.size())), 1);
    ASSERT_EQ(MapCamera_Read(&in, &c), 1);
    EXPECT_EQ(c.mapSurfSlot, 7);
    EXPECT_EQ(c.sceneSurfSlot, 8);
    EXPECT_EQ(c.followed.index, 12);
    EXPECT_EQ(c.followed.generation, 34u);
    EXPECT_EQ(c.scrollAreaNo, 1026);
    EXPECT_EQ(c.baseZoom, 1054);
    EXPECT_EQ(c.camX16, 1027);

    // A block cut short changes nothing.
    MapCamera before = c;
    DataStream cut;
    ASSERT_EQ(cut.OpenMemory(bytes.data(), uint32_t(bytes.size() - 1)), 1);
    EXPECT_EQ(MapCamera_Read(&cut, &c), 0);
    EXPECT_EQ(std::memcmp(&before, &c, sizeof c), 0);
    EXPECT_EQ(MapCamera_Read(nullptr, &c), 0);
    EXPECT_EQ(MapCamera_Write(nullptr, c), 0u);
}

}  // namespace
