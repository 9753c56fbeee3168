#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "checker_probe.h"

namespace KelvoSimCommon {
namespace {

using kelvo::host::Block;
using kelvo::test::CheckerProbe;
using kelvo::test::fragmentText;
using kelvo::test::prompt;
using kelvo::test::str;

class ErrorMessageTest : public kelvo::test::HostTest {};

// The six configurable requirements in the order the checks run, each failed by the single-class
// complex value [2.5+1i 3+0i], with the fragment that names it.
struct Requirement {
  std::function<void(dspParamCheckerID&)> set;
  std::u16string fragment;
};

// Positions matter here: the subset test uses bit i of its mask for entry i and expects the
// fragments in list order, so an added or moved entry has to follow the order in which check()
// reports.
std::vector<Requirement> sixRequirements() {
  return {
      {[](auto& c) { c.setDimensionsCheck(PARAM_DIMS_SCALAR); }, fragmentText("mapAllScalar")},
      {[](auto& c) { c.setVectorSizeCheck(PARAM_SIZE_EQ, 3); },
       fragmentText("mapAllVectorEq", {kelvo::test::num(3)})},
      {[](auto& c) { c.setComplexityCheck(PARAM_COMPLEXITY_REAL); }, fragmentText("mapAllReal")},
      {[](auto& c) { c.setTypeCheck(PARAM_TYPE_DOUBLE); }, fragmentText("mapAllDoubleDt")},
      {[](auto& c) { c.setValueClassCheck(PARAM_VC_INTEGER); }, fragmentText("mapAllIntegerVc")},
      {[](auto& c) { c.setValueCheck(PARAM_VALUE_GT, 10, PARAM_CHECK_ANY); },
       fragmentText("mapAllGtV", {str("10")})},
  };
}

// Two elements are neither a scalar nor exactly 3, an imaginary part is present, the class is
// single, 2.5 is not an integer, and neither 2.5 nor 3 exceeds 10, so the last requirement fails
// even in any mode.
ostArray failingValue() {
  return kelvo::host::makeNumeric(ostSINGLE_CLASS, {2.5, 3}, {1, 2}, {1, 0});
}

TEST_F(ErrorMessageTest, OneMessageNamesEveryFailedRequirementInCheckOrder) {
  const auto requirements = sixRequirements();
  const char* keys[] = {"settingWrong",  "settingWrong2", "settingWrong3",
                        "settingWrong4", "settingWrong5", "settingWrong6"};
  // Each subset of the six: set in reverse order, reported in check order.
  for (unsigned mask = 1; mask < 64; ++mask) {
    SCOPED_TRACE(mask);
    Block b;
    b.param(failingValue());
    CheckerProbe checker;
    // The prompt text comes first, so this holds one entry more than there are failures, hence the
    // index size - 2 below. Mask 5 sets bits 0 and 2: Gain, the scalar and the real fragment make
    // size 3, which selects keys[1], settingWrong2.
    std::vector<resource_core::MsgArgument> expected{std::string("Gain")};
    for (int i = 5; i >= 0; --i)
      if (mask & (1u << i)) requirements[static_cast<std::size_t>(i)].set(checker);
    for (int i = 0; i < 6; ++i)
      if (mask & (1u << i))
        expected.emplace_back(requirements[static_cast<std::size_t>(i)].fragment);
    const auto r = kelvo::test::raisedBy(
        [&] { checker.check(b, 0, prompt(), PARAM_ERROR_REPORT, PARAM_CONDITION_ALWAYS); });
    EXPECT_EQ(r.catalog(), "dspshared:system");
    EXPECT_EQ(r.key(), keys[expected.size() - 2]);
    EXPECT_EQ(r.msg.arguments(), expected);
    EXPECT_TRUE(checker.fragments.empty());  // also after the run that raised
    // Raising leaves the block's own error status alone, so a failure is not reported twice.
    EXPECT_EQ(b.state().errorStatus, nullptr);
  }
}

// More fragments than a message holds is a failure all the same: the run answers false, raises
// nothing and empties the list. Only a checker that ran checkParam in report mode itself (it is
// open to subclasses) can leave fragments for the next run to find, which then holds seven.
TEST_F(ErrorMessageTest, MoreFragmentsThanAMessageHoldsIsAQuietFailure) {
  Block b;
  b.param(failingValue());
  b.param(kelvo::host::makeNumeric(ostSINGLE_CLASS, {4}));
  CheckerProbe checker;
  for (const auto& r : sixRequirements()) r.set(checker);
  dspParam value(b, 0, prompt());
  EXPECT_FALSE(checker.checkParam(value, true));
  ASSERT_EQ(checker.fragments.size(), 6U);

  bool verdict = true;
  const auto raised = kelvo::host::captureRaised(
      [&] { verdict = checker.check(b, 1, prompt(), PARAM_ERROR_REPORT, PARAM_CONDITION_ALWAYS); });
  EXPECT_FALSE(raised) << kelvo::test::describe(*raised);
  EXPECT_FALSE(verdict);
  EXPECT_TRUE(checker.fragments.empty());
  EXPECT_FALSE(checker.getTypeCheckResult());  // the run's verdicts stay readable
  EXPECT_EQ(b.state().errorStatus, nullptr);
}

TEST_F(ErrorMessageTest, RenderedMessagesReadAsOneSentence) {
  Block b("Filter", "model/FIR");
  b.param(failingValue());
  // Zero imaginary parts still count as complex. For the second checker, this value has 3 rows
  // instead of 2, 1 column instead of more than 3, and 30 lies above 20. Both size limits share
  // one fragment, so three failures are reported.
  b.param(kelvo::host::makeComplexDouble({1, 2, 30}, {0, 0, 0}, {3, 1}));
  CheckerProbe all;
  for (const auto& r : sixRequirements()) r.set(all);
  const auto six = kelvo::test::raisedBy(
      [&] { all.check(b, 0, prompt("coefficients"), PARAM_ERROR_REPORT, PARAM_CONDITION_ALWAYS); });
  EXPECT_EQ(six.key(), "settingWrong6");
  EXPECT_EQ(six.msg.arguments().size(), 7u);
  EXPECT_EQ(
      six.text,
      "The setting 'Filter coefficients' is not valid: it must be a scalar, made up of exactly 3 "
      "elements, real, of data type double, integer-valued and greater than 10.");

  CheckerProbe three;
  three.setMatrixSizeCheck(PARAM_SIZE_EQ, PARAM_SIZE_GT, 2, 3);
  three.setComplexityCheck(PARAM_COMPLEXITY_REAL);
  three.setValueCheck(PARAM_VALUE_RANGE, 0.5, 20.0, PARAM_CHECK_ALL);
  // Has to be alive while check() runs: the identifier expected below joins the block name and
  // this method name.
  const kelvo::host::MethodScope running("stepImpl");
  const auto r = kelvo::test::raisedBy([&] {
    three.check(b, 1, prompt("coefficients"), PARAM_ERROR_REPORT, PARAM_CONDITION_ALWAYS);
  });
  EXPECT_EQ(r.key(), "settingWrong3");
  EXPECT_EQ(
      r.text,
      "The setting 'Filter coefficients' is not valid: it must be a matrix with exactly 2 rows and "
      "more than 3 columns, real and within the range [0.500000, 20.000000].");
  EXPECT_EQ(r.identifier, "Filter/stepImpl");
}

TEST_F(ErrorMessageTest, EachRunReportsOnlyItsOwnFailures) {
  Block b;
  b.param(kelvo::host::makeEmpty(ostDOUBLE_CLASS, {0, 0}));
  b.param(failingValue());
  b.param(kelvo::host::makeNumeric(ostSINGLE_CLASS, {4}));
  CheckerProbe checker;
  checker.setDimensionsCheck(PARAM_DIMS_SCALAR);
  checker.setComplexityCheck(PARAM_COMPLEXITY_REAL);
  checker.setTypeCheck(PARAM_TYPE_DOUBLE);

  // An empty value names the non-empty requirement only, whatever else is configured.
  EXPECT_RAISES(checker.check(b, 0, prompt(), PARAM_ERROR_REPORT, PARAM_CONDITION_ALWAYS),
                "settingWrong", "Gain", fragmentText("mapAllNonEmpty"));
  EXPECT_RAISES(checker.check(b, 1, prompt(), PARAM_ERROR_REPORT, PARAM_CONDITION_ALWAYS),
                "settingWrong3", "Gain", fragmentText("mapAllScalar"), fragmentText("mapAllReal"),
                fragmentText("mapAllDoubleDt"));
  // The same checker after two raised runs: nothing of them remains.
  EXPECT_RAISES(checker.check(b, 2, prompt(), PARAM_ERROR_REPORT, PARAM_CONDITION_ALWAYS),
                "settingWrong", "Gain", fragmentText("mapAllDoubleDt"));
  EXPECT_TRUE(checker.fragments.empty());

  // Setting the type again replaces the double requirement, so the single value 4 now passes.
  checker.setTypeCheck(PARAM_TYPE_FLOAT);
  EXPECT_TRUE(checker.check(b, 2, prompt(), PARAM_ERROR_REPORT, PARAM_CONDITION_ALWAYS));
  EXPECT_TRUE(checker.fragments.empty());
  EXPECT_TRUE(checker.reportErrors);
  // A silent run returns false where a reporting run would raise, and it leaves reportErrors at
  // false.
  EXPECT_FALSE(checker.check(b, 1, prompt(), PARAM_ERROR_SILENT, PARAM_CONDITION_ALWAYS));
  EXPECT_TRUE(checker.fragments.empty());
  EXPECT_FALSE(checker.reportErrors);
}

TEST_F(ErrorMessageTest, ReleasesEverythingWhenTheHostRunsOutOfMemoryWhileRaising) {
  Block b;
  b.param(failingValue());
  CheckerProbe checker;
  for (const auto& r : sixRequirements()) r.set(checker);
  // The host's first diagnostic acquisition fails, so bad_alloc comes out instead of the usual
  // message. The fragment list has to be emptied on this path too, or the next run would start
  // with leftovers.
  kelvo::host::failAcquisition(1, kelvo::host::FailMode::Once, kelvo::host::Resource::Diagnostic);
  EXPECT_THROW(checker.check(b, 0, prompt(), PARAM_ERROR_REPORT, PARAM_CONDITION_ALWAYS),
               std::bad_alloc);
  EXPECT_TRUE(checker.fragments.empty());
}

}  // namespace
}  // namespace KelvoSimCommon
