// Data exchange throughput against memcpy-shaped baselines run alternately in the same timed loop
// (paired_timing.h), each element size its own family swept over the bulk sizes:
//
// - interleaving real and imaginary parts (and real parts with one imaginary element) against a
//   memcpy of the same number of output bytes. The real and imaginary parts are the two halves of
//   the memcpy's source, and both write the same output buffer, so both touch the same memory.
//   With 4-byte parts a peer library's interleave (interleave_peer.h) runs in the same loop, on
//   the same buffers, taking turns with the library at running right after the memcpy;
// - CreateNewDataPtrFromOstArray with equal source and destination types against malloc, memcpy
//   and free of the same bytes.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "interleave_peer.h"
#include "kelvo_host/host.h"
#include "kelvo_sim_common/datatypes.h"
#include "kelvo_sim_common/exchange.h"
#include "kelvo_sim_common/services.h"
#include "page_bytes.h"
#include "paired_timing.h"

namespace {

template <bool kOneImaginary, std::size_t kSize>
void interleave(benchmark::State& st) {
  const auto count = static_cast<std::size_t>(st.range(0));
  const std::size_t partBytes = count * kSize;
  // Real parts, then imaginary parts: the memcpy's source.
  const kelvo::bench::PageBytes parts(2 * partBytes), out(2 * partBytes);
  for (std::size_t i = 0; i < parts.size(); ++i)
    parts.data()[i] = static_cast<unsigned char>(i * 13 + 1);
  const unsigned char* re = parts.data();
  const unsigned char* im = parts.data() + partBytes;
  auto run = [&] {
    if (kOneImaginary)
      KelvoSimCommon::interleaveRealDataWithImagElement(re, im, out.data(), count, kSize);
    else
      KelvoSimCommon::interleaveComplexData(re, im, out.data(), count, kSize);
  };

  // Sanity: the output is the interleaving, element by element.
  run();
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* imaginary = kOneImaginary ? im : im + i * kSize;
    if (std::memcmp(out.data() + 2 * i * kSize, re + i * kSize, kSize) != 0 ||
        std::memcmp(out.data() + (2 * i + 1) * kSize, imaginary, kSize) != 0) {
      st.SkipWithError("the interleaved output is wrong");
      return;
    }
  }

  auto copy = [&] { std::memcpy(out.data(), parts.data(), out.size()); };
  const kelvo::bench::InterleavePeer* peer = kSize == 4 ? kelvo::bench::interleavePeer() : nullptr;
  if (peer == nullptr) {
    kelvo::bench::timePaired(st, count, copy, run);
  } else {
    // The peer writes the same output from the same parts; for one imaginary element it reads an
    // array of copies of it.
    const auto* reals = reinterpret_cast<const float*>(re);
    float element = 0;
    std::memcpy(&element, im, sizeof element);
    const std::vector<float> copies(kOneImaginary ? count : 0, element);
    const float* imags = kOneImaginary ? copies.data() : reinterpret_cast<const float*>(im);
    auto* peerOut = reinterpret_cast<float*>(out.data());
    auto peerRun = [&] { peer->interleave(peerOut, reals, imags, count); };
    const std::vector<unsigned char> expected(out.data(), out.data() + out.size());
    std::memset(out.data(), 0, out.size());
    peerRun();
    if (std::memcmp(out.data(), expected.data(), out.size()) != 0) {
      st.SkipWithError("the peer's output differs from the library's");
      return;
    }
    kelvo::bench::reportPaired(
        st, count, kelvo::bench::timePairedOnly(st, count, copy, run, peerRun), peer->counter);
  }
  st.SetBytesProcessed(st.iterations() * static_cast<std::int64_t>(out.size()));
}

template <std::size_t kSize>
void BM_InterleaveComplex(benchmark::State& st) {
  interleave<false, kSize>(st);
}

template <std::size_t kSize>
void BM_InterleaveRealWithImag(benchmark::State& st) {
  interleave<true, kSize>(st);
}

BENCHMARK_TEMPLATE(BM_InterleaveComplex, 1)->Apply(kelvo::bench::bulkSizes);
BENCHMARK_TEMPLATE(BM_InterleaveComplex, 2)->Apply(kelvo::bench::bulkSizes);
BENCHMARK_TEMPLATE(BM_InterleaveComplex, 4)->Apply(kelvo::bench::bulkSizes);
BENCHMARK_TEMPLATE(BM_InterleaveComplex, 8)->Apply(kelvo::bench::bulkSizes);
BENCHMARK_TEMPLATE(BM_InterleaveComplex, 16)->Apply(kelvo::bench::bulkSizes);
BENCHMARK_TEMPLATE(BM_InterleaveRealWithImag, 1)->Apply(kelvo::bench::bulkSizes);
BENCHMARK_TEMPLATE(BM_InterleaveRealWithImag, 2)->Apply(kelvo::bench::bulkSizes);
BENCHMARK_TEMPLATE(BM_InterleaveRealWithImag, 4)->Apply(kelvo::bench::bulkSizes);
BENCHMARK_TEMPLATE(BM_InterleaveRealWithImag, 8)->Apply(kelvo::bench::bulkSizes);
BENCHMARK_TEMPLATE(BM_InterleaveRealWithImag, 16)->Apply(kelvo::bench::bulkSizes);

// Argument: number of doubles in the host array.
void BM_CreateFromArraySameType(benchmark::State& st) {
  const auto count = static_cast<std::size_t>(st.range(0));
  const std::size_t bytes = count * sizeof(double);
  std::vector<double> values(count);
  for (std::size_t i = 0; i < count; ++i) values[i] = static_cast<double>(i) * 0.5;
  kelvo::host::Block block;
  block.state().journal.enabled = false;  // it would grow with every timed call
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

  kelvo::bench::timePaired(
      st, count,
      [&] {
        void* q = std::malloc(bytes);
        std::memcpy(q, source, bytes);
        benchmark::DoNotOptimize(q);
        std::free(q);
      },
      [&] {
        void* p = KelvoSimCommon::CreateNewDataPtrFromOstArray(block, array.get(), "p", 0);
        benchmark::DoNotOptimize(p);
        KelvoSimCommon::brFree(p);
      });
  st.SetBytesProcessed(st.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_CreateFromArraySameType)->Apply(kelvo::bench::bulkSizes);

}  // namespace
