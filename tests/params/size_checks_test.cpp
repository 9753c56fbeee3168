/*
 * Exercises the checker's rules on array shape: the kind of dimensions, the number of elements,
 * and the row and column lengths separately. Each test configures a CheckerProbe, then
 * fragmentsFor puts an array on a block, runs the check in report mode and hands back the message
 * fragments it produced. A passing shape gives true and no fragment; a failing one gives a single
 * fragment carrying the violated numbers, rows before columns. Every array holds ones, so only its
 * shape differs between cases.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checker_probe.h"
#include "kelvo_sim_common/message_list.h"

namespace KelvoSimCommon {
namespace {

using kelvo::host::Block;
using kelvo::host::Dims;
using kelvo::test::CheckerProbe;
using kelvo::test::fragmentText;
using kelvo::test::num;

class SizeChecksTest : public kelvo::test::HostTest {};

// A double array of the given shape, all ones.
ostArray ones(const Dims& dims) {
  // The element count is the product of the lengths, so {2, 2, 3} needs 12 values. A zero length
  // would give 0 and an empty list of dimensions 1.
  std::size_t n = 1;
  for (std::size_t d : dims) n *= d;
  return kelvo::host::makeDouble(std::vector<double>(n, 1.0), dims);
}

// Runs the checker in report mode on a fresh array of the shape; returns the fragments.
std::vector<std::u16string> fragmentsFor(CheckerProbe& checker, const Dims& dims,
                                         bool* ok = nullptr) {
  Block b;
  b.param(ones(dims));
  dspParam p(b, 0, kelvo::test::prompt());
  const bool verdict = checker.checkParam(p, true);
  // Callers that care only about the fragments leave ok null and the verdict is dropped.
  if (ok != nullptr) *ok = verdict;
  std::vector<std::u16string> f;
  // Swapping takes the fragments out and leaves the checker's own list empty, so nothing from this
  // run lingers in the probe.
  f.swap(checker.fragments);
  return f;
}

TEST_F(SizeChecksTest, DimensionRequirements) {
  const paramDimensions requirements[] = {PARAM_DIMS_SCALAR,     PARAM_DIMS_VECTOR,
                                          PARAM_DIMS_ROW_VECTOR, PARAM_DIMS_COL_VECTOR,
                                          PARAM_DIMS_MATRIX,     PARAM_DIMS_FULL_MATRIX};
  // Runs parallel to requirements and to the columns of passes: one index r picks the rule, the
  // fragment expected on failure and the expected verdict.
  const char* fragmentsOf[] = {"mapAllScalar",    "mapAllVector", "mapAllRowVector",
                               "mapAllColVector", "mapAllMatrix", "mapAllFullMatrix"};
  struct Case {
    Dims dims;
    bool passes[6];  // scalar, vector, row, column, matrix, full matrix
  };
  // Dimensions after the second multiply into the columns: 1x2x2 counts as 1x4 and passes as a
  // vector, row and matrix, while 1x1x1 counts as a scalar. A 1x1 array is accepted as a vector
  // but not as a row, column or matrix. A full matrix needs more than one row and more than one
  // column, which is why 1x4 fails it and 2x2 passes.
  const Case cases[] = {
      {{1, 1}, {true, true, false, false, false, false}},
      {{1, 1, 1}, {true, true, false, false, false, false}},
      {{1, 2}, {false, true, true, false, true, false}},
      {{1, 4}, {false, true, true, false, true, false}},
      {{3, 1}, {false, true, false, true, true, false}},
      {{2, 2}, {false, false, false, false, true, true}},
      {{2, 2, 2}, {false, false, false, false, true, true}},
      {{1, 2, 2}, {false, true, true, false, true, false}},
  };
  for (const Case& c : cases) {
    for (int r = 0; r < 6; ++r) {
      SCOPED_TRACE(testing::PrintToString(c.dims) + " " + fragmentsOf[r]);
      // A new probe for each pair keeps an earlier verdict or setting from affecting the next one.
      CheckerProbe checker;
      checker.setBasicCheck(false, true);
      checker.setDimensionsCheck(requirements[r]);
      bool ok = false;
      const auto f = fragmentsFor(checker, c.dims, &ok);
      EXPECT_EQ(ok, c.passes[r]);
      // The checker also stores the verdict of this rule, and the stored value must agree with
      // what checkParam returned.
      EXPECT_EQ(checker.getDimensionsCheckResult(), c.passes[r]);
      EXPECT_EQ(f, c.passes[r] ? std::vector<std::u16string>{}
                               : std::vector<std::u16string>{fragmentText(fragmentsOf[r])});
    }
  }
  // A requirement outside the enumerators tested above restricts nothing, so a 3x3 array produces
  // no fragment.
  CheckerProbe unknown;
  unknown.setDimensionsCheck(static_cast<paramDimensions>(7));
  EXPECT_TRUE(fragmentsFor(unknown, {3, 3}).empty());
}

TEST_F(SizeChecksTest, VectorSizeRulesOnTheNumberOfElements) {
  struct Case {
    paramSize rule;
    // The N of the rule. POT, ODD and EVEN put no number into their fragment, so their rows use 0.
    std::size_t number;
    Dims dims;
    const char* fragment;  // null when the rule holds
    std::vector<resource_core::MsgArgument> args;
  };
  // The total count decides, not the orientation: 2x2 satisfies EQ 4, and 8x8 satisfies POT
  // because 64 is a power of two, while 2x3 fails with 6. LT and GT are strict, so 3 elements fail
  // both against 3. A single element passes POT as 2 to the power 0. The rule value 8 matches none
  // of the others and passes.
  const Case cases[] = {
      {PARAM_SIZE_EQ, 4, {2, 2}, nullptr, {}},
      {PARAM_SIZE_EQ, 4, {1, 5}, "mapAllVectorEq", {num(4)}},
      {PARAM_SIZE_LT, 3, {2, 1}, nullptr, {}},
      {PARAM_SIZE_LT, 3, {3, 1}, "mapAllVectorLt", {num(3)}},
      {PARAM_SIZE_GT, 3, {1, 4}, nullptr, {}},
      {PARAM_SIZE_GT, 3, {1, 3}, "mapAllVectorGt", {num(3)}},
      {PARAM_SIZE_MO, 3, {1, 6}, nullptr, {}},
      {PARAM_SIZE_MO, 3, {1, 4}, "mapAllVectorMo", {num(3)}},
      {PARAM_SIZE_MO, 0, {1, 4}, "mapAllVectorMo", {num(0)}},  // no length is a multiple of 0
      {PARAM_SIZE_POT, 0, {1, 1}, nullptr, {}},
      {PARAM_SIZE_POT, 0, {1, 2}, nullptr, {}},
      {PARAM_SIZE_POT, 0, {8, 8}, nullptr, {}},
      {PARAM_SIZE_POT, 0, {2, 3}, "mapAllVectorPot", {}},
      {PARAM_SIZE_ODD, 0, {1, 3}, nullptr, {}},
      {PARAM_SIZE_ODD, 0, {2, 2}, "mapAllVectorOdd", {}},
      {PARAM_SIZE_EVEN, 0, {2, 2}, nullptr, {}},
      {PARAM_SIZE_EVEN, 0, {1, 1}, "mapAllVectorEven", {}},
      {static_cast<paramSize>(8), 0, {1, 1}, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rule " << c.rule << " N " << c.number << " "
                                    << testing::PrintToString(c.dims));
    CheckerProbe checker;
    checker.setVectorSizeCheck(c.rule, c.number);
    bool ok = false;
    const auto f = fragmentsFor(checker, c.dims, &ok);
    EXPECT_EQ(ok, c.fragment == nullptr);
    EXPECT_EQ(checker.getSizeCheckResult(), c.fragment == nullptr);
    EXPECT_EQ(f, c.fragment == nullptr
                     ? std::vector<std::u16string>{}
                     : std::vector<std::u16string>{fragmentText(c.fragment, c.args)});
  }
}

TEST_F(SizeChecksTest, MatrixSizeNamesTheFailedLengths) {
  struct Case {
    // The row rule compares the first length with rows; the column rule compares the product of
    // the remaining lengths with cols.
    paramSize rowRule, colRule;
    std::size_t rows, cols;
    Dims dims;
    const char* fragment;
    std::vector<resource_core::MsgArgument> args;
  };
  // With EQ 2 for rows and GT 3 for columns, 2x3 fails only on columns, 3x5 only on rows, and 3x2
  // on both, which gives one joint fragment with 2 before 3. A rule without a number adds no
  // argument, so ODD with LT 4 on 2x9 carries just 4. PARAM_SIZE_NONE leaves its side unchecked.
  const Case cases[] = {
      {PARAM_SIZE_EQ, PARAM_SIZE_GT, 2, 3, {2, 5}, nullptr, {}},
      {PARAM_SIZE_EQ, PARAM_SIZE_GT, 2, 3, {2, 3}, "mapAllMatColGt", {num(3)}},
      {PARAM_SIZE_EQ, PARAM_SIZE_GT, 2, 3, {3, 5}, "mapAllMatRowEq", {num(2)}},
      {PARAM_SIZE_EQ, PARAM_SIZE_GT, 2, 3, {3, 2}, "mapAllMatRowEqColGt", {num(2), num(3)}},
      {PARAM_SIZE_NONE, PARAM_SIZE_EVEN, 0, 0, {7, 3}, "mapAllMatColEven", {}},
      {PARAM_SIZE_ODD, PARAM_SIZE_LT, 0, 4, {2, 9}, "mapAllMatRowOddColLt", {num(4)}},
      {PARAM_SIZE_EQ, PARAM_SIZE_POT, 2, 0, {3, 3}, "mapAllMatRowEqColPot", {num(2)}},
      {PARAM_SIZE_POT, PARAM_SIZE_EQ, 0, 4, {3, 3}, "mapAllMatRowPotColEq", {num(4)}},
      {PARAM_SIZE_MO, PARAM_SIZE_NONE, 0, 0, {4, 2}, "mapAllMatRowMo", {num(0)}},
      {PARAM_SIZE_NONE, PARAM_SIZE_EQ, 0, 6, {2, 2, 3}, nullptr, {}},  // trailing dimensions fold
                                                                       // into columns
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.rowRule << "/" << c.colRule << " " << testing::PrintToString(c.dims));
    CheckerProbe checker;
    checker.setBasicCheck(false, true);
    checker.setMatrixSizeCheck(c.rowRule, c.colRule, c.rows, c.cols);
    bool ok = false;
    const auto f = fragmentsFor(checker, c.dims, &ok);
    EXPECT_EQ(ok, c.fragment == nullptr);
    EXPECT_EQ(f, c.fragment == nullptr
                     ? std::vector<std::u16string>{}
                     : std::vector<std::u16string>{fragmentText(c.fragment, c.args)});
  }
}

// Every size fragment key of the message list is reachable, with its numbers in order. Each rule
// fails on a length of 6 (EVEN on 3) against these numbers; rows and columns use different ones.
TEST_F(SizeChecksTest, EverySizeFragmentKeyWithItsNumbers) {
  struct RuleCase {
    paramSize rule;
    const char* word;
    std::size_t rowNumber, colNumber;
    // True when the rule's number appears as an argument of its fragment.
    bool carries;
  };
  // The numbers make 6 fail: it is not 5 or 8, not below 2 or 3, not above 7 or 9, and no multiple
  // of 4 or 5. Since the row and column numbers differ, swapped arguments would show up.
  const RuleCase rules[] = {
      {PARAM_SIZE_EQ, "Eq", 5, 8, true},      {PARAM_SIZE_LT, "Lt", 2, 3, true},
      {PARAM_SIZE_GT, "Gt", 7, 9, true},      {PARAM_SIZE_MO, "Mo", 4, 5, true},
      {PARAM_SIZE_POT, "Pot", 0, 0, false},   {PARAM_SIZE_ODD, "Odd", 0, 0, false},
      {PARAM_SIZE_EVEN, "Even", 0, 0, false},
  };
  auto numberIf = [](bool carries, std::size_t n) {
    return carries ? std::vector<resource_core::MsgArgument>{num(static_cast<long long>(n))}
                   : std::vector<resource_core::MsgArgument>{};
  };
  // A length of 6 is even, so EVEN needs an odd length to fail.
  auto failingLength = [](const RuleCase& r) -> std::size_t {
    return r.rule == PARAM_SIZE_EVEN ? 3 : 6;
  };
  auto expectOnly = [](const std::vector<std::u16string>& f, const std::string& key,
                       const std::vector<resource_core::MsgArgument>& args) {
    SCOPED_TRACE(key);
    // Without this flag a key absent from the list would go unnoticed, because the arity
    // comparison inside the loop would never run.
    bool listed = false;
    for (const auto& m : KelvoSimCommon::msg::kMessageList)
      if (std::string(m.catalog) == "dspshared:blockmessagefragment" && m.key == key) {
        listed = true;
        EXPECT_EQ(m.arity, args.size());
      }
    EXPECT_TRUE(listed);
    EXPECT_EQ(f, std::vector<std::u16string>{fragmentText(key.c_str(), args)});
  };
  int keys = 0;
  for (const RuleCase& r : rules) {
    CheckerProbe vector;
    vector.setVectorSizeCheck(r.rule, r.rowNumber);
    const auto vf = fragmentsFor(vector, {1, failingLength(r)});
    expectOnly(vf, std::string("mapAllVector") + r.word, numberIf(r.carries, r.rowNumber));

    CheckerProbe rows;
    // Only the row rule can fail here, so the key has no column part; the 1 given for the
    // unchecked columns must not appear among the arguments.
    rows.setMatrixSizeCheck(r.rule, PARAM_SIZE_NONE, r.rowNumber, 1);
    expectOnly(fragmentsFor(rows, {failingLength(r), 2}), std::string("mapAllMatRow") + r.word,
               numberIf(r.carries, r.rowNumber));

    CheckerProbe cols;
    cols.setMatrixSizeCheck(PARAM_SIZE_NONE, r.rule, 1, r.colNumber);
    expectOnly(fragmentsFor(cols, {2, failingLength(r)}), std::string("mapAllMatCol") + r.word,
               numberIf(r.carries, r.colNumber));
    keys += 3;

    // Pairs every row rule with every column rule, itself included, on lengths that break both. Eq
    // with Lt, for example, runs on 6x6 and expects mapAllMatRowEqColLt with 5 and then 3.
    for (const RuleCase& c : rules) {
      CheckerProbe both;
      both.setMatrixSizeCheck(r.rule, c.rule, r.rowNumber, c.colNumber);
      std::vector<resource_core::MsgArgument> args;
      // The row number must go in first to match the fragment's order. Pot with Eq carries only
      // the column number 8, and Pot with Odd nothing.
      if (r.carries) args.push_back(num(r.rowNumber));
      if (c.carries) args.push_back(num(c.colNumber));
      expectOnly(fragmentsFor(both, {failingLength(r), failingLength(c)}),
                 std::string("mapAllMatRow") + r.word + "Col" + c.word, args);
      ++keys;
    }
  }
  // Seven keys each for vectors, rows and columns, plus 7 x 7 pairs, make 70; dropping a rule from
  // the table breaks this count.
  EXPECT_EQ(keys, 7 + 7 + 7 + 49);
}

}  // namespace
}  // namespace KelvoSimCommon
