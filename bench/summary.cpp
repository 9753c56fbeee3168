#include "summary.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace kelvo::bench {

namespace {

std::string format(const char* pattern, double a, double b = 0, double c = 0, double d = 0) {
  char text[160];
  std::snprintf(text, sizeof text, pattern, a, b, c, d);
  return text;
}

std::string elementCount(double n) {
  if (n >= 1 << 20) return format("%gM", n / (1 << 20));
  if (n >= 1 << 10) return format("%gK", n / (1 << 10));
  return format("%g", n);
}

}  // namespace

SummaryReporter::SummaryReporter(std::vector<TargetRow> rows, std::string machine)
    : benchmark::ConsoleReporter(OO_None), rows_(std::move(rows)), machine_(std::move(machine)) {}

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    const std::string name = run.run_name.str();
    if (run.report_big_o) {
      fits_[run.run_name.function_name].coefficient = run.GetAdjustedRealTime();
      fits_[run.run_name.function_name].unit = benchmark::GetTimeUnitString(run.time_unit);
      continue;
    }
    if (run.report_rms) {
      fits_[run.run_name.function_name].rms = run.GetAdjustedRealTime();
      continue;
    }
    // A repetition's own run, or the median over repetitions, which then stands for them all.
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    if (run.run_type == Run::RT_Aggregate && !median) continue;
    Measured& m = measured_[name];
    if (!median && m.isMedian) continue;
    m.isMedian = median;
    m.name = name.substr(0, name.find("/manual_time"));
    m.family = run.run_name.function_name;
    m.error = run.error_occurred ? run.error_message : std::string();
    // Medians carry no complexity N; a sweep's only argument is its element count.
    m.complexityN = run.complexity_n != 0 || run.run_name.args.empty()
                        ? run.complexity_n
                        : std::atoll(run.run_name.args.c_str());
    m.secondsPerIteration =
        run.iterations == 0 ? 0 : run.real_accumulated_time / static_cast<double>(run.iterations);
    m.counters.clear();
    for (const auto& [key, counter] : run.counters) m.counters[key] = counter.value;
  }
}

void SummaryReporter::Finalize() {
  ConsoleReporter::Finalize();
  std::ostream& out = GetOutputStream();
  out << "\n" << machine_ << "\n";
  out << "\n| Case | Baseline in the same run | Measured | Target | Met |\n"
         "|---|---|---|---|---|\n";
  for (const TargetRow& row : rows_) printRow(out, row);
  out << (allMet_ ? "\nEvery target that ran is met.\n" : "\nSome targets are missed.\n");
}

namespace {

// The largest factor by which the time ratio grows from one size of a sweep (sorted by size) to
// any larger one. A library call whose cost grows faster than its linear baseline's shows here;
// a ratio that falls with size (the baseline slowing down more in memory than in cache) does not.
double ratioGrowth(const std::vector<const SummaryReporter::Measured*>& sweep) {
  double growth = 1;
  double lowest = sweep.front()->counters.at("ratio");
  for (const auto* m : sweep) {
    const double r = m->counters.at("ratio");
    growth = std::max(growth, r / lowest);
    lowest = std::min(lowest, r);
  }
  return growth;
}

}  // namespace

void SummaryReporter::printRow(std::ostream& out, const TargetRow& row) {
  std::vector<const Measured*> found;
  std::string family;  // for Linear: the row's family whose ratio grows most with size
  if (row.figure == Figure::Linear) {
    double most = 0;
    for (const std::string& f : row.runs) {
      std::vector<const Measured*> sweep;
      for (const auto& [name, m] : measured_)
        if (m.family == f && m.complexityN > 0 && m.error.empty()) sweep.push_back(&m);
      if (sweep.size() < 2) continue;  // a sweep needs two sizes at least
      std::sort(sweep.begin(), sweep.end(), [](const Measured* a, const Measured* b) {
        return a->complexityN < b->complexityN;
      });
      if (const double g = ratioGrowth(sweep); found.empty() || g > most) {
        most = g;
        found = sweep;
        family = f;
      }
    }
  } else {
    for (const std::string& name : row.runs) {
      auto it = measured_.find(name);
      if (it == measured_.end()) continue;
      const Measured& m = it->second;
      if (m.error.empty() && row.figure != Figure::Allocations &&
          row.figure != Figure::Microseconds && m.counters.count(row.counter) == 0)
        continue;  // ran without the row's counter: a peer the build lacks
      found.push_back(&m);
    }
  }

  // The worst value of figureOf over the row's runs, the highest or the lowest. For a ratio of
  // several runs, `worstRun` names the run it came from.
  std::string worstRun;
  auto worst = [&](auto figureOf, bool highIsWorse, bool isRatio = false) {
    const Measured* w = found.front();
    for (const Measured* m : found)
      if (highIsWorse ? figureOf(*m) > figureOf(*w) : figureOf(*m) < figureOf(*w)) w = m;
    if (isRatio && found.size() > 1) worstRun = " (" + w->name + ")";
    return figureOf(*w);
  };
  auto ratio = [&](const Measured& m) { return m.counters.at(row.counter); };

  std::string target;
  switch (row.figure) {
    case Figure::TimeRatio:
      target = format("at most %.2g x time", row.target);
      break;
    case Figure::SpeedRatio:
      target = format("at least %.2g x speed", row.target);
      break;
    case Figure::Microseconds:
      target = row.target > 0 ? format("under %.3g us", row.target) : "none (reference)";
      break;
    case Figure::Allocations:
      target = format("%g", row.target);
      break;
    case Figure::Linear:
      target = format("linear: time ratio grows at most %.2g x with size", row.target);
      break;
  }

  std::string measured;
  bool ok = true;
  bool judged = true;
  const auto failed =
      std::find_if(found.begin(), found.end(), [](const Measured* m) { return !m->error.empty(); });
  if (found.empty()) {
    measured = "not run";
    judged = false;
  } else if (failed != found.end()) {
    measured = "failed: " + (*failed)->error;
    ok = false;
  } else if (row.figure == Figure::Linear) {
    const double growth = ratioGrowth(found);
    measured = row.runs.size() > 1 ? family + ": time ratio" : "time ratio";
    for (const Measured* m : found)
      measured += format(" %.2f", ratio(*m)) + " (" +
                  elementCount(static_cast<double>(m->complexityN)) + ")";
    const Fit& fit = fits_[family];
    measured += format(", grows %.2f x; fit %.3g ", growth, fit.coefficient) + fit.unit +
                format(" N, RMS %.0f %%", fit.rms * 100);
    ok = growth <= row.target;
  } else {
    double v = 0;
    switch (row.figure) {
      case Figure::TimeRatio:
        v = worst(ratio, true, true);
        measured = format("%.2f x time", v);
        ok = v <= row.target;
        break;
      case Figure::SpeedRatio:
        v = worst([&](const Measured& m) { return 1.0 / ratio(m); }, false, true);
        measured = format("%.2f x speed", v);
        ok = v >= row.target;
        break;
      case Figure::Microseconds:
        v = worst([](const Measured& m) { return m.secondsPerIteration * 1e6; }, true);
        measured = format("%.3f us a call", v);
        ok = row.target <= 0 || v < row.target;
        judged = row.target > 0;
        break;
      default:  // Allocations
        v = worst([](const Measured& m) { return m.counters.at("allocs"); }, true);
        measured = format("%g", v);
        ok = v == row.target;
        break;
    }
  }
  measured += worstRun;
  if (!ok) allMet_ = false;
  out << "| " << row.label << " | " << row.baseline << " | " << measured << " | " << target << " | "
      << (!judged ? "-"
          : ok    ? "yes"
                  : "NO")
      << " |\n";
}

}  // namespace kelvo::bench
