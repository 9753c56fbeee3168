// Many first callers of modifyBuildInfo at once: the entry is bound exactly once and every caller
// sees it bound. Each round starts a fresh process, so that every round races the binding itself
// (a process binds only once); the threads start together at a gate. Half of them come a
// little late, once the binding is likely done, and so pass Boost's once flag on its fast path
// instead of waiting for the binder. Run it under ThreadSanitizer too (the tsan preset): races
// show up only now and then, hence the rounds.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "build_info_support.h"
#include "kelvo_host/gtest.h"
#include "kelvo_sim_common/build_info.h"

namespace KelvoSimCommon {
namespace {

using kelvo::host::BuildInfo;
using kelvo::test::kCodegenLibrary;

constexpr int kRounds = 50;

class BuildInfoRace : public kelvo::test::HostTest {};

void raceOneRound() {
  const int threads = std::max(16, static_cast<int>(std::thread::hardware_concurrency()));
  kelvo::test::BuildInfoFunction fn;
  fn.record = false;  // called from every thread at once
  fn.results = {{{"inc"}, {"src.c"}, {}, {"-O2"}, {"lib.a"}}};
  fn.install();
  const char* const defines[] = {"-DN=1", nullptr};

  std::vector<BuildInfo> infos(static_cast<std::size_t>(threads));
  // The threads start together at a spinning gate. (Not std::barrier: the one in MinGW-w64's
  // libstdc++ 12 can lose a wakeup in its atomic wait, which left this test hanging on Windows.)
  std::atomic<int> arrived{0};
  std::vector<std::thread> callers;
  callers.reserve(static_cast<std::size_t>(threads));
  for (int t = 0; t < threads; ++t) {
    callers.emplace_back([&, t] {
      arrived.fetch_add(1);
      while (arrived.load() < threads) std::this_thread::yield();
      if (t % 2 == 1) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      modifyBuildInfo("Fir", "model/FIR", "ert", defines, nullptr, nullptr, nullptr,
                      &infos[static_cast<std::size_t>(t)]);
    });
  }
  for (std::thread& c : callers) c.join();

  EXPECT_EQ(kelvo::host::libraryLoadAttempts(kCodegenLibrary), 1);
  EXPECT_EQ(kelvo::host::libraryLoads(kCodegenLibrary), 1);
  EXPECT_EQ(fn.runs, threads);
  EXPECT_EQ(kelvo::host::codegenEntryCalls(), threads);
  for (const BuildInfo& info : infos) {
    ASSERT_EQ(info.calls.size(), 1u);  // every caller saw the entry bound
    EXPECT_EQ(info.calls[0].lists[1], std::vector<std::string>{"src.c"});
  }
}

TEST_F(BuildInfoRace, FirstCallersOnManyThreadsBindTheEntryOnce) {
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    kelvo::test::inFreshProcess(raceOneRound);
  }
}

}  // namespace
}  // namespace KelvoSimCommon
