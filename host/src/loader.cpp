// The host's dynamic library loader (utLoadLibrary, utFindSymbolInLibrary) and its test-kit knobs.

#include <dlfcn.h>
#include <unistd.h>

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
  void* module = dlopen(resolvedPath("systemobject_codegen.dll").c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (module == nullptr) return 0;
  long calls = 0;
  if (auto* count = reinterpret_cast<long (*)()>(dlsym(module, "kelvo_codegen_entry_calls")))
    calls = count();
  dlclose(module);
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
  void* library = dlopen(kelvo::host::resolvedPath(name).c_str(), RTLD_NOW | RTLD_LOCAL);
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
  return dlsym(library, symbol);
}
