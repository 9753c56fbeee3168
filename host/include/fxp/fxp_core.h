// The host's fixed-point core: the property record the host keeps for a data type, the model-wide
// data type override settings, and the block properties object that binds a run of fixed-point
// queries to one block.
#pragma once

#include <cstddef>
#include <string>

#include "kelvo_host/export.h"

// What kind of values a data type holds.
enum fxpDataTypeMode : int {
  FXP_DT_FIXPT = 0,          // stored integer with slope and bias
  FXP_DT_SCALED_DOUBLE = 1,  // a double carrying fixed-point attributes
  FXP_DT_DOUBLE = 2,
  FXP_DT_SINGLE = 3,
  FXP_DT_BOOLEAN = 4,
};

// Property record of a data type. A fixed-point value is
//   real = fracSlope * 2^fixedExponent * stored + bias,
// so the fraction length of a binary-point type is -fixedExponent. Owned by the host; callers read
// it through the pointer they are given and do not keep that pointer.
class fxpDataTypeProp {
 public:
  fxpDataTypeMode dataTypeMode = FXP_DT_FIXPT;
  int isSigned = 0;             // 1 signed, 0 unsigned
  unsigned int wordLength = 0;  // bits of the stored integer
  int fixedExponent = 0;
  double fracSlope = 1.0;  // exactly 1.0: the slope is the pure power of two 2^fixedExponent
  double bias = 0.0;
};

// Readers rely on this layout: four 32-bit fields, then the two doubles.
static_assert(offsetof(fxpDataTypeProp, isSigned) == 4 &&
              offsetof(fxpDataTypeProp, wordLength) == 8 &&
              offsetof(fxpDataTypeProp, fixedExponent) == 12 &&
              offsetof(fxpDataTypeProp, fracSlope) == 16 && offsetof(fxpDataTypeProp, bias) == 24);

// Model-wide data type override: which type the model puts in place of the blocks' own choices.
// Values outside the list can reach a block; readers treat them as no override.
enum FixPtDataTypeOverride : int {
  FXP_DT_OVERRIDE_LOCAL = 0,  // every block keeps its own types
  FXP_DT_OVERRIDE_SCALED_DOUBLES = 1,
  FXP_DT_OVERRIDE_DOUBLES = 2,
  FXP_DT_OVERRIDE_SINGLES = 3,
  FXP_DT_OVERRIDE_OFF = 4,  // overriding switched off for the whole model
};

// Which types the override replaces.
enum FixPtDataTypeOverrideAppliesTo : int {
  FXP_DT_OVERRIDE_ALL_TYPES = 0,
  FXP_DT_OVERRIDE_FLOAT_TYPES = 1,
  FXP_DT_OVERRIDE_FIXPT_TYPES = 2,
};

// Fixed-point properties of one block: created on the caller's stack, bound to a block with
// fxpBlockProp_SetOstx, and destroyed when the caller's fixed-point work for the block is done.
// While bound, the host attributes fixed-point queries of the thread to that block.
class KELVO_HOST_API fxpBlockProperties {
 public:
  fxpBlockProperties() = default;
  ~fxpBlockProperties();
  fxpBlockProperties(const fxpBlockProperties&) = delete;
  fxpBlockProperties& operator=(const fxpBlockProperties&) = delete;

  bool bound() const { return bound_; }
  const std::string& blockPath() const { return blockPath_; }  // empty until bound

 private:
  friend KELVO_HOST_API void fxpBlockProp_SetOstx(fxpBlockProperties* props, const char* blockPath);
  std::string blockPath_;
  bool bound_ = false;
};

// Binds the properties to the block at `blockPath` (copied). Binding again rebinds.
KELVO_HOST_API void fxpBlockProp_SetOstx(fxpBlockProperties* props, const char* blockPath);
