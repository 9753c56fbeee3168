// Tests of the Scaled FIR with trigger example block, written the way a block author tests a block
// with the stand-in host's test kit: a block in one line a port, dialog values from the array
// builders, the raised diagnostic read back as key and arguments, the host's ledger checked after
// every test by the fixture, and failure injection for the out-of-memory paths.

#include "scaled_fir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "host_session.h"
#include "kelvo_host/build_info.h"
#include "kelvo_host/gtest.h"
#include "kelvo_host/tuning.h"

namespace scaled_fir {
namespace {

using kelvo::host::Block;
using kelvo::host::makeComplexDouble;
using kelvo::host::makeDouble;
using kelvo::host::Port;
using kelvo::test::raisedBy;

constexpr int kDouble = 0, kSingle = 1, kInt8 = 2, kInt16 = 4, kBoolean = 8;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A valid block: double 4x2 frames and a boolean trigger every 10 ms, the output still open;
// 3 taps, gain 2, rising edges, 16-bit coefficients.
void buildValid(Block& b) {
  b.input(Port{}.type(kDouble).shape({4, 2}).frames(sysobj::SIGNAL_FRAME_BASED).ts(0.01))
      .input(Port{}.type(kBoolean).shape({1}).ts(0.01))
      .output(Port{}
                  .dynamic()
                  .complex(sysobj::SIGNAL_COMPLEXITY_INHERITED)
                  .frames(sysobj::SIGNAL_FRAMES_INHERITED));
  b.param(makeDouble({0.25, 0.5, 0.25})).param(makeDouble({2})).param(makeDouble({1}));
  b.param(makeDouble({16}));
  b.state().checkParameters = checkParameters;  // the host knows the block's parameter check
}

// The host's set-up phases in order, up to the run-time parameters.
void setUpAll(Block& b) {
  const kelvo::host::SetUpResult r = kelvo::host::runSetUpPhases(b, session::setUpMethods());
  ASSERT_TRUE(r.passed()) << r.describe();
}

class ScaledFirTest : public kelvo::test::HostTest {
 protected:
  ScaledFirTest() {
    kelvo::host::loadCatalogFile(session::catalogFile());  // the block's own texts
    buildValid(block);
  }
  Block block{kClassName, "model/Scaled FIR"};
};

// The block's catalog file has a text for each of its messages and prompts, with a placeholder for
// each argument, and the library's diagnostics render them.
TEST_F(ScaledFirTest, CatalogHasATextForEveryMessageAndPrompt) {
  std::vector<kelvo::host::MessageKey> keys;
  for (const BlockMessage& m : kMessages) keys.push_back({kMessageCatalog, m.key, m.arity});
  for (const char* prompt : kDialogPromptKeys) keys.push_back({kDialogCatalog, prompt, 0});
  EXPECT_EQ(kelvo::host::checkCatalogFile(session::catalogFile(), keys),
            std::vector<std::string>{});
  EXPECT_EQ(kelvo::host::checkCatalog(keys), std::vector<std::string>{});
  block.in(kTriggerInput).shape({3, 1});
  const kelvo::host::Raised r = raisedBy([&] { setPortDimensions(block); });
  EXPECT_EQ(r.text, "The trigger input must be a scalar; it has 3 elements.");
  block.setParam(kGain, makeDouble({-1}));
  EXPECT_EQ(raisedBy([&] { checkParameters(block); }).text,
            "The setting 'Gain' is not valid: it must be greater than 0.");
}

TEST_F(ScaledFirTest, ValidBlockSettlesTheOutputLikeTheSignal) {
  setUpAll(block);
  const Port& out = block.out(kFilteredOutput);
  EXPECT_EQ(out.dataType, kDouble);
  EXPECT_EQ(out.complexity, 0);
  EXPECT_EQ(out.dims, (std::vector<int>{4, 2}));
  EXPECT_EQ(out.frame, 1);
  EXPECT_EQ(block.state().expectedParamCount, kNumDialogParameters);
  EXPECT_EQ(block.state().checkParametersRuns, 1);
  EXPECT_EQ(signalFrame(block).samples, 4);
  EXPECT_EQ(signalFrame(block).channels, 2);
}

// What the host's journal shows of set-up: the output's attributes set once each, to the signal's,
// and no port or dialog parameter read beyond the block's last.
TEST_F(ScaledFirTest, SetUpSetsEachOutputAttributeOnceAndReadsNothingBeyondTheBlock) {
  setUpAll(block);
  const kelvo::host::Journal& j = block.state().journal;
  using kelvo::host::HostCall;
  EXPECT_EQ(j.of("ssSetOutputPortDataType"),
            (std::vector<HostCall>{{"ssSetOutputPortDataType", kFilteredOutput, kDouble}}));
  EXPECT_EQ(j.of("ssSetOutputPortComplexSignal"),
            (std::vector<HostCall>{{"ssSetOutputPortComplexSignal", kFilteredOutput, 0}}));
  EXPECT_EQ(j.count("ssSetNumSFcnParams"), 1u);
  EXPECT_LE(j.highestIndex("ssGetInputPort"), kTriggerInput);
  EXPECT_LE(j.highestIndex("ssGetOutputPort"), kFilteredOutput);
  EXPECT_LE(j.highestIndex("ssGetSFcnParam"), kNumDialogParameters - 1);
}

TEST_F(ScaledFirTest, ComplexSingleSignalSizedFromTheOutput) {
  block.in(kSignalInput)
      .type(kSingle)
      .complex(sysobj::SIGNAL_COMPLEX)
      .shape({-1})
      .frames(sysobj::SIGNAL_SAMPLE_BASED);
  block.out(kFilteredOutput).shape({3, 1});
  setUpAll(block);
  EXPECT_EQ(block.in(kSignalInput).dims, (std::vector<int>{3, 1}));  // back-propagated
  EXPECT_EQ(block.in(kSignalInput).width, 3);
  EXPECT_EQ(block.state().journal.count("ssSetInputPortDimensionInfo"), 1u);
  EXPECT_EQ(block.out(kFilteredOutput).dataType, kSingle);
  EXPECT_EQ(block.out(kFilteredOutput).complexity, 1);
}

TEST_F(ScaledFirTest, OpenPortsAreLeftForALaterPass) {
  block.in(kSignalInput).dynamic().complex(sysobj::SIGNAL_COMPLEXITY_INHERITED);
  block.in(kTriggerInput).dynamic();
  setUpAll(block);
  EXPECT_EQ(block.out(kFilteredOutput).dataType, -1);
  EXPECT_EQ(block.out(kFilteredOutput).complexity, -1);
  EXPECT_EQ(block.state().journal.count("ssSetInputPortDimensionInfo"), 0u);
}

// Every invalid dialog value raises one diagnostic in setup, which names all the requirements the
// value misses, in the checker's order.
TEST_F(ScaledFirTest, InvalidDialogValueRaisesOneDiagnosticNamingEveryProblem) {
  struct Case {
    const char* name;
    int index;
    std::function<ostArray()> value;
    const char* key;
    std::vector<resource_core::MsgArgument> arguments;
  };
  const Case cases[] = {
      {"complex matrix holding a NaN", kCoefficients,
       [] {
         return makeComplexDouble({1, 0.5, kNaN, 0.25}, {2, 0, 0, 0}, {2, 2});
       },
       "settingWrong3",
       kelvo::test::Args("Filter coefficients", u"a vector (one row or one column)", u"real",
                         u"finite (no Inf or NaN elements)")},
      {"33 taps", kCoefficients, [] { return makeDouble(std::vector<double>(33, 0.1)); },
       "settingWrong",
       kelvo::test::Args("Filter coefficients", u"made up of fewer than 33 elements")},
      {"vector gain with a negative element", kGain,
       [] {
         return makeDouble({-1, 2});
       },
       "settingWrong2", kelvo::test::Args("Gain", u"a scalar", u"greater than 0")},
      {"infinite gain", kGain, [] { return makeDouble({std::numeric_limits<double>::infinity()}); },
       "settingWrong", kelvo::test::Args("Gain", u"finite (no Inf or NaN elements)")},
      {"trigger edge off the menu", kTriggerEdge, [] { return makeDouble({4}); },
       "settingNotInRange", kelvo::test::Args(2, 1, 3)},
      {"fractional word length above 32", kCoefficientWordLength, [] { return makeDouble({40.5}); },
       "settingWrong2",
       kelvo::test::Args("Coefficient word length", u"integer-valued",
                         u"within the range [2.000000, 32.000000]")},
      {"text for a word length", kCoefficientWordLength, [] { return kelvo::host::makeChar("16"); },
       "settingNotBuiltIn", kelvo::test::Args("Coefficient word length")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Block b(kClassName, "model/Scaled FIR");
    buildValid(b);
    b.setParam(c.index, c.value());
    const kelvo::host::SetUpResult setUp = kelvo::host::runSetUpPhases(b, session::setUpMethods());
    EXPECT_EQ(setUp.phase, "setup");
    ASSERT_TRUE(setUp.raised);
    const kelvo::host::Raised& r = *setUp.raised;
    EXPECT_EQ(r.catalog(), "dspshared:system");
    EXPECT_EQ(r.key(), c.key) << kelvo::test::describe(r);
    EXPECT_EQ(r.msg.arguments(), c.arguments) << kelvo::test::describe(r);
    EXPECT_EQ(r.identifier, "ScaledFirTrigger/setup");
  }
}

TEST_F(ScaledFirTest, WrongParameterCountIsLeftToTheHost) {
  block.param(makeDouble({0}));
  const kelvo::host::SetUpResult r = kelvo::host::runSetUpPhases(block, session::setUpMethods());
  EXPECT_EQ(r.phase, "setup");
  EXPECT_FALSE(r.raised);  // the host reports the count itself
  EXPECT_EQ(block.state().checkParametersRuns, 0);
  EXPECT_EQ(block.out(kFilteredOutput).dataType, -1);  // no later phase ran
}

// Port problems raise in the method that finds them: the library's data type diagnostic, or the
// block's own messages; set-up stops there.
TEST_F(ScaledFirTest, PortProblemRaisesInTheMethodThatFindsIt) {
  struct Case {
    const char* name;
    std::function<void(Block&)> change;
    const char* phase;
    const char* catalog;
    const char* key;
    std::vector<resource_core::MsgArgument> arguments;
  };
  const Case cases[] = {
      {"unsigned fixed-point signal",
       [](Block& b) {
         b.in(kSignalInput).type(kelvo::host::registerType(kelvo::host::fixpt(false, 16, 8)));
       },
       "setPortDataTypes", "dspshared:system", "inDataTypeNotFloatSIntSFixpt",
       kelvo::test::Args("Signal ")},
      {"trigger of a fixed-point type",
       [](Block& b) {
         b.in(kTriggerInput).type(kelvo::host::registerType(kelvo::host::fixpt(true, 16, 8)));
       },
       "setPortDataTypes", "dspshared:system", "inDataTypeNotFloatBoolInt",
       kelvo::test::Args("Trigger ")},
      {"3-D signal",
       [](Block& b) {
         b.in(kSignalInput).shape({2, 2, 2});
       },
       "setPortDimensions", "exampleblocks:scaledfir", "signalNotVectorOrMatrix",
       kelvo::test::Args(3)},
      {"trigger of 3 elements",
       [](Block& b) {
         b.in(kTriggerInput).shape({3, 1});
       },
       "setPortDimensions", "exampleblocks:scaledfir", "triggerNotScalar", kelvo::test::Args(3)},
      {"output of another shape",
       [](Block& b) {
         b.out(kFilteredOutput).shape({2, 4});
       },
       "setPortDimensions", "exampleblocks:scaledfir", "outputShapeWrong", kelvo::test::Args()},
      {"complex output for a real signal",
       [](Block& b) { b.out(kFilteredOutput).complex(sysobj::SIGNAL_COMPLEX); },
       "setPortComplexity", "dspshared:system", "outNotRealInReal", kelvo::test::Args()},
      {"complex trigger", [](Block& b) { b.in(kTriggerInput).complex(sysobj::SIGNAL_COMPLEX); },
       "setPortComplexity", "exampleblocks:scaledfir", "triggerComplex", kelvo::test::Args()},
      {"trigger at another rate", [](Block& b) { b.in(kTriggerInput).ts(0.02); },
       "setPortSampleTimes", "exampleblocks:scaledfir", "triggerRateDiffers", kelvo::test::Args()},
      {"continuous inputs",
       [](Block& b) {
         b.in(kSignalInput).ts(0.0);
         b.in(kTriggerInput).ts(0.0);
       },
       "setPortSampleTimes", "exampleblocks:scaledfir", "inputsNotDiscrete", kelvo::test::Args()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Block b(kClassName, "model/Scaled FIR");
    buildValid(b);
    c.change(b);
    const kelvo::host::SetUpResult setUp = kelvo::host::runSetUpPhases(b, session::setUpMethods());
    EXPECT_EQ(setUp.phase, c.phase);
    ASSERT_TRUE(setUp.raised);
    const kelvo::host::Raised& r = *setUp.raised;
    EXPECT_EQ(r.catalog(), c.catalog);
    EXPECT_EQ(r.key(), c.key) << kelvo::test::describe(r);
    EXPECT_EQ(r.msg.arguments(), c.arguments) << kelvo::test::describe(r);
    EXPECT_EQ(r.identifier, std::string("ScaledFirTrigger/") + c.phase);
    EXPECT_TRUE(kelvo::host::catalogText(r.catalog(), r.key()))
        << "no catalog text for " << r.key();
  }
}

// A fixed-point signal gives the output the accumulator's type: coefficients at best precision for
// 0.5 (15 fraction bits of 16), a full-width product, and 2 more bits for the sum of 3 taps, fitted
// to the production hardware's integer sizes.
TEST_F(ScaledFirTest, FixedPointSignalGivesTheOutputTheAccumulatorType) {
  struct Case {
    const char* name;
    kelvo::host::DataType signal;
    std::vector<unsigned int> hardwareSizes;  // none: no size limits
    FixedPointType product;
    FixedPointType accumulator;
  };
  const Case cases[] = {
      {"sfix16_En14, processor",
       kelvo::host::fixpt(true, 16, 14),
       {8, 16, 32, 64},
       {32, 29},
       {64, 29}},
      {"sfix16_En14, no size limits", kelvo::host::fixpt(true, 16, 14), {}, {32, 29}, {34, 29}},
      {"sfix8_En4, processor", kelvo::host::fixpt(true, 8, 4), {8, 16, 32, 64}, {24, 19}, {32, 19}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Block b(kClassName, "model/Scaled FIR");
    buildValid(b);
    b.in(kSignalInput).type(kelvo::host::registerType(c.signal));
    b.state().prodHWDeviceType =
        c.hardwareSizes.empty() ? FXP_HW_DEVICE_ASIC : FXP_HW_DEVICE_EMBEDDED;
    b.state().prodHWIntegerSizes = c.hardwareSizes;
    setUpAll(b);
    const FixedPointTypes t = fixedPointTypes(b);
    EXPECT_EQ(t.coefficients.wordLength, 16u);
    EXPECT_EQ(t.coefficients.fractionLength, 15);
    EXPECT_EQ(t.product.wordLength, c.product.wordLength);
    EXPECT_EQ(t.product.fractionLength, c.product.fractionLength);
    EXPECT_EQ(KelvoSimCommon::dspGetOutputPortWordLength(b, kFilteredOutput),
              c.accumulator.wordLength);
    EXPECT_EQ(KelvoSimCommon::dspGetOutputPortFracLength(b, kFilteredOutput),
              c.accumulator.fractionLength);
    EXPECT_TRUE(KelvoSimCommon::isOutputPortSignedFixpt(b, kFilteredOutput));
  }
}

TEST_F(ScaledFirTest, IntegerSignalIsFixedPointWithoutFractionBits) {
  block.in(kSignalInput).type(kInt16);
  setUpAll(block);
  EXPECT_EQ(fixedPointTypes(block).product.fractionLength, 15);
  EXPECT_EQ(KelvoSimCommon::dspGetOutputPortWordLength(block, kFilteredOutput), 64u);
}

TEST_F(ScaledFirTest, CompiledFixedPointInfoNamesTheInternalTypes) {
  block.in(kSignalInput).type(kelvo::host::registerType(kelvo::host::fixpt(true, 16, 14)));
  setUpAll(block);
  const kelvo::host::ArrayPtr info(compiledFixedPointInfo(block));
  EXPECT_EQ(session::structTexts(info.get()),
            (std::vector<std::string>{"Accumulator: signed fixed point, 64 bits, 29 fraction bits",
                                      "Coefficients: signed fixed point, 16 bits, 15 fraction bits",
                                      "Product: signed fixed point, 32 bits, 29 fraction bits"}));
}

TEST_F(ScaledFirTest, BuildInformationReachesTheCodeGenerationModule) {
  setUpAll(block);  // the host's pass-through "dspModifyBuildInfo" hands the entries on
  kelvo::host::BuildInfo info;
  updateBuildInfo(block, &info);
  ASSERT_EQ(info.calls.size(), 1u);
  const auto& lists = info.calls[0].lists;
  EXPECT_EQ(lists[0], (std::vector<std::string>{"scaled_fir.c"}));
  EXPECT_EQ(lists[2], (std::vector<std::string>{"SCALED_FIR_TAPS=3", "SCALED_FIR_COEFF_BITS=16"}));
  EXPECT_EQ(lists[4],
            (std::vector<std::string>{"ScaledFirTrigger", "model/Scaled FIR", "scaled_fir"}));
}

TEST_F(ScaledFirTest, FailingBuildInformationFunctionIsReported) {
  kelvo::host::registerOstrelFunction("dspModifyBuildInfo",
                                      [](int, ostArray*, int, ostArray*) { return 1; });
  kelvo::host::BuildInfo info;
  const kelvo::host::Raised r = raisedBy([&] { updateBuildInfo(block, &info); });
  EXPECT_EQ(r.key(), "errorInDspModifyBuildInfo");
  EXPECT_TRUE(r.direct);  // a message exception, not a diagnostic of the block
  EXPECT_TRUE(info.calls.empty());
}

// Steps the block with a constant signal and returns the steps (1-based) at which the trigger
// reset the filter; every step's first output sample shows whether the history was cleared.
template <class T>
std::vector<int> resetSteps(Block& block, const std::vector<T>& trigger) {
  const std::vector<double> in(8, 1.0);
  std::vector<double> out(8);
  Runner runner(block);
  std::vector<int> steps;
  for (std::size_t i = 0; i < trigger.size(); ++i) {
    const T value = trigger[i];
    const bool event = runner.step(in.data(), &value, out.data());
    // 3 taps of a constant 1 and gain 2: 0.5 after a cleared history, 2 once it is full.
    EXPECT_DOUBLE_EQ(out[0], (event || i == 0) ? 0.5 : 2.0) << "step " << i + 1;
    if (event) steps.push_back(static_cast<int>(i) + 1);
  }
  return steps;
}

TEST_F(ScaledFirTest, TriggerEdgesResetTheFilter) {
  struct Case {
    double edge;
    std::vector<std::int8_t> trigger;
    std::vector<int> resets;
  };
  const Case cases[] = {
      {1, {0, 1, 1, 0, 1}, {2, 5}},
      {2, {0, 1, 1, 0, 1}, {4}},
      {3, {0, 1, 1, 0, 1}, {2, 4, 5}},
      // A rise through 0 is one edge, reported when the trigger reaches 0.
      {3, {-1, 0, 1, 0, -1}, {2, 4}},
  };
  block.in(kTriggerInput).type(kInt8);
  setUpAll(block);
  createRuntimeParameters(block);
  for (const Case& c : cases) {
    SCOPED_TRACE("edge " + std::to_string(static_cast<int>(c.edge)));
    block.setParam(kTriggerEdge, makeDouble({c.edge}));
    EXPECT_EQ(resetSteps(block, c.trigger), c.resets);
  }
}

TEST_F(ScaledFirTest, FilterScalesEachChannelAndPart) {
  block.in(kSignalInput)
      .complex(sysobj::SIGNAL_COMPLEX)
      .shape({2, 1})
      .frames(sysobj::SIGNAL_SAMPLE_BASED);
  setUpAll(block);
  createRuntimeParameters(block);
  Runner runner(block);
  const double in[] = {1, -2, 3, 4};  // (1 - 2i), (3 + 4i)
  double out[4];
  const unsigned char off = 0;
  runner.step(in, &off, out);
  // gain 2 * (0.25 x[n] + 0.5 x[n-1] + 0.25 x[n-2]), real and imaginary parts apart.
  EXPECT_DOUBLE_EQ(out[0], 0.5);
  EXPECT_DOUBLE_EQ(out[1], -1.0);
  EXPECT_DOUBLE_EQ(out[2], 2 * (0.25 * 3 + 0.5 * 1));
  EXPECT_DOUBLE_EQ(out[3], 2 * (0.25 * 4 + 0.5 * -2));
}

// The run-time parameters hold the dialog's values in the types the block computes in.
TEST_F(ScaledFirTest, RuntimeParametersTakeTheComputeType) {
  struct Case {
    const char* name;
    kelvo::host::DataType signal;  // used when `builtIn` is -1
    int builtIn;
    std::vector<unsigned char> coefficientBytes;
    int gainType;
  };
  auto bytes = [](auto... v) {
    std::vector<unsigned char> b;
    for (auto x : {v...}) {
      const auto* p = reinterpret_cast<const unsigned char*>(&x);
      b.insert(b.end(), p, p + sizeof x);
    }
    return b;
  };
  const Case cases[] = {
      {"double", {}, kDouble, bytes(0.25, 0.5, 0.25), kDouble},
      {"single", {}, kSingle, bytes(0.25f, 0.5f, 0.25f), kSingle},
      // 16-bit coefficients with 15 fraction bits store 0.25 as 8192; the gain stays double.
      {"sfix16_En14", kelvo::host::fixpt(true, 16, 14), -1,
       bytes(std::int16_t{8192}, std::int16_t{16384}, std::int16_t{8192}), kDouble},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Block b(kClassName, "model/Scaled FIR");
    buildValid(b);
    b.in(kSignalInput).type(c.builtIn == -1 ? kelvo::host::registerType(c.signal) : c.builtIn);
    // Every phase, the run-time parameters included.
    ASSERT_TRUE(kelvo::host::runSetUpPhases(b, session::setUpMethods(true)).passed());
    const std::vector<kelvo::host::RunTimeParam>& rtps = b.state().runTimeParams;
    ASSERT_EQ(rtps.size(), 2u);
    EXPECT_EQ(rtps[kCoefficientsRtp].name, "Coefficients");
    EXPECT_EQ(rtps[kCoefficientsRtp].dims, (std::vector<int>{1, 3}));
    EXPECT_EQ(rtps[kCoefficientsRtp].data, c.coefficientBytes);
    EXPECT_EQ(rtps[kGainRtp].name, "Gain");
    EXPECT_EQ(KelvoSimCommon::GetRTPDTypeId(b, kGainRtp), c.gainType);
    EXPECT_EQ(KelvoSimCommon::GetRTPIsComplex(b, kCoefficientsRtp), 0);
  }
}

TEST_F(ScaledFirTest, RefusedConversionCreatesNoRuntimeParameter) {
  block.in(kSignalInput).type(kSingle);
  setUpAll(block);
  kelvo::host::refuseConversions(kSingle, /*asSource=*/false, /*asDestination=*/true);
  EXPECT_RAISES(createRuntimeParameters(block), "dataTypeCannotNegate");
  EXPECT_TRUE(block.state().runTimeParams.empty());
}

TEST_F(ScaledFirTest, TunedGainTakesEffectAtTheNextStep) {
  setUpAll(block);
  createRuntimeParameters(block);
  Runner runner(block);
  const std::vector<double> in(8, 1.0);
  std::vector<double> out(8);
  const unsigned char off = 0;
  runner.step(in.data(), &off, out.data());
  EXPECT_DOUBLE_EQ(out[3], 2.0);  // a full history of ones: gain 2 times the taps' sum 1

  // The user tunes the gain: the host runs checkParameters, then updateRuntimeParameters.
  const kelvo::host::TuningResult tuned =
      kelvo::host::tuneParameter(block, kGain, makeDouble({3}), updateRuntimeParameters);
  ASSERT_TRUE(tuned.passed()) << tuned.describe();
  EXPECT_EQ(block.state().runTimeParams[kGainRtp].updates, 1);
  runner.step(in.data(), &off, out.data());
  EXPECT_DOUBLE_EQ(out[0], 3.0);
}

TEST_F(ScaledFirTest, TunedTapCountIsRefused) {
  setUpAll(block);
  createRuntimeParameters(block);
  const kelvo::host::TuningResult r = kelvo::host::tuneParameter(
      block, kCoefficients, makeDouble({0.25, 0.25, 0.25, 0.25}), updateRuntimeParameters);
  EXPECT_EQ(r.phase, "updateRuntimeParameters");
  ASSERT_TRUE(r.raised) << r.describe();
  EXPECT_EQ(r.raised->key(), "tapCountTuned");
  EXPECT_EQ(r.raised->msg.arguments(), kelvo::test::Args(3));
  EXPECT_EQ(block.state().runTimeParams[kCoefficientsRtp].updates, 0);
  EXPECT_EQ(session::valueText(block.state().params[kCoefficients]), "[0.25 0.5 0.25]");  // kept
}

TEST_F(ScaledFirTest, RefusedHostMemoryRaisesAndLeaksNothing) {
  setUpAll(block);
  kelvo::test::sweepAcquisitionFailures([&] { createRuntimeParameters(block); },
                                        kelvo::test::expectOutOfMemory());
  kelvo::test::sweepAcquisitionFailures([&] { Runner runner(block); },
                                        kelvo::test::expectOutOfMemory());
}

}  // namespace
}  // namespace scaled_fir
