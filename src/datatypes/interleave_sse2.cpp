// The SSE2 interleaving table: 16-byte registers, which every x86-64 processor has. Two registers
// of parts become two of interleaved elements through one unpack instruction each.

#define KSC_INTERLEAVE_ISA sse2

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace KelvoSimCommon::detail::sse2 {

struct Sse2 {
  using Reg = __m128i;
  static constexpr std::size_t kBytes = 16;

  static Reg load(const unsigned char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  static void store(unsigned char* p, Reg v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  template <std::size_t kAlign>
  static void stream(unsigned char* p, Reg v) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(p), v);
  }
  static void fence() { _mm_sfence(); }

  // A register of copies of one element (broadcast()): by value for sizes up to 8, else 16 bytes.
  static Reg copies(std::int8_t v) { return _mm_set1_epi8(v); }
  static Reg copies(std::int16_t v) { return _mm_set1_epi16(v); }
  static Reg copies(std::int32_t v) { return _mm_set1_epi32(v); }
  static Reg copies(std::int64_t v) { return _mm_set1_epi64x(v); }
  static Reg copies16(const unsigned char* p) { return load(p); }

  template <std::size_t N, bool kSame>
  static void zip(Reg a, Reg b, Reg& lo, Reg& hi) {
    if constexpr (N == 1) {
      lo = _mm_unpacklo_epi8(a, b), hi = _mm_unpackhi_epi8(a, b);
    } else if constexpr (N == 2) {
      lo = _mm_unpacklo_epi16(a, b), hi = _mm_unpackhi_epi16(a, b);
    } else if constexpr (N == 4) {
      lo = _mm_unpacklo_epi32(a, b), hi = _mm_unpackhi_epi32(a, b);
    } else if constexpr (N == 8) {
      lo = _mm_unpacklo_epi64(a, b), hi = _mm_unpackhi_epi64(a, b);
    } else {
      lo = a, hi = b;
    }
  }
};

}  // namespace KelvoSimCommon::detail::sse2

#include "datatypes/interleave_kernels.h"

namespace KelvoSimCommon::detail {

constinit const InterleaveKernels kSse2Interleave = sse2::makeKernels<sse2::Sse2>("sse2");

}  // namespace KelvoSimCommon::detail
