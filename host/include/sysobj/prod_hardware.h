// The production hardware settings of the model a block belongs to.
#pragma once

#include "fxp/fxp_hardware.h"
#include "sysobj/adaptor.h"

namespace sysobj {

// Fills a default-constructed description with the model's production hardware: its device type
// and, for a device with fixed integer sizes, those sizes.
void ssGetProdHWDeviceInfo(SysObjAdaptorSFun* S, fxpProdHardware* hardware);

}  // namespace sysobj
