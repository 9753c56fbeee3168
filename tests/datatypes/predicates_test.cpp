// Data type predicates, block-wide queries, bulk assignment, sizes and attribute comparisons.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelvo_host/gtest.h"
#include "kelvo_sim_common/datatypes.h"

namespace KelvoSimCommon {
namespace {

using kelvo::host::Block;
using kelvo::host::Port;
using kelvo::test::HostTest;
namespace kit = kelvo::host;

using PortPredicate = unsigned char (*)(BlockAdaptor*, int);

// One predicate in its input and output form. The table test indexes kPredicates and
// IdentifierRow::expected with the same p, so position is the link between them: a predicate added
// or moved here needs the same column change in all identifier rows.
struct PredicatePair {
  const char* name;
  PortPredicate input, output;
};

// In the column order of the identifier table below.
const PredicatePair kPredicates[] = {
    {"Double", isInputDouble, isOutputDouble},
    {"Single", isInputSingle, isOutputSingle},
    {"Int8", isInputInt8, isOutputInt8},
    {"Uint8", isInputUint8, isOutputUint8},
    {"Int16", isInputInt16, isOutputInt16},
    {"Uint16", isInputUint16, isOutputUint16},
    {"Int32", isInputInt32, isOutputInt32},
    {"Uint32", isInputUint32, isOutputUint32},
    {"Boolean", isInputBoolean, isOutputBoolean},
    {"DynamicallyTyped", isInputDynamicallyTyped, isOutputDynamicallyTyped},
    {"Float", isInputFloat, isOutputFloat},
    {"Integer", isInputInteger, isOutputInteger},
    {"SignedInteger", isInputSignedInteger, isOutputSignedInteger},
    {"UnsignedInteger", isInputUnsignedInteger, isOutputUnsignedInteger},
    {"FloatOrSignedInteger", isInputFloatOrSignedInteger, isOutputFloatOrSignedInteger},
};

// One type and its answer to each entry of kPredicates. The test reads expected[p] without a
// bounds check, so a row shorter than the predicate table would be read past its end.
struct IdentifierRow {
  const char* label;
  int id;  // 100 and 101: a registered fixed-point type and a scaled double
  std::vector<int> expected;
};

// clang-format off
const IdentifierRow kIdentifierRows[] = {
    //                       Dbl Sgl I8 U8 I16 U16 I32 U32 Bool Dyn Flt Int SInt UInt FltSInt
    {"double", 0,           {1,  0,  0, 0, 0,  0,  0,  0,  0,   0,  1,  0,  0,   0,   1}},
    {"single", 1,           {0,  1,  0, 0, 0,  0,  0,  0,  0,   0,  1,  0,  0,   0,   1}},
    {"int8", 2,             {0,  0,  1, 0, 0,  0,  0,  0,  0,   0,  0,  1,  1,   0,   1}},
    {"uint8", 3,            {0,  0,  0, 1, 0,  0,  0,  0,  0,   0,  0,  1,  0,   1,   0}},
    {"int16", 4,            {0,  0,  0, 0, 1,  0,  0,  0,  0,   0,  0,  1,  1,   0,   1}},
    {"uint16", 5,           {0,  0,  0, 0, 0,  1,  0,  0,  0,   0,  0,  1,  0,   1,   0}},
    {"int32", 6,            {0,  0,  0, 0, 0,  0,  1,  0,  0,   0,  0,  1,  1,   0,   1}},
    {"uint32", 7,           {0,  0,  0, 0, 0,  0,  0,  1,  0,   0,  0,  1,  0,   1,   0}},
    {"boolean", 8,          {0,  0,  0, 0, 0,  0,  0,  0,  1,   0,  0,  0,  0,   0,   0}},
    {"dynamic", -1,         {0,  0,  0, 0, 0,  0,  0,  0,  0,   1,  0,  0,  0,   0,   0}},
    {"negative", -4,        {0,  0,  0, 0, 0,  0,  0,  0,  0,   0,  0,  0,  0,   0,   0}},
    {"fixed point", 100,    {0,  0,  0, 0, 0,  0,  0,  0,  0,   0,  0,  0,  0,   0,   0}},
    {"scaled double", 101,  {0,  0,  0, 0, 0,  0,  0,  0,  0,   0,  0,  0,  0,   0,   0}},
};
// clang-format on

class DataTypePredicatesTest : public HostTest {
 protected:
  // Turns the table's placeholders into identifiers that the host hands out at run time, which a
  // constant table cannot contain. Identifiers other than 100 and 101 pass through unchanged,
  // including the negative ones. Each call with a placeholder registers a type again.
  int resolve(int id) {
    if (id == 100) return kit::registerType(kit::fixpt(true, 16, 4));
    if (id == 101) return kit::registerType(kit::scaledDouble(true, 32, 0));
    return id;
  }
};

// The decoy on port 0 is double, or boolean in the double row, so a predicate that ignored its
// port index would give a wrong answer. In the int8 row, for example, reading port 0 would answer
// 1 for Double where 0 is expected.
TEST_F(DataTypePredicatesTest, EachIdentifierAnswersExactlyItsPredicates) {
  for (const IdentifierRow& row : kIdentifierRows) {
    Block b;
    const int id = resolve(row.id);
    // Port 1 of each side carries the identifier; port 0 carries another one.
    const int decoy = row.id == 0 ? 8 : 0;
    b.input(Port{}.type(decoy))
        .input(Port{}.type(id))
        .output(Port{}.type(decoy))
        .output(Port{}.type(id));
    // Input and output share one expected value, because a predicate depends on the type and not
    // on the side the port is on.
    for (std::size_t p = 0; p < std::size(kPredicates); ++p) {
      SCOPED_TRACE(std::string(row.label) + " " + kPredicates[p].name);
      EXPECT_EQ(kPredicates[p].input(b, 1), row.expected[p]);
      EXPECT_EQ(kPredicates[p].output(b, 1), row.expected[p]);
    }
  }
}

// Covers the queries that look at the whole block, then the one that compares a chosen input with
// a chosen output. The rows fix the limits: an open port (-1) is not float, yet ports that are all
// open count as having the same type.
TEST_F(DataTypePredicatesTest, BlockWideQueries) {
  struct Case {
    const char* label;
    std::vector<int> inputs, outputs;
    // Expected answers of the three queries. With no ports, "all float" and "all same" hold
    // vacuously and give 1, while "any float" gives 0. For inputs {3} and outputs {3, 1}, the
    // single at the last output is enough for anyFloat to be 1, but both other answers are 0.
    int allFloat, anyFloat, allSame;
  } const cases[] = {
      {"no ports", {}, {}, 1, 0, 1},
      {"open input, double output", {-1}, {0}, 0, 1, 0},
      {"double and single", {0, 1}, {1}, 1, 1, 0},
      {"all single", {1, 1}, {1}, 1, 1, 1},
      {"all still open", {-1, -1}, {-1}, 0, 0, 1},
      {"all int16", {4, 4}, {4, 4}, 0, 0, 1},
      {"int16 in, uint16 out", {4}, {5}, 0, 0, 0},
      {"second input differs", {4, 5}, {4}, 0, 0, 0},
      {"registered types", {100}, {100}, 0, 0, 1},
      {"float only at the last output", {3}, {3, 1}, 0, 1, 0},
      // Without inputs the outputs are compared with output port 0.
      {"outputs only, equal", {}, {3, 3}, 0, 0, 1},
      {"outputs only, differing", {}, {3, 4}, 0, 0, 0},
      {"outputs only, single", {}, {1}, 1, 1, 1},
      {"inputs only", {6, 6}, {}, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Block b;
    // Resolved once per block, so that the input and the output of the "registered types" row
    // carry the same identifier and the expected allSame of 1 holds.
    const int fixpt = resolve(100);
    for (int id : c.inputs) b.input(Port{}.type(id == 100 ? fixpt : id));
    for (int id : c.outputs) b.output(Port{}.type(id == 100 ? fixpt : id));
    EXPECT_EQ(allInputAndOutputDtypesFloat(b), c.allFloat);
    EXPECT_EQ(anyInputOrOutputDtypesFloat(b), c.anyFloat);
    EXPECT_EQ(allInputAndOutputDtypesSame(b), c.allSame);
  }

  // The types are crossed: input 0 and output 1 are int16, input 1 and output 0 are open. The
  // pairs (0, 1) and (1, 0) therefore match, the second because -1 equals -1, while (0, 0)
  // differs. Ignoring either index would break one of the matching pairs.
  Block b;
  b.input(Port{}.type(BUILTIN_DTYPE_INT16))
      .input(Port{}.type(-1))
      .output(Port{}.type(-1))
      .output(Port{}.type(BUILTIN_DTYPE_INT16));
  EXPECT_EQ(inputAndOutputDtypesSame(b, 0, 1), 1);
  EXPECT_EQ(inputAndOutputDtypesSame(b, 1, 0), 1);
  EXPECT_EQ(inputAndOutputDtypesSame(b, 0, 0), 0);
}

// Each case starts from inputs {0, -1} and output {3}, so the result shows both that typed and
// open ports are overwritten and that the other side stays as it was.
TEST_F(DataTypePredicatesTest, BulkAssignmentSetsEveryPortOfTheKind) {
  // Flattens the types of both sides into one vector, so a single comparison checks the ports that
  // should change and those that should not. Assigning 12 to the inputs, for example, must give
  // {12, 12, 99, 3}.
  auto types = [](Block& b) {
    std::vector<int> t;
    for (const Port& p : b.state().inputs) t.push_back(p.dataType);
    t.push_back(99);  // separator between inputs and outputs
    for (const Port& p : b.state().outputs) t.push_back(p.dataType);
    return t;
  };
  struct Case {
    const char* label;
    void (*assign)(BlockAdaptor*, int);
    // The identifier is stored as given: 12 is not registered in this test, and -1 sets typed
    // ports back to open.
    int id;
    std::vector<int> after;
  } const cases[] = {
      {"inputs", assignAllInputPortDataTypes, 12, {12, 12, 99, 3}},
      {"outputs", assignAllOutputPortDataTypes, 1, {0, -1, 99, 1}},
      {"all", assignAllIoPortDataTypes, 4, {4, 4, 99, 4}},
      {"all to open", assignAllIoPortDataTypes, -1, {-1, -1, 99, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Block b;
    b.input(Port{}.type(BUILTIN_DTYPE_DOUBLE))
        .input(Port{}.type(-1))
        .output(Port{}.type(BUILTIN_DTYPE_UINT8));
    c.assign(b, c.id);
    EXPECT_EQ(types(b), c.after);
  }
  Block none;
  assignAllIoPortDataTypes(none, 5);  // nothing to set, nothing asked of missing ports
}

// The requested type is judged before the ports, so -9 is rejected even for a block without ports.
// After that the inputs are handled before the outputs, in index order, and the first port with
// another type ends the work.
TEST_F(DataTypePredicatesTest, CheckAndSetForcesOpenPortsAndRejectsOthers) {
  struct Case {
    const char* label;
    int id;
    std::vector<int> inputs, outputs;
    // Checked after a raised error too, because ports set before the error keep their new type.
    // With 1 requested, inputs {-1, 0} and output {-1}, input 0 becomes 1, input 1 raises, and the
    // output stays open.
    std::vector<int> inputsAfter, outputsAfter;
    const char* key;  // null when it answers 1
  } const cases[] = {
      {"no ports", 0, {}, {}, {}, {}, nullptr},
      {"open ports become single", 1, {-1, 1}, {-1}, {1, 1}, {1}, nullptr},
      {"double everywhere", 0, {0}, {-1, 0}, {0}, {0, 0}, nullptr},
      {"differing input after an open one",
       1,
       {-1, 0},
       {-1},
       {1, 0},
       {-1},
       "inputOutputTypesDiffer"},
      {"differing output", 0, {-1}, {0, 4, -1}, {0}, {0, 4, -1}, "inputOutputTypesDiffer"},
      {"boolean requested", 8, {-1}, {-1}, {-1}, {-1}, "dataTypesNotSingleDbl"},
      {"open requested", -1, {-1}, {5}, {-1}, {5}, "dataTypesNotSingleDbl"},
      {"negative requested", -9, {}, {}, {}, {}, "dataTypesNotSingleDbl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Block b;
    for (int id : c.inputs) b.input(Port{}.type(id));
    for (int id : c.outputs) b.output(Port{}.type(id));
    if (c.key == nullptr) {
      EXPECT_EQ(checkAndSetAllPortsToDblOrSngl(b, c.id), 1);
    } else {
      EXPECT_RAISES(checkAndSetAllPortsToDblOrSngl(b, c.id), c.key);
    }
    std::vector<int> in, out;
    for (const Port& p : b.state().inputs) in.push_back(p.dataType);
    for (const Port& p : b.state().outputs) out.push_back(p.dataType);
    EXPECT_EQ(in, c.inputsAfter);
    EXPECT_EQ(out, c.outputsAfter);
  }
}

// The element size is the storage size of the type, doubled for a complex signal, and the buffer
// size is that times the width. A complex single of width 10 gives 4 * 2 = 8 and 8 * 10 = 80.
// Inherited complexity (-1) counts as real, and the host's -1 for an open type is multiplied as
// well, giving -4 for width 4.
TEST_F(DataTypePredicatesTest, ElementAndBufferSizes) {
  struct Case {
    const char* label;
    int id, complexity, width;
    int element, buffer;
  } const cases[] = {
      {"complex int16", 4, 1, 1, 4, 4},
      {"real double", 0, 0, 1, 8, 8},
      {"int32 of inherited complexity", 6, -1, 5, 4, 20},
      {"complex single of width 10", 1, 1, 10, 8, 80},
      {"complex double of width 3", 0, 1, 3, 16, 48},
      {"boolean of width 7", 8, 0, 7, 1, 7},
      {"complex sfix24", 100, 1, 2, 8, 16},
      {"open type", -1, 0, 4, -1, -4},  // the host has no size for -1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Block b;
    // Here 100 stands for a 24-bit type, unlike the 16-bit one from resolve(). The expected
    // element size of 8 for the complex signal means that 24 bits occupy 4 bytes per part.
    const int id = c.id == 100 ? kit::registerType(kit::fixpt(true, 24, 0)) : c.id;
    const auto complexity = static_cast<sysobj::PortComplexity>(c.complexity);
    const Port p = Port{}.type(id).complex(complexity).setWidth(c.width);
    // Port 0 differs in every attribute, so the sizes must come from port 1 alone.
    const Port decoy =
        Port{}
            .type(BUILTIN_DTYPE_UINT16)
            .complex(c.complexity == 1 ? sysobj::SIGNAL_REAL : sysobj::SIGNAL_COMPLEX)
            .setWidth(c.width + 1);
    b.input(decoy).input(p).output(decoy).output(p);
    EXPECT_EQ(getInputPortElementSize(b, 1), c.element);
    EXPECT_EQ(getOutputPortElementSize(b, 1), c.element);
    EXPECT_EQ(getInputPortBufferSize(b, 1), c.buffer);
    EXPECT_EQ(getOutputPortBufferSize(b, 1), c.buffer);
  }
}

// Equality here means equal word length, fraction length and sign, not equal identifiers. Single
// and int32 therefore count as the same, as do boolean and uint8, while int8 and uint8 differ in
// sign. Slope, bias and the scaled-double property play no part.
TEST_F(DataTypePredicatesTest, SameDataTypeComparesWordFractionAndSign) {
  const kit::DataType sfix16En12 = kit::fixpt(true, 16, 12);
  struct Case {
    const char* label;
    kit::DataType a, b;
    // The value -100 makes the loop register a or b and use the resulting identifier. With other
    // values the number itself is the identifier and the DataType beside it is not read.
    int builtInA, builtInB;  // used when the registered type is not wanted (-100)
    int same;
  };
  const kit::DataType none{};
  const Case cases[] = {
      {"single and int32", none, none, 1, 6, 1},
      {"int8 and uint8", none, none, 2, 3, 0},
      {"double and int32", none, none, 0, 6, 0},
      {"boolean and uint8", none, none, 8, 3, 1},
      {"int16 and sfix16_En0", none, kit::fixpt(true, 16, 0), 4, -100, 1},
      {"biases differ", sfix16En12, kit::fixpt(true, 16, 12).bias(3), -100, -100, 1},
      {"slopes differ", sfix16En12, kit::fixpt(true, 16, 12).slope(1.5), -100, -100, 1},
      {"fractions differ", sfix16En12, kit::fixpt(true, 16, 11), -100, -100, 0},
      {"signs differ", sfix16En12, kit::fixpt(false, 16, 12), -100, -100, 0},
      {"scaled double and fixed point", sfix16En12, kit::scaledDouble(true, 16, 12), -100, -100, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Block b;
    const int a = c.builtInA == -100 ? kit::registerType(c.a) : c.builtInA;
    const int d = c.builtInB == -100 ? kit::registerType(c.b) : c.builtInB;
    // Both sides get the same two types in the same order, so one expected value serves the input,
    // output and mixed comparisons. The last check below compares the second type with itself and
    // must give 1 in each row.
    b.input(Port{}.type(a)).input(Port{}.type(d)).output(Port{}.type(a)).output(Port{}.type(d));
    EXPECT_EQ(inportsHaveSameDataType(b, 0, 1), c.same);
    EXPECT_EQ(outportsHaveSameDataType(b, 1, 0), c.same);
    EXPECT_EQ(inportAndOutportHaveSameDataType(b, 0, 1), c.same);
    EXPECT_EQ(inportAndOutportHaveSameDataType(b, 1, 1), 1);
  }

  Block b;
  // A registered type without a record has no word length or sign to compare, so the comparison
  // raises an error instead of answering 0, although the other port is a plain int16.
  const int lost = kit::registerType(kit::DataType{}.noRecord());
  b.input(Port{}.type(BUILTIN_DTYPE_INT16)).output(Port{}.type(lost));
  EXPECT_RAISES(inportAndOutportHaveSameDataType(b, 0, 0), "dataTypeUnknown");
}

}  // namespace
}  // namespace KelvoSimCommon
