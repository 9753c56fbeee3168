// A simulation of a block whose set-up passed: start, then the configured steps, each with the
// inputs filled (zeros, ones, extremes, NaN, Inf in turn) and the outputs poisoned first; records
// every output after every step. Judging is the invariants' business.

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "isolation.h"
#include "simulation.h"

namespace kelvo::host::conformance_detail {

void Tracker::begin(const std::string& name) {
  phase = name;
  escapedFromBlock = false;
  phaseBegins(name);
}

namespace {

enum class Fill { Zeros, Ones, Max, Min, NaN, Inf };
constexpr Fill kStepFills[] = {Fill::Zeros, Fill::Ones, Fill::Zeros, Fill::Max,
                               Fill::Ones,  Fill::NaN,  Fill::Min,   Fill::Inf};

double floatingFill(int id, Fill fill) {
  const bool isDouble = id == BUILTIN_DTYPE_DOUBLE;
  switch (fill) {
    case Fill::Zeros:
      return 0;
    case Fill::Ones:
      return 1;
    case Fill::Max:
      return isDouble ? std::numeric_limits<double>::max() : std::numeric_limits<float>::max();
    case Fill::Min:
      return isDouble ? -std::numeric_limits<double>::max() : -std::numeric_limits<float>::max();
    case Fill::NaN:
      return std::numeric_limits<double>::quiet_NaN();
    case Fill::Inf:
      return std::numeric_limits<double>::infinity();
  }
  return 0;
}

// One element of type `id` (of `size` bytes) filled as `fill` says: extremes of the type, NaN and
// Inf for floating point (the largest value for the others).
void fillElement(unsigned char* at, int id, std::size_t size, Fill fill) {
  if (id == BUILTIN_DTYPE_DOUBLE || id == BUILTIN_DTYPE_SINGLE) {
    const double v = floatingFill(id, fill);
    const auto f = static_cast<float>(v);
    if (id == BUILTIN_DTYPE_DOUBLE) std::memcpy(at, &v, sizeof v);
    if (id == BUILTIN_DTYPE_SINGLE) std::memcpy(at, &f, sizeof f);
    return;
  }
  std::memset(at, 0, size);
  const bool isUnsigned = id == BUILTIN_DTYPE_UINT8 || id == BUILTIN_DTYPE_UINT16 ||
                          id == BUILTIN_DTYPE_UINT32 || id == BUILTIN_DTYPE_BOOLEAN;
  if (fill == Fill::Ones ||
      (id == BUILTIN_DTYPE_BOOLEAN && fill != Fill::Zeros && fill != Fill::Min)) {
    at[0] = 1;
  } else if (fill == Fill::Max || fill == Fill::NaN || fill == Fill::Inf) {
    std::memset(at, 0xFF, size);
    if (!isUnsigned) at[size - 1] = 0x7F;
  } else if (fill == Fill::Min && !isUnsigned) {
    at[size - 1] = 0x80;
  }
}

struct Buffer {
  int id = 0;
  std::size_t partSize = 0;     // bytes of one real number
  std::size_t elementSize = 0;  // bytes of one element, both parts of a complex one
  std::size_t elements = 0;
  std::vector<unsigned char> bytes;
};

// A buffer for a settled port; nothing when its type or width is open or unknown to the host.
std::optional<Buffer> bufferFor(const Port& p) {
  if (p.dataType == -1 || p.width < 0) return std::nullopt;
  const int size = sysobj::ssGetDataTypeSize(nullptr, p.dataType);
  if (size <= 0) return std::nullopt;
  Buffer b;
  b.id = p.dataType;
  b.partSize = static_cast<std::size_t>(size);
  b.elementSize = b.partSize * (p.complexity == sysobj::SIGNAL_COMPLEX ? 2 : 1);
  b.elements = static_cast<std::size_t>(p.width);
  b.bytes.assign(b.elementSize * b.elements, 0);
  return b;
}

bool buffersFor(const std::vector<Port>& ports, std::vector<Buffer>& buffers) {
  for (const Port& p : ports) {
    auto b = bufferFor(p);
    if (!b) return false;
    buffers.push_back(std::move(*b));
  }
  return true;
}

// The step's arguments: inputs filled as step `s` says, outputs poisoned.
void prepare(std::vector<Buffer>& inputs, std::vector<Buffer>& outputs, int s, unsigned char poison,
             std::vector<const void*>& in, std::vector<void*>& out) {
  const Fill fill = kStepFills[static_cast<std::size_t>(s) % std::size(kStepFills)];
  in.clear();
  out.clear();
  for (Buffer& b : inputs) {
    for (std::size_t at = 0; at < b.bytes.size(); at += b.partSize)
      fillElement(b.bytes.data() + at, b.id, b.partSize, fill);
    in.push_back(b.bytes.data());
  }
  for (Buffer& b : outputs) {
    std::fill(b.bytes.begin(), b.bytes.end(), poison);
    out.push_back(b.bytes.data());
  }
}

}  // namespace

void recordSimulation(Block& block, const ConformanceMethods& methods, int steps,
                      unsigned char poison, Tracker& tracker, SimulationRecord& out) {
  std::vector<Buffer> inputs;
  std::vector<Buffer> outputs;
  if (!buffersFor(block.state().inputs, inputs) || !buffersFor(block.state().outputs, outputs))
    return;
  out.stepped = true;
  out.poison = poison;
  for (const Buffer& b : outputs) out.elementSizes.push_back(b.elementSize);
  out.outputs.resize(outputs.size());
  ConformanceMethods::Step step;
  const MethodScope starting("start");
  out.raised =
      captureRaised([&] { step = tracker.call("start", [&] { return methods.start(block); }); });
  if (out.raised) out.raisedIn = "start";
  if (out.raised || !step) return;
  const MethodScope stepping("step");
  std::vector<const void*> in;
  std::vector<void*> outs;
  for (int s = 0; s < steps; ++s) {
    prepare(inputs, outputs, s, poison, in, outs);
    out.raised =
        captureRaised([&] { tracker.call("step " + std::to_string(s), [&] { step(in, outs); }); });
    if (out.raised) {
      out.raisedIn = "step";
      return;
    }
    ++out.steps;
    for (std::size_t o = 0; o < outputs.size(); ++o)
      out.outputs[o].insert(out.outputs[o].end(), outputs[o].bytes.begin(), outputs[o].bytes.end());
  }
}

}  // namespace kelvo::host::conformance_detail
