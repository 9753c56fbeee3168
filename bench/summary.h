// The benchmark's summary: a console reporter that, after the usual per-run lines, prints one
// table row a target with the measured figure and whether it is met. Figures come from the
// counters of the paired cases (paired_timing.h); with repetitions, from their medians.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace kelvo::bench {

// What a target row compares.
enum class Figure {
  TimeRatio,     // library time / baseline time; at most the target
  SpeedRatio,    // baseline time / library time (the library's share of the baseline's speed);
                 // at least the target
  Microseconds,  // time a call; below the target, or for reference only when the target is 0
  Allocations,   // the "allocs" counter; exactly the target
  Linear,        // a size sweep: the library's time / baseline time may grow by at most the
                 // target's factor from any size to a larger one
};

struct TargetRow {
  std::string label;     // what is measured
  std::string baseline;  // what it is compared with
  Figure figure;
  double target;
  // Run names (for Linear: family names, each swept over sizes); with several, the worst figure
  // counts.
  std::vector<std::string> runs;
  // The counter a TimeRatio or SpeedRatio row reads: "ratio" (against the baseline) or
  // "peer_ratio" (against the peer); a run without it counts as not run.
  std::string counter = "ratio";
};

class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  // `machine` is printed above the table: where the run was made.
  SummaryReporter(std::vector<TargetRow> rows, std::string machine);

  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

  // True when no row that ran missed its target.
  bool allMet() const { return allMet_; }

 public:
  struct Measured {
    std::string name;    // the run's name, "/manual_time" left out
    std::string family;  // the benchmark function's name
    bool isMedian = false;
    std::map<std::string, double> counters;
    double secondsPerIteration = 0;
    std::int64_t complexityN = 0;
    std::string error;  // set when the run failed its sanity check
  };

 private:
  struct Fit {
    double coefficient = 0;  // in the family's time unit
    double rms = 0;          // relative
    std::string unit;
  };

  void printRow(std::ostream& out, const TargetRow& row);

  std::vector<TargetRow> rows_;
  std::string machine_;
  std::map<std::string, Measured> measured_;  // by run name, "/manual_time" included
  std::map<std::string, Fit> fits_;           // by family name
  bool allMet_ = true;
};

}  // namespace kelvo::bench
