// Exploration where the build has no RapidCheck: none; the check runs the fixed list alone.

#include "conformance_internal.h"

namespace kelvo::host {

bool conformanceExplores() { return false; }

namespace conformance_detail {

Generate spaceGenerator(const BlockSpace& /*space*/, const ConformanceOptions& /*options*/) {
  return {};
}

}  // namespace conformance_detail
}  // namespace kelvo::host
