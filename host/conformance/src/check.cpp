// The conformance check: its inputs' checks, the fixed list of configurations, the exploration's
// seed, and the report.

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "conformance_internal.h"

namespace kelvo::host {
namespace conformance_detail {

// Runs a block's conformance check from its raw inputs to a finished report. The overloads that
// take a space hand it to runCheck, which validates, settles the seed and goes through the fixed
// list, table entries before corners. The first violation there becomes the report's finding and
// is shrunk by shrinkFixed; the explorer gets its turn only when the fixed list broke nothing. One
// check closure carries the report's counts and the sweep counter through both stages. Times are
// differences between two now() readings, since a steady clock's zero point means nothing by
// itself.
double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Throws at the first problem, so code that runs later can rely on what passed: smallerThan takes
// front() of the settings lists, and the generators draw from the candidate lists. An empty list
// of data types is not refused here, because typesOf reads it as the built-in types.
void validateSpace(const BlockSpace& space) {
  auto fail = [](const std::string& what) { throw ConformanceError("conformance check: " + what); };
  if (space.className.empty()) fail("the space names no block class (BlockSpace::className)");
  if (space.inputs.empty() && space.outputs.empty()) fail("the space has no ports");
  if (space.outputs.empty()) fail("the space has no output port: there is nothing to check");
  auto ports = [&](const std::vector<PortSpace>& list, const char* side) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      const PortSpace& p = list[i];
      auto empty = [&](const char* what) {
        fail(fmt::format("{} port {} has no {} to choose from", side, i, what));
      };
      if (p.shapes.empty()) empty("shapes");
      if (p.frames.empty()) empty("frame settings");
      if (p.complexities.empty()) empty("complexities");
      if (p.timings.empty()) empty("sample times");
    }
  };
  ports(space.inputs, "input");
  ports(space.outputs, "output");
  // An empty valid list is accepted when anyValue is on: gen::dialogValue then draws from
  // anyDialogValue() alone.
  for (std::size_t i = 0; i < space.params.size(); ++i)
    if (space.params[i].valid.empty() && !space.params[i].anyValue)
      fail(
          fmt::format("dialog parameter {} has nothing to generate: no valid value and "
                      "anyValue off",
                      i));
  if (space.rates.empty()) fail("the space has no discrete rate (BlockSpace::rates)");
  // Written as !(r > 0) so that NaN is refused too, which r <= 0 would let through; isfinite then
  // refuses infinity. A rate of 0 fails the first test.
  for (double r : space.rates)
    if (!(r > 0) || !std::isfinite(r))
      fail(fmt::format("rate {} is not a discrete rate (finite, above 0)", r));
  if (space.settings.simModes.empty() || space.settings.dataTypeOverrides.empty() ||
      space.settings.integerSizes.empty())
    fail("a list of the block settings (SettingsSpace) is empty");
  // Table entries pair with the space by index, so the counts must match exactly: for a space with
  // two inputs, an entry with one is refused, not padded.
  for (std::size_t i = 0; i < space.table.size(); ++i)
    if (space.table[i].inputs.size() != space.inputs.size() ||
        space.table[i].outputs.size() != space.outputs.size() ||
        space.table[i].params.size() != space.params.size())
      fail(
          fmt::format("table entry {} has {} inputs, {} outputs and {} dialog values; the space "
                      "{}, {} and {}",
                      i, space.table[i].inputs.size(), space.table[i].outputs.size(),
                      space.table[i].params.size(), space.inputs.size(), space.outputs.size(),
                      space.params.size()));
}

// One method that is set is enough; the error needs all of them to be empty.
void validateMethods(const ConformanceMethods& m) {
  if (!m.checkParameters && !m.setup && !m.setPortDataTypes && !m.setPortDimensions &&
      !m.setPortComplexity && !m.setPortSampleTimes && !m.createRuntimeParameters && !m.start)
    throw ConformanceError("conformance check: every method is empty: there is nothing to check");
}

void validateOptions(const ConformanceOptions& o) {
  auto fail = [](const std::string& what) { throw ConformanceError("conformance check: " + what); };
  if (o.configurations <= 0)
    fail(fmt::format("a budget of {} configurations checks nothing", o.configurations));
  // The negated comparison also refuses a NaN budget, with which the exploration's time test would
  // be false from the start.
  if (!(o.seconds > 0)) fail(fmt::format("a time budget of {} seconds checks nothing", o.seconds));
  // Zero is allowed for the three numbers from here on: sweepEvery 0 turns the sweeps off in
  // runCheck, and shrinkRuns 0 leaves a finding as it was found.
  if (o.steps < 0) fail(fmt::format("{} steps is not a number of steps", o.steps));
  if (o.sweepEvery < 0) fail(fmt::format("sweepEvery {} is below 0", o.sweepEvery));
  if (o.shrinkRuns < 0) fail(fmt::format("shrinkRuns {} is below 0", o.shrinkRuns));
}

// The option wins over the environment variable, and the variable over the clock. A variable that
// is set but empty counts as not set.
std::uint64_t seedOf(const ConformanceOptions& options) {
  std::string text = options.seed;
  const char* from = "ConformanceOptions::seed";
  if (text.empty()) {
    if (const char* env = std::getenv("KELVO_CONFORMANCE_SEED"); env != nullptr && *env != 0) {
      text = env;
      from = "KELVO_CONFORMANCE_SEED";
    }
  }
  // A clock seed differs from run to run; runCheck writes it into the report, so the run can still
  // be repeated.
  if (text.empty())
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::size_t used = 0;
  unsigned long long seed = 0;
  try {
    // stoull by itself takes leading blanks and a sign, and would turn "-1" into
    // 18446744073709551615. The digits-only test keeps such text out.
    if (text.find_first_not_of("0123456789") != std::string::npos)
      throw std::invalid_argument(text);
    // A number above 18446744073709551615 makes stoull throw out_of_range. The handler sets used
    // to 0, so overflow and stray characters end in the same error below.
    seed = std::stoull(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || used == 0)
    throw ConformanceError(fmt::format(
        "conformance check: the seed \"{}\" ({}) is not a number: give a decimal number", text,
        from));
  return seed;
}

// Both sizes start equal, and shrinking later lowers only sizeShrunk. The seed stays empty here;
// exploreWith fills it in, and describe takes an empty one to mean the finding cannot be replayed
// by seed.
Finding findingOf(const Violation& v, const std::string& className, const Configuration& c,
                  std::string origin, int foundAfter, double seconds) {
  Finding f;
  f.invariant = v.invariant;
  f.detail = v.detail;
  f.configuration = c;
  f.origin = std::move(origin);
  f.foundAfter = foundAfter;
  f.secondsToFind = seconds;
  f.sizeFound = f.sizeShrunk = c.size();
  f.snippet = snippetFor(className, c);
  return f;
}

namespace {

// Smaller neighbours of a configuration: each dimension of each port above 1 brought to 1, each
// dialog value replaced by its first valid one, the settings by the space's first ones.
std::vector<Configuration> smallerThan(const BlockSpace& space, const Configuration& c) {
  // Each neighbour differs from c in one respect, inputs first, then outputs, dialog values and
  // settings. A 4-by-3 port gives two of them, 1-by-3 and 4-by-1. Dimensions already at 1 are
  // passed over: a neighbour equal to c would break the same invariant again and use up
  // shrinkFixed's budget without progress.
  std::vector<Configuration> smaller;
  auto ports = [&](bool inputs) {
    const std::vector<Port>& list = inputs ? c.inputs : c.outputs;
    for (std::size_t i = 0; i < list.size(); ++i)
      for (std::size_t k = 0; k < list[i].dims.size(); ++k)
        if (list[i].dims[k] > 1) {
          Configuration d = c;
          Port& p = inputs ? d.inputs[i] : d.outputs[i];
          std::vector<int> dims = p.dims;
          dims[k] = 1;
          p.shape(dims);
          smaller.push_back(std::move(d));
        }
  };
  ports(true);
  ports(false);
  // Bounded by both lists, because a configuration from a caller's own generator may hold another
  // number of dialog values than the space.
  for (std::size_t i = 0; i < c.params.size() && i < space.params.size(); ++i) {
    if (space.params[i].valid.empty()) continue;
    const DialogValue& valid = space.params[i].valid.front();
    // A value that already has the code of the first valid one is skipped, as it would only repeat
    // c.
    if (c.params[i].code() == valid.code()) continue;
    Configuration d = c;
    d.params[i] = valid;
    smaller.push_back(std::move(d));
  }
  // The three settings change together, as one candidate, and only if at least one of them differs
  // from the first choices.
  Settings first;
  first.simMode = space.settings.simModes.front();
  first.dataTypeOverride = space.settings.dataTypeOverrides.front();
  first.integerSizes = space.settings.integerSizes.front();
  if (c.settings.simMode != first.simMode ||
      c.settings.dataTypeOverride != first.dataTypeOverride ||
      c.settings.integerSizes != first.integerSizes) {
    Configuration d = c;
    d.settings = first;
    smaller.push_back(std::move(d));
  }
  return smaller;
}

}  // namespace

// Greedy descent: the first neighbour that breaks the same invariant becomes the current
// configuration, and the search restarts from its neighbours. It ends when no neighbour does so or
// the runs are spent.
void shrinkFixed(const BlockSpace& space, const CheckFunction& check, int runs, Finding& f) {
  Configuration current = f.configuration;
  Violation last{f.invariant, f.detail};
  for (bool smaller = true; smaller && runs > 0;) {
    smaller = false;
    for (const Configuration& candidate : smallerThan(space, current)) {
      // The test comes before the budget is touched, so a skipped candidate costs no run.
      if (candidate.size() > current.size()) continue;  // simpler only where not bigger
      // With runs at 2, two candidates are checked and the third stops here; smaller is still
      // false then, which ends the outer loop as well.
      if (--runs < 0) break;
      const std::optional<Violation> v = check(candidate, false);
      // A candidate that breaks a different invariant is rejected, otherwise the finding could
      // drift to another problem than the one first seen.
      if (v && v->invariant == f.invariant) {
        current = candidate;
        last = *v;
        ++f.shrinkSteps;
        smaller = true;
        // The remaining candidates are neighbours of the previous configuration, so the list has
        // to be built anew.
        break;
      }
    }
  }
  // Origin, foundAfter, sizeFound and seed keep describing the first sighting; only what depends
  // on the configuration is replaced.
  f.detail = last.detail;
  f.configuration = current;
  f.sizeShrunk = current.size();
  f.snippet = snippetFor(space.className, current);
}

// The text leaves `methods` undeclared; describe tells the reader to supply the block's
// ConformanceMethods.
std::string snippetFor(const std::string& className, const Configuration& configuration) {
  return "kelvo::host::Configuration configuration;\n" + configuration.code() +
         fmt::format(
             "const kelvo::host::ConformanceReport report =\n"
             "    kelvo::host::checkConformance(\"{}\", configuration, methods);\n"
             "EXPECT_TRUE(report.passed()) << report.describe();\n",
             className);
}

}  // namespace conformance_detail

using namespace conformance_detail;

std::string ConformanceReport::describe() const {
  std::string s = fmt::format(
      "checked {} configuration(s) ({} passed set-up, {} swept with refused acquisitions, {} "
      "stepped) in {:.2f} s{}",
      checked, passedSetUp, swept, stepped, seconds,
      explored ? ", exploring from seed " + seed : ", the fixed list only");
  // With an empty table, corners off and no explorer, checked is 0; the wording keeps that from
  // reading like a pass.
  if (!failure) return s + (checked > 0 ? ": no invariant broken" : ": nothing was checked");
  const Finding& f = *failure;
  s += fmt::format("\nbroken invariant: {}\n  {}\nfound at configuration {} ({}, after {:.2f} s)",
                   f.invariant, f.detail, f.foundAfter, f.origin, f.secondsToFind);
  // Only explored findings carry a seed. It is the seed of the failing configuration itself, not
  // the one the exploration began with.
  if (!f.seed.empty())
    s += fmt::format(
        ", shrunk in {} step(s) from size {} to {}; replay with seed {} "
        "(ConformanceOptions::seed or KELVO_CONFORMANCE_SEED)",
        f.shrinkSteps, f.sizeFound, f.sizeShrunk, f.seed);
  return s + "\nthe configuration, as a test (methods: the block's ConformanceMethods):\n" +
         f.snippet;
}

bool conformanceExplores() {
#if KELVO_HOST_CONFORMANCE_EXPLORES
  return true;
#else
  return false;
#endif
}

ConformanceReport checkConformance(const BlockSpace& space, const ConformanceMethods& methods,
                                   const ConformanceOptions& options) {
  // Must stay a named local: the explorer keeps a reference to it and runs inside runCheck.
  const BlockSpace s = withHostTypes(space);
#if KELVO_HOST_CONFORMANCE_EXPLORES
  validateSpace(s);
  return runCheck(s, methods, options, spaceExplorer(s, options));
#else
  // A null explorer makes runCheck stop after the fixed list, with explored left false.
  return runCheck(s, methods, options, nullptr);
#endif
}

ConformanceReport conformance_detail::runCheck(const BlockSpace& space,
                                               const ConformanceMethods& methods,
                                               const ConformanceOptions& options,
                                               const Explorer& explorer) {
  validateSpace(space);
  validateMethods(methods);
  validateOptions(options);
  // Resolved even if no exploration follows, so a malformed seed is reported before any
  // configuration runs.
  const std::uint64_t seed = seedOf(options);
  const double start = now();
  const Subject subject{space.className, space.path, space.ownCatalogs};
  ConformanceReport report;
  report.seed = std::to_string(seed);
  int passedSinceSweep = 0;
  // Checks one configuration; a counted one joins the report's numbers (shrinking's candidates
  // do not), and every sweepEvery-th passing one is swept.
  const CheckFunction check = [&](const Configuration& c, bool counted) {
    Counts local;
    // Zero means a sweep is due. With sweepEvery at 3, the 1st, 4th and 7th configurations that
    // pass set-up are swept. One that fails set-up leaves the counter alone, so the sweep stays
    // due for the next.
    const bool sweep = counted && options.sweepEvery > 0 && passedSinceSweep == 0;
    std::optional<Violation> v = checkOne(subject, c, methods, options, sweep, local);
    if (counted) {
      // Raised before the caller looks at the result, so foundAfter counts from 1.
      ++report.checked;
      report.passedSetUp += local.passedSetUp;
      report.swept += local.swept;
      report.stepped += local.stepped;
      if (local.passedSetUp > 0)
        passedSinceSweep = (passedSinceSweep + 1) % std::max(options.sweepEvery, 1);
    }
    return v;
  };
  std::vector<std::pair<std::string, Configuration>> fixed;
  for (std::size_t i = 0; i < space.table.size(); ++i)
    fixed.emplace_back("table entry " + std::to_string(i), space.table[i]);
  if (options.corners) {
    const std::vector<Configuration> corners = cornerConfigurations(space);
    for (std::size_t i = 0; i < corners.size(); ++i)
      fixed.emplace_back("corner configuration " + std::to_string(i), corners[i]);
  }
  for (const auto& [origin, c] : fixed) {
    if (const auto v = check(c, true)) {
      report.failure = findingOf(*v, space.className, c, origin, report.checked, now() - start);
      break;
    }
  }
  if (report.failure && options.shrink)
    shrinkFixed(space, check, options.shrinkRuns, *report.failure);
  // The explorer shares start with the fixed list, so time spent on that list comes out of
  // options.seconds. It reports by filling report.failure.
  if (!report.failure && explorer) {
    report.explored = true;
    explorer(seed, check, report, start);
  }
  report.seconds = now() - start;
  return report;
}

ConformanceReport checkConformance(const std::string& className, const Configuration& configuration,
                                   const ConformanceMethods& methods,
                                   const ConformanceOptions& options) {
  if (className.empty()) throw ConformanceError("conformance check: no block class named");
  validateMethods(methods);
  const double start = now();
  // The path is the one a default BlockSpace holds, and there are no own catalogs.
  const Subject subject{className, BlockSpace{}.path, {}};
  ConformanceReport report;
  Counts counts;
  // The sweep is requested whatever sweepEvery says, since there is just one configuration. A
  // failure is reported as given, without shrinking.
  const std::optional<Violation> v =
      checkOne(subject, configuration, methods, options, true, counts);
  report.checked = 1;
  report.passedSetUp = counts.passedSetUp;
  report.swept = counts.swept;
  report.stepped = counts.stepped;
  if (v)
    report.failure =
        findingOf(*v, className, configuration, "the configuration given", 1, now() - start);
  report.seconds = now() - start;
  return report;
}

}  // namespace kelvo::host
