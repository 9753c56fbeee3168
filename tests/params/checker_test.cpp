#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "checker_probe.h"
#include "kelvo_sim_common/param_checker.h"

namespace KelvoSimCommon {
namespace {

using kelvo::host::Block;
using kelvo::host::makeDouble;
using kelvo::test::CheckerProbe;
using kelvo::test::prompt;

// The same prefix that CheckerProbe hands to its base class, so plain checkers and probes are
// built alike.
constexpr ProductPrefix kPrefix = PRODUCT_PREFIX_DSP;

class CheckerTest : public kelvo::test::HostTest {};

// --- settings ------------------------------------------------------------------------------------

TEST_F(CheckerTest, ConstructorSetsEveryDefault) {
  // A new checker has all its optional checks disabled and all its verdicts passed, but its basic
  // check already requires a non-sparse 2-D value. The fields stored as 0 for a requirement mean
  // that none is set.
  const std::map<std::string, double> expected = {
      {"dimensionsCheck", 0},   {"sizeCheckKind", 0},     {"vectorSizeRule", 0},
      {"matrixRowRule", 0},     {"matrixColRule", 0},     {"vectorLength", 0},
      {"matrixRows", 0},        {"matrixCols", 0},        {"complexityCheck", 0},
      {"typeCheck", 0},         {"valueClassCheck", 0},   {"valueCheck", 0},
      {"checkMode", 0},         {"limitsAreIntegers", 1}, {"intLimitValue", 0},
      {"intLimitLow", 0},       {"intLimitHigh", 0},      {"limitValue", 0},
      {"limitLow", 0},          {"limitHigh", 0},         {"basicResult", 1},
      {"dimensionsEnabled", 0}, {"dimensionsResult", 1},  {"sizeEnabled", 0},
      {"sizeResult", 1},        {"complexityEnabled", 0}, {"complexityResult", 1},
      {"typeEnabled", 0},       {"typeResult", 1},        {"valueClassEnabled", 0},
      {"valueClassResult", 1},  {"valueEnabled", 0},      {"valueResult", 1},
      {"checkNonSparse", 1},    {"check2D", 1},           {"reportErrors", 0},
      {"fragments", 0},
  };
  // Map equality covers the names as well, so a field added to fields() fails here until its
  // default is listed.
  EXPECT_EQ(CheckerProbe().fields(), expected);
}

TEST_F(CheckerTest, EachSetterWritesOnlyTheFieldsItNames) {
  struct Case {
    const char* label;
    // The opposite of the enable flag the setter should write. With the same value, a setter that
    // forgot the flag would go unnoticed.
    bool enabledBefore;
    std::function<void(dspParamCheckerID&)> set;
    std::map<std::string, double> written;
  };
  // Sizes left out of a call are not written: the "vector rule" case keeps the scrambled length
  // 44, while "vector none" stores 9 although it disables the check. One matrix rule is enough to
  // enable the size check. Integer limits are stored twice, so -3 goes to both intLimitValue and
  // limitValue; double limits leave the integer fields at 50 and clear limitsAreIntegers.
  const Case cases[] = {
      {"basic",
       false,
       [](auto& c) { c.setBasicCheck(true, false); },
       {{"check2D", 1}, {"checkNonSparse", 0}}},
      {"dims",
       false,
       [](auto& c) { c.setDimensionsCheck(PARAM_DIMS_ROW_VECTOR); },
       {{"dimensionsCheck", 3}, {"dimensionsEnabled", 1}}},
      {"dims none",
       true,
       [](auto& c) { c.setDimensionsCheck(PARAM_DIMS_NONE); },
       {{"dimensionsCheck", 0}, {"dimensionsEnabled", 0}}},
      {"vector rule",
       false,
       [](auto& c) { c.setVectorSizeCheck(PARAM_SIZE_ODD); },
       {{"sizeCheckKind", 1}, {"vectorSizeRule", 6}, {"sizeEnabled", 1}}},
      {"vector none",
       true,
       [](auto& c) { c.setVectorSizeCheck(PARAM_SIZE_NONE, 9); },
       {{"sizeCheckKind", 1}, {"vectorSizeRule", 0}, {"sizeEnabled", 0}, {"vectorLength", 9}}},
      {"matrix rules",
       false,
       [](auto& c) { c.setMatrixSizeCheck(PARAM_SIZE_NONE, PARAM_SIZE_LT); },
       {{"sizeCheckKind", 2}, {"matrixRowRule", 0}, {"matrixColRule", 2}, {"sizeEnabled", 1}}},
      {"matrix none",
       true,
       [](auto& c) { c.setMatrixSizeCheck(PARAM_SIZE_NONE, PARAM_SIZE_NONE, 3, 4); },
       {{"sizeCheckKind", 2},
        {"matrixRowRule", 0},
        {"matrixColRule", 0},
        {"sizeEnabled", 0},
        {"matrixRows", 3},
        {"matrixCols", 4}}},
      {"complexity",
       false,
       [](auto& c) { c.setComplexityCheck(PARAM_COMPLEXITY_COMPLEX); },
       {{"complexityCheck", 2}, {"complexityEnabled", 1}}},
      {"complexity none",
       true,
       [](auto& c) { c.setComplexityCheck(PARAM_COMPLEXITY_NONE); },
       {{"complexityCheck", 0}, {"complexityEnabled", 0}}},
      {"type",
       false,
       [](auto& c) { c.setTypeCheck(PARAM_TYPE_BUILTIN); },
       {{"typeCheck", 6}, {"typeEnabled", 1}}},
      {"type none",
       true,
       [](auto& c) { c.setTypeCheck(PARAM_TYPE_NONE); },
       {{"typeCheck", 0}, {"typeEnabled", 0}}},
      {"value class",
       false,
       [](auto& c) { c.setValueClassCheck(PARAM_VC_POT); },
       {{"valueClassCheck", 4}, {"valueClassEnabled", 1}}},
      {"integer valued none",
       true,
       [](auto& c) { c.setIntegerValuedCheck(PARAM_VC_NONE); },
       {{"valueClassCheck", 0}, {"valueClassEnabled", 0}}},
      {"value int",
       false,
       [](auto& c) { c.setValueCheck(PARAM_VALUE_GT, -3, PARAM_CHECK_ANY); },
       {{"valueCheck", 5},
        {"checkMode", 1},
        {"intLimitValue", -3},
        {"limitValue", -3},
        {"limitsAreIntegers", 1},
        {"valueEnabled", 1}}},
      {"value int range",
       false,
       [](auto& c) { c.setValueCheck(PARAM_VALUE_RANGE, 2, 7, PARAM_CHECK_ALL); },
       {{"valueCheck", 9},
        {"checkMode", 0},
        {"intLimitLow", 2},
        {"intLimitHigh", 7},
        {"limitLow", 2},
        {"limitHigh", 7},
        {"limitsAreIntegers", 1},
        {"valueEnabled", 1}}},
      {"value double",
       false,
       [](auto& c) { c.setValueCheck(PARAM_VALUE_LE, 2.5, PARAM_CHECK_ALL); },
       {{"valueCheck", 8},
        {"checkMode", 0},
        {"limitValue", 2.5},
        {"limitsAreIntegers", 0},
        {"valueEnabled", 1}}},
      {"value double range none",
       true,
       [](auto& c) { c.setValueCheck(PARAM_VALUE_NONE, -1.5, 1.5, PARAM_CHECK_ANY); },
       {{"valueCheck", 0},
        {"checkMode", 1},
        {"limitLow", -1.5},
        {"limitHigh", 1.5},
        {"limitsAreIntegers", 0},
        {"valueEnabled", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CheckerProbe probe;
    probe.scramble(c.enabledBefore);
    std::map<std::string, double> expected = probe.fields();
    // Using at() instead of [] makes a misspelt field name throw, where [] would quietly add a new
    // entry.
    for (const auto& [name, value] : c.written) expected.at(name) = value;
    c.set(probe);
    EXPECT_EQ(probe.fields(), expected);
  }
}

TEST_F(CheckerTest, ReadyMadeCheckersSetTheirRequirements) {
  auto fields = [](const dspParamCheckerID& c) { return CheckerProbe(c).fields(); };
  // Starts from the defaults, so the comparisons also prove that the ready-made checkers leave
  // every other field alone.
  std::map<std::string, double> expected = CheckerProbe().fields();
  for (const auto& [name, value] : std::map<std::string, double>{{"dimensionsCheck", 1},
                                                                 {"dimensionsEnabled", 1},
                                                                 {"complexityCheck", 1},
                                                                 {"complexityEnabled", 1},
                                                                 {"typeCheck", 6},
                                                                 {"typeEnabled", 1},
                                                                 {"valueClassCheck", 1},
                                                                 {"valueClassEnabled", 1}})
    expected[name] = value;
  // The fraction-length checker and the integer-valued scalar checker are expected to have
  // identical settings.
  EXPECT_EQ(fields(dspGetFracLengthChecker(kPrefix)), expected);
  EXPECT_EQ(fields(dspGetIntegerValuedScalarChecker(kPrefix)), expected);
  // These entries go on top of the ones above: the word-length checker is the same checker with a
  // range added. The range uses the double limits, so limitsAreIntegers becomes 0 and the integer
  // limits stay at 0.
  for (const auto& [name, value] : std::map<std::string, double>{{"valueCheck", 9},
                                                                 {"checkMode", 0},
                                                                 {"limitLow", 2},
                                                                 {"limitHigh", 128},
                                                                 {"valueEnabled", 1},
                                                                 {"limitsAreIntegers", 0}})
    expected[name] = value;
  EXPECT_EQ(fields(dspGetWordLengthChecker(kPrefix, 2, 128)), expected);
}

TEST_F(CheckerTest, CopiesAreIndependent) {
  Block b;
  // The imaginary parts are zero but stored, so the value still counts as complex and misses the
  // real requirement; its two elements miss the scalar one.
  b.param(kelvo::host::makeComplexDouble({1, 2}, {0, 0}));
  dspParam p(b, 0, prompt());
  CheckerProbe original;
  original.setComplexityCheck(PARAM_COMPLEXITY_REAL);
  original.setDimensionsCheck(PARAM_DIMS_SCALAR);
  EXPECT_FALSE(original.checkParam(p, true));
  ASSERT_EQ(original.fragments.size(), 2u);

  // Covers copy construction and assignment, both made before the original changes. A shared
  // fragment list would lose its two entries when the original is cleared.
  CheckerProbe copy(original);
  CheckerProbe assigned;
  assigned = copy;
  original.fragments.clear();
  original.setComplexityCheck(PARAM_COMPLEXITY_NONE);
  EXPECT_EQ(copy.fragments.size(), 2u);
  EXPECT_EQ(assigned.fragments, copy.fragments);
  // The verdict travels with the copy, and so does the requirement: removing it from the original
  // does not relax the copy.
  EXPECT_FALSE(copy.getComplexityCheckResult());
  EXPECT_FALSE(copy.check(p));  // still requires a real value
}

// --- verdicts ------------------------------------------------------------------------------------

TEST_F(CheckerTest, VerdictsOfARunAndReset) {
  Block b;
  // An int16 row [1 2 3+9i], chosen to miss every requirement set below except the one on the
  // number of rows.
  b.param(kelvo::host::makeNumeric(ostINT16_CLASS, {1, 2, 3}, {1, 3}, {0, 0, 9}));
  dspParam p(b, 0, prompt());
  dspParamCheckerID c(kPrefix);
  EXPECT_TRUE(c.check(p));  // only the basic check runs
  c.setDimensionsCheck(PARAM_DIMS_COL_VECTOR);
  // Only the row rule applies. With the column rule at none, the 0 passed for columns is not
  // compared.
  c.setMatrixSizeCheck(PARAM_SIZE_EQ, PARAM_SIZE_NONE, 1, 0);
  c.setComplexityCheck(PARAM_COMPLEXITY_REAL);
  c.setTypeCheck(PARAM_TYPE_FLOAT);
  c.setValueClassCheck(PARAM_VC_BINARY);
  // The elements 1 and 2 are below 3, but 3 itself is not, and in this mode every element must
  // satisfy the rule.
  c.setValueCheck(PARAM_VALUE_LT, 3, PARAM_CHECK_ALL);
  // Once the basic check has passed, a failed check does not stop the next ones, so each getter
  // below reports on its own requirement.
  EXPECT_FALSE(c.check(p));
  EXPECT_TRUE(c.getBasicCheckResult());
  EXPECT_FALSE(c.getDimensionsCheckResult());
  EXPECT_TRUE(c.getSizeCheckResult());  // one row
  EXPECT_FALSE(c.getComplexityCheckResult());
  EXPECT_FALSE(c.getTypeCheckResult());
  EXPECT_FALSE(c.getValueClassCheckResult());
  EXPECT_EQ(c.getIntegerValuedCheckResult(), c.getValueClassCheckResult());
  EXPECT_FALSE(c.getValueCheckResult());

  // Taken before the reset, so it holds the settings together with the failed verdicts.
  const auto settings = CheckerProbe(c).fields();
  c.reset();
  for (bool v : {c.getBasicCheckResult(), c.getDimensionsCheckResult(), c.getSizeCheckResult(),
                 c.getComplexityCheckResult(), c.getTypeCheckResult(), c.getValueClassCheckResult(),
                 c.getIntegerValuedCheckResult(), c.getValueCheckResult()})
    EXPECT_TRUE(v);
  auto after = CheckerProbe(c).fields();
  // Puts the old verdicts back into the later snapshot so that the comparison covers everything
  // else. The size verdict is not listed because it had passed and is therefore equal in both
  // snapshots.
  for (const char* verdict : {"basicResult", "dimensionsResult", "complexityResult", "typeResult",
                              "valueClassResult", "valueResult"})
    after.at(verdict) = settings.at(verdict);
  EXPECT_EQ(after, settings);  // nothing but the verdicts changed
}

// A checker kept and run again judges the value afresh: a requirement that failed in the last
// run and is disabled since leaves no failed verdict behind, in either error mode.
TEST_F(CheckerTest, ARunAgainKeepsNoVerdictOfTheLastRun) {
  struct Case {
    const char* check;
    std::function<void(dspParamCheckerID&, bool)> require;  // on: a requirement the value misses
    bool (dspParamCheckerID::*verdict)() const;
  };
  // The tested value is the 1-by-3 int16 row [1 2 3+9i]. It is no column, has 3 elements instead
  // of 4, is complex, is not of a float class, holds values other than 0 and 1, and contains 3,
  // which is not below 3.
  const Case cases[] = {
      {"dimensions",
       [](auto& c, bool on) { c.setDimensionsCheck(on ? PARAM_DIMS_COL_VECTOR : PARAM_DIMS_NONE); },
       &dspParamCheckerID::getDimensionsCheckResult},
      {"size",
       [](auto& c, bool on) { c.setVectorSizeCheck(on ? PARAM_SIZE_EQ : PARAM_SIZE_NONE, 4); },
       &dspParamCheckerID::getSizeCheckResult},
      {"complexity",
       [](auto& c, bool on) {
         c.setComplexityCheck(on ? PARAM_COMPLEXITY_REAL : PARAM_COMPLEXITY_NONE);
       },
       &dspParamCheckerID::getComplexityCheckResult},
      {"type", [](auto& c, bool on) { c.setTypeCheck(on ? PARAM_TYPE_FLOAT : PARAM_TYPE_NONE); },
       &dspParamCheckerID::getTypeCheckResult},
      {"value class",
       [](auto& c, bool on) { c.setValueClassCheck(on ? PARAM_VC_BINARY : PARAM_VC_NONE); },
       &dspParamCheckerID::getValueClassCheckResult},
      {"value",
       [](auto& c, bool on) {
         c.setValueCheck(on ? PARAM_VALUE_LT : PARAM_VALUE_NONE, 3, PARAM_CHECK_ALL);
       },
       &dspParamCheckerID::getValueCheckResult},
  };
  Block b;
  b.param(kelvo::host::makeNumeric(ostINT16_CLASS, {1, 2, 3}, {1, 3}, {0, 0, 9}));
  b.param(kelvo::host::makeEmpty(ostDOUBLE_CLASS, {0, 3}));
  dspParam value(b, 0, prompt());
  dspParam empty(b, 1, prompt());
  // Reads eight getters in a fixed order. The integer-valued one repeats the value-class verdict,
  // so a failed value class shows up twice.
  const auto verdicts = [](const dspParamCheckerID& c) {
    return std::vector<bool>{c.getBasicCheckResult(),         c.getDimensionsCheckResult(),
                             c.getSizeCheckResult(),          c.getComplexityCheckResult(),
                             c.getTypeCheckResult(),          c.getValueClassCheckResult(),
                             c.getIntegerValuedCheckResult(), c.getValueCheckResult()};
  };
  // Parentheses matter here: they make a list of eight true entries, one for each getter above. A
  // getter added there needs this count raised.
  const std::vector<bool> allPassed(8, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.check);
    CheckerProbe checker;
    c.require(checker, true);
    EXPECT_FALSE(checker.check(value));
    EXPECT_FALSE((checker.*c.verdict)());
    // Disables the check that just failed. As it does not run again, only a reset at the start of
    // the next run can clear its verdict.
    c.require(checker, false);
    EXPECT_TRUE(checker.check(value));
    EXPECT_EQ(verdicts(checker), allPassed);

    c.require(checker, true);
    // The same sequence in report mode, where the failing run ends in a raised error instead of a
    // return value. One failed requirement gives the key "settingWrong".
    EXPECT_EQ(kelvo::test::raisedBy([&] {
                checker.check(b, 0, prompt(), PARAM_ERROR_REPORT, PARAM_CONDITION_ALWAYS);
              }).key(),
              "settingWrong");
    c.require(checker, false);
    EXPECT_TRUE(checker.check(b, 0, prompt(), PARAM_ERROR_REPORT, PARAM_CONDITION_ALWAYS));
    EXPECT_EQ(verdicts(checker), allPassed);
    // The fragment recorded before the error was raised must not remain after the passing run.
    EXPECT_TRUE(checker.fragments.empty());
  }
  SCOPED_TRACE("basic");
  CheckerProbe checker;
  // The basic check has no setter that disables it, so its failure comes from an empty value and
  // the next run uses a good one.
  EXPECT_FALSE(checker.check(empty));
  EXPECT_TRUE(checker.check(value));
  EXPECT_EQ(verdicts(checker), allPassed);
}

// A derived checker may set the protected fields directly, leaving a requirement and its enable
// flag apart: a check runs only while its flag is set, whatever requirement is stored.
TEST_F(CheckerTest, RequirementSetDirectlyRunsOnlyWithItsEnableFlag) {
  struct Case {
    const char* check;
    std::function<void(CheckerProbe&)> require;  // stores a requirement the value misses
    // Points at the enable flag that belongs to the requirement, so the loop can switch on just
    // that check.
    bool CheckerProbe::*enabled;
    bool (dspParamCheckerID::*verdict)() const;
  };
  // Each entry writes the requirement fields without a setter, so the enable flag keeps its
  // default of false. The values are missed by the same int16 row [1 2 3+9i] as in the test above.
  const Case cases[] = {
      {"dimensions", [](CheckerProbe& c) { c.dimensionsCheck = PARAM_DIMS_COL_VECTOR; },
       &CheckerProbe::dimensionsEnabled, &dspParamCheckerID::getDimensionsCheckResult},
      {"size",
       [](CheckerProbe& c) {
         c.sizeCheckKind = 1;
         c.vectorSizeRule = PARAM_SIZE_EQ;
         c.vectorLength = 4;
       },
       &CheckerProbe::sizeEnabled, &dspParamCheckerID::getSizeCheckResult},
      {"complexity", [](CheckerProbe& c) { c.complexityCheck = PARAM_COMPLEXITY_REAL; },
       &CheckerProbe::complexityEnabled, &dspParamCheckerID::getComplexityCheckResult},
      {"type", [](CheckerProbe& c) { c.typeCheck = PARAM_TYPE_FLOAT; }, &CheckerProbe::typeEnabled,
       &dspParamCheckerID::getTypeCheckResult},
      {"value class", [](CheckerProbe& c) { c.valueClassCheck = PARAM_VC_BINARY; },
       &CheckerProbe::valueClassEnabled, &dspParamCheckerID::getValueClassCheckResult},
      {"value",
       [](CheckerProbe& c) {
         // The mode is not stored here: its default, 0, already asks that every element satisfy
         // the rule.
         c.valueCheck = PARAM_VALUE_LT;
         c.limitValue = 3;
       },
       &CheckerProbe::valueEnabled, &dspParamCheckerID::getValueCheckResult},
  };
  Block b;
  b.param(kelvo::host::makeNumeric(ostINT16_CLASS, {1, 2, 3}, {1, 3}, {0, 0, 9}));
  dspParam p(b, 0, prompt());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.check);
    CheckerProbe checker;
    c.require(checker);
    // Report mode is used so that a check which ran by mistake would also leave a fragment.
    EXPECT_TRUE(checker.checkParam(p, true));  // stored, not enabled: not run
    EXPECT_TRUE(checker.fragments.empty());
    // Nothing but the flag changes, so the failure that follows comes from the requirement stored
    // earlier.
    checker.*c.enabled = true;
    EXPECT_FALSE(checker.checkParam(p, false));
    EXPECT_FALSE((checker.*c.verdict)());
  }
}

TEST_F(CheckerTest, FailingBasicCheckStopsTheRun) {
  Block b;
  b.param(kelvo::host::makeEmpty(ostDOUBLE_CLASS, {0, 3}));
  dspParam p(b, 0, prompt());
  CheckerProbe c;
  // The empty value could not be a scalar, so a passed dimensions verdict afterwards means that
  // the check did not run, not that the value met it.
  c.setDimensionsCheck(PARAM_DIMS_SCALAR);
  c.setValueCheck(PARAM_VALUE_GT, 1, PARAM_CHECK_ANY);
  EXPECT_FALSE(c.checkParam(p, true));
  EXPECT_FALSE(c.getBasicCheckResult());
  EXPECT_TRUE(c.getDimensionsCheckResult());
  EXPECT_TRUE(c.getValueCheckResult());
  EXPECT_EQ(c.fragments, std::vector<std::u16string>{kelvo::test::fragmentText("mapAllNonEmpty")});
  // The flag given to checkParam is kept in the checker after the run.
  EXPECT_TRUE(c.reportErrors);
}

// --- the driver ----------------------------------------------------------------------------------

TEST_F(CheckerTest, TypicalRequestNamesBothFailedRequirementsInOneMessage) {
  Block b("WordLengthBlock", "model/Quantizer");
  // Index 2 is the value under test, the column [2.5; 3]. The two parameters before it would
  // satisfy or miss other requirements, so a wrong index would change the message.
  b.param(makeDouble({16})).param(makeDouble({0})).param(makeDouble({2.5, 3}, {2, 1}));
  // The method name set here becomes the second half of the error identifier checked below.
  kelvo::host::MethodScope method("validatePropertiesImpl");
  dspParamCheckerID checker = dspGetWordLengthChecker(kPrefix, 2, 128);
  const auto r = kelvo::test::raisedBy([&] {
    checker.check(b, 2, prompt("wordLength"), PARAM_ERROR_REPORT, PARAM_CONDITION_ALWAYS);
  });
  EXPECT_EQ(r.catalog(), "dspshared:system");
  // The key depends on the number of fragments: two failed requirements give "settingWrong2", and
  // a single one gives "settingWrong".
  EXPECT_EQ(r.key(), "settingWrong2");
  // The arguments are the displayed setting name and then the fragments in the order in which the
  // checks ran, dimensions before value class.
  EXPECT_EQ(r.msg.arguments(),
            kelvo::test::Args("Word length", kelvo::test::fragmentText("mapAllScalar"),
                              kelvo::test::fragmentText("mapAllIntegerVc")));
  EXPECT_EQ(r.text,
            "The setting 'Word length' is not valid: it must be a scalar and integer-valued.");
  EXPECT_EQ(r.identifier, "WordLengthBlock/validatePropertiesImpl");
  // Both 2.5 and 3 lie between 2 and 128, so the range check passes and adds no third fragment.
  EXPECT_TRUE(checker.getValueCheckResult());

  // The slot is overwritten by a plain assignment, so the old array has to be deleted by hand
  // first.
  kelvo::host::ArrayDeleter{}(b.state().params[2]);
  b.state().params[2] = makeDouble({3});
  // The same checker must accept the new value 3: the fragments and verdicts of the raised run do
  // not carry over.
  EXPECT_TRUE(
      checker.check(b, 2, prompt("wordLength"), PARAM_ERROR_REPORT, PARAM_CONDITION_ALWAYS));
}

TEST_F(CheckerTest, WordLengthCheckerShowsItsLimitsAsDoubles) {
  struct Case {
    std::vector<double> value;
    const char* failedFragment;  // null when the value passes
  };
  // Both limits belong to the range: 2 and 128 pass, while 1 and 129 fail. Every failing value
  // misses exactly one requirement; 2.5 is a scalar within the range, and [4 4] holds integers
  // within it.
  const Case cases[] = {
      {{2}, nullptr},        {{128}, nullptr},           {{129}, "mapAllRangeV"},
      {{1}, "mapAllRangeV"}, {{2.5}, "mapAllIntegerVc"}, {{4, 4}, "mapAllScalar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.value));
    Block b;
    b.param(makeDouble(c.value));
    dspParamCheckerID checker = dspGetWordLengthChecker(kPrefix, 2, 128);
    // The silent call comes first and must return false without raising, for the same value that
    // raises in report mode below.
    EXPECT_EQ(checker.check(b, 0, prompt("wordLength"), PARAM_ERROR_SILENT, PARAM_CONDITION_ALWAYS),
              c.failedFragment == nullptr);
    if (c.failedFragment == nullptr) continue;
    const auto r = kelvo::test::raisedBy([&] {
      checker.check(b, 0, prompt("wordLength"), PARAM_ERROR_REPORT, PARAM_CONDITION_ALWAYS);
    });
    EXPECT_EQ(r.key(), "settingWrong");
    // An assertion rather than an expectation, because the next lines read the second argument and
    // must not run without it.
    ASSERT_EQ(r.msg.arguments().size(), 2u);
    const std::string fragment = kelvo::host::argumentText(r.msg.arguments()[1]);
    if (std::string(c.failedFragment) == "mapAllRangeV") {
      // The limits 2 and 128 are stored as doubles, so the message prints them with six decimals.
      EXPECT_EQ(fragment, "within the range [2.000000, 128.000000]");
    } else {
      EXPECT_EQ(r.msg.arguments()[1],
                resource_core::MsgArgument(kelvo::test::fragmentText(c.failedFragment)));
    }
  }
}

TEST_F(CheckerTest, SkipRuleLetsEmptyValuesThroughOnlyWhileTheHostAsksForSizes) {
  struct Case {
    const char* label;
    kelvo::test::MakeArray make;
    paramCheckCondition condition;
    sysobj::SS_SimMode mode;
    const char* raised;  // key raised in report mode, null when the check passes
  };
  const auto emptyDouble = [] { return kelvo::host::makeEmpty(ostDOUBLE_CLASS, {0, 0}); };
  const auto emptyLogical = [] { return kelvo::host::makeEmpty(ostLOGICAL_CLASS, {1, 0}); };
  const auto emptyCell = [] { return kelvo::host::makeEmpty(ostCELL_CLASS, {0, 0}); };
  // An empty value passes only when the skip condition and the sizes-only mode come together;
  // changing either one brings the error back. Condition 7 is unknown and does not skip. An empty
  // logical is skipped, but an empty cell is refused as not built-in.
  const Case cases[] = {
      {"empty double, skip, sizes", emptyDouble, PARAM_CONDITION_SKIP_EMPTY,
       sysobj::SS_SIMMODE_SIZES_CALL_ONLY, nullptr},
      {"empty logical, skip, sizes", emptyLogical, PARAM_CONDITION_SKIP_EMPTY,
       sysobj::SS_SIMMODE_SIZES_CALL_ONLY, nullptr},
      {"empty double, skip, normal", emptyDouble, PARAM_CONDITION_SKIP_EMPTY,
       sysobj::SS_SIMMODE_NORMAL, "settingWrong"},
      {"empty double, always, sizes", emptyDouble, PARAM_CONDITION_ALWAYS,
       sysobj::SS_SIMMODE_SIZES_CALL_ONLY, "settingWrong"},
      {"empty double, condition 7, sizes", emptyDouble, static_cast<paramCheckCondition>(7),
       sysobj::SS_SIMMODE_SIZES_CALL_ONLY, "settingWrong"},
      {"empty cell, skip, sizes", emptyCell, PARAM_CONDITION_SKIP_EMPTY,
       sysobj::SS_SIMMODE_SIZES_CALL_ONLY, "settingNotBuiltIn"},
      {"empty double, skip, codegen", emptyDouble, PARAM_CONDITION_SKIP_EMPTY,
       sysobj::SS_SIMMODE_RTWGEN, "settingWrong"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Block b;
    b.param(c.make());
    b.state().simMode = c.mode;
    CheckerProbe checker;
    checker.setDimensionsCheck(PARAM_DIMS_SCALAR);
    Block earlier;
    earlier.param(makeDouble({1, 2}));
    // Leaves a failed dimensions verdict behind, since [1 2] is not a scalar. Without it, a
    // skipped run could not be told apart from one that reset the verdicts.
    EXPECT_FALSE(checker.check(earlier, 0, prompt(), PARAM_ERROR_SILENT, PARAM_CONDITION_ALWAYS));
    auto expected = checker.fields();  // a skipped run changes no verdict
    // The error mode is stored even when the value is then skipped, so this one field does change.
    expected.at("reportErrors") = 1;
    if (c.raised == nullptr) {
      EXPECT_TRUE(checker.check(b, 0, prompt(), PARAM_ERROR_REPORT, c.condition));
      EXPECT_EQ(checker.fields(), expected);
      continue;
    }
    const auto r = kelvo::test::raisedBy(
        [&] { checker.check(b, 0, prompt(), PARAM_ERROR_REPORT, c.condition); });
    EXPECT_EQ(r.key(), c.raised) << kelvo::test::describe(r);
    if (std::string(c.raised) == "settingWrong") {
      // The fragment names emptiness and not the missing scalar, because the basic check fails
      // first and ends the run.
      EXPECT_EQ(r.msg.arguments(),
                kelvo::test::Args("Gain", kelvo::test::fragmentText("mapAllNonEmpty")));
    }
  }
}

TEST_F(CheckerTest, BuiltInTypeRequirementIsTestedOnTheHostArrayFirst) {
  Block b;
  b.param(kelvo::host::makeLogical({true}));
  CheckerProbe checker;
  checker.setTypeCheck(PARAM_TYPE_BUILTIN);
  checker.setDimensionsCheck(PARAM_DIMS_SCALAR);
  Block earlier;
  earlier.param(makeDouble({1, 2}));
  EXPECT_FALSE(checker.check(earlier, 0, prompt(), PARAM_ERROR_SILENT, PARAM_CONDITION_ALWAYS));
  auto expected = checker.fields();
  expected.at("typeResult") = 0;
  EXPECT_FALSE(checker.check(b, 0, prompt(), PARAM_ERROR_SILENT, PARAM_CONDITION_ALWAYS));
  EXPECT_EQ(checker.fields(), expected);  // no other verdict was touched

  // In report mode the refusal is the check's last act: the value was read once and the prompt
  // rendered once, and no parameter object was built over the value after it.
  b.state().journal.clear();
  const std::size_t rendersBefore =
      kelvo::host::hostJournal().count("brsvGetMessageFromMessageIDAsStdString");
  EXPECT_RAISES(checker.check(b, 0, prompt(), PARAM_ERROR_REPORT, PARAM_CONDITION_ALWAYS),
                "settingNotBuiltIn", "Gain");
  EXPECT_EQ(b.state().journal.count("ssGetSFcnParam"), 1U);
  EXPECT_EQ(kelvo::host::hostJournal().count("brsvGetMessageFromMessageIDAsStdString"),
            rendersBefore + 1);
  EXPECT_RAISES(
      checker.check(b, 0, prompt(), static_cast<paramErrorMode>(0), PARAM_CONDITION_SKIP_EMPTY),
      "settingNotBuiltIn", "Gain");

  // Without the type requirement the parameter object rejects it, in both modes.
  dspParamCheckerID plain(kPrefix);
  for (paramErrorMode mode :
       {PARAM_ERROR_SILENT, PARAM_ERROR_REPORT, static_cast<paramErrorMode>(5)})
    EXPECT_RAISES(plain.check(b, 0, prompt("gain"), mode, PARAM_CONDITION_ALWAYS),
                  "settingNotBuiltIn", "Gain");

  Block numeric;
  numeric.param(kelvo::host::makeNumeric(ostUINT64_CLASS, {3}));
  EXPECT_TRUE(checker.check(numeric, 0, prompt(), PARAM_ERROR_SILENT, PARAM_CONDITION_ALWAYS));
  EXPECT_TRUE(checker.getTypeCheckResult());
}

TEST_F(CheckerTest, MissingParameterOrPendingErrorStatus) {
  Block b;
  b.param(makeDouble({1, 2}));
  // The block has one parameter, so index 1 lies past the end and the block answers with null
  // instead of an array.
  b.state().answerNullPastEnd = true;  // a real host's answer for parameter 1
  dspParamCheckerID checker = dspGetFracLengthChecker(kPrefix);
  // A missing parameter is an error of the call and not a failed requirement, so silent mode
  // raises it too. The same holds for a null block.
  for (paramErrorMode mode : {PARAM_ERROR_REPORT, PARAM_ERROR_SILENT}) {
    SCOPED_TRACE(mode);
    EXPECT_RAISES(checker.check(b, 1, prompt(), mode, PARAM_CONDITION_SKIP_EMPTY),
                  "invalidParameter", 1);
    const auto r = kelvo::test::raisedBy(
        [&] { checker.check(nullptr, 0, prompt(), mode, PARAM_CONDITION_ALWAYS); });
    EXPECT_EQ(r.key(), "invalidParameter");
    EXPECT_TRUE(r.direct);
  }
  // Even the combination that lets empty values through does not cover a missing parameter: null
  // is not treated as empty.
  b.state().simMode = sysobj::SS_SIMMODE_SIZES_CALL_ONLY;
  EXPECT_RAISES(checker.check(b, 1, prompt(), PARAM_ERROR_SILENT, PARAM_CONDITION_SKIP_EMPTY),
                "invalidParameter", 1);

  static const char kPending[] = "an earlier failure";
  // Makes the dimensions verdict fail before the error status is set, so the loop below can tell
  // an untouched verdict from a reset one.
  EXPECT_FALSE(checker.check(b, 0, prompt(), PARAM_ERROR_SILENT, PARAM_CONDITION_ALWAYS));
  ASSERT_FALSE(checker.getDimensionsCheckResult());  // [1 2] is not a scalar
  // From here on, check must return false in both modes without raising an error or running a
  // check. A caller therefore cannot read that false as a judgement on the value.
  b.state().errorStatus = kPending;
  for (paramErrorMode mode : {PARAM_ERROR_REPORT, PARAM_ERROR_SILENT}) {
    SCOPED_TRACE(mode);
    EXPECT_FALSE(checker.check(b, 0, prompt(), mode, PARAM_CONDITION_ALWAYS));  // raises nothing
    EXPECT_FALSE(checker.getDimensionsCheckResult());  // no check ran, so no verdict was reset
  }
  // The status set earlier must survive the calls, so the first failure is the one that stays
  // recorded.
  EXPECT_EQ(b.state().errorStatus, kPending);
}

TEST_F(CheckerTest, FreshCheckerAcceptsAnyBuiltInNumeric2DValue) {
  for (ostClassID cls :
       {ostDOUBLE_CLASS, ostSINGLE_CLASS, ostINT8_CLASS, ostUINT32_CLASS, ostUINT64_CLASS}) {
    // With no complexity requirement set, real and complex values must both pass.
    for (bool complex : {false, true}) {
      SCOPED_TRACE(testing::Message() << cls << (complex ? " complex" : ""));
      Block b;
      // An empty list of imaginary parts gives a real array; the four ones give a complex 2-by-2
      // array.
      b.param(kelvo::host::makeNumeric(
          cls, {1, 2, 3, 4}, {2, 2},
          complex ? std::vector<double>{1, 1, 1, 1} : std::vector<double>{}));
      dspParamCheckerID checker(kPrefix);
      EXPECT_TRUE(checker.check(b, 0, prompt(), PARAM_ERROR_REPORT, PARAM_CONDITION_ALWAYS));
      // The skip condition must make no difference for a value that is not empty, so the result
      // equals that of the call above.
      EXPECT_TRUE(checker.check(b, 0, prompt(), PARAM_ERROR_SILENT, PARAM_CONDITION_SKIP_EMPTY));
    }
  }
}

}  // namespace
}  // namespace KelvoSimCommon
