// The conformance check's isolation of configurations. On Linux, checks that crash, hang, abort or
// exit inside a phase of the block come back as outcomes in order among ordinary ones, whatever the
// batch; a fault in the check's own code is never the block's; what a check does in its worker
// stays there. On Windows a crash or a hang ends the test's process, with the phase and the
// configuration printed first.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "isolation.h"
#include "kelvo_host/conformance.h"
#include "kelvo_host/gtest.h"
#include "kelvo_host/ledger.h"
#include "outcome.h"
#include "ut/utility.h"

#if !defined(_WIN32)
#include <sys/mman.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#endif

namespace {

namespace cd = kelvo::host::conformance_detail;
using cd::IsolationOptions;
using cd::Outcome;
using cd::Violation;

std::string snippetOf(std::size_t i) { return "configuration snippet " + std::to_string(i); }
bool never(const Outcome& /*outcome*/) { return false; }

// What a check of the test does in its phase.
enum class Act { pass, fail, segfault, hang, abort, exit };

// A real memory fault, which no sanitizer takes for a fault of its own: a write to a page that
// allows no access (on Windows, where no sanitizer runs, to address 0).
void writeWhereNothingMayBeWritten() {
#if defined(_WIN32)
  volatile int* volatile nowhere = nullptr;
#else
  void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(page, MAP_FAILED);
  volatile int* volatile nowhere = static_cast<int*>(page);
#endif
  *nowhere = 1;  // NOLINT(clang-analyzer-core.NullDereference): the crash under test
}

// A check of the test: says its phase, then acts in it.
Outcome act(Act what, std::size_t i) {
  const std::string phase = "step " + std::to_string(i) + " at t = 0.5";
  cd::phaseBegins(phase);
  switch (what) {
    case Act::pass:
      break;
    case Act::fail:
      return Outcome{
          Violation{"everyOutputElementWritten", "output 0 element " + std::to_string(i)},
          "stepped",
          true,
          true,
          false,
          true};
    case Act::segfault:
      writeWhereNothingMayBeWritten();
      break;
    case Act::hang:
      for (volatile bool forever = true; forever;) {
      }
      break;
    case Act::abort:
      std::abort();
    case Act::exit:
      std::exit(3);
  }
  return Outcome{std::nullopt, "tuned", true, true, true, false};
}

class IsolationTest : public kelvo::test::HostTest {};

TEST_F(IsolationTest, RefusesATimeLimitNotAboveZeroAndAnEmptyBatch) {
  const auto run = [](const IsolationOptions& options) {
    cd::runChecks(
        1, [](std::size_t i) { return act(Act::pass, i); }, snippetOf, never, options);
  };
  for (const double limit : {0.0, -1.0, std::nan("")}) {
    IsolationOptions options;
    options.timeLimit = limit;
    EXPECT_THROW(run(options), kelvo::host::ConformanceError) << limit;
  }
  IsolationOptions options;
  options.batch = 0;
  EXPECT_THROW(run(options), kelvo::host::ConformanceError);
}

TEST_F(IsolationTest, WithoutProcessesChecksRunInTheTestsProcess) {
  int ran = 0;
  IsolationOptions options;
  options.processes = false;
  EXPECT_FALSE(cd::isolatesInProcesses(options));
  const std::vector<Outcome> outcomes = cd::runChecks(
      4,
      [&](std::size_t i) {
        ++ran;
        return act(i == 2 ? Act::fail : Act::pass, i);
      },
      snippetOf, [](const Outcome& o) { return o.violation.has_value(); }, options);
  EXPECT_EQ(ran, 3);
  EXPECT_EQ(outcomes.size(), 3U);
}

TEST_F(IsolationTest, ATimeLimitMeantAsNoneAccusesNoPhase) {
  // Limits whose nanoseconds or milliseconds overflow the clocks' integers, and phases long
  // enough for the watch to look at them.
  const auto passSlowly = [](std::size_t i) {
    const auto start = std::chrono::steady_clock::now();
    cd::phaseBegins("step " + std::to_string(i) + " at t = 0.5");
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(20)) {
    }
    return act(Act::pass, i);
  };
  for (const double limit : {1e10, 1e300}) {
    IsolationOptions options;
    options.timeLimit = limit;
    const std::vector<Outcome> outcomes = cd::runChecks(3, passSlowly, snippetOf, never, options);
    ASSERT_EQ(outcomes.size(), 3U) << limit;
    for (const Outcome& o : outcomes)
      EXPECT_FALSE(o.violation) << limit << ": " << o.violation->detail;
  }
}

#if !defined(_WIN32)

void expectSame(const std::vector<Outcome>& got, const std::vector<Outcome>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("outcome " + std::to_string(i));
    ASSERT_EQ(got[i].violation.has_value(), want[i].violation.has_value());
    if (want[i].violation) {
      EXPECT_EQ(got[i].violation->invariant, want[i].violation->invariant);
      EXPECT_EQ(got[i].violation->detail, want[i].violation->detail);
    }
    EXPECT_EQ(got[i].endedAt, want[i].endedAt);
    EXPECT_EQ(got[i].passedSetUp, want[i].passedSetUp);
    EXPECT_EQ(got[i].stepped, want[i].stepped);
    EXPECT_EQ(got[i].tuned, want[i].tuned);
    EXPECT_EQ(got[i].swept, want[i].swept);
  }
}

class WorkerTest : public IsolationTest {
 protected:
  void SetUp() override {
    if (!cd::isolatesInProcesses(IsolationOptions{}))
      GTEST_SKIP() << "this build or process runs the checks in the test's own process";
  }
};

// The checks 0..n-1 acting as `acts` says, in workers of `batch` checks and a time limit of 0.5 s.
std::vector<Outcome> runActs(const std::vector<Act>& acts, std::size_t batch,
                             const std::function<bool(const Outcome&)>& stopAt = never) {
  IsolationOptions options;
  options.timeLimit = 0.5;
  options.batch = batch;
  return cd::runChecks(
      acts.size(), [&](std::size_t i) { return act(acts[i], i); }, snippetOf, stopAt, options);
}

// A check lost in a step: its set-up passed and it was stepped, as the report counts it.
Outcome lostInStep(Violation violation, const std::string& endedAt) {
  Outcome o{std::move(violation), endedAt};
  o.passedSetUp = o.stepped = true;
  return o;
}

Outcome crashed(const std::string& how, std::size_t i, const std::string& endedAt) {
  const std::string phase = "step " + std::to_string(i) + " at t = 0.5";
  return lostInStep(Violation{"noCrash", "the block's process " + how + " in " + phase},
                    phase + " " + endedAt);
}

TEST_F(WorkerTest, CrashesHangsAndExitsAreOutcomesInOrderWhateverTheBatch) {
  const std::vector<Act> acts = {Act::pass,  Act::segfault, Act::fail, Act::hang, Act::pass,
                                 Act::abort, Act::exit,     Act::fail, Act::pass};
  const std::string phase3 = "step 3 at t = 0.5";
  const std::vector<Outcome> want = {
      act(Act::pass, 0),
      crashed("died by SIGSEGV (signal 11, " + std::string(strsignal(SIGSEGV)) + ")", 1, "crashed"),
      act(Act::fail, 2),
      lostInStep(Violation{"withinTimeLimit", phase3 + " ran past the time limit of 0.5 s"},
                 phase3 + " ran too long"),
      act(Act::pass, 4),
      crashed("died by SIGABRT (signal 6, " + std::string(strsignal(SIGABRT)) + ")", 5, "crashed"),
      lostInStep(Violation{"noCrash",
                           "the block's process exited with status 3 in step 6 at t = 0.5"
                           ", before the check of its configuration finished"},
                 "step 6 at t = 0.5 exited"),
      act(Act::fail, 7),
      act(Act::pass, 8),
  };
  for (const std::size_t batch : {1, 2, 64}) {
    SCOPED_TRACE("batch " + std::to_string(batch));
    expectSame(runActs(acts, batch), want);
  }
}

// How far a configuration lost in a phase got: a crash in set-up leaves it short of a passing
// set-up, one in the simulation's start, a step or a tuning counts a passing set-up and a
// simulation, one in a tuning the tuning too.
TEST_F(WorkerTest, ACheckLostInAPhaseCountsHowFarItGot) {
  const struct {
    const char* phase;
    bool passedSetUp;
    bool tuned;
  } cases[] = {{"setPortDimensions", false, false},
               {"start", true, false},
               {"step 2 at t = 0.02", true, false},
               {"tuning parameter 1", true, true}};
  IsolationOptions options;
  options.timeLimit = 0.5;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phase);
    const std::vector<Outcome> got = cd::runChecks(
        1,
        [&](std::size_t) -> Outcome {
          cd::phaseBegins(c.phase);
          std::abort();
        },
        snippetOf, never, options);
    ASSERT_EQ(got.size(), 1U);
    EXPECT_EQ(got[0].endedAt, std::string(c.phase) + " crashed");
    EXPECT_EQ(got[0].passedSetUp, c.passedSetUp);
    EXPECT_EQ(got[0].stepped, c.passedSetUp);
    EXPECT_EQ(got[0].tuned, c.tuned);
    EXPECT_FALSE(got[0].swept);
  }
}

TEST_F(WorkerTest, StopsAtTheFirstOutcomeTheCallerTakesCrashesIncluded) {
  const auto isViolation = [](const Outcome& o) { return o.violation.has_value(); };
  for (const std::size_t batch : {1, 3, 64}) {
    SCOPED_TRACE("batch " + std::to_string(batch));
    const std::vector<Outcome> atCrash =
        runActs({Act::pass, Act::pass, Act::segfault, Act::pass, Act::fail}, batch, isViolation);
    ASSERT_EQ(atCrash.size(), 3U);
    EXPECT_EQ(atCrash[2].violation->invariant, "noCrash");
    const std::vector<Outcome> atFailure =
        runActs({Act::pass, Act::fail, Act::segfault, Act::pass}, batch, isViolation);
    ASSERT_EQ(atFailure.size(), 2U);
    EXPECT_EQ(atFailure[1].violation->invariant, "everyOutputElementWritten");
  }
}

TEST_F(WorkerTest, ACrashInTheChecksOwnCodeIsNeverTheBlocks) {
  IsolationOptions options;
  options.timeLimit = 0.5;
  const auto expectKitFault = [&](const std::function<Outcome(std::size_t)>& check) {
    try {
      cd::runChecks(3, check, snippetOf, never, options);
      ADD_FAILURE() << "a fault of the check's own code went unreported";
    } catch (const std::runtime_error& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("the check's own code (not the block's) failed"), std::string::npos)
          << what;
      EXPECT_NE(what.find("configuration snippet 1"), std::string::npos) << what;
    }
  };
  // Before the block's first phase, and after the check said the phase was over.
  expectKitFault([](std::size_t i) {
    if (i == 1) std::raise(SIGSEGV);
    return act(Act::pass, i);
  });
  expectKitFault([](std::size_t i) {
    Outcome o = act(Act::pass, i);
    cd::phaseEnds();
    if (i == 1) std::raise(SIGBUS);
    return o;
  });
}

TEST_F(WorkerTest, WhatACheckDoesStaysInItsWorker) {
  const kelvo::host::LedgerMark mark = kelvo::host::ledgerMark();
  int ran = 0;
  const std::vector<Outcome> outcomes = cd::runChecks(
      5,
      [&](std::size_t i) {
        ++ran;
        cd::phaseBegins("setup");
        EXPECT_NE(utMalloc(64), nullptr);  // never freed: the worker's ledger holds it
        return act(Act::pass, i);
      },
      snippetOf, never, IsolationOptions{});
  EXPECT_EQ(outcomes.size(), 5U);
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(kelvo::host::acquiredSince(mark, kelvo::host::kAllResources), 0);
  EXPECT_TRUE(kelvo::host::heldSince(mark).empty());
}

// A GoogleTest failure recorded in a worker is recorded in the parent's test; an exception thrown
// by a check reaches the caller with its kind (ConformanceError) and its text.
void failInAWorker() {
  cd::runChecks(
      2,
      [](std::size_t i) {
        if (i == 1) ADD_FAILURE() << "recorded in a worker";
        return act(Act::pass, i);
      },
      snippetOf, never, IsolationOptions{});
}

TEST_F(WorkerTest, FailuresAndExceptionsOfACheckReachTheCaller) {
  EXPECT_NONFATAL_FAILURE(failInAWorker(), "recorded in a worker");
  const auto throwing = [](std::size_t i) -> Outcome {
    if (i == 2) throw kelvo::host::ConformanceError("conformance check: bad thing");
    if (i == 3) throw std::logic_error("never reached");
    return act(Act::pass, i);
  };
  EXPECT_THROW(
      {
        try {
          cd::runChecks(4, throwing, snippetOf, never, IsolationOptions{});
        } catch (const kelvo::host::ConformanceError& e) {
          EXPECT_STREQ(e.what(), "conformance check: bad thing");
          throw;
        }
      },
      kelvo::host::ConformanceError);
  EXPECT_THROW(cd::runChecks(
                   1, [](std::size_t) -> Outcome { throw std::logic_error("out of order"); },
                   snippetOf, never, IsolationOptions{}),
               std::runtime_error);
}

TEST_F(WorkerTest, RunsInTheTestsProcessWhileAnotherThreadRunsOrTheEnvironmentSaysSo) {
  {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread other([&] {
      std::unique_lock<std::mutex> lock(m);
      cv.wait(lock, [&] { return done; });
    });
    EXPECT_FALSE(cd::isolatesInProcesses(IsolationOptions{}));
    {
      const std::lock_guard<std::mutex> lock(m);
      done = true;
    }
    cv.notify_one();
    other.join();
  }
  ::setenv("KELVO_CONFORMANCE_PROCESSES", "0", 1);
  const bool isolated = cd::isolatesInProcesses(IsolationOptions{});
  ::unsetenv("KELVO_CONFORMANCE_PROCESSES");
  EXPECT_FALSE(isolated);
  EXPECT_TRUE(cd::isolatesInProcesses(IsolationOptions{}));
}

#else

// Windows: the process ends with the phase and the configuration on stderr.
void crashInStep() {
  cd::runChecks(
      3, [](std::size_t i) { return act(i == 1 ? Act::segfault : Act::pass, i); }, snippetOf, never,
      IsolationOptions{});
}
void abortInStep() {
  cd::runChecks(
      1, [](std::size_t i) { return act(Act::abort, i); }, snippetOf, never, IsolationOptions{});
}
void exitInStep() {
  cd::runChecks(
      1, [](std::size_t i) { return act(Act::exit, i); }, snippetOf, never, IsolationOptions{});
}
void hangInStep() {
  IsolationOptions options;
  options.timeLimit = 0.5;
  cd::runChecks(
      3, [](std::size_t i) { return act(i == 2 ? Act::hang : Act::pass, i); }, snippetOf, never,
      options);
}

TEST_F(IsolationTest, ACrashOrAHangPrintsThePhaseAndTheConfigurationBeforeTheProcessEnds) {
  EXPECT_DEATH(crashInStep(), "the block crashed .* in step 1 at t = 0.5");
  EXPECT_DEATH(crashInStep(), "configuration snippet 1");
  EXPECT_DEATH(hangInStep(), "step 2 at t = 0.5 ran past the time limit of 0.5 s");
  EXPECT_DEATH(hangInStep(), "configuration snippet 2");
  EXPECT_DEATH(abortInStep(), "the block aborted .SIGABRT. in step 0 at t = 0.5");
  EXPECT_EXIT(exitInStep(), ::testing::ExitedWithCode(3),
              "the block's process exited in step 0 at t = 0.5, before the check");
}

#endif

}  // namespace
