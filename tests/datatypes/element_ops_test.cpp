// Element operations: negation and conjugation through the host's converters, and interleaving of
// real and imaginary parts at every element size, fast paths and tails alike.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "kelvo_host/gtest.h"
#include "kelvo_sim_common/datatypes.h"

namespace KelvoSimCommon {
namespace {

using kelvo::host::Block;
using kelvo::test::HostTest;
namespace kit = kelvo::host;

// Passes small arrays to the library and compares the bytes or values it leaves behind. Negation
// and conjugation rewrite a value in place, given a data type identifier and an untyped pointer,
// so a test's C++ type must have the storage of that identifier. They run through the block, whose
// host records conversions and turns failures into raised diagnostics. Interleaving needs no
// block: it works on plain bytes, and its output is held against the array built by reference(),
// followed by guard bytes.
class ElementOpsTest : public HostTest {
 protected:
  Block b;
};

// Works on its own copy of v, so callers can pass literals and compare the returned result.
template <class T>
T negated(BlockAdaptor* S, int id, T v) {
  negate_any_data_type(S, id, &v);
  return v;
}

TEST_F(ElementOpsTest, NegationGoesThroughDoubleAndBackWithTheHostsConverters) {
  EXPECT_EQ(negated(b, 0, 2.5), -2.5);
  const double zero = negated(b, 0, 0.0);
  EXPECT_EQ(zero, 0.0);
  // -0.0 compares equal to 0.0, so the check above cannot tell them apart; computing 0 - v would
  // give +0.0 and fail here.
  EXPECT_TRUE(std::signbit(zero));
  EXPECT_TRUE(std::isnan(negated(b, 0, std::numeric_limits<double>::quiet_NaN())));
  EXPECT_EQ(negated(b, 1, 1.5f), -1.5f);
  EXPECT_EQ(negated<std::int16_t>(b, 4, 7), -7);
  EXPECT_EQ(negated<std::int32_t>(b, 6, -2147483647), 2147483647);
  // What the host makes of results outside the type: it saturates.
  EXPECT_EQ(negated<std::uint8_t>(b, 3, 5), 0);
  // In double, -128 becomes 128, one past the largest int8, and comes back as 127 instead of
  // wrapping to -128.
  EXPECT_EQ(negated<std::int8_t>(b, 2, -128), 127);
  EXPECT_EQ(negated<std::uint8_t>(b, 8, 1), 1);  // boolean: -1 is true
  // With 4 fraction bits the stored integer is the value times 16, so 24 stands for 1.5.
  const int sfix16 = kit::registerType(kit::fixpt(true, 16, 4));
  EXPECT_EQ(negated<std::int16_t>(b, sfix16, 24), -24);  // 1.5 becomes -1.5

  // The last two entries belong to the sfix16 negation just above; another negation placed in
  // between would shift them.
  const auto calls = kit::conversionCalls();
  ASSERT_GE(calls.size(), 2u);
  const auto& toDouble = calls[calls.size() - 2];
  const auto& back = calls.back();
  // The type asked is sfix16 both times: it is the source on the way to double and the destination
  // on the way back.
  EXPECT_FALSE(toDouble.askedDestination);
  EXPECT_EQ(toDouble.dstId, 0);
  EXPECT_EQ(toDouble.srcId, sfix16);
  EXPECT_EQ(toDouble.count, 1);
  EXPECT_TRUE(back.askedDestination);
  EXPECT_EQ(back.dstId, sfix16);
  EXPECT_EQ(back.srcId, 0);
}

TEST_F(ElementOpsTest, ConjugationNegatesOnlyTheImaginaryPart) {
  float single[2] = {1.0f, 2.0f};
  const float before = single[0];
  conjugate_any_data_type(b, 1, single);
  EXPECT_EQ(std::memcmp(&single[0], &before, sizeof before), 0);
  EXPECT_EQ(single[1], -2.0f);

  std::int8_t int8[2] = {-5, -128};
  conjugate_any_data_type(b, 2, int8);
  EXPECT_EQ(int8[0], -5);
  EXPECT_EQ(int8[1], 127);
}

TEST_F(ElementOpsTest, AFailedConversionRaisesAndTheFirstLeavesTheValueAlone) {
  const int none = kit::registerType(kit::fixpt(true, 16, 0));
  // Same format as the type before it but registered separately, because refusals are set per
  // identifier.
  const int intoRefused = kit::registerType(kit::fixpt(true, 16, 0));
  const int noRecord = kit::registerType(kit::DataType{}.noRecord().size(2));
  kit::refuseConversions(none);
  kit::refuseConversions(intoRefused, false, true);
  struct Case {
    const char* label;
    int id;
  };
  const Case cases[] = {{"no conversion", none},
                        {"no record", noRecord},
                        {"unknown identifier", 55},
                        {"only the way back refused", intoRefused}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Negation aims at value[0] and conjugation at value[1], so the two checks at the end cover
    // both targets.
    std::int16_t value[2] = {9, 11};
    EXPECT_RAISES(negate_any_data_type(b, c.id, &value[0]), "dataTypeCannotNegate");
    EXPECT_RAISES(conjugate_any_data_type(b, c.id, value), "dataTypeCannotNegate");
    EXPECT_EQ(value[0], 9);  // the host writes nothing when it refuses
    EXPECT_EQ(value[1], 11);
  }
}

// The interleaved array of two part arrays, built byte by byte.
std::vector<unsigned char> reference(const std::vector<unsigned char>& re,
                                     const std::vector<unsigned char>& im, std::size_t count,
                                     std::size_t n, bool oneImaginary) {
  std::vector<unsigned char> out;
  for (std::size_t i = 0; i < count; ++i) {
    out.insert(out.end(), re.begin() + i * n, re.begin() + (i + 1) * n);
    // A single imaginary element is reused for every pair: with n = 2 and i = 3 the copy starts at
    // byte 0 instead of byte 6.
    const std::size_t from = oneImaginary ? 0 : i * n;
    out.insert(out.end(), im.begin() + from, im.begin() + from + n);
  }
  return out;
}

TEST_F(ElementOpsTest, InterleavingMatchesAByteCopyAtEverySizeAndTouchesNothingBeyond) {
  constexpr unsigned char kGuard = 0xA5;
  constexpr std::size_t kGuardBytes = 64;
  const std::size_t sizes[] = {1, 2, 3, 4, 5, 8, 12, 16, 32};
  // Counts below, at and past the 32-byte blocks of the fast paths, with and without a tail.
  const std::size_t counts[] = {0, 1, 2, 7, 15, 16, 17, 32, 33, 100};
  for (const bool oneImaginary : {false, true}) {
    for (std::size_t n : sizes) {
      for (std::size_t count : counts) {
        SCOPED_TRACE(std::string(oneImaginary ? "one imaginary element" : "imaginary array") +
                     ", size " + std::to_string(n) + ", count " + std::to_string(count));
        // The extra imaginary element gives the one-element form a whole element to point at even
        // when count is 0.
        std::vector<unsigned char> re(count * n), im(count * n + n);
        for (std::size_t i = 0; i < re.size(); ++i) re[i] = static_cast<unsigned char>(i * 7 + 1);
        // The subtraction wraps as unsigned, so i = 67 gives 255. The two patterns step
        // differently, which exposes swapped parts or shifted elements.
        for (std::size_t i = 0; i < im.size(); ++i) im[i] = static_cast<unsigned char>(200 - i * 3);
        std::vector<unsigned char> out(2 * count * n + kGuardBytes, kGuard);
        if (oneImaginary)
          interleaveRealDataWithImagElement(re.data(), im.data(), out.data(), count, n);
        else
          interleaveComplexData(re.data(), im.data(), out.data(), count, n);
        const auto expected = reference(re, im, count, n, oneImaginary);
        EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + 2 * count * n), expected);
        EXPECT_EQ(std::vector<unsigned char>(out.begin() + 2 * count * n, out.end()),
                  std::vector<unsigned char>(kGuardBytes, kGuard));
      }
    }
  }
}

TEST_F(ElementOpsTest, InterleavingExamples) {
  const unsigned char re[] = {1, 2, 3}, im[] = {3, 4}, zero[] = {0};
  unsigned char out[6] = {};
  // The count is in elements per part, so the third real byte stays unread and four bytes are
  // written.
  interleaveComplexData(re, im, out, 2, 1);
  EXPECT_EQ(std::vector<unsigned char>(out, out + 4), (std::vector<unsigned char>{1, 3, 2, 4}));
  interleaveRealDataWithImagElement(re, zero, out, 3, 1);
  EXPECT_EQ(std::vector<unsigned char>(out, out + 6),
            (std::vector<unsigned char>{1, 0, 2, 0, 3, 0}));
  const double dre[] = {1.5, -2.5}, dim[] = {0.25, 8};
  double dout[4];
  interleaveComplexData(reinterpret_cast<const unsigned char*>(dre),
                        reinterpret_cast<const unsigned char*>(dim),
                        reinterpret_cast<unsigned char*>(dout), 2, sizeof(double));
  EXPECT_EQ(std::vector<double>(dout, dout + 4), (std::vector<double>{1.5, 0.25, -2.5, 8}));
  interleaveComplexData(nullptr, nullptr, nullptr, 0, 8);  // nothing to read or write
  interleaveRealDataWithImagElement(nullptr, nullptr, nullptr, 0, 2);
}

}  // namespace
}  // namespace KelvoSimCommon
