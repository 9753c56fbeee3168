// The interleaving kernels, written once over a register traits class V and compiled once for each
// instruction set, one table each: interleave_portable.cpp (kPortableInterleave, no registers),
// interleave_sse2.cpp (kSse2Interleave, 16-byte registers), interleave_avx2.cpp (kAvx2Interleave,
// 32-byte registers) and interleave_avx512.cpp (kAvx512Interleave, 64-byte registers) each define
// KSC_INTERLEAVE_ISA (a namespace name) and their traits, then include this file and make their
// table with makeKernels. Each source may be compiled with its own instruction set flags, so
// everything here lives in that source's own namespace and nothing of it is shared between the
// sources.
//
// V provides:
//   kBytes                 register width in bytes; 0 for none (the kernels then copy part by part)
//   Reg                    the register type
//   load(p), store(p, r)   unaligned load and store
//   stream<A>(p, r)        non-temporal store to an A-byte aligned address, A 16 or kBytes;
//                          fence() orders them before later stores
//   copies(v)              a register of copies of v (an 8-, 16-, 32- or 64-bit integer), and
//   copies16(p)            of the 16 bytes at p
//   zip<N, kSame>(a, b, lo, hi)
//                          lo and hi are the N-byte elements of a and b interleaved, in memory
//                          order; kSame says b holds copies of one element (a broadcast)
// and may provide
//   widen<N>(p, b, lo, hi) the same as zip<N, true>(load(p), b, lo, hi), for the sizes N it
//                          accepts, reading the parts at p itself
#ifndef KSC_INTERLEAVE_ISA
#error "define KSC_INTERLEAVE_ISA before including interleave_kernels.h"
#endif

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "datatypes/interleave.h"

namespace KelvoSimCommon::detail::KSC_INTERLEAVE_ISA {

// Element sizes with a vector kernel of their own.
constexpr bool hasFixedKernel(std::size_t n) {
  return n == 1 || n == 2 || n == 4 || n == 8 || n == 16;
}

// A register of copies of the N-byte element at p.
template <class V, std::size_t N>
typename V::Reg broadcast(const unsigned char* p) {
  if constexpr (N == 16) {
    return V::copies16(p);
  } else {
    using Value = std::conditional_t<
        N == 1, std::int8_t,
        std::conditional_t<N == 2, std::int16_t,
                           std::conditional_t<N == 4, std::int32_t, std::int64_t>>>;
    Value v;
    std::memcpy(&v, p, N);
    return V::copies(v);
  }
}

// Copies the elements from..to-1 of n-byte parts one part at a time, one library copy each. kOne:
// every imaginary part is the element at im.
template <bool kOne>
void copyParts(const unsigned char* re, const unsigned char* im, unsigned char* out, std::size_t n,
               std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    std::memcpy(out + 2 * i * n, re + i * n, n);
    std::memcpy(out + (2 * i + 1) * n, kOne ? im : im + i * n, n);
  }
}

// The same for N-byte parts, N known here, so that each copy is a fixed-size move.
template <class V, std::size_t N, bool kOne>
void partByPart(const unsigned char* re, const unsigned char* im, unsigned char* out,
                std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    std::memcpy(out + 2 * i * N, re + i * N, N);
    std::memcpy(out + (2 * i + 1) * N, kOne ? im : im + i * N, N);
  }
}

// Whether V interleaves N-byte parts read from memory with a repeated element itself.
template <class V, std::size_t N>
concept Widens = requires(const unsigned char* p, typename V::Reg r) {
  V::template widen<N>(p, r, r, r);
};

// Parts of N bytes, N one of the fixed sizes, through registers of V.
template <class V, std::size_t N, bool kOne>
struct Registers {
  static constexpr std::size_t kStep = V::kBytes / N;  // elements of each input a register holds

  // Interleaves kStep elements (one register of each input) from element i on, and stores them
  // with put(address, register).
  template <class Put>
  static void step(const unsigned char* re, const unsigned char* im, typename V::Reg one,
                   unsigned char* out, std::size_t i, Put put) {
    typename V::Reg lo, hi;
    if constexpr (kOne && Widens<V, N>) {
      V::template widen<N>(re + i * N, one, lo, hi);
    } else {
      const typename V::Reg r = V::load(re + i * N);
      const typename V::Reg m = kOne ? one : V::load(im + i * N);
      V::template zip<N, kOne>(r, m, lo, hi);
    }
    put(out + 2 * i * N, lo);
    put(out + 2 * i * N + V::kBytes, hi);
  }

  // Streams the output from its first kAlign-byte aligned element on, as far as whole pairs of
  // steps go, after writing the elements before it the usual way; the output reaches such an
  // address when its elements are aligned to their own size and kAlign is at most a register.
  // Answers the index of the first element left to write, 0 when the output cannot be streamed.
  template <std::size_t kAlign>
  static std::size_t streamed(const unsigned char* re, const unsigned char* im, typename V::Reg one,
                              unsigned char* out, std::size_t count) {
    const auto address = reinterpret_cast<std::uintptr_t>(out);
    const std::size_t head = (kAlign - address % kAlign) % kAlign / (2 * N);
    if ((address + 2 * head * N) % kAlign != 0 || head + 2 * kStep > count) return 0;
    partByPart<V, N, kOne>(re, im, out, 0, head);
    const auto put = [](unsigned char* p, typename V::Reg v) { V::template stream<kAlign>(p, v); };
    std::size_t i = head;
    for (; i + 2 * kStep <= count; i += 2 * kStep) {
      step(re, im, one, out, i, put);
      step(re, im, one, out, i + kStep, put);
    }
    V::fence();
    return i;
  }

  static void run(const unsigned char* re, const unsigned char* im, unsigned char* out,
                  std::size_t count, bool stream) {
    using Reg = typename V::Reg;
    if (count < kStep) return partByPart<V, N, kOne>(re, im, out, 0, count);
    const Reg one = kOne ? broadcast<V, N>(im) : Reg{};
    const auto store = [](unsigned char* p, Reg v) { V::store(p, v); };
    std::size_t i = 0;
    if (stream) {
      // Whole-register streamed stores where the output can be aligned to a register, else
      // 16-byte ones (16-byte parts whose output sits 16 bytes past a 32-byte boundary).
      i = streamed<V::kBytes>(re, im, one, out, count);
      if constexpr (V::kBytes > 16) {
        if (i == 0) i = streamed<16>(re, im, one, out, count);
      }
    }
    for (; i + 2 * kStep <= count; i += 2 * kStep) {
      step(re, im, one, out, i, store);
      step(re, im, one, out, i + kStep, store);
    }
    if (i + kStep <= count) {
      step(re, im, one, out, i, store);
      i += kStep;
    }
    // The last register's worth ends at the last element; it rewrites some of the elements before
    // with the same bytes, which is harmless as the output overlaps no input.
    if (i < count) step(re, im, one, out, count - kStep, store);
  }
};

// Parts of N bytes, N one of the fixed sizes.
template <class V, std::size_t N, bool kOne>
void fixedSize(const unsigned char* re, const unsigned char* im, unsigned char* out,
               std::size_t count, std::size_t /*n*/, bool stream) {
  if constexpr (V::kBytes == 0) {
    partByPart<V, N, kOne>(re, im, out, 0, count);
  } else {
    Registers<V, N, kOne>::run(re, im, out, count, stream);
  }
}

// Parts of n bytes for any n up to W, W a multiple of 16: each part is copied as W bytes, which
// spill into the next part's place; the next copy overwrites the spill, as it starts within it.
// Wide copies run while the W bytes read stay inside their input, then exact copies finish.
template <class V, std::size_t W, bool kOne>
struct Spilling {
  static void run(const unsigned char* re, const unsigned char* im, unsigned char* out,
                  std::size_t count, std::size_t n, bool /*stream*/) {
    unsigned char padded[W] = {};  // the one imaginary element, readable W bytes wide
    if (kOne) std::memcpy(padded, im, n);
    const std::size_t bytes = count * n;
    std::size_t i = 0;
    if (bytes >= W) {
      const std::size_t wide = (bytes - W) / n + 1;  // i * n + W <= bytes for every i < wide
      for (; i < wide; ++i) {
        std::memcpy(out + 2 * i * n, re + i * n, W);
        std::memcpy(out + (2 * i + 1) * n, kOne ? padded : im + i * n, W);
      }
    }
    copyParts<kOne>(re, im, out, n, i, count);
  }
};

// Parts larger than kLargestTabled bytes: one library copy a part.
template <class V, bool kOne>
struct Large {
  static void run(const unsigned char* re, const unsigned char* im, unsigned char* out,
                  std::size_t count, std::size_t n, bool /*stream*/) {
    copyParts<kOne>(re, im, out, n, 0, count);
  }
};

template <class V, bool kOne, std::size_t n>
constexpr InterleaveKernel kernelFor() {
  if constexpr (hasFixedKernel(n)) {
    return &fixedSize<V, n, kOne>;
  } else if constexpr (n > 0 && n <= kLargestTabled) {
    return &Spilling<V, (n + 15) / 16 * 16, kOne>::run;
  } else {
    return &Large<V, kOne>::run;
  }
}

template <class V, bool kOne, std::size_t... n>
constexpr std::array<InterleaveKernel, sizeof...(n)> kernelRow(std::index_sequence<n...>) {
  return {kernelFor<V, kOne, n>()...};
}

template <class V>
constexpr InterleaveKernels makeKernels(const char* name) {
  constexpr auto sizes = std::make_index_sequence<kLargestTabled + 2>();
  return {name, kernelRow<V, false>(sizes), kernelRow<V, true>(sizes)};
}

}  // namespace KelvoSimCommon::detail::KSC_INTERLEAVE_ISA
