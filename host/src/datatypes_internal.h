// Internals shared by the stand-in host's data type table and its fixed-point core.
#pragma once

#include <string>

namespace kelvo::host::detail {

// Path of the innermost fixed-point block context bound on this thread, "" when none is.
std::string currentBlockContext();
// Empties the table of registered types, the refusal knob and the query record.
void resetDataTypes();
void resetBlockContexts();

}  // namespace kelvo::host::detail
