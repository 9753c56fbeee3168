// The host queries of one port side, so that each port rule is written once for inputs and outputs.
#pragma once

#include "sysobj/adaptor.h"

namespace KelvoSimCommon::detail {

struct PortSide {
  int (*complexity)(sysobj::SysObjAdaptorSFun*, int);
  int (*frame)(sysobj::SysObjAdaptorSFun*, int);
  int (*width)(sysobj::SysObjAdaptorSFun*, int);
  int (*numDims)(sysobj::SysObjAdaptorSFun*, int);
  int* (*dims)(sysobj::SysObjAdaptorSFun*, int);
  int (*dataType)(sysobj::SysObjAdaptorSFun*, int);
  double (*sampleTime)(sysobj::SysObjAdaptorSFun*, int);
  int (*numPorts)(sysobj::SysObjAdaptorSFun*);
};

inline constexpr PortSide kInputSide{
    &sysobj::ssGetInputPortComplexSignal, &sysobj::ssGetInputPortFrameData,
    &sysobj::ssGetInputPortWidth,         &sysobj::ssGetInputPortNumDimensions,
    &sysobj::ssGetInputPortDimensions,    &sysobj::ssGetInputPortDataType,
    &sysobj::ssGetInputPortSampleTime,    &sysobj::ssGetNumInputPorts};

inline constexpr PortSide kOutputSide{
    &sysobj::ssGetOutputPortComplexSignal, &sysobj::ssGetOutputPortFrameData,
    &sysobj::ssGetOutputPortWidth,         &sysobj::ssGetOutputPortNumDimensions,
    &sysobj::ssGetOutputPortDimensions,    &sysobj::ssGetOutputPortDataType,
    &sysobj::ssGetOutputPortSampleTime,    &sysobj::ssGetNumOutputPorts};

// Shape of a 2-D port, from its first two dimensions.
enum class Shape2D { Other, ColVector, RowVector, FullMatrix };

inline Shape2D shape2D(const PortSide& side, sysobj::SysObjAdaptorSFun* S, int port) {
  if (side.numDims(S, port) != 2) return Shape2D::Other;
  const int* d = side.dims(S, port);
  const int r = d[0];
  const int c = d[1];
  if (r > 1 && c == 1) return Shape2D::ColVector;
  if (r == 1 && c > 1) return Shape2D::RowVector;
  if (r > 1 && c > 1) return Shape2D::FullMatrix;
  return Shape2D::Other;
}

// Rule V: not N-D, and not a 2-D full matrix.
inline bool isVector(const PortSide& side, sysobj::SysObjAdaptorSFun* S, int port) {
  const int n = side.numDims(S, port);
  if (n > 2) return false;
  if (n != 2) return true;
  return shape2D(side, S, port) != Shape2D::FullMatrix;
}

}  // namespace KelvoSimCommon::detail
