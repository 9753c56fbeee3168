// Run-time parameters: block data converted to the wanted type and complexity, then handed to the
// host to create or update a run-time parameter; and the accessors of the host's record.

#include <cstring>

#include "frame/host_owners.h"
#include "kelvo_sim_common/datatypes.h"
#include "kelvo_sim_common/diagnostics.h"
#include "kelvo_sim_common/exchange.h"
#include "kelvo_sim_common/services.h"
#include "sizes.h"
#include "sysobj/conversion.h"
#include "sysobj/runtime_params.h"

namespace KelvoSimCommon {

namespace {

using detail::HostMemory;

constexpr int kSameAsSource = -1;
constexpr int kInvalidType = sysobj::kInvalidDataType;

bool errorPending(BlockAdaptor* S) { return sysobj::ssGetErrorStatus(S) != nullptr; }

// The host's record of run-time parameter `index`. A host answers null for an index the block
// has not created; that is raised as a parameter that does not exist, naming the index, before
// anything reads the record.
const sysobj::ssParamRec_tag& recordOf(BlockAdaptor* S, int index) {
  const sysobj::ssParamRec_tag* record = sysobj::ssGetRunTimeParamInfo(S, index);
  if (record == nullptr) dspError(S, dspshared::system::invalidParameter(index));
  return *record;
}

// What the data converter converts from and into.
struct Side {
  int id;
  bool complex;
};

// Complex data into a real parameter would drop the imaginary parts: refused before anything is
// allocated.
void refuseComplexIntoReal(BlockAdaptor* S, Side from, Side to) {
  if (from.complex && !to.complex) dspError(S, dspshared::system::complexSrcForRealRTP());
}

void convertOrRaise(BlockAdaptor* S, int dstId, int srcId, int valueCount, const void* src,
                    void* dst) {
  if (sysobj::ssCallConvertBetweenForDstId(S, dstId, srcId, valueCount, src, nullptr, dst) != 1)
    dspError(S, dspshared::system::dataTypeCannotNegate());
}

// Writes `count` elements of `from` data as `to` values of `size` bytes into `dst`. Real data made
// complex gets the host's zero of the destination type as imaginary parts. The caller has refused
// complex data into a real destination.
void convertData(BlockAdaptor* S, const void* src, Side from, void* dst, Side to, std::size_t size,
                 std::uint64_t count) {
  if (from.complex == to.complex) {
    const int values = detail::checkedValueCount(count, to.complex);
    if (from.id != to.id) return convertOrRaise(S, to.id, from.id, values, src, dst);
    if (values != 0) std::memcpy(dst, src, static_cast<std::size_t>(values) * size);
    return;
  }
  const auto* zero = static_cast<const unsigned char*>(sysobj::ssGetDataTypeZero(S, to.id));
  auto* out = static_cast<unsigned char*>(dst);
  if (from.id == to.id) {
    interleaveRealDataWithImagElement(static_cast<const unsigned char*>(src), zero, out, count,
                                      size);
    return;
  }
  const int values = detail::checkedValueCount(count, false);
  HostMemory<unsigned char> real(static_cast<unsigned char*>(brMalloc(S, count * size)));
  convertOrRaise(S, to.id, from.id, values, src, real.get());
  interleaveRealDataWithImagElement(real.get(), zero, out, count, size);
}

// Bytes for `count` elements of the type, doubled when complex. The count has been checked to fit
// an int, so the product fits 64 bits.
std::size_t bufferBytes(std::size_t size, std::uint64_t count, bool complex) {
  static_cast<void>(detail::checkedValueCount(count, complex));
  return size * count * (complex ? 2 : 1);
}

// The int dimensions the host takes: the caller's own array, or a converted copy.
struct HostDims {
  const int* dims;
  HostMemory<int> copy;
};

HostDims hostDims(BlockAdaptor*, int, const int* dims) { return {dims, nullptr}; }

HostDims hostDims(BlockAdaptor* S, int numDims, const unsigned long long* dims) {
  const std::size_t n = numDims > 0 ? static_cast<std::size_t>(numDims) : 0;
  HostMemory<int> copy(static_cast<int*>(brMalloc(S, n * sizeof(int))));
  for (std::size_t i = 0; i < n; ++i) copy.get()[i] = detail::checkedCast<int>(dims[i]);
  const int* p = copy.get();
  return {p, std::move(copy)};
}

template <class D>
void createRunTimeParam(BlockAdaptor* S, const void* data, int numDims, const D* dims, int srcId,
                        int srcComplex, int tag, const char* name, int dstId, int dstComplex,
                        unsigned char flag, int numIndices, const int* indices) {
  if (srcId == kSameAsSource || srcId == kInvalidType)
    dspError(S, dspshared::system::invalidSrcForRTP());
  if (dstId == kInvalidType) dspError(S, dspshared::system::invalidDataTypeForRTP());
  const Side from{srcId, srcComplex == 1};
  const Side to{dstId == kSameAsSource ? srcId : dstId,
                (dstComplex == kSameAsSource ? srcComplex : dstComplex) == 1};
  refuseComplexIntoReal(S, from, to);

  const std::uint64_t count = detail::checkedElementCount(numDims, dims);
  const std::size_t size = detail::checkedTypeSize(sysobj::ssGetDataTypeSize(S, to.id));
  HostMemory<> buffer(brMalloc(S, bufferBytes(size, count, to.complex)));
  if (errorPending(S)) return;
  convertData(S, data, from, buffer.get(), to, size, count);
  if (errorPending(S)) return;
  const HostDims host = hostDims(S, numDims, dims);
  if (errorPending(S)) return;
  const int complexFlag = to.complex ? 1 : 0;
  sysobj::ssCreateRunTimeParamFromData(S, buffer.get(), numDims, host.dims, to.id, complexFlag,
                                       flag == 0 ? 1 : 0, numIndices, indices, tag, name, to.id,
                                       complexFlag);
}

}  // namespace

void ConvertDTypeAndCreateRTP(BlockAdaptor* S, const void* data, int numDims, int* dims, int srcId,
                              int srcComplex, int tag, const char* name, int dstId, int dstComplex,
                              unsigned char flag, int numIndices, int* indices) {
  createRunTimeParam(S, data, numDims, dims, srcId, srcComplex, tag, name, dstId, dstComplex, flag,
                     numIndices, indices);
}

void ConvertDTypeAndCreateRTP(BlockAdaptor* S, const void* data, int numDims,
                              unsigned long long* dims, int srcId, int srcComplex, int tag,
                              const char* name, int dstId, int dstComplex, unsigned char flag,
                              int numIndices, int* indices) {
  createRunTimeParam(S, data, numDims, dims, srcId, srcComplex, tag, name, dstId, dstComplex, flag,
                     numIndices, indices);
}

void ConvertDTypeAndUpdateRTP(BlockAdaptor* S, int index, const void* data, int srcId,
                              int srcComplex) {
  if (errorPending(S)) return;
  const sysobj::ssParamRec_tag& record = recordOf(S, index);
  const int dstId = record.dataTypeId;
  const unsigned char complexFlag = record.complexSignal;
  const Side from{srcId, srcComplex == 1};
  const Side to{dstId, complexFlag != 0};
  refuseComplexIntoReal(S, from, to);

  const std::uint64_t count = detail::checkedElementCount(record.numDims, record.dims);
  const std::size_t size = detail::checkedTypeSize(sysobj::ssGetDataTypeSize(S, to.id));
  HostMemory<> buffer(brMalloc(S, bufferBytes(size, count, to.complex)));
  if (errorPending(S)) return;
  convertData(S, data, from, buffer.get(), to, size, count);
  if (errorPending(S)) return;
  sysobj::ssUpdateRunTimeParamFromData(S, index, buffer.get(), dstId, complexFlag);
}

// --- accessors -----------------------------------------------------------------------------------

int GetRTPDTypeId(BlockAdaptor* S, int index) {
  if (errorPending(S)) return kInvalidType;
  return recordOf(S, index).dataTypeId;
}

void* GetRTPDataPtr(BlockAdaptor* S, int index) {
  if (errorPending(S)) return nullptr;
  return recordOf(S, index).data;
}

int* GetRTPDimsInfo(BlockAdaptor* S, int index) {
  if (errorPending(S)) return nullptr;
  return recordOf(S, index).dims;
}

int* GetRTPIndicesPtr(BlockAdaptor* S, int index) {
  if (errorPending(S)) return nullptr;
  return recordOf(S, index).indices;
}

unsigned char GetRTPIsComplex(BlockAdaptor* S, int index) {
  if (errorPending(S)) return 0;
  return recordOf(S, index).complexSignal;
}

int GetRTPNumDims(BlockAdaptor* S, int index) {
  if (errorPending(S)) return 0;
  return recordOf(S, index).numDims;
}

int GetRTPNumIndices(BlockAdaptor* S, int index) {
  if (errorPending(S)) return 0;
  return recordOf(S, index).numIndices;
}

int GetRTPNumElements(BlockAdaptor* S, int index) {
  if (errorPending(S)) return 0;
  const sysobj::ssParamRec_tag& record = recordOf(S, index);
  return static_cast<int>(detail::checkedElementCount(record.numDims, record.dims));
}

}  // namespace KelvoSimCommon
