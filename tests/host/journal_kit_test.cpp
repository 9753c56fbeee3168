// The journal of host calls, and the host answers a test sets apart from the rest where real hosts
// differ: the number of dimensions of a port, the numeric flag and the shape of an array, and the
// gateway's refusal rule with its record of registration requests.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "brsv_services.h"
#include "fxp/fxp_names.h"
#include "kelvo_host/gtest.h"
#include "kelvo_sim_common/datatypes.h"
#include "kelvo_sim_common/ports.h"
#include "sysobj/data_types.h"
#include "sysobj/runtime_params.h"

namespace {

namespace api = matrix::detail::noninlined::ost_array_api;
using kelvo::host::ArrayPtr;
using kelvo::host::HostCall;
using kelvo::host::RegistrationRule;
using kelvo::test::Block;
using kelvo::test::Port;

// Makes host calls on a small block and on the process-wide services, then compares what was
// recorded, answered or raised with literal expectations. Calls that take a block land in that
// block's own journal, block.state().journal. The text and type-naming services take none and land
// in hostJournal(), with type-name contexts and warnings kept beside it. The block's records go
// with each test's fixture, while the process-wide ones last until resetHost(). The array and
// gateway tests need no block and stand outside the fixture.
class JournalTest : public kelvo::test::HostTest {
 protected:
  JournalTest() {
    // The expected values below rest on this set-up: a width of 4 x 1 = 4, a sample time of 0.5,
    // and one input, one output and one dialog parameter, which give "the block has 1" in the
    // range messages.
    block.input(Port{}.shape({4, 1}).ts(0.5)).output(Port{}.dynamic());
    block.param(kelvo::host::makeDouble({1}));
  }
  Block block;
};

// An entry holds the function, the index and a value. For a setter the value is what was set, for
// a getter what was answered. A pointer answer is noted as 1 when there is one and 0 when it is
// null.
TEST_F(JournalTest, RecordsEveryQueryAndSetterInOrderWithIndexAndValue) {
  sysobj::ssGetInputPortWidth(block, 0);
  sysobj::ssSetOutputPortDataType(block, 0, 8);
  sysobj::ssGetInputPortSampleTime(block, 0);
  sysobj::ssGetSFcnParam(block, 0);
  block.state().answerNullPastEnd = true;  // as a real host: null past the end
  // The block has one parameter, so without the flag set above this read would raise IndexError,
  // as the out-of-range test shows, instead of answering null.
  sysobj::ssGetSFcnParam(block, 3);
  // Nothing has been created yet, so this is journaled with 0. After the creation below, the read
  // of index 0 is journaled with 1.
  sysobj::ssGetRunTimeParamInfo(block, 1);
  const double value = 2;
  sysobj::ssCreateRunTimeParamFromData(block, &value, 0, nullptr, 0, 0, 0, 0, nullptr, 0, "gain", 0,
                                       0);
  sysobj::ssGetRunTimeParamInfo(block, 0);
  sysobj::ssSetOutputPortDataType(block, 0, 1);
  const kelvo::host::Journal& j = block.state().journal;
  EXPECT_EQ(j.calls(), (std::vector<HostCall>{{"ssGetInputPortWidth", 0, 4},
                                              {"ssSetOutputPortDataType", 0, 8},
                                              {"ssGetInputPortSampleTime", 0, 0.5},
                                              {"ssGetSFcnParam", 0, 1},
                                              {"ssGetSFcnParam", 3, 0},
                                              {"ssGetRunTimeParamInfo", 1, 0},
                                              {"ssCreateRunTimeParamFromData", 0, 0},
                                              {"ssGetRunTimeParamInfo", 0, 1},
                                              {"ssSetOutputPortDataType", 0, 1}}));
  EXPECT_EQ(j.count("ssSetOutputPortDataType"), 2u);
  EXPECT_EQ(j.of("ssSetOutputPortDataType").back(), (HostCall{"ssSetOutputPortDataType", 0, 1}));
  // The read that answered null counts too, so the highest index is the one asked for and not the
  // highest that exists.
  EXPECT_EQ(j.highestIndex("ssGetSFcnParam"), 3);
  EXPECT_EQ(j.highestIndex("ssGetOutputPort"), kelvo::host::kNoCallHighest);
}

// Every call is journaled with the kind of index it takes, so a test (and the conformance check)
// asks about one list of the block whatever the function's name.
TEST_F(JournalTest, EachCallCarriesTheKindOfIndexItTakes) {
  using kelvo::host::CallKind;
  // Lets a read past the end answer null, so that the loop does not depend on what the block holds
  // when a case runs.
  block.state().answerNullPastEnd = true;
  const double value = 2;
  // Pairs each call with the name and kind it must leave in the journal. The functions run on the
  // fixture's block, one after the other in table order.
  const struct {
    const char* function;
    std::function<void()> call;
    CallKind kind;
  } cases[] = {
      {"ssGetNumInputPorts", [&] { sysobj::ssGetNumInputPorts(block); }, CallKind::None},
      {"ssGetInputPortWidth", [&] { sysobj::ssGetInputPortWidth(block, 0); }, CallKind::InputPort},
      {"ssSetInputPortSampleTime", [&] { sysobj::ssSetInputPortSampleTime(block, 0, 1); },
       CallKind::InputPort},
      {"ssGetOutputPortOffsetTime", [&] { sysobj::ssGetOutputPortOffsetTime(block, 0); },
       CallKind::OutputPort},
      {"ssSetOutputPortDataType", [&] { sysobj::ssSetOutputPortDataType(block, 0, 1); },
       CallKind::OutputPort},
      {"ssGetSFcnParamsCount", [&] { sysobj::ssGetSFcnParamsCount(block); }, CallKind::None},
      {"ssGetSFcnParam", [&] { sysobj::ssGetSFcnParam(block, 0); }, CallKind::DialogParameter},
      {"ssSetNumSampleTimes", [&] { sysobj::ssSetNumSampleTimes(block, 1); }, CallKind::None},
      {"ssGetSampleTime", [&] { sysobj::ssGetSampleTime(block, 0); }, CallKind::SampleTime},
      {"ssSetOffsetTime", [&] { sysobj::ssSetOffsetTime(block, 0, 0); }, CallKind::SampleTime},
      {"ssCreateRunTimeParamFromData",
       [&] {
         sysobj::ssCreateRunTimeParamFromData(block, &value, 0, nullptr, 0, 0, 0, 0, nullptr, 0,
                                              "gain", 0, 0);
       },
       CallKind::RunTimeParameter},
      {"ssGetRunTimeParamInfo", [&] { sysobj::ssGetRunTimeParamInfo(block, 0); },
       CallKind::RunTimeParameter},
      {"ssGetDataTypeSize", [&] { sysobj::ssGetDataTypeSize(block, 0); }, CallKind::DataType},
      {"ssGetErrorStatus", [&] { sysobj::ssGetErrorStatus(block); }, CallKind::None},
  };
  const kelvo::host::Journal& j = block.state().journal;
  for (const auto& c : cases) {
    // Only the journal is emptied between cases. The block keeps what earlier cases did to it,
    // such as the run-time parameter that a later case reads.
    block.state().journal.clear();
    c.call();
    // Must be an ASSERT, since the lines below read entry 0. Exactly one entry also means that a
    // host call does not journal further calls of its own.
    ASSERT_EQ(j.calls().size(), 1u) << c.function;
    EXPECT_EQ(j.calls()[0].function, c.function);
    EXPECT_EQ(j.calls()[0].kind, c.kind)
        << c.function << " is journaled as a(n) " << kelvo::host::callKindName(j.calls()[0].kind);
  }
  // The kind answers over every function of the list, where a name prefix covers some only.
  block.state().journal.clear();
  sysobj::ssGetInputPortWidth(block, 0);
  sysobj::ssSetInputPortDataType(block, 0, 1);
  sysobj::ssGetOutputPortWidth(block, 0);
  // A width read and a data type setter share no longer name prefix than "ss", yet both count as
  // input port calls. The output port read between the same two clears is left out.
  EXPECT_EQ(j.of(CallKind::InputPort).size(), 2u);
  EXPECT_EQ(j.highestIndex(CallKind::InputPort), 0);
  EXPECT_EQ(j.lowestIndex(CallKind::OutputPort), 0);
  // No sample time was asked for since the last clear, so both ends answer their own "no call"
  // value instead of an index.
  EXPECT_EQ(j.highestIndex(CallKind::SampleTime), kelvo::host::kNoCallHighest);
  EXPECT_EQ(j.lowestIndex(CallKind::SampleTime), kelvo::host::kNoCallLowest);
  EXPECT_STREQ(kelvo::host::callKindName(CallKind::RunTimeParameter), "run-time parameter");
}

// An index the block does not have raises the kit's error naming the block and the index, after
// the call is in the journal.
TEST_F(JournalTest, ReadOutOfRangeIsJournaledAndNamesTheBlockAndTheIndex) {
  // Turns the outcome of a call into text. A call that does not raise gives the fixed text, so it
  // fails the comparison instead of passing unnoticed; an exception of another type is not caught
  // and fails the test.
  const auto message = [](const std::function<void()>& f) -> std::string {
    try {
      f();
    } catch (const kelvo::host::IndexError& e) {
      return e.what();
    }
    return "(no IndexError)";
  };
  EXPECT_EQ(message([&] { sysobj::ssGetInputPortDataType(block, 2); }),
            "model/Block: input port 2 out of range (the block has 1)");
  // The argument is matched as a prefix: the call made was ssGetInputPortDataType. Its index 2 is
  // there although the call raised, so the entry is written before the range check.
  EXPECT_EQ(block.state().journal.highestIndex("ssGetInputPort"), 2);
  EXPECT_EQ(block.state().journal.highestIndex("ssGetOutputPort"), kelvo::host::kNoCallHighest);
  EXPECT_EQ(block.state().journal.lowestIndex("ssGetOutputPort"), kelvo::host::kNoCallLowest);
  EXPECT_EQ(message([&] { sysobj::ssGetOutputPortWidth(block, -1); }),
            "model/Block: output port -1 out of range (the block has 1)");
  // A read below the first port stands apart from no read at all.
  EXPECT_EQ(block.state().journal.highestIndex("ssGetOutputPort"), -1);
  EXPECT_EQ(block.state().journal.lowestIndex("ssGetOutputPort"), -1);
  EXPECT_EQ(block.state().journal.lowestIndex("ssGetInputPort"), 2);
  EXPECT_EQ(message([&] { sysobj::ssGetSampleTime(block, 1); }),
            "model/Block: sample time 1 out of range (the block has 1)");
  // Not even index 0 exists here, because run-time parameters come from
  // ssCreateRunTimeParamFromData and this test has made none.
  EXPECT_EQ(message([&] { sysobj::ssGetRunTimeParamInfo(block, 0); }),
            "model/Block: run-time parameter 0 out of range (the block has 0)");
  EXPECT_EQ(message([&] { sysobj::ssGetSFcnParam(block, 1); }),
            "model/Block: dialog parameter 1 out of range (the block has 1)");
  EXPECT_EQ(message([&] { sysobj::ssGetSFcnParam(block, -1); }),
            "model/Block: dialog parameter -1 out of range (the block has 1)");
  // The kit's own accessors keep the same range rule and wording as the host calls, so a slip in a
  // test's set-up is named in the same way.
  EXPECT_EQ(message([&] { block.out(3); }),
            "model/Block: output port 3 out of range (the block has 1)");
  EXPECT_EQ(message([&] { block.setParam(1, kelvo::host::makeDouble({2})); }),
            "model/Block: dialog parameter 1 out of range (the block has 1)");  // value destroyed
}

TEST_F(JournalTest, SwitchedOffRecordsNothing) {
  // The switch belongs to this block's journal. Each test builds a new fixture block, so recording
  // is on again in the next one.
  block.state().journal.enabled = false;
  KelvoSimCommon::isInputFrameBased(block, 0);
  EXPECT_TRUE(block.state().journal.calls().empty());
}

// A capped journal keeps its first calls with their answers and counts the rest.
TEST_F(JournalTest, CappedKeepsTheFirstCallsAndCountsTheRest) {
  kelvo::host::Journal& j = block.state().journal;
  // Four calls follow: the first two fill the journal and the other two are only counted.
  j.capacity = 2;
  sysobj::ssGetInputPortWidth(block, 0);
  sysobj::ssGetSFcnParam(block, 0);
  sysobj::ssGetInputPortSampleTime(block, 0);  // dropped: its answer must not land on the last
  sysobj::ssSetOutputPortDataType(block, 0, 8);
  // The values matter here as much as the names. If the answer of the dropped sample time read
  // went to the last kept entry, ssGetSFcnParam would show 0.5 instead of 1.
  EXPECT_EQ(j.calls(),
            (std::vector<HostCall>{{"ssGetInputPortWidth", 0, 4}, {"ssGetSFcnParam", 0, 1}}));
  EXPECT_EQ(j.dropped(), 2u);
  // Clearing resets the drop count and makes room again, so the next call is kept.
  j.clear();
  EXPECT_EQ(j.dropped(), 0u);
  sysobj::ssGetInputPortWidth(block, 0);
  EXPECT_EQ(j.calls().size(), 1u);
}

// The records the host keeps for the whole process are bounded and can be switched off; resetHost
// puts the default capacities back.
TEST_F(JournalTest, ProcessWideRecordsAreBoundedAndCountWhatTheyDropped) {
  const resource_core::BaseMsgID gain("exampleblocks:dialog", "gain");
  fxpDataTypeProp boolean;
  boolean.dataTypeMode = FXP_DT_BOOLEAN;
  // Of the four calls below, the first text call and the first naming call are kept. The second
  // naming call and the last text call are dropped, which gives 2 kept and 2 dropped.
  kelvo::host::setHostJournalCapacity(2);
  brsvGetMessageFromMessageIDAsStdString(gain, true);
  fxpDataTypeNameCreate(nullptr, nullptr, 0, &boolean);
  fxpDataTypeNameCreate(nullptr, nullptr, 0, &boolean);
  brsvGetMessageFromMessageIDAsUString(gain, true);
  EXPECT_EQ(kelvo::host::hostJournal().calls().size(), 2u);
  EXPECT_EQ(kelvo::host::hostJournal().dropped(), 2u);
  EXPECT_EQ(kelvo::host::typeNameContexts().size(), 1u);  // only the kept naming call's
  kelvo::host::setHostJournalCapacity(0);                 // off
  brsvGetMessageFromMessageIDAsStdString(gain, true);
  // Switched off still counts: the call above takes the drop count from 2 to 3.
  EXPECT_EQ(kelvo::host::hostJournal().dropped(), 3u);

  // Warnings have a capacity and a drop count of their own, apart from the journal's. With room
  // for one, the first warning stays and the second is counted.
  kelvo::host::setWarningCapacity(1);
  ostxWarnMsgIdAndTxt("kit:first", "first");
  ostxWarnMsgIdAndTxt("kit:second", "second");
  ASSERT_EQ(kelvo::host::warnings().size(), 1u);
  EXPECT_EQ(kelvo::host::warnings()[0].identifier, "kit:first");
  EXPECT_EQ(kelvo::host::droppedWarnings(), 1u);
  kelvo::host::setWarningCapacity(0);
  ostxWarnMsgIdAndTxt("kit:third", "third");
  EXPECT_EQ(kelvo::host::droppedWarnings(), 2u);

  kelvo::host::resetHost();
  EXPECT_EQ(kelvo::host::droppedWarnings(), 0u);
  EXPECT_EQ(kelvo::host::hostJournal().dropped(), 0u);
  // Two warnings and then three text calls are more than the capacities set above would hold, so
  // keeping them all shows that the reset restored the capacities as well as the counts.
  ostxWarnMsgIdAndTxt("kit:fourth", "fourth");
  ostxWarnMsgIdAndTxt("kit:fifth", "fifth");
  EXPECT_EQ(kelvo::host::warnings().size(), 2u);
  for (int i = 0; i < 3; ++i) brsvGetMessageFromMessageIDAsStdString(gain, true);
  EXPECT_EQ(kelvo::host::hostJournal().calls().size(), 3u);
}

TEST_F(JournalTest, LibraryCallsAreJournaled) {
  // The block has one output port, so the helper leaves one setter entry, at index 0 with type 1.
  // Selecting by function name keeps other queries it may make out of the comparison.
  KelvoSimCommon::assignAllOutputPortDataTypes(block, 1);
  EXPECT_EQ(block.state().journal.of("ssSetOutputPortDataType"),
            (std::vector<HostCall>{{"ssSetOutputPortDataType", 0, 1}}));
}

// The number of dimensions a port reports, apart from its dimensions list.
TEST_F(JournalTest, ReportedNumberOfDimensionsStandsApartFromTheList) {
  // The dimensions list {4, 1} has length 2, and none of these values is 2, so an answer taken
  // from the list would fail in every pass.
  for (const int n : {-1, 0, 1, 3}) {
    SCOPED_TRACE(n);
    block.in(0).numDims(n);
    EXPECT_EQ(sysobj::ssGetInputPortNumDimensions(block, 0), n);
    EXPECT_EQ(block.in(0).dims, (std::vector<int>{4, 1}));
  }
  EXPECT_EQ(sysobj::ssGetOutputPortNumDimensions(block, 0), 1);  // not set: the list's length
}

// Services that take no block are journaled process-wide with the arguments the stand-in does not
// act on: the text services' flag and the block a type-naming handle is bound to.
TEST_F(JournalTest, TextServicesAndTypeNamingAreJournaledWithTheirArguments) {
  const resource_core::BaseMsgID gain("exampleblocks:dialog", "gain");
  brsvGetMessageFromMessageIDAsStdString(gain, true);
  brsvGetMessageFromMessageIDAsUString(gain, true);
  fxpDataTypeProp boolean;
  boolean.dataTypeMode = FXP_DT_BOOLEAN;
  fxpDataTypeNameCreate(nullptr, nullptr, 0, &boolean);
  {
    // Both handles are gone when the record is checked below, so the record must hold the block's
    // path itself and not refer to the handle.
    fxpBlockProperties unbound;
    fxpDataTypeNameCreate(&unbound, nullptr, 0, &boolean);
    fxpBlockProperties bound;
    fxpBlockProp_SetOstx(&bound, "model/Filter");
    fxpDataTypeNameCreate(&bound, nullptr, 0, &boolean);
  }
  const kelvo::host::Journal j = kelvo::host::hostJournal();
  // Index -1 marks a call that takes no index. The value is the flag for the text services, and
  // for type naming 1 when the handle is bound to a block, 0 when it is null or unbound.
  EXPECT_EQ(j.calls(), (std::vector<HostCall>{{"brsvGetMessageFromMessageIDAsStdString", -1, 1},
                                              {"brsvGetMessageFromMessageIDAsUString", -1, 1},
                                              {"fxpDataTypeNameCreate", -1, 0},
                                              {"fxpDataTypeNameCreate", -1, 0},
                                              {"fxpDataTypeNameCreate", -1, 1}}));
  // One entry for each naming call, in call order; the text calls add none. A null handle and an
  // unbound one both leave an empty name.
  EXPECT_EQ(kelvo::host::typeNameContexts(), (std::vector<std::string>{"", "", "model/Filter"}));
  kelvo::host::resetHost();
  EXPECT_TRUE(kelvo::host::hostJournal().calls().empty());
  EXPECT_TRUE(kelvo::host::typeNameContexts().empty());
}

TEST(ArrayAnswers, NumericFlagAndOneDimensionalShapeAreSetApart) {
  // The flag is set against the element type both ways: a logical array answers numeric and a
  // double array does not.
  const ArrayPtr logical(kelvo::host::reportNumeric(kelvo::host::makeLogical({true}), true));
  EXPECT_TRUE(api::ostIsNumeric(logical.get()));
  const ArrayPtr number(kelvo::host::reportNumeric(kelvo::host::makeDouble({1}), false));
  EXPECT_FALSE(api::ostIsNumeric(number.get()));

  const ArrayPtr vector(kelvo::host::makeOneDimensional(kelvo::host::makeDouble({1, 2, 3})));
  // With one dimension reported, only entry 0 of the dimensions may be read. The row and column
  // queries still answer as for a 3 x 1 column, which agrees with the 3 elements.
  EXPECT_EQ(api::ostGetNumberOfDimensions(vector.get()), 1u);
  EXPECT_EQ(api::ostGetDimensions(vector.get())[0], 3u);
  EXPECT_EQ(api::ostGetM(vector.get()), 3u);
  EXPECT_EQ(api::ostGetN(vector.get()), 1u);
  EXPECT_EQ(api::ostGetNumberOfElements(vector.get()), 3u);
}

// Each rule over the same four requests: 16 bits, 0 bits (invalid), 8 bits, 200 bits (invalid).
TEST(GatewayRule, DecidesWhichRequestsAreRefusedAndEveryRequestIsRecorded) {
  // k is used by RefuseKth alone and is 0 in the other cases. refused has one entry for each of
  // the four word lengths, in the same order.
  struct Case {
    const char* name;
    RegistrationRule rule;
    int k;
    std::vector<bool> refused;
  };
  // RefuseKth adds to the validity rule and does not replace it. With k = 3 the 8-bit request is
  // refused for its place, and 0 and 200 bits for being invalid, so only 16 bits pass. AcceptAll
  // lets even the invalid ones through.
  const Case cases[] = {
      {"refuse invalid (the default)",
       RegistrationRule::RefuseInvalid,
       0,
       {false, true, false, true}},
      {"accept all", RegistrationRule::AcceptAll, 0, {false, false, false, false}},
      {"refuse all", RegistrationRule::RefuseAll, 0, {true, true, true, true}},
      {"refuse the 3rd", RegistrationRule::RefuseKth, 3, {false, true, true, true}},
      {"refuse the 1st", RegistrationRule::RefuseKth, 1, {true, true, false, true}},
  };
  const int words[] = {16, 0, 8, 200};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kelvo::host::resetHost();
    // Recorded but not counted by the rule set next. If it were counted, k = 3 would fall on the
    // 0-bit request, which is refused anyway, and the 8-bit one would pass.
    sysobj::FixptGateway::getInstance().registerScaledDoubleDataType(true, 12, -3, 1.0, 0.0);
    kelvo::host::setRegistrationRule(c.rule, c.k);  // counts from here on
    for (const int w : words)
      sysobj::FixptGateway::getInstance().registerFixptDataType(false, w, -4, 1.0, 0.0);
    const std::vector<kelvo::host::RegistrationRequest> record = kelvo::host::registrationRecord();
    // The request made before the rule and the four after it. The loop below therefore reads the
    // record at i + 1, and needs this ASSERT to stay within it.
    ASSERT_EQ(record.size(), 5u);
    EXPECT_EQ(record[0].mode, FXP_DT_SCALED_DOUBLE);
    EXPECT_TRUE(record[0].isSigned);
    EXPECT_EQ(record[0].wordLength, 12);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(record[i + 1].mode, FXP_DT_FIXPT);
      EXPECT_EQ(record[i + 1].wordLength, words[i]);
      EXPECT_EQ(record[i + 1].fixedExponent, -4);
      EXPECT_EQ(record[i + 1].refused(), c.refused[i]) << "request " << i + 1;
      if (!c.refused[i]) {
        EXPECT_GE(record[i + 1].answer, 9);
      }
    }
  }
  // These tests have no fixture, so the last case's rule is taken back here before other tests
  // register types.
  kelvo::host::resetHost();
}

}  // namespace
