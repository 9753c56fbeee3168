// The interleave cases without a peer library (VOLK was not found when the benchmark was built).

#include "interleave_peer.h"

namespace kelvo::bench {

const InterleavePeer* interleavePeer() { return nullptr; }

}  // namespace kelvo::bench
