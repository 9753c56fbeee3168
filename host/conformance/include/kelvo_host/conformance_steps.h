/// @file
/// Test kit: how the conformance check steps a block (included by kelvo_host/conformance.h). A
/// step is told its time and which of the block's sample times hit then, and gets one buffer a
/// port; `startWith<Runner>()` makes the start of a block whose run-time state is a class:
///
/// @code
///   kelvo::host::ConformanceMethods methods(kelvo::host::setUpMethods(...),
///                                           kelvo::host::startWith<Runner>());
///   methods.updateRuntimeParameters = updateRuntimeParameters;  // the block tunes
/// @endcode
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "sysobj/adaptor.h"

namespace kelvo::host {

/// When a step runs: its number (0 first), its time in seconds, and for each of the block's
/// sample times (in the block's order) whether it hits at that time. The check steps at every
/// time one of the block's discrete sample times hits (period times n plus offset), so a step of
/// a multirate block sees some rates hit and others not; a continuous or inherited sample time
/// hits at every step, a constant one only at the first.
struct StepTime {
  int step = 0;
  double time = 0;
  std::vector<bool> hits;
  /// Whether sample time `i` hits; false for an index the block does not have.
  bool hit(std::size_t i) const { return i < hits.size() && hits[i]; }
};

/// A step: the time, then one input buffer a port and one output buffer a port, each sized by
/// the port's settled type, width and complexity.
using TimedStep = std::function<void(const StepTime& time, const std::vector<const void*>& inputs,
                                     const std::vector<void*>& outputs)>;
/// Begins a simulation of a block whose set-up passed (build its run-time state here) and returns
/// its step, or an empty one for a configuration the block does not simulate; the check destroys
/// the step when the simulation ends.
using TimedStart = std::function<TimedStep(sysobj::SysObjAdaptorSFun*)>;

namespace conformance_detail {

template <class F>
struct StepSignature;
template <class R, class C, class... A>
struct StepSignature<R (C::*)(A...)> {
  using Args = std::tuple<A...>;
};
template <class R, class C, class... A>
struct StepSignature<R (C::*)(A...) noexcept> : StepSignature<R (C::*)(A...)> {};

// Which buffer the I-th pointer argument of a step takes: the n-th input for the n-th
// `const void*`, the n-th output for the n-th `void*`.
template <class Args, std::size_t I, class Kind>
constexpr std::size_t countBefore() {
  std::size_t n = 0;
  [&]<std::size_t... K>(std::index_sequence<K...>) {
    ((n += std::is_same_v<std::tuple_element_t<K, Args>, Kind> ? 1 : 0), ...);
  }
  (std::make_index_sequence<I>{});
  return n;
}

template <class Runner, class Args, std::size_t... I>
void stepWithPointers(Runner& runner, const std::vector<const void*>& in,
                      const std::vector<void*>& out, std::index_sequence<I...>) {
  constexpr std::size_t inputs = countBefore<Args, sizeof...(I), const void*>();
  constexpr std::size_t outputs = countBefore<Args, sizeof...(I), void*>();
  static_assert(inputs + outputs == sizeof...(I),
                "startWith: the step's arguments must be const void* (inputs) and void* (outputs)");
  if (in.size() != inputs || out.size() != outputs)
    throw std::invalid_argument("startWith: the step takes " + std::to_string(inputs) +
                                " input and " + std::to_string(outputs) +
                                " output buffers; the block has " + std::to_string(in.size()) +
                                " and " + std::to_string(out.size()));
  auto pointer = [&]<std::size_t K>() {
    if constexpr (std::is_same_v<std::tuple_element_t<K, Args>, const void*>)
      return in[countBefore<Args, K, const void*>()];
    else
      return out[countBefore<Args, K, void*>()];
  };
  runner.step(pointer.template operator()<I>()...);
}

template <class Runner>
void stepRunner(Runner& runner, const StepTime& time, const std::vector<const void*>& in,
                const std::vector<void*>& out) {
  if constexpr (std::is_invocable_v<decltype(&Runner::step), Runner&, const StepTime&,
                                    const std::vector<const void*>&, const std::vector<void*>&>) {
    runner.step(time, in, out);
  } else if constexpr (std::is_invocable_v<decltype(&Runner::step), Runner&,
                                           const std::vector<const void*>&,
                                           const std::vector<void*>&>) {
    runner.step(in, out);
  } else {
    using Args = typename StepSignature<decltype(&Runner::step)>::Args;
    stepWithPointers<Runner, Args>(runner, in, out,
                                   std::make_index_sequence<std::tuple_size_v<Args>>{});
  }
}

}  // namespace conformance_detail

/// The start of a block whose run-time state is a class `Runner`: start constructs it from the
/// block's handle (`Runner(S)`; a diagnostic it raises is start's) and every step calls its
/// `step`, which takes one of
///  - the time and the buffers: `(const StepTime&, const std::vector<const void*>& inputs,
///    const std::vector<void*>& outputs)`,
///  - the buffers alone: `(const std::vector<const void*>& inputs,
///    const std::vector<void*>& outputs)`, or
///  - one pointer a port: `const void*` for each input and `void*` for each output, each in port
///    order (`bool step(const void* signal, const void* trigger, void* out)`); its result is
///    ignored.
/// `simulates`, when given, says which configurations the runner takes (the others are not
/// stepped): `startWith<Runner>([](auto* S) { return isInputFloat(S, 0) == 1; })`.
template <class Runner>
TimedStart startWith(std::function<bool(sysobj::SysObjAdaptorSFun*)> simulates = {}) {
  return [simulates = std::move(simulates)](sysobj::SysObjAdaptorSFun* S) -> TimedStep {
    if (simulates && !simulates(S)) return {};
    auto runner = std::make_shared<Runner>(S);
    return [runner](const StepTime& time, const std::vector<const void*>& in,
                    const std::vector<void*>& out) {
      conformance_detail::stepRunner(*runner, time, in, out);
    };
  };
}

}  // namespace kelvo::host
