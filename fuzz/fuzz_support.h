// Checks the fuzz targets share: whether a raised diagnostic is one of the message list with the
// list's argument count, and whether the host got back everything it handed out.
#pragma once

#include <cstdlib>

#include "kelvo_host/host.h"
#include "kelvo_sim_common/message_list.h"

namespace kelvo::fuzz {

inline bool listedWithArity(const kelvo::host::Raised& r) {
  for (const auto& m : KelvoSimCommon::msg::kMessageList)
    if (r.catalog() == m.catalog && r.key() == m.key) return r.msg.arguments().size() == m.arity;
  return false;
}

inline bool sameOutstanding(const kelvo::host::Outstanding& a, const kelvo::host::Outstanding& b) {
  return a.allocations == b.allocations && a.arrays == b.arrays && a.texts == b.texts &&
         a.diagnostics == b.diagnostics;
}

// Resets the host for one input and, when the input is done, aborts if anything the host handed out
// during it is still outstanding.
class LeakGuard {
 public:
  LeakGuard() {
    kelvo::host::resetHost();
    before_ = kelvo::host::outstanding();
  }
  ~LeakGuard() {
    if (!sameOutstanding(before_, kelvo::host::outstanding())) std::abort();
  }
  LeakGuard(const LeakGuard&) = delete;
  LeakGuard& operator=(const LeakGuard&) = delete;

 private:
  kelvo::host::Outstanding before_;
};

}  // namespace kelvo::fuzz
