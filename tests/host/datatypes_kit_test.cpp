// The stand-in host's data type table, fixed-point gateway, override and block contexts.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "kelvo_host/gtest.h"
#include "sysobj/data_types.h"

namespace {

using kelvo::host::Block;
using kelvo::test::HostTest;
using sysobj::DataTypeManager;
using sysobj::FixptGateway;

class HostDataTypesTest : public HostTest {
 protected:
  // The gateway is one shared object for the whole process. The tests expect the first new type to
  // get id 9, so each relies on starting with no added types in the table.
  FixptGateway& gateway = FixptGateway::getInstance();
};

// Ids 0 to 8 belong to the built-in types. Signedness, slope, bias and fixed-point against scaled
// double each make a type distinct, so every such change takes a new number.
TEST_F(HostDataTypesTest, GatewayNumbersTypesFromNineAndReusesEqualAttributes) {
  const int a = gateway.registerFixptDataType(true, 16, -12, 1.0, 0.0);
  const int b = gateway.registerFixptDataType(false, 16, -12, 1.0, 0.0);
  const int c = gateway.registerScaledDoubleDataType(true, 16, -12, 1.0, 0.0);
  EXPECT_EQ(a, 9);
  EXPECT_EQ(b, 10);
  EXPECT_EQ(c, 11);
  EXPECT_EQ(gateway.registerFixptDataType(true, 16, -12, 1.0, 0.0), a);
  EXPECT_EQ(gateway.registerScaledDoubleDataType(true, 16, -12, 1.0, 0.0), c);
  // The two repeated registrations above used up no number, so the next new type is 12 rather than
  // 14.
  EXPECT_EQ(gateway.registerFixptDataType(true, 16, -12, 1.25, 0.0), 12);
  EXPECT_EQ(gateway.registerFixptDataType(true, 16, -12, 1.0, 0.5), 13);

  const fxpDataTypeProp* p = DataTypeManager::getDataTypeProperties(c);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->dataTypeMode, FXP_DT_SCALED_DOUBLE);
  EXPECT_EQ(p->isSigned, 1);
  EXPECT_EQ(p->wordLength, 16u);
  EXPECT_EQ(p->fixedExponent, -12);
  EXPECT_TRUE(DataTypeManager::isFixptDataType(a));
  EXPECT_TRUE(DataTypeManager::isFixptDataType(c));

  // A type the kit added with default flags is the same type for the gateway.
  const int kit = kelvo::host::registerType(kelvo::host::fixpt(true, 8, 3));
  // The kit takes 3 fraction bits where the gateway takes a fixed exponent of -3. Both describe
  // steps of 1/8, so the gateway must find the existing type.
  EXPECT_EQ(gateway.registerFixptDataType(true, 8, -3, 1.0, 0.0), kit);
}

// Each row is tried as fixed point and as scaled double, since both registrations must apply the
// same limits: 1 to 128 bits, a positive slope and a finite bias.
TEST_F(HostDataTypesTest, GatewayRefusesWhatNoTypeCanHold) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* label;
    int wordLength;
    double slope;
    double bias;
    bool accepted;
  } const cases[] = {
      {"word length 1", 1, 1.0, 0.0, true},    {"word length 128", 128, 1.0, 0.0, true},
      {"word length 0", 0, 1.0, 0.0, false},   {"word length 129", 129, 1.0, 0.0, false},
      {"word length -8", -8, 1.0, 0.0, false}, {"slope 0", 8, 0.0, 0.0, false},
      {"negative slope", 8, -1.0, 0.0, false}, {"NaN slope", 8, kNan, 0.0, false},
      {"infinite bias", 8, 1.0, kInf, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const int fixpt = gateway.registerFixptDataType(false, c.wordLength, 0, c.slope, c.bias);
    const int scaled =
        gateway.registerScaledDoubleDataType(false, c.wordLength, 0, c.slope, c.bias);
    // Valid ids for added types start at 9, and a refusal answers -10, so one comparison tells the
    // two outcomes apart.
    EXPECT_EQ(fixpt >= 9, c.accepted);
    EXPECT_EQ(scaled >= 9, c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(fixpt, -10);
      EXPECT_EQ(scaled, -10);
    }
  }

  // With this switch on, even a valid type is refused.
  kelvo::host::refuseRegistrations(true);
  EXPECT_EQ(gateway.registerFixptDataType(true, 16, 0, 1.0, 0.0), -10);
  // Refused requests count too: nine rows with two registrations each, plus the one just above,
  // make 19.
  EXPECT_EQ(kelvo::host::registrationRequests(), 2 * static_cast<int>(std::size(cases)) + 1);
  // The reset clears both the refusal switch and the type table. The two accepted rows had taken
  // ids 9 to 12, so without it the next id would be 13.
  kelvo::host::resetHost();
  EXPECT_EQ(gateway.registerFixptDataType(true, 16, 0, 1.0, 0.0), 9);
}

TEST_F(HostDataTypesTest, SizesFollowModeAndWordLength) {
  Block b;
  struct Case {
    kelvo::host::DataType type;
    int bytes;
  } const cases[] = {
      {kelvo::host::fixpt(true, 1, 0), 1},
      {kelvo::host::fixpt(false, 8, 0), 1},
      {kelvo::host::fixpt(true, 9, 0), 2},
      {kelvo::host::fixpt(true, 17, 0), 4},
      {kelvo::host::fixpt(true, 33, 0), 8},
      {kelvo::host::fixpt(true, 65, 0), 16},
      {kelvo::host::fixpt(true, 128, 0), 16},
      {kelvo::host::scaledDouble(true, 8, 0), 8},
      {kelvo::host::DataType{}.mode(FXP_DT_SINGLE).word(32), 4},
      {kelvo::host::DataType{}.noRecord(), -1},
      {kelvo::host::DataType{}.noRecord().size(3), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(sysobj::ssGetDataTypeSize(b, kelvo::host::registerType(c.type)), c.bytes);
  }
  // Indexed by type id, 0 to 8.
  const int builtIn[] = {8, 4, 1, 1, 2, 2, 4, 4, 1};
  for (int id = 0; id < 9; ++id) EXPECT_EQ(sysobj::ssGetDataTypeSize(b, id), builtIn[id]) << id;
  // A type the host does not know has no size: -1 (dynamically typed included).
  EXPECT_EQ(sysobj::ssGetDataTypeSize(b, -1), -1);
  EXPECT_EQ(sysobj::ssGetDataTypeSize(b, 40), -1);
}

TEST_F(HostDataTypesTest, RecordsAndManagerAnswersForEveryKindOfType) {
  Block b;
  const int noRecord = kelvo::host::registerType(kelvo::host::DataType{}.noRecord());
  // Having a record and counting as fixed point for the manager are separate answers: this type
  // has no record but is reported as fixed point, and `hidden` below is the reverse.
  const int lost =
      kelvo::host::registerType(kelvo::host::DataType{}.noRecord().managedAsFixpt(true));
  const int boolMode =
      kelvo::host::registerType(kelvo::host::DataType{}.mode(FXP_DT_BOOLEAN).word(1));
  const int hidden =
      kelvo::host::registerType(kelvo::host::fixpt(true, 8, 0).managedAsFixpt(false));
  EXPECT_EQ(sysobj::ssGetDataTypeProperties(b, noRecord), nullptr);
  EXPECT_FALSE(DataTypeManager::isFixptDataType(noRecord));
  EXPECT_EQ(DataTypeManager::getDataTypeProperties(lost), nullptr);
  EXPECT_TRUE(DataTypeManager::isFixptDataType(lost));
  EXPECT_FALSE(DataTypeManager::isFixptDataType(boolMode));
  EXPECT_FALSE(DataTypeManager::isFixptDataType(hidden));
  EXPECT_NE(sysobj::ssGetDataTypeProperties(b, hidden), nullptr);

  // Built-in types have records but are not the manager's fixed-point types.
  for (int id = 0; id < 9; ++id) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(DataTypeManager::isFixptDataType(id));
    ASSERT_NE(sysobj::ssGetDataTypeProperties(b, id), nullptr);
    // The block-based lookup and the manager must return the same pointer, not merely equal
    // records.
    EXPECT_EQ(sysobj::ssGetDataTypeProperties(b, id), DataTypeManager::getDataTypeProperties(id));
  }
  EXPECT_EQ(sysobj::ssGetDataTypeProperties(b, 4)->wordLength, 16u);
  EXPECT_EQ(sysobj::ssGetDataTypeProperties(b, 0)->dataTypeMode, FXP_DT_DOUBLE);
  EXPECT_EQ(sysobj::ssGetDataTypeProperties(b, -1), nullptr);
  EXPECT_EQ(sysobj::ssGetDataTypeProperties(b, 99), nullptr);
}

TEST_F(HostDataTypesTest, OverrideAndScopeAreReadFromTheBlock) {
  Block b;
  // The block holds both settings as plain integers, and the getters below turn them into the enum
  // types.
  b.state().dataTypeOverride = 7;
  b.state().dataTypeOverrideAppliesTo = 2;
  FixPtDataTypeOverride o = FXP_DT_OVERRIDE_LOCAL;
  // Starts at a different scope from the one expected, so a getter that wrote nothing would be
  // noticed.
  FixPtDataTypeOverrideAppliesTo a = FXP_DT_OVERRIDE_ALL_TYPES;
  sysobj::ssGetDataTypeOverride(b, &o);
  sysobj::ssGetDataTypeOverrideAppliesTo(b, &a);
  EXPECT_EQ(static_cast<int>(o), 7);
  EXPECT_EQ(a, FXP_DT_OVERRIDE_FIXPT_TYPES);
}

// The manager logs each query under the innermost context bound at that moment. Destroying a
// context brings back the one around it, so scope order decides what the log holds.
TEST_F(HostDataTypesTest, BlockContextsNestAndUnbindWhenDestroyed) {
  EXPECT_EQ(kelvo::host::boundBlockContexts(), 0);
  {
    fxpBlockProperties outer;
    // Constructing the object binds nothing; the context becomes active when a path is set.
    EXPECT_FALSE(outer.bound());
    fxpBlockProp_SetOstx(&outer, "model/A");
    DataTypeManager::isFixptDataType(9);
    {
      fxpBlockProperties inner;
      fxpBlockProp_SetOstx(&inner, "model/B");
      fxpBlockProp_SetOstx(&inner, "model/C");  // rebinding does not bind twice
      // One for `outer` and one for `inner`, whose second path replaced its first.
      EXPECT_EQ(kelvo::host::boundBlockContexts(), 2);
      DataTypeManager::getDataTypeProperties(9);
    }
    DataTypeManager::isFixptDataType(9);
  }
  DataTypeManager::isFixptDataType(9);
  EXPECT_EQ(kelvo::host::boundBlockContexts(), 0);
  // One entry per query, in order. Model/B is absent because no query ran before it was replaced,
  // and the last entry is empty because both contexts were gone by then.
  EXPECT_EQ(kelvo::host::managerQueryContexts(),
            (std::vector<std::string>{"model/A", "model/C", "model/A", ""}));
}

}  // namespace
