// The conformance check's tests' toy block: a pass-through block with one input, one output and
// one dialog parameter, and the small helpers its planted faults use.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kelvo_host/conformance.h"
#include "kelvo_host/gtest.h"
#include "kelvo_sim_common/kelvo_sim_common.h"

namespace conformance_toy {

namespace ksc = KelvoSimCommon;
using kelvo::host::BlockSpace;
using kelvo::host::ConformanceMethods;
using kelvo::host::ConformanceOptions;
using kelvo::host::ConformanceReport;
using kelvo::host::DialogValue;
using kelvo::host::PortSpace;
using S = sysobj::SysObjAdaptorSFun;

// Sets a variable of the test's environment, or removes it with an empty value (on Windows through
// the C runtime's own call, which has no setenv).
inline void setEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  if (value.empty()) {
    unsetenv(name);
  } else {
    setenv(name, value.c_str(), 1);
  }
#endif
}

// A pass-through block: one input, one output, one dialog parameter (any finite value); the
// output takes the input's type and complexity, the host propagates the rest.
inline BlockSpace toySpace() {
  BlockSpace space;
  space.className = "Toy";
  PortSpace in;
  in.dataTypes = {BUILTIN_DTYPE_DOUBLE};
  space.inputs = {in};
  space.outputs = {PortSpace::open()};
  space.params = {{{DialogValue::number(2)}}};
  return space;
}

inline ConformanceMethods toyMethods() {
  ConformanceMethods m;
  m.setup = [](S* s) { return ksc::registerSFunctionParams(s, 1) == 1; };
  m.setPortDataTypes = [](S* s) {
    sysobj::ssSetOutputPortDataType(s, 0, sysobj::ssGetInputPortDataType(s, 0));
  };
  m.setPortComplexity = [](S* s) {
    sysobj::ssSetOutputPortComplexSignal(s, 0, sysobj::ssGetInputPortComplexSignal(s, 0));
  };
  return m;
}

inline bool threeD(S* s) { return sysobj::ssGetInputPortNumDimensions(s, 0) == 3; }
inline bool frameBased(S* s) {
  return sysobj::ssGetInputPortFrameData(s, 0) == sysobj::SIGNAL_FRAME_BASED;
}
inline double dialogNumber(S* s) {
  const ostArray_tag* v = sysobj::ssGetSFcnParam(s, 0);
  namespace api = matrix::detail::noninlined::ost_array_api;
  if (v == nullptr || api::ostGetClassID(v) != ostDOUBLE_CLASS ||
      api::ostGetNumberOfElements(v) == 0)
    return 0;
  return *static_cast<const double*>(api::ostGetData(v));
}

// A step that copies the input to the output, or (when `partly`) only its first element.
inline ConformanceMethods::Step copying(S* s, bool partly) {
  const auto bytes = static_cast<std::size_t>(sysobj::ssGetDataTypeSize(s, 0));
  const auto width = static_cast<std::size_t>(sysobj::ssGetInputPortWidth(s, 0));
  const std::size_t parts = sysobj::ssGetInputPortComplexSignal(s, 0) == 1 ? 2 : 1;
  return [=](const std::vector<const void*>& in, const std::vector<void*>& out) {
    std::memcpy(out[0], in[0], bytes * parts * (partly ? 1 : width));
  };
}

}  // namespace conformance_toy
