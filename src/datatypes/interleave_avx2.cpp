// The AVX2 interleaving table: 32-byte registers. This source alone is compiled with AVX2 enabled,
// and its table is chosen only on processors that run AVX2 (interleave.cpp).
//
// AVX2 unpack instructions work within each 16-byte half of a register: unpacking the low parts
// of each half gives the interleaved elements of quarters 0 and 2 of the output, the high parts
// those of quarters 1 and 3, and one exchange of halves puts them in order. 16-byte parts need
// only the exchange. (Reordering the inputs' quarters first, which would save that exchange for a
// repeated imaginary element, runs at half the speed on AMD Zen 3, whose quarter permutes take
// two cycles each.)

#define KSC_INTERLEAVE_ISA avx2

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace KelvoSimCommon::detail::avx2 {

struct Avx2 {
  using Reg = __m256i;
  static constexpr std::size_t kBytes = 32;

  static Reg load(const unsigned char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  static void store(unsigned char* p, Reg v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
  }
  // One 32-byte streamed store, or two 16-byte ones where the address is only 16-byte aligned.
  template <std::size_t kAlign>
  static void stream(unsigned char* p, Reg v) {
    if constexpr (kAlign == 32) {
      _mm256_stream_si256(reinterpret_cast<__m256i*>(p), v);
    } else {
      _mm_stream_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(v));
      _mm_stream_si128(reinterpret_cast<__m128i*>(p + 16), _mm256_extracti128_si256(v, 1));
    }
  }
  static void fence() { _mm_sfence(); }

  // A register of copies of one element (broadcast()): by value for sizes up to 8, else 16 bytes.
  static Reg copies(std::int8_t v) { return _mm256_set1_epi8(v); }
  static Reg copies(std::int16_t v) { return _mm256_set1_epi16(v); }
  static Reg copies(std::int32_t v) { return _mm256_set1_epi32(v); }
  static Reg copies(std::int64_t v) { return _mm256_set1_epi64x(v); }
  static Reg copies16(const unsigned char* p) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  }

  template <std::size_t N, bool kSame>
  static void zip(Reg a, Reg b, Reg& lo, Reg& hi) {
    Reg first = a, second = b;  // 16-byte parts are their own halves
    if constexpr (N == 1) {
      first = _mm256_unpacklo_epi8(a, b), second = _mm256_unpackhi_epi8(a, b);
    } else if constexpr (N == 2) {
      first = _mm256_unpacklo_epi16(a, b), second = _mm256_unpackhi_epi16(a, b);
    } else if constexpr (N == 4) {
      first = _mm256_unpacklo_epi32(a, b), second = _mm256_unpackhi_epi32(a, b);
    } else if constexpr (N == 8) {
      first = _mm256_unpacklo_epi64(a, b), second = _mm256_unpackhi_epi64(a, b);
    }
    lo = _mm256_permute2x128_si256(first, second, 0x20);
    hi = _mm256_permute2x128_si256(first, second, 0x31);
  }
};

}  // namespace KelvoSimCommon::detail::avx2

#include "datatypes/interleave_kernels.h"

namespace KelvoSimCommon::detail {

constinit const InterleaveKernels kAvx2Interleave = avx2::makeKernels<avx2::Avx2>("avx2");

}  // namespace KelvoSimCommon::detail
