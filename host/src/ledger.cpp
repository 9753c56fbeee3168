#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <unordered_map>

#include "host_internal.h"

namespace kelvo::host {
namespace {

std::atomic<long> gCounts[4];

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
};
std::unordered_map<std::uintptr_t, Held> gHeld;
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
  std::sort(held.begin(), held.end(),
            [](const HeldObject& a, const HeldObject& b) { return a.acquisition < b.acquisition; });
  return held;
}

std::string Outstanding::describe() const {
  return fmt::format("{} allocation(s), {} array(s), {} text(s), {} diagnostic(s)", allocations,
                     arrays, texts, diagnostics);
}

Outstanding outstanding() {
  Outstanding o;
  o.allocations = gCounts[0].load();
  o.arrays = gCounts[1].load();
  o.texts = gCounts[2].load();
  o.diagnostics = gCounts[3].load();
  return o;
}

void failAcquisition(long k, FailMode mode, Resource kinds) {
  std::lock_guard lock(gPlanMutex);
  gPlan = FailurePlan{true, k, mode, kinds, 0, 0};
}

void clearFailurePlan() {
  std::lock_guard lock(gPlanMutex);
  gPlan = FailurePlan{};
}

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

namespace detail {

long acquire(Resource kind) {
  std::function<void()> action;
  long number = 0;
  {
    std::lock_guard lock(gPlanMutex);
    if (gPlan.armed && selects(gPlan.kinds, kind)) {
      ++gPlan.seen;
      const bool fail =
          gPlan.mode == FailMode::Once ? gPlan.seen == gPlan.k : gPlan.seen >= gPlan.k;
      if (fail) {
        ++gPlan.injected;
        return 0;
      }
    }
    ++gCounts[slot(kind)];
    number = ++gGranted;
    if (gAfter.action && selects(gAfter.kinds, kind) && ++gAfter.seen == gAfter.k)
      action = std::move(gAfter.action);
  }
  if (action) action();  // outside the lock: the action may acquire in turn
  return number;
}

long acquireOrThrow(Resource kind) {
  const long number = acquire(kind);
  if (number == 0) throw std::bad_alloc();
  return number;
}

void hold(const void* p, Resource kind, std::size_t size, long acquisition) {
  std::lock_guard lock(gPlanMutex);
  gHeld[reinterpret_cast<std::uintptr_t>(p)] = Held{{kind, size, acquisition}, gNumbering};
}

void release(Resource kind, std::uintptr_t address) {
  {
    std::lock_guard lock(gPlanMutex);
    gHeld.erase(address);
  }
  --gCounts[slot(kind)];
}

void restartAcquisitionNumbers() {
  std::lock_guard lock(gPlanMutex);
  ++gNumbering;
  gGranted = 0;
}

}  // namespace detail
}  // namespace kelvo::host
