/// @file
/// Test kit for GoogleTest (target kelvo::host_gtest): the fixture that checks the host's ledger
/// after every test, helpers that read raised diagnostics, the allocation-failure sweep, and the
/// listener that fails any test leaving a host object outstanding.
///
/// @code
///   class MyBlockTest : public kelvo::test::HostTest {};
///   TEST_F(MyBlockTest, GainMustBePositive) {
///     EXPECT_RAISES(checkParameters(block), "settingWrong", kelvo::test::Args("Gain", u"..."));
///   }
/// @endcode
///
/// Link kelvo::host_gtest_main for a main() that installs the listener, or call
/// kelvo::test::runAllTests from a main of your own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kelvo_host/host.h"

namespace kelvo::test {

using kelvo::host::Block;
using kelvo::host::Port;
using kelvo::host::Raised;

// --- the fixture ---------------------------------------------------------------------------------

/// Resets the host (resetHost) before the test and fails the test if it leaves any host object
/// (allocation, array, text, diagnostic) outstanding, listing each with its kind, size and
/// acquisition number, or if the library asked for a message text with the flag false. Members of
/// a derived fixture are destroyed before this destructor counts, so a Block member's dialog
/// arrays are back by then.
class HostTest : public ::testing::Test {
 protected:
  HostTest();
  ~HostTest() override;

 private:
  kelvo::host::Outstanding before_;
};

// --- reading raised diagnostics ------------------------------------------------------------------

/// Builds the argument list of a message for comparisons: Args(3, "text", u"wide"). Integers become
/// 64-bit integer arguments, narrow texts narrow strings, char16_t texts UTF-16 strings.
inline resource_core::MsgArgument arg(long long v) { return std::int64_t{v}; }
inline resource_core::MsgArgument arg(long v) { return std::int64_t{v}; }
inline resource_core::MsgArgument arg(int v) { return std::int64_t{v}; }
inline resource_core::MsgArgument arg(const char* s) { return std::string(s); }
inline resource_core::MsgArgument arg(std::string s) { return s; }
inline resource_core::MsgArgument arg(const char16_t* s) { return std::u16string(s); }
inline resource_core::MsgArgument arg(std::u16string s) { return s; }
template <class... A>
std::vector<resource_core::MsgArgument> Args(A&&... a) {
  return {arg(std::forward<A>(a))...};
}

/// Runs f and returns what it raised; records a test failure (and returns an empty Raised) when it
/// raised nothing.
template <class F>
Raised raisedBy(F&& f) {
  std::optional<Raised> r = kelvo::host::captureRaised(std::forward<F>(f));
  if (!r) {
    ADD_FAILURE() << "expected a diagnostic, but the call returned normally";
    return Raised{};
  }
  return *r;
}

/// "catalog:key(arguments) "text" [identifier]", for readable failure messages.
std::string describe(const Raised& r);

// --- allocation-failure sweeps -------------------------------------------------------------------

/// What one run of a sweep did: returned normally, raised a diagnostic, or let the host's
/// std::bad_alloc through (creators of host arrays, texts and diagnostics throw it when refused).
struct SweepOutcome {
  bool returned = false;
  std::optional<Raised> raised;
  bool outOfMemory = false;
  /// For a sweep over set-up: the phase that stopped it (SetUpResult::phase), empty when it passed.
  std::string phase;
};

/// One run of a sweep: the failure plan it ran under, how many failures were injected (0 for the
/// run that completed), what the call did, and what was outstanding afterwards (already given back
/// with releaseHeldSince, so the next run starts clean).
struct SweepRun {
  kelvo::host::FailMode mode = kelvo::host::FailMode::Once;
  long k = 0;
  long injected = 0;
  SweepOutcome outcome;
  std::vector<kelvo::host::HeldObject> left;
};

/// The engine under the sweeps below, for checks that want the runs rather than test failures:
/// for each mode (Once, then FromNthOn) and k = 1, 2, ...: `prepare` (not under the plan: build a
/// block here), the k-th acquisition of the selected kinds failing during `run`, `finish` (not
/// under the plan: destroy the block here), then `visit` with what happened; the mode ends with the
/// first run in which no failure was injected, or after 100000 runs. `visit` answers false to stop
/// the whole sweep. Answers whether both modes reached a run without an injected failure.
bool runSweep(const std::function<void()>& prepare, const std::function<SweepOutcome()>& run,
              const std::function<void()>& finish, kelvo::host::Resource kinds,
              const std::function<bool(const SweepRun&)>& visit);

/// Checks one run in which a failure was injected (use EXPECT_* inside).
using SweepCheck = std::function<void(const SweepOutcome&)>;

/// Runs `call` with its k-th host acquisition of the selected kinds failing, for k = 1, 2, ...
/// until it completes with no failure injected; once with only the k-th acquisition failing and
/// once with every acquisition from the k-th on failing. After every run nothing may be
/// outstanding, and each run with an injected failure goes to `onFailure`. Returns the number of
/// such runs, and fails the test when there was none (a sweep must not pass vacuously).
int sweepAcquisitionFailures(const std::function<void()>& call, const SweepCheck& onFailure,
                             kelvo::host::Resource kinds = kelvo::host::kAllResources);

/// The same sweep over the host's set-up phases: every run takes a fresh block from `build` (made
/// before the failure is armed, so the block's own dialog arrays are not what fails) through
/// runSetUpPhases with `methods`. The phase runner returns the diagnostic a phase raised rather
/// than throwing it: a run's outcome has it in `raised`, with the phase in `phase`; `returned` is a
/// set-up that passed (or stopped at setup answering false). The run with no failure injected must
/// pass; every run with one goes to `onFailure`, and nothing may be outstanding after any run once
/// its block is gone. Returns the number of runs with an injected failure (0 fails the test):
///
/// @code
///   kelvo::test::sweepSetUpFailures([] {
///     auto b = std::make_unique<kelvo::host::Block>("MyFilter", "model/Filter");
///     b->input(Port{}.shape({4, 1})).output(Port{}.dynamic());
///     b->param(kelvo::host::makeDouble({2}));
///     return b;
///   }, methods, kelvo::test::expectOutOfMemory());
/// @endcode
int sweepSetUpFailures(const std::function<std::unique_ptr<Block>()>& build,
                       const kelvo::host::BlockMethods& methods, const SweepCheck& onFailure,
                       kelvo::host::Resource kinds = kelvo::host::kAllResources);

/// Runs set-up once under the current failure plan and says what happened, as a sweep's run does.
SweepOutcome setUpOutcome(Block& block, const kelvo::host::BlockMethods& methods);

/// The usual expectation: the library raised "memoryAllocationFailed", or the host's own
/// out-of-memory exception passed through; `nullAnswerAllowed` also accepts a normal return.
SweepCheck expectOutOfMemory(bool nullAnswerAllowed = false);

// --- the leak listener ---------------------------------------------------------------------------

/// A backstop for tests that do not derive from HostTest: resets the host before every test and
/// fails a test that ends with more host objects outstanding than it started with, naming them as
/// HostTest does, or that asked for a message text with the flag false.
class LeakListener : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo& info) override;
  void OnTestEnd(const ::testing::TestInfo& info) override;
  bool anyLeak() const { return anyLeak_; }

 private:
  kelvo::host::Outstanding before_;
  bool anyLeak_ = false;
};

/// InitGoogleTest, a LeakListener appended to the listeners, RUN_ALL_TESTS; nonzero when a test
/// failed or leaked. kelvo::host_gtest_main's main() is this.
int runAllTests(int argc, char** argv);

}  // namespace kelvo::test

/// Expects `stmt` to raise the key `expectedKey` with exactly the arguments given after it (none
/// for a message without arguments); the catalog is not compared.
#define EXPECT_RAISES(stmt, expectedKey, ...)                                   \
  do {                                                                          \
    const ::kelvo::host::Raised ksc_r = ::kelvo::test::raisedBy([&] { stmt; }); \
    EXPECT_EQ(ksc_r.key(), expectedKey) << ::kelvo::test::describe(ksc_r);      \
    EXPECT_EQ(ksc_r.msg.arguments(), ::kelvo::test::Args(__VA_ARGS__))          \
        << ::kelvo::test::describe(ksc_r);                                      \
  } while (0)
