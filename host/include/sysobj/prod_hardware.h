// The production hardware settings of the model a block belongs to.
#pragma once

#include "fxp/fxp_hardware.h"
#include "kelvo_host/export.h"
#include "sysobj/adaptor.h"

namespace sysobj {

// Fills a default-constructed description with the model's production hardware: its device type
// and, for a device with fixed integer sizes, those sizes.
KELVO_HOST_API void ssGetProdHWDeviceInfo(SysObjAdaptorSFun* S, fxpProdHardware* hardware);

}  // namespace sysobj
