// A simulation of a block whose set-up passed, recorded as a host runs it: start, then steps at
// the block's sample times into buffers the check owns (inputs filled, outputs poisoned, a guard
// after each), with tunings of its tunable dialog parameters between steps. Judging is the
// invariants' business (invariants.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "conformance_internal.h"
#include "kelvo_host/tuning.h"

namespace kelvo::host::conformance_detail {

// Which method of the block runs, so that an exception can be placed, and whether the last one
// left the block's method (the block's) or came from the kit's own code between methods.
struct Tracker {
  std::string phase = "building the block";
  bool escapedFromBlock = false;
  // Runs one of the block's methods under `name`: the time limit counts from its start, and from
  // its end the check's own code runs again (a crash there is the kit's, not the block's).
  template <class F>
  decltype(auto) call(const std::string& name, F&& f) {
    const Phase phase(*this, name);
    try {
      return f();
    } catch (...) {
      escapedFromBlock = true;
      throw;
    }
  }

 private:
  struct Phase {
    Phase(Tracker& t, const std::string& name);
    ~Phase();
    Phase(const Phase&) = delete;
    Phase& operator=(const Phase&) = delete;
  };
};
// The methods, each run through `tracker`.
ConformanceMethods tracked(const ConformanceMethods& methods, Tracker& tracker);

// The diagnostics made since it was made, less the catalog warnings issued (which spend one).
struct DiagnosticCount {
  LedgerMark mark = ledgerMark();
  std::size_t catalogWarnings = catalogWarningsIssued();
  long made() const;
};

// A dialog parameter tuned to a new value before a step.
struct Tuning {
  int param = 0;
  DialogValue value;
  bool valid = false;  // one of the parameter's valid values (else a corner dialog value)
  int beforeStep = 0;
};

// How one run simulates.
struct SimulationPlan {
  int steps = 0;
  // The inputs carry NaN, infinities, subnormals, signed zeros and each type's extremes (else
  // ordinary values).
  bool specialInputs = false;
  std::vector<Tuning> tunings;
  // A refused tuning ends the simulation (the allocation-failure sweep).
  bool stopAtRefusedTuning = false;
};

// What a tuning did: its result, the diagnostics it made, the acquisitions it was granted (their
// numbers, to tell what it left) and what of them was outstanding once the block was gone.
struct TuningRecord {
  Tuning tuning;
  TuningResult result;
  long diagnosticsMade = 0;
  long numbering = 0;
  long firstAcquisition = 0;  // granted acquisitions numbered from here ...
  long lastAcquisition = 0;   // ... to here are the tuning's
  std::vector<std::string> left;
};

// What start and the steps did.
struct SimulationRecord {
  bool stepped = false;
  int steps = 0;                 // steps that returned
  std::optional<Raised> raised;  // a diagnostic that ended the simulation
  std::string raisedIn;          // "start" or "step"
  unsigned char poison = 0;      // what each output byte held before each step
  bool specialInputs = false;
  std::vector<double> times;  // each step's time
  // Every output element after every step, as bytes, and the element size of each output.
  std::vector<std::vector<unsigned char>> outputs;
  std::vector<std::size_t> elementSizes;
  // For each output and step, whether the output's sample time hit: only then was it poisoned
  // and must the step write it (between hits a host's buffer keeps what the block wrote last).
  std::vector<std::vector<bool>> outputHits;
  // The first step that wrote past the end of an output, changed an input, or acquired a host
  // object: what was seen.
  std::optional<std::string> overrun;
  std::optional<std::string> inputWritten;
  std::optional<std::string> acquired;
  std::vector<TuningRecord> tunings;
};

// The times of `steps` steps of a block with these sample times, and which hit at each.
std::vector<StepTime> stepTimes(const std::vector<double>& sampleTimes,
                                const std::vector<double>& offsetTimes, int steps);

// Runs start and the plan's steps and tunings of a block whose set-up passed, each output byte
// set to `poison` before each step.
void recordSimulation(Block& block, const ConformanceMethods& methods, const SimulationPlan& plan,
                      unsigned char poison, Tracker& tracker, SimulationRecord& out);

// A number of `configuration`'s own (of its code), so that what is decided from it (special
// inputs, which parameter is tuned to what) is decided again when its snippet replays it.
std::uint64_t configurationHash(const Configuration& configuration);

}  // namespace kelvo::host::conformance_detail
