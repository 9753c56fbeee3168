// The choice whether to isolate checks, and the plain run of checks in the test's own process that
// every platform falls back to.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "isolation_common.h"
#include "kelvo_host/conformance.h"

namespace kelvo::host::conformance_detail {

bool processesWanted(const IsolationOptions& options) {
  // The negated comparison refuses NaN as well. Both options are validated before the environment
  // is read, so bad ones throw even when isolation is switched off.
  if (!(options.timeLimit > 0) || !std::isfinite(options.timeLimit))
    throw ConformanceError(
        "conformance check: the time limit must be a number of seconds above 0, not " +
        secondsText(options.timeLimit));
  if (options.batch == 0)
    throw ConformanceError("conformance check: a worker's batch must hold at least one check");
  const char* env = std::getenv("KELVO_CONFORMANCE_PROCESSES");
  // Only the exact text "0" switches the processes off; another value leaves the choice to
  // options.processes.
  if (env != nullptr && std::strcmp(env, "0") == 0) return false;
  return options.processes;
}

std::vector<Outcome> runChecksInProcess(std::size_t count,
                                        const std::function<Outcome(std::size_t)>& check,
                                        const std::function<bool(const Outcome&)>& stopAt) {
  std::vector<Outcome> outcomes;
  for (std::size_t i = 0; i < count; ++i) {
    // The outcome is stored before stopAt sees it, so the one that ends the loop is part of the
    // result.
    outcomes.push_back(check(i));
    if (stopAt(outcomes.back())) break;
  }
  return outcomes;
}

// Caps long limits: 5 stays 5, while 1e9 becomes 1e6.
double watchedLimit(double timeLimit) { return std::min(timeLimit, 1e6); }

std::string secondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return text;
}

}  // namespace kelvo::host::conformance_detail
