// The block interface: the ss functions that read and set what the host knows about a block. Each
// port attribute is written once, for a side (inputs or outputs); the exported twins only name
// their side, and each is journaled under its own name (__func__).

#include <string_view>
#include <type_traits>
#include <vector>

#include "argument_checks.h"
#include "host_internal.h"
#include "kelvo_host/block.h"

namespace sysobj {

namespace {

using kelvo::host::BlockState;
using kelvo::host::CallKind;
using kelvo::host::Port;
using kelvo::host::detail::checkDimensionInfo;
using kelvo::host::detail::checkFrameData;
using kelvo::host::detail::checkOffset;
using kelvo::host::detail::checkPeriod;
using kelvo::host::detail::checkWidth;
using kelvo::host::detail::DimsView;
using kelvo::host::detail::entryOf;

// Records a query in the block's journal before it reads anything (so a read out of range is in
// the journal too), then the answer.
template <class F>
auto answer(SysObjAdaptorSFun* S, std::string_view function, CallKind kind, int index, F read) {
  S->state.journal.record(function, kind, index);
  const auto value = read();
  if constexpr (std::is_pointer_v<decltype(value)>)
    S->state.journal.answerLast(value != nullptr ? 1 : 0);
  else
    S->state.journal.answerLast(static_cast<double>(value));
  return value;
}
// Records a setter with the value it sets.
void note(SysObjAdaptorSFun* S, std::string_view function, CallKind kind, int index, double value) {
  S->state.journal.record(function, kind, index, value);
}

// --- one side of the block's ports ---

struct Side {
  std::vector<Port> BlockState::*ports;
  std::vector<DimsView> SysObjAdaptorSFun::*shownDims;  // the dimension copies handed out
  const char* what;                                     // "input port", for an IndexError
  CallKind kind;
};
constexpr Side kInputs{&BlockState::inputs, &SysObjAdaptorSFun::inputDims, "input port",
                       CallKind::InputPort};
constexpr Side kOutputs{&BlockState::outputs, &SysObjAdaptorSFun::outputDims, "output port",
                        CallKind::OutputPort};

// Port `port` of the side; an IndexError for a port the block does not have.
Port& portOf(const Side& side, SysObjAdaptorSFun* S, int port) {
  return entryOf(S->state.*side.ports, port, S->state, side.what);
}

// Journals the query, then answers what `read` gives for the port.
template <class F>
auto query(const Side& side, SysObjAdaptorSFun* S, std::string_view call, int port, F read) {
  return answer(S, call, side.kind, port, [&] { return read(portOf(side, S, port)); });
}

int numPorts(const Side& side, SysObjAdaptorSFun* S, std::string_view call) {
  return answer(S, call, CallKind::None, -1,
                [&] { return static_cast<int>((S->state.*side.ports).size()); });
}

int dataType(const Side& side, SysObjAdaptorSFun* S, std::string_view call, int port) {
  return query(side, S, call, port, [](const Port& p) { return p.dataType; });
}
int setDataType(const Side& side, SysObjAdaptorSFun* S, std::string_view call, int port, int id) {
  note(S, call, side.kind, port, id);
  portOf(side, S, port).dataType = id;
  return 1;
}

int complexity(const Side& side, SysObjAdaptorSFun* S, std::string_view call, int port) {
  return query(side, S, call, port, [](const Port& p) { return static_cast<int>(p.complexity); });
}
int setComplexity(const Side& side, SysObjAdaptorSFun* S, std::string_view call, int port, int c) {
  note(S, call, side.kind, port, c);
  portOf(side, S, port).complexity = static_cast<PortComplexity>(c);
  return 1;
}

int width(const Side& side, SysObjAdaptorSFun* S, std::string_view call, int port) {
  return query(side, S, call, port, [](const Port& p) { return p.width; });
}
int numDims(const Side& side, SysObjAdaptorSFun* S, std::string_view call, int port) {
  return query(side, S, call, port, [](const Port& p) {
    return p.reportedNumDims ? *p.reportedNumDims : static_cast<int>(p.dims.size());
  });
}
// The copy of the port's dimensions handed out through the side's views, one a port.
int* dims(const Side& side, SysObjAdaptorSFun* S, std::string_view call, int port) {
  return query(side, S, call, port, [&](const Port& p) {
    std::vector<DimsView>& views = S->*side.shownDims;
    if (views.size() <= static_cast<std::size_t>(port))
      views.resize(static_cast<std::size_t>(port) + 1);
    return views[static_cast<std::size_t>(port)].show(p.dims);
  });
}
int frameData(const Side& side, SysObjAdaptorSFun* S, std::string_view call, int port) {
  return query(side, S, call, port, [](const Port& p) { return static_cast<int>(p.frame); });
}

// Journaled with the width it sets (0 for a null record).
int setDimensionInfo(const Side& side, SysObjAdaptorSFun* S, std::string_view call, int port,
                     const DimsInfo_tag* info) {
  note(S, call, side.kind, port, info != nullptr ? info->width : 0);
  Port& p = portOf(side, S, port);
  const DimsInfo_tag& checked = checkDimensionInfo(S->state, call, port, info);
  p.width = checked.width;
  p.dims.assign(checked.dims, checked.dims + checked.numDims);
  return 1;
}
int setWidth(const Side& side, SysObjAdaptorSFun* S, std::string_view call, int port, int w) {
  note(S, call, side.kind, port, w);
  Port& p = portOf(side, S, port);
  checkWidth(S->state, call, port, w);
  p.shape({w});
  return 1;
}
int setFrameData(const Side& side, SysObjAdaptorSFun* S, std::string_view call, int port,
                 int frame) {
  note(S, call, side.kind, port, frame);
  Port& p = portOf(side, S, port);
  checkFrameData(S->state, call, port, frame);
  p.frame = static_cast<PortFrameData>(frame);
  return 1;
}

double sampleTime(const Side& side, SysObjAdaptorSFun* S, std::string_view call, int port) {
  return query(side, S, call, port, [](const Port& p) { return p.sampleTime; });
}
double offsetTime(const Side& side, SysObjAdaptorSFun* S, std::string_view call, int port) {
  return query(side, S, call, port, [](const Port& p) { return p.offsetTime; });
}
void setSampleTime(const Side& side, SysObjAdaptorSFun* S, std::string_view call, int port,
                   double period) {
  note(S, call, side.kind, port, period);
  Port& p = portOf(side, S, port);
  checkPeriod(S->state, call, port, period);
  p.sampleTime = period;
}
// The offset is checked against the port's period as it stands: a block sets the period first.
void setOffsetTime(const Side& side, SysObjAdaptorSFun* S, std::string_view call, int port,
                   double offset) {
  note(S, call, side.kind, port, offset);
  Port& p = portOf(side, S, port);
  checkOffset(S->state, call, port, offset, p.sampleTime);
  p.offsetTime = offset;
}

// The block's own sample time `index`; an IndexError for one it does not have.
double& blockPeriod(SysObjAdaptorSFun* S, int index) {
  return entryOf(S->state.sampleTimes, index, S->state, "sample time");
}

}  // namespace

int ssGetNumInputPorts(SysObjAdaptorSFun* S) { return numPorts(kInputs, S, __func__); }
int ssGetNumOutputPorts(SysObjAdaptorSFun* S) { return numPorts(kOutputs, S, __func__); }

int ssGetInputPortDataType(SysObjAdaptorSFun* S, int port) {
  return dataType(kInputs, S, __func__, port);
}
int ssGetOutputPortDataType(SysObjAdaptorSFun* S, int port) {
  return dataType(kOutputs, S, __func__, port);
}
int ssSetInputPortDataType(SysObjAdaptorSFun* S, int port, int id) {
  return setDataType(kInputs, S, __func__, port, id);
}
int ssSetOutputPortDataType(SysObjAdaptorSFun* S, int port, int id) {
  return setDataType(kOutputs, S, __func__, port, id);
}

int ssGetInputPortComplexSignal(SysObjAdaptorSFun* S, int port) {
  return complexity(kInputs, S, __func__, port);
}
int ssGetOutputPortComplexSignal(SysObjAdaptorSFun* S, int port) {
  return complexity(kOutputs, S, __func__, port);
}
int ssSetInputPortComplexSignal(SysObjAdaptorSFun* S, int port, int c) {
  return setComplexity(kInputs, S, __func__, port, c);
}
int ssSetOutputPortComplexSignal(SysObjAdaptorSFun* S, int port, int c) {
  return setComplexity(kOutputs, S, __func__, port, c);
}

int ssGetInputPortWidth(SysObjAdaptorSFun* S, int port) {
  return width(kInputs, S, __func__, port);
}
int ssGetOutputPortWidth(SysObjAdaptorSFun* S, int port) {
  return width(kOutputs, S, __func__, port);
}
int ssGetInputPortNumDimensions(SysObjAdaptorSFun* S, int port) {
  return numDims(kInputs, S, __func__, port);
}
int ssGetOutputPortNumDimensions(SysObjAdaptorSFun* S, int port) {
  return numDims(kOutputs, S, __func__, port);
}
int* ssGetInputPortDimensions(SysObjAdaptorSFun* S, int port) {
  return dims(kInputs, S, __func__, port);
}
int* ssGetOutputPortDimensions(SysObjAdaptorSFun* S, int port) {
  return dims(kOutputs, S, __func__, port);
}
int ssGetInputPortFrameData(SysObjAdaptorSFun* S, int port) {
  return frameData(kInputs, S, __func__, port);
}
int ssGetOutputPortFrameData(SysObjAdaptorSFun* S, int port) {
  return frameData(kOutputs, S, __func__, port);
}

int ssSetInputPortDimensionInfo(SysObjAdaptorSFun* S, int port, const DimsInfo_tag* info) {
  return setDimensionInfo(kInputs, S, __func__, port, info);
}
int ssSetOutputPortDimensionInfo(SysObjAdaptorSFun* S, int port, const DimsInfo_tag* info) {
  return setDimensionInfo(kOutputs, S, __func__, port, info);
}
int ssSetInputPortWidth(SysObjAdaptorSFun* S, int port, int width) {
  return setWidth(kInputs, S, __func__, port, width);
}
int ssSetOutputPortWidth(SysObjAdaptorSFun* S, int port, int width) {
  return setWidth(kOutputs, S, __func__, port, width);
}
int ssSetInputPortFrameData(SysObjAdaptorSFun* S, int port, int frameData) {
  return setFrameData(kInputs, S, __func__, port, frameData);
}
int ssSetOutputPortFrameData(SysObjAdaptorSFun* S, int port, int frameData) {
  return setFrameData(kOutputs, S, __func__, port, frameData);
}

void ssSetInputPortSampleTime(SysObjAdaptorSFun* S, int port, double period) {
  setSampleTime(kInputs, S, __func__, port, period);
}
void ssSetOutputPortSampleTime(SysObjAdaptorSFun* S, int port, double period) {
  setSampleTime(kOutputs, S, __func__, port, period);
}
void ssSetInputPortOffsetTime(SysObjAdaptorSFun* S, int port, double offset) {
  setOffsetTime(kInputs, S, __func__, port, offset);
}
void ssSetOutputPortOffsetTime(SysObjAdaptorSFun* S, int port, double offset) {
  setOffsetTime(kOutputs, S, __func__, port, offset);
}
double ssGetInputPortSampleTime(SysObjAdaptorSFun* S, int port) {
  return sampleTime(kInputs, S, __func__, port);
}
double ssGetOutputPortSampleTime(SysObjAdaptorSFun* S, int port) {
  return sampleTime(kOutputs, S, __func__, port);
}
double ssGetInputPortOffsetTime(SysObjAdaptorSFun* S, int port) {
  return offsetTime(kInputs, S, __func__, port);
}
double ssGetOutputPortOffsetTime(SysObjAdaptorSFun* S, int port) {
  return offsetTime(kOutputs, S, __func__, port);
}

// --- the block's own sample times ---
// The offsets are kept beside the periods; a list of offsets shorter than the periods reads 0
// past its end and grows when one is set there. Neither call shortens a longer one.

void ssSetNumSampleTimes(SysObjAdaptorSFun* S, int count) {
  note(S, __func__, CallKind::None, -1, count);
  if (count < 1)
    kelvo::host::detail::refuse(S->state, __func__, -1,
                                "a block has at least 1 sample time, not " + std::to_string(count));
  S->state.sampleTimes.resize(static_cast<std::size_t>(count), -1.0);
  S->state.offsetTimes.resize(static_cast<std::size_t>(count), 0.0);
}
void ssSetSampleTime(SysObjAdaptorSFun* S, int index, double period) {
  note(S, __func__, CallKind::SampleTime, index, period);
  double& slot = blockPeriod(S, index);
  checkPeriod(S->state, __func__, index, period);
  slot = period;
}
// The offset is checked against the period as it stands: a block sets the period first.
void ssSetOffsetTime(SysObjAdaptorSFun* S, int index, double offset) {
  note(S, __func__, CallKind::SampleTime, index, offset);
  const double period = blockPeriod(S, index);
  checkOffset(S->state, __func__, index, offset, period);
  std::vector<double>& offsets = S->state.offsetTimes;
  if (offsets.size() <= static_cast<std::size_t>(index))
    offsets.resize(static_cast<std::size_t>(index) + 1, 0.0);
  offsets[static_cast<std::size_t>(index)] = offset;
}
double ssGetOffsetTime(SysObjAdaptorSFun* S, int index) {
  return answer(S, __func__, CallKind::SampleTime, index, [&] {
    blockPeriod(S, index);  // an IndexError past the block's sample times
    const std::vector<double>& offsets = S->state.offsetTimes;
    return static_cast<std::size_t>(index) < offsets.size()
               ? offsets[static_cast<std::size_t>(index)]
               : 0.0;
  });
}
double ssGetSampleTime(SysObjAdaptorSFun* S, int index) {
  return answer(S, __func__, CallKind::SampleTime, index, [&] { return blockPeriod(S, index); });
}

// --- dialog parameters ---

int ssGetSFcnParamsCount(SysObjAdaptorSFun* S) {
  return answer(S, __func__, CallKind::None, -1,
                [&] { return static_cast<int>(S->state.params.size()); });
}
void ssSetNumSFcnParams(SysObjAdaptorSFun* S, int expected) {
  note(S, __func__, CallKind::None, -1, expected);
  S->state.expectedParamCount = expected;
}
ostArray ssGetSFcnParam(SysObjAdaptorSFun* S, int index) {
  return answer(S, __func__, CallKind::DialogParameter, index, [&]() -> ostArray {
    const ostArray* entry =
        kelvo::host::detail::entryOrNull(S->state.params, index, S->state, "dialog parameter");
    return entry != nullptr ? *entry : nullptr;
  });
}

namespace {
void runCheckParameters(SysObjAdaptorSFun* S) {
  // Counted before the callback runs, so a run that ends in an exception is counted too.
  ++S->state.checkParametersRuns;
  S->state.checkParameters(S);
}
}  // namespace

mdlCheckParametersFcn ssGetmdlCheckParameters(SysObjAdaptorSFun* S) {
  return answer(S, __func__, CallKind::None, -1, [&]() -> mdlCheckParametersFcn {
    return S->state.checkParameters ? &runCheckParameters : nullptr;
  });
}
void sfcnCheckParameters(SysObjAdaptorSFun* S) {
  note(S, __func__, CallKind::None, -1, 0);
  if (S->state.checkParameters) runCheckParameters(S);
}

// --- status and identity ---

const char* ssGetErrorStatus(SysObjAdaptorSFun* S) {
  return answer(S, __func__, CallKind::None, -1, [&] { return S->state.errorStatus; });
}
// Journaled with 1 for a text, 0 for null.
void ssSetErrorStatus(SysObjAdaptorSFun* S, const char* text) {
  note(S, __func__, CallKind::None, -1, text != nullptr ? 1 : 0);
  S->state.errorStatus = text;
}
void ssGetSimStatus(SysObjAdaptorSFun* S, SS_SimStatus* status) {
  note(S, __func__, CallKind::None, -1, S->state.simStatus);
  *status = S->state.simStatus;
}
void ssSetSimStatus(SysObjAdaptorSFun* S, SS_SimStatus status) {
  note(S, __func__, CallKind::None, -1, status);
  S->state.simStatus = status;
}
SS_SimMode ssGetSimMode(SysObjAdaptorSFun* S) {
  return answer(S, __func__, CallKind::None, -1, [&] { return S->state.simMode; });
}
SolverMode ssGetSolverMode(SysObjAdaptorSFun* S) {
  return answer(S, __func__, CallKind::None, -1, [&] { return S->state.solverMode; });
}
unsigned char ssIsVariableStepSolver(SysObjAdaptorSFun* S) {
  return answer(S, __func__, CallKind::None, -1,
                [&] { return static_cast<unsigned char>(S->state.variableStep ? 1 : 0); });
}
const char* ssGetPath(SysObjAdaptorSFun* S) {
  return answer(S, __func__, CallKind::None, -1, [&] { return S->state.path.c_str(); });
}
const char* ssGetSComponentClassName(SysObjAdaptorSFun* S) {
  return answer(S, __func__, CallKind::None, -1, [&] { return S->state.className.c_str(); });
}

}  // namespace sysobj
