// The journal of host calls: what a test reads from it, and the process-wide journal of the host
// calls that take no block.

#include "kelvo_host/journal.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <ostream>

#include "host_internal.h"

namespace kelvo::host {

const char* callKindName(CallKind kind) {
  // In the order of the enumeration.
  constexpr const char* kNames[] = {
      "none",        "input port", "output port", "dialog parameter", "run-time parameter",
      "sample time", "data type"};
  const auto at = static_cast<std::size_t>(kind);
  return at < std::size(kNames) ? kNames[at] : "none";
}

std::ostream& operator<<(std::ostream& os, const HostCall& call) {
  return os << call.function << '(' << call.index << ") = " << call.value;
}

namespace {

// The calls for which `matches` holds, in order.
template <class Match>
std::vector<HostCall> callsWhere(const std::vector<HostCall>& calls, Match matches) {
  std::vector<HostCall> found;
  std::copy_if(calls.begin(), calls.end(), std::back_inserter(found), matches);
  return found;
}
// The index `pick` keeps of those calls (the higher or the lower of two), starting from `none`.
template <class Match, class Pick>
int indexWhere(const std::vector<HostCall>& calls, Match matches, int none, Pick pick) {
  int kept = none;
  for (const HostCall& c : calls)
    if (matches(c)) kept = pick(kept, c.index);
  return kept;
}
constexpr auto higher = [](int a, int b) { return std::max(a, b); };
constexpr auto lower = [](int a, int b) { return std::min(a, b); };

auto named(std::string_view function) {
  return [function](const HostCall& c) { return c.function == function; };
}
auto startingWith(std::string_view prefix) {
  return [prefix](const HostCall& c) { return c.function.substr(0, prefix.size()) == prefix; };
}
auto ofKind(CallKind kind) {
  return [kind](const HostCall& c) { return c.kind == kind; };
}

}  // namespace

std::vector<HostCall> Journal::of(std::string_view function) const {
  return callsWhere(calls_, named(function));
}
std::vector<HostCall> Journal::of(CallKind kind) const { return callsWhere(calls_, ofKind(kind)); }

std::size_t Journal::count(std::string_view function) const {
  return static_cast<std::size_t>(std::count_if(calls_.begin(), calls_.end(), named(function)));
}

std::vector<int> Journal::indices(std::string_view function) const {
  std::vector<int> found;
  const auto matches = named(function);
  for (const HostCall& c : calls_)
    if (matches(c)) found.push_back(c.index);
  return found;
}

int Journal::highestIndex(std::string_view prefix) const {
  return indexWhere(calls_, startingWith(prefix), kNoCallHighest, higher);
}
int Journal::lowestIndex(std::string_view prefix) const {
  return indexWhere(calls_, startingWith(prefix), kNoCallLowest, lower);
}
int Journal::highestIndex(CallKind kind) const {
  return indexWhere(calls_, ofKind(kind), kNoCallHighest, higher);
}
int Journal::lowestIndex(CallKind kind) const {
  return indexWhere(calls_, ofKind(kind), kNoCallLowest, lower);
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
