// The host's utility library: a heap that joins the ledger. The loader is in loader.cpp.

#include "ut/utility.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "host_internal.h"

using kelvo::host::Resource;
namespace detail = kelvo::host::detail;

namespace {

// Sizes of the live blocks, as they were asked for, so tests can check how much a call allocated.
// Keyed by address value: a block that realloc moved is forgotten by its old address, which is no
// longer a pointer one may use.
std::mutex gSizesMutex;
std::unordered_map<std::uintptr_t, std::size_t> gSizes;

std::uintptr_t addressOf(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

void track(const void* p, std::size_t size) {
  std::lock_guard lock(gSizesMutex);
  gSizes[addressOf(p)] = size;
}

void untrack(std::uintptr_t address) {
  std::lock_guard lock(gSizesMutex);
  gSizes.erase(address);
}

}  // namespace

long long kelvo::host::allocationSize(const void* p) {
  std::lock_guard lock(gSizesMutex);
  const auto it = gSizes.find(addressOf(p));
  return it == gSizes.end() ? -1 : static_cast<long long>(it->second);
}

void* utMalloc(std::size_t size) {
  if (!detail::acquire(Resource::Allocation)) return nullptr;
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) {
    detail::release(Resource::Allocation);
    return nullptr;
  }
  track(p, size);
  return p;
}

void* utCalloc(long long count, std::size_t elementSize) {
  if (count < 0) return nullptr;
  if (!detail::acquire(Resource::Allocation)) return nullptr;
  const auto n = static_cast<std::size_t>(count);
  void* p = (n == 0 || elementSize == 0) ? std::calloc(1, 1) : std::calloc(n, elementSize);
  if (p == nullptr) {
    detail::release(Resource::Allocation);
    return nullptr;
  }
  track(p, n * elementSize);
  return p;
}

void* utRealloc(void* p, std::size_t size) {
  if (p == nullptr) return utMalloc(size);
  // A resize is an acquisition of its own: a refused one leaves the old block untouched.
  if (!detail::acquire(Resource::Allocation)) return nullptr;
  const std::uintptr_t old = addressOf(p);
  void* q = std::realloc(p, size == 0 ? 1 : size);
  detail::release(Resource::Allocation);  // the block is owned once, moved or not
  if (q != nullptr) {
    untrack(old);
    track(q, size);
  }
  return q;
}

void utFree(void* p) {
  if (p == nullptr) return;
  untrack(addressOf(p));
  std::free(p);
  detail::release(Resource::Allocation);
}
