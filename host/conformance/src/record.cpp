// Recording what a configuration's runs did: two runs with different poison (built, set up,
// simulated, gone), and for a sample the allocation-failure sweep. Nothing here judges; what a
// run left in the ledger is written down and given back.

#include <fmt/format.h>

#include <exception>
#include <memory>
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

// The diagnostics set-up made and did not spend on a warning, counted from the ledger.
struct DiagnosticCount {
  LedgerMark mark = ledgerMark();
  std::size_t catalogWarnings = catalogWarningsIssued();
  long made() const {
    return acquiredSince(mark, Resource::Diagnostic) -
           static_cast<long>(catalogWarningsIssued() - catalogWarnings);
  }
};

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

// An exception other than a diagnostic: the block's when it left one of its methods (the kit's
// index and argument errors are the block's calls refused), else the kit's own failure.
Violation blockException(const Tracker& tracker) {
  try {
    throw;
  } catch (const IndexError& e) {
    return {"indexWithinBlock", tracker.phase + ": " + e.what()};
  } catch (const ArgumentError& e) {
    return {"hostAcceptsArguments", tracker.phase + ": " + e.what()};
  } catch (const std::exception& e) {
    return {"noOtherException",
            fmt::format("{} threw {}: {}", tracker.phase, typeid(e).name(), e.what())};
  } catch (...) {
    return {"noOtherException", tracker.phase + " threw an exception of no known type"};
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
              const ConformanceMethods& methods, const ConformanceOptions& options,
              unsigned char poison, RunRecord& run) {
  Tracker tracker;
  Block block(subject.className, subject.path);
  try {
    configuration.applyTo(block);
    const ConformanceMethods m = tracked(methods, tracker);
    const DiagnosticCount count;
    const SetUpResult r = runSetUpPhases(block, m);
    recordSetUp(r, count, block.state(), run);
    if (run.passed && methods.start && options.steps > 0)
      recordSimulation(block, methods, options.steps, poison, tracker, run.simulation);
    if (run.simulation.stepped) run.endedAt = "stepped";
  } catch (...) {
    if (!tracker.escapedFromBlock) kitFailed(tracker);
    run.thrown = blockException(tracker);
    if (run.outcome.empty()) run.outcome = "threw";
    if (run.endedAt.empty()) run.endedAt = tracker.phase + " threw";
  }
  recordState(block.state(), run);
}

RunRecord recordRun(const Subject& subject, const Configuration& configuration,
                    const ConformanceMethods& methods, const ConformanceOptions& options,
                    unsigned char poison) {
  RunRecord run;
  const LedgerMark mark = ledgerMark();
  runBlock(subject, configuration, methods, options, poison, run);
  for (const HeldObject& o : heldSince(mark)) run.left.push_back(o.describe());
  if (!run.left.empty()) releaseHeldSince(mark);
  return run;
}

std::string planText(const kelvo::test::SweepRun& r) {
  return fmt::format("acquisition {} refused{}", r.k,
                     r.mode == FailMode::Once ? "" : " with every later one");
}

// Fails the k-th host acquisition of set-up, for every k; records each run up to the first one
// that sweepRunProblem refuses.
SweepRecord recordSweep(const Subject& subject, const Configuration& configuration,
                        const ConformanceMethods& methods) {
  SweepRecord sweep;
  std::unique_ptr<Block> block;
  Tracker tracker;
  const ConformanceMethods m = tracked(methods, tracker);
  try {
    kelvo::test::runSweep(
        [&] {
          block = std::make_unique<Block>(subject.className, subject.path);
          configuration.applyTo(*block);
        },
        [&] { return kelvo::test::setUpOutcome(*block, m); }, [&] { block.reset(); }, kAllResources,
        [&](const kelvo::test::SweepRun& r) {
          SweptRun run{planText(r), r.injected, r.outcome, {}};
          for (const HeldObject& h : r.left) run.left.push_back(h.describe());
          sweep.runs.push_back(std::move(run));
          return !sweepRunProblem(subject, sweep.runs.back());
        });
  } catch (...) {
    sweep.thrown = blockException(tracker);
    sweep.thrown->invariant = "outOfMemoryHandled";
  }
  block.reset();
  return sweep;
}

}  // namespace

Record record(const Subject& subject, const Configuration& configuration,
              const ConformanceMethods& methods, const ConformanceOptions& options, bool sweep) {
  constexpr unsigned char kPoisonA = 0x7F;
  constexpr unsigned char kPoisonB = 0x80;
  Record r{subject, options.strict, {}, {}, std::nullopt};
  r.first = recordRun(subject, configuration, methods, options, kPoisonA);
  r.second = recordRun(subject, configuration, methods, options, kPoisonB);
  if (sweep && r.first.passed && !r.first.thrown)
    r.sweep = recordSweep(subject, configuration, methods);
  return r;
}

}  // namespace kelvo::host::conformance_detail
