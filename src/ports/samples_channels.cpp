// Sample and channel layout: a port's shape read as a number of samples (rows) and channels
// (columns), in the four ways blocks count them.

#include "kelvo_sim_common/ports.h"
#include "port_side.h"

namespace KelvoSimCommon {

namespace {

using detail::PortSide;
using detail::Shape2D;

void rowsAndColumns(const PortSide& side, BlockAdaptor* S, int port, int* samples, int* channels) {
  const int* d = side.dims(S, port);
  *samples = d[0];
  *channels = d[1];
}

void widthAndOne(const PortSide& side, BlockAdaptor* S, int port, int* samples, int* channels) {
  *samples = side.width(S, port);
  *channels = 1;
}

void samplesAndChannels(const PortSide& side, BlockAdaptor* S, int port, int* samples,
                        int* channels) {
  if (side.numDims(S, port) == 2) {
    rowsAndColumns(side, S, port, samples, channels);
  } else {
    widthAndOne(side, S, port, samples, channels);
  }
}

void sampsAndChans(const PortSide& side, BlockAdaptor* S, int port, int* samples, int* channels) {
  // With frame data on, the rows are the samples of each frame; a port of fewer than two
  // dimensions has no column count to read, so it counts as one channel of `width` samples.
  const bool frameData = side.frame(S, port) == 1 && side.numDims(S, port) >= 2;
  if (frameData || detail::shape2D(side, S, port) == Shape2D::FullMatrix) {
    rowsAndColumns(side, S, port, samples, channels);
  } else {
    widthAndOne(side, S, port, samples, channels);
  }
}

void ndSamplesAndChannels(BlockAdaptor* S, int port, int* samples, int* channels) {
  const int n = sysobj::ssGetInputPortNumDimensions(S, port);
  if (n < 1) {  // no first dimension to read
    widthAndOne(detail::kInputSide, S, port, samples, channels);
    return;
  }
  const int* d = sysobj::ssGetInputPortDimensions(S, port);
  // 32-bit product; computed unsigned so that an overflowing product wraps instead of being
  // undefined.
  unsigned int product = 1;
  for (int i = 1; i < n; ++i) product *= static_cast<unsigned int>(d[i]);
  *samples = d[0];
  *channels = static_cast<int>(product);
}

}  // namespace

void getInportSamplesAndChannels(BlockAdaptor* S, int port, int* samples, int* channels) {
  samplesAndChannels(detail::kInputSide, S, port, samples, channels);
}

void getOutportSamplesAndChannels(BlockAdaptor* S, int port, int* samples, int* channels) {
  samplesAndChannels(detail::kOutputSide, S, port, samples, channels);
}

void getInportSampsAndChans(BlockAdaptor* S, int port, int* samples, int* channels) {
  sampsAndChans(detail::kInputSide, S, port, samples, channels);
}

void getOutportSampsAndChans(BlockAdaptor* S, int port, int* samples, int* channels) {
  sampsAndChans(detail::kOutputSide, S, port, samples, channels);
}

void getNDInputSamplesAndChannels(BlockAdaptor* S, int port, int* samples, int* channels) {
  ndSamplesAndChannels(S, port, samples, channels);
}

void getNDInputSampsChans(BlockAdaptor* S, int port, int* samples, int* channels) {
  const PortSide& in = detail::kInputSide;
  if (in.frame(S, port) != 1 && detail::shape2D(in, S, port) == Shape2D::RowVector) {
    widthAndOne(in, S, port, samples, channels);
  } else {
    ndSamplesAndChannels(S, port, samples, channels);
  }
}

}  // namespace KelvoSimCommon
