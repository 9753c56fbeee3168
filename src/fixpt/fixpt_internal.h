// Helpers shared by the fixed-point sources and the data type support check.
#pragma once

#include "fxp/fxp_core.h"
#include "kelvo_sim_common/fixpt.h"

namespace KelvoSimCommon::detail {

inline constexpr int kFirstRegisteredType = 9;

// A fixed-point block context: block properties bound to block S for the lifetime of the object,
// so that the host attributes the fixed-point queries made meanwhile to the block. Released on
// every way out, a raised diagnostic included.
class BlockContext {
 public:
  explicit BlockContext(BlockAdaptor* S) { dspFxpBlockProp_SetSFunOrOstx(&props_, S); }
  BlockContext(const BlockContext&) = delete;
  BlockContext& operator=(const BlockContext&) = delete;
  fxpBlockProperties* props() { return &props_; }

 private:
  fxpBlockProperties props_;
};

// The property record of `id` as ssGetDataTypeProperties gives it (blockRecord) or as the data
// type manager gives it (managerRecord); both raise "dataTypeUnknown" when the host holds none.
const fxpDataTypeProp& blockRecord(BlockAdaptor* S, int id);
const fxpDataTypeProp& managerRecord(BlockAdaptor* S, int id);

}  // namespace KelvoSimCommon::detail
