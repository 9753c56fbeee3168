// Timing a library call beside its baseline in one benchmark: each iteration runs the baseline,
// then the library, on the same data, and times both stretches. Machines here are noisy from one
// second to the next, so only the ratio of the two, measured side by side, is worth reporting.
//
// Counters every paired case reports (the summary table reads them):
//   lib_ns, ref_ns  nanoseconds an element (or sample) for the library and the baseline
//   ratio           library time / baseline time
// A case may time a peer library's call as well, in the same loop after the baseline, taking turns
// with the library at running first; it then adds
//   <peer>_ns       nanoseconds an element for the peer (the case names it, as "volk_ns")
//   peer_ratio      library time / peer time
// The benchmark's own time is the library's time for one call, so Google Benchmark's complexity
// report describes the library.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace kelvo::bench {

// Element counts of the size sweep of the bulk cases: 1K, 64K, 1M and 16M.
inline void bulkSizes(benchmark::internal::Benchmark* b) {
  for (std::int64_t n :
       {std::int64_t{1} << 10, std::int64_t{1} << 16, std::int64_t{1} << 20, std::int64_t{1} << 24})
    b->Arg(n);
  b->UseManualTime()->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
}

// What one paired case measured: total library, baseline and peer time over `elements` elements
// (peer time zero when there is no peer).
struct PairedTimes {
  std::chrono::steady_clock::duration library{};
  std::chrono::steady_clock::duration baseline{};
  std::chrono::steady_clock::duration peer{};
  double elements = 0;
};

// Sets the counters of a paired case (above) and its complexity N; `peerCounter` names the peer's
// nanoseconds counter when the case timed one.
inline void reportPaired(benchmark::State& st, std::size_t elementsPerCall, const PairedTimes& t,
                         const char* peerCounter = nullptr) {
  using Nanoseconds = std::chrono::duration<double, std::nano>;
  st.SetComplexityN(static_cast<std::int64_t>(elementsPerCall));
  st.SetItemsProcessed(st.iterations() * static_cast<std::int64_t>(elementsPerCall));
  st.counters["lib_ns"] = Nanoseconds(t.library).count() / t.elements;
  st.counters["ref_ns"] = Nanoseconds(t.baseline).count() / t.elements;
  st.counters["ratio"] =
      static_cast<double>(t.library.count()) / static_cast<double>(t.baseline.count());
  if (peerCounter != nullptr) {
    st.counters[peerCounter] = Nanoseconds(t.peer).count() / t.elements;
    st.counters["peer_ratio"] =
        static_cast<double>(t.library.count()) / static_cast<double>(t.peer.count());
  }
}

// The peer of a case that has none.
struct NoPeer {
  void operator()() const {}
};

// Runs the timed loop and returns what it measured, allocating nothing. `baseline()`,
// `library()` and `peer()` each process `elements` elements once. Calls are timed in stretches of
// about a million elements (a small call repeated), so that the clock's own cost stays out of the
// figures: a stretch runs the baseline `reps` times, then the library `reps` times, then the peer
// (if any) `reps` times, and the next `reps` benchmark iterations are each given the library's
// time for one call of that stretch; with a peer, every other stretch runs the peer before the
// library. So an iteration stands for one library call, and the complexity report sees the cost
// of one call.
template <class Baseline, class Library, class Peer = NoPeer>
PairedTimes timePairedOnly(benchmark::State& st, std::size_t elements, Baseline&& baseline,
                           Library&& library, Peer&& peer = {}) {
  constexpr bool kHasPeer = !std::is_same_v<std::decay_t<Peer>, NoPeer>;
  using Clock = std::chrono::steady_clock;
  constexpr std::size_t kStretchElements = std::size_t{1} << 20;
  const std::size_t reps =
      std::max<std::size_t>(1, kStretchElements / std::max<std::size_t>(1, elements));
  PairedTimes t;
  std::size_t calls = 0;
  std::size_t stretches = 0;
  std::size_t left = 0;
  double secondsPerCall = 0;
  for (auto _ : st) {
    if (left == 0) {
      const Clock::time_point t0 = Clock::now();
      for (std::size_t r = 0; r < reps; ++r) {
        baseline();
        benchmark::ClobberMemory();
      }
      t.baseline += Clock::now() - t0;
      // The library and the peer take turns at running right after the baseline: each finds
      // the buffers as the call before it left them (in which cache level, how recently
      // written), which at sizes near a cache's capacity moves the second one's time by a tenth
      // or more, in either direction.
      const bool peerFirst = kHasPeer && stretches % 2 == 1;
      const auto runPeer = [&] {
        if constexpr (kHasPeer) {
          const Clock::time_point p0 = Clock::now();
          for (std::size_t r = 0; r < reps; ++r) {
            peer();
            benchmark::ClobberMemory();
          }
          t.peer += Clock::now() - p0;
        }
      };
      if (peerFirst) runPeer();
      const Clock::time_point t1 = Clock::now();
      for (std::size_t r = 0; r < reps; ++r) {
        library();
        benchmark::ClobberMemory();
      }
      const Clock::time_point t2 = Clock::now();
      if (!peerFirst) runPeer();
      t.library += t2 - t1;
      calls += reps;
      ++stretches;
      left = reps;
      secondsPerCall = std::chrono::duration<double>(t2 - t1).count() / static_cast<double>(reps);
    }
    --left;
    st.SetIterationTime(secondsPerCall);
  }
  t.elements = static_cast<double>(calls) * static_cast<double>(elements);
  return t;
}

// timePairedOnly, then its counters.
template <class Baseline, class Library>
void timePaired(benchmark::State& st, std::size_t elements, Baseline&& baseline,
                Library&& library) {
  reportPaired(st, elements, timePairedOnly(st, elements, baseline, library));
}

}  // namespace kelvo::bench
