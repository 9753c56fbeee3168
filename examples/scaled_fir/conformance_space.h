// The space the Scaled FIR with trigger block lives in, for the test kit's conformance check: what
// a user's model may give its ports and dialog, and the methods the check runs.
#pragma once

#include "kelvo_host/conformance.h"
#include "scaled_fir.h"

namespace scaled_fir::session {

// Every data type, shape, frame setting, complexity and sample time of the ports, valid dialog
// values mixed with any value a user may type, and the valid configuration of the block's tests
// as the table. `fixedPointType` is a registered signed fixed-point type the signal may have (or
// -1 for none).
kelvo::host::BlockSpace conformanceSpace(int fixedPointType = -1);
// The set-up methods with the run-time parameters, a start that runs the block's Runner for a
// floating-point signal, and the update the host runs after the user tunes the gain.
kelvo::host::ConformanceMethods conformanceMethods();

}  // namespace scaled_fir::session
