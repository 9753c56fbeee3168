// The data type support check: classification, the decision and every diagnostic it can raise.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "brsv_services.h"
#include "kelvo_host/gtest.h"
#include "kelvo_sim_common/datatypes.h"
#include "kelvo_sim_common/message_list.h"

namespace KelvoSimCommon {
namespace {

using kelvo::host::Block;
using kelvo::host::DataType;
using kelvo::test::HostTest;
namespace kit = kelvo::host;

// An arbitrary value: the check does not depend on the prefix, which a test below confirms with 0,
// 15 and 99.
constexpr ProductPrefix kPrefix = static_cast<ProductPrefix>(15);
// Non-finite values serve as slope and bias in the class table, where they must fall into 0x800
// and not into one of the power-of-two classes.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Short form of the call under test. The default label is the reason why most expected messages
// below start with "Gain " and the default direction is why their keys start with "in". The result
// is 1 for a supported type and 0 for an unsupported one, unless reporting is on, when the latter
// raises.
unsigned char check(BlockAdaptor* S, int id, unsigned int mask, DataTypeErrorReport report,
                    IODirection direction = IO_DIRECTION_INPUT, const char* label = "Gain") {
  return dspIsDataTypeSupported(S, id, kPrefix, direction, label, mask, report);
}

// A type together with the one mask bit that admits it. Registered types are kept as descriptions,
// and builtIn is not used in their rows.
struct ClassRow {
  const char* label;
  int builtIn;
  std::optional<DataType> registered;
  unsigned int typeClass;  // 0: no class

  // Registers on demand, so registration happens inside the running test and not while the
  // constant table is being built. Each call registers again, so a test should call it once per
  // row and keep the result, as the loop below does.
  int id() const { return registered ? kit::registerType(*registered) : builtIn; }
};

// clang-format off
const ClassRow kClassRows[] = {
    {"double", 0, {}, 0x1},      {"single", 1, {}, 0x2},     {"int8", 2, {}, 0x4},
    {"uint8", 3, {}, 0x8},       {"int16", 4, {}, 0x10},     {"uint16", 5, {}, 0x20},
    {"int32", 6, {}, 0x40},      {"uint32", 7, {}, 0x80},    {"boolean", 8, {}, 0x100},
    {"dynamically typed", -1, {}, 0},
    {"other negative", -3, {}, 0},
    {"sfix16_En12", 0, kit::fixpt(true, 16, 12), 0x200},
    {"ufix8_En-4", 0, kit::fixpt(false, 8, -4), 0x400},
    {"slope 1.25", 0, kit::fixpt(true, 16, 12).slope(1.25), 0x800},
    {"bias 0.5", 0, kit::fixpt(true, 16, 12).bias(0.5), 0x800},
    {"unsigned, slope 1.5 and bias -2", 0, kit::fixpt(false, 8, 0).slope(1.5).bias(-2), 0x800},
    {"NaN bias", 0, kit::fixpt(true, 8, 0).bias(kNan), 0x800},
    {"NaN slope", 0, kit::fixpt(true, 8, 0).slope(kNan), 0x800},
    // Slopes whose natural logarithm is a whole number are not powers of two.
    {"slope e", 0, kit::fixpt(true, 8, 0).slope(std::exp(1.0)), 0x800},
    {"slope e^-2", 0, kit::fixpt(false, 8, 0).slope(std::exp(-2.0)), 0x800},
    {"slope 0", 0, kit::fixpt(true, 8, 0).slope(0.0), 0x800},
    {"infinite slope", 0, kit::fixpt(true, 8, 0).slope(kInf), 0x800},
    {"signed scaled double", 0, kit::scaledDouble(true, 16, 4), 0x2000},
    {"unsigned scaled double", 0, kit::scaledDouble(false, 16, 4), 0x4000},
    {"boolean mode", 0, DataType{}.mode(FXP_DT_BOOLEAN).word(1), 0},
    {"double mode", 0, DataType{}.mode(FXP_DT_DOUBLE).word(64), 0},
    {"fixed point the manager does not keep", 0, kit::fixpt(true, 8, 0).managedAsFixpt(false), 0},
    {"enumerated (no record)", 0, DataType{}.noRecord().size(4), 0},
    {"other mode kept as fixed point", 0, DataType{}.mode(static_cast<fxpDataTypeMode>(7)).managedAsFixpt(true), 0},
};
// clang-format on

class DataTypeSupportTest : public HostTest {};

// Tries the 16 one-bit masks in turn, so a type that also answered to a foreign bit would be
// noticed. No row belongs to 0x1000 or 0x8000, so those two bits must admit none of the types
// listed.
TEST_F(DataTypeSupportTest, EachTypeIsSupportedByItsOwnClassBitAlone) {
  for (const ClassRow& row : kClassRows) {
    Block b;
    const int id = row.id();
    for (unsigned int bit = 0; bit < 16; ++bit) {
      const unsigned int mask = 1u << bit;
      SCOPED_TRACE(std::string(row.label) + ", mask " + std::to_string(mask));
      // For a row of class 0 the comparison is false for all 16 masks, since a mask here has
      // exactly one bit set.
      EXPECT_EQ(check(b, id, mask, DATA_TYPE_ERROR_REPORT_OFF), mask == row.typeClass ? 1 : 0);
    }
    // With all bits set, types that have a class must pass, but those of class 0, such as open or
    // enumerated ones, must still be rejected.
    EXPECT_EQ(check(b, id, 0xFFFFu, DATA_TYPE_ERROR_REPORT_OFF), row.typeClass != 0 ? 1 : 0)
        << row.label;
  }
}

// The class of a scaled double depends on the mask. The test above accepts the signed one through
// 0x2000 alone; here the mask first lacks both scaled-double bits and then holds nothing else.
TEST_F(DataTypeSupportTest, ScaledDoubleWithoutScaledDoubleBitsIsNeverSupported) {
  Block b;
  const int ssd = kit::registerType(kit::scaledDouble(true, 16, 4));
  // Every bit but the two scaled-double ones: the class is 0x6000, which such a mask cannot hold.
  EXPECT_EQ(check(b, ssd, 0x9FFFu, DATA_TYPE_ERROR_REPORT_OFF), 0);
  EXPECT_EQ(check(b, ssd, 0x6000u, DATA_TYPE_ERROR_REPORT_OFF), 1);
}

// The values 1, 2 and -1 must all behave as reporting off. The masks are chosen so that each would
// raise with reporting on, by different routes: 0x0 and 0x8000 name no type group, 0x3 has a
// dedicated message, 0x0B65 needs a list of types, and 0x2003 holds the signed scaled-double bit
// but not the unsigned one.
TEST_F(DataTypeSupportTest, ReportingOffNeverRaisesAndPrefixIsIgnored) {
  Block b;
  const int usd = kit::registerType(kit::scaledDouble(false, 16, 4));
  for (int report : {1, 2, -1}) {
    for (unsigned int mask : {0x0u, 0x3u, 0x0B65u, 0x2003u, 0x8000u}) {
      SCOPED_TRACE(std::to_string(report) + " " + std::to_string(mask));
      EXPECT_EQ(check(b, usd, mask, static_cast<DataTypeErrorReport>(report)), 0);
      EXPECT_EQ(check(b, -1, mask, static_cast<DataTypeErrorReport>(report)), 0);
    }
  }
  for (int prefix : {0, 15, 99}) {
    // Reporting is on, yet int16 against its own bit 0x10 simply gives 1: a supported type raises
    // nothing.
    EXPECT_EQ(dspIsDataTypeSupported(b, 4, static_cast<ProductPrefix>(prefix), IO_DIRECTION_INPUT,
                                     nullptr, 0x10, DATA_TYPE_ERROR_REPORT_ON),
              1);
    EXPECT_RAISES(
        dspIsDataTypeSupported(b, 3, static_cast<ProductPrefix>(prefix), IO_DIRECTION_INPUT,
                               nullptr, 0x3, DATA_TYPE_ERROR_REPORT_ON),
        "inDataTypeNotFloat", "");
  }
  // The block has no ports throughout, since the check works from the identifier it is given and
  // must not create or require a port.
  EXPECT_EQ(b.state().inputs.size(), 0u);
}

// The rendered text of fragment `key`, as the library must pass it.
std::u16string fragmentText(const char* key) {
  // The expected text comes from the message catalog itself, so rewording a fragment does not
  // break the key tests. Only the test of the rendered texts spells the wording out.
  return brsvGetMessageFromMessageIDAsUString(
      resource_core::BaseMsgID("dspshared:blockmessagefragment", key), true);
}

// A data type of the given class for a block whose mask is `mask` (0x2000 and 0x6000 are both a
// signed scaled double: which one it is depends on the mask).
int typeOfClass(unsigned int typeClass) {
  switch (typeClass) {
    case 0:
      // An open type has no class, so it is rejected by whatever mask a row pairs it with.
      return -1;
    case 0x200:
      return kit::registerType(kit::fixpt(true, 16, 8));
    case 0x400:
      return kit::registerType(kit::fixpt(false, 16, 8));
    case 0x800:
      return kit::registerType(kit::fixpt(true, 16, 8).slope(1.25));
    case 0x2000:
    case 0x6000:
      return kit::registerType(kit::scaledDouble(true, 16, 8));
    case 0x4000:
      return kit::registerType(kit::scaledDouble(false, 16, 8));
    default:
      // For the built-in types the bit position equals the identifier: 0x10 has four trailing
      // zeros and gives 4, which is int16. This holds for single bits up to 0x100, so a new class
      // above that needs its own case.
      return std::countr_zero(typeClass);
  }
}

// One rejection and the message it must raise. The key depends on the mask and on the rejected
// type: the same mask 0x06FF gives the plain wording for an open type but the "SDbl" wording for a
// scaled double. Keys for listed types end in the number of fragments, except that the plain
// wording has no digit for a single one.
struct ReportRow {
  unsigned int mask;
  unsigned int typeClass;              // class of the rejected type
  std::string inKey;                   // the input key; the output key has "out" in place of "in"
  // Order matters, because the fragments are compared as message arguments by position. Full
  // groups are merged, so 0x0007 gives "mapAllFloat" and "mapAllSInt8". At most five are listed:
  // 0x0B65 also holds 0x200 and 0x800, but its list ends after double, boolean, int8, uint16 and
  // int32.
  std::vector<const char*> fragments;  // empty: a dedicated message
};

// clang-format off
const ReportRow kReportRows[] = {
    // Dedicated masks, a type of no class rejected.
    {0x0001, 0, "inDataTypeNotDbl", {}},
    {0x0003, 0, "inDataTypeNotFloat", {}},
    {0x00FC, 0, "inDataTypeNotInteger", {}},
    {0x00FD, 0, "inDataTypeNotDblInt", {}},
    {0x00FF, 0, "inDataTypeNotFloatInt", {}},
    {0x0100, 0, "inDataTypeNotBoolean", {}},
    {0x0101, 0, "inDataTypeNotDblBool", {}},
    {0x0103, 0, "inDataTypeNotFloatBool", {}},
    {0x01FC, 0, "inDataTypeNotBoolInt", {}},
    {0x01FD, 0, "inDataTypeNotDblBoolInt", {}},
    {0x01FF, 0, "inDataTypeNotFloatBoolInt", {}},
    {0x0257, 0, "inDataTypeNotFloatSIntSFixpt", {}},
    {0x02FF, 0, "inDataTypeNotFloatIntSFixpt", {}},
    {0x06FC, 0, "inDataTypeNotIntFixpt", {}},
    {0x06FD, 0, "inDataTypeNotDblIntFixpt", {}},
    {0x06FF, 0, "inDataTypeNotFloatIntFixpt", {}},
    {0x07FC, 0, "inDataTypeNotBoolIntFixpt", {}},
    {0x07FD, 0, "inDataTypeNotDblBoolIntFixpt", {}},
    {0x07FF, 0, "inDataTypeNotFloatBoolIntFixpt", {}},
    {0x2257, 0, "inDataTypeNotFloatSIntSFixpt", {}},
    {0x62FF, 0, "inDataTypeNotFloatIntSFixpt", {}},
    {0x66FC, 0, "inDataTypeNotIntFixpt", {}},
    {0x66FD, 0, "inDataTypeNotDblIntFixpt", {}},
    {0x66FF, 0, "inDataTypeNotFloatIntFixpt", {}},
    {0x67FC, 0, "inDataTypeNotBoolIntFixpt", {}},
    {0x67FD, 0, "inDataTypeNotDblBoolIntFixpt", {}},
    {0x67FF, 0, "inDataTypeNotFloatBoolIntFixpt", {}},
    // Dedicated masks with a scaled-double wording, a scaled double rejected.
    {0x0257, 0x6000, "inDataTypeSDblNotFloatSIntSFixpt", {}},
    {0x02FF, 0x6000, "inDataTypeSDblNotFloatIntSFixpt", {}},
    {0x06FC, 0x6000, "inDataTypeSDblNotIntFixpt", {}},
    {0x06FD, 0x6000, "inDataTypeSDblNotDblIntFixpt", {}},
    {0x06FF, 0x6000, "inDataTypeSDblNotFloatIntFixpt", {}},
    {0x07FC, 0x6000, "inDataTypeSDblNotBoolIntFixpt", {}},
    {0x07FD, 0x6000, "inDataTypeSDblNotDblBoolIntFixpt", {}},
    {0x07FF, 0x6000, "inDataTypeSDblNotFloatBoolIntFixpt", {}},
    {0x2257, 0x4000, "inDataTypeUSDblNotFloatSIntSFixpt", {}},
    // ... and the plain wording for every other rejected class.
    {0x2257, 0x8, "inDataTypeNotFloatSIntSFixpt", {}},
    {0x0003, 0x6000, "inDataTypeNotFloat", {}},
    {0x01FF, 0x6000, "inDataTypeNotFloatBoolInt", {}},
    {0x07FF, 0x800, "inDataTypeNotFloatBoolIntFixpt", {}},
    // Generic messages, plain wording.
    {0x0004, 0x1, "inDataTypeNotSupported", {"mapAllSInt8"}},
    {0x0E00, 0x2, "inDataTypeNotSupported", {"mapAllFixedPoint"}},
    {0x0007, 0x10, "inDataTypeNotSupported2", {"mapAllFloat", "mapAllSInt8"}},
    {0x0105, 0x8, "inDataTypeNotSupported3", {"mapAllDouble", "mapAllBool", "mapAllSInt8"}},
    {0x09A9, 0x4, "inDataTypeNotSupported4", {"mapAllDouble", "mapAllBool", "mapAllUInt", "mapAllFixedPointOther"}},
    {0x1FFF, 0, "inDataTypeNotSupported5", {"mapAllFloat", "mapAllBool", "mapAllInt", "mapAllFixedPoint", "mapAllEnum"}},
    {0x0B65, 0x8, "inDataTypeNotSupported5", {"mapAllDouble", "mapAllBool", "mapAllSInt8", "mapAllUInt16", "mapAllSInt32"}},
    {0x1C5E, 0x1, "inDataTypeNotSupported5", {"mapAllSingle", "mapAllSInt", "mapAllUInt8", "mapAllUnSignedFixedPtP2Zb", "mapAllFixedPointOther"}},
    {0x0600, 0x1, "inDataTypeNotSupported", {"mapAllFixedPointP2Zb"}},
    {0x1200, 0x1, "inDataTypeNotSupported2", {"mapAllSignedFixedPtP2Zb", "mapAllEnum"}},
    {0x00A0, 0x1, "inDataTypeNotSupported2", {"mapAllUInt16", "mapAllUInt32"}},
    // A scaled double rejected by a mask without scaled doubles: Sd.
    {0x0004, 0x6000, "inDataTypeNotSupportedSd1", {"mapAllSInt8"}},
    {0x0005, 0x6000, "inDataTypeNotSupportedSd2", {"mapAllDouble", "mapAllSInt8"}},
    {0x0105, 0x6000, "inDataTypeNotSupportedSd3", {"mapAllDouble", "mapAllBool", "mapAllSInt8"}},
    {0x09A9, 0x6000, "inDataTypeNotSupportedSd4", {"mapAllDouble", "mapAllBool", "mapAllUInt", "mapAllFixedPointOther"}},
    {0x1FFF, 0x6000, "inDataTypeNotSupportedSd5", {"mapAllFloat", "mapAllBool", "mapAllInt", "mapAllFixedPoint", "mapAllEnum"}},
    // A signed scaled double rejected by a mask with the unsigned one: Ssd.
    {0x4003, 0x2000, "inDataTypeNotSupportedSsd1", {"mapAllFloat"}},
    {0x4101, 0x2000, "inDataTypeNotSupportedSsd2", {"mapAllDouble", "mapAllBool"}},
    {0x4107, 0x2000, "inDataTypeNotSupportedSsd3", {"mapAllFloat", "mapAllBool", "mapAllSInt8"}},
    {0x4705, 0x2000, "inDataTypeNotSupportedSsd4", {"mapAllDouble", "mapAllBool", "mapAllSInt8", "mapAllFixedPointP2Zb"}},
    {0x5FFF, 0x2000, "inDataTypeNotSupportedSsd5", {"mapAllFloat", "mapAllBool", "mapAllInt", "mapAllFixedPoint", "mapAllEnum"}},
    // An unsigned scaled double rejected by a mask with the signed one: Usd.
    {0x2003, 0x4000, "inDataTypeNotSupportedUsd1", {"mapAllFloat"}},
    {0x2081, 0x4000, "inDataTypeNotSupportedUsd2", {"mapAllDouble", "mapAllUInt32"}},
    {0x30AA, 0x4000, "inDataTypeNotSupportedUsd3", {"mapAllSingle", "mapAllUInt", "mapAllEnum"}},
    {0x23FF, 0x4000, "inDataTypeNotSupportedUsd4", {"mapAllFloat", "mapAllBool", "mapAllInt", "mapAllSignedFixedPtP2Zb"}},
    {0x3FFF, 0x4000, "inDataTypeNotSupportedUsd5", {"mapAllFloat", "mapAllBool", "mapAllInt", "mapAllFixedPoint", "mapAllEnum"}},
    // The plain wording when the rejected type is not a scaled double, scaled-double bits or not.
    {0x4003, 0x4, "inDataTypeNotSupported", {"mapAllFloat"}},
    {0x6100, 0x1, "inDataTypeNotSupported", {"mapAllBool"}},
};
// clang-format on

std::string outKey(const std::string& inKey) { return "out" + inKey.substr(2); }

// Runs each row for both directions, compares catalog, key and arguments, and collects the keys
// raised. The collection then serves as a coverage check against the library's own message list.
TEST_F(DataTypeSupportTest, EveryDedicatedAndGenericKeyWithItsArguments) {
  std::set<std::string> raisedKeys;
  for (const ReportRow& row : kReportRows) {
    for (IODirection direction : {IO_DIRECTION_INPUT, IO_DIRECTION_OUTPUT}) {
      // The output key is formed by dropping the leading "in" and putting "out" in its place, so
      // "inDataTypeNotDbl" becomes "outDataTypeNotDbl". Rows must therefore hold the input form.
      const std::string key = direction == IO_DIRECTION_INPUT ? row.inKey : outKey(row.inKey);
      SCOPED_TRACE(key + ", mask " + std::to_string(row.mask) + ", class " +
                   std::to_string(row.typeClass));
      Block b;
      const int id = typeOfClass(row.typeClass);
      // Catches a mistake in the table itself. If the mask admitted the type, nothing would be
      // raised and the key comparison would fail in a misleading way.
      ASSERT_EQ(row.mask & row.typeClass, 0u) << "the row's type must be rejected";
      // The label with its blank is the first argument in all messages of the table. A dedicated
      // message has no further arguments, since its text already names the supported types.
      std::vector<resource_core::MsgArgument> expected{std::string("Gain ")};
      for (const char* f : row.fragments) expected.emplace_back(fragmentText(f));
      const kit::Raised r = kelvo::test::raisedBy(
          [&] { check(b, id, row.mask, DATA_TYPE_ERROR_REPORT_ON, direction); });
      EXPECT_EQ(r.catalog(), "dspshared:system");
      EXPECT_EQ(r.key(), key) << kelvo::test::describe(r);
      EXPECT_EQ(r.msg.arguments(), expected) << kelvo::test::describe(r);
      raisedKeys.insert(r.key());
    }
  }
  // Every unsupported-type key of the message list is reachable, the empty-list keys aside.
  for (const auto& m : msg::kMessageList) {
    const std::string k = m.key;
    // Calling rfind with position 0 can match at the start alone, so this is a prefix test. Other
    // messages in the list, such as "dataTypeUnknown", are left out.
    const bool unsupportedKey = k.rfind("inDataType", 0) == 0 || k.rfind("outDataType", 0) == 0;
    // The keys for an empty list are raised in a separate test below. A further key with one of
    // the two prefixes makes this loop fail until a row raises it.
    if (unsupportedKey && k.find("EmptyList") == std::string::npos) {
      EXPECT_TRUE(raisedKeys.count(k)) << k << " is not reached by any row";
    }
  }
}

// Input is the special case, and the values 1, 2 and -1 must all select the "out" keys, even where
// they are not named enumerators.
TEST_F(DataTypeSupportTest, EveryNonZeroDirectionActsAsOutput) {
  Block b;
  for (int direction : {1, 2, -1}) {
    EXPECT_RAISES(check(b, 3, 0x1, DATA_TYPE_ERROR_REPORT_ON, static_cast<IODirection>(direction)),
                  "outDataTypeNotDbl", "Gain ");
  }
}

// The blank is added just when the label has characters: null and "" give an empty prefix, while a
// label of one blank gives two. The label is not trimmed.
TEST_F(DataTypeSupportTest, LabelPrefixIsTheLabelAndOneBlank) {
  Block b;
  struct Case {
    const char* label;
    const char* prefix;
  } const cases[] = {{"abc", "abc "}, {nullptr, ""}, {"", ""}, {" ", "  "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    EXPECT_RAISES(check(b, 3, 0x3, DATA_TYPE_ERROR_REPORT_ON, IO_DIRECTION_INPUT, c.label),
                  "inDataTypeNotFloat", c.prefix);
    // The same prefix must lead a message with a type list. Mask 0x7 has no dedicated message, so
    // the fragments follow the label as second and third argument.
    EXPECT_RAISES(check(b, 3, 0x7, DATA_TYPE_ERROR_REPORT_ON, IO_DIRECTION_INPUT, c.label),
                  "inDataTypeNotSupported2", c.prefix, fragmentText("mapAllFloat"),
                  fragmentText("mapAllSInt8"));
  }
}

// The scaled-double bits and 0x8000 contribute no entry to the list of supported types, so these
// masks leave it empty. This takes precedence over the scaled-double wordings: an unsigned scaled
// double against 0x2000 gets the empty-list message and not an "Usd" one.
TEST_F(DataTypeSupportTest, MaskNamingNoTypeGroupRaisesTheEmptyListMessage) {
  Block b;
  const int usd = kit::registerType(kit::scaledDouble(false, 16, 4));
  struct Case {
    unsigned int mask;
    int id;
  } const cases[] = {{0x0, 0}, {0x6000, 3}, {0x2000, usd}, {0x8000, -1}, {0xA000, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    // The mask itself is the second argument, passed as a number. The cast gives the expected
    // value the same integer type as the message argument.
    EXPECT_RAISES(check(b, c.id, c.mask, DATA_TYPE_ERROR_REPORT_ON),
                  "inDataTypeNotSupportedEmptyList", "Gain ", static_cast<long long>(c.mask));
    EXPECT_RAISES(check(b, c.id, c.mask, DATA_TYPE_ERROR_REPORT_ON, IO_DIRECTION_OUTPUT, nullptr),
                  "outDataTypeNotSupportedEmptyList", "", static_cast<long long>(c.mask));
  }
}

// The host says it manages this type as fixed point but has no record to classify it by. That
// differs from the enumerated row of the class table, which has no record either but is not
// managed as fixed point and merely has no class.
TEST_F(DataTypeSupportTest, FixedPointTypeWithoutRecordRaisesUnknownType) {
  Block b;
  const int lost = kit::registerType(DataType{}.noRecord().managedAsFixpt(true));
  EXPECT_RAISES(check(b, lost, 0x0600, DATA_TYPE_ERROR_REPORT_ON), "dataTypeUnknown");
  // Switching reporting off suppresses the messages about unsupported types, but not this one,
  // because without a record there is no answer to return.
  EXPECT_RAISES(check(b, lost, 0x0600, DATA_TYPE_ERROR_REPORT_OFF), "dataTypeUnknown");
}

// Queries to the host's type manager must be made in the name of the block being checked. One
// supported and one rejected type are checked, so both the normal return and the raised error have
// to release the context.
TEST_F(DataTypeSupportTest, QueriesRunInsideTheBlockContextAndReleaseIt) {
  Block b("Filter", "model/Sub/Filter");
  const int ssd = kit::registerType(kit::scaledDouble(true, 16, 4));
  EXPECT_EQ(check(b, ssd, 0x2000, DATA_TYPE_ERROR_REPORT_ON), 1);
  EXPECT_RAISES(check(b, ssd, 0x4003, DATA_TYPE_ERROR_REPORT_ON), "inDataTypeNotSupportedSsd1",
                "Gain ", fragmentText("mapAllFloat"));
  const std::vector<std::string> contexts = kit::managerQueryContexts();
  // Without this check an empty list would let the loop below pass without comparing anything.
  ASSERT_FALSE(contexts.empty());
  for (const std::string& c : contexts) EXPECT_EQ(c, "model/Sub/Filter");
  // Counted after the raised error, so a context left bound on that path would show up here.
  EXPECT_EQ(kit::boundBlockContexts(), 0);
}

// Compares whole sentences, which the key and argument tests cannot judge. The cases cover a
// dedicated message, a scaled double, complete lists ending in "only", a shortened list introduced
// by "include", a missing label, and the empty list, where the mask 0x6000 appears in decimal as
// 24576.
TEST_F(DataTypeSupportTest, RenderedTextsReadWell) {
  Block b;
  const int sd = kit::registerType(kit::scaledDouble(true, 16, 4));
  struct Case {
    int id;
    unsigned int mask;
    IODirection direction;
    const char* label;
    const char* text;
  } const cases[] = {
      {3, 0x0003, IO_DIRECTION_INPUT, "Gain",
       "Gain input data type is not supported; the supported data types are double and single."},
      {sd, 0x06FF, IO_DIRECTION_OUTPUT, nullptr,
       "output data type is a scaled double, which is not supported; the supported data types are "
       "double, single, the integer types (int8 to uint32) and fixed point with power-of-two slope "
       "and zero bias."},
      {4, 0x0007, IO_DIRECTION_INPUT, "Coefficients",
       "Coefficients input data type is not supported; this port supports floating point (double "
       "and single) and int8 only."},
      {3, 0x0B65, IO_DIRECTION_OUTPUT, "Sum",
       "Sum output data type is not supported; the supported data types include double, boolean, "
       "int8, uint16 and int32."},
      {sd, 0x0005, IO_DIRECTION_INPUT, "",
       "input data type is a scaled double, which is not supported; this port supports double and "
       "int8 only."},
      {0, 0x6000, IO_DIRECTION_INPUT, "Gain",
       "Gain input data type is not supported, and the block's support mask (24576) names no data "
       "type it could list as supported."},
  };
  // Names the running method for the whole loop. It becomes the second part of the error
  // identifier that is compared below.
  const kelvo::host::MethodScope running("stepImpl");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const kit::Raised r = kelvo::test::raisedBy(
        [&] { check(b, c.id, c.mask, DATA_TYPE_ERROR_REPORT_ON, c.direction, c.label); });
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.identifier, "TestSystem/stepImpl");
  }
}

}  // namespace
}  // namespace KelvoSimCommon
