// Builds one block in the stand-in host and asks the installed library about it: a port predicate,
// a raised diagnostic, and build information that reaches the installed code-generation module.
// Checks that the package, the headers and the library are one version (KSC_PACKAGE_VERSION is
// the version CMake's package or pkg-config reported).
#include <cstdio>
#include <cstring>

#include "kelvo_host/build_info.h"
#include "kelvo_host/host.h"
#include "kelvo_sim_common/kelvo_sim_common.h"
#include "kelvo_sim_common/version.h"

int main() {
  kelvo::host::Block block("Consumer", "model/Consumer");
  block.input(kelvo::host::Port{}.shape({4, 1}).frames(1));
  const bool frames = KelvoSimCommon::isInputFrameBased(block, 0) == 1;
  const auto raised = kelvo::host::captureRaised(
      [&] { KelvoSimCommon::dspError(block, dspshared::system::memoryAllocationFailed()); });

  // The host's own pass-through "dspModifyBuildInfo" hands the entries on; the module records
  // the call it receives.
  kelvo::host::BuildInfo info;
  KelvoSimCommon::modifyBuildInfo("Consumer", "model/Consumer", "", nullptr, nullptr, nullptr,
                                  nullptr, &info);
  const bool codegen = info.calls.size() == 1;

  const bool versions = std::strcmp(KSC_VERSION_STRING, kelvo_sim_common_version) == 0 &&
                        std::strcmp(KSC_VERSION_STRING, KSC_PACKAGE_VERSION) == 0;

  std::printf(
      "frame-based: %s; raised: %s; code-generation module reached: %s; version: package %s, "
      "headers %s, library %s\n",
      frames ? "yes" : "no", raised ? raised->key().c_str() : "none", codegen ? "yes" : "no",
      KSC_PACKAGE_VERSION, KSC_VERSION_STRING, kelvo_sim_common_version);
  const bool diagnostic = raised && raised->key() == "memoryAllocationFailed";
  return frames && diagnostic && codegen && versions ? 0 : 1;
}
