/*
 * Tests the checker's rules on element values: parity, comparison with a limit, and ranges, in a
 * mode that asks either all elements or at least one to comply. Each case pairs a function that
 * configures the checker with one that builds the array, and runCases applies both to a fresh
 * block and checker, then compares the verdicts and the reported fragment. Limits reach the
 * message as text, whose form depends on whether the int or the double setter stored them. Many
 * cases pin down NaN, infinity, huge numbers and modes outside the enumerators.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "checker_probe.h"

namespace KelvoSimCommon {
namespace {

using kelvo::host::Block;
using kelvo::test::CheckerProbe;
using kelvo::test::fragmentText;
using kelvo::test::kInf;
using kelvo::test::kNaN;
using kelvo::test::MakeArray;
using kelvo::test::str;

class ValueChecksTest : public kelvo::test::HostTest {};

// The lambda keeps its own copy of the values, so it can run after the caller's braced list is
// gone, and it builds a new array on each call.
MakeArray d(const std::vector<double>& values) {
  return [values] { return kelvo::host::makeDouble(values); };
}

using Configure = std::function<void(dspParamCheckerID&)>;

// The type of the limit selects the setter overload, and with it the message text: an int limit of
// 3 is reported as 3, without decimals.
Configure intLimit(paramValueCheck v, int limit, paramCheckMode m) {
  return [=](dspParamCheckerID& c) { c.setValueCheck(v, limit, m); };
}
// Converts the limit to double before the setter sees it, so even a literal 2 is reported as
// 2.000000.
Configure doubleLimit(paramValueCheck v, double limit, paramCheckMode m) {
  return [=](dspParamCheckerID& c) { c.setValueCheck(v, limit, m); };
}
// Sets both ends for the range rules. It leaves the single limit alone, so PARAM_VALUE_GT
// configured with 4 and 9 still compares against the initial 0.
Configure intRange(paramValueCheck v, int low, int high, paramCheckMode m) {
  return [=](dspParamCheckerID& c) { c.setValueCheck(v, low, high, m); };
}
Configure doubleRange(paramValueCheck v, double low, double high, paramCheckMode m) {
  return [=](dspParamCheckerID& c) { c.setValueCheck(v, low, high, m); };
}

struct Case {
  const char* label;
  // Applied by runCases just before the check, so a case can choose any setter overload.
  Configure configure;
  MakeArray value;
  const char* fragment;  // null when the value passes
  // The limit texts in message order: one for a comparison, low then high for a range, none for
  // parity.
  std::vector<resource_core::MsgArgument> args;
};

// Runs each case in report mode, where a failure is collected as a fragment that can be compared.
// A null fragment means that the value must pass and that nothing may be reported.
void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Block b;
    b.param(c.value());
    dspParam p(b, 0, kelvo::test::prompt());
    // The checker must be new for each case, because some cases rely on limits that were never set
    // and still hold their initial 0.
    CheckerProbe checker;
    c.configure(checker);
    EXPECT_EQ(checker.checkParam(p, true), c.fragment == nullptr);
    // The stored result of the value rule must match the overall verdict, since no other rule is
    // configured here.
    EXPECT_EQ(checker.getValueCheckResult(), c.fragment == nullptr);
    EXPECT_EQ(checker.fragments, c.fragment == nullptr ? std::vector<std::u16string>{}
                                                       : std::vector<std::u16string>{
                                                             fragmentText(c.fragment, c.args)});
  }
}

const auto ALL = PARAM_CHECK_ALL;
const auto ANY = PARAM_CHECK_ANY;

TEST_F(ValueChecksTest, Parity) {
  // The first whole number above the int range, used to build elements that do not fit in 32 bits.
  const double twoTo31 = 2147483648.0;
  // Fractions and infinities are neither odd nor even, and NaN is not odd. In ANY mode one
  // matching element is enough, so [2 3] passes as odd because of 3, while [1 2.5] has no even
  // element. The value 1e300 is even because doubles of that size are all multiples of 2. A
  // failure gives the same fragment in either mode.
  runCases({
      {"odd all [1 3 -5]", intLimit(PARAM_VALUE_ODD, 0, ALL), d({1, 3, -5}), nullptr, {}},
      {"odd all [1 2]", intLimit(PARAM_VALUE_ODD, 0, ALL), d({1, 2}), "mapAllOddV", {}},
      {"odd all [1.5]", intLimit(PARAM_VALUE_ODD, 0, ALL), d({1.5}), "mapAllOddV", {}},
      {"odd all [NaN]", intLimit(PARAM_VALUE_ODD, 0, ALL), d({kNaN}), "mapAllOddV", {}},
      {"odd any [2 3]", intLimit(PARAM_VALUE_ODD, 0, ANY), d({2, 3}), nullptr, {}},
      {"odd any [2 4]", intLimit(PARAM_VALUE_ODD, 0, ANY), d({2, 4}), "mapAllOddV", {}},
      {"odd, mode 7 acts as any",
       intLimit(PARAM_VALUE_ODD, 0, static_cast<paramCheckMode>(7)),
       d({2, 3}),
       nullptr,
       {}},
      {"even all [0 -2 4]", intLimit(PARAM_VALUE_EVEN, 0, ALL), d({0, -2, 4}), nullptr, {}},
      {"even all [-3]", intLimit(PARAM_VALUE_EVEN, 0, ALL), d({-3}), "mapAllEvenV", {}},
      {"even all [2.5]", intLimit(PARAM_VALUE_EVEN, 0, ALL), d({2.5}), "mapAllEvenV", {}},
      {"even any [1 4]", intLimit(PARAM_VALUE_EVEN, 0, ANY), d({1, 4}), nullptr, {}},
      {"even any [1 2.5]", intLimit(PARAM_VALUE_EVEN, 0, ANY), d({1, 2.5}), "mapAllEvenV", {}},
      // Beyond 32 bits an element keeps the parity of its own integer value.
      {"odd 2^31+1, -2^31-1",
       intLimit(PARAM_VALUE_ODD, 0, ALL),
       d({twoTo31 + 1, -twoTo31 - 1}),
       nullptr,
       {}},
      {"even 2^32", intLimit(PARAM_VALUE_EVEN, 0, ALL), d({2 * twoTo31}), nullptr, {}},
      {"odd 2^53-1", intLimit(PARAM_VALUE_ODD, 0, ALL), d({9007199254740991.0}), nullptr, {}},
      {"even 1e300", intLimit(PARAM_VALUE_EVEN, 0, ALL), d({1e300}), nullptr, {}},
      {"odd 1e300", intLimit(PARAM_VALUE_ODD, 0, ANY), d({1e300}), "mapAllOddV", {}},
      {"even Inf", intLimit(PARAM_VALUE_EVEN, 0, ANY), d({kInf, -kInf}), "mapAllEvenV", {}},
      {"odd Inf", intLimit(PARAM_VALUE_ODD, 0, ANY), d({kInf}), "mapAllOddV", {}},
      {"odd int64",
       intLimit(PARAM_VALUE_ODD, 0, ALL),
       [] {
         // Stored as int64 without passing through double. Both -3 and 2^53-1 are odd, so every
         // element complies.
         return kelvo::test::makeExact<std::int64_t>(ostINT64_CLASS, {-3, 9007199254740991},
                                                     {1, 2});
       },
       nullptr,
       {}},
      {"odd uint8 complex, real parts only",
       intLimit(PARAM_VALUE_ODD, 0, ALL),
       [] {
         // The imaginary parts are the even number 2, so the case passes only if they are left out
         // of the parity test.
         return kelvo::host::makeNumeric(ostUINT8_CLASS, {3, 5}, {}, {2, 2});
       },
       nullptr,
       {}},
  });
}

// NaN follows from how each rule is put: LT and LE fail an element only when it is at or above, or
// above, the limit, which is false for NaN, so NaN passes them. GT needs a true comparison and NaN
// fails it. NE and NOT_RANGE accept NaN as being neither equal nor inside.
TEST_F(ValueChecksTest, ComparisonsAndTheirNegations) {
  // Range ends are inclusive, so 0 and 10 pass in 0 to 10, and NOT_RANGE over all elements fails
  // [-1 5] because 5 lies inside. For complex input only the real part counts, so 4+9i passes LE
  // 5. Mode 2 makes EQ, NE and NOT_RANGE fail even for values that comply, unlike parity, where an
  // unlisted mode works as ANY. A rule of NONE or 11 checks nothing, so NaN passes.
  runCases({
      {"eq 3 [3 3]", intLimit(PARAM_VALUE_EQ, 3, ALL), d({3, 3}), nullptr, {}},
      {"eq 3 [3 4]", intLimit(PARAM_VALUE_EQ, 3, ALL), d({3, 4}), "mapAllEqualV", {str("3")}},
      {"eq 3.0 [3 4]",
       doubleLimit(PARAM_VALUE_EQ, 3.0, ALL),
       d({3, 4}),
       "mapAllEqualV",
       {str("3.000000")}},
      {"gt 0 all [1 0]", intLimit(PARAM_VALUE_GT, 0, ALL), d({1, 0}), "mapAllGtV", {str("0")}},
      {"gt 0 any [0 1]", intLimit(PARAM_VALUE_GT, 0, ANY), d({0, 1}), nullptr, {}},
      {"gt 0 any [0 -1]", intLimit(PARAM_VALUE_GT, 0, ANY), d({0, -1}), "mapAllGtV", {str("0")}},
      {"gt 5 [NaN]", intLimit(PARAM_VALUE_GT, 5, ALL), d({kNaN}), "mapAllGtV", {str("5")}},
      {"lt 5 all [NaN 1]", intLimit(PARAM_VALUE_LT, 5, ALL), d({kNaN, 1}), nullptr, {}},
      {"lt 5 all [1 5]", intLimit(PARAM_VALUE_LT, 5, ALL), d({1, 5}), "mapAllLtV", {str("5")}},
      {"lt 5 any [7 4]", intLimit(PARAM_VALUE_LT, 5, ANY), d({7, 4}), nullptr, {}},
      {"ne 0 any [0 0]",
       intLimit(PARAM_VALUE_NE, 0, ANY),
       d({0, 0}),
       "mapAllNotEqualV",
       {str("0")}},
      {"ne 0 any [0 NaN]", intLimit(PARAM_VALUE_NE, 0, ANY), d({0, kNaN}), nullptr, {}},
      {"ne 0 all [1 NaN]", intLimit(PARAM_VALUE_NE, 0, ALL), d({1, kNaN}), nullptr, {}},
      {"ne 0 all [1 0]",
       intLimit(PARAM_VALUE_NE, 0, ALL),
       d({1, 0}),
       "mapAllNotEqualV",
       {str("0")}},
      {"ge -2 all [-2 3]", intLimit(PARAM_VALUE_GE, -2, ALL), d({-2, 3}), nullptr, {}},
      {"ge -2 all [-3]", intLimit(PARAM_VALUE_GE, -2, ALL), d({-3}), "mapAllGeV", {str("-2")}},
      {"le 2.5 all [2.5]", doubleLimit(PARAM_VALUE_LE, 2.5, ALL), d({2.5}), nullptr, {}},
      {"le 2.5 all [3]",
       doubleLimit(PARAM_VALUE_LE, 2.5, ALL),
       d({3}),
       "mapAllLeV",
       {str("2.500000")}},
      {"le 5 complex 4+9i",
       intLimit(PARAM_VALUE_LE, 5, ALL),
       [] { return kelvo::host::makeComplexDouble({4}, {9}); },
       nullptr,
       {}},
      {"le 5 any [NaN 9]", intLimit(PARAM_VALUE_LE, 5, ANY), d({kNaN, 9}), nullptr, {}},
      {"range 0..10 [0 10]", intRange(PARAM_VALUE_RANGE, 0, 10, ALL), d({0, 10}), nullptr, {}},
      {"range 0..10 [-1]",
       intRange(PARAM_VALUE_RANGE, 0, 10, ALL),
       d({-1}),
       "mapAllRangeV",
       {str("0"), str("10")}},
      {"range -0.5..1e3 [2e3]",
       doubleRange(PARAM_VALUE_RANGE, -0.5, 1e3, ANY),
       d({2e3}),
       "mapAllRangeV",
       {str("-0.500000"), str("1000.000000")}},
      {"not range all [-1 11]",
       intRange(PARAM_VALUE_NOT_RANGE, 0, 10, ALL),
       d({-1, 11}),
       nullptr,
       {}},
      {"not range all [-1 5]",
       intRange(PARAM_VALUE_NOT_RANGE, 0, 10, ALL),
       d({-1, 5}),
       "mapAllNotRangeV",
       {str("0"), str("10")}},
      {"not range any [-1 5]",
       intRange(PARAM_VALUE_NOT_RANGE, 0, 10, ANY),
       d({-1, 5}),
       nullptr,
       {}},
      {"not range any [NaN]", intRange(PARAM_VALUE_NOT_RANGE, 0, 10, ANY), d({kNaN}), nullptr, {}},
      // A range set with a single-limit setter compares against the stored range, 0 to 0 at first.
      {"range via single setter [0]", intLimit(PARAM_VALUE_RANGE, 3, ALL), d({0}), nullptr, {}},
      {"range via single setter [3]",
       intLimit(PARAM_VALUE_RANGE, 3, ALL),
       d({3}),
       "mapAllRangeV",
       {str("0"), str("0")}},
      {"gt via range setter", intRange(PARAM_VALUE_GT, 4, 9, ALL), d({1}), nullptr, {}},  // limit 0
      {"none", intLimit(PARAM_VALUE_NONE, 3, ALL), d({kNaN}), nullptr, {}},
      {"unknown 11", intLimit(static_cast<paramValueCheck>(11), 3, ALL), d({kNaN}), nullptr, {}},
      {"eq, mode 2",
       intLimit(PARAM_VALUE_EQ, 1, static_cast<paramCheckMode>(2)),
       d({1}),
       "mapAllEqualV",
       {str("1")}},
      {"ne, mode 2",
       intLimit(PARAM_VALUE_NE, 1, static_cast<paramCheckMode>(2)),
       d({0}),
       "mapAllNotEqualV",
       {str("1")}},
      {"not range, mode 2",
       intRange(PARAM_VALUE_NOT_RANGE, 0, 1, static_cast<paramCheckMode>(2)),
       d({5}),
       "mapAllNotRangeV",
       {str("0"), str("1")}},
  });
}

// The "%f" text of v, whatever its length.
std::string fullFloatText(double v) {
  // With a null buffer and size 0, snprintf writes nothing and returns the length without the
  // terminator; the added 1 makes room for it.
  std::vector<char> text(static_cast<std::size_t>(std::snprintf(nullptr, 0, "%f", v)) + 1);
  std::snprintf(text.data(), text.size(), "%f", v);
  return text.data();
}

// Limit texts must arrive uncut however long they are, which is why the cases use doubles with
// more than 300 digits as well as the lowest int.
TEST_F(ValueChecksTest, LimitTextsHoldTheWholeNumber) {
  const double huge = std::numeric_limits<double>::max();
  // The lowest double prints as a sign, 309 digits, a point and 6 decimals, 317 characters in all;
  // 1e308 has no sign and takes 316. Asserting this first stops the test if the expected texts
  // themselves are not full length.
  ASSERT_EQ(fullFloatText(-huge).size(), 317u);
  ASSERT_EQ(fullFloatText(1e308).size(), 316u);
  // Named strings stay alive until runCases returns, so the pointers taken from them with c_str
  // remain valid throughout.
  const std::string lowest = fullFloatText(-huge);
  const std::string big = fullFloatText(1e308);
  // The range case uses infinity because it lies above 1e308, and its fragment then carries two
  // texts of over 300 characters side by side. An infinite limit is reported as inf, and 1 fails
  // GT against it.
  runCases({
      {"eq 2.0", doubleLimit(PARAM_VALUE_EQ, 2, ALL), d({1}), "mapAllEqualV", {str("2.000000")}},
      {"eq -7", intLimit(PARAM_VALUE_EQ, -7, ALL), d({1}), "mapAllEqualV", {str("-7")}},
      {"eq int min",
       intLimit(PARAM_VALUE_EQ, std::numeric_limits<int>::min(), ALL),
       d({1}),
       "mapAllEqualV",
       {str("-2147483648")}},
      {"gt 1e308",
       doubleLimit(PARAM_VALUE_GT, 1e308, ALL),
       d({1}),
       "mapAllGtV",
       {str(big.c_str())}},
      {"range -max..1e308",
       doubleRange(PARAM_VALUE_RANGE, -huge, 1e308, ALL),
       d({kInf}),
       "mapAllRangeV",
       {str(lowest.c_str()), str(big.c_str())}},
      {"lt NaN", doubleLimit(PARAM_VALUE_LT, kNaN, ALL), d({1}), nullptr, {}},  // NaN limit: 1 >=
                                                                                // NaN fails
      {"gt Inf", doubleLimit(PARAM_VALUE_GT, kInf, ALL), d({1}), "mapAllGtV", {str("inf")}},
      {"eq -0.5",
       doubleLimit(PARAM_VALUE_EQ, -0.5, ALL),
       d({1}),
       "mapAllEqualV",
       {str("-0.500000")}},
  });
}

}  // namespace
}  // namespace KelvoSimCommon
