// Scratch space of the blits, grown to the largest size asked for and kept,
// so that a frame's blits do not go to the heap. Each buffer belongs to one
// blit at a time; the blitters run on the main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

template <class T>
class BltScratch {
public:
    // At least count elements (their values left from the last use), or
    // null without memory for them.
    T* Get(size_t count) {
        if (count > size_) {
            std::unique_ptr<T[]> bigger(new (std::nothrow) T[count]);
            if (!bigger) {
                return nullptr;
            }
            data_ = std::move(bigger);
            size_ = count;
        }
        return data_.get();
    }

private:
    std::unique_ptr<T[]> data_;
    size_t size_ = 0;
};
