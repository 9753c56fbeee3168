// Run-time parameters: named, typed, dimensioned values the host keeps for a block once the block
// has created them from its data.
#pragma once

#include "kelvo_host/export.h"
#include "sysobj/adaptor.h"

namespace sysobj {

// A run-time parameter as the host holds it. Blocks read the members up to `indices`; the pointers
// belong to the host and stay valid until the parameter is updated or the block is destroyed.
struct ssParamRec_tag {
  int numDims;
  int* dims;
  int dataTypeId;
  unsigned char complexSignal;  // non-zero: the values are complex, real and imaginary interleaved
  void* data;
  int numIndices;
  int* indices;
  // The host's own bookkeeping.
  const char* name;
};

// Creates a run-time parameter of block S from a copy of `data`: the size of `dataTypeId` times
// the product of the dimensions (1 without dimensions) values, doubled when `complexSignal` is 1.
// The dimensions, the indices and the name are copied too; the caller keeps all it passed.
// `flag` and `tag` are stored as given. The second identifier and complexity must repeat the first.
KELVO_HOST_API void ssCreateRunTimeParamFromData(SysObjAdaptorSFun* S, const void* data,
                                                 int numDims, const int* dims, int dataTypeId,
                                                 int complexSignal, unsigned char flag,
                                                 int numIndices, const int* indices, int tag,
                                                 const char* name, int dataTypeIdAgain,
                                                 int complexSignalAgain);

// Replaces the stored values of run-time parameter `index` (zero-based, in order of creation) by a
// copy of `data` of the given type and complexity, with the parameter's dimensions.
KELVO_HOST_API void ssUpdateRunTimeParamFromData(SysObjAdaptorSFun* S, int index, const void* data,
                                                 int dataTypeId, int complexSignal);

// The record of run-time parameter `index`; throws std::out_of_range for an index the block has
// not created.
KELVO_HOST_API ssParamRec_tag* ssGetRunTimeParamInfo(SysObjAdaptorSFun* S, int index);

}  // namespace sysobj
