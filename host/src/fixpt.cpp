// The host's fixed-point core: block properties and the contexts they bind.

#include <algorithm>
#include <vector>

#include "datatypes_internal.h"
#include "fxp/fxp_core.h"
#include "kelvo_host/datatypes.h"

namespace {

// Bound block properties of this thread, innermost last.
thread_local std::vector<const fxpBlockProperties*> tBound;

void unbind(const fxpBlockProperties* props) {
  const auto it = std::find(tBound.begin(), tBound.end(), props);
  if (it != tBound.end()) tBound.erase(it);
}

}  // namespace

fxpBlockProperties::~fxpBlockProperties() {
  if (bound_) unbind(this);
}

void fxpBlockProp_SetOstx(fxpBlockProperties* props, const char* blockPath) {
  if (props->bound_) unbind(props);
  props->blockPath_ = blockPath == nullptr ? "" : blockPath;
  props->bound_ = true;
  tBound.push_back(props);
}

namespace kelvo::host {

int boundBlockContexts() { return static_cast<int>(tBound.size()); }

namespace detail {

std::string currentBlockContext() {
  return tBound.empty() ? std::string() : tBound.back()->blockPath();
}

// Contexts still bound here belong to objects of an earlier test that are gone or still alive on
// purpose; forget them so a new test starts from none.
void resetBlockContexts() { tBound.clear(); }

}  // namespace detail
}  // namespace kelvo::host
