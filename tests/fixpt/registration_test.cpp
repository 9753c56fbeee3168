// Registration of fixed-point types from attributes, the port setters and the data type override
// on autonomous output ports.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "kelvo_host/gtest.h"
#include "kelvo_sim_common/fixpt.h"
#include "registered_type.h"
#include "sysobj/data_types.h"

namespace KelvoSimCommon {
namespace {

using kelvo::host::Block;
using kelvo::host::Port;
using kelvo::test::HostTest;
using test::expectRegistered;
namespace kit = kelvo::host;

class FixptRegistrationTest : public HostTest {};

TEST_F(FixptRegistrationTest, AttributesRegisterABinaryPointType) {
  Block b("Gain", "model/Gain");
  b.input(Port{}.type(BUILTIN_DTYPE_DOUBLE));  // not followed unless asked
  // Input 0 is double, so following it would give 0 here; a registered type shows that
  // OVERRIDE_DTYPE_NONE ignores the input, and OVERRIDE_DTYPE_AS_REQUESTED below does the same.
  const int s = dspGetFixPtDataTypeIDFromAttribs(b, 1, 16, 15, OVERRIDE_DTYPE_NONE);
  expectRegistered(s, {FXP_DT_FIXPT, 1, 16, 15});
  const int u = dspGetFixPtDataTypeIDFromAttribs(b, 0, 24, -4, OVERRIDE_DTYPE_AS_REQUESTED);
  expectRegistered(u, {FXP_DT_FIXPT, 0, 24, -4});
  // Any non-zero is-signed value means signed; no word-length check on this path.
  const int one = dspGetFixPtDataTypeIDFromAttribs(b, 7, 1, 0, OVERRIDE_DTYPE_NONE);
  expectRegistered(one, {FXP_DT_FIXPT, 1, 1, 0});
  // INT_MAX negates to an exponent that still fits an int, unlike INT_MIN.
  const int huge = dspGetFixPtDataTypeIDFromAttribs(b, 1, 32, INT_MAX, OVERRIDE_DTYPE_NONE);
  expectRegistered(huge, {FXP_DT_FIXPT, 1, 32, INT_MAX});
  // One request for each of the four calls, so none asks the host twice.
  EXPECT_EQ(kit::registrationRequests(), 4);
  EXPECT_EQ(kit::boundBlockContexts(), 0);
}

TEST_F(FixptRegistrationTest, FollowingInputZeroCarriesFloatingPointAndScaledDoubles) {
  const int sd = kit::registerType(kit::scaledDouble(false, 8, 2));
  const int doubleMode = kit::registerType(kit::DataType{}.mode(FXP_DT_DOUBLE).word(64));
  struct Case {
    const char* label;
    int input0;
    // -1 cannot serve as the marker, because it is the identifier of a dynamically typed port.
    int expectedId;  // -2: a registered type as below
    fxpDataTypeMode mode;
  } const cases[] = {
      {"double", 0, 0, FXP_DT_DOUBLE},
      {"single", 1, 1, FXP_DT_SINGLE},
      {"boolean", 8, 8, FXP_DT_BOOLEAN},
      {"registered double mode", doubleMode, doubleMode, FXP_DT_DOUBLE},
      {"int16", 4, -2, FXP_DT_FIXPT},
      {"dynamically typed", -1, -2, FXP_DT_FIXPT},
      {"scaled double", sd, -2, FXP_DT_SCALED_DOUBLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Block b;
    b.input(Port{}.type(c.input0));
    const int before = kit::registrationRequests();
    const int id = dspGetFixPtDataTypeIDFromAttribs(b, 1, 20, 9, OVERRIDE_DTYPE_FOLLOW_INPUT);
    if (c.expectedId != -2) {
      EXPECT_EQ(id, c.expectedId);
      EXPECT_EQ(kit::registrationRequests(), before);
    } else {
      // Only the mode comes from input 0. For the scaled-double row the input is unsigned with 8
      // bits and fraction length 2, but the result is signed with 20 and 9 as requested.
      expectRegistered(id, {c.mode, 1, 20, 9});
    }
  }
}

TEST_F(FixptRegistrationTest, LocalRegistrationFollowsTheMode) {
  Block b;
  fxpBlockProperties props;
  struct Case {
    // Double, single and boolean answer with the built-in 0, 1 and 8 and drop the requested sign
    // and lengths; the other rows register a type.
    unsigned int mode;
    int builtIn;  // -1: registers
    fxpDataTypeMode registered;
  } const cases[] = {
      {FXP_DT_DOUBLE, 0, FXP_DT_DOUBLE},
      {FXP_DT_SINGLE, 1, FXP_DT_SINGLE},
      {FXP_DT_BOOLEAN, 8, FXP_DT_BOOLEAN},
      {FXP_DT_SCALED_DOUBLE, -1, FXP_DT_SCALED_DOUBLE},
      {FXP_DT_FIXPT, -1, FXP_DT_FIXPT},
      {9, -1, FXP_DT_FIXPT},  // a mode off the list registers a fixed-point type
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const int before = kit::registrationRequests();
    // A signed 1-bit type: no word-length check is made here.
    const int id =
        dspGetFixPtDataTypeIDFromAttribsLocal(b, 1, 1, 3, props, c.mode, FXP_DT_OVERRIDE_DOUBLES);
    if (c.builtIn >= 0) {
      EXPECT_EQ(id, c.builtIn);
      EXPECT_EQ(kit::registrationRequests(), before);
    } else {
      // The call passes FXP_DT_OVERRIDE_DOUBLES, yet the type registered keeps the mode given;
      // that argument does not turn it into double.
      expectRegistered(id, {c.registered, 1, 1, 3});
    }
  }
}

TEST_F(FixptRegistrationTest, PortSettersRegisterAndSetTheType) {
  Block b("Filter", "model/Filter");
  b.input(Port{}.type(BUILTIN_DTYPE_DOUBLE))
      .input(Port{}.type(BUILTIN_DTYPE_DOUBLE))
      .output(Port{}.type(BUILTIN_DTYPE_DOUBLE))
      .output(Port{}.type(BUILTIN_DTYPE_DOUBLE));
  // This step has to come before the output setter below, which names input 1: only then does a
  // plain fixed-point output show that the input is not followed.
  dspSetInputPortFixpt(b, 1, 16, 15, SIGNED_STAT_SIGNED, FXP_DT_SCALED_DOUBLE);
  expectRegistered(b.in(1).dataType, {FXP_DT_SCALED_DOUBLE, 1, 16, 15});
  dspSetInputPortFixpt(b, 0, 8, 0, SIGNED_STAT_UNSIGNED, FXP_DT_FIXPT);
  expectRegistered(b.in(0).dataType, {FXP_DT_FIXPT, 0, 8, 0});
  dspSetOutputPortFixpt(b, 1, 32, 30, SIGNED_STAT_SIGNED, OVERRIDE_DTYPE_NONE, 1);
  expectRegistered(b.out(1).dataType, {FXP_DT_FIXPT, 1, 32, 30});  // no following, no scaled double
  // A sign value off the list is not checked and registers an unsigned type.
  dspSetOutputPortFixptOverride(b, 0, 12, 2, static_cast<SignedStat_T>(5), 0, 0);
  expectRegistered(b.out(0).dataType, {FXP_DT_FIXPT, 0, 12, 2});
  EXPECT_EQ(kit::boundBlockContexts(), 0);
}

// On a block in its default state 0 bits, 300 bits and signed 1 bit would each raise. Here they
// pass without a report, so the mode is looked at before the word length is checked and before
// anything is registered.
TEST_F(FixptRegistrationTest, SizesOnlySimulationModeOnlyMarksThePortDynamic) {
  Block b;
  b.state().simMode = sysobj::SS_SIMMODE_SIZES_CALL_ONLY;
  b.input(Port{}.type(BUILTIN_DTYPE_INT16))
      .output(Port{}.type(BUILTIN_DTYPE_INT16))
      .output(Port{}.type(BUILTIN_DTYPE_INT16));
  dspSetInputPortFixpt(b, 0, 0, 0, SIGNED_STAT_SIGNED, 0);  // invalid word length, no report
  dspSetOutputPortFixpt(b, 0, 300, 0, SIGNED_STAT_UNSIGNED, OVERRIDE_DTYPE_NONE, 0);
  dspSetOutputPortFixptOverride(b, 1, 1, 0, SIGNED_STAT_SIGNED, 1, 0);
  EXPECT_EQ(b.in(0).dataType, -1);
  EXPECT_EQ(b.out(0).dataType, -1);
  EXPECT_EQ(b.out(1).dataType, -1);
  EXPECT_EQ(kit::registrationRequests(), 0);
}

TEST_F(FixptRegistrationTest, OutputPortsFollowTheirInputPort) {
  const int sd = kit::registerType(kit::scaledDouble(true, 40, 8));
  struct Case {
    const char* label;
    int input;
    // 5 is the uint16 the output was built with, so it means that the setter did not touch the
    // port.
    int setOutput;  // -2: a registered type of the mode below
    fxpDataTypeMode mode;
  } const cases[] = {
      {"double input leaves the output", 0, 5, FXP_DT_FIXPT},
      {"boolean input leaves the output", 8, 5, FXP_DT_FIXPT},
      {"dynamic input makes it dynamic", -1, -1, FXP_DT_FIXPT},
      {"integer input", 2, -2, FXP_DT_FIXPT},
      {"scaled-double input", sd, -2, FXP_DT_SCALED_DOUBLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Block b;
    // Input 0 is int16 and input 1 carries the case, so a setter that followed the wrong port
    // would register a type in the first three rows, where none is expected.
    b.input(Port{}.type(BUILTIN_DTYPE_INT16))
        .input(Port{}.type(c.input))
        .output(Port{}.type(BUILTIN_DTYPE_UINT16));
    dspSetOutputPortFixpt(b, 0, 16, 4, SIGNED_STAT_SIGNED, OVERRIDE_DTYPE_FOLLOW_INPUT, 1);
    if (c.setOutput == -2) {
      expectRegistered(b.out(0).dataType, {c.mode, 1, 16, 4});
    } else {
      EXPECT_EQ(b.out(0).dataType, c.setOutput);
    }
    // The override form always types the port; only a scaled-double input changes the mode.
    dspSetOutputPortFixptOverride(b, 0, 16, 4, SIGNED_STAT_SIGNED, 1, 1);
    expectRegistered(b.out(0).dataType, {c.mode, 1, 16, 4});
    // With following switched off the scaled-double input no longer counts, and the fixed-point
    // mode replaces what the call before left on the port.
    dspSetOutputPortFixptOverride(b, 0, 16, 4, SIGNED_STAT_SIGNED, 0, 1);
    expectRegistered(b.out(0).dataType, {FXP_DT_FIXPT, 1, 16, 4});
  }
}

TEST_F(FixptRegistrationTest, InputPortToFollowIsReadOnlyWhenFollowing) {
  Block b;
  b.output(
      Port{}.type(BUILTIN_DTYPE_DOUBLE));  // no input ports: reading one would fail in the host
  dspSetOutputPortFixpt(b, 0, 8, 0, SIGNED_STAT_SIGNED, OVERRIDE_DTYPE_NONE, 3);
  expectRegistered(b.out(0).dataType, {FXP_DT_FIXPT, 1, 8, 0});
  // Fraction length 1 instead of 0 tells this result from the type the first setter left on the
  // same port.
  dspSetOutputPortFixptOverride(b, 0, 8, 1, SIGNED_STAT_SIGNED, 0, 3);
  expectRegistered(b.out(0).dataType, {FXP_DT_FIXPT, 1, 8, 1});
}

TEST_F(FixptRegistrationTest, AutonomousOutputTakesTheOverrideWhereItApplies) {
  const int sfix = kit::registerType(kit::fixpt(true, 16, 4));
  // The port starts out dynamic, so -1 afterwards means nothing was set.
  constexpr int kUntouched = -1;
  struct Case {
    int h, a, id;
    SCALEDOVERRIDE_SUPPORT_FLAG flag;
    // An override that applies replaces the identifier by 0 for double or 1 for single; one out of
    // scope leaves the requested one. With double for floating point only, int16 stays 4 and
    // single becomes 0. For scaled double the flag decides, but only where the override applies.
    int expected;
  } const cases[] = {
      {0, 0, 4, SCALEDOVERRIDE_ERROR, 4},         // no override
      {4, 0, 4, SCALEDOVERRIDE_ERROR, 4},         // overriding off
      {99, 0, sfix, SCALEDOVERRIDE_ERROR, sfix},  // a value off the list
      {2, 0, 4, SCALEDOVERRIDE_IGNORE, 0},        // double, all types
      {2, 0, 1, SCALEDOVERRIDE_IGNORE, 0},
      {3, 0, 0, SCALEDOVERRIDE_IGNORE, 1},  // single, all types
      {2, 2, 0, SCALEDOVERRIDE_IGNORE, 0},  // double, fixed point only: double stays double
      {2, 2, 4, SCALEDOVERRIDE_IGNORE, 0},  // int16 is fixed point
      {2, 2, sfix, SCALEDOVERRIDE_IGNORE, 0},
      {2, 2, 1, SCALEDOVERRIDE_IGNORE, 1},  // single is not fixed point
      {3, 2, 8, SCALEDOVERRIDE_IGNORE, 8},  // boolean is not fixed point
      {2, 1, 1, SCALEDOVERRIDE_IGNORE, 0},  // double, floating point only
      {3, 1, 0, SCALEDOVERRIDE_IGNORE, 1},
      {2, 1, 4, SCALEDOVERRIDE_IGNORE, 4},
      {1, 0, sfix, SCALEDOVERRIDE_IGNORE, sfix},  // scaled double, ignored
      {1, 0, sfix, SCALEDOVERRIDE_DEFER, kUntouched},
      {1, 2, 4, SCALEDOVERRIDE_DEFER, kUntouched},
      {1, 0, 4, static_cast<SCALEDOVERRIDE_SUPPORT_FLAG>(7), kUntouched},
      {1, 1, 4, SCALEDOVERRIDE_ERROR, 4},  // applies to floating point only: not to int16
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "override " << c.h << ", applies to " << c.a << ", id "
                                    << c.id << ", flag " << c.flag);
    Block b;
    // Two ports, with only port 1 addressed, so that a write to the wrong one shows up in the
    // check of port 0.
    b.output(Port{}.dynamic()).output(Port{}.dynamic());
    b.state().dataTypeOverride = c.h;
    b.state().dataTypeOverrideAppliesTo = c.a;
    dspSetAutonomousOutputPortDT(b, 1, c.id, c.flag);
    EXPECT_EQ(b.out(1).dataType, c.expected);
    EXPECT_EQ(b.out(0).dataType, -1);
  }
  // The table's last row has the same override, flag and identifier and does not raise, because
  // its scope of floating point leaves out int16. Here the override applies and the port stays
  // dynamic.
  Block b;
  b.output(Port{}.dynamic());
  b.state().dataTypeOverride = FXP_DT_OVERRIDE_SCALED_DOUBLES;
  EXPECT_RAISES(dspSetAutonomousOutputPortDT(b, 0, 4, SCALEDOVERRIDE_ERROR),
                "scaledDoublesNotSupported");
  EXPECT_EQ(b.out(0).dataType, -1);
}

TEST_F(FixptRegistrationTest, CheckOfAnAutonomousOutputTypesOrAcceptsIt) {
  constexpr int kRaises = -100;
  struct Case {
    // For an untyped port without an override, choice 0 gives double if the first marker is not
    // -1, choice 1 gives single if the second is not -1, and the rest gives uint32, 7. With
    // markers 3 and -1, choice 0 gives 0 but choice 1 gives 7.
    int h, type, choice, first, second;
    int expected;  // the port's type afterwards, or kRaises
  } const cases[] = {
      // No override in force, untyped port: typed by the markers and the choice.
      {0, -1, 0, -1, 5, 7},
      {0, -1, 1, -1, -1, 7},
      {0, -1, 0, 3, -1, 0},
      {0, -1, 1, 3, -1, 7},
      {0, -1, 0, 3, 4, 0},
      {0, -1, 1, 3, 4, 1},
      {0, -1, 2, 3, 4, 7},
      {0, -1, -1, 3, 4, 7},
      {4, -1, 1, 3, 4, 1},  // overriding off is no override in force
      // Typed ports, or an override in force: double, single and uint32 pass.
      {0, 0, 1, -1, -1, 0},
      {0, 1, 0, -1, -1, 1},
      {2, 7, 0, -1, -1, 7},
      {1, 1, 0, -1, -1, 1},
      {0, 4, 0, -1, -1, kRaises},
      {0, 9, 0, -1, -1, kRaises},
      {2, -1, 0, -1, -1, kRaises},
      {3, -1, 0, 3, 4, kRaises},
      {1, 5, 0, 3, 4, kRaises},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "override " << c.h << ", type " << c.type << ", choice "
                                    << c.choice << ", markers " << c.first << ' ' << c.second);
    Block b;
    b.output(Port{}.type(BUILTIN_DTYPE_INT32)).output(Port{}.type(c.type));
    b.state().dataTypeOverride = c.h;
    if (c.expected == kRaises) {
      // The port is not repaired: its type is passed along with the report and stays as it was. An
      // untyped port raises too once an override is in force, since -1 is none of 0, 1 and 7.
      EXPECT_RAISES(dspCheckAndSetAutonomousOutputPortDT(b, 1, 0, c.choice, c.first, c.second),
                    "backPropTypeWrong", c.type);
      EXPECT_EQ(b.out(1).dataType, c.type);
    } else {
      // 12345 is no expected type in the table, so it would show if this argument ended up on the
      // port.
      dspCheckAndSetAutonomousOutputPortDT(b, 1, 12345, c.choice, c.first, c.second);
      EXPECT_EQ(b.out(1).dataType, c.expected);
    }
    EXPECT_EQ(b.out(0).dataType, 6);
  }
}

TEST_F(FixptRegistrationTest, OverrideIdForFloatIgnoresTheScope) {
  struct Case {
    // With scope 1, floating point only, an autonomous output keeps int16 under a double override;
    // here {2, 1, 4} gives 0. Scaled double, 1, also gives plain double, and values such as 4 or
    // -3 leave the identifier.
    int h, a, id, expected;
  } const cases[] = {
      {0, 0, 4, 4}, {1, 0, 4, 0}, {2, 0, 1, 0}, {3, 0, 0, 1},
      {3, 2, 4, 1}, {2, 1, 4, 0}, {4, 0, 4, 4}, {-3, 0, 9, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "override " << c.h << ", id " << c.id);
    Block b;
    b.state().dataTypeOverride = c.h;
    b.state().dataTypeOverrideAppliesTo = c.a;
    EXPECT_EQ(dspGetOverrideDTypeIdForFloat(b, c.id), c.expected);
  }
}

TEST_F(FixptRegistrationTest, ScaledDoubleConversionsAreNotSupported) {
  Block b;
  b.input(Port{}.type(kit::registerType(kit::scaledDouble(true, 16, 2))));
  EXPECT_RAISES(dspGetNonOverrideDTypeIdForScaledDoubleInputPort(b, 0),
                "scaledDoublesNotSupported");
  // int16 is an ordinary input for this direction, and it raises all the same; neither conversion
  // yields an identifier.
  EXPECT_RAISES(dspGetScaledDoubleDTypeIdFromNonOverrideDTypeId(b, 4), "scaledDoublesNotSupported");
}

}  // namespace
}  // namespace KelvoSimCommon
