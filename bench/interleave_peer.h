// The peer library of the interleave cases, when the benchmark is built with one: its interleave
// of 4-byte parts runs in the cases' timed loop, beside the library and memcpy.
#pragma once

#include <cstddef>

namespace kelvo::bench {

struct InterleavePeer {
  const char* counter;  // the case's counter of its nanoseconds an element, as "volk_ns"
  // Writes `count` interleaved complex elements of the floats at re and im to out.
  void (*interleave)(float* out, const float* re, const float* im, std::size_t count);
};

// The peer, or null when the benchmark has none.
const InterleavePeer* interleavePeer();

}  // namespace kelvo::bench
