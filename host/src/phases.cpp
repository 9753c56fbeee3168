// The host's set-up phases and its forward propagation.

#include "kelvo_host/phases.h"

#include <iterator>
#include <utility>

namespace kelvo::host {

std::string SetUpResult::describe() const {
  if (passed()) return "every phase passed";
  if (!raised)
    return phase + ": the host holds another number of dialog parameters than the block declares";
  return phase + " raised " + raised->catalog() + ":" + raised->key() + ": " + raised->text;
}

void propagateForward(Block& block) {
  BlockState& state = block.state();
  if (state.inputs.empty()) return;
  const Port& driver = state.inputs.front();
  for (Port& output : state.outputs) {
    if (output.width == -1 && driver.width != -1) output.shape(driver.dims);
    if (output.frame == -1) output.frames(driver.frame);
    if (output.sampleTime == -1.0) output.ts(driver.sampleTime);
  }
  if (driver.sampleTime != -1.0) state.sampleTimes = {driver.sampleTime};
}

SetUpResult runSetUpPhases(Block& block, const BlockMethods& methods) {
  if (methods.checkParameters) block.state().checkParameters = methods.checkParameters;
  // Each phase answers whether set-up goes on; only setup can answer no without raising.
  const auto call = [&block](const BlockMethods::Method& m) -> std::function<bool()> {
    return [&block, &m] {
      if (m) m(block);
      return true;
    };
  };
  const std::function<bool()> phases[] = {
      [&] { return !methods.setup || methods.setup(block); },
      call(methods.setPortDataTypes),
      [&] {
        propagateForward(block);
        return true;
      },
      call(methods.setPortDimensions),
      call(methods.setPortComplexity),
      call(methods.setPortSampleTimes),
      call(methods.createRuntimeParameters),
  };
  static_assert(std::size(phases) == std::size(kSetUpPhases));
  for (std::size_t i = 0; i < std::size(phases); ++i) {
    const MethodScope running(kSetUpPhases[i]);
    bool goOn = true;
    std::optional<Raised> raised = captureRaised([&] { goOn = phases[i](); });
    if (raised || !goOn) return {kSetUpPhases[i], std::move(raised)};
  }
  return {};
}

}  // namespace kelvo::host
