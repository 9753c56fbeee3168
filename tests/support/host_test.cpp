/*
 * Snapshots the host's counts of outstanding objects when a test starts, then compares against
 * them when the fixture is destroyed and again when the test ends. The listener remembers a leak
 * in gAnyLeak, which main turns into a failing exit code. A formatter for raised diagnostics
 * serves the failure messages.
 */
#include "host_test.h"

#include <cstdlib>
#include <iostream>

namespace kelvo::test {
namespace {

kelvo::host::Outstanding gBaseline;
bool gAnyLeak = false;

long diff(long now, long before) { return now - before; }

kelvo::host::Outstanding sinceBaseline() {
  const auto now = kelvo::host::outstanding();
  kelvo::host::Outstanding d;
  d.allocations = diff(now.allocations, gBaseline.allocations);
  d.arrays = diff(now.arrays, gBaseline.arrays);
  d.texts = diff(now.texts, gBaseline.texts);
  d.diagnostics = diff(now.diagnostics, gBaseline.diagnostics);
  return d;
}

// Backstop for tests that do not use HostTest: a leak anywhere fails the run.
class LedgerListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    // The reset comes first so that the baseline describes the host as the test will find it.
    kelvo::host::resetHost();
    gBaseline = kelvo::host::outstanding();
  }
  void OnTestEnd(const ::testing::TestInfo& info) override {
    const auto d = sinceBaseline();
    if (!d.none()) {
      gAnyLeak = true;
      std::cerr << "[  LEAK    ] " << info.test_suite_name() << '.' << info.name()
                << " left host objects outstanding: " << d.describe() << '\n';
    }
  }
};

}  // namespace

HostTest::HostTest() { kelvo::host::resetHost(); }

HostTest::~HostTest() {
  const auto d = sinceBaseline();
  EXPECT_TRUE(d.none()) << "host objects outstanding after the test: " << d.describe();
}

std::string describe(const Raised& r) {
  // Gives catalog:key(first, second) "text" [identifier]; without arguments the parentheses stay
  // empty.
  std::string s = r.catalog() + ":" + r.key() + "(";
  for (std::size_t i = 0; i < r.msg.arguments().size(); ++i) {
    if (i) s += ", ";
    s += kelvo::host::argumentText(r.msg.arguments()[i]);
  }
  return s + ") \"" + r.text + "\" [" + r.identifier + "]";
}

}  // namespace kelvo::test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new kelvo::test::LedgerListener);
  const int rc = RUN_ALL_TESTS();
  // A leak changes the result only when the tests passed: rc 0 with a leak gives 1.
  return rc != 0 ? rc : (kelvo::test::gAnyLeak ? 1 : 0);
}
