// The Scaled FIR with trigger block: its methods, each a plain function of the block's adaptor.

#include "scaled_fir.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

namespace scaled_fir {

namespace ksc = KelvoSimCommon;

namespace {

// The block's own messages live in its catalog; the host renders them.
[[noreturn]] void raiseBlockError(BlockAdaptor* S, const char* key,
                                  std::vector<resource_core::MsgArgument> arguments = {}) {
  // Control never comes back from here, so callers need no return after it and may treat the lines
  // that follow as the valid case. The number of arguments passed must match the key's arity in
  // kMessages: one for "triggerNotScalar", none for "triggerComplex".
  ksc::dspError(S, resource_core::BaseMsgID(kMessageCatalog, key, std::move(arguments)));
}

// The value of a dialog parameter the check has passed, as the library reads it.
ksc::dspParam dialogValue(BlockAdaptor* S, DialogParameter p) {
  return ksc::dspParam(S, p, dialogPrompt(p));
}
double dialogScalar(BlockAdaptor* S, DialogParameter p) {
  // Reads element 0 only, so it suits the scalar parameters; the coefficient vector goes through
  // dialogValue instead.
  return dialogValue(S, p).getRealValueAsDouble(0);
}

// A run-time parameter's values as doubles (none while an error is pending).
std::vector<double> runtimeValues(BlockAdaptor* S, RuntimeParameter p) {
  std::vector<double> values(static_cast<std::size_t>(ksc::GetRTPNumElements(S, p)));
  // With no elements there is nothing to convert, so the type and data pointer are not even asked
  // for.
  if (values.empty()) return values;
  ksc::ElementConverter(S, ksc::GetRTPDTypeId(S, p), FXP_ROUND_NEAREST, FXP_OVERFLOW_SATURATE)
      .toDouble(ksc::GetRTPDataPtr(S, p), values.data(), values.size());
  return values;
}

}  // namespace

resource_core::BaseMsgID dialogPrompt(DialogParameter p) {
  // The enumerator is the array index, so kDialogPromptKeys must stay in the order of
  // DialogParameter. kNumDialogParameters is a count and not a valid argument.
  return {kDialogCatalog, kDialogPromptKeys[p]};
}

// --- parameters ----------------------------------------------------------------------------------

void checkParameters(BlockAdaptor* S) {
  const ProductPrefix prefix = ksc::dspGetProdPrefix(S);
  // Each checker raises one diagnostic that names every requirement the value misses.
  ksc::dspParamCheckerID coefficients(prefix);
  coefficients.setDimensionsCheck(ksc::PARAM_DIMS_VECTOR);
  // The comparison is strict, hence the + 1: the limit is 33, so 32 taps pass and 33 are refused.
  coefficients.setVectorSizeCheck(ksc::PARAM_SIZE_LT, kMaxTaps + 1);
  coefficients.setComplexityCheck(ksc::PARAM_COMPLEXITY_REAL);
  coefficients.setValueClassCheck(ksc::PARAM_VC_FINITE);
  coefficients.check(S, kCoefficients, dialogPrompt(kCoefficients), ksc::PARAM_ERROR_REPORT,
                     ksc::PARAM_CONDITION_ALWAYS);

  ksc::dspParamCheckerID gain(prefix);
  gain.setDimensionsCheck(ksc::PARAM_DIMS_SCALAR);
  gain.setComplexityCheck(ksc::PARAM_COMPLEXITY_REAL);
  gain.setValueClassCheck(ksc::PARAM_VC_FINITE);
  // Strictly greater than zero: a gain of 0 is refused as well as a negative one.
  gain.setValueCheck(ksc::PARAM_VALUE_GT, 0, ksc::PARAM_CHECK_ALL);
  gain.check(S, kGain, dialogPrompt(kGain), ksc::PARAM_ERROR_REPORT, ksc::PARAM_CONDITION_ALWAYS);

  ksc::dspIsPopupParamValid(S, kTriggerEdge, ksc::EPM_RISING, ksc::EPM_EITHER);

  ksc::dspGetWordLengthChecker(prefix, 2, 32)
      .check(S, kCoefficientWordLength, dialogPrompt(kCoefficientWordLength),
             ksc::PARAM_ERROR_REPORT, ksc::PARAM_CONDITION_ALWAYS);
}

// The count passed is the number the block declares, so a new entry in DialogParameter must go
// before kNumDialogParameters to be included.
bool setup(BlockAdaptor* S) { return ksc::registerSFunctionParams(S, kNumDialogParameters) == 1; }

// --- port attributes -----------------------------------------------------------------------------

void setPortDataTypes(BlockAdaptor* S) {
  const ProductPrefix prefix = ksc::dspGetProdPrefix(S);
  // A port whose type is still open is skipped, here and for the trigger below, so each port is
  // checked on its own as soon as its type is known.
  if (!ksc::isInputDynamicallyTyped(S, kSignalInput)) {
    const int signal = sysobj::ssGetInputPortDataType(S, kSignalInput);
    ksc::dspIsDataTypeSupported(S, signal, prefix, ksc::IO_DIRECTION_INPUT, "Signal", kSignalTypes,
                                ksc::DATA_TYPE_ERROR_REPORT_ON);
    if (ksc::isInputFloat(S, kSignalInput)) {
      ksc::assignAllOutputPortDataTypes(S, signal);
    } else {
      // The output type depends on the dialog as well as on the signal: the coefficient values,
      // their count and their word length all shape the accumulator.
      const FixedPointType acc = fixedPointTypes(S).accumulator;
      ksc::dspSetOutputPortFixpt(S, kFilteredOutput, acc.wordLength, acc.fractionLength,
                                 ksc::SIGNED_STAT_SIGNED, ksc::OVERRIDE_DTYPE_FOLLOW_INPUT,
                                 kSignalInput);
    }
  }
  if (!ksc::isInputDynamicallyTyped(S, kTriggerInput)) {
    ksc::dspIsDataTypeSupported(S, sysobj::ssGetInputPortDataType(S, kTriggerInput), prefix,
                                ksc::IO_DIRECTION_INPUT, "Trigger", kTriggerTypes,
                                ksc::DATA_TYPE_ERROR_REPORT_ON);
  }
}

// Derives the types in a chain, each step reading the one before: signal and coefficients give the
// product, and the product with the number of additions gives the accumulator. Nothing is cached,
// so each call follows the current port type and dialog values.
FixedPointTypes fixedPointTypes(BlockAdaptor* S) {
  FixedPointTypes t;
  t.signal = {ksc::dspGetInputPortWordLength(S, kSignalInput),
              ksc::dspGetInputPortFracLength(S, kSignalInput)};
  const ksc::dspParam coefficients = dialogValue(S, kCoefficients);
  t.coefficients.wordLength = static_cast<unsigned int>(dialogScalar(S, kCoefficientWordLength));
  // The fraction length follows from the coefficient values. In a signed 16-bit word, for example,
  // taps no larger than 0.75 leave room for 15 fraction bits, while a tap of 1.5 leaves only 14.
  t.coefficients.fractionLength =
      coefficients.getBestPrecisionFracLength(static_cast<int>(t.coefficients.wordLength), true);
  // Fills t.product, which the accumulator call below takes as input, so the two calls cannot be
  // swapped. A signed 16-bit signal times a 16-bit coefficient can need 32 bits.
  ksc::dspComputeProdOutWordAndFracLength(S, t.signal.wordLength, t.signal.fractionLength,
                                          t.coefficients.wordLength, t.coefficients.fractionLength,
                                          t.product.wordLength, t.product.fractionLength,
                                          /*fullWidth=*/true, /*fitToHardware=*/false);
  // Summing L products takes L - 1 additions: 32 taps give 31, which can need 5 more bits than one
  // product, and a single tap gives 0.
  const auto additions = static_cast<unsigned int>(coefficients.getNumberOfElements() - 1);
  ksc::dspComputeAccumWordAndFracLength(S, t.product.wordLength, t.product.fractionLength,
                                        t.accumulator.wordLength, t.accumulator.fractionLength,
                                        additions, /*fitToHardware=*/true);
  return t;
}

void setPortDimensions(BlockAdaptor* S) {
  if (ksc::isInputDynamicallySized(S, kSignalInput) &&
      !ksc::isOutputDynamicallySized(S, kFilteredOutput)) {
    // Size known downstream only: the signal becomes a column vector of the output's length.
    const sysobj::DimsInfo_T output{sysobj::ssGetOutputPortWidth(S, kFilteredOutput),
                                    sysobj::ssGetOutputPortNumDimensions(S, kFilteredOutput),
                                    sysobj::ssGetOutputPortDimensions(S, kFilteredOutput), nullptr};
    ksc::BackPropMatrixToColVector(S, kSignalInput, &output);
  }
  // Both shape checks wait until their port's size is known; an open size is not an error here.
  if (!ksc::isInputDynamicallySized(S, kSignalInput) && !ksc::isInput1or2D(S, kSignalInput))
    raiseBlockError(S, "signalNotVectorOrMatrix",
                    {std::int64_t{sysobj::ssGetInputPortNumDimensions(S, kSignalInput)}});
  if (!ksc::isInputDynamicallySized(S, kTriggerInput) && !ksc::isInputScalar(S, kTriggerInput))
    raiseBlockError(S, "triggerNotScalar",
                    {std::int64_t{sysobj::ssGetInputPortWidth(S, kTriggerInput)}});
  // The shapes can only be compared once every port has its dimensions; until then the method ends
  // without a verdict on the output.
  if (ksc::areAllPortDimensionsDefined(S) &&
      !ksc::areInportAndOutportSameDims(S, kSignalInput, kFilteredOutput))
    raiseBlockError(S, "outputShapeWrong");
}

// Information can flow either way between signal and output. An open signal first adopts a decided
// output, and only then is a decided signal carried forward. When both are open neither step
// applies and the complexity stays undecided.
void setPortComplexity(BlockAdaptor* S) {
  if (ksc::isInputComplex(S, kTriggerInput)) raiseBlockError(S, "triggerComplex");
  // A signal whose complexity is still open takes the output's, when that was decided downstream.
  if (ksc::isInputComplexInherited(S, kSignalInput) &&
      !ksc::isOutputComplexInherited(S, kFilteredOutput))
    sysobj::ssSetInputPortComplexSignal(S, kSignalInput,
                                        sysobj::ssGetOutputPortComplexSignal(S, kFilteredOutput));
  // Confirms the signal's complexity and carries it to an inherited output, or raises when the
  // output's decided complexity differs.
  if (!ksc::isInputComplexInherited(S, kSignalInput))
    ksc::DSP_FIXPT_HS11_CheckandSetPortComplexity(
        S, kSignalInput, sysobj::ssGetInputPortComplexSignal(S, kSignalInput), 0);
}

void setPortSampleTimes(BlockAdaptor* S) {
  if (ksc::isInputMultiRate(S, 2)) raiseBlockError(S, "triggerRateDiffers");
  if (!ksc::areAllInputPortsDiscreteSampleTime(S)) raiseBlockError(S, "inputsNotDiscrete");
}

// --- run-time parameters ------------------------------------------------------------------------

namespace {

int coefficientsType(BlockAdaptor* S) {
  if (ksc::isInputFloat(S, kSignalInput)) return sysobj::ssGetInputPortDataType(S, kSignalInput);
  // The run-time parameter gets the same coefficient type that the product and accumulator types
  // were derived from, so these agree.
  const FixedPointType c = fixedPointTypes(S).coefficients;
  return ksc::dspGetFixPtDataTypeIDFromAttribs(S, 1, c.wordLength, c.fractionLength,
                                               ksc::OVERRIDE_DTYPE_AS_REQUESTED);
}
int gainType(BlockAdaptor* S) {
  return ksc::isInputFloat(S, kSignalInput) ? sysobj::ssGetInputPortDataType(S, kSignalInput)
                                            : 0;  // double
}

}  // namespace

void createRuntimeParameters(BlockAdaptor* S) {
  // The order of these two calls sets the indices: "Coefficients" must come first to be
  // kCoefficientsRtp (0) and "Gain" second to be kGainRtp (1), or later reads would mix them up.
  ksc::createRunTimeParamFromDialog(S, "Coefficients", kCoefficients, coefficientsType(S));
  ksc::createRunTimeParamFromDialog(S, "Gain", kGain, gainType(S));
}

void updateRuntimeParameters(BlockAdaptor* S) {
  // A false result is reported as a changed tap count, with the count the simulation is running
  // with as the argument. The raise does not return, so the gain is then left as it was.
  if (!ksc::updateRunTimeParamFromDialog(S, kCoefficientsRtp, kCoefficients))
    raiseBlockError(S, "tapCountTuned",
                    {std::int64_t{ksc::GetRTPNumElements(S, kCoefficientsRtp)}});
  // The result is not looked at: checkParameters lets only a scalar gain through, so its element
  // count cannot change.
  ksc::updateRunTimeParamFromDialog(S, kGainRtp, kGain);
}

// --- code generation -----------------------------------------------------------------------------

void updateBuildInfo(BlockAdaptor* S, void* buildInfo) {
  // The two strings are named locals because the definitions array below holds only pointers into
  // them; they must live until modifyBuildInfo has been called. With 8 taps this one reads
  // "SCALED_FIR_TAPS=8".
  const std::string taps =
      "SCALED_FIR_TAPS=" + std::to_string(dialogValue(S, kCoefficients).getNumberOfElements());
  // The cast to int matters for the text: to_string of the double would give "16.000000" rather
  // than "16".
  const std::string bits =
      "SCALED_FIR_COEFF_BITS=" +
      std::to_string(static_cast<int>(dialogScalar(S, kCoefficientWordLength)));
  const char* const sources[] = {"scaled_fir.c", nullptr};
  const char* const includes[] = {"blocks/scaled_fir/include", nullptr};
  const char* const definitions[] = {taps.c_str(), bits.c_str(), nullptr};
  const char* const libraries[] = {"m", nullptr};
  ksc::modifyBuildInfo(sysobj::ssGetSComponentClassName(S), sysobj::ssGetPath(S), "scaled_fir",
                       sources, includes, definitions, libraries, buildInfo);
}

ostArray compiledFixedPointInfo(BlockAdaptor* S) {
  // The types are derived afresh by the same function that sets the output port's type, so the
  // reported accumulator matches the port.
  const FixedPointTypes t = fixedPointTypes(S);
  auto id = [S](FixedPointType type) {
    return ksc::dspGetFixPtDataTypeIDFromAttribs(S, 1, type.wordLength, type.fractionLength,
                                                 ksc::OVERRIDE_DTYPE_AS_REQUESTED);
  };
  return ksc::dspGetCompiledFixedPointInfoStruct(S, {{"Accumulator", id(t.accumulator)},
                                                     {"Coefficients", id(t.coefficients)},
                                                     {"Product", id(t.product)}});
}

// --- simulation ----------------------------------------------------------------------------------

Frame signalFrame(BlockAdaptor* S) {
  Frame f;
  ksc::getInportSamplesAndChannels(S, kSignalInput, &f.samples, &f.channels);
  return f;
}

namespace {
template <class T>
T* hostMemory(BlockAdaptor* S, std::size_t count) {
  // Runner does not clear the history before its first step, so a filter that starts at rest
  // relies on this allocation being zeroed. The caller owns the pointer and must release it with
  // brFree, as HostFree does.
  return static_cast<T*>(ksc::brCalloc(S, static_cast<int>(count), sizeof(T)));
}
}  // namespace

// Members are built in the order the class declares them, and that order matters: historyLength()
// needs parts_, frame_ and coefficients_, and trigger_ needs the memory behind triggerState_.
// Destruction runs in reverse, so the state word outlives the trigger that points to it.
Runner::Runner(BlockAdaptor* S)
    : S_(S),
      signalType_(sysobj::ssGetInputPortDataType(S, kSignalInput)),
      parts_(ksc::isInputComplex(S, kSignalInput) ? 2 : 1),
      frame_(signalFrame(S)),
      coefficients_(runtimeValues(S, kCoefficientsRtp)),
      history_(hostMemory<double>(S, historyLength())),
      triggerState_(hostMemory<unsigned int>(S, 1)),
      trigger_(sysobj::ssGetInputPortDataType(S, kTriggerInput), nullptr, 1,
               static_cast<ksc::EventPortMode>(dialogScalar(S, kTriggerEdge)),
               triggerState_.get()) {
  trigger_.initializeEPH();  // no previous trigger value: the first step cannot be an edge
}

void Runner::readRuntimeParameters() {
  const std::vector<double> taps = runtimeValues(S_, kCoefficientsRtp);
  // Copies into the existing vector without resizing it, because history_ was sized from its
  // length. updateRuntimeParameters refuses a changed count, which keeps this copy within bounds.
  std::copy(taps.begin(), taps.end(), coefficients_.begin());  // the count cannot be tuned
  gain_ = runtimeValues(S_, kGainRtp).at(0);
}

bool Runner::step(const void* signal, const void* trigger, void* out) {
  readRuntimeParameters();
  // Asked once per step, since the trigger keeps its state between calls and a second question
  // could get another answer.
  const bool event = trigger_.eventPortHasEvent(trigger) == 1;
  // Clearing comes before filtering, so an event affects the whole frame: its first sample already
  // sees no earlier input.
  if (event) std::fill(history_.get(), history_.get() + historyLength(), 0.0);
  // Type 1 is single; anything else is read as double, so the signal must be one of these two.
  if (signalType_ == 1)
    filter(static_cast<const float*>(signal), static_cast<float*>(out));
  else
    filter(static_cast<const double*>(signal), static_cast<double*>(out));
  return event;
}

std::size_t Runner::lanes() const {
  return static_cast<std::size_t>(frame_.channels) * static_cast<std::size_t>(parts_);
}
// Each lane keeps taps - 1 past values. A complex signal of 3 channels with 8 taps has 6 lanes and
// needs 7 * 6 = 42 doubles.
std::size_t Runner::historyLength() const { return (coefficients_.size() - 1) * lanes(); }

template <class T>
void Runner::filter(const T* in, T* out) {
  const std::size_t taps = coefficients_.size();
  const auto samples = static_cast<std::size_t>(frame_.samples);
  for (std::size_t lane = 0; lane < lanes(); ++lane) {
    // A lane is one part (real or imaginary) of one channel; a channel's samples are consecutive
    // elements, and the parts of a complex element are interleaved.
    const std::size_t channel = lane / static_cast<std::size_t>(parts_);
    const std::size_t part = lane % static_cast<std::size_t>(parts_);
    // Lanes own adjacent, separate stretches of the history: with 3 taps, lane 3 starts at element
    // 6.
    double* history = history_.get() + lane * (taps - 1);
    for (std::size_t n = 0; n < samples; ++n) {
      // For a complex signal of 2 channels and 4 samples, lane 3 is channel 1, part 1, and its
      // sample 2 lies at (1 * 4 + 2) * 2 + 1 = 13.
      const std::size_t at = (channel * samples + n) * static_cast<std::size_t>(parts_) + part;
      const double x = static_cast<double>(in[at]);
      double y = coefficients_[0] * x;
      // history[k - 1] holds the input from k samples ago. From rest, with taps 1, 2, 3 and gain
      // 0.5, inputs 4 and 5 give sums 4 and 5 + 2 * 4 = 13, so outputs 2 and 6.5.
      for (std::size_t k = 1; k < taps; ++k) y += coefficients_[k] * history[k - 1];
      // With a single tap the lane has no history: taps - 2 would wrap around and history[0] would
      // lie outside the lane.
      if (taps > 1) {
        // Shifts the values one place older and drops the oldest. The ranges overlap towards
        // higher addresses, so the copy must run from the back; a forward copy would spread the
        // newest value over all places.
        std::copy_backward(history, history + taps - 2, history + taps - 1);
        history[0] = x;
      }
      // The gain scales only the output and never enters the history, so a tuned gain applies in
      // full from the next step. The sum is kept in double and narrowed here for a single signal.
      out[at] = static_cast<T>(gain_ * y);
    }
  }
}

}  // namespace scaled_fir
