// Builds one block in the stand-in host and asks the installed library about it.
#include <cstdio>

#include "kelvo_host/host.h"
#include "kelvo_sim_common/kelvo_sim_common.h"

int main() {
  kelvo::host::Block block("Consumer", "model/Consumer");
  block.input(kelvo::host::Port{}.shape({4, 1}).frames(1));
  const bool frames = KelvoSimCommon::isInputFrameBased(block, 0) == 1;
  const auto raised = kelvo::host::captureRaised(
      [&] { KelvoSimCommon::dspError(block, dspshared::system::memoryAllocationFailed()); });
  std::printf("frame-based: %s; raised: %s\n", frames ? "yes" : "no",
              raised ? raised->key().c_str() : "none");
  return frames && raised && raised->key() == "memoryAllocationFailed" ? 0 : 1;
}
