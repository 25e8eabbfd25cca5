// The parts of the element-module pattern that every element kind shares,
// for the module sources of the engine (not a contract of its own: the
// headers of the modules are).
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/storedio.h"
#include "platform/io/debug.h"
#include "platform/io/memory.h"

namespace elemmodule {

// Inserts a zero-filled element at index and runs init on it.
template <class T>
int Add(T** array, int32_t* count, int32_t index, void (*init)(T*)) {
    if (!array || !count || !Arr_Insert(array, count, index, sizeof(T)))
        return 0;
    std::memset(&(*array)[index], 0, sizeof(T));
    if (init)
        init(&(*array)[index]);
    return 1;
}

// Frees what the element at index owns (every element's for index < 0)
// with release, then removes it.
template <class T>
int Remove(T** array, int32_t* count, int32_t index, void (*release)(T*)) {
    if (!array || !count || index >= *count)
        return 0;
    if (release && *array) {
        const int32_t first = index < 0 ? 0 : index;
        const int32_t end = index < 0 ? *count : index + 1;
        for (int32_t i = first; i < end; ++i)
            release(&(*array)[i]);
    }
    return Arr_Delete(array, count, index, sizeof(T));
}

// A deep copy of a list into an empty one: count zero-filled elements,
// each filled by copy(dst, src). 1 ok; 0 when no memory was left (dst then
// holds the elements made so far, freeable by its Remove).
template <class T>
int CopyList(T** dst, int32_t* dstCount, const T* src, int32_t srcCount,
             int (*copy)(T*, const T*)) {
    *dst = nullptr;
    *dstCount = 0;
    if (srcCount <= 0 || !src)
        return 1;
    *dst = static_cast<T*>(Mem_Alloc(size_t(srcCount) * sizeof(T)));
    if (!*dst)
        return 0;
    *dstCount = srcCount;
    for (int32_t i = 0; i < srcCount; ++i) {
        if (!copy(&(*dst)[i], &src[i]))
            return 0;
    }
    return 1;
}

// Writes every element of a list.
template <class T>
int WriteList(DataStream* stream, int32_t* result, const T* array, int32_t count,
              int (*write)(DataStream*, int32_t*, const T*)) {
    for (int32_t i = 0; array && i < count; ++i) {
        if (!write(stream, result, &array[i]))
            return 0;
    }
    return 1;
}

// Reads count elements into an empty list, after checking that count
// elements of at least minSize stored bytes fit the data. The count is set
// with the allocation, so that a list refused half-way is freeable. 1 ok,
// 0 refused.
template <class T>
int ReadList(DataStream* stream, int32_t* result, int32_t n, uint32_t minSize, const char* what,
             T** array, int32_t* count, int (*read)(DataStream*, int32_t*, T*)) {
    *array = nullptr;
    *count = 0;
    StoredIO io(stream, result, false);
    if (!io.CountFits(n, minSize, what))
        return 0;
    if (n == 0)
        return 1;
    *array = static_cast<T*>(Mem_Alloc(size_t(n) * sizeof(T)));
    if (!*array) {
        Sys_DebugPrint("%s: no memory for %d elements", what, int(n));
        return 0;
    }
    *count = n;
    for (int32_t i = 0; i < n; ++i) {
        if (!read(stream, result, &(*array)[i]))
            return 0;
    }
    return 1;
}

// Write and read of an element whose stored form is its field list.
template <class T>
int WriteFields(DataStream* stream, int32_t* result, const T* e, void (*fields)(StoredIO&, T&)) {
    StoredIO io(stream, result, true);
    fields(io, const_cast<T&>(*e));
    return io.ok() ? 1 : 0;
}
template <class T>
int ReadFields(DataStream* stream, int32_t* result, T* e, void (*fields)(StoredIO&, T&)) {
    StoredIO io(stream, result, false);
    fields(io, *e);
    return io.ok() ? 1 : 0;
}

}  // namespace elemmodule
