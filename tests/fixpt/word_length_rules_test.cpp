// Word and fraction length rules: hardware fitting, accumulator, adder and product rules, the
// internal-rule reports and the two sum rules.

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <ostream>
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

// The embedded cases round up within this list, so 9 needs 16 and 33 needs 64. 64 is the width
// that a clamped accumulator or adder result falls back to.
const std::vector<unsigned int> kCpuSizes{8, 16, 32, 64};

// A block whose input port 0 has `input0` and whose model targets the given hardware.
struct RuleBlock {
  // The defaults keep special cases out of a test: the ASIC device takes any word length as it is,
  // and input type 4 is neither 0 (double) nor 1 (single), which the accumulator and product rules
  // answer with fixed widths. A test that wants rounding to hardware sizes must pass the embedded
  // device itself.
  explicit RuleBlock(int deviceType = FXP_HW_DEVICE_ASIC,
                     std::vector<unsigned int> sizes = kCpuSizes, int input0 = 4) {
    b.input(Port{}.type(input0)).output(Port{}.type(BUILTIN_DTYPE_DOUBLE));
    b.state().prodHWDeviceType = deviceType;
    b.state().prodHWIntegerSizes = std::move(sizes);
  }
  Block b{"Accumulate", "model/Accumulate"};
};

class WordLengthRulesTest : public HostTest {};

// Runs `call`, which must raise `key` with `args` when `raises` and return normally otherwise.
template <class F, class... A>
void runRule(bool raises, F call, const char* key, A... args) {
  // EXPECT_RAISES consumes the expected raise, so the caller goes on to check the result variables
  // in both branches. The rules under test must therefore have stored their results before they
  // report.
  if (raises) {
    EXPECT_RAISES(call(), key, args...);
  } else {
    call();
  }
}

// Two operands of a rule on a block with the hardware and input port 0 given.
struct TwoOperands {
  int device;
  int input0;
  unsigned int wa;
  int fa;
  unsigned int wb;
  int fb;
};

// Lets SCOPED_TRACE print the operands of a failing case as word/fraction pairs, such as 16/15 and
// 8/2. It must stay in the namespace of TwoOperands, where argument-dependent lookup finds it from
// inside gtest's Message.
std::ostream& operator<<(std::ostream& os, const TwoOperands& o) {
  return os << "device " << o.device << ", input 0 type " << o.input0 << ", " << o.wa << '/' << o.fa
            << " and " << o.wb << '/' << o.fb;
}

// On the embedded device the answer is the smallest listed size that holds n: 0 and 8 give 8, 9
// gives 16. When no size is large enough the call returns false and hands n back unchanged, as
// with 65. An empty list means no limit, and the other device types accept n without looking at
// the list.
TEST_F(WordLengthRulesTest, AvailableHardwareWordLengthByDevice) {
  struct Case {
    int device;
    std::vector<unsigned int> sizes;
    unsigned int n;
    bool fits;
    unsigned int available;
  } const cases[] = {
      {FXP_HW_DEVICE_EMBEDDED, kCpuSizes, 0, true, 8},
      {FXP_HW_DEVICE_EMBEDDED, kCpuSizes, 1, true, 8},
      {FXP_HW_DEVICE_EMBEDDED, kCpuSizes, 8, true, 8},
      {FXP_HW_DEVICE_EMBEDDED, kCpuSizes, 9, true, 16},
      {FXP_HW_DEVICE_EMBEDDED, kCpuSizes, 33, true, 64},
      {FXP_HW_DEVICE_EMBEDDED, kCpuSizes, 64, true, 64},
      {FXP_HW_DEVICE_EMBEDDED, kCpuSizes, 65, false, 65},
      {FXP_HW_DEVICE_EMBEDDED, kCpuSizes, UINT_MAX, false, UINT_MAX},
      {FXP_HW_DEVICE_EMBEDDED, {}, 200, true, 200},  // a processor without size limits
      {FXP_HW_DEVICE_ASIC, kCpuSizes, 65, true, 65},
      {FXP_HW_DEVICE_FPGA, kCpuSizes, 3, true, 3},
      {7, kCpuSizes, 200, true, 200},  // a device type off the list holds anything
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "device " << c.device << ", n " << c.n);
    RuleBlock r(c.device, c.sizes);
    // No case expects 12345, so a call that leaves its output unwritten fails the check, also when
    // it returns false.
    unsigned int available = 12345;
    EXPECT_EQ(dspGetAvailableProdHWWordLength(r.b, c.n, available), c.fits);
    EXPECT_EQ(available, c.available);
    // The answer depends on the device type alone: the embedded case with an empty size list still
    // expects true.
    EXPECT_EQ(dspNeedToCheckHWImplementationSettings(r.b), c.device == FXP_HW_DEVICE_EMBEDDED);
  }
}

struct AccumCase {
  int device;
  std::vector<unsigned int> sizes;
  int input0;
  unsigned int wi;
  int fi;
  unsigned int additions;
  bool fit;
  unsigned int wa;
  int fa;
  // The 128-bit limit applies to the final width, after fitting. 130 bits plus one guard bit on
  // sizes {8, 16} is cut to 16 and raises nothing, while 201 bits rounded up to 256 does raise.
  bool tooWide;  // "accWordLenGT128"
};

// The word grows by 1 + floor(log2(additions)) guard bits and the fraction stays. Three additions
// give 16 + 1 + 1 = 18, four give 16 + 2 + 1 = 19, and UINT_MAX gives 16 + 31 + 1 = 48. Zero
// additions return the input as it is. With fit set, the embedded device then rounds 17 up to 32,
// or takes its largest size if none is wide enough.
TEST_F(WordLengthRulesTest, AccumulatorGrowsByTheAdditions) {
  constexpr int kAsic = FXP_HW_DEVICE_ASIC;
  constexpr int kCpu = FXP_HW_DEVICE_EMBEDDED;
  // clang-format off
  const AccumCase cases[] = {
      {kAsic, kCpuSizes, 4, 16, 15, 0, true, 16, 15, false},
      {kAsic, kCpuSizes, 4, 16, 15, 1, false, 17, 15, false},
      {kAsic, kCpuSizes, 4, 16, 15, 2, false, 18, 15, false},
      {kAsic, kCpuSizes, 4, 16, 15, 3, false, 18, 15, false},
      {kAsic, kCpuSizes, 4, 16, 15, 4, false, 19, 15, false},
      {kAsic, kCpuSizes, 4, 16, 15, 1023, false, 26, 15, false},
      {kAsic, kCpuSizes, 4, 16, 15, 1024, false, 27, 15, false},
      {kAsic, kCpuSizes, 4, 16, 15, UINT_MAX, true, 48, 15, false},
      {kAsic, kCpuSizes, 0, 16, 15, 5, true, 64, 0, false},   // double input 0
      {kAsic, kCpuSizes, 1, 16, 15, 5, true, 32, 0, false},   // single input 0
      {kAsic, kCpuSizes, 4, 120, 3, 255, true, 128, 3, false},
      {kAsic, kCpuSizes, 4, 120, 3, 256, true, 129, 3, true},
      {kAsic, kCpuSizes, 4, 200, 0, 0, true, 200, 0, false},  // no additions, no limit
      {kCpu, kCpuSizes, 4, 16, 15, 1, true, 32, 15, false},
      {kCpu, kCpuSizes, 4, 16, 15, 1, false, 17, 15, false},
      {kCpu, kCpuSizes, 4, 100, 2, 1, true, 64, 2, false},   // no size holds it: the largest
      {kCpu, {8, 16}, 4, 130, 2, 1, true, 16, 2, false},
      {kCpu, {8, 16, 32, 256}, 4, 200, 2, 1, true, 256, 2, true},
      {kCpu, {8, 16, 32, 256}, 4, 120, 2, 255, false, 128, 2, false},
      {kAsic, kCpuSizes, 4, UINT_MAX, -5, 1, false, UINT_MAX, -5, true},  // saturated, not wrapped
  };
  // clang-format on
  for (const AccumCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "device " << c.device << ", input " << c.wi << '/' << c.fi
                                    << ", additions " << c.additions << ", fit " << c.fit);
    RuleBlock r(c.device, c.sizes, c.input0);
    unsigned int wa = 0;
    // No case expects a fraction of -99, so a rule that never writes it is noticed.
    int fa = -99;
    runRule(
        c.tooWide,
        [&] { dspComputeAccumWordAndFracLength(r.b, c.wi, c.fi, wa, fa, c.additions, c.fit); },
        "accWordLenGT128");
    // These hold after a raise too: for 120 bits and 256 additions the caller must see 129/3 as
    // well as the report.
    EXPECT_EQ(wa, c.wa);
    EXPECT_EQ(fa, c.fa);
    // With no additions or a floating-point input 0 the result is settled early, so the rule must
    // not query the hardware at all. The host's journal shows whether it did.
    if (c.additions == 0 || c.input0 <= 1) {
      EXPECT_EQ(r.b.state().journal.count("ssGetProdHWDeviceInfo"), 0u);
    }
  }
}

// Checks both sides of each power of two, where a rounding slip in the logarithm would show.
// Around 8, the counts 7, 8 and 9 need 3, 4 and 4 bits.
TEST_F(WordLengthRulesTest, GuardBitsAreTheFloorOfLog2OfEveryAdditionCount) {
  RuleBlock r;
  for (unsigned int k = 0; k < 32; ++k) {
    for (const unsigned int n : {1u << k, (1u << k) - 1u, (1u << k) + 1u}) {
      // For k = 0 the middle count is 0, for which log2 has no value; the table above covers zero
      // additions.
      if (n == 0) continue;
      SCOPED_TRACE(n);
      unsigned int wa = 0;
      int fa = 0;
      // An input width of 0 leaves only the guard bits in wa. They reach 32 at most, far below the
      // 128-bit limit, so no count raises.
      dspComputeAccumWordAndFracLength(r.b, 0, 0, wa, fa, n, false);
      EXPECT_EQ(wa, static_cast<unsigned int>(std::bit_width(n)));  // 1 + floor(log2(n))
    }
  }
}

// The fraction is the larger of the two, and the word is that fraction plus the larger integer
// part plus one carry bit. For 16/15 and 8/2 the integer parts are 1 and 6, so the word is 6 + 15
// + 1 = 22. A negative fraction widens the integer part: 16/-2 has 18 integer bits, giving 18 + 0
// + 1 = 19. There is no fit flag: the embedded device always gets a listed size, here 32 for 22.
TEST_F(WordLengthRulesTest, AdderKeepsTheLargerFractionAndIntegerPart) {
  constexpr int kAsic = FXP_HW_DEVICE_ASIC;
  constexpr int kCpu = FXP_HW_DEVICE_EMBEDDED;
  struct Case {
    TwoOperands in;
    unsigned int wo;
    int fo;
    bool tooWide;  // "accWordLenGT128"
  } const cases[] = {
      {{kAsic, 4, 16, 15, 8, 2}, 22, 15, false},
      {{kAsic, 4, 16, -2, 8, 0}, 19, 0, false},
      {{kAsic, 4, 8, 10, 8, 0}, 19, 10, false},   // more fraction than word
      {{kAsic, 0, 16, 15, 8, 2}, 22, 15, false},  // no floating-point special case
      {{kCpu, 4, 16, 15, 8, 2}, 32, 15, false},
      {{kCpu, 4, 100, 0, 8, 0}, 64, 0, false},  // no size holds 101: the largest
      {{kAsic, 4, 127, 0, 1, 0}, 128, 0, false},
      {{kAsic, 4, 128, 0, 1, 0}, 129, 0, true},
      {{kAsic, 4, 16, INT_MIN, 16, INT_MAX}, UINT_MAX, INT_MAX, true},  // saturated, not wrapped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in);
    RuleBlock r(c.in.device, kCpuSizes, c.in.input0);
    unsigned int wo = 0;
    int fo = -99;
    runRule(
        c.tooWide,
        [&] { dspComputeAdderWordAndFracLength(r.b, c.in.wa, c.in.fa, c.in.wb, c.in.fb, wo, fo); },
        "accWordLenGT128");
    EXPECT_EQ(wo, c.wo);
    EXPECT_EQ(fo, c.fo);
  }
}

TEST_F(WordLengthRulesTest, AdderResultsMayOverwriteItsOperands) {
  RuleBlock r;
  unsigned int w = 16;
  int f = 15;
  const unsigned int wb = 8;
  const int fb = 2;
  // w and f are both the first operand and the result. The rule must finish with the operand
  // values before it stores either result; the expected 22/15 is what separate variables give in
  // the table above.
  dspComputeAdderWordAndFracLength(r.b, w, f, wb, fb, w, f);
  EXPECT_EQ(w, 22u);
  EXPECT_EQ(f, 15);
}

// Word lengths and fractions are added, and without full width one bit is dropped: 16 + 16 - 1 =
// 31. Fractions saturate at INT_MIN and INT_MAX instead of wrapping. Unlike the accumulator, a
// product too wide for the embedded sizes is not cut to the largest one: 40 + 40 = 80 is kept and
// reported.
TEST_F(WordLengthRulesTest, ProductAddsTheOperands) {
  constexpr int kAsic = FXP_HW_DEVICE_ASIC;
  constexpr int kCpu = FXP_HW_DEVICE_EMBEDDED;
  struct Case {
    TwoOperands in;
    bool fullWidth, fit;
    unsigned int wp;
    int fp;
    bool unsupported;  // "outProdWdLenUnsupHdwr" with wp
  } const cases[] = {
      {{kAsic, 4, 16, 15, 16, 15}, false, false, 31, 30, false},
      {{kAsic, 4, 16, 15, 16, 15}, true, false, 32, 30, false},
      {{kAsic, 4, 100, 0, 100, 0}, true, true, 200, 0, false},  // no 128 limit
      {{kAsic, 0, 16, 15, 16, 15}, true, true, 64, 0, false},
      {{kAsic, 1, 16, 15, 16, 15}, true, true, 32, 0, false},
      {{kCpu, 4, 16, 15, 16, 15}, false, true, 32, 30, false},
      {{kCpu, 4, 16, 15, 16, 15}, false, false, 31, 30, false},
      {{kCpu, 4, 40, 3, 40, -1}, true, true, 80, 2, true},
      {{kAsic, 4, 0, 0, 0, 0}, false, false, 0, 0, false},  // no bits: 0, not a wrapped -1
      {{kAsic, 4, 8, INT_MAX, 8, INT_MAX}, false, false, 15, INT_MAX, false},
      {{kAsic, 4, 8, INT_MIN, 8, -5}, false, false, 15, INT_MIN, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in << ", full width " << c.fullWidth << ", fit " << c.fit);
    RuleBlock r(c.in.device, kCpuSizes, c.in.input0);
    unsigned int wp = 0;
    int fp = -99;
    runRule(
        c.unsupported,
        [&] {
          dspComputeProdOutWordAndFracLength(r.b, c.in.wa, c.in.fa, c.in.wb, c.in.fb, wp, fp,
                                             c.fullWidth, c.fit);
        },
        "outProdWdLenUnsupHdwr", static_cast<long long>(c.wp));
    // In the raising case the unfitted 80/2 must still reach the caller, and the report carries
    // the same 80.
    EXPECT_EQ(wp, c.wp);
    EXPECT_EQ(fp, c.fp);
  }
}

// The setters do no range check of their own: each call raises, even for word length 0. Device
// type 0 selects the first key and the other values tried, listed or not, select the second.
TEST_F(WordLengthRulesTest, InternalRuleReportsFollowTheDeviceType) {
  using Setter = void (*)(BlockAdaptor*, ProductPrefix, unsigned int);
  struct Case {
    Setter setter;
    const char* fixedSizes;
    const char* other;
  } const setters[] = {
      {dspSetAccumInternalRuleErr, "accWdLenUnsupHdwr", "accWdLenTooBig"},
      {dspSetOutputInternalRuleErr, "outWordLenUnsupportHdwr", "outWdLenTooBig"},
      {dspSetProdOutInternalRuleErr, "outProdWdLenUnsupHdwr", "outProdWdLenTooBig"},
  };
  for (const Case& c : setters) {
    for (const int device : {0, 1, 2, 7, -1}) {
      // The expected key and argument ignore the prefix, so no prefix, even one cast from an
      // arbitrary number, may change the report.
      for (const int prefix : {15, 0, 99}) {
        // UINT_MAX must arrive in the report as 4294967295 and not as -1, hence the widening to
        // long long in the expectation.
        for (const unsigned int wl : {0u, 129u, UINT_MAX}) {
          SCOPED_TRACE(testing::Message() << c.other << ", device " << device << ", prefix "
                                          << prefix << ", word length " << wl);
          RuleBlock r(device);
          EXPECT_RAISES(c.setter(r.b, static_cast<ProductPrefix>(prefix), wl),
                        device == 0 ? c.fixedSizes : c.other, static_cast<long long>(wl));
        }
      }
    }
  }
}

class SumRulesTest : public HostTest {
 protected:
  // Runs after each test body and before the HostTest part is destroyed. Every sum client a rule
  // opened must be closed by then, also on the paths that raise.
  ~SumRulesTest() override { EXPECT_EQ(kit::liveSumClients(), 0); }
};

// Gives the bare property record without registering the type, since the sum rule takes its
// operands as records and not as identifiers.
fxpDataTypeProp record(kit::DataType t) { return t.prop; }

// The rule registers the accumulator type and returns its identifier. Two 16/15 and 8/2 inputs
// give 22/15, and three 16/15 inputs need two more bits, 18. At the cap the fraction pays: 128/10
// twice would need 129/10 and becomes 128/9. The type of input port 0, not the records, decides
// whether the result is fixed point or scaled double.
TEST_F(SumRulesTest, SumOfInputsGivesTheFullPrecisionAccumulator) {
  const int sd = kit::registerType(kit::scaledDouble(true, 16, 15));
  struct Case {
    const char* label;
    std::vector<fxpDataTypeProp> inputs;
    std::vector<fxpSign> signs;
    int input0;
    test::BinaryPoint expected;
  } const cases[] = {
      // The host's selection is tested with the host; here: what reaches it and what is registered.
      // clang-format off
      {"two signed", {record(kit::fixpt(true, 16, 15)), record(kit::fixpt(true, 8, 2))},
       {FXP_SIGN_PLUS, FXP_SIGN_PLUS}, 4, {FXP_DT_FIXPT, 1, 22, 15}},
      {"three inputs", {record(kit::fixpt(true, 16, 15)), record(kit::fixpt(true, 16, 15)),
                        record(kit::fixpt(true, 16, 15))},
       {FXP_SIGN_PLUS, FXP_SIGN_PLUS, FXP_SIGN_PLUS}, 4, {FXP_DT_FIXPT, 1, 18, 15}},
      {"signs reach the host", {record(kit::fixpt(false, 8, 0)), record(kit::fixpt(false, 8, 0))},
       {FXP_SIGN_PLUS, FXP_SIGN_MINUS}, 4, {FXP_DT_FIXPT, 1, 10, 0}},
      {"capped at 128 bits", {record(kit::fixpt(true, 128, 10)), record(kit::fixpt(true, 128, 10))},
       {FXP_SIGN_PLUS, FXP_SIGN_PLUS}, 4, {FXP_DT_FIXPT, 1, 128, 9}},
      {"scaled-double input port 0", {record(kit::fixpt(true, 16, 15)), record(kit::fixpt(true, 8, 2))},
       {FXP_SIGN_PLUS, FXP_SIGN_PLUS}, sd, {FXP_DT_SCALED_DOUBLE, 1, 22, 15}},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Block b;
    b.input(Port{}.type(c.input0)).output(Port{}.dynamic());
    // The cases are const and the rule takes plain pointers, so each call works on its own copies.
    std::vector<fxpDataTypeProp> inputs = c.inputs;
    std::vector<fxpSign> signs = c.signs;
    int id = -99;
    dspComputeAccumInternalRuleAsSum(b, static_cast<int>(inputs.size()), signs.data(), 1, 0,
                                     FXP_ROUND_FLOOR, FXP_OVERFLOW_WRAP, nullptr, inputs.data(),
                                     &id);
    expectRegistered(id, c.expected);
  }
}

TEST_F(SumRulesTest, SumOfInputsCanTakeTheOutputPortsType) {
  const int sfix32 = kit::registerType(kit::fixpt(true, 32, 10));
  fxpDataTypeProp inputs[] = {record(kit::fixpt(true, 16, 15)), record(kit::fixpt(true, 8, 2))};
  fxpSign signs[] = {FXP_SIGN_PLUS, FXP_SIGN_PLUS};
  {
    Block b;
    b.input(Port{}.type(BUILTIN_DTYPE_INT16))
        .output(Port{}.type(BUILTIN_DTYPE_DOUBLE))
        .output(Port{}.type(sfix32));
    int id = -99;
    // The port argument 1 picks sfix32 over the double on output 0. The registered accumulator is
    // still the 22/15 of the inputs and not the port's own 32/10.
    dspComputeAccumInternalRuleAsSum(b, 2, signs, 0, 1, FXP_ROUND_ZERO, FXP_OVERFLOW_SATURATE,
                                     nullptr, inputs, &id);
    expectRegistered(id, {FXP_DT_FIXPT, 1, 22, 15});
  }
  {
    // A double output type makes the accumulator double; a double input 0 then gives double.
    Block b;
    b.input(Port{}.type(BUILTIN_DTYPE_DOUBLE)).output(Port{}.type(BUILTIN_DTYPE_DOUBLE));
    int id = -99;
    dspComputeAccumInternalRuleAsSum(b, 2, signs, 0, 0, FXP_ROUND_ZERO, FXP_OVERFLOW_SATURATE,
                                     nullptr, inputs, &id);
    EXPECT_EQ(id, 0);
  }
  const int noRecord = kit::registerType(kit::DataType{}.noRecord());
  // An unresolved type (-1) and a registered identifier without a property record must end in the
  // same report.
  for (const int output : {-1, noRecord}) {
    SCOPED_TRACE(output);
    Block b;
    b.input(Port{}.type(BUILTIN_DTYPE_INT16)).output(Port{}.type(output));
    int id = -99;
    EXPECT_RAISES(dspComputeAccumInternalRuleAsSum(b, 2, signs, 0, 0, FXP_ROUND_ZERO,
                                                   FXP_OVERFLOW_SATURATE, nullptr, inputs, &id),
                  "dataTypeUnknown");
    // On this path nothing is stored: the caller's identifier keeps its old value.
    EXPECT_EQ(id, -99);
  }
}

// Works like the sum of inputs but returns the lengths instead of an identifier. For 2/1 and 128/0
// the exact sum needs 128 + 1 + 1 = 130 bits with fraction 1; the cap at 128 removes two fraction
// bits and leaves -1. A scaled-double input 0 gives the fixed-point lengths, while double and
// single give 64/0 and 32/0.
TEST_F(SumRulesTest, TwoInputSignedSum) {
  const int sd = kit::registerType(kit::scaledDouble(false, 8, 0));
  struct Case {
    const char* label;
    int input0;
    unsigned int wa;
    int fa;
    unsigned int wb;
    int fb;
    unsigned int w;
    int f;
  } const cases[] = {
      {"equal operands", 4, 16, 15, 16, 15, 17, 15},
      {"negative fraction", 4, 16, -2, 8, 0, 19, 0},
      {"dynamic input 0, capped", -1, 2, 1, 128, 0, 128, -1},
      {"scaled-double input 0", sd, 16, 15, 8, 2, 22, 15},
      {"double input 0", 0, 16, 15, 8, 2, 64, 0},
      {"single input 0", 1, 16, 15, 8, 2, 32, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Block b;
    b.input(Port{}.type(c.input0));
    unsigned int w = 0;
    int f = 0;
    // The result pointers come before the operands here, the reverse of the adder and product
    // rules.
    dspComputeAccumInternalRuleAsTwoInputSignedSum(b, &w, &f, c.wa, c.fa, c.wb, c.fb,
                                                   FXP_ROUND_NEAREST, FXP_OVERFLOW_WRAP);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(f, c.f);
  }
}

TEST_F(SumRulesTest, TwoInputSignedSumReportsWithItsStartingValuesAndFreesEverything) {
  // Must be registered before the loop, because one case makes the host refuse registrations.
  const int noRecord = kit::registerType(kit::DataType{}.noRecord());
  struct Case {
    const char* label;
    int input0;
    unsigned int wa;
    bool failAllocation, refuse;
    const char* key;
  } const cases[] = {
      {"allocation fails", 4, 16, true, false, "memoryAllocationFailed"},
      {"signed 1 bit", -1, 1, false, false, "wordLenNot2To128"},
      {"signed 129 bits", 4, 129, false, false, "wordLenNot2To128"},
      {"refused registration", 4, 16, false, true, "fixptTypeRegError"},
      {"input 0 without record", noRecord, 16, false, false, "dataTypeUnknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Block b;
    b.input(Port{}.type(c.input0));
    kit::refuseRegistrations(c.refuse);
    // Only the first allocation fails, and only once.
    if (c.failAllocation) kit::failAcquisition(1, kit::FailMode::Once, kit::Resource::Allocation);
    unsigned int w = 0;
    int f = 0;
    EXPECT_RAISES(dspComputeAccumInternalRuleAsTwoInputSignedSum(
                      b, &w, &f, c.wa, 4, 16, 4, FXP_ROUND_NEAREST, FXP_OVERFLOW_WRAP),
                  c.key);
    // w and f start at 0, so 32 and 16 can only come from the rule. It has to store them before
    // the first step that can fail, which here includes the allocation.
    EXPECT_EQ(w, 32u);
    EXPECT_EQ(f, 16);
    // Checked inside the loop as well as in the fixture's destructor, so a leaked client or a
    // block context left bound is traced to its case.
    EXPECT_EQ(kit::liveSumClients(), 0);
    EXPECT_EQ(kit::boundBlockContexts(), 0);
    // Both switches are host state that outlives the block, so they are reset here to keep one
    // case's failure out of the next.
    kit::clearFailurePlan();
    kit::refuseRegistrations(false);
  }
}

}  // namespace
}  // namespace KelvoSimCommon
