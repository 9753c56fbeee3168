// The allocation-failure sweep of the GoogleTest kit.

#include "kelvo_host/gtest.h"

#include <new>
#include <string>

namespace kelvo::test {
namespace {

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

bool sameCounts(const kelvo::host::Outstanding& a, const kelvo::host::Outstanding& b) {
  return a.allocations == b.allocations && a.arrays == b.arrays && a.texts == b.texts &&
         a.diagnostics == b.diagnostics;
}

}  // namespace

int sweepAcquisitionFailures(const std::function<void()>& call, const SweepCheck& onFailure,
                             kelvo::host::Resource kinds) {
  constexpr long kLimit = 100000;  // a call needing more acquisitions than this is a fault itself
  int injectedRuns = 0;
  for (const auto mode : {kelvo::host::FailMode::Once, kelvo::host::FailMode::FromNthOn}) {
    bool completed = false;
    for (long k = 1; k <= kLimit && !completed; ++k) {
      SCOPED_TRACE(
          std::string(mode == kelvo::host::FailMode::Once ? "fail once" : "fail from k on") +
          ", k = " + std::to_string(k));
      const auto before = kelvo::host::outstanding();
      kelvo::host::failAcquisition(k, mode, kinds);
      const SweepOutcome outcome = runOnce(call);
      const long injected = kelvo::host::injectedFailures();
      kelvo::host::clearFailurePlan();
      const auto after = kelvo::host::outstanding();
      EXPECT_TRUE(sameCounts(before, after))
          << "outstanding before: " << before.describe() << "; after: " << after.describe();
      if (injected == 0) {
        EXPECT_TRUE(outcome.returned) << "the call failed although no failure was injected";
        completed = true;
      } else {
        ++injectedRuns;
        onFailure(outcome);
      }
    }
    EXPECT_TRUE(completed) << "the call never completed";
  }
  EXPECT_GT(injectedRuns, 0) << "no acquisition was ever failed: the sweep tested nothing";
  return injectedRuns;
}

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
