// The element converter's kernels that are compiled once for each instruction set the library
// chooses between at run time (element_converter.cpp picks one when a converter is made), with
// the helpers they share with the converter's other functions. A source defines
// KSC_CONVERTER_ISA (a namespace name) and includes this file once: everything here is in that
// namespace, so nothing is shared between sources compiled with different instruction sets.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "fxp/fxp_sum.h"
#include "kelvo_sim_common/block_helpers.h"

namespace KelvoSimCommon::detail::KSC_CONVERTER_ISA {

using Scaling = ElementConverter::Scaling;
using Read = void (*)(const void*, double*, std::size_t, const Scaling&);
using Write = void (*)(const double*, void*, std::size_t, const Scaling&);

template <class T>
struct Tag {
  using type = T;
};

template <class T>
T load(const unsigned char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class T>
void store(unsigned char* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// How a value becomes a stored integer: multiplied by the inverse scale when the slope is 1 (a
// power of two, so exact), else divided by the scale.
enum class Scale { Multiply, Divide, Shift };  // Shift: Multiply without a bias (slope 1, bias 0)

// The scaling a type needs: Divide for a slope other than 1, else Multiply, or Shift unbiased.
inline Scale scaleFor(double slope, double bias) {
  if (slope != 1.0) return Scale::Divide;
  return bias == 0.0 ? Scale::Shift : Scale::Multiply;
}

// The scaling a write loop applies, copied out of the Scaling so that the loop's stores (through
// an unsigned char pointer, which may alias anything) do not force it to be read again for every
// element, which would keep the loop from being vectorised.
template <Scale K>
struct ToStored {
  explicit ToStored(const Scaling& s)
      : bias(s.bias), factor(K == Scale::Divide ? s.scale : s.inverse) {}
  double operator()(double v) const {
    if constexpr (K == Scale::Shift)
      return v * factor;
    else if constexpr (K == Scale::Multiply)
      return (v - bias) * factor;
    else
      return (v - bias) / factor;
  }
  double bias;
  double factor;
};

// x rounded toward zero, for x within T (whole already from 2^52 on), through T and back: the
// conversions vectorise where the library's trunc does not.
template <class T>
double truncated(double x) {
  return static_cast<double>(static_cast<T>(x));
}

// Just below one half: x + copysign(kBelowHalf, x), rounded to nearest even as additions are, lies
// beyond the next whole number away from zero exactly when x is at least half way there, so its
// truncation rounds x to nearest with ties away from zero.
constexpr double kBelowHalf = 0.49999999999999994;

// x rounded by mode R to a whole number, for x within T. Every step is a double of its own, so that
// a loop of these vectorises (a comparison's mask is as wide as a double, and so is the 0 or 1 it
// selects).
template <int R, class T>
double roundThrough(double x) {
  if constexpr (R == FXP_ROUND_NEAREST) {
    return truncated<T>(x + std::copysign(kBelowHalf, x));
  } else if constexpr (R == FXP_ROUND_ZERO) {
    return truncated<T>(x);
  } else {
    const double t = truncated<T>(x);
    const double f = x - t;
    if constexpr (R == FXP_ROUND_FLOOR) {
      return t - (f < 0.0 ? 1.0 : 0.0);
    } else if constexpr (R == FXP_ROUND_CEILING) {
      return t + (f > 0.0 ? 1.0 : 0.0);
    } else {  // convergent
      const double half = t * 0.5;
      const double odd = truncated<T>(half) != half ? 1.0 : 0.0;
      const double up = (f > 0.5 ? 1.0 : 0.0) + (f == 0.5 ? odd : 0.0);
      const double down = (f < -0.5 ? 1.0 : 0.0) + (f == -0.5 ? odd : 0.0);
      return t + up - down;
    }
  }
}

// x rounded by mode R as the integer T; the conversion truncates, so for these two modes it is the
// last step of the rounding as well.
template <int R, class T>
T roundedInteger(double x) {
  if constexpr (R == FXP_ROUND_NEAREST)
    return static_cast<T>(x + std::copysign(kBelowHalf, x));
  else if constexpr (R == FXP_ROUND_ZERO)
    return static_cast<T>(x);
  else
    return static_cast<T>(roundThrough<R, T>(x));
}

// Saturating write of a word of up to 52 bits into the unsigned Container; T is an integer that
// holds the word's range. NaN stores 0.
template <class Container, class T, int R, Scale K>
void writeSaturating(const double* src, void* dst, std::size_t n, const Scaling& s) {
  const ToStored<K> scaled(s);
  const double lo = s.low;
  const double hi = s.limit - 1.0;
  auto* out = static_cast<unsigned char*>(dst);
  for (std::size_t i = 0; i < n; ++i) {
    double x = scaled(src[i]);
    x = x == x ? x : 0.0;
    // Clamped to the range first: its ends are whole, so the rounded value stays within it and
    // is the saturated rounding of the value. (Separate selects vectorise, nested ones do not.)
    x = x < lo ? lo : x;
    x = x > hi ? hi : x;
    store(out + i * sizeof(Container),
          static_cast<Container>(static_cast<T>(roundThrough<R, T>(x))));
  }
}

template <class F>
Write byRounding(int rounding, F f) {
  switch (rounding) {
    case FXP_ROUND_FLOOR:
      return f(std::integral_constant<int, FXP_ROUND_FLOOR>{});
    case FXP_ROUND_CEILING:
      return f(std::integral_constant<int, FXP_ROUND_CEILING>{});
    case FXP_ROUND_ZERO:
      return f(std::integral_constant<int, FXP_ROUND_ZERO>{});
    case FXP_ROUND_CONVERGENT:
      return f(std::integral_constant<int, FXP_ROUND_CONVERGENT>{});
    default:
      return f(std::integral_constant<int, FXP_ROUND_NEAREST>{});
  }
}

template <class F>
decltype(auto) byContainer(std::size_t bytes, F f) {
  switch (bytes) {
    case 1:
      return f(Tag<std::uint8_t>{});
    case 2:
      return f(Tag<std::uint16_t>{});
    case 4:
      return f(Tag<std::uint32_t>{});
    default:
      return f(Tag<std::uint64_t>{});
  }
}

// The saturating write of a word of up to 52 bits in a container of `bytes` (1, 2, 4 or 8), for
// the rounding mode and the scaling.
inline Write chooseSaturatingWrite(std::size_t bytes, int wordLength, int rounding, Scale kind) {
  return byRounding(rounding, [&](auto round) {
    constexpr int R = decltype(round)::value;
    const auto pick = [&](auto scale) -> Write {
      constexpr Scale K = decltype(scale)::value;
      return byContainer(bytes, [&](auto container) -> Write {
        using C = typename decltype(container)::type;
        if (wordLength <= 30) return &writeSaturating<C, std::int32_t, R, K>;
        return &writeSaturating<C, std::int64_t, R, K>;
      });
    };
    switch (kind) {
      case Scale::Divide:
        return pick(std::integral_constant<Scale, Scale::Divide>{});
      case Scale::Multiply:
        return pick(std::integral_constant<Scale, Scale::Multiply>{});
      default:
        return pick(std::integral_constant<Scale, Scale::Shift>{});
    }
  });
}

}  // namespace KelvoSimCommon::detail::KSC_CONVERTER_ISA
