// Host functions reachable through ostxCallOstrel, and the reset between tests.

#include <map>
#include <mutex>
#include <string>

#include "kelvo_host/host.h"

namespace kelvo::host {
namespace {
std::mutex gFunctionsMutex;
std::map<std::string, OstrelFunction> gFunctions;
}  // namespace

void registerOstrelFunction(const std::string& name, OstrelFunction fn) {
  std::lock_guard lock(gFunctionsMutex);
  gFunctions[name] = std::move(fn);
}

void unregisterOstrelFunction(const std::string& name) {
  std::lock_guard lock(gFunctionsMutex);
  gFunctions.erase(name);
}

namespace detail {
void resetMessages();
void resetDataTypes();
}

void resetHost() {
  {
    std::lock_guard lock(gFunctionsMutex);
    gFunctions.clear();
  }
  clearFailurePlan();
  detail::resetMessages();
  detail::resetDataTypes();
  setCurrentMethod("stepImpl");
}

}  // namespace kelvo::host

int ostxCallOstrel(int nlhs, ostArray* plhs, int nrhs, ostArray* prhs, const char* name) {
  kelvo::host::OstrelFunction fn;
  {
    std::lock_guard lock(kelvo::host::gFunctionsMutex);
    const auto it = kelvo::host::gFunctions.find(name == nullptr ? "" : name);
    if (it == kelvo::host::gFunctions.end()) return 1;
    fn = it->second;
  }
  return fn(nlhs, plhs, nrhs, prhs);
}
