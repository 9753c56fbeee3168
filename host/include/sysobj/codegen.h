// The host's code-generation library "systemobject_codegen": a module loaded at run time that adds
// a block's entries to the build information of the generated code. Callers look its entry up by
// name ("SysObjModifyBuildInfo") and call it through this pointer type.
#pragma once

namespace sysobj {

// Adds the entries of five text lists to the build information object `buildInfo`. Each list is
// an array of NUL-terminated texts ended by a null entry. `reserved` is unused and passed as null;
// it sits between the fourth and the fifth list.
using ModifyBuildInfoFcn = void (*)(void* buildInfo, const char* const* list1,
                                    const char* const* list2, const char* const* list3,
                                    const char* const* list4, void* reserved,
                                    const char* const* list5);

}  // namespace sysobj
