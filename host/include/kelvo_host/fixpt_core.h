/// @file
/// Test kit: what the fixed-point core's sum-block type selection has outstanding.
///
/// @code
///   b.state().prodHWDeviceType = FXP_HW_DEVICE_EMBEDDED;  // production hardware: BlockState
///   b.state().prodHWIntegerSizes = {8, 16, 32, 64};
///   EXPECT_EQ(kelvo::host::liveSumClients(), 0);
/// @endcode
#pragma once

#include "kelvo_host/export.h"

namespace kelvo::host {

/// Sum-block clients (FxpClientFullPrecision) constructed and not yet destroyed, process-wide.
KELVO_HOST_API int liveSumClients();

}  // namespace kelvo::host
