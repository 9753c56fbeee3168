// The host's block adaptor: every block call receives a SysObjAdaptorSFun handle, and everything a
// block learns or sets about itself goes through the free functions below, handle first. Port and
// parameter indices are zero-based and are not range-checked by callers.
#pragma once

#include "kelvo_host/export.h"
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
KELVO_HOST_API int ssGetNumInputPorts(SysObjAdaptorSFun* S);
KELVO_HOST_API int ssGetNumOutputPorts(SysObjAdaptorSFun* S);
KELVO_HOST_API int ssGetInputPortDataType(SysObjAdaptorSFun* S, int port);  // -1 while unset
KELVO_HOST_API int ssGetOutputPortDataType(SysObjAdaptorSFun* S, int port);
KELVO_HOST_API int ssSetInputPortDataType(SysObjAdaptorSFun* S, int port, int dataTypeId);
KELVO_HOST_API int ssSetOutputPortDataType(SysObjAdaptorSFun* S, int port, int dataTypeId);
KELVO_HOST_API int ssGetInputPortComplexSignal(SysObjAdaptorSFun* S,
                                               int port);  // 1 complex, 0 real, -1 inherited
KELVO_HOST_API int ssGetOutputPortComplexSignal(SysObjAdaptorSFun* S, int port);
KELVO_HOST_API int ssSetInputPortComplexSignal(SysObjAdaptorSFun* S, int port, int complexity);
KELVO_HOST_API int ssSetOutputPortComplexSignal(SysObjAdaptorSFun* S, int port, int complexity);
KELVO_HOST_API int ssGetInputPortWidth(SysObjAdaptorSFun* S, int port);  // -1 dynamically sized
KELVO_HOST_API int ssGetOutputPortWidth(SysObjAdaptorSFun* S, int port);
KELVO_HOST_API int ssGetInputPortNumDimensions(SysObjAdaptorSFun* S, int port);
KELVO_HOST_API int ssGetOutputPortNumDimensions(SysObjAdaptorSFun* S, int port);
// The port's dimensions, valid until the next call for the same port; a few entries of 0x7F7F7F7F
// follow the list (unaddressable under AddressSanitizer), so a read past it shows.
KELVO_HOST_API int* ssGetInputPortDimensions(SysObjAdaptorSFun* S, int port);
KELVO_HOST_API int* ssGetOutputPortDimensions(SysObjAdaptorSFun* S, int port);
KELVO_HOST_API int ssGetInputPortFrameData(SysObjAdaptorSFun* S,
                                           int port);  // 1 frames, 0 samples, -1 inherited
KELVO_HOST_API int ssGetOutputPortFrameData(SysObjAdaptorSFun* S, int port);
// Copies the record; the caller keeps ownership of it and of its dimension array.
KELVO_HOST_API int ssSetInputPortDimensionInfo(SysObjAdaptorSFun* S, int port,
                                               const DimsInfo_tag* info);
KELVO_HOST_API double ssGetInputPortSampleTime(SysObjAdaptorSFun* S, int port);
KELVO_HOST_API double ssGetOutputPortSampleTime(SysObjAdaptorSFun* S, int port);
KELVO_HOST_API double ssGetInputPortOffsetTime(SysObjAdaptorSFun* S, int port);
KELVO_HOST_API double ssGetOutputPortOffsetTime(SysObjAdaptorSFun* S, int port);
KELVO_HOST_API double ssGetSampleTime(SysObjAdaptorSFun* S, int sampleTimeIndex);
KELVO_HOST_API double ssGetOffsetTime(SysObjAdaptorSFun* S, int sampleTimeIndex);

// --- what a block settles itself -----------------------------------------------------------------
// The host checks each argument and refuses one off its lists: a width below -1, dimensions that
// do not multiply to the width (a -1 dimension needs the width -1), a frame setting other than
// 1, 0 or -1, a sample time other than -1 (inherited), 0 (continuous), inf (constant) or a finite
// period above 0, an offset that is not finite, below 0, or (on a period above 0, as the port or
// block holds it when the offset is set) not below the period; dimensions whose product leaves an
// int. The output dimension setter copies the record as the input one does; a width setter makes
// the port a 1-D vector of that width.
KELVO_HOST_API int ssSetOutputPortDimensionInfo(SysObjAdaptorSFun* S, int port,
                                                const DimsInfo_tag* info);
KELVO_HOST_API int ssSetInputPortWidth(SysObjAdaptorSFun* S, int port, int width);
KELVO_HOST_API int ssSetOutputPortWidth(SysObjAdaptorSFun* S, int port, int width);
KELVO_HOST_API int ssSetInputPortFrameData(SysObjAdaptorSFun* S, int port, int frameData);
KELVO_HOST_API int ssSetOutputPortFrameData(SysObjAdaptorSFun* S, int port, int frameData);
KELVO_HOST_API void ssSetInputPortSampleTime(SysObjAdaptorSFun* S, int port, double period);
KELVO_HOST_API void ssSetOutputPortSampleTime(SysObjAdaptorSFun* S, int port, double period);
KELVO_HOST_API void ssSetInputPortOffsetTime(SysObjAdaptorSFun* S, int port, double offset);
KELVO_HOST_API void ssSetOutputPortOffsetTime(SysObjAdaptorSFun* S, int port, double offset);
// The block's own sample times: how many (at least 1; new ones inherited, offset 0), then each.
KELVO_HOST_API void ssSetNumSampleTimes(SysObjAdaptorSFun* S, int count);
KELVO_HOST_API void ssSetSampleTime(SysObjAdaptorSFun* S, int sampleTimeIndex, double period);
KELVO_HOST_API void ssSetOffsetTime(SysObjAdaptorSFun* S, int sampleTimeIndex, double offset);

// --- data types ----------------------------------------------------------------------------------
// Bytes of one real value of the type; -1 for a type the host does not know (-1 included).
KELVO_HOST_API int ssGetDataTypeSize(SysObjAdaptorSFun* S, int dataTypeId);

// --- dialog parameters ---------------------------------------------------------------------------
KELVO_HOST_API int ssGetSFcnParamsCount(SysObjAdaptorSFun* S);
KELVO_HOST_API void ssSetNumSFcnParams(SysObjAdaptorSFun* S, int expected);
KELVO_HOST_API ostArray ssGetSFcnParam(SysObjAdaptorSFun* S,
                                       int index);  // borrowed; null when missing
using mdlCheckParametersFcn = void (*)(SysObjAdaptorSFun* S);
KELVO_HOST_API mdlCheckParametersFcn ssGetmdlCheckParameters(SysObjAdaptorSFun* S);
KELVO_HOST_API void sfcnCheckParameters(SysObjAdaptorSFun* S);

// --- status and identity -------------------------------------------------------------------------
KELVO_HOST_API const char* ssGetErrorStatus(SysObjAdaptorSFun* S);  // null when no error is pending
// The host keeps the pointer, not a copy: the text must outlive the block's current method.
KELVO_HOST_API void ssSetErrorStatus(SysObjAdaptorSFun* S, const char* text);
KELVO_HOST_API void ssGetSimStatus(SysObjAdaptorSFun* S, SS_SimStatus* status);
KELVO_HOST_API void ssSetSimStatus(SysObjAdaptorSFun* S, SS_SimStatus status);
KELVO_HOST_API SS_SimMode ssGetSimMode(SysObjAdaptorSFun* S);
KELVO_HOST_API SolverMode ssGetSolverMode(SysObjAdaptorSFun* S);
KELVO_HOST_API unsigned char ssIsVariableStepSolver(SysObjAdaptorSFun* S);
KELVO_HOST_API const char* ssGetPath(SysObjAdaptorSFun* S);
KELVO_HOST_API const char* ssGetSComponentClassName(SysObjAdaptorSFun* S);

}  // namespace sysobj

// Name of the System object method the host is running now on this thread.
KELVO_HOST_API const char* sysObjGetCurrentlyExecutingFcnName();
