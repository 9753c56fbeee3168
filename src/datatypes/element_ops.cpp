// Element operations on raw values of any data type: negation through double with the host's
// converters, conjugation, and interleaving separate real and imaginary parts.
//
// Interleaving copies bytes only. The common element sizes (1, 2, 4, 8 and 16 bytes) have their
// own instantiation, so every part is a fixed-size move; sizes up to 8 bytes go 16 input bytes at
// a time through SSE2 unpack instructions, which interleave two registers in one step.

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kelvo_sim_common/datatypes.h"
#include "kelvo_sim_common/diagnostics.h"
#include "sysobj/conversion.h"

namespace KelvoSimCommon {

namespace {

constexpr int kDoubleId = 0;

#if defined(__SSE2__)

// Interleaves a and b in units of N bytes and stores the 32 result bytes at out.
template <std::size_t N>
void storeInterleaved(unsigned char* out, __m128i a, __m128i b) {
  __m128i low, high;
  if constexpr (N == 1) {
    low = _mm_unpacklo_epi8(a, b), high = _mm_unpackhi_epi8(a, b);
  } else if constexpr (N == 2) {
    low = _mm_unpacklo_epi16(a, b), high = _mm_unpackhi_epi16(a, b);
  } else if constexpr (N == 4) {
    low = _mm_unpacklo_epi32(a, b), high = _mm_unpackhi_epi32(a, b);
  } else {
    low = _mm_unpacklo_epi64(a, b), high = _mm_unpackhi_epi64(a, b);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), low);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), high);
}

// A register holding copies of the one N-byte element at p.
template <std::size_t N>
__m128i broadcast(const unsigned char* p) {
  if constexpr (N == 1) {
    return _mm_set1_epi8(static_cast<char>(p[0]));
  } else if constexpr (N == 2) {
    std::int16_t v;
    std::memcpy(&v, p, N);
    return _mm_set1_epi16(v);
  } else if constexpr (N == 4) {
    std::int32_t v;
    std::memcpy(&v, p, N);
    return _mm_set1_epi32(v);
  } else {
    long long v;
    std::memcpy(&v, p, N);
    return _mm_set1_epi64x(v);
  }
}

__m128i load(const unsigned char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

#endif

// Interleaves `count` elements of N bytes. With kOneImaginary every imaginary part is the element
// at `im`.
template <std::size_t N, bool kOneImaginary>
void interleaveFixed(const unsigned char* re, const unsigned char* im, unsigned char* out,
                     std::uint64_t count) {
  std::uint64_t i = 0;
#if defined(__SSE2__)
  if constexpr (N <= 8) {
    constexpr std::uint64_t kPerRegister = 16 / N;
    const __m128i fixedImaginary = kOneImaginary ? broadcast<N>(im) : _mm_setzero_si128();
    for (; i + 2 * kPerRegister <= count; i += 2 * kPerRegister) {
      const unsigned char* r = re + i * N;
      const __m128i r0 = load(r);
      const __m128i r1 = load(r + 16);
      const __m128i m0 = kOneImaginary ? fixedImaginary : load(im + i * N);
      const __m128i m1 = kOneImaginary ? fixedImaginary : load(im + i * N + 16);
      storeInterleaved<N>(out + 2 * i * N, r0, m0);
      storeInterleaved<N>(out + 2 * i * N + 32, r1, m1);
    }
  }
#endif
  for (; i < count; ++i) {
    std::memcpy(out + 2 * i * N, re + i * N, N);
    std::memcpy(out + (2 * i + 1) * N, kOneImaginary ? im : im + i * N, N);
  }
}

template <bool kOneImaginary>
void interleaveAnySize(const unsigned char* re, const unsigned char* im, unsigned char* out,
                       std::uint64_t count, std::uint64_t n) {
  if (count == 0 || n == 0) return;  // nothing to write and nothing is read: inputs may be null
  switch (n) {
    case 1:
      return interleaveFixed<1, kOneImaginary>(re, im, out, count);
    case 2:
      return interleaveFixed<2, kOneImaginary>(re, im, out, count);
    case 4:
      return interleaveFixed<4, kOneImaginary>(re, im, out, count);
    case 8:
      return interleaveFixed<8, kOneImaginary>(re, im, out, count);
    case 16:
      return interleaveFixed<16, kOneImaginary>(re, im, out, count);
    default:
      break;
  }
  for (std::uint64_t i = 0; i < count; ++i) {
    std::memcpy(out + 2 * i * n, re + i * n, n);
    std::memcpy(out + (2 * i + 1) * n, kOneImaginary ? im : im + i * n, n);
  }
}

}  // namespace

void negate_any_data_type(BlockAdaptor* S, int id, void* value) {
  double d = 0.0;
  if (sysobj::ssCallConvertBetweenForSrcId(S, kDoubleId, id, 1, value, nullptr, &d) != 1)
    dspError(S, dspshared::system::dataTypeCannotNegate());
  d = -d;  // flips the sign bit only: 0.0 becomes -0.0, a NaN stays a NaN
  if (sysobj::ssCallConvertBetweenForDstId(S, id, kDoubleId, 1, &d, nullptr, value) != 1)
    dspError(S, dspshared::system::dataTypeCannotNegate());
}

void conjugate_any_data_type(BlockAdaptor* S, int id, void* element) {
  const int n = sysobj::ssGetDataTypeSize(S, id);
  negate_any_data_type(S, id, static_cast<unsigned char*>(element) + n);
}

void interleaveComplexData(const unsigned char* re, const unsigned char* im, unsigned char* out,
                           unsigned long long count, unsigned long long elementSize) {
  interleaveAnySize<false>(re, im, out, count, elementSize);
}

void interleaveRealDataWithImagElement(const unsigned char* re, const unsigned char* im,
                                       unsigned char* out, unsigned long long count,
                                       unsigned long long elementSize) {
  interleaveAnySize<true>(re, im, out, count, elementSize);
}

}  // namespace KelvoSimCommon
