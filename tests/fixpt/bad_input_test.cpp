// Rejected input through the public fixed-point entry points: word lengths outside the limits,
// extreme fraction lengths, refused registrations and identifiers the host has no record for.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "kelvo_host/fixpt_core.h"
#include "kelvo_host/gtest.h"
#include "kelvo_sim_common/fixpt.h"
#include "registered_type.h"

namespace KelvoSimCommon {
namespace {

using kelvo::host::Block;
using kelvo::host::Port;
using kelvo::test::HostTest;
using test::expectRegistered;
namespace kit = kelvo::host;

class FixptBadInputTest : public HostTest {};

// A checking entry point: registers (signed, word length, fraction length 3) and answers the
// identifier it set or returned.
struct CheckingEntry {
  const char* name;
  // Takes the block, the sign and the word length. The setters hand nothing back here, so their
  // entries read the port's type afterwards, and one expectRegistered check serves all five.
  std::function<int(Block&, bool, unsigned int)> call;
};

// Fraction length 3 is fixed in each entry, because the test varies only sign and word length.
// Entries that follow an input need one whose type leads to a registration; a double input would
// leave an output port as it was.
const CheckingEntry kCheckingEntries[] = {
    {"follow input 0",
     [](Block& b, bool s, unsigned int wl) {
       return dspGetFixPtDataTypeIDFromAttribs(b, s ? 1 : 0, wl, 3, OVERRIDE_DTYPE_FOLLOW_INPUT);
     }},
    {"input port",
     [](Block& b, bool s, unsigned int wl) {
       dspSetInputPortFixpt(b, 0, wl, 3, s ? SIGNED_STAT_SIGNED : SIGNED_STAT_UNSIGNED, 0);
       return b.in(0).dataType;
     }},
    {"output port",
     [](Block& b, bool s, unsigned int wl) {
       dspSetOutputPortFixpt(b, 0, wl, 3, s ? SIGNED_STAT_SIGNED : SIGNED_STAT_UNSIGNED,
                             OVERRIDE_DTYPE_NONE, 0);
       return b.out(0).dataType;
     }},
    {"output port following an input",
     [](Block& b, bool s, unsigned int wl) {
       // Input 1 is named rather than input 0: input 0 is dynamically typed, and following it
       // would make the output dynamic too instead of registering a type.
       dspSetOutputPortFixpt(b, 0, wl, 3, s ? SIGNED_STAT_SIGNED : SIGNED_STAT_UNSIGNED,
                             OVERRIDE_DTYPE_FOLLOW_INPUT, 1);
       return b.out(0).dataType;
     }},
    {"output port override form",
     [](Block& b, bool s, unsigned int wl) {
       dspSetOutputPortFixptOverride(b, 0, wl, 3, s ? SIGNED_STAT_SIGNED : SIGNED_STAT_UNSIGNED, 1,
                                     1);
       return b.out(0).dataType;
     }},
};

TEST_F(FixptBadInputTest, WordLengthLimitsOfTheCheckingEntryPoints) {
  for (const CheckingEntry& e : kCheckingEntries) {
    for (const bool isSigned : {true, false}) {
      // Both limits are met from either side: 0 and 1 around the unsigned lower one, 1 and 2
      // around the signed one, 128 and 129 around the upper. UINT_MAX would become -1 if it were
      // converted to int.
      for (const unsigned int wl : {0u, 1u, 2u, 128u, 129u, 200u, UINT_MAX}) {
        SCOPED_TRACE(testing::Message()
                     << e.name << ", " << (isSigned ? "signed " : "unsigned ") << wl << " bits");
        const int before = kit::registrationRequests();
        Block b;
        // Input 0 dynamically typed, input 1 int16: followed types are fixed point.
        b.input(Port{}.dynamic())
            .input(Port{}.type(BUILTIN_DTYPE_INT16))
            .output(Port{}.type(BUILTIN_DTYPE_UINT16));
        // Signed types need a bit beside the sign: 1 bit gives 1 >= 2, false, for signed and 1 >=
        // 1, true, for unsigned, while 128 passes for both.
        const bool valid = wl >= (isSigned ? 2u : 1u) && wl <= 128u;
        if (valid) {
          expectRegistered(e.call(b, isSigned, wl), {FXP_DT_FIXPT, isSigned ? 1 : 0, wl, 3});
        } else {
          EXPECT_RAISES(e.call(b, isSigned, wl),
                        isSigned ? "wordLenNot2To128" : "wordLenNot1To128");
          EXPECT_EQ(kit::registrationRequests(), before);  // reported before registering
          // After a raise both ports must still hold what the block was built with, -1 for the
          // dynamic input and 5 for uint16, so a setter may not write the port before it has
          // checked.
          EXPECT_EQ(b.in(0).dataType, -1);
          EXPECT_EQ(b.out(0).dataType, 5);
        }
        EXPECT_EQ(kit::boundBlockContexts(), 0);
      }
    }
  }
}

TEST_F(FixptBadInputTest, UncheckedRegistrationReportsWhatTheHostRefuses) {
  for (const bool isSigned : {true, false}) {
    // 0x80000000 is INT_MAX + 1, the smallest length that no longer fits an int; 0, 129 and 200 do
    // fit and are refused by the host itself.
    for (const unsigned int wl : {0u, 1u, 2u, 128u, 129u, 200u, 0x80000000u, UINT_MAX}) {
      SCOPED_TRACE(testing::Message() << (isSigned ? "signed " : "unsigned ") << wl << " bits");
      const int before = kit::registrationRequests();
      Block b;
      b.input(Port{}.dynamic());
      fxpBlockProperties props;
      // The host registers 1 to 128 bits of either sign; the rest is a refused registration.
      const bool hostTakes = wl >= 1 && wl <= 128;
      const auto viaOverride = [&] {
        return dspGetFixPtDataTypeIDFromAttribs(b, isSigned ? 1 : 0, wl, -7, OVERRIDE_DTYPE_NONE);
      };
      const auto viaLocal = [&] {
        return dspGetFixPtDataTypeIDFromAttribsLocal(b, isSigned ? 1 : 0, wl, -7, props,
                                                     FXP_DT_SCALED_DOUBLE, FXP_DT_OVERRIDE_LOCAL);
      };
      if (hostTakes) {
        // A signed type of 1 bit goes through here, although the checking entry points refuse it.
        expectRegistered(viaOverride(), {FXP_DT_FIXPT, isSigned ? 1 : 0, wl, -7});
        expectRegistered(viaLocal(), {FXP_DT_SCALED_DOUBLE, isSigned ? 1 : 0, wl, -7});
      } else {
        EXPECT_RAISES(viaOverride(), "fixptTypeRegError");
        EXPECT_RAISES(viaLocal(), "fixptTypeRegError");
        // Word lengths an int cannot carry are not handed to the host as some other number.
        EXPECT_EQ(kit::registrationRequests() - before, wl > INT_MAX ? 0 : 2);
      }
    }
  }
}

TEST_F(FixptBadInputTest, ExtremeFractionLengths) {
  // The host stores the negated fraction length as the fixed exponent. INT_MIN + 1 still works, as
  // it negates to INT_MAX.
  for (const int fl : {INT_MIN, INT_MIN + 1, -1000, -1, 0, 1, 1000, INT_MAX}) {
    SCOPED_TRACE(fl);
    const int before = kit::registrationRequests();
    Block b;
    b.input(Port{}.type(BUILTIN_DTYPE_DOUBLE)).output(Port{}.type(BUILTIN_DTYPE_UINT16));
    if (fl == INT_MIN) {
      // Its fixed exponent, -INT_MIN, is no int: a failed registration, not a wrapped one.
      EXPECT_RAISES(dspGetFixPtDataTypeIDFromAttribs(b, 1, 16, fl, OVERRIDE_DTYPE_NONE),
                    "fixptTypeRegError");
      EXPECT_RAISES(dspSetOutputPortFixpt(b, 0, 16, fl, SIGNED_STAT_SIGNED, OVERRIDE_DTYPE_NONE, 0),
                    "fixptTypeRegError");
      EXPECT_EQ(b.out(0).dataType, 5);
      EXPECT_EQ(kit::registrationRequests(), before);
    } else {
      expectRegistered(dspGetFixPtDataTypeIDFromAttribs(b, 1, 16, fl, OVERRIDE_DTYPE_NONE),
                       {FXP_DT_FIXPT, 1, 16, fl});
      // The input was double before the call; the setter replaces that type and does not follow
      // it. Unsigned and scaled double here differ from the call above, so the two results cannot
      // be confused.
      dspSetInputPortFixpt(b, 0, 16, fl, SIGNED_STAT_UNSIGNED, FXP_DT_SCALED_DOUBLE);
      expectRegistered(b.in(0).dataType, {FXP_DT_SCALED_DOUBLE, 0, 16, fl});
    }
  }
}

TEST_F(FixptBadInputTest, RefusedRegistrationRaisesAndLeavesPortsAlone) {
  fxpSign signs[] = {FXP_SIGN_PLUS, FXP_SIGN_PLUS};
  fxpDataTypeProp inputs[] = {kit::fixpt(true, 16, 15).prop, kit::fixpt(true, 8, 2).prop};
  struct Entry {
    const char* name;
    std::function<void(Block&)> call;
  } const entries[] = {
      {"attributes",
       [](Block& b) { dspGetFixPtDataTypeIDFromAttribs(b, 1, 16, 4, OVERRIDE_DTYPE_NONE); }},
      {"attributes following input 0",
       [](Block& b) {
         dspGetFixPtDataTypeIDFromAttribs(b, 1, 16, 4, OVERRIDE_DTYPE_FOLLOW_INPUT);
       }},
      {"local",
       [](Block& b) {
         fxpBlockProperties props;
         dspGetFixPtDataTypeIDFromAttribsLocal(b, 1, 16, 4, props, 0, FXP_DT_OVERRIDE_LOCAL);
       }},
      {"input port", [](Block& b) { dspSetInputPortFixpt(b, 0, 16, 4, SIGNED_STAT_SIGNED, 1); }},
      {"output port",
       [](Block& b) {
         // Input 0 is int16, so following it still needs a registration that can be refused; a
         // double input would leave the port alone.
         dspSetOutputPortFixpt(b, 0, 16, 4, SIGNED_STAT_SIGNED, OVERRIDE_DTYPE_FOLLOW_INPUT, 0);
       }},
      {"output port override form",
       [](Block& b) { dspSetOutputPortFixptOverride(b, 0, 16, 4, SIGNED_STAT_UNSIGNED, 1, 0); }},
      {"sum rule",
       [&](Block& b) {
         int id = -99;
         dspComputeAccumInternalRuleAsSum(b, 2, signs, 1, 0, FXP_ROUND_ZERO, FXP_OVERFLOW_WRAP,
                                          nullptr, inputs, &id);
         EXPECT_EQ(id, -99);
       }},
      {"two-input sum rule",
       [](Block& b) {
         unsigned int w = 0;
         int f = 0;
         dspComputeAccumInternalRuleAsTwoInputSignedSum(b, &w, &f, 16, 4, 16, 4, FXP_ROUND_ZERO,
                                                        FXP_OVERFLOW_WRAP);
       }},
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    Block b;
    b.input(Port{}.type(BUILTIN_DTYPE_INT16)).output(Port{}.type(BUILTIN_DTYPE_UINT16));
    const int before = kit::registrationRequests();
    // The refusal belongs to the host kit and not to the block, so it is switched on just for the
    // call and off again before the checks and the next entry.
    kit::refuseRegistrations(true);
    EXPECT_RAISES(e.call(b), "fixptTypeRegError");
    kit::refuseRegistrations(false);
    // A raise alone could come from an earlier check; the higher count shows that the host was
    // really asked. The number of requests is left open, as the entries take different paths.
    EXPECT_GT(kit::registrationRequests(), before);
    EXPECT_EQ(b.in(0).dataType, 4);
    EXPECT_EQ(b.out(0).dataType, 5);
    EXPECT_EQ(kit::boundBlockContexts(), 0);
    EXPECT_EQ(kit::liveSumClients(), 0);
  }
}

TEST_F(FixptBadInputTest, IdentifiersWithoutARecordRaiseDataTypeUnknown) {
  const int noRecord = kit::registerType(kit::DataType{}.noRecord());
  // Like noRecord this identifier has no properties, but the host still manages it as fixed point,
  // so a path that first asks for the kind of type can go on and fail at the properties.
  const int lost = kit::registerType(kit::DataType{}.noRecord().managedAsFixpt(true));
  fxpSign signs[] = {FXP_SIGN_PLUS};
  fxpDataTypeProp inputs[] = {kit::fixpt(true, 16, 15).prop};
  struct Entry {
    const char* name;
    // Types of input 0 and output 0. The identifier without a record sits on the port that the
    // entry reads; entries with 0, double, on both sides pass it as an argument instead.
    int input0, output0;
    std::function<void(Block&)> call;
  } const entries[] = {
      {"attributes following input 0", noRecord, 0,
       [](Block& b) {
         dspGetFixPtDataTypeIDFromAttribs(b, 1, 16, 4, OVERRIDE_DTYPE_FOLLOW_INPUT);
       }},
      {"output port following input 0", lost, 0,
       [](Block& b) {
         dspSetOutputPortFixpt(b, 0, 16, 4, SIGNED_STAT_SIGNED, OVERRIDE_DTYPE_FOLLOW_INPUT, 0);
       }},
      {"output port override form", lost, 0,
       [](Block& b) { dspSetOutputPortFixptOverride(b, 0, 16, 4, SIGNED_STAT_SIGNED, 1, 0); }},
      {"autonomous output, override for fixed point", 0, 0,
       [&](Block& b) {
         b.state().dataTypeOverride = FXP_DT_OVERRIDE_DOUBLES;
         // With the scope limited to fixed point, the identifier must be classified before the
         // override can be applied to it, and that needs the missing properties.
         b.state().dataTypeOverrideAppliesTo = FXP_DT_OVERRIDE_FIXPT_TYPES;
         dspSetAutonomousOutputPortDT(b, 0, noRecord, SCALEDOVERRIDE_IGNORE);
       }},
      {"sum rule with the output port's type", 4, noRecord,
       [&](Block& b) {
         int id = -99;
         dspComputeAccumInternalRuleAsSum(b, 1, signs, 0, 0, FXP_ROUND_ZERO, FXP_OVERFLOW_WRAP,
                                          nullptr, inputs, &id);
       }},
      {"two-input sum rule", noRecord, 0,
       [](Block& b) {
         unsigned int w = 0;
         int f = 0;
         dspComputeAccumInternalRuleAsTwoInputSignedSum(b, &w, &f, 16, 4, 16, 4, FXP_ROUND_ZERO,
                                                        FXP_OVERFLOW_WRAP);
       }},
      {"compiled information", 0, 0,
       [&](Block& b) {
         dspGetCompiledFixedPointInfoStruct(b, {{"x", 4}, {"y", noRecord}});
       }},
      {"port complexity", noRecord, 0,
       [](Block& b) { DSP_FIXPT_HS11_CheckandSetPortComplexity(b, 0, 1, 0); }},
      {"any fixed-point port", 0, noRecord, [](Block& b) { anyInputOrOutputDtypesFixpt(b); }},
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    Block b;
    b.input(Port{}.type(e.input0)).output(Port{}.type(e.output0));
    EXPECT_RAISES(e.call(b), "dataTypeUnknown");
    // A raise must also undo what the call had set up: no block context stays bound and no sum
    // client stays alive, whichever entry raised.
    EXPECT_EQ(kit::boundBlockContexts(), 0);
    EXPECT_EQ(kit::liveSumClients(), 0);
  }
}

}  // namespace
}  // namespace KelvoSimCommon
