/// @file
/// Build information hook: while code is generated for a model, a block adds its own entries to the
/// build information of the generated code through modifyBuildInfo.
///
/// Text lists here are arrays of NUL-terminated texts ended by a null entry; a null list, or one
/// whose first entry is null, is empty.
#pragma once

#include "kelvo_sim_common/export.h"

namespace KelvoSimCommon {

/// Hands the three texts and four lists to the host function "dspModifyBuildInfo", which computes
/// five text lists, and passes those with `buildInfo` to the entry "SysObjModifyBuildInfo" of the
/// host's code-generation library "systemobject_codegen.dll". Nothing is kept after the call.
///
/// - The library is loaded and its entry looked up once per process, by the first call from any
///   thread; concurrent first callers wait for that binding. A library or entry that cannot be
///   found is final: the host function still runs on every call, the entry is never called. An
///   exception from the loader passes to the caller and the next call tries the binding again.
/// - A null `buildInfo` runs the host function but not the entry.
/// - A result element that holds no text reaches the entry as an empty text, so each list keeps
///   its length and order.
/// Raises the message exception "errorInDspModifyBuildInfo" (catalog "dspshared:system") when the
/// host function fails; the binding is then not attempted.
KSC_API void modifyBuildInfo(const char* text1, const char* text2, const char* text3,
                             const char* const* list1, const char* const* list2,
                             const char* const* list3, const char* const* list4, void* buildInfo);

}  // namespace KelvoSimCommon
