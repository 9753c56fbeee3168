// The host's utility library: its heap and its dynamic library loader.
#pragma once

#include <cstddef>

#include "kelvo_host/export.h"

KELVO_HOST_API void* utMalloc(std::size_t size);
KELVO_HOST_API void* utCalloc(long long count, std::size_t elementSize);
KELVO_HOST_API void* utRealloc(void* p, std::size_t size);
KELVO_HOST_API void utFree(void* p);

// Loads a library by its platform-neutral file name ("name.dll" is mapped to this platform's
// naming). The second argument receives a loader-private word. Null when it cannot be loaded.
KELVO_HOST_API void* utLoadLibrary(const char* fileName, void** loaderData);
KELVO_HOST_API void* utFindSymbolInLibrary(void* library, const char* symbol);
