// Library services: host memory with its diagnostic, parameter registration, the next power of two,
// the fixed answers and the build identification strings.

#include "kelvo_sim_common/services.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kelvo_host/gtest.h"
#include "kelvo_sim_common/version.h"

namespace KelvoSimCommon {
namespace {

using kelvo::host::Block;
using kelvo::host::FailMode;
using kelvo::host::Resource;
using kelvo::test::HostTest;

class ServicesTest : public HostTest {
 protected:
  // Arms a single refusal that hits the next host allocation and leaves other resources alone, so
  // the diagnostic for the failure can still be made. Arm it after a test's own setup allocations,
  // or one of those takes the refusal instead.
  static void refuseNextAllocation() {
    kelvo::host::failAcquisition(1, FailMode::Once, Resource::Allocation);
  }
};

// A call of one allocator; `old` is a live 8-byte block for the resizing cases.
struct AllocCase {
  const char* name;
  bool needsOld;
  // The loops pass a null `old` unless needsOld is set; the callables that don't resize ignore it.
  std::function<void*(Block&, void* old)> call;
};

TEST_F(ServicesTest, AllocatorsServeAndReleaseHostMemory) {
  Block b;
  auto* bytes = static_cast<unsigned char*>(brMalloc(b, 16));
  ASSERT_NE(bytes, nullptr);
  // Distinct values 0 to 15, so that a resize that loses or shifts bytes shows below.
  for (int i = 0; i < 16; ++i) bytes[i] = static_cast<unsigned char>(i);

  auto* zeros = static_cast<std::uint64_t*>(brCalloc(b, 4, sizeof(std::uint64_t)));
  ASSERT_NE(zeros, nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(zeros[i], 0u);

  // From here on `bytes` is spent: the block lives on as `grown`, and that is the pointer to free.
  auto* grown = static_cast<unsigned char*>(brRealloc(b, bytes, 4096));
  ASSERT_NE(grown, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(grown[i], i);
  void* fresh = brRealloc(b, nullptr, 8);
  EXPECT_NE(fresh, nullptr);
  // zeros, grown and fresh. A fourth would mean that the resize had added a block instead of
  // replacing the old one.
  EXPECT_EQ(kelvo::host::outstanding().allocations, 3);

  brFree(nullptr);
  brFree(grown);
  brFree(zeros);
  brFree(fresh);
}

TEST_F(ServicesTest, RefusedNonzeroRequestRaisesMemoryAllocationFailed) {
  const AllocCase cases[] = {
      {"malloc 1 byte", false, [](Block& b, void*) { return brMalloc(b, 1); }},
      {"calloc 3 x 8", false, [](Block& b, void*) { return brCalloc(b, 3, 8); }},
      // The 64-bit product 2^30 * 2^34 wraps to 0, yet the request is not zero.
      {"calloc 2^30 x 2^34", false,
       [](Block& b, void*) { return brCalloc(b, 1 << 30, 1ull << 34); }},
      {"calloc of a negative count", false, [](Block& b, void*) { return brCalloc(b, -1, 8); }},
      {"realloc of null", false, [](Block& b, void*) { return brRealloc(b, nullptr, 32); }},
      {"realloc of a block", true, [](Block& b, void* old) { return brRealloc(b, old, 32); }},
  };
  for (const AllocCase& c : cases) {
    SCOPED_TRACE(c.name);
    Block b("Fft", "model/FFT");
    // Allocated before the refusal is armed, so that the refusal meets the call under test and not
    // this setup.
    void* old = c.needsOld ? brMalloc(b, 8) : nullptr;
    if (old != nullptr) std::memset(old, 0x5A, 8);
    refuseNextAllocation();
    const kelvo::host::MethodScope running("stepImpl");
    const auto r = kelvo::test::raisedBy([&] { c.call(b, old); });
    kelvo::host::clearFailurePlan();
    EXPECT_EQ(r.catalog(), "dspshared:system");
    EXPECT_EQ(r.key(), "memoryAllocationFailed");
    EXPECT_TRUE(r.msg.arguments().empty());
    EXPECT_FALSE(r.direct);
    EXPECT_EQ(r.identifier, "Fft/stepImpl");
    EXPECT_EQ(b.state().simStatus, sysobj::SIMSTATUS_STOPPED);
    if (old != nullptr) {  // a refused resize leaves the caller's block as it was
      // Byte 7 is the last of the eight filled with 0x5A, and reading it also needs the block to
      // be still alive.
      EXPECT_EQ(static_cast<unsigned char*>(old)[7], 0x5A);
      brFree(old);
    }
  }
}

TEST_F(ServicesTest, ZeroRequestReturnsWhatTheHostGaveWithoutDiagnostic) {
  const AllocCase cases[] = {
      {"malloc 0", false, [](Block& b, void*) { return brMalloc(b, 0); }},
      {"calloc 0 x 8", false, [](Block& b, void*) { return brCalloc(b, 0, 8); }},
      {"calloc 5 x 0", false, [](Block& b, void*) { return brCalloc(b, 5, 0); }},
      {"realloc of null to 0", false, [](Block& b, void*) { return brRealloc(b, nullptr, 0); }},
      {"realloc of a block to 0", true, [](Block& b, void* old) { return brRealloc(b, old, 0); }},
  };
  for (const AllocCase& c : cases) {
    for (const bool hostRefuses : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (hostRefuses ? ", host refuses" : ", host gives memory"));
      Block b;
      void* old = c.needsOld ? brMalloc(b, 8) : nullptr;
      if (hostRefuses) refuseNextAllocation();
      // A non-null marker, so that a null result can only have been returned by the call.
      void* result = reinterpret_cast<void*>(1);
      const auto raised = kelvo::host::captureRaised([&] { result = c.call(b, old); });
      kelvo::host::clearFailurePlan();
      // Dereferencing `raised` is fine here although it is normally empty: gtest evaluates the
      // streamed text only when the expectation fails.
      EXPECT_FALSE(raised.has_value()) << kelvo::test::describe(*raised);
      // For a zero request null is a plain answer and is passed on: the result is null exactly
      // when the host refused.
      EXPECT_EQ(result == nullptr, hostRefuses);
      EXPECT_EQ(b.state().journal.count("ssSetSimStatus"), 0u);
      // A resize the host carried out has taken the old block over.
      if (result != nullptr && c.needsOld) old = nullptr;
      // At most one of the two is non-null here: after a refused resize it is `old`, otherwise
      // `result`. The other call relies on brFree accepting null.
      brFree(result);
      brFree(old);
    }
  }
}

TEST_F(ServicesTest, RegisterParamsRecordsTheCountAndRunsTheCheckOnlyWhenItMatches) {
  enum class Check { None, Passes, SetsError };
  struct Case {
    int expected;
    int dialogParams;
    Check check;
    unsigned char result;
    int checkRuns;
  };
  // The answer is 1 when the counts agree and the check, if there is one and at least one
  // parameter, leaves no error. With 2 expected and 2 there, a passing check gives 1 and one that
  // sets an error gives 0, each after one run.
  const Case cases[] = {
      {3, 2, Check::Passes, 0, 0},  // too few on the dialog: not checked
      {2, 3, Check::Passes, 0, 0},  // too many
      {0, 0, Check::Passes, 1, 0},  // none expected, none there: not checked either
      {0, 1, Check::Passes, 0, 0},
      {-1, 0, Check::Passes, 0, 0},  // a negative count matches no
                                     // dialog
      {1, 1, Check::Passes, 1, 1},   // a single parameter is checked like more
      {1, 1, Check::SetsError, 0, 1},
      {2, 2, Check::None, 1, 0},
      {2, 2, Check::Passes, 1, 1},
      {2, 2, Check::SetsError, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "expected " << c.expected << ", dialog " << c.dialogParams
                                      << ", check " << static_cast<int>(c.check));
    Block b;
    for (int i = 0; i < c.dialogParams; ++i) b.param(kelvo::host::makeDouble({1.0 * i}));
    if (c.check != Check::None) {
      const bool fails = c.check == Check::SetsError;
      // `fails` is captured by value because it goes out of scope before registerSFunctionParams
      // runs the check. The check returns nothing, so the error status is its way to report
      // failure.
      b.state().checkParameters = [fails](sysobj::SysObjAdaptorSFun* S) {
        if (fails) sysobj::ssSetErrorStatus(S, "Gain must be positive.");
      };
    }
    EXPECT_EQ(registerSFunctionParams(b, c.expected), c.result);
    // The expected count is recorded even when registration answers 0, for example 3 against 2 on
    // the dialog, or -1.
    EXPECT_EQ(b.state().expectedParamCount, c.expected);
    EXPECT_EQ(b.state().checkParametersRuns, c.checkRuns);
  }
}

TEST_F(ServicesTest, FixedAnswersTouchNothing) {
  Block b;
  // The literal pins the number itself; comparing with the constant alone would let both change
  // together. The next line shows that no block is needed for the answer.
  EXPECT_EQ(dspGetProdPrefix(b), 15);
  EXPECT_EQ(dspGetProdPrefix(nullptr), PRODUCT_PREFIX_DSP);
  EXPECT_FALSE(isSfunInSimCG(nullptr));
  EXPECT_FALSE(isSfunInSimCG(b.handle()));

  // A copy, not a reference: a reference would compare the state with itself after the call.
  const kelvo::host::BlockState before = b.state();
  dspEnableTovik33PlusCodeGen(b);
  EXPECT_EQ(b.state().simStatus, before.simStatus);
  EXPECT_EQ(b.state().journal.count("ssSetSimStatus"), before.journal.count("ssSetSimStatus"));
  EXPECT_EQ(b.state().expectedParamCount, before.expectedParamCount);
  EXPECT_EQ(b.state().errorStatus, before.errorStatus);
  EXPECT_EQ(b.state().checkParametersRuns, before.checkParametersRuns);
}

TEST_F(ServicesTest, NextPowerOfTwo) {
  struct Case {
    int x;
    int pow2;
  };
  // Everything up to 1 gives 1, negatives included, and an exact power gives itself. The largest
  // answer is 2^30, since 2^31 does not fit an int.
  const Case cases[] = {
      {INT_MIN, 1},
      {-5, 1},
      {0, 1},
      {1, 1},
      {2, 2},
      {3, 4},
      {4, 4},
      {5, 8},
      {1000, 1024},
      {1024, 1024},
      {1025, 2048},
      {(1 << 29) + 1, 1 << 30},
      {1 << 30, 1 << 30},
      // No int power of two reaches these: -1, which no caller can take for one.
      {(1 << 30) + 1, -1},
      {INT_MAX - 1, -1},
      {INT_MAX, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(getNextPow2(c.x), c.pow2);
  }
  // Starts at 2 because for k = 1 the value below the power is 1, which is itself a power and
  // gives 1, not 2. For k = 2 the three checks are 3 to 4, 4 to 4 and 5 to 8.
  for (int k = 2; k <= 30; ++k) {  // around every power of two an int holds
    SCOPED_TRACE(k);
    const int p = 1 << k;
    EXPECT_EQ(getNextPow2(p - 1), p);
    EXPECT_EQ(getNextPow2(p), p);
    // At k = 30 the shift would leave the range of int; the table above covers 2^30 + 1, which
    // gives -1.
    if (k < 30) {
      EXPECT_EQ(getNextPow2(p + 1), p << 1);
    }
  }
}

// The fields of `text` between separators `sep`, empty ones included.
std::vector<std::string> split(const std::string& text, char sep) {
  // Starts with one empty field, so even an empty text gives one. "a..b" split at '.' gives "a",
  // "" and "b", and a trailing separator adds an empty last field.
  std::vector<std::string> fields(1);
  for (char c : text) {
    if (c == sep)
      fields.emplace_back();
    else
      fields.back() += c;
  }
  return fields;
}

// The address a loader finds for an exported name of the library, or null.
const void* exportedAddress(const char* name) {
#if defined(_WIN32)
  // GetModuleHandleW finds a module that is already loaded and does not load one, so the library
  // has to be in the process by now.
  return reinterpret_cast<const void*>(
      GetProcAddress(GetModuleHandleW(L"kelvo_sim_common.dll"), name));
#else
  // RTLD_DEFAULT searches the global symbol scope of the process, so no library handle is needed.
  return dlsym(RTLD_DEFAULT, name);
#endif
}

bool isNumber(const std::string& s, std::size_t minDigits, std::size_t maxDigits) {
  // The lower bound matters for an empty text, in which the search finds no non-digit either.
  // Signs and spaces are refused, and at most nine digits keep the value within an int.
  return s.size() >= minDigits && s.size() <= maxDigits &&
         s.find_first_not_of("0123456789") == std::string::npos;
}

TEST_F(ServicesTest, BuildIdentificationIsExportedWithCLinkage) {
  EXPECT_STREQ(kelvo_sim_common_version, KSC_EXPECTED_VERSION);
  const auto version = split(kelvo_sim_common_version, '.');
  EXPECT_EQ(version.size(), 4u) << kelvo_sim_common_version;
  for (const std::string& field : version) EXPECT_TRUE(isNumber(field, 1, 9)) << field;

  // "Mon D YYYY": single spaces, the day without padding or leading zero.
  const auto date = split(kelvo_sim_common_build_date, ' ');
  // The compiler's __DATE__ pads a one-digit day with a second space, which would split into four
  // fields here. The assertion also guards the three indexed reads below.
  ASSERT_EQ(date.size(), 3u) << '"' << kelvo_sim_common_build_date << '"';
  const std::string months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  EXPECT_NE(std::find(std::begin(months), std::end(months), date[0]), std::end(months)) << date[0];
  // The order counts: the digit test proves the field non-empty before its first character is read
  // and numeric before std::stoi, which throws on other text.
  EXPECT_TRUE(isNumber(date[1], 1, 2) && date[1][0] != '0' && std::stoi(date[1]) <= 31) << date[1];
  EXPECT_TRUE(isNumber(date[2], 4, 4)) << date[2];
  EXPECT_STREQ(kelvo_sim_common_relative_path, "bin\\win64\\kelvo_sim_common.dll");

  // Unmangled names, visible to a loader.
  EXPECT_EQ(exportedAddress("kelvo_sim_common_version"), &kelvo_sim_common_version);
  EXPECT_EQ(exportedAddress("kelvo_sim_common_build_date"), &kelvo_sim_common_build_date);
  EXPECT_EQ(exportedAddress("kelvo_sim_common_relative_path"), &kelvo_sim_common_relative_path);
}

// The version header, the project's version and the library's version string are one version,
// and the numeric macros are its fields.
TEST_F(ServicesTest, VersionMacrosMatchTheLibrarysVersion) {
  EXPECT_STREQ(KSC_VERSION_STRING, KSC_EXPECTED_VERSION);
  EXPECT_STREQ(KSC_VERSION_STRING, kelvo_sim_common_version);
  const auto fields = split(KSC_EXPECTED_VERSION, '.');
  ASSERT_EQ(fields.size(), 4u);
  std::vector<int> v;
  v.reserve(fields.size());
  for (const std::string& field : fields) v.push_back(std::stoi(field));
  EXPECT_EQ((std::vector<int>{KSC_VERSION_MAJOR, KSC_VERSION_MINOR, KSC_VERSION_PATCH,
                              KSC_VERSION_TWEAK}),
            v);
  EXPECT_EQ(KSC_VERSION, v[0] * 1000000 + v[1] * 10000 + v[2] * 100 + v[3]);
  // Probes the macro at the current version, which counts as reached, at 1.0.0, and at the next
  // minor and the next major version, which do not.
  EXPECT_TRUE(KSC_VERSION_AT_LEAST(v[0], v[1], v[2]));
  EXPECT_TRUE(KSC_VERSION_AT_LEAST(1, 0, 0));
  EXPECT_FALSE(KSC_VERSION_AT_LEAST(v[0], v[1] + 1, 0));
  EXPECT_FALSE(KSC_VERSION_AT_LEAST(v[0] + 1, 0, 0));
}

}  // namespace
}  // namespace KelvoSimCommon
