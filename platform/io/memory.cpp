// Memory blocks and the one-element-at-a-time arrays of the project
// database and the tool.
#include "platform/io/memory.h"

#include <cstdlib>
#include <cstring>

#include "platform/io/debug.h"

void* Mem_Alloc(size_t size) {
    // Size 0 still takes one byte, so null means only that no memory is left; Lz_DecodeAlloc needs
    // this for an unpacked size of 0.
    return calloc(1, size ? size : 1);
}

void* Mem_AllocUncleared(size_t size) {
    return malloc(size ? size : 1);
}

void Mem_Free(void** pointer) {
    free(*pointer);
    *pointer = nullptr;
}

namespace {

// Bytes of count elements, or 0 when that does not fit a block.
size_t BlockBytes(int64_t count, uint32_t elementSize) {
    // A negative count wraps to a huge unsigned value here, which is defined; the sign test below
    // refuses it.
    uint64_t bytes = (uint64_t)count * elementSize;
    if (count < 0 || bytes > (uint64_t)INT32_MAX)
        return 0;
    return (size_t)bytes;
}

}  // namespace

// Builds a second block and swaps it in only once it is filled, so a failure leaves the array as
// it was. Each success moves the array: pointers into the old block become invalid.
int Arr_Insert(void** array, int32_t* count, int32_t index, uint32_t elementSize) {
    int32_t old = *count;
    // A count of INT32_MAX is refused because old + 1 must still fit the caller's int32_t.
    if (old < 0 || index < 0 || index > old || elementSize == 0 || old == INT32_MAX) {
        Sys_DebugPrint("Arr_Insert: refused (index %d, count %d, size %u)", index, old,
                       elementSize);
        return 0;
    }
    size_t bytes = BlockBytes((int64_t)old + 1, elementSize);
    if (bytes == 0) {
        Sys_DebugPrint("Arr_Insert: %d elements of %u bytes do not fit", old + 1, elementSize);
        return 0;
    }
    uint8_t* block = static_cast<uint8_t*>(Mem_Alloc(bytes));
    if (!block) {
        Sys_DebugPrint("Arr_Insert: out of memory (%zu bytes)", bytes);
        return 0;
    }
    const uint8_t* src = static_cast<const uint8_t*>(*array);
    size_t head = (size_t)index * elementSize;
    size_t tail = (size_t)(old - index) * elementSize;
    // An empty array has neither head nor tail, so its null pointer never reaches memcpy.
    if (head)
        memcpy(block, src, head);
    // Inserting at 1 in A B C copies A, then B C one place up, then B again: A B B C. When
    // appending there is no tail, and the new element keeps the zero bytes of Mem_Alloc.
    if (tail) {
        // The elements from index on move up one place; element index keeps
        // a copy of the one that moved.
        memcpy(block + head + elementSize, src + head, tail);
        memcpy(block + head, src + head, elementSize);
    }
    Mem_Free(array);
    *array = block;
    *count = old + 1;
    return 1;
}

int Arr_Delete(void** array, int32_t* count, int32_t index, uint32_t elementSize) {
    int32_t old = *count;
    // Tested before the range check, so a negative index empties the array whatever its count or
    // element size. Index 0 of an empty array is refused below.
    if (index < 0 || (old == 1 && index == 0)) {
        Mem_Free(array);
        *count = 0;
        return 1;
    }
    if (index >= old || elementSize == 0) {
        Sys_DebugPrint("Arr_Delete: refused (index %d, count %d, size %u)", index, old,
                       elementSize);
        return 0;
    }
    size_t bytes = BlockBytes((int64_t)old - 1, elementSize);
    uint8_t* block = static_cast<uint8_t*>(Mem_Alloc(bytes));
    if (!block) {
        Sys_DebugPrint("Arr_Delete: out of memory (%zu bytes)", bytes);
        return 0;
    }
    const uint8_t* src = static_cast<const uint8_t*>(*array);
    size_t head = (size_t)index * elementSize;
    // Deleting index 1 of A B C D gives a head of one element and a tail of two: A C D.
    size_t tail = (size_t)(old - 1 - index) * elementSize;
    if (head)
        memcpy(block, src, head);
    if (tail)
        memcpy(block + head, src + head + elementSize, tail);
    // The old block is the source of both copies, so it is freed only after them.
    Mem_Free(array);
    *array = block;
    *count = old - 1;
    return 1;
}
