// The host's block adaptor: every block call receives a SysObjAdaptorSFun handle, and everything a
// block learns or sets about itself goes through the free functions below, handle first. Port and
// parameter indices are zero-based and are not range-checked by callers.
#pragma once

#include "matrix/ost_array.h"

namespace sysobj {

class SysObjAdaptorSFun;  // opaque; owned by the host

// Dimension record: width, number of dimensions, the dimensions, and a link the host may use for
// further signals (null in records built by blocks). Setters copy the record.
struct DimsInfo_tag {
  int width;
  int numDims;
  int* dims;
  DimsInfo_tag* nextSigDims;
};
using DimsInfo_T = DimsInfo_tag;

enum SS_SimStatus : int {
  SIMSTATUS_STOPPED = 0,
  SIMSTATUS_UPDATING = 1,
  SIMSTATUS_INITIALIZING = 2,
  SIMSTATUS_TERMINATING = 3,
};

enum SolverMode : int {
  SOLVER_MODE_AUTO = 0,
  SOLVER_MODE_SINGLETASKING = 1,
  SOLVER_MODE_MULTITASKING = 2,
};

enum SS_SimMode : int {
  SS_SIMMODE_NORMAL = 0,
  SS_SIMMODE_SIZES_CALL_ONLY = 1,  // the host only asks for sizes and types
  SS_SIMMODE_RTWGEN = 2,
  SS_SIMMODE_EXTERNAL = 3,
};

// What the port queries answer for a port's complexity and for its frame setting.
enum PortComplexity : int {
  SIGNAL_COMPLEXITY_INHERITED = -1,  // not yet decided
  SIGNAL_REAL = 0,
  SIGNAL_COMPLEX = 1,
};
enum PortFrameData : int {
  SIGNAL_FRAMES_INHERITED = -1,  // not yet decided
  SIGNAL_SAMPLE_BASED = 0,       // frame data off
  SIGNAL_FRAME_BASED = 1,        // frame data on
};

// --- ports ---------------------------------------------------------------------------------------
int ssGetNumInputPorts(SysObjAdaptorSFun* S);
int ssGetNumOutputPorts(SysObjAdaptorSFun* S);
int ssGetInputPortDataType(SysObjAdaptorSFun* S, int port);  // -1 while unset
int ssGetOutputPortDataType(SysObjAdaptorSFun* S, int port);
int ssSetInputPortDataType(SysObjAdaptorSFun* S, int port, int dataTypeId);
int ssSetOutputPortDataType(SysObjAdaptorSFun* S, int port, int dataTypeId);
int ssGetInputPortComplexSignal(SysObjAdaptorSFun* S, int port);  // 1 complex, 0 real, -1 inherited
int ssGetOutputPortComplexSignal(SysObjAdaptorSFun* S, int port);
int ssSetInputPortComplexSignal(SysObjAdaptorSFun* S, int port, int complexity);
int ssSetOutputPortComplexSignal(SysObjAdaptorSFun* S, int port, int complexity);
int ssGetInputPortWidth(SysObjAdaptorSFun* S, int port);  // -1 dynamically sized
int ssGetOutputPortWidth(SysObjAdaptorSFun* S, int port);
int ssGetInputPortNumDimensions(SysObjAdaptorSFun* S, int port);
int ssGetOutputPortNumDimensions(SysObjAdaptorSFun* S, int port);
int* ssGetInputPortDimensions(SysObjAdaptorSFun* S, int port);
int* ssGetOutputPortDimensions(SysObjAdaptorSFun* S, int port);
int ssGetInputPortFrameData(SysObjAdaptorSFun* S, int port);  // 1 frames, 0 samples, -1 inherited
int ssGetOutputPortFrameData(SysObjAdaptorSFun* S, int port);
// Copies the record; the caller keeps ownership of it and of its dimension array.
int ssSetInputPortDimensionInfo(SysObjAdaptorSFun* S, int port, const DimsInfo_tag* info);
double ssGetInputPortSampleTime(SysObjAdaptorSFun* S, int port);
double ssGetOutputPortSampleTime(SysObjAdaptorSFun* S, int port);
double ssGetSampleTime(SysObjAdaptorSFun* S, int sampleTimeIndex);

// --- data types ----------------------------------------------------------------------------------
// Bytes of one real value of the type; -1 for a type the host does not know (-1 included).
int ssGetDataTypeSize(SysObjAdaptorSFun* S, int dataTypeId);

// --- dialog parameters ---------------------------------------------------------------------------
int ssGetSFcnParamsCount(SysObjAdaptorSFun* S);
void ssSetNumSFcnParams(SysObjAdaptorSFun* S, int expected);
ostArray ssGetSFcnParam(SysObjAdaptorSFun* S, int index);  // borrowed; null when missing
using mdlCheckParametersFcn = void (*)(SysObjAdaptorSFun* S);
mdlCheckParametersFcn ssGetmdlCheckParameters(SysObjAdaptorSFun* S);
void sfcnCheckParameters(SysObjAdaptorSFun* S);

// --- status and identity -------------------------------------------------------------------------
const char* ssGetErrorStatus(SysObjAdaptorSFun* S);  // null when no error is pending
// The host keeps the pointer, not a copy: the text must outlive the block's current method.
void ssSetErrorStatus(SysObjAdaptorSFun* S, const char* text);
void ssGetSimStatus(SysObjAdaptorSFun* S, SS_SimStatus* status);
void ssSetSimStatus(SysObjAdaptorSFun* S, SS_SimStatus status);
SS_SimMode ssGetSimMode(SysObjAdaptorSFun* S);
SolverMode ssGetSolverMode(SysObjAdaptorSFun* S);
unsigned char ssIsVariableStepSolver(SysObjAdaptorSFun* S);
const char* ssGetPath(SysObjAdaptorSFun* S);
const char* ssGetSComponentClassName(SysObjAdaptorSFun* S);

}  // namespace sysobj

// Name of the System object method the host is running now on this thread.
const char* sysObjGetCurrentlyExecutingFcnName();
