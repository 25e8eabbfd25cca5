// A doubly linked list of untyped, never-null pointers with one cursor. The
// list owns its nodes, not the data.
#pragma once

#include <cstdint>

class PtrList {
public:
    PtrList() = default;
    virtual ~PtrList();

    PtrList(const PtrList&) = delete;
    PtrList& operator=(const PtrList&) = delete;

    // Appends data; the new count. The cursor does not move. -1 (nothing
    // added) for null data or when no memory is left.
    int32_t AddTail(void* data);
    // The head's / tail's data with the cursor on it; null when the list is
    // empty (the cursor then stays).
    void* First();
    void* Last();
    // The data after / before the cursor, the cursor moved onto it; null,
    // and no cursor, when there is none (or there was no cursor).
    void* Next();
    void* Prev();
    // The data of node index (from 0), the cursor on it; null, and no
    // cursor, when index is outside 0 to count - 1.
    void* GetAt(int32_t index);
    // Unlinks the cursor's node. Returns the successor's data with the
    // cursor on it; when the tail was removed, null with the cursor on the
    // new tail (no cursor when the list became empty). Null and no change
    // when there is no cursor. So a loop from First() that either removes a
    // member (taking the result as the next one) or moves on with Next()
    // visits every member once.
    void* RemoveCurrent();
    void RemoveAll();

    int32_t Count() const { return count_; }

private:
    struct Node {
        Node* next;
        Node* prev;
        void* data;
    };
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    Node* cursor_ = nullptr;
    int32_t count_ = 0;
};
