/// @file
/// Fixed-point services: attributes of data types and of the types set on ports (fixed point,
/// scaled double, signedness, slope and bias, word and fraction length), the model-wide data type
/// override, thin accessors to the host's fixed-point core, registration of fixed-point types and
/// setting them on ports, word and fraction length rules for accumulators, adders and products, and
/// compiled fixed-point information and complexity propagation.
///
/// Fixed point here is wider than the host's fixed-point mode: the built-in integers int8 to uint32
/// (identifiers 2 to 7) count, and so does every scaled double; for other registered types
/// (identifier 9 and above) the host's property record decides (modes 0 and 4 count, 1 is a scaled
/// double, 2 and 3 are floating point). Double, single, boolean and -1 are not fixed point.
///
/// Every answer is asked of the host afresh. Functions that must read the property record of a
/// registered type raise "dataTypeUnknown" through dspError when the host holds none. Predicates
/// return 1 for true and 0 for false. Port indices are zero-based and passed to the host unchanged;
/// a port form applies the data type rule to the port's current data type identifier.
#pragma once

#include <map>
#include <string>

#include "fxp/fxp_core.h"
#include "fxp/fxp_hardware.h"
#include "fxp/fxp_sum.h"
#include "kelvo_sim_common/export.h"
#include "kelvo_sim_common/types.h"
#include "matrix/ost_array.h"

namespace KelvoSimCommon {

enum SignedStat_T : int {
  SIGNED_STAT_UNSIGNED = 0,
  SIGNED_STAT_SIGNED = 1,
};

/// The data type override in force for the model.
enum DSP_DT_OVERRIDE_FLAG : int {
  DSP_DT_OVERRIDE_NONE = 0,
  DSP_DT_OVERRIDE_DOUBLE = 1,
  DSP_DT_OVERRIDE_SINGLE = 2,
  DSP_DT_OVERRIDE_SCALED_DOUBLE = 3,
};

/// The types the override applies to.
enum DSP_DT_OVERRIDE_APPLIES_TO_FLAG : int {
  DSP_DT_OVERRIDE_APPLIES_TO_ALL = 0,
  DSP_DT_OVERRIDE_APPLIES_TO_FLOAT = 1,  ///< floating-point types only
  DSP_DT_OVERRIDE_APPLIES_TO_FIXPT = 2,  ///< fixed-point types only
};

// --- basic attributes of a data type identifier --------------------------------------------------
/// Fixed point in the sense of the file comment (built-in integers and scaled doubles included).
KSC_API unsigned char isDataTypeFixpt(BlockAdaptor* S, int id);
/// A registered type whose record has the scaled-double mode; false for -1 without asking the host.
KSC_API unsigned char isDataTypeScaledDouble(BlockAdaptor* S, int id);
/// Double, single, int8, int16 and int32 are signed; registered types by their record. Unsigned is
/// everything that is not signed (boolean and -1 included).
KSC_API unsigned char isDataTypeSigned(BlockAdaptor* S, int id);
KSC_API unsigned char isDataTypeUnsigned(BlockAdaptor* S, int id);
/// Fractional slope exactly 1.0 (bias exactly 0.0); true for anything that is not fixed point.
KSC_API unsigned char isDataTypeUnitSlope(BlockAdaptor* S, int id);
KSC_API unsigned char isDataTypeZeroBias(BlockAdaptor* S, int id);

/// Word length in bits: from the record for a registered fixed-point type, otherwise 8 times the
/// host's size of the type (64 for double, 16 for int16; for a type the host has no size for, 8
/// times its answer -1, taken as unsigned).
KSC_API unsigned int dspGetDataTypeWordLength(BlockAdaptor* S, int id);
/// Fraction length (the negated fixed exponent) of a registered fixed-point type; 0 for all else.
KSC_API int dspGetDataTypeFracLength(BlockAdaptor* S, int id);
/// isDataTypeSigned as a SignedStat_T.
KSC_API SignedStat_T dspGetDataTypeSignedStatus(BlockAdaptor* S, int id);

/// Straight from the record the data type manager keeps, meant for registered fixed-point and
/// scaled-double types. The word length and signedness raise "wordLenNotSupportFltPt" and
/// "signNotSupportFltPt" for a double or single record; the fraction length raises
/// "fixptNotPowTwoSlope" unless the slope is exactly 1.0, then "fixptNotZeroBias" unless the bias
/// is exactly 0.0.
KSC_API int dspGetDataTypeFxpWordLength(BlockAdaptor* S, int id);
KSC_API int dspGetDataTypeFxpFracLength(BlockAdaptor* S, int id);
KSC_API int dspGetDataTypeFxpIsSigned(BlockAdaptor* S, int id);

/// The host's override and its scope in the library's terms; values the host has no mapping for
/// read as DSP_DT_OVERRIDE_NONE and DSP_DT_OVERRIDE_APPLIES_TO_ALL.
KSC_API DSP_DT_OVERRIDE_FLAG getDTOverrideFlag(BlockAdaptor* S);
KSC_API DSP_DT_OVERRIDE_APPLIES_TO_FLAG getDTOverrideAppliesToFlag(BlockAdaptor* S);

// --- compound predicates on a data type identifier -----------------------------------------------
/// Fixed point and the named attributes, tested in the order fixed point, zero bias, unit slope,
/// signedness; the first one that fails ends the test.
KSC_API unsigned char isDataTypeSignedFixpt(BlockAdaptor* S, int id);
KSC_API unsigned char isDataTypeUnsignedFixpt(BlockAdaptor* S, int id);
KSC_API unsigned char isDataTypeUnitSlopeFixpt(BlockAdaptor* S, int id);
KSC_API unsigned char isDataTypeSignedUnitSlopeFixpt(BlockAdaptor* S, int id);
KSC_API unsigned char isDataTypeUnsignedUnitSlopeFixpt(BlockAdaptor* S, int id);
KSC_API unsigned char isDataTypeZeroBiasFixpt(BlockAdaptor* S, int id);
KSC_API unsigned char isDataTypeSignedZeroBiasFixpt(BlockAdaptor* S, int id);
KSC_API unsigned char isDataTypeUnsignedZeroBiasFixpt(BlockAdaptor* S, int id);
KSC_API unsigned char isDataTypeUnitSlopeZeroBiasFixpt(BlockAdaptor* S, int id);
KSC_API unsigned char isDataTypeSignedUnitSlopeZeroBiasFixpt(BlockAdaptor* S, int id);
KSC_API unsigned char isDataTypeUnsignedUnitSlopeZeroBiasFixpt(BlockAdaptor* S, int id);
/// As the UnitSlopeZeroBias forms, and the word length (not the fraction length) equals n.
KSC_API unsigned char isDataTypeNfracSignedUnitSlopeZeroBiasFixpt(BlockAdaptor* S, int id,
                                                                  unsigned int n);
KSC_API unsigned char isDataTypeNfracUnsignedUnitSlopeZeroBiasFixpt(BlockAdaptor* S, int id,
                                                                    unsigned int n);

// --- port forms ----------------------------------------------------------------------------------
/// A dynamically typed port (-1) is not fixed point, not a scaled double and not signed; it is
/// unsigned, unit slope and zero bias.
KSC_API unsigned char isInputPortFixpt(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputPortFixpt(BlockAdaptor* S, int port);
KSC_API unsigned char isInputPortScaledDouble(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputPortScaledDouble(BlockAdaptor* S, int port);
KSC_API unsigned char isInputPortFixptNotScaledDouble(BlockAdaptor* S, int port);
KSC_API unsigned char isInputPortSigned(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputPortSigned(BlockAdaptor* S, int port);
KSC_API unsigned char isInputPortUnsigned(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputPortUnsigned(BlockAdaptor* S, int port);
KSC_API unsigned char isInputPortUnitSlope(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputPortUnitSlope(BlockAdaptor* S, int port);
KSC_API unsigned char isInputPortZeroBias(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputPortZeroBias(BlockAdaptor* S, int port);
KSC_API unsigned char isInputPortSignedFixpt(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputPortSignedFixpt(BlockAdaptor* S, int port);
KSC_API unsigned char isInputPortUnsignedFixpt(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputPortUnsignedFixpt(BlockAdaptor* S, int port);
KSC_API unsigned char isInputPortUnitSlopeFixpt(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputPortUnitSlopeFixpt(BlockAdaptor* S, int port);
KSC_API unsigned char isInputPortSignedUnitSlopeFixpt(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputPortSignedUnitSlopeFixpt(BlockAdaptor* S, int port);
KSC_API unsigned char isInputPortUnsignedUnitSlopeFixpt(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputPortUnsignedUnitSlopeFixpt(BlockAdaptor* S, int port);
KSC_API unsigned char isInputPortZeroBiasFixpt(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputPortZeroBiasFixpt(BlockAdaptor* S, int port);
KSC_API unsigned char isInputPortSignedZeroBiasFixpt(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputPortSignedZeroBiasFixpt(BlockAdaptor* S, int port);
KSC_API unsigned char isInputPortUnsignedZeroBiasFixpt(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputPortUnsignedZeroBiasFixpt(BlockAdaptor* S, int port);
KSC_API unsigned char isInputPortUnitSlopeZeroBiasFixpt(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputPortUnitSlopeZeroBiasFixpt(BlockAdaptor* S, int port);
KSC_API unsigned char isInputPortSignedUnitSlopeZeroBiasFixpt(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputPortSignedUnitSlopeZeroBiasFixpt(BlockAdaptor* S, int port);
KSC_API unsigned char isInputPortUnsignedUnitSlopeZeroBiasFixpt(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputPortUnsignedUnitSlopeZeroBiasFixpt(BlockAdaptor* S, int port);
KSC_API unsigned char isInputNfracSignedUnitSlopeZeroBiasFixpt(BlockAdaptor* S, int port,
                                                               unsigned int n);
KSC_API unsigned char isInputNfracUnsignedUnitSlopeZeroBiasFixpt(BlockAdaptor* S, int port,
                                                                 unsigned int n);
KSC_API unsigned char isOutputNfracSignedUnitSlopeZeroBiasFixpt(BlockAdaptor* S, int port,
                                                                unsigned int n);
KSC_API unsigned char isOutputNfracUnsignedUnitSlopeZeroBiasFixpt(BlockAdaptor* S, int port,
                                                                  unsigned int n);

/// dspGetDataTypeWordLength, dspGetDataTypeFracLength and dspGetDataTypeSignedStatus of the port's
/// type (a dynamically typed port: 0 bits, 0 fraction bits, unsigned).
KSC_API unsigned int dspGetInputPortWordLength(BlockAdaptor* S, int port);
KSC_API unsigned int dspGetOutputPortWordLength(BlockAdaptor* S, int port);
KSC_API int dspGetInputPortFracLength(BlockAdaptor* S, int port);
KSC_API int dspGetOutputPortFracLength(BlockAdaptor* S, int port);
KSC_API SignedStat_T dspGetInputPortSignedStatus(BlockAdaptor* S, int port);
KSC_API SignedStat_T dspGetOutputPortSignedStatus(BlockAdaptor* S, int port);

// --- the host's fixed-point core -----------------------------------------------------------------
/// Binds block properties (default-constructed by the caller) to block S through its path.
KSC_API void dspFxpBlockProp_SetSFunOrOstx(fxpBlockProperties* props, BlockAdaptor* S);
/// 1 when the host's data type manager keeps `id` as a fixed-point or scaled-double type.
/// `props` is not consulted.
KSC_API int dspFxpDataTypeIdIsFixPt(fxpBlockProperties* props, int id);
/// The host's property record of `id`, or null when it keeps none; `props` (or S) is not consulted.
KSC_API const fxpDataTypeProp* dspGetDataTypeProps(fxpBlockProperties* props, int id);
KSC_API const fxpDataTypeProp* dspGetDataTypePropsFromS(BlockAdaptor* S, int id);

// --- best precision ------------------------------------------------------------------------------
/// Fraction length that stores `value` in a type of `wordLength` bits with the most precision while
/// it still fits; `signBits` is 1 for a signed type and 0 for an unsigned one. A negative power of
/// two needs one integer bit less than its magnitude. Not clamped: the result may be negative or
/// exceed the word length. For Inf and NaN it follows the exponent frexp reports for them.
KSC_API int dspComputeBestPrecFracLength(double value, int wordLength, int signBits);

// --- registration and port typing ----------------------------------------------------------------
// Types are registered through the host's fixed-point gateway as binary-point types: slope 1.0,
// bias 0.0, fixed exponent the negated fraction length; every call registers again. A registration
// the host refuses raises "fixptTypeRegError", and so do attributes the gateway cannot be given (a
// word length above INT_MAX, a fraction length of INT_MIN, whose negation is no int); no identifier
// below 9 is ever answered for a refused registration. Where a function checks word lengths, a
// signed type needs 2 to 128 bits ("wordLenNot2To128") and an unsigned one 1 to 128
// ("wordLenNot1To128"), checked before anything is registered or set.

/// How a requested type relates to the block's input types.
enum overrideDType : int {
  OVERRIDE_DTYPE_NONE = 0,          ///< register the requested attributes
  OVERRIDE_DTYPE_AS_REQUESTED = 1,  ///< the same
  OVERRIDE_DTYPE_FOLLOW_INPUT = 2,  ///< floating-point and scaled-double inputs carry through
};

/// What a scaled-double data type override does to an autonomous output port.
enum SCALEDOVERRIDE_SUPPORT_FLAG : int {
  SCALEDOVERRIDE_IGNORE = 0,  ///< the override is ignored: the block's type is set
  SCALEDOVERRIDE_DEFER = 1,   ///< the port is left untouched for the block to type
  SCALEDOVERRIDE_ERROR = 2,   ///< raises "scaledDoublesNotSupported"
};

/// Identifier of a fixed-point type with the attributes. With OVERRIDE_DTYPE_FOLLOW_INPUT the type
/// follows input port 0: a typed input 0 that is not fixed point (double, single, boolean, other
/// registered types) is answered unchanged and nothing is registered; otherwise the word length is
/// checked and a scaled double is registered when input 0 is one. Other override values register a
/// fixed-point type without a word-length check.
KSC_API int dspGetFixPtDataTypeIDFromAttribs(BlockAdaptor* S, unsigned char isSigned,
                                             unsigned int wordLength, int fractionLength,
                                             overrideDType override);
/// By data type mode (fxpDataTypeMode values): 2 answers 0 (double), 3 answers 1 (single), 4
/// answers 8 (boolean), all without registering; 1 registers a scaled double, every other mode a
/// fixed-point type, without a word-length check. `props` and `override` are not consulted.
KSC_API int dspGetFixPtDataTypeIDFromAttribsLocal(BlockAdaptor* S, unsigned char isSigned,
                                                  unsigned int wordLength, int fractionLength,
                                                  fxpBlockProperties& props, unsigned int mode,
                                                  FixPtDataTypeOverride override);

/// The port setters. In the host's simulation mode 1 (sizes only) they only mark the port
/// dynamically typed (-1). Otherwise they check the word length for SIGNED_STAT_SIGNED and
/// SIGNED_STAT_UNSIGNED (other sign values are not checked and register an unsigned type),
/// register the type and set it on the port; a refused registration leaves the port as it was.
/// Mode 1 registers a scaled double, any other mode a fixed-point type.
KSC_API void dspSetInputPortFixpt(BlockAdaptor* S, int port, unsigned int wordLength,
                                  int fractionLength, SignedStat_T sign, unsigned int mode);
/// With OVERRIDE_DTYPE_FOLLOW_INPUT the output follows `inputPort`: a dynamically typed input makes
/// the output -1, an input that is not fixed point leaves the output untouched, a scaled-double
/// input gives a scaled double. `inputPort` is read only with OVERRIDE_DTYPE_FOLLOW_INPUT.
KSC_API void dspSetOutputPortFixpt(BlockAdaptor* S, int port, unsigned int wordLength,
                                   int fractionLength, SignedStat_T sign, overrideDType override,
                                   int inputPort);
/// Always registers and sets a type: a scaled double when `followInput` is non-zero and `inputPort`
/// (read only then) is a typed scaled double, a fixed-point type otherwise.
KSC_API void dspSetOutputPortFixptOverride(BlockAdaptor* S, int port, unsigned int wordLength,
                                           int fractionLength, SignedStat_T sign,
                                           unsigned char followInput, int inputPort);

/// Sets the type `id` a block chose by itself on output `port`, after the model's data type
/// override where it applies (to all types, to floating-point `id` only, or to fixed-point `id`
/// only): double or single overrides set 0 or 1; a scaled-double override acts as `flag` says.
KSC_API void dspSetAutonomousOutputPortDT(BlockAdaptor* S, int port, int id,
                                          SCALEDOVERRIDE_SUPPORT_FLAG flag);
/// Types an untyped output port when no override is in force: uint32 (7) when firstMarker is -1;
/// else, when secondMarker is -1, double (0) for choice 0 and uint32 otherwise; else choice when it
/// is 0 or 1 and uint32 otherwise. An override in force or a typed port requires the port's type to
/// be double, single or uint32, else raises "backPropTypeWrong" with the port's identifier (-1
/// included). `unused` is not consulted.
KSC_API void dspCheckAndSetAutonomousOutputPortDT(BlockAdaptor* S, int port, int unused, int choice,
                                                  int firstMarker, int secondMarker);
/// `id` after the model's override: 0 under a double or scaled-double override, 1 under a single
/// one, `id` otherwise. The override's scope is not consulted.
KSC_API int dspGetOverrideDTypeIdForFloat(BlockAdaptor* S, int id);
/// Scaled doubles have no counterpart here: both raise "scaledDoublesNotSupported" unconditionally.
[[noreturn]] KSC_API int dspGetNonOverrideDTypeIdForScaledDoubleInputPort(BlockAdaptor* S,
                                                                          int port);
[[noreturn]] KSC_API int dspGetScaledDoubleDTypeIdFromNonOverrideDTypeId(BlockAdaptor* S, int id);

// --- word and fraction length rules --------------------------------------------------------------
// The production hardware is read afresh from the host on every call. Device type 0 (a processor)
// has fixed integer sizes; every other device type holds any word length. Word lengths the
// arithmetic would take beyond the range of unsigned int saturate at its limits (a product of two
// empty operands is 0 bits, not a wrapped value), fraction lengths at the limits of int. Out-
// arguments hold the computed values when a report is raised.

/// False when the hardware cannot hold n bits (available stays n); otherwise true with available
/// the integer size the hardware uses for n bits (n itself on a device without fixed sizes).
KSC_API bool dspGetAvailableProdHWWordLength(BlockAdaptor* S, unsigned int wordLength,
                                             unsigned int& available);
/// True when the device type is 0 (fixed integer sizes).
KSC_API bool dspNeedToCheckHWImplementationSettings(BlockAdaptor* S);

/// Accumulator of `additions` additions of the input type: 64 and 0 for a double input port 0, 32
/// and 0 for single; otherwise the input fraction length and the input word length plus
/// floor(log2(additions)) + 1 bits, unchanged for no additions (no hardware query, no limit). With
/// fitToHardware the word length is fitted (the largest hardware size when none holds it). Raises
/// "accWordLenGT128" when the result is above 128 bits.
KSC_API void dspComputeAccumWordAndFracLength(BlockAdaptor* S, unsigned int inWordLength,
                                              int inFracLength, unsigned int& accWordLength,
                                              int& accFracLength, unsigned int additions,
                                              bool fitToHardware);
/// Adder of two operands: the larger fraction length, the larger integer part plus one bit, always
/// fitted to the hardware; raises "accWordLenGT128" above 128 bits. Outputs may alias inputs.
KSC_API void dspComputeAdderWordAndFracLength(BlockAdaptor* S, const unsigned int& wordLengthA,
                                              const int& fracLengthA,
                                              const unsigned int& wordLengthB,
                                              const int& fracLengthB, unsigned int& outWordLength,
                                              int& outFracLength);
/// Product: 64 and 0 for a double input port 0, 32 and 0 for single; else WA + WB bits (one less
/// unless fullWidth) and FA + FB fraction bits, no 128 limit. With fitToHardware the word length is
/// fitted, and a word length the hardware cannot hold raises "outProdWdLenUnsupHdwr" with it.
KSC_API void dspComputeProdOutWordAndFracLength(BlockAdaptor* S, unsigned int wordLengthA,
                                                int fracLengthA, unsigned int wordLengthB,
                                                int fracLengthB, unsigned int& prodWordLength,
                                                int& prodFracLength, bool fullWidth,
                                                bool fitToHardware);

/// Accumulator type of a sum of n inputs (records and signs, n of each) by the host's
/// full-precision sum-block type selection; the output type is derived from the inputs when
/// deriveOutput is non-zero, else it is the current type of `outputPort` ("dataTypeUnknown" when
/// the host has no record for it). *id receives dspGetFixPtDataTypeIDFromAttribs of the
/// intermediate type's attributes with OVERRIDE_DTYPE_FOLLOW_INPUT, and may raise what that raises.
/// `props` is not consulted.
KSC_API void dspComputeAccumInternalRuleAsSum(BlockAdaptor* S, int n, fxpSign* signs,
                                              unsigned char deriveOutput, int outputPort,
                                              fxpModeRounding_tag rounding,
                                              fxpModeOverflow_tag overflow,
                                              fxpBlockProperties* props, fxpDataTypeProp* inputs,
                                              int* id);
/// Accumulator of the sum of two signed operands (A, B), registered as types that follow input port
/// 0. The outputs are 32 and 16 until the sum is known. Raises "memoryAllocationFailed" when the
/// operand records cannot be allocated, and what dspGetFixPtDataTypeIDFromAttribs raises.
KSC_API void dspComputeAccumInternalRuleAsTwoInputSignedSum(
    BlockAdaptor* S, unsigned int* accWordLength, int* accFracLength, unsigned int wordLengthA,
    int fracLengthA, unsigned int wordLengthB, int fracLengthB, fxpModeRounding_tag rounding,
    fxpModeOverflow_tag overflow);

/// Reports for a block whose chosen internal word length does not fit; they never return. On device
/// type 0 they raise "accWdLenUnsupHdwr", "outWordLenUnsupportHdwr" and "outProdWdLenUnsupHdwr",
/// on every other device type "accWdLenTooBig", "outWdLenTooBig" and "outProdWdLenTooBig", each
/// with the word length. The prefix is not consulted.
[[noreturn]] KSC_API void dspSetAccumInternalRuleErr(BlockAdaptor* S, ProductPrefix prefix,
                                                     unsigned int wordLength);
[[noreturn]] KSC_API void dspSetOutputInternalRuleErr(BlockAdaptor* S, ProductPrefix prefix,
                                                      unsigned int wordLength);
[[noreturn]] KSC_API void dspSetProdOutInternalRuleErr(BlockAdaptor* S, ProductPrefix prefix,
                                                       unsigned int wordLength);

// --- compiled fixed-point information and complexity -------------------------------------------
/// A new 1 by 1 host structure (the caller owns it) with one field per entry, in the map's order,
/// each holding a character array with the host's name of the entry's type. Raises
/// "invalidUsageNoFXPProperty" for an empty map and "dataTypeUnknown" for an identifier the host
/// has no record for (nothing is returned or left behind then).
KSC_API ostArray dspGetCompiledFixedPointInfoStruct(BlockAdaptor* S,
                                                    const std::map<std::string, int>& types);
/// Sets the named port complex (complexity non-zero, -1 included) or real, on the output side when
/// direction is non-zero; then, on port 0 of each side, raises "unsgnFixptNotReal" for a complex
/// unsigned fixed-point port 0 of that side, propagates a decided complexity to an inherited (-1)
/// port 0 and raises "outNotRealInReal" or "outputNotComplexInCplx" when both are decided and
/// differ. The named port's complexity is set when a report is raised.
KSC_API void DSP_FIXPT_HS11_CheckandSetPortComplexity(BlockAdaptor* S, int port, int complexity,
                                                      int direction);
/// 1 when any typed input or output port has a fixed-point type (integers and scaled doubles
/// count).
KSC_API unsigned char anyInputOrOutputDtypesFixpt(BlockAdaptor* S);

}  // namespace KelvoSimCommon
