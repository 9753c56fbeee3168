// The host's set-up phases: their order and names, the forward propagation between them, where
// they stop; and the host's pass-through "dspModifyBuildInfo".

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelvo_host/conformance.h"
#include "kelvo_host/gtest.h"
#include "kelvo_sim_common/diagnostics.h"
#include "kelvo_sim_common/services.h"

namespace {

using kelvo::host::BlockMethods;
using kelvo::host::runSetUpPhases;
using kelvo::test::Block;
using kelvo::test::Port;

// Runs small blocks through the host's set-up phases and checks which methods ran, in what order,
// and what they saw. The fixture's methods append to calls the running method's name and the
// output's width. The output starts open, at width -1, and the input is 4 x 2, so a change to 8
// shows where forward propagation ran. Single tests swap methods to raise, to be absent or to
// declare sample times. Later tests call the propagation directly and check the replaceable
// process-wide function "dspModifyBuildInfo".
class PhasesTest : public kelvo::test::HostTest {
 protected:
  PhasesTest() {
    block.input(Port{}.shape({4, 2}).frames(sysobj::SIGNAL_FRAME_BASED).ts(0.01))
        .output(Port{}.dynamic().frames(sysobj::SIGNAL_FRAMES_INHERITED));
    block.param(kelvo::host::makeDouble({1}));
    // Each method notes the method name the host reports while it runs, and what it sees of the
    // output, so the test can tell when the forward propagation ran.
    const auto note = [this](sysobj::SysObjAdaptorSFun*) {
      calls.push_back(std::string(sysObjGetCurrentlyExecutingFcnName()) + " width " +
                      std::to_string(block.out(0).width));
    };
    // Not a phase of its own: registerSFunctionParams runs it from inside setup, so its note
    // carries the name "setup" and each full run starts with two such notes.
    methods.checkParameters = note;
    // Captures note by copy, because the constructor's local is gone by the time the phases run.
    // The result is true only when the parameter count registers as 1, and a false result stops
    // the run in setup.
    methods.setup = [note](sysobj::SysObjAdaptorSFun* S) {
      note(S);
      return KelvoSimCommon::registerSFunctionParams(S, 1) == 1;
    };
    methods.setPortDataTypes = methods.setPortDimensions = methods.setPortComplexity =
        methods.setPortSampleTimes = methods.createRuntimeParameters = note;
  }
  // The first name becomes the front part of a raised error's identifier, as in
  // "PhaseProbe/setPortComplexity" below.
  Block block{"PhaseProbe", "model/Probe"};
  BlockMethods methods;
  std::vector<std::string> calls;
};

TEST_F(PhasesTest, RunEveryMethodInTheHostsOrderWithForwardPropagation) {
  const kelvo::host::SetUpResult r = runSetUpPhases(block, methods);
  EXPECT_TRUE(r.passed()) << r.describe();
  EXPECT_EQ(r.describe(), "every phase passed");
  // The data types phase still sees -1 and the dimensions phase sees 4 x 2 = 8, so the size is
  // propagated between those two.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "setup width -1", "setup width -1",  // setup, then the check it runs
                       "setPortDataTypes width -1", "setPortDimensions width 8",
                       "setPortComplexity width 8", "setPortSampleTimes width 8",
                       "createRuntimeParameters width 8"}));
  EXPECT_EQ(block.state().checkParametersRuns, 1);
}

// Each function given runs in its own phase, under that phase's name.
TEST_F(PhasesTest, SetUpMethodsPutsEachFunctionInItsPhase) {
  std::vector<std::string> ran;
  // Makes a function that notes its given name next to the phase the host reports. It holds ran by
  // reference, so ran must outlive every run of the methods.
  const auto as = [&ran](const char* name) {
    return [&ran, name](sysobj::SysObjAdaptorSFun*) {
      ran.push_back(std::string(name) + " in " + sysObjGetCurrentlyExecutingFcnName());
    };
  };
  const BlockMethods all = kelvo::host::setUpMethods(
      as("checkParameters"),
      [&](sysobj::SysObjAdaptorSFun* S) {
        // Setup is written out because it must return a bool and register the parameters; without
        // the registration checkParameters would not run.
        as("setup")(S);
        return KelvoSimCommon::registerSFunctionParams(S, 1) == 1;
      },
      as("setPortDataTypes"), as("setPortDimensions"), as("setPortComplexity"),
      as("setPortSampleTimes"), as("createRuntimeParameters"));
  EXPECT_TRUE(runSetUpPhases(block, all).passed());
  EXPECT_EQ(
      ran, (std::vector<std::string>{
               "setup in setup", "checkParameters in setup", "setPortDataTypes in setPortDataTypes",
               "setPortDimensions in setPortDimensions", "setPortComplexity in setPortComplexity",
               "setPortSampleTimes in setPortSampleTimes",
               "createRuntimeParameters in createRuntimeParameters"}));

  // A null method and the ones left out are empty.
  const BlockMethods some = kelvo::host::setUpMethods(nullptr, nullptr, as("setPortDataTypes"));
  // The null arguments must end up as empty functions that test false, since the phases skip a
  // method by that test.
  EXPECT_FALSE(some.checkParameters || some.setup);
  EXPECT_TRUE(some.setPortDataTypes);
  EXPECT_FALSE(some.setPortDimensions || some.setPortComplexity || some.setPortSampleTimes ||
               some.createRuntimeParameters);
}

TEST_F(PhasesTest, StopAtTheFirstPhaseThatRaisesAndNameIt) {
  methods.setPortComplexity = [](sysobj::SysObjAdaptorSFun* S) {
    KelvoSimCommon::dspError(S, dspshared::system::memoryAllocationFailed());
  };
  methods.setPortDataTypes = nullptr;  // a method the block does not have is skipped
  const kelvo::host::SetUpResult r = runSetUpPhases(block, methods);
  EXPECT_EQ(r.phase, "setPortComplexity");
  // Must be an ASSERT, because the lines below read through raised.
  ASSERT_TRUE(r.raised);
  EXPECT_EQ(r.raised->key(), "memoryAllocationFailed");
  EXPECT_EQ(r.raised->identifier, "PhaseProbe/setPortComplexity");
  // rfind from position 0 compared with 0 is a "starts with" test, so the wording of the message
  // after the key is left free.
  EXPECT_EQ(
      r.describe().rfind("setPortComplexity raised dspshared:system:memoryAllocationFailed: ", 0),
      0u)
      << r.describe();
  // The dimensions phase sees width 8 although the data types method is null, so the propagation
  // does not depend on the method before it being there. The phases after the raise leave no note.
  EXPECT_EQ(calls, (std::vector<std::string>{"setup width -1", "setup width -1",
                                             "setPortDimensions width 8"}));
}

TEST_F(PhasesTest, StopWhenSetupFindsAnotherParameterCount) {
  // The block now holds two parameters while setup registers one, so setup returns false.
  block.param(kelvo::host::makeDouble({2}));  // the block declares one
  const kelvo::host::SetUpResult r = runSetUpPhases(block, methods);
  EXPECT_EQ(r.phase, "setup");
  // Tells the two ways to stop apart: a false result from setup leaves raised empty, an error
  // fills it.
  EXPECT_FALSE(r.raised);
  // A single note means that checkParameters is not run when the count is wrong, so it may rely on
  // the count.
  EXPECT_EQ(calls, (std::vector<std::string>{"setup width -1"}));
}

// A second run sets the block up as a host would: from the ports as the test left them, with
// nothing the first run created or left pending.
TEST_F(PhasesTest, ASecondRunStartsFromTheBlockAsTheTestLeftIt) {
  // Takes the place of the noting function, so firstRun has no createRuntimeParameters entry. Both
  // the parameter and the error status are left behind for the next run to deal with.
  methods.createRuntimeParameters = [](sysobj::SysObjAdaptorSFun* S) {
    const double gain = 2;
    sysobj::ssCreateRunTimeParamFromData(S, &gain, 0, nullptr, 0, 0, 0, 0, nullptr, 0, "gain", 0,
                                         0);
    sysobj::ssSetErrorStatus(S, "left pending");
  };
  const std::vector<std::string> firstRun{"setup width -1",
                                          "setup width -1",
                                          "setPortDataTypes width -1",
                                          "setPortDimensions width 8",
                                          "setPortComplexity width 8",
                                          "setPortSampleTimes width 8"};
  ASSERT_TRUE(runSetUpPhases(block, methods).passed());
  block.setParam(0, kelvo::host::makeDouble({3}));  // the user edits the dialog
  calls.clear();
  ASSERT_TRUE(runSetUpPhases(block, methods).passed());
  EXPECT_EQ(calls, firstRun);  // the output was open again
  // Each run creates one parameter, so a count of 1 after two runs means that the first run's was
  // removed.
  EXPECT_EQ(block.state().runTimeParams.size(), 1u);
  EXPECT_STREQ(block.state().errorStatus, "left pending");
  // This count is not reset between runs: one check in each of the two runs.
  EXPECT_EQ(block.state().checkParametersRuns, 2);

  block.in(0).shape({3, 1});  // the test rewires the input: that is where the next run starts
  calls.clear();
  ASSERT_TRUE(runSetUpPhases(block, methods).passed());
  // Entry 3 follows the two setup notes and the data types note. It is the first to see the
  // propagated size, now 3 x 1 = 3 instead of 8.
  EXPECT_EQ(calls[3], "setPortDimensions width 3");
  EXPECT_EQ(block.state().runTimeParams.size(), 1u);
  calls.clear();
  // Runs again with nothing changed: the output must be open once more, at -1, while the input
  // keeps the test's new shape and gives 3 again.
  ASSERT_TRUE(runSetUpPhases(block, methods).passed());
  EXPECT_EQ(calls[2], "setPortDataTypes width -1");
  EXPECT_EQ(calls[3], "setPortDimensions width 3");
}

TEST(ForwardPropagation, OutputsTakeWhatIsOpenFromInputZero) {
  struct Case {
    const char* name;
    Port output;
    std::vector<int> dims;
    int frame;
    double sampleTime;
  };
  // The open output must take all three values from the input, {3, 2}, sample-based (0) and 0.5.
  // The decided one must keep its own {6}, frame-based (1) and 1.0.
  const Case cases[] = {
      {"everything open", Port{}.dynamic().frames(sysobj::SIGNAL_FRAMES_INHERITED), {3, 2}, 0, 0.5},
      {"everything decided",
       Port{}.shape({6}).frames(sysobj::SIGNAL_FRAME_BASED).ts(1.0),
       {6},
       1,
       1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Block b;
    // Two outputs with the same settings, so that a propagation reaching only output 0 would fail.
    b.input(Port{}.shape({3, 2}).frames(sysobj::SIGNAL_SAMPLE_BASED).ts(0.5))
        .output(c.output)
        .output(c.output);
    kelvo::host::propagateForward(b);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(b.out(i).dims, c.dims);
      EXPECT_EQ(b.out(i).frame, c.frame);
      EXPECT_EQ(b.out(i).sampleTime, c.sampleTime);
    }
    // The block's own sample time follows input 0 in both cases, even where the outputs have
    // settled on 1.0.
    EXPECT_EQ(b.state().sampleTimes, std::vector<double>{0.5});
  }
  Block open;  // an input whose size and sample time are still open leaves them open
  open.input(Port{}.dynamic()).output(Port{}.dynamic());
  kelvo::host::propagateForward(open);
  EXPECT_EQ(open.out(0).width, -1);
  // The input has no sample time to give, so the block's own stays at 0.1 and does not turn into
  // an open one.
  EXPECT_EQ(open.state().sampleTimes, std::vector<double>{0.1});
}

// A block with two sample times declares both in setup and sets them once its input's is known;
// the forward propagation between the phases gives the first its input's and keeps both, in the
// set-up phases and in the conformance check alike.
TEST_F(PhasesTest, ABlockKeepsTheSampleTimesItDeclared) {
  BlockMethods twoRates;
  twoRates.setup = [](sysobj::SysObjAdaptorSFun* S) {
    sysobj::ssSetNumSampleTimes(S, 2);
    sysobj::ssSetSampleTime(S, 1, 0.5);
    sysobj::ssSetOffsetTime(S, 1, 0.25);
    return true;
  };
  twoRates.setPortSampleTimes = [](sysobj::SysObjAdaptorSFun* S) {
    const double input = sysobj::ssGetInputPortSampleTime(S, 0);
    sysobj::ssSetOutputPortSampleTime(S, 0, input);
    // Needs the propagation to have given sample time 0 the input's 0.01 by now; 4 x 0.01 = 0.04
    // then replaces the 0.5 declared in setup.
    sysobj::ssSetSampleTime(S, 1, 4 * sysobj::ssGetSampleTime(S, 0));
    // Reads back the offset that setup declared, 0.25, and makes it 0.025, which lies below the
    // new period of 0.04. Had the propagation cleared the offset, the result would be 0.
    sysobj::ssSetOffsetTime(S, 1, sysobj::ssGetOffsetTime(S, 1) / 10);
  };
  const kelvo::host::SetUpResult r = runSetUpPhases(block, twoRates);
  EXPECT_TRUE(r.passed()) << r.describe();
  // Comparing doubles for equality holds here: multiplying by 4 is exact in binary, and 0.25 / 10
  // rounds to the same double as 0.025.
  EXPECT_EQ(block.state().sampleTimes, (std::vector<double>{0.01, 0.04}));
  EXPECT_EQ(block.state().offsetTimes, (std::vector<double>{0.0, 0.025}));

  kelvo::host::BlockSpace space;
  space.className = "TwoRates";
  kelvo::host::PortSpace in;
  in.dataTypes = {BUILTIN_DTYPE_DOUBLE};
  space.inputs = {in};
  // The output is left open, so the methods below have to settle its data type and complexity,
  // which they copy from the input.
  kelvo::host::PortSpace out = kelvo::host::PortSpace::open();
  space.outputs = {out};
  kelvo::host::ConformanceMethods m;
  m.setup = twoRates.setup;
  m.setPortDataTypes = [](sysobj::SysObjAdaptorSFun* S) {
    sysobj::ssSetOutputPortDataType(S, 0, sysobj::ssGetInputPortDataType(S, 0));
  };
  m.setPortComplexity = [](sysobj::SysObjAdaptorSFun* S) {
    sysobj::ssSetOutputPortComplexSignal(S, 0, sysobj::ssGetInputPortComplexSignal(S, 0));
  };
  m.setPortSampleTimes = twoRates.setPortSampleTimes;
  kelvo::host::ConformanceOptions options;
  options.seed = "1";
  const kelvo::host::ConformanceReport report = kelvo::host::checkConformance(space, m, options);
  EXPECT_TRUE(report.passed()) << report.describe();
}

TEST(PassThroughBuildInfo, IsTheHostsFunctionUntilReplacedAndAfterEveryReset) {
  namespace api = matrix::detail::noninlined::ost_array_api;
  // Calls the function by name with three texts and four lists, and returns the cell texts of all
  // five outputs joined in order. The same two arrays fill all seven input places; text and list
  // own them, and in holds plain pointers.
  const auto call = [] {
    const std::size_t one = 1;
    kelvo::host::ArrayPtr text(api::ostCreateString("t"));
    kelvo::host::ArrayPtr list(api::ostCreateCellArray(1, &one));
    api::ostSetCell(list.get(), 0, api::ostCreateString("a.c"));
    ostArray in[7] = {text.get(), text.get(), text.get(), list.get(),
                      list.get(), list.get(), list.get()};
    // Starts as nulls, so that after a failed call the loop below finds nothing to read or free.
    ostArray out[5] = {};
    const int status = ostxCallOstrel(5, out, 7, in, "dspModifyBuildInfo");
    std::vector<std::string> texts;
    for (ostArray o : out) {
      // Takes ownership before anything is read, so each output is freed whatever the loop does.
      const kelvo::host::ArrayPtr result(o);
      for (std::size_t i = 0; result && i < api::ostGetNumberOfElements(result.get()); ++i) {
        char* t = api::ostArrayToString(api::ostGetCell(result.get(), i));
        texts.emplace_back(t);
        // The text has been copied into texts by now, so the buffer can be given back with the
        // API's own free.
        api::ostFree(t);
      }
    }
    // A failed call gives a marker text, which keeps it apart from a call that succeeds with empty
    // outputs.
    return status == 0 ? texts : std::vector<std::string>{"failed"};
  };
  // There is no fixture here, so the test first puts the host into its default state itself.
  kelvo::host::resetHost();
  // The texts come back after the lists although they were passed before them: one "a.c" for each
  // of the four lists, then the three "t".
  EXPECT_EQ(call(), (std::vector<std::string>{"a.c", "a.c", "a.c", "a.c", "t", "t", "t"}));
  kelvo::host::unregisterOstrelFunction("dspModifyBuildInfo");
  EXPECT_EQ(call(), std::vector<std::string>{"failed"});
  kelvo::host::resetHost();
  EXPECT_EQ(call().size(), 7u);
  ostArray none[5] = {};
  // Called directly, with four outputs asked for and null inputs, it answers the non-zero status
  // that stands for failure.
  EXPECT_EQ(kelvo::host::passThroughBuildInfo(4, none, 7, none), 1);
}

}  // namespace
