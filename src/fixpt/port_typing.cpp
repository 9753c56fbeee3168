// Setting fixed-point types on ports, and the data type override on output ports a block types by
// itself.

#include "fixpt_internal.h"
#include "kelvo_sim_common/diagnostics.h"

namespace KelvoSimCommon {

namespace {

using PortTypeSetter = int (*)(sysobj::SysObjAdaptorSFun*, int, int);

// These are the host's own identifiers and go to its port setters as they stand, so they cannot be
// renumbered. The registration code returns the same 0 and 1 for double and single.
constexpr int kDynamicallyTyped = -1;
constexpr int kDouble = 0;
constexpr int kSingle = 1;
constexpr int kUint32 = 7;

// The port type setter behind the three port functions.
void setPortFixpt(BlockAdaptor* S, PortTypeSetter setType, int port, unsigned int wordLength,
                  int fractionLength, SignedStat_T sign, unsigned int mode) {
  // In a sizes-only call nothing is checked or registered, so even a word length out of range
  // raises no report here; the port is simply left without a type.
  if (sysobj::ssGetSimMode(S) == sysobj::SS_SIMMODE_SIZES_CALL_ONLY) {
    setType(S, port, kDynamicallyTyped);
    return;
  }
  // The lower limit depends on the sign, so the check runs only when the status states one: a
  // single bit passes as unsigned and raises as signed.
  if (sign == SIGNED_STAT_SIGNED || sign == SIGNED_STAT_UNSIGNED)
    detail::checkWordLength(S, sign == SIGNED_STAT_SIGNED, wordLength);
  detail::BlockContext context(S);
  // Only FXP_DT_SCALED_DOUBLE makes a difference here; every other mode registers an ordinary
  // fixed-point type.
  const int id = detail::registerBinaryPoint(S, sign == SIGNED_STAT_SIGNED, wordLength,
                                             fractionLength, mode == FXP_DT_SCALED_DOUBLE);
  setType(S, port, id);
}

}  // namespace

void dspSetInputPortFixpt(BlockAdaptor* S, int port, unsigned int wordLength, int fractionLength,
                          SignedStat_T sign, unsigned int mode) {
  setPortFixpt(S, &sysobj::ssSetInputPortDataType, port, wordLength, fractionLength, sign, mode);
}

void dspSetOutputPortFixpt(BlockAdaptor* S, int port, unsigned int wordLength, int fractionLength,
                           SignedStat_T sign, overrideDType override, int inputPort) {
  unsigned int mode = FXP_DT_FIXPT;
  if (override == OVERRIDE_DTYPE_FOLLOW_INPUT) {
    const int input = sysobj::ssGetInputPortDataType(S, inputPort);
    // The output depends on an input whose type is not known yet, so it stays undecided as well.
    if (input == kDynamicallyTyped) {
      sysobj::ssSetOutputPortDataType(S, port, kDynamicallyTyped);
      return;
    }
    // An input that is not fixed point, such as a double, leaves the output port untouched: no
    // type is set and nothing is raised.
    if (!isDataTypeFixpt(S, input)) return;
    if (isInputPortScaledDouble(S, inputPort)) mode = FXP_DT_SCALED_DOUBLE;
  }
  setPortFixpt(S, &sysobj::ssSetOutputPortDataType, port, wordLength, fractionLength, sign, mode);
}

void dspSetOutputPortFixptOverride(BlockAdaptor* S, int port, unsigned int wordLength,
                                   int fractionLength, SignedStat_T sign, unsigned char followInput,
                                   int inputPort) {
  unsigned int mode = FXP_DT_FIXPT;
  if (followInput != 0) {
    const int input = sysobj::ssGetInputPortDataType(S, inputPort);
    // Unlike dspSetOutputPortFixpt, this form goes on to type the output whatever the input is. An
    // untyped or double input just leaves the mode at fixed point, and the -1 test keeps that
    // identifier from reaching the predicate.
    if (input != kDynamicallyTyped && isDataTypeScaledDouble(S, input)) mode = FXP_DT_SCALED_DOUBLE;
  }
  setPortFixpt(S, &sysobj::ssSetOutputPortDataType, port, wordLength, fractionLength, sign, mode);
}

void dspSetAutonomousOutputPortDT(BlockAdaptor* S, int port, int id,
                                  SCALEDOVERRIDE_SUPPORT_FLAG flag) {
  DSP_DT_OVERRIDE_FLAG f = getDTOverrideFlag(S);
  bool applies = true;
  // The scope can only cancel the override, not choose another one. For a doubles override limited
  // to fixed point and id 1, applies becomes false, the flag drops to none, and the port is set to
  // single as requested.
  switch (getDTOverrideAppliesToFlag(S)) {
    case DSP_DT_OVERRIDE_APPLIES_TO_FLOAT:
      applies = id == kDouble || id == kSingle;
      break;
    case DSP_DT_OVERRIDE_APPLIES_TO_FIXPT:
      applies = isDataTypeFixpt(S, id) != 0;
      break;
    default:
      break;
  }
  if (!applies) f = DSP_DT_OVERRIDE_NONE;

  switch (f) {
    case DSP_DT_OVERRIDE_DOUBLE:
      sysobj::ssSetOutputPortDataType(S, port, kDouble);
      return;
    case DSP_DT_OVERRIDE_SINGLE:
      sysobj::ssSetOutputPortDataType(S, port, kSingle);
      return;
    case DSP_DT_OVERRIDE_SCALED_DOUBLE:
      // The support flag has three outcomes: ignore keeps the block's own type, error raises a
      // report, and any other value sets nothing.
      if (flag == SCALEDOVERRIDE_IGNORE) {
        sysobj::ssSetOutputPortDataType(S, port, id);
      } else if (flag == SCALEDOVERRIDE_ERROR) {
        dspError(S, dspshared::system::scaledDoublesNotSupported());
      }
      return;  // deferred: the block types the port itself
    default:
      sysobj::ssSetOutputPortDataType(S, port, id);
      return;
  }
}

void dspCheckAndSetAutonomousOutputPortDT(BlockAdaptor* S, int port, int, int choice,
                                          int firstMarker, int secondMarker) {
  const int type = sysobj::ssGetOutputPortDataType(S, port);
  const int h = detail::hostOverride(S);
  // Only these three host values count as an override; any other, including the local setting,
  // leaves the choice to the markers below.
  const bool overrideInForce = h == FXP_DT_OVERRIDE_SCALED_DOUBLES ||
                               h == FXP_DT_OVERRIDE_DOUBLES || h == FXP_DT_OVERRIDE_SINGLES;
  if (!overrideInForce && type == kDynamicallyTyped) {
    int id = kUint32;
    // The markers decide how far `choice` is used. With the first at -1 the type is uint32
    // regardless. With only the second at -1, choice 0 gives double and anything else uint32, so
    // choice 1 gives uint32. With neither at -1, choice 1 gives single.
    if (firstMarker == -1) {
      id = kUint32;
    } else if (secondMarker == -1) {
      id = choice == 0 ? kDouble : kUint32;
    } else if (choice == kDouble || choice == kSingle) {
      id = choice;
    }
    sysobj::ssSetOutputPortDataType(S, port, id);
    return;
  }
  // From here on the port's type is only checked, not changed; it must be one of the three types
  // the selection above can produce.
  if (type != kDouble && type != kSingle && type != kUint32)
    dspError(S, dspshared::system::backPropTypeWrong(type));
}

}  // namespace KelvoSimCommon
