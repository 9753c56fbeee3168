// Port complexity, shape and frame predicates.

#include "kelvo_sim_common/ports.h"
#include "port_side.h"

namespace KelvoSimCommon {

namespace {

using detail::PortSide;
using detail::Shape2D;

// Only a FullMatrix shape guarantees two dimensions both above 1, so d[0] and d[1] are read only
// then: 3 by 3 passes, 3 by 4 fails. Every other shape is decided by width, so a 3 by 1 port fails
// with width 3, and a port still at width -1 fails too.
bool squareMatrix(const PortSide& side, BlockAdaptor* S, int port) {
  if (detail::shape2D(side, S, port) == Shape2D::FullMatrix) {
    const int* d = side.dims(S, port);
    return d[0] == d[1];
  }
  return side.width(S, port) == 1;  // a scalar counts as square
}

// Needs a 2-D port with more than one row: 4 by 1 and 4 by 2 qualify, while 1 by 4, 1 by 1 and any
// port that is not 2-D do not.
bool frameShaped(const PortSide& side, BlockAdaptor* S, int port) {
  const Shape2D shape = detail::shape2D(side, S, port);
  return shape == Shape2D::ColVector || shape == Shape2D::FullMatrix;
}

bool frameBased(const PortSide& side, BlockAdaptor* S, int port) {
  return side.frame(S, port) == 1 && frameShaped(side, S, port);
}

// Complements frameBased for flags 0 and 1: a 1 by 4 port with flag 1 counts as sample based
// because its shape cannot carry a frame. An inherited flag of -1 satisfies neither predicate, so
// one being false does not imply the other.
bool sampleBased(const PortSide& side, BlockAdaptor* S, int port) {
  const int frame = side.frame(S, port);
  return frame == 0 || (frame == 1 && !frameShaped(side, S, port));
}

}  // namespace

// Each rule is one expression over a port side; the macro defines the input and output forms.
#define KSC_PORT_PREDICATE(Name, expr)                           \
  unsigned char isInput##Name(BlockAdaptor* S, int port) {       \
    [[maybe_unused]] const PortSide& side = detail::kInputSide;  \
    return (expr) ? 1 : 0;                                       \
  }                                                              \
  unsigned char isOutput##Name(BlockAdaptor* S, int port) {      \
    [[maybe_unused]] const PortSide& side = detail::kOutputSide; \
    return (expr) ? 1 : 0;                                       \
  }

// The expression is pasted into both generated functions, so it may use only side, S and port.
// Complexity is three-valued: at -1 both Complex and Real answer 0.
KSC_PORT_PREDICATE(Complex, side.complexity(S, port) == 1)
KSC_PORT_PREDICATE(Real, side.complexity(S, port) == 0)
KSC_PORT_PREDICATE(ComplexInherited, side.complexity(S, port) == -1)
KSC_PORT_PREDICATE(FrameDataOn, side.frame(S, port) == 1)
KSC_PORT_PREDICATE(FrameDataOff, side.frame(S, port) == 0)
KSC_PORT_PREDICATE(FrameDataInherited, side.frame(S, port) == -1)
KSC_PORT_PREDICATE(Scalar, side.width(S, port) == 1)
KSC_PORT_PREDICATE(DynamicallySized, side.width(S, port) == -1)
KSC_PORT_PREDICATE(Unoriented, side.numDims(S, port) == 1)
KSC_PORT_PREDICATE(Oriented, side.numDims(S, port) > 1)
KSC_PORT_PREDICATE(2D, side.numDims(S, port) == 2)
KSC_PORT_PREDICATE(1or2D, side.numDims(S, port) == 1 || side.numDims(S, port) == 2)
KSC_PORT_PREDICATE(ColVector, detail::shape2D(side, S, port) == Shape2D::ColVector)
KSC_PORT_PREDICATE(RowVector, detail::shape2D(side, S, port) == Shape2D::RowVector)
KSC_PORT_PREDICATE(FullMatrix, detail::shape2D(side, S, port) == Shape2D::FullMatrix)
KSC_PORT_PREDICATE(Vector, detail::isVector(side, S, port))
KSC_PORT_PREDICATE(SquareMatrix, squareMatrix(side, S, port))
KSC_PORT_PREDICATE(FrameBased, frameBased(side, S, port))
KSC_PORT_PREDICATE(SampleBased, sampleBased(side, S, port))

#undef KSC_PORT_PREDICATE

bool DimensionsKnown(BlockAdaptor* S, int port) {
  const int* dims = sysobj::ssGetInputPortDimensions(S, port);
  // With a count below 1 there are no entries to test, so the answer is true and dims is not
  // dereferenced.
  if (sysobj::ssGetInputPortNumDimensions(S, port) < 1) return true;
  // The count is asked again at every step: the walk follows the host's current answer.
  for (int i = 0; i < sysobj::ssGetInputPortNumDimensions(S, port); ++i) {
    // One open dimension settles it: 4 by -1 gives false at i = 1.
    if (dims[i] == -1) return false;
  }
  return true;
}

// Requires exactly one dimension on every input, so a 1 by 1 port with two dimensions gives 0. A
// block without inputs gives 1.
unsigned char areAllInputPortsUnoriented(BlockAdaptor* S) {
  for (int port = sysobj::ssGetNumInputPorts(S) - 1; port >= 0; --port) {
    if (sysobj::ssGetInputPortNumDimensions(S, port) != 1) return 0;
  }
  return 1;
}

}  // namespace KelvoSimCommon
