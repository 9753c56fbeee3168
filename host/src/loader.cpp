// The host's dynamic library loader (utLoadLibrary, utFindSymbolInLibrary) and its test-kit knobs.
// The knobs and counters are the same on every platform; only opening a library, finding an entry
// and asking for an already loaded library differ.

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>

#include "kelvo_host/build_info.h"
#include "kelvo_host/loader.h"
#include "ut/utility.h"

namespace kelvo::host {
namespace {

struct LoaderState {
  std::set<std::string> missingLibraries;
  std::set<std::string> missingSymbols;
  std::set<std::string> failNextLoad;
  std::map<std::string, long> attempts;
  std::map<std::string, long> loads;
};

std::mutex gLoaderMutex;
LoaderState gLoader;

#if defined(_WIN32)

// Names arrive in UTF-8 and are opened by their UTF-16 form, the whole name converted; a name that
// is not valid UTF-8 names no library.
std::wstring wideName(const std::string& fileName) {
  if (fileName.empty()) return {};
  const int size = static_cast<int>(fileName.size());
  const int n =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, fileName.data(), size, nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, fileName.data(), size, wide.data(), n);
  return wide;
}

// The library by exactly the name it is asked for, found where Windows looks for DLLs (the
// program's directory first, where the host and its modules are built and installed).
void* openLibrary(const std::string& fileName) {
  const std::wstring wide = wideName(fileName);
  if (wide.empty()) return nullptr;
  return static_cast<void*>(LoadLibraryW(wide.c_str()));
}

void* findSymbol(void* library, const char* symbol) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), symbol));
}

// Calls `read` with the entry `symbol` of the library if it is loaded already; does not load it.
template <class Read>
void withLoadedSymbol(const std::string& fileName, const char* symbol, Read read) {
  const std::wstring wide = wideName(fileName);
  HMODULE module = wide.empty() ? nullptr : GetModuleHandleW(wide.c_str());  // no reference taken
  if (module != nullptr) read(findSymbol(module, symbol));
}

#else

// Libraries are named the Windows way by their users; "name.dll" is "libname.so" here.
std::string platformName(const std::string& fileName) {
  if (fileName.size() > 4 && fileName.compare(fileName.size() - 4, 4, ".dll") == 0)
    return "lib" + fileName.substr(0, fileName.size() - 4) + ".so";
  return fileName;
}

// The host looks for a library next to itself first, where its own modules are built and
// installed, then wherever the system loader looks. (A run path on the host library would not do:
// under the sanitizers dlopen is called from their runtime, whose run path applies instead.)
std::string resolvedPath(const std::string& fileName) {
  std::string name = platformName(fileName);
  static const int anchor = 0;
  Dl_info self{};
  if (name.find('/') == std::string::npos && dladdr(&anchor, &self) != 0 && self.dli_fname) {
    const std::string host = self.dli_fname;
    std::string beside = host.substr(0, host.rfind('/') + 1) + name;
    if (host.find('/') != std::string::npos && access(beside.c_str(), F_OK) == 0) return beside;
  }
  return name;
}

void* openLibrary(const std::string& fileName) {
  return dlopen(resolvedPath(fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* findSymbol(void* library, const char* symbol) { return dlsym(library, symbol); }

template <class Read>
void withLoadedSymbol(const std::string& fileName, const char* symbol, Read read) {
  void* module = dlopen(resolvedPath(fileName).c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (module == nullptr) return;
  read(dlsym(module, symbol));
  dlclose(module);
}

#endif

void setMember(std::set<std::string>& set, const std::string& name, bool member) {
  std::lock_guard lock(gLoaderMutex);
  if (member)
    set.insert(name);
  else
    set.erase(name);
}

long countOf(const std::map<std::string, long>& counts, const std::string& name) {
  std::lock_guard lock(gLoaderMutex);
  const auto it = counts.find(name);
  return it == counts.end() ? 0 : it->second;
}

}  // namespace

void setLibraryMissing(const std::string& fileName, bool missing) {
  setMember(gLoader.missingLibraries, fileName, missing);
}
void setSymbolMissing(const std::string& symbol, bool missing) {
  setMember(gLoader.missingSymbols, symbol, missing);
}
void failNextLibraryLoad(const std::string& fileName) {
  setMember(gLoader.failNextLoad, fileName, true);
}

void clearLoaderKnobs() {
  std::lock_guard lock(gLoaderMutex);
  gLoader.missingLibraries.clear();
  gLoader.missingSymbols.clear();
  gLoader.failNextLoad.clear();
}

long libraryLoadAttempts(const std::string& fileName) {
  return countOf(gLoader.attempts, fileName);
}
long libraryLoads(const std::string& fileName) { return countOf(gLoader.loads, fileName); }

long codegenEntryCalls() {
  // Only asks an already loaded module; looking does not load it and is not counted as a load.
  long calls = 0;
  withLoadedSymbol("systemobject_codegen.dll", "kelvo_codegen_entry_calls", [&](void* entry) {
    if (auto* count = reinterpret_cast<long (*)()>(entry)) calls = count();
  });
  return calls;
}

}  // namespace kelvo::host

using kelvo::host::gLoader;
using kelvo::host::gLoaderMutex;

void* utLoadLibrary(const char* fileName, void** loaderData) {
  if (loaderData != nullptr) *loaderData = nullptr;
  const std::string name = fileName == nullptr ? "" : fileName;
  {
    std::lock_guard lock(gLoaderMutex);
    ++gLoader.attempts[name];
    if (gLoader.failNextLoad.erase(name) != 0)
      throw std::runtime_error("utLoadLibrary: loading '" + name + "' failed in the loader");
    if (gLoader.missingLibraries.count(name) != 0) return nullptr;
  }
  void* library = kelvo::host::openLibrary(name);
  if (library != nullptr) {
    std::lock_guard lock(gLoaderMutex);
    ++gLoader.loads[name];
  }
  return library;
}

void* utFindSymbolInLibrary(void* library, const char* symbol) {
  if (library == nullptr || symbol == nullptr) return nullptr;
  {
    std::lock_guard lock(gLoaderMutex);
    if (gLoader.missingSymbols.count(symbol) != 0) return nullptr;
  }
  return kelvo::host::findSymbol(library, symbol);
}
