// Host memory for blocks: a refused nonzero request becomes the library's standard diagnostic.

#include "kelvo_sim_common/diagnostics.h"
#include "kelvo_sim_common/services.h"
#include "ut/utility.h"

namespace KelvoSimCommon {

namespace {

// What every allocator answers: the host's memory, null for a zero request, otherwise a raise.
void* checked(BlockAdaptor* S, void* memory, bool zeroRequest) {
  if (memory == nullptr && !zeroRequest) dspError(S, dspshared::system::memoryAllocationFailed());
  return memory;
}

}  // namespace

void* brMalloc(BlockAdaptor* S, unsigned long long size) {
  return checked(S, utMalloc(size), size == 0);
}

void* brCalloc(BlockAdaptor* S, int count, unsigned long long elementSize) {
  // Zero by its factors: the 64-bit product of a large count and size can wrap to 0.
  return checked(S, utCalloc(static_cast<long long>(count), elementSize),
                 count == 0 || elementSize == 0);
}

void* brRealloc(BlockAdaptor* S, void* p, unsigned long long size) {
  return checked(S, utRealloc(p, size), size == 0);
}

void brFree(void* p) {
  if (p != nullptr) utFree(p);
}

}  // namespace KelvoSimCommon
