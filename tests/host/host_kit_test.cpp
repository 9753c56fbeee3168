// The stand-in host's own behaviour that the library's tests rely on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "kelvo_host/array_classes.h"
#include "kelvo_host/gtest.h"
#include "kelvo_host/loader.h"
#include "ut/utility.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KSC_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KSC_TEST_ASAN 1
#endif
#ifdef KSC_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

namespace api = matrix::detail::noninlined::ost_array_api;
using kelvo::host::ArrayPtr;
using kelvo::test::HostTest;

class HostKitTest : public HostTest {};

TEST_F(HostKitTest, BuildersGiveClassShapeAndValues) {
  ArrayPtr d(kelvo::host::makeDouble({2.5, 3}, {2, 1}));
  EXPECT_EQ(api::ostGetClassID(d.get()), ostDOUBLE_CLASS);
  EXPECT_EQ(api::ostGetM(d.get()), 2u);
  EXPECT_EQ(api::ostGetN(d.get()), 1u);
  EXPECT_DOUBLE_EQ(api::ostGetScalar(d.get()), 2.5);

  ArrayPtr c(kelvo::host::makeComplexDouble({1, 2}, {-1, -2}));
  EXPECT_TRUE(api::ostIsComplex(c.get()));
  const double* z = static_cast<const double*>(api::ostGetData(c.get()));
  EXPECT_EQ(z[1], -1);  // interleaved (re, im)
  EXPECT_EQ(z[2], 2);

  ArrayPtr i8(kelvo::host::makeNumeric(ostINT8_CLASS, {300, -300, 1.6}));
  const auto* v = static_cast<const signed char*>(api::ostGetData(i8.get()));
  EXPECT_EQ(v[0], 127);
  EXPECT_EQ(v[1], -128);
  EXPECT_EQ(v[2], 2);

  ArrayPtr e(kelvo::host::makeEmpty(ostDOUBLE_CLASS, {5, 0}));
  EXPECT_TRUE(api::ostIsEmpty(e.get()));
  ArrayPtr nd(kelvo::host::makeNumeric(ostUINT16_CLASS, std::vector<double>(24, 1), {2, 3, 4}));
  EXPECT_EQ(api::ostGetNumberOfDimensions(nd.get()), 3u);
  EXPECT_EQ(api::ostGetN(nd.get()), 12u);
  ArrayPtr s(kelvo::host::makeSparse(kelvo::host::makeDouble({1})));
  EXPECT_TRUE(api::ostIsSparse(s.get()));
  EXPECT_FALSE(api::ostIsNumeric(ArrayPtr(kelvo::host::makeLogical({true})).get()));
}

// The host's table of array classes is what its arrays do: each class stores values of the
// table's element size, reads back what it stored, and keeps a negative value only where the
// table's record is signed (a wrong row, int16 listed unsigned say, shows here).
TEST_F(HostKitTest, ArraysOfEveryClassOfTheTableStoreAndReadAsTheTableSays) {
  int classes = 0;
  kelvo::host::forEachArrayClass([&](const auto& c) {
    SCOPED_TRACE(c.name);
    ++classes;
    ArrayPtr a(kelvo::host::makeNumeric(c.id, {-2, 100}));
    EXPECT_EQ(api::ostGetClassID(a.get()), c.id);
    EXPECT_EQ(api::ostGetElementSize(a.get()), c.elementSize);
    const bool keepsSign = c.kind == kelvo::host::ArrayValueKind::Double ||
                           c.kind == kelvo::host::ArrayValueKind::Single ||
                           c.kind == kelvo::host::ArrayValueKind::SignedInteger;
    EXPECT_EQ(api::ostGetScalar(a.get()), keepsSign ? -2.0 : 0.0);
    if (c.hasRecord()) {
      const fxpDataTypeProp r = c.record();
      EXPECT_EQ(r.isSigned != 0, c.kind == kelvo::host::ArrayValueKind::SignedInteger);
      if (r.dataTypeMode == FXP_DT_FIXPT) {
        EXPECT_EQ(r.wordLength, 8 * c.elementSize);
      }
    }
  });
  EXPECT_EQ(classes, 12);  // ten numeric classes, logical and character
  EXPECT_FALSE(kelvo::host::withArrayClass(ostCELL_CLASS, [](const auto&) {}));
  EXPECT_THROW(ArrayPtr(kelvo::host::makeNumeric(ostCELL_CLASS, {1})), std::invalid_argument);
}

// Dimensions whose product wraps around a size_t would give a small element count that a few
// values match; the builders and Port::shape refuse them by name instead.
TEST_F(HostKitTest, DimensionsThatOverflowAreRefusedByName) {
  const std::size_t big = std::size_t{1} << 32;
  const std::size_t wraps = 6148914691236517206u;  // 3 times this is 2 modulo 2^64
  const auto message = [](const std::function<void()>& f) -> std::string {
    try {
      f();
    } catch (const std::invalid_argument& e) {
      return e.what();
    }
    return "(nothing thrown)";
  };
  struct Case {
    const char* builder;
    std::function<ostArray()> build;
    const char* dims;
  };
  const Case cases[] = {
      {"makeNumeric",
       [&] {
         return kelvo::host::makeNumeric(ostINT8_CLASS, {}, {big, big});
       },
       "{4294967296, 4294967296}"},
      {"makeNumeric",
       [&] {
         return kelvo::host::makeDouble({1, 2}, {3, wraps});
       },
       "{3, 6148914691236517206}"},
      // 2^61 doubles are 2^64 bytes.
      {"makeNumeric",
       [&] {
         return kelvo::host::makeDouble({}, {std::size_t{1} << 61, 0});
       },
       nullptr},
      {"makeNumeric",
       [&] {
         return kelvo::host::makeDouble({1}, {1, std::size_t{1} << 61});
       },
       "{1, 2305843009213693952}"},
      {"makeInt64",
       [&] {
         return kelvo::host::makeInt64({1, 2}, {3, wraps});
       },
       "{3, 6148914691236517206}"},
      {"makeEmpty",
       [&] {
         return kelvo::host::makeEmpty(ostDOUBLE_CLASS, {big, big, 0});
       },
       nullptr},
      {"makeEmpty",
       [&] {
         return kelvo::host::makeEmpty(ostCELL_CLASS, {big, big});
       },
       "{4294967296, 4294967296}"},
      {"makeEmpty",
       [&] {
         return kelvo::host::makeEmpty(ostDOUBLE_CLASS, {big, big}, true);
       },
       "{4294967296, 4294967296}"},
      {"makeCell",
       [&] {
         return kelvo::host::makeCell({kelvo::host::makeDouble({1}), kelvo::host::makeDouble({2})},
                                      {3, wraps});
       },
       "{3, 6148914691236517206}"},
      {"makeOfClass",
       [&] {
         return kelvo::host::makeOfClass(ostOPAQUE_CLASS, {big, big});
       },
       "{4294967296, 4294967296}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.builder + std::string(" ") + (c.dims != nullptr ? c.dims : "(fits)"));
    if (c.dims == nullptr) {  // a zero dimension anywhere: no elements, nothing overflows
      ArrayPtr a(c.build());
      EXPECT_TRUE(api::ostIsEmpty(a.get()));
      continue;
    }
    EXPECT_EQ(message([&] { ArrayPtr(c.build()); }), std::string(c.builder) + ": the dimensions " +
                                                         c.dims +
                                                         " hold more elements than memory can");
  }

  kelvo::host::Port p;
  EXPECT_EQ(message([&] {
              p.shape({65536, 65536});
            }),
            "Port::shape: the dimensions {65536, 65536} give a width beyond an int");
  EXPECT_EQ(message([&] {
              p.shape({-2, 65536, 32768});
            }),
            "Port::shape: the dimensions {-2, 65536, 32768} give a width beyond an int");
  EXPECT_EQ(p.dims, std::vector<int>{1});  // unchanged
  EXPECT_EQ(p.shape({65536, 32767}).width, 65536 * 32767);
  EXPECT_EQ(p.shape({65536, -1, 65536}).width, -1);
}

// After every array's values come bytes of a poison pattern (unaddressable under
// AddressSanitizer), so a read one element past the data sees a wrong value in every build.
TEST_F(HostKitTest, SlackAfterTheValuesIsPoisoned) {
  const std::vector<std::size_t> dims{1, 3};
  for (const ostClassID cls : {ostDOUBLE_CLASS, ostINT8_CLASS, ostUINT64_CLASS}) {
    SCOPED_TRACE(cls);
    for (const bool complex : {false, true}) {
      ArrayPtr a(api::ostCreateNumericArray(dims.size(), dims.data(), cls, complex));
      const auto* bytes = static_cast<const unsigned char*>(api::ostGetData(a.get()));
      const std::size_t n = 3 * api::ostGetElementSize(a.get()) * (complex ? 2 : 1);
      EXPECT_EQ(std::count(bytes, bytes + n, 0), static_cast<long>(n));  // values start at 0
#ifdef KSC_TEST_ASAN
      EXPECT_TRUE(__asan_address_is_poisoned(bytes + n));
#else
      for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(bytes[n + i], 0x7F) << "byte " << i;
#endif
    }
  }
  ArrayPtr empty(kelvo::host::makeEmpty(ostDOUBLE_CLASS, {0, 3}));
  EXPECT_EQ(api::ostGetData(empty.get()), nullptr);
}

TEST_F(HostKitTest, PortDimensionListsAreFollowedByPoisonedSlack) {
  kelvo::host::Block block;
  block.input(kelvo::host::Port{}.shape({4, 2, 3})).output(kelvo::host::Port{}.shape({5}));
  const int* dims = sysobj::ssGetInputPortDimensions(block, 0);
  EXPECT_EQ(std::vector<int>(dims, dims + 3), (std::vector<int>{4, 2, 3}));
#ifdef KSC_TEST_ASAN
  EXPECT_TRUE(__asan_address_is_poisoned(dims + 3));
#else
  EXPECT_EQ(dims[3], 0x7F7F7F7F);  // one past the list: the poison, not a plausible dimension
#endif
  // The same port's list again stays where it was; the output's is a list of its own.
  EXPECT_EQ(sysobj::ssGetInputPortDimensions(block, 0), dims);
  const int* out = sysobj::ssGetOutputPortDimensions(block, 0);
  EXPECT_EQ(out[0], 5);
  EXPECT_NE(out, dims);
}

TEST_F(HostKitTest, TextsRoundTripAndJoinTheLedger) {
  ArrayPtr str(api::ostCreateString("Gain \xC3\xA9"));
  char* text = api::ostArrayToString(str.get());
  EXPECT_STREQ(text, "Gain \xC3\xA9");
  EXPECT_EQ(kelvo::host::outstanding().texts, 1);
  api::ostFree(text);
  EXPECT_EQ(api::ostArrayToString(ArrayPtr(kelvo::host::makeDouble({1})).get()), nullptr);
}

TEST_F(HostKitTest, CellsAndStructuresOwnTheirElements) {
  const long before = kelvo::host::outstanding().arrays;
  {
    ArrayPtr cell(
        kelvo::host::makeCell({kelvo::host::makeChar("a"), kelvo::host::makeDouble({1})}));
    ArrayPtr st(kelvo::host::makeStruct({{"x", kelvo::host::makeDouble({2})}}));
    EXPECT_EQ(kelvo::host::outstanding().arrays, before + 5);
    EXPECT_STREQ(api::ostGetFieldNameByNumber(st.get(), 0), "x");
  }
  EXPECT_EQ(kelvo::host::outstanding().arrays, before);
}

TEST_F(HostKitTest, FailurePlanFailsTheKthAcquisition) {
  kelvo::host::failAcquisition(2, kelvo::host::FailMode::Once);
  void* a = utMalloc(8);
  EXPECT_NE(a, nullptr);
  EXPECT_EQ(utMalloc(8), nullptr);
  void* c = utMalloc(8);
  EXPECT_NE(c, nullptr);
  EXPECT_EQ(kelvo::host::injectedFailures(), 1);

  kelvo::host::failAcquisition(1, kelvo::host::FailMode::FromNthOn);
  EXPECT_THROW(api::ostCreateString("x"), std::bad_alloc);
  EXPECT_EQ(utMalloc(1), nullptr);
  kelvo::host::clearFailurePlan();
  utFree(a);
  utFree(c);

  // Kinds combine: the arrays and texts fail, allocations do not.
  kelvo::host::failAcquisition(1, kelvo::host::FailMode::FromNthOn,
                               kelvo::host::Resource::Array | kelvo::host::Resource::Text);
  EXPECT_THROW(api::ostCreateString("x"), std::bad_alloc);
  void* d = utMalloc(8);
  EXPECT_NE(d, nullptr);
  EXPECT_EQ(kelvo::host::injectedFailures(), 1);
  kelvo::host::clearFailurePlan();
  utFree(d);
}

// Every object handed out and not had back is listed with its kind, size and acquisition number,
// counted from the last reset over every kind; a resize is an acquisition of its own.
TEST_F(HostKitTest, HeldObjectsAreListedWithKindSizeAndAcquisition) {
  kelvo::host::resetHost();
  void* p = utMalloc(24);                                                            // 1
  ArrayPtr freed(kelvo::host::makeDouble({1}));                                      // 2
  ArrayPtr kept(kelvo::host::makeComplexDouble({1, 2}, {3, 4}));                     // 3
  char* text = api::ostArrayToString(ArrayPtr(kelvo::host::makeChar("abc")).get());  // 4, 5
  freed.reset();
  p = utRealloc(p, 40);  // 6
  using kelvo::host::Resource;
  const std::vector<kelvo::host::HeldObject> held = kelvo::host::heldSinceReset();
  ASSERT_EQ(held.size(), 3u);
  EXPECT_EQ(held[0].describe(), "array of 32 bytes, acquisition 3");
  EXPECT_EQ(held[1].kind, Resource::Text);
  EXPECT_EQ(held[1].size, 4u);
  EXPECT_EQ(held[1].acquisition, 5);
  EXPECT_EQ(held[2].describe(), "allocation of 40 bytes, acquisition 6");
  kelvo::host::resetHost();  // a new numbering: what is left stays counted, not listed
  EXPECT_TRUE(kelvo::host::heldSinceReset().empty());
  api::ostFree(text);
  utFree(p);
}

TEST_F(HostKitTest, AllocationSizesAreKeptWhileBlocksLive) {
  void* p = utMalloc(24);
  void* c = utCalloc(3, 16);
  EXPECT_EQ(kelvo::host::allocationSize(p), 24);
  EXPECT_EQ(kelvo::host::allocationSize(c), 48);
  p = utRealloc(p, 100);
  EXPECT_EQ(kelvo::host::allocationSize(p), 100);
  utFree(p);
  EXPECT_EQ(kelvo::host::allocationSize(p), -1);
  utFree(c);
  int local = 0;
  EXPECT_EQ(kelvo::host::allocationSize(&local), -1);
}

TEST_F(HostKitTest, OstrelFunctionsRunByName) {
  kelvo::host::registerOstrelFunction("twice", [](int, ostArray* plhs, int, ostArray* prhs) {
    plhs[0] = kelvo::host::makeDouble({2 * api::ostGetScalar(prhs[0])});
    return 0;
  });
  ArrayPtr in(kelvo::host::makeDouble({21}));
  ostArray inputs[] = {in.get()};
  ostArray out = nullptr;
  EXPECT_EQ(ostxCallOstrel(1, &out, 1, inputs, "twice"), 0);
  EXPECT_DOUBLE_EQ(api::ostGetScalar(ArrayPtr(out).get()), 42);
  EXPECT_NE(ostxCallOstrel(1, &out, 1, inputs, "missing"), 0);
}

// The loader takes names in UTF-8 and opens the file of exactly that name: a copy of the
// code-generation module under a path with letters outside ASCII loads and has the entry, while
// the same name with a byte that is not UTF-8 in it loads nothing.
TEST_F(HostKitTest, LoaderOpensALibraryByANameOutsideAscii) {
  namespace fs = std::filesystem;
  const fs::path module(KSC_CODEGEN_MODULE);
  const fs::path dir = fs::temp_directory_path() / fs::path(u8"kelvo_l\u00e4dt_\u20ac") /
                       std::to_string(std::random_device{}());
  fs::create_directories(dir);
  const fs::path copy = dir / fs::path(u8"cödegen_ü€中" + module.extension().u8string());
  fs::copy_file(module, copy);
  const std::u8string utf8 = copy.u8string();
  const std::string name(utf8.begin(), utf8.end());

  void* library = utLoadLibrary(name.c_str(), nullptr);
  ASSERT_NE(library, nullptr) << name;
  EXPECT_NE(utFindSymbolInLibrary(library, "SysObjModifyBuildInfo"), nullptr);
  EXPECT_EQ(kelvo::host::libraryLoads(name), 1);

  std::string broken = name;
  broken.insert(broken.size() - module.extension().string().size(), "\xff");
  EXPECT_EQ(utLoadLibrary(broken.c_str(), nullptr), nullptr);
  EXPECT_EQ(kelvo::host::libraryLoadAttempts(broken), 1);
  EXPECT_EQ(kelvo::host::libraryLoads(broken), 0);

  std::error_code ignored;  // a loaded DLL cannot be removed on Windows; the copy stays there
  fs::remove_all(dir, ignored);
}

}  // namespace
