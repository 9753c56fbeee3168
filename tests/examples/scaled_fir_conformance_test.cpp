// The Scaled FIR with trigger example block under the test kit's conformance check: every
// configuration of its space keeps every invariant.

#include <gtest/gtest.h>

#include "conformance_space.h"
#include "host_session.h"
#include "kelvo_host/gtest.h"

namespace scaled_fir {
namespace {

class ScaledFirConformanceTest : public kelvo::test::HostTest {
 protected:
  ScaledFirConformanceTest() { kelvo::host::loadCatalogFile(session::catalogFile()); }
};

TEST_F(ScaledFirConformanceTest, EveryConfigurationKeepsEveryInvariant) {
  const int sfix16 = kelvo::host::registerType(kelvo::host::fixpt(true, 16, 14));
  const kelvo::host::ConformanceReport report = kelvo::host::checkConformance(
      session::conformanceSpace(sfix16), session::conformanceMethods());
  EXPECT_TRUE(report.passed()) << report.describe();
  EXPECT_GT(report.passedSetUp, 0) << report.describe();
  EXPECT_GT(report.swept, 0) << report.describe();
  EXPECT_GT(report.stepped, 0) << report.describe();
  EXPECT_GT(report.tuned, 0) << report.describe();
}

}  // namespace
}  // namespace scaled_fir
