// The portable interleaving table: fixed-size copies only, for any processor and compiler.

#define KSC_INTERLEAVE_ISA portable

#include <cstddef>

namespace KelvoSimCommon::detail::portable {

struct NoRegisters {
  static constexpr std::size_t kBytes = 0;
};

}  // namespace KelvoSimCommon::detail::portable

#include "datatypes/interleave_kernels.h"

namespace KelvoSimCommon::detail {

constinit const InterleaveKernels kPortableInterleave =
    portable::makeKernels<portable::NoRegisters>("portable");

}  // namespace KelvoSimCommon::detail
