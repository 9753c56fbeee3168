// Run-time parameters from dialog parameters: the one-call creation matches the hand-written call
// it replaces for every kind of dialog value, refusals raise what the specified functions raise,
// and an update refuses a dialog value of another size.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>

#include "kelvo_host/gtest.h"
#include "kelvo_sim_common/block_helpers.h"
#include "kelvo_sim_common/exchange.h"

namespace KelvoSimCommon {
namespace {

namespace kit = kelvo::host;
namespace ost = matrix::detail::noninlined::ost_array_api;

class RunTimeParamFromDialogTest : public kelvo::test::HostTest {
 protected:
  const std::vector<kit::RunTimeParam>& params() const { return b.state().runTimeParams; }
  kit::Block b;
};

// What a block wrote by hand before: the dialog array's parts handed to the 64-bit overload.
void createByHand(BlockAdaptor* S, const char* name, int dialogIndex, int dstId) {
  const ostArray_tag* value = sysobj::ssGetSFcnParam(S, dialogIndex);
  const std::size_t* dims = ost::ostGetDimensions(value);
  std::vector<unsigned long long> lengths(dims, dims + ost::ostGetNumberOfDimensions(value));
  ConvertDTypeAndCreateRTP(S, ost::ostGetData(value), static_cast<int>(lengths.size()),
                           lengths.data(), getDTypeIdFromOstArray(value),
                           ost::ostIsComplex(value) ? 1 : 0, 0, name, dstId, -1, 0, 0, nullptr);
}

TEST_F(RunTimeParamFromDialogTest, CreationMatchesTheHandWrittenCall) {
  const int sfix16 = kit::registerType(kit::fixpt(true, 16, 10));
  struct Case {
    const char* label;
    std::function<ostArray()> value;
    int dstId;
  };
  const Case cases[] = {
      {"double row to single",
       [] {
         return kit::makeDouble({1, 2, 3});
       },
       BUILTIN_DTYPE_SINGLE},
      {"double kept",
       [] {
         return kit::makeDouble({0.5, -2}, {2, 1});
       },
       -1},
      {"complex double kept complex",
       [] {
         return kit::makeComplexDouble({1, 2}, {-1, -2});
       },
       BUILTIN_DTYPE_SINGLE},
      {"int16 matrix to double",
       [] {
         return kit::makeNumeric(ostINT16_CLASS, {1, -2, 3, -4}, {2, 2});
       },
       BUILTIN_DTYPE_DOUBLE},
      {"logical to uint8",
       [] {
         return kit::makeLogical({true, false});
       },
       BUILTIN_DTYPE_UINT8},
      {"three dimensions to fixed point",
       [] {
         return kit::makeDouble({0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75, 2}, {2, 2, 2});
       },
       sfix16},
      {"empty",
       [] {
         return kit::makeEmpty(ostDOUBLE_CLASS, {0, 3});
       },
       BUILTIN_DTYPE_SINGLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    kit::Block oneCall;
    kit::Block byHand;
    oneCall.param(c.value());
    byHand.param(c.value());
    createRunTimeParamFromDialog(oneCall, "P", 0, c.dstId);
    createByHand(byHand, "P", 0, c.dstId);
    ASSERT_EQ(oneCall.state().runTimeParams.size(), 1U);
    ASSERT_EQ(byHand.state().runTimeParams.size(), 1U);
    const kit::RunTimeParam& got = oneCall.state().runTimeParams.front();
    const kit::RunTimeParam& want = byHand.state().runTimeParams.front();
    EXPECT_EQ(got.name, "P");
    EXPECT_EQ(got.dims, want.dims);
    EXPECT_EQ(got.dataTypeId, want.dataTypeId);
    EXPECT_EQ(got.complexSignal, want.complexSignal);
    EXPECT_EQ(got.data, want.data);
    EXPECT_EQ(got.flag, want.flag);
    EXPECT_EQ(got.tag, want.tag);
    EXPECT_EQ(got.indices, want.indices);
  }
}

TEST_F(RunTimeParamFromDialogTest, RefusalsRaiseAndLeaveNothingBehind) {
  b.param(kit::makeDouble({1}));
  b.param(kit::makeInt64({1, 2}));
  b.param(nullptr);  // a parameter the host does not have
  EXPECT_RAISES(createRunTimeParamFromDialog(b, "P", 2, -1), "invalidParameter", 2);
  EXPECT_RAISES(createRunTimeParamFromDialog(b, "P", 1, -1), "invalidSrcForRTP");
  EXPECT_RAISES(createRunTimeParamFromDialog(b, "P", 0, sysobj::kInvalidDataType),
                "invalidDataTypeForRTP");
  EXPECT_TRUE(params().empty());
  EXPECT_GT(kelvo::test::sweepAcquisitionFailures(
                [&] {
                  createRunTimeParamFromDialog(b, "P", 0, BUILTIN_DTYPE_SINGLE);
                  b.state().runTimeParams.clear();
                },
                kelvo::test::expectOutOfMemory()),
            0);
}

TEST_F(RunTimeParamFromDialogTest, UpdateConvertsTheTunedValueIntoTheParameter) {
  b.param(kit::makeDouble({1, 2, 3}));
  createRunTimeParamFromDialog(b, "Coefficients", 0, BUILTIN_DTYPE_SINGLE);
  b.setParam(0, kit::makeDouble({4, 5, 6}));
  EXPECT_EQ(updateRunTimeParamFromDialog(b, 0, 0), 1);
  const float want[] = {4, 5, 6};
  ASSERT_EQ(params().front().data.size(), sizeof want);
  EXPECT_EQ(std::memcmp(params().front().data.data(), want, sizeof want), 0);
  EXPECT_EQ(params().front().updates, 1);
}

TEST_F(RunTimeParamFromDialogTest, UpdateRefusesAnotherNumberOfElements) {
  b.param(kit::makeDouble({1, 2, 3}));
  createRunTimeParamFromDialog(b, "Coefficients", 0, -1);
  const std::vector<unsigned char> before = params().front().data;
  for (const std::vector<double>& tuned :
       {std::vector<double>{1, 2}, std::vector<double>{1, 2, 3, 4}}) {
    b.setParam(0, kit::makeDouble(tuned));
    EXPECT_EQ(updateRunTimeParamFromDialog(b, 0, 0), 0);
  }
  EXPECT_EQ(params().front().updates, 0);
  EXPECT_EQ(params().front().data, before);
}

TEST_F(RunTimeParamFromDialogTest, UpdateRaisesForMissingParametersAndWaitsOutAPendingError) {
  b.param(kit::makeDouble({1})).param(nullptr);
  createRunTimeParamFromDialog(b, "Gain", 0, -1);
  EXPECT_RAISES(updateRunTimeParamFromDialog(b, 0, 1), "invalidParameter", 1);
  b.state().answerNullPastEnd = true;  // as a real host answers for a parameter not created
  EXPECT_RAISES(updateRunTimeParamFromDialog(b, 4, 0), "invalidParameter", 4);
  b.setParam(0, kit::makeDouble({7}));
  sysobj::ssSetErrorStatus(b, "pending");
  EXPECT_EQ(updateRunTimeParamFromDialog(b, 0, 0), 1);
  EXPECT_EQ(params().front().updates, 0);
}

// The header's examples, as they stand there.
TEST_F(RunTimeParamFromDialogTest, HeaderExamples) {
  b.param(kit::makeDouble({0.25, 0.5})).param(kit::makeDouble({2}));
  BlockAdaptor* S = b;
  KelvoSimCommon::createRunTimeParamFromDialog(S, "Gain", 1, BUILTIN_DTYPE_SINGLE);
  EXPECT_EQ(params().back().dataTypeId, BUILTIN_DTYPE_SINGLE);
  createRunTimeParamFromDialog(S, "Coefficients", 0, -1);
  b.setParam(0, kit::makeDouble({1, 2, 3}));
  bool raised = false;
  if (!KelvoSimCommon::updateRunTimeParamFromDialog(S, 0, 0)) {
    // the number of coefficients changed while the simulation runs: the block raises
    raised = true;
  }
  EXPECT_TRUE(raised);
}

}  // namespace
}  // namespace KelvoSimCommon
