// The runner: owns the check's sequence. The entry points check their input once; the runner then
// runs the fixed list (the author's table, then the corner configurations), then the exploration
// in batches, then shrinks the first finding, every configuration through runChecks (so that a
// worker process can hold it), and fills the report from the outcomes alone.

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "conformance_internal.h"
#include "isolation.h"

namespace kelvo::host {
namespace conformance_detail {

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string checkName(const ConformanceOptions& options, const std::string& className) {
  return options.name.empty() ? className : options.name;
}

BlockSpace preparedSpace(const BlockSpace& space, const ConformanceMethods& methods,
                         const ConformanceOptions& options) {
  BlockSpace s = withHostTypes(space);
  validateSpace(s);
  validateMethods(methods);
  validateOptions(options);
  return s;
}

namespace {

enum class Origin { Table, Corner, Explored };

struct Entry {
  Configuration configuration;
  std::string origin;  // "table entry 2", "corner configuration 5", "explored"
  bool sweep = false;
  std::string seed;  // explored configurations only
};

class Runner {
 public:
  Runner(const BlockSpace& space, const ConformanceMethods& methods,
         const ConformanceOptions& options)
      : space_(space),
        methods_(methods),
        options_(options),
        subject_(subjectOf(space)),
        seed_(seedOf(options, checkName(options, space.className))),
        isolation_{options.processes, options.timeLimit} {
    report_.seed = seed_.text();
    report_.setUpMayFail = space.noValidConfiguration;
  }

  ConformanceReport run(const Generate& generate) {
    runFixedList();
    if (!report_.failure && generate) explore(generate);
    if (report_.failure && options_.shrink) shrinkFinding();
    report_.seconds = now() - start_;
    return report_;
  }

 private:
  Outcome check(const Configuration& c, bool sweep) const {
    return checkOne(subject_, c, methods_, options_, sweep);
  }

  // Checks the entries in order through runChecks, counting each outcome, up to the first that
  // breaks an invariant (its finding) or, when `timed`, the end of the time budget.
  void runEntries(const std::vector<Entry>& entries, Origin origin, bool timed) {
    const std::vector<Outcome> outcomes = runChecks(
        entries.size(),
        [&](std::size_t i) { return check(entries[i].configuration, entries[i].sweep); },
        [&](std::size_t i) { return snippetFor(subject_, entries[i].configuration, options_); },
        [&](const Outcome& o) {
          return o.violation.has_value() || (timed && now() - start_ >= options_.seconds);
        },
        isolation_);
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
      count(outcomes[i], origin);
      if (outcomes[i].violation) {
        report_.failure = findingOf(*outcomes[i].violation, entries[i]);
        return;
      }
    }
  }

  void count(const Outcome& o, Origin origin) {
    ++report_.checked;
    ++(origin == Origin::Table    ? report_.fromTable
       : origin == Origin::Corner ? report_.fromCorners
                                  : report_.fromExploration);
    report_.passedSetUp += o.passedSetUp;
    report_.stepped += o.stepped;
    report_.tuned += o.tuned;
    report_.swept += o.swept;
    const std::string ended = o.endedAt.empty() ? "unknown" : o.endedAt;
    auto row = std::find_if(report_.coverage.begin(), report_.coverage.end(),
                            [&](const CoverageRow& r) { return r.ended == ended; });
    if (row == report_.coverage.end()) row = report_.coverage.insert(row, {ended, 0});
    ++row->count;
  }

  Finding findingOf(const Violation& v, const Entry& e) const {
    Finding f;
    f.invariant = v.invariant;
    f.detail = v.detail;
    f.configuration = e.configuration;
    f.origin = e.origin;
    f.seed = e.seed;
    f.foundAfter = report_.checked;
    f.secondsToFind = now() - start_;
    f.sizeFound = f.sizeShrunk = distance(space_, e.configuration);
    f.snippet = snippetFor(subject_, e.configuration, options_);
    return f;
  }

  // A configuration is swept when its place says so: one in sweepEvery, the first included.
  bool sweepAt(std::uint64_t place) const {
    return options_.sweepEvery > 0 && place % static_cast<std::uint64_t>(options_.sweepEvery) == 0;
  }

  void runFixedList() {
    std::vector<Entry> table;
    for (std::size_t i = 0; i < space_.table.size(); ++i)
      table.push_back({space_.table[i], fmt::format("table entry {}", i), sweepAt(i), {}});
    runEntries(table, Origin::Table, false);
    if (report_.failure || !options_.corners) return;
    std::vector<Entry> corners;
    const std::vector<Configuration> list = cornersOf(space_);
    for (std::size_t i = 0; i < list.size(); ++i)
      corners.push_back({list[i],
                         fmt::format("corner configuration {}", i),
                         sweepAt(space_.table.size() + i),
                         {}});
    runEntries(corners, Origin::Corner, false);
  }

  // Explored configurations in batches; the sweep is decided from each one's seed, so that a
  // reported seed replays a sweep's finding too. The report says it explored only once a batch
  // ran (the fixed list may have spent the time budget).
  void explore(const Generate& generate) {
    // As many as a worker process runs, so that each batch costs one worker.
    const auto perWorker = static_cast<int>(isolation_.batch);
    for (int done = 0;
         done < options_.configurations && !report_.failure && now() - start_ < options_.seconds;
         done += perWorker) {
      std::vector<Entry> batch;
      for (int i = done; i < std::min(done + perWorker, options_.configurations); ++i) {
        const Seed at = seed_.at(i);
        batch.push_back({generate(at.value), "explored", sweepAt(at.value), at.text()});
      }
      report_.explored = true;
      runEntries(batch, Origin::Explored, true);
    }
  }

  void shrinkFinding() {
    Finding& f = *report_.failure;
    const CheckCandidates candidates = [this](const std::vector<Configuration>& list,
                                              const std::string& invariant) {
      const bool sweep = judgedBySweep(invariant);
      return runChecks(
          list.size(), [&](std::size_t i) { return check(list[i], sweep); },
          [&](std::size_t i) { return snippetFor(subject_, list[i], options_); },
          [&](const Outcome& o) { return o.violation && o.violation->invariant == invariant; },
          isolation_);
    };
    shrink(space_, candidates, options_.shrinkRuns, f);
    f.snippet = snippetFor(subject_, f.configuration, options_);
  }

  const BlockSpace& space_;
  const ConformanceMethods& methods_;
  const ConformanceOptions& options_;
  const Subject subject_;
  const Seed seed_;
  const IsolationOptions isolation_;
  const double start_ = now();
  ConformanceReport report_;
};

void validateOne(const BlockSpace& subject, const Configuration& configuration,
                 const ConformanceMethods& methods, const ConformanceOptions& options) {
  validateSubject(subject);
  validateMethods(methods);
  validateOptions(options);
  for (std::size_t k = 0; k < configuration.params.size(); ++k)
    validateDialogValue(configuration.params[k], fmt::format("dialog parameter {}", k));
}

// The report of one configuration's check, its finding aside.
ConformanceReport reportOfOne(const Outcome& o) {
  ConformanceReport report;
  report.setUpMayFail = true;  // one configuration may rightly stop with its one diagnostic
  report.checked = 1;
  report.passedSetUp = o.passedSetUp;
  report.stepped = o.stepped;
  report.tuned = o.tuned;
  report.swept = o.swept;
  report.coverage.push_back({o.endedAt, 1});
  return report;
}

}  // namespace

ConformanceReport runCheck(const BlockSpace& space, const ConformanceMethods& methods,
                           const ConformanceOptions& options, const Generate& generate) {
  ConformanceReport report = Runner(space, methods, options).run(generate);
  publish(report, options, checkName(options, space.className));
  return report;
}

}  // namespace conformance_detail

using namespace conformance_detail;

ConformanceReport checkConformance(const BlockSpace& space, const ConformanceMethods& methods,
                                   const ConformanceOptions& options) {
  const BlockSpace s = preparedSpace(space, methods, options);
  return runCheck(s, methods, options, spaceGenerator(s, options));
}

ConformanceReport checkConformance(const BlockSpace& subject, const Configuration& configuration,
                                   const ConformanceMethods& methods,
                                   const ConformanceOptions& options) {
  validateOne(subject, configuration, methods, options);
  const double start = now();
  const Subject who = subjectOf(subject);
  const Outcome o =
      runChecks(
          1, [&](std::size_t) { return checkOne(who, configuration, methods, options, true); },
          [&](std::size_t) { return snippetFor(who, configuration, options); },
          [](const Outcome&) { return true; }, {options.processes, options.timeLimit})
          .front();
  ConformanceReport report = reportOfOne(o);
  if (o.violation) {
    report.failure = Finding{};
    Finding& f = *report.failure;
    f.invariant = o.violation->invariant;
    f.detail = o.violation->detail;
    f.configuration = configuration;
    f.origin = "the configuration given";
    f.foundAfter = 1;
    f.secondsToFind = now() - start;
    f.snippet = snippetFor(who, configuration, options);
  }
  report.seconds = now() - start;
  publish(report, options, checkName(options, subject.className));
  return report;
}

ConformanceReport checkConformance(const std::string& className, const Configuration& configuration,
                                   const ConformanceMethods& methods,
                                   const ConformanceOptions& options) {
  BlockSpace subject;
  subject.className = className;
  return checkConformance(subject, configuration, methods, options);
}

}  // namespace kelvo::host
