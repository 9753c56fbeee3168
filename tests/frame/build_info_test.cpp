// The build information hook: what reaches the host function and the code-generation entry, the
// failure of the host function, running out of host memory, and the once-only binding of the
// entry. Cases that need the binding not yet done run in a fresh process (inFreshProcess).

#include "kelvo_sim_common/build_info.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "build_info_support.h"
#include "kelvo_host/gtest.h"

namespace KelvoSimCommon {
namespace {

using kelvo::host::BuildInfo;
using kelvo::host::libraryLoadAttempts;
using kelvo::host::libraryLoads;
using kelvo::test::BuildInfoFunction;
using kelvo::test::expectedTexts;
using kelvo::test::inFreshProcess;
using kelvo::test::kCodegenLibrary;
using kelvo::test::ResultElement;
using Strings = std::vector<std::string>;

// These lists end at a null pointer, so kDefines holds two texts and kNoTexts none. A null pointer
// in place of a list is also allowed, and the first test expects it to arrive just like an empty
// list.
const char* const kDefines[] = {"-DFOO", "-DBAR=1", nullptr};
const char* const kOneSource[] = {"fir.c", nullptr};
const char* const kNoTexts[] = {nullptr};

// Keeps the inputs fixed, so the cases built on it differ in the build info pointer and in what fn
// is set to. The third list is a null pointer and the fourth an empty list, so both forms of "no
// texts" are in play.
void callWith(void* buildInfo) {
  modifyBuildInfo("Fir", "model/FIR", "ert", kDefines, kOneSource, nullptr, kNoTexts, buildInfo);
}

class BuildInfoTest : public kelvo::test::HostTest {
 protected:
  BuildInfoTest() {
    // The lists differ in content and in length (1, 0, 2, 1 and 3 texts), so two results handed
    // over in the wrong order show up as a mismatch. Tests change fn.results and fn.status after
    // install() and expect the next call to follow the new values.
    fn.results = {{{"inc"}, {}, {"a.c", "b.c"}, {"-O2"}, {"m", "lib.a", "x"}}};
    fn.install();
  }
  BuildInfoFunction fn;
};

TEST_F(BuildInfoTest, InputsReachTheHostFunctionAsTextsAndCellArrays) {
  struct Case {
    const char* name;
    const char* const* lists[4];
    std::vector<Strings> expected;
  };
  const Case cases[] = {
      {"all lists null", {nullptr, nullptr, nullptr, nullptr}, {{}, {}, {}, {}}},
      {"lists of two, one and no texts",
       {kDefines, kNoTexts, kOneSource, nullptr},
       {{"-DFOO", "-DBAR=1"}, {}, {"fir.c"}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The build info pointer is null here because this case looks at the host function's side
    // alone.
    modifyBuildInfo("Fir", "model/FIR", "", c.lists[0], c.lists[1], c.lists[2], c.lists[3],
                    nullptr);
    EXPECT_EQ(fn.nlhs, 5);
    // Seven inputs are the three texts plus the four lists; a list without texts still takes its
    // place.
    EXPECT_EQ(fn.nrhs, 7);
    ASSERT_EQ(fn.texts.size(), 3u);
    EXPECT_EQ(fn.texts[0], "Fir");
    EXPECT_EQ(fn.texts[1], "model/FIR");
    EXPECT_EQ(fn.texts[2], "");  // an empty text is still a character array
    EXPECT_EQ(fn.lists, c.expected);
    // Comparing contents would not tell a cell array from another kind of array, so the kind and
    // the leading dimension are checked apart. The second case expects leading dimensions of 2, 0,
    // 1 and 0.
    EXPECT_EQ(fn.listsAreCells, std::vector<bool>(4, true));
    std::vector<std::size_t> lengths;
    for (const Strings& l : c.expected) lengths.push_back(l.size());
    EXPECT_EQ(fn.listLeadingDims, lengths);
  }
  // fn lives for the whole test, so its counter adds up over both cases.
  EXPECT_EQ(fn.runs, 2);
}

TEST_F(BuildInfoTest, ResultsReachTheEntryInArgumentOrder) {
  BuildInfo info;
  // The entry's counter is compared as a difference, so calls made earlier in the same process do
  // not matter.
  const long entryCallsBefore = kelvo::host::codegenEntryCalls();
  callWith(&info);
  ASSERT_EQ(info.calls.size(), 1u);
  const auto& call = info.calls[0];
  // The caller's pointer has to reach the entry unchanged, as its handle.
  EXPECT_EQ(call.handle, &info);
  EXPECT_EQ(call.reserved, nullptr);
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(call.lists[i], expectedTexts(fn.results[i]));
    EXPECT_FALSE(call.listWasNull[i]);  // an empty result is a list holding only the end
  }
  EXPECT_EQ(kelvo::host::codegenEntryCalls(), entryCallsBefore + 1);
}

TEST_F(BuildInfoTest, TextlessResultElementsBecomeEmptyTexts) {
  // The textless elements stand between texts, so dropping one instead of converting it would move
  // "c" and "e" forward. The last result has just an unset element and must become a list of one
  // empty text, not an empty list.
  fn.results[0] = {"a", ResultElement::Number, "c", ResultElement::Unset, "e"};
  fn.results[4] = {ResultElement::Unset};
  BuildInfo info;
  callWith(&info);
  ASSERT_EQ(info.calls.size(), 1u);
  EXPECT_EQ(info.calls[0].lists[0], (Strings{"a", "", "c", "", "e"}));
  EXPECT_EQ(info.calls[0].lists[4], (Strings{""}));
}

TEST_F(BuildInfoTest, NullBuildInfoRunsTheFunctionButNotTheEntry) {
  const long entryCallsBefore = kelvo::host::codegenEntryCalls();
  callWith(nullptr);
  EXPECT_EQ(fn.runs, 1);
  // Run on its own, this test also shows that the entry is bound when the build info pointer is
  // null: the null stops the call, not the loading.
  EXPECT_EQ(libraryLoads(kCodegenLibrary), 1);  // the entry was there to call
  EXPECT_EQ(kelvo::host::codegenEntryCalls(), entryCallsBefore);
}

TEST_F(BuildInfoTest, FailingHostFunctionRaisesTheBuildInfoError) {
  struct Case {
    const char* name;
    int status;
    bool registered;
  };
  // The unregistered case has to come last, because nothing in the loop registers the function
  // again. Its status of 0 shows that the absence itself raises the error.
  const Case cases[] = {
      {"fails after filling its results", 1, true},
      {"fails with another status", -3, true},
      {"is not there", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fn.status = c.status;
    if (!c.registered) kelvo::host::unregisterOstrelFunction("dspModifyBuildInfo");
    const int hookCallsBefore = kelvo::host::legacyErrorHookCalls();
    const long entryCallsBefore = kelvo::host::codegenEntryCalls();
    BuildInfo info;
    const auto r = kelvo::test::raisedBy([&] { callWith(&info); });
    EXPECT_TRUE(r.direct);
    EXPECT_EQ(r.catalog(), "dspshared:system");
    EXPECT_EQ(r.key(), "errorInDspModifyBuildInfo");
    EXPECT_TRUE(r.msg.arguments().empty());
    // The identifier is built from catalog and key, unlike errors raised through dspError, which
    // name the block's class and the running method.
    EXPECT_EQ(r.identifier, "dspshared:system:errorInDspModifyBuildInfo");
    EXPECT_EQ(kelvo::host::legacyErrorHookCalls(), hookCallsBefore + 1);
    EXPECT_TRUE(info.calls.empty());
    EXPECT_EQ(kelvo::host::codegenEntryCalls(), entryCallsBefore);
    // With status 1 the function has already filled its results, so those arrays must be released
    // on the error path along with the inputs.
    EXPECT_TRUE(kelvo::host::outstanding().none()) << kelvo::host::outstanding().describe();
  }
}

TEST_F(BuildInfoTest, RunningOutOfHostMemoryAnywhereLeavesNothingBehind) {
  // A number among the texts brings the conversion of a textless element into the sweep as well.
  fn.results[1] = {"x", ResultElement::Number, "z"};
  BuildInfo info;
  const int failures = kelvo::test::sweepAcquisitionFailures(
      [&] {
        // Cleared at the start of a run, so that what info holds afterwards belongs to that run
        // alone.
        info.calls.clear();
        callWith(&info);
      },
      [&](const kelvo::test::SweepOutcome& o) {
        EXPECT_TRUE(o.outOfMemory);  // the host's own out-of-memory exception passes through
        // A refusal at any point has to stop the call before the entry sees a partly converted set
        // of lists.
        EXPECT_TRUE(info.calls.empty());
      });
  // After the sweep one call is on record, so its last run got through to the entry.
  EXPECT_EQ(info.calls.size(), 1u);
  // Inputs, the host function's own reads and results, and the conversion of every result text.
  EXPECT_GT(failures, 20);
}

TEST_F(BuildInfoTest, LoadsTheModuleOncePerProcess) {
  BuildInfo info;
  for (int i = 0; i < 3; ++i) callWith(&info);
  EXPECT_EQ(info.calls.size(), 3u);
  // Both counts cover the whole process, so they hold whether this test made the binding or an
  // earlier one did.
  EXPECT_EQ(libraryLoadAttempts(kCodegenLibrary), 1);
  EXPECT_EQ(libraryLoads(kCodegenLibrary), 1);
}

// --- cases that need a process in which the binding has not run yet ------------------------------

TEST_F(BuildInfoTest, MissingModuleOrEntryIsFinalForTheProcess) {
  struct Case {
    const char* name;
    bool libraryMissing;
    long loads;
  };
  // A missing library gives no load at all. With a missing entry the library itself loads once and
  // the lookup of the name fails afterwards.
  const Case cases[] = {{"library missing", true, 0}, {"entry missing", false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The outcome of the binding stands for the process, so without a fresh one the second case
    // would see the first case's result.
    inFreshProcess([&] {
      if (c.libraryMissing)
        kelvo::host::setLibraryMissing(kCodegenLibrary);
      else
        kelvo::host::setSymbolMissing("SysObjModifyBuildInfo");
      BuildInfo info;
      callWith(&info);
      callWith(&info);
      kelvo::host::clearLoaderKnobs();  // found again now, but the failed binding stands
      callWith(&info);
      // A failed binding raises nothing: the host function still runs on all three calls, and the
      // entry is left out.
      EXPECT_EQ(fn.runs, 3);
      EXPECT_TRUE(info.calls.empty());
      EXPECT_EQ(libraryLoadAttempts(kCodegenLibrary), 1);
      EXPECT_EQ(libraryLoads(kCodegenLibrary), c.loads);
      EXPECT_EQ(kelvo::host::codegenEntryCalls(), 0);
    });
  }
}

TEST_F(BuildInfoTest, LoaderExceptionLeavesTheBindingToTheNextCall) {
  inFreshProcess([&] {
    // Here the loader throws instead of reporting that the library is missing. That must not count
    // as a finished binding.
    kelvo::host::failNextLibraryLoad(kCodegenLibrary);
    BuildInfo info;
    EXPECT_THROW(callWith(&info), std::runtime_error);
    EXPECT_TRUE(kelvo::host::outstanding().none()) << kelvo::host::outstanding().describe();
    EXPECT_EQ(libraryLoads(kCodegenLibrary), 0);
    callWith(&info);
    callWith(&info);
    // The throwing call counts too, because the host function runs before the binding is tried.
    EXPECT_EQ(fn.runs, 3);
    EXPECT_EQ(info.calls.size(), 2u);
    // The first attempt threw, the second bound the entry, and the third call used that binding
    // without another attempt.
    EXPECT_EQ(libraryLoadAttempts(kCodegenLibrary), 2);
    EXPECT_EQ(libraryLoads(kCodegenLibrary), 1);
  });
}

TEST_F(BuildInfoTest, FailingHostFunctionLeavesTheBindingUnattempted) {
  inFreshProcess([&] {
    fn.status = 1;
    BuildInfo info;
    EXPECT_EQ(kelvo::test::raisedBy([&] { callWith(&info); }).key(), "errorInDspModifyBuildInfo");
    // The host function's status is looked at before the binding, so a failing call leaves the one
    // attempt unused for the next call.
    EXPECT_EQ(libraryLoadAttempts(kCodegenLibrary), 0);
    fn.status = 0;
    callWith(&info);
    EXPECT_EQ(libraryLoadAttempts(kCodegenLibrary), 1);
    EXPECT_EQ(info.calls.size(), 1u);
  });
}

}  // namespace
}  // namespace KelvoSimCommon
