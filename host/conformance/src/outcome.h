// What checking one configuration gives back: small and plain, so that it can cross from a worker
// process to the check that runs it (isolation.h).
#pragma once

#include <optional>
#include <string>

namespace kelvo::host::conformance_detail {

// An invariant a configuration broke, and what was seen.
struct Violation {
  std::string invariant;
  std::string detail;
};

// One configuration's check: the invariant it broke (if any), and how far it got, for the
// report's coverage table.
struct Outcome {
  std::optional<Violation> violation;
  // Where the configuration ended: "setPortDataTypes raised dspshared:system:settingWrong3",
  // "passed set-up", "stepped", "tuned", "swept", ...; one row of the coverage table each.
  std::string endedAt;
  bool passedSetUp = false;
  bool stepped = false;
  bool tuned = false;
  bool swept = false;
};

}  // namespace kelvo::host::conformance_detail
