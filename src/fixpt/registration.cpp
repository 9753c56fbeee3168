// Registration of fixed-point types from their attributes, and the identifiers the data type
// override puts in place of a block's choice.

#include <climits>

#include "fixpt_internal.h"
#include "kelvo_sim_common/diagnostics.h"
#include "sysobj/data_types.h"

namespace KelvoSimCommon {

namespace detail {

// Both limits are inclusive: 128 bits passes and 129 raises for either sign, while 1 bit passes
// only as unsigned.
void checkWordLength(BlockAdaptor* S, bool isSigned, unsigned int wordLength) {
  constexpr unsigned int kWidest = 128;
  if (isSigned) {
    if (wordLength < 2 || wordLength > kWidest) dspError(S, dspshared::system::wordLenNot2To128());
  } else if (wordLength < 1 || wordLength > kWidest) {
    dspError(S, dspshared::system::wordLenNot1To128());
  }
}

// The only length limit here is what an int can hold. A caller that wants the 128-bit limit
// reported by its own message must call checkWordLength first.
int registerBinaryPoint(BlockAdaptor* S, bool isSigned, unsigned int wordLength, int fractionLength,
                        bool scaledDouble) {
  // The gateway takes the word length and the fixed exponent as int: attributes it cannot be given
  // are a failed registration, not a wrapped request for some other type.
  if (wordLength > static_cast<unsigned int>(INT_MAX) || fractionLength == INT_MIN)
    dspError(S, dspshared::system::fixptTypeRegError());
  sysobj::FixptGateway& gateway = sysobj::FixptGateway::getInstance();
  const int word = static_cast<int>(wordLength);
  // The negation cannot overflow because INT_MIN was refused above. A fraction length of 12 gives
  // exponent -12, a step of 2 to the power -12.
  const int exponent = -fractionLength;
  const int id = scaledDouble
                     ? gateway.registerScaledDoubleDataType(isSigned, word, exponent, 1.0, 0.0)
                     : gateway.registerFixptDataType(isSigned, word, exponent, 1.0, 0.0);
  // A refusal is raised here, so callers can use the returned identifier without testing for
  // kInvalidDataType.
  if (id == sysobj::kInvalidDataType) dspError(S, dspshared::system::fixptTypeRegError());
  return id;
}

}  // namespace detail

int dspGetFixPtDataTypeIDFromAttribs(BlockAdaptor* S, unsigned char isSigned,
                                     unsigned int wordLength, int fractionLength,
                                     overrideDType override) {
  detail::BlockContext context(S);
  // Without following, the input port is not looked at and the result is an ordinary fixed-point
  // type.
  if (override != OVERRIDE_DTYPE_FOLLOW_INPUT)
    return detail::registerBinaryPoint(S, isSigned != 0, wordLength, fractionLength, false);
  const int input = sysobj::ssGetInputPortDataType(S, 0);
  // An input that is not fixed point passes its own type on: a double input gives 0 whatever
  // attributes were asked for. An untyped input does not stop here and goes on as fixed point.
  if (input != -1 && !isDataTypeFixpt(S, input)) return input;
  detail::checkWordLength(S, isSigned != 0, wordLength);
  // The -1 test comes first so that an untyped input settles on fixed point without the scaled
  // double query.
  const unsigned int mode =
      input != -1 && isInputPortScaledDouble(S, 0) ? FXP_DT_SCALED_DOUBLE : FXP_DT_FIXPT;
  return dspGetFixPtDataTypeIDFromAttribsLocal(S, isSigned, wordLength, fractionLength,
                                               *context.props(), mode, FXP_DT_OVERRIDE_LOCAL);
}

int dspGetFixPtDataTypeIDFromAttribsLocal(BlockAdaptor* S, unsigned char isSigned,
                                          unsigned int wordLength, int fractionLength,
                                          fxpBlockProperties&, unsigned int mode,
                                          FixPtDataTypeOverride) {
  // The mode alone picks the kind of type. Double, single and boolean return built-in identifiers
  // and ignore the sign and both lengths; every other mode registers a type from them.
  switch (mode) {
    case FXP_DT_DOUBLE:
      return 0;
    case FXP_DT_SINGLE:
      return 1;
    case FXP_DT_BOOLEAN:
      return 8;
    default:
      return detail::registerBinaryPoint(S, isSigned != 0, wordLength, fractionLength,
                                         mode == FXP_DT_SCALED_DOUBLE);
  }
}

int dspGetOverrideDTypeIdForFloat(BlockAdaptor* S, int id) {
  // Scaled doubles and doubles both turn a floating-point type into plain double, so id 1 becomes
  // 0 under either. With no such override the caller's id comes back unchanged.
  switch (detail::hostOverride(S)) {
    case FXP_DT_OVERRIDE_SCALED_DOUBLES:
    case FXP_DT_OVERRIDE_DOUBLES:
      return 0;
    case FXP_DT_OVERRIDE_SINGLES:
      return 1;
    default:
      return id;
  }
}

// Raises for every identifier and never returns a value; the same holds for the function after it.
int dspGetNonOverrideDTypeIdForScaledDoubleInputPort(BlockAdaptor* S, int) {
  dspError(S, dspshared::system::scaledDoublesNotSupported());
}

int dspGetScaledDoubleDTypeIdFromNonOverrideDTypeId(BlockAdaptor* S, int) {
  dspError(S, dspshared::system::scaledDoublesNotSupported());
}

}  // namespace KelvoSimCommon
