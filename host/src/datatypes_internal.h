// Internals shared by the stand-in host's data type table and its fixed-point core.
#pragma once

#include <string>

#include "fxp/fxp_core.h"

namespace kelvo::host::detail {

// Path of the innermost fixed-point block context bound on this thread, "" when none is.
std::string currentBlockContext();
// Empties the table of registered types, the refusal knob and the query record.
void resetDataTypes();
void resetBlockContexts();
// Bytes of one stored value of a type with the record's mode and word length.
int sizeByMode(const fxpDataTypeProp& p);

}  // namespace kelvo::host::detail
