// Running configurations' checks so that a crash or a hang of the block under check becomes a
// finding instead of the end of the test.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "outcome.h"

namespace kelvo::host::conformance_detail {

struct IsolationOptions {
  // Run the checks in worker processes where the platform can (fork on POSIX systems).
  bool processes = true;
  // Seconds one phase, step or tuning may run (counted from the last phaseBegins) before the
  // check is ended as a hang; above 0.
  double timeLimit = 5;
  // Checks a worker process runs before the next one starts. A fork and an exit cost about as much
  // as checking a few tens of configurations; a batch of 64 made the example block's check about a
  // third slower, one of 256 by a tenth.
  std::size_t batch = 256;
};

// Runs check(0), check(1), ... check(count - 1) in order and returns their outcomes, up to and
// including the first one for which stopAt answers true. A check whose process dies by a signal
// gives the violation "noCrash", one that stays in a phase past the time limit "withinTimeLimit",
// both naming the phase. describe(i) is the text that identifies check i (its snippet), printed
// before it runs where a crash cannot be survived.
std::vector<Outcome> runChecks(std::size_t count, const std::function<Outcome(std::size_t)>& check,
                               const std::function<std::string(std::size_t)>& describe,
                               const std::function<bool(const Outcome&)>& stopAt,
                               const IsolationOptions& options);

// Whether runChecks with these options runs the checks in worker processes here and now, so that
// a crash or a hang becomes an outcome: on POSIX systems with options.processes on, no
// KELVO_CONFORMANCE_PROCESSES=0 in the environment, no ThreadSanitizer and no other thread running.
// Elsewhere a crash or a hang ends the process, on Windows with the configuration printed first.
bool isolatesInProcesses(const IsolationOptions& options);

// Said by the check as each phase, step or tuning of the block begins ("setup",
// "step 3 at t = 0.03", "tuning parameter 1"): the time limit counts from here, and a crash or a
// hang is reported in the phase named last.
void phaseBegins(std::string_view phase);

// Said by the check when the block's phase is over and the check's own code runs again (judging
// what the phase left): from here to the next phaseBegins a crash is the check's own fault, never
// the block's, and the block's time limit does not count. Without it the phase named last lasts
// until the check returns.
void phaseEnds();

}  // namespace kelvo::host::conformance_detail
