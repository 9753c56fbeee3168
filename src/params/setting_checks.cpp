// Check box and pop-up settings: a plain double scalar tested against 0 and 1, or a menu range.

#include <cmath>

#include "kelvo_sim_common/params.h"
#include "param_access.h"

namespace KelvoSimCommon {

namespace {

// Present, non-empty, non-sparse, double, real, 2-D and 1 by 1, tested in that order.
bool isPlainDoubleScalar(const ostArray_tag* a) {
  return a != nullptr && !detail::ost::ostIsEmpty(a) && !detail::ost::ostIsSparse(a) &&
         a->get_class_id() == ostDOUBLE_CLASS && !detail::ost::ostIsComplex(a) &&
         detail::ost::ostGetNumberOfDimensions(a) == 2 && detail::ost::ostIsScalar(a);
}

}  // namespace

unsigned char dspIsCheckboxParamValid(BlockAdaptor* S, int index) {
  const ostArray a = detail::dialogArray(S, index);
  if (isPlainDoubleScalar(a)) {
    const double x = detail::ost::ostGetScalar(a);
    if (x == 0.0 || x == 1.0) return 1;
  }
  detail::raiseFor(S, dspshared::system::settingNotBinary(index));
}

unsigned char dspIsPopupParamValid(BlockAdaptor* S, int index, int minimum, int maximum) {
  const ostArray a = detail::dialogArray(S, index);
  if (isPlainDoubleScalar(a)) {
    const double x = detail::ost::ostGetScalar(a);
    if (x == std::floor(x) && static_cast<double>(minimum) <= x &&
        x <= static_cast<double>(maximum))
      return 1;
  }
  detail::raiseFor(S, dspshared::system::settingNotInRange(index, minimum, maximum));
}

}  // namespace KelvoSimCommon
