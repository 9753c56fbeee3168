// The host fixed-point core's array cast: a description of a host array bound to a fixed-point
// data type, and the cast of the array's values into stored integers of that type.
#pragma once

#include <cstddef>

#include "fxp/fxp_core.h"
#include "kelvo_host/export.h"
#include "matrix/ost_array.h"

// A host array described for a cast. Callers zero-initialise it and let fxpArrayProp_Set_OstArray
// fill it.
struct fxpArrayProp_tag {
  fxpDataTypeProp dataType;  // the type the values are cast to
  std::size_t numElements;   // elements of the array (a complex element counts once)
  int isComplex;             // 1 when the array is complex
  int described;             // 1 once filled from a type record
};

// Describes `array` for a cast to the type of `dataType`. `props` may be null (no block context).
// The stand-in core takes the type from `dataType`; `storageType` (null or the same record) and
// `asGiven` (1: use the type as given) are accepted as the interface has them. A null `dataType`
// leaves the description unfilled.
KELVO_HOST_API void fxpArrayProp_Set_OstArray(fxpArrayProp_tag* desc,
                                              const fxpBlockProperties* props,
                                              const ostArray_tag* array,
                                              const fxpDataTypeProp* dataType,
                                              const fxpDataTypeProp* storageType, int asGiven);

// Bytes of one stored real value of the described type: the smallest of 1, 2, 4, 8 or 16 that
// holds the word length for fixed point and boolean, 8 for a scaled double or double, 4 for single;
// 0 for an unfilled description.
KELVO_HOST_API std::size_t fxpArrayProp_GetDtSize(const fxpArrayProp_tag* desc);

// Casts every real value of `array` (both parts of a complex array, interleaved) to `dataType` and
// writes the stored values to `dst`, fxpArrayProp_GetDtSize bytes each: real-world value to stored
// integer, rounded to nearest (ties away from zero), saturated to the word length, NaN as 0. When a
// value saturates the host warns once, naming the parameter `name`. `second` must be null. Answers
// 1, or 0 without writing when the array class or the type cannot be cast.
KELVO_HOST_API int fxpNamedParameterCastOstArray(const fxpBlockProperties* props, void* dst,
                                                 const fxpDataTypeProp* dataType,
                                                 const fxpDataTypeProp* second,
                                                 const ostArray_tag* array, const char* name);
