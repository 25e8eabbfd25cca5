// PtrList: the cursor and the removal loop its users rely on.
#include "platform/io/ptrlist.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

int Items[8] = {0, 1, 2, 3, 4, 5, 6, 7};

std::vector<int> Contents(PtrList& list) {
    std::vector<int> out;
    for (void* p = list.First(); p; p = list.Next())
        out.push_back(*static_cast<int*>(p));
    return out;
}

void Fill(PtrList& list, int n) {
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(list.AddTail(&Items[i]), i + 1);
}

TEST(PtrListRemovalLoop, VisitsEveryMemberOnce) {
    // Remove the members whose value is in the set; keep the others.
    struct Case {
        int size;
        std::vector<int> remove, kept;
    };
    const Case cases[] = {
        {6, {0, 2, 4}, {1, 3, 5}},
        {6, {1, 3, 5}, {0, 2, 4}},
        {6, {0, 1, 2, 3, 4, 5}, {}},
        {6, {}, {0, 1, 2, 3, 4, 5}},
        {1, {0}, {}},
        {3, {2}, {0, 1}},
    };
    for (const Case& c : cases) {
        PtrList list;
        Fill(list, c.size);
        std::vector<int> visited;
        void* p = list.First();
        while (p) {
            int v = *static_cast<int*>(p);
            visited.push_back(v);
            bool drop = false;
            for (int r : c.remove)
                drop |= (r == v);
            p = drop ? list.RemoveCurrent() : list.Next();
        }
        std::vector<int> all;
        for (int i = 0; i < c.size; ++i)
            all.push_back(i);
        EXPECT_EQ(visited, all);
        EXPECT_EQ(Contents(list), c.kept);
        EXPECT_EQ(list.Count(), (int32_t)c.kept.size());
    }
}

TEST(PtrListRemove, OnlyMemberAndTail) {
    PtrList one;
    Fill(one, 1);
    ASSERT_EQ(one.First(), &Items[0]);
    EXPECT_EQ(one.RemoveCurrent(), nullptr);
    EXPECT_EQ(one.Count(), 0);
    EXPECT_EQ(one.First(), nullptr);
    EXPECT_EQ(one.Last(), nullptr);
    EXPECT_EQ(one.RemoveCurrent(), nullptr);  // no cursor: nothing happens
    EXPECT_EQ(one.Count(), 0);

    // Removing the tail leaves the cursor on the new tail.
    PtrList three;
    Fill(three, 3);
    ASSERT_EQ(three.Last(), &Items[2]);
    EXPECT_EQ(three.RemoveCurrent(), nullptr);
    EXPECT_EQ(three.Prev(), &Items[0]);
    EXPECT_EQ(three.Last(), &Items[1]);
    EXPECT_EQ(three.RemoveCurrent(), nullptr);
    EXPECT_EQ(Contents(three), std::vector<int>{0});

    // Removing the head moves the cursor onto the new head.
    PtrList head;
    Fill(head, 3);
    head.First();
    EXPECT_EQ(head.RemoveCurrent(), &Items[1]);
    EXPECT_EQ(head.Prev(), nullptr);
    EXPECT_EQ(head.First(), &Items[1]);
}

TEST(PtrListCursor, GetAtAndWalking) {
    PtrList list;
    Fill(list, 4);
    EXPECT_EQ(list.GetAt(2), &Items[2]);
    EXPECT_EQ(list.Next(), &Items[3]);
    EXPECT_EQ(list.Next(), nullptr);
    EXPECT_EQ(list.Next(), nullptr);  // no cursor stays no cursor
    EXPECT_EQ(list.Prev(), nullptr);
    EXPECT_EQ(list.Last(), &Items[3]);
    EXPECT_EQ(list.Prev(), &Items[2]);

    for (int32_t bad : {4, -1, 100}) {
        list.GetAt(1);
        EXPECT_EQ(list.GetAt(bad), nullptr) << bad;
        // The cursor is gone: nothing is removed, walking finds nothing.
        EXPECT_EQ(list.RemoveCurrent(), nullptr);
        EXPECT_EQ(list.Count(), 4);
        EXPECT_EQ(list.Next(), nullptr);
    }

    // AddTail does not move the cursor.
    list.GetAt(0);
    list.AddTail(&Items[4]);
    EXPECT_EQ(list.Next(), &Items[1]);

    EXPECT_EQ(list.AddTail(nullptr), -1);
    EXPECT_EQ(list.Count(), 5);
    list.RemoveAll();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Next(), nullptr);
}

}  // namespace
