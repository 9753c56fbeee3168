#include <fmt/format.h>

#include <atomic>
#include <mutex>
#include <new>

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
  unsigned kinds = 0;
  long seen = 0;
  long injected = 0;
};
std::mutex gPlanMutex;
FailurePlan gPlan;

struct AfterPlan {
  long k = 0;
  unsigned kinds = 0;
  long seen = 0;
  std::function<void()> action;
};
AfterPlan gAfter;  // guarded by gPlanMutex

}  // namespace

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

void failAcquisition(long k, FailMode mode, unsigned kinds) {
  std::lock_guard lock(gPlanMutex);
  gPlan = FailurePlan{true, k, mode, kinds, 0, 0};
}

void clearFailurePlan() {
  std::lock_guard lock(gPlanMutex);
  gPlan = FailurePlan{};
}

void afterAcquisition(long k, std::function<void()> action, unsigned kinds) {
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

bool acquire(Resource kind) {
  std::function<void()> action;
  {
    std::lock_guard lock(gPlanMutex);
    if (gPlan.armed && (gPlan.kinds & static_cast<unsigned>(kind)) != 0) {
      ++gPlan.seen;
      const bool fail =
          gPlan.mode == FailMode::Once ? gPlan.seen == gPlan.k : gPlan.seen >= gPlan.k;
      if (fail) {
        ++gPlan.injected;
        return false;
      }
    }
    ++gCounts[slot(kind)];
    if (gAfter.action && (gAfter.kinds & static_cast<unsigned>(kind)) != 0 &&
        ++gAfter.seen == gAfter.k)
      action = std::move(gAfter.action);
  }
  if (action) action();  // outside the lock: the action may acquire in turn
  return true;
}

void acquireOrThrow(Resource kind) {
  if (!acquire(kind)) throw std::bad_alloc();
}

void release(Resource kind) { --gCounts[slot(kind)]; }

}  // namespace detail
}  // namespace kelvo::host
