/*
 * Tests the search for the value of largest magnitude, which returns that value with its sign, as
 * a double. One function searches a plain buffer of doubles and the other a host array of a given
 * class; both are driven by tables whose results go through expectSame. Empty input, null and
 * non-numeric classes give 0. The last test covers the predicate that tells the numeric classes
 * from the rest.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "kelvo_sim_common/params.h"
#include "params_test_util.h"

namespace KelvoSimCommon {
namespace {

using kelvo::host::ArrayPtr;
using kelvo::host::makeNumeric;
using kelvo::test::kNaN;
using kelvo::test::MakeArray;

class MaxAbsValueTest : public kelvo::test::HostTest {};

// Same value, NaN included, and the same sign of zero.
void expectSame(double actual, double expected) {
  // NaN is unequal even to itself, so EXPECT_EQ could not confirm it. Since -0.0 == 0.0 holds, the
  // sign bit needs a comparison of its own in the other branch.
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << actual;
  } else {
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(std::signbit(actual), std::signbit(expected)) << actual;
  }
}

TEST_F(MaxAbsValueTest, DoublesPreferTheLaterNonNegativeOfEqualMagnitude) {
  struct Case {
    std::vector<double> data;
    // Counts elements, not doubles. A complex element is two adjacent doubles, so {1, 2, 3, -4}
    // with count 2 is searched to the end when complex, and just as {1, 2} otherwise.
    std::size_t count;
    bool complex;
    double expected;
  };
  // The result is that of a scan from left to right in which a larger magnitude takes over, and an
  // equal one does so if it is not negative. In {2, -5, 5, -5}, -5 replaces 2, 5 replaces -5, and
  // the last -5 loses the tie. Comparisons with NaN are false, so a NaN cannot take over later and
  // cannot be displaced once it is first.
  const Case cases[] = {
      {{-3, 3}, 2, false, 3},
      {{3, -3}, 2, false, 3},
      {{-3, -3}, 2, false, -3},
      {{-5, 2}, 2, false, -5},
      {{2, -5, 5, -5}, 4, false, 5},
      {{-0.0, 0.0}, 2, false, 0.0},
      {{0.0, -0.0}, 2, false, -0.0},  // -0 >= 0, so it takes over
      {{7}, 1, false, 7},
      {{kNaN}, 1, false, kNaN},
      {{kNaN, 5, -9}, 3, false, kNaN},  // a leading NaN stays
      {{5, kNaN, -9}, 3, false, -9},    // a later NaN never wins
      {{1, -9}, 1, true, -9},
      {{1, 2, 3, -4}, 2, true, -4},  // both parts of both elements take part
      {{1, 2, 3, -4}, 2, false, 2},
      {{-std::numeric_limits<double>::infinity(), 1e308},
       2,
       false,
       -std::numeric_limits<double>::infinity()},
      {{}, 0, false, 0.0},
      {{}, 0, true, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.data) + (c.complex ? " complex" : ""));
    expectSame(dspGetDoubleValueWithMaxAbsVal(c.data.data(), c.count, c.complex), c.expected);
  }
  // A count of 0 reads nothing, whatever the pointer.
  EXPECT_EQ(dspGetDoubleValueWithMaxAbsVal(nullptr, 0, true), 0.0);
}

TEST_F(MaxAbsValueTest, HostArraysAreSearchedInTheirOwnElementType) {
  using kelvo::test::makeExact;
  // 2^53 + 1 is the first positive integer that a double cannot hold. makeExact is given integers
  // directly, so the value is not rounded on its way into the array.
  const std::int64_t big = (1ll << 53) + 1;
  struct Case {
    const char* label;
    MakeArray make;
    double expected;
  };
  const Case cases[] = {
      {"uint8 [7 200 200]",
       [] {
         return makeNumeric(ostUINT8_CLASS, {7, 200, 200});
       },
       200},
      {"int8 [-128 127]",
       [] {
         // The magnitude 128 does not fit in int8, so it has to be formed in a wider type to beat
         // 127.
         return makeNumeric(ostINT8_CLASS, {-128, 127});
       },
       -128},
      {"int8 [127 -127]",
       [] {
         return makeNumeric(ostINT8_CLASS, {127, -127});
       },
       127},
      {"int16 [-5 5]",
       [] {
         return makeNumeric(ostINT16_CLASS, {-5, 5});
       },
       5},
      {"uint16 [9 65535 65535]",
       [] {
         return makeNumeric(ostUINT16_CLASS, {9, 65535, 65535});
       },
       65535},
      {"int32 [-2^31]",
       [] {
         return makeNumeric(ostINT32_CLASS, {3, -2147483648.0});
       },
       -2147483648.0},
      {"uint32 [4e9 1]",
       [] {
         return makeNumeric(ostUINT32_CLASS, {4e9, 1});
       },
       4e9},
      {"single [-2.5 2.5]",
       [] {
         return makeNumeric(ostSINGLE_CLASS, {-2.5, 2.5});
       },
       2.5},
      {"single [NaN 1]",
       [] {
         return makeNumeric(ostSINGLE_CLASS, {kNaN, 1});
       },
       kNaN},
      {"complex double 1-9i", [] { return kelvo::host::makeComplexDouble({1}, {-9}); }, -9},
      {"complex int16 3-7i, 7",
       [] {
         // Taken element by element the parts are 3, -7, 7, 0: the 7 ties with -7 and wins as the
         // later non-negative one.
         return makeNumeric(ostINT16_CLASS, {3, 7}, {}, {-7, 0});
       },
       7},
      {"uint64 above 2^63",
       [] {
         // Doubles just above 2^63 are 2048 apart, so this value is exact and one step above the
         // last element. Reading it as a signed 64-bit integer would turn it negative.
         return makeExact<std::uint64_t>(ostUINT64_CLASS, {5, (1ull << 63) + 2048, 1ull << 63},
                                         {1, 3});
       },
       9223372036854777856.0},
      {"int64 min",
       [] {
         return makeExact<std::int64_t>(ostINT64_CLASS,
                                        {5, std::numeric_limits<std::int64_t>::min()}, {1, 2});
       },
       -9223372036854775808.0},
      // 2^53 + 1 and 2^53 have one magnitude as doubles: the later non-negative one wins.
      {"int64 -(2^53+1), 2^53",
       [=] {
         return makeExact<std::int64_t>(ostINT64_CLASS, {-big, big - 1}, {1, 2});
       },
       9007199254740992.0},
      {"int64 2^53, -(2^53+1)",
       [=] {
         return makeExact<std::int64_t>(ostINT64_CLASS, {big - 1, -big}, {1, 2});
       },
       9007199254740992.0},
      {"int64 2^53+2 beats 2^53+1",
       [=] {
         // 2^53 + 1 rounds to 2^53 while 2^53 + 2 is exact, so the second value is strictly larger
         // and wins despite its sign.
         return makeExact<std::int64_t>(ostINT64_CLASS, {big, -(big + 1)}, {2, 1});
       },
       -9007199254740994.0},
      {"empty double",
       [] {
         return kelvo::host::makeEmpty(ostDOUBLE_CLASS, {5, 0});
       },
       0.0},
      {"empty complex int32",
       [] {
         return kelvo::host::makeEmpty(ostINT32_CLASS, {1, 0}, true);
       },
       0.0},
      {"logical", [] { return kelvo::host::makeLogical({true}); }, 0.0},
      {"char", [] { return kelvo::host::makeChar("z"); }, 0.0},
      {"cell", [] { return kelvo::host::makeCell({kelvo::host::makeDouble({4})}); }, 0.0},
      {"function", [] { return kelvo::host::makeOfClass(ostFUNCTION_CLASS); }, 0.0},
      {"sparse 3-D double",
       [] {
         // The -6 is found first, then the later 6 ties with it and takes over.
         return kelvo::host::makeSparse(
             kelvo::host::makeDouble({1, -6, 2, 3, 4, 5, 6, 0}, {2, 2, 2}));
       },
       6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ArrayPtr a(c.make());
    expectSame(dspGetOstArrayDoubleValueWithMaxAbsVal(a.get()), c.expected);
  }
  EXPECT_EQ(dspGetOstArrayDoubleValueWithMaxAbsVal(nullptr), 0.0);
}

TEST_F(MaxAbsValueTest, BuiltInNumericMeansTheTenNumericClasses) {
  // Walks the class ids from cell to object; 6 to 15 are the numeric ones. The answer is compared
  // with exactly 1 or 0, not just with true or false.
  for (int cls = ostCELL_CLASS; cls <= ostOBJECT_CLASS; ++cls) {
    SCOPED_TRACE(cls);
    const auto id = static_cast<ostClassID>(cls);
    const ArrayPtr a(cls == ostCELL_CLASS ? kelvo::host::makeCell({})
                                          : kelvo::host::makeOfClass(id));
    EXPECT_EQ(isOstArrayOstrelBuiltInNumeric(a.get()), cls >= 6 && cls <= 15 ? 1 : 0);
  }
  EXPECT_EQ(isOstArrayOstrelBuiltInNumeric(nullptr), 0);
}

}  // namespace
}  // namespace KelvoSimCommon
