// Fixed-point services: attributes of data types and of the types set on ports (fixed point, scaled
// double, signedness, slope and bias, word and fraction length), the model-wide data type override,
// and thin accessors to the host's fixed-point core.
//
// Fixed point here is wider than the host's fixed-point mode: the built-in integers int8 to uint32
// (identifiers 2 to 7) count, and so does every scaled double; for other registered types
// (identifier 9 and above) the host's property record decides (modes 0 and 4 count, 1 is a scaled
// double, 2 and 3 are floating point). Double, single, boolean and -1 are not fixed point.
//
// Every answer is asked of the host afresh. Functions that must read the property record of a
// registered type raise "dataTypeUnknown" through dspError when the host holds none. Predicates
// return 1 for true and 0 for false. Port indices are zero-based and passed to the host unchanged;
// a port form applies the data type rule to the port's current data type identifier.
#pragma once

#include "fxp/fxp_core.h"
#include "kelvo_sim_common/export.h"
#include "kelvo_sim_common/types.h"

namespace KelvoSimCommon {

enum SignedStat_T : int {
  SIGNED_STAT_UNSIGNED = 0,
  SIGNED_STAT_SIGNED = 1,
};

// The data type override in force for the model.
enum DSP_DT_OVERRIDE_FLAG : int {
  DSP_DT_OVERRIDE_NONE = 0,
  DSP_DT_OVERRIDE_DOUBLE = 1,
  DSP_DT_OVERRIDE_SINGLE = 2,
  DSP_DT_OVERRIDE_SCALED_DOUBLE = 3,
};

// The types the override applies to.
enum DSP_DT_OVERRIDE_APPLIES_TO_FLAG : int {
  DSP_DT_OVERRIDE_APPLIES_TO_ALL = 0,
  DSP_DT_OVERRIDE_APPLIES_TO_FLOAT = 1,  // floating-point types only
  DSP_DT_OVERRIDE_APPLIES_TO_FIXPT = 2,  // fixed-point types only
};

// --- basic attributes of a data type identifier --------------------------------------------------
KSC_API unsigned char isDataTypeFixpt(BlockAdaptor* S, int id);
// A registered type whose record has the scaled-double mode; false for -1 without asking the host.
KSC_API unsigned char isDataTypeScaledDouble(BlockAdaptor* S, int id);
// Double, single, int8, int16 and int32 are signed; registered types by their record.
KSC_API unsigned char isDataTypeSigned(BlockAdaptor* S, int id);
KSC_API unsigned char isDataTypeUnsigned(BlockAdaptor* S, int id);
// Fractional slope exactly 1.0 (bias exactly 0.0); true for anything that is not fixed point.
KSC_API unsigned char isDataTypeUnitSlope(BlockAdaptor* S, int id);
KSC_API unsigned char isDataTypeZeroBias(BlockAdaptor* S, int id);

// Word length in bits: from the record for a registered fixed-point type, otherwise 8 times the
// host's size of the type (64 for double, 16 for int16, 0 for a type the host has no size for).
KSC_API unsigned int dspGetDataTypeWordLength(BlockAdaptor* S, int id);
// Fraction length (the negated fixed exponent) of a registered fixed-point type; 0 for all else.
KSC_API int dspGetDataTypeFracLength(BlockAdaptor* S, int id);
KSC_API SignedStat_T dspGetDataTypeSignedStatus(BlockAdaptor* S, int id);

// Straight from the record the data type manager keeps, meant for registered fixed-point and
// scaled-double types. The word length and signedness raise "wordLenNotSupportFltPt" and
// "signNotSupportFltPt" for a double or single record; the fraction length raises
// "fixptNotPowTwoSlope" unless the slope is exactly 1.0, then "fixptNotZeroBias" unless the bias is
// exactly 0.0.
KSC_API int dspGetDataTypeFxpWordLength(BlockAdaptor* S, int id);
KSC_API int dspGetDataTypeFxpFracLength(BlockAdaptor* S, int id);
KSC_API int dspGetDataTypeFxpIsSigned(BlockAdaptor* S, int id);

// The host's override and its scope in the library's terms; values the host has no mapping for
// read as DSP_DT_OVERRIDE_NONE and DSP_DT_OVERRIDE_APPLIES_TO_ALL.
KSC_API DSP_DT_OVERRIDE_FLAG getDTOverrideFlag(BlockAdaptor* S);
KSC_API DSP_DT_OVERRIDE_APPLIES_TO_FLAG getDTOverrideAppliesToFlag(BlockAdaptor* S);

// --- compound predicates on a data type identifier -----------------------------------------------
// Fixed point and the named attributes, tested in the order fixed point, zero bias, unit slope,
// signedness; the first one that fails ends the test.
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
// As the UnitSlopeZeroBias forms, and the word length (not the fraction length) equals n.
KSC_API unsigned char isDataTypeNfracSignedUnitSlopeZeroBiasFixpt(BlockAdaptor* S, int id,
                                                                  unsigned int n);
KSC_API unsigned char isDataTypeNfracUnsignedUnitSlopeZeroBiasFixpt(BlockAdaptor* S, int id,
                                                                    unsigned int n);

// --- port forms ----------------------------------------------------------------------------------
// A dynamically typed port (-1) is not fixed point, not a scaled double and not signed; it is
// unsigned, unit slope and zero bias.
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

KSC_API unsigned int dspGetInputPortWordLength(BlockAdaptor* S, int port);
KSC_API unsigned int dspGetOutputPortWordLength(BlockAdaptor* S, int port);
KSC_API int dspGetInputPortFracLength(BlockAdaptor* S, int port);
KSC_API int dspGetOutputPortFracLength(BlockAdaptor* S, int port);
KSC_API SignedStat_T dspGetInputPortSignedStatus(BlockAdaptor* S, int port);
KSC_API SignedStat_T dspGetOutputPortSignedStatus(BlockAdaptor* S, int port);

// --- the host's fixed-point core -----------------------------------------------------------------
// Binds block properties (default-constructed by the caller) to block S through its path.
KSC_API void dspFxpBlockProp_SetSFunOrOstx(fxpBlockProperties* props, BlockAdaptor* S);
// 1 when the host's data type manager keeps `id` as a fixed-point or scaled-double type.
// `props` is not consulted.
KSC_API int dspFxpDataTypeIdIsFixPt(fxpBlockProperties* props, int id);
// The host's property record of `id`, or null; `props` (or S) is not consulted.
KSC_API const fxpDataTypeProp* dspGetDataTypeProps(fxpBlockProperties* props, int id);
KSC_API const fxpDataTypeProp* dspGetDataTypePropsFromS(BlockAdaptor* S, int id);

// --- best precision ------------------------------------------------------------------------------
// Fraction length that stores `value` in a type of `wordLength` bits with the most precision while
// it still fits; `signBits` is 1 for a signed type and 0 for an unsigned one. A negative power of
// two needs one integer bit less than its magnitude. Not clamped: the result may be negative or
// exceed the word length. For Inf and NaN it follows the exponent frexp reports for them.
KSC_API int dspComputeBestPrecFracLength(double value, int wordLength, int signBits);

}  // namespace KelvoSimCommon
