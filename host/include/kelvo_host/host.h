/// @file
/// Test kit umbrella: blocks, arrays, host functions, diagnostics, the ledger and reset.
#pragma once

#include <functional>
#include <string>

#include "kelvo_host/arrays.h"
#include "kelvo_host/block.h"
#include "kelvo_host/catalog.h"
#include "kelvo_host/conversion.h"
#include "kelvo_host/datatypes.h"
#include "kelvo_host/export.h"
#include "kelvo_host/ledger.h"
#include "kelvo_host/messages.h"
#include "kelvo_host/phases.h"

namespace kelvo::host {

/// A host function reachable through ostxCallOstrel: receives the result slots and the inputs,
/// fills the slots with new arrays and returns 0, or returns nonzero for a failure. Arrays that a
/// failing function left in the slots are destroyed by the host; the caller gets none of them.
using OstrelFunction = std::function<int(int nlhs, ostArray* plhs, int nrhs, ostArray* prhs)>;
KELVO_HOST_API void registerOstrelFunction(const std::string& name, OstrelFunction fn);
KELVO_HOST_API void unregisterOstrelFunction(const std::string& name);

/// The host function "dspModifyBuildInfo" the host holds until a test registers its own or
/// unregisters it (resetHost puts it back): it hands the block's entries through unchanged, the
/// four lists it receives as its first four results and its three texts as the fifth, so a test
/// that does not look at code generation needs no function of its own. It refuses (answers 1)
/// any other count of inputs or results than 7 and 5.
KELVO_HOST_API int passThroughBuildInfo(int nlhs, ostArray* plhs, int nrhs, ostArray* prhs);

/// Returns the host to its starting state between tests: warnings, failure plan and
/// after-acquisition action, registered host functions (only the pass-through "dspModifyBuildInfo"
/// is left), the running method name, the registered data
/// types (identifiers start at 9 again), refused conversions, the conversion record and the
/// journal of calls made with no block (hostJournal), with the default capacities of that journal
/// and of the warnings. The ledger is not touched.
KELVO_HOST_API void resetHost();

}  // namespace kelvo::host
