#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kelvo_host/gtest.h"
#include "kelvo_sim_common/ports.h"

namespace KelvoSimCommon {
namespace {

using kelvo::host::Block;
using kelvo::host::Port;
using kelvo::test::HostTest;

using Layout = void (*)(BlockAdaptor*, int, int*, int*);
using Pair = std::pair<int, int>;

Pair layoutOf(Layout f, BlockAdaptor* S, int port) {
  Pair r{-99, -99};
  f(S, port, &r.first, &r.second);
  return r;
}

struct LayoutCase {
  const char* label;
  Port port;
  Pair samplesAndChannels;  // get{In,Out}portSamplesAndChannels
  Pair sampsAndChans;       // get{In,Out}portSampsAndChans
  Pair nd;                  // getNDInputSamplesAndChannels
  Pair ndSampsChans;        // getNDInputSampsChans
};

class SamplesChannelsTest : public HostTest {};

TEST_F(SamplesChannelsTest, TypicalPorts) {
  // W = 6, M = 4, N = 5, A by B by C = 2 by 3 by 4; frame setting in brackets.
  const LayoutCase cases[] = {
      {"1-D of W [0]", Port{}.shape({6}), {6, 1}, {6, 1}, {6, 1}, {6, 1}},
      {"M by 1 [0]", Port{}.shape({4, 1}), {4, 1}, {4, 1}, {4, 1}, {4, 1}},
      {"M by 1 [1]",
       Port{}.shape({4, 1}).frames(sysobj::SIGNAL_FRAME_BASED),
       {4, 1},
       {4, 1},
       {4, 1},
       {4, 1}},
      {"1 by N [0]", Port{}.shape({1, 5}), {1, 5}, {5, 1}, {1, 5}, {5, 1}},
      {"1 by N [1]",
       Port{}.shape({1, 5}).frames(sysobj::SIGNAL_FRAME_BASED),
       {1, 5},
       {1, 5},
       {1, 5},
       {1, 5}},
      {"M by N [0]", Port{}.shape({4, 5}), {4, 5}, {4, 5}, {4, 5}, {4, 5}},
      {"M by N [1]",
       Port{}.shape({4, 5}).frames(sysobj::SIGNAL_FRAME_BASED),
       {4, 5},
       {4, 5},
       {4, 5},
       {4, 5}},
      {"1 by 1 [0]", Port{}.shape({1, 1}), {1, 1}, {1, 1}, {1, 1}, {1, 1}},
      {"A by B by C [0]", Port{}.shape({2, 3, 4}), {24, 1}, {24, 1}, {2, 12}, {2, 12}},
      {"A by B by C [1]",
       Port{}.shape({2, 3, 4}).frames(sysobj::SIGNAL_FRAME_BASED),
       {24, 1},
       {2, 3},
       {2, 12},
       {2, 12}},
      // An inherited frame setting counts as not frame-based.
      {"1 by N [-1]",
       Port{}.shape({1, 5}).frames(sysobj::SIGNAL_FRAMES_INHERITED),
       {1, 5},
       {5, 1},
       {1, 5},
       {5, 1}},
      {"M by 1 [-1]",
       Port{}.shape({4, 1}).frames(sysobj::SIGNAL_FRAMES_INHERITED),
       {4, 1},
       {4, 1},
       {4, 1},
       {4, 1}},
      // Frame data on with one dimension: there is no second dimension to read.
      {"1-D of W [1]",
       Port{}.shape({6}).frames(sysobj::SIGNAL_FRAME_BASED),
       {6, 1},
       {6, 1},
       {6, 1},
       {6, 1}},
      {"1 by 1 [1]",
       Port{}.shape({1, 1}).frames(sysobj::SIGNAL_FRAME_BASED),
       {1, 1},
       {1, 1},
       {1, 1},
       {1, 1}},
      // A port that reports no dimensions has no first dimension either.
      {"no dimensions [1]",
       Port{}.shape({}).frames(sysobj::SIGNAL_FRAME_BASED),
       {0, 1},
       {0, 1},
       {0, 1},
       {0, 1}},
      // Undecided dimensions are passed through as they stand.
      {"-1 by 3 [1]",
       Port{}.shape({-1, 3}).frames(sysobj::SIGNAL_FRAME_BASED),
       {-1, 3},
       {-1, 3},
       {-1, 3},
       {-1, 3}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.label);
    Block b;
    // Port 1 is examined; port 0 on each side differs from every row.
    b.input(Port{}.shape({7, 9}).frames(sysobj::SIGNAL_FRAME_BASED)).input(c.port);
    b.output(Port{}.shape({7, 9}).frames(sysobj::SIGNAL_FRAME_BASED)).output(c.port);
    EXPECT_EQ(layoutOf(getInportSamplesAndChannels, b, 1), c.samplesAndChannels);
    EXPECT_EQ(layoutOf(getOutportSamplesAndChannels, b, 1), c.samplesAndChannels);
    EXPECT_EQ(layoutOf(getInportSampsAndChans, b, 1), c.sampsAndChans);
    EXPECT_EQ(layoutOf(getOutportSampsAndChans, b, 1), c.sampsAndChans);
    EXPECT_EQ(layoutOf(getNDInputSamplesAndChannels, b, 1), c.nd);
    EXPECT_EQ(layoutOf(getNDInputSampsChans, b, 1), c.ndSampsChans);
  }
}

TEST_F(SamplesChannelsTest, NDChannelsAreA32BitProduct) {
  struct Case {
    std::vector<int> dims;
    Pair nd;
  };
  const Case cases[] = {
      {{3, 2, 2, 5}, {3, 20}},
      {{3, 0, 4}, {3, 0}},
      {{3, -1, 4}, {3, -4}},
      {{2, 65536, 65536}, {2, 0}},          // 2^32 wraps to 0
      {{2, 65536, 32768}, {2, INT32_MIN}},  // 2^31 wraps to the lowest int
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.dims));
    Block b;
    Port p;
    p.dims = c.dims;  // set directly: the width of such a port is not needed here
    p.width = 0;
    b.input(p);
    EXPECT_EQ(layoutOf(getNDInputSamplesAndChannels, b, 0), c.nd);
    EXPECT_EQ(layoutOf(getNDInputSampsChans, b, 0), c.nd);
  }
}

}  // namespace
}  // namespace KelvoSimCommon
