// Dialog parameters: the search for the element of largest magnitude and the checker's range check
// over long double values, each beside a plain loop over the same doubles; and the cost of one
// checker call on a scalar, silent and on the report path, for reference.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kelvo_host/host.h"
#include "kelvo_sim_common/param_checker.h"
#include "kelvo_sim_common/params.h"
#include "paired_timing.h"

namespace {

using namespace KelvoSimCommon;
using kelvo::host::ArrayPtr;
using kelvo::host::Block;

namespace api = matrix::detail::noninlined::ost_array_api;

constexpr ProductPrefix kPrefix = PRODUCT_PREFIX_DSP;

const resource_core::BaseMsgID& wordLengthPrompt() {
  static const resource_core::BaseMsgID prompt("exampleblocks:dialog", "wordLength");
  return prompt;
}

// n doubles of both signs, magnitudes 53-bit random fractions of `scale`, so the largest magnitude
// is almost surely unique and found late or early at random.
std::vector<double> randomValues(std::size_t n, double scale) {
  std::vector<double> values(n);
  std::uint64_t x = 0x9E3779B97F4A7C15u;
  for (double& v : values) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    const double magnitude = static_cast<double>(x >> 11) * 0x1p-53 * scale;
    v = (x & 1) ? -magnitude : magnitude;
  }
  return values;
}

const double* doublesOf(const ostArray_tag* a) {
  return static_cast<const double*>(api::ostGetData(a));
}

// The baseline: keep the element of largest magnitude, first one on ties.
[[gnu::noinline]] double plainLargestMagnitude(const double* x, std::size_t n) {
  double best = x[0];
  double magnitude = std::fabs(x[0]);
  for (std::size_t k = 1; k < n; ++k) {
    const double m = std::fabs(x[k]);
    if (m > magnitude) {
      magnitude = m;
      best = x[k];
    }
  }
  return best;
}

// The baseline: every element within [low, high].
[[gnu::noinline]] bool plainAllWithin(const double* x, std::size_t n, double low, double high) {
  for (std::size_t k = 0; k < n; ++k)
    if (!(low <= x[k] && x[k] <= high)) return false;
  return true;
}

void BM_MaxAbsValue(benchmark::State& st) {
  const auto n = static_cast<std::size_t>(st.range(0));
  const ArrayPtr array(kelvo::host::makeDouble(randomValues(n, 1000.0), {1, n}));
  const double* data = doublesOf(array.get());

  const double expected = plainLargestMagnitude(data, n);
  if (dspGetOstArrayDoubleValueWithMaxAbsVal(array.get()) != expected) {
    st.SkipWithError("the library and the plain loop disagree");
    return;
  }
  kelvo::bench::timePaired(
      st, n, [&] { benchmark::DoNotOptimize(plainLargestMagnitude(data, n)); },
      [&] { benchmark::DoNotOptimize(dspGetOstArrayDoubleValueWithMaxAbsVal(array.get())); });
}
BENCHMARK(BM_MaxAbsValue)->Apply(kelvo::bench::bulkSizes);

void BM_RangeCheck(benchmark::State& st) {
  const auto n = static_cast<std::size_t>(st.range(0));
  Block block;
  block.state().journal.enabled = false;  // it would grow with every timed call
  block.param(kelvo::host::makeDouble(randomValues(n, 1.0), {1, n}));
  dspParam param(block, 0, wordLengthPrompt());
  dspParamCheckerID checker(kPrefix);
  checker.setValueCheck(PARAM_VALUE_RANGE, -1.0, 1.0, PARAM_CHECK_ALL);
  const double* data = doublesOf(block.state().params[0]);

  // Every element is in range, so both scan to the end; a narrower range fails in both.
  if (!checker.check(param) || !plainAllWithin(data, n, -1.0, 1.0)) {
    st.SkipWithError("a value in range failed the check");
    return;
  }
  dspParamCheckerID narrow(checker);
  narrow.setValueCheck(PARAM_VALUE_RANGE, -0.5, 0.5, PARAM_CHECK_ALL);
  if (narrow.check(param) || narrow.getValueCheckResult()) {
    st.SkipWithError("a value out of range passed the check");
    return;
  }
  kelvo::bench::timePaired(
      st, n, [&] { benchmark::DoNotOptimize(plainAllWithin(data, n, -1.0, 1.0)); },
      [&] { benchmark::DoNotOptimize(checker.check(param)); });
}
BENCHMARK(BM_RangeCheck)->Apply(kelvo::bench::bulkSizes);

// One silent run of the word-length checker on a scalar dialog parameter, through the full driver
// (fetching the parameter, building the value object, running the checks).
void BM_CheckerSilentScalar(benchmark::State& st) {
  Block block;
  block.state().journal.enabled = false;  // it would grow with every timed call
  block.param(kelvo::host::makeDouble({16}));
  dspParamCheckerID checker = dspGetWordLengthChecker(kPrefix, 2, 128);
  auto run = [&] {
    return checker.check(block, 0, wordLengthPrompt(), PARAM_ERROR_SILENT, PARAM_CONDITION_ALWAYS);
  };
  if (!run()) {
    st.SkipWithError("a valid word length failed the check");
    return;
  }
  for (auto _ : st) benchmark::DoNotOptimize(run());
}
BENCHMARK(BM_CheckerSilentScalar)->Unit(benchmark::kMicrosecond);

// The report path for a value that misses two requirements (scalar, integer-valued): one
// "settingWrong2" raised and caught a call.
void BM_CheckerReportScalar(benchmark::State& st) {
  Block block;
  block.state().journal.enabled = false;  // it would grow with every timed call
  block.param(kelvo::host::makeDouble({2.5, 3}, {2, 1}));
  dspParamCheckerID checker = dspGetWordLengthChecker(kPrefix, 2, 128);
  auto run = [&] {
    checker.check(block, 0, wordLengthPrompt(), PARAM_ERROR_REPORT, PARAM_CONDITION_ALWAYS);
  };
  const auto raised = kelvo::host::captureRaised(run);
  if (!raised || raised->key() != "settingWrong2") {
    st.SkipWithError("the report path did not raise settingWrong2");
    return;
  }
  for (auto _ : st) {
    try {
      run();
    } catch (const kelvo::host::HostDiagnosticError& e) {
      benchmark::DoNotOptimize(&e);
    }
  }
}
BENCHMARK(BM_CheckerReportScalar)->Unit(benchmark::kMicrosecond);

}  // namespace
