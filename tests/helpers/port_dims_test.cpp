// Dimensions copied from one port to another: every number of dimensions in both directions, and a
// dynamically sized source that leaves the target open.

#include <gtest/gtest.h>

#include <vector>

#include "kelvo_host/gtest.h"
#include "kelvo_sim_common/block_helpers.h"

namespace KelvoSimCommon {
namespace {

namespace kit = kelvo::host;

class PortDimsTest : public kelvo::test::HostTest {};

const std::vector<std::vector<int>> kShapes = {{5},    {1, 1},    {4, 2},
                                               {1, 6}, {2, 3, 4}, {2, 1, 1, 3}};

TEST_F(PortDimsTest, OutputTakesTheInputsDimensionsWhateverTheirNumber) {
  for (const std::vector<int>& shape : kShapes) {
    SCOPED_TRACE(::testing::PrintToString(shape));
    kit::Block b;
    b.input(kit::Port{}).input(kit::Port{}.shape(shape)).output(kit::Port{}.dynamic());
    EXPECT_EQ(setOutputDimsFromInput(b, 0, 1), PORT_DIMS_SET);
    EXPECT_EQ(b.out(0).dims, shape);
    EXPECT_EQ(b.out(0).width, b.in(1).width);
    EXPECT_EQ(b.state().journal.of("ssSetOutputPortDimensionInfo").size(), 1U);
  }
}

TEST_F(PortDimsTest, InputTakesTheOutputsDimensionsWhateverTheirNumber) {
  for (const std::vector<int>& shape : kShapes) {
    SCOPED_TRACE(::testing::PrintToString(shape));
    kit::Block b;
    b.input(kit::Port{}.dynamic()).output(kit::Port{}).output(kit::Port{}.shape(shape));
    EXPECT_EQ(setInputDimsFromOutput(b, 0, 1), PORT_DIMS_SET);
    EXPECT_EQ(b.in(0).dims, shape);
    EXPECT_EQ(b.in(0).width, b.out(1).width);
    EXPECT_EQ(b.state().journal.count("ssSetInputPortDimensionInfo"), 1u);
  }
}

TEST_F(PortDimsTest, DynamicallySizedSourceLeavesTheTargetAsItIs) {
  kit::Block b;
  b.input(kit::Port{}.dynamic()).output(kit::Port{}.shape({3, 2}));
  EXPECT_EQ(setOutputDimsFromInput(b, 0, 0), PORT_DIMS_LEFT_OPEN);
  EXPECT_EQ(b.out(0).dims, (std::vector<int>{3, 2}));
  b.out(0).dynamic();
  b.in(0).shape({4});
  EXPECT_EQ(setInputDimsFromOutput(b, 0, 0), PORT_DIMS_LEFT_OPEN);
  EXPECT_EQ(b.in(0).dims, (std::vector<int>{4}));
  EXPECT_TRUE(b.state().journal.of("ssSetOutputPortDimensionInfo").empty());
  EXPECT_EQ(b.state().journal.count("ssSetInputPortDimensionInfo"), 0u);
}

// The header's examples, as they stand there.
TEST_F(PortDimsTest, HeaderExamples) {
  kit::Block b;
  b.input(kit::Port{}.dynamic()).output(kit::Port{}.shape({2, 2}));
  BlockAdaptor* S = b;
  bool open = false;
  if (KelvoSimCommon::setOutputDimsFromInput(S, 0, 0) == KelvoSimCommon::PORT_DIMS_LEFT_OPEN) {
    // input 0 is not sized yet: the host calls again once it is
    open = true;
  }
  EXPECT_TRUE(open);
  KelvoSimCommon::setInputDimsFromOutput(S, 0, 0);
  EXPECT_EQ(b.in(0).dims, (std::vector<int>{2, 2}));
}

}  // namespace
}  // namespace KelvoSimCommon
