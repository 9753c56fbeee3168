// The element converter against a plain cast loop, run alternately in the same timed loop
// (paired_timing.h), in both directions, swept over the element counts:
//
// - double: the converter's copy against `out[i] = in[i]`;
// - sfix16_En10 (a registered signed 16-bit fixed point with 10 fraction bits): the converter's
//   write to nearest with saturation against `static_cast<std::int16_t>(in[i] * 1024.0)`, which
//   neither rounds nor saturates (the values stay in range), and its read against
//   `in[i] * (1.0 / 1024)`.
//
// The converter is made once before the timed loop, as a block makes it at start, and the loop
// makes no heap allocation ("allocs").

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "alloc_counter.h"
#include "kelvo_host/host.h"
#include "kelvo_sim_common/block_helpers.h"
#include "paired_timing.h"

namespace {

using KelvoSimCommon::ElementConverter;

// One element type of the cases: its identifier in the host and the plain loops to compare with.
struct Double {
  using Stored = double;
  static int id() { return BUILTIN_DTYPE_DOUBLE; }
  static Stored plainFrom(double v) { return v; }
  static double plainTo(Stored s) { return s; }
};
struct Sfix16En10 {
  using Stored = std::int16_t;
  static int id() { return kelvo::host::registerType(kelvo::host::fixpt(true, 16, 10)); }
  static Stored plainFrom(double v) { return static_cast<Stored>(v * 1024.0); }
  static double plainTo(Stored s) { return s * (1.0 / 1024); }
};

// Values within range of both types: multiples of 1/1024 from -20 to 20, so that the converter's
// rounding and the plain cast's truncation agree.
std::vector<double> values(std::size_t n) {
  std::vector<double> v(n);
  for (std::size_t i = 0; i < n; ++i)
    v[i] = static_cast<double>(static_cast<int>((i * 7919) % 40961) - 20480) / 1024.0;
  return v;
}

// Times the library beside the baseline (n elements a call each) and reports both, with the heap
// allocations made meanwhile, which must be none; skips the case unless the counter counts.
template <class Baseline, class Library>
void timeBoth(benchmark::State& st, std::size_t n, Baseline& baseline, Library& library) {
  const std::uint64_t check = kelvo::bench::allocationCount();
  benchmark::DoNotOptimize(std::make_unique<int>(1).get());
  if (kelvo::bench::allocationCount() == check) {
    st.SkipWithError("the allocation counter does not count");
    return;
  }
  const std::uint64_t before = kelvo::bench::allocationCount();
  const kelvo::bench::PairedTimes times = kelvo::bench::timePairedOnly(st, n, baseline, library);
  const std::uint64_t allocations = kelvo::bench::allocationCount() - before;
  // Counters next: setting them allocates.
  st.counters["allocs"] = static_cast<double>(allocations);
  if (allocations != 0) st.SkipWithError("heap allocations while converting");
  kelvo::bench::reportPaired(st, n, times);
  st.SetBytesProcessed(st.iterations() * static_cast<std::int64_t>(n * sizeof(double)));
}

// One case: T's elements written from doubles (kFromDouble) or read as doubles, n a call.
template <class T, bool kFromDouble>
void convertCase(benchmark::State& st) {
  using Stored = typename T::Stored;
  const auto n = static_cast<std::size_t>(st.range(0));
  kelvo::host::Block block;
  const ElementConverter converter(block, T::id(), FXP_ROUND_NEAREST, FXP_OVERFLOW_SATURATE);
  const std::vector<double> real = values(n);
  std::vector<Stored> stored(n);
  for (std::size_t i = 0; i < n; ++i) stored[i] = T::plainFrom(real[i]);
  std::vector<Stored> storedBy[2] = {std::vector<Stored>(n), std::vector<Stored>(n)};
  std::vector<double> realBy[2] = {std::vector<double>(n), std::vector<double>(n)};
  auto library = [&] {
    if constexpr (kFromDouble)
      converter.fromDouble(real.data(), storedBy[0].data(), n);
    else
      converter.toDouble(stored.data(), realBy[0].data(), n);
  };
  auto baseline = [&] {
    for (std::size_t i = 0; i < n; ++i) {
      if constexpr (kFromDouble)
        storedBy[1][i] = T::plainFrom(real[i]);
      else
        realBy[1][i] = T::plainTo(stored[i]);
    }
  };

  // Sanity: both give the elements, or the values, the other side was made from.
  library();
  baseline();
  const bool agree = kFromDouble ? storedBy[0] == stored && storedBy[1] == stored
                                 : realBy[0] == real && realBy[1] == real;
  if (!agree) {
    st.SkipWithError("the converter or the plain loop gives other results");
    return;
  }
  timeBoth(st, n, baseline, library);
}

template <class T>
void BM_ConvertFromDouble(benchmark::State& st) {
  convertCase<T, true>(st);
}
template <class T>
void BM_ConvertToDouble(benchmark::State& st) {
  convertCase<T, false>(st);
}

// 1K, 16K, 256K and 1M elements.
void sizes(benchmark::internal::Benchmark* b) {
  b->Args({1 << 10})->Args({1 << 14})->Args({1 << 18})->Args({1 << 20});
  b->UseManualTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK_TEMPLATE(BM_ConvertFromDouble, Double)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_ConvertFromDouble, Sfix16En10)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_ConvertToDouble, Double)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_ConvertToDouble, Sfix16En10)->Apply(sizes);

}  // namespace
