// Allocation-failure sweeps: run a call with its k-th host acquisition failing, for k = 1, 2, ...
// until it completes with no failure injected, once with only the k-th acquisition failing and once
// with every acquisition from the k-th on failing. After every run nothing may be outstanding.
#pragma once

#include <functional>
#include <optional>

#include "host_test.h"

namespace kelvo::test {

// What one run did: returned normally, raised a diagnostic, or let the host's std::bad_alloc
// through (creators of host arrays, texts and diagnostics throw it when they are refused).
struct SweepOutcome {
  bool returned = false;
  std::optional<Raised> raised;
  bool outOfMemory = false;
};

// Checks one run in which a failure was injected (use EXPECT_* inside).
using SweepCheck = std::function<void(const SweepOutcome&)>;

// Sweeps `call` over every acquisition of the selected kinds; returns the number of runs in which
// a failure was injected, and fails the test when there was none (a sweep must not pass vacuously).
int sweepAcquisitionFailures(const std::function<void()>& call, const SweepCheck& onFailure,
                             unsigned kinds = kelvo::host::kAllResources);

// The usual expectation: the library raised "memoryAllocationFailed", or the host's own
// out-of-memory exception passed through; `nullAnswerAllowed` also accepts a normal return.
SweepCheck expectOutOfMemory(bool nullAnswerAllowed = false);

}  // namespace kelvo::test
