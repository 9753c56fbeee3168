// The GoogleTest kit's own checks: the fixture and the listener fail a test that leaves a host
// object outstanding, naming what is left, and pass one that does not.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "kelvo_host/gtest.h"

namespace {

using kelvo::host::ArrayPtr;

const ::testing::TestInfo& runningTest() {
  return *::testing::UnitTest::GetInstance()->current_test_info();
}

// A fixture object made and destroyed inside a test, to watch what its destructor reports.
struct Probe : kelvo::test::HostTest {
  void TestBody() override {}
};

TEST(GtestKit, FixtureFailsATestThatLeavesAnArray) {
  ArrayPtr leaked;
  EXPECT_NONFATAL_FAILURE(
      {
        const Probe probe;
        leaked.reset(kelvo::host::makeDouble({1}));
      },
      "host objects outstanding after the test: 0 allocation(s), 1 array(s)");
  const Probe clean;  // nothing left: its destructor reports nothing
}

TEST(GtestKit, ListenerFailsALeakingTestAndRemembersIt) {
  kelvo::test::LeakListener listener;
  listener.OnTestStart(runningTest());
  listener.OnTestEnd(runningTest());
  EXPECT_FALSE(listener.anyLeak());

  listener.OnTestStart(runningTest());
  ArrayPtr leaked(kelvo::host::makeDouble({1}));
  EXPECT_NONFATAL_FAILURE(listener.OnTestEnd(runningTest()),
                          "GtestKit.ListenerFailsALeakingTestAndRemembersIt left host objects "
                          "outstanding: 0 allocation(s), 1 array(s)");
  EXPECT_TRUE(listener.anyLeak());
}

}  // namespace
