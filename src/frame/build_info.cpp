// The build information hook: the host function computes a block's entries and the host's
// code-generation library, bound once per process, adds them to the build information.

#include "kelvo_sim_common/build_info.h"

#include <boost/thread/once.hpp>

#include <array>
#include <cstddef>
#include <vector>

#include "host_owners.h"
#include "message_exception.h"
#include "sysobj/codegen.h"
#include "ut/utility.h"

#if defined(KSC_TSAN) && KSC_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace KelvoSimCommon {

namespace {

namespace api = matrix::detail::noninlined::ost_array_api;
using detail::HostArray;
using detail::HostText;

constexpr int kInputs = 7;
constexpr int kResults = 5;

// --- the once-only binding of the code-generation entry ------------------------------------------

boost::once_flag gBindOnce = BOOST_ONCE_INIT;
sysobj::ModifyBuildInfoFcn gEntry = nullptr;

void bindEntry() {
  void* loaderData = nullptr;  // the loader's own word; not read
  // The library stays open for the life of the process.
  if (void* library = utLoadLibrary("systemobject_codegen.dll", &loaderData)) {
    gEntry = reinterpret_cast<sysobj::ModifyBuildInfoFcn>(
        utFindSymbolInLibrary(library, "SysObjModifyBuildInfo"));
  }
#if defined(KSC_TSAN) && KSC_TSAN
  __tsan_release(&gEntry);
#endif
}

// The entry, or null when the library or the entry is missing. A binding that throws leaves the
// flag not done, so a later call tries again.
sysobj::ModifyBuildInfoFcn boundEntry() {
  boost::call_once(gBindOnce, &bindEntry);
#if defined(KSC_TSAN) && KSC_TSAN
  // Boost's flag synchronises inside its library, where the sanitizer cannot see it: make the
  // binding's write visible as happening before every read that follows call_once.
  __tsan_acquire(&gEntry);
#endif
  return gEntry;
}

// --- inputs --------------------------------------------------------------------------------------

std::size_t listLength(const char* const* list) {
  std::size_t n = 0;
  if (list != nullptr)
    while (list[n] != nullptr) ++n;
  return n;
}

// A one-dimensional cell array holding a character array for each text, in order.
HostArray cellArray(const char* const* list) {
  const std::size_t n = listLength(list);
  HostArray cell(api::ostCreateCellArray(1, &n));
  for (std::size_t i = 0; i < n; ++i) {
    HostArray element(api::ostCreateString(list[i]));
    api::ostSetCell(cell.get(), i, element.get());
    static_cast<void>(element.release());  // the cell owns it now
  }
  return cell;
}

// --- results -------------------------------------------------------------------------------------

// A result cell array as a text list. An element that holds no text gives an empty text rather
// than a null entry, which would end the list early and hide the texts after it.
class TextList {
 public:
  explicit TextList(const ostArray_tag* cell) {
    const std::size_t n = cell == nullptr ? 0 : cell->get_number_of_elements();
    texts_.resize(n);
    entries_.assign(n + 1, nullptr);
    for (std::size_t i = n; i-- > 0;) {
      texts_[i].reset(api::ostArrayToString(api::ostGetCell(cell, i)));
      entries_[i] = texts_[i] != nullptr ? texts_[i].get() : "";
    }
  }
  const char* const* entries() const { return entries_.data(); }

 private:
  std::vector<HostText> texts_;
  std::vector<const char*> entries_;
};

}  // namespace

void modifyBuildInfo(const char* text1, const char* text2, const char* text3,
                     const char* const* list1, const char* const* list2, const char* const* list3,
                     const char* const* list4, void* buildInfo) {
  std::array<HostArray, kResults> results;
  {
    const HostArray inputs[kInputs] = {HostArray(api::ostCreateString(text1)),
                                       HostArray(api::ostCreateString(text2)),
                                       HostArray(api::ostCreateString(text3)),
                                       cellArray(list1),
                                       cellArray(list2),
                                       cellArray(list3),
                                       cellArray(list4)};
    ostArray in[kInputs];
    for (int i = 0; i < kInputs; ++i) in[i] = inputs[i].get();
    ostArray out[kResults] = {};
    if (ostxCallOstrel(kResults, out, kInputs, in, "dspModifyBuildInfo") != 0)
      detail::raiseMessageException(dspshared::system::errorInDspModifyBuildInfo(), true);
    for (int i = 0; i < kResults; ++i) results[i].reset(out[i]);
  }  // the inputs are destroyed here

  // Declared after the results, so the texts are released before the arrays they came from.
  std::vector<TextList> lists;
  lists.reserve(kResults);
  for (const HostArray& r : results) lists.emplace_back(r.get());

  const sysobj::ModifyBuildInfoFcn entry = boundEntry();
  if (buildInfo != nullptr && entry != nullptr) {
    entry(buildInfo, lists[0].entries(), lists[1].entries(), lists[2].entries(), lists[3].entries(),
          nullptr, lists[4].entries());
  }
}

}  // namespace KelvoSimCommon
