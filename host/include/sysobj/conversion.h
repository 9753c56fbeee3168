// The host's value conversions between data types: the zero of a type and element-wise conversion
// of real values from one data type to another.
//
// A value is converted through its real-world value. For fixed-point and scaled-double types that
// is stored integer x fracSlope x 2^fixedExponent + bias (a scaled double keeps its stored integer
// as a double). Towards the integer types, fixed point and boolean the host rounds to nearest (ties
// away from zero), saturates to the type's range and turns NaN into 0; a boolean is 1 for every
// non-zero value. Towards single a value beyond the type's range becomes an infinity.
#pragma once

#include "kelvo_host/export.h"
#include "sysobj/adaptor.h"

namespace sysobj {

// The host's zero of the type: ssGetDataTypeSize(S, id) bytes holding the value nearest to the
// real-world value 0 (for a fixed-point type with a bias, the stored integer nearest to -bias,
// saturated). The memory belongs to the host. For a type the host cannot convert it holds zero
// bytes.
KELVO_HOST_API const void* ssGetDataTypeZero(SysObjAdaptorSFun* S, int dataTypeId);

// Converts `count` real values at `src` of type `srcId` into type `dstId` at `dst`; `options` must
// be null. The first form asks the source type for the conversion, the second the destination
// type; both answer 1 on success and 0, writing nothing, when either type has no conversion or the
// count is negative.
KELVO_HOST_API int ssCallConvertBetweenForSrcId(SysObjAdaptorSFun* S, int dstId, int srcId,
                                                int count, const void* src, void* options,
                                                void* dst);
KELVO_HOST_API int ssCallConvertBetweenForDstId(SysObjAdaptorSFun* S, int dstId, int srcId,
                                                int count, const void* src, void* options,
                                                void* dst);

}  // namespace sysobj
