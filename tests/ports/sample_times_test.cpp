#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "kelvo_host/gtest.h"
#include "kelvo_sim_common/ports.h"

namespace KelvoSimCommon {
namespace {

using kelvo::host::Block;
using kelvo::host::Port;
using kelvo::test::HostTest;

// NaN is unequal to everything, itself included, and every ordering test on it is false. Helpers
// that look for a difference therefore find one, while helpers that look for a value out of range
// do not.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class SampleTimesTest : public HostTest {};

std::string label(const std::vector<double>& ts) { return testing::PrintToString(ts); }

TEST_F(SampleTimesTest, SideMultiRateComparesWithPortZeroUpToTheFirstDifference) {
  struct Side {
    const char* name;
    unsigned char (*multiRate)(BlockAdaptor*, int);
    Block& (Block::*add)(Port);
    const char* read;  // the host query of one port's sample time
  };
  const Side sides[] = {
      {"inputs", isInputMultiRate, &Block::input, "ssGetInputPortSampleTime"},
      {"outputs", isOutputMultiRate, &Block::output, "ssGetOutputPortSampleTime"},
  };
  struct Case {
    std::vector<double> ts;
    int count;
    unsigned char expected;
    std::vector<int> reads;
  };
  const Case cases[] = {
      {{}, 0, 0, {}},  // no host call: the block has no port to read
      {{}, -2, 0, {}},
      {{0.1, 0.2}, 0, 0, {}},  // the count comes from the caller
      {{0.1}, 1, 0, {0}},
      {{0.1, 0.1, 0.2}, 3, 1, {0, 1, 2}},
      {{0.1, 0.2, 0.3}, 3, 1, {0, 1}},
      {{0.1, 0.1, 0.2}, 2, 0, {0, 1}},
      {{-1.0, -1.0}, 2, 0, {0, 1}},
      {{0.0, -0.0}, 2, 0, {0, 1}},
      {{kNaN, kNaN}, 2, 1, {0, 1}},
      {{0.1, kNaN}, 2, 1, {0, 1}},
      {{kNaN, 0.1}, 2, 1, {0, 1}},
  };
  for (const Side& side : sides) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(side.name) + " " + label(c.ts) + " n=" + std::to_string(c.count));
      Block b;
      for (double t : c.ts) (b.*side.add)(Port{}.ts(t));
      EXPECT_EQ(side.multiRate(b, c.count), c.expected);
      EXPECT_EQ(b.state().journal.indices(side.read), c.reads);
    }
  }
}

TEST_F(SampleTimesTest, BlockMultiRate) {
  struct Case {
    const char* label;
    std::vector<double> in, out;
    int nIn, nOut;
    unsigned char expected;
    bool pairRead;  // input port 0 and output port 0 compared
  };
  const Case cases[] = {
      {"in 0.1, out 0.2", {0.1}, {0.2}, 1, 1, 1, true},
      {"in 0.1, out 0.1", {0.1}, {0.1}, 1, 1, 0, true},
      {"in NaN, out NaN", {kNaN}, {kNaN}, 1, 1, 1, true},
      {"inputs multirate", {0.1, 0.2}, {0.1}, 2, 1, 1, false},
      {"outputs multirate", {0.1}, {0.1, 0.3}, 1, 2, 1, false},
      {"same rate everywhere", {0.1, 0.1}, {0.1, 0.1}, 2, 2, 0, true},
      // Without ports on one side there is no pair to compare.
      {"no inputs", {}, {0.1}, 0, 1, 0, false},
      {"no inputs, outputs multirate", {}, {0.1, 0.2}, 0, 2, 1, false},
      {"no outputs", {0.1}, {}, 1, 0, 0, false},
      {"no ports", {}, {}, 0, 0, 0, false},
      {"count 0 passed for outputs", {0.1}, {0.2}, 1, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Block b;
    for (double t : c.in) b.input(Port{}.ts(t));
    for (double t : c.out) b.output(Port{}.ts(t));
    EXPECT_EQ(isBlockMultiRate(b, c.nIn, c.nOut), c.expected);
    const std::vector<int> inReads = b.state().journal.indices("ssGetInputPortSampleTime");
    const std::vector<int> outReads = b.state().journal.indices("ssGetOutputPortSampleTime");
    if (c.pairRead) {
      ASSERT_FALSE(inReads.empty());
      ASSERT_FALSE(outReads.empty());
      EXPECT_EQ(inReads.back(), 0);
      EXPECT_EQ(outReads.back(), 0);
    }
    if (c.nIn < 1) {
      EXPECT_TRUE(inReads.empty());
    }
    if (c.nOut < 1) {
      EXPECT_TRUE(outReads.empty());
    }
  }
}

TEST_F(SampleTimesTest, ModelMultiTaskingNeedsAFixedStepSolver) {
  struct Case {
    bool variableStep;
    sysobj::SolverMode mode;
    unsigned char expected;
    bool modeRead;
  };
  const Case cases[] = {
      {false, sysobj::SOLVER_MODE_MULTITASKING, 1, true},
      {false, sysobj::SOLVER_MODE_SINGLETASKING, 0, true},
      {false, sysobj::SOLVER_MODE_AUTO, 0, true},
      {true, sysobj::SOLVER_MODE_MULTITASKING, 0, false},
      {true, sysobj::SOLVER_MODE_SINGLETASKING, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.variableStep) + " mode " + std::to_string(c.mode));
    Block b;
    b.state().variableStep = c.variableStep;
    b.state().solverMode = c.mode;
    EXPECT_EQ(isModelMultiTasking(b), c.expected);
    EXPECT_EQ(b.state().journal.count("ssGetSolverMode") > 0, c.modeRead);
  }
}

TEST_F(SampleTimesTest, AllInputPortsSampleTimeBehaviour) {
  struct Case {
    std::vector<double> ts;
    unsigned char discrete, contOrConst, same;
  };
  const Case cases[] = {
      {{}, 1, 1, 1},          {{0.1, 0.2}, 1, 0, 1},        {{0.1, 0.0}, 0, 0, 0},
      {{-1.0, 0.0}, 0, 1, 1}, {{0.0, -0.0, -2.0}, 0, 1, 1}, {{kInf}, 1, 0, 1},
      {{kNaN}, 1, 1, 1},      {{kNaN, 0.0}, 0, 1, 1},       {{kNaN, 0.1}, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(label(c.ts));
    Block b;
    for (double t : c.ts) b.input(Port{}.ts(t));
    b.output(Port{}.ts(0.5));  // outputs play no part
    EXPECT_EQ(areAllInputPortsDiscreteSampleTime(b), c.discrete);
    EXPECT_EQ(areAllInputPortsContOrConstSampleTime(b), c.contOrConst);
    EXPECT_EQ(areAllInputPortsSameBehaviorSampleTime(b), c.same);
    EXPECT_EQ(b.state().journal.count("ssGetOutputPortSampleTime"), 0u);
  }
}

TEST_F(SampleTimesTest, AllInputPortsStopAtTheFirstDecidingPort) {
  Block b;
  b.input(Port{}.ts(0.1)).input(Port{}.ts(0.0)).input(Port{}.ts(0.2));
  EXPECT_EQ(areAllInputPortsDiscreteSampleTime(b), 0);
  EXPECT_EQ(b.state().journal.indices("ssGetInputPortSampleTime"), (std::vector<int>{0, 1}));
  b.state().journal.clear();
  EXPECT_EQ(areAllInputPortsContOrConstSampleTime(b), 0);
  EXPECT_EQ(b.state().journal.indices("ssGetInputPortSampleTime"), (std::vector<int>{0}));
}

// The three classes exclude each other, and NaN falls into none of them. Unlike the all-inputs
// check above, which accepts -1.0 as continuous or constant, the block form sets it apart as
// inherited.
TEST_F(SampleTimesTest, BlockSampleTimeClasses) {
  struct Case {
    double ts;
    unsigned char inherited, continuous, discrete;
  };
  const Case cases[] = {
      // -1.0 is below 0, yet not continuous; only exactly -1.0 is inherited.
      {-1.0, 1, 0, 0},  {-1.0000001, 0, 1, 0}, {0.0, 0, 1, 0},  {-0.0, 0, 1, 0}, {-2.0, 0, 1, 0},
      {-kInf, 0, 1, 0}, {0.1, 0, 0, 1},        {kInf, 0, 0, 1}, {kNaN, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.ts));
    Block b;
    // Index 0 holds a discrete time, so reading it by mistake would fail every row except 0.1 and
    // infinity, which are discrete themselves.
    b.state().sampleTimes = {0.5, c.ts};  // index 1 is asked for
    EXPECT_EQ(isBlockTsInherited(b, 1), c.inherited);
    EXPECT_EQ(isBlockContinuous(b, 1), c.continuous);
    EXPECT_EQ(isBlockDiscrete(b, 1), c.discrete);
  }
}

}  // namespace
}  // namespace KelvoSimCommon
