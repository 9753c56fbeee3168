// Internals shared by the conformance check's rooms: the space's data (space.cpp), the corner
// configurations (corners.cpp), recording a configuration's runs (record.cpp, simulation.cpp),
// judging them (invariants.cpp), shrinking (shrink.cpp), printing (snippet.cpp), the report
// (report.cpp), the entry checks (validate.cpp), the seed (seed.cpp), exploration (explore_*.cpp)
// and the runner that owns the sequence (runner.cpp).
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

// --- the space (space.cpp) ---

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
// A list of data types, the nine built-ins for an empty one; kAnyHostType becomes the built-ins
// and every type registered now.
std::vector<int> expandTypes(const std::vector<int>& types);
std::vector<int> typesOf(const PortSpace& s);
// The space with kAnyHostType replaced in every port (and every valid list) by the types the host
// has now, so that the whole check picks from the same list.
BlockSpace withHostTypes(const BlockSpace& space);
// Empty, NaN, Inf, negative, huge, non-integer, complex, text and missing values.
std::vector<DialogValue> cornerDialogValues();

// One port's candidates of each attribute, as a configuration draws them, in the form of a port's
// valid lists: the whole lists, the valid ones (filled in from the whole where left empty), or
// those with one attribute outside its valid list.
using PortPools = PortSpace::Valid;
enum class Attribute { DataType, Shape, Frame, Complexity, Timing };
// The whole lists of a port, and its valid ones (the whole list where no valid one is given).
PortPools wholePools(const PortSpace& s);
PortPools validPools(const PortSpace& s);
// The valid pools with `attribute` drawn from outside its valid list; empty when nothing is.
std::optional<PortPools> outsidePools(const PortSpace& s, Attribute attribute);
// The first candidate a shrink moves each attribute of a port toward.
PortChoice firstChoice(const PortSpace& s);
// The corner configurations of a validated space (corners.cpp).
std::vector<Configuration> cornersOf(const BlockSpace& space);

// --- the entry's checks (validate.cpp) ---

void validateSpace(const BlockSpace& space);
void validateSubject(const BlockSpace& subject);
void validateMethods(const ConformanceMethods& methods);
void validateOptions(const ConformanceOptions& options);
void validateDialogValue(const DialogValue& v, const std::string& where);

// --- the seed (seed.cpp) ---

// The exploration's seed, parsed once at the entry and printed once in the report.
struct Seed {
  std::uint64_t value = 0;
  // The seed of the i-th explored configuration: the seed itself first, so that a reported seed
  // replays its configuration as the first one.
  Seed at(int i) const;
  std::string text() const { return std::to_string(value); }
};
// The options' seed, else KELVO_CONFORMANCE_SEED's (for every check, or the entry naming
// `check`), else one from the clock.
Seed seedOf(const ConformanceOptions& options, const std::string& check);

// --- one configuration's check (record.cpp, invariants.cpp) ---

// A dialog parameter the block tunes while it runs, and its valid values.
struct Tunable {
  int param = 0;
  std::vector<DialogValue> valid;
};

// Who is checked: the block's class and path, its own catalogs, and its tunable parameters.
struct Subject {
  std::string className;
  std::string path;
  std::vector<std::string> ownCatalogs;
  std::vector<Tunable> tunables;
};
// The subject a space or a one-configuration check names.
Subject subjectOf(const BlockSpace& space);

// Records what `configuration`'s runs do and judges them against every invariant; `sweep` adds
// the allocation-failure sweep (when set-up passes).
Outcome checkOne(const Subject& subject, const Configuration& configuration,
                 const ConformanceMethods& methods, const ConformanceOptions& options, bool sweep);
// Whether an invariant is judged from the allocation-failure sweep (so that a candidate that
// shrinks its finding must be swept too).
bool judgedBySweep(const std::string& invariant);

// --- printing (snippet.cpp) ---

// `text` in double quotes, quotes and backslashes escaped, and each other character as `escape`
// says (empty: as it is).
std::string quoted(const std::string& text, std::string (*escape)(unsigned char c));
// A C++ string literal of `text`, every character that needs it escaped.
std::string cppString(const std::string& text);
// A C++ expression of `v` that reads back as the same double (negative zero, NaN, infinities and
// subnormals included).
std::string doubleCode(double v);
// The snippet that checks `configuration` again as the whole check judged it.
std::string snippetFor(const Subject& subject, const Configuration& configuration,
                       const ConformanceOptions& options);
// Short words for the report: "frame-based", "int16", "[0.25, 0.5]".
std::string typeName(int id);
std::string frameName(sysobj::PortFrameData f);
std::string complexityName(sysobj::PortComplexity c);
std::string dimsText(const std::vector<int>& dims);
std::string timingText(const Port& p);
std::string valueText(const DialogValue& v);
std::string simModeName(sysobj::SS_SimMode mode);

// --- shrinking (shrink.cpp) ---

// Checks candidates in rounds and gives back, in order, the outcomes up to the first whose
// violation stopAt accepts.
using CheckCandidates = std::function<std::vector<Outcome>(
    const std::vector<Configuration>& candidates, const std::string& invariant)>;
// How far a configuration is from the space's simplest: every attribute's distance from its first
// candidate, and the elements of its ports and dialog values.
std::size_t distance(const BlockSpace& space, const Configuration& c);
// Shrinks the finding's configuration while the same invariant breaks, at most `runs` candidate
// runs; the finding's configuration, detail, sizes, steps and changes follow.
void shrink(const BlockSpace& space, const CheckCandidates& check, int runs, Finding& f);

// --- exploration (explore_rapidcheck.cpp or explore_none.cpp) ---

// The configuration an exploration gives for one seed; empty where the build cannot explore.
using Generate = std::function<Configuration(std::uint64_t seed)>;
Generate spaceGenerator(const BlockSpace& space, const ConformanceOptions& options);

// --- the runner (runner.cpp) and the report (report.cpp) ---

// The check of a validated space (kAnyHostType expanded) exploring with `generate`.
ConformanceReport runCheck(const BlockSpace& space, const ConformanceMethods& methods,
                           const ConformanceOptions& options, const Generate& generate);
// The space's host types expanded and everything checked: what every entry point does first.
BlockSpace preparedSpace(const BlockSpace& space, const ConformanceMethods& methods,
                         const ConformanceOptions& options);
// The check's name: the option's, else the block's class.
std::string checkName(const ConformanceOptions& options, const std::string& className);
// Prints the report and writes its files, as the options say.
void publish(const ConformanceReport& report, const ConformanceOptions& options,
             const std::string& name);
// The report directory the options or the environment name; empty for none.
std::string reportDirectory(const ConformanceOptions& options);

// Seconds on a steady clock.
double now();

}  // namespace kelvo::host::conformance_detail
