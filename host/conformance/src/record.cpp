// Recording what a configuration's runs did: two runs with different poison (built, set up,
// simulated, gone), and for a sample the allocation-failure sweep. Nothing here judges; what a
// run left in the ledger is written down and given back.

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "record.h"

namespace kelvo::host::conformance_detail {

std::string raisedText(const Raised& r) {
  std::string s = r.catalog() + ":" + r.key() + "(";
  for (std::size_t i = 0; i < r.msg.arguments().size(); ++i)
    s += (i ? ", " : "") + argumentText(r.msg.arguments()[i]);
  return s + ") [" + r.identifier + "]";
}

ConformanceMethods tracked(const ConformanceMethods& methods, Tracker& tracker) {
  ConformanceMethods m = methods;
  auto track = [&tracker](BlockMethods::Method& method, const char* name) {
    if (method)
      method = [&tracker, name, f = method](sysobj::SysObjAdaptorSFun* S) {
        tracker.call(name, [&] { f(S); });
      };
  };
  if (m.setup)
    m.setup = [&tracker, f = methods.setup](sysobj::SysObjAdaptorSFun* S) {
      return tracker.call("setup", [&] { return f(S); });
    };
  track(m.checkParameters, "setup (checkParameters)");
  track(m.setPortDataTypes, "setPortDataTypes");
  track(m.setPortDimensions, "setPortDimensions");
  track(m.setPortComplexity, "setPortComplexity");
  track(m.setPortSampleTimes, "setPortSampleTimes");
  track(m.createRuntimeParameters, "createRuntimeParameters");
  return m;
}

namespace {

void recordSetUp(const SetUpResult& r, const DiagnosticCount& count, const BlockState& state,
                 RunRecord& run) {
  run.passed = r.passed();
  run.phase = r.phase;
  run.raised = r.raised;
  run.diagnosticsMade = count.made();
  if (state.errorStatus != nullptr) run.errorStatus = state.errorStatus;
  run.outcome = r.passed() ? "set-up passed" : r.describe();
  run.endedAt = r.passed() ? "passed set-up" : r.phase + " answered false";
  if (r.raised) {
    run.outcome = r.phase + " raised " + raisedText(*r.raised);
    run.endedAt = r.phase + " raised " + r.raised->catalog() + ":" + r.raised->key();
  }
}

// The block's state as the run left it, set-up passed, stopped or thrown.
void recordState(const BlockState& state, RunRecord& run) {
  run.inputs = state.inputs;
  run.outputs = state.outputs;
  run.params = state.params.size();
  run.runTimeParams = state.runTimeParams.size();
  run.sampleTimes = state.sampleTimes.size();
  run.simMode = state.simMode;
  run.journal = state.journal;
}

// An exception other than a diagnostic, as data: the kit's index and argument errors are the
// block's calls refused.
Thrown thrownOf(const Tracker& tracker) {
  try {
    throw;
  } catch (const IndexError& e) {
    return {Thrown::Kind::Index, tracker.phase + ": " + e.what()};
  } catch (const ArgumentError& e) {
    return {Thrown::Kind::Argument, tracker.phase + ": " + e.what()};
  } catch (const std::exception& e) {
    return {Thrown::Kind::Other,
            fmt::format("{} threw {}: {}", tracker.phase, typeid(e).name(), e.what())};
  } catch (...) {
    return {Thrown::Kind::Other, tracker.phase + " threw an exception of no known type"};
  }
}

[[noreturn]] void kitFailed(const Tracker& tracker) {
  std::string what = "an exception of no known type";
  try {
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  throw std::logic_error(fmt::format(
      "conformance check: the kit's own code failed ({}), not the block: {}", tracker.phase, what));
}

void runBlock(const Subject& subject, const Configuration& configuration,
              const ConformanceMethods& methods, const SimulationPlan& plan, unsigned char poison,
              RunRecord& run) {
  Tracker tracker;
  Block block(subject.className, subject.path);
  try {
    configuration.applyTo(block);
    const ConformanceMethods m = tracked(methods, tracker);
    const DiagnosticCount count;
    const SetUpResult r = runSetUpPhases(block, m);
    recordSetUp(r, count, block.state(), run);
    if (run.passed && methods.timedStart() && plan.steps > 0)
      recordSimulation(block, methods, plan, poison, tracker, run.simulation);
    if (run.simulation.stepped) run.endedAt = plan.tunings.empty() ? "stepped" : "tuned";
  } catch (...) {
    if (!tracker.escapedFromBlock) kitFailed(tracker);
    run.thrown = thrownOf(tracker);
    if (run.outcome.empty()) run.outcome = "threw";
    if (run.endedAt.empty()) run.endedAt = tracker.phase + " threw";
  }
  recordState(block.state(), run);
}

// Whether a held object was acquired by a tuning.
TuningRecord* tuningOf(const HeldObject& o, long numbering, std::vector<TuningRecord>& tunings) {
  for (TuningRecord& t : tunings)
    if (t.numbering == numbering && o.acquisition >= t.firstAcquisition &&
        o.acquisition <= t.lastAcquisition)
      return &t;
  return nullptr;
}

// Runs the configuration and writes down what it left, a tuning's objects with the tuning.
RunRecord recordRun(const Subject& subject, const Configuration& configuration,
                    const ConformanceMethods& methods, const SimulationPlan& plan,
                    unsigned char poison) {
  RunRecord run;
  const LedgerMark mark = ledgerMark();
  runBlock(subject, configuration, methods, plan, poison, run);
  const long numbering = ledgerMark().numbering;
  for (const HeldObject& o : heldSince(mark)) {
    if (TuningRecord* t = tuningOf(o, numbering, run.simulation.tunings))
      t->left.push_back(o.describe());
    else
      run.left.push_back(o.describe());
  }
  releaseHeldSince(mark);
  return run;
}

// Set-up, start, the steps and the plan's tunings once under the sweep's failure plan; the first
// diagnostic ends the run.
kelvo::test::SweepOutcome simulatedOutcome(Block& block, const ConformanceMethods& tracked,
                                           const ConformanceMethods& methods,
                                           const SimulationPlan& plan, Tracker& tracker,
                                           bool& refusedAfterSetUp) {
  kelvo::test::SweepOutcome o = kelvo::test::setUpOutcome(block, tracked);
  refusedAfterSetUp = false;
  if (!o.returned || !o.phase.empty() || !methods.timedStart() || plan.steps <= 0) return o;
  refusedAfterSetUp = injectedFailures() == 0;
  SimulationRecord sim;
  try {
    recordSimulation(block, methods, plan, 0, tracker, sim);
  } catch (const std::bad_alloc&) {
    o.returned = false;
    o.outOfMemory = true;
    return o;
  }
  if (!sim.tunings.empty() && !sim.tunings.back().result.passed()) {
    o.phase = sim.tunings.back().result.phase;
    o.raised = sim.tunings.back().result.raised;
  } else if (sim.raised) {
    o.phase = sim.raisedIn;
    o.raised = sim.raised;
  }
  o.returned = !o.raised.has_value() && o.phase.empty();
  return o;
}

std::string planText(const kelvo::test::SweepRun& r) {
  return fmt::format("acquisition {} refused{}", r.k,
                     r.mode == FailMode::Once ? "" : " with every later one");
}

// Fails the k-th host acquisition of set-up, start, the steps and the plan's tunings, for every
// k; records each run up to the first one that sweepRunProblem refuses. An exception that is not
// a diagnostic ends the sweep as the block's finding, and what its run left is given back.
SweepRecord recordSweep(const Subject& subject, const Configuration& configuration,
                        const ConformanceMethods& methods, const SimulationPlan& plan) {
  SweepRecord sweep;
  std::unique_ptr<Block> block;
  Tracker tracker;
  const ConformanceMethods m = tracked(methods, tracker);
  const LedgerMark mark = ledgerMark();
  bool afterSetUp = false;
  try {
    kelvo::test::runSweep(
        [&] {
          block = std::make_unique<Block>(subject.className, subject.path);
          configuration.applyTo(*block);
        },
        [&] { return simulatedOutcome(*block, m, methods, plan, tracker, afterSetUp); },
        [&] { block.reset(); }, kAllResources,
        [&](const kelvo::test::SweepRun& r) {
          SweptRun run{planText(r), r.injected, r.outcome, {}, afterSetUp};
          for (const HeldObject& h : r.left) run.left.push_back(h.describe());
          sweep.runs.push_back(std::move(run));
          return !sweepRunProblem(subject, sweep.runs.back());
        });
  } catch (...) {
    if (!tracker.escapedFromBlock) kitFailed(tracker);
    sweep.thrown = thrownOf(tracker);
    block.reset();
    // What the throwing run left is reported and given back, as for any run.
    for (const HeldObject& h : releaseHeldSince(mark)) sweep.left.push_back(h.describe());
  }
  block.reset();
  return sweep;
}

// The plan of a configuration's runs, decided from the configuration itself: whether its inputs
// carry special values, and (for tuned runs) which tunable parameter is tuned to what.
SimulationPlan planOf(const Subject& subject, const Configuration& configuration,
                      const ConformanceOptions& options, bool tuned) {
  const std::uint64_t h = configurationHash(configuration);
  SimulationPlan plan;
  plan.steps = options.steps;
  plan.specialInputs = static_cast<double>(h % 1000) < options.specialInputShare * 1000;
  if (!tuned || subject.tunables.empty() || options.steps < 2) return plan;
  const Tunable& t = subject.tunables[(h >> 10) % subject.tunables.size()];
  const auto current = static_cast<std::size_t>(t.param) < configuration.params.size()
                           ? configuration.params[static_cast<std::size_t>(t.param)].code()
                           : std::string();
  // One of the kit's corner dialog values (a user can type any of them, but cannot make a value
  // missing), then a valid value other than the current one where there is one.
  std::vector<DialogValue> corners = cornerDialogValues();
  corners.erase(
      std::remove_if(corners.begin(), corners.end(),
                     [](const DialogValue& v) { return v.kind == DialogValue::Kind::Missing; }),
      corners.end());
  if (options.steps >= 3)
    plan.tunings.push_back(
        {t.param, corners[(h >> 20) % corners.size()], false, options.steps / 3});
  std::vector<DialogValue> others;
  for (const DialogValue& v : t.valid)
    if (v.code() != current) others.push_back(v);
  if (others.empty()) others = t.valid;
  if (!others.empty())
    plan.tunings.push_back(
        {t.param, others[(h >> 30) % others.size()], true, 2 * options.steps / 3});
  return plan;
}

}  // namespace

Subject subjectOf(const BlockSpace& space) {
  Subject s{space.className, space.path, space.ownCatalogs, {}};
  for (const int p : space.tunable) {
    Tunable t{p, {}};
    if (p >= 0 && static_cast<std::size_t>(p) < space.params.size())
      t.valid = space.params[static_cast<std::size_t>(p)].valid;
    s.tunables.push_back(std::move(t));
  }
  return s;
}

Record record(const Subject& subject, const Configuration& configuration,
              const ConformanceMethods& methods, const ConformanceOptions& options, bool sweep) {
  constexpr unsigned char kPoisonA = 0x7F;
  constexpr unsigned char kPoisonB = 0x80;
  const SimulationPlan plain = planOf(subject, configuration, options, false);
  const SimulationPlan tuned = planOf(subject, configuration, options, true);
  Record r{subject, options.strict, {}, {}, std::nullopt, std::nullopt, std::nullopt};
  r.first = recordRun(subject, configuration, methods, plain, kPoisonA);
  r.second = recordRun(subject, configuration, methods, plain, kPoisonB);
  if (!tuned.tunings.empty() && r.first.simulation.stepped && !r.first.simulation.raised &&
      !r.first.thrown) {
    r.tunedFirst = recordRun(subject, configuration, methods, tuned, kPoisonA);
    r.tunedSecond = recordRun(subject, configuration, methods, tuned, kPoisonB);
  }
  if (sweep && r.first.passed && !r.first.thrown) {
    // A valid tuning is swept; a corner value may rightly be refused with a diagnostic of its own.
    SimulationPlan swept = r.tunedFirst ? tuned : plain;
    swept.tunings.erase(std::remove_if(swept.tunings.begin(), swept.tunings.end(),
                                       [](const Tuning& t) { return !t.valid; }),
                        swept.tunings.end());
    swept.stopAtRefusedTuning = true;
    r.sweep = recordSweep(subject, configuration, methods, swept);
  }
  return r;
}

}  // namespace kelvo::host::conformance_detail
