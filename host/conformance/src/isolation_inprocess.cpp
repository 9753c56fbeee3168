// The checks run in the test's own process, one after another: a crash or a hang of the block ends
// the test. Used until a platform has its own isolation.

#include <string>

#include "isolation.h"

namespace kelvo::host::conformance_detail {

std::vector<Outcome> runChecks(std::size_t count, const std::function<Outcome(std::size_t)>& check,
                               const std::function<std::string(std::size_t)>& /*describe*/,
                               const std::function<bool(const Outcome&)>& stopAt,
                               const IsolationOptions& /*options*/) {
  std::vector<Outcome> outcomes;
  for (std::size_t i = 0; i < count; ++i) {
    outcomes.push_back(check(i));
    if (stopAt(outcomes.back())) break;
  }
  return outcomes;
}

void phaseBegins(std::string_view /*phase*/) {}

}  // namespace kelvo::host::conformance_detail
