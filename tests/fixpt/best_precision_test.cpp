/*
 * Checks that dspComputeBestPrecFracLength returns the largest fraction length at which a value
 * still fits the word, first against a table and then for values with no finite exponent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kelvo_host/gtest.h"
#include "kelvo_sim_common/fixpt.h"

namespace KelvoSimCommon {
namespace {

class BestPrecisionFracLength : public kelvo::test::HostTest {};

TEST_F(BestPrecisionFracLength, KeepsTheMostPrecisionThatStillFits) {
  struct Case {
    double value;
    int wordLength;
    int signBits;
    int expected;
  };
  // 1.0 in 16 signed bits gives 14, since 1.0 * 2^15 = 32768 exceeds 32767, while -1.0 gives 15,
  // as -32768 fits. Zero would fit at any length and gives the word length less the sign bit.
  const Case cases[] = {
      {1.0, 16, 1, 14},   {-1.0, 16, 1, 15}, {0.75, 16, 1, 15},     {-0.5, 16, 1, 16},
      {0.0, 16, 1, 15},   {0.0, 8, 0, 8},    {3.0, 8, 0, 6},        {-4.0, 8, 1, 5},
      {1000.0, 8, 1, -3}, {-3.0, 8, 1, 5},   {0.001, 8, 1, 16},     {-0.25, 4, 1, 5},
      {4.0, 8, 1, 4},     {-4.5, 8, 1, 4},   {1e-300, 16, 0, 1012},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.value << " in " << c.wordLength << " bits, sign " << c.signBits);
    EXPECT_EQ(dspComputeBestPrecFracLength(c.value, c.wordLength, c.signBits), c.expected);
  }
}

TEST_F(BestPrecisionFracLength, InfinityAndNaNFollowTheExponentFrexpReports) {
  for (double v :
       {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(v);
    int e = 0;
    // The C standard leaves this exponent unspecified for infinity and NaN, so the expectation is
    // computed from it at run time.
    std::frexp(std::fabs(v), &e);
    EXPECT_EQ(dspComputeBestPrecFracLength(v, 16, 1), 16 - e - 1);
  }
}

}  // namespace
}  // namespace KelvoSimCommon
