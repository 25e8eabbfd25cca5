// Zero-filled memory blocks and exactly-sized growable arrays.
//
// A growable array is a pointer to a block plus an i32 element count kept by
// the caller; the block holds exactly count x elementSize bytes, so its
// content is the whole state of the array.
#pragma once

#include <cstddef>
#include <cstdint>

// A zero-filled block, or null when no memory is left.
void* Mem_Alloc(size_t size);
// A block with its bytes as the memory comes, for a caller that fills all of
// it before reading any; freed with Mem_Free.
void* Mem_AllocUncleared(size_t size);
// Frees the block (null is allowed) and sets the pointer to null.
void Mem_Free(void** pointer);
template <class T>
inline void Mem_Free(T** pointer) {
    void* block = *pointer;
    Mem_Free(&block);
    *pointer = nullptr;
}

// Inserts one element at index (0 to count): the elements from index on move
// up one place; element index keeps its old bytes (those of the element
// that moved up), or zero bytes when appending. The caller then fills it.
// 1 ok; 0 and nothing changed when index is out of range, the size does not
// fit or no memory is left.
int Arr_Insert(void** array, int32_t* count, int32_t index, uint32_t elementSize);
// Deletes element index: a negative index, or deleting the only element,
// frees the block (pointer null, count 0); otherwise the elements behind
// index move down one place and the block shrinks by one element.
// 1 ok; 0 and nothing changed when index >= count or no memory is left.
int Arr_Delete(void** array, int32_t* count, int32_t index, uint32_t elementSize);

template <class T>
inline int Arr_Insert(T** array, int32_t* count, int32_t index, uint32_t elementSize) {
    void* block = *array;
    int ok = Arr_Insert(&block, count, index, elementSize);
    *array = static_cast<T*>(block);
    return ok;
}
template <class T>
inline int Arr_Delete(T** array, int32_t* count, int32_t index, uint32_t elementSize) {
    void* block = *array;
    int ok = Arr_Delete(&block, count, index, elementSize);
    *array = static_cast<T*>(block);
    return ok;
}
