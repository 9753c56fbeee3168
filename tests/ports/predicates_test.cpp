/*
 * Checks the yes/no questions that can be asked about a port's shape, frame setting and
 * complexity. Predicates that exist for inputs and outputs are held in pairs and run against
 * identical ports on both sides, so the two forms must agree. Tables of expected answers are
 * matched to the predicates by position, which makes the order of entries part of the test. The
 * remaining tests cover open sizes, unknown dimensions and the question asked of all inputs
 * together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelvo_host/gtest.h"
#include "kelvo_sim_common/ports.h"

namespace KelvoSimCommon {
namespace {

using kelvo::host::Block;
using kelvo::host::Port;
using kelvo::test::HostTest;

using Predicate = unsigned char (*)(BlockAdaptor*, int);

// Both members must answer the same question, since one expected value is checked against the two
// of them. The name only serves the failure trace.
struct PredicatePair {
  const char* name;
  Predicate input;
  Predicate output;
};

// Every two-form predicate, in the column order of the shape table below.
const PredicatePair kShapePredicates[] = {
    {"Scalar", isInputScalar, isOutputScalar},
    {"Unoriented", isInputUnoriented, isOutputUnoriented},
    {"Oriented", isInputOriented, isOutputOriented},
    {"2D", isInput2D, isOutput2D},
    {"1or2D", isInput1or2D, isOutput1or2D},
    {"ColVector", isInputColVector, isOutputColVector},
    {"RowVector", isInputRowVector, isOutputRowVector},
    {"FullMatrix", isInputFullMatrix, isOutputFullMatrix},
    {"Vector", isInputVector, isOutputVector},
    {"SquareMatrix", isInputSquareMatrix, isOutputSquareMatrix},
    {"FrameBased", isInputFrameBased, isOutputFrameBased},
    {"SampleBased", isInputSampleBased, isOutputSampleBased},
};

// expected needs one entry for each row of kShapePredicates, in that order, because it is indexed
// without a bounds check. A new predicate means a new column in every shape.
struct ShapeCase {
  const char* label;
  std::vector<int> dims;
  int frame;
  // Scalar Unor Orie 2D 1or2 Col Row Full Vec Sq Frame Sample
  std::vector<int> expected;
};

// Frame setting 1 alone does not make a port frame-based: 3x4 and 4x1 qualify, while 1x4, 1-D and
// 3-D ports count as sample-based. With setting -1 neither answer is 1. A 1x1 port is a vector but
// neither a row nor a column, and so are -1x1 and 0x3.
const ShapeCase kShapeCases[] = {
    {"1x1", {1, 1}, 0, {1, 0, 1, 1, 1, 0, 0, 0, 1, 1, 0, 1}},
    {"3x3", {3, 3}, 0, {0, 0, 1, 1, 1, 0, 0, 1, 0, 1, 0, 1}},
    {"3x4 frames", {3, 4}, 1, {0, 0, 1, 1, 1, 0, 0, 1, 0, 0, 1, 0}},
    {"1-D of 1", {1}, 0, {1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1}},
    {"1-D of 5 frames", {5}, 1, {0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1}},
    {"3-D frames", {2, 3, 4}, 1, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    {"3-D samples", {2, 3, 4}, 0, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    {"3-D inherited", {2, 3, 4}, -1, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"1x4 frames", {1, 4}, 1, {0, 0, 1, 1, 1, 0, 1, 0, 1, 0, 0, 1}},
    {"4x1 frames", {4, 1}, 1, {0, 0, 1, 1, 1, 1, 0, 0, 1, 0, 1, 0}},
    {"4x1 inherited", {4, 1}, -1, {0, 0, 1, 1, 1, 1, 0, 0, 1, 0, 0, 0}},
    {"-1x1", {-1, 1}, 0, {0, 0, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1}},
    {"0x3", {0, 3}, 0, {0, 0, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1}},
};

class PortPredicatesTest : public HostTest {};

TEST_F(PortPredicatesTest, ShapeAndFramePredicatesOnBothSides) {
  for (const ShapeCase& c : kShapeCases) {
    Block b;
    const auto frame = static_cast<sysobj::PortFrameData>(c.frame);
    b.input(Port{}.shape(c.dims).frames(frame)).output(Port{}.shape(c.dims).frames(frame));
    // A second, different port on each side makes sure the index is the one passed.
    b.input(Port{}.shape({7, 7})).output(Port{}.shape({7, 7}));
    // p selects the predicate pair and its expected column at once, so both tables have to change
    // together.
    for (std::size_t p = 0; p < std::size(kShapePredicates); ++p) {
      SCOPED_TRACE(std::string(c.label) + " " + kShapePredicates[p].name);
      EXPECT_EQ(kShapePredicates[p].input(b, 0), c.expected[p]);
      EXPECT_EQ(kShapePredicates[p].output(b, 0), c.expected[p]);
    }
  }
}

// Each predicate must answer 1 for its own value and 0 for the others. Complexity 0, for example,
// makes only the Real pair answer 1.
TEST_F(PortPredicatesTest, AttributeValuePredicatesMatchExactlyOneValue) {
  struct Family {
    const char* name;
    void (*set)(Port&, int);    // any int, as a host may answer off the list
    PredicatePair forValue[3];  // for the values 1, 0, -1
  };
  const Family families[] = {
      {"complexity",
       [](Port& p, int v) { p.complexity = static_cast<sysobj::PortComplexity>(v); },
       {{"Complex", isInputComplex, isOutputComplex},
        {"Real", isInputReal, isOutputReal},
        {"ComplexInherited", isInputComplexInherited, isOutputComplexInherited}}},
      {"frame",
       [](Port& p, int v) { p.frame = static_cast<sysobj::PortFrameData>(v); },
       {{"FrameDataOn", isInputFrameDataOn, isOutputFrameDataOn},
        {"FrameDataOff", isInputFrameDataOff, isOutputFrameDataOff},
        {"FrameDataInherited", isInputFrameDataInherited, isOutputFrameDataInherited}}},
  };
  // The first three entries line up with forValue, so values[k] is the one that predicate k
  // accepts. The extra 2 has no predicate, and all three must answer 0 for it.
  const int values[] = {1, 0, -1, 2};
  for (const Family& f : families) {
    for (int v : values) {
      Block b;
      Port p;
      // Has to run before the port is handed to the block, which takes it by value.
      f.set(p, v);
      b.input(p).output(p);
      for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(std::string(f.name) + "=" + std::to_string(v) + " " + f.forValue[k].name);
        const int expected = (v == values[k]) ? 1 : 0;
        EXPECT_EQ(f.forValue[k].input(b, 0), expected);
        EXPECT_EQ(f.forValue[k].output(b, 0), expected);
      }
    }
  }
}

// Input 1 shows that a sized port is not reported as open. An open port is not scalar either, so
// its -1 width must not be taken for a size of one.
TEST_F(PortPredicatesTest, DynamicallySizedIsWidthMinusOne) {
  Block b;
  b.input(Port{}.dynamic()).input(Port{}.shape({3})).output(Port{}.shape({-1, 2}));
  EXPECT_EQ(isInputDynamicallySized(b, 0), 1);
  EXPECT_EQ(isInputDynamicallySized(b, 1), 0);
  EXPECT_EQ(isOutputDynamicallySized(b, 0), 1);
  EXPECT_EQ(isInputScalar(b, 0), 0);
}

// A -1 in any position makes the dimensions unknown, whereas 0 and even -2 pass as known. With an
// empty list there is no -1 to find, so the answer is true.
TEST_F(PortPredicatesTest, DimensionsKnownLooksForMinusOneOnly) {
  struct Case {
    std::vector<int> dims;
    bool known;
  };
  const Case cases[] = {
      {{-1, 1}, false}, {{1, -1}, false}, {{0, 3}, true}, {{4, 2, -1}, false},
      {{-2, 3}, true},  {{5}, true},      {{}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.dims));
    Block b;
    b.input(Port{}.shape(c.dims));
    EXPECT_EQ(DimensionsKnown(b, 0), c.known);
  }
}

// A single oriented input is enough for 0, wherever it stands: {4, 1} has two dimensions and so is
// oriented although it is a vector. A block without inputs yields 1.
TEST_F(PortPredicatesTest, AllInputsUnoriented) {
  struct Case {
    std::vector<std::vector<int>> inputs;
    unsigned char expected;
  };
  const Case cases[] = {
      {{}, 1},
      {{{4}, {1}}, 1},
      {{{4}, {4, 1}}, 0},
      {{{2, 2, 2}, {4}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.inputs));
    Block b;
    for (const auto& d : c.inputs) b.input(Port{}.shape(d));
    b.output(Port{}.shape({2, 2}));  // outputs are not examined
    EXPECT_EQ(areAllInputPortsUnoriented(b), c.expected);
  }
}

}  // namespace
}  // namespace KelvoSimCommon
