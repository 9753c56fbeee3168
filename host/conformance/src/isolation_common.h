// What the platforms' runChecks share: the choice whether to isolate, and the plain run of checks
// one after another in the test's own process.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "isolation.h"
#include "outcome.h"

namespace kelvo::host::conformance_detail {

// Whether runChecks should isolate the checks: options.processes, unless the environment says
// KELVO_CONFORMANCE_PROCESSES=0. Throws ConformanceError for a time limit that is not above 0 or a
// batch of 0 checks.
bool processesWanted(const IsolationOptions& options);

// check(0), check(1), ... in this process, up to and including the first outcome stopAt takes.
std::vector<Outcome> runChecksInProcess(std::size_t count,
                                        const std::function<Outcome(std::size_t)>& check,
                                        const std::function<bool(const Outcome&)>& stopAt);

// The time limit the watch counts with: `timeLimit`, but at most a million seconds, so that a limit
// meant as "none" (1e300, say) still fits the clocks' integers instead of overflowing them into a
// deadline already past.
double watchedLimit(double timeLimit);

// "0.2", "5": a time limit as the messages print it.
std::string secondsText(double seconds);

}  // namespace kelvo::host::conformance_detail
