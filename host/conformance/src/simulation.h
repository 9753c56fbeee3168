// A simulation of a block whose set-up passed, recorded: start, then steps with the inputs filled
// and the outputs poisoned before each, every output kept after each step.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "conformance_internal.h"

namespace kelvo::host::conformance_detail {

// Which method of the block runs, so that an exception can be placed, and whether the last one
// left the block's method (the block's) or came from the kit's own code between methods.
struct Tracker {
  std::string phase = "building the block";
  bool escapedFromBlock = false;
  // Runs one of the block's methods under `name` (the time limit counts from here).
  template <class F>
  decltype(auto) call(const std::string& name, F&& f) {
    begin(name);
    try {
      return f();
    } catch (...) {
      escapedFromBlock = true;
      throw;
    }
  }
  void begin(const std::string& name);
};
// The methods, each run through `tracker`.
ConformanceMethods tracked(const ConformanceMethods& methods, Tracker& tracker);

// What start and the steps did.
struct SimulationRecord {
  bool stepped = false;
  int steps = 0;                 // steps that returned
  std::optional<Raised> raised;  // a diagnostic that ended the simulation
  std::string raisedIn;          // "start" or "step"
  unsigned char poison = 0;      // what each output byte held before each step
  // Every output element after every step, as bytes, and the element size of each output.
  std::vector<std::vector<unsigned char>> outputs;
  std::vector<std::size_t> elementSizes;
};

// Runs start and `steps` steps of a block whose set-up passed, each output byte set to `poison`
// before each step.
void recordSimulation(Block& block, const ConformanceMethods& methods, int steps,
                      unsigned char poison, Tracker& tracker, SimulationRecord& out);

}  // namespace kelvo::host::conformance_detail
