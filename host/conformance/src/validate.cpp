// The checks of what an author gives the conformance check, made once at its entry: a space,
// methods or options it cannot work with is a ConformanceError that names what is wrong.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "conformance_internal.h"

namespace kelvo::host::conformance_detail {
namespace {

// Rejects a space, methods, options or dialog values the conformance check cannot work with. A
// failed test ends in fail(), which throws, so only the first problem found is reported.
// validateSpace() checks the subject, then ports, parameters, rates, settings and the table, and
// its helpers pass along a text that says where a value sits. validateOptions() also touches the
// disk: it creates the report directory and tries it out with a small file.
[[noreturn]] void fail(const std::string& what) {
  throw ConformanceError("conformance check: " + what);
}

// An empty valid list passes, as it stands for all candidates. The cast makes the message show
// enumerators as numbers.
template <class T>
void validSubset(const std::vector<T>& valid, const std::vector<T>& whole, const std::string& where,
                 const char* what) {
  for (const T& t : valid)
    if (std::find(whole.begin(), whole.end(), t) == whole.end())
      fail(fmt::format("{} has a valid {} that is not among its candidates ({})", where, what,
                       static_cast<int>(t)));
}

void validatePort(const PortSpace& p, const std::string& where) {
  auto empty = [&](const char* what) {
    fail(fmt::format("{} has no {} to choose from", where, what));
  };
  // Data types are not tested for this, because an empty list there stands for the built-in types.
  if (p.shapes.empty()) empty("shapes");
  if (p.frames.empty()) empty("frame settings");
  if (p.complexities.empty()) empty("complexities");
  if (p.timings.empty()) empty("sample times");
  // The candidates are expanded here, so registered types pass when kAnyHostType is listed. The
  // marker itself is then gone from them, so a valid list that uses it has to go through
  // withHostTypes() first.
  validSubset(p.valid.dataTypes, typesOf(p), where, "data type");
  validSubset(p.valid.shapes, p.shapes, where, "shape");
  validSubset(p.valid.frames, p.frames, where, "frame setting");
  validSubset(p.valid.complexities, p.complexities, where, "complexity");
  validSubset(p.valid.timings, p.timings, where, "sample time");
}

void validatePorts(const BlockSpace& space) {
  // The next test would catch this case too; going first, this one gives the more exact message.
  if (space.inputs.empty() && space.outputs.empty()) fail("the space has no ports");
  if (space.outputs.empty()) fail("the space has no output port: there is nothing to check");
  for (std::size_t i = 0; i < space.inputs.size(); ++i)
    validatePort(space.inputs[i], fmt::format("input port {}", i));
  for (std::size_t i = 0; i < space.outputs.size(); ++i)
    validatePort(space.outputs[i], fmt::format("output port {}", i));
}

void validateParams(const BlockSpace& space) {
  for (std::size_t i = 0; i < space.params.size(); ++i) {
    const ParamSpace& p = space.params[i];
    // Either source of values is enough, and listed values are still checked below when anyValue
    // is on.
    if (p.valid.empty() && !p.anyValue)
      fail(
          fmt::format("dialog parameter {} has nothing to generate: no valid value and "
                      "anyValue off",
                      i));
    for (std::size_t k = 0; k < p.valid.size(); ++k)
      validateDialogValue(p.valid[k], fmt::format("dialog parameter {}'s valid value {}", i, k));
  }
}

void validateTable(const BlockSpace& space) {
  for (std::size_t i = 0; i < space.table.size(); ++i) {
    const Configuration& c = space.table[i];
    // The counts must equal the space's exactly; a table entry cannot leave out a port or
    // parameter.
    if (c.inputs.size() != space.inputs.size() || c.outputs.size() != space.outputs.size() ||
        c.params.size() != space.params.size())
      fail(
          fmt::format("table entry {} has {} inputs, {} outputs and {} dialog values; the space "
                      "{}, {} and {}",
                      i, c.inputs.size(), c.outputs.size(), c.params.size(), space.inputs.size(),
                      space.outputs.size(), space.params.size()));
    for (std::size_t k = 0; k < c.params.size(); ++k)
      validateDialogValue(c.params[k], fmt::format("table entry {}'s dialog parameter {}", i, k));
  }
}

}  // namespace

void validateDialogValue(const DialogValue& v, const std::string& where) {
  // For the other kinds make() does not read the dimensions, so there is nothing to compare.
  if (v.kind != DialogValue::Kind::Numeric && v.kind != DialogValue::Kind::Logical) return;
  // Dimensions {2, 3} ask for 6 values and either 0 or 6 imaginary parts. A zero dimension asks
  // for no values, and an empty list for one, as the product starts at 1.
  std::size_t n = 1;
  for (std::size_t d : v.dims) n *= d;
  if (v.real.size() != n)
    fail(fmt::format("{} has dimensions of {} elements but {} values", where, n, v.real.size()));
  if (!v.imag.empty() && v.imag.size() != n)
    fail(fmt::format("{} has {} values but {} imaginary parts", where, n, v.imag.size()));
}

void validateSubject(const BlockSpace& subject) {
  if (subject.className.empty()) fail("the space names no block class (BlockSpace::className)");
  // The snippet writes the class name and path as string literals, and a std::string assigned from
  // a literal ends at the first NUL, so the name would come back cut short.
  if (subject.className.find('\0') != std::string::npos)
    fail("the block class name holds a NUL character");
  if (subject.path.find('\0') != std::string::npos) fail("the block path holds a NUL character");
  for (const int p : subject.tunable)
    if (p < 0 || static_cast<std::size_t>(p) >= subject.params.size())
      fail(
          fmt::format("tunable dialog parameter {} does not exist: the space has {} dialog "
                      "parameter(s) (BlockSpace::tunable)",
                      p, subject.params.size()));
}

void validateSpace(const BlockSpace& space) {
  validateSubject(space);
  validatePorts(space);
  validateParams(space);
  if (space.rates.empty()) fail("the space has no discrete rate (BlockSpace::rates)");
  // The negated comparison also rejects NaN. applyTiming() uses 0 for continuous and infinity for
  // constant timing, so neither can serve as a discrete rate.
  for (double r : space.rates)
    if (!(r > 0) || !std::isfinite(r))
      fail(fmt::format("rate {} is not a discrete rate (finite, above 0)", r));
  if (space.settings.simModes.empty() || space.settings.dataTypeOverrides.empty() ||
      space.settings.integerSizes.empty())
    fail("a list of the block settings (SettingsSpace) is empty");
  validateTable(space);
}

void validateMethods(const ConformanceMethods& m) {
  if (!m.checkParameters && !m.setup && !m.setPortDataTypes && !m.setPortDimensions &&
      !m.setPortComplexity && !m.setPortSampleTimes && !m.createRuntimeParameters && !m.start &&
      !m.begin)
    fail("every method is empty: there is nothing to check");
}

namespace {
// The report directory exists or can be made, and a file can be written in it.
void validateReportDirectory(const std::string& dir) {
  // Passing an error code keeps the filesystem calls from throwing. Its value is not read: opening
  // the probe file decides, which also covers a directory that could not be made.
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  const std::filesystem::path probe = std::filesystem::path(dir) / ".kelvo_conformance_probe";
  // The stream is a temporary that closes when the condition ends, so the file is no longer open
  // when it is removed.
  if (!std::ofstream(probe).good())
    fail(fmt::format("the report directory \"{}\" cannot be written", dir));
  std::filesystem::remove(probe, error);
}
}  // namespace

void validateOptions(const ConformanceOptions& o) {
  if (o.configurations <= 0)
    fail(fmt::format("a budget of {} configurations checks nothing", o.configurations));
  // Written as a negation so that NaN fails too. An infinite budget passes, while timeLimit below
  // must be finite.
  if (!(o.seconds > 0)) fail(fmt::format("a time budget of {} seconds checks nothing", o.seconds));
  if (o.steps < 0) fail(fmt::format("{} steps is not a number of steps", o.steps));
  if (o.sweepEvery < 0) fail(fmt::format("sweepEvery {} is below 0", o.sweepEvery));
  if (o.shrinkRuns < 0) fail(fmt::format("shrinkRuns {} is below 0", o.shrinkRuns));
  // Both ends are allowed, so 0 and 1 pass, and NaN fails as it does above.
  if (!(o.specialInputShare >= 0 && o.specialInputShare <= 1))
    fail(
        fmt::format("a special-input share of {} is not from 0 to 1 "
                    "(ConformanceOptions::specialInputShare)",
                    o.specialInputShare));
  if (!(o.validShare >= 0 && o.validShare <= 1))
    fail(fmt::format("a valid share of {} is not from 0 to 1 (ConformanceOptions::validShare)",
                     o.validShare));
  if (!(o.timeLimit > 0) || !std::isfinite(o.timeLimit))
    fail(fmt::format("a time limit of {} seconds is not above 0 (ConformanceOptions::timeLimit)",
                     o.timeLimit));
  // This test writes to disk and so goes last: a rejected option leaves no new directory behind.
  // An empty name skips it.
  if (const std::string dir = reportDirectory(o); !dir.empty()) validateReportDirectory(dir);
}

}  // namespace kelvo::host::conformance_detail
