// Compiled fixed-point information, complexity propagation and the any-port fixed-point test.

#include <gtest/gtest.h>

#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "kelvo_host/gtest.h"
#include "kelvo_sim_common/fixpt.h"

namespace KelvoSimCommon {
namespace {

using kelvo::host::Block;
using kelvo::host::Port;
using kelvo::test::HostTest;
namespace kit = kelvo::host;
namespace api = matrix::detail::noninlined::ost_array_api;

class CompiledInfoTest : public HostTest {};

// The structure's fields as (name, text) pairs, in field order.
std::vector<std::pair<std::string, std::string>> fields(const ostArray_tag* s) {
  std::vector<std::pair<std::string, std::string>> out;
  for (int f = 0; f < api::ostGetNumberOfFields(s); ++f) {
    char* text = api::ostArrayToString(api::ostGetFieldByNumber(s, 0, f));
    // The text is copied before it is freed, and a field without text gets a marker, because a
    // std::string must not be built from a null pointer.
    out.emplace_back(api::ostGetFieldNameByNumber(s, f), text == nullptr ? "(not text)" : text);
    api::ostFree(text);
  }
  return out;
}

TEST_F(CompiledInfoTest, FieldsHoldTheHostsNamesInMapOrder) {
  // The path given here is what the host must see as context in each query checked below.
  Block b("Filter", "model/Filter");
  const int s32 = kit::registerType(kit::fixpt(true, 32, 0));
  const int s40 = kit::registerType(kit::fixpt(true, 40, 0));
  const int usd = kit::registerType(kit::scaledDouble(false, 8, -2));
  // Extremes in one type: 128 bits is the widest the host registers, fraction length -2147483647
  // negates to the largest int exponent, and the slope has 17 significant digits that must come
  // back unrounded.
  const int odd =
      kit::registerType(kit::fixpt(true, 128, -2147483647).slope(1.2345678901234567).bias(-1e300));
  // 4 and 0 are the built-in int16 and double; int16 is expected back as plain fixed point with 16
  // bits, not under a name of its own. The entries are listed out of order, so the map does the
  // sorting.
  const std::map<std::string, int> types{{"b", s32},         {"a", s40}, {"Z", usd},
                                         {"accumulator", 4}, {"out", 0}, {"wide", odd}};
  const kit::ArrayPtr info(dspGetCompiledFixedPointInfoStruct(b, types));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(api::ostGetM(info.get()), 1u);
  EXPECT_EQ(api::ostGetN(info.get()), 1u);
  const std::vector<std::pair<std::string, std::string>> expected{
      {"Z", "unsigned scaled double, 8 bits, -2 fraction bits"},  // byte order: upper case first
      {"a", "signed fixed point, 40 bits, 0 fraction bits"},
      {"accumulator", "signed fixed point, 16 bits, 0 fraction bits"},
      {"b", "signed fixed point, 32 bits, 0 fraction bits"},
      {"out", "double"},
      {"wide",
       "signed fixed point, 128 bits, -2147483647 fraction bits, slope 1.2345678901234567, bias "
       "-1e+300"},  // longer than the first buffer
  };
  EXPECT_EQ(fields(info.get()), expected);
  for (const std::string& context : kit::managerQueryContexts()) EXPECT_EQ(context, "model/Filter");
  // Every name is asked for through the block's bound properties (the "wide" one twice: its first
  // buffer was too small).
  EXPECT_EQ(kit::typeNameContexts(), std::vector<std::string>(types.size() + 1, "model/Filter"));
  EXPECT_EQ(kit::boundBlockContexts(), 0);
}

TEST_F(CompiledInfoTest, NamesAsLongAsTheNamingBufferKeepTheirLastCharacter) {
  // The first buffer holds 64 characters with the terminator; the bias's digits set each name's
  // length: one short of it, exactly it, then exactly the size each growth left.
  const std::string base = "signed fixed point, 16 bits, 0 fraction bits, slope 2, bias ";
  struct Case {
    const char* field;
    double bias;
    std::size_t length;
  };
  // The fixed part of the name is 60 characters, so three digits make 63 and, with the terminator,
  // fill the 64 exactly; four digits make 64 and are one too long.
  const Case cases[] = {{"a", 123, 63}, {"b", 1234, 64}, {"c", 12345, 65}, {"d", 123456, 66}};
  std::map<std::string, int> types;
  std::vector<std::pair<std::string, std::string>> expected;
  for (const Case& c : cases) {
    types[c.field] = kit::registerType(kit::fixpt(true, 16, 0).slope(2).bias(c.bias));
    // Going through long gives 123; std::to_string of the double would give 123.000000.
    expected.emplace_back(c.field, base + std::to_string(static_cast<long>(c.bias)));
    // Stops the test if the text itself is not of the length the case is about, since the buffer
    // limits would then go untested.
    ASSERT_EQ(expected.back().second.size(), c.length) << c.field;
  }
  Block b;
  const kit::ArrayPtr info(dspGetCompiledFixedPointInfoStruct(b, types));
  EXPECT_EQ(fields(info.get()), expected);
  // The 63-character name is asked for once, each longer one twice (too long for the buffer).
  EXPECT_EQ(kit::typeNameContexts().size(), 7u);
}

TEST_F(CompiledInfoTest, EmptyMapsAndUnknownTypesRaiseAndLeaveNothing) {
  Block b;
  const int noRecord = kit::registerType(kit::DataType{}.noRecord());
  // An empty map has its own report; it does not yield an empty structure.
  EXPECT_RAISES(dspGetCompiledFixedPointInfoStruct(b, {}), "invalidUsageNoFXPProperty");
  // b fails between two good types, so a may already be in the structure when the raise comes and
  // has to be released with it.
  EXPECT_RAISES(dspGetCompiledFixedPointInfoStruct(b, {{"a", 4}, {"b", noRecord}, {"c", 5}}),
                "dataTypeUnknown");
  // 500 was not handed out by any registration here and -1 only marks a dynamically typed port, so
  // neither can be named.
  EXPECT_RAISES(dspGetCompiledFixedPointInfoStruct(b, {{"a", 500}}), "dataTypeUnknown");
  EXPECT_RAISES(dspGetCompiledFixedPointInfoStruct(b, {{"a", -1}}), "dataTypeUnknown");
  EXPECT_EQ(kit::boundBlockContexts(), 0);
}

TEST_F(CompiledInfoTest, FailedHostArraysLeaveNothing) {
  Block b;
  // k picks which array request fails. The result needs a structure and a text for each of two
  // fields, so 1 to 3 breaks it at different stages of the build.
  for (long k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    kit::failAcquisition(k, kit::FailMode::Once, kit::Resource::Array);
    EXPECT_THROW(dspGetCompiledFixedPointInfoStruct(b, {{"a", 4}, {"b", 5}}), std::bad_alloc);
    kit::clearFailurePlan();
  }
}

class PortComplexityTest : public HostTest {};

TEST_F(PortComplexityTest, ComplexityPropagatesBetweenPortZeroOfEachSide) {
  const int ufix = kit::registerType(kit::fixpt(false, 8, 3));
  const int usd = kit::registerType(kit::scaledDouble(false, 8, 3));
  const int sfix = kit::registerType(kit::fixpt(true, 8, 3));
  constexpr const char* kNone = "";
  struct Case {
    const char* label;
    // A direction of 0 names an input port, 1 an output port. The complexity asked for is stored
    // as 0 or 1: -1 ends up as 1.
    int port, complexity, direction;
    int inType, outType;
    int in0, out0;  // complexity of port 0 of each side before the call (named port included)
    const char* key;
    // The named port is set before the checks, so it keeps its new value after a raise. Complex
    // uint8 input: input 0 goes from -1 to 1, the unsigned check raises, and output 0 stays -1.
    // Without a raise, a side still at -1 takes the other's value: with int8, input 1 and output
    // -1 end as 1 and 1.
    int in0After, out0After;
  } const cases[] = {
      {"complex int8 input", 0, 1, 0, 2, 2, -1, -1, kNone, 1, 1},
      {"complex uint8 input", 0, 1, 0, 3, 2, -1, -1, "unsgnFixptNotReal", 1, -1},
      {"complexity -1 counts as complex", 0, -1, 0, 5, 2, 0, 0, "unsgnFixptNotReal", 1, 0},
      {"complex unsigned scaled double", 0, 1, 0, usd, 2, 0, 0, "unsgnFixptNotReal", 1, 0},
      {"complex unsigned output", 0, 1, 1, 2, ufix, 0, 0, "unsgnFixptNotReal", 0, 1},
      {"real unsigned input", 0, 0, 0, ufix, 2, 1, -1, kNone, 0, 0},
      {"complex boolean", 0, 1, 0, 8, 8, -1, 0, "outputNotComplexInCplx", 1, 0},
      {"complex signed fixed point", 0, 1, 0, sfix, 0, -1, 1, kNone, 1, 1},
      {"inherited input takes the output", 0, 1, 1, 0, 0, -1, 0, kNone, 1, 1},
      {"inherited output takes the input", 0, 0, 0, 0, 0, 1, -1, kNone, 0, 0},
      {"both real", 0, 0, 1, 0, 0, 0, 1, kNone, 0, 0},
      {"real input, complex output", 0, 0, 0, 0, 0, 1, 1, "outNotRealInReal", 0, 1},
      {"complex input, real output", 0, 0, 1, 0, 0, 1, 1, "outputNotComplexInCplx", 1, 0},
      {"dynamic input type", 0, 1, 0, -1, 0, -1, -1, kNone, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Block b;
    b.input(Port{}.type(c.inType).complex(static_cast<sysobj::PortComplexity>(c.in0)))
        .output(Port{}.type(c.outType).complex(static_cast<sysobj::PortComplexity>(c.out0)));
    const auto call = [&] {
      DSP_FIXPT_HS11_CheckandSetPortComplexity(b, c.port, c.complexity, c.direction);
    };
    if (*c.key != '\0') {
      EXPECT_RAISES(call(), c.key);
    } else {
      call();
    }
    EXPECT_EQ(b.in(0).complexity, c.in0After);
    EXPECT_EQ(b.out(0).complexity, c.out0After);
  }
}

// The same complex uint8 request raises on port 0; on port 1 it is stored, and the propagation
// still runs between input 0 and output 0.
TEST_F(PortComplexityTest, OnlyTheNamedPortIsSetButPortZeroIsChecked) {
  Block b;
  b.input(Port{}.type(BUILTIN_DTYPE_INT8).complex(sysobj::SIGNAL_COMPLEXITY_INHERITED))
      .input(Port{}.type(BUILTIN_DTYPE_UINT8).complex(sysobj::SIGNAL_REAL))
      .output(Port{}.type(BUILTIN_DTYPE_INT8).complex(sysobj::SIGNAL_COMPLEX));
  DSP_FIXPT_HS11_CheckandSetPortComplexity(b, 1, 1, 0);  // uint8 port 1 is not checked
  EXPECT_EQ(b.in(1).complexity, 1);
  EXPECT_EQ(b.in(0).complexity, 1);  // port 0 inherited the output's
}

TEST_F(PortComplexityTest, AnyFixedPointPort) {
  const int sd = kit::registerType(kit::scaledDouble(true, 16, 4));
  // Registered, yet floating point: being registered does not by itself make a type fixed point.
  // Scaled double, in contrast, counts.
  const int doubleMode = kit::registerType(kit::DataType{}.mode(FXP_DT_DOUBLE).word(64));
  struct Case {
    const char* label;
    std::vector<int> inputs, outputs;
    unsigned char expected;
  } const cases[] = {
      {"no ports", {}, {}, 0},
      {"floating point, boolean and dynamic", {0, 1, -1}, {8, doubleMode, -1}, 0},
      {"one int16 output", {0, 1}, {0, 4}, 1},
      {"a scaled-double input", {-1, sd}, {0}, 1},
      {"uint32 input", {7}, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Block b;
    for (int t : c.inputs) b.input(Port{}.type(t));
    for (int t : c.outputs) b.output(Port{}.type(t));
    EXPECT_EQ(anyInputOrOutputDtypesFixpt(b), c.expected);
  }
}

}  // namespace
}  // namespace KelvoSimCommon
