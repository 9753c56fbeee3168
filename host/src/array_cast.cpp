// The host fixed-point core's array cast: describing a host array for a fixed-point type and
// casting its values into the type's stored integers.

#include <string>

#include "conversion_internal.h"
#include "datatypes_internal.h"
#include "fxp/fxp_array.h"

namespace api = matrix::detail::noninlined::ost_array_api;

// Fills a descriptor from an array and a data type, gives the storage size of that type, and
// converts array values into it. The setter raises described only once both inputs are present,
// and the size query answers 0 until then. The cast needs no descriptor: it builds one codec for
// each side and hands both to convertValues.
void fxpArrayProp_Set_OstArray(fxpArrayProp_tag* desc, const fxpBlockProperties*,
                               const ostArray_tag* array, const fxpDataTypeProp* dataType,
                               const fxpDataTypeProp*, int) {
  if (desc == nullptr) return;
  *desc = fxpArrayProp_tag{};
  if (array == nullptr || dataType == nullptr) return;
  desc->dataType = *dataType;
  desc->numElements = array->get_number_of_elements();
  desc->isComplex = api::ostIsComplex(array) ? 1 : 0;
  desc->described = 1;
}

std::size_t fxpArrayProp_GetDtSize(const fxpArrayProp_tag* desc) {
  if (desc == nullptr || desc->described == 0) return 0;
  return static_cast<std::size_t>(kelvo::host::detail::sizeByMode(desc->dataType));
}

int fxpNamedParameterCastOstArray(const fxpBlockProperties*, void* dst,
                                  const fxpDataTypeProp* dataType, const fxpDataTypeProp* second,
                                  const ostArray_tag* array, const char* name) {
  using kelvo::host::detail::ValueCodec;
  // A result of 0 means the cast was refused and nothing was written; a second data type is
  // refused too.
  if (dataType == nullptr || second != nullptr || array == nullptr) return 0;
  const ValueCodec to = ValueCodec::forRecord(
      *dataType, static_cast<std::size_t>(kelvo::host::detail::sizeByMode(*dataType)));
  const ValueCodec from = ValueCodec::forClass(array->get_class_id());
  if (!to.valid() || !from.valid()) return 0;
  // Each complex element holds two scalars, so 3 complex elements convert as 6 values.
  const std::size_t count = array->get_number_of_elements() * (api::ostIsComplex(array) ? 2 : 1);
  // Tested before dst, so an empty array succeeds even with a null destination.
  if (count == 0) return 1;
  if (dst == nullptr) return 0;
  // Saturation only warns; the cast still returns 1.
  if (kelvo::host::detail::convertValues(from, api::ostGetData(array), to, dst, count)) {
    ostxWarnMsgIdAndTxt("fixpt:parameterSaturated",
                        "Parameter '%s': at least one value lies outside the range of its "
                        "fixed-point data type and was saturated.",
                        name == nullptr ? "" : name);
  }
  return 1;
}
