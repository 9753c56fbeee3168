// Checked size arithmetic of the data exchange functions.

#include "sizes.h"

#include <cstdint>

#include "frame/message_exception.h"

namespace KelvoSimCommon::detail {

namespace {

// Multiplies `product` by `factor` in place; true when the exact product does not fit, and then
// `product` is left unspecified.
bool multiplyOverflows(std::uint64_t& product, std::uint64_t factor) {
#if defined(__GNUC__) || defined(__clang__)
  return __builtin_mul_overflow(product, factor, &product);
#else
  if (factor != 0 && product > UINT64_MAX / factor) return true;
  product *= factor;
  return false;
#endif
}

template <class D>
std::uint64_t elementCount(int numDims, const D* dims) {
  std::uint64_t product = 1;
  bool zero = false;
  bool overflow = false;
  for (int i = 0; i < numDims; ++i) {
    // An int first (each dimension goes to the host as one), then a count: not negative.
    const auto d = checkedCast<std::uint64_t>(checkedCast<int>(dims[i]));
    if (d == 0) zero = true;
    if (!overflow && multiplyOverflows(product, d)) overflow = true;
  }
  if (zero) return 0;
  if (overflow) raiseSizeOverflow();
  static_cast<void>(checkedCast<int>(product));
  return product;
}

}  // namespace

void raiseSizeOverflow() { raiseMessageException(Ostrel::legacy_two_part::p64bitsize(), false); }

std::uint64_t checkedElementCount(int numDims, const int* dims) {
  return elementCount(numDims, dims);
}

std::uint64_t checkedElementCount(int numDims, const unsigned long long* dims) {
  return elementCount(numDims, dims);
}

}  // namespace KelvoSimCommon::detail
