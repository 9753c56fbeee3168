// What isolating the conformance check's configurations costs: runChecks over checks that do
// almost nothing, in the test's own process (the baseline) and in forked workers of 1, 64 and 256
// checks. The checks' items per second say how many configurations a second the isolation alone
// allows; a real configuration's check (tens of microseconds for the example block) comes on top.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "isolation.h"

namespace {

namespace cd = kelvo::host::conformance_detail;

constexpr std::size_t kChecks = 256;

// A check that says two phases and writes a little memory, as a configuration's check does.
cd::Outcome smallCheck(std::size_t i) {
  cd::phaseBegins("setup");
  std::vector<double> buffer(512, static_cast<double>(i));
  benchmark::DoNotOptimize(buffer.data());
  cd::phaseBegins("step 0");
  cd::Outcome outcome;
  outcome.endedAt = "stepped";
  outcome.passedSetUp = true;
  outcome.stepped = true;
  return outcome;
}

// Arguments: worker processes (0 or 1), checks per worker.
void BM_RunChecks(benchmark::State& state) {
  cd::IsolationOptions options;
  options.processes = state.range(0) != 0;
  options.batch = static_cast<std::size_t>(state.range(1));
  if (options.processes && !cd::isolatesInProcesses(options)) {
    state.SkipWithError("no worker processes in this process");
    return;
  }
  for (auto _ : state) {
    const std::vector<cd::Outcome> outcomes = cd::runChecks(
        kChecks, smallCheck, [](std::size_t i) { return std::to_string(i); },
        [](const cd::Outcome&) { return false; }, options);
    benchmark::DoNotOptimize(outcomes.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kChecks));
}
BENCHMARK(BM_RunChecks)
    ->ArgNames({"processes", "batch"})
    ->Args({0, 256})
    ->Args({1, 256})
    ->Args({1, 64})
    ->Args({1, 1})
    ->UseRealTime();

}  // namespace
