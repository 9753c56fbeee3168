// Host array conversion: host arrays and input port data into new typed buffers, and the mapping
// between built-in data type identifiers and host array classes.

#include <cstring>

#include "frame/host_owners.h"
#include "fxp/fxp_array.h"
#include "kelvo_sim_common/diagnostics.h"
#include "kelvo_sim_common/exchange.h"
#include "kelvo_sim_common/fixpt.h"
#include "kelvo_sim_common/ports.h"
#include "kelvo_sim_common/services.h"
#include "sizes.h"
#include "sysobj/conversion.h"

namespace KelvoSimCommon {

namespace {

namespace api = matrix::detail::noninlined::ost_array_api;
using detail::HostMemory;

constexpr int kInvalidType = sysobj::kInvalidDataType;
constexpr int kUnknownSize = -1;

// A buffer of `bytes` from brMalloc, owned until released to the caller; null (and released) when
// an error status is pending right after the allocation.
HostMemory<> allocateUnlessPending(BlockAdaptor* S, std::size_t bytes) {
  HostMemory<> buffer(brMalloc(S, bytes));
  if (sysobj::ssGetErrorStatus(S) != nullptr) buffer.reset();
  return buffer;
}

void copyBytes(void* dst, const void* src, std::size_t bytes) {
  if (bytes != 0) std::memcpy(dst, src, bytes);
}

// The fixed-point core's cast of the array into a buffer sized by the array's description. A cast
// the core refuses (it answers 0, for a type it cannot store such as a word length of 0 or 200 or a
// negative slope) has written nothing: the buffer is released and the refusal raised, as for a
// refused host conversion, instead of handing the block values that were never written.
void* castToFixpt(BlockAdaptor* S, const ostArray_tag* array, const char* name, int dstId,
                  int valueCount) {
  const fxpDataTypeProp* record = sysobj::DataTypeManager::getDataTypeProperties(dstId);
  fxpArrayProp_tag description{};
  fxpArrayProp_Set_OstArray(&description, nullptr, array, record, record, 1);
  const std::size_t bytes =
      static_cast<std::size_t>(valueCount) * fxpArrayProp_GetDtSize(&description);
  HostMemory<> buffer(brMalloc(S, bytes));
  if (fxpNamedParameterCastOstArray(nullptr, buffer.get(), &description.dataType, nullptr, array,
                                    name) == 0) {
    buffer.reset();
    dspError(S, dspshared::system::ostArrayCannotConvertType());
  }
  return buffer.release();
}

}  // namespace

int getDTypeIdFromOstArray(const ostArray_tag* array) {
  switch (api::ostGetClassID(array)) {
    case ostDOUBLE_CLASS:
      return 0;
    case ostSINGLE_CLASS:
      return 1;
    case ostINT8_CLASS:
      return 2;
    case ostUINT8_CLASS:
      return 3;
    case ostINT16_CLASS:
      return 4;
    case ostUINT16_CLASS:
      return 5;
    case ostINT32_CLASS:
      return 6;
    case ostUINT32_CLASS:
      return 7;
    case ostLOGICAL_CLASS:
      return 8;
    default:
      return kInvalidType;
  }
}

ostClassID convertBRTypetoOSTType(BuiltInDTypeId id) {
  switch (id) {
    case BUILTIN_DTYPE_DOUBLE:
      return ostDOUBLE_CLASS;
    case BUILTIN_DTYPE_SINGLE:
      return ostSINGLE_CLASS;
    case BUILTIN_DTYPE_INT8:
      return ostINT8_CLASS;
    case BUILTIN_DTYPE_UINT8:
    case BUILTIN_DTYPE_BOOLEAN:  // booleans travel as uint8 arrays, not logical ones
      return ostUINT8_CLASS;
    case BUILTIN_DTYPE_INT16:
      return ostINT16_CLASS;
    case BUILTIN_DTYPE_UINT16:
      return ostUINT16_CLASS;
    case BUILTIN_DTYPE_INT32:
      return ostINT32_CLASS;
    case BUILTIN_DTYPE_UINT32:
      return ostUINT32_CLASS;
  }
  return ostUNKNOWN_CLASS;
}

void* CreateNewDataPtrFromOstArray(BlockAdaptor* S, const ostArray_tag* array, const char* name,
                                   int dstId) {
  const int srcId = getDTypeIdFromOstArray(array);
  if (srcId == kInvalidType) dspError(S, dspshared::system::ostArrayInvalidDataType());
  if (dstId == kInvalidType) return nullptr;
  const int hostSize = sysobj::ssGetDataTypeSize(S, dstId);
  if (hostSize == kUnknownSize) return nullptr;

  const std::size_t size = detail::checkedTypeSize(hostSize);
  const std::size_t elements = array->get_number_of_elements();
  const int n = detail::checkedValueCount(elements, api::ostIsComplex(array));

  if (elements == 0) {
    // One real zero of the destination type, also for an empty complex array.
    HostMemory<> buffer = allocateUnlessPending(S, size);
    if (buffer) copyBytes(buffer.get(), sysobj::ssGetDataTypeZero(S, dstId), size);
    return buffer.release();
  }
  const std::size_t bytes = static_cast<std::size_t>(n) * size;
  if (srcId == dstId) {
    HostMemory<> buffer = allocateUnlessPending(S, bytes);
    if (buffer) copyBytes(buffer.get(), api::ostGetData(array), bytes);
    return buffer.release();
  }
  if (isDataTypeFixpt(S, dstId)) return castToFixpt(S, array, name, dstId, n);

  HostMemory<> buffer = allocateUnlessPending(S, bytes);
  if (!buffer) return nullptr;
  if (sysobj::ssCallConvertBetweenForDstId(S, dstId, srcId, n, api::ostGetData(array), nullptr,
                                           buffer.get()) != 1) {
    buffer.reset();
    dspError(S, dspshared::system::ostArrayCannotConvertType());
  }
  return buffer.release();
}

void* _convertInputSignalToDouble(BlockAdaptor* S, int port, const void* data) {
  const int type = sysobj::ssGetInputPortDataType(S, port);
  const int width = sysobj::ssGetInputPortWidth(S, port);
  // A width of -1 (not yet sized) is no count; a doubled width may not fit an int.
  const int n = detail::checkedValueCount(detail::checkedCast<std::uint64_t>(width),
                                          isInputComplex(S, port) != 0);
  const std::size_t bytes = static_cast<std::size_t>(n) * sizeof(double);
  HostMemory<> buffer = allocateUnlessPending(S, bytes);
  if (!buffer) return nullptr;
  if (type == 0) {
    copyBytes(buffer.get(), data, bytes);
  } else if (sysobj::ssCallConvertBetweenForSrcId(S, 0, type, n, data, nullptr, buffer.get()) !=
             1) {
    buffer.reset();
    dspError(S, dspshared::system::ostArrayCannotConvertType());
  }
  return buffer.release();
}

}  // namespace KelvoSimCommon
