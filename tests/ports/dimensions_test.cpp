#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "kelvo_host/gtest.h"
#include "kelvo_sim_common/ports.h"

namespace KelvoSimCommon {
namespace {

using kelvo::host::Block;
using kelvo::host::Port;
using kelvo::test::HostTest;

class DimensionsTest : public HostTest {};

// --- back-propagation ---------------------------------------------------------------------------

TEST_F(DimensionsTest, BackPropagationSetsOnlyADynamicallySizedInput) {
  using BackProp = std::function<unsigned char(BlockAdaptor*, int, const sysobj::DimsInfo_tag*)>;
  const BackProp toRow = BackPropMatrixToRowVector;
  const BackProp toCol = BackPropMatrixToColVector;
  const auto arrayToCol = [](int k) {
    return [k](BlockAdaptor* S, int port, const sysobj::DimsInfo_tag* d) {
      return BackPropArrayToColVector(S, port, k, d);
    };
  };
  struct Case {
    const char* label;
    BackProp call;
    Port input;
    std::vector<int> given;
    unsigned char result;
    std::vector<int> dims;  // of the input afterwards
    int width;
  };
  const Case cases[] = {
      {"row, sized", toRow, Port{}.shape({6}), {3, 5}, 0, {6}, 6},
      {"row, open", toRow, Port{}.dynamic(), {3, 5}, 1, {1, 5}, 5},
      {"col, sized", toCol, Port{}.shape({2, 2}), {3, 5}, 0, {2, 2}, 4},
      {"col, open", toCol, Port{}.dynamic(), {3, 5}, 1, {3, 1}, 3},
      {"array k=2, open", arrayToCol(2), Port{}.dynamic(), {4, 2, 7}, 1, {7, 1}, 7},
      {"array k=0, open", arrayToCol(0), Port{}.dynamic(), {4, 2, 7}, 1, {4, 1}, 4},
      {"array, sized", arrayToCol(1), Port{}.shape({8}), {4, 2, 7}, 0, {8}, 8},
      // Only width -1 counts as open; a -1 dimension with a known width does not.
      {"row, open dims only", toRow, Port{}.shape({-1, 3}).setWidth(3), {3, 5}, 0, {-1, 3}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Block b;
    b.input(Port{}.dynamic()).input(c.input);  // the port at index 0 must stay untouched
    std::vector<int> given = c.given;
    const sysobj::DimsInfo_tag record{-1, static_cast<int>(given.size()), given.data(), nullptr};
    EXPECT_EQ(c.call(b, 1, &record), c.result);
    EXPECT_EQ(b.in(1).dims, c.dims);
    EXPECT_EQ(b.in(1).width, c.width);
    EXPECT_EQ(b.state().journal.count("ssSetInputPortDimensionInfo"),
              static_cast<std::size_t>(c.result));
    EXPECT_EQ(b.in(0).width, -1);
    EXPECT_EQ(given, c.given);
  }
}

// --- defined-dimension counts -------------------------------------------------------------------

TEST_F(DimensionsTest, DefinedDimensionCounts) {
  // No port can have this index, so finding it afterwards means that nothing was stored through
  // the pointer.
  constexpr int kUntouched = -99;
  // The butOne verdicts are 1 for exactly one open port on that side; none open gives 0, and so do
  // two or more. The index belongs to the first open port and is stored even when the verdict is
  // 0.
  struct Case {
    const char* label;
    std::vector<int> inputWidths;
    std::vector<int> outputWidths;
    unsigned char allIn, allOut, allPorts;
    unsigned char butOneIn;
    int openIn;  // value found through the pointer afterwards
    unsigned char butOneOut;
    int openOut;
  };
  // For inputs {3, -1, -1} the verdict is 0, yet the pointer receives 1. A caller must therefore
  // check the verdict before relying on the index. A side without ports counts as fully defined.
  const Case cases[] = {
      {"no ports", {}, {}, 1, 1, 1, 0, kUntouched, 0, kUntouched},
      {"all defined", {3, 4}, {2}, 1, 1, 1, 0, kUntouched, 0, kUntouched},
      {"one input", {-1}, {2}, 0, 1, 0, 1, 0, 0, kUntouched},
      {"first input open", {-1, 3, 4}, {2}, 0, 1, 0, 1, 0, 0, kUntouched},
      {"last input open", {3, 4, -1}, {2}, 0, 1, 0, 1, 2, 0, kUntouched},
      {"two inputs open", {3, -1, -1}, {2}, 0, 1, 0, 0, 1, 0, kUntouched},
      {"output open", {3}, {2, -1, 5}, 1, 0, 0, 0, kUntouched, 1, 1},
      {"all open", {-1, -1}, {-1, -1}, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Block b;
    for (int w : c.inputWidths) b.input(w == -1 ? Port{}.dynamic() : Port{}.shape({w}));
    for (int w : c.outputWidths) b.output(w == -1 ? Port{}.dynamic() : Port{}.shape({w}));
    EXPECT_EQ(areAllInputDimensionsDefined(b), c.allIn);
    EXPECT_EQ(areAllOutputDimensionsDefined(b), c.allOut);
    EXPECT_EQ(areAllPortDimensionsDefined(b), c.allPorts);
    // Both markers are reset for each row; otherwise an index left by an earlier row could pass
    // for a new one.
    int openIn = kUntouched;
    int openOut = kUntouched;
    EXPECT_EQ(areAllButOneInputDimensionsDefined(b, &openIn), c.butOneIn);
    EXPECT_EQ(areAllButOneOutputDimensionsDefined(b, &openOut), c.butOneOut);
    EXPECT_EQ(openIn, c.openIn);
    EXPECT_EQ(openOut, c.openOut);
    // Without a pointer the verdict is the same.
    EXPECT_EQ(areAllButOneInputDimensionsDefined(b, nullptr), c.butOneIn);
    EXPECT_EQ(areAllButOneOutputDimensionsDefined(b, nullptr), c.butOneOut);
  }
}

// --- dimension comparison -----------------------------------------------------------------------

TEST_F(DimensionsTest, CorrespondingDimsIdentical) {
  // Only the first count entries matter: {2, 3} and {2, 4} match for count 1 but not for count 2.
  // A count of 0 or below compares nothing and yields 1. An entry of -1 is an ordinary value that
  // equals another -1.
  struct IntCase {
    std::vector<int> a, b;
    int count;
    unsigned char expected;
  };
  const IntCase intCases[] = {
      {{2, 3}, {9, 9}, 0, 1}, {{2, 3}, {9, 9}, -1, 1}, {{2, 3}, {2, 3}, 2, 1},
      {{2, 3}, {2, 4}, 2, 0}, {{2, 3}, {2, 4}, 1, 1},  {{-1, 3}, {-1, 3}, 2, 1},
      {{2, 3}, {3, 3}, 2, 0},
  };
  for (const IntCase& c : intCases) {
    SCOPED_TRACE(testing::PrintToString(c.a) + " " + testing::PrintToString(c.b) +
                 " n=" + std::to_string(c.count));
    EXPECT_EQ(areCorrespondingDimsIdentical(c.a.data(), c.b.data(), c.count), c.expected);
  }

  // Here the left side is 64-bit unsigned and the right side int, so the int has to be widened
  // before comparing. Narrowing the left side instead would turn 0x100000003 into 3 and report a
  // match.
  struct SizeCase {
    std::vector<unsigned long long> a;
    std::vector<int> b;
    int count;
    unsigned char expected;
  };
  const SizeCase sizeCases[] = {
      {{7}, {8}, 0, 1},
      {{4, 5}, {4, 5}, 2, 1},
      {{4, 5}, {4, 6}, 2, 0},
      {{ULLONG_MAX, 2}, {-1, 2}, 2, 1},  // widened with its sign
      {{0xFFFFFFFFULL}, {-1}, 1, 0},     // not zero-extended
      {{0x100000003ULL}, {3}, 1, 0},     // the high half counts
  };
  for (const SizeCase& c : sizeCases) {
    SCOPED_TRACE(testing::PrintToString(c.a) + " " + testing::PrintToString(c.b) +
                 " n=" + std::to_string(c.count));
    EXPECT_EQ(areCorrespondingDimsIdentical(c.a.data(), c.b.data(), c.count), c.expected);
  }
}

// Frame settings are kept as ints and cast to the host's enum in buildPair; 1 is frame-based, 0 is
// not.
struct PortPair {
  std::vector<int> inDims;
  int inFrame;
  std::vector<int> outDims;
  int outFrame;
  unsigned char expected;
};

// Input 1 and output 0 are the ports under test; the other two ports differ from both, so reading
// the wrong index or side changes the answer.
void buildPair(Block& b, const PortPair& c) {
  // Ports are numbered in the order they are added, so this order is what makes c.inDims input 1
  // and c.outDims output 0.
  b.input(Port{}.shape({5, 5, 5}).frames(sysobj::SIGNAL_FRAME_BASED))
      .input(Port{}.shape(c.inDims).frames(static_cast<sysobj::PortFrameData>(c.inFrame)))
      .output(Port{}.shape(c.outDims).frames(static_cast<sysobj::PortFrameData>(c.outFrame)))
      .output(Port{}.shape({6, 6}).frames(sysobj::SIGNAL_FRAMES_INHERITED));
}

// Requires the same number of dimensions and equal entries, not just equal width: {4, 3} and {3,
// 4} both hold 12 elements but differ, as do {12} and {12, 1}. The frame setting plays no part,
// and two empty lists match.
TEST_F(DimensionsTest, SameDims) {
  const PortPair cases[] = {
      {{4, 3}, 0, {4, 3}, 0, 1},       {{4, 3}, 0, {3, 4}, 0, 0},
      {{12}, 0, {12}, 0, 1},           {{12}, 0, {12, 1}, 0, 0},
      {{2, 3, 4}, 0, {2, 3, 4}, 1, 1}, {{2, 3, 4}, 0, {2, 3, 5}, 0, 0},
      {{-1, 3}, 0, {-1, 3}, 0, 1},     {{}, 0, {}, 0, 1},
  };
  for (const PortPair& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.inDims) + " -> " + testing::PrintToString(c.outDims));
    Block b;
    buildPair(b, c);
    EXPECT_EQ(areInportAndOutportSameDims(b, 1, 0), c.expected);
  }
}

// The rule depends on the input's shape, and in the frame-based row case also on its frame
// setting: {1, 5} expects {1, 5} when frame-based but {1, 1} when not. The number of dimensions
// must agree throughout.
TEST_F(DimensionsTest, CollapsedDimsReduceAlongTheFirstDimension) {
  const PortPair cases[] = {
      // full matrix: a row of as many columns
      {{4, 3}, 0, {1, 3}, 0, 1},
      {{4, 3}, 1, {1, 3}, 1, 1},
      {{4, 3}, 0, {3, 1}, 0, 0},
      {{4, 3}, 0, {1, 4}, 0, 0},
      {{4, 3}, 0, {1, 1}, 0, 0},
      // frame-based row: a frame-based row of as many columns
      {{1, 5}, 1, {1, 5}, 1, 1},
      {{1, 5}, 1, {1, 5}, 0, 0},
      {{1, 5}, 1, {1, 4}, 1, 0},
      {{1, 5}, 1, {1, 1}, 1, 0},
      // other vectors: width 1
      {{1, 5}, 0, {1, 1}, 0, 1},
      {{1, 5}, 0, {1, 5}, 0, 0},
      {{5, 1}, 1, {1, 1}, 0, 1},
      {{1, 1}, 0, {1, 1}, 0, 1},
      {{8}, 0, {1}, 0, 1},
      {{8}, 0, {2}, 0, 0},
      {{8}, 0, {1, 1}, 0, 0},  // numbers of dimensions differ
      // N-D: any output of as many dimensions
      {{2, 3, 4}, 0, {1, 3, 4}, 0, 1},
      {{2, 3, 4}, 0, {7, 7, 7}, 0, 1},
      {{2, 3, 4}, 0, {3, 4}, 0, 0},
  };
  for (const PortPair& c : cases) {
    // The frame settings belong in the trace because several rows share their dimensions: {1, 5}
    // -> {1, 5} appears three times, and only [1] -> [1] expects 1.
    SCOPED_TRACE(testing::PrintToString(c.inDims) + "[" + std::to_string(c.inFrame) + "] -> " +
                 testing::PrintToString(c.outDims) + "[" + std::to_string(c.outFrame) + "]");
    Block b;
    buildPair(b, c);
    EXPECT_EQ(areInportAndOutportCollapsedDims(b, 1, 0), c.expected);
  }
}

}  // namespace
}  // namespace KelvoSimCommon
