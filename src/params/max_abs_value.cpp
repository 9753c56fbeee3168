// The built-in numeric test and the search for the element of largest magnitude.

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "kelvo_sim_common/params.h"
#include "param_access.h"

namespace KelvoSimCommon {

namespace {

// Element of largest magnitude among n >= 1 values of one element type, as a double. Signed and
// floating-point types compare magnitudes as doubles; a later value of equal magnitude wins when it
// is not negative. NaN compares false both ways, so it never wins and a leading NaN is never
// replaced. Unsigned types keep their first maximum.
template <class T>
double largestMagnitude(const T* x, std::size_t n) {
  std::size_t best = 0;
  if constexpr (std::is_unsigned_v<T>) {
    for (std::size_t k = 1; k < n; ++k)
      if (x[k] > x[best]) best = k;
  } else {
    double magnitude = std::fabs(static_cast<double>(x[0]));
    for (std::size_t k = 1; k < n; ++k) {
      const double m = std::fabs(static_cast<double>(x[k]));
      if (m > magnitude || (m == magnitude && x[k] >= T{0})) {
        best = k;
        magnitude = m;
      }
    }
  }
  return static_cast<double>(x[best]);
}

}  // namespace

unsigned char isOstArrayOstrelBuiltInNumeric(const ostArray_tag* array) {
  if (array == nullptr) return 0;
  const ostClassID c = array->get_class_id();
  return c >= ostDOUBLE_CLASS && c <= ostUINT64_CLASS ? 1 : 0;
}

double dspGetDoubleValueWithMaxAbsVal(const double* data, std::size_t count, bool isComplex) {
  if (count == 0) return 0.0;
  return largestMagnitude(data, isComplex ? 2 * count : count);
}

double dspGetOstArrayDoubleValueWithMaxAbsVal(const ostArray_tag* array) {
  if (array == nullptr || detail::ost::ostIsEmpty(array)) return 0.0;
  const std::size_t n =
      array->get_number_of_elements() * (detail::ost::ostIsComplex(array) ? 2 : 1);
  const void* data = detail::ost::ostGetData(array);
  return detail::withElementType(
      array->get_class_id(),
      [&](auto zero) { return largestMagnitude(static_cast<const decltype(zero)*>(data), n); },
      [] { return 0.0; });
}

}  // namespace KelvoSimCommon
