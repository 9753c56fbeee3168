// The stand-in host's value conversions, zero values, fixed-point array cast and run-time
// parameter store: rounding and saturation at every stored integer size, slope and bias, refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "fxp/fxp_array.h"
#include "kelvo_host/gtest.h"
#include "sysobj/conversion.h"
#include "sysobj/data_types.h"
#include "sysobj/runtime_params.h"

namespace {

using kelvo::host::Block;
namespace kit = kelvo::host;
__extension__ using Int128 = __int128;
// The unsigned twin does the shifting and masking, because shifts and complements on it are
// defined for the top bit too; results are cast to `Int128` only at the end.
__extension__ using Uint128 = unsigned __int128;

// GoogleTest builds a new fixture for each test, so `b` starts without the run-time parameters or
// journal entries of an earlier test.
class HostConversionTest : public kelvo::test::HostTest {
 protected:
  // Converts one double into type `id` and returns the stored bytes (16, zero-padded).
  std::vector<unsigned char> fromDouble(int id, double v, int expectedAnswer = 1) {
    std::vector<unsigned char> out(16, 0);
    // EXPECT rather than ASSERT, since ASSERT can only be used in functions that return void. With
    // `expectedAnswer` 0 the same helper covers refusals, and the returned bytes then show whether
    // anything was written.
    EXPECT_EQ(sysobj::ssCallConvertBetweenForDstId(b, id, 0, 1, &v, nullptr, out.data()),
              expectedAnswer);
    return out;
  }
  double toDouble(int id, const void* stored) {
    // A start value that no case expects, so a conversion that answers 1 without writing its
    // result still fails the comparison.
    double d = -12345.0;
    EXPECT_EQ(sysobj::ssCallConvertBetweenForSrcId(b, 0, id, 1, stored, nullptr, &d), 1);
    return d;
  }
  Block b;
};

// Copies the low `size` bytes, which relies on a little-endian host, and sign-extends them by
// hand. The single byte 0xFD becomes 0xFF...FD, which is -3. The top bit of the last byte decides,
// so a 12-bit signed word has to be stored already sign-extended through its 2 bytes. Sixteen
// bytes skip the step: they fill the integer, and a shift by 128 would be undefined.
Int128 storedOf(const std::vector<unsigned char>& bytes, std::size_t size, bool isSigned) {
  Uint128 raw = 0;
  std::memcpy(&raw, bytes.data(), size);
  if (isSigned && size < 16 && (bytes[size - 1] & 0x80) != 0) raw |= ~Uint128{0} << (8 * size);
  return static_cast<Int128>(raw);
}

// Largest and smallest stored integer of a word of `top` magnitude bits (the word length, less one
// when signed), as two's complement bit patterns.
Int128 maxStored(int top) {
  // An unsigned 128-bit word has `top` 128, where the shift would be undefined, so its all-ones
  // pattern is written directly. Cast to `Int128` it reads as -1, but `storedOf` gives the same
  // pattern, so equality still holds. For `top` 7 the result is 127.
  return static_cast<Int128>(top == 128 ? ~Uint128{0} : (Uint128{1} << top) - 1);
}
Int128 minStored(int top, bool isSigned) {
  // For `top` 7 the mask is 127 and its complement is -128. The shift runs only for signed words,
  // whose `top` is at most 127.
  return isSigned ? static_cast<Int128>(~((Uint128{1} << top) - 1)) : 0;
}

TEST_F(HostConversionTest, BuiltInTargetsRoundToNearestSaturateAndZeroNaN) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    int id;
    double in;
    double out;  // read back as double
  };
  // Ties round away from zero (2.5 gives 3, -2.5 gives -3) and integer targets clamp to their
  // ends. Id 8 turns any listed nonzero number into 1, even 0.2 and -3, while NaN becomes 0. Id 1
  // is a float: 1e39 is beyond its range and becomes infinity instead of clamping.
  const Case cases[] = {
      {2, 2.5, 3},
      {2, -2.5, -3},
      {2, 2.4, 2},
      {2, 300, 127},
      {2, -300, -128},
      {2, nan, 0},
      {3, -5, 0},
      {3, 255.4, 255},
      {3, 256, 255},
      {4, 7, 7},
      {4, -40000, -32768},
      {5, 70000, 65535},
      {6, 3e9, 2147483647},
      {6, -3e9, -2147483648.0},
      {7, -1, 0},
      {7, 4294967295.0, 4294967295.0},
      {7, 5e9, 4294967295.0},
      {8, 0.2, 1},
      {8, -3, 1},
      {8, 0, 0},
      {8, nan, 0},
      {1, 0.1, 0.1f},
      {1, 1e39, INFINITY},
      {1, -1e39, -INFINITY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.id) + " from " + std::to_string(c.in));
    const auto stored = fromDouble(c.id, c.in);
    // Exact equality is right even for 0.1, as the expected value is the float 0.1f widened to
    // double, which loses nothing.
    EXPECT_EQ(toDouble(c.id, stored.data()), c.out);
  }
}

TEST_F(HostConversionTest, FixedPointRoundsAndSaturatesAtEveryStoredSize) {
  struct Case {
    bool isSigned;
    unsigned int word;
    std::size_t bytes;
  };
  // The last two entries are words that do not fill their storage: 12 bits sit in 2 bytes and 33
  // bits in 8. They must saturate at the limits of the word, not of the bytes that hold it.
  const Case sizes[] = {{true, 8, 1},    {false, 8, 1},    {true, 16, 2}, {false, 16, 2},
                        {true, 32, 4},   {false, 32, 4},   {true, 64, 8}, {false, 64, 8},
                        {true, 128, 16}, {false, 128, 16}, {true, 12, 2}, {false, 33, 8}};
  for (const Case& c : sizes) {
    SCOPED_TRACE(std::string(c.isSigned ? "s" : "u") + std::to_string(c.word));
    const int id = kit::registerType(kit::fixpt(c.isSigned, c.word, 1));  // steps of 0.5
    // Stops the test on a mismatch, since `c.bytes` decides below how many bytes are read as the
    // stored integer.
    ASSERT_EQ(sysobj::ssGetDataTypeSize(b, id), static_cast<int>(c.bytes));
    const int top = c.isSigned ? static_cast<int>(c.word) - 1 : static_cast<int>(c.word);
    const Int128 max = maxStored(top);
    const Int128 min = minStored(top, c.isSigned);
    // For a signed 8-bit word `top` is 7 and the range 64, just above the largest value 63.5. Four
    // times that, 256, would be stored as 512, well past 127, so the large inputs saturate at
    // every size.
    const double range = std::ldexp(1.0, top - 1);  // real-world value of stored 2^top
    struct Value {
      double in;
      Int128 stored;
    };
    const Value values[] = {
        {1.25, 3},  // 2.5 stored: ties away from zero
        {c.isSigned ? -1.25 : 0.0, c.isSigned ? -3 : 0},
        {0.7, 1},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {range * 4, max},
        {std::numeric_limits<double>::infinity(), max},
        {-range * 4, min},
        {-std::numeric_limits<double>::infinity(), min},
    };
    for (const Value& v : values) {
      SCOPED_TRACE(v.in);
      const auto stored = fromDouble(id, v.in);
      EXPECT_TRUE(storedOf(stored, c.bytes, c.isSigned) == v.stored);
      // The buffer started as zeros, so a nonzero byte here means the conversion wrote past the
      // type's size.
      for (std::size_t i = c.bytes; i < stored.size(); ++i) EXPECT_EQ(stored[i], 0) << i;
    }
  }
}

TEST_F(HostConversionTest, SlopeBiasAndScaledDoublesUseTheRealWorldValue) {
  const int odd = kit::registerType(kit::fixpt(true, 16, 0).slope(1.25).bias(0.5));
  const auto stored = fromDouble(odd, 3.0);  // (3 - 0.5) / 1.25 = 2
  EXPECT_TRUE(storedOf(stored, 2, true) == 2);
  EXPECT_EQ(toDouble(odd, stored.data()), 3.0);

  const int sd = kit::registerType(kit::scaledDouble(true, 8, 2));
  const auto sdStored = fromDouble(sd, 1000.3);  // a scaled double neither rounds nor saturates
  // Stored as a double that holds the value times 2^2, about 4001.2. An 8-bit integer would have
  // stopped at 127.
  double d;
  std::memcpy(&d, sdStored.data(), sizeof d);
  EXPECT_DOUBLE_EQ(d, 1000.3 * 4);
  EXPECT_DOUBLE_EQ(toDouble(sd, sdStored.data()), 1000.3);

  // Converting between two fixed-point types goes through the real-world value too.
  const int fine = kit::registerType(kit::fixpt(true, 16, 4));
  // Stored 2 means 2 * 1.25 + 0.5 = 3.0, and with 4 fraction bits that is 3 * 16 = 48. Copying or
  // only shifting the stored integer would miss the slope and bias.
  const std::int16_t two = 2;  // 3.0 in `odd`
  std::int16_t out = 0;
  EXPECT_EQ(sysobj::ssCallConvertBetweenForSrcId(b, fine, odd, 1, &two, nullptr, &out), 1);
  EXPECT_EQ(out, 48);
}

TEST_F(HostConversionTest, ZeroIsTheValueNearestToRealWorldZero) {
  // The real-world value is the stored one plus 10, so zero needs stored -10. The signed type can
  // hold that, the unsigned one cannot.
  const int biased = kit::registerType(kit::fixpt(true, 8, 0).bias(10));
  const int farBias = kit::registerType(kit::fixpt(false, 8, 0).bias(10));
  struct Case {
    int id;
    std::vector<unsigned char> bytes;
  };
  const Case cases[] = {
      {0, std::vector<unsigned char>(8, 0)},
      {1, std::vector<unsigned char>(4, 0)},
      {6, std::vector<unsigned char>(4, 0)},
      {8, {0}},
      {biased, {static_cast<unsigned char>(-10)}},
      {farBias, {0}},  // real-world 0 lies below the range: saturated to stored 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // The length of the expected bytes sets how many are read through this pointer, so each case
    // must list exactly its type's size.
    const auto* zero = static_cast<const unsigned char*>(sysobj::ssGetDataTypeZero(b, c.id));
    EXPECT_EQ(std::vector<unsigned char>(zero, zero + c.bytes.size()), c.bytes);
  }
}

TEST_F(HostConversionTest, RefusalsAnswerZeroAndWriteNothing) {
  const int refused = kit::registerType(kit::fixpt(true, 16, 0));
  const int intoOnly = kit::registerType(kit::fixpt(true, 16, 0));
  const int noRecord = kit::registerType(kit::DataType{}.noRecord().size(2));
  kit::refuseConversions(refused);
  // The flags are given as from, then into: reading this type still works and yields 7.0, while
  // converting into it is refused further down.
  kit::refuseConversions(intoOnly, false, true);
  const std::int16_t seven = 7;
  double d = 0;
  EXPECT_EQ(sysobj::ssCallConvertBetweenForSrcId(b, 0, intoOnly, 1, &seven, nullptr, &d), 1);
  EXPECT_EQ(d, 7.0);
  // One type told to refuse, one without a fixed-point record, and two ids that did not come from
  // `registerType`.
  const int sources[] = {refused, noRecord, 77, -1};
  for (int id : sources) {
    SCOPED_TRACE(id);
    // Reset for each source, so a refused call that still wrote the converted 7 would show.
    d = 42;
    EXPECT_EQ(sysobj::ssCallConvertBetweenForSrcId(b, 0, id, 1, &seven, nullptr, &d), 0);
    EXPECT_EQ(sysobj::ssCallConvertBetweenForDstId(b, 0, id, 1, &seven, nullptr, &d), 0);
    EXPECT_EQ(d, 42.0);
  }
  const auto stored = fromDouble(intoOnly, 5.0, 0);
  EXPECT_EQ(stored, std::vector<unsigned char>(16, 0));
  // A negative count is refused even though both types are convertible. This must stay the last
  // conversion before the log is read, because the checks below look at the final entry.
  EXPECT_EQ(sysobj::ssCallConvertBetweenForDstId(b, 0, 4, -1, &seven, nullptr, &d), 0);

  const auto calls = kit::conversionCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_TRUE(calls.back().askedDestination);
  EXPECT_FALSE(calls.back().succeeded);
  EXPECT_EQ(calls.back().count, -1);
}

TEST_F(HostConversionTest, ArrayCastStoresByWordLengthAndWarnsNamingTheParameter) {
  struct Case {
    bool isSigned;
    unsigned int word;
    std::size_t bytes;
  };
  const Case cases[] = {{true, 8, 1},   {false, 16, 2},  {true, 32, 4},
                        {false, 64, 8}, {true, 128, 16}, {true, 5, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const int id = kit::registerType(kit::fixpt(c.isSigned, c.word, 0));
    const fxpDataTypeProp* record = sysobj::ssGetDataTypeProperties(b, id);
    // The three values test rounding (1.5 to 2), a negative tie (-2.5 to -3, or 0 when unsigned)
    // and saturation: 1e300 exceeds even a 128-bit word.
    kit::ArrayPtr array(kit::makeDouble({1.5, -2.5, 1e300}));
    fxpArrayProp_tag desc{};
    fxpArrayProp_Set_OstArray(&desc, nullptr, array.get(), record, record, 1);
    ASSERT_EQ(fxpArrayProp_GetDtSize(&desc), c.bytes);
    std::vector<unsigned char> out(3 * c.bytes);
    // Cleared for each case so that exactly one warning is expected per cast, even for unsigned
    // types, where both -2.5 and 1e300 saturate.
    kit::clearWarnings();
    EXPECT_EQ(fxpNamedParameterCastOstArray(nullptr, out.data(), &desc.dataType, nullptr,
                                            array.get(), "Gain"),
              1);
    const std::vector<unsigned char> first(out.begin(), out.begin() + c.bytes);
    EXPECT_TRUE(storedOf(first, c.bytes, c.isSigned) == 2);
    const std::vector<unsigned char> second(out.begin() + c.bytes, out.begin() + 2 * c.bytes);
    EXPECT_TRUE(storedOf(second, c.bytes, c.isSigned) == (c.isSigned ? -3 : 0));
    ASSERT_EQ(kit::warnings().size(), 1u);
    EXPECT_NE(kit::warnings()[0].text.find("'Gain'"), std::string::npos) << kit::warnings()[0].text;
  }
}

TEST_F(HostConversionTest, ArrayCastTakesEveryNumericClassAndBothComplexParts) {
  const int id = kit::registerType(kit::fixpt(true, 16, 2));
  const fxpDataTypeProp* record = sysobj::ssGetDataTypeProperties(b, id);
  struct Case {
    ostArray array;
    std::vector<std::int16_t> stored;
  };
  // With 2 fraction bits each stored value is four times the input. Complex input comes out
  // interleaved, real part then imaginary: 1.0 - 0.5i gives 4, -2.
  const Case cases[] = {
      {kit::makeComplexDouble({1.0, 0.25}, {-0.5, 2.0}), {4, -2, 1, 8}},
      {kit::makeLogical({true, false}), {4, 0}},
      {kit::makeNumeric(ostUINT8_CLASS, {3}), {12}},
      {kit::makeInt64({-5}), {-20}},
      {kit::makeNumeric(ostSINGLE_CLASS, {0.125}), {1}},  // 0.5 stored rounds away from zero
  };
  kit::clearWarnings();
  for (const Case& c : cases) {
    // Takes ownership of the case's raw array and frees it at the end of the iteration, so
    // `c.array` must not be used after that.
    kit::ArrayPtr owner(c.array);
    // Sized for both complex parts and filled with 99, which no case expects, so an element left
    // unwritten is noticed.
    std::vector<std::int16_t> out(c.stored.size(), 99);
    EXPECT_EQ(fxpNamedParameterCastOstArray(nullptr, out.data(), record, nullptr, c.array, "p"), 1);
    EXPECT_EQ(out, c.stored);
  }
  EXPECT_TRUE(kit::warnings().empty());
  kit::ArrayPtr text(kit::makeChar("ab"));
  std::int16_t untouched = 99;
  EXPECT_EQ(fxpNamedParameterCastOstArray(nullptr, &untouched, record, nullptr, text.get(), "p"),
            0);
  EXPECT_EQ(untouched, 99);
}

TEST_F(HostConversionTest, RunTimeParametersKeepCopiesOfWhatTheyWereGiven) {
  std::vector<double> data{1, 2, 3, 4, 5, 6};
  std::vector<int> dims{2, 3};
  std::vector<int> indices{4, 7};
  std::string name = "coeffs";
  sysobj::ssCreateRunTimeParamFromData(b, data.data(), 2, dims.data(), 0, 0, 1, 2, indices.data(),
                                       9, name.c_str(), 0, 0);
  // Overwrites the caller's buffers in place. If the host had kept pointers instead of copies, the
  // checks below would read zeros and the wrong name.
  data.assign(6, 0);
  dims.assign(2, 0);
  indices.assign(2, 0);
  name = "changed";
  sysobj::ssParamRec_tag* rec = sysobj::ssGetRunTimeParamInfo(b, 0);
  ASSERT_EQ(rec->numDims, 2);
  EXPECT_EQ(std::vector<int>(rec->dims, rec->dims + 2), (std::vector<int>{2, 3}));
  EXPECT_EQ(rec->dataTypeId, 0);
  EXPECT_EQ(rec->complexSignal, 0);
  EXPECT_EQ(
      std::vector<double>(static_cast<double*>(rec->data), static_cast<double*>(rec->data) + 6),
      (std::vector<double>{1, 2, 3, 4, 5, 6}));
  ASSERT_EQ(rec->numIndices, 2);
  EXPECT_EQ(std::vector<int>(rec->indices, rec->indices + 2), (std::vector<int>{4, 7}));
  EXPECT_STREQ(rec->name, "coeffs");
  EXPECT_EQ(b.state().runTimeParams[0].tag, 9);
  EXPECT_EQ(b.state().runTimeParams[0].flag, 1);

  // Creation fixed the dimensions at 2 by 3, so a complex update needs 6 * 2 = 12 floats, 48
  // bytes. The update call passes no dimensions.
  const float complexValues[12] = {1, -1, 2, -2, 3, -3, 4, -4, 5, -5, 6, -6};
  sysobj::ssUpdateRunTimeParamFromData(b, 0, complexValues, 1, 1);
  rec = sysobj::ssGetRunTimeParamInfo(b, 0);
  EXPECT_EQ(rec->dataTypeId, 1);
  EXPECT_EQ(rec->complexSignal, 1);
  EXPECT_EQ(b.state().runTimeParams[0].data.size(), sizeof complexValues);
  EXPECT_EQ(std::memcmp(rec->data, complexValues, sizeof complexValues), 0);
  EXPECT_EQ(b.state().runTimeParams[0].updates, 1);
  // Counts the two successful lookups above, so it has to run before the lookup that throws.
  EXPECT_EQ(b.state().journal.count("ssGetRunTimeParamInfo"), 2u);
  EXPECT_THROW(sysobj::ssGetRunTimeParamInfo(b, 1), std::out_of_range);
}

}  // namespace
