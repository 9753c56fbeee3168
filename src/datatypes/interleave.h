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
// These are internal: the tests compile this folder's interleave sources into their executable and
// run every table the processor supports, not only the chosen one.
#pragma once

#include <array>
#include <cstddef>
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
#endif

// The tables this build has that the processor runs, narrowest first, the chosen one last.
std::span<const InterleaveKernels* const> supportedInterleaveKernels();

// What the first call chose. Outputs of streamFrom bytes or more are written with non-temporal
// stores; streamFrom is the largest size_t when the cache size is unknown.
struct InterleaveChoice {
  const InterleaveKernels* kernels;
  std::size_t streamFrom;
};
const InterleaveChoice& interleaveChoice();

// Interleaves with the given table and streaming threshold; with count or n 0 it touches nothing.
void interleave(const InterleaveKernels& kernels, bool oneElement, const unsigned char* re,
                const unsigned char* im, unsigned char* out, std::size_t count, std::size_t n,
                std::size_t streamFrom);
// Interleaves with the chosen table and threshold.
void interleave(bool oneElement, const unsigned char* re, const unsigned char* im,
                unsigned char* out, std::size_t count, std::size_t n);

}  // namespace KelvoSimCommon::detail
