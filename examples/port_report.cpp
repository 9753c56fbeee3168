// A small block in the stand-in host: what the library's port predicates say about its ports, and
// one diagnostic as a user sees it.

#include <cstdio>

#include "kelvo_host/host.h"
#include "kelvo_sim_common/kelvo_sim_common.h"

namespace ksc = KelvoSimCommon;
using kelvo::host::Port;

namespace {

// Prints one line of yes/no answers for a port. `input` picks which half of each predicate pair is
// asked, while `side` is only the printed label, so the two must agree; `port` counts from 0 on
// its own side.
void describePort(ksc::BlockAdaptor* S, const char* side, int port, bool input) {
  // Takes both predicates of a pair and calls just the one for this side, so an input index never
  // reaches an output predicate.
  auto ask = [&](unsigned char (*in)(ksc::BlockAdaptor*, int),
                 unsigned char (*out)(ksc::BlockAdaptor*, int)) {
    return (input ? in : out)(S, port) ? "yes" : "no";
  };
  std::printf(
      "%s %d: complex %s, scalar %s, vector %s, full matrix %s, frame-based %s, sample-based %s\n",
      side, port, ask(ksc::isInputComplex, ksc::isOutputComplex),
      ask(ksc::isInputScalar, ksc::isOutputScalar), ask(ksc::isInputVector, ksc::isOutputVector),
      ask(ksc::isInputFullMatrix, ksc::isOutputFullMatrix),
      ask(ksc::isInputFrameBased, ksc::isOutputFrameBased),
      ask(ksc::isInputSampleBased, ksc::isOutputSampleBased));
}

}  // namespace

int main() {
  kelvo::host::Block block("SpectrumAnalyzer", "model/Spectrum Analyzer");
  // The output's sample time matches one 1x2 row per input frame: 64 rows at 0.01 s make 0.64 s.
  block
      .input(Port{}
                 .type(BUILTIN_DTYPE_DOUBLE)
                 .complex(sysobj::SIGNAL_COMPLEX)
                 .shape({64, 2})
                 .frames(sysobj::SIGNAL_FRAME_BASED)
                 .ts(0.01))
      .input(Port{}.type(BUILTIN_DTYPE_SINGLE).shape({1}).ts(0.01))
      .output(Port{}.type(BUILTIN_DTYPE_DOUBLE).shape({1, 2}).ts(0.64));

  std::printf("Block %s (%s)\n", block.state().path.c_str(), block.state().className.c_str());
  describePort(block, "input", 0, true);
  describePort(block, "input", 1, true);
  describePort(block, "output", 0, false);
  std::printf("all inputs unoriented: %s\n", ksc::areAllInputPortsUnoriented(block) ? "yes" : "no");

  // Named so that it lives to the end of main and is still in place when dspError runs below.
  kelvo::host::MethodScope method("setupImpl");
  const auto raised = kelvo::host::captureRaised(
      [&] { ksc::dspError(block, dspshared::system::memoryAllocationFailed()); });
  // Empty when the call raised nothing; the line is then left out and main still returns 0.
  if (raised)
    std::printf("diagnostic [%s]: %s\n", raised->identifier.c_str(), raised->text.c_str());
  return 0;
}
