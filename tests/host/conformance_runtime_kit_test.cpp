// The conformance check's run-time path: each step and tuning invariant catches the fault it is
// for in a small scaling block of the test's own (its run-time state a class run through
// startWith); correct blocks pass, one of them multirate and driven at its own sample times; the
// allocation-failure sweep covers the simulation and survives an exception of any type.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "conformance_toy.h"
#include "ut/utility.h"

namespace {

using namespace conformance_toy;
using kelvo::host::StepTime;

// The faults a test plants in the scaler, one at a time.
enum class Fault {
  None,
  StepAllocates,        // a host allocation in every step
  Overrun,              // one element written past the end of the output
  WritesInput,          // the step writes its input buffer
  LeaksOnTuning,        // updateRuntimeParameters leaks an allocation
  RefusalChangesState,  // the parameter check changes the gain before it refuses
  RefusesValidTuning,   // updateRuntimeParameters refuses every value
  SwallowsOnTuning,     // updateRuntimeParameters makes a diagnostic and swallows it
  LeaksOnRefusedStep,   // a step's second allocation refused leaks the first
  ThrowsOnRefusedStep,  // a refused allocation in a step throws an int
  ThrowsOnNaN,          // a NaN input throws
};
Fault gFault = Fault::None;

// The gain each running scaler applies, by block: what updateRuntimeParameters changes.
std::map<S*, double>& gains() {
  static std::map<S*, double> g;
  return g;
}

bool gainIsValid(S* s) {
  namespace api = matrix::detail::noninlined::ost_array_api;
  const ostArray_tag* v = sysobj::ssGetSFcnParam(s, 0);
  return v != nullptr && api::ostGetClassID(v) == ostDOUBLE_CLASS &&
         api::ostGetNumberOfElements(v) == 1 && !api::ostIsComplex(v) &&
         std::isfinite(dialogNumber(s));
}

void refuse(S* s) { ksc::dspError(s, dspshared::system::memoryAllocationFailed()); }

// The scaler's run-time state: output = gain * input, element by element (both parts).
class Scaler {
 public:
  explicit Scaler(S* s)
      : s_(s),
        values_(static_cast<std::size_t>(sysobj::ssGetInputPortWidth(s, 0)) *
                (sysobj::ssGetInputPortComplexSignal(s, 0) == 1 ? 2 : 1)) {
    gains()[s] = dialogNumber(s);
  }
  Scaler(const Scaler&) = delete;
  Scaler& operator=(const Scaler&) = delete;
  ~Scaler() { gains().erase(s_); }

  void step(const void* input, void* output) {
    const auto* in = static_cast<const double*>(input);
    auto* out = static_cast<double*>(output);
    const std::size_t n = values_ + (gFault == Fault::Overrun ? 1 : 0);
    for (std::size_t i = 0; i < n; ++i) {
      if (gFault == Fault::ThrowsOnNaN && i < values_ && std::isnan(in[i]))
        throw std::domain_error("NaN input");
      out[i] = gains()[s_] * in[i];
    }
    if (gFault == Fault::WritesInput) const_cast<double*>(in)[0] = 0;
    if (gFault == Fault::StepAllocates) utFree(utMalloc(16));
    if (gFault == Fault::LeaksOnRefusedStep || gFault == Fault::ThrowsOnRefusedStep) {
      void* first = utMalloc(8);
      void* second = utMalloc(8);
      if (second == nullptr) {
        if (gFault == Fault::ThrowsOnRefusedStep) throw 42;
        refuse(s_);  // the first allocation is not given back
      }
      utFree(second);
      utFree(first);
    }
  }

 private:
  S* s_;
  std::size_t values_;
};

// The toy block with a tunable gain (valid: 2 and 3), its check refusing any other kind of value,
// and the scaler as its run-time state.
BlockSpace scalerSpace() {
  BlockSpace space = toySpace();
  space.params = {{{DialogValue::number(2), DialogValue::number(3)}}};
  space.tunable = {0};
  return space;
}

ConformanceMethods scalerMethods() {
  ConformanceMethods m = toyMethods();
  m.checkParameters = [](S* s) {
    if (gainIsValid(s)) return;
    if (gFault == Fault::RefusalChangesState && gains().count(s) != 0) gains()[s] = -7;
    refuse(s);
  };
  m.begin = kelvo::host::startWith<Scaler>();
  m.updateRuntimeParameters = [](S* s) {
    if (gFault == Fault::RefusesValidTuning) refuse(s);
    if (gFault == Fault::LeaksOnTuning) utMalloc(24);
    if (gFault == Fault::SwallowsOnTuning) {
      try {
        refuse(s);
      } catch (const kelvo::host::HostDiagnosticError&) {
      }
    }
    gains()[s] = dialogNumber(s);
  };
  m.stepsMayAcquire = gFault == Fault::LeaksOnRefusedStep || gFault == Fault::ThrowsOnRefusedStep;
  return m;
}

ConformanceOptions runtimeOptions() {
  ConformanceOptions options;
  options.seed = "3";
  options.sweepEvery = 1;
  options.configurations = 60;
  options.print = false;
  options.processes = false;
  return options;
}

struct RuntimeFault {
  const char* fault;
  Fault plant;
  const char* invariant;
  const char* detail;  // a part of what the report says
};

TEST(ConformanceRunTime, EachStepAndTuningInvariantCatchesItsFault) {
  const RuntimeFault cases[] = {
      {"a host allocation in every step", Fault::StepAllocates, "noStepAcquisition",
       "acquired 1 allocation(s)"},
      {"one element written past the end of the output", Fault::Overrun, "noOutputOverrun",
       "past the end of output 0"},
      {"the input buffer written by a step", Fault::WritesInput, "inputsUnchanged",
       "changed input 0's buffer"},
      {"a leak when the gain is tuned", Fault::LeaksOnTuning, "tuningLeaksNothing",
       "allocation of 24 bytes"},
      {"a refused tuning that changes the gain", Fault::RefusalChangesState,
       "refusedTuningKeepsState", "differs from the same run never tuned"},
      {"a valid tuning refused", Fault::RefusesValidTuning, "validTuningPasses",
       "a valid value: updateRuntimeParameters raised"},
      {"a diagnostic made and swallowed while tuning", Fault::SwallowsOnTuning,
       "tuningOneDiagnostic", "1 diagnostic(s) were made"},
      {"a refused acquisition in a step that leaks", Fault::LeaksOnRefusedStep,
       "outOfMemoryHandled", "left outstanding"},
      {"an int thrown under a refused acquisition in a step", Fault::ThrowsOnRefusedStep,
       "outOfMemoryHandled", "exception of no known type"},
  };
  {
    SCOPED_TRACE("the scaler as it is");
    gFault = Fault::None;
    const ConformanceReport r =
        kelvo::host::checkConformance(scalerSpace(), scalerMethods(), runtimeOptions());
    EXPECT_TRUE(r.passed()) << r.describe();
    EXPECT_GT(r.tuned, 0) << r.describe();
    EXPECT_GT(r.stepped, 0) << r.describe();
  }
  for (const RuntimeFault& c : cases) {
    SCOPED_TRACE(c.fault);
    gFault = c.plant;
    const kelvo::host::LedgerMark mark = kelvo::host::ledgerMark();
    const ConformanceReport r =
        kelvo::host::checkConformance(scalerSpace(), scalerMethods(), runtimeOptions());
    ASSERT_TRUE(r.failure) << r.describe();
    EXPECT_EQ(r.failure->invariant, c.invariant) << r.describe();
    EXPECT_NE(r.failure->detail.find(c.detail), std::string::npos) << r.describe();
    EXPECT_TRUE(kelvo::host::heldSince(mark).empty());  // what the faults left was given back
    EXPECT_TRUE(gains().empty());
    // The snippet replays it: the one-configuration check finds the same.
    BlockSpace subject = scalerSpace();
    const ConformanceReport again = kelvo::host::checkConformance(
        subject, r.failure->configuration, scalerMethods(), runtimeOptions());
    ASSERT_TRUE(again.failure) << again.describe();
    EXPECT_EQ(again.failure->invariant, c.invariant) << again.describe();
    EXPECT_NE(r.failure->snippet.find("subject.tunable = {0};"), std::string::npos)
        << r.failure->snippet;
  }
  gFault = Fault::None;
}

// Special inputs reach a share of configurations: all of them at 1, none at 0.
TEST(ConformanceRunTime, SpecialInputsReachTheShareOfConfigurationsAsked) {
  gFault = Fault::ThrowsOnNaN;
  ConformanceOptions options = runtimeOptions();
  options.specialInputShare = 1;
  const ConformanceReport all =
      kelvo::host::checkConformance(scalerSpace(), scalerMethods(), options);
  ASSERT_TRUE(all.failure) << all.describe();
  EXPECT_EQ(all.failure->invariant, "noOtherException");
  EXPECT_NE(all.failure->detail.find("NaN input"), std::string::npos) << all.describe();
  EXPECT_NE(all.failure->snippet.find("options.specialInputShare = 1"), std::string::npos);
  options.specialInputShare = 0;
  const ConformanceReport none =
      kelvo::host::checkConformance(scalerSpace(), scalerMethods(), options);
  EXPECT_TRUE(none.passed()) << none.describe();
  gFault = Fault::None;
}

// A block of two sample times: the input's period and twice it. Its output runs at the slower
// one and is written only when that hits, as a host expects; the times and hits it saw are kept.
std::vector<StepTime>& seen() {
  static std::vector<StepTime> s;
  return s;
}

class TwoRates {
 public:
  explicit TwoRates(S* s)
      : bytes_(static_cast<std::size_t>(sysobj::ssGetInputPortWidth(s, 0)) * sizeof(double) *
               (sysobj::ssGetInputPortComplexSignal(s, 0) == 1 ? 2 : 1)) {}
  void step(const StepTime& t, const std::vector<const void*>& in, const std::vector<void*>& out) {
    seen().push_back(t);
    if (t.hits.size() < 2 || t.hit(1)) std::memcpy(out[0], in[0], bytes_);  // single rate: each
  }

 private:
  std::size_t bytes_;
};

TEST(ConformanceRunTime, AMultirateBlockIsSteppedAtItsSampleTimes) {
  BlockSpace space = toySpace();
  space.inputs[0].valid.timings = {kelvo::host::Timing::Discrete};
  ConformanceMethods m = toyMethods();
  m.setPortSampleTimes = [](S* s) {
    const double base = sysobj::ssGetInputPortSampleTime(s, 0);
    if (!(base > 0) || std::isinf(base)) return;  // a single rate: nothing to add
    sysobj::ssSetNumSampleTimes(s, 2);
    sysobj::ssSetSampleTime(s, 0, base);
    sysobj::ssSetOffsetTime(s, 0, sysobj::ssGetInputPortOffsetTime(s, 0));
    sysobj::ssSetSampleTime(s, 1, 2 * base);
    sysobj::ssSetOffsetTime(s, 1, sysobj::ssGetInputPortOffsetTime(s, 0));
    sysobj::ssSetOutputPortSampleTime(s, 0, 2 * base);
    sysobj::ssSetOutputPortOffsetTime(s, 0, sysobj::ssGetInputPortOffsetTime(s, 0));
  };
  m.begin = kelvo::host::startWith<TwoRates>();
  seen().clear();
  const ConformanceReport r = kelvo::host::checkConformance(space, m, runtimeOptions());
  EXPECT_TRUE(r.passed()) << r.describe();
  // The first simulation of the table's base configuration: discrete at 0.01 s.
  ASSERT_GE(seen().size(), 6u);
  for (int s = 0; s < 6; ++s) {
    SCOPED_TRACE(s);
    const StepTime& t = seen()[static_cast<std::size_t>(s)];
    EXPECT_EQ(t.step, s);
    EXPECT_NEAR(t.time, 0.01 * s, 1e-12);
    ASSERT_EQ(t.hits.size(), 2u);
    EXPECT_TRUE(t.hit(0));
    EXPECT_EQ(t.hit(1), s % 2 == 0);
  }
  // Written only at every other step, the output breaks nothing; written at none, it does.
  m.begin = [](S*) -> kelvo::host::TimedStep {
    return [](const StepTime&, const std::vector<const void*>&, const std::vector<void*>&) {};
  };
  const ConformanceReport idle = kelvo::host::checkConformance(space, m, runtimeOptions());
  ASSERT_TRUE(idle.failure) << idle.describe();
  EXPECT_EQ(idle.failure->invariant, "everyOutputElementWritten");
}

// The steps of a block's sample times merged: a discrete one with an offset, another discrete
// one, a constant one (the first step only) and a continuous one (every step).
TEST(ConformanceRunTime, StepsMergeTheBlocksSampleTimes) {
  ConformanceMethods m = toyMethods();
  m.setPortSampleTimes = [](S* s) {
    sysobj::ssSetNumSampleTimes(s, 4);
    const double periods[] = {0.02, 0.03, std::numeric_limits<double>::infinity(), 0};
    for (int i = 0; i < 4; ++i) sysobj::ssSetSampleTime(s, i, periods[i]);
    sysobj::ssSetOffsetTime(s, 0, 0.01);
  };
  m.begin = kelvo::host::startWith<TwoRates>();
  kelvo::host::Configuration c;
  c.inputs = {kelvo::host::Port{}.shape({1}).ts(0.01)};
  c.outputs = {kelvo::host::Port{}.dynamic()};
  c.params = {DialogValue::number(2)};
  ConformanceOptions options = runtimeOptions();
  options.steps = 5;
  seen().clear();
  const ConformanceReport r = kelvo::host::checkConformance("Toy", c, m, options);
  EXPECT_EQ(r.stepped, 1) << r.describe();
  ASSERT_GE(seen().size(), 5u);
  const double times[] = {0, 0.01, 0.03, 0.05, 0.06};
  const std::vector<std::vector<bool>> hits = {{false, true, true, true},
                                               {true, false, false, true},
                                               {true, true, false, true},
                                               {true, false, false, true},
                                               {false, true, false, true}};
  for (std::size_t s = 0; s < 5; ++s) {
    EXPECT_NEAR(seen()[s].time, times[s], 1e-12) << s;
    EXPECT_EQ(seen()[s].hits, hits[s]) << s;
  }
}

// startWith takes a step of pointers, of the buffers, or of the time and the buffers.
struct ByPointers {
  explicit ByPointers(S*) {}
  bool step(const void* in, void* out) {
    std::memcpy(out, in, sizeof(double));
    return true;
  }
};
struct ByBuffers {
  explicit ByBuffers(S*) {}
  void step(const std::vector<const void*>& in, const std::vector<void*>& out) {
    std::memcpy(out[0], in[0], sizeof(double));
  }
};

TEST(ConformanceRunTime, StartWithCallsEachFormOfStep) {
  kelvo::host::Block block("Toy", "model/Toy");
  const double in = 4.5;
  const std::vector<const void*> inputs{&in};
  for (const kelvo::host::TimedStart& start :
       {kelvo::host::startWith<ByPointers>(), kelvo::host::startWith<ByBuffers>()}) {
    double out = 0;
    const std::vector<void*> outputs{&out};
    start(block)(StepTime{}, inputs, outputs);
    EXPECT_EQ(out, 4.5);
  }
  double out = 0;
  const std::vector<void*> outputs{&out, &out};
  EXPECT_THROW(kelvo::host::startWith<ByPointers>()(block)(StepTime{}, inputs, outputs),
               std::invalid_argument);  // two outputs where the step takes one
  EXPECT_FALSE(kelvo::host::startWith<ByPointers>([](S*) { return false; })(block));
}

TEST(ConformanceRunTime, RefusesATunableParameterThatDoesNotExistAndAShareOutsideZeroToOne) {
  BlockSpace space = scalerSpace();
  space.tunable = {1};
  EXPECT_THROW(kelvo::host::checkConformance(space, scalerMethods(), runtimeOptions()),
               kelvo::host::ConformanceError);
  ConformanceOptions options = runtimeOptions();
  options.specialInputShare = 1.5;
  EXPECT_THROW(kelvo::host::checkConformance(scalerSpace(), scalerMethods(), options),
               kelvo::host::ConformanceError);
}

}  // namespace
