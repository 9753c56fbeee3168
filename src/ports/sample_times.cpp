// Sample time and rate queries. -1.0 is an inherited sample time, 0.0 or less continuous, above
// 0.0 discrete. Every test is a plain IEEE comparison on the value the host returns, so a NaN
// equals nothing and is neither above nor at or below 0.0.

#include "kelvo_sim_common/ports.h"
#include "port_side.h"

namespace KelvoSimCommon {

namespace {

using detail::PortSide;

constexpr double kInherited = -1.0;

bool multiRate(const PortSide& side, BlockAdaptor* S, int numPorts) {
  if (numPorts < 1) return false;
  const double first = side.sampleTime(S, 0);
  for (int port = 1; port < numPorts; ++port) {
    if (!(side.sampleTime(S, port) == first)) return true;  // a NaN on either side differs
  }
  return false;
}

// The first input sample time for which `stops` holds ends the walk with false.
template <class Stop>
bool noInputWhere(BlockAdaptor* S, Stop stops) {
  const int n = sysobj::ssGetNumInputPorts(S);
  for (int port = 0; port < n; ++port) {
    if (stops(sysobj::ssGetInputPortSampleTime(S, port))) return false;
  }
  return true;
}

bool allDiscrete(BlockAdaptor* S) {
  return noInputWhere(S, [](double ts) { return ts <= 0.0; });
}

bool allContOrConst(BlockAdaptor* S) {
  return noInputWhere(S, [](double ts) { return ts > 0.0; });
}

}  // namespace

unsigned char isInputMultiRate(BlockAdaptor* S, int numPorts) {
  return multiRate(detail::kInputSide, S, numPorts) ? 1 : 0;
}

unsigned char isOutputMultiRate(BlockAdaptor* S, int numPorts) {
  return multiRate(detail::kOutputSide, S, numPorts) ? 1 : 0;
}

unsigned char isBlockMultiRate(BlockAdaptor* S, int numInputs, int numOutputs) {
  if (multiRate(detail::kInputSide, S, numInputs)) return 1;
  if (multiRate(detail::kOutputSide, S, numOutputs)) return 1;
  // A block without ports on one side has no input and output pair whose rates could differ.
  if (numInputs < 1 || numOutputs < 1) return 0;
  const double in = sysobj::ssGetInputPortSampleTime(S, 0);
  return !(in == sysobj::ssGetOutputPortSampleTime(S, 0)) ? 1 : 0;
}

unsigned char isModelMultiTasking(BlockAdaptor* S) {
  if (sysobj::ssIsVariableStepSolver(S) != 0) return 0;
  return sysobj::ssGetSolverMode(S) == sysobj::SOLVER_MODE_MULTITASKING ? 1 : 0;
}

unsigned char areAllInputPortsDiscreteSampleTime(BlockAdaptor* S) { return allDiscrete(S) ? 1 : 0; }

unsigned char areAllInputPortsContOrConstSampleTime(BlockAdaptor* S) {
  return allContOrConst(S) ? 1 : 0;
}

unsigned char areAllInputPortsSameBehaviorSampleTime(BlockAdaptor* S) {
  return (allDiscrete(S) || allContOrConst(S)) ? 1 : 0;
}

unsigned char isBlockTsInherited(BlockAdaptor* S, int index) {
  return sysobj::ssGetSampleTime(S, index) == kInherited ? 1 : 0;
}

// Inherited is ruled out first; the sample time is then read afresh for the test itself.
unsigned char isBlockContinuous(BlockAdaptor* S, int index) {
  if (sysobj::ssGetSampleTime(S, index) == kInherited) return 0;
  return sysobj::ssGetSampleTime(S, index) <= 0.0 ? 1 : 0;
}

unsigned char isBlockDiscrete(BlockAdaptor* S, int index) {
  if (sysobj::ssGetSampleTime(S, index) == kInherited) return 0;
  return sysobj::ssGetSampleTime(S, index) > 0.0 ? 1 : 0;
}

}  // namespace KelvoSimCommon
