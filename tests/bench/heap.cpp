// The benchmarks run with the heap kept as the program keeps it
// (Host_KeepHeap, before its first frame): a block freed in one iteration
// is made again in the same pages in the next, so the figures are those of
// the game's frames, not of the system handing out new pages.
#include "platform/host/host.h"

namespace {

const bool kHeapKept = (Host_KeepHeap(size_t(48) << 20), true);

}  // namespace
