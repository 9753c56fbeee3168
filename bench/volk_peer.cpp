// VOLK as the interleave cases' peer: volk_32f_x2_interleave_32fc, the interleave kernel of a
// widely used SIMD kernel library. VOLK picks its own kernel for the processor at run time; the
// benchmark's context names the machine it chose. VOLK has no kernel that repeats one imaginary
// element, so the cases give it an array of copies, as its users would; its other interleave
// kernel (volk_32f_x2_s32f_interleave_16ic) converts floats to scaled 16-bit integers, a
// different operation, and is no peer here.

#include <benchmark/benchmark.h>
#include <volk/volk.h>

#include "interleave_peer.h"

namespace kelvo::bench {

namespace {

void volkInterleave(float* out, const float* re, const float* im, std::size_t count) {
  volk_32f_x2_interleave_32fc(reinterpret_cast<lv_32fc_t*>(out), re, im,
                              static_cast<unsigned int>(count));
}

// The machine (instruction-set family) VOLK chose, in the context printed before the runs.
const bool kMachineNamed = [] {
  benchmark::AddCustomContext("volk_machine", volk_get_machine());
  return true;
}();

}  // namespace

const InterleavePeer* interleavePeer() {
  static const InterleavePeer volk{"volk_ns", &volkInterleave};
  return &volk;
}

}  // namespace kelvo::bench
