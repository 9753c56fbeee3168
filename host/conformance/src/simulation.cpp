// A simulation of a block whose set-up passed, as a host runs it: start, then a step at every time
// one of the block's sample times hits, each told the time and which sample times hit, with the
// inputs filled (ordinary values, or for a share of configurations NaN, infinities, subnormals,
// signed zeros and each type's extremes) and the outputs poisoned first, and the tunings of the
// plan between steps. Records every output after every step, and what a step did that it should
// not: write past the end of an output, change an input, acquire a host object.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "isolation.h"
#include "kelvo_host/port_buffers.h"
#include "simulation.h"

namespace kelvo::host::conformance_detail {

Tracker::Phase::Phase(Tracker& t, const std::string& name) {
  t.phase = name;
  t.escapedFromBlock = false;
  phaseBegins(name);
}

Tracker::Phase::~Phase() { phaseEnds(); }

long DiagnosticCount::made() const {
  return acquiredSince(mark, Resource::Diagnostic) -
         static_cast<long>(catalogWarningsIssued() - catalogWarnings);
}

std::uint64_t configurationHash(const Configuration& configuration) {
  std::uint64_t h = 1469598103934665603ULL;  // FNV-1a
  for (const unsigned char c : configuration.code()) h = (h ^ c) * 1099511628211ULL;
  return h;
}

namespace {

bool discrete(double period) { return period > 0 && std::isfinite(period); }

// Whether a sample time of `period` and `offset` hits at `time`, step `step`: a discrete one at
// offset + n period, a constant one at the first step only, any other (continuous, inherited) at
// every step.
bool hits(double period, double offset, double time, int step) {
  if (std::isinf(period) && period > 0) return step == 0;
  if (!discrete(period)) return true;
  const double n = (time - offset) / period;
  return n > -1e-9 && std::fabs(n - std::round(n)) < 1e-9;
}

}  // namespace

std::vector<StepTime> stepTimes(const std::vector<double>& sampleTimes,
                                const std::vector<double>& offsetTimes, int steps) {
  std::vector<double> times;
  for (std::size_t i = 0; i < sampleTimes.size(); ++i) {
    if (!discrete(sampleTimes[i])) continue;
    const double offset = i < offsetTimes.size() && offsetTimes[i] >= 0 ? offsetTimes[i] : 0;
    for (int n = 0; n < steps; ++n) times.push_back(offset + n * sampleTimes[i]);
  }
  if (times.empty())  // no discrete rate: a step a second
    for (int n = 0; n < steps; ++n) times.push_back(n);
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end(),
                          [](double a, double b) { return std::fabs(a - b) <= 1e-9 * (1 + b); }),
              times.end());
  std::vector<StepTime> out;
  for (int s = 0; s < steps && static_cast<std::size_t>(s) < times.size(); ++s) {
    StepTime t{s, times[static_cast<std::size_t>(s)], {}};
    for (std::size_t i = 0; i < sampleTimes.size(); ++i)
      t.hits.push_back(
          hits(sampleTimes[i], i < offsetTimes.size() ? offsetTimes[i] : 0, t.time, s));
    out.push_back(std::move(t));
  }
  return out;
}

namespace {

constexpr double kOrdinary[] = {0, 1, -1, 0.5, 2, -0.25, 3, 0.125};

// Part `part` of element `e` at step `s`: an ordinary real-world value, or one of the special
// stored values (NaN and the infinities saturate to an integer type's extremes).
void fillPart(PortBuffer& b, std::size_t e, int part, int s, bool special) {
  const std::size_t k = (static_cast<std::size_t>(s) + e + static_cast<std::size_t>(part)) % 8;
  if (!b.hasValues()) {  // a type the host holds no record for: bytes that change
    auto* p = static_cast<unsigned char*>(b.data()) + e * b.elementBytes();
    std::fill(p, p + b.elementBytes(), static_cast<unsigned char>(k * 37 + 1));
    return;
  }
  if (!special) return b.setValue(e, kOrdinary[k], part);
  const bool single = b.partBytes() == 4;
  const double subnormal =
      single ? std::numeric_limits<float>::denorm_min() : std::numeric_limits<double>::denorm_min();
  const double highest =
      std::isinf(b.storedHighest())
          ? (single ? std::numeric_limits<float>::max() : std::numeric_limits<double>::max())
          : b.storedHighest();
  const double lowest = std::isinf(b.storedLowest()) ? -highest : b.storedLowest();
  const double special8[] = {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             subnormal,
                             -0.0,
                             0.0,
                             lowest,
                             highest};
  b.setStored(e, special8[k], part);
}

void fillInputs(std::vector<PortBuffer>& inputs, int s, bool special) {
  for (PortBuffer& b : inputs)
    for (std::size_t e = 0; e < b.elements(); ++e)
      for (int part = 0; part < (b.isComplex() ? 2 : 1); ++part) fillPart(b, e, part, s, special);
}

std::string stepName(const StepTime& t) {
  return fmt::format("step {} at t = {:g}", t.step, t.time);
}

// What a step acquired from the host, by kind: "1 allocation(s) and 2 array(s)".
std::string acquisitions(const LedgerMark& mark, bool raised) {
  std::string s;
  for (const Resource kind :
       {Resource::Allocation, Resource::Array, Resource::Text, Resource::Diagnostic}) {
    if (raised && kind == Resource::Diagnostic) continue;  // the one it raised
    const long n = acquiredSince(mark, kind);
    if (n > 0) s += fmt::format("{}{} {}(s)", s.empty() ? "" : " and ", n, kindName(kind));
  }
  return s;
}

// What one step left wrong in the buffers, noted once (the first step that did).
void judgeBuffers(const std::vector<PortBuffer>& inputs, const std::vector<PortBuffer>& before,
                  const std::vector<PortBuffer>& outputs, const StepTime& t,
                  SimulationRecord& out) {
  for (std::size_t o = 0; o < outputs.size() && !out.overrun; ++o)
    if (const auto at = outputs[o].guardDamage())
      out.overrun =
          fmt::format("{} wrote byte {} past the end of output {} ({} element(s) of {} byte(s))",
                      stepName(t), *at, o, outputs[o].elements(), outputs[o].elementBytes());
  for (std::size_t i = 0; i < inputs.size() && !out.inputWritten; ++i) {
    if (const auto at = inputs[i].guardDamage())
      out.inputWritten =
          fmt::format("{} wrote byte {} past the end of input {}", stepName(t), *at, i);
    else if (!inputs[i].sameData(before[i]))
      out.inputWritten = fmt::format("{} changed input {}'s buffer", stepName(t), i);
  }
}

class Simulation {
 public:
  Simulation(Block& block, const ConformanceMethods& methods, const SimulationPlan& plan,
             unsigned char poison, Tracker& tracker, SimulationRecord& out)
      : block_(block),
        methods_(methods),
        plan_(plan),
        poison_(poison),
        tracker_(tracker),
        out_(out) {}

  void run() {
    try {
      buffers_ = PortBuffers::of(block_);
    } catch (const std::invalid_argument&) {
      return;  // a port still open: nothing to simulate
    }
    const TimedStart start = methods_.timedStart();
    out_.stepped = true;
    out_.poison = poison_;
    out_.specialInputs = plan_.specialInputs;
    for (const PortBuffer& b : buffers_.outputs) out_.elementSizes.push_back(b.elementBytes());
    out_.outputs.resize(buffers_.outputs.size());
    out_.outputHits.resize(buffers_.outputs.size());
    for (PortBuffer& b : buffers_.outputs) b.poison(poison_);
    TimedStep step;
    {
      const MethodScope starting("start");
      out_.raised =
          captureRaised([&] { step = tracker_.call("start", [&] { return start(block_); }); });
    }
    if (out_.raised) out_.raisedIn = "start";
    if (out_.raised || !step) return;
    for (const StepTime& t :
         stepTimes(block_.state().sampleTimes, block_.state().offsetTimes, plan_.steps)) {
      if (!tune(t.step) || !stepOnce(step, t)) return;
    }
  }

 private:
  // The plan's tunings before step `s`; false when one was refused and the plan stops there.
  bool tune(int s) {
    for (const Tuning& tuning : plan_.tunings) {
      if (tuning.beforeStep != s) continue;
      TuningRecord r{tuning, {}, 0, 0, 0, 0, {}};
      const LedgerMark mark = ledgerMark();
      const DiagnosticCount count;
      r.numbering = mark.numbering;
      r.firstAcquisition = mark.granted + 1;
      r.result = tracker_.call(fmt::format("tuning parameter {}", tuning.param), [&] {
        return tuneParameter(block_, tuning.param, tuning.value.make(),
                             methods_.updateRuntimeParameters, methods_.checkParameters);
      });
      r.diagnosticsMade = count.made();
      r.lastAcquisition = ledgerMark().granted;
      out_.tunings.push_back(std::move(r));
      if (!out_.tunings.back().result.passed() && plan_.stopAtRefusedTuning) return false;
    }
    return true;
  }

  bool stepOnce(const TimedStep& step, const StepTime& t) {
    fillInputs(buffers_.inputs, t.step, plan_.specialInputs);
    for (std::size_t o = 0; o < buffers_.outputs.size(); ++o) {
      const Port& port = block_.state().outputs[o];
      const bool hit = hits(port.sampleTime, port.offsetTime, t.time, t.step);
      if (hit) buffers_.outputs[o].poison(poison_);
      out_.outputHits[o].push_back(hit);
    }
    const std::vector<PortBuffer> before = buffers_.inputs;
    const std::vector<const void*> in = buffers_.inputPointers();
    const std::vector<void*> outs = buffers_.outputPointers();
    out_.times.push_back(t.time);
    const LedgerMark mark = ledgerMark();
    {
      const MethodScope stepping("step");
      out_.raised = captureRaised([&] { tracker_.call(stepName(t), [&] { step(t, in, outs); }); });
    }
    if (!methods_.stepsMayAcquire && !out_.acquired) {
      const std::string what = acquisitions(mark, out_.raised.has_value());
      if (!what.empty()) out_.acquired = stepName(t) + " acquired " + what;
    }
    judgeBuffers(buffers_.inputs, before, buffers_.outputs, t, out_);
    if (out_.raised) {
      out_.raisedIn = "step";
      return false;
    }
    ++out_.steps;
    for (std::size_t o = 0; o < buffers_.outputs.size(); ++o) {
      const auto* data = static_cast<const unsigned char*>(buffers_.outputs[o].data());
      out_.outputs[o].insert(out_.outputs[o].end(), data, data + buffers_.outputs[o].bytes());
    }
    return true;
  }

  Block& block_;
  const ConformanceMethods& methods_;
  const SimulationPlan& plan_;
  const unsigned char poison_;
  Tracker& tracker_;
  SimulationRecord& out_;
  PortBuffers buffers_;
};

}  // namespace

void recordSimulation(Block& block, const ConformanceMethods& methods, const SimulationPlan& plan,
                      unsigned char poison, Tracker& tracker, SimulationRecord& out) {
  Simulation(block, methods, plan, poison, tracker, out).run();
}

}  // namespace kelvo::host::conformance_detail
