// Zero-filled blocks and the one-element-at-a-time arrays.
#include "platform/io/memory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An int32 array built the way its users build one: block and count.
struct IntArray {
    int32_t* data = nullptr;
    int32_t count = 0;

    explicit IntArray(const std::vector<int32_t>& values) {
        for (int32_t v : values) {
            EXPECT_EQ(Arr_Insert(&data, &count, count, sizeof(int32_t)), 1);
            data[count - 1] = v;
        }
    }
    ~IntArray() { Mem_Free(&data); }
    std::vector<int32_t> Values() const { return std::vector<int32_t>(data, data + count); }
};

TEST(MemAlloc, ZeroFilledAndFreedToNull) {
    uint8_t* p = static_cast<uint8_t*>(Mem_Alloc(4096));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(p[i], 0) << i;
    Mem_Free(&p);
    EXPECT_EQ(p, nullptr);
    Mem_Free(&p);  // freeing null is allowed
    EXPECT_EQ(p, nullptr);
}

TEST(ArrInsert, Table) {
    struct Case {
        int32_t index;
        int expectedResult;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {0, 1, {10, 10, 20, 30}},                           // element 0 keeps the old element 0
        {1, 1, {10, 20, 20, 30}}, {3, 1, {10, 20, 30, 0}},  // appending gives zero bytes
        {4, 0, {10, 20, 30}},                               // past the end: refused, unchanged
        {-1, 0, {10, 20, 30}},
    };
    for (const Case& c : cases) {
        IntArray a({10, 20, 30});
        int32_t* before = a.data;
        EXPECT_EQ(Arr_Insert(&a.data, &a.count, c.index, sizeof(int32_t)), c.expectedResult);
        EXPECT_EQ(a.Values(), c.expected) << "index " << c.index;
        if (!c.expectedResult) {
            EXPECT_EQ(a.data, before) << "index " << c.index;
        }
    }
}

TEST(ArrInsert, IntoEmptyAndOversized) {
    IntArray a({});
    ASSERT_EQ(Arr_Insert(&a.data, &a.count, 0, sizeof(int32_t)), 1);
    EXPECT_EQ(a.Values(), std::vector<int32_t>{0});

    // A size that no block can have is refused, the array left as it was.
    int32_t* before = a.data;
    EXPECT_EQ(Arr_Insert(&a.data, &a.count, 0, 0x80000000u), 0);
    EXPECT_EQ(Arr_Insert(&a.data, &a.count, 0, 0), 0);
    EXPECT_EQ(a.data, before);
    EXPECT_EQ(a.count, 1);
}

TEST(ArrDelete, Table) {
    struct Case {
        int32_t index;
        int expectedResult;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {0, 1, {20, 30}}, {1, 1, {10, 30}},
        {2, 1, {10, 20}}, {3, 0, {10, 20, 30}},  // out of range: refused, unchanged
        {-1, 1, {}},                             // a negative index frees the whole array
    };
    for (const Case& c : cases) {
        IntArray a({10, 20, 30});
        int32_t* before = a.data;
        EXPECT_EQ(Arr_Delete(&a.data, &a.count, c.index, sizeof(int32_t)), c.expectedResult);
        EXPECT_EQ(a.Values(), c.expected) << "index " << c.index;
        if (c.expected.empty()) {
            EXPECT_EQ(a.data, nullptr);
        }
        if (!c.expectedResult) {
            EXPECT_EQ(a.data, before);
        }
    }
}

TEST(ArrDelete, OnlyElementFreesTheBlock) {
    IntArray a({7});
    EXPECT_EQ(Arr_Delete(&a.data, &a.count, 1, sizeof(int32_t)), 0);
    EXPECT_EQ(a.Values(), std::vector<int32_t>{7});
    EXPECT_EQ(Arr_Delete(&a.data, &a.count, 0, sizeof(int32_t)), 1);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.count, 0);
    // Nothing left to delete.
    EXPECT_EQ(Arr_Delete(&a.data, &a.count, 0, sizeof(int32_t)), 0);
    EXPECT_EQ(a.count, 0);
}

TEST(ArrInsertDelete, RecordsOfOddSize) {
    // 3-byte records: the moves are by element, not by word.
    struct Rec {
        uint8_t b[3];
    };
    Rec* data = nullptr;
    int32_t count = 0;
    for (uint8_t i = 0; i < 5; ++i) {
        ASSERT_EQ(Arr_Insert(&data, &count, 0, sizeof(Rec)), 1);
        data[0] = Rec{{i, (uint8_t)(i + 10), (uint8_t)(i + 20)}};
    }
    ASSERT_EQ(Arr_Delete(&data, &count, 2, sizeof(Rec)), 1);
    ASSERT_EQ(count, 4);
    const uint8_t firsts[4] = {4, 3, 1, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(data[i].b[0], firsts[i]);
        EXPECT_EQ(data[i].b[2], firsts[i] + 20);
    }
    Mem_Free(&data);
}

}  // namespace
