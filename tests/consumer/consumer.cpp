// Builds one block in the stand-in host and asks the installed library about it: a port predicate,
// a raised diagnostic, and build information that reaches the installed code-generation module.
#include <cstdio>

#include "kelvo_host/build_info.h"
#include "kelvo_host/host.h"
#include "kelvo_sim_common/kelvo_sim_common.h"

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

  std::printf("frame-based: %s; raised: %s; code-generation module reached: %s\n",
              frames ? "yes" : "no", raised ? raised->key().c_str() : "none",
              codegen ? "yes" : "no");
  return frames && raised && raised->key() == "memoryAllocationFailed" && codegen ? 0 : 1;
}
