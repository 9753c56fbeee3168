// Accumulator types of sums, chosen by the host's full-precision sum-block type selection.

#include <memory>

#include "fixpt_internal.h"
#include "frame/host_owners.h"
#include "kelvo_sim_common/diagnostics.h"
#include "ut/utility.h"

namespace KelvoSimCommon {

namespace {

// The record the library starts its own records from: signed 16-bit binary point, no fraction.
fxpDataTypeProp startingRecord() {
  // Every field used here is given a value, since these records are handed to the host's selection
  // functions by address.
  fxpDataTypeProp p;
  p.dataTypeMode = FXP_DT_FIXPT;
  p.isSigned = 1;
  p.wordLength = 16;
  p.fixedExponent = 0;
  p.fracSlope = 1.0;
  p.bias = 0.0;
  return p;
}

// A full-precision client on hardware without size limits, destroyed on every way out.
std::unique_ptr<FxpCoreClientInterface> sumClient() {
  return std::make_unique<FxpClientFullPrecision>(fxpProdHardware::getASICTypeHardware());
}

// The intermediate type of the sum of n inputs whose output type is `out`.
fxpDataTypeProp intermediateType(FxpCoreClientInterface* client, const fxpDataTypeProp& out,
                                 const fxpDataTypeProp* inputs, const fxpSign* signs, int n,
                                 fxpModeRounding_tag rounding, fxpModeOverflow_tag overflow) {
  fxpDataTypeProp intermediate = startingRecord();
  const fxpOperationChoices choices{rounding, overflow, 0};
  // The selection takes this flag by address, but its value afterwards is not used; only the
  // intermediate record is returned.
  bool fullPrecision = true;
  fxpSelectSumBlockIntermediateDataType(client, &intermediate, &out, inputs, signs, n, choices,
                                        &fullPrecision);
  return intermediate;
}

// The record of a signed operand registered to follow input port 0.
fxpDataTypeProp operandRecord(BlockAdaptor* S, unsigned int wordLength, int fractionLength) {
  // The sign and lengths hold only if port 0 is fixed point or still untyped. For a double input
  // the call returns 0, and the record then describes double.
  const int id = dspGetFixPtDataTypeIDFromAttribs(S, 1, wordLength, fractionLength,
                                                  OVERRIDE_DTYPE_FOLLOW_INPUT);
  // The manager's record is copied on return, so the caller holds its own and can store it in an
  // array.
  return detail::managerRecord(S, id);
}

}  // namespace

void dspComputeAccumInternalRuleAsSum(BlockAdaptor* S, int n, fxpSign* signs,
                                      unsigned char deriveOutput, int outputPort,
                                      fxpModeRounding_tag rounding, fxpModeOverflow_tag overflow,
                                      fxpBlockProperties*, fxpDataTypeProp* inputs, int* id) {
  const auto client = sumClient();
  fxpDataTypeProp out = startingRecord();
  // The output record must be settled before the intermediate type, which is chosen from it. It is
  // either derived from the inputs or read from the output port; in the second case the host must
  // already hold a record for that port's type, or managerRecord raises.
  if (deriveOutput != 0) {
    fxpSelectSumBlockOutDataType(client.get(), &out, inputs, n);
  } else {
    out = detail::managerRecord(S, sysobj::ssGetOutputPortDataType(S, outputPort));
  }
  // Only the sign, word length and fixed exponent of this record go into the registration below;
  // an exponent of -15 becomes a fraction length of 15. Because that registration follows input
  // port 0, a double there makes *id the double type, whatever was computed here. *id is written
  // only when no step has raised.
  const fxpDataTypeProp intermediate =
      intermediateType(client.get(), out, inputs, signs, n, rounding, overflow);
  *id = dspGetFixPtDataTypeIDFromAttribs(
      S, intermediate.isSigned != 0 ? 1 : 0, intermediate.wordLength,
      detail::fractionLengthOf(intermediate.fixedExponent), OVERRIDE_DTYPE_FOLLOW_INPUT);
}

void dspComputeAccumInternalRuleAsTwoInputSignedSum(BlockAdaptor* S, unsigned int* accWordLength,
                                                    int* accFracLength, unsigned int wordLengthA,
                                                    int fracLengthA, unsigned int wordLengthB,
                                                    int fracLengthB, fxpModeRounding_tag rounding,
                                                    fxpModeOverflow_tag overflow) {
  *accWordLength = 32;
  *accFracLength = 16;
  // Bound before the operands are registered and kept to the end, so it covers the type selections
  // as well as the registrations.
  detail::BlockContext context(S);
  constexpr int kOperands = 2;
  // The array is handed to its owner at once, because the registrations that follow can raise and
  // would otherwise leave it allocated.
  const detail::HostMemory<fxpDataTypeProp> operands(
      static_cast<fxpDataTypeProp*>(utCalloc(kOperands, sizeof(fxpDataTypeProp))));
  // This test has to come before the records are stored, since the allocation can give null.
  if (!operands) dspError(S, dspshared::system::memoryAllocationFailed());
  fxpDataTypeProp out = startingRecord();
  // Both operands follow input port 0, the second one included, so a scaled double there makes
  // both of them scaled doubles. Each can have its own word and fraction length.
  operands.get()[0] = operandRecord(S, wordLengthA, fracLengthA);
  operands.get()[1] = operandRecord(S, wordLengthB, fracLengthB);
  // Two plus signs: the rule sizes an addition, not a difference.
  const fxpSign signs[kOperands] = {FXP_SIGN_PLUS, FXP_SIGN_PLUS};

  const auto client = sumClient();
  // No output port is consulted here; the output record comes from the two operands alone and then
  // feeds the intermediate selection.
  fxpSelectSumBlockOutDataType(client.get(), &out, operands.get(), kOperands);
  // The results keep the starting 32 and 16 until this selection has succeeded. Only the two
  // lengths are passed back, so the caller does not learn the sign chosen for the intermediate
  // type.
  const fxpDataTypeProp intermediate =
      intermediateType(client.get(), out, operands.get(), signs, kOperands, rounding, overflow);
  *accWordLength = intermediate.wordLength;
  *accFracLength = detail::fractionLengthOf(intermediate.fixedExponent);
}

}  // namespace KelvoSimCommon
