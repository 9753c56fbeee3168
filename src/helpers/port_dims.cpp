// One port given another port's dimensions, any number of them.

#include "kelvo_sim_common/block_helpers.h"
#include "ports/port_side.h"

namespace KelvoSimCommon {

namespace {

using SetDimsInfo = int (*)(sysobj::SysObjAdaptorSFun*, int, const sysobj::DimsInfo_tag*);

// The dimensions of port `from` set on port `to` through `set`, unless `from` is dynamically
// sized. The host copies the record it is given.
PortDimsCopy copyDims(BlockAdaptor* S, const detail::PortSide& side, int from, SetDimsInfo set,
                      int to) {
  const int width = side.width(S, from);
  if (width == -1) return PORT_DIMS_LEFT_OPEN;
  const sysobj::DimsInfo_T info{width, side.numDims(S, from), side.dims(S, from), nullptr};
  set(S, to, &info);
  return PORT_DIMS_SET;
}

}  // namespace

PortDimsCopy setOutputDimsFromInput(BlockAdaptor* S, int outPort, int inPort) {
  return copyDims(S, detail::kInputSide, inPort, &sysobj::ssSetOutputPortDimensionInfo, outPort);
}

PortDimsCopy setInputDimsFromOutput(BlockAdaptor* S, int inPort, int outPort) {
  return copyDims(S, detail::kOutputSide, outPort, &sysobj::ssSetInputPortDimensionInfo, inPort);
}

}  // namespace KelvoSimCommon
