// Word and fraction length rules for accumulators, adders and products, fitting to the production
// hardware, and the reports for internal word lengths that do not fit.

#include <algorithm>
#include <bit>
#include <climits>

#include "fixpt_internal.h"
#include "kelvo_sim_common/datatypes.h"
#include "kelvo_sim_common/diagnostics.h"
#include "sysobj/prod_hardware.h"

namespace KelvoSimCommon {

namespace {

constexpr unsigned int kWidestAccumulator = 128;

// Device type 0 is a processor with fixed integer sizes; every other device holds any word length.
constexpr int kFixedSizeDevice = 0;

fxpProdHardware productionHardware(BlockAdaptor* S) {
  fxpProdHardware hardware;
  sysobj::ssGetProdHWDeviceInfo(S, &hardware);
  return hardware;
}

bool hasFixedSizes(BlockAdaptor* S) {
  return productionHardware(S).getHWDeviceType() == kFixedSizeDevice;
}

// The rules work in 64 bits, where no sum of their operands overflows, and saturate the results.
unsigned int saturatedWordLength(long long w) {
  return static_cast<unsigned int>(std::clamp(w, 0LL, static_cast<long long>(UINT_MAX)));
}

int saturatedFractionLength(long long f) {
  return static_cast<int>(
      std::clamp(f, static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX)));
}

// Fits w to the hardware in place; the largest hardware size when no size holds it.
void fitToHardware(BlockAdaptor* S, unsigned int& w) {
  if (!dspGetAvailableProdHWWordLength(S, w, w))
    w = productionHardware(S).getHWIntegerWordlengths().largestSize();
}

// Sets the floating-point results of a double or single input port 0; false for any other input.
bool floatingPointInput(BlockAdaptor* S, unsigned int& w, int& f) {
  if (isInputDouble(S, 0)) {
    w = 64;
  } else if (isInputSingle(S, 0)) {
    w = 32;
  } else {
    return false;
  }
  f = 0;
  return true;
}

// The two reports of an internal-rule error setter, chosen by the device type.
template <class FixedSizeReport, class OtherReport>
[[noreturn]] void internalRuleError(BlockAdaptor* S, unsigned int wordLength) {
  if (hasFixedSizes(S)) dspError(S, FixedSizeReport(wordLength));
  dspError(S, OtherReport(wordLength));
}

}  // namespace

bool dspGetAvailableProdHWWordLength(BlockAdaptor* S, unsigned int wordLength,
                                     unsigned int& available) {
  available = wordLength;
  const fxpProdHardware hardware = productionHardware(S);
  if (hardware.getHWDeviceType() != kFixedSizeDevice) return true;
  const HWIntegerWordLengths& sizes = hardware.getHWIntegerWordlengths();
  if (sizes.noneCanHold(wordLength)) return false;
  available = sizes.sizeToHold(wordLength, false);
  return true;
}

bool dspNeedToCheckHWImplementationSettings(BlockAdaptor* S) { return hasFixedSizes(S); }

void dspComputeAccumWordAndFracLength(BlockAdaptor* S, unsigned int inWordLength, int inFracLength,
                                      unsigned int& accWordLength, int& accFracLength,
                                      unsigned int additions, bool fitToHardwareSizes) {
  if (floatingPointInput(S, accWordLength, accFracLength)) return;
  accFracLength = inFracLength;
  if (additions == 0) {
    accWordLength = inWordLength;
    return;
  }
  // N additions sum N + 1 values: floor(log2(N)) guard bits and one more.
  const long long guardBits = std::bit_width(additions) - 1;
  accWordLength = saturatedWordLength(static_cast<long long>(inWordLength) + 1 + guardBits);
  if (fitToHardwareSizes) fitToHardware(S, accWordLength);
  if (accWordLength > kWidestAccumulator) dspError(S, dspshared::system::accWordLenGT128());
}

void dspComputeAdderWordAndFracLength(BlockAdaptor* S, const unsigned int& wordLengthA,
                                      const int& fracLengthA, const unsigned int& wordLengthB,
                                      const int& fracLengthB, unsigned int& outWordLength,
                                      int& outFracLength) {
  // Read every operand before writing a result: the caller may pass the same variables.
  const long long wa = wordLengthA;
  const long long fa = fracLengthA;
  const long long wb = wordLengthB;
  const long long fb = fracLengthB;
  const long long fraction = std::max(fa, fb);
  const long long integerBits = std::max(wa - fa, wb - fb) + 1;
  outFracLength = static_cast<int>(fraction);
  outWordLength = saturatedWordLength(fraction + integerBits);
  fitToHardware(S, outWordLength);
  if (outWordLength > kWidestAccumulator) dspError(S, dspshared::system::accWordLenGT128());
}

void dspComputeProdOutWordAndFracLength(BlockAdaptor* S, unsigned int wordLengthA, int fracLengthA,
                                        unsigned int wordLengthB, int fracLengthB,
                                        unsigned int& prodWordLength, int& prodFracLength,
                                        bool fullWidth, bool fitToHardwareSizes) {
  if (floatingPointInput(S, prodWordLength, prodFracLength)) return;
  const long long bits = static_cast<long long>(wordLengthA) + wordLengthB - (fullWidth ? 0 : 1);
  prodWordLength = saturatedWordLength(bits);
  prodFracLength = saturatedFractionLength(static_cast<long long>(fracLengthA) + fracLengthB);
  if (fitToHardwareSizes && !dspGetAvailableProdHWWordLength(S, prodWordLength, prodWordLength))
    dspError(S, dspshared::system::outProdWdLenUnsupHdwr(prodWordLength));
}

void dspSetAccumInternalRuleErr(BlockAdaptor* S, ProductPrefix, unsigned int wordLength) {
  internalRuleError<dspshared::system::accWdLenUnsupHdwr, dspshared::system::accWdLenTooBig>(
      S, wordLength);
}

void dspSetOutputInternalRuleErr(BlockAdaptor* S, ProductPrefix, unsigned int wordLength) {
  internalRuleError<dspshared::system::outWordLenUnsupportHdwr, dspshared::system::outWdLenTooBig>(
      S, wordLength);
}

void dspSetProdOutInternalRuleErr(BlockAdaptor* S, ProductPrefix, unsigned int wordLength) {
  internalRuleError<dspshared::system::outProdWdLenUnsupHdwr,
                    dspshared::system::outProdWdLenTooBig>(S, wordLength);
}

}  // namespace KelvoSimCommon
