// The fixture, the diagnostic description and the leak listener of the GoogleTest kit.

#include <string>

#include "kelvo_host/gtest.h"

namespace kelvo::test {
namespace {

kelvo::host::Outstanding since(const kelvo::host::Outstanding& before) {
  const kelvo::host::Outstanding now = kelvo::host::outstanding();
  kelvo::host::Outstanding d;
  d.allocations = now.allocations - before.allocations;
  d.arrays = now.arrays - before.arrays;
  d.texts = now.texts - before.texts;
  d.diagnostics = now.diagnostics - before.diagnostics;
  return d;
}

// Set when a HostTest fixture found the running test's leak, so the listener does not report it
// a second time.
bool gFixtureReportedLeak = false;
// Set when a HostTest fixture checked the running test's text requests.
bool gFixtureCheckedTexts = false;

// A real host renders a text asked for with the flag false in its base language, not the user's;
// the stand-in renders it the same, so the kit fails the test instead.
void checkTextRequests() {
  std::string calls;
  const kelvo::host::Journal journal = kelvo::host::hostJournal();
  for (const kelvo::host::HostCall& c : journal.calls())
    if (c.function.substr(0, 4) == "brsv" && c.value == 0)
      calls += "\n  " + std::string(c.function);
  if (!calls.empty())
    ADD_FAILURE() << "message texts asked for with the flag false (a host renders them in its base "
                  << "language, not the user's):" << calls;
}

// The counts and, one a line, each object acquired in the running test and not given back.
std::string leakReport(const kelvo::host::Outstanding& d) {
  std::string report = d.describe();
  for (const kelvo::host::HeldObject& o : kelvo::host::heldSinceReset())
    report += "\n  " + o.describe();
  return report;
}

}  // namespace

HostTest::HostTest() {
  kelvo::host::resetHost();
  before_ = kelvo::host::outstanding();
}

HostTest::~HostTest() {
  checkTextRequests();
  gFixtureCheckedTexts = true;
  const kelvo::host::Outstanding d = since(before_);
  if (d.none()) return;
  gFixtureReportedLeak = true;
  ADD_FAILURE() << "host objects outstanding after the test: " << leakReport(d);
}

std::string describe(const Raised& r) {
  std::string s = r.catalog() + ":" + r.key() + "(";
  for (std::size_t i = 0; i < r.msg.arguments().size(); ++i) {
    if (i) s += ", ";
    s += kelvo::host::argumentText(r.msg.arguments()[i]);
  }
  return s + ") \"" + r.text + "\" [" + r.identifier + "]";
}

void LeakListener::OnTestStart(const ::testing::TestInfo&) {
  kelvo::host::resetHost();
  gFixtureReportedLeak = false;
  gFixtureCheckedTexts = false;
  before_ = kelvo::host::outstanding();
}

// Runs before the result printer's OnTestEnd (listeners end in reverse order), so the failure
// added here is part of the test's result and shows as the test failing.
void LeakListener::OnTestEnd(const ::testing::TestInfo& info) {
  if (!gFixtureCheckedTexts) checkTextRequests();
  const kelvo::host::Outstanding d = since(before_);
  if (d.none()) return;
  anyLeak_ = true;
  if (gFixtureReportedLeak) return;
  ADD_FAILURE() << info.test_suite_name() << '.' << info.name()
                << " left host objects outstanding: " << leakReport(d);
}

int runAllTests(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  auto* listener = new LeakListener;  // the listener list owns it
  ::testing::UnitTest::GetInstance()->listeners().Append(listener);
  const int rc = RUN_ALL_TESTS();
  return rc != 0 ? rc : (listener->anyLeak() ? 1 : 0);
}

}  // namespace kelvo::test
