// The choice of interleaving kernels, made once: the widest table the processor runs, and the
// output size from which stores bypass the caches.

#include "datatypes/interleave.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>

#if KSC_INTERLEAVE_X86
#include <cpuid.h>
#endif

namespace KelvoSimCommon::detail {

namespace {

constexpr std::uint32_t bit(unsigned n) { return std::uint32_t{1} << n; }

// Bytes of one instance of the largest data or unified cache of the highest level among the
// descriptions of `leaf` (4 or 0x8000001D, the same layout).
std::size_t largestCacheOfHighestLevel(const ProcessorQuery& query, std::uint32_t leaf) {
  std::size_t largest = 0;
  unsigned highest = 0;
  for (std::uint32_t index = 0; index < 16; ++index) {
    const CpuidAnswer r = query.cpuid(leaf, index);
    const unsigned type = r.a & 0x1F;  // 0 no more caches, 1 data, 2 instruction, 3 unified
    if (type == 0) break;
    if (type == 2) continue;
    const unsigned level = (r.a >> 5) & 7;
    // ways x partitions x line size x sets
    const std::size_t bytes = std::size_t{(r.b >> 22) + 1} * (((r.b >> 12) & 0x3FF) + 1) *
                              ((r.b & 0xFFF) + 1) * (std::size_t{r.c} + 1);
    if (level > highest || (level == highest && bytes > largest)) {
      highest = level;
      largest = bytes;
    }
  }
  return largest;
}

}  // namespace

ProcessorFacts readProcessorFacts(const ProcessorQuery& query) {
  ProcessorFacts facts;
  const CpuidAnswer vendor = query.cpuid(0, 0);
  const std::uint32_t highestLeaf = vendor.a;
  if (highestLeaf < 1) return facts;

  // Registers the system saves: bits 1 and 2 the 16- and 32-byte registers, 5 to 7 the mask
  // registers and the upper halves of the 64-byte ones.
  const CpuidAnswer features = query.cpuid(1, 0);
  constexpr std::uint32_t kOsSavesState = bit(27), kAvx = bit(28);
  const std::uint64_t saved = (features.c & kOsSavesState) != 0 ? query.savedState() : 0;
  constexpr std::uint64_t kAvxState = 0x6, kAvx512State = 0xE6;
  const CpuidAnswer extended = highestLeaf >= 7 ? query.cpuid(7, 0) : CpuidAnswer{};
  constexpr std::uint32_t kAvx2 = bit(5), kAvx512F = bit(16), kAvx512BW = bit(30),
                          kAvx512VL = bit(31);
  facts.avx2 =
      (features.c & kAvx) != 0 && (saved & kAvxState) == kAvxState && (extended.b & kAvx2) != 0;
  constexpr std::uint32_t kAvx512 = kAvx512F | kAvx512BW | kAvx512VL;
  facts.avx512 =
      facts.avx2 && (saved & kAvx512State) == kAvx512State && (extended.b & kAvx512) == kAvx512;

  constexpr std::uint32_t kAuth = 0x68747541, kHygo = 0x6f677948;  // "Auth"enticAMD, "Hygo"nGenuine
  if (vendor.b == kAuth || vendor.b == kHygo) {
    constexpr std::uint32_t kTopologyExtensions = bit(22);
    const std::uint32_t highestExtended = query.cpuid(0x80000000, 0).a;
    if (highestExtended >= 0x8000001D && (query.cpuid(0x80000001, 0).c & kTopologyExtensions) != 0)
      facts.lastLevelCacheBytes = largestCacheOfHighestLevel(query, 0x8000001D);
  } else if (highestLeaf >= 4) {
    facts.lastLevelCacheBytes = largestCacheOfHighestLevel(query, 4);
  }
  return facts;
}

namespace {

#if KSC_INTERLEAVE_X86

CpuidAnswer cpuid(std::uint32_t leaf, std::uint32_t subleaf) {
  CpuidAnswer r;
  __cpuid_count(leaf, subleaf, r.a, r.b, r.c, r.d);
  return r;
}

// XGETBV with ECX 0, written out so that no source needs the XSAVE instruction set enabled.
std::uint64_t savedState() {
  std::uint32_t low = 0, high = 0;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (std::uint64_t{high} << 32) | low;
}

#else

CpuidAnswer cpuid(std::uint32_t, std::uint32_t) { return {}; }
std::uint64_t savedState() { return 0; }

#endif

}  // namespace

const ProcessorQuery& processorQuery() {
  static constexpr ProcessorQuery query{&cpuid, &savedState};
  return query;
}

ProcessorFacts processorFacts() { return readProcessorFacts(processorQuery()); }

SupportedKernels supportedKernelsFor(const ProcessorFacts& facts) {
  SupportedKernels s;
  s.tables[s.size++] = &kPortableInterleave;
#if KSC_INTERLEAVE_X86
  s.tables[s.size++] = &kSse2Interleave;
  if (facts.avx2) s.tables[s.size++] = &kAvx2Interleave;
  if (facts.avx512) s.tables[s.size++] = &kAvx512Interleave;
#else
  (void)facts;
#endif
  return s;
}

InterleaveChoice chooseInterleave(const ProcessorFacts& facts) {
  // A call's inputs and output together take twice the output's bytes. Once that exceeds the
  // last-level cache, the output's first lines are evicted before the call ends, so caching them
  // gains nothing, while the usual stores would first read each line from memory.
  const std::size_t cache = facts.lastLevelCacheBytes;
  return {supportedKernelsFor(facts).list().back(),
          cache == 0 ? std::numeric_limits<std::size_t>::max() : cache / 2};
}

namespace {

const ProcessorFacts& thisProcessor() {
  static const ProcessorFacts facts = processorFacts();
  return facts;
}

}  // namespace

std::span<const InterleaveKernels* const> supportedInterleaveKernels() {
  static const SupportedKernels supported = supportedKernelsFor(thisProcessor());
  return supported.list();
}

const InterleaveChoice& interleaveChoice() {
  static const InterleaveChoice choice = chooseInterleave(thisProcessor());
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
