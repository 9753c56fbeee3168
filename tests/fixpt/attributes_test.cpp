// Fixed-point attributes of data types and ports, the override queries and the core accessors.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "kelvo_host/gtest.h"
#include "kelvo_sim_common/fixpt.h"
#include "sysobj/data_types.h"

namespace KelvoSimCommon {
namespace {

using kelvo::host::Block;
using kelvo::host::DataType;
using kelvo::host::Port;
using kelvo::test::HostTest;
namespace kit = kelvo::host;

// Used as slope and bias of one row. NaN equals nothing, so such a type must count as having
// neither a unit slope nor a zero bias.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// A data type to test: a built-in identifier, or a type the test registers.
struct TypeUnderTest {
  const char* label;
  int builtIn;
  std::optional<DataType> registered;

  // Registers the type on every call, so a test calls it once per row and keeps the identifier.
  // Doing it here also means that nothing is registered while the static tables are being built.
  int id() const { return registered ? kit::registerType(*registered) : builtIn; }
};

TypeUnderTest builtIn(const char* label, int id) { return {label, id, std::nullopt}; }
// The 0 is only a filler: id() does not look at builtIn when a registered type is present.
TypeUnderTest registered(const char* label, DataType t) { return {label, 0, t}; }

struct AttributeRow {
  TypeUnderTest type;
  // The expected answers as 0 or 1, in the order of the table's Fx, SD, Sg, US and ZB columns.
  // They are plain int members so that BasicCase can point at one of them. Scaled doubles count as
  // fixed point here, and a registered type in double or single mode is not signed although the
  // built-in double and single are.
  int fixpt, scaledDouble, isSigned, unitSlope, zeroBias;
  unsigned int wordLength;
  int fracLength;
};

// -8 converted to unsigned, which is 4294967288 with a 32-bit unsigned int. The word length getter
// returns an unsigned value, so an unknown size appears in this form and not as an error.
constexpr unsigned int kNoSizeBits = static_cast<unsigned int>(8 * -1);

// clang-format off
const AttributeRow kAttributeRows[] = {
    //                                                              Fx SD Sg US ZB  WL  FL
    {builtIn("double", 0),                                           0, 0, 1, 1, 1, 64,  0},
    {builtIn("single", 1),                                           0, 0, 1, 1, 1, 32,  0},
    {builtIn("int8", 2),                                             1, 0, 1, 1, 1,  8,  0},
    {builtIn("uint8", 3),                                            1, 0, 0, 1, 1,  8,  0},
    {builtIn("int16", 4),                                            1, 0, 1, 1, 1, 16,  0},
    {builtIn("uint16", 5),                                           1, 0, 0, 1, 1, 16,  0},
    {builtIn("int32", 6),                                            1, 0, 1, 1, 1, 32,  0},
    {builtIn("uint32", 7),                                           1, 0, 0, 1, 1, 32,  0},
    {builtIn("boolean", 8),                                          0, 0, 0, 1, 1,  8,  0},
    // Eight times the host's size, which is -1 for a type it does not know.
    {builtIn("dynamically typed", -1),                               0, 0, 0, 1, 1, kNoSizeBits, 0},
    {builtIn("other negative", -7),                                  0, 0, 0, 1, 1, kNoSizeBits, 0},
    {registered("sfix16_En12", kit::fixpt(true, 16, 12)),            1, 0, 1, 1, 1, 16, 12},
    {registered("ufix8_En3", kit::fixpt(false, 8, 3)),               1, 0, 0, 1, 1,  8,  3},
    {registered("ufix24 negative fraction", kit::fixpt(false, 24, -4)), 1, 0, 0, 1, 1, 24, -4},
    {registered("slope 1.25", kit::fixpt(true, 16, 12).slope(1.25)), 1, 0, 1, 0, 1, 16, 12},
    {registered("bias 0.5", kit::fixpt(true, 16, 12).bias(0.5)),     1, 0, 1, 1, 0, 16, 12},
    {registered("slope 0.5 bias 3", kit::fixpt(false, 8, 0).slope(0.5).bias(3)), 1, 0, 0, 0, 0, 8, 0},
    {registered("NaN slope and bias", kit::fixpt(true, 8, 0).slope(kNan).bias(kNan)), 1, 0, 1, 0, 0, 8, 0},
    {registered("signed scaled double", kit::scaledDouble(true, 16, 4)),  1, 1, 1, 1, 1, 16, 4},
    {registered("unsigned scaled double", kit::scaledDouble(false, 8, 2)), 1, 1, 0, 1, 1, 8, 2},
    {registered("boolean mode", DataType{}.mode(FXP_DT_BOOLEAN).word(1)), 1, 0, 0, 1, 1, 1, 0},
    {registered("double mode", DataType{}.mode(FXP_DT_DOUBLE).sign(true).word(64)), 0, 0, 0, 1, 1, 64, 0},
    {registered("single mode", DataType{}.mode(FXP_DT_SINGLE).sign(true).word(32)), 0, 0, 0, 1, 1, 32, 0},
};
// clang-format on

using TypePredicate = unsigned char (*)(BlockAdaptor*, int);
using PortPredicate = unsigned char (*)(BlockAdaptor*, int);

// What a compound predicate asks beyond fixed point.
struct Needs {
  // False means that the property does not matter, not that it must be absent. That is why signed
  // and unsigned are separate: with both false, either sign passes.
  bool zeroBias, unitSlope, isSigned, isUnsigned;
};

struct CompoundCase {
  const char* name;
  // The predicate on a type identifier. The input and output members hold its counterparts for
  // ports, which must agree with it.
  TypePredicate rule;
  Needs needs;
  PortPredicate input, output;
};

// clang-format off
const CompoundCase kCompounds[] = {
    {"SignedFixpt", isDataTypeSignedFixpt, {0, 0, 1, 0}, isInputPortSignedFixpt, isOutputPortSignedFixpt},
    {"UnsignedFixpt", isDataTypeUnsignedFixpt, {0, 0, 0, 1}, isInputPortUnsignedFixpt,
     isOutputPortUnsignedFixpt},
    {"UnitSlopeFixpt", isDataTypeUnitSlopeFixpt, {0, 1, 0, 0}, isInputPortUnitSlopeFixpt,
     isOutputPortUnitSlopeFixpt},
    {"SignedUnitSlopeFixpt", isDataTypeSignedUnitSlopeFixpt, {0, 1, 1, 0},
     isInputPortSignedUnitSlopeFixpt, isOutputPortSignedUnitSlopeFixpt},
    {"UnsignedUnitSlopeFixpt", isDataTypeUnsignedUnitSlopeFixpt, {0, 1, 0, 1},
     isInputPortUnsignedUnitSlopeFixpt, isOutputPortUnsignedUnitSlopeFixpt},
    {"ZeroBiasFixpt", isDataTypeZeroBiasFixpt, {1, 0, 0, 0}, isInputPortZeroBiasFixpt,
     isOutputPortZeroBiasFixpt},
    {"SignedZeroBiasFixpt", isDataTypeSignedZeroBiasFixpt, {1, 0, 1, 0},
     isInputPortSignedZeroBiasFixpt, isOutputPortSignedZeroBiasFixpt},
    {"UnsignedZeroBiasFixpt", isDataTypeUnsignedZeroBiasFixpt, {1, 0, 0, 1},
     isInputPortUnsignedZeroBiasFixpt, isOutputPortUnsignedZeroBiasFixpt},
    {"UnitSlopeZeroBiasFixpt", isDataTypeUnitSlopeZeroBiasFixpt, {1, 1, 0, 0},
     isInputPortUnitSlopeZeroBiasFixpt, isOutputPortUnitSlopeZeroBiasFixpt},
    {"SignedUnitSlopeZeroBiasFixpt", isDataTypeSignedUnitSlopeZeroBiasFixpt, {1, 1, 1, 0},
     isInputPortSignedUnitSlopeZeroBiasFixpt, isOutputPortSignedUnitSlopeZeroBiasFixpt},
    {"UnsignedUnitSlopeZeroBiasFixpt", isDataTypeUnsignedUnitSlopeZeroBiasFixpt, {1, 1, 0, 1},
     isInputPortUnsignedUnitSlopeZeroBiasFixpt, isOutputPortUnsignedUnitSlopeZeroBiasFixpt},
};
// clang-format on

struct BasicCase {
  const char* name;
  TypePredicate rule;
  // Selects the column of the attribute row that holds the right answer, so a single loop can
  // check all the basic predicates.
  int AttributeRow::*expected;
  PortPredicate input, output;
};

// clang-format off
const BasicCase kBasics[] = {
    {"Fixpt", isDataTypeFixpt, &AttributeRow::fixpt, isInputPortFixpt, isOutputPortFixpt},
    {"ScaledDouble", isDataTypeScaledDouble, &AttributeRow::scaledDouble, isInputPortScaledDouble,
     isOutputPortScaledDouble},
    {"Signed", isDataTypeSigned, &AttributeRow::isSigned, isInputPortSigned, isOutputPortSigned},
    {"UnitSlope", isDataTypeUnitSlope, &AttributeRow::unitSlope, isInputPortUnitSlope,
     isOutputPortUnitSlope},
    {"ZeroBias", isDataTypeZeroBias, &AttributeRow::zeroBias, isInputPortZeroBias,
     isOutputPortZeroBias},
};
// clang-format on

class FixptAttributesTest : public HostTest {};

// The table is the reference here: every predicate and getter is compared with values written by
// hand. The port tests further down compare against the type predicates instead and so rely on
// this test.
TEST_F(FixptAttributesTest, BasicAttributesAndGettersOfEveryKindOfType) {
  for (const AttributeRow& row : kAttributeRows) {
    SCOPED_TRACE(row.type.label);
    Block b;
    const int id = row.type.id();
    for (const BasicCase& c : kBasics) EXPECT_EQ(c.rule(b, id), row.*c.expected) << c.name;
    // Unsigned is the exact complement of signed, even for types where a sign means little.
    // Boolean, dynamically typed and double mode types all count as unsigned.
    EXPECT_EQ(isDataTypeUnsigned(b, id), 1 - row.isSigned);
    EXPECT_EQ(dspGetDataTypeSignedStatus(b, id),
              row.isSigned ? SIGNED_STAT_SIGNED : SIGNED_STAT_UNSIGNED);
    // Built-in types follow the host's size, so boolean has 8 bits, while a registered type gives
    // the width of its record: boolean mode has 1 bit and ufix24 has 24.
    EXPECT_EQ(dspGetDataTypeWordLength(b, id), row.wordLength);
    EXPECT_EQ(dspGetDataTypeFracLength(b, id), row.fracLength);
  }
}

// Works out each compound answer from the table's basic columns. The type with slope 0.5 and bias
// 3 is unsigned fixed point and nothing more, so of all the compounds only UnsignedFixpt accepts
// it. The built-in double is signed with unit slope and zero bias, yet every compound refuses it
// because it is not fixed point.
TEST_F(FixptAttributesTest, CompoundPredicatesAreConjunctionsOfTheBasicOnes) {
  for (const AttributeRow& row : kAttributeRows) {
    Block b;
    const int id = row.type.id();
    for (const CompoundCase& c : kCompounds) {
      SCOPED_TRACE(std::string(row.type.label) + " " + c.name);
      // Fixed point is required in every case; each further term is true when the property is not
      // asked for.
      const bool expected = row.fixpt && (!c.needs.zeroBias || row.zeroBias) &&
                            (!c.needs.unitSlope || row.unitSlope) &&
                            (!c.needs.isSigned || row.isSigned) &&
                            (!c.needs.isUnsigned || !row.isSigned);
      EXPECT_EQ(c.rule(b, id), expected ? 1 : 0);
    }
  }
}

// The number given must equal the word length, and the fraction length plays no part. sfix16_En12
// passes with 16 and fails with 12, and sfix16_En3 passes with 16 as well.
TEST_F(FixptAttributesTest, NfracComparesTheWordLength) {
  Block b;
  const int sfix16En12 = kit::registerType(kit::fixpt(true, 16, 12));
  const int sfix16En3 = kit::registerType(kit::fixpt(true, 16, 3));
  const int ufix16 = kit::registerType(kit::fixpt(false, 16, 16));
  // Has the right width and sign, so only its bias can make the predicates refuse it.
  const int biased = kit::registerType(kit::fixpt(true, 16, 12).bias(1));
  // Scaled doubles belong to fixed point in these predicates too, so this one is accepted with n
  // 16.
  const int sd16 = kit::registerType(kit::scaledDouble(true, 16, 12));
  struct Case {
    const char* label;
    int id;
    unsigned int n;
    // Not complements of each other: a wrong width, a bias or a floating-point type makes both
    // answers 0.
    int isSigned, isUnsigned;
  } const cases[] = {
      {"sfix16_En12, n 16", sfix16En12, 16, 1, 0},
      {"sfix16_En3, n 16", sfix16En3, 16, 1, 0},
      {"sfix16_En12, n 12", sfix16En12, 12, 0, 0},
      {"int16, n 16", 4, 16, 1, 0},
      {"int16, n 15", 4, 15, 0, 0},
      {"uint16, n 16", 5, 16, 0, 1},
      {"ufix16_En16, n 16", ufix16, 16, 0, 1},
      {"biased, n 16", biased, 16, 0, 0},
      {"scaled double, n 16", sd16, 16, 1, 0},
      {"double, n 64", 0, 64, 0, 0},
  };
  // One input and one output are enough, since each case gives them a new type before asking.
  b.input(Port{}).output(Port{});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    b.in(0).type(c.id);
    b.out(0).type(c.id);
    EXPECT_EQ(isDataTypeNfracSignedUnitSlopeZeroBiasFixpt(b, c.id, c.n), c.isSigned);
    EXPECT_EQ(isDataTypeNfracUnsignedUnitSlopeZeroBiasFixpt(b, c.id, c.n), c.isUnsigned);
    EXPECT_EQ(isInputNfracSignedUnitSlopeZeroBiasFixpt(b, 0, c.n), c.isSigned);
    EXPECT_EQ(isInputNfracUnsignedUnitSlopeZeroBiasFixpt(b, 0, c.n), c.isUnsigned);
    EXPECT_EQ(isOutputNfracSignedUnitSlopeZeroBiasFixpt(b, 0, c.n), c.isSigned);
    EXPECT_EQ(isOutputNfracUnsignedUnitSlopeZeroBiasFixpt(b, 0, c.n), c.isUnsigned);
  }
}

// Each port form must answer like the rule for the type of that port. Both ports of interest have
// index 1, so an ignored or shifted index reads port 0 and gets the wrong type.
TEST_F(FixptAttributesTest, PortFormsApplyTheRuleToThePortsType) {
  for (const AttributeRow& row : kAttributeRows) {
    SCOPED_TRACE(row.type.label);
    Block b;
    const int id = row.type.id();
    // Port 1 carries another type, so a form that read the wrong port would show.
    const int other = kit::registerType(kit::scaledDouble(true, 40, 1).bias(2));
    b.input(Port{}.type(other))
        .input(Port{}.type(id))
        .output(Port{}.type(other))
        .output(Port{}.type(id));
    for (const BasicCase& c : kBasics) {
      // Compared with the type predicate and not with the table, so a failure here points at the
      // port lookup and not at the rule itself.
      EXPECT_EQ(c.input(b, 1), c.rule(b, id)) << c.name;
      EXPECT_EQ(c.output(b, 1), c.rule(b, id)) << c.name;
    }
    EXPECT_EQ(isInputPortUnsigned(b, 1), isDataTypeUnsigned(b, id));
    EXPECT_EQ(isOutputPortUnsigned(b, 1), isDataTypeUnsigned(b, id));
    // This form has no counterpart for types in the tables, so its answer comes from two columns.
    // A scaled double is fixed point by the Fx column but must give 0 here.
    EXPECT_EQ(isInputPortFixptNotScaledDouble(b, 1), row.fixpt && !row.scaledDouble ? 1 : 0);
    for (const CompoundCase& c : kCompounds) {
      EXPECT_EQ(c.input(b, 1), c.rule(b, id)) << c.name;
      EXPECT_EQ(c.output(b, 1), c.rule(b, id)) << c.name;
    }
    // The expected lengths come from the table again. The other port type is 40 bits wide with
    // fraction length 1, which no row shares, so a mix-up of ports cannot go unnoticed.
    EXPECT_EQ(dspGetInputPortWordLength(b, 1), row.wordLength);
    EXPECT_EQ(dspGetOutputPortWordLength(b, 1), row.wordLength);
    EXPECT_EQ(dspGetInputPortFracLength(b, 1), row.fracLength);
    EXPECT_EQ(dspGetOutputPortFracLength(b, 1), row.fracLength);
    EXPECT_EQ(dspGetInputPortSignedStatus(b, 1), dspGetDataTypeSignedStatus(b, id));
    EXPECT_EQ(dspGetOutputPortSignedStatus(b, 1), dspGetDataTypeSignedStatus(b, id));
  }
}

// A port whose type is still open must be answered without consulting the data type manager. The
// answers are those of the table's dynamically typed row: not fixed point and not signed, but
// unsigned, with unit slope and zero bias.
TEST_F(FixptAttributesTest, DynamicallyTypedPortsAskTheHostNothingAboutScaledDoubles) {
  Block b;
  b.input(Port{}.dynamic()).output(Port{}.dynamic());
  EXPECT_EQ(isInputPortFixpt(b, 0), 0);
  EXPECT_EQ(isOutputPortScaledDouble(b, 0), 0);
  EXPECT_EQ(isInputPortFixptNotScaledDouble(b, 0), 0);
  EXPECT_EQ(isInputPortSigned(b, 0), 0);
  EXPECT_EQ(isInputPortUnsigned(b, 0), 1);
  EXPECT_EQ(isOutputPortUnitSlope(b, 0), 1);
  EXPECT_EQ(isOutputPortZeroBias(b, 0), 1);
  // No context was recorded, so none of the calls above reached the manager. A predicate that
  // asked first and tested for a dynamic type afterwards would fail here.
  EXPECT_TRUE(kit::managerQueryContexts().empty());
}

// These getters report what the manager's record holds. A scaled double therefore gives the length
// and sign of the fixed-point type it stands for, here 12 bits, fraction length -3 and unsigned.
TEST_F(FixptAttributesTest, RecordGettersReadTheManagersRecord) {
  Block b;
  const int sfix = kit::registerType(kit::fixpt(true, 20, 7));
  const int usd = kit::registerType(kit::scaledDouble(false, 12, -3));
  const int boolMode = kit::registerType(DataType{}.mode(FXP_DT_BOOLEAN).word(1));
  EXPECT_EQ(dspGetDataTypeFxpWordLength(b, sfix), 20);
  EXPECT_EQ(dspGetDataTypeFxpFracLength(b, sfix), 7);
  EXPECT_EQ(dspGetDataTypeFxpIsSigned(b, sfix), 1);
  EXPECT_EQ(dspGetDataTypeFxpWordLength(b, usd), 12);
  EXPECT_EQ(dspGetDataTypeFxpFracLength(b, usd), -3);
  EXPECT_EQ(dspGetDataTypeFxpIsSigned(b, usd), 0);
  // Boolean mode is allowed here and gives its single bit; the floating-point modes raise instead,
  // as the next test shows.
  EXPECT_EQ(dspGetDataTypeFxpWordLength(b, boolMode), 1);
  // Built-in identifiers give what the host's record holds.
  EXPECT_EQ(dspGetDataTypeFxpWordLength(b, 4), 16);
  EXPECT_EQ(dspGetDataTypeFxpFracLength(b, 4), 0);
  EXPECT_EQ(dspGetDataTypeFxpIsSigned(b, 3), 0);
}

// Each row is one call that must raise, with the key it must give. A missing record leads to
// dataTypeUnknown from every getter and predicate listed, while types that have a record but do
// not suit the question get a more specific key.
TEST_F(FixptAttributesTest, MissingRecordsAndUnfitTypesRaise) {
  Block b;
  const int noRecord = kit::registerType(DataType{}.noRecord());
  const int lost = kit::registerType(DataType{}.noRecord().managedAsFixpt(true));
  const int doubleMode = kit::registerType(DataType{}.mode(FXP_DT_DOUBLE).word(64));
  const int singleMode = kit::registerType(DataType{}.mode(FXP_DT_SINGLE).word(32));
  // Breaks two rules at once, slope and bias. The slope's key is expected, which fixes the order
  // of the two checks.
  const int halfSlopeBias3 = kit::registerType(kit::fixpt(false, 8, 0).slope(0.5).bias(3));
  // The slope is left alone, so this type gets past the slope check and is refused for its bias.
  const int biased = kit::registerType(kit::fixpt(true, 8, 0).bias(0.25));
  struct Case {
    const char* label;
    // Wrapping the calls in a function without a result lets predicates and getters of different
    // return types share the table.
    std::function<void()> call;
    const char* key;
  } const cases[] = {
      {"fixpt without record", [&] { isDataTypeFixpt(b, noRecord); }, "dataTypeUnknown"},
      {"scaled double without record", [&] { isDataTypeScaledDouble(b, lost); }, "dataTypeUnknown"},
      {"signed without record", [&] { isDataTypeSigned(b, lost); }, "dataTypeUnknown"},
      {"unit slope without record", [&] { isDataTypeUnitSlope(b, noRecord); }, "dataTypeUnknown"},
      {"word length without record", [&] { dspGetDataTypeWordLength(b, noRecord); },
       "dataTypeUnknown"},
      {"fraction length without record", [&] { dspGetDataTypeFracLength(b, noRecord); },
       "dataTypeUnknown"},
      {"compound without record", [&] { isDataTypeSignedUnitSlopeZeroBiasFixpt(b, noRecord); },
       "dataTypeUnknown"},
      {"record word length, none", [&] { dspGetDataTypeFxpWordLength(b, noRecord); },
       "dataTypeUnknown"},
      {"record fraction length, none", [&] { dspGetDataTypeFxpFracLength(b, lost); },
       "dataTypeUnknown"},
      {"record sign, none", [&] { dspGetDataTypeFxpIsSigned(b, 77); }, "dataTypeUnknown"},
      {"word length of double mode", [&] { dspGetDataTypeFxpWordLength(b, doubleMode); },
       "wordLenNotSupportFltPt"},
      {"word length of single", [&] { dspGetDataTypeFxpWordLength(b, 1); },
       "wordLenNotSupportFltPt"},
      {"sign of single mode", [&] { dspGetDataTypeFxpIsSigned(b, singleMode); },
       "signNotSupportFltPt"},
      {"sign of double", [&] { dspGetDataTypeFxpIsSigned(b, 0); }, "signNotSupportFltPt"},
      {"slope 0.5 and bias 3", [&] { dspGetDataTypeFxpFracLength(b, halfSlopeBias3); },
       "fixptNotPowTwoSlope"},
      {"bias 0.25", [&] { dspGetDataTypeFxpFracLength(b, biased); }, "fixptNotZeroBias"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_RAISES(c.call(), c.key);
    // A raise must not leave the block bound. The context has to be released while the exception
    // passes through, or later queries would run under the wrong block.
    EXPECT_EQ(kit::boundBlockContexts(), 0);
  }
}

// The manager records the path of the block that was bound at each query. The library therefore
// has to bind the context before it asks and release it afterwards.
TEST_F(FixptAttributesTest, ScaledDoubleQueriesRunInsideTheBlocksContext) {
  Block b("Filter", "model/Filter");
  const int sd = kit::registerType(kit::scaledDouble(true, 16, 4));
  EXPECT_EQ(isDataTypeScaledDouble(b, sd), 1);
  EXPECT_EQ(isDataTypeScaledDouble(b, 4), 0);
  // The two calls make three queries together, and all of them carry the path and not the short
  // name. A change in how often the manager is asked will show up here.
  EXPECT_EQ(kit::managerQueryContexts(),
            (std::vector<std::string>{"model/Filter", "model/Filter", "model/Filter"}));
  // Also needed after calls that succeed, not just after those that raise.
  EXPECT_EQ(kit::boundBlockContexts(), 0);
}

// One host number is used for both settings, although the two have separate mappings. 3 means
// single for the override, but for the other setting it already falls back to applying to all.
TEST_F(FixptAttributesTest, OverrideFlagsMapTheHostsSettings) {
  struct Case {
    int host;
    DSP_DT_OVERRIDE_FLAG flag;
    DSP_DT_OVERRIDE_APPLIES_TO_FLAG appliesTo;
  } const cases[] = {
      {0, DSP_DT_OVERRIDE_NONE, DSP_DT_OVERRIDE_APPLIES_TO_ALL},
      {1, DSP_DT_OVERRIDE_SCALED_DOUBLE, DSP_DT_OVERRIDE_APPLIES_TO_FLOAT},
      {2, DSP_DT_OVERRIDE_DOUBLE, DSP_DT_OVERRIDE_APPLIES_TO_FIXPT},
      {3, DSP_DT_OVERRIDE_SINGLE, DSP_DT_OVERRIDE_APPLIES_TO_ALL},
      {4, DSP_DT_OVERRIDE_NONE, DSP_DT_OVERRIDE_APPLIES_TO_ALL},
      {9, DSP_DT_OVERRIDE_NONE, DSP_DT_OVERRIDE_APPLIES_TO_ALL},
      {-1, DSP_DT_OVERRIDE_NONE, DSP_DT_OVERRIDE_APPLIES_TO_ALL},
  };
  // The values 4, 9 and -1 lie outside both mappings. They must end in no override and in applying
  // to all, and must not be cast to an enumerator that does not exist.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    Block b;
    b.state().dataTypeOverride = c.host;
    b.state().dataTypeOverrideAppliesTo = c.host;
    EXPECT_EQ(getDTOverrideFlag(b), c.flag);
    EXPECT_EQ(getDTOverrideAppliesToFlag(b), c.appliesTo);
  }
}

TEST_F(FixptAttributesTest, CoreAccessorsPassTheHostsAnswers) {
  Block b("Gain", "model/Gain");
  const int sfix = kit::registerType(kit::fixpt(true, 16, 12));
  const int doubleMode = kit::registerType(DataType{}.mode(FXP_DT_DOUBLE).word(64));
  {
    // Lives in its own scope so that the binding to the block ends before the calls below, which
    // work without one.
    fxpBlockProperties props;
    // Has to come before the queries that take props, as it connects the object to the block; the
    // next two checks confirm that it did.
    dspFxpBlockProp_SetSFunOrOstx(&props, b);
    EXPECT_TRUE(props.bound());
    EXPECT_EQ(props.blockPath(), "model/Gain");
    // Narrower than isDataTypeFixpt: the built-in int8, identifier 2, gives 0 here although the
    // attribute table counts it as fixed point.
    EXPECT_EQ(dspFxpDataTypeIdIsFixPt(&props, sfix), 1);
    EXPECT_EQ(dspFxpDataTypeIdIsFixPt(&props, doubleMode), 0);
    EXPECT_EQ(dspFxpDataTypeIdIsFixPt(&props, 2), 0);
    // Compares pointers, so the accessor must hand out the manager's own record and not a copy of
    // it.
    EXPECT_EQ(dspGetDataTypeProps(&props, sfix),
              sysobj::DataTypeManager::getDataTypeProperties(sfix));
  }
  // An identifier without a record gives null here and does not raise, unlike the getters above,
  // so a caller has to check the result.
  EXPECT_EQ(dspGetDataTypeProps(nullptr, 99), nullptr);
  // Shows that a null block is accepted as well: the record is found by the type identifier alone.
  EXPECT_EQ(dspGetDataTypePropsFromS(nullptr, sfix)->wordLength, 16u);
}

}  // namespace
}  // namespace KelvoSimCommon
