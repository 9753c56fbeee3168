// Run-time parameters made from a dialog parameter in one call: the dialog array's values,
// dimensions, data type and complexity handed to the data exchange functions.

#include <vector>

#include "exchange/sizes.h"
#include "kelvo_sim_common/block_helpers.h"
#include "kelvo_sim_common/exchange.h"
#include "params/param_access.h"

namespace KelvoSimCommon {

namespace {

namespace ost = matrix::detail::noninlined::ost_array_api;

constexpr int kSameAsSource = -1;

int complexFlag(const ostArray_tag* value) { return ost::ostIsComplex(value) ? 1 : 0; }

}  // namespace

void createRunTimeParamFromDialog(BlockAdaptor* S, const char* name, int dialogIndex, int dstId) {
  const ostArray_tag* value = detail::requireDialogArray(S, dialogIndex);
  // The host's sizes are size_t; the 64-bit overload takes them and checks each fits an int.
  const std::size_t* dims = ost::ostGetDimensions(value);
  std::vector<unsigned long long> lengths(dims, dims + ost::ostGetNumberOfDimensions(value));
  ConvertDTypeAndCreateRTP(S, ost::ostGetData(value), detail::checkedCast<int>(lengths.size()),
                           lengths.data(), getDTypeIdFromOstArray(value), complexFlag(value),
                           /*tag=*/0, name, dstId, /*dstComplex=*/kSameAsSource, /*flag=*/0,
                           /*numIndices=*/0, nullptr);
}

unsigned char updateRunTimeParamFromDialog(BlockAdaptor* S, int rtpIndex, int dialogIndex) {
  const ostArray_tag* value = detail::requireDialogArray(S, dialogIndex);
  if (sysobj::ssGetErrorStatus(S) != nullptr) return 1;
  // The update converts as many elements as the parameter holds: a dialog value of another size
  // would be over- or under-read.
  const auto held = static_cast<std::size_t>(GetRTPNumElements(S, rtpIndex));
  if (ost::ostGetNumberOfElements(value) != held) return 0;
  ConvertDTypeAndUpdateRTP(S, rtpIndex, ost::ostGetData(value), getDTypeIdFromOstArray(value),
                           complexFlag(value));
  return 1;
}

}  // namespace KelvoSimCommon
