// The pointer list used by the archives, caches, layers, scripts and pages.
#include "platform/io/ptrlist.h"

#include <new>

// Keeps a chain of nodes with a head, a tail, a count and a single cursor that the walking and
// removing methods share. Because the cursor belongs to the list, a nested walk over the same list
// moves the outer one as well. AddTail refuses null data, so a null result can mark the end of a
// walk.
PtrList::~PtrList() {
    RemoveAll();
}

int32_t PtrList::AddTail(void* data) {
    if (!data)
        return -1;
    Node* node = new (std::nothrow) Node{nullptr, tail_, data};
    if (!node)
        return -1;
    if (tail_) {
        tail_->next = node;
    } else {
        head_ = node;
    }
    tail_ = node;
    return ++count_;
}

void* PtrList::First() {
    if (!head_)
        return nullptr;
    cursor_ = head_;
    return cursor_->data;
}

void* PtrList::Last() {
    if (!tail_)
        return nullptr;
    cursor_ = tail_;
    return cursor_->data;
}

void* PtrList::Next() {
    cursor_ = cursor_ ? cursor_->next : nullptr;
    return cursor_ ? cursor_->data : nullptr;
}

void* PtrList::Prev() {
    cursor_ = cursor_ ? cursor_->prev : nullptr;
    return cursor_ ? cursor_->data : nullptr;
}

void* PtrList::GetAt(int32_t index) {
    // Cleared before the range check, so a bad index leaves no cursor and a RemoveCurrent after it
    // does nothing.
    cursor_ = nullptr;
    if (index < 0 || index >= count_)
        return nullptr;
    Node* node = head_;
    for (int32_t i = 0; i < index; ++i)
        node = node->next;
    cursor_ = node;
    return node->data;
}

void* PtrList::RemoveCurrent() {
    Node* node = cursor_;
    if (!node)
        return nullptr;
    if (node->prev) {
        node->prev->next = node->next;
    } else {
        head_ = node->next;
    }
    if (node->next) {
        node->next->prev = node->prev;
    } else {
        tail_ = node->prev;
    }
    --count_;
    // Saved before the node is freed. With A, B, C and the cursor on B, C becomes current.
    Node* next = node->next;
    delete node;
    if (next) {
        cursor_ = next;
        return next->data;
    }
    // The cursor steps back to the new tail, so a Next() from here gives null and ends the walk.
    cursor_ = tail_;
    return nullptr;
}

void PtrList::RemoveAll() {
    Node* node = head_;
    while (node) {
        Node* next = node->next;
        delete node;
        node = next;
    }
    head_ = tail_ = cursor_ = nullptr;
    count_ = 0;
}
