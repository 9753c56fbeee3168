// Interleaving real and imaginary parts: one table of kernels for each instruction set the build
// has, and the choice among them, made once for the process.
//
// A table holds one kernel for each element size up to kLargestTabled bytes and one for any larger
// size. The sizes 1, 2, 4, 8 and 16 have vector kernels of their own; the other sizes copy each
// part with a few fixed-size moves that may spill past the part, each spill overwritten by the next
// part's move. The first interleave call picks the widest table the processor runs and the output
// size from which stores bypass the caches (non-temporal stores), so that an output too large to
// stay in the last-level cache does not first read every line it is about to overwrite.
//
// The choice reads the processor through its identification instruction (CPUID) and the operating
// system's saved-state mask (XGETBV): a table of wide registers is chosen only where the processor
// has the instructions and the system saves those registers on a thread switch. Both answers come
// through a ProcessorQuery, so that tests can substitute any processor's answers.
//
// These are internal: the tests compile this folder's interleave sources into their executable and
// run every table the processor supports, not only the chosen one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace KelvoSimCommon::detail {

// Interleaves `count` elements of `n` bytes (both above zero) from re and im to out. With `stream`
// set the kernel may write most of the output with non-temporal stores, ending with a store fence.
using InterleaveKernel = void (*)(const unsigned char* re, const unsigned char* im,
                                  unsigned char* out, std::size_t count, std::size_t n,
                                  bool stream);

// Element sizes up to this have their own table entry; larger ones share the last entry.
inline constexpr std::size_t kLargestTabled = 64;

struct InterleaveKernels {
  const char* name;
  // By element size: [n] for n from 1 to kLargestTabled, [kLargestTabled + 1] for every larger n.
  // [0] is never called. `arrays` reads an imaginary array; `oneElement` repeats the element at im.
  std::array<InterleaveKernel, kLargestTabled + 2> arrays;
  std::array<InterleaveKernel, kLargestTabled + 2> oneElement;
};

// Plain C++ (fixed-size copies only), for any processor.
extern const InterleaveKernels kPortableInterleave;
#if KSC_INTERLEAVE_X86
extern const InterleaveKernels kSse2Interleave;  // every x86-64 processor has SSE2
extern const InterleaveKernels kAvx2Interleave;  // built with AVX2 code; run only where supported
// Built with AVX-512 F, BW and VL code (64-byte registers); run only where all three are supported.
extern const InterleaveKernels kAvx512Interleave;
#endif

// What the choice needs to know of the processor.
struct ProcessorFacts {
  bool avx2 = false;    // AVX2, and the system saves the 32-byte registers
  bool avx512 = false;  // AVX-512 F, BW and VL, and the system saves the 64-byte registers and
                        // the mask registers
  // Bytes of one instance of the largest data or unified cache of the highest level; 0 when the
  // processor describes none.
  std::size_t lastLevelCacheBytes = 0;
};

// One answer of the identification instruction: registers EAX, EBX, ECX and EDX.
struct CpuidAnswer {
  std::uint32_t a = 0, b = 0, c = 0, d = 0;
};

// Where the facts come from: the identification instruction's answer for a leaf and subleaf, and
// the system's saved-state mask (XCR0), asked only when the processor says the system enables it.
struct ProcessorQuery {
  CpuidAnswer (*cpuid)(std::uint32_t leaf, std::uint32_t subleaf);
  std::uint64_t (*savedState)();
};

// The facts from a query's answers. The cache comes from the cache descriptions of leaf 4 on
// Intel and others, of leaf 0x8000001D on AMD and Hygon (read only when leaf 0x80000001 reports
// topology extensions); a leaf past the highest the processor reports is never asked.
ProcessorFacts readProcessorFacts(const ProcessorQuery& query);
// This processor's answers: the one place of the tree that asks the processor itself (the
// benchmark reads its identification through it too). On other processors than x86-64 every
// answer is zero, which reports no leaf and no saved state.
const ProcessorQuery& processorQuery();
// This processor's facts; on other processors than x86-64, none.
ProcessorFacts processorFacts();

// The tables this build has that a processor with these facts runs, narrowest first, the one to
// choose last.
struct SupportedKernels {
  std::array<const InterleaveKernels*, 4> tables{};
  std::size_t size = 0;
  std::span<const InterleaveKernels* const> list() const { return {tables.data(), size}; }
};
SupportedKernels supportedKernelsFor(const ProcessorFacts& facts);

// What the first call chose. Outputs of streamFrom bytes or more are written with non-temporal
// stores: half the last-level cache, as a call's inputs and output together take twice the
// output's bytes; the largest size_t when the cache size is unknown.
struct InterleaveChoice {
  const InterleaveKernels* kernels;
  std::size_t streamFrom;
};
InterleaveChoice chooseInterleave(const ProcessorFacts& facts);

// This processor's supported tables and the choice, made once for the process.
std::span<const InterleaveKernels* const> supportedInterleaveKernels();
const InterleaveChoice& interleaveChoice();

// Interleaves with the given table and streaming threshold; with count or n 0 it touches nothing.
void interleave(const InterleaveKernels& kernels, bool oneElement, const unsigned char* re,
                const unsigned char* im, unsigned char* out, std::size_t count, std::size_t n,
                std::size_t streamFrom);
// Interleaves with the chosen table and threshold.
void interleave(bool oneElement, const unsigned char* re, const unsigned char* im,
                unsigned char* out, std::size_t count, std::size_t n);

}  // namespace KelvoSimCommon::detail
