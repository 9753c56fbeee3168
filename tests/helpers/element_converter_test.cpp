// The element converter: agreement with the host's own conversion (to nearest, saturating) for
// every representation and container, each rounding mode at ties and on negatives, saturation and
// wrapping at both ends, sign extension, slope and bias, the types it refuses, and conversion that
// allocates nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "kelvo_host/gtest.h"
#include "kelvo_sim_common/block_helpers.h"
#include "sysobj/conversion.h"

// The portable kernels, compiled here for any processor.
#define KSC_CONVERTER_ISA test_portable
#include "helpers/converter_kernels.h"

namespace KelvoSimCommon {
namespace {

namespace kit = kelvo::host;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class ElementConverterTest : public kelvo::test::HostTest {
 protected:
  ElementConverterTest() { b.input(kit::Port{}); }
  // `values` written as type `id` by a converter with the modes, as the stored bytes.
  std::vector<unsigned char> write(int id, const std::vector<double>& values,
                                   fxpModeRounding_tag r = FXP_ROUND_NEAREST,
                                   fxpModeOverflow_tag o = FXP_OVERFLOW_SATURATE) {
    const ElementConverter c(b, id, r, o);
    // Filled with 0xA5 so that bytes the converter fails to write, such as the upper ones of a
    // container wider than its word, show up in comparisons. A zero fill would hide them.
    std::vector<unsigned char> bytes(values.size() * c.elementSize(), 0xA5);
    c.fromDouble(values.data(), bytes.data(), values.size());
    return bytes;
  }
  std::vector<double> read(int id, const std::vector<unsigned char>& bytes) {
    const ElementConverter c(b, id, FXP_ROUND_NEAREST, FXP_OVERFLOW_SATURATE);
    // The buffer must hold whole elements; the division would silently drop a partial one at the
    // end.
    std::vector<double> values(bytes.size() / c.elementSize());
    c.toDouble(bytes.data(), values.data(), values.size());
    return values;
  }
  kit::Block b;
};

template <class T>
std::vector<unsigned char> bytesOf(const std::vector<T>& values) {
  std::vector<unsigned char> bytes(values.size() * sizeof(T));
  // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
  // bytes.
  if (!bytes.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

// The stored integers of a little-endian buffer with elements of `size` bytes, as 64-bit values
// (the low 8 bytes of wider ones, sign-extended from the element's top byte for `isSigned`).
std::vector<long long> storedOf(const std::vector<unsigned char>& bytes, std::size_t size,
                                bool isSigned) {
  std::vector<long long> out;
  for (std::size_t at = 0; at < bytes.size(); at += size) {
    // Starts from the sign, all ones for a negative element and zero otherwise, and then
    // overwrites the bytes that the element has. For the two bytes FE FF of a signed type, the
    // ones above them stay and the result is -2. An element of 8 bytes or more replaces the whole
    // fill.
    unsigned long long v = isSigned && (bytes[at + size - 1] & 0x80) != 0 ? ~0ULL : 0ULL;
    const std::size_t n = size < 8 ? size : 8;
    for (std::size_t k = 0; k < n; ++k) {
      v &= ~(0xFFULL << (8 * k));
      v |= static_cast<unsigned long long>(bytes[at + k]) << (8 * k);
    }
    // The cast makes unsigned 64-bit words above 2^63 - 1 appear as negative: all ones is listed
    // as -1 in the expectations.
    out.push_back(static_cast<long long>(v));
  }
  return out;
}

// Where the modes agree with the host's conversion (to nearest, saturating, NaN as 0), the
// converter must produce the host's bytes, and read back what the host reads.
TEST_F(ElementConverterTest, AgreesWithTheHostsConversionForEveryRepresentation) {
  struct Case {
    const char* label;
    kit::DataType type;  // unused for built-in identifiers
    int builtIn;         // -1: register `type`
  };
  const Case cases[] = {
      {"double", {}, BUILTIN_DTYPE_DOUBLE},
      {"single", {}, BUILTIN_DTYPE_SINGLE},
      {"boolean", {}, BUILTIN_DTYPE_BOOLEAN},
      {"int8", {}, BUILTIN_DTYPE_INT8},
      {"uint8", {}, BUILTIN_DTYPE_UINT8},
      {"int16", {}, BUILTIN_DTYPE_INT16},
      {"uint16", {}, BUILTIN_DTYPE_UINT16},
      {"int32", {}, BUILTIN_DTYPE_INT32},
      {"uint32", {}, BUILTIN_DTYPE_UINT32},
      {"sfix16_En10", kit::fixpt(true, 16, 10), -1},
      {"ufix8, slope 0.5, bias 3", kit::fixpt(false, 8, 0).slope(0.5).bias(3), -1},
      {"sfix12_En2 in 2 bytes, slope 1.25, bias -1", kit::fixpt(true, 12, 2).slope(1.25).bias(-1),
       -1},
      {"sfix24_En8 in 4 bytes", kit::fixpt(true, 24, 8), -1},
      {"sfix31 in 4 bytes", kit::fixpt(true, 31, 0), -1},
      {"ufix40_E3 in 8 bytes", kit::fixpt(false, 40, -3), -1},
      {"sfix52_En4 in 8 bytes", kit::fixpt(true, 52, 4), -1},
      {"sfix60_En4 in 8 bytes", kit::fixpt(true, 60, 4), -1},
      {"ufix64 in 8 bytes", kit::fixpt(false, 64, 0), -1},
      {"sfix100_En20 in 16 bytes", kit::fixpt(true, 100, 20), -1},
      {"ufix128_E5 in 16 bytes", kit::fixpt(false, 128, -5), -1},
      {"sfix8 in 16 bytes", kit::fixpt(true, 8, 0).size(16), -1},
      {"scaled double", kit::scaledDouble(true, 16, 3).bias(0.5), -1},
      {"boolean record in 2 bytes", kit::DataType{}.mode(FXP_DT_BOOLEAN).word(1).size(2), -1},
      {"double record", kit::DataType{}.mode(FXP_DT_DOUBLE).word(64), -1},
      {"single record", kit::DataType{}.mode(FXP_DT_SINGLE).word(32), -1},
  };
  // The set has ties for the integer types (2.5 and -2.5), negatives for the unsigned ones and
  // steps of growing size. 1e300 is beyond every fixed-point range in the table and overflows a
  // single to infinity, but still fits the double and scaled double types.
  const std::vector<double> values = {0,      1,     -1,    0.3,   -0.3, 2.5,   -2.5,
                                      100.75, -77.2, 1e3,   -4e4,  7e9,  -3e12, 1e20,
                                      -1e20,  1e40,  -1e40, 1e300, kInf, -kInf, kNaN};
  const int n = static_cast<int>(values.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const int id = c.builtIn >= 0 ? c.builtIn : kit::registerType(c.type);
    const auto size = static_cast<std::size_t>(sysobj::ssGetDataTypeSize(b, id));
    std::vector<unsigned char> host(values.size() * size);
    ASSERT_EQ(
        sysobj::ssCallConvertBetweenForDstId(b, id, 0, n, values.data(), nullptr, host.data()), 1);
    const std::vector<unsigned char> mine = write(id, values);
    // Comparing the vectors also compares their lengths, so the converter's elementSize has to
    // agree with the size the host reports for the type.
    EXPECT_EQ(mine, host);
    std::vector<double> hostBack(values.size());
    ASSERT_EQ(
        sysobj::ssCallConvertBetweenForSrcId(b, 0, id, n, host.data(), nullptr, hostBack.data()),
        1);
    // Reads the host's bytes rather than the converter's own, so that an error in writing cannot
    // cancel out one in reading.
    const std::vector<double> mineBack = read(id, host);
    ASSERT_EQ(mineBack.size(), hostBack.size());
    // NaN survives in the floating-point representations and compares unequal to itself, hence the
    // separate test for NaN on both sides.
    for (std::size_t i = 0; i < values.size(); ++i)
      EXPECT_TRUE(mineBack[i] == hostBack[i] ||
                  (std::isnan(mineBack[i]) && std::isnan(hostBack[i])))
          << "value " << values[i] << ": " << mineBack[i] << " against the host's " << hostBack[i];
  }
}

// Each rounding mode at ties of both signs and off them, in every write path: a narrow word in a
// small container, a word of more than 52 bits in 8 bytes, and a 16-byte container. The types have
// one fraction bit, so that the values below are ties or near them in stored units.
TEST_F(ElementConverterTest, EachRoundingModeAtTiesAndOnNegatives) {
  // Divided by the step of 0.5 these are 2.5, -2.5, 1.5, -1.5, 0.5, -0.5, 2.2, -2.2 and 6: six
  // ties, two values off a tie and an exact one.
  const std::vector<double> values = {1.25, -1.25, 0.75, -0.75, 0.25, -0.25, 1.1, -1.1, 3.0};
  struct Mode {
    fxpModeRounding_tag rounding;
    std::vector<long long> stored;  // in units of 0.5
  };
  // The ties tell the modes apart. Nearest sends them away from zero, 2.5 to 3 and -2.5 to -3;
  // convergent sends them to the even neighbour, 2.5 to 2 but 1.5 to 2 and 0.5 to 0. Off a tie,
  // 2.2 becomes 2 in both. A mode outside the known ones has to behave as nearest.
  const Mode modes[] = {
      {FXP_ROUND_FLOOR, {2, -3, 1, -2, 0, -1, 2, -3, 6}},
      {FXP_ROUND_CEILING, {3, -2, 2, -1, 1, 0, 3, -2, 6}},
      {FXP_ROUND_ZERO, {2, -2, 1, -1, 0, 0, 2, -2, 6}},
      {FXP_ROUND_NEAREST, {3, -3, 2, -2, 1, -1, 2, -2, 6}},
      {FXP_ROUND_CONVERGENT, {2, -2, 2, -2, 0, 0, 2, -2, 6}},
      {static_cast<fxpModeRounding_tag>(99), {3, -3, 2, -2, 1, -1, 2, -2, 6}},  // as nearest
  };
  const int types[] = {
      kit::registerType(kit::fixpt(true, 8, 1)), kit::registerType(kit::fixpt(true, 40, 1)),
      kit::registerType(kit::fixpt(true, 60, 1)), kit::registerType(kit::fixpt(true, 100, 1))};
  for (int id : types) {
    const auto size = static_cast<std::size_t>(sysobj::ssGetDataTypeSize(b, id));
    for (const Mode& m : modes) {
      // The stored values stay between -3 and 6, well inside all four words, so the overflow mode
      // must make no difference. Running both covers rounding in the saturating and in the
      // wrapping writes.
      for (fxpModeOverflow_tag o : {FXP_OVERFLOW_SATURATE, FXP_OVERFLOW_WRAP}) {
        SCOPED_TRACE(::testing::Message() << "type " << id << " (" << size << " bytes), rounding "
                                          << m.rounding << ", overflow " << o);
        EXPECT_EQ(storedOf(write(id, values, m.rounding, o), size, true), m.stored);
      }
    }
  }
}

// Saturation and wrapping at both ends of signed and unsigned words, narrow and wide, with the
// container above a narrow word sign-extended or zero-filled.
TEST_F(ElementConverterTest, SaturatesOrWrapsAtBothEnds) {
  struct Case {
    const char* label;
    kit::DataType type;
    std::vector<double> values;
    std::vector<long long> saturated;
    std::vector<long long> wrapped;
  };
  // Powers of two are exact as doubles. The largest signed 64-bit value, 2^63 - 1, is not, so the
  // tests approach the upper end from 2^63 itself.
  const double p63 = std::ldexp(1.0, 63);
  const double p127 = std::ldexp(1.0, 127);
  // Rounding comes before the range check: in sfix8, 127.4 becomes 127 and fits, while 127.6
  // becomes 128 and saturates to 127 or wraps to -128. Wrapping keeps the low bits, so 300 gives
  // 300 - 256 = 44, and 1e300, a multiple of 256, gives 0. When wrapping, the infinities and NaN
  // give 0; when saturating, NaN alone does, and the infinities go to the ends.
  const Case cases[] = {
      {"sfix8",
       kit::fixpt(true, 8, 0),
       {127.4, 127.6, -128.4, -128.6, 300, -300, 1e300, kInf, -kInf, kNaN},
       {127, 127, -128, -128, 127, -128, 127, 127, -128, 0},
       {127, -128, -128, 127, 44, -44, 0, 0, 0, 0}},
      {"ufix8",
       kit::fixpt(false, 8, 0),
       {255.4, 255.6, -0.4, -0.6, -1, 256, 513, -1e300, kNaN},
       {255, 255, 0, 0, 0, 255, 255, 0, 0},
       {255, 0, 0, 255, 255, 0, 1, 0, 0}},
      {"sfix12 in 2 bytes",
       kit::fixpt(true, 12, 0),
       {2047, 2048, -2048, -2049, 4096 + 5},
       {2047, 2047, -2048, -2048, 2047},
       {2047, -2048, -2048, 2047, 5}},
      {"ufix12 in 2 bytes",
       kit::fixpt(false, 12, 0),
       {4095, 4096, -1},
       {4095, 4095, 0},
       {4095, 0, 4095}},
      {"sfix32",
       kit::fixpt(true, 32, 0),
       {2147483647.0, 2147483648.0, -2147483648.0, -2147483649.0},
       {2147483647LL, 2147483647LL, -2147483648LL, -2147483648LL},
       {2147483647LL, -2147483648LL, -2147483648LL, 2147483647LL}},
      {"sfix64",
       kit::fixpt(true, 64, 0),
       {p63, -p63, -p63 - 2048, p63 + 4096, 1e300},
       {std::numeric_limits<long long>::max(), std::numeric_limits<long long>::min(),
        std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max(),
        std::numeric_limits<long long>::max()},
       {std::numeric_limits<long long>::min(), std::numeric_limits<long long>::min(),
        std::numeric_limits<long long>::max() - 2047, std::numeric_limits<long long>::min() + 4096,
        0}},
      {"ufix64",
       kit::fixpt(false, 64, 0),
       {2 * p63, -1, p63},
       {-1, 0, std::numeric_limits<long long>::min()},
       {0, -1, std::numeric_limits<long long>::min()}},
      // The low 8 bytes of a 16-byte word.
      {"sfix128", kit::fixpt(true, 128, 0), {p127, -p127, -3}, {-1, 0, -3}, {0, 0, -3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const int id = kit::registerType(c.type);
    const auto size = static_cast<std::size_t>(sysobj::ssGetDataTypeSize(b, id));
    // Chooses how storedOf fills the bits above the element. It does not repair a bad container:
    // -1 wrapped into ufix12 must be stored as 0x0FFF, which reads as 4095, with the four upper
    // bits clear.
    const bool isSigned = c.type.prop.isSigned != 0;
    EXPECT_EQ(
        storedOf(write(id, c.values, FXP_ROUND_NEAREST, FXP_OVERFLOW_SATURATE), size, isSigned),
        c.saturated);
    EXPECT_EQ(storedOf(write(id, c.values, FXP_ROUND_NEAREST, FXP_OVERFLOW_WRAP), size, isSigned),
              c.wrapped);
    // Modes outside the host's two saturate.
    EXPECT_EQ(storedOf(write(id, c.values, FXP_ROUND_NEAREST, static_cast<fxpModeOverflow_tag>(7)),
                       size, isSigned),
              c.saturated);
  }
}

TEST_F(ElementConverterTest, SixteenByteWordsKeepTheirHighBytes) {
  const int id = kit::registerType(kit::fixpt(true, 128, 0));
  // Exact as a double, since the two bits lie 36 places apart and the significand holds 53. The
  // final round trip can therefore demand equality.
  const double big = -std::ldexp(1.0, 100) - std::ldexp(1.0, 64);
  const std::vector<unsigned char> bytes = write(id, {big});
  ASSERT_EQ(bytes.size(), 16U);
  // -(2^100 + 2^64) in two's complement: low word 0, high word -(2^36 + 1).
  long long low;
  long long high;
  // The low word comes first in the buffer. A conversion that went through 64 bits would lose the
  // 2^100 part, which lives in the second word.
  std::memcpy(&low, bytes.data(), 8);
  std::memcpy(&high, bytes.data() + 8, 8);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, -(1LL << 36) - 1);
  EXPECT_EQ(read(id, bytes), std::vector<double>{big});
}

TEST_F(ElementConverterTest, ReadingSignExtendsTheWordAndIgnoresTheBitsAboveIt) {
  const int s12 = kit::registerType(kit::fixpt(true, 12, 0));
  const int u12 = kit::registerType(kit::fixpt(false, 12, 0));
  const int s100 = kit::registerType(kit::fixpt(true, 100, 0));
  // 0x0800 and 0xF800 share their low 12 bits, with bit 11 set, so both are -2048 signed and 2048
  // unsigned. In 0x1FFF a stray bit 12 is set above twelve ones: it must be ignored, giving -1 or
  // 4095.
  const std::vector<unsigned char> raw =
      bytesOf<std::uint16_t>({0x0800, 0xF800, 0x07FF, 0x1FFF, 0xFFFF});
  EXPECT_EQ(read(s12, raw), (std::vector<double>{-2048, -2048, 2047, -1, -1}));
  EXPECT_EQ(read(u12, raw), (std::vector<double>{2048, 2048, 2047, 4095, 4095}));
  // Bit 99 set, the bits above it clear: -2^99.
  std::vector<unsigned char> wide(16, 0);
  // Byte 12 holds bits 96 to 103, so 0x08 in it is bit 99, the sign bit of a 100-bit word.
  wide[12] = 0x08;
  EXPECT_EQ(read(s100, wide), std::vector<double>{-std::ldexp(1.0, 99)});
  // Unaligned runs.
  std::vector<unsigned char> shifted(raw.size() + 1);
  // Offset 1 puts the two-byte elements at odd addresses when the buffer itself is aligned.
  // Kernels must load them without assuming alignment and give the same values as before.
  std::memcpy(shifted.data() + 1, raw.data(), raw.size());
  std::vector<double> out(5);
  ElementConverter(b, s12, FXP_ROUND_NEAREST, FXP_OVERFLOW_SATURATE)
      .toDouble(shifted.data() + 1, out.data(), 5);
  EXPECT_EQ(out, (std::vector<double>{-2048, -2048, 2047, -1, -1}));
}

TEST_F(ElementConverterTest, SlopeAndBiasScaleBothWays) {
  const int id = kit::registerType(kit::fixpt(false, 8, 2).slope(1.5).bias(-10));  // step 0.375
  // 10 stored: 10 x 0.375 - 10 = -6.25; -6.1 is 10.4 steps: 10 to nearest, 11 by ceiling.
  EXPECT_EQ(read(id, bytesOf<std::uint8_t>({0, 10, 255})),
            (std::vector<double>{-10, -6.25, 255 * 0.375 - 10}));
  // -11 lies below the bias, the smallest value the type can hold, and saturates to 0; 1000 is
  // above 85.625, the value of 255, and saturates to 255.
  EXPECT_EQ(write(id, {-6.25, -6.1, -11, 1000}), bytesOf<std::uint8_t>({10, 10, 0, 255}));
  EXPECT_EQ(write(id, {-6.1}, FXP_ROUND_CEILING), bytesOf<std::uint8_t>({11}));
  // A scaled double keeps its stored number as a double, so neither rounding nor the 8-bit word
  // limits it: 3.75 is stored as (3.75 - 2) / 0.5 = 3.5, and 1e300 goes through the same
  // arithmetic without saturating.
  const int sd = kit::registerType(kit::scaledDouble(true, 8, 1).bias(2));  // stored x 0.5 + 2
  EXPECT_EQ(read(sd, bytesOf<double>({3.5})), std::vector<double>{3.75});
  EXPECT_EQ(write(sd, {3.75, 1e300}), bytesOf<double>({3.5, (1e300 - 2) / 0.5}));
}

TEST_F(ElementConverterTest, FloatingPointAndBooleanElements) {
  // The saturating mode does not clamp a single to its largest finite value: what exceeds the
  // range becomes an infinity of the same sign.
  EXPECT_EQ(write(BUILTIN_DTYPE_SINGLE, {0.1, 1e300, -1e300}),
            bytesOf<float>({0.1F, std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()}));
  // Truth is tested on the double itself, not on a rounded integer: -1e-300 would round to 0 but
  // is written as 1. Negative zero and NaN are written as 0.
  EXPECT_EQ(write(BUILTIN_DTYPE_BOOLEAN, {0, -0.0, 2, -1e-300, kNaN, kInf}),
            bytesOf<std::uint8_t>({0, 0, 1, 1, 0, 1}));
  EXPECT_EQ(read(BUILTIN_DTYPE_BOOLEAN, {0, 1, 2, 0xFF}), (std::vector<double>{0, 1, 1, 1}));
  const int wideBoolean = kit::registerType(kit::DataType{}.mode(FXP_DT_BOOLEAN).word(1).size(4));
  // 0x01000000 has a bit in its top byte alone, so reading has to look at the whole container and
  // not just at the first byte.
  EXPECT_EQ(read(wideBoolean, bytesOf<std::uint32_t>({0, 1, 0x01000000})),
            (std::vector<double>{0, 1, 1}));
  // Writing sets the other three bytes too; otherwise the 0xA5 fill would be left in them.
  EXPECT_EQ(write(wideBoolean, {3, 0}), bytesOf<std::uint32_t>({1, 0}));
  EXPECT_EQ(read(BUILTIN_DTYPE_DOUBLE, bytesOf<double>({-0.0, kInf})),
            (std::vector<double>{-0.0, kInf}));
}

TEST_F(ElementConverterTest, RefusesTypesItCannotConvert) {
  struct Case {
    const char* label;
    int id;
  };
  // Besides identifiers without a usable record, the table has layouts that contradict themselves:
  // 12 bits cannot fit in 1 byte, there is no 3-byte container, and double and scaled double
  // elements need 8 bytes.
  const Case cases[] = {
      {"dynamically typed", -1},
      {"no valid type", sysobj::kInvalidDataType},
      {"not registered", 40},
      {"no property record", kit::registerType(kit::DataType{}.noRecord().size(2))},
      {"size not known", kit::registerType(kit::fixpt(true, 16, 0).unknownSize())},
      {"word beyond its container", kit::registerType(kit::fixpt(true, 12, 0).size(1))},
      {"container of 3 bytes", kit::registerType(kit::fixpt(true, 16, 0).size(3))},
      {"double record in 4 bytes", kit::registerType(kit::DataType{}.mode(FXP_DT_DOUBLE).size(4))},
      {"scaled double in 4 bytes", kit::registerType(kit::scaledDouble(true, 16, 0).size(4))},
      {"unknown mode",
       kit::registerType(kit::DataType{}.mode(static_cast<fxpDataTypeMode>(9)).size(8))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The refusal comes from the constructor, so no converter exists for such a type, and the
    // conversions themselves don't have to check it.
    EXPECT_RAISES(ElementConverter(b, c.id, FXP_ROUND_NEAREST, FXP_OVERFLOW_SATURATE),
                  "dataTypeUnknown");
  }
}

TEST_F(ElementConverterTest, ConvertingAllocatesNothing) {
  const int id = kit::registerType(kit::fixpt(true, 100, 4));
  // The built-in identifiers are wrapped in int{} because a braced list in a range-based for needs
  // elements of one type.
  for (int type : {int{BUILTIN_DTYPE_SINGLE}, int{BUILTIN_DTYPE_INT16}, id}) {
    const ElementConverter c(b, type, FXP_ROUND_FLOOR, FXP_OVERFLOW_WRAP);
    std::vector<double> values(64, -3.3);
    std::vector<unsigned char> bytes(64 * c.elementSize());
    // Armed after the converter is built and the buffers are sized. From here on every host
    // acquisition would be refused and counted, so a single one in either direction breaks the
    // expectation of 0.
    kit::failAcquisition(1, kit::FailMode::FromNthOn);
    c.fromDouble(values.data(), bytes.data(), values.size());
    c.toDouble(bytes.data(), values.data(), values.size());
    EXPECT_EQ(kit::acquisitionsSinceArmed(), 0);
    // Disarmed within the loop, so that the plan does not reach the setup for the next type.
    kit::clearFailurePlan();
  }
}

// Where the library chose kernels for a wider instruction set, they must write what the portable
// ones write, for every rounding mode, container and scaling of the saturating words.
TEST_F(ElementConverterTest, ChosenKernelsWriteWhatThePortableOnesWrite) {
  namespace portable = detail::test_portable;
  // 0.49999999999999994 is the largest double below 0.5. Adding 0.5 to it rounds up to 1.0, so a
  // kernel that computed nearest as floor(x + 0.5) would give 1 instead of 0. The ties, the
  // infinities and NaN are here because vector instructions often treat them differently from
  // scalar code.
  const std::vector<double> values = {0,
                                      0.5,
                                      -0.5,
                                      1.5,
                                      -1.5,
                                      2.5,
                                      -2.5,
                                      0.49999999999999994,
                                      -0.49999999999999994,
                                      3.25,
                                      -3.75,
                                      1e3,
                                      -1e3,
                                      12345.678,
                                      -9876.5,
                                      1e9,
                                      -1e9,
                                      1e300,
                                      -1e300,
                                      kInf,
                                      -kInf,
                                      kNaN};
  std::vector<double> many;  // enough for the vectorised loops and their remainders
  // Five copies of the 22 values, scaled by 1/3 to 5/3, make 110 elements. That is not a multiple
  // of 4 or 8, so loops of those widths leave a remainder to be handled as well.
  for (int copy = 0; copy < 5; ++copy)
    for (double v : values) many.push_back(v * (copy + 1) / 3);
  struct Case {
    const char* label;
    kit::DataType type;
  };
  const Case cases[] = {
      {"sfix8_En1", kit::fixpt(true, 8, 1)},
      {"ufix8_E1", kit::fixpt(false, 8, -1)},
      {"sfix16_En10", kit::fixpt(true, 16, 10)},
      {"ufix12, bias 3", kit::fixpt(false, 12, 0).bias(3)},
      {"sfix30, slope 1.25", kit::fixpt(true, 30, 2).slope(1.25)},
      {"sfix32_En4", kit::fixpt(true, 32, 4)},
      {"ufix44 in 8 bytes, bias -2", kit::fixpt(false, 44, 0).bias(-2)},
      {"sfix52_En8 in 8 bytes", kit::fixpt(true, 52, 8)},
  };
  for (const Case& c : cases) {
    const int id = kit::registerType(c.type);
    const auto size = static_cast<std::size_t>(sysobj::ssGetDataTypeSize(b, id));
    const fxpDataTypeProp& r = c.type.prop;
    // Rebuilds by hand the scaling that the kernels expect, from the type's own record. For
    // sfix16_En10 the scale is 2^-10, the inverse 1024, the limit 2^15 = 32768 and the low end
    // -32768; for ufix12 the limit is 4096 and the low end 0. The limit is one above the largest
    // stored value.
    ElementConverter::Scaling scaling{};
    scaling.scale = std::ldexp(r.fracSlope, r.fixedExponent);
    scaling.inverse = 1.0 / scaling.scale;
    scaling.bias = r.bias;
    scaling.wordLength = static_cast<int>(r.wordLength);
    // isSigned is subtracted as a number: a signed word gives one bit to the sign, which halves
    // the limit.
    scaling.limit = std::ldexp(1.0, scaling.wordLength - r.isSigned);
    scaling.low = r.isSigned != 0 ? -scaling.limit : 0.0;
    for (fxpModeRounding_tag mode : {FXP_ROUND_ZERO, FXP_ROUND_NEAREST, FXP_ROUND_CEILING,
                                     FXP_ROUND_FLOOR, FXP_ROUND_CONVERGENT}) {
      SCOPED_TRACE(::testing::Message() << c.label << ", rounding " << mode);
      // Starts as zeros while write() starts from 0xA5, so a byte that both kernels left out would
      // still differ.
      std::vector<unsigned char> want(many.size() * size);
      // The chooser returns a function, which is called at once with the source, the target, the
      // count and the scaling. It picks by container size, word length, rounding mode and the kind
      // of scaling, so the type table varies these.
      portable::chooseSaturatingWrite(size, scaling.wordLength, mode,
                                      portable::scaleFor(r.fracSlope, r.bias))(
          many.data(), want.data(), many.size(), scaling);
      // write() saturates by default, which is what makes it comparable with the saturating
      // portable kernel.
      EXPECT_EQ(write(id, many, mode), want);
    }
  }
}

// The header's example, as it stands there.
TEST_F(ElementConverterTest, HeaderExample) {
  // The example reads its type from output 0, so that port has to exist with a 16-bit type before
  // the converter is made.
  b.output(kit::Port{}.type(kit::registerType(kit::fixpt(true, 16, 4))));
  BlockAdaptor* S = b;
  // Made once at start for output 0's type, say a 16-bit fixed point.
  const KelvoSimCommon::ElementConverter out(S, sysobj::ssGetOutputPortDataType(S, 0),
                                             FXP_ROUND_FLOOR, FXP_OVERFLOW_SATURATE);
  // In steps of 1/16 the first three are 8, -20 and 48 and come back unchanged, while 1e9 stops at
  // 32767 steps, which is 2047.9375.
  const double values[4] = {0.5, -1.25, 3.0, 1e9};
  // The converter packs elements by their own size, so this type fills just the first 8 of the 64
  // bytes.
  unsigned char frame[4 * 16];  // room for four elements of any type
  out.fromDouble(values, frame, 4);
  double back[4];
  out.toDouble(frame, back, 4);  // the stored values: floored, 1e9 saturated
  EXPECT_EQ(std::vector<double>(back, back + 4),
            (std::vector<double>{0.5, -1.25, 3.0, 32767.0 / 16}));
}

}  // namespace
}  // namespace KelvoSimCommon
