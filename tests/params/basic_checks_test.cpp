/*
 * Runs a parameter checker on small host arrays and compares its verdict and recorded message
 * fragments with tables of expected results. Most tests set requirements on a CheckerProbe and
 * hand an array maker to a helper, which puts a new array in a Block, wraps it in a dspParam and
 * calls checkParam in report mode. The helper empties the fragment list afterwards, so one checker
 * can serve several runs with its settings kept. The last test calls check instead, to show that a
 * silent run still gives a verdict but records no text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "checker_probe.h"

namespace KelvoSimCommon {
namespace {

using kelvo::host::Block;
using kelvo::host::makeDouble;
using kelvo::host::makeSparse;
using kelvo::test::CheckerProbe;
using kelvo::test::fragmentText;
using kelvo::test::kInf;
using kelvo::test::kNaN;
using kelvo::test::MakeArray;

class BasicChecksTest : public kelvo::test::HostTest {};

// Runs the configured checker in report mode on a fresh array; returns the run's verdict and
// checks its fragments: exactly `fragment`, or none when it is null.
bool runExpecting(CheckerProbe& checker, const MakeArray& make, const char* fragment) {
  Block b;
  b.param(make());
  dspParam p(b, 0, kelvo::test::prompt());
  const bool ok = checker.checkParam(p, true);
  std::vector<std::u16string> expected;
  if (fragment != nullptr) expected.push_back(fragmentText(fragment));
  // Compares the whole list, so an extra fragment fails the test just as a missing or wrong one
  // does.
  EXPECT_EQ(checker.fragments, expected);
  checker.fragments.clear();
  EXPECT_EQ(ok, fragment == nullptr);
  return ok;
}

TEST_F(BasicChecksTest, NamesExactlyTheFailedBasicRequirements) {
  struct Case {
    const char* label;
    MakeArray make;
    bool check2D, checkNonSparse;
    const char* fragment;
  };
  // A maker rather than a ready array, because each run puts an array of its own in its Block.
  const auto sparse3D = [] { return makeSparse(makeDouble({1, 2, 3, 4, 5, 6, 7, 8}, {2, 2, 2})); };
  const Case cases[] = {
      {"0x0",
       [] {
         return kelvo::host::makeEmpty(ostDOUBLE_CLASS, {0, 0});
       },
       true, true, "mapAllNonEmpty"},
      {"empty sparse 3-D",
       [] {
         // Empty, sparse and 3-D at once: although both flags are on, only the emptiness is named.
         return makeSparse(kelvo::host::makeEmpty(ostINT8_CLASS, {0, 2, 2}));
       },
       true, true, "mapAllNonEmpty"},
      {"empty, no flags",
       [] {
         // Emptiness is refused even with both flags off; they switch only the 2-D and the
         // non-sparse requirement.
         return kelvo::host::makeEmpty(ostDOUBLE_CLASS, {5, 0});
       },
       false, false, "mapAllNonEmpty"},
      {"2x2",
       [] {
         return makeDouble({1, 2, 3, 4}, {2, 2});
       },
       true, true, nullptr},
      {"sparse 2x2",
       [] {
         return makeSparse(makeDouble({1, 2, 3, 4}, {2, 2}));
       },
       true, true, "mapAllSparse"},
      {"sparse 2x2, sparse allowed",
       [] {
         return makeSparse(makeDouble({1, 2, 3, 4}, {2, 2}));
       },
       true, false, nullptr},
      {"2x2x2",
       [] {
         return makeDouble({1, 2, 3, 4, 5, 6, 7, 8}, {2, 2, 2});
       },
       true, true, "mapAll2D"},
      {"2x2x2, N-D allowed",
       [] {
         return makeDouble({1, 2, 3, 4, 5, 6, 7, 8}, {2, 2, 2});
       },
       false, true, nullptr},
      {"1x1x1",
       [] {
         // A single element does not help: the number of dimensions decides, so 1x1x1 is refused
         // as not 2-D.
         return makeDouble({1}, {1, 1, 1});
       },
       true, true, "mapAll2D"},
      {"sparse 2x2x2", sparse3D, true, true, "mapAllSparse2D"},
      {"sparse 2x2x2, N-D allowed", sparse3D, false, true, "mapAllSparse"},
      {"sparse 2x2x2, sparse allowed", sparse3D, true, false, "mapAll2D"},
      {"sparse 2x2x2, both allowed", sparse3D, false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CheckerProbe checker;
    checker.setBasicCheck(c.check2D, c.checkNonSparse);
    // None of the values is a scalar: the dimensions check fails whenever it runs.
    checker.setDimensionsCheck(PARAM_DIMS_SCALAR);
    const bool basicPasses = c.fragment == nullptr;
    // The dimensions check serves as a marker for what runs after the basic check. If the basic
    // check passes, "mapAllScalar" must appear; if it fails, its own fragment must stand alone,
    // which shows that the run stopped there.
    runExpecting(checker, c.make, basicPasses ? "mapAllScalar" : c.fragment);
    EXPECT_EQ(checker.getBasicCheckResult(), basicPasses);
    EXPECT_EQ(checker.getDimensionsCheckResult(), !basicPasses);  // true when it did not run
  }
}

TEST_F(BasicChecksTest, TypeRequirementsByClass) {
  struct Rule {
    paramType type;
    std::set<ostClassID> accepted;
    const char* fragment;
  };
  const std::set<ostClassID> all = {
      ostDOUBLE_CLASS, ostSINGLE_CLASS, ostINT8_CLASS,   ostUINT8_CLASS, ostINT16_CLASS,
      ostUINT16_CLASS, ostINT32_CLASS,  ostUINT32_CLASS, ostINT64_CLASS, ostUINT64_CLASS};
  // Eight classes remain once double and single are taken out of the ten; the fixed and the
  // integer rule both accept exactly these.
  std::set<ostClassID> integers = all;
  integers.erase(ostDOUBLE_CLASS);
  integers.erase(ostSINGLE_CLASS);
  // A null fragment marks a rule that refuses none of the ten classes. The value 17 names no known
  // type, and the checker must then accept every class rather than fail.
  const Rule rules[] = {
      {PARAM_TYPE_DOUBLE, {ostDOUBLE_CLASS}, "mapAllDoubleDt"},
      {PARAM_TYPE_SINGLE, {ostSINGLE_CLASS}, "mapAllSingleDt"},
      {PARAM_TYPE_FLOAT, {ostDOUBLE_CLASS, ostSINGLE_CLASS}, "mapAllFloatDt"},
      {PARAM_TYPE_FIXED, integers, "mapAllFixedDt"},
      {PARAM_TYPE_INTEGER, integers, "mapAllIntegerDt"},
      {PARAM_TYPE_BUILTIN, all, nullptr},
      {static_cast<paramType>(17), all, nullptr},
  };
  for (const Rule& rule : rules) {
    for (ostClassID cls : all) {
      SCOPED_TRACE(testing::Message() << "type " << rule.type << " class " << cls);
      CheckerProbe checker;
      checker.setTypeCheck(rule.type);
      const bool accepted = rule.accepted.count(cls) != 0;
      runExpecting(
          checker,
          [cls] {
            // A real 1-by-2 array passes the basic check, and no other requirement is enabled, so
            // the type rule alone decides the result.
            return kelvo::host::makeNumeric(cls, {1, 2});
          },
          accepted ? nullptr : rule.fragment);
      EXPECT_EQ(checker.getTypeCheckResult(), accepted);
    }
  }
}

TEST_F(BasicChecksTest, ComplexityFollowsTheStoredComplexity) {
  struct Case {
    paramComplexity complexity;
    const char* realFragment;
    const char* complexFragment;
  };
  // The value 3 is neither real nor complex as a requirement, so both kinds of array must pass.
  const Case cases[] = {
      {PARAM_COMPLEXITY_REAL, nullptr, "mapAllReal"},
      {PARAM_COMPLEXITY_COMPLEX, "mapAllComplex", nullptr},
      {static_cast<paramComplexity>(3), nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.complexity);
    CheckerProbe checker;
    checker.setComplexityCheck(c.complexity);
    runExpecting(
        checker,
        [] {
          return makeDouble({1, 0});
        },
        c.realFragment);
    // 1+0i stored complex counts as complex.
    runExpecting(
        checker,
        [] {
          return kelvo::host::makeComplexDouble({1, 0}, {0, 0});
        },
        c.complexFragment);
    // An integer class follows the same rule: uint8 1+2i counts as complex.
    runExpecting(
        checker, [] { return kelvo::host::makeNumeric(ostUINT8_CLASS, {1}, {}, {2}); },
        c.complexFragment);
  }
}

TEST_F(BasicChecksTest, ValueClassVerdictIsThePredicates) {
  struct Case {
    paramValueClassCheck valueClass;
    MakeArray passing;
    MakeArray failing;
    const char* fragment;
  };
  // The integer rule judges the real part alone, as 2+0.5i passes. The finite and not-NaN rules
  // look at the imaginary part too: 1 with an infinite imaginary part fails the first, and a
  // single 1 with a NaN imaginary part fails the second. Infinity passes the not-NaN rule.
  const Case cases[] = {
      {PARAM_VC_INTEGER, [] { return kelvo::host::makeComplexDouble({2}, {0.5}); },
       [] {
         return makeDouble({1, 2.5});
       },
       "mapAllIntegerVc"},
      {PARAM_VC_FINITE,
       [] {
         return kelvo::host::makeNumeric(ostINT32_CLASS, {-7, 2147483647.0});
       },
       [] { return kelvo::host::makeComplexDouble({1}, {kInf}); }, "mapAllFiniteVc"},
      {PARAM_VC_BINARY,
       [] {
         return makeDouble({0, 1, 1});
       },
       [] {
         return makeDouble({0, 2});
       },
       "mapAllBinaryVc"},
      {PARAM_VC_POT,
       [] {
         // Negative exponents count as well: 0.5 is 2 to the power -1.
         return makeDouble({1, 2, 0.5});
       },
       [] {
         // The sign is what fails here, since 4 is a power of two and -4 is not.
         return makeDouble({4, -4});
       },
       "mapAllPotVc"},
      {PARAM_VC_NOT_NAN, [] { return makeDouble({kInf}); },
       [] {
         return makeDouble({1, kNaN});
       },
       "mapAllNotNanVc"},
      {PARAM_VC_NOT_NAN, [] { return kelvo::host::makeNumeric(ostSINGLE_CLASS, {1}); },
       [] { return kelvo::host::makeNumeric(ostSINGLE_CLASS, {1}, {}, {kNaN}); }, "mapAllNotNanVc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fragment);
    CheckerProbe checker;
    checker.setValueClassCheck(c.valueClass);
    runExpecting(checker, c.passing, nullptr);
    EXPECT_TRUE(checker.getValueClassCheckResult());
    runExpecting(checker, c.failing, c.fragment);
    EXPECT_FALSE(checker.getValueClassCheckResult());
    // The integer-valued getter gives the value-class verdict for whichever rule is set, not just
    // for the integer rule.
    EXPECT_FALSE(checker.getIntegerValuedCheckResult());
  }
  CheckerProbe unknown;
  // An unknown rule number requires nothing, so even NaN passes.
  unknown.setValueClassCheck(static_cast<paramValueClassCheck>(6));
  runExpecting(
      unknown, [] { return makeDouble({kNaN}); }, nullptr);
}

TEST_F(BasicChecksTest, SilentRunsRecordNothing) {
  Block b;
  // Fails the basic check, because a fresh checker refuses sparse arrays.
  b.param(makeSparse(makeDouble({1.5, kNaN}, {1, 2})));
  // The second list holds imaginary parts here, not dimensions: the elements are 1.5+1i and
  // NaN+1i. The array passes the basic check and misses all three requirements set below, so those
  // checks stay silent too.
  b.param(kelvo::host::makeComplexDouble({1.5, kNaN}, {1, 1}));
  CheckerProbe checker;
  checker.setComplexityCheck(PARAM_COMPLEXITY_REAL);
  checker.setValueClassCheck(PARAM_VC_INTEGER);
  checker.setTypeCheck(PARAM_TYPE_SINGLE);
  for (int index : {0, 1}) {
    dspParam p(b, index, kelvo::test::prompt());
    EXPECT_FALSE(checker.check(p));
    EXPECT_TRUE(checker.fragments.empty());
    EXPECT_FALSE(checker.reportErrors);
  }
}

}  // namespace
}  // namespace KelvoSimCommon
