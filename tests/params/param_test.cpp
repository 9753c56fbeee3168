/*
 * Tests the parameter objects that wrap a block's host arrays: dspParam, which validates the class
 * on construction, and dspOstArrayParam, which does not refuse non-numeric classes. A test puts
 * values in a Block, constructs an object from the block and an index, and asks it about class,
 * elements, shape, value class or comparisons. A missing parameter raises from each constructor,
 * but a non-numeric value raises with a message prompt and sets the block's error status with a
 * plain text prompt. Tables of maker functions let each row build a fresh host array.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kelvo_sim_common/params.h"
#include "params_test_util.h"

namespace KelvoSimCommon {
namespace {

using kelvo::host::Block;
using kelvo::host::makeDouble;
using kelvo::host::makeNumeric;
using kelvo::test::HostTest;
using kelvo::test::kInf;
using kelvo::test::kNaN;
using kelvo::test::MakeArray;
using kelvo::test::prompt;

class ParamTest : public HostTest {};

// --- classes and element readers -----------------------------------------------------------------

struct ClassRow {
  ostClassID cls;
  bool isDouble;
  bool isSingle;
  bool isSigned;
  int wordLength;
};

// One row for each built-in numeric class. Integer classes are expected to count as fixed point
// with a fraction length of 0, so the table needs no column for either.
const ClassRow kClassRows[] = {
    {ostDOUBLE_CLASS, true, false, true, 64}, {ostSINGLE_CLASS, false, true, true, 32},
    {ostINT8_CLASS, false, false, true, 8},   {ostUINT8_CLASS, false, false, false, 8},
    {ostINT16_CLASS, false, false, true, 16}, {ostUINT16_CLASS, false, false, false, 16},
    {ostINT32_CLASS, false, false, true, 32}, {ostUINT32_CLASS, false, false, false, 32},
    {ostINT64_CLASS, false, false, true, 64}, {ostUINT64_CLASS, false, false, false, 64},
};

TEST_F(ParamTest, EveryNumericClassReportsItsAttributesAndReadsItsParts) {
  for (const ClassRow& row : kClassRows) {
    for (bool complex : {false, true}) {
      SCOPED_TRACE(testing::Message() << "class " << row.cls << (complex ? " complex" : " real"));
      Block b;
      b.param(makeDouble({99}));  // parameter 0: makes sure the index is the one passed
      // The values fit the narrowest classes, int8 and uint8, so the same numbers must come back
      // from each row. For the real case the imaginary vector stays empty, and the imaginary
      // reader has to answer 0.
      b.param(makeNumeric(row.cls, {3, 100, 7}, {3, 1},
                          complex ? std::vector<double>{5, 0, 9} : std::vector<double>{}));
      const dspParam p(b, 1, prompt());
      EXPECT_EQ(p.isDouble(), row.isDouble);
      EXPECT_EQ(p.isSingle(), row.isSingle);
      EXPECT_EQ(p.isFloatingPoint(), row.isDouble || row.isSingle);
      EXPECT_EQ(p.isFixedPoint(), !row.isDouble && !row.isSingle);
      EXPECT_EQ(p.isInteger(), p.isFixedPoint());
      EXPECT_EQ(p.isSigned(), row.isSigned);
      EXPECT_EQ(p.getWordLength(), row.wordLength);
      EXPECT_EQ(p.getFracLength(), 0);
      EXPECT_TRUE(p.isNumeric());
      EXPECT_FALSE(p.isSparse());
      EXPECT_EQ(p.isComplex(), complex);
      EXPECT_EQ(p.getNumberOfElements(), 3u);
      const double re[] = {3, 100, 7};
      const double im[] = {5, 0, 9};
      for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(p.getRealValueAsDouble(i), re[i]) << i;
        EXPECT_EQ(p.getImagValueAsDouble(i), complex ? im[i] : 0.0) << i;
      }
    }
  }
}

TEST_F(ParamTest, SixtyFourBitReadersConvertWithoutWrapping) {
  Block b;
  // The middle value is 2^64 - 1, which rounds up to 2^64 as a double; the other two are exact.
  // Going through a signed 64-bit integer would make all three negative.
  b.param(kelvo::test::makeExact<std::uint64_t>(ostUINT64_CLASS,
                                                {(1ull << 63) + 2048, ~0ull, 1ull << 63}, {1, 3}));
  // Four integers make two complex elements, with real and imaginary parts side by side: the int64
  // minimum with imaginary part 2^53 + 1, then -7 + 11i.
  b.param(kelvo::test::makeExact<std::int64_t>(
      ostINT64_CLASS, {std::numeric_limits<std::int64_t>::min(), (1ll << 53) + 1, -7, 11}, {1, 2},
      true));
  const dspParam u(b, 0, prompt());
  EXPECT_EQ(u.getRealValueAsDouble(0), 9223372036854777856.0);
  EXPECT_EQ(u.getRealValueAsDouble(1), 18446744073709551616.0);
  EXPECT_EQ(u.getRealValueAsDouble(2), 9223372036854775808.0);
  const dspParam s(b, 1, prompt());
  EXPECT_EQ(s.getRealValueAsDouble(0), -9223372036854775808.0);
  EXPECT_EQ(s.getImagValueAsDouble(0), 9007199254740992.0);  // 2^53 + 1 rounds to nearest
  EXPECT_EQ(s.getRealValueAsDouble(1), -7.0);
  EXPECT_EQ(s.getImagValueAsDouble(1), 11.0);
}

// Constructing a dspOstArrayParam does not check the class as dspParam does, so its accessors need
// a defined answer for data they cannot read: false, a word length of 0, or NaN, which no
// comparison can mistake for a real value.
TEST_F(ParamTest, ValueObjectOverANonNumericClassReadsNaNAndNothingElse) {
  const MakeArray makers[] = {
      [] {
        return kelvo::host::makeLogical({true, false});
      },
      [] { return kelvo::host::makeChar("ab"); },
      [] {
        return kelvo::host::makeCell({makeDouble({1}), makeDouble({2})});
      },
      [] {
        return kelvo::host::makeStruct({{"f", makeDouble({1})}});
      },
      [] { return kelvo::host::makeOfClass(ostFUNCTION_CLASS); },
      [] { return kelvo::host::makeOfClass(ostOPAQUE_CLASS); },
      [] { return kelvo::host::makeOfClass(ostOBJECT_CLASS); },
      [] {
        return kelvo::host::makeEmpty(ostCELL_CLASS, {0, 0});
      },
  };
  for (const MakeArray& make : makers) {
    Block b;
    b.param(make());
    SCOPED_TRACE(testing::Message() << "class " << b.state().params[0]->get_class_id());
    const dspOstArrayParam p(b, 0);
    EXPECT_FALSE(p.isDouble());
    EXPECT_FALSE(p.isSigned());
    EXPECT_EQ(p.getWordLength(), 0);
    EXPECT_TRUE(std::isnan(p.getRealValueAsDouble(0)));
    EXPECT_TRUE(std::isnan(p.getImagValueAsDouble(0)));
    // Magnitude 0 needs no integer bits, so 16 bits less the sign bit leave 15.
    EXPECT_EQ(p.getBestPrecisionFracLength(16, true), 15);  // largest magnitude taken as 0
  }
}

TEST_F(ParamTest, ValueObjectCopiesShareTheHostArray) {
  Block b;
  b.param(makeNumeric(ostINT16_CLASS, {-4, 9}, {1, 2}, {1, 2}));
  const dspOstArrayParam original(b, 0);
  dspOstArrayParam copy(original);
  EXPECT_EQ(copy.getRealValueAsDouble(1), 9.0);
  EXPECT_EQ(copy.getImagValueAsDouble(1), 2.0);
  Block other;
  other.param(makeDouble({5}));
  // Starts out on another block's value, so the assignment has something to replace.
  dspOstArrayParam assigned(other, 0);
  assigned = original;
  EXPECT_EQ(assigned.getImagValueAsDouble(0), 1.0);
  // This compares pointers, so both objects have to refer to the very same dimension array and not
  // to equal copies.
  EXPECT_EQ(assigned.getDimensions(), original.getDimensions());
}

TEST_F(ParamTest, DefaultElementCountIsTheProductOfTheDimensions) {
  // A minimal concrete dspParamBase. nd and dims can be set and the other answers are constants,
  // so the inherited getNumberOfElements() is tested on the dimensions alone.
  struct Fixed : dspParamBase {
    std::size_t nd = 0;
    const std::size_t* dims = nullptr;
    std::size_t getNumberOfDimensions() const override { return nd; }
    const std::size_t* getDimensions() const override { return dims; }
    bool isSparse() const override { return false; }
    bool isNumeric() const override { return true; }
    bool isComplex() const override { return false; }
    bool isDouble() const override { return true; }
    bool isSingle() const override { return false; }
    bool isFixedPoint() const override { return false; }
    bool isInteger() const override { return false; }
    bool isSigned() const override { return true; }
    int getWordLength() const override { return 64; }
    int getFracLength() const override { return 0; }
    int getBestPrecisionFracLength(int, bool) const override { return 0; }
    double getRealValueAsDouble(std::size_t) const override { return 0; }
    double getImagValueAsDouble(std::size_t) const override { return 0; }
  };
  const std::size_t dims[] = {2, 3, 4};
  Fixed f;
  EXPECT_EQ(f.getNumberOfElements(), 0u);  // no dimensions
  // Three dimensions with a null array must give 0 and not a read through null. Once dims is set,
  // the count is 2 * 3 * 4 = 24.
  f.nd = 3;
  EXPECT_EQ(f.getNumberOfElements(), 0u);  // dimension array missing
  f.dims = dims;
  EXPECT_EQ(f.getNumberOfElements(), 24u);
}

// --- construction and its failures ---------------------------------------------------------------

TEST_F(ParamTest, MissingParameterRaisesInvalidParameterFromEveryConstructor) {
  // Slot 0 is valid and slot 1 is null, so index 1 stands for a missing value, while 7 and -1 lie
  // outside the list.
  Block b("Gainer", "model/Gain");
  b.param(makeDouble({1}));
  b.param(nullptr);
  b.state().answerNullPastEnd = true;  // indices 7 and -1: null, as a real host answers
  struct Maker {
    const char* name;
    std::function<void(BlockAdaptor*, int)> make;
  };
  const Maker makers[] = {
      {"value object", [](BlockAdaptor* S, int i) { dspOstArrayParam p(S, i); }},
      {"message prompt", [](BlockAdaptor* S, int i) { dspParam p(S, i, prompt()); }},
      {"prefix", [](BlockAdaptor* S, int i) { dspParam p(S, PRODUCT_PREFIX_DSP, i, prompt()); }},
      {"text prompt", [](BlockAdaptor* S, int i) { dspParam p(S, i, "Gain"); }},
  };
  for (const Maker& m : makers) {
    for (int index : {1, 7, -1}) {
      SCOPED_TRACE(testing::Message() << m.name << " index " << index);
      // Supplies the method half of the identifier Gainer/stepImpl, so it must stay in scope until
      // the constructor has raised.
      const kelvo::host::MethodScope running("stepImpl");
      const auto r = kelvo::test::raisedBy([&] { m.make(b, index); });
      EXPECT_EQ(r.key(), "invalidParameter");
      EXPECT_EQ(r.msg.arguments(), kelvo::test::Args(index));
      EXPECT_EQ(r.identifier, "Gainer/stepImpl");
      EXPECT_FALSE(r.direct);
      EXPECT_EQ(b.state().errorStatus, nullptr);
    }
    SCOPED_TRACE(testing::Message() << m.name << " null block");
    const auto r = kelvo::test::raisedBy([&] { m.make(nullptr, 3); });
    EXPECT_EQ(r.key(), "invalidParameter");
    EXPECT_EQ(r.msg.arguments(), kelvo::test::Args(3));
    EXPECT_TRUE(r.direct);  // no block to attribute it to
  }
}

// Values that are present but not numeric, shared by the raising and the error status tests. An
// empty logical is included because emptiness does not excuse the class, and the char 7 because
// text is not read as a number.
const MakeArray kNotBuiltIn[] = {
    [] { return kelvo::host::makeLogical({true}); },
    [] {
      return kelvo::host::makeEmpty(ostLOGICAL_CLASS, {0, 0});
    },
    [] { return kelvo::host::makeChar("7"); },
    [] { return kelvo::host::makeCell({makeDouble({1})}); },
    [] {
      return kelvo::host::makeStruct({{"value", makeDouble({1})}});
    },
    [] { return kelvo::host::makeOfClass(ostFUNCTION_CLASS); },
    [] { return kelvo::host::makeOfClass(ostOPAQUE_CLASS); },
    [] { return kelvo::host::makeOfClass(ostOBJECT_CLASS); },
};

// With a message prompt the failure is an exception whose argument is the prompt's text. The
// second construction adds a product prefix and another prompt, which shows that the text follows
// the prompt passed in and also reaches the rendered message.
TEST_F(ParamTest, NonNumericValueRaisesSettingNotBuiltInWithThePromptText) {
  for (const MakeArray& make : kNotBuiltIn) {
    Block b;
    b.param(make());
    SCOPED_TRACE(testing::Message() << "class " << b.state().params[0]->get_class_id());
    EXPECT_RAISES(dspParam(b, 0, prompt()), "settingNotBuiltIn", "Gain");
    const auto r =
        kelvo::test::raisedBy([&] { dspParam(b, PRODUCT_PREFIX_DSP, 0, prompt("wordLength")); });
    EXPECT_EQ(r.msg.arguments(), kelvo::test::Args("Word length"));
    EXPECT_NE(r.text.find("'Word length'"), std::string::npos) << r.text;
  }
}

// The text prompt form reports through the block: the constructor returns normally and leaves a
// message in errorStatus. The object is destroyed before the status is read, so the text must not
// belong to the object.
TEST_F(ParamTest, TextPromptSetsALastingErrorStatusInsteadOfRaising) {
  for (const MakeArray& make : kNotBuiltIn) {
    Block b;
    b.param(make());
    { const dspParam p(b, 0, "Gain"); }  // may only be destroyed
    ASSERT_NE(b.state().errorStatus, nullptr);
    EXPECT_STREQ(b.state().errorStatus,
                 "The parameter 'Gain' must be a Ostrel built-in numeric data type.");
  }
}

TEST_F(ParamTest, ErrorStatusTextHoldsALongPromptWholeAndOutlivesLaterFailures) {
  // The prompt must come out uncut, and the %s%d appended to it below must appear as plain
  // characters, so it cannot be used as a format string or squeezed into a short buffer.
  const std::string longPrompt(5000, 'x');
  Block first;
  first.param(kelvo::host::makeLogical({true}));
  { const dspParam p(first, 0, (longPrompt + "%s%d").c_str()); }
  const char* status = first.state().errorStatus;
  const std::string expected =
      "The parameter '" + longPrompt + "%s%d' must be a Ostrel built-in numeric data type.";
  EXPECT_EQ(std::string(status), expected);

  Block second;
  second.param(kelvo::host::makeChar("a"));
  { const dspParam p(second, 0, "Other"); }
  { const dspParam p(second, 0, static_cast<const char*>(nullptr)); }
  // The failure with the null prompt has replaced the message for Other, and null is shown as an
  // empty name.
  EXPECT_STREQ(second.state().errorStatus,
               "The parameter '' must be a Ostrel built-in numeric data type.");
  EXPECT_EQ(std::string(status), expected);  // the first block's text is still intact

  Block again;
  again.param(kelvo::host::makeLogical({false}));
  { const dspParam p(again, 0, (longPrompt + "%s%d").c_str()); }
  // Both sides are const char pointers, so this compares addresses and not characters.
  EXPECT_EQ(again.state().errorStatus, status);  // a repeated text is kept once
}

TEST_F(ParamTest, BuiltInValueSetsNoErrorStatus) {
  Block b;
  // The class alone decides: being empty or sparse does not make a numeric value unacceptable to
  // the constructor.
  b.param(kelvo::host::makeEmpty(ostUINT8_CLASS, {0, 0}));
  b.param(kelvo::host::makeSparse(makeDouble({1, 0}, {2, 1})));
  const dspParam empty(b, 0, "Gain");
  const dspParam sparse(b, 1, "Gain");
  EXPECT_EQ(b.state().errorStatus, nullptr);
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_TRUE(sparse.isSparse());
  EXPECT_TRUE(sparse.isColumnVector());
}

TEST_F(ParamTest, CopiesOwnTheirValueAndMovesHandItOver) {
  Block b;
  b.param(makeDouble({4, -8}));
  b.param(makeNumeric(ostUINT8_CLASS, {6}));
  b.param(kelvo::host::makeLogical({true}));
  // Held by pointer so that the source can be destroyed before the copy is read. A copy that
  // merely pointed into the original would fail here.
  auto copy = std::make_unique<dspParam>(b, 0, prompt());
  dspParam kept(*copy);
  copy.reset();
  EXPECT_EQ(kept.getRealValueAsDouble(1), -8.0);

  dspParam assigned(b, 1, prompt());
  assigned = kept;
  // The alias keeps compilers from warning about a plain self-assignment. An operator that
  // released its old value before copying would lose the data here.
  const dspParam& self = assigned;
  assigned = self;  // self-assignment keeps the value
  EXPECT_EQ(assigned.getRealValueAsDouble(0), 4.0);
  EXPECT_EQ(kept.getRealValueAsDouble(0), 4.0);

  // The value passes from assigned to moved and then to target; a source is not read again after
  // its move.
  dspParam moved(std::move(assigned));
  EXPECT_EQ(moved.getRealValueAsDouble(1), -8.0);
  dspParam target(b, 1, prompt());
  target = std::move(moved);
  EXPECT_TRUE(target.isDouble());

  // A logical with a text prompt leaves an object without a value. Its accessors are not called
  // here, but copying it, assigning from it and destroying it have to work.
  const dspParam empty(b, 2, "Flag");  // holds no value
  dspParam emptyCopy(empty);
  dspParam overwritten(b, 1, prompt());
  overwritten = empty;  // drops its own value, holds none
}

// --- shape ---------------------------------------------------------------------------------------

TEST_F(ParamTest, ShapePredicatesFoldTrailingDimensionsIntoColumns) {
  // Rows are the first dimension and columns the product of the others: {2, 3, 4} gives 2 rows and
  // 3 * 4 = 12 columns, and {2, 0, 3} gives 2 rows and none.
  struct Case {
    kelvo::host::Dims dims;
    std::size_t rows, columns;
    // A vector has 1 row or 1 column, even if the other count is 0, while row and column vectors
    // need more than one element. {1, 1} is therefore a scalar and a vector but neither of those,
    // nor a matrix. {5, 0} still counts as a matrix; a full matrix needs more than one row and
    // more than one column.
    bool empty, scalar, vector, row, column, matrix, full;
  };
  const Case cases[] = {
      {{0, 0}, 0, 0, true, false, false, false, false, false, false},
      {{1, 0}, 1, 0, true, false, true, false, false, false, false},
      {{0, 1}, 0, 1, true, false, true, false, false, false, false},
      {{5, 0}, 5, 0, true, false, false, false, false, true, false},
      {{1, 1}, 1, 1, false, true, true, false, false, false, false},
      {{1, 1, 1}, 1, 1, false, true, true, false, false, false, false},
      {{1, 5}, 1, 5, false, false, true, true, false, true, false},
      {{5, 1}, 5, 1, false, false, true, false, true, true, false},
      {{2, 3}, 2, 3, false, false, false, false, false, true, true},
      {{2, 3, 4}, 2, 12, false, false, false, false, false, true, true},
      {{1, 1, 3}, 1, 3, false, false, true, true, false, true, false},
      {{2, 0, 3}, 2, 0, true, false, false, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.dims));
    for (bool complex : {false, true}) {
      Block b;
      // makeEmpty is given the non-empty shapes as well, because the test asks about dimensions
      // and reads no element. The complex flag must not change an answer either.
      b.param(kelvo::host::makeEmpty(ostSINGLE_CLASS, c.dims, complex));
      const dspParam p(b, 0, prompt());
      EXPECT_EQ(p.getNumberOfDimensions(), c.dims.size());
      EXPECT_EQ(p.getNumberOfRows(), c.rows);
      EXPECT_EQ(p.getNumberOfColumns(), c.columns);
      EXPECT_EQ(p.isEmpty(), c.empty);
      EXPECT_EQ(p.isScalar(), c.scalar);
      EXPECT_EQ(p.isVector(), c.vector);
      EXPECT_EQ(p.isRowVector(), c.row);
      EXPECT_EQ(p.isColumnVector(), c.column);
      EXPECT_EQ(p.isMatrix(), c.matrix);
      EXPECT_EQ(p.isFullMatrix(), c.full);
    }
  }
}

// --- value classes -------------------------------------------------------------------------------

TEST_F(ParamTest, ValueClassPredicates) {
  struct Case {
    const char* label;
    MakeArray make;
    // Integer, binary and power of two look at the real parts: 2+0.5i counts as integer and
    // 1+NaN*i as binary. Finite and non-NaN look at both parts, so 3+Inf*i is not finite. An empty
    // value satisfies all five, as it has no element to break a rule.
    bool integer, finite, nonNaN, binary, pow2;
  };
  // The smallest positive double. It is subnormal, so a power-of-two test that expects the stored
  // fraction bits to be zero would reject it.
  const double tiny = std::ldexp(1.0, -1074);
  const Case cases[] = {
      {"empty",
       [] {
         return kelvo::host::makeEmpty(ostDOUBLE_CLASS, {0, 0});
       },
       true, true, true, true, true},
      {"empty complex",
       [] {
         return kelvo::host::makeEmpty(ostDOUBLE_CLASS, {1, 0}, true);
       },
       true, true, true, true, true},
      {"[0 1]",
       [] {
         return makeDouble({0, 1});
       },
       true, true, true, true, false},
      {"[-0]", [] { return makeDouble({-0.0}); }, true, true, true, true, false},
      {"[0.25 1 1024]",
       [] {
         // These are 2^-2, 2^0 and 2^10: negative exponents count, so a power of two need not be
         // an integer.
         return makeDouble({0.25, 1, 1024});
       },
       false, true, true, false, true},
      {"[2^-1074]", [=] { return makeDouble({tiny}); }, false, true, true, false, true},
      {"[-4]", [] { return makeDouble({-4}); }, true, true, true, false, false},
      {"[3]", [] { return makeDouble({3}); }, true, true, true, false, false},
      {"[1 2.5]",
       [] {
         return makeDouble({1, 2.5});
       },
       false, true, true, false, false},
      {"[max]", [] { return makeDouble({std::numeric_limits<double>::max()}); }, true, true, true,
       false, false},
      {"[Inf]", [] { return makeDouble({kInf}); }, false, false, true, false, false},
      {"[-Inf]", [] { return makeDouble({-kInf}); }, false, false, true, false, false},
      {"[1 NaN]",
       [] {
         return makeDouble({1, kNaN});
       },
       false, false, false, false, false},
      {"3+Inf*i", [] { return kelvo::host::makeComplexDouble({3}, {kInf}); }, true, false, true,
       false, false},
      {"2+0.5i", [] { return kelvo::host::makeComplexDouble({2}, {0.5}); }, true, true, true, false,
       true},
      {"1+NaN*i", [] { return kelvo::host::makeComplexDouble({1}, {kNaN}); }, true, false, false,
       true, true},
      {"single NaN", [] { return makeNumeric(ostSINGLE_CLASS, {kNaN}); }, false, false, false,
       false, false},
      {"single 0.5", [] { return makeNumeric(ostSINGLE_CLASS, {0.5}); }, false, true, true, false,
       true},
      {"int32 [5 -7]",
       [] {
         return makeNumeric(ostINT32_CLASS, {5, -7});
       },
       true, true, true, false, false},
      {"int8 complex", [] { return makeNumeric(ostINT8_CLASS, {1}, {}, {-3}); }, true, true, true,
       true, true},
      {"uint8 [0 1]",
       [] {
         return makeNumeric(ostUINT8_CLASS, {0, 1});
       },
       true, true, true, true, false},
      {"uint16 [1 2 128]",
       [] {
         return makeNumeric(ostUINT16_CLASS, {1, 2, 128});
       },
       true, true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Block b;
    b.param(c.make());
    const dspParam p(b, 0, prompt());
    EXPECT_EQ(p.isIntegerValued(), c.integer);
    EXPECT_EQ(p.isFiniteValued(), c.finite);
    EXPECT_EQ(p.isNonNaN(), c.nonNaN);
    EXPECT_EQ(p.isBinaryValued(), c.binary);
    EXPECT_EQ(p.isPowerOf2Valued(), c.pow2);
  }
}

// --- comparisons ---------------------------------------------------------------------------------

TEST_F(ParamTest, ComparisonsOfTheRealParts) {
  using Compare = std::function<bool(const dspParam&)>;
  // These four helpers bind the limits and the mode into a function, so that a table row can carry
  // its comparison and the loop can apply it to that row's parameter.
  const auto eq = [](double v, paramCheckMode m) -> Compare {
    return [=](const dspParam& p) { return p.isEqualTo(v, m); };
  };
  const auto gt = [](double v, paramCheckMode m) -> Compare {
    return [=](const dspParam& p) { return p.isGreaterThan(v, m); };
  };
  const auto ge = [](double v, paramCheckMode m) -> Compare {
    return [=](const dspParam& p) { return p.isGreaterThanOrEqualTo(v, m); };
  };
  const auto in = [](double lo, double hi, paramCheckMode m) -> Compare {
    return [=](const dspParam& p) { return p.isWithinRange(lo, hi, m); };
  };
  // Neither all nor any. The row that uses it expects false although both elements equal 3, so an
  // unknown mode must not fall through to either behaviour.
  const auto badMode = static_cast<paramCheckMode>(2);
  struct Case {
    const char* label;
    MakeArray make;
    Compare compare;
    bool expected;
  };
  // Without elements, all holds and any does not, whatever the limits: one row even passes the
  // inverted range from 1 to 0.
  const MakeArray empty = [] { return kelvo::host::makeEmpty(ostDOUBLE_CLASS, {0, 0}); };
  const Case cases[] = {
      {"empty == all", empty, eq(5, PARAM_CHECK_ALL), true},
      {"empty == any", empty, eq(5, PARAM_CHECK_ANY), false},
      {"empty in-range all", empty, in(1, 0, PARAM_CHECK_ALL), true},
      {"[3 3] == 3 all",
       [] {
         return makeDouble({3, 3});
       },
       eq(3, PARAM_CHECK_ALL), true},
      {"[3 4] == 3 all",
       [] {
         return makeDouble({3, 4});
       },
       eq(3, PARAM_CHECK_ALL), false},
      {"[4 3] == 3 any",
       [] {
         return makeDouble({4, 3});
       },
       eq(3, PARAM_CHECK_ANY), true},
      {"[3 3] == 3 mode 2",
       [] {
         return makeDouble({3, 3});
       },
       eq(3, badMode), false},
      {"[NaN] == NaN", [] { return makeDouble({kNaN}); }, eq(kNaN, PARAM_CHECK_ANY), false},
      {"[1 0] > 0 all",
       [] {
         return makeDouble({1, 0});
       },
       gt(0, PARAM_CHECK_ALL), false},
      {"[0 1] > 0 any",
       [] {
         return makeDouble({0, 1});
       },
       gt(0, PARAM_CHECK_ANY), true},
      {"[0 -1] > 0 any",
       [] {
         return makeDouble({0, -1});
       },
       gt(0, PARAM_CHECK_ANY), false},
      {"[NaN 1] > 0 all",
       [] {
         // A comparison with NaN is false, so a single NaN fails all mode even if the other
         // elements qualify.
         return makeDouble({kNaN, 1});
       },
       gt(0, PARAM_CHECK_ALL), false},
      {"[0 1] >= 0 all",
       [] {
         return makeDouble({0, 1});
       },
       ge(0, PARAM_CHECK_ALL), true},
      {"[1 3] in [1,3] all",
       [] {
         return makeDouble({1, 3});
       },
       in(1, 3, PARAM_CHECK_ALL), true},
      {"[1 4] in [1,3] all",
       [] {
         return makeDouble({1, 4});
       },
       in(1, 3, PARAM_CHECK_ALL), false},
      {"[0 4 2] in [1,3] any",
       [] {
         // The scan must not give up at the misses 0 and 4, since the last element, 2, decides.
         return makeDouble({0, 4, 2});
       },
       in(1, 3, PARAM_CHECK_ANY), true},
      {"[NaN] in all reals", [] { return makeDouble({kNaN}); }, in(-kInf, kInf, PARAM_CHECK_ALL),
       false},
      {"[2] in [3,1]", [] { return makeDouble({2}); }, in(3, 1, PARAM_CHECK_ANY), false},
      {"4+9i <= 5: real part only", [] { return kelvo::host::makeComplexDouble({4}, {9}); },
       in(0, 5, PARAM_CHECK_ALL), true},
      {"int8 [-128 127] >= -128 all",
       [] {
         return makeNumeric(ostINT8_CLASS, {-128, 127});
       },
       ge(-128, PARAM_CHECK_ALL), true},
      {"uint32 [4e9] > 2^31", [] { return makeNumeric(ostUINT32_CLASS, {4e9}); },
       gt(2147483648.0, PARAM_CHECK_ALL), true},
      {"single [0.1] == 0.1", [] { return makeNumeric(ostSINGLE_CLASS, {0.1}); },
       eq(0.1, PARAM_CHECK_ALL), false},
  };
  // The last row expects false because 0.1 stored as single and widened again is about
  // 0.1000000015, which differs from the double nearest to 0.1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Block b;
    b.param(c.make());
    const dspParam p(b, 0, prompt());
    EXPECT_EQ(c.compare(p), c.expected);
  }
}

// The result is the word length less the sign bit and the integer bits that the value of largest
// magnitude needs. -1.0 needs none, since -1 * 2^15 = -32768 fits in 16 signed bits, so 15. An
// unsigned 3 needs two, so 8 - 2 = 6. In 0.1-8i the imaginary part decides: -8 * 2^12 = -32768, so
// 12.
TEST_F(ParamTest, BestPrecisionFractionLengthUsesTheLargestMagnitude) {
  Block b;
  b.param(makeDouble({0.75, -1.0, 0.5}));
  b.param(makeNumeric(ostUINT8_CLASS, {3, 1}));
  b.param(kelvo::host::makeComplexDouble({0.1}, {-8}));
  EXPECT_EQ(dspParam(b, 0, prompt()).getBestPrecisionFracLength(16, true), 15);
  EXPECT_EQ(dspParam(b, 1, prompt()).getBestPrecisionFracLength(8, false), 6);
  EXPECT_EQ(dspParam(b, 2, prompt()).getBestPrecisionFracLength(16, true), 12);
}

}  // namespace
}  // namespace KelvoSimCommon
