/// @file
/// Test kit: the host's data conversions as tests steer and read them.
///
/// @code
///   kelvo::host::refuseConversions(sfix16);                 // no conversion to or from sfix16
///   kelvo::host::refuseConversions(sfix16, false, true);    // only conversions into sfix16 fail
///   kelvo::host::conversionCalls().back().askedDestination  // which converter the library used
/// @endcode
///
/// Run-time parameters a block created live in its BlockState (runTimeParams).
#pragma once

#include <vector>

#include "kelvo_host/export.h"

namespace kelvo::host {

/// From now on the host has no conversion from (`asSource`) or into (`asDestination`) the type:
/// ssCallConvertBetweenForSrcId/ForDstId answer 0 for it, whichever side they ask.
KELVO_HOST_API void refuseConversions(int dataTypeId, bool asSource = true,
                                      bool asDestination = true);

/// One call of a host converter, in call order since the last reset.
struct ConversionCall {
  bool askedDestination;  ///< ssCallConvertBetweenForDstId (true) or ForSrcId (false)
  int dstId;
  int srcId;
  int count;
  bool succeeded;
};
KELVO_HOST_API std::vector<ConversionCall> conversionCalls();

}  // namespace kelvo::host
