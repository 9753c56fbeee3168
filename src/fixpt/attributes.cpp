// Basic attributes of data type identifiers, the override queries and the fixed-point core
// accessors.

#include "fixpt_internal.h"
#include "kelvo_sim_common/diagnostics.h"
#include "sysobj/data_types.h"

namespace KelvoSimCommon {

namespace detail {

// Looks the type up through the block and raises dataTypeUnknown when there is no record. The
// dereference relies on dspError not returning, so callers can use the reference without a null
// test.
const fxpDataTypeProp& blockRecord(BlockAdaptor* S, int id) {
  const fxpDataTypeProp* p = sysobj::ssGetDataTypeProperties(S, id);
  if (p == nullptr) dspError(S, dspshared::system::dataTypeUnknown());
  return *p;
}

// Same contract as blockRecord, but the data type manager is asked; S serves only to raise the
// error.
const fxpDataTypeProp& managerRecord(BlockAdaptor* S, int id) {
  const fxpDataTypeProp* p = sysobj::DataTypeManager::getDataTypeProperties(id);
  if (p == nullptr) dspError(S, dspshared::system::dataTypeUnknown());
  return *p;
}

}  // namespace detail

namespace {

using detail::kFirstRegisteredType;

// int8 (2) to uint32 (7). Double, single and boolean (8) fall outside the range.
bool isBuiltInInteger(int id) { return id >= 2 && id <= 7; }

// Scaled doubles are not counted here, so the Fxp accessors below still answer for them.
bool isFloatMode(const fxpDataTypeProp& p) {
  return p.dataTypeMode == FXP_DT_DOUBLE || p.dataTypeMode == FXP_DT_SINGLE;
}

// Registered types that count as fixed point; unit slope and zero bias hold trivially for the rest.
bool isRegisteredFixpt(BlockAdaptor* S, int id) {
  // The id test keeps out the built-in integers, for which isDataTypeFixpt also answers 1.
  return id >= kFirstRegisteredType && isDataTypeFixpt(S, id);
}

}  // namespace

// Built-in integers are answered without a lookup. Scaled doubles come next because the mode test
// at the end does not accept their mode. Of the rest, ids below the first registered one,
// including -1, give 0 before blockRecord could raise for them.
unsigned char isDataTypeFixpt(BlockAdaptor* S, int id) {
  if (isBuiltInInteger(id)) return 1;
  if (isDataTypeScaledDouble(S, id)) return 1;
  if (id < kFirstRegisteredType) return 0;
  // Mode 0 (fixed point) or 4 (boolean): no bit set other than the value 4.
  return (detail::blockRecord(S, id).dataTypeMode & ~4) == 0 ? 1 : 0;
}

// -1 returns before the manager is asked. isFixptDataType then screens the id, so managerRecord is
// reached only for ids the manager knows as fixed point.
unsigned char isDataTypeScaledDouble(BlockAdaptor* S, int id) {
  if (id == -1) return 0;
  detail::BlockContext context(S);
  if (!sysobj::DataTypeManager::isFixptDataType(id)) return 0;
  return detail::managerRecord(S, id).dataTypeMode == FXP_DT_SCALED_DOUBLE ? 1 : 0;
}

unsigned char isDataTypeSigned(BlockAdaptor* S, int id) {
  // Double, single, int8, int16 and int32 are signed; the unsigned integers, boolean and -1 give
  // 0.
  if (id < kFirstRegisteredType) return id == 0 || id == 1 || id == 2 || id == 4 || id == 6;
  if (!isDataTypeFixpt(S, id)) return 0;
  if (isDataTypeScaledDouble(S, id)) return dspGetDataTypeFxpIsSigned(S, id) != 0 ? 1 : 0;
  return detail::blockRecord(S, id).isSigned != 0 ? 1 : 0;
}

// Plain complement of isDataTypeSigned, so boolean, -1 and registered types that are not fixed
// point also answer 1. Test isDataTypeFixpt as well where that matters.
unsigned char isDataTypeUnsigned(BlockAdaptor* S, int id) {
  return isDataTypeSigned(S, id) ? 0 : 1;
}

// Only the fractional slope counts: fracSlope 1.0 with fixedExponent -3 still answers 1.
unsigned char isDataTypeUnitSlope(BlockAdaptor* S, int id) {
  if (!isRegisteredFixpt(S, id)) return 1;
  return detail::blockRecord(S, id).fracSlope == 1.0 ? 1 : 0;
}

unsigned char isDataTypeZeroBias(BlockAdaptor* S, int id) {
  if (!isRegisteredFixpt(S, id)) return 1;
  return detail::blockRecord(S, id).bias == 0.0 ? 1 : 0;
}

// Registered fixed-point types give the word length in their record, which need not fill whole
// bytes. Other types give their storage size in bits, so a 2-byte int16 gives 16.
unsigned int dspGetDataTypeWordLength(BlockAdaptor* S, int id) {
  if (isRegisteredFixpt(S, id)) {
    if (isDataTypeScaledDouble(S, id))
      return static_cast<unsigned int>(dspGetDataTypeFxpWordLength(S, id));
    return detail::blockRecord(S, id).wordLength;
  }
  return 8u * static_cast<unsigned int>(sysobj::ssGetDataTypeSize(S, id));
}

// A fixedExponent of -15 gives 15, and 3 gives -3. Slope and bias are not checked here, unlike in
// dspGetDataTypeFxpFracLength.
int dspGetDataTypeFracLength(BlockAdaptor* S, int id) {
  if (!isRegisteredFixpt(S, id)) return 0;
  return -detail::blockRecord(S, id).fixedExponent;
}

SignedStat_T dspGetDataTypeSignedStatus(BlockAdaptor* S, int id) {
  return isDataTypeSigned(S, id) ? SIGNED_STAT_SIGNED : SIGNED_STAT_UNSIGNED;
}

int dspGetDataTypeFxpWordLength(BlockAdaptor* S, int id) {
  const fxpDataTypeProp& p = detail::managerRecord(S, id);
  if (isFloatMode(p)) dspError(S, dspshared::system::wordLenNotSupportFltPt());
  return static_cast<int>(p.wordLength);
}

// The negated exponent describes the scaling completely only with a fractional slope of 1 and no
// bias, so other types are refused. A type failing both tests reports the slope.
int dspGetDataTypeFxpFracLength(BlockAdaptor* S, int id) {
  const fxpDataTypeProp& p = detail::managerRecord(S, id);
  if (p.fracSlope != 1.0) dspError(S, dspshared::system::fixptNotPowTwoSlope());
  if (p.bias != 0.0) dspError(S, dspshared::system::fixptNotZeroBias());
  return -p.fixedExponent;
}

// Returns the record's value as it is; isDataTypeSigned reduces it to 0 or 1.
int dspGetDataTypeFxpIsSigned(BlockAdaptor* S, int id) {
  const fxpDataTypeProp& p = detail::managerRecord(S, id);
  if (isFloatMode(p)) dspError(S, dspshared::system::signNotSupportFltPt());
  return p.isSigned;
}

DSP_DT_OVERRIDE_FLAG getDTOverrideFlag(BlockAdaptor* S) {
  // The starting value falls to the default case, so it reads as no override if the query leaves
  // it unchanged.
  FixPtDataTypeOverride h = FXP_DT_OVERRIDE_LOCAL;
  sysobj::ssGetDataTypeOverride(S, &h);
  switch (h) {
    case FXP_DT_OVERRIDE_DOUBLES:
      return DSP_DT_OVERRIDE_DOUBLE;
    case FXP_DT_OVERRIDE_SINGLES:
      return DSP_DT_OVERRIDE_SINGLE;
    case FXP_DT_OVERRIDE_SCALED_DOUBLES:
      return DSP_DT_OVERRIDE_SCALED_DOUBLE;
    default:
      return DSP_DT_OVERRIDE_NONE;
  }
}

DSP_DT_OVERRIDE_APPLIES_TO_FLAG getDTOverrideAppliesToFlag(BlockAdaptor* S) {
  FixPtDataTypeOverrideAppliesTo a = FXP_DT_OVERRIDE_ALL_TYPES;
  sysobj::ssGetDataTypeOverrideAppliesTo(S, &a);
  switch (a) {
    case FXP_DT_OVERRIDE_FLOAT_TYPES:
      return DSP_DT_OVERRIDE_APPLIES_TO_FLOAT;
    case FXP_DT_OVERRIDE_FIXPT_TYPES:
      return DSP_DT_OVERRIDE_APPLIES_TO_FIXPT;
    default:
      return DSP_DT_OVERRIDE_APPLIES_TO_ALL;
  }
}

void dspFxpBlockProp_SetSFunOrOstx(fxpBlockProperties* props, BlockAdaptor* S) {
  fxpBlockProp_SetOstx(props, sysobj::ssGetPath(S));
}

int dspFxpDataTypeIdIsFixPt(fxpBlockProperties*, int id) {
  return sysobj::DataTypeManager::isFixptDataType(id) ? 1 : 0;
}

// The manager's pointer is passed on unchecked, so callers must handle null, which managerRecord
// would raise as an error.
const fxpDataTypeProp* dspGetDataTypeProps(fxpBlockProperties*, int id) {
  return sysobj::DataTypeManager::getDataTypeProperties(id);
}

const fxpDataTypeProp* dspGetDataTypePropsFromS(BlockAdaptor*, int id) {
  return sysobj::DataTypeManager::getDataTypeProperties(id);
}

}  // namespace KelvoSimCommon
