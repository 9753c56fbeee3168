// Checked size arithmetic shared by the data exchange functions: counts handed to the host must fit
// a 32-bit signed integer and sizes must not be negative, or the host message exception
// "p64bitsize" is thrown directly.
#pragma once

#include <boost/numeric/conversion/cast.hpp>
#include <cstddef>
#include <cstdint>

#include "kelvo_sim_common/types.h"

namespace KelvoSimCommon::detail {

// Throws the message exception "Ostrel:legacy_two_part" / "p64bitsize".
[[noreturn]] void raiseSizeOverflow();

// `v` as To, checked with numeric_cast; an overflow either way throws "p64bitsize".
template <class To, class From>
To checkedCast(From v) {
  try {
    return boost::numeric_cast<To>(v);
  } catch (const boost::numeric::positive_overflow&) {
  } catch (const boost::numeric::negative_overflow&) {
  }
  raiseSizeOverflow();
}

// Bytes of one value as the host gives them: a negative size throws "p64bitsize".
inline std::size_t checkedTypeSize(int size) { return checkedCast<std::size_t>(size); }

// Number of real values for `count` elements, doubled when complex, as the int the host takes.
inline int checkedValueCount(std::uint64_t count, bool complex) {
  const int n = checkedCast<int>(count);
  return complex ? checkedCast<int>(2 * static_cast<std::uint64_t>(n)) : n;
}

// Product of the dimensions, 1 when there are none (numDims 0 or less). Every dimension must be an
// int of at least 0 and the product must fit an int: otherwise "p64bitsize". A zero dimension makes
// the product 0 however large the others are.
std::uint64_t checkedElementCount(int numDims, const int* dims);
std::uint64_t checkedElementCount(int numDims, const unsigned long long* dims);

}  // namespace KelvoSimCommon::detail
