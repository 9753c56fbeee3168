// Host functions reachable through ostxCallOstrel, and the reset between tests.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "kelvo_host/host.h"
#include "kelvo_host/loader.h"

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
void resetConversions();
}  // namespace detail

void resetHost() {
  {
    std::lock_guard lock(gFunctionsMutex);
    gFunctions.clear();
  }
  clearFailurePlan();
  clearAfterAcquisition();
  clearLoaderKnobs();
  detail::resetMessages();
  detail::resetDataTypes();
  detail::resetConversions();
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
  const std::vector<ostArray> before(plhs, plhs + (nlhs > 0 ? nlhs : 0));
  const int status = fn(nlhs, plhs, nrhs, prhs);
  if (status != 0) {
    // A failed call hands no results over: arrays the function left in the slots are destroyed.
    for (std::size_t i = 0; i < before.size(); ++i) {
      if (plhs[i] == before[i]) continue;
      matrix::detail::noninlined::ost_array_api::ostDestroyArray(plhs[i]);
      plhs[i] = before[i];
    }
  }
  return status;
}
