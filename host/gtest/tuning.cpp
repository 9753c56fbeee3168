// Tuning a dialog parameter as a host does between two steps of a simulation.

#include "kelvo_host/tuning.h"

#include <cstddef>
#include <utility>

#include "kelvo_host/arrays.h"

namespace kelvo::host {

// Swaps a new parameter value into a block, lets the check and then the run-time update judge it,
// and keeps or undoes the swap. The result records who refused and why. An empty phase means
// success, so it is tested before the raised diagnostic and the error status.
std::string TuningResult::describe() const {
  if (passed()) return "the tuning passed";
  if (!raised) return phase + " left the error status \"" + errorStatus + "\"";
  return phase + " raised " + raised->catalog() + ":" + raised->key() + ": " + raised->text;
}

TuningResult tuneParameter(Block& block, int index, ostArray value,
                           const BlockMethods::Method& updateRuntimeParameters,
                           const BlockMethods::Method& checkParameters) {
  // Ownership is taken before the index check, so the value is destroyed even when IndexError is
  // thrown.
  ArrayPtr taken(value);
  BlockState& state = block.state();
  if (index < 0 || static_cast<std::size_t>(index) >= state.params.size())
    throw IndexError(state.path, "dialog parameter", index, state.params.size());
  ostArray& slot = state.params[static_cast<std::size_t>(index)];
  ArrayPtr old(slot);
  slot = taken.release();
  auto refuse = [&] {
    // The slot owns the new array at this point, so it must be destroyed before the old pointer
    // overwrites it.
    ArrayDeleter{}(slot);
    slot = old.release();
  };
  TuningResult r;
  try {
    const BlockMethods::Method& check = checkParameters ? checkParameters : state.checkParameters;
    if (check) {
      const MethodScope scope("checkParameters");
      ++state.checkParametersRuns;
      r.raised = captureRaised([&] { check(block); });
      if (r.raised) {
        r.phase = "checkParameters";
      } else if (state.errorStatus != nullptr) {
        r.phase = "checkParameters";
        // The text is copied before the pointer is cleared.
        r.errorStatus = state.errorStatus;
        state.errorStatus = nullptr;
      }
    }
    if (r.passed() && updateRuntimeParameters) {
      const MethodScope scope("updateRuntimeParameters");
      r.raised = captureRaised([&] { updateRuntimeParameters(block); });
      if (r.raised) r.phase = "updateRuntimeParameters";
    }
  } catch (...) {
    refuse();
    throw;
  }
  // After a pass, old still holds the previous array and destroys it on return.
  if (!r.passed()) refuse();
  return r;
}

}  // namespace kelvo::host
