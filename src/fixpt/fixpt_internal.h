// Helpers shared by the fixed-point sources and the data type support check.
#pragma once

#include <climits>

#include "fxp/fxp_core.h"
#include "kelvo_sim_common/fixpt.h"
#include "sysobj/data_types.h"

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

// The model-wide override and its scope as the host reports them (0 until the host writes).
inline int hostOverride(BlockAdaptor* S) {
  FixPtDataTypeOverride h = FXP_DT_OVERRIDE_LOCAL;
  sysobj::ssGetDataTypeOverride(S, &h);
  return h;
}

// Raises "wordLenNot2To128" for a signed word length outside 2 to 128 bits, "wordLenNot1To128" for
// an unsigned one outside 1 to 128.
void checkWordLength(BlockAdaptor* S, bool isSigned, unsigned int wordLength);

// Registers a binary-point type (slope 1.0, bias 0.0, fixed exponent -fractionLength) as a
// fixed-point type or a scaled double and answers its identifier. Raises "fixptTypeRegError" when
// the gateway refuses, or when the attributes do not fit the gateway's int arguments.
int registerBinaryPoint(BlockAdaptor* S, bool isSigned, unsigned int wordLength, int fractionLength,
                        bool scaledDouble);

// Fraction length of a fixed exponent; the one exponent whose negation is no int gives INT_MAX.
inline int fractionLengthOf(int fixedExponent) {
  return fixedExponent == INT_MIN ? INT_MAX : -fixedExponent;
}

}  // namespace KelvoSimCommon::detail
