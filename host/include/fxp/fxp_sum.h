// The host's fixed-point core: type selection for sum blocks. A client states how types are to be
// chosen (here: keeping full precision) and on which hardware; the selection functions then fill a
// property record with the output type or the intermediate (accumulator) type of a sum of n inputs.
#pragma once

#include "fxp/fxp_core.h"
#include "fxp/fxp_hardware.h"
#include "kelvo_host/export.h"

// How a result is rounded to its type's precision.
enum fxpModeRounding_tag : int {
  FXP_ROUND_ZERO = 0,  // toward zero
  FXP_ROUND_NEAREST = 1,
  FXP_ROUND_CEILING = 2,
  FXP_ROUND_FLOOR = 3,
  FXP_ROUND_CONVERGENT = 4,  // to nearest, ties to even
};

// What happens when a result exceeds its type's range.
enum fxpModeOverflow_tag : int {
  FXP_OVERFLOW_WRAP = 0,
  FXP_OVERFLOW_SATURATE = 1,
};

// The operation a sum block applies to one input.
enum fxpSign : int {
  FXP_SIGN_PLUS = 0,
  FXP_SIGN_MINUS = 1,
};

// Choices for one arithmetic operation; `options` is reserved and 0.
struct fxpOperationChoices {
  fxpModeRounding_tag rounding;
  fxpModeOverflow_tag overflow;
  int options;
};

// A type selection client: the rule types are chosen by and the hardware they are chosen for.
class FxpCoreClientInterface {
 public:
  virtual ~FxpCoreClientInterface() = default;
  virtual const fxpProdHardware& prodHardware() const = 0;
  // True when the client keeps every bit of a result (no rounding, no overflow).
  virtual bool keepsFullPrecision() const = 0;
};

// The client that keeps full precision. The hardware is copied.
class KELVO_HOST_API FxpClientFullPrecision : public FxpCoreClientInterface {
 public:
  explicit FxpClientFullPrecision(const fxpProdHardware& hardware);
  ~FxpClientFullPrecision() override;
  FxpClientFullPrecision(const FxpClientFullPrecision&) = delete;
  FxpClientFullPrecision& operator=(const FxpClientFullPrecision&) = delete;

  const fxpProdHardware& prodHardware() const override { return hardware_; }
  bool keepsFullPrecision() const override { return true; }

 private:
  fxpProdHardware hardware_;
};

// The output type of a sum of the n input records, written into *out. With full precision:
// - a double input makes the result double, else a single input makes it single;
// - otherwise the result is a binary-point type (slope 1.0, bias 0.0; the inputs' slope and bias
//   are not carried over), a scaled double when any input is one, and signed when any input is;
//   its fraction length is the largest of the inputs', its integer bits (word length minus
//   fraction length, an unsigned input counting one more in a signed result) the largest of the
//   inputs' plus the ceil(log2(n)) bits that n terms can grow by;
// - a word length above 128 is capped at 128 by giving up fraction bits, so that the range stays.
// Boolean inputs count as unsigned 1-bit integers. Answers 0, or -1 (record untouched) when n is
// below 1 or a pointer is null.
KELVO_HOST_API int fxpSelectSumBlockOutDataType(FxpCoreClientInterface* client,
                                                fxpDataTypeProp* out, const fxpDataTypeProp* inputs,
                                                int n);

// The intermediate (accumulator) type of the same sum, written into *intermediate: as the output
// type above, and signed also when any input is subtracted (signs may be null: all added). A
// floating-point output type makes the intermediate that type. *fullPrecision (may be null) is
// set to whether the type holds every bit, false when it was capped. Answers 0, or -1 (record
// untouched) when n is below 1 or a record pointer is null. The choices are not consulted by the
// full-precision client, which never rounds or overflows.
KELVO_HOST_API int fxpSelectSumBlockIntermediateDataType(
    FxpCoreClientInterface* client, fxpDataTypeProp* intermediate, const fxpDataTypeProp* out,
    const fxpDataTypeProp* inputs, const fxpSign* signs, int n, fxpOperationChoices choices,
    bool* fullPrecision);
