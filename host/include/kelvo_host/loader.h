/// @file
/// Test kit: knobs and counters of the host's library loader (utLoadLibrary,
/// utFindSymbolInLibrary). Libraries are named as callers pass them, the platform-neutral way
/// ("systemobject_codegen.dll"). Knobs are cleared by resetHost; the counters are process-wide and
/// never reset, like the loads they count.
#pragma once

#include <string>

#include "kelvo_host/export.h"

namespace kelvo::host {

/// The library cannot be found: utLoadLibrary answers null for it (and counts the attempt).
KELVO_HOST_API void setLibraryMissing(const std::string& fileName, bool missing = true);
/// The entry is absent from every library: utFindSymbolInLibrary answers null for it.
KELVO_HOST_API void setSymbolMissing(const std::string& symbol, bool missing = true);
/// The next utLoadLibrary of the library throws std::runtime_error instead of loading it.
KELVO_HOST_API void failNextLibraryLoad(const std::string& fileName);
KELVO_HOST_API void clearLoaderKnobs();

/// Calls of utLoadLibrary for the library, and how many of them returned a handle.
KELVO_HOST_API long libraryLoadAttempts(const std::string& fileName);
KELVO_HOST_API long libraryLoads(const std::string& fileName);

}  // namespace kelvo::host
