// The host's set-up phases and its forward propagation.

#include "kelvo_host/phases.h"

#include <iterator>
#include <utility>

#include "host_internal.h"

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
    if (output.sampleTime == -1.0) output.ts(driver.sampleTime, driver.offsetTime);
  }
  // The block's first sample time follows input 0; the block keeps as many sample times as it
  // declared, and the others as they are.
  if (driver.sampleTime == -1.0) return;
  if (state.sampleTimes.empty()) state.sampleTimes.push_back(-1.0);
  if (state.offsetTimes.empty()) state.offsetTimes.push_back(0.0);
  state.sampleTimes.front() = driver.sampleTime;
  state.offsetTimes.front() = driver.offsetTime;
}

namespace {

using Wiring = sysobj::SysObjAdaptorSFun::Wiring;

Wiring wiringOf(const BlockState& state) {
  return {state.inputs, state.outputs, state.sampleTimes, state.offsetTimes};
}

// Each port back to how it was before the last run, unless the test changed it since that run
// ended: then as it is now. A list whose length the test changed is taken as it is.
void restorePorts(std::vector<Port>& ports, const std::vector<Port>& before,
                  const std::vector<Port>& after) {
  if (ports.size() != after.size() || before.size() != after.size()) return;
  for (std::size_t i = 0; i < ports.size(); ++i)
    if (ports[i] == after[i]) ports[i] = before[i];
}

// A host sets a block up afresh each time: the ports and sample times go back to how the test left
// them before the last run (keeping what the test changed since), and what the last run created
// or left pending is gone.
void startAfresh(sysobj::SysObjAdaptorSFun& adaptor) {
  BlockState& state = adaptor.state;
  auto& memory = adaptor.setUp;
  if (memory) {
    restorePorts(state.inputs, memory->before.inputs, memory->after.inputs);
    restorePorts(state.outputs, memory->before.outputs, memory->after.outputs);
    if (state.sampleTimes == memory->after.sampleTimes)
      state.sampleTimes = memory->before.sampleTimes;
    if (state.offsetTimes == memory->after.offsetTimes)
      state.offsetTimes = memory->before.offsetTimes;
  } else {
    memory.emplace();
  }
  memory->before = wiringOf(state);
  state.runTimeParams.clear();
  state.errorStatus = nullptr;
}

}  // namespace

SetUpResult runSetUpPhases(Block& block, const BlockMethods& methods) {
  startAfresh(*block.handle());
  // Whatever way set-up ends, the next run knows where this one left the ports.
  struct Remember {
    sysobj::SysObjAdaptorSFun& adaptor;
    ~Remember() { adaptor.setUp->after = wiringOf(adaptor.state); }
  } remember{*block.handle()};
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
