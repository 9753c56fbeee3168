// Data exchange throughput against memcpy-shaped baselines run alternately in the same timed loop:
//
// - interleaving real and imaginary parts (and real parts with one imaginary element) against a
//   memcpy of the same number of output bytes, which moves the same bytes in and out;
// - CreateNewDataPtrFromOstArray with equal source and destination types against malloc, memcpy
//   and free of the same bytes.
//
// The counter "ratio" is the baseline's time over the library's, so it reads as the library's
// throughput as a fraction of the baseline's (1.0: as fast).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kelvo_host/host.h"
#include "kelvo_sim_common/datatypes.h"
#include "kelvo_sim_common/exchange.h"
#include "kelvo_sim_common/services.h"

namespace {

using Clock = std::chrono::steady_clock;

void report(benchmark::State& st, Clock::duration library, Clock::duration baseline,
            double bytesPerIteration) {
  st.SetBytesProcessed(static_cast<std::int64_t>(bytesPerIteration * st.iterations()));
  st.counters["ratio"] =
      static_cast<double>(baseline.count()) / static_cast<double>(library.count());
  st.counters["lib_GBps"] =
      bytesPerIteration * st.iterations() / std::chrono::duration<double>(library).count() / 1e9;
  st.counters["base_GBps"] =
      bytesPerIteration * st.iterations() / std::chrono::duration<double>(baseline).count() / 1e9;
}

// Arguments: element size in bytes, output bytes.
template <bool kOneImaginary>
void BM_Interleave(benchmark::State& st) {
  const auto n = static_cast<std::size_t>(st.range(0));
  const auto outBytes = static_cast<std::size_t>(st.range(1));
  const std::size_t count = outBytes / (2 * n);
  std::vector<unsigned char> re(count * n), im(count * n), out(2 * count * n), copy(2 * count * n);
  for (std::size_t i = 0; i < re.size(); ++i) {
    re[i] = static_cast<unsigned char>(i * 13 + 1);
    im[i] = static_cast<unsigned char>(i * 7 + 5);
  }
  auto run = [&] {
    if (kOneImaginary)
      KelvoSimCommon::interleaveRealDataWithImagElement(re.data(), im.data(), out.data(), count, n);
    else
      KelvoSimCommon::interleaveComplexData(re.data(), im.data(), out.data(), count, n);
  };

  // Sanity: the output is the interleaving, element by element.
  run();
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* imaginary = kOneImaginary ? im.data() : im.data() + i * n;
    if (std::memcmp(out.data() + 2 * i * n, re.data() + i * n, n) != 0 ||
        std::memcmp(out.data() + (2 * i + 1) * n, imaginary, n) != 0) {
      st.SkipWithError("the interleaved output is wrong");
      return;
    }
  }

  Clock::duration library{}, baseline{};
  for (auto _ : st) {
    const Clock::time_point t0 = Clock::now();
    std::memcpy(copy.data(), out.data(), copy.size());
    benchmark::ClobberMemory();
    const Clock::time_point t1 = Clock::now();
    run();
    benchmark::ClobberMemory();
    const Clock::time_point t2 = Clock::now();
    baseline += t1 - t0;
    library += t2 - t1;
    st.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  report(st, library, baseline, static_cast<double>(out.size()));
}

void interleaveArgs(benchmark::internal::Benchmark* b) {
  for (int n : {1, 2, 4, 8, 16}) {
    for (int bytes : {64 << 10, 256 << 10, 16 << 20}) b->Args({n, bytes});
  }
}

BENCHMARK_TEMPLATE(BM_Interleave, false)->Apply(interleaveArgs)->UseManualTime();
BENCHMARK_TEMPLATE(BM_Interleave, true)->Apply(interleaveArgs)->UseManualTime();

// Argument: bytes of double data in the host array.
void BM_CreateNewDataPtrSameType(benchmark::State& st) {
  const auto bytes = static_cast<std::size_t>(st.range(0));
  const std::size_t count = bytes / sizeof(double);
  std::vector<double> values(count);
  for (std::size_t i = 0; i < count; ++i) values[i] = static_cast<double>(i) * 0.5;
  kelvo::host::Block block;
  kelvo::host::ArrayPtr array(kelvo::host::makeDouble(values));
  const void* source = matrix::detail::noninlined::ost_array_api::ostGetData(array.get());

  // Sanity: the buffer holds the array's values.
  {
    void* p = KelvoSimCommon::CreateNewDataPtrFromOstArray(block, array.get(), "p", 0);
    const bool same = std::memcmp(p, values.data(), bytes) == 0;
    KelvoSimCommon::brFree(p);
    if (!same) {
      st.SkipWithError("the new buffer does not hold the array's values");
      return;
    }
  }

  Clock::duration library{}, baseline{};
  for (auto _ : st) {
    const Clock::time_point t0 = Clock::now();
    void* q = std::malloc(bytes);
    std::memcpy(q, source, bytes);
    benchmark::DoNotOptimize(q);
    std::free(q);
    const Clock::time_point t1 = Clock::now();
    void* p = KelvoSimCommon::CreateNewDataPtrFromOstArray(block, array.get(), "p", 0);
    benchmark::DoNotOptimize(p);
    KelvoSimCommon::brFree(p);
    const Clock::time_point t2 = Clock::now();
    baseline += t1 - t0;
    library += t2 - t1;
    st.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  report(st, library, baseline, static_cast<double>(bytes));
}

BENCHMARK(BM_CreateNewDataPtrSameType)
    ->Arg(4 << 10)
    ->Arg(256 << 10)
    ->Arg(16 << 20)
    ->UseManualTime();

}  // namespace
