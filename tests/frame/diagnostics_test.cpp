/*
 * Pins down how the library reports trouble to the host: errors that are thrown, warnings that are
 * recorded, and the message objects themselves. Error tests raise inside a lambda, and raisedBy
 * hands back what arrived with its identifier, message and text; warning tests read the host's
 * warning list afterwards. Simulation status is watched through a Block's state and its journal of
 * ssSetSimStatus calls, so the table tests make a new Block for each row. The last two tests go
 * below dspError to raiseMessageException, whose flag decides whether the legacy hook runs.
 */
#include "kelvo_sim_common/diagnostics.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "../../src/frame/message_exception.h"
#include "kelvo_host/gtest.h"

namespace KelvoSimCommon {
namespace {

using kelvo::host::Block;
using kelvo::test::Args;
using kelvo::test::HostTest;

class DiagnosticsTest : public HostTest {};

TEST_F(DiagnosticsTest, ErrorIdentifierNamesClassAndMethod) {
  struct Case {
    const char* method;
    const char* identifier;
  };
  // parenReference and __base_function match exactly and leave the bare class name; a different
  // case or a longer name keeps the slash form, and an empty method still leaves the slash.
  const Case cases[] = {
      {"stepImpl", "FirFilter/stepImpl"},
      {"parenReference", "FirFilter"},
      {"__base_function", "FirFilter"},
      {"parenReferenceImpl", "FirFilter/parenReferenceImpl"},
      {"ParenReference", "FirFilter/ParenReference"},
      {"", "FirFilter/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    Block b("FirFilter", "model/FIR");
    // The identifier takes its method part from the scope open at the raise, so this object has to
    // live until raisedBy returns.
    kelvo::host::MethodScope method(c.method);
    const auto r =
        kelvo::test::raisedBy([&] { dspError(b, dspshared::system::memoryAllocationFailed()); });
    EXPECT_EQ(r.identifier, c.identifier);
    EXPECT_EQ(r.catalog(), "dspshared:system");
    EXPECT_EQ(r.key(), "memoryAllocationFailed");
    EXPECT_TRUE(r.msg.arguments().empty());
    EXPECT_NE(r.text.find("Memory allocation failed"), std::string::npos) << r.text;
  }
}

TEST_F(DiagnosticsTest, ErrorResetsSimulationStatusUnlessTerminating) {
  struct Case {
    sysobj::SS_SimStatus before;
    sysobj::SS_SimStatus after;
    std::size_t sets;
  };
  // A status that is already stopped is written again, hence one set without a change; terminating
  // is the one status here that is neither changed nor written.
  const Case cases[] = {
      {sysobj::SIMSTATUS_STOPPED, sysobj::SIMSTATUS_STOPPED, 1},
      {sysobj::SIMSTATUS_UPDATING, sysobj::SIMSTATUS_STOPPED, 1},
      {sysobj::SIMSTATUS_INITIALIZING, sysobj::SIMSTATUS_STOPPED, 1},
      {sysobj::SIMSTATUS_TERMINATING, sysobj::SIMSTATUS_TERMINATING, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.before));
    Block b;
    b.state().simStatus = c.before;
    kelvo::test::raisedBy([&] { dspError(b, dspshared::system::memoryAllocationFailed()); });
    EXPECT_EQ(b.state().simStatus, c.after);
    EXPECT_EQ(b.state().journal.count("ssSetSimStatus"), c.sets);
  }
}

TEST_F(DiagnosticsTest, ErrorReleasesTheDiagnosticWhenTheHostRunsOutOfMemory) {
  Block b;
  // The first diagnostic the host is asked for is refused, once; the count below shows that the
  // bad_alloc came with this refusal.
  kelvo::host::failAcquisition(1, kelvo::host::FailMode::Once, kelvo::host::Resource::Diagnostic);
  EXPECT_THROW(dspError(b, dspshared::system::memoryAllocationFailed()), std::bad_alloc);
  EXPECT_EQ(kelvo::host::injectedFailures(), 1);
}

TEST_F(DiagnosticsTest, WarningReportsTheMessageAndLeavesStatusAlone) {
  Block b;
  dspWarning(dspshared::system::errorInDspModifyBuildInfo());
  ASSERT_EQ(kelvo::host::warnings().size(), 1u);
  const auto& w = kelvo::host::warnings()[0];
  ASSERT_TRUE(w.msg.has_value());
  EXPECT_EQ(w.msg->key(), "errorInDspModifyBuildInfo");
  EXPECT_NE(w.text.find("dspModifyBuildInfo"), std::string::npos);
  EXPECT_EQ(b.state().journal.count("ssSetSimStatus"), 0u);
}

TEST_F(DiagnosticsTest, WarnComposesTextAndPathLiterally) {
  struct Case {
    const char* path;
    const char* text;
    const char* id;
    const char* expectedText;
  };
  // The last row has conversion specifiers in both path and text: they must come out unchanged,
  // which would fail if either were used as a printf format.
  const Case cases[] = {
      {"model/Gain", "Saturated", "dsp:sat", "Saturated (model/Gain)"},
      {"model/Gain", "Saturated", nullptr, "Saturated (model/Gain)"},
      {"model/Gain", "", nullptr, " (model/Gain)"},
      {"model/100%s gain%d", "At %d%%", "dsp:pct", "At %d%% (model/100%s gain%d)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expectedText);
    // Warnings pile up in one list across the rows, and the checks below expect a single entry at
    // index 0.
    kelvo::host::clearWarnings();
    Block b("Gain", c.path);
    dspWarn(b, c.text, c.id);
    ASSERT_EQ(kelvo::host::warnings().size(), 1u);
    EXPECT_EQ(kelvo::host::warnings()[0].text, c.expectedText);
    EXPECT_EQ(kelvo::host::warnings()[0].identifier, c.id == nullptr ? "" : c.id);
    EXPECT_FALSE(kelvo::host::warnings()[0].msg.has_value());
  }
}

struct NumericTraits {
  static constexpr const char* catalog = "dspshared:system";
  static constexpr const char* key = "testNumeric";
};
using NumericMessage =
    msg::Message<NumericTraits, msg::ArgKind::I64, msg::ArgKind::STR, msg::ArgKind::U16>;

TEST_F(DiagnosticsTest, MessageClassesStoreArgumentsInOrder) {
  // The plain int -1 has to be widened to a signed 64-bit argument; std::get on that type below
  // fails if it was stored as another.
  const NumericMessage m(-1, "prompt", u"fragment");
  EXPECT_EQ(m.catalog(), "dspshared:system");
  EXPECT_EQ(m.key(), "testNumeric");
  EXPECT_EQ(m.arguments(), Args(-1LL, "prompt", u"fragment"));
  EXPECT_EQ(std::get<std::int64_t>(m.arguments()[0]), -1);

  const resource_core::BaseMsgID copy = m;  // deep copy
  EXPECT_EQ(copy, m);
  EXPECT_TRUE(dspshared::system::memoryAllocationFailed().arguments().empty());
}

TEST_F(DiagnosticsTest, MessageExceptionIsCatchableAsEveryBase) {
  using Error = foundation::core::except::Exception<Ostrel::legacy_two_part::p64bitsize>;
  // With false the legacy hook stays out: its count is still 0 after the six raises below.
  auto raise = [] { detail::raiseMessageException(Ostrel::legacy_two_part::p64bitsize(), false); };
  EXPECT_THROW(raise(), Error);
  EXPECT_THROW(raise(), foundation::core::except::IMsgIDException);
  EXPECT_THROW(raise(), foundation::core::except::IUserException);
  EXPECT_THROW(raise(), foundation::core::except::IException);
  EXPECT_THROW(raise(), std::exception);
  EXPECT_THROW(raise(), boost::exception);
  EXPECT_EQ(kelvo::host::legacyErrorHookCalls(), 0);

  try {
    raise();
  } catch (const Error& e) {
    EXPECT_EQ(e.getErrorId(), "Ostrel:legacy_two_part:p64bitsize");
    EXPECT_EQ(e.getMsgID().key(), "p64bitsize");
    const std::string what = e.what();
    EXPECT_NE(what.find("32-bit"), std::string::npos) << what;
    EXPECT_EQ(std::string(static_cast<const std::exception&>(e).what()), what);
    EXPECT_EQ(e.convert_str(e.GetUnicodeMessageTxt()), what);
    // The clone belongs to the caller. Rethrown through the base pointer it must still arrive as
    // Error, so neither step may slice it.
    std::unique_ptr<foundation::core::except::IException> copy(e.clone());
    EXPECT_THROW(copy->rethrow(), Error);
  }
}

TEST_F(DiagnosticsTest, LegacyHookSeesTheExceptionFirst) {
  const auto r = kelvo::test::raisedBy(
      [] { detail::raiseMessageException(dspshared::system::errorInDspModifyBuildInfo(), true); });
  EXPECT_TRUE(r.direct);
  EXPECT_EQ(r.key(), "errorInDspModifyBuildInfo");
  EXPECT_EQ(kelvo::host::legacyErrorHookCalls(), 1);
}

}  // namespace
}  // namespace KelvoSimCommon
