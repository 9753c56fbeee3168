// Edge detection over a long trigger sequence: EventPort beside a reference detector written as a
// plain switch here. Both run alternately in the same timed loop, so the reported ratio
// (library time / reference time a sample) does not depend on the machine's state between runs.
//
// The reference is kept out of line, so both detectors cost one call a sample, as a block stepping
// its trigger input would see.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "alloc_counter.h"
#include "kelvo_sim_common/event_port.h"
#include "paired_timing.h"

namespace {

using KelvoSimCommon::EventPort;
using KelvoSimCommon::EventPortMode;

constexpr int kDoubleType = 0;
constexpr int kInt8Type = 2;
constexpr std::size_t kSamples = std::size_t{1} << 20;

template <class T>
constexpr int dataTypeOf();
template <>
constexpr int dataTypeOf<double>() {
  return kDoubleType;
}
template <>
constexpr int dataTypeOf<std::int8_t>() {
  return kInt8Type;
}

class ReferenceDetector {
 public:
  ReferenceDetector(int dataType, int mode) : dataType_(dataType), mode_(mode) {}

  [[gnu::noinline]] bool hasEvent(const void* value) {
    const unsigned int c = classify(value);
    switch (mode_) {
      case 0:
        return false;
      case 4:
        return c != 1;
      default:
        break;
    }
    const bool rising = mode_ != 2;
    const bool falling = mode_ != 1;
    switch (state_) {
      case 0:  // negative
        if (c == 1) return enter(rising ? 3 : 1, rising);
        if (c == 2) return enter(2, rising);
        return false;
      case 1:  // zero
        if (c == 0) return enter(0, falling);
        if (c == 2) return enter(2, rising);
        return false;
      case 2:  // positive
        if (c == 0) return enter(0, falling);
        if (c == 1) return enter(falling ? 4 : 1, falling);
        return false;
      case 3:  // zero after a rising edge: rising again is suppressed
        if (c == 0) return enter(0, falling);
        return enter(c, false);
      case 4:  // zero after a falling edge: falling again is suppressed
        if (c == 2) return enter(2, rising);
        return enter(c, false);
      default:  // no previous value
        return enter(c, false);
    }
  }

  void restart() { state_ = 5; }

 private:
  unsigned int classify(const void* value) const {
    switch (dataType_) {
      case kDoubleType: {
        double v;
        std::memcpy(&v, value, sizeof v);
        return v < 0 ? 0 : v > 0 ? 2 : 1;
      }
      case kInt8Type: {
        std::int8_t v;
        std::memcpy(&v, value, sizeof v);
        return v < 0 ? 0 : v > 0 ? 2 : 1;
      }
      default:
        return 1;
    }
  }

  bool enter(unsigned int state, bool event) {
    state_ = state;
    return event;
  }

  int dataType_;
  int mode_;
  unsigned int state_ = 5;
};

// A trigger with mixed edges: it stays put about half the time and otherwise moves to one of the
// other two sign classes at random; doubles include -0.0 and NaN among the zeros.
template <class T>
std::vector<T> triggerSequence() {
  std::vector<T> values(kSamples);
  std::uint32_t x = 0x9E3779B9u;
  int cls = 1;
  for (std::size_t i = 0; i < kSamples; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    if (x & 1) cls = (cls + 1 + ((x >> 1) & 1)) % 3;
    if (cls == 0) {
      values[i] = static_cast<T>(-1 - static_cast<int>((x >> 2) & 3));
    } else if (cls == 2) {
      values[i] = static_cast<T>(1 + static_cast<int>((x >> 2) & 3));
    } else if constexpr (std::is_floating_point_v<T>) {
      const T zeros[] = {T(0), -T(0), std::numeric_limits<T>::quiet_NaN(), T(0)};
      values[i] = zeros[(x >> 2) & 3];
    } else {
      values[i] = T(0);
    }
  }
  return values;
}

template <class T>
void BM_EventPortDetection(benchmark::State& st) {
  const auto mode = static_cast<EventPortMode>(st.range(0));
  const std::vector<T> values = triggerSequence<T>();
  unsigned int stateWord = 0;
  EventPort port(dataTypeOf<T>(), nullptr, 1, mode, &stateWord);
  ReferenceDetector reference(dataTypeOf<T>(), mode);

  // Sanity: the allocation counter sees allocations, and both detectors agree on every sample,
  // with some events among them.
  {
    const std::uint64_t before = kelvo::bench::allocationCount();
    benchmark::DoNotOptimize(std::make_unique<int>(1).get());
    if (kelvo::bench::allocationCount() == before) {
      st.SkipWithError("the allocation counter does not count");
      return;
    }
  }
  std::size_t events = 0;
  for (const T& v : values) {
    const bool expected = reference.hasEvent(&v);
    if (port.eventPortHasEvent(&v) != expected) {
      st.SkipWithError("EventPort and the reference detector disagree");
      return;
    }
    events += expected;
  }
  if (mode != KelvoSimCommon::EPM_NONE && events == 0) {
    st.SkipWithError("the trigger sequence produced no events");
    return;
  }

  const std::uint64_t allocationsBefore = kelvo::bench::allocationCount();
  const kelvo::bench::PairedTimes times = kelvo::bench::timePairedOnly(
      st, kSamples,
      [&] {
        unsigned int n = 0;
        for (const T& v : values) n += reference.hasEvent(&v);
        benchmark::DoNotOptimize(n);
      },
      [&] {
        unsigned int n = 0;
        for (const T& v : values) n += port.eventPortHasEvent(&v);
        benchmark::DoNotOptimize(n);
      });
  const std::uint64_t allocations = kelvo::bench::allocationCount() - allocationsBefore;
  kelvo::bench::reportPaired(st, kSamples, times);
  st.counters["allocs"] = static_cast<double>(allocations);
  if (allocations != 0) st.SkipWithError("heap allocations during detection");
}

// Modes 1 to 4 (rising, falling, either, nonzero).
BENCHMARK_TEMPLATE(BM_EventPortDetection, double)->DenseRange(1, 4)->UseManualTime();
BENCHMARK_TEMPLATE(BM_EventPortDetection, std::int8_t)->DenseRange(1, 4)->UseManualTime();

}  // namespace
