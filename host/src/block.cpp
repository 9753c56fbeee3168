// The block adaptor: the host's view of one block and the ss functions that read and set it.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "host_internal.h"
#include "kelvo_host/arrays.h"
#include "kelvo_host/block.h"
#include "poison.h"

namespace sysobj {

namespace {

using kelvo::host::CallKind;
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

int numDims(const Port& p) {
  return p.reportedNumDims ? *p.reportedNumDims : static_cast<int>(p.dims.size());
}

// The copy of port `port`'s dimensions handed out through `views`, one a port.
int* dimsOf(std::vector<kelvo::host::detail::DimsView>& views, int port, const Port& p) {
  if (views.size() <= static_cast<std::size_t>(port))
    views.resize(static_cast<std::size_t>(port) + 1);
  return views[static_cast<std::size_t>(port)].show(p.dims);
}

// --- the host's checks on what a block sets ---

[[noreturn]] void refuse(SysObjAdaptorSFun* S, std::string_view call, int index,
                         const std::string& problem) {
  throw kelvo::host::ArgumentError(S->state.path, std::string(call), index, problem);
}

std::string number(double v) { return fmt::format("{}", v); }

void checkWidth(SysObjAdaptorSFun* S, std::string_view call, int port, int width) {
  if (width < -1)
    refuse(S, call, port,
           "width " + std::to_string(width) +
               " is not valid (at least 0, or -1 for dynamically sized)");
}

void checkFrameData(SysObjAdaptorSFun* S, std::string_view call, int port, int frame) {
  if (frame < -1 || frame > 1)
    refuse(S, call, port,
           "frame setting " + std::to_string(frame) +
               " is not valid (1 frame-based, 0 sample-based, -1 inherited)");
}

void checkPeriod(SysObjAdaptorSFun* S, std::string_view call, int index, double period) {
  if (period == -1.0 || period == 0.0 || period == HUGE_VAL ||
      (std::isfinite(period) && period > 0))
    return;
  refuse(S, call, index,
         "sample time " + number(period) +
             " is not valid (-1 inherited, 0 continuous, inf constant, or a period above 0)");
}

void checkOffset(SysObjAdaptorSFun* S, std::string_view call, int index, double offset) {
  if (!std::isfinite(offset) || offset < 0)
    refuse(S, call, index, "offset " + number(offset) + " is not valid (finite, at least 0)");
}

void setDimensionInfo(SysObjAdaptorSFun* S, std::string_view call, int port, Port& p,
                      const DimsInfo_tag* info) {
  if (info == nullptr) refuse(S, call, port, "the dimension record is null");
  if (info->numDims < 1 || info->dims == nullptr)
    refuse(S, call, port,
           "the record holds " + std::to_string(info->numDims) +
               " dimensions (at least 1, with a list of them)");
  checkWidth(S, call, port, info->width);
  long long product = 1;
  bool open = false;
  for (int k = 0; k < info->numDims; ++k) {
    if (info->dims[k] == -1)
      open = true;
    else if (info->dims[k] < 0)
      refuse(S, call, port,
             "dimension " + std::to_string(k) + " is " + std::to_string(info->dims[k]) +
                 " (at least 0, or -1 for dynamically sized)");
    else
      product *= info->dims[k];
  }
  if (open ? info->width != -1 : product != info->width)
    refuse(S, call, port,
           "width " + std::to_string(info->width) + " does not fit the dimensions (" +
               (open ? std::string("-1 for a dynamically sized one") : std::to_string(product)) +
               ")");
  p.width = info->width;
  p.dims.assign(info->dims, info->dims + info->numDims);
}

}  // namespace

int ssGetNumInputPorts(SysObjAdaptorSFun* S) {
  return answer(S, "ssGetNumInputPorts", CallKind::None, -1,
                [&] { return static_cast<int>(S->state.inputs.size()); });
}
int ssGetNumOutputPorts(SysObjAdaptorSFun* S) {
  return answer(S, "ssGetNumOutputPorts", CallKind::None, -1,
                [&] { return static_cast<int>(S->state.outputs.size()); });
}

int ssGetInputPortDataType(SysObjAdaptorSFun* S, int port) {
  return answer(S, "ssGetInputPortDataType", CallKind::InputPort, port,
                [&] { return inPort(S, port).dataType; });
}
int ssGetOutputPortDataType(SysObjAdaptorSFun* S, int port) {
  return answer(S, "ssGetOutputPortDataType", CallKind::OutputPort, port,
                [&] { return outPort(S, port).dataType; });
}
int ssSetInputPortDataType(SysObjAdaptorSFun* S, int port, int id) {
  note(S, "ssSetInputPortDataType", CallKind::InputPort, port, id);
  inPort(S, port).dataType = id;
  return 1;
}
int ssSetOutputPortDataType(SysObjAdaptorSFun* S, int port, int id) {
  note(S, "ssSetOutputPortDataType", CallKind::OutputPort, port, id);
  outPort(S, port).dataType = id;
  return 1;
}

int ssGetInputPortComplexSignal(SysObjAdaptorSFun* S, int port) {
  return answer(S, "ssGetInputPortComplexSignal", CallKind::InputPort, port,
                [&] { return inPort(S, port).complexity; });
}
int ssGetOutputPortComplexSignal(SysObjAdaptorSFun* S, int port) {
  return answer(S, "ssGetOutputPortComplexSignal", CallKind::OutputPort, port,
                [&] { return outPort(S, port).complexity; });
}
int ssSetInputPortComplexSignal(SysObjAdaptorSFun* S, int port, int c) {
  note(S, "ssSetInputPortComplexSignal", CallKind::InputPort, port, c);
  inPort(S, port).complexity = static_cast<PortComplexity>(c);
  return 1;
}
int ssSetOutputPortComplexSignal(SysObjAdaptorSFun* S, int port, int c) {
  note(S, "ssSetOutputPortComplexSignal", CallKind::OutputPort, port, c);
  outPort(S, port).complexity = static_cast<PortComplexity>(c);
  return 1;
}

int ssGetInputPortWidth(SysObjAdaptorSFun* S, int port) {
  return answer(S, "ssGetInputPortWidth", CallKind::InputPort, port,
                [&] { return inPort(S, port).width; });
}
int ssGetOutputPortWidth(SysObjAdaptorSFun* S, int port) {
  return answer(S, "ssGetOutputPortWidth", CallKind::OutputPort, port,
                [&] { return outPort(S, port).width; });
}
int ssGetInputPortNumDimensions(SysObjAdaptorSFun* S, int port) {
  return answer(S, "ssGetInputPortNumDimensions", CallKind::InputPort, port,
                [&] { return numDims(inPort(S, port)); });
}
int ssGetOutputPortNumDimensions(SysObjAdaptorSFun* S, int port) {
  return answer(S, "ssGetOutputPortNumDimensions", CallKind::OutputPort, port,
                [&] { return numDims(outPort(S, port)); });
}
int* ssGetInputPortDimensions(SysObjAdaptorSFun* S, int port) {
  return answer(S, "ssGetInputPortDimensions", CallKind::InputPort, port,
                [&] { return dimsOf(S->inputDims, port, inPort(S, port)); });
}
int* ssGetOutputPortDimensions(SysObjAdaptorSFun* S, int port) {
  return answer(S, "ssGetOutputPortDimensions", CallKind::OutputPort, port,
                [&] { return dimsOf(S->outputDims, port, outPort(S, port)); });
}
int ssGetInputPortFrameData(SysObjAdaptorSFun* S, int port) {
  return answer(S, "ssGetInputPortFrameData", CallKind::InputPort, port,
                [&] { return inPort(S, port).frame; });
}
int ssGetOutputPortFrameData(SysObjAdaptorSFun* S, int port) {
  return answer(S, "ssGetOutputPortFrameData", CallKind::OutputPort, port,
                [&] { return outPort(S, port).frame; });
}

// Journaled with the width they set (0 for a null record).
int ssSetInputPortDimensionInfo(SysObjAdaptorSFun* S, int port, const DimsInfo_tag* info) {
  note(S, "ssSetInputPortDimensionInfo", CallKind::InputPort, port,
       info != nullptr ? info->width : 0);
  setDimensionInfo(S, "ssSetInputPortDimensionInfo", port, inPort(S, port), info);
  ++S->state.dimensionInfoSets;
  return 1;
}
int ssSetOutputPortDimensionInfo(SysObjAdaptorSFun* S, int port, const DimsInfo_tag* info) {
  note(S, "ssSetOutputPortDimensionInfo", CallKind::OutputPort, port,
       info != nullptr ? info->width : 0);
  setDimensionInfo(S, "ssSetOutputPortDimensionInfo", port, outPort(S, port), info);
  return 1;
}

namespace {
int setWidth(SysObjAdaptorSFun* S, std::string_view call, int port, Port& p, int width) {
  checkWidth(S, call, port, width);
  p.shape({width});
  return 1;
}
int setFrameData(SysObjAdaptorSFun* S, std::string_view call, int port, Port& p, int frame) {
  checkFrameData(S, call, port, frame);
  p.frame = static_cast<PortFrameData>(frame);
  return 1;
}
}  // namespace

int ssSetInputPortWidth(SysObjAdaptorSFun* S, int port, int width) {
  note(S, "ssSetInputPortWidth", CallKind::InputPort, port, width);
  return setWidth(S, "ssSetInputPortWidth", port, inPort(S, port), width);
}
int ssSetOutputPortWidth(SysObjAdaptorSFun* S, int port, int width) {
  note(S, "ssSetOutputPortWidth", CallKind::OutputPort, port, width);
  return setWidth(S, "ssSetOutputPortWidth", port, outPort(S, port), width);
}
int ssSetInputPortFrameData(SysObjAdaptorSFun* S, int port, int frameData) {
  note(S, "ssSetInputPortFrameData", CallKind::InputPort, port, frameData);
  return setFrameData(S, "ssSetInputPortFrameData", port, inPort(S, port), frameData);
}
int ssSetOutputPortFrameData(SysObjAdaptorSFun* S, int port, int frameData) {
  note(S, "ssSetOutputPortFrameData", CallKind::OutputPort, port, frameData);
  return setFrameData(S, "ssSetOutputPortFrameData", port, outPort(S, port), frameData);
}
namespace {
// Journals a time setter, finds the time it sets (an IndexError for an index the block does not
// have), checks the value and sets it.
template <class Find, class Check>
void setTime(SysObjAdaptorSFun* S, std::string_view call, CallKind kind, int index, double value,
             Find find, Check check) {
  note(S, call, kind, index, value);
  double& slot = find();
  check(S, call, index, value);
  slot = value;
}
}  // namespace

void ssSetInputPortSampleTime(SysObjAdaptorSFun* S, int port, double period) {
  setTime(
      S, "ssSetInputPortSampleTime", CallKind::InputPort, port, period,
      [&]() -> double& { return inPort(S, port).sampleTime; }, checkPeriod);
}
void ssSetOutputPortSampleTime(SysObjAdaptorSFun* S, int port, double period) {
  setTime(
      S, "ssSetOutputPortSampleTime", CallKind::OutputPort, port, period,
      [&]() -> double& { return outPort(S, port).sampleTime; }, checkPeriod);
}
void ssSetInputPortOffsetTime(SysObjAdaptorSFun* S, int port, double offset) {
  setTime(
      S, "ssSetInputPortOffsetTime", CallKind::InputPort, port, offset,
      [&]() -> double& { return inPort(S, port).offsetTime; }, checkOffset);
}
void ssSetOutputPortOffsetTime(SysObjAdaptorSFun* S, int port, double offset) {
  setTime(
      S, "ssSetOutputPortOffsetTime", CallKind::OutputPort, port, offset,
      [&]() -> double& { return outPort(S, port).offsetTime; }, checkOffset);
}
void ssSetNumSampleTimes(SysObjAdaptorSFun* S, int count) {
  note(S, "ssSetNumSampleTimes", CallKind::None, -1, count);
  if (count < 1)
    refuse(S, "ssSetNumSampleTimes", -1,
           "a block has at least 1 sample time, not " + std::to_string(count));
  S->state.sampleTimes.resize(static_cast<std::size_t>(count), -1.0);
  S->state.offsetTimes.resize(static_cast<std::size_t>(count), 0.0);
}
void ssSetSampleTime(SysObjAdaptorSFun* S, int index, double period) {
  setTime(
      S, "ssSetSampleTime", CallKind::SampleTime, index, period,
      [&]() -> double& {
        return kelvo::host::detail::entryOf(S->state.sampleTimes, index, S->state, "sample time");
      },
      checkPeriod);
}
void ssSetOffsetTime(SysObjAdaptorSFun* S, int index, double offset) {
  setTime(
      S, "ssSetOffsetTime", CallKind::SampleTime, index, offset,
      [&]() -> double& {
        S->state.offsetTimes.resize(S->state.sampleTimes.size(), 0.0);
        return kelvo::host::detail::entryOf(S->state.offsetTimes, index, S->state, "sample time");
      },
      checkOffset);
}

double ssGetInputPortSampleTime(SysObjAdaptorSFun* S, int port) {
  return answer(S, "ssGetInputPortSampleTime", CallKind::InputPort, port, [&] {
    S->state.inputSampleTimeReads.push_back(port);
    return inPort(S, port).sampleTime;
  });
}
double ssGetOutputPortSampleTime(SysObjAdaptorSFun* S, int port) {
  return answer(S, "ssGetOutputPortSampleTime", CallKind::OutputPort, port, [&] {
    S->state.outputSampleTimeReads.push_back(port);
    return outPort(S, port).sampleTime;
  });
}
double ssGetInputPortOffsetTime(SysObjAdaptorSFun* S, int port) {
  return answer(S, "ssGetInputPortOffsetTime", CallKind::InputPort, port,
                [&] { return inPort(S, port).offsetTime; });
}
double ssGetOutputPortOffsetTime(SysObjAdaptorSFun* S, int port) {
  return answer(S, "ssGetOutputPortOffsetTime", CallKind::OutputPort, port,
                [&] { return outPort(S, port).offsetTime; });
}
double ssGetOffsetTime(SysObjAdaptorSFun* S, int index) {
  return answer(S, "ssGetOffsetTime", CallKind::SampleTime, index, [&] {
    S->state.offsetTimes.resize(S->state.sampleTimes.size(), 0.0);
    return kelvo::host::detail::entryOf(S->state.offsetTimes, index, S->state, "sample time");
  });
}
double ssGetSampleTime(SysObjAdaptorSFun* S, int index) {
  return answer(S, "ssGetSampleTime", CallKind::SampleTime, index, [&] {
    return kelvo::host::detail::entryOf(S->state.sampleTimes, index, S->state, "sample time");
  });
}

int ssGetSFcnParamsCount(SysObjAdaptorSFun* S) {
  return answer(S, "ssGetSFcnParamsCount", CallKind::None, -1,
                [&] { return static_cast<int>(S->state.params.size()); });
}
void ssSetNumSFcnParams(SysObjAdaptorSFun* S, int expected) {
  note(S, "ssSetNumSFcnParams", CallKind::None, -1, expected);
  S->state.expectedParamCount = expected;
}
ostArray ssGetSFcnParam(SysObjAdaptorSFun* S, int index) {
  return answer(S, "ssGetSFcnParam", CallKind::DialogParameter, index, [&]() -> ostArray {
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
  return answer(S, "ssGetmdlCheckParameters", CallKind::None, -1, [&]() -> mdlCheckParametersFcn {
    return S->state.checkParameters ? &runCheckParameters : nullptr;
  });
}
void sfcnCheckParameters(SysObjAdaptorSFun* S) {
  note(S, "sfcnCheckParameters", CallKind::None, -1, 0);
  if (S->state.checkParameters) runCheckParameters(S);
}

const char* ssGetErrorStatus(SysObjAdaptorSFun* S) {
  return answer(S, "ssGetErrorStatus", CallKind::None, -1, [&] { return S->state.errorStatus; });
}
// Journaled with 1 for a text, 0 for null.
void ssSetErrorStatus(SysObjAdaptorSFun* S, const char* text) {
  note(S, "ssSetErrorStatus", CallKind::None, -1, text != nullptr ? 1 : 0);
  S->state.errorStatus = text;
}
void ssGetSimStatus(SysObjAdaptorSFun* S, SS_SimStatus* status) {
  note(S, "ssGetSimStatus", CallKind::None, -1, S->state.simStatus);
  *status = S->state.simStatus;
}
void ssSetSimStatus(SysObjAdaptorSFun* S, SS_SimStatus status) {
  note(S, "ssSetSimStatus", CallKind::None, -1, status);
  S->state.simStatus = status;
  ++S->state.simStatusSets;
}
SS_SimMode ssGetSimMode(SysObjAdaptorSFun* S) {
  return answer(S, "ssGetSimMode", CallKind::None, -1, [&] { return S->state.simMode; });
}
SolverMode ssGetSolverMode(SysObjAdaptorSFun* S) {
  S->state.solverModeRead = true;
  return answer(S, "ssGetSolverMode", CallKind::None, -1, [&] { return S->state.solverMode; });
}
unsigned char ssIsVariableStepSolver(SysObjAdaptorSFun* S) {
  return answer(S, "ssIsVariableStepSolver", CallKind::None, -1,
                [&] { return static_cast<unsigned char>(S->state.variableStep ? 1 : 0); });
}
const char* ssGetPath(SysObjAdaptorSFun* S) {
  return answer(S, "ssGetPath", CallKind::None, -1, [&] { return S->state.path.c_str(); });
}
const char* ssGetSComponentClassName(SysObjAdaptorSFun* S) {
  return answer(S, "ssGetSComponentClassName", CallKind::None, -1,
                [&] { return S->state.className.c_str(); });
}

}  // namespace sysobj

namespace {
thread_local std::string tCurrentMethod;
}

const char* sysObjGetCurrentlyExecutingFcnName() { return tCurrentMethod.c_str(); }

namespace kelvo::host {

namespace detail {

DimsView::~DimsView() {
  if (storage_) KSC_UNPOISON(storage_.get(), capacity_ * sizeof(int));
}

int* DimsView::show(const std::vector<int>& dims) {
  const std::size_t need = dims.size() + kDimsSlack;
  if (storage_) KSC_UNPOISON(storage_.get(), capacity_ * sizeof(int));
  if (capacity_ < need) {
    storage_ = std::make_unique<int[]>(need);
    capacity_ = need;
  }
  std::copy(dims.begin(), dims.end(), storage_.get());
  std::memset(storage_.get() + dims.size(), kPoisonByte, (capacity_ - dims.size()) * sizeof(int));
  shown_ = dims.size();
  KSC_POISON(storage_.get() + shown_, (capacity_ - shown_) * sizeof(int));
  return storage_.get();
}

}  // namespace detail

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
