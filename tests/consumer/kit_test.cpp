// Tests of a block of this project's own, on the installed kit's GoogleTest helpers: a moving
// average whose dialog parameter 0 is the window length, a whole number from 1 to 64, and whose
// history lives in host memory. Its dialog prompt is a text of its own catalog. Its output takes
// the input's type and shape, set through the library in the host's set-up phases.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kelvo_host/conformance.h"
#include "kelvo_host/gtest.h"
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

// The history of a window of `length` samples, in host memory.
class History {
 public:
  History(ksc::BlockAdaptor* S, unsigned long long length)
      : samples_(static_cast<double*>(ksc::brMalloc(S, length * sizeof(double)))) {}

 private:
  struct Free {
    void operator()(double* p) const { ksc::brFree(p); }
  };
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
  const kelvo::host::BlockMethods methods = kelvo::host::setUpMethods(
      checkParameters, [](ksc::BlockAdaptor* S) { return ksc::registerSFunctionParams(S, 1) == 1; },
      setPortDataTypes);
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

TEST_F(MovingAverageTest, RefusedHistoryMemoryRaisesAndLeaksNothing) {
  EXPECT_GT(kelvo::test::sweepAcquisitionFailures([&] { History history(block, 64); },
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
  kelvo::host::ConformanceMethods methods;
  methods.checkParameters = checkParameters;
  methods.setup = [](ksc::BlockAdaptor* S) { return ksc::registerSFunctionParams(S, 1) == 1; };
  methods.setPortDataTypes = setPortDataTypes;
  methods.setPortComplexity = setPortComplexity;
  const kelvo::host::ConformanceReport report = kelvo::host::checkConformance(space, methods);
  EXPECT_TRUE(report.passed()) << report.describe();
  EXPECT_EQ(report.explored, kelvo::host::conformanceExplores());
}

}  // namespace
