// Test support for the build information hook: the host function "dspModifyBuildInfo" as tests
// play it, and a runner that gives a test body a process of its own.
#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "kelvo_host/build_info.h"
#include "kelvo_host/host.h"
#include "kelvo_host/loader.h"

namespace kelvo::test {

inline constexpr const char* kCodegenLibrary = "systemobject_codegen.dll";

// One element of a result cell array.
struct ResultElement {
  enum Kind { Text, Number, Unset } kind = Text;  // Number and Unset hold no text
  std::string text;
  ResultElement(const char* t) : text(t) {}  // NOLINT: lists read as {"a", "b"}
  ResultElement(Kind k) : kind(k) {}         // NOLINT
};
using ResultList = std::vector<ResultElement>;

// Text of a character array, or nothing for any other array.
std::optional<std::string> textOf(const ostArray_tag* a);

// The host function "dspModifyBuildInfo": answers five cell arrays built from `results`, or fails
// with `status` after filling the slots (the host destroys what a failing function leaves). With
// `record` it keeps what it received on its last run; switch that off for concurrent callers.
class BuildInfoFunction {
 public:
  BuildInfoFunction();
  void install();

  std::array<ResultList, 5> results;
  int status = 0;
  bool record = true;

  std::atomic<int> runs{0};
  int nlhs = 0;
  int nrhs = 0;
  std::vector<std::optional<std::string>> texts;  // inputs 1 to 3
  std::vector<std::vector<std::string>> lists;    // inputs 4 to 7, element texts
  std::vector<std::size_t> listLeadingDims;       // first dimension of inputs 4 to 7
  std::vector<bool> listsAreCells;

 private:
  int run(int nlhs, ostArray* plhs, int nrhs, ostArray* prhs);
};

// Texts of a result list as the entry should see them: a text-less element is an empty text.
std::vector<std::string> expectedTexts(const ResultList& list);

// Runs `body`, collecting its failures from every thread, and ends the process: status 0 when
// nothing failed and no host object is outstanding, else 1 with every failure on stderr (all that
// a fresh process can tell its parent, which shows it).
template <class F>
[[noreturn]] void runAndExit(F& body) {
  ::testing::TestPartResultArray results;
  {
    const ::testing::ScopedFakeTestPartResultReporter collect(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
    body();
  }
  bool failed = false;
  for (int i = 0; i < results.size(); ++i) {
    const ::testing::TestPartResult& r = results.GetTestPartResult(i);
    if (!r.failed()) continue;
    failed = true;
    std::fprintf(stderr, "%s:%d: %s\n", r.file_name() ? r.file_name() : "?", r.line_number(),
                 r.message());
  }
  const auto left = kelvo::host::outstanding();
  if (!left.none()) std::fprintf(stderr, "host objects outstanding: %s\n", left.describe().c_str());
  std::exit(failed || !left.none() ? 1 : 0);
}

// Runs `body` in a new process that starts from scratch: the test binary again with only the
// current test selected (gtest's "threadsafe" death-test style re-executes it), so the once-only
// binding of the code-generation entry has not run there, whatever ran before in this process.
template <class F>
void inFreshProcess(F&& body) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(runAndExit(body), ::testing::ExitedWithCode(0), "");
}

}  // namespace kelvo::test
