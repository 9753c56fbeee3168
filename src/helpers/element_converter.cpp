// The element converter: one read and one write function chosen at construction for the type's
// representation, container, signedness, scaling, rounding and overflow mode, so that the loops
// carry no per-element decisions beyond the ones the values force.
//
// Integers are read by widening the container to a 32-, 64- or 128-bit integer and shifting the
// word length's sign bit to the top and back. Fixed point of up to 52 bits is written by clamping
// the scaled value to just beyond the range (saturation) or reducing it modulo 2^64 (wrapping),
// so that truncation to a 32- or 64-bit integer is exact and the rounding is a correction of one
// from the truncated fraction; wider words take the library's floating-point rounding functions
// and exact comparisons with the powers of two at the ends of the range.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "datatypes/interleave.h"
#include "frame/features.h"
#include "kelvo_sim_common/block_helpers.h"
#include "kelvo_sim_common/diagnostics.h"
#include "sysobj/data_types.h"

#define KSC_CONVERTER_ISA portable
#include "helpers/converter_kernels.h"

namespace KelvoSimCommon {

#if KSC_CONVERTER_X86
namespace detail::avx2 {
detail::portable::Write saturatingWrite(std::size_t bytes, int wordLength, int rounding, int scale);
}
#endif

namespace {

using namespace detail::portable;  // NOLINT(google-build-using-namespace): the kernels' own helpers

// The signed and unsigned integer of one width.
template <int Bits>
struct Ints;
template <>
struct Ints<32> {
  using S = std::int32_t;
  using U = std::uint32_t;
};
template <>
struct Ints<64> {
  using S = std::int64_t;
  using U = std::uint64_t;
};
#if KSC_HAVE_INT128
template <>
struct Ints<128> {
  using S = detail::Int128;
  using U = detail::Uint128;
};
#endif

// --- floating point and boolean ------------------------------------------------------------------

void readDouble(const void* src, double* dst, std::size_t n, const Scaling&) {
  if (n != 0) std::memcpy(dst, src, n * sizeof(double));
}
void writeDouble(const double* src, void* dst, std::size_t n, const Scaling&) {
  if (n != 0) std::memcpy(dst, src, n * sizeof(double));
}

void readSingle(const void* src, double* dst, std::size_t n, const Scaling&) {
  const auto* in = static_cast<const unsigned char*>(src);
  for (std::size_t i = 0; i < n; ++i) dst[i] = load<float>(in + i * sizeof(float));
}
// Beyond single's range a value becomes an infinity of its sign, as the host's conversion does.
void writeSingle(const double* src, void* dst, std::size_t n, const Scaling&) {
  auto* out = static_cast<unsigned char*>(dst);
  for (std::size_t i = 0; i < n; ++i) {
    const double v = src[i];
    const float f = v > FLT_MAX ? INFINITY : v < -FLT_MAX ? -INFINITY : static_cast<float>(v);
    store(out + i * sizeof(float), f);
  }
}

// A boolean in a container of Bytes: 1 when any byte is non-zero.
template <std::size_t Bytes>
void readBoolean(const void* src, double* dst, std::size_t n, const Scaling&) {
  const auto* in = static_cast<const unsigned char*>(src);
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char any = 0;
    for (std::size_t b = 0; b < Bytes; ++b) any |= in[i * Bytes + b];
    dst[i] = any != 0 ? 1.0 : 0.0;
  }
}
template <std::size_t Bytes>
void writeBoolean(const double* src, void* dst, std::size_t n, const Scaling&) {
  auto* out = static_cast<unsigned char*>(dst);
  std::memset(out, 0, n * Bytes);
  for (std::size_t i = 0; i < n; ++i) out[i * Bytes] = src[i] != 0.0 && src[i] == src[i] ? 1 : 0;
}

// --- fixed point: reading ------------------------------------------------------------------------

// Container (unsigned, of the element's size) widened to the Bits-bit integer, whose top
// Bits - word length bits are then filled from the word's sign bit, or with zeros when unsigned.
template <class Container, int Bits, bool Signed>
void readInteger(const void* src, double* dst, std::size_t n, const Scaling& s) {
  using U = typename Ints<Bits>::U;
  using S = typename Ints<Bits>::S;
  const auto shift = static_cast<unsigned int>(Bits - s.wordLength);
  const double scale = s.scale;
  const double bias = s.bias;
  const auto* in = static_cast<const unsigned char*>(src);
  for (std::size_t i = 0; i < n; ++i) {
    const U raw =
        static_cast<U>(static_cast<U>(load<Container>(in + i * sizeof(Container))) << shift);
    double v;
    if constexpr (Signed)
      v = static_cast<double>(static_cast<S>(static_cast<S>(raw) >> shift));
    else
      v = static_cast<double>(static_cast<U>(raw >> shift));
    dst[i] = v * scale + bias;
  }
}

// --- fixed point: writing ------------------------------------------------------------------------

// The stored double of a scaled double, scale and bias applied.
void readScaledDouble(const void* src, double* dst, std::size_t n, const Scaling& s) {
  const auto* in = static_cast<const unsigned char*>(src);
  const double scale = s.scale;  // locals: the stores to dst could alias s
  const double bias = s.bias;
  for (std::size_t i = 0; i < n; ++i) dst[i] = load<double>(in + i * sizeof(double)) * scale + bias;
}
void writeScaledDouble(const double* src, void* dst, std::size_t n, const Scaling& s) {
  auto* out = static_cast<unsigned char*>(dst);
  const ToStored<Scale::Divide> scaled(s);
  for (std::size_t i = 0; i < n; ++i) store(out + i * sizeof(double), scaled(src[i]));
}

// x rounded by mode R as a double, for any finite x.
template <int R>
double roundToDouble(double x) {
  if constexpr (R == FXP_ROUND_FLOOR) {
    return std::floor(x);
  } else if constexpr (R == FXP_ROUND_CEILING) {
    return std::ceil(x);
  } else if constexpr (R == FXP_ROUND_NEAREST) {
    return std::round(x);
  } else if constexpr (R == FXP_ROUND_CONVERGENT) {
    double r = std::floor(x);
    const double f = x - r;
    if (f > 0.5 || (f == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
    return r;
  } else {
    return std::trunc(x);
  }
}

// Wrapping write of a word of up to 52 bits: values beyond 2^62 are first reduced modulo 2^word
// length (exactly, and they are whole numbers), the rounded integer then keeps its low word-length
// bits, sign-extended when signed. NaN and the infinities store 0.
template <class Container, bool Signed, int R, Scale K>
void writeWrapping(const double* src, void* dst, std::size_t n, const Scaling& s) {
  const ToStored<K> scaled(s);
  const double period = Signed ? 2.0 * s.limit : s.limit;
  const auto shift = static_cast<unsigned int>(64 - s.wordLength);
  auto* out = static_cast<unsigned char*>(dst);
  for (std::size_t i = 0; i < n; ++i) {
    double x = scaled(src[i]);
    if (!(std::fabs(x) < 0x1p62)) x = std::isfinite(x) ? std::fmod(x, period) : 0.0;
    const auto whole = static_cast<std::int64_t>(roundThrough<R, std::int64_t>(x));
    const auto bits = static_cast<std::uint64_t>(whole) << shift;
    std::uint64_t word;
    if constexpr (Signed)
      word = static_cast<std::uint64_t>(static_cast<std::int64_t>(bits) >> shift);
    else
      word = bits >> shift;
    store(out + i * sizeof(Container), static_cast<Container>(word));
  }
}

// Any word length in a container of Bits / 8 bytes (8 or 16), saturating or wrapping.
template <int Bits, bool Signed, bool Saturate, int R, Scale K>
void writeWide(const double* src, void* dst, std::size_t n, const Scaling& s) {
  const ToStored<K> scaled(s);
  using U = typename Ints<Bits>::U;
  using S = typename Ints<Bits>::S;
  const auto shift = static_cast<unsigned int>(Bits - s.wordLength);
  const U ones = ~U{0};
  const U hi = Signed ? (U{1} << (s.wordLength - 1)) - 1 : ones >> shift;
  const U lo = Signed ? ~hi : U{0};  // -2^(w-1), sign-extended
  const double half = std::ldexp(1.0, Bits - 1);
  const double limit = s.limit;
  const double low = s.low;
  auto* out = static_cast<unsigned char*>(dst);
  for (std::size_t i = 0; i < n; ++i) {
    double x = scaled(src[i]);
    x = x == x ? roundToDouble<R>(x) : 0.0;
    U word;
    if constexpr (Saturate) {
      if (x >= limit)
        word = hi;
      else if (x < low)
        word = lo;
      else
        word = Signed ? static_cast<U>(static_cast<S>(x)) : static_cast<U>(x);
    } else {
      if (!std::isfinite(x)) x = 0.0;
      if (!(std::fabs(x) < half)) {
        // Exact: the remainder of a whole number, then one period off towards zero (Sterbenz).
        x = std::fmod(x, 2.0 * half);
        if (x >= half) x -= 2.0 * half;
        if (x < -half) x += 2.0 * half;
      }
      const U bits = static_cast<U>(static_cast<U>(static_cast<S>(x)) << shift);
      word = Signed ? static_cast<U>(static_cast<S>(bits) >> shift) : static_cast<U>(bits >> shift);
    }
    store(out + i * sizeof(U), word);
  }
}

// --- choosing the functions ----------------------------------------------------------------------

template <class F>
decltype(auto) bySign(bool isSigned, F f) {
  return isSigned ? f(std::true_type{}) : f(std::false_type{});
}

// The representations the converter knows, and what the constructor found.
enum class Kind { Double, Single, Boolean, ScaledDouble, Integer };

struct Type {
  Kind kind;
  std::size_t bytes;
  bool isSigned = false;
  fxpDataTypeProp record{};
};

constexpr bool isContainer(std::size_t bytes) {
  return bytes == 1 || bytes == 2 || bytes == 4 || bytes == 8 || (KSC_HAVE_INT128 && bytes == 16);
}

// What the converter needs of type `id`; raises "dataTypeUnknown" for a type it cannot convert.
Type describe(BlockAdaptor* S, int id) {
  switch (id) {
    case BUILTIN_DTYPE_DOUBLE:
      return {Kind::Double, 8};
    case BUILTIN_DTYPE_SINGLE:
      return {Kind::Single, 4};
    case BUILTIN_DTYPE_BOOLEAN:
      return {Kind::Boolean, 1};
    default:
      break;
  }
  if (id >= BUILTIN_DTYPE_INT8 && id <= BUILTIN_DTYPE_UINT32) {
    const auto bytes = std::size_t{1} << ((id - BUILTIN_DTYPE_INT8) / 2);
    Type t{Kind::Integer, bytes, id % 2 == 0};
    t.record.isSigned = t.isSigned ? 1 : 0;
    t.record.wordLength = static_cast<unsigned int>(8 * bytes);
    return t;
  }
  const fxpDataTypeProp* record =
      id >= sysobj::kFirstRegisteredDataType ? sysobj::ssGetDataTypeProperties(S, id) : nullptr;
  const int size = record != nullptr ? sysobj::ssGetDataTypeSize(S, id) : -1;
  if (size > 0) {
    const auto bytes = static_cast<std::size_t>(size);
    const fxpDataTypeProp& r = *record;
    const bool scaling = std::isfinite(r.fracSlope) && r.fracSlope > 0.0 && std::isfinite(r.bias);
    switch (r.dataTypeMode) {
      case FXP_DT_DOUBLE:
        if (bytes == 8) return {Kind::Double, 8};
        break;
      case FXP_DT_SINGLE:
        if (bytes == 4) return {Kind::Single, 4};
        break;
      case FXP_DT_BOOLEAN:
        if (isContainer(bytes)) return {Kind::Boolean, bytes};
        break;
      case FXP_DT_SCALED_DOUBLE:
        if (bytes == 8 && scaling) return {Kind::ScaledDouble, 8, r.isSigned != 0, r};
        break;
      case FXP_DT_FIXPT:
        if (isContainer(bytes) && scaling && r.wordLength >= 1 && r.wordLength <= 8 * bytes)
          return {Kind::Integer, bytes, r.isSigned != 0, r};
        break;
      default:
        break;
    }
  }
  dspError(S, dspshared::system::dataTypeUnknown());
}

Scaling scalingOf(const Type& t) {
  Scaling s{};
  const fxpDataTypeProp& r = t.record;
  const bool scaled = t.kind == Kind::Integer || t.kind == Kind::ScaledDouble;
  s.scale = scaled ? std::ldexp(r.fracSlope, r.fixedExponent) : 1.0;
  s.inverse = 1.0 / s.scale;
  s.bias = scaled ? r.bias : 0.0;
  s.wordLength = static_cast<int>(r.wordLength);
  s.limit = std::ldexp(1.0, s.wordLength - (t.isSigned ? 1 : 0));
  s.low = t.isSigned ? -s.limit : 0.0;
  return s;
}

// The boolean functions for a container of `bytes`.
struct Functions {
  Read read;
  Write write;
};
Functions booleanFunctions(std::size_t bytes) {
  switch (bytes) {
    case 1:
      return {&readBoolean<1>, &writeBoolean<1>};
    case 2:
      return {&readBoolean<2>, &writeBoolean<2>};
    case 4:
      return {&readBoolean<4>, &writeBoolean<4>};
    case 8:
      return {&readBoolean<8>, &writeBoolean<8>};
    default:
      return {&readBoolean<16>, &writeBoolean<16>};
  }
}

Read integerRead(const Type& t) {
#if KSC_HAVE_INT128
  if (t.bytes == 16)
    return bySign(t.isSigned, [](auto sign) -> Read {
      return &readInteger<detail::Uint128, 128, decltype(sign)::value>;
    });
#endif
  return bySign(t.isSigned, [&](auto sign) {
    return byContainer(t.bytes, [](auto container) -> Read {
      using C = typename decltype(container)::type;
      constexpr int kBits = sizeof(C) == 8 ? 64 : 32;
      return &readInteger<C, kBits, decltype(sign)::value>;
    });
  });
}

Write integerWrite(const Type& t, const Scaling& s, int rounding, int overflow) {
  const bool saturate = overflow != FXP_OVERFLOW_WRAP;
  const bool divide = t.record.fracSlope != 1.0;
  const Scale kind = scaleFor(t.record.fracSlope, t.record.bias);
  // The common case, words of up to 52 bits saturated, in the widest instruction set there is.
  if (saturate && t.bytes <= 8 && s.wordLength <= 52) {
#if KSC_CONVERTER_X86
    if (detail::processorFacts().avx2)
      return detail::avx2::saturatingWrite(t.bytes, s.wordLength, rounding, static_cast<int>(kind));
#endif
    return chooseSaturatingWrite(t.bytes, s.wordLength, rounding, kind);
  }
  return byRounding(rounding, [&](auto round) {
    constexpr int R = decltype(round)::value;
    const auto pick = [&](auto scale) -> Write {
      constexpr Scale K = decltype(scale)::value;
#if KSC_HAVE_INT128
      if (t.bytes == 16)
        return bySign(t.isSigned, [&](auto sign) -> Write {
          constexpr bool Sg = decltype(sign)::value;
          return saturate ? &writeWide<128, Sg, true, R, K> : &writeWide<128, Sg, false, R, K>;
        });
#endif
      if (s.wordLength > 52)
        return bySign(t.isSigned, [&](auto sign) -> Write {
          constexpr bool Sg = decltype(sign)::value;
          return saturate ? &writeWide<64, Sg, true, R, K> : &writeWide<64, Sg, false, R, K>;
        });
      return byContainer(t.bytes, [&](auto container) -> Write {
        using C = typename decltype(container)::type;
        return bySign(t.isSigned, [&](auto sign) -> Write {
          return &writeWrapping<C, decltype(sign)::value, R, K>;
        });
      });
    };
    return divide ? pick(std::integral_constant<Scale, Scale::Divide>{})
                  : pick(std::integral_constant<Scale, Scale::Multiply>{});
  });
}

Functions chooseFunctions(const Type& t, const Scaling& s, int rounding, int overflow) {
  switch (t.kind) {
    case Kind::Double:
      return {&readDouble, &writeDouble};
    case Kind::Single:
      return {&readSingle, &writeSingle};
    case Kind::ScaledDouble:
      return {&readScaledDouble, &writeScaledDouble};
    case Kind::Boolean:
      return booleanFunctions(t.bytes);
    case Kind::Integer:
      break;
  }
  return {integerRead(t), integerWrite(t, s, rounding, overflow)};
}

}  // namespace

ElementConverter::ElementConverter(BlockAdaptor* S, int dataTypeId, fxpModeRounding_tag rounding,
                                   fxpModeOverflow_tag overflow) {
  const Type t = describe(S, dataTypeId);
  scaling_ = scalingOf(t);
  const Functions f = chooseFunctions(t, scaling_, rounding, overflow);
  read_ = f.read;
  write_ = f.write;
  size_ = t.bytes;
}

void ElementConverter::toDouble(const void* src, double* dst, std::size_t count) const {
  read_(src, dst, count, scaling_);
}

void ElementConverter::fromDouble(const double* src, void* dst, std::size_t count) const {
  write_(src, dst, count, scaling_);
}

std::size_t ElementConverter::elementSize() const { return size_; }

}  // namespace KelvoSimCommon
