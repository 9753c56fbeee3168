// Run-time parameters: the host keeps copies of what a block creates them from, in the block's
// state where tests read them.

#include "sysobj/runtime_params.h"

#include <cstring>
#include <stdexcept>

#include "host_internal.h"

namespace sysobj {

namespace {

using kelvo::host::RunTimeParam;

// Bytes of the values of a parameter: the type's size times the product of the dimensions (1
// without dimensions), doubled when complex; 0 for a type without size or a negative dimension.
std::size_t valueBytes(const std::vector<int>& dims, int dataTypeId, int complexSignal) {
  const int size = ssGetDataTypeSize(nullptr, dataTypeId);
  if (size <= 0) return 0;
  std::size_t n = static_cast<std::size_t>(size) * (complexSignal == 1 ? 2 : 1);
  for (int d : dims) {
    if (d < 0) return 0;
    n *= static_cast<std::size_t>(d);
  }
  return n;
}

void copyValues(RunTimeParam& p, const void* data) {
  p.data.assign(valueBytes(p.dims, p.dataTypeId, p.complexSignal), 0);
  if (!p.data.empty() && data != nullptr) std::memcpy(p.data.data(), data, p.data.size());
}

RunTimeParam& param(SysObjAdaptorSFun* S, int index) {
  return kelvo::host::detail::entryOf(S->state.runTimeParams, index, S->state,
                                      "run-time parameter");
}

}  // namespace

void ssCreateRunTimeParamFromData(SysObjAdaptorSFun* S, const void* data, int numDims,
                                  const int* dims, int dataTypeId, int complexSignal,
                                  unsigned char flag, int numIndices, const int* indices, int tag,
                                  const char* name, int dataTypeIdAgain, int complexSignalAgain) {
  journal(S, "ssCreateRunTimeParamFromData", kelvo::host::CallKind::RunTimeParameter,
          static_cast<int>(S->state.runTimeParams.size()), dataTypeId);
  RunTimeParam p;
  p.name = name == nullptr ? "" : name;
  if (numDims > 0 && dims != nullptr) p.dims.assign(dims, dims + numDims);
  p.dataTypeId = dataTypeId;
  p.complexSignal = complexSignal;
  if (numIndices > 0 && indices != nullptr) p.indices.assign(indices, indices + numIndices);
  p.flag = flag;
  p.tag = tag;
  p.dataTypeIdAgain = dataTypeIdAgain;
  p.complexSignalAgain = complexSignalAgain;
  copyValues(p, data);
  S->state.runTimeParams.push_back(std::move(p));
}

void ssUpdateRunTimeParamFromData(SysObjAdaptorSFun* S, int index, const void* data, int dataTypeId,
                                  int complexSignal) {
  journal(S, "ssUpdateRunTimeParamFromData", kelvo::host::CallKind::RunTimeParameter, index,
          dataTypeId);
  RunTimeParam& p = param(S, index);
  p.dataTypeId = dataTypeId;
  p.complexSignal = complexSignal;
  copyValues(p, data);
  ++p.updates;
}

// Journaled with 1 for the record handed out, 0 for a null record.
ssParamRec_tag* ssGetRunTimeParamInfo(SysObjAdaptorSFun* S, int index) {
  journal(S, "ssGetRunTimeParamInfo", kelvo::host::CallKind::RunTimeParameter, index, 0);
  RunTimeParam* found = kelvo::host::detail::entryOrNull(S->state.runTimeParams, index, S->state,
                                                         "run-time parameter");
  if (found == nullptr) return nullptr;
  S->state.journal.answerLast(1);
  RunTimeParam& p = *found;
  ssParamRec_tag& r = p.record;
  r.numDims = static_cast<int>(p.dims.size());
  r.dims = p.dims.empty() ? nullptr : p.dims.data();
  r.dataTypeId = p.dataTypeId;
  r.complexSignal = p.complexSignal != 0 ? 1 : 0;
  r.data = p.data.empty() ? nullptr : p.data.data();
  r.numIndices = static_cast<int>(p.indices.size());
  r.indices = p.indices.empty() ? nullptr : p.indices.data();
  r.name = p.name.c_str();
  return &r;
}

}  // namespace sysobj
