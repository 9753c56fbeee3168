// What a configuration's runs did, recorded as data (record.cpp, simulation.cpp) before any
// invariant judges it (invariants.cpp).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "conformance_internal.h"
#include "kelvo_host/gtest.h"
#include "simulation.h"

namespace kelvo::host::conformance_detail {

// An exception other than a diagnostic that left one of the block's methods: the kit's refusal of
// an index or an argument, or anything else.
struct Thrown {
  enum class Kind { Index, Argument, Other };
  Kind kind = Kind::Other;
  std::string detail;  // "setPortDimensions threw std::out_of_range: vector::at"
};

// One run of a configuration: built, set up, simulated, and gone.
struct RunRecord {
  std::string outcome;  // "set-up passed", "<phase> raised ...", "setup answered false", "threw"
  std::string endedAt;  // the coverage row: "<phase> raised catalog:key", "passed set-up", ...
  bool passed = false;
  std::string phase;  // the phase that stopped set-up
  std::optional<Raised> raised;
  long diagnosticsMade = 0;  // during set-up, less the catalog warnings issued
  std::optional<std::string> errorStatus;
  Journal journal;
  // The block's state as set-up left it.
  std::vector<Port> inputs;
  std::vector<Port> outputs;
  std::size_t params = 0;
  std::size_t runTimeParams = 0;
  std::size_t sampleTimes = 0;
  sysobj::SS_SimMode simMode = sysobj::SS_SIMMODE_NORMAL;
  std::optional<Thrown> thrown;
  std::vector<std::string> left;  // what was outstanding once the block was gone
  SimulationRecord simulation;
};

// One run of the allocation-failure sweep.
struct SweptRun {
  std::string plan;  // "acquisition 3 refused", "... with every later one"
  long injected = 0;
  kelvo::test::SweepOutcome outcome;
  std::vector<std::string> left;
  // Set-up passed with nothing refused, and the refusal came in the simulation (where a block may
  // cope with it: a request of no bytes is rightly answered with null).
  bool refusedAfterSetUp = false;
};
struct SweepRecord {
  std::vector<SweptRun> runs;  // up to the first one sweepRunProblem refuses
  std::optional<Thrown> thrown;
  std::vector<std::string> left;  // what a throwing run left
};

// Everything a configuration's check recorded: two runs with different poison, and for a
// configuration that stepped and has tunable parameters the same two tuned between steps.
struct Record {
  Subject subject;
  bool strict = false;
  RunRecord first;
  RunRecord second;
  std::optional<RunRecord> tunedFirst;
  std::optional<RunRecord> tunedSecond;
  std::optional<SweepRecord> sweep;
};

Record record(const Subject& subject, const Configuration& configuration,
              const ConformanceMethods& methods, const ConformanceOptions& options, bool sweep);

// What is wrong with one run of the sweep (invariants.cpp), which also tells the sweep's record
// where to stop.
std::optional<std::string> sweepRunProblem(const Subject& subject, const SweptRun& run);
// "catalog:key(arguments) [identifier]".
std::string raisedText(const Raised& r);

}  // namespace kelvo::host::conformance_detail
