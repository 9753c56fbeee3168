// Tests of a block of this project's own, on the installed kit's GoogleTest helpers: a moving
// average whose dialog parameter 0 is the window length, a whole number from 1 to 64, and whose
// history lives in host memory; each step outputs the average of the window. Its dialog prompt is
// a text of its own catalog. Its output takes the input's type and shape, set through the library
// in the host's set-up phases.

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "kelvo_host/conformance.h"
#include "kelvo_host/gtest.h"
#include "kelvo_host/port_buffers.h"
#include "kelvo_sim_common/kelvo_sim_common.h"

namespace {

namespace ksc = KelvoSimCommon;

resource_core::BaseMsgID windowPrompt() { return {"myblocks:averagedialog", "window"}; }

void checkParameters(ksc::BlockAdaptor* S) {
  ksc::dspGetWordLengthChecker(ksc::dspGetProdPrefix(S), 1, 64)
      .check(S, 0, windowPrompt(), ksc::PARAM_ERROR_REPORT, ksc::PARAM_CONDITION_ALWAYS);
}

// The output takes the input's data type.
void setPortDataTypes(ksc::BlockAdaptor* S) {
  ksc::assignAllOutputPortDataTypes(S, sysobj::ssGetInputPortDataType(S, 0));
}

// And its complexity, once the input's is decided.
void setPortComplexity(ksc::BlockAdaptor* S) {
  const int complexity = sysobj::ssGetInputPortComplexSignal(S, 0);
  if (complexity != sysobj::SIGNAL_COMPLEXITY_INHERITED)
    sysobj::ssSetOutputPortComplexSignal(S, 0, complexity);
}

// The set-up methods.
kelvo::host::BlockMethods setUpMethods() {
  return kelvo::host::setUpMethods(
      checkParameters, [](ksc::BlockAdaptor* S) { return ksc::registerSFunctionParams(S, 1) == 1; },
      setPortDataTypes, nullptr, setPortComplexity);
}

// The run-time state: the last window of samples of each input value (both parts of a complex
// one), in host memory; each step outputs their average.
class MovingAverage {
 public:
  explicit MovingAverage(ksc::BlockAdaptor* S)
      : single_(sysobj::ssGetInputPortDataType(S, 0) == BUILTIN_DTYPE_SINGLE),
        values_(static_cast<std::size_t>(sysobj::ssGetInputPortWidth(S, 0)) *
                (sysobj::ssGetInputPortComplexSignal(S, 0) == sysobj::SIGNAL_COMPLEX ? 2 : 1)),
        window_(
            static_cast<std::size_t>(ksc::dspParam(S, 0, windowPrompt()).getRealValueAsDouble(0))),
        samples_(static_cast<double*>(
            ksc::brCalloc(S, static_cast<int>(values_ * window_), sizeof(double)))) {}

  void step(const void* in, void* out) {
    if (single_) return average(static_cast<const float*>(in), static_cast<float*>(out));
    average(static_cast<const double*>(in), static_cast<double*>(out));
  }

 private:
  template <class T>
  void average(const T* in, T* out) {
    for (std::size_t v = 0; v < values_; ++v) {
      double* window = samples_.get() + v * window_;
      window[next_] = static_cast<double>(in[v]);
      double sum = 0;
      for (std::size_t k = 0; k < window_; ++k) sum += window[k];
      out[v] = static_cast<T>(sum / static_cast<double>(window_));
    }
    next_ = (next_ + 1) % window_;
  }

  struct Free {
    void operator()(double* p) const { ksc::brFree(p); }
  };
  bool single_;
  std::size_t values_;
  std::size_t window_;
  std::size_t next_ = 0;
  std::unique_ptr<double, Free> samples_;
};

class MovingAverageTest : public kelvo::test::HostTest {
 protected:
  MovingAverageTest() {
    kelvo::host::addCatalogTexts({{"myblocks:averagedialog", "window", "Window length"}});
    block.param(kelvo::host::makeDouble({8}));
    block.input(kelvo::host::Port{}.type(BUILTIN_DTYPE_SINGLE).shape({8, 1}).ts(0.5))
        .output(kelvo::host::Port{}.dynamic());
  }
  kelvo::host::Block block{"MovingAverage", "model/Moving Average"};
};

TEST_F(MovingAverageTest, FractionalWindowRaisesBothProblems) {
  block.setParam(0, kelvo::host::makeDouble({0.5}));
  kelvo::host::MethodScope running("checkParameters");
  EXPECT_RAISES(checkParameters(block), "settingWrong2", "Window length", u"integer-valued",
                u"within the range [1.000000, 64.000000]");
  const kelvo::host::Raised r = kelvo::test::raisedBy([&] { checkParameters(block); });
  EXPECT_EQ(r.identifier, "MovingAverage/checkParameters") << kelvo::test::describe(r);
  EXPECT_EQ(r.text,
            "The setting 'Window length' is not valid: it must be integer-valued and within the "
            "range [1.000000, 64.000000].");
}

TEST_F(MovingAverageTest, SetUpSettlesTheOutputOnceFromTheInput) {
  const kelvo::host::BlockMethods methods = setUpMethods();
  const kelvo::host::SetUpResult r = kelvo::host::runSetUpPhases(block, methods);
  ASSERT_TRUE(r.passed()) << r.describe();
  const kelvo::host::Journal& journal = block.state().journal;
  EXPECT_EQ(block.state().checkParametersRuns, 1);
  EXPECT_EQ(
      journal.of("ssSetOutputPortDataType"),
      (std::vector<kelvo::host::HostCall>{{"ssSetOutputPortDataType", 0, BUILTIN_DTYPE_SINGLE}}));
  EXPECT_EQ(journal.highestIndex("ssGetInputPort"), 0);
  EXPECT_EQ(block.out(0).dims, (std::vector<int>{8, 1}));  // the host's forward propagation
  EXPECT_EQ(block.out(0).sampleTime, 0.5);

  block.setParam(0, kelvo::host::makeDouble({65}));  // out of range: the check stops set-up
  const kelvo::host::SetUpResult refused = kelvo::host::runSetUpPhases(block, methods);
  EXPECT_EQ(refused.phase, "setup");
  ASSERT_TRUE(refused.raised.has_value());
  EXPECT_EQ(refused.raised->text,
            "The setting 'Window length' is not valid: it must be within the range [1.000000, "
            "64.000000].");
}

// The kit's buffers, sized from the settled ports, carry the steps' samples.
TEST_F(MovingAverageTest, EachStepAveragesTheWindow) {
  block.setParam(0, kelvo::host::makeDouble({2}));
  ASSERT_TRUE(kelvo::host::runSetUpPhases(block, setUpMethods()).passed());
  MovingAverage average(block);
  kelvo::host::PortBuffers buffers = kelvo::host::PortBuffers::of(block);
  const double expected[] = {1, 3, 5};  // (0 + 2) / 2, (2 + 4) / 2, (4 + 6) / 2
  for (int s = 0; s < 3; ++s) {
    buffers.inputs[0].fill(2.0 * (s + 1));
    buffers.outputs[0].poison(0x7F);
    average.step(buffers.inputPointers()[0], buffers.outputPointers()[0]);
    for (std::size_t e = 0; e < buffers.outputs[0].elements(); ++e)
      EXPECT_EQ(buffers.outputs[0].value(e), expected[s]) << "step " << s << " element " << e;
  }
  EXPECT_TRUE(buffers.guardsIntact());
}

TEST_F(MovingAverageTest, RefusedHistoryMemoryRaisesAndLeaksNothing) {
  ASSERT_TRUE(kelvo::host::runSetUpPhases(block, setUpMethods()).passed());
  EXPECT_GT(kelvo::test::sweepAcquisitionFailures([&] { MovingAverage average(block); },
                                                  kelvo::test::expectOutOfMemory()),
            0);
}

// Every configuration a model may give the block keeps the kit's invariants: explored and shrunk
// where the kit has RapidCheck, the fixed list of corner configurations elsewhere.
TEST_F(MovingAverageTest, EveryConfigurationKeepsEveryInvariant) {
  kelvo::host::BlockSpace space;
  space.className = "MovingAverage";
  kelvo::host::PortSpace input;
  input.dataTypes = {BUILTIN_DTYPE_SINGLE, BUILTIN_DTYPE_DOUBLE};
  space.inputs = {input};
  space.outputs = {kelvo::host::PortSpace::open()};
  space.params = {{{kelvo::host::DialogValue::number(8), kelvo::host::DialogValue::number(64)}}};
  const kelvo::host::ConformanceMethods methods(setUpMethods(),
                                                kelvo::host::startWith<MovingAverage>());
  const kelvo::host::ConformanceReport report = kelvo::host::checkConformance(space, methods);
  EXPECT_TRUE(report.passed()) << report.describe();
  EXPECT_EQ(report.explored, kelvo::host::conformanceExplores());
  EXPECT_GT(report.stepped, 0) << report.describe();
}

}  // namespace
