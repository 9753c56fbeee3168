// The GoogleTest kit's own checks: the fixture and the listener fail a test that leaves a host
// object outstanding, naming what is left, or that asks for a message text with the flag false,
// and pass one that does neither.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "brsv_services.h"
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
      "host objects outstanding after the test: 0 allocation(s), 1 array(s), 0 text(s), 0 "
      "diagnostic(s)\n  array of 8 bytes, acquisition 1");
  const Probe clean;  // nothing left: its destructor reports nothing
}

TEST(GtestKit, FixtureAndListenerFailATestThatAsksForATextWithTheFlagFalse) {
  const resource_core::BaseMsgID gain("exampleblocks:dialog", "gain");
  EXPECT_NONFATAL_FAILURE(
      {
        const Probe probe;
        brsvGetMessageFromMessageIDAsUString(gain, false);
      },
      "message texts asked for with the flag false (a host renders them in its base language, "
      "not the user's):\n  brsvGetMessageFromMessageIDAsUString");
  kelvo::test::LeakListener listener;
  listener.OnTestStart(runningTest());
  brsvGetMessageFromMessageIDAsStdString(gain, false);
  EXPECT_NONFATAL_FAILURE(listener.OnTestEnd(runningTest()),
                          "brsvGetMessageFromMessageIDAsStdString");
  listener.OnTestStart(runningTest());  // leaves the record clean for this test's own listener
  const Probe clean;                    // texts asked for with true only: nothing reported
  brsvGetMessageFromMessageIDAsStdString(gain, true);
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
                          "outstanding: 0 allocation(s), 1 array(s), 0 text(s), 0 diagnostic(s)"
                          "\n  array of 8 bytes, acquisition 1");
  EXPECT_TRUE(listener.anyLeak());
}

}  // namespace
