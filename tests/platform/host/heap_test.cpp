// The kept heap: after Host_KeepHeap, blocks as large as the reserve are
// made in pages that are already there, so touching them costs no faults.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>

#include "platform/host/host.h"

namespace {

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Touches every page of 24 pictures of 640 x 480 (16-bit), made one after
// another as a loading frame makes them; the faults that took.
long FaultsOfPictures() {
    constexpr size_t kPicture = size_t(640) * 480 * 2;
    volatile char* pictures[24] = {};
    const long before = MinorFaults();
    for (auto& p : pictures) {
        p = static_cast<volatile char*>(std::malloc(kPicture));
        for (size_t i = 0; p && i < kPicture; i += 4096)
            p[i] = 1;
    }
    const long faults = MinorFaults() - before;
    for (auto& p : pictures)
        std::free(const_cast<char*>(p));
    return faults;
}

TEST(KeptHeap, PicturesOfALoadingFrameFindTheirPagesThere) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocators keep their own heaps";
#endif
    Host_KeepHeap(size_t(32) << 20);
    // 24 pictures are 3,600 pages: without the kept heap each is a fault.
    EXPECT_LT(FaultsOfPictures(), 100);
    // And again after they were freed: the heap kept them.
    EXPECT_LT(FaultsOfPictures(), 100);
}

}  // namespace
