// Dimension propagation: back-propagating a known shape to a dynamically sized input, counting the
// ports whose dimensions are still open, and comparing the dimensions of ports.

#include "kelvo_sim_common/ports.h"
#include "port_side.h"

namespace KelvoSimCommon {

namespace {

using detail::PortSide;
using detail::Shape2D;

// Sets input `port` to rows by cols while it is still dynamically sized.
unsigned char backPropagate(BlockAdaptor* S, int port, int rows, int cols) {
  int dims[2] = {rows, cols};
  sysobj::DimsInfo_tag info{rows * cols, 2, dims, nullptr};
  // The setter's result is not examined: the answer says whether a shape was set.
  sysobj::ssSetInputPortDimensionInfo(S, port, &info);
  return 1;
}

bool isOpen(const PortSide& side, BlockAdaptor* S, int port) { return side.width(S, port) == -1; }

bool allDefined(const PortSide& side, BlockAdaptor* S) {
  for (int port = side.numPorts(S) - 1; port >= 0; --port) {
    if (isOpen(side, S, port)) return false;
  }
  return true;
}

unsigned char allButOneDefined(const PortSide& side, BlockAdaptor* S, int* openPort) {
  const int n = side.numPorts(S);
  int defined = 0;
  // Every port is visited, highest index first, so the last open port met is the lowest-numbered.
  for (int port = n - 1; port >= 0; --port) {
    if (!isOpen(side, S, port)) {
      ++defined;
    } else if (openPort != nullptr) {
      *openPort = port;
    }
  }
  return (n > 0 && defined == n - 1) ? 1 : 0;
}

template <class T>
unsigned char identical(const T* a, const int* b, int count) {
  for (int i = 0; i < count; ++i) {
    // For 64-bit host sizes the conversion widens with the sign: -1 becomes the largest size.
    if (a[i] != static_cast<T>(b[i])) return 0;
  }
  return 1;
}

}  // namespace

unsigned char BackPropArrayToColVector(BlockAdaptor* S, int port, int dimIndex,
                                       const sysobj::DimsInfo_tag* dims) {
  if (!isOpen(detail::kInputSide, S, port)) return 0;
  return backPropagate(S, port, dims->dims[dimIndex], 1);
}

unsigned char BackPropMatrixToColVector(BlockAdaptor* S, int port,
                                        const sysobj::DimsInfo_tag* dims) {
  if (!isOpen(detail::kInputSide, S, port)) return 0;
  return backPropagate(S, port, dims->dims[0], 1);
}

unsigned char BackPropMatrixToRowVector(BlockAdaptor* S, int port,
                                        const sysobj::DimsInfo_tag* dims) {
  if (!isOpen(detail::kInputSide, S, port)) return 0;
  return backPropagate(S, port, 1, dims->dims[1]);
}

unsigned char areAllInputDimensionsDefined(BlockAdaptor* S) {
  return allDefined(detail::kInputSide, S) ? 1 : 0;
}

unsigned char areAllOutputDimensionsDefined(BlockAdaptor* S) {
  return allDefined(detail::kOutputSide, S) ? 1 : 0;
}

unsigned char areAllPortDimensionsDefined(BlockAdaptor* S) {
  return (allDefined(detail::kInputSide, S) && allDefined(detail::kOutputSide, S)) ? 1 : 0;
}

unsigned char areAllButOneInputDimensionsDefined(BlockAdaptor* S, int* openPort) {
  return allButOneDefined(detail::kInputSide, S, openPort);
}

unsigned char areAllButOneOutputDimensionsDefined(BlockAdaptor* S, int* openPort) {
  return allButOneDefined(detail::kOutputSide, S, openPort);
}

unsigned char areCorrespondingDimsIdentical(const int* a, const int* b, int count) {
  return identical(a, b, count);
}

unsigned char areCorrespondingDimsIdentical(const unsigned long long* a, const int* b, int count) {
  return identical(a, b, count);
}

unsigned char areInportAndOutportSameDims(BlockAdaptor* S, int inPort, int outPort) {
  const int n = sysobj::ssGetInputPortNumDimensions(S, inPort);
  if (n != sysobj::ssGetOutputPortNumDimensions(S, outPort)) return 0;
  return identical(sysobj::ssGetInputPortDimensions(S, inPort),
                   sysobj::ssGetOutputPortDimensions(S, outPort), n);
}

unsigned char areInportAndOutportCollapsedDims(BlockAdaptor* S, int inPort, int outPort) {
  const PortSide& in = detail::kInputSide;
  const PortSide& out = detail::kOutputSide;
  if (in.numDims(S, inPort) != out.numDims(S, outPort)) return 0;
  // From here both ports have the same number of dimensions, so a 2-D input means a 2-D output.
  const Shape2D inShape = detail::shape2D(in, S, inPort);
  if (inShape == Shape2D::FullMatrix) {
    return (detail::shape2D(out, S, outPort) == Shape2D::RowVector &&
            out.dims(S, outPort)[1] == in.dims(S, inPort)[1])
               ? 1
               : 0;
  }
  if (inShape == Shape2D::RowVector && in.frame(S, inPort) == 1) {
    const int* o = out.dims(S, outPort);
    return (out.frame(S, outPort) == 1 && o[0] == 1 && o[1] == in.dims(S, inPort)[1]) ? 1 : 0;
  }
  if (detail::isVector(in, S, inPort)) return out.width(S, outPort) == 1 ? 1 : 0;
  return 1;  // an N-D input: any output of as many dimensions
}

}  // namespace KelvoSimCommon
