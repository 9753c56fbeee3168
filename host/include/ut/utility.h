// The host's utility library: its heap and its dynamic library loader.
#pragma once

#include <cstddef>

void* utMalloc(std::size_t size);
void* utCalloc(long long count, std::size_t elementSize);
void* utRealloc(void* p, std::size_t size);
void utFree(void* p);

// Loads a library by its platform-neutral file name ("name.dll" is mapped to this platform's
// naming). The second argument receives a loader-private word. Null when it cannot be loaded.
void* utLoadLibrary(const char* fileName, void** loaderData);
void* utFindSymbolInLibrary(void* library, const char* symbol);
