// The invariants: one table of name, contract and check, each check judging what record.cpp
// recorded of a configuration's runs. The table's order is the order of judging; the first broken
// invariant is the configuration's finding.

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "record.h"

namespace kelvo::host::conformance_detail {
namespace {

// A check gives what it saw when its invariant is broken; the table gives the name.
using Detail = std::optional<std::string>;
using Check = Detail (*)(const Record&);
using RunCheck = Detail (*)(const Record&, const RunRecord&);

// One row of kInvariants. The name is copied into Violation and is what judgedBySweep compares, so
// renaming a row changes what callers see. A check returns nullopt while its invariant holds,
// otherwise the text of the finding.
struct Invariant {
  const char* name;
  const char* contract;
  Check check;  // null: judged by the worker runner (a crash, a hang)
};

// Judges each run, the second's and the tuned ones' detail saying so.
template <RunCheck check>
Detail eachRun(const Record& r) {
  // The first run is judged before the others, so a fault common to all is reported once, without
  // a prefix. A RunCheck sees one run at a time; comparing runs takes a plain Check such as
  // deterministic.
  if (auto d = check(r, r.first)) return d;
  if (auto d = check(r, r.second)) return "second run: " + *d;
  // Both tuned runs are optional; an empty one is passed over and counts as no finding.
  for (const std::optional<RunRecord>* tuned : {&r.tunedFirst, &r.tunedSecond})
    if (*tuned)
      if (auto d = check(r, **tuned)) return "tuned run: " + *d;
  return std::nullopt;
}

// Splits a recorded exception among the checks by its kind: each caller answers for its own kind
// and gets nullopt for another, so one exception is reported under a single name.
Detail thrownAs(const std::optional<Thrown>& thrown, Thrown::Kind kind) {
  if (thrown && thrown->kind == kind) return thrown->detail;
  return std::nullopt;
}

Detail noOtherException(const Record&, const RunRecord& run) {
  return thrownAs(run.thrown, Thrown::Kind::Other);
}

Detail hostAcceptsArguments(const Record&, const RunRecord& run) {
  return thrownAs(run.thrown, Thrown::Kind::Argument);
}

// No index past the block's ports, dialog parameters, run-time parameters or sample times: the
// length of each list a call's kind indexes (data type identifiers are no list of the block).
Detail indexWithinBlock(const Record&, const RunRecord& run) {
  // An index that ended the run by an exception is reported with the exception's own text; the
  // journal scan below catches those that did not.
  if (auto d = thrownAs(run.thrown, Thrown::Kind::Index)) return d;
  const std::pair<CallKind, std::size_t> lists[] = {
      {CallKind::InputPort, run.inputs.size()}, {CallKind::OutputPort, run.outputs.size()},
      {CallKind::DialogParameter, run.params},  {CallKind::RunTimeParameter, run.runTimeParams},
      {CallKind::SampleTime, run.sampleTimes},
  };
  // Calls of a kind with no row in lists go unjudged. Valid indexes run from 0 to count - 1: with
  // two input ports, an InputPort call with index 2 is a finding, and so is index -1.
  for (const HostCall& c : run.journal.calls())
    for (const auto& [kind, count] : lists)
      if (c.kind == kind && (c.index < 0 || static_cast<std::size_t>(c.index) >= count))
        return fmt::format("{}({}): the block has {} {}(s)", c.function, c.index, count,
                           callKindName(kind));
  return std::nullopt;
}

// A diagnostic is attributed "<class>/<method>" and has a catalog text that fits its arguments.
Detail wellFormed(const Subject& subject, const Raised& r, const std::string& method) {
  // For class "Gain" and method "setup" the identifier has to be "Gain/setup". A direct one is
  // exempt from this comparison but still goes through the catalog check.
  const std::string expected = subject.className + "/" + method;
  if (!r.direct && r.identifier != expected)
    return fmt::format("{} is attributed \"{}\", not \"{}\"", raisedText(r), r.identifier,
                       expected);
  // The argument count is passed along so that the catalog text is checked against this very use
  // of it. Only the first problem is reported.
  const std::vector<std::string> problems =
      checkCatalog({{r.catalog(), r.key(), r.msg.arguments().size()}});
  if (!problems.empty()) return raisedText(r) + ": " + problems.front();
  return std::nullopt;
}

Detail oneDiagnostic(const Record& rec, const RunRecord& run) {
  // A foreign exception is left to the checks built on thrownAs, so it does not also show up here
  // as a wrong count.
  if (run.thrown) return std::nullopt;
  if (run.raised) {
    if (auto v = wellFormed(rec.subject, *run.raised, run.phase)) return v;
    // A direct one must come with no diagnostic made, any other with exactly one. A block that
    // makes a diagnostic, drops it and raises another reaches 2 and is reported.
    const long expected = run.raised->direct ? 0 : 1;
    if (run.diagnosticsMade != expected)
      return fmt::format("{}, but {} diagnostic(s) were made for it", run.outcome,
                         run.diagnosticsMade);
  } else if (run.diagnosticsMade != 0) {
    // Nothing was raised, yet a diagnostic was made, so the block swallowed it. This is judged for
    // a passing set-up and for one that stopped.
    return fmt::format("set-up {} but {} diagnostic(s) were made and not raised",
                       run.passed ? "passed" : "stopped at setup", run.diagnosticsMade);
  } else if (run.passed && run.errorStatus) {
    return "set-up passed with an error status pending: " + *run.errorStatus;
  }
  // A diagnostic raised during the simulation is judged for its form alone, against the method
  // recorded in raisedIn, not for how many were made.
  if (run.simulation.raised)
    return wellFormed(rec.subject, *run.simulation.raised, run.simulation.raisedIn);
  return std::nullopt;
}

// Which attributes are decided on a port.
struct Decided {
  bool type, size, complexity, frame, time;
};
// An attribute that still holds its inherited marker counts as open. The size needs both the width
// and the dimensions: dims {3, -1} or an empty list leave it open even when the width is known.
Decided decided(const Port& p) {
  bool dimsOpen = p.dims.empty();
  for (int d : p.dims) dimsOpen |= d < 0;
  return {p.dataType != -1, p.width != -1 && !dimsOpen,
          p.complexity != sysobj::SIGNAL_COMPLEXITY_INHERITED,
          p.frame != sysobj::SIGNAL_FRAMES_INHERITED, p.sampleTime != -1.0};
}

// The first attribute of `p` left open where `required` says it must be decided.
const char* openAttribute(const Port& p, const Decided& required) {
  // An attribute that is not required is skipped, however open it is. The fixed order decides
  // which one is named when several are open: with type and size both missing, the answer is "data
  // type".
  const Decided d = decided(p);
  if (required.type && !d.type) return "data type";
  if (required.size && !d.size) return "size";
  if (required.complexity && !d.complexity) return "complexity";
  if (required.frame && !d.frame) return "frame setting";
  if (required.time && !d.time) return "sample time";
  return nullptr;
}

Detail widthIsProduct(const Port& o, std::size_t i) {
  // An open size has no product to compare. Past this point dims is not empty and holds no
  // negative entry.
  if (!decided(o).size) return std::nullopt;
  long long product = 1;
  // Dimensions {3, 4} give 12. The zero test comes first because the limit is divided by d. A
  // product that would pass 2^40 turns to -1 and stays negative while later dimensions are
  // positive, so it does not match a width of 0 or more.
  for (int d : o.dims) product = d == 0 || product <= (1LL << 40) / d ? product * d : -1;
  if (o.width == product) return std::nullopt;
  return fmt::format("output {} has width {} but dimensions {}", i, o.width, dimsText(o.dims));
}

// Outputs decided after a passing set-up, except attributes open on every input.
Detail outputsSettled(const Record&, const RunRecord& run) {
  // A set-up that stopped or threw may leave attributes open, so only a completed pass is judged.
  if (!run.passed || run.thrown) return std::nullopt;
  Decided required{true, true, true, true, true};
  for (const Port& p : run.inputs) {
    const Decided d = decided(p);
    required = {required.type && d.type, required.size && d.size,
                required.complexity && d.complexity, required.frame && d.frame,
                required.time && d.time};
  }
  // A host that asks for sizes only does not ask for types: the library leaves them open then.
  required.type = required.type && run.simMode != sysobj::SS_SIMMODE_SIZES_CALL_ONLY;
  for (std::size_t i = 0; i < run.outputs.size(); ++i) {
    if (const char* open = openAttribute(run.outputs[i], required))
      return fmt::format("output {}'s {} is still open after set-up passed", i, open);
    // The width is compared even when the size was not required of this output; widthIsProduct
    // itself steps over an open one.
    if (auto v = widthIsProduct(run.outputs[i], i)) return v;
  }
  return std::nullopt;
}

// The strict level: every attribute of every port decided after a passing set-up.
Detail everyPortDecided(const Record& rec, const RunRecord& run) {
  // Unlike outputsSettled, this makes no allowance for what the inputs left open, and it judges
  // nothing unless rec.strict is set.
  if (!rec.strict || !run.passed || run.thrown) return std::nullopt;
  // In a sizes-only run the data type may stay open; the other four attributes are still demanded
  // of inputs and outputs alike.
  Decided all{run.simMode != sysobj::SS_SIMMODE_SIZES_CALL_ONLY, true, true, true, true};
  for (const auto* ports : {&run.inputs, &run.outputs})
    for (std::size_t i = 0; i < ports->size(); ++i)
      if (const char* open = openAttribute((*ports)[i], all))
        return fmt::format("{} {}'s {} is still open after set-up passed",
                           ports == &run.inputs ? "input" : "output", i, open);
  return std::nullopt;
}

// Each entry brings its own leading line break, so the result can follow a colon directly. An
// empty list gives an empty string.
std::string listing(const std::vector<std::string>& left) {
  std::string s;
  for (const std::string& o : left) s += "\n  " + o;
  return s;
}

Detail nothingOutstanding(const Record&, const RunRecord& run) {
  // The outcome goes into the text below so that the reader sees which path, passed or failed,
  // left the objects behind.
  if (run.left.empty()) return std::nullopt;
  return fmt::format("after \"{}\", once the block was gone:{}", run.outcome, listing(run.left));
}

// Accepts an index past the end because one journal may be a prefix of the other: with 4 and 5
// calls they part at index 4, where the shorter gives "(no call)" and the longer its extra call.
std::string callText(const std::vector<HostCall>& calls, std::size_t k) {
  if (k >= calls.size()) return "(no call)";
  return fmt::format("{}({}) = {}", calls[k].function, calls[k].index, calls[k].value);
}

// Element `e` of output `o` (counting every step's): whether a run and its twin of other poison
// each left it unwritten (a byte holds each run's poison).
bool holdsPoison(const SimulationRecord& a, const SimulationRecord& b, std::size_t o,
                 std::size_t e) {
  // The element size of `a` serves both buffers, so callers must have had comparableOutputs answer
  // true first.
  const std::size_t size = a.elementSizes[o];
  const unsigned char* x = a.outputs[o].data() + e * size;
  const unsigned char* y = b.outputs[o].data() + e * size;
  bool any = false;
  // The same byte has to hold a's poison in `a` and b's in `b`. A byte written alike in both runs
  // can match at most one of two different poisons, so a value that happens to equal a poison is
  // not taken for an unwritten one. One such byte marks the whole element.
  for (std::size_t k = 0; k < size; ++k) any |= x[k] == a.poison && y[k] == b.poison;
  return any;
}

// Whether the step of element `e` had to write it: only a step at which the output's sample time
// hits must (between hits a host's buffer keeps what the block wrote last).
bool mustBeWritten(const SimulationRecord& a, std::size_t o, std::size_t e) {
  const std::size_t size = a.elementSizes[o];
  // The buffer holds the steps one after another. With 96 bytes, 8-byte elements and 4 steps,
  // perStep is 3 and element 7 belongs to step 2. The two tests for zero keep the divisions valid
  // and fall back to step 0.
  const std::size_t perStep =
      a.steps > 0 ? a.outputs[o].size() / size / static_cast<std::size_t>(a.steps) : 0;
  const std::size_t step = perStep > 0 ? e / perStep : 0;
  // A step without a hit entry counts as one that must write, so a short hit list makes the check
  // stricter, not looser.
  return step >= a.outputHits[o].size() || a.outputHits[o][step];
}

// The gate before an element-wise comparison: with equal output counts, element sizes and byte
// lengths, an offset valid in one run is valid in the other. When it answers false, the element
// comparison is left out without a finding.
bool comparableOutputs(const SimulationRecord& a, const SimulationRecord& b) {
  return a.stepped && b.stepped && a.outputs.size() == b.outputs.size() &&
         a.elementSizes == b.elementSizes &&
         std::equal(a.outputs.begin(), a.outputs.end(), b.outputs.begin(),
                    [](const auto& x, const auto& y) { return x.size() == y.size(); });
}

// How the sweep's run that refused nothing must end: as the run it repeats (the tuned one, with
// its valid tunings, when there is one) ended its simulation, with no diagnostic when it passed.
struct SweepEnd {
  std::string phase;
  std::string key;
};
std::optional<SweepEnd> sweepEnd(const Record& r) {
  const SimulationRecord& sim = r.tunedFirst ? r.tunedFirst->simulation : r.first.simulation;
  // The first valid tuning that did not pass decides the expected end, ahead of sim.raised;
  // refused invalid values are ignored. A result of nullopt means that the run should finish
  // without a diagnostic.
  for (const TuningRecord& t : sim.tunings)
    if (t.tuning.valid && !t.result.passed())
      return SweepEnd{t.result.phase, t.result.raised ? t.result.raised->key() : ""};
  if (sim.raised) return SweepEnd{sim.raisedIn, sim.raised->key()};
  return std::nullopt;
}

Detail deterministic(const Record& r) {
  // Differences are sought from coarse to fine: the outcome, then the journal, then the output
  // bytes. The first one found is the whole finding.
  if (r.first.outcome != r.second.outcome)
    return fmt::format("first run: {}; second run: {}", r.first.outcome, r.second.outcome);
  if (!(r.first.journal == r.second.journal)) {
    const auto& x = r.first.journal.calls();
    const auto& y = r.second.journal.calls();
    std::size_t i = 0;
    while (i < x.size() && i < y.size() && x[i] == y[i]) ++i;
    return fmt::format("the journals part at call {}: {} and then {}", i, callText(x, i),
                       callText(y, i));
  }
  const SimulationRecord& a = r.first.simulation;
  if (!comparableOutputs(a, r.second.simulation)) return std::nullopt;
  for (std::size_t o = 0; o < a.outputs.size(); ++o) {
    const std::size_t size = a.elementSizes[o];
    // Unwritten elements differ between the runs because the poisons do, so they are skipped here;
    // everyOutputElementWritten knows whether the step had to write them. The rest is compared as
    // raw bytes, so 0.0 and -0.0 count as different.
    for (std::size_t e = 0; e * size < a.outputs[o].size(); ++e)
      if (!holdsPoison(a, r.second.simulation, o, e) &&
          std::memcmp(a.outputs[o].data() + e * size,
                      r.second.simulation.outputs[o].data() + e * size, size) != 0)
        return fmt::format("output {} element {} differs between two runs", o, e);
  }
  if (r.sweep && !r.sweep->runs.empty() && r.sweep->runs.back().injected == 0) {
    // The run that needed no refusal ends as the run it repeats did.
    const kelvo::test::SweepOutcome& o = r.sweep->runs.back().outcome;
    const std::optional<SweepEnd> expected = sweepEnd(r);
    // With an expected end, both the key and the phase must match. Without one, the run must have
    // returned with no phase set.
    const bool same =
        expected ? o.raised && o.raised->key() == expected->key && o.phase == expected->phase
                 : o.returned && o.phase.empty();
    if (!same)
      return "the sweep's run that refused nothing ended otherwise than the first run" +
             (o.raised ? ": " + o.phase + " raised " + raisedText(*o.raised) : std::string());
  }
  return std::nullopt;
}

// The reported element number runs over all steps: with 3 elements per step, element 7 is element
// 1 of step 2. `runs` is the prefix that tells the tuned pair from the plain one.
Detail unwrittenElement(const SimulationRecord& a, const SimulationRecord& b, const char* runs) {
  if (!comparableOutputs(a, b)) return std::nullopt;
  for (std::size_t o = 0; o < a.outputs.size(); ++o)
    for (std::size_t e = 0; e * a.elementSizes[o] < a.outputs[o].size(); ++e)
      if (holdsPoison(a, b, o, e) && mustBeWritten(a, o, e))
        return fmt::format("{}output {} element {} (counting every step's) was not wholly written",
                           runs, o, e);
  return std::nullopt;
}

// Every output element written after every step, in the two runs and in the two tuned ones.
Detail everyOutputElementWritten(const Record& r) {
  if (auto d = unwrittenElement(r.first.simulation, r.second.simulation, "")) return d;
  // Both tuned runs are needed, since one buffer alone cannot tell poison from a written byte of
  // the same value.
  if (r.tunedFirst && r.tunedSecond)
    return unwrittenElement(r.tunedFirst->simulation, r.tunedSecond->simulation, "tuned run: ");
  return std::nullopt;
}

// This check and the next two pass on what the simulation recorded: an empty optional means
// nothing was seen, a filled one is already the finding's text.
Detail noOutputOverrun(const Record&, const RunRecord& run) { return run.simulation.overrun; }
Detail inputsUnchanged(const Record&, const RunRecord& run) { return run.simulation.inputWritten; }
Detail noStepAcquisition(const Record&, const RunRecord& run) { return run.simulation.acquired; }

// "tuning parameter 1 to 2.5 before step 2".
std::string tuningText(const TuningRecord& t) {
  return fmt::format("tuning parameter {} to {} before step {}", t.tuning.param,
                     valueText(t.tuning.value), t.tuning.beforeStep);
}

// Judges each tuning of the first tuned run (the second repeats it with other poison).
template <Detail (*check)(const Record&, const TuningRecord&)>
Detail eachTuning(const Record& r) {
  // Without a tuned run there is no tuning to judge, so the invariants built on this hold.
  if (!r.tunedFirst) return std::nullopt;
  for (const TuningRecord& t : r.tunedFirst->simulation.tunings)
    if (auto d = check(r, t)) return d;
  return std::nullopt;
}

Detail validTuningPasses(const Record&, const TuningRecord& t) {
  // Only a valid value that was refused is a finding; what becomes of invalid values is left to
  // the other tuning checks.
  if (!t.tuning.valid || t.result.passed()) return std::nullopt;
  return fmt::format("{}, a valid value: {}", tuningText(t), t.result.describe());
}

Detail tuningOneDiagnostic(const Record& r, const TuningRecord& t) {
  const auto made = [&](long expected) -> Detail {
    if (t.diagnosticsMade == expected) return std::nullopt;
    return fmt::format("{}: {}, but {} diagnostic(s) were made", tuningText(t), t.result.describe(),
                       t.diagnosticsMade);
  };
  // A tuning that passed, or was refused without raising, must have made 0 diagnostics. One that
  // raised is judged for its form first and then for its count, with the same numbers as in
  // oneDiagnostic.
  if (t.result.passed() || !t.result.raised) return made(0);
  if (auto d = wellFormed(r.subject, *t.result.raised, t.result.phase))
    return tuningText(t) + ": " + *d;
  return made(t.result.raised->direct ? 0 : 1);
}

Detail tuningLeaksNothing(const Record&, const TuningRecord& t) {
  if (t.left.empty()) return std::nullopt;
  return fmt::format("{} ({}) left outstanding once the block was gone:{}", tuningText(t),
                     t.result.passed() ? "passed" : "refused", listing(t.left));
}

// After a refused tuning the outputs of each step up to the next tuning equal the untuned run's.
Detail refusedTuningKeepsState(const Record& r, const TuningRecord& t) {
  if (t.result.passed()) return std::nullopt;
  const SimulationRecord& tuned = r.tunedFirst->simulation;
  const SimulationRecord& plain = r.first.simulation;
  // The runs must agree in output count and element sizes to be compared, and plain.steps is a
  // divisor below.
  if (tuned.outputs.size() != plain.outputs.size() || tuned.elementSizes != plain.elementSizes ||
      plain.steps == 0)
    return std::nullopt;
  int until = std::min(tuned.steps, plain.steps);
  // The window closes at the nearest later tuning. With a refusal before step 2, another tuning
  // before step 5 and 8 steps in both runs, steps 2, 3 and 4 are compared.
  for (const TuningRecord& later : tuned.tunings)
    if (later.tuning.beforeStep > t.tuning.beforeStep)
      until = std::min(until, later.tuning.beforeStep);
  for (std::size_t o = 0; o < tuned.outputs.size(); ++o) {
    // The bytes of one step of this output: 96 bytes over 8 steps give 12, so step 3 starts at
    // byte 36.
    const std::size_t stepBytes = plain.outputs[o].size() / static_cast<std::size_t>(plain.steps);
    for (int s = t.tuning.beforeStep; s < until; ++s) {
      const std::size_t at = static_cast<std::size_t>(s) * stepBytes;
      if (std::memcmp(tuned.outputs[o].data() + at, plain.outputs[o].data() + at, stepBytes) != 0)
        return fmt::format(
            "{} was refused ({}), but output {} at step {} differs from the same run never tuned",
            tuningText(t), t.result.describe(), o, s);
    }
  }
  return std::nullopt;
}

Detail outOfMemoryHandled(const Record& r) {
  if (!r.sweep) return std::nullopt;
  // An exception that broke off the sweep is reported ahead of the single runs. The last recorded
  // plan, if there is one, goes in front to tell how far the sweep had come.
  if (r.sweep->thrown) {
    const std::string plan = r.sweep->runs.empty() ? "" : r.sweep->runs.back().plan + ", then ";
    return plan + r.sweep->thrown->detail +
           (r.sweep->left.empty() ? "" : "; left outstanding:" + listing(r.sweep->left));
  }
  for (const SweptRun& run : r.sweep->runs)
    if (auto d = sweepRunProblem(r.subject, run)) return d;
  return std::nullopt;
}

// checkOne walks the rows from the top, so moving one can change which name is reported. Some rows
// rely on others: oneDiagnostic stays silent on exceptions that the rows above it report, and
// deterministic skips unwritten elements that everyOutputElementWritten judges.
const Invariant kInvariants[] = {
    {"noOtherException",
     "nothing but a diagnostic leaves a method of the block (the kit's own errors included, "
     "except those of indexWithinBlock and hostAcceptsArguments).",
     eachRun<noOtherException>},
    {"indexWithinBlock",
     "no port, dialog parameter, run-time parameter or sample time index beyond the block's was "
     "asked for.",
     eachRun<indexWithinBlock>},
    {"hostAcceptsArguments", "no block-side setter was refused (the kit's ArgumentError).",
     eachRun<hostAcceptsArguments>},
    {"oneDiagnostic",
     "set-up passes, or stops with exactly one well-formed diagnostic, and a passing set-up made "
     "no diagnostic it swallowed and left no error status.",
     eachRun<oneDiagnostic>},
    {"outputsSettled",
     "after a passing set-up every output attribute is decided, unless it is open on every "
     "input, and each output's width is the product of its dimensions.",
     eachRun<outputsSettled>},
    {"everyPortDecided",
     "(strict level only) after a passing set-up every attribute of every port, inputs "
     "included, is decided.",
     eachRun<everyPortDecided>},
    {"nothingOutstanding", "no host object is left once the block is gone, passed or failed.",
     eachRun<nothingOutstanding>},
    {"deterministic",
     "the configuration run again gives the same outcome, the same journal and the same outputs.",
     deterministic},
    {"everyOutputElementWritten",
     "after every simulation step every element of every output was written.",
     everyOutputElementWritten},
    {"noOutputOverrun",
     "no step writes past the end of an output buffer (the guard bytes after each stay as the "
     "check left them).",
     eachRun<noOutputOverrun>},
    {"inputsUnchanged", "no step changes an input buffer or writes past its end.",
     eachRun<inputsUnchanged>},
    {"noStepAcquisition",
     "no step acquires a host object (an allocation, an array, a text, a diagnostic other than "
     "the one it raises), unless ConformanceMethods::stepsMayAcquire.",
     eachRun<noStepAcquisition>},
    {"validTuningPasses",
     "tuning a tunable parameter to one of its valid values between steps passes "
     "checkParameters and updateRuntimeParameters.",
     eachTuning<validTuningPasses>},
    {"tuningOneDiagnostic",
     "a tuning passes having made no diagnostic it swallowed, or is refused with exactly one "
     "well-formed diagnostic.",
     eachTuning<tuningOneDiagnostic>},
    {"tuningLeaksNothing",
     "nothing a tuning acquired, passed or refused, is left once the block is gone.",
     eachTuning<tuningLeaksNothing>},
    {"refusedTuningKeepsState",
     "after a refused tuning the block runs as if it had never been tuned: the following outputs "
     "equal those of the same run never tuned.",
     eachTuning<refusedTuningKeepsState>},
    {"outOfMemoryHandled",
     "for a sample of passing configurations, every refused host acquisition of set-up, start, "
     "the steps and a valid tuning ends in \"memoryAllocationFailed\", the host's "
     "std::bad_alloc or a diagnostic of one of the block's own catalogs, with nothing "
     "outstanding.",
     outOfMemoryHandled},
    {"noCrash",
     "no configuration ends the process that runs it (a signal, an unhandled exception), which "
     "worker processes turn into a finding.",
     nullptr},
    {"withinTimeLimit", "no phase, step or tuning runs past ConformanceOptions::timeLimit.",
     nullptr},
};

}  // namespace

std::optional<std::string> sweepRunProblem(const Subject& subject, const SweptRun& run) {
  const kelvo::test::SweepOutcome& o = run.outcome;
  auto problem = [&](const std::string& what) { return run.plan + ": " + what; };
  // Leftovers are judged before the early return below, so they count even for a run in which
  // nothing was refused.
  if (!run.left.empty())
    return problem("left outstanding once the block was gone:" + listing(run.left));
  if (run.injected == 0) return std::nullopt;  // judged by "deterministic"
  if (o.raised) {
    // Two kinds of diagnostic are accepted: the key memoryAllocationFailed from whichever catalog,
    // and any key from one of the block's own catalogs. Either still has to be well formed for the
    // phase that raised it.
    const bool own = std::find(subject.ownCatalogs.begin(), subject.ownCatalogs.end(),
                               o.raised->catalog()) != subject.ownCatalogs.end();
    if (o.raised->key() != "memoryAllocationFailed" && !own)
      return problem(o.phase + " raised " + raisedText(*o.raised));
    if (const auto d = wellFormed(subject, *o.raised, o.phase)) return problem(*d);
  } else if (o.returned && o.phase.empty() && !run.refusedAfterSetUp) {
    // The refusal fell within set-up, yet the run returned with no phase set, so the block went on
    // without what it was denied. An end that neither raised nor returned is not reported here.
    return problem("set-up passed although the host refused it");
  }
  return std::nullopt;
}

bool judgedBySweep(const std::string& invariant) {
  // The comparison is by content, as one side is a std::string. An unknown name gives false, and
  // so do the rows with a null check.
  for (const Invariant& i : kInvariants)
    if (i.name == invariant) return i.check == outOfMemoryHandled;
  return false;
}

Outcome checkOne(const Subject& subject, const Configuration& configuration,
                 const ConformanceMethods& methods, const ConformanceOptions& options, bool sweep) {
  // The block is run inside record; the checks below only read the result, so their order cannot
  // influence the runs.
  const Record r = record(subject, configuration, methods, options, sweep);
  Outcome outcome;
  outcome.passedSetUp = r.first.passed && !r.first.thrown;
  outcome.stepped = r.first.simulation.stepped;
  outcome.tuned = r.tunedFirst.has_value();
  outcome.swept = r.sweep.has_value();
  // The furthest stage wins: a configuration both tuned and swept gives "swept", and one that was
  // neither keeps the first run's own endedAt.
  outcome.endedAt = outcome.swept ? "swept" : outcome.tuned ? "tuned" : r.first.endedAt;
  // Once a violation is set, the remaining checks are no longer called. Rows with a null check are
  // passed over, since there is no function to call.
  for (const Invariant& i : kInvariants)
    if (i.check != nullptr && !outcome.violation)
      if (auto detail = i.check(r)) outcome.violation = Violation{i.name, std::move(*detail)};
  return outcome;
}

}  // namespace kelvo::host::conformance_detail

namespace kelvo::host {

std::vector<ConformanceInvariant> conformanceInvariants() {
  std::vector<ConformanceInvariant> list;
  // Rows with a null check are listed too, and the result keeps the table's order.
  for (const auto& i : conformance_detail::kInvariants) list.push_back({i.name, i.contract});
  return list;
}

}  // namespace kelvo::host
