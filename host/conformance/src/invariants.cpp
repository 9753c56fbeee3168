// One configuration's runs and the invariants they must keep, one function each.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "conformance_internal.h"
#include "kelvo_host/gtest.h"

namespace kelvo::host::conformance_detail {
namespace {

// --- one run ---

// The phases of `methods`, each telling `phase` when it starts, so that an exception that is not
// a diagnostic can be placed.
ConformanceMethods tracked(const ConformanceMethods& methods, std::string& phase) {
  ConformanceMethods m = methods;
  auto track = [&phase](BlockMethods::Method& method, const char* name) {
    if (method)
      method = [&phase, name, f = method](sysobj::SysObjAdaptorSFun* S) {
        phase = name;
        f(S);
      };
  };
  if (m.setup)
    m.setup = [&phase, f = methods.setup](sysobj::SysObjAdaptorSFun* S) {
      phase = "setup";
      return f(S);
    };
  track(m.checkParameters, "setup (checkParameters)");
  track(m.setPortDataTypes, "setPortDataTypes");
  track(m.setPortDimensions, "setPortDimensions");
  track(m.setPortComplexity, "setPortComplexity");
  track(m.setPortSampleTimes, "setPortSampleTimes");
  track(m.createRuntimeParameters, "createRuntimeParameters");
  return m;
}

// What one run did and saw.
struct Run {
  std::string outcome;  // "passed", "<phase> raised ...", "threw ..."
  std::optional<Violation> violation;
  Journal journal;
  bool passed = false;
  bool stepped = false;
  // Every output element after every step, as bytes, and the element size of each output.
  std::vector<std::vector<unsigned char>> outputs;
  std::vector<std::size_t> elementSizes;
};

std::string raisedText(const Raised& r) {
  std::string s = r.catalog() + ":" + r.key() + "(";
  for (std::size_t i = 0; i < r.msg.arguments().size(); ++i)
    s += (i ? ", " : "") + argumentText(r.msg.arguments()[i]);
  return s + ") [" + r.identifier + "]";
}

// --- the invariants ---

// A diagnostic must be attributed to the block's class and the running method, and have a catalog
// text whose placeholders fit its arguments.
std::optional<Violation> diagnosticIsWellFormed(const Subject& subject, const Raised& r,
                                                const std::string& method) {
  const std::string expected = subject.className + "/" + method;
  if (!r.direct && r.identifier != expected)
    return Violation{"oneDiagnostic", fmt::format("{} is attributed \"{}\", not \"{}\"",
                                                  raisedText(r), r.identifier, expected)};
  const std::vector<std::string> problems =
      checkCatalog({{r.catalog(), r.key(), r.msg.arguments().size()}});
  if (!problems.empty()) return Violation{"oneDiagnostic", raisedText(r) + ": " + problems.front()};
  return std::nullopt;
}

// Set-up passes, or stops with exactly one well-formed diagnostic; a passing set-up swallowed no
// diagnostic and left no error status.
std::optional<Violation> oneDiagnostic(const Subject& subject, const SetUpResult& r,
                                       long diagnosticsMade, const BlockState& state) {
  if (r.raised) {
    if (auto v = diagnosticIsWellFormed(subject, *r.raised, r.phase)) return v;
    const long expected = r.raised->direct ? 0 : 1;
    if (diagnosticsMade != expected)
      return Violation{"oneDiagnostic",
                       fmt::format("{} raised {}, but {} diagnostics were made for it", r.phase,
                                   raisedText(*r.raised), diagnosticsMade)};
    return std::nullopt;
  }
  if (diagnosticsMade != 0)
    return Violation{"oneDiagnostic",
                     fmt::format("set-up {} but {} diagnostic(s) were made and not raised",
                                 r.passed() ? "passed" : "stopped at setup", diagnosticsMade)};
  if (r.passed() && state.errorStatus != nullptr)
    return Violation{"oneDiagnostic", std::string("set-up passed with an error status pending: ") +
                                          state.errorStatus};
  return std::nullopt;
}

// No index past the block's ports, dialog parameters, run-time parameters or sample times was
// asked for.
std::optional<Violation> indexWithinBlock(const Journal& journal, const BlockState& state) {
  // The length of each list a call's kind indexes; data type identifiers are no list of the block.
  const std::pair<CallKind, std::size_t> lists[] = {
      {CallKind::InputPort, state.inputs.size()},
      {CallKind::OutputPort, state.outputs.size()},
      {CallKind::DialogParameter, state.params.size()},
      {CallKind::RunTimeParameter, state.runTimeParams.size()},
      {CallKind::SampleTime, state.sampleTimes.size()},
  };
  for (const HostCall& c : journal.calls())
    for (const auto& [kind, count] : lists)
      if (c.kind == kind && (c.index < 0 || static_cast<std::size_t>(c.index) >= count))
        return Violation{"indexWithinBlock",
                         fmt::format("{}({}): the block has {} {}(s)", c.function, c.index, count,
                                     callKindName(kind))};
  return std::nullopt;
}

// After a passing set-up every output attribute is decided (unless it is open on every input, so
// nothing could settle it), and each width is the product of its dimensions.
std::optional<Violation> outputsSettled(const BlockState& state) {
  auto everyInput = [&](auto decided) {
    for (const Port& p : state.inputs)
      if (!decided(p)) return false;
    return true;
  };
  // A host that asks for sizes only does not ask for types: the library leaves them open then.
  const bool types = state.simMode != sysobj::SS_SIMMODE_SIZES_CALL_ONLY &&
                     everyInput([](const Port& p) { return p.dataType != -1; });
  const bool sizes = everyInput([](const Port& p) { return p.width != -1; });
  const bool complexities =
      everyInput([](const Port& p) { return p.complexity != sysobj::SIGNAL_COMPLEXITY_INHERITED; });
  const bool frames =
      everyInput([](const Port& p) { return p.frame != sysobj::SIGNAL_FRAMES_INHERITED; });
  const bool times = everyInput([](const Port& p) { return p.sampleTime != -1.0; });
  for (std::size_t i = 0; i < state.outputs.size(); ++i) {
    const Port& o = state.outputs[i];
    auto open = [&](const char* what) {
      return Violation{"outputsSettled",
                       fmt::format("output {}'s {} is still open after set-up passed", i, what)};
    };
    bool dimsOpen = o.dims.empty();
    long long product = 1;
    for (int d : o.dims) {
      if (d < 0) dimsOpen = true;
      if (d >= 0) product = std::min(product * d, std::numeric_limits<int>::max() + 1LL);
    }
    if (types && o.dataType == -1) return open("data type");
    if (sizes && (o.width == -1 || dimsOpen)) return open("size");
    if (complexities && o.complexity == sysobj::SIGNAL_COMPLEXITY_INHERITED)
      return open("complexity");
    if (frames && o.frame == sysobj::SIGNAL_FRAMES_INHERITED) return open("frame setting");
    if (times && o.sampleTime == -1.0) return open("sample time");
    if (!dimsOpen && o.width != product)
      return Violation{
          "outputsSettled",
          fmt::format("output {} has width {} but dimensions of {} elements", i, o.width, product)};
  }
  return std::nullopt;
}

// --- simulation steps ---

enum class Fill { Zeros, Ones, Max, Min, NaN, Inf };
constexpr Fill kStepFills[] = {Fill::Zeros, Fill::Ones, Fill::Zeros, Fill::Max,
                               Fill::Ones,  Fill::NaN,  Fill::Min,   Fill::Inf};

// One element of type `id` (of `size` bytes) filled as `fill` says: extremes of the type, NaN and
// Inf for floating point (the largest value for the others).
void fillElement(unsigned char* at, int id, std::size_t size, Fill fill) {
  if (id == BUILTIN_DTYPE_DOUBLE || id == BUILTIN_DTYPE_SINGLE) {
    double v = 0;
    switch (fill) {
      case Fill::Zeros:
        v = 0;
        break;
      case Fill::Ones:
        v = 1;
        break;
      case Fill::Max:
        v = id == BUILTIN_DTYPE_DOUBLE ? std::numeric_limits<double>::max()
                                       : std::numeric_limits<float>::max();
        break;
      case Fill::Min:
        v = id == BUILTIN_DTYPE_DOUBLE ? -std::numeric_limits<double>::max()
                                       : -std::numeric_limits<float>::max();
        break;
      case Fill::NaN:
        v = std::numeric_limits<double>::quiet_NaN();
        break;
      case Fill::Inf:
        v = std::numeric_limits<double>::infinity();
        break;
    }
    if (id == BUILTIN_DTYPE_DOUBLE) {
      std::memcpy(at, &v, sizeof v);
    } else {
      const auto f = static_cast<float>(v);
      std::memcpy(at, &f, sizeof f);
    }
    return;
  }
  std::memset(at, 0, size);
  const bool isUnsigned = id == BUILTIN_DTYPE_UINT8 || id == BUILTIN_DTYPE_UINT16 ||
                          id == BUILTIN_DTYPE_UINT32 || id == BUILTIN_DTYPE_BOOLEAN;
  switch (fill) {
    case Fill::Zeros:
      break;
    case Fill::Ones:
      at[0] = 1;
      break;
    case Fill::Max:
    case Fill::NaN:
    case Fill::Inf:
      if (id == BUILTIN_DTYPE_BOOLEAN) {
        at[0] = 1;
        break;
      }
      std::memset(at, 0xFF, size);
      if (!isUnsigned) at[size - 1] = 0x7F;
      break;
    case Fill::Min:
      if (!isUnsigned) at[size - 1] = 0x80;
      break;
  }
}

struct Buffer {
  int id = 0;
  std::size_t elementSize = 0;  // bytes of one element, both parts of a complex one
  std::size_t elements = 0;
  std::vector<unsigned char> bytes;
};

// A buffer for a settled port; nothing when its type or width is open or unknown to the host.
std::optional<Buffer> bufferFor(const Port& p) {
  if (p.dataType == -1 || p.width < 0) return std::nullopt;
  const int size = sysobj::ssGetDataTypeSize(nullptr, p.dataType);
  if (size <= 0) return std::nullopt;
  Buffer b;
  b.id = p.dataType;
  b.elementSize = static_cast<std::size_t>(size) * (p.complexity == sysobj::SIGNAL_COMPLEX ? 2 : 1);
  b.elements = static_cast<std::size_t>(p.width);
  b.bytes.assign(b.elementSize * b.elements, 0);
  return b;
}

// Runs the configured number of steps: inputs filled per step, outputs poisoned with `poison`
// first; records every output after every step. A diagnostic raised by start or a step ends the
// simulation; it must be well formed.
std::optional<Violation> runSteps(const Subject& subject, Block& block,
                                  const ConformanceMethods& methods, int steps,
                                  unsigned char poison, Run& run) {
  std::vector<Buffer> inputs;
  std::vector<Buffer> outputs;
  for (const Port& p : block.state().inputs) {
    auto b = bufferFor(p);
    if (!b) return std::nullopt;
    inputs.push_back(std::move(*b));
  }
  for (const Port& p : block.state().outputs) {
    auto b = bufferFor(p);
    if (!b) return std::nullopt;
    outputs.push_back(std::move(*b));
  }
  run.stepped = true;
  for (const Buffer& b : outputs) run.elementSizes.push_back(b.elementSize);
  std::optional<Raised> raised;
  {
    ConformanceMethods::Step step;
    const MethodScope starting("start");
    raised = captureRaised([&] { step = methods.start(block); });
    if (raised) return diagnosticIsWellFormed(subject, *raised, "start");
    if (!step) return std::nullopt;
    const MethodScope stepping("step");
    for (int s = 0; s < steps; ++s) {
      const Fill fill = kStepFills[static_cast<std::size_t>(s) % std::size(kStepFills)];
      std::vector<const void*> in;
      std::vector<void*> out;
      for (Buffer& b : inputs) {
        const std::size_t part =
            b.elementSize / static_cast<std::size_t>(sysobj::ssGetDataTypeSize(nullptr, b.id));
        for (std::size_t e = 0; e < b.elements * part; ++e)
          fillElement(b.bytes.data() + e * (b.elementSize / part), b.id, b.elementSize / part,
                      fill);
        in.push_back(b.bytes.data());
      }
      for (Buffer& b : outputs) {
        std::fill(b.bytes.begin(), b.bytes.end(), poison);
        out.push_back(b.bytes.data());
      }
      raised = captureRaised([&] { step(in, out); });
      if (raised) return diagnosticIsWellFormed(subject, *raised, "step");
      for (std::size_t o = 0; o < outputs.size(); ++o) {
        if (run.outputs.size() <= o) run.outputs.emplace_back();
        run.outputs[o].insert(run.outputs[o].end(), outputs[o].bytes.begin(),
                              outputs[o].bytes.end());
      }
    }
  }
  return std::nullopt;
}

// --- the runs ---

// Builds the block, runs set-up (and steps), checks what one run shows, and gives back what it
// left in the ledger.
Run runOnce(const Subject& subject, const Configuration& configuration,
            const ConformanceMethods& methods, const ConformanceOptions& options,
            unsigned char poison) {
  Run run;
  const LedgerMark mark = ledgerMark();
  std::string phase = "building the block";
  {
    Block block(subject.className, subject.path);
    try {
      configuration.applyTo(block);
      const ConformanceMethods m = tracked(methods, phase);
      const std::size_t warningsBefore = warnings().size();
      const LedgerMark setUpMark = ledgerMark();
      const SetUpResult r = runSetUpPhases(block, m);
      const long made = acquiredSince(setUpMark, Resource::Diagnostic) -
                        static_cast<long>(warnings().size() - warningsBefore);
      run.outcome = r.passed() ? "passed" : r.describe();
      if (r.raised) run.outcome = r.phase + " raised " + raisedText(*r.raised);
      run.violation = indexWithinBlock(block.state().journal, block.state());
      if (!run.violation) run.violation = oneDiagnostic(subject, r, made, block.state());
      run.passed = r.passed();
      if (!run.violation && run.passed) run.violation = outputsSettled(block.state());
      if (!run.violation && run.passed && methods.start && options.steps > 0) {
        phase = "simulation";
        run.violation = runSteps(subject, block, methods, options.steps, poison, run);
        if (!run.violation) run.violation = indexWithinBlock(block.state().journal, block.state());
      }
    } catch (const IndexError& e) {
      run.violation = Violation{"indexWithinBlock", phase + ": " + e.what()};
    } catch (const ArgumentError& e) {
      run.violation = Violation{"hostAcceptsArguments", phase + ": " + e.what()};
    } catch (const std::exception& e) {
      run.violation = Violation{"noOtherException",
                                fmt::format("{} threw {}: {}", phase, typeid(e).name(), e.what())};
    } catch (...) {
      run.violation = Violation{"noOtherException", phase + " threw an exception of no known type"};
    }
    if (run.outcome.empty()) run.outcome = "threw";
    run.journal = block.state().journal;
  }
  const std::vector<HeldObject> left = heldSince(mark);
  if (!left.empty()) {
    std::string listing;
    for (const HeldObject& o : left) listing += "\n  " + o.describe();
    if (!run.violation)
      run.violation =
          Violation{"nothingOutstanding",
                    fmt::format("after \"{}\", once the block was gone:{}", run.outcome, listing)};
    releaseHeldSince(mark);
  }
  return run;
}

// The same configuration run again gives the same outcome, journal and outputs; an output element
// that still holds each run's poison was never written.
std::optional<Violation> deterministic(const Run& a, const Run& b, unsigned char poisonA,
                                       unsigned char poisonB) {
  if (a.outcome != b.outcome)
    return Violation{"deterministic",
                     fmt::format("first run: {}; second run: {}", a.outcome, b.outcome)};
  if (!(a.journal == b.journal)) {
    const auto& x = a.journal.calls();
    const auto& y = b.journal.calls();
    std::size_t i = 0;
    while (i < x.size() && i < y.size() && x[i] == y[i]) ++i;
    auto call = [](const std::vector<HostCall>& calls, std::size_t k) {
      if (k >= calls.size()) return std::string("(no call)");
      return fmt::format("{}({}) = {}", calls[k].function, calls[k].index, calls[k].value);
    };
    return Violation{"deterministic", fmt::format("the journals part at call {}: {} and then {}", i,
                                                  call(x, i), call(y, i))};
  }
  if (a.outputs.size() != b.outputs.size()) return std::nullopt;
  for (std::size_t o = 0; o < a.outputs.size(); ++o) {
    const std::size_t size = a.elementSizes[o];
    for (std::size_t e = 0; e * size < a.outputs[o].size(); ++e) {
      const unsigned char* x = a.outputs[o].data() + e * size;
      const unsigned char* y = b.outputs[o].data() + e * size;
      // A byte that holds each run's poison was not written (a part of a complex element, say).
      bool unwritten = false;
      for (std::size_t k = 0; k < size; ++k) unwritten |= x[k] == poisonA && y[k] == poisonB;
      if (unwritten)
        return Violation{"everyOutputElementWritten",
                         fmt::format("output {} element {} (counting every step's) was not wholly "
                                     "written",
                                     o, e)};
      if (std::memcmp(x, y, size) != 0)
        return Violation{"deterministic",
                         fmt::format("output {} element {} differs between two runs", o, e)};
    }
  }
  return std::nullopt;
}

// Failing the k-th host acquisition of set-up, for every k, ends in out-of-memory or the block's
// own diagnostic, with nothing outstanding.
std::optional<Violation> outOfMemoryHandled(const Subject& subject,
                                            const Configuration& configuration,
                                            const ConformanceMethods& methods) {
  std::optional<Violation> found;
  std::unique_ptr<Block> block;
  std::string phase;
  const ConformanceMethods m = tracked(methods, phase);
  auto plan = [](const kelvo::test::SweepRun& r) {
    return fmt::format("acquisition {} refused{}", r.k,
                       r.mode == FailMode::Once ? "" : " with every later one");
  };
  try {
    kelvo::test::runSweep(
        [&] {
          block = std::make_unique<Block>(subject.className, subject.path);
          configuration.applyTo(*block);
        },
        [&] { return kelvo::test::setUpOutcome(*block, m); }, [&] { block.reset(); }, kAllResources,
        [&](const kelvo::test::SweepRun& r) {
          const kelvo::test::SweepOutcome& o = r.outcome;
          if (!r.left.empty()) {
            std::string listing;
            for (const HeldObject& h : r.left) listing += "\n  " + h.describe();
            found = Violation{"outOfMemoryHandled",
                              plan(r) + ": left outstanding once the block was gone:" + listing};
          } else if (r.injected == 0) {
            if (!o.returned || !o.phase.empty())  // the run that needed no refusal must pass
              found = Violation{"deterministic",
                                "set-up failed in the sweep's run that refused nothing" +
                                    (o.raised ? ": " + raisedText(*o.raised) : std::string())};
          } else if (o.raised) {
            const bool own = std::find(subject.ownCatalogs.begin(), subject.ownCatalogs.end(),
                                       o.raised->catalog()) != subject.ownCatalogs.end();
            if (o.raised->key() != "memoryAllocationFailed" && !own)
              found = Violation{"outOfMemoryHandled",
                                plan(r) + ": " + o.phase + " raised " + raisedText(*o.raised)};
            else if (const auto v = diagnosticIsWellFormed(subject, *o.raised, o.phase))
              found = Violation{"outOfMemoryHandled", plan(r) + ": " + v->detail};
          } else if (o.returned && o.phase.empty()) {
            found = Violation{"outOfMemoryHandled",
                              plan(r) + ": set-up passed although the host refused it"};
          }
          return !found;
        });
  } catch (const std::exception& e) {
    found = Violation{"outOfMemoryHandled",
                      fmt::format("{} threw {}: {}", phase, typeid(e).name(), e.what())};
  }
  block.reset();
  return found;
}

}  // namespace

std::optional<Violation> checkOne(const Subject& subject, const Configuration& configuration,
                                  const ConformanceMethods& methods,
                                  const ConformanceOptions& options, bool sweep, Counts& counts) {
  constexpr unsigned char kPoisonA = 0x7F;
  constexpr unsigned char kPoisonB = 0x80;
  const Run a = runOnce(subject, configuration, methods, options, kPoisonA);
  if (a.violation) return a.violation;
  if (a.passed) ++counts.passedSetUp;
  if (a.stepped) ++counts.stepped;
  const Run b = runOnce(subject, configuration, methods, options, kPoisonB);
  if (b.violation) return Violation{b.violation->invariant, "second run: " + b.violation->detail};
  if (auto v = deterministic(a, b, kPoisonA, kPoisonB)) return v;
  if (sweep && a.passed) {
    ++counts.swept;
    if (auto v = outOfMemoryHandled(subject, configuration, methods)) return v;
  }
  return std::nullopt;
}

}  // namespace kelvo::host::conformance_detail
