// The allocation-failure sweeps of the GoogleTest kit.

#include <new>
#include <string>

#include "kelvo_host/gtest.h"

namespace kelvo::test {
namespace {

// Repeats a call while refusing its k-th host acquisition, raising k until a run finishes with
// nothing refused, and turns what each run did into test failures. The public sweeps wrap the call
// so that it yields a SweepOutcome, then go through expectSweep to runSweep, which arms the plan,
// cleans up and hands each SweepRun to expectRun. The failure plan and the ledger are host-wide
// state, so runs must follow one another: prepare, arm, run, disarm, finish, inspect.
SweepOutcome runOnce(const std::function<void()>& call) {
  SweepOutcome outcome;
  try {
    outcome.raised = kelvo::host::captureRaised(call);
    outcome.returned = !outcome.raised.has_value();
  } catch (const std::bad_alloc&) {
    outcome.outOfMemory = true;
  }
  return outcome;
}

std::string planText(const SweepRun& run) {
  return std::string(run.mode == kelvo::host::FailMode::Once ? "fail once" : "fail from k on") +
         ", k = " + std::to_string(run.k);
}

// The test failures of one run of a gtest sweep; answers whether the run was one with an injected
// failure.
bool expectRun(const SweepRun& run, const SweepCheck& onFailure) {
  SCOPED_TRACE(planText(run));
  if (!run.left.empty()) {
    std::string listing;
    for (const kelvo::host::HeldObject& o : run.left) listing += "\n  " + o.describe();
    ADD_FAILURE() << "host objects outstanding after the run:" << listing;
  }
  // With nothing refused the call must succeed outright. The phase is tested too, because a set-up
  // stopped by setup answering false raises nothing and still counts as returned.
  if (run.injected == 0) {
    EXPECT_TRUE(run.outcome.returned && run.outcome.phase.empty())
        << "the call failed although no failure was injected"
        << (run.outcome.raised ? ": " + describe(*run.outcome.raised) : std::string());
    return false;
  }
  onFailure(run.outcome);
  return true;
}

int expectSweep(const std::function<void()>& prepare, const std::function<SweepOutcome()>& run,
                const std::function<void()>& finish, const SweepCheck& onFailure,
                kelvo::host::Resource kinds) {
  int injectedRuns = 0;
  // The visitor keeps answering true, so a failed expectation does not cut the sweep short and a
  // false result means a mode hit the run limit.
  const bool completed = runSweep(prepare, run, finish, kinds, [&](const SweepRun& r) {
    if (expectRun(r, onFailure)) ++injectedRuns;
    return true;
  });
  EXPECT_TRUE(completed) << "the call never completed";
  EXPECT_GT(injectedRuns, 0) << "no acquisition was ever failed: the sweep tested nothing";
  return injectedRuns;
}

}  // namespace

bool runSweep(const std::function<void()>& prepare, const std::function<SweepOutcome()>& run,
              const std::function<void()>& finish, kelvo::host::Resource kinds,
              const std::function<bool(const SweepRun&)>& visit) {
  constexpr long kLimit = 100000;  // a call needing more acquisitions than this is a fault itself
  bool completedBoth = true;
  for (const auto mode : {kelvo::host::FailMode::Once, kelvo::host::FailMode::FromNthOn}) {
    bool completed = false;
    // A call that makes three acquisitions and gives up at the first refusal has failing runs at k
    // = 1, 2 and 3; k = 4 injects nothing and ends the mode. Over both modes that is six injected
    // runs.
    for (long k = 1; k <= kLimit && !completed; ++k) {
      if (prepare) prepare();
      const kelvo::host::LedgerMark mark = kelvo::host::ledgerMark();
      SweepRun r;
      r.mode = mode;
      r.k = k;
      kelvo::host::failAcquisition(k, mode, kinds);
      try {
        r.outcome = run();
      } catch (...) {
        // Disarm before finish and before rethrowing, or the plan would stay in force for cleanup
        // and later code.
        kelvo::host::clearFailurePlan();
        if (finish) finish();
        throw;
      }
      r.injected = kelvo::host::injectedFailures();
      kelvo::host::clearFailurePlan();
      if (finish) finish();
      // Taken after finish, so objects freed with the block are not listed as left over.
      r.left = kelvo::host::heldSince(mark);
      if (!r.left.empty()) kelvo::host::releaseHeldSince(mark);
      completed = r.injected == 0;
      if (!visit(r)) return false;
    }
    completedBoth = completedBoth && completed;
  }
  return completedBoth;
}

int sweepAcquisitionFailures(const std::function<void()>& call, const SweepCheck& onFailure,
                             kelvo::host::Resource kinds) {
  return expectSweep(
      nullptr, [&] { return runOnce(call); }, nullptr, onFailure, kinds);
}

SweepOutcome setUpOutcome(Block& block, const kelvo::host::BlockMethods& methods) {
  SweepOutcome outcome;
  try {
    kelvo::host::SetUpResult r = kelvo::host::runSetUpPhases(block, methods);
    outcome.phase = r.phase;
    outcome.raised = std::move(r.raised);
    outcome.returned = !outcome.raised.has_value();
  } catch (const std::bad_alloc&) {
    outcome.outOfMemory = true;
  }
  return outcome;
}

int sweepSetUpFailures(const std::function<std::unique_ptr<Block>()>& build,
                       const kelvo::host::BlockMethods& methods, const SweepCheck& onFailure,
                       kelvo::host::Resource kinds) {
  std::unique_ptr<Block> block;
  // The three callbacks share this one block by reference; resetting it in finish destroys it
  // before the leftovers are listed.
  return expectSweep([&] { block = build(); }, [&] { return setUpOutcome(*block, methods); },
                     [&] { block.reset(); }, onFailure, kinds);
}

// The flag is captured by value because the returned check outlives this call.
SweepCheck expectOutOfMemory(bool nullAnswerAllowed) {
  return [nullAnswerAllowed](const SweepOutcome& o) {
    if (o.raised) {
      EXPECT_EQ(o.raised->key(), "memoryAllocationFailed") << describe(*o.raised);
    } else if (o.returned) {
      EXPECT_TRUE(nullAnswerAllowed) << "the call returned normally under a refused acquisition";
    } else {
      EXPECT_TRUE(o.outOfMemory);
    }
  };
}

}  // namespace kelvo::test
