/// @file
/// Types every family shares: the block handle and the product prefix.
#pragma once

#include "sysobj/adaptor.h"

namespace KelvoSimCommon {

/// The host's adaptor object for one block; every block-related call takes a pointer to it first.
using BlockAdaptor = sysobj::SysObjAdaptorSFun;

}  // namespace KelvoSimCommon

/// Product prefix: blocks pass it to the parameter and data type services, which carry it along
/// without acting on it. dspGetProdPrefix answers this library's own value.
enum ProductPrefix : int {
  PRODUCT_PREFIX_DSP = 15,
};
