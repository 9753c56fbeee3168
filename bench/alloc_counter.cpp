// Allocation counting by replacing the C allocator's entry points in the executable. The plain
// forms of operator new end in malloc, so they are counted there; the aligned forms go to
// aligned_alloc, so they are replaced here and counted themselves.

#include "alloc_counter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

constinit std::atomic<std::uint64_t> allocations{0};

void countOne() { allocations.fetch_add(1, std::memory_order_relaxed); }

void* alignedOrThrow(std::size_t size, std::align_val_t align) {
  countOne();
  const auto a = static_cast<std::size_t>(align);
  const std::size_t rounded = (size + a - 1) / a * a;  // aligned_alloc wants a multiple of a
  if (void* p = std::aligned_alloc(a, rounded == 0 ? a : rounded)) return p;
  throw std::bad_alloc();
}

}  // namespace

namespace kelvo::bench {

std::uint64_t allocationCount() { return allocations.load(std::memory_order_relaxed); }

}  // namespace kelvo::bench

// The C library's own implementations, under the names it exports for wrappers such as these.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);

void* malloc(std::size_t size) noexcept {
  countOne();
  return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
  countOne();
  return __libc_calloc(count, size);
}

void* realloc(void* p, std::size_t size) noexcept {
  countOne();
  return __libc_realloc(p, size);
}
}

void* operator new(std::size_t size, std::align_val_t align) { return alignedOrThrow(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) {
  return alignedOrThrow(size, align);
}
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
