// Host array conversion: class and identifier tables, every path of CreateNewDataPtrFromOstArray
// and _convertInputSignalToDouble, size limits, refused conversions, pending errors and refused
// allocations.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "exchange_test_support.h"
#include "kelvo_host/gtest.h"
#include "kelvo_sim_common/exchange.h"

namespace KelvoSimCommon {
namespace {

using kelvo::host::Block;
using kelvo::host::Port;
using kelvo::test::bytesOf;
using kelvo::test::expectSizeOverflowBeforeAllocating;
using kelvo::test::takeValues;
namespace kit = kelvo::host;
namespace api = matrix::detail::noninlined::ost_array_api;
// The __extension__ keyword keeps pedantic builds from warning about __int128, which is a compiler
// extension and not standard C++.
__extension__ using Int128 = __int128;
__extension__ using Uint128 = unsigned __int128;

// GoogleTest builds a new fixture for each test, so the block starts fresh every time. Within one
// test, state left on the block carries over from call to call.
class ArrayConversionTest : public kelvo::test::HostTest {
 protected:
  // Returns the converted buffer as raw bytes, so one table can hold destinations of different
  // element types. It takes over the array, so callers pass a newly made one; bytes is the full
  // expected length, with imaginary parts included.
  std::vector<unsigned char> convert(ostArray array, int dstId, std::size_t bytes,
                                     const char* name = "Gain") {
    // Holding the array here keeps it alive until the bytes have been read out of the new buffer,
    // and releases it on every way out.
    kit::ArrayPtr owner(array);
    return takeValues<unsigned char>(CreateNewDataPtrFromOstArray(b, array, name, dstId), bytes);
  }
  Block b;
};

// Builds a 0-by-3 array that has no elements but still carries the complex flag. With it a test
// can show that emptiness wins over complexity: the result is one real zero, not a real and
// imaginary pair.
ostArray emptyComplexDouble() {
  const std::size_t dims[] = {0, 3};
  return api::ostCreateNumericArray(2, dims, ostDOUBLE_CLASS, true);
}

TEST_F(ArrayConversionTest, ClassesAndBuiltInIdentifiersMapBothWays) {
  // -10 for every class outside the table, the 64-bit integers included.
  const int expected[] = {-10, -10, -10, 8, -10, -10, 0,   1,   2,  3,
                          4,   5,   6,   7, -10, -10, -10, -10, -10};
  // The class number is the index into the table, so the table needs an entry for each class up to
  // and including ostOBJECT_CLASS, in enum order. Index 3, for example, holds 8, the boolean
  // identifier.
  for (int cls = 0; cls <= ostOBJECT_CLASS; ++cls) {
    SCOPED_TRACE(cls);
    kit::ArrayPtr a(kit::makeOfClass(static_cast<ostClassID>(cls)));
    EXPECT_EQ(getDTypeIdFromOstArray(a.get()), expected[cls]);
  }
  // Complexity does not change the identifier: a complex single array still gives 1, as a real one
  // does.
  kit::ArrayPtr complexSingle(kit::makeNumeric(ostSINGLE_CLASS, {1}, {}, {2}));
  EXPECT_EQ(getDTypeIdFromOstArray(complexSingle.get()), 1);

  struct Row {
    int id;
    ostClassID cls;
  };
  // The two mappings are not exact inverses. Identifiers 3 and 8 both give the uint8 class,
  // because booleans are stored as bytes, while the logical class maps to 8. Identifiers without a
  // built-in class, such as 9 and 40, give the unknown class.
  const Row rows[] = {{0, ostDOUBLE_CLASS},   {1, ostSINGLE_CLASS},    {2, ostINT8_CLASS},
                      {3, ostUINT8_CLASS},    {4, ostINT16_CLASS},     {5, ostUINT16_CLASS},
                      {6, ostINT32_CLASS},    {7, ostUINT32_CLASS},    {8, ostUINT8_CLASS},
                      {-1, ostUNKNOWN_CLASS}, {-10, ostUNKNOWN_CLASS}, {9, ostUNKNOWN_CLASS},
                      {40, ostUNKNOWN_CLASS}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    EXPECT_EQ(convertBRTypetoOSTType(static_cast<BuiltInDTypeId>(r.id)), r.cls);
  }
}

// Equal source and destination types, and empty arrays, are copied or filled without a conversion.
// Floating-point and boolean destinations go through the host's conversion, while integer,
// fixed-point and scaled-double destinations go through the fixed-point cast.
TEST_F(ArrayConversionTest, EachDestinationTakesItsPath) {
  // Four fraction bits mean a stored integer is the real value times 16: 1.25 is stored as 20 and
  // -0.5 as -8.
  const int sfix16 = kit::registerType(kit::fixpt(true, 16, 4));
  // The real value is the stored integer plus 10, so a real zero is stored as -10. A buffer of
  // zero bytes would therefore mean 10 here.
  const int biased = kit::registerType(kit::fixpt(true, 8, 0).bias(10));
  // A scaled double keeps the scaled value in a double: with two fraction bits, 1.25 becomes 1.25
  // * 4 = 5.
  const int sd = kit::registerType(kit::scaledDouble(true, 16, 2));
  // This type is a double under an identifier other than 0, so the path has to be chosen by what
  // the type is and not by its number.
  const int dbl = kit::registerType(kit::DataType{}.mode(FXP_DT_DOUBLE).word(64));
  const int sfix128 = kit::registerType(kit::fixpt(true, 128, 0));
  // Shifting all ones right by one gives 2^127 - 1, and its complement leaves only the top bit
  // set. Working in the unsigned type avoids a signed overflow on the way.
  const Int128 min128 = static_cast<Int128>(~(~Uint128{0} >> 1));  // -2^127
  // Only HostConversion leaves a trace in the list of conversion calls. Copy and FixptCast are
  // both checked by the absence of a new call, so the test itself does not tell those two apart.
  enum class Path { Copy, HostConversion, FixptCast };
  struct Case {
    const char* label;
    std::function<ostArray()> array;
    int dstId;
    // The expected result byte for byte; its size also tells convert how much to read from the
    // buffer.
    std::vector<unsigned char> bytes;
    Path path;
    bool warns = false;
  };
  const Case cases[] = {
      {"int16 to double",
       [] {
         return kit::makeNumeric(ostINT16_CLASS, {1, 2, 3});
       },
       0, bytesOf<double>({1, 2, 3}), Path::HostConversion},
      {"int16 to int16",
       [] {
         return kit::makeNumeric(ostINT16_CLASS, {1, -2, 3});
       },
       4, bytesOf<std::int16_t>({1, -2, 3}), Path::Copy},
      {"complex double to single",
       [] {
         // Real and imaginary parts are given as separate lists but come out interleaved: 1.5,
         // 0.25, -2, 8.
         return kit::makeComplexDouble({1.5, -2}, {0.25, 8});
       },
       1, bytesOf<float>({1.5f, 0.25f, -2, 8}), Path::HostConversion},
      {"complex double to double",
       [] {
         return kit::makeComplexDouble({1.5, -2}, {0.25, 8});
       },
       0, bytesOf<double>({1.5, 0.25, -2, 8}), Path::Copy},
      {"empty to int32",
       [] {
         // An empty array still yields a buffer with one element, here a single four-byte zero.
         return kit::makeEmpty(ostDOUBLE_CLASS, {0, 0});
       },
       6, bytesOf<std::int32_t>({0}), Path::Copy},
      {"empty complex to double: one real zero", emptyComplexDouble, 0, bytesOf<double>({0}),
       Path::Copy},
      {"empty to a biased type: the host's zero",
       [] {
         return kit::makeEmpty(ostINT8_CLASS, {2, 0});
       },
       biased, bytesOf<std::int8_t>({-10}), Path::Copy},
      {"logical to boolean",
       [] {
         return kit::makeLogical({true, false, true});
       },
       8, bytesOf<std::uint8_t>({1, 0, 1}), Path::Copy},
      {"logical to double",
       [] {
         return kit::makeLogical({true, false});
       },
       0, bytesOf<double>({1, 0}), Path::HostConversion},
      {"uint8 to boolean",
       [] {
         // The bytes have the same width, but 200 has to become 1, so uint8 data cannot simply be
         // copied into a boolean buffer.
         return kit::makeNumeric(ostUINT8_CLASS, {200, 0});
       },
       8, bytesOf<std::uint8_t>({1, 0}), Path::HostConversion},
      {"single to a registered double", [] { return kit::makeNumeric(ostSINGLE_CLASS, {0.5}); },
       dbl, bytesOf<double>({0.5}), Path::HostConversion},
      {"int8 to int16",
       [] {
         return kit::makeNumeric(ostINT8_CLASS, {-3, 100});
       },
       4, bytesOf<std::int16_t>({-3, 100}), Path::FixptCast},
      {"int8 to uint32 saturates",
       [] {
         return kit::makeNumeric(ostINT8_CLASS, {-3, 100});
       },
       7, bytesOf<std::uint32_t>({0, 100}), Path::FixptCast, true},
      {"double to int32 rounds and saturates",
       [] {
         // Ties round away from zero, so 1.5 gives 2 and -2.5 gives -3. 3e9 lies above the int32
         // range and saturates at 2147483647, which is what causes the warning.
         return kit::makeDouble({1.5, -2.5, 3e9});
       },
       6, bytesOf<std::int32_t>({2, -3, 2147483647}), Path::FixptCast, true},
      {"complex double to sfix16_En4", [] { return kit::makeComplexDouble({1.25}, {-0.5}); },
       sfix16, bytesOf<std::int16_t>({20, -8}), Path::FixptCast},
      {"double to sfix128: 16-byte stored integers",
       [] {
         // -1e300 is far below the range and saturates at -2^127, while 2.5 rounds to 3. Comparing
         // all 16 bytes also checks the upper half of each stored integer.
         return kit::makeDouble({-1e300, 2.5});
       },
       sfix128, bytesOf<Int128>({min128, 3}), Path::FixptCast, true},
      {"double to a scaled double", [] { return kit::makeDouble({1.25}); }, sd,
       bytesOf<double>({5}), Path::FixptCast},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Warnings pile up across cases, so they are cleared here to make index 0 below belong to this
    // case.
    kit::clearWarnings();
    // The list of calls is not cleared between cases, so each case compares against its length
    // beforehand.
    const std::size_t callsBefore = kit::conversionCalls().size();
    EXPECT_EQ(convert(c.array(), c.dstId, c.bytes.size()), c.bytes);
    const auto calls = kit::conversionCalls();
    if (c.path == Path::HostConversion) {
      // This is an assertion that stops the test, because the lines below read the last call and
      // would otherwise look at an older one or at none.
      ASSERT_EQ(calls.size(), callsBefore + 1);
      EXPECT_TRUE(calls.back().askedDestination);
      EXPECT_EQ(calls.back().dstId, c.dstId);
      // The count is in single values, not elements: two complex doubles converted to single give
      // 4 values of 4 bytes, 16 bytes in all.
      EXPECT_EQ(
          static_cast<std::size_t>(calls.back().count) * sysobj::ssGetDataTypeSize(b, c.dstId),
          c.bytes.size());
    } else {
      EXPECT_EQ(calls.size(), callsBefore);
    }
    ASSERT_EQ(kit::warnings().size(), c.warns ? 1u : 0u);
    if (c.warns) {
      // The warning has to quote the parameter name, which is the default that convert passes on.
      EXPECT_NE(kit::warnings()[0].text.find("'Gain'"), std::string::npos);
    }
  }
}

// Each array is one that could be stopped for another reason, so a null answer without an error
// shows that the missing size is noticed first.
TEST_F(ArrayConversionTest, NoValidDestinationOrNoKnownSizeAnswersNullBeforeAnyCheck) {
  const int unsized = kit::registerType(kit::fixpt(true, 16, 0).unknownSize());
  for (int dstId : {-10, unsized}) {
    SCOPED_TRACE(dstId);
    // The array is built from one value and merely reports 2^40 elements, so an oversized count
    // costs no memory. With a sized destination, such a count raises an error.
    kit::ArrayPtr huge(kit::reportElementCount(kit::makeDouble({1}), 1ull << 40));
    EXPECT_EQ(CreateNewDataPtrFromOstArray(b, huge.get(), "p", dstId), nullptr);
    kit::ArrayPtr complex(kit::makeComplexDouble({1}, {2}));
    EXPECT_EQ(CreateNewDataPtrFromOstArray(b, complex.get(), "p", dstId), nullptr);
  }
}

TEST_F(ArrayConversionTest, DestinationMinusOneHasNoSizeAndGivesNull) {
  // The host has no size for -1 (it answers -1), so nothing is allocated and nothing raised.
  kit::ArrayPtr a(kit::makeDouble({1, 2}));
  EXPECT_EQ(CreateNewDataPtrFromOstArray(b, a.get(), "p", -1), nullptr);
  EXPECT_FALSE(
      kelvo::host::captureRaised([&] { CreateNewDataPtrFromOstArray(b, a.get(), "p", -1); }));
}

// The source class is checked before the destination. Destinations -10 and -1 answer null for a
// double array, yet here they raise. A class outside the table also maps to -10, so destination
// -10 must not pass as a matching type.
TEST_F(ArrayConversionTest, AClassOutsideTheTableIsRejectedWhateverTheDestination) {
  const ostClassID classes[] = {
      ostUNKNOWN_CLASS, ostCELL_CLASS,   ostSTRUCT_CLASS,   ostCHAR_CLASS,   ostVOID_CLASS,
      ostINT64_CLASS,   ostUINT64_CLASS, ostFUNCTION_CLASS, ostOPAQUE_CLASS, ostOBJECT_CLASS};
  for (ostClassID cls : classes) {
    for (int dstId : {0, 4, -10, -1}) {
      SCOPED_TRACE(std::to_string(cls) + " to " + std::to_string(dstId));
      kit::ArrayPtr a(kit::makeOfClass(cls));
      EXPECT_RAISES(CreateNewDataPtrFromOstArray(b, a.get(), "p", dstId),
                    "ostArrayInvalidDataType");
    }
  }
}

// The number of values must fit in an int, whose maximum is 2^31 - 1. The real case with 2^31
// elements is one too many, and so is the complex one with 2^30, since 2 * 2^30 = 2^31.
TEST_F(ArrayConversionTest, CountsBeyondAnIntAndNegativeSizesRaiseBeforeAllocating) {
  // A size of -4 is not taken as the host's answer of -1 for an unknown size: it raises an error
  // where -1 gives null.
  const int negative = kit::registerType(kit::DataType{}.noRecord().size(-4));
  struct Case {
    const char* label;
    std::function<ostArray()> array;
    int dstId;
  };
  const Case cases[] = {
      {"2^31 elements", [] { return kit::reportElementCount(kit::makeDouble({1}), 1ull << 31); },
       0},
      {"2^40 elements to a fixed-point type",
       [] { return kit::reportElementCount(kit::makeDouble({1}), 1ull << 40); }, 4},
      // INT_MAX elements fit, but a complex array has twice as many values.
      {"complex, 2^31 - 1 elements",
       [] { return kit::reportElementCount(kit::makeComplexDouble({1}, {2}), INT_MAX); }, 0},
      {"complex, 2^30 elements",
       [] { return kit::reportElementCount(kit::makeComplexDouble({1}, {2}), 1u << 30); }, 1},
      {"negative destination size", [] { return kit::makeDouble({1}); }, negative},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    kit::ArrayPtr a(c.array());
    expectSizeOverflowBeforeAllocating(
        [&] { CreateNewDataPtrFromOstArray(b, a.get(), "p", c.dstId); });
  }
}

// The two calls cover both sides of a refusal: first the source type cannot be read, then the
// destination type cannot be written.
TEST_F(ArrayConversionTest, ARefusedConversionReleasesTheBufferAndRaises) {
  const int dbl = kit::registerType(kit::DataType{}.mode(FXP_DT_DOUBLE).word(64));
  kit::refuseConversions(dbl);
  kit::refuseConversions(4, true, false);  // int16 cannot be converted from
  kit::ArrayPtr int16(kit::makeNumeric(ostINT16_CLASS, {1, 2}));
  EXPECT_RAISES(CreateNewDataPtrFromOstArray(b, int16.get(), "p", 0), "ostArrayCannotConvertType");
  // The source has identifier 0 and the destination a registered one, so although both are doubles
  // this goes through the host's conversion, where the refusal applies.
  kit::ArrayPtr d(kit::makeDouble({1, 2}));
  EXPECT_RAISES(CreateNewDataPtrFromOstArray(b, d.get(), "p", dbl), "ostArrayCannotConvertType");
}

TEST_F(ArrayConversionTest, AFixptCastTheCoreRefusesReleasesTheBufferAndRaises) {
  // Types the fixed-point core cannot store: it answers 0 and writes nothing, so a buffer handed
  // to the block would hold values that were never written.
  struct Case {
    const char* label;
    kit::DataType type;
  };
  // Word lengths on both sides of the usable range are tried; 128 bits still works in the path
  // table above. The other two have a normal word length but a slope that cannot be used.
  const Case cases[] = {
      {"word length 0", kit::fixpt(true, 0, 0)},
      {"word length 200", kit::fixpt(true, 200, 0)},
      {"negative slope", kit::fixpt(true, 16, 0).slope(-0.5)},
      {"slope not finite", kit::fixpt(false, 8, 0).slope(HUGE_VAL)},
  };
  b.param(kit::makeDouble({1.5, -2}, {1, 2}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const int id = kit::registerType(c.type);
    EXPECT_RAISES(CreateNewDataPtrFromOstArray(b, sysobj::ssGetSFcnParam(b, 0), "Gain", id),
                  "ostArrayCannotConvertType");
  }
}

// The error is set during the call, just after the buffer is allocated. The empty, same-type and
// host-conversion paths then answer null, while the fixed-point cast still hands its buffer to the
// caller.
TEST_F(ArrayConversionTest, AnErrorPendingAfterTheAllocationAnswersNullExceptForTheFixptCast) {
  struct Case {
    const char* label;
    std::function<ostArray()> array;
    int dstId;
    // Whether the caller is expected to receive a buffer despite the pending error.
    bool buffer;
  };
  const Case cases[] = {
      {"empty",
       [] {
         return kit::makeEmpty(ostDOUBLE_CLASS, {0, 1});
       },
       6, false},
      {"same type",
       [] {
         return kit::makeDouble({1, 2});
       },
       0, false},
      {"host conversion",
       [] {
         return kit::makeDouble({1, 2});
       },
       1, false},
      {"fixed-point cast",
       [] {
         return kit::makeDouble({1, 2});
       },
       4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    kit::ArrayPtr a(c.array());
    // Each case gets its own block, because the error status set below would otherwise still be
    // pending in the next case.
    Block blk;
    BlockAdaptor* S = blk;
    // The hook fires on the first allocation, so the error does not exist yet when the call
    // starts.
    kit::afterAcquisition(
        1, [S] { sysobj::ssSetErrorStatus(S, "pending"); }, kit::Resource::Allocation);
    const std::size_t callsBefore = kit::conversionCalls().size();
    void* p = CreateNewDataPtrFromOstArray(blk, a.get(), "p", c.dstId);
    EXPECT_EQ(p != nullptr, c.buffer);
    // This frees the buffer of the fixed-point case; in the other cases p is null, and brFree has
    // to accept that.
    brFree(p);
    EXPECT_EQ(kit::conversionCalls().size(), callsBefore)
        << "converted although an error was pending";
  }
}

TEST_F(ArrayConversionTest, ARefusedAllocationOnEveryPathRaisesAndLeavesNothing) {
  const std::function<ostArray()> arrays[] = {
      [] {
        return kit::makeEmpty(ostDOUBLE_CLASS, {0, 1});
      },
      [] {
        return kit::makeDouble({1, 2});
      },
      [] { return kit::makeComplexDouble({1}, {2}); },
  };
  for (const auto& make : arrays) {
    // For the double arrays with data these destinations select a copy (0), the host conversion (1
    // and 8) and the fixed-point cast (4).
    for (int dstId : {0, 1, 4, 8}) {
      SCOPED_TRACE(dstId);
      kit::ArrayPtr a(make());
      // Allocations are made to fail in turn. The brFree inside the call releases the buffer
      // whenever a run gets through, so a success is not counted as a leak.
      kelvo::test::sweepAcquisitionFailures(
          [&] { brFree(CreateNewDataPtrFromOstArray(b, a.get(), "p", dstId)); },
          kelvo::test::expectOutOfMemory(), kit::Resource::Allocation);
    }
  }
}

// --- input port data to double -------------------------------------------------------------------

TEST_F(ArrayConversionTest, PortDataBecomesDoublesOfTheWholeWidth) {
  const int sfix16 = kit::registerType(kit::fixpt(true, 16, 4));
  // Six values serve both int8 cases: width 3 reads all six as interleaved pairs when the port is
  // complex, and only the first three when it is real.
  const std::int8_t int8[] = {1, -2, 3, -4, 5, -6};
  const double dbl[] = {0.5, 1e300};
  const std::int16_t fix[] = {20, -8};
  const std::uint8_t boolean[] = {0, 3};
  struct Case {
    const char* label;
    Port port;
    const void* data;
    std::vector<double> expected;
    // Whether the host's conversion is expected to run. Double ports are copied without it, while
    // a port of width 0 still makes a call, with a count of 0.
    bool converted;
  };
  const Case cases[] = {
      {"complex int8 of width 3",
       Port{}.type(BUILTIN_DTYPE_INT8).complex(sysobj::SIGNAL_COMPLEX).setWidth(3),
       int8,
       {1, -2, 3, -4, 5, -6},
       true},
      {"real int8 of width 3", Port{}.type(BUILTIN_DTYPE_INT8).setWidth(3), int8, {1, -2, 3}, true},
      {"double", Port{}.type(BUILTIN_DTYPE_DOUBLE).setWidth(2), dbl, {0.5, 1e300}, false},
      {"inherited complexity counts as real",
       Port{}.type(BUILTIN_DTYPE_DOUBLE).complex(sysobj::SIGNAL_COMPLEXITY_INHERITED).setWidth(1),
       dbl,
       {0.5},
       false},
      {"fixed point", Port{}.type(sfix16).setWidth(2), fix, {1.25, -0.5}, true},
      {"boolean", Port{}.type(BUILTIN_DTYPE_BOOLEAN).setWidth(2), boolean, {0, 1}, true},
      {"width 0", Port{}.type(BUILTIN_DTYPE_INT8).setWidth(0), int8, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Block blk;
    blk.input(c.port);
    const std::size_t callsBefore = kit::conversionCalls().size();
    EXPECT_EQ(takeValues<double>(_convertInputSignalToDouble(blk, 0, c.data), c.expected.size()),
              c.expected);
    const auto calls = kit::conversionCalls();
    ASSERT_EQ(calls.size(), callsBefore + (c.converted ? 1 : 0));
    if (c.converted) {
      // The array conversions expect this flag to be true; for port data it is false, with double
      // as the destination.
      EXPECT_FALSE(calls.back().askedDestination);
      EXPECT_EQ(calls.back().dstId, 0);
      EXPECT_EQ(calls.back().srcId, c.port.dataType);
      // The count covers real and imaginary values together, so the complex port of width 3 gives
      // 6.
      EXPECT_EQ(calls.back().count, static_cast<int>(c.expected.size()));
    }
  }
}

TEST_F(ArrayConversionTest, PortDataFailures) {
  const int refused = kit::registerType(kit::fixpt(true, 16, 0));
  kit::refuseConversions(refused);
  const std::int16_t data[] = {1, 2};
  // Ports are numbered in the order they are added: 0 has a refused type, 1 a negative width, 2 a
  // complex width of 2^30 whose 2^31 values exceed an int, and 3 is valid.
  b.input(Port{}.type(refused).setWidth(2))
      .input(Port{}.type(BUILTIN_DTYPE_DOUBLE).setWidth(-1))
      .input(Port{}.type(BUILTIN_DTYPE_INT8).complex(sysobj::SIGNAL_COMPLEX).setWidth(1 << 30))
      .input(Port{}.type(BUILTIN_DTYPE_INT16).setWidth(2));
  EXPECT_RAISES(_convertInputSignalToDouble(b, 0, data), "ostArrayCannotConvertType");
  expectSizeOverflowBeforeAllocating([&] { _convertInputSignalToDouble(b, 1, data); });
  expectSizeOverflowBeforeAllocating([&] { _convertInputSignalToDouble(b, 2, data); });

  // Port 0 raises when no error is pending, yet here it answers null like port 3. The pending
  // error is therefore noticed before the conversion is tried.
  for (int port : {3, 0}) {
    SCOPED_TRACE(port);
    BlockAdaptor* S = b;
    kit::afterAcquisition(
        1, [S] { sysobj::ssSetErrorStatus(S, "pending"); }, kit::Resource::Allocation);
    EXPECT_EQ(_convertInputSignalToDouble(b, port, data), nullptr);
    // The block is shared by both rounds and by the allocation sweep below, so the pending error
    // has to be removed before it is used again.
    b.state().errorStatus = nullptr;
  }
  kelvo::test::sweepAcquisitionFailures([&] { brFree(_convertInputSignalToDouble(b, 3, data)); },
                                        kelvo::test::expectOutOfMemory(),
                                        kit::Resource::Allocation);
}

}  // namespace
}  // namespace KelvoSimCommon
