// Internals shared by the conformance check's sources: port choices, the checks of a space and of
// options, and one configuration's run against the invariants.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kelvo_host/conformance.h"
#include "outcome.h"

namespace kelvo::host::conformance_detail {

// One port's pick from its candidates.
struct PortChoice {
  int dataType = BUILTIN_DTYPE_DOUBLE;
  Shape shape = Shape::Column;
  std::array<int, 3> sizes{4, 3, 2};
  sysobj::PortFrameData frame = sysobj::SIGNAL_SAMPLE_BASED;
  sysobj::PortComplexity complexity = sysobj::SIGNAL_REAL;
  Timing timing = Timing::Discrete;
};
std::vector<int> shapeDims(Shape shape, int a, int b, int c);
void applyTiming(Port& p, Timing timing, double rate);
Port makePort(const PortChoice& c, double rate);
// A port space's data types, the nine built-ins for an empty list; kAnyHostType becomes the
// built-ins and every type registered now.
std::vector<int> typesOf(const PortSpace& s);
// The space with kAnyHostType replaced in every port by the types the host has now, so that the
// whole check (fixed list, exploration, shrinking) picks from the same list.
BlockSpace withHostTypes(const BlockSpace& space);
// Empty, NaN, Inf, negative, huge, non-integer, complex, text and missing values.
std::vector<DialogValue> cornerDialogValues();

// ConformanceError for a space, methods or options the check cannot work with.
void validateSpace(const BlockSpace& space);
void validateMethods(const ConformanceMethods& methods);
void validateOptions(const ConformanceOptions& options);
// The seed of the options, else of KELVO_CONFORMANCE_SEED, else from the clock.
std::uint64_t seedOf(const ConformanceOptions& options);

// Who is checked: the block's class and path, and its own catalogs.
struct Subject {
  std::string className;
  std::string path;
  std::vector<std::string> ownCatalogs;
};

// Counts of what the checks of one call did.
struct Counts {
  int passedSetUp = 0;
  int swept = 0;
  int stepped = 0;
};

// Checks one configuration against every invariant; `sweep` adds the allocation-failure sweep
// (when set-up passes).
std::optional<Violation> checkOne(const Subject& subject, const Configuration& configuration,
                                  const ConformanceMethods& methods,
                                  const ConformanceOptions& options, bool sweep, Counts& counts);

// The snippet that checks `configuration` again.
std::string snippetFor(const std::string& className, const Configuration& configuration);
// The report's finding for a configuration that broke an invariant, with its snippet.
Finding findingOf(const Violation& v, const std::string& className, const Configuration& c,
                  std::string origin, int foundAfter, double seconds);

// Checks one configuration; a counted one joins the report's numbers.
using CheckFunction = std::function<std::optional<Violation>(const Configuration&, bool counted)>;
// An exploration: from `seed`, checking with `check`, filling the report's failure; `start` is
// when the check began (the time budget counts from it).
using Explorer = std::function<void(std::uint64_t seed, const CheckFunction& check,
                                    ConformanceReport& report, double start)>;
// The check: the inputs' checks, the fixed list, then `explorer` when it is set.
ConformanceReport runCheck(const BlockSpace& space, const ConformanceMethods& methods,
                           const ConformanceOptions& options, const Explorer& explorer);
// Shrinks a failure of the fixed list: ports' dimensions toward 1, dialog values toward their
// first valid ones, settings toward the first ones, while the same invariant breaks; at most
// `runs` candidate runs.
void shrinkFixed(const BlockSpace& space, const CheckFunction& check, int runs, Finding& f);
// The exploration of the space's own configurations, where RapidCheck is available.
Explorer spaceExplorer(const BlockSpace& space, const ConformanceOptions& options);

// Seconds on a steady clock.
double now();

}  // namespace kelvo::host::conformance_detail
