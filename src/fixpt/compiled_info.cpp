// Compiled fixed-point information as a host structure, complexity propagation between port 0 of
// each side, and the test for fixed-point ports.

#include <vector>

#include "fixpt_internal.h"
#include "frame/host_owners.h"
#include "fxp/fxp_names.h"
#include "kelvo_sim_common/diagnostics.h"
#include "ports/port_side.h"

namespace KelvoSimCommon {

namespace {

namespace api = matrix::detail::noninlined::ost_array_api;

// Room for the common names; a longer one grows the buffer to the length the host reports.
constexpr std::size_t kNameBufferStart = 64;

// The host's name of the type of `record`, in `buffer`, however long it is.
const char* typeName(fxpBlockProperties* props, std::vector<char>& buffer,
                     const fxpDataTypeProp& record) {
  // A reported length equal to the buffer size is already too long, as the terminator needs a
  // place: a 64-character name in 64 bytes grows the buffer to 65 and is written again. The result
  // points into the buffer and holds only until the next call with it.
  const std::size_t length = fxpDataTypeNameCreate(props, buffer.data(), buffer.size(), &record);
  if (length >= buffer.size()) {
    buffer.resize(length + 1);
    fxpDataTypeNameCreate(props, buffer.data(), buffer.size(), &record);
  }
  return buffer.data();
}

}  // namespace

// Builds a 1x1 structure with one field per map entry, holding the name of that entry's type. Both
// loops walk the map in the same order, which is what matches field numbers to field names. The
// caller owns the result.
ostArray dspGetCompiledFixedPointInfoStruct(BlockAdaptor* S,
                                            const std::map<std::string, int>& types) {
  if (types.empty()) dspError(S, dspshared::system::invalidUsageNoFXPProperty());
  std::vector<const char*> fieldNames;
  fieldNames.reserve(types.size());
  // These pointers borrow the map's own key strings.
  for (const auto& entry : types) fieldNames.push_back(entry.first.c_str());
  detail::HostArray info(
      api::ostCreateStructMatrix(1, 1, static_cast<int>(fieldNames.size()), fieldNames.data()));

  detail::BlockContext context(S);
  std::vector<char> buffer(kNameBufferStart);
  int field = 0;
  for (const auto& entry : types) {
    const fxpDataTypeProp& record = detail::managerRecord(S, entry.second);
    detail::HostArray name(api::ostCreateString(typeName(context.props(), buffer, record)));
    api::ostSetFieldByNumber(info.get(), 0, field++, name.get());
    static_cast<void>(name.release());  // the structure holds it now
  }
  return info.release();
}

// Stores the setting on the given port first, then checks the type and reconciles port 0 of both
// sides, so the reads below already see the new value. Any nonzero complexity is stored as 1.
void DSP_FIXPT_HS11_CheckandSetPortComplexity(BlockAdaptor* S, int port, int complexity,
                                              int direction) {
  const bool output = direction != 0;
  const int setting = complexity != 0 ? 1 : 0;
  if (output) {
    sysobj::ssSetOutputPortComplexSignal(S, port, setting);
  } else {
    sysobj::ssSetInputPortComplexSignal(S, port, setting);
  }

  // Unsigned fixed-point types, built-in ones included, may not be complex: uint8 with complexity
  // 1 raises. A type of -1 passes, as it is not fixed point.
  const int type = (output ? detail::kOutputSide : detail::kInputSide).dataType(S, 0);
  if (isDataTypeFixpt(S, type) && !isDataTypeSigned(S, type) && complexity != 0)
    dspError(S, dspshared::system::unsgnFixptNotReal());

  const int in = sysobj::ssGetInputPortComplexSignal(S, 0);
  const int out = sysobj::ssGetOutputPortComplexSignal(S, 0);
  // -1 means not yet set, and the unset side takes the other's value. If both are -1, the input is
  // given -1 and nothing is settled.
  if (in == -1) {
    sysobj::ssSetInputPortComplexSignal(S, 0, out);
    return;
  }
  if (out == -1) {
    sysobj::ssSetOutputPortComplexSignal(S, 0, in);
    return;
  }
  if (in == out) return;
  // Both sides are set and differ here, so a real input means a complex output.
  if (in == 0) dspError(S, dspshared::system::outNotRealInReal());
  dspError(S, dspshared::system::outputNotComplexInCplx());
}

// Built-in integers count too, so a single int32 port is enough for 1. Ports still typed -1 are
// skipped.
unsigned char anyInputOrOutputDtypesFixpt(BlockAdaptor* S) {
  for (const detail::PortSide* side : {&detail::kInputSide, &detail::kOutputSide}) {
    for (int port = 0; port < side->numPorts(S); ++port) {
      const int type = side->dataType(S, port);
      if (type != -1 && isDataTypeFixpt(S, type)) return 1;
    }
  }
  return 0;
}

}  // namespace KelvoSimCommon
