// Host functions reachable through ostxCallOstrel, and the reset between tests.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kelvo_host/host.h"
#include "kelvo_host/loader.h"

namespace kelvo::host {
namespace {

namespace api = matrix::detail::noninlined::ost_array_api;

std::map<std::string, OstrelFunction> defaultFunctions() {
  return {{"dspModifyBuildInfo", passThroughBuildInfo}};
}

std::mutex gFunctionsMutex;
// Shared by registration, reset and calls, which all take gFunctionsMutex before touching it.
std::map<std::string, OstrelFunction> gFunctions = defaultFunctions();

std::string textOf(const ostArray_tag* a) {
  // The string buffer has to go back through ostFree, and the unique_ptr does that even if copying
  // into std::string throws. A null result is read as empty text.
  const std::unique_ptr<char, void (*)(void*)> text(api::ostArrayToString(a), &api::ostFree);
  return text == nullptr ? std::string() : std::string(text.get());
}

// A one-dimensional cell array of character arrays.
ArrayPtr cellOf(const std::vector<std::string>& texts) {
  const std::size_t n = texts.size();
  ArrayPtr cell(api::ostCreateCellArray(1, &n));
  for (std::size_t i = 0; i < n; ++i) {
    ArrayPtr text(api::ostCreateString(texts[i].c_str()));
    api::ostSetCell(cell.get(), i, text.get());
    static_cast<void>(text.release());  // the cell owns it now
  }
  return cell;
}

std::vector<std::string> textsOf(const ostArray_tag* cell) {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < api::ostGetNumberOfElements(cell); ++i)
    texts.push_back(textOf(api::ostGetCell(cell, i)));
  return texts;
}

}  // namespace

int passThroughBuildInfo(int nlhs, ostArray* plhs, int nrhs, ostArray* prhs) {
  // With any other counts the call fails before a slot is touched.
  if (nlhs != 5 || nrhs != 7) return 1;
  // Every result is built before any slot is filled, so running out of memory on the way leaves
  // nothing behind.
  std::vector<ArrayPtr> results;
  // Inputs 3 to 6 become outputs 0 to 3. Inputs 0 to 2 are gathered, in order, into one
  // three-element cell as output 4.
  for (int i = 3; i < 7; ++i) results.push_back(cellOf(textsOf(prhs[i])));
  results.push_back(cellOf({textOf(prhs[0]), textOf(prhs[1]), textOf(prhs[2])}));
  // Releasing a pointer cannot throw, so either all five slots are filled or none.
  for (int i = 0; i < 5; ++i) plhs[i] = results[static_cast<std::size_t>(i)].release();
  return 0;
}

void registerOstrelFunction(const std::string& name, OstrelFunction fn) {
  std::lock_guard lock(gFunctionsMutex);
  // Replaces a function already held under the name, a default one included, until resetHost
  // rebuilds the table.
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
void resetHostJournal();
void restartAcquisitionNumbers();
}  // namespace detail

void resetHost() {
  {
    std::lock_guard lock(gFunctionsMutex);
    // Drops registered functions and brings back defaults that were replaced or removed.
    gFunctions = defaultFunctions();
  }
  clearFailurePlan();
  clearAfterAcquisition();
  clearLoaderKnobs();
  detail::resetMessages();
  detail::resetDataTypes();
  detail::resetConversions();
  detail::resetHostJournal();
  detail::restartAcquisitionNumbers();
  setCurrentMethod("");
}

}  // namespace kelvo::host

int ostxCallOstrel(int nlhs, ostArray* plhs, int nrhs, ostArray* prhs, const char* name) {
  kelvo::host::OstrelFunction fn;
  {
    // The function is copied under the lock and called after it is freed. It may therefore
    // register functions or call back into ostxCallOstrel without deadlocking, and removing its
    // entry meanwhile does not destroy the copy being run.
    std::lock_guard lock(kelvo::host::gFunctionsMutex);
    const auto it = kelvo::host::gFunctions.find(name == nullptr ? "" : name);
    if (it == kelvo::host::gFunctions.end()) return 1;
    fn = it->second;
  }
  // Remembers what the caller had in the slots; a negative nlhs counts as none.
  const std::vector<ostArray> before(plhs, plhs + (nlhs > 0 ? nlhs : 0));
  const int status = fn(nlhs, plhs, nrhs, prhs);
  if (status != 0) {
    // A failed call hands no results over: arrays the function left in the slots are destroyed.
    for (std::size_t i = 0; i < before.size(); ++i) {
      // A slot the function did not change still belongs to the caller. If the slots held A and
      // null and the failed call left A and B, only B is destroyed and the second slot is null
      // again.
      if (plhs[i] == before[i]) continue;
      matrix::detail::noninlined::ost_array_api::ostDestroyArray(plhs[i]);
      plhs[i] = before[i];
    }
  }
  return status;
}
