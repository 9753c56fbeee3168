// The host's ledger: it counts every object the host hands out (allocations, arrays, texts,
// diagnostics) and has not had back, keeps each live one by address with the number of the
// acquisition that handed it out, so a test or the conformance check lists and gives back what a
// run left (marks), and carries the failure plan that makes a chosen acquisition fail.

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <unordered_map>

#include "brsv_services.h"
#include "host_internal.h"
#include "ut/utility.h"

namespace kelvo::host {
namespace {

// Objects now outstanding, indexed by slot: raised by a granted acquire and lowered by release.
std::atomic<long> gCounts[4];
std::atomic<long> gGrantedByKind[4];  // never reset: marks count from them

int slot(Resource kind) {
  switch (kind) {
    case Resource::Allocation:
      return 0;
    case Resource::Array:
      return 1;
    case Resource::Text:
      return 2;
    case Resource::Diagnostic:
      return 3;
  }
  return 0;
}

struct FailurePlan {
  bool armed = false;
  long k = 0;
  FailMode mode = FailMode::Once;
  Resource kinds{};
  // Counts matching acquisitions since the plan was armed, the failed ones included; injected
  // counts the failed ones.
  long seen = 0;
  long injected = 0;
};
std::mutex gPlanMutex;
FailurePlan gPlan;

struct AfterPlan {
  long k = 0;
  Resource kinds{};
  long seen = 0;
  std::function<void()> action;
};
AfterPlan gAfter;  // guarded by gPlanMutex

// The live objects by address, with the acquisition that handed each out; guarded by gPlanMutex.
// Granted acquisitions are numbered from 1 after every reset; an object of an earlier numbering
// (an earlier test) keeps its entry but is not listed.
struct Held {
  HeldObject object;
  long numbering = 0;
  void* pointer = nullptr;  // the object itself, for releaseHeldSince
};
std::unordered_map<std::uintptr_t, Held> gHeld;
// Goes up by one at each restart, and together with gGranted orders acquisitions across restarts.
long gNumbering = 0;
long gGranted = 0;

}  // namespace

const char* kindName(Resource kind) {
  switch (kind) {
    case Resource::Allocation:
      return "allocation";
    case Resource::Array:
      return "array";
    case Resource::Text:
      return "text";
    case Resource::Diagnostic:
      return "diagnostic";
  }
  return "object";
}

std::string HeldObject::describe() const {
  return fmt::format("{} of {} bytes, acquisition {}", kindName(kind), size, acquisition);
}

std::vector<HeldObject> heldSinceReset() {
  std::vector<HeldObject> held;
  {
    std::lock_guard lock(gPlanMutex);
    for (const auto& entry : gHeld)
      if (entry.second.numbering == gNumbering) held.push_back(entry.second.object);
  }
  // The map has no useful order, so the copies are sorted by acquisition number. This works on the
  // local list and needs no lock.
  std::sort(held.begin(), held.end(),
            [](const HeldObject& a, const HeldObject& b) { return a.acquisition < b.acquisition; });
  return held;
}

std::string Outstanding::describe() const {
  return fmt::format("{} allocation(s), {} array(s), {} text(s), {} diagnostic(s)", allocations,
                     arrays, texts, diagnostics);
}

// The four counts are loaded one after another, so they need not belong to a single moment while
// other threads acquire or release.
Outstanding outstanding() {
  Outstanding o;
  o.allocations = gCounts[0].load();
  o.arrays = gCounts[1].load();
  o.texts = gCounts[2].load();
  o.diagnostics = gCounts[3].load();
  return o;
}

// Replaces any earlier plan and starts its counts at zero, so k = 1 means the next matching
// acquisition.
void failAcquisition(long k, FailMode mode, Resource kinds) {
  std::lock_guard lock(gPlanMutex);
  gPlan = FailurePlan{true, k, mode, kinds, 0, 0};
}

void clearFailurePlan() {
  std::lock_guard lock(gPlanMutex);
  gPlan = FailurePlan{};
}

// There is one action at a time: a new one replaces the one still waiting. Only granted
// acquisitions of the given kinds count towards k.
void afterAcquisition(long k, std::function<void()> action, Resource kinds) {
  std::lock_guard lock(gPlanMutex);
  gAfter = AfterPlan{k, kinds, 0, std::move(action)};
}

void clearAfterAcquisition() {
  std::lock_guard lock(gPlanMutex);
  gAfter = AfterPlan{};
}

long acquisitionsSinceArmed() {
  std::lock_guard lock(gPlanMutex);
  return gPlan.seen;
}

long injectedFailures() {
  std::lock_guard lock(gPlanMutex);
  return gPlan.injected;
}

LedgerMark ledgerMark() {
  LedgerMark mark;
  std::lock_guard lock(gPlanMutex);
  mark.numbering = gNumbering;
  mark.granted = gGranted;
  for (int i = 0; i < 4; ++i) mark.kinds[i] = gGrantedByKind[i].load();
  return mark;
}

namespace {

// Example: for a mark with numbering 2 and 5 granted, acquisition 6 of numbering 2 is after it and
// so is acquisition 1 of numbering 3, but acquisition 5 of numbering 2 is not.
bool after(const LedgerMark& mark, const Held& held) {
  return held.numbering > mark.numbering ||
         (held.numbering == mark.numbering && held.object.acquisition > mark.granted);
}

// The entries acquired after `mark`, by address, in acquisition order; gPlanMutex held.
std::vector<std::pair<std::uintptr_t, Held>> entriesSince(const LedgerMark& mark) {
  std::vector<std::pair<std::uintptr_t, Held>> entries;
  for (const auto& entry : gHeld)
    if (after(mark, entry.second)) entries.push_back(entry);
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    // Numbering is compared first because acquisition numbers start from 1 again after each
    // restart.
    return a.second.numbering != b.second.numbering
               ? a.second.numbering < b.second.numbering
               : a.second.object.acquisition < b.second.object.acquisition;
  });
  return entries;
}

// Every array held inside `a` (cell elements and structure fields, at any depth).
void collectElements(const detail::ArrayImpl* a, std::vector<std::uintptr_t>& inside) {
  for (ostArray e : a->elements) {
    // Cells and fields may be empty, so null elements are skipped before the recursion.
    if (e == nullptr) continue;
    inside.push_back(reinterpret_cast<std::uintptr_t>(e));
    collectElements(detail::impl(e), inside);
  }
}

}  // namespace

std::vector<HeldObject> heldSince(const LedgerMark& mark) {
  std::vector<HeldObject> held;
  std::lock_guard lock(gPlanMutex);
  for (const auto& entry : entriesSince(mark)) held.push_back(entry.second.object);
  return held;
}

std::vector<HeldObject> releaseHeldSince(const LedgerMark& mark) {
  std::vector<std::pair<std::uintptr_t, Held>> entries;
  {
    // The entries are copied and the lock is dropped before anything is destroyed, because release
    // takes the same mutex, which cannot be locked twice by one thread.
    std::lock_guard lock(gPlanMutex);
    entries = entriesSince(mark);
  }
  // An array inside another array goes with its container when that goes too.
  std::vector<std::uintptr_t> inside;
  // Must be complete before the first destroy call, since it reads the elements of arrays that the
  // loop below takes apart.
  for (const auto& [address, held] : entries)
    if (held.object.kind == Resource::Array)
      collectElements(detail::impl(static_cast<ostArray>(held.pointer)), inside);
  std::vector<HeldObject> released;
  for (const auto& [address, held] : entries) {
    // Nested arrays are reported as well, although their container's destruction is what frees
    // them.
    released.push_back(held.object);
    void* p = held.pointer;
    switch (held.object.kind) {
      case Resource::Allocation:
        utFree(p);
        break;
      case Resource::Array:
        // Destroying an array that lies inside another one on the list would free it twice, once
        // here and once with its owner.
        if (std::find(inside.begin(), inside.end(), address) == inside.end())
          matrix::detail::noninlined::ost_array_api::ostDestroyArray(static_cast<ostArray>(p));
        break;
      case Resource::Text:
        matrix::detail::noninlined::ost_array_api::ostFree(p);
        break;
      case Resource::Diagnostic:
        brsvDestroyDiagnostic(static_cast<brsvDiagnosticImpl*>(p));
        break;
    }
  }
  return released;
}

// Counts grants, so objects already released are included. It works across restarts because
// gGrantedByKind is never set back.
long acquiredSince(const LedgerMark& mark, Resource kinds) {
  long n = 0;
  for (const Resource kind :
       {Resource::Allocation, Resource::Array, Resource::Text, Resource::Diagnostic})
    if (selects(kinds, kind)) n += gGrantedByKind[slot(kind)].load() - mark.kinds[slot(kind)];
  return n;
}

namespace detail {

long acquire(Resource kind) {
  std::function<void()> action;
  long number = 0;
  {
    std::lock_guard lock(gPlanMutex);
    if (gPlan.armed && selects(gPlan.kinds, kind)) {
      ++gPlan.seen;
      // With k = 3, Once fails the third matching acquisition alone; otherwise the third and all
      // later ones fail while the plan is armed.
      const bool fail =
          gPlan.mode == FailMode::Once ? gPlan.seen == gPlan.k : gPlan.seen >= gPlan.k;
      if (fail) {
        ++gPlan.injected;
        // Leaves before the counts and the numbering change, so a failed acquisition needs no
        // release.
        return 0;
      }
    }
    ++gCounts[slot(kind)];
    ++gGrantedByKind[slot(kind)];
    number = ++gGranted;
    // The short-circuit order matters: seen rises only when an action is waiting and the kind
    // matches. Testing for equality with k, and moving the action out, makes it run once.
    if (gAfter.action && selects(gAfter.kinds, kind) && ++gAfter.seen == gAfter.k)
      action = std::move(gAfter.action);
  }
  if (action) action();  // outside the lock: the action may acquire in turn
  return number;
}

// For callers that report failure by exception; 0 is never a granted number, so it marks failure
// unambiguously.
long acquireOrThrow(Resource kind) {
  const long number = acquire(kind);
  if (number == 0) throw std::bad_alloc();
  return number;
}

void hold(const void* p, Resource kind, std::size_t size, long acquisition) {
  std::lock_guard lock(gPlanMutex);
  // Assignment replaces an entry left under the same address, so a reused address describes its
  // newest object. The numbering is the one current at this call.
  gHeld[reinterpret_cast<std::uintptr_t>(p)] =
      Held{{kind, size, acquisition}, gNumbering, const_cast<void*>(p)};
}

void release(Resource kind, std::uintptr_t address) {
  {
    std::lock_guard lock(gPlanMutex);
    // Erasing an address that has no entry does nothing; the count below is lowered all the same.
    gHeld.erase(address);
  }
  --gCounts[slot(kind)];
}

// The entries and the outstanding counts are kept. Raising the numbering alone makes
// heldSinceReset pass over older objects.
void restartAcquisitionNumbers() {
  std::lock_guard lock(gPlanMutex);
  ++gNumbering;
  gGranted = 0;
}

}  // namespace detail
}  // namespace kelvo::host
