// The host's utility library: a heap that joins the ledger. The loader is in loader.cpp.

#include "ut/utility.h"

#include <cstdlib>

#include "host_internal.h"

using kelvo::host::Resource;
namespace detail = kelvo::host::detail;

void* utMalloc(std::size_t size) {
  if (!detail::acquire(Resource::Allocation)) return nullptr;
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) detail::release(Resource::Allocation);
  return p;
}

void* utCalloc(long long count, std::size_t elementSize) {
  if (count < 0) return nullptr;
  if (!detail::acquire(Resource::Allocation)) return nullptr;
  const auto n = static_cast<std::size_t>(count);
  void* p = (n == 0 || elementSize == 0) ? std::calloc(1, 1) : std::calloc(n, elementSize);
  if (p == nullptr) detail::release(Resource::Allocation);
  return p;
}

void* utRealloc(void* p, std::size_t size) {
  if (p == nullptr) return utMalloc(size);
  // A resize is an acquisition of its own: a refused one leaves the old block untouched.
  if (!detail::acquire(Resource::Allocation)) return nullptr;
  void* q = std::realloc(p, size == 0 ? 1 : size);
  detail::release(Resource::Allocation);  // the old block is either moved or still owned once
  return q;
}

void utFree(void* p) {
  if (p == nullptr) return;
  std::free(p);
  detail::release(Resource::Allocation);
}
