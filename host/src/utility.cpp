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
// Blocks are known by their address as a number, which stays a valid key once a resize has moved
// the block.
std::mutex gSizesMutex;
std::unordered_map<std::uintptr_t, std::size_t> gSizes;

std::uintptr_t keyOf(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

void track(const void* p, std::size_t size) {
  std::lock_guard lock(gSizesMutex);
  gSizes[keyOf(p)] = size;
}

void untrack(std::uintptr_t key) {
  std::lock_guard lock(gSizesMutex);
  gSizes.erase(key);
}

}  // namespace

long long kelvo::host::allocationSize(const void* p) {
  std::lock_guard lock(gSizesMutex);
  const auto it = gSizes.find(keyOf(p));
  return it == gSizes.end() ? -1 : static_cast<long long>(it->second);
}

void* utMalloc(std::size_t size) {
  const long number = detail::acquire(Resource::Allocation);
  if (number == 0) return nullptr;
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) {
    detail::release(Resource::Allocation, nullptr);
    return nullptr;
  }
  track(p, size);
  detail::hold(p, Resource::Allocation, size, number);
  return p;
}

void* utCalloc(long long count, std::size_t elementSize) {
  if (count < 0) return nullptr;
  const long number = detail::acquire(Resource::Allocation);
  if (number == 0) return nullptr;
  const auto n = static_cast<std::size_t>(count);
  void* p = (n == 0 || elementSize == 0) ? std::calloc(1, 1) : std::calloc(n, elementSize);
  if (p == nullptr) {
    detail::release(Resource::Allocation, nullptr);
    return nullptr;
  }
  track(p, n * elementSize);
  detail::hold(p, Resource::Allocation, n * elementSize, number);
  return p;
}

void* utRealloc(void* p, std::size_t size) {
  if (p == nullptr) return utMalloc(size);
  // A resize is an acquisition of its own: a refused one leaves the old block untouched.
  const long number = detail::acquire(Resource::Allocation);
  if (number == 0) return nullptr;
  const std::uintptr_t old = keyOf(p);
  void* q = std::realloc(p, size == 0 ? 1 : size);
  if (q == nullptr) {
    detail::release(Resource::Allocation, nullptr);  // the old block stays held as it was
    return nullptr;
  }
  // The block is owned once, moved or not: the old entry goes, the resized block is entered
  // under the new acquisition.
  detail::release(Resource::Allocation, old);
  untrack(old);
  track(q, size);
  detail::hold(q, Resource::Allocation, size, number);
  return q;
}

void utFree(void* p) {
  if (p == nullptr) return;
  untrack(keyOf(p));
  detail::release(Resource::Allocation, p);
  std::free(p);
}
