// The journal of host calls: what a test reads from it.

#include "kelvo_host/journal.h"

#include <algorithm>
#include <ostream>

namespace kelvo::host {

std::ostream& operator<<(std::ostream& os, const HostCall& call) {
  return os << call.function << '(' << call.index << ") = " << call.value;
}

std::vector<HostCall> Journal::of(std::string_view function) const {
  std::vector<HostCall> calls;
  std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(calls),
               [&](const HostCall& c) { return c.function == function; });
  return calls;
}

std::size_t Journal::count(std::string_view function) const {
  return static_cast<std::size_t>(std::count_if(
      calls_.begin(), calls_.end(), [&](const HostCall& c) { return c.function == function; }));
}

int Journal::highestIndex(std::string_view prefix) const {
  int highest = -1;
  for (const HostCall& c : calls_)
    if (c.function.substr(0, prefix.size()) == prefix) highest = std::max(highest, c.index);
  return highest;
}

}  // namespace kelvo::host
