// The host's production hardware descriptions: integer word lengths of a device and the settings
// of a block's model.

#include <algorithm>

#include "fxp/fxp_hardware.h"
#include "host_internal.h"
#include "sysobj/prod_hardware.h"

namespace {
// Answered by largestSize for a device without size limits.
constexpr unsigned int kWidestRegisteredType = 128;
}

HWIntegerWordLengths::HWIntegerWordLengths(std::vector<unsigned int> sizes)
    : sizes_(std::move(sizes)) {
  // Zeros are dropped, then the rest is sorted before std::unique, which removes only adjacent
  // duplicates: {32, 0, 8, 32} becomes {8, 32}. The binary search in sizeToHold and the uses of
  // back() as the maximum rely on this order.
  std::erase(sizes_, 0u);
  std::sort(sizes_.begin(), sizes_.end());
  sizes_.erase(std::unique(sizes_.begin(), sizes_.end()), sizes_.end());
}

bool HWIntegerWordLengths::noneCanHold(unsigned int n) const {
  return limited() && sizes_.back() < n;
}

// 0 means that no size fits. With sizes {8, 16, 32}, n = 12 gives 16, or 0 when exactOnly is set,
// and n = 33 gives 0. Without limits n itself comes back.
unsigned int HWIntegerWordLengths::sizeToHold(unsigned int n, bool exactOnly) const {
  if (!limited()) return n;
  const auto it = std::lower_bound(sizes_.begin(), sizes_.end(), n);
  if (it == sizes_.end()) return 0;
  if (exactOnly && *it != n) return 0;
  return *it;
}

unsigned int HWIntegerWordLengths::largestSize() const {
  return limited() ? sizes_.back() : kWidestRegisteredType;
}

const fxpProdHardware& fxpProdHardware::getASICTypeHardware() {
  static const fxpProdHardware asic;  // the default: ASIC, no size limits
  return asic;
}

namespace sysobj {

void ssGetProdHWDeviceInfo(SysObjAdaptorSFun* S, fxpProdHardware* hardware) {
  journal(S, "ssGetProdHWDeviceInfo", kelvo::host::CallKind::None, -1, S->state.prodHWDeviceType);
  hardware->setHWDeviceType(static_cast<ProdHWDeviceType>(S->state.prodHWDeviceType));
  hardware->setHWIntegerWordlengths(HWIntegerWordLengths(S->state.prodHWIntegerSizes));
}

}  // namespace sysobj
