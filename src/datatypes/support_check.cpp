// The data type support check: sorts a data type identifier into one type class of the support
// mask and decides whether the block accepts it.

#include <string>

#include "fixpt/fixpt_internal.h"
#include "kelvo_sim_common/datatypes.h"
#include "kelvo_sim_common/diagnostics.h"
#include "kelvo_sim_common/fixpt.h"
#include "support_report.h"

namespace KelvoSimCommon {

namespace {

constexpr unsigned int kAnyScaledDouble =
    DSP_DT_SUPPORT_SIGNED_SCALED_DOUBLE | DSP_DT_SUPPORT_UNSIGNED_SCALED_DOUBLE;

// Type class of `id`: one support-mask bit, 0 (no class, never supported), or
// kScaledDoubleOutsideMask for a scaled double met by a mask without scaled-double bits.
unsigned int classify(BlockAdaptor* S, detail::BlockContext& context, int id, unsigned int mask) {
  // Read as unsigned, so -1 and every other negative identifier fall through to the host.
  if (static_cast<unsigned int>(id) <= 8u) return 1u << id;
  if (!dspFxpDataTypeIdIsFixPt(context.props(), id)) return 0;
  const fxpDataTypeProp* p = dspGetDataTypeProps(context.props(), id);
  // A fixed-point type without a record has no attributes to classify by.
  if (p == nullptr) dspError(S, dspshared::system::dataTypeUnknown());
  switch (p->dataTypeMode) {
    case FXP_DT_SCALED_DOUBLE:
      if ((mask & kAnyScaledDouble) == 0) return detail::kScaledDoubleOutsideMask;
      return isDataTypeSigned(S, id) ? DSP_DT_SUPPORT_SIGNED_SCALED_DOUBLE
                                     : DSP_DT_SUPPORT_UNSIGNED_SCALED_DOUBLE;
    case FXP_DT_FIXPT:
      // Power-of-two slope: the fractional slope is exactly 1.0, so the slope is 2^exponent.
      // Slopes that only look integral on a log scale (e, 0, infinity) have other scaling.
      if (p->fracSlope == 1.0 && p->bias == 0.0)
        return p->isSigned != 0 ? DSP_DT_SUPPORT_SFIXPT_P2ZB : DSP_DT_SUPPORT_UFIXPT_P2ZB;
      return DSP_DT_SUPPORT_FIXPT_OTHER;
    default:
      return 0;
  }
}

}  // namespace

unsigned char dspIsDataTypeSupported(BlockAdaptor* S, int id, ProductPrefix, IODirection direction,
                                     const char* label, unsigned int supportMask,
                                     DataTypeErrorReport report) {
  detail::BlockContext context(S);
  const unsigned int typeClass = classify(S, context, id, supportMask);
  if ((supportMask & typeClass) != 0) return 1;
  if (report != DATA_TYPE_ERROR_REPORT_ON) return 0;
  const std::string labelPrefix =
      label != nullptr && *label != '\0' ? std::string(label) + ' ' : std::string();
  detail::reportUnsupportedDataType(S, direction, supportMask, typeClass, labelPrefix);
}

}  // namespace KelvoSimCommon
