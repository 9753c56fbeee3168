// Checked size arithmetic of the data exchange functions.

#include "sizes.h"

#include "frame/message_exception.h"

namespace KelvoSimCommon::detail {

namespace {

template <class D>
std::uint64_t elementCount(int numDims, const D* dims) {
  std::uint64_t product = 1;
  bool zero = false;
  bool overflow = false;
  for (int i = 0; i < numDims; ++i) {
    // An int first (each dimension goes to the host as one), then a count: not negative.
    const auto d = checkedCast<std::uint64_t>(checkedCast<int>(dims[i]));
    if (d == 0) zero = true;
    if (!overflow && __builtin_mul_overflow(product, d, &product)) overflow = true;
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
