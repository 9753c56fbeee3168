// The AVX-512 interleaving table: 64-byte registers, a whole cache line a store. This source alone
// is compiled with AVX-512 F, BW and VL enabled, and its table is chosen only on processors that
// run all three (interleave.cpp).
//
// Parts of 2, 4 and 8 bytes take one two-register permute (of 16-, 32- or 64-bit lanes) for each
// output register. 1-byte parts have no such permute without AVX-512 VBMI, which the table does
// not require (and which measured no faster on AMD Zen 5): unpack instructions work within each
// 16-byte quarter of a register, so unpacking the low parts of each quarter gives the interleaved
// elements of eighths 0, 2, 4 and 6 of the output, the high parts those of eighths 1, 3, 5 and 7,
// and one two-register permute of 8-byte lanes for each output register puts the eighths in
// order; 16-byte parts need only that permute. A repeated element of 1 or 2 bytes needs no permute
// across the register at all: each half of the parts, widened to twice its lane size as it is
// read, takes the element's copies in the other half of each lane (widen()).

#define KSC_INTERLEAVE_ISA avx512

// gcc 12's AVX-512 intrinsics that take no source for masked-off lanes pass an "undefined"
// register made by initialising a variable with itself, which its uninitialised-use warning then
// reports wherever they are inlined; every lane of them is written, so the warning is silenced for
// the intrinsics' header alone.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace KelvoSimCommon::detail::avx512 {

struct Avx512 {
  using Reg = __m512i;
  static constexpr std::size_t kBytes = 64;

  static Reg load(const unsigned char* p) { return _mm512_loadu_si512(p); }
  static void store(unsigned char* p, Reg v) { _mm512_storeu_si512(p, v); }
  // One 64-byte streamed store, or four 16-byte ones where the address is only 16-byte aligned.
  template <std::size_t kAlign>
  static void stream(unsigned char* p, Reg v) {
    if constexpr (kAlign == 64) {
      _mm512_stream_si512(reinterpret_cast<__m512i*>(p), v);
    } else {
      auto* q = reinterpret_cast<__m128i*>(p);
      _mm_stream_si128(q, _mm512_castsi512_si128(v));
      _mm_stream_si128(q + 1, _mm512_extracti32x4_epi32(v, 1));
      _mm_stream_si128(q + 2, _mm512_extracti32x4_epi32(v, 2));
      _mm_stream_si128(q + 3, _mm512_extracti32x4_epi32(v, 3));
    }
  }
  static void fence() { _mm_sfence(); }

  // A register of copies of one element (broadcast()): by value for sizes up to 8, else 16 bytes.
  static Reg copies(std::int8_t v) { return _mm512_set1_epi8(v); }
  static Reg copies(std::int16_t v) { return _mm512_set1_epi16(v); }
  static Reg copies(std::int32_t v) { return _mm512_set1_epi32(v); }
  static Reg copies(std::int64_t v) { return _mm512_set1_epi64(v); }
  static Reg copies16(const unsigned char* p) {
    return _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  }

  template <std::size_t N, bool kSame>
  static void zip(Reg a, Reg b, Reg& lo, Reg& hi) {
    if constexpr (N == 1) {
      const Reg first = _mm512_unpacklo_epi8(a, b), second = _mm512_unpackhi_epi8(a, b);
      lo = _mm512_permutex2var_epi64(first, quarters<0>(), second);
      hi = _mm512_permutex2var_epi64(first, quarters<2>(), second);
    } else if constexpr (N == 2) {
      lo = _mm512_permutex2var_epi16(a, lanes<32, 0>(), b);
      hi = _mm512_permutex2var_epi16(a, lanes<32, 16>(), b);
    } else if constexpr (N == 4) {
      lo = _mm512_permutex2var_epi32(a, lanes<16, 0>(), b);
      hi = _mm512_permutex2var_epi32(a, lanes<16, 8>(), b);
    } else if constexpr (N == 8) {
      lo = _mm512_permutex2var_epi64(a, lanes<8, 0>(), b);
      hi = _mm512_permutex2var_epi64(a, lanes<8, 4>(), b);
    } else {
      lo = _mm512_permutex2var_epi64(a, quarters<0>(), b);
      hi = _mm512_permutex2var_epi64(a, quarters<2>(), b);
    }
  }

  // For a repeated element of 1 or 2 bytes (copies of it in b): the kBytes bytes of parts at p,
  // interleaved with it, in two registers. Each half of the parts is widened to lanes twice the
  // part's size, one instruction reading it from memory, and the element's copies, shifted to the
  // high half of each lane, fill the other half: half the permutes of zip.
  template <std::size_t N>
  static void widen(const unsigned char* p, Reg b, Reg& lo, Reg& hi) requires(N == 1 || N == 2) {
    const auto half = [p](std::size_t at) {
      return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at));
    };
    if constexpr (N == 1) {
      const Reg high = _mm512_slli_epi16(b, 8);
      lo = _mm512_or_si512(_mm512_cvtepu8_epi16(half(0)), high);
      hi = _mm512_or_si512(_mm512_cvtepu8_epi16(half(32)), high);
    } else {
      const Reg high = _mm512_slli_epi32(b, 16);
      lo = _mm512_or_si512(_mm512_cvtepu16_epi32(half(0)), high);
      hi = _mm512_or_si512(_mm512_cvtepu16_epi32(half(32)), high);
    }
  }

  // The indexes of a permute of 8-byte lanes that takes quarters kFrom and kFrom + 1 of two
  // registers, alternating: quarter kFrom of the first, of the second, then quarter kFrom + 1 of
  // each.
  template <std::size_t kFrom>
  static Reg quarters() {
    constexpr long long q = 2 * kFrom;
    return _mm512_set_epi64(q + 11, q + 10, q + 3, q + 2, q + 9, q + 8, q + 1, q);
  }

  // The indexes of a two-register permute of kLanes lanes a register that interleaves the lanes
  // of the first register (indexes below kLanes) with those of the second, from lane kFrom of
  // each on: kFrom, kLanes + kFrom, kFrom + 1, kLanes + kFrom + 1, and so on.
  template <std::size_t kLanes, std::size_t kFrom>
  static Reg lanes() {
    using Lane = std::conditional_t<kLanes == 32, std::uint16_t,
                                    std::conditional_t<kLanes == 16, std::uint32_t, std::uint64_t>>;
    static constexpr std::array<Lane, kLanes> kIndexes = [] {
      std::array<Lane, kLanes> indexes{};
      for (std::size_t i = 0; i < kLanes; ++i)
        indexes[i] = static_cast<Lane>((i % 2) * kLanes + kFrom + i / 2);
      return indexes;
    }();
    return _mm512_loadu_si512(kIndexes.data());
  }
};

}  // namespace KelvoSimCommon::detail::avx512

#include "datatypes/interleave_kernels.h"

namespace KelvoSimCommon::detail {

constinit const InterleaveKernels kAvx512Interleave = avx512::makeKernels<avx512::Avx512>("avx512");

}  // namespace KelvoSimCommon::detail
