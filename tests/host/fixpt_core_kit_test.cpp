// The stand-in host's fixed-point core: production hardware, type names and sum type selection.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "fxp/fxp_names.h"
#include "fxp/fxp_sum.h"
#include "kelvo_host/fixpt_core.h"
#include "kelvo_host/gtest.h"
#include "sysobj/prod_hardware.h"

namespace {

using kelvo::host::Block;
using kelvo::test::HostTest;
namespace kit = kelvo::host;

// Checks the host's fixed-point core in three areas: which integer sizes the production hardware
// offers, how type records are named, and which type a sum needs. Records come from the `prop`
// helper, so each case states only the attributes that matter, and `nameOf` wraps the two calls
// needed to get a name. The sum tests create a client for the ASIC hardware, choose an output type
// first and then pass it to the choice of the intermediate type, which depends on it.
class FixptCoreKitTest : public HostTest {};

TEST_F(FixptCoreKitTest, IntegerWordLengthsAnswerTheThreeQuestions) {
  // Given unsorted, with a zero and a repeated 32; the list read back is ascending, without the
  // zero or the duplicate.
  const HWIntegerWordLengths cpu({64, 8, 0, 32, 16, 32});
  EXPECT_EQ(cpu.sizes(), (std::vector<unsigned int>{8, 16, 32, 64}));
  EXPECT_FALSE(cpu.noneCanHold(64));
  EXPECT_TRUE(cpu.noneCanHold(65));
  EXPECT_EQ(cpu.sizeToHold(0, false), 8u);
  // The second argument asks for an exact match. Without it 17 bits go up to the next size, 32;
  // with it there is no 17-bit size and the answer is 0, which also stands for "too wide", as with
  // 65.
  EXPECT_EQ(cpu.sizeToHold(17, false), 32u);
  EXPECT_EQ(cpu.sizeToHold(17, true), 0u);
  EXPECT_EQ(cpu.sizeToHold(16, true), 16u);
  EXPECT_EQ(cpu.sizeToHold(65, false), 0u);
  EXPECT_EQ(cpu.largestSize(), 64u);

  // Built without a list, it has no limit: any width is held and an exact request for 200
  // succeeds. The largest size is nevertheless reported as 128.
  const HWIntegerWordLengths unlimited;
  EXPECT_FALSE(unlimited.noneCanHold(UINT_MAX));
  EXPECT_EQ(unlimited.sizeToHold(200, true), 200u);
  EXPECT_EQ(unlimited.largestSize(), 128u);
}

TEST_F(FixptCoreKitTest, ProductionHardwareComesFromTheBlocksModel) {
  Block b;
  fxpProdHardware hw;
  EXPECT_EQ(hw.getHWDeviceType(), FXP_HW_DEVICE_ASIC);
  EXPECT_FALSE(hw.getHWIntegerWordlengths().limited());
  sysobj::ssGetProdHWDeviceInfo(b, &hw);  // the default model: a processor with 8 to 64 bits
  EXPECT_EQ(hw.getHWDeviceType(), FXP_HW_DEVICE_EMBEDDED);
  EXPECT_EQ(hw.getHWIntegerWordlengths().sizes(), (std::vector<unsigned int>{8, 16, 32, 64}));
  // Changing the model after the first query shows that the second one reads the block's state
  // again and replaces what `hw` held. An empty size list means unlimited.
  b.state().prodHWDeviceType = FXP_HW_DEVICE_FPGA;
  b.state().prodHWIntegerSizes = {};
  sysobj::ssGetProdHWDeviceInfo(b, &hw);
  EXPECT_EQ(hw.getHWDeviceType(), FXP_HW_DEVICE_FPGA);
  EXPECT_FALSE(hw.getHWIntegerWordlengths().limited());
  EXPECT_EQ(b.state().journal.count("ssGetProdHWDeviceInfo"), 2u);

  const fxpProdHardware& asic = fxpProdHardware::getASICTypeHardware();
  EXPECT_EQ(asic.getHWDeviceType(), FXP_HW_DEVICE_ASIC);
  EXPECT_FALSE(asic.getHWIntegerWordlengths().noneCanHold(1000));
}

// Fields not listed keep the record's defaults. The exponent is the negated number of fraction
// bits, so -15 means 15 of them.
fxpDataTypeProp prop(fxpDataTypeMode mode, int isSigned, unsigned int wl, int exponent,
                     double slope = 1.0, double bias = 0.0) {
  fxpDataTypeProp p;
  p.dataTypeMode = mode;
  p.isSigned = isSigned;
  p.wordLength = wl;
  p.fixedExponent = exponent;
  p.fracSlope = slope;
  p.bias = bias;
  return p;
}

// Asks for the length with no buffer, then writes into one with room for the terminating null,
// which the returned length does not count. The final resize drops that null so the string
// compares cleanly.
std::string nameOf(const fxpDataTypeProp& p) {
  const std::size_t n = fxpDataTypeNameCreate(nullptr, nullptr, 0, &p);
  std::string s(n + 1, '\0');
  EXPECT_EQ(fxpDataTypeNameCreate(nullptr, s.data(), s.size(), &p), n);
  s.resize(n);
  return s;
}

TEST_F(FixptCoreKitTest, NamesAreReadableAndDistinct) {
  EXPECT_EQ(nameOf(prop(FXP_DT_FIXPT, 1, 16, -15)),
            "signed fixed point, 16 bits, 15 fraction bits");
  // A count of one takes the singular, for the word length and the fraction bits alike.
  EXPECT_EQ(nameOf(prop(FXP_DT_SCALED_DOUBLE, 0, 1, -1)),
            "unsigned scaled double, 1 bit, 1 fraction bit");
  EXPECT_EQ(nameOf(prop(FXP_DT_FIXPT, 1, 16, -4, 1.25, -0.5)),
            "signed fixed point, 16 bits, 4 fraction bits, slope 1.25, bias -0.5");
  EXPECT_EQ(nameOf(prop(FXP_DT_DOUBLE, 1, 64, 0)), "double");

  // Every record differing in one attribute gets a name of its own.
  std::set<std::string> names;
  int count = 0;
  for (fxpDataTypeMode mode : {FXP_DT_FIXPT, FXP_DT_SCALED_DOUBLE}) {
    for (int s : {0, 1}) {
      for (unsigned int wl : {1u, 8u, 16u, 128u}) {
        // The two ends of the int range are included because -INT_MIN does not fit in an int, so a
        // name cannot be formed by plainly negating the exponent.
        for (int e : {INT_MIN, -15, -1, 0, 1, 2, INT_MAX}) {
          for (double slope : {1.0, 0.1, 0.30000000000000004}) {
            names.insert(nameOf(prop(mode, s, wl, e, slope)));
            ++count;
          }
        }
      }
    }
  }
  // Sign and word length are the same for all three, so only the mode can tell these names apart.
  for (fxpDataTypeMode mode : {FXP_DT_DOUBLE, FXP_DT_SINGLE, FXP_DT_BOOLEAN}) {
    names.insert(nameOf(prop(mode, 1, 8, 0)));
    ++count;
  }
  // The set drops repeats, so it reaches `count` (336 combinations plus 3) only if no two records
  // share a name.
  EXPECT_EQ(static_cast<int>(names.size()), count);
}

TEST_F(FixptCoreKitTest, NamingNeverWritesPastTheBuffer) {
  const fxpDataTypeProp p = prop(FXP_DT_FIXPT, 1, 16, -15);
  const std::string full = "signed fixed point, 16 bits, 15 fraction bits";
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{7}, full.size(),
                           full.size() + 1, full.size() + 10}) {
    SCOPED_TRACE(size);
    // Four guard characters follow the size that the call is told about, and they must come back
    // unchanged.
    std::vector<char> buffer(size + 4, '#');
    // The full length is returned even when the text is cut, so a caller can detect truncation and
    // size a second call.
    EXPECT_EQ(fxpDataTypeNameCreate(nullptr, buffer.data(), size, &p), full.size());
    if (size > 0) {
      // One place goes to the terminating null: size 7 keeps the 6 characters "signed", and a size
      // equal to the full length still loses the last character.
      const std::size_t kept = std::min(size - 1, full.size());
      EXPECT_EQ(std::string(buffer.data()), full.substr(0, kept));
    }
    for (std::size_t i = size; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], '#') << i;
  }
  EXPECT_EQ(fxpDataTypeNameCreate(nullptr, nullptr, 0, nullptr), 0u);
}

// The expected fields describe the intermediate type, and `full` says whether it can hold the
// exact sum.
struct SumCase {
  const char* label;
  std::vector<fxpDataTypeProp> inputs;
  std::vector<fxpSign> signs;  // empty: no signs given
  fxpDataTypeMode mode;
  int isSigned;
  unsigned int wl;
  int exponent;
  bool full;
};

TEST_F(FixptCoreKitTest, SumTypesKeepFullPrecision) {
  const fxpDataTypeProp s16_15 = prop(FXP_DT_FIXPT, 1, 16, -15);
  const fxpDataTypeProp s8_2 = prop(FXP_DT_FIXPT, 1, 8, -2);
  const fxpDataTypeProp u8 = prop(FXP_DT_FIXPT, 0, 8, 0);
  const fxpDataTypeProp sd = prop(FXP_DT_SCALED_DOUBLE, 1, 16, -4);
  const fxpDataTypeProp dbl = prop(FXP_DT_DOUBLE, 1, 64, 0);
  const fxpDataTypeProp sgl = prop(FXP_DT_SINGLE, 1, 32, 0);
  const fxpDataTypeProp boolean = prop(FXP_DT_BOOLEAN, 0, 1, 0);
  const fxpDataTypeProp biased = prop(FXP_DT_FIXPT, 1, 8, -2, 1.5, 3.0);
  const fxpDataTypeProp s128 = prop(FXP_DT_FIXPT, 1, 128, -10);
  const fxpSign P = FXP_SIGN_PLUS;
  const fxpSign M = FXP_SIGN_MINUS;
  // The word spans from the lowest exponent to the highest magnitude bit, plus growth bits for the
  // number of inputs and a sign bit. For `s16_15` and `s8_2` that is 20 magnitude bits from 2^-15
  // up to 2^5, plus 1 and 1, giving 22. Two `s128` inputs would need 129 bits, so the word stops
  // at 128 and the exponent rises from -10 to -9, giving up the lowest bit.
  const SumCase cases[] = {
      {"one input", {s16_15}, {}, FXP_DT_FIXPT, 1, 16, -15, true},
      {"two inputs", {s16_15, s8_2}, {}, FXP_DT_FIXPT, 1, 22, -15, true},
      {"three inputs grow by 2", {s8_2, s8_2, s8_2}, {P, P, P}, FXP_DT_FIXPT, 1, 10, -2, true},
      {"five inputs grow by 3", {u8, u8, u8, u8, u8}, {}, FXP_DT_FIXPT, 0, 11, 0, true},
      {"unsigned in a signed sum", {s8_2, u8}, {}, FXP_DT_FIXPT, 1, 12, -2, true},
      {"a subtraction makes it signed", {u8, u8}, {P, M}, FXP_DT_FIXPT, 1, 10, 0, true},
      {"booleans count as unsigned bits", {boolean, boolean}, {}, FXP_DT_FIXPT, 0, 2, 0, true},
      {"scaled double", {sd, s8_2}, {}, FXP_DT_SCALED_DOUBLE, 1, 17, -4, true},
      {"double wins", {s8_2, sgl, dbl}, {}, FXP_DT_DOUBLE, 1, 64, 0, true},
      {"single", {s8_2, sgl}, {}, FXP_DT_SINGLE, 1, 32, 0, true},
      {"slope and bias are not carried", {biased}, {}, FXP_DT_FIXPT, 1, 8, -2, true},
      {"capped at 128 bits", {s128, s128}, {}, FXP_DT_FIXPT, 1, 128, -9, false},
      {"extreme exponents",
       {prop(FXP_DT_FIXPT, 1, 8, INT_MAX), prop(FXP_DT_FIXPT, 1, 8, INT_MIN)},
       {},
       FXP_DT_FIXPT,
       1,
       128,
       INT_MAX - 119,
       false},
  };
  FxpClientFullPrecision client(fxpProdHardware::getASICTypeHardware());
  for (const SumCase& c : cases) {
    SCOPED_TRACE(c.label);
    const int n = static_cast<int>(c.inputs.size());
    fxpDataTypeProp out;
    fxpDataTypeProp intermediate;
    // Starts as the opposite of the expected answer, so a call that never sets the flag fails the
    // check.
    bool full = !c.full;
    EXPECT_EQ(fxpSelectSumBlockOutDataType(&client, &out, c.inputs.data(), n), 0);
    EXPECT_EQ(fxpSelectSumBlockIntermediateDataType(&client, &intermediate, &out, c.inputs.data(),
                                                    c.signs.empty() ? nullptr : c.signs.data(), n,
                                                    {FXP_ROUND_FLOOR, FXP_OVERFLOW_WRAP, 0}, &full),
              0);
    EXPECT_EQ(intermediate.dataTypeMode, c.mode);
    EXPECT_EQ(intermediate.isSigned, c.isSigned);
    EXPECT_EQ(intermediate.wordLength, c.wl);
    EXPECT_EQ(intermediate.fixedExponent, c.exponent);
    EXPECT_EQ(intermediate.fracSlope, 1.0);
    EXPECT_EQ(intermediate.bias, 0.0);
    EXPECT_EQ(full, c.full);
    // The output selection is given no signs, so it cannot know that `u8` minus `u8` needs a
    // signed 10-bit word. The two types are compared only when the case has no signs either.
    if (c.signs.empty()) {
      EXPECT_EQ(out.wordLength, intermediate.wordLength);
      EXPECT_EQ(out.isSigned, intermediate.isSigned);
    }
  }
}

TEST_F(FixptCoreKitTest, SumSelectionLeavesRecordsAloneWithoutInputsAndFollowsAFloatOutput) {
  FxpClientFullPrecision client(fxpProdHardware::getASICTypeHardware());
  const fxpDataTypeProp in[] = {prop(FXP_DT_FIXPT, 1, 8, 0)};
  // An unusual 3-bit word, so that any write by the three refused calls (no inputs, null inputs,
  // negative count) would show.
  fxpDataTypeProp out = prop(FXP_DT_FIXPT, 0, 3, 3);
  EXPECT_EQ(fxpSelectSumBlockOutDataType(&client, &out, in, 0), -1);
  EXPECT_EQ(fxpSelectSumBlockOutDataType(&client, &out, nullptr, 1), -1);
  EXPECT_EQ(
      fxpSelectSumBlockIntermediateDataType(&client, &out, &out, in, nullptr, -2, {}, nullptr), -1);
  EXPECT_EQ(out.wordLength, 3u);

  // The only input is 8-bit fixed point, so a single result can come only from the output type.
  // The flag pointer is null here, as it is optional.
  const fxpDataTypeProp single = prop(FXP_DT_SINGLE, 1, 32, 0);
  EXPECT_EQ(
      fxpSelectSumBlockIntermediateDataType(&client, &out, &single, in, nullptr, 1, {}, nullptr),
      0);
  EXPECT_EQ(out.dataTypeMode, FXP_DT_SINGLE);
}

TEST_F(FixptCoreKitTest, SumClientsAreCounted) {
  // Compared with the count at the start, so the check does not depend on clients that exist
  // elsewhere. The inner scope destroys this one before the last reading.
  const int before = kit::liveSumClients();
  {
    FxpClientFullPrecision client(fxpProdHardware::getASICTypeHardware());
    EXPECT_EQ(kit::liveSumClients(), before + 1);
    EXPECT_TRUE(client.keepsFullPrecision());
    EXPECT_EQ(client.prodHardware().getHWDeviceType(), FXP_HW_DEVICE_ASIC);
  }
  EXPECT_EQ(kit::liveSumClients(), before);
}

}  // namespace
