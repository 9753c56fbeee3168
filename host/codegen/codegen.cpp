// The host's code-generation module "systemobject_codegen", loaded at run time by file name. Its
// entry records every call in the build information object it is handed (a kelvo::host::BuildInfo)
// and counts the calls, so tests can see exactly what reached it.

#include <atomic>
#include <type_traits>

#include "kelvo_host/build_info.h"
#include "sysobj/codegen.h"

#if defined(_WIN32)
#define KELVO_CODEGEN_EXPORT extern "C" __declspec(dllexport)
#else
#define KELVO_CODEGEN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

std::atomic<long> gEntryCalls{0};

std::vector<std::string> readList(const char* const* list) {
  std::vector<std::string> texts;
  for (; list != nullptr && *list != nullptr; ++list) texts.emplace_back(*list);
  return texts;
}

}  // namespace

KELVO_CODEGEN_EXPORT void SysObjModifyBuildInfo(void* buildInfo, const char* const* list1,
                                                const char* const* list2, const char* const* list3,
                                                const char* const* list4, void* reserved,
                                                const char* const* list5) {
  gEntryCalls.fetch_add(1, std::memory_order_relaxed);
  if (buildInfo == nullptr) return;
  kelvo::host::BuildInfoCall call;
  call.handle = buildInfo;
  call.reserved = reserved;
  const char* const* lists[] = {list1, list2, list3, list4, list5};
  for (std::size_t i = 0; i < call.lists.size(); ++i) {
    call.lists[i] = readList(lists[i]);
    call.listWasNull[i] = lists[i] == nullptr;
  }
  static_cast<kelvo::host::BuildInfo*>(buildInfo)->calls.push_back(std::move(call));
}

static_assert(std::is_same_v<decltype(&SysObjModifyBuildInfo), sysobj::ModifyBuildInfoFcn>,
              "the entry must match the type callers bind it to");

// Test-kit reader behind kelvo::host::codegenEntryCalls.
KELVO_CODEGEN_EXPORT long kelvo_codegen_entry_calls() {
  return gEntryCalls.load(std::memory_order_relaxed);
}
