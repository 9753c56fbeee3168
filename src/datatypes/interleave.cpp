// The choice of interleaving kernels, made once: the widest table the processor runs, and the
// output size from which stores bypass the caches.

#include "datatypes/interleave.h"

#include <algorithm>
#include <atomic>
#include <limits>

#if KSC_INTERLEAVE_X86
#include <cpuid.h>
#endif

namespace KelvoSimCommon::detail {

namespace {

struct Supported {
  std::array<const InterleaveKernels*, 3> tables{};
  std::size_t size = 0;
};

#if KSC_INTERLEAVE_X86

bool runsAvx2() {
  __builtin_cpu_init();  // the processor model may not be read yet when called from a constructor
  return __builtin_cpu_supports("avx2") != 0;
}

// Bytes of the largest data or unified cache of the highest level, one instance of it, from the
// processor's cache descriptions (leaf 4 on Intel, 0x8000001D on AMD and Hygon, same layout);
// 0 when the processor describes none.
std::size_t lastLevelCacheBytes() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(0, &a, &b, &c, &d) == 0) return 0;
  constexpr unsigned kAuth = 0x68747541, kHygo = 0x6f677948;  // "Auth"enticAMD, "Hygo"nGenuine
  unsigned leaf = 4;
  if (b == kAuth || b == kHygo) {
    constexpr unsigned kTopologyExtensions = 1u << 22;
    if (static_cast<unsigned>(__get_cpuid_max(0x80000000, nullptr)) < 0x8000001D ||
        __get_cpuid(0x80000001, &a, &b, &c, &d) == 0 || (c & kTopologyExtensions) == 0)
      return 0;
    leaf = 0x8000001D;
  } else if (a < 4) {
    return 0;
  }
  std::size_t largest = 0;
  unsigned highest = 0;
  for (unsigned index = 0; index < 16; ++index) {
    __cpuid_count(leaf, index, a, b, c, d);
    const unsigned type = a & 0x1F;  // 0 no more caches, 1 data, 2 instruction, 3 unified
    if (type == 0) break;
    if (type == 2) continue;
    const unsigned level = (a >> 5) & 7;
    const std::size_t bytes = std::size_t{(b >> 22) + 1} * (((b >> 12) & 0x3FF) + 1) *
                              ((b & 0xFFF) + 1) * (std::size_t{c} + 1);
    if (level > highest || (level == highest && bytes > largest)) {
      highest = level;
      largest = bytes;
    }
  }
  return largest;
}

#else

std::size_t lastLevelCacheBytes() { return 0; }

#endif

const Supported& supported() {
  static const Supported list = [] {
    Supported s;
    s.tables[s.size++] = &kPortableInterleave;
#if KSC_INTERLEAVE_X86
    s.tables[s.size++] = &kSse2Interleave;
    if (runsAvx2()) s.tables[s.size++] = &kAvx2Interleave;
#endif
    return s;
  }();
  return list;
}

}  // namespace

std::span<const InterleaveKernels* const> supportedInterleaveKernels() {
  const Supported& s = supported();
  return {s.tables.data(), s.size};
}

const InterleaveChoice& interleaveChoice() {
  // A call's inputs and output together take twice the output's bytes. Once that exceeds the
  // last-level cache, the output's first lines are evicted before the call ends, so caching them
  // gains nothing, while the usual stores would first read each line from memory.
  static const InterleaveChoice choice = [] {
    const std::size_t cache = lastLevelCacheBytes();
    return InterleaveChoice{supportedInterleaveKernels().back(),
                            cache == 0 ? std::numeric_limits<std::size_t>::max() : cache / 2};
  }();
  return choice;
}

void interleave(const InterleaveKernels& kernels, bool oneElement, const unsigned char* re,
                const unsigned char* im, unsigned char* out, std::size_t count, std::size_t n,
                std::size_t streamFrom) {
  if (count == 0 || n == 0) return;  // nothing to write and nothing is read: inputs may be null
  const std::size_t entry = std::min(n, kLargestTabled + 1);
  const InterleaveKernel kernel = oneElement ? kernels.oneElement[entry] : kernels.arrays[entry];
  kernel(re, im, out, count, n, 2 * count * n >= streamFrom);
}

// Keeps the first-call path out of line; MSVC spells the attribute its own way.
#if defined(_MSC_VER) && !defined(__clang__)
#define KSC_NOINLINE __declspec(noinline)
#else
#define KSC_NOINLINE [[gnu::noinline]]
#endif

namespace {

// The choice once made, for the calls after: reading it is one load, where the guard of the
// choice's static would make every call save the registers its first call needs.
std::atomic<const InterleaveChoice*> published{nullptr};

// The process's first calls (more than one when they race): make or wait for the choice, then
// interleave.
KSC_NOINLINE void interleaveFirst(bool oneElement, const unsigned char* re, const unsigned char* im,
                                  unsigned char* out, std::size_t count, std::size_t n) {
  const InterleaveChoice& choice = interleaveChoice();
  published.store(&choice, std::memory_order_release);
  interleave(*choice.kernels, oneElement, re, im, out, count, n, choice.streamFrom);
}

}  // namespace

void interleave(bool oneElement, const unsigned char* re, const unsigned char* im,
                unsigned char* out, std::size_t count, std::size_t n) {
  const InterleaveChoice* choice = published.load(std::memory_order_acquire);
  if (choice == nullptr) return interleaveFirst(oneElement, re, im, out, count, n);
  interleave(*choice->kernels, oneElement, re, im, out, count, n, choice->streamFrom);
}

}  // namespace KelvoSimCommon::detail
