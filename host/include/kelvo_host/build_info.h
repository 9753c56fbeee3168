/// @file
/// Test kit: a build information object as the host's code-generation module fills it. Pass its
/// address as the build information handle; the module's entry appends one record a call, holding
/// the seven arguments it received, so a test can read them back:
///
/// @code
///   kelvo::host::BuildInfo info;
///   KelvoSimCommon::modifyBuildInfo("a", "b", "c", nullptr, nullptr, nullptr, nullptr, &info);
///   info.calls.at(0).lists[4];  // texts of the fifth list (the entry's seventh argument)
/// @endcode
///
/// The object is not synchronised: give each thread its own.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "kelvo_host/export.h"

namespace kelvo::host {

struct BuildInfoCall {
  const void* handle = nullptr;                   ///< first argument, as received
  std::array<std::vector<std::string>, 5> lists;  ///< the five text lists, in argument order
  std::array<bool, 5> listWasNull{};              ///< a list pointer that was null (read as empty)
  const void* reserved = nullptr;                 ///< sixth argument, as received
};

struct BuildInfo {
  std::vector<BuildInfoCall> calls;
};

/// Calls of the module's entry in this process, null handles included; 0 while it is not loaded.
KELVO_HOST_API long codegenEntryCalls();

}  // namespace kelvo::host
