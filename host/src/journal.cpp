// The journal of host calls: what a test reads from it, and the process-wide journal of the host
// calls that take no block.

#include "kelvo_host/journal.h"

#include <algorithm>
#include <mutex>
#include <ostream>

#include "host_internal.h"

namespace kelvo::host {

std::ostream& operator<<(std::ostream& os, const HostCall& call) {
  return os << call.function << '(' << call.index << ") = " << call.value;
}

// Matches the whole function name and keeps the order of recording, unlike the index searches
// below, which match by prefix.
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

// Without a matching call the result is kNoCallHighest. substr cuts at the end of a short name, so
// a name shorter than the prefix simply does not match, while an empty prefix matches all calls.
int Journal::highestIndex(std::string_view prefix) const {
  int highest = kNoCallHighest;
  for (const HostCall& c : calls_)
    if (c.function.substr(0, prefix.size()) == prefix) highest = std::max(highest, c.index);
  return highest;
}

// Mirror of highestIndex, with kNoCallLowest as the answer when nothing matches.
int Journal::lowestIndex(std::string_view prefix) const {
  int lowest = kNoCallLowest;
  for (const HostCall& c : calls_)
    if (c.function.substr(0, prefix.size()) == prefix) lowest = std::min(lowest, c.index);
  return lowest;
}

namespace {

// Text services run on any thread that renders a message, so the record is guarded.
struct HostRecord {
  // Sets the same capacity that resetHostJournal restores, so a first test and later ones start
  // alike.
  HostRecord() { calls.capacity = kDefaultHostJournalCapacity; }
  std::mutex mutex;
  Journal calls;
  std::vector<std::string> typeNameContexts;
};
HostRecord& hostRecord() {
  static HostRecord r;
  return r;
}

}  // namespace

// Returns a copy taken under the lock; a reference would let the caller read while another thread
// records.
Journal hostJournal() {
  HostRecord& r = hostRecord();
  std::lock_guard lock(r.mutex);
  return r.calls;
}

// Holds until the next call or until resetHostJournal puts the default back.
void setHostJournalCapacity(std::size_t calls) {
  HostRecord& r = hostRecord();
  std::lock_guard lock(r.mutex);
  r.calls.capacity = calls;
}

std::vector<std::string> typeNameContexts() {
  HostRecord& r = hostRecord();
  std::lock_guard lock(r.mutex);
  return r.typeNameContexts;
}

namespace detail {

void recordTextRequest(std::string_view service, bool localized) {
  HostRecord& r = hostRecord();
  std::lock_guard lock(r.mutex);
  // These services have no index, so -1 is recorded, with the localized flag as the value.
  r.calls.record(service, -1, localized ? 1 : 0);
}

void recordTypeNameRequest(const std::string* boundPath) {
  HostRecord& r = hostRecord();
  std::lock_guard lock(r.mutex);
  // The journal may decline a call once its capacity is reached. Comparing the sizes before and
  // after tells whether this one was kept, so a path is stored for kept type-name calls alone and
  // the two lists stay in step.
  const std::size_t kept = r.calls.calls().size();
  r.calls.record("fxpDataTypeNameCreate", -1, boundPath != nullptr ? 1 : 0);
  if (r.calls.calls().size() != kept)
    r.typeNameContexts.push_back(boundPath != nullptr ? *boundPath : std::string());
}

void resetHostJournal() {
  HostRecord& r = hostRecord();
  std::lock_guard lock(r.mutex);
  r.calls.clear();
  r.calls.capacity = kDefaultHostJournalCapacity;
  r.typeNameContexts.clear();
}

}  // namespace detail
}  // namespace kelvo::host
