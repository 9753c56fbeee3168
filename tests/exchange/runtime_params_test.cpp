// Run-time parameters: creation through both overloads with every conversion path, the arguments
// passed on, refused requests, size limits, pending errors after every allocation and conversion,
// refused allocations, updates and the record accessors.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "exchange_test_support.h"
#include "kelvo_host/gtest.h"
#include "kelvo_sim_common/exchange.h"
#include "sysobj/runtime_params.h"

namespace KelvoSimCommon {
namespace {

using kelvo::host::Block;
using kelvo::test::bytesOf;
using kelvo::test::expectSizeOverflowBeforeAllocating;
namespace kit = kelvo::host;

// Selects the element type create() gives the dimension vector, and with it the overload. Tests
// loop over kOverloads so that both overloads meet the same expectations; where they must differ,
// the case tables carry a separate value for each.
enum class Dims { Int, Wide };  // the two overloads: int or unsigned long long dimensions

// One creation request; the defaults are a real double row [1 3] kept as it is.
struct Request {
  // Read as values of type srcId, with real and imaginary parts interleaved when srcComplex is 1.
  // Rows with oversized dimensions still point at three doubles, so those requests must raise
  // before the data is read.
  const void* data = nullptr;
  // Wider than either overload's element type needs for ordinary rows, so that one table can hold
  // both -1, which has no unsigned form, and 2^31, which has no int form.
  std::vector<long long> dims{1, 3};
  int srcId = 0;
  int srcComplex = 0;
  int tag = 0;
  const char* name = "coeffs";
  // -1 keeps the source's type: with srcId 0 the created parameter has type 0.
  int dstId = -1;
  // -1 keeps the source's complexity and 1 asks for a complex parameter. Another value, such as 2,
  // counts as real, so a complex source is then refused.
  int dstComplex = -1;
  // Reaches the host logically negated: the default 0 arrives as 1.
  unsigned char flag = 0;
  int numIndices = 0;
  int* indices = nullptr;
};

// Leaves srcId at 0, so the data must be doubles unless the caller sets another source type
// afterwards.
Request request(const void* data, int dstId, int dstComplex, int srcComplex = 0) {
  Request r;
  r.data = data;
  r.dstId = dstId;
  r.dstComplex = dstComplex;
  r.srcComplex = srcComplex;
  return r;
}

// Creates through the chosen overload; the library must leave the caller's dimensions as they were.
void create(BlockAdaptor* S, Dims overload, const Request& r) {
  const int numDims = static_cast<int>(r.dims.size());
  // The vector comes in by value, and the type of dims.data(), int* or unsigned long long*, picks
  // the overload. Working on a copy leaves r.dims untouched as the reference for the comparison
  // after the call. If the call throws, that comparison is skipped.
  auto run = [&](auto dims) {
    ConvertDTypeAndCreateRTP(S, r.data, numDims, dims.data(), r.srcId, r.srcComplex, r.tag, r.name,
                             r.dstId, r.dstComplex, r.flag, r.numIndices, r.indices);
    EXPECT_TRUE(std::equal(dims.begin(), dims.end(), r.dims.begin(), r.dims.end()));
  };
  if (overload == Dims::Int) {
    // Narrows without a check, so a row with a dimension beyond an int must not be run through
    // this branch; the size test filters such rows with its two overload flags.
    run(std::vector<int>(r.dims.begin(), r.dims.end()));
  } else {
    run(std::vector<unsigned long long>(r.dims.begin(), r.dims.end()));
  }
}

// Gives each test its own block, whose host state records the created parameters in a vector. A
// create call may move the elements of that vector, so take a reference to a record after the call
// and not before.
class RunTimeParamTest : public kelvo::test::HostTest {
 protected:
  const std::vector<kit::RunTimeParam>& params() const { return b.state().runTimeParams; }
  // Lets allocation k, counted from 1, succeed and then sets an error on the block. The error
  // stays until the test resets errorStatus, which it must do before it expects a later request to
  // go through.
  void setErrorAfterAllocation(long k) {
    BlockAdaptor* S = b;
    kit::afterAcquisition(
        k, [S] { sysobj::ssSetErrorStatus(S, "pending"); }, kit::Resource::Allocation);
  }
  Block b;
};

const double kRow[] = {1, 2, 3};
// The same reals as kRow, each followed by its imaginary part: 1 - 1i, 2 - 2i, 3 - 3i.
const double kComplexRow[] = {1, -1, 2, -2, 3, -3};
const Dims kOverloads[] = {Dims::Int, Dims::Wide};

std::string label(Dims overload, const char* what) {
  return std::string(overload == Dims::Int ? "int dims: " : "wide dims: ") + what;
}

// Runs each row through both overloads and checks the newest host record together with the growth
// of the host's conversion log. The log tells a plain copy from a conversion that happens to give
// the same bytes.
TEST_F(RunTimeParamTest, CreationConvertsToTheEffectiveTypeAndComplexity) {
  // With bias 10 a real value v is stored as v - 10: 1, 2, 3 become -9, -8, -7, and zero becomes
  // -10. Imaginary parts filled with zero bytes would therefore stand for 10, which is what this
  // type is here to catch.
  const int biased = kit::registerType(kit::fixpt(true, 8, 0).bias(10));
  struct Case {
    const char* label;
    Request request;
    int type;
    int complex;
    std::vector<unsigned char> bytes;
    // Counts scalar values, not elements: three complex elements convert as 6. A real source made
    // complex converts its 3 real values and leaves the added imaginary parts out of the count. 0
    // differs from -1: the host is called, with nothing to convert.
    int conversionCount;  // -1: no host conversion
  };
  auto req = [](int dstId, int dstComplex, const void* data = kRow, int srcComplex = 0) {
    return request(data, dstId, dstComplex, srcComplex);
  };
  // An empty dimension list stands for one element, so the first value of kRow is taken and the
  // other two are ignored.
  Request scalar = req(-1, -1);
  scalar.dims = {};
  Request scalarConverted = req(1, -1);
  scalarConverted.dims = {};
  // The product 2 * 0 is 0, so the parameter is created with no data, yet the conversion call is
  // still expected, with count 0.
  Request none = req(1, 1);
  none.dims = {2, 0};
  const Case cases[] = {
      {"double to single", req(1, -1), 1, 0, bytesOf<float>({1, 2, 3}), 3},
      {"double to complex single", req(1, 1), 1, 1, bytesOf<float>({1, 0, 2, 0, 3, 0}), 3},
      {"kept as it is", req(-1, -1), 0, 0, bytesOf<double>({1, 2, 3}), -1},
      {"made complex in its own type", req(0, 1), 0, 1, bytesOf<double>({1, 0, 2, 0, 3, 0}), -1},
      {"complex in a biased type: the host's zero", req(biased, 1, kRow), biased, 1,
       bytesOf<std::int8_t>({-9, -10, -8, -10, -7, -10}), 3},
      {"complex to complex single", req(1, -1, kComplexRow, 1), 1, 1,
       bytesOf<float>({1, -1, 2, -2, 3, -3}), 6},
      {"complex kept", req(-1, 1, kComplexRow, 1), 0, 1, bytesOf<double>({1, -1, 2, -2, 3, -3}),
       -1},
      {"complexity 2 counts as real", req(1, 2), 1, 0, bytesOf<float>({1, 2, 3}), 3},
      {"no dimensions: one element", scalar, 0, 0, bytesOf<double>({1}), -1},
      {"no dimensions, converted", scalarConverted, 1, 0, bytesOf<float>({1}), 1},
      {"a zero dimension: no element", none, 1, 1, {}, 0},
  };
  for (Dims overload : kOverloads) {
    for (const Case& c : cases) {
      SCOPED_TRACE(label(overload, c.label));
      // The log keeps growing through the whole test, so the checks below compare against its
      // length just before the request.
      const std::size_t callsBefore = kit::conversionCalls().size();
      create(b, overload, c.request);
      // Must stop the test on failure, because back() on an empty vector is undefined.
      ASSERT_FALSE(params().empty());
      const kit::RunTimeParam& p = params().back();
      EXPECT_EQ(p.dataTypeId, c.type);
      // The host's creation call takes the type and the complexity twice; both copies must be the
      // effective ones and not the requested -1.
      EXPECT_EQ(p.dataTypeIdAgain, c.type);
      EXPECT_EQ(p.complexSignal, c.complex);
      EXPECT_EQ(p.complexSignalAgain, c.complex);
      EXPECT_EQ(p.data, c.bytes);
      EXPECT_EQ(p.dims, std::vector<int>(c.request.dims.begin(), c.request.dims.end()));
      const auto calls = kit::conversionCalls();
      if (c.conversionCount < 0) {
        EXPECT_EQ(calls.size(), callsBefore);
      } else {
        ASSERT_EQ(calls.size(), callsBefore + 1);
        EXPECT_TRUE(calls.back().askedDestination);
        EXPECT_EQ(calls.back().count, c.conversionCount);
      }
    }
  }
  // A negative number of dimensions counts as none; the host receives it unchanged.
  unsigned long long wide[] = {5};
  int narrow[] = {5};
  ConvertDTypeAndCreateRTP(b, kRow, -2, narrow, 0, 0, 0, "n", -1, -1, 0, 0, nullptr);
  ConvertDTypeAndCreateRTP(b, kRow, -2, wide, 0, 0, 0, "w", -1, -1, 0, 0, nullptr);
  // The last two records come from the calls just above. One double and no dimensions show that
  // the 5 in the arrays was not taken as a size; five values would also run past the three in
  // kRow.
  for (std::size_t i = params().size() - 2; i < params().size(); ++i) {
    EXPECT_EQ(params()[i].data, bytesOf<double>({1}));
    EXPECT_TRUE(params()[i].dims.empty());
  }
}

TEST_F(RunTimeParamTest, PassesItsOtherArgumentsOnAndNegatesTheFlag) {
  int indices[] = {5, 8, 13};
  struct Case {
    unsigned char flag;
    unsigned char hostFlag;
  };
  // The negation is logical: 7 must give 0, where a bitwise one would give 248 in an unsigned
  // char.
  const Case cases[] = {{1, 0}, {0, 1}, {7, 0}};
  for (Dims overload : kOverloads) {
    for (const Case& c : cases) {
      SCOPED_TRACE(label(overload, std::to_string(c.flag).c_str()));
      Request r;
      r.data = kRow;
      r.flag = c.flag;
      r.tag = 42;
      r.name = "taps";
      r.numIndices = 3;
      r.indices = indices;
      create(b, overload, r);
      const kit::RunTimeParam& p = params().back();
      EXPECT_EQ(p.flag, c.hostFlag);
      EXPECT_EQ(p.tag, 42);
      EXPECT_EQ(p.name, "taps");
      EXPECT_EQ(p.indices, (std::vector<int>{5, 8, 13}));
      EXPECT_EQ(std::vector<int>(std::begin(indices), std::end(indices)),
                (std::vector<int>{5, 8, 13}));  // passed on, never written
    }
  }
}

TEST_F(RunTimeParamTest, InvalidRequestsRaiseAndCreateNothing) {
  struct Case {
    const char* label;
    int srcId, srcComplex, dstId, dstComplex;
    const char* key;
  };
  // Where a row is wrong in two ways, its key fixes the order of the checks: with -10 on both
  // sides, the source is the one reported.
  const Case cases[] = {
      {"source type not set", -1, 0, 0, -1, "invalidSrcForRTP"},
      {"invalid source, checked first", -10, 0, -10, -1, "invalidSrcForRTP"},
      {"invalid destination", 0, 0, -10, -1, "invalidDataTypeForRTP"},
      {"complex into real", 0, 1, 1, 0, "complexSrcForRealRTP"},
      {"complex into complexity 2", 0, 1, -1, 2, "complexSrcForRealRTP"},
  };
  for (Dims overload : kOverloads) {
    for (const Case& c : cases) {
      SCOPED_TRACE(label(overload, c.label));
      Request r = request(kComplexRow, c.dstId, c.dstComplex, c.srcComplex);
      r.srcId = c.srcId;
      // The helper arms a failure too far off to be reached, just to count allocations, so the
      // request must be turned down before any buffer exists.
      const auto raised = kelvo::test::raisedBeforeAllocating([&] { create(b, overload, r); });
      EXPECT_EQ(raised.key(), c.key) << kelvo::test::describe(raised);
      EXPECT_TRUE(params().empty());
    }
  }
}

TEST_F(RunTimeParamTest, CountsAndSizesThatDoNotFitRaiseBeforeAllocating) {
  // A destination type whose size is -2. The byte count must be refused rather than end up
  // negative or wrapped to a huge unsigned size.
  const int negative = kit::registerType(kit::DataType{}.noRecord().size(-2));
  struct Case {
    const char* label;
    std::vector<long long> dims;
    int dstId, dstComplex;
    // Which overloads can express the row. As an unsigned long long, -1 would turn into 2^64 - 1,
    // and 2^31 does not fit an int.
    bool intOverload, wideOverload;
  };
  // The limit is the largest int, 2^31 - 1. 65536 * 65536 is 2^32, and three times 2^30 gives
  // 2^90, which would wrap even in 64 bits. 2^30 complex elements are 2^31 values, one too many.
  // With {2^31, 0} the product is fine, but the dimension itself cannot be handed on as an int.
  const Case cases[] = {
      {"product beyond an int", {65536, 65536}, 0, -1, true, true},
      {"product beyond 64 bits", {1 << 30, 1 << 30, 1 << 30}, 0, -1, true, true},
      {"complex values beyond an int", {1 << 30}, 1, 1, true, true},
      {"a negative dimension", {-1, 3}, 0, -1, true, false},
      {"a dimension beyond an int, product 0", {1ll << 31, 0}, 0, -1, false, true},
      {"negative type size", {1, 3}, negative, -1, true, true},
  };
  for (Dims overload : kOverloads) {
    for (const Case& c : cases) {
      if (!(overload == Dims::Int ? c.intOverload : c.wideOverload)) continue;
      SCOPED_TRACE(label(overload, c.label));
      Request r = request(kRow, c.dstId, c.dstComplex);
      r.dims = c.dims;
      expectSizeOverflowBeforeAllocating([&] { create(b, overload, r); });
      EXPECT_TRUE(params().empty());
    }
  }
}

TEST_F(RunTimeParamTest, ARefusedConversionRaisesAndCreatesNothing) {
  // Refuses type 1 as a destination but not as a source. The complex variant matters because it
  // converts into a temporary buffer, which has to be released when the refusal raises.
  kit::refuseConversions(1, false, true);
  for (Dims overload : kOverloads) {
    for (int dstComplex : {0, 1}) {
      SCOPED_TRACE(label(overload, dstComplex ? "made complex" : "real"));
      const Request r = request(kRow, 1, dstComplex);
      EXPECT_RAISES(create(b, overload, r), "dataTypeCannotNegate");
      EXPECT_TRUE(params().empty());
    }
  }
}

// A pending error makes the call return without raising and without creating anything. The error
// is injected after each allocation in turn, then during the conversion, so a check dropped after
// one of these steps lets a parameter through and fails the test.
TEST_F(RunTimeParamTest, AnErrorPendingAfterAnyAllocationOrTheConversionCreatesNothing) {
  struct Case {
    const char* label;
    int dstId, dstComplex;
    // Changing how many buffers the library uses means changing these numbers. The wide overload
    // makes one more than the int overload in each row.
    long allocations[2];  // how many the int and the wide overload make
    bool converts;
  };
  const Case cases[] = {
      {"copied", -1, -1, {1, 2}, false},
      {"converted", 1, -1, {1, 2}, true},
      {"made complex", 0, 1, {1, 2}, false},
      {"converted and made complex", 1, 1, {2, 3}, true},  // a temporary for the converted values
  };
  for (Dims overload : kOverloads) {
    for (const Case& c : cases) {
      const Request r = request(kRow, c.dstId, c.dstComplex);
      const long allocations = c.allocations[overload == Dims::Int ? 0 : 1];
      // A count set too high shows up: allocation k is then not reached, no error is set, and the
      // parameter gets created.
      for (long k = 1; k <= allocations; ++k) {
        SCOPED_TRACE(label(overload, c.label) + ", after allocation " + std::to_string(k));
        setErrorAfterAllocation(k);
        create(b, overload, r);
        EXPECT_TRUE(params().empty());
        b.state().errorStatus = nullptr;
      }
      if (c.converts) {
        SCOPED_TRACE(label(overload, c.label) + ", during the conversion");
        b.state().onConversion = [](sysobj::SysObjAdaptorSFun* S) {
          sysobj::ssSetErrorStatus(S, "conversion");
        };
        create(b, overload, r);
        EXPECT_TRUE(params().empty());
        b.state().onConversion = nullptr;
        b.state().errorStatus = nullptr;
      }
      create(b, overload, r);  // the same request goes through once nothing is pending
      EXPECT_EQ(params().size(), 1u);
      // The next row again expects an empty list, and then exactly one parameter.
      b.state().runTimeParams.clear();
    }
  }
}

TEST_F(RunTimeParamTest, ARefusedAllocationRaisesAndLeavesNothing) {
  for (Dims overload : kOverloads) {
    // The four combinations cover the copied, made complex, converted, and converted and made
    // complex paths, which differ in the buffers they hold when an allocation is refused.
    for (int dstId : {-1, 1}) {
      for (int dstComplex : {-1, 1}) {
        SCOPED_TRACE(
            label(overload, (std::to_string(dstId) + "/" + std::to_string(dstComplex)).c_str()));
        const Request r = request(kRow, dstId, dstComplex);
        kelvo::test::sweepAcquisitionFailures(
            [&] {
              create(b, overload, r);
              // Reached when the creation went through, so the parameter from that pass is not
              // left behind.
              b.state().runTimeParams.clear();
            },
            kelvo::test::expectOutOfMemory(), kit::Resource::Allocation);
      }
    }
  }
}

// --- update --------------------------------------------------------------------------------------

class RunTimeParamUpdateTest : public RunTimeParamTest {
 protected:
  // Parameter 0: real double [1 3]; parameter 1: complex single [1 3].
  RunTimeParamUpdateTest() {
    // The order of these two calls fixes the indices 0 and 1 that the update tests rely on.
    create(b, Dims::Int, request(kRow, -1, -1));
    create(b, Dims::Int, request(kRow, 1, 1));
  }
  // Returns a copy, so a snapshot taken before an update stays as it was.
  std::vector<unsigned char> data(int index) const {
    return params()[static_cast<std::size_t>(index)].data;
  }
  int updates(int index) const { return params()[static_cast<std::size_t>(index)].updates; }
};

// An update names no destination: type and complexity come from the parameter's own record. A
// conversion is therefore expected just where the source type differs, while a real source for the
// complex parameter gets zero imaginary parts either way.
TEST_F(RunTimeParamUpdateTest, UpdatesConvertIntoTheParametersTypeAndComplexity) {
  const float singles[] = {4, 5, 6};
  const float complexSingles[] = {4, -4, 5, -5, 6, -6};
  const double doubles[] = {7, 8, 9};
  struct Case {
    const char* label;
    int index;
    const void* data;
    int srcId, srcComplex;
    std::vector<unsigned char> bytes;
    int conversionCount;
  };
  const Case cases[] = {
      {"single into double", 0, singles, 1, 0, bytesOf<double>({4, 5, 6}), 3},
      {"double into double", 0, doubles, 0, 0, bytesOf<double>({7, 8, 9}), -1},
      {"real single into complex single", 1, singles, 1, 0, bytesOf<float>({4, 0, 5, 0, 6, 0}), -1},
      {"real double into complex single", 1, doubles, 0, 0, bytesOf<float>({7, 0, 8, 0, 9, 0}), 3},
      {"complex single kept", 1, complexSingles, 1, 1, bytesOf<float>({4, -4, 5, -5, 6, -6}), -1},
      {"complexity 2 counts as real", 1, singles, 1, 2, bytesOf<float>({4, 0, 5, 0, 6, 0}), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Not zero at the start: the fixture already converted doubles to singles for parameter 1.
    const std::size_t callsBefore = kit::conversionCalls().size();
    ConvertDTypeAndUpdateRTP(b, c.index, c.data, c.srcId, c.srcComplex);
    EXPECT_EQ(data(c.index), c.bytes);
    const kit::RunTimeParam& p = params()[static_cast<std::size_t>(c.index)];
    EXPECT_EQ(p.dataTypeId, c.index == 0 ? 0 : 1);
    // Works because parameter 0 is real and parameter 1 complex, so the index equals the expected
    // complexity.
    EXPECT_EQ(p.complexSignal, c.index);
    const auto calls = kit::conversionCalls();
    ASSERT_EQ(calls.size(), callsBefore + (c.conversionCount < 0 ? 0 : 1));
    if (c.conversionCount >= 0) {
      EXPECT_TRUE(calls.back().askedDestination);
      EXPECT_EQ(calls.back().count, c.conversionCount);
    }
  }
}

TEST_F(RunTimeParamUpdateTest, RefusedUpdatesChangeNothing) {
  const std::vector<unsigned char> before = data(0);
  EXPECT_RAISES(ConvertDTypeAndUpdateRTP(b, 0, kComplexRow, 0, 1), "complexSrcForRealRTP");
  // Refuses type 2 as a source this time. Both parameters are tried, since the second also holds a
  // temporary buffer while converting.
  kit::refuseConversions(2, true, false);
  const std::int8_t int8[] = {1, 2, 3};
  EXPECT_RAISES(ConvertDTypeAndUpdateRTP(b, 0, int8, 2, 0), "dataTypeCannotNegate");
  EXPECT_RAISES(ConvertDTypeAndUpdateRTP(b, 1, int8, 2, 0), "dataTypeCannotNegate");
  // Sizes are computed from the record, not from the caller's data, so changing the record is
  // enough to overflow: 2^32 elements here, then 2^30 elements that become 2^31 values once the
  // record is complex.
  b.state().runTimeParams[0].dims = {65536, 65536};
  expectSizeOverflowBeforeAllocating([&] { ConvertDTypeAndUpdateRTP(b, 0, kRow, 0, 0); });
  b.state().runTimeParams[0].dims = {1 << 30};
  b.state().runTimeParams[0].complexSignal = 1;
  expectSizeOverflowBeforeAllocating([&] { ConvertDTypeAndUpdateRTP(b, 0, kRow, 0, 0); });
  EXPECT_EQ(data(0), before);
  EXPECT_EQ(updates(0), 0);
  EXPECT_EQ(updates(1), 0);
}

TEST_F(RunTimeParamUpdateTest, AnErrorPendingUpdatesNothing) {
  b.state().errorStatus = "before";
  // With an error already pending, the update must return before it even asks the host for the
  // record, so the number of reads may not change.
  const std::size_t reads = b.state().journal.count("ssGetRunTimeParamInfo");
  ConvertDTypeAndUpdateRTP(b, 0, kRow, 0, 0);
  EXPECT_EQ(b.state().journal.count("ssGetRunTimeParamInfo"), reads)
      << "read the record while an error was pending";
  b.state().errorStatus = nullptr;

  struct Case {
    const char* label;
    int index, srcId;
    long allocations;
  };
  // Copying into parameter 0 needs one buffer; parameter 1 needs a second one to hold the
  // converted values before they are made complex.
  const Case cases[] = {{"copied", 0, 0, 1}, {"converted and made complex", 1, 0, 2}};
  for (const Case& c : cases) {
    for (long k = 1; k <= c.allocations; ++k) {
      SCOPED_TRACE(std::string(c.label) + ", after allocation " + std::to_string(k));
      setErrorAfterAllocation(k);
      ConvertDTypeAndUpdateRTP(b, c.index, kRow, c.srcId, 0);
      EXPECT_EQ(updates(c.index), 0);
      b.state().errorStatus = nullptr;
    }
  }
  SCOPED_TRACE("during the conversion");
  b.state().onConversion = [](sysobj::SysObjAdaptorSFun* S) {
    sysobj::ssSetErrorStatus(S, "conversion");
  };
  // Uses parameter 1 because doubles going into parameter 0 need no conversion, so the hook would
  // not run.
  ConvertDTypeAndUpdateRTP(b, 1, kRow, 0, 0);
  EXPECT_EQ(updates(1), 0);
  b.state().errorStatus = nullptr;
}

TEST_F(RunTimeParamUpdateTest, AParameterTheHostHasNoRecordForRaisesAndUpdatesNothing) {
  b.state().answerNullPastEnd = true;
  // The fixture creates two parameters, so 2 is the first index past the end.
  for (int index : {2, -1, INT_MAX}) {
    SCOPED_TRACE(index);
    EXPECT_RAISES(ConvertDTypeAndUpdateRTP(b, index, kRow, 0, 0), "invalidParameter", index);
  }
  EXPECT_EQ(b.state().journal.count("ssUpdateRunTimeParamFromData"), 0u);
  ConvertDTypeAndUpdateRTP(b, 0, kRow, 0, 0);
  EXPECT_EQ(updates(0), 1);
}

TEST_F(RunTimeParamUpdateTest, ARefusedAllocationRaisesAndLeavesNothing) {
  for (int index : {0, 1}) {
    SCOPED_TRACE(index);
    kelvo::test::sweepAcquisitionFailures([&] { ConvertDTypeAndUpdateRTP(b, index, kRow, 0, 0); },
                                          kelvo::test::expectOutOfMemory(),
                                          kit::Resource::Allocation);
  }
}

// --- accessors -----------------------------------------------------------------------------------

TEST_F(RunTimeParamTest, AccessorsReadTheRecordOrAnswerTheirFailureValue) {
  // Parameter 0 has 2 * 3 * 4 = 24 complex elements, hence 48 floats.
  const float values[48] = {};
  const int dims[] = {2, 3, 4};
  const int indices[] = {3, 1};
  sysobj::ssCreateRunTimeParamFromData(b, values, 3, dims, 1, 1, 0, 2, indices, 0, "p", 1, 1);
  sysobj::ssCreateRunTimeParamFromData(b, values, 0, nullptr, 6, 0, 0, 0, nullptr, 0, "q", 6, 0);
  const sysobj::ssParamRec_tag* rec = sysobj::ssGetRunTimeParamInfo(b, 0);

  using Answer = std::function<long long(int)>;
  // Turns pointers into numbers so that accessors returning pointers and counts share one table; a
  // null pointer compares as 0.
  auto ptr = [](const void* p) {
    return static_cast<long long>(reinterpret_cast<std::intptr_t>(p));
  };
  struct Case {
    const char* name;
    Answer answer;
    long long value;    // for parameter 0
    long long second;   // for parameter 1
    // -10 for the type, since 0 is a valid type, and 0 or null for the others. The element count
    // is 0 here too, although a parameter without dimensions has 1.
    long long pending;  // while an error is pending
  };
  BlockAdaptor* S = b;
  const Case cases[] = {
      {"GetRTPDTypeId", [S](int i) { return GetRTPDTypeId(S, i); }, 1, 6, -10},
      {"GetRTPDataPtr", [S, ptr](int i) { return ptr(GetRTPDataPtr(S, i)); }, ptr(rec->data),
       ptr(sysobj::ssGetRunTimeParamInfo(S, 1)->data), 0},
      {"GetRTPDimsInfo", [S, ptr](int i) { return ptr(GetRTPDimsInfo(S, i)); }, ptr(rec->dims), 0,
       0},
      {"GetRTPIndicesPtr", [S, ptr](int i) { return ptr(GetRTPIndicesPtr(S, i)); },
       ptr(rec->indices), 0, 0},
      {"GetRTPIsComplex", [S](int i) { return GetRTPIsComplex(S, i); }, 1, 0, 0},
      {"GetRTPNumDims", [S](int i) { return GetRTPNumDims(S, i); }, 3, 0, 0},
      {"GetRTPNumElements", [S](int i) { return GetRTPNumElements(S, i); }, 24, 1, 0},
      {"GetRTPNumIndices", [S](int i) { return GetRTPNumIndices(S, i); }, 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.answer(0), c.value);
    EXPECT_EQ(c.answer(1), c.second);
    b.state().errorStatus = "pending";
    // The accessor has to test for the pending error before it reads the record, so the journal
    // must show no further read.
    const std::size_t reads = b.state().journal.count("ssGetRunTimeParamInfo");
    EXPECT_EQ(c.answer(0), c.pending);
    EXPECT_EQ(b.state().journal.count("ssGetRunTimeParamInfo"), reads)
        << "read the record while an error was pending";
    b.state().errorStatus = nullptr;
  }
  EXPECT_EQ(std::vector<int>(rec->indices, rec->indices + 2), (std::vector<int>{3, 1}));

  // A real host answers a null record for a parameter the block has not created.
  b.state().answerNullPastEnd = true;
  for (const Case& c : cases) {
    for (int index : {2, -1}) {
      SCOPED_TRACE(std::string(c.name) + ", index " + std::to_string(index));
      EXPECT_RAISES(c.answer(index), "invalidParameter", index);
    }
  }
  EXPECT_EQ(cases[0].answer(1), 6) << "a parameter the block has is still read";
  b.state().answerNullPastEnd = false;

  // 65536 * 32768 is 2^31, one more than an int holds; 65536 * 32767 is 2147418112 and fits. The
  // parameter is complex, but the count is of elements, so the second size is answered without
  // doubling.
  b.state().runTimeParams[0].dims = {65536, 32768};
  expectSizeOverflowBeforeAllocating([&] { GetRTPNumElements(b, 0); });
  b.state().runTimeParams[0].dims = {65536, 32767};
  EXPECT_EQ(GetRTPNumElements(b, 0), 65536 * 32767);
}

}  // namespace
}  // namespace KelvoSimCommon
