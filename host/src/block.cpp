// The block adaptor: the host's view of one block and the ss functions that read and set it.

#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "host_internal.h"
#include "kelvo_host/arrays.h"
#include "kelvo_host/block.h"

namespace sysobj {

namespace {

using kelvo::host::Port;

Port& inPort(SysObjAdaptorSFun* S, int port) {
  return kelvo::host::detail::entryOf(S->state.inputs, port, S->state, "input port");
}
Port& outPort(SysObjAdaptorSFun* S, int port) {
  return kelvo::host::detail::entryOf(S->state.outputs, port, S->state, "output port");
}

// Records a query in the block's journal before it reads anything (so a read out of range is in
// the journal too), then the answer.
template <class F>
auto answer(SysObjAdaptorSFun* S, std::string_view function, int index, F read) {
  S->state.journal.record(function, index);
  const auto value = read();
  if constexpr (std::is_pointer_v<decltype(value)>)
    S->state.journal.answerLast(value != nullptr ? 1 : 0);
  else
    S->state.journal.answerLast(static_cast<double>(value));
  return value;
}
// Records a setter with the value it sets.
void note(SysObjAdaptorSFun* S, std::string_view function, int index, double value) {
  S->state.journal.record(function, index, value);
}

int numDims(const Port& p) {
  return p.reportedNumDims ? *p.reportedNumDims : static_cast<int>(p.dims.size());
}

}  // namespace

int ssGetNumInputPorts(SysObjAdaptorSFun* S) {
  return answer(S, "ssGetNumInputPorts", -1,
                [&] { return static_cast<int>(S->state.inputs.size()); });
}
int ssGetNumOutputPorts(SysObjAdaptorSFun* S) {
  return answer(S, "ssGetNumOutputPorts", -1,
                [&] { return static_cast<int>(S->state.outputs.size()); });
}

int ssGetInputPortDataType(SysObjAdaptorSFun* S, int port) {
  return answer(S, "ssGetInputPortDataType", port, [&] { return inPort(S, port).dataType; });
}
int ssGetOutputPortDataType(SysObjAdaptorSFun* S, int port) {
  return answer(S, "ssGetOutputPortDataType", port, [&] { return outPort(S, port).dataType; });
}
int ssSetInputPortDataType(SysObjAdaptorSFun* S, int port, int id) {
  note(S, "ssSetInputPortDataType", port, id);
  inPort(S, port).dataType = id;
  return 1;
}
int ssSetOutputPortDataType(SysObjAdaptorSFun* S, int port, int id) {
  note(S, "ssSetOutputPortDataType", port, id);
  outPort(S, port).dataType = id;
  return 1;
}

int ssGetInputPortComplexSignal(SysObjAdaptorSFun* S, int port) {
  return answer(S, "ssGetInputPortComplexSignal", port, [&] { return inPort(S, port).complexity; });
}
int ssGetOutputPortComplexSignal(SysObjAdaptorSFun* S, int port) {
  return answer(S, "ssGetOutputPortComplexSignal", port,
                [&] { return outPort(S, port).complexity; });
}
int ssSetInputPortComplexSignal(SysObjAdaptorSFun* S, int port, int c) {
  note(S, "ssSetInputPortComplexSignal", port, c);
  inPort(S, port).complexity = static_cast<PortComplexity>(c);
  return 1;
}
int ssSetOutputPortComplexSignal(SysObjAdaptorSFun* S, int port, int c) {
  note(S, "ssSetOutputPortComplexSignal", port, c);
  outPort(S, port).complexity = static_cast<PortComplexity>(c);
  return 1;
}

int ssGetInputPortWidth(SysObjAdaptorSFun* S, int port) {
  return answer(S, "ssGetInputPortWidth", port, [&] { return inPort(S, port).width; });
}
int ssGetOutputPortWidth(SysObjAdaptorSFun* S, int port) {
  return answer(S, "ssGetOutputPortWidth", port, [&] { return outPort(S, port).width; });
}
int ssGetInputPortNumDimensions(SysObjAdaptorSFun* S, int port) {
  return answer(S, "ssGetInputPortNumDimensions", port, [&] { return numDims(inPort(S, port)); });
}
int ssGetOutputPortNumDimensions(SysObjAdaptorSFun* S, int port) {
  return answer(S, "ssGetOutputPortNumDimensions", port, [&] { return numDims(outPort(S, port)); });
}
int* ssGetInputPortDimensions(SysObjAdaptorSFun* S, int port) {
  return answer(S, "ssGetInputPortDimensions", port, [&] { return inPort(S, port).dims.data(); });
}
int* ssGetOutputPortDimensions(SysObjAdaptorSFun* S, int port) {
  return answer(S, "ssGetOutputPortDimensions", port, [&] { return outPort(S, port).dims.data(); });
}
int ssGetInputPortFrameData(SysObjAdaptorSFun* S, int port) {
  return answer(S, "ssGetInputPortFrameData", port, [&] { return inPort(S, port).frame; });
}
int ssGetOutputPortFrameData(SysObjAdaptorSFun* S, int port) {
  return answer(S, "ssGetOutputPortFrameData", port, [&] { return outPort(S, port).frame; });
}

// Journaled with the width it sets.
int ssSetInputPortDimensionInfo(SysObjAdaptorSFun* S, int port, const DimsInfo_tag* info) {
  note(S, "ssSetInputPortDimensionInfo", port, info->width);
  Port& p = inPort(S, port);
  p.width = info->width;
  p.dims.assign(info->dims, info->dims + info->numDims);
  ++S->state.dimensionInfoSets;
  return 1;
}

double ssGetInputPortSampleTime(SysObjAdaptorSFun* S, int port) {
  return answer(S, "ssGetInputPortSampleTime", port, [&] {
    S->state.inputSampleTimeReads.push_back(port);
    return inPort(S, port).sampleTime;
  });
}
double ssGetOutputPortSampleTime(SysObjAdaptorSFun* S, int port) {
  return answer(S, "ssGetOutputPortSampleTime", port, [&] {
    S->state.outputSampleTimeReads.push_back(port);
    return outPort(S, port).sampleTime;
  });
}
double ssGetSampleTime(SysObjAdaptorSFun* S, int index) {
  return answer(S, "ssGetSampleTime", index, [&] {
    return kelvo::host::detail::entryOf(S->state.sampleTimes, index, S->state, "sample time");
  });
}

int ssGetSFcnParamsCount(SysObjAdaptorSFun* S) {
  return answer(S, "ssGetSFcnParamsCount", -1,
                [&] { return static_cast<int>(S->state.params.size()); });
}
void ssSetNumSFcnParams(SysObjAdaptorSFun* S, int expected) {
  note(S, "ssSetNumSFcnParams", -1, expected);
  S->state.expectedParamCount = expected;
}
ostArray ssGetSFcnParam(SysObjAdaptorSFun* S, int index) {
  return answer(S, "ssGetSFcnParam", index, [&]() -> ostArray {
    const ostArray* entry =
        kelvo::host::detail::entryOrNull(S->state.params, index, S->state, "dialog parameter");
    return entry != nullptr ? *entry : nullptr;
  });
}

namespace {
void runCheckParameters(SysObjAdaptorSFun* S) {
  ++S->state.checkParametersRuns;
  S->state.checkParameters(S);
}
}  // namespace

mdlCheckParametersFcn ssGetmdlCheckParameters(SysObjAdaptorSFun* S) {
  return answer(S, "ssGetmdlCheckParameters", -1, [&]() -> mdlCheckParametersFcn {
    return S->state.checkParameters ? &runCheckParameters : nullptr;
  });
}
void sfcnCheckParameters(SysObjAdaptorSFun* S) {
  note(S, "sfcnCheckParameters", -1, 0);
  if (S->state.checkParameters) runCheckParameters(S);
}

const char* ssGetErrorStatus(SysObjAdaptorSFun* S) {
  return answer(S, "ssGetErrorStatus", -1, [&] { return S->state.errorStatus; });
}
// Journaled with 1 for a text, 0 for null.
void ssSetErrorStatus(SysObjAdaptorSFun* S, const char* text) {
  note(S, "ssSetErrorStatus", -1, text != nullptr ? 1 : 0);
  S->state.errorStatus = text;
}
void ssGetSimStatus(SysObjAdaptorSFun* S, SS_SimStatus* status) {
  note(S, "ssGetSimStatus", -1, S->state.simStatus);
  *status = S->state.simStatus;
}
void ssSetSimStatus(SysObjAdaptorSFun* S, SS_SimStatus status) {
  note(S, "ssSetSimStatus", -1, status);
  S->state.simStatus = status;
  ++S->state.simStatusSets;
}
SS_SimMode ssGetSimMode(SysObjAdaptorSFun* S) {
  return answer(S, "ssGetSimMode", -1, [&] { return S->state.simMode; });
}
SolverMode ssGetSolverMode(SysObjAdaptorSFun* S) {
  S->state.solverModeRead = true;
  return answer(S, "ssGetSolverMode", -1, [&] { return S->state.solverMode; });
}
unsigned char ssIsVariableStepSolver(SysObjAdaptorSFun* S) {
  return answer(S, "ssIsVariableStepSolver", -1,
                [&] { return static_cast<unsigned char>(S->state.variableStep ? 1 : 0); });
}
const char* ssGetPath(SysObjAdaptorSFun* S) {
  return answer(S, "ssGetPath", -1, [&] { return S->state.path.c_str(); });
}
const char* ssGetSComponentClassName(SysObjAdaptorSFun* S) {
  return answer(S, "ssGetSComponentClassName", -1, [&] { return S->state.className.c_str(); });
}

}  // namespace sysobj

namespace {
thread_local std::string tCurrentMethod;
}

const char* sysObjGetCurrentlyExecutingFcnName() { return tCurrentMethod.c_str(); }

namespace kelvo::host {

Port& Port::shape(std::vector<int> d) {
  long long w = d.empty() ? 0 : 1;
  for (int x : d) {
    if (x == -1) {
      w = -1;
      break;
    }
    w *= x;
    if (w > std::numeric_limits<int>::max() || w < std::numeric_limits<int>::min()) {
      std::string shown;
      for (int e : d) shown += (shown.empty() ? "" : ", ") + std::to_string(e);
      throw std::invalid_argument("Port::shape: the dimensions {" + shown +
                                  "} give a width beyond an int");
    }
  }
  dims = std::move(d);
  width = static_cast<int>(w);
  return *this;
}

Block::Block(std::string className, std::string path) : adaptor_(new sysobj::SysObjAdaptorSFun) {
  adaptor_->state.className = std::move(className);
  adaptor_->state.path = std::move(path);
}

Block::~Block() {
  for (ostArray p : adaptor_->state.params) ArrayDeleter{}(p);
  delete adaptor_;
}

BlockState& Block::state() { return adaptor_->state; }
const BlockState& Block::state() const { return adaptor_->state; }

Block& Block::input(Port p) {
  state().inputs.push_back(std::move(p));
  return *this;
}
Block& Block::output(Port p) {
  state().outputs.push_back(std::move(p));
  return *this;
}
Block& Block::param(ostArray value) {
  state().params.push_back(value);
  return *this;
}
Block& Block::setParam(int index, ostArray value) {
  ArrayPtr taken(value);
  ostArray& slot = detail::entryOf(state().params, index, state(), "dialog parameter");
  ArrayDeleter{}(slot);
  slot = taken.release();
  return *this;
}

Port& Block::in(int i) { return detail::entryOf(state().inputs, i, state(), "input port"); }
Port& Block::out(int i) { return detail::entryOf(state().outputs, i, state(), "output port"); }

void setCurrentMethod(std::string name) { tCurrentMethod = std::move(name); }

MethodScope::MethodScope(std::string name) : previous_(tCurrentMethod) {
  tCurrentMethod = std::move(name);
}
MethodScope::~MethodScope() { tCurrentMethod = previous_; }

}  // namespace kelvo::host
