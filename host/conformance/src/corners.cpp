// The kit's corner configurations: a base configuration, and a list of variation rules each of
// which gives the base with one attribute (or one group of attributes) changed.

#include <functional>
#include <string>
#include <vector>

#include "conformance_internal.h"

namespace kelvo::host {
namespace conformance_detail {
namespace {

// The author's first table entry, else every list's first valid candidate (sizes 4 by 3 by 2)
// and every parameter's first valid value.
Configuration baseOf(const BlockSpace& space) {
  if (!space.table.empty()) return space.table.front();
  const double rate = space.rates.front();
  Configuration base;
  for (const PortSpace& s : space.inputs) base.inputs.push_back(makePort(firstChoice(s), rate));
  for (const PortSpace& s : space.outputs) base.outputs.push_back(makePort(firstChoice(s), rate));
  for (const ParamSpace& p : space.params)
    base.params.push_back(p.valid.empty() ? cornerDialogValues().front() : p.valid.front());
  base.settings.simMode = space.settings.simModes.front();
  base.settings.dataTypeOverride = space.settings.dataTypeOverrides.front();
  base.settings.integerSizes = space.settings.integerSizes.front();
  return base;
}

using Change = std::function<void(Configuration&)>;
// A rule: the changes it makes to the base, one corner configuration each.
using Rule = std::function<std::vector<Change>(const BlockSpace& space)>;

// Each candidate of each list of each port, one at a time.
std::vector<Change> portCandidates(const BlockSpace& space) {
  std::vector<Change> changes;
  const double rate = space.rates.front();
  auto vary = [&](bool input, std::size_t i, const PortSpace& s) {
    auto add = [&](const std::function<void(Port&)>& change) {
      changes.push_back(
          [input, i, change](Configuration& c) { change(input ? c.inputs[i] : c.outputs[i]); });
    };
    for (int t : typesOf(s)) add([t](Port& p) { p.type(t); });
    for (Shape sh : s.shapes) {
      add([sh](Port& p) { p.shape(shapeDims(sh, 4, 3, 2)); });
      add([sh](Port& p) { p.shape(shapeDims(sh, 1, 1, 1)); });
    }
    for (auto f : s.frames) add([f](Port& p) { p.frames(f); });
    for (auto x : s.complexities) add([x](Port& p) { p.complex(x); });
    for (Timing t : s.timings) add([t, rate](Port& p) { applyTiming(p, t, rate); });
  };
  for (std::size_t i = 0; i < space.inputs.size(); ++i) vary(true, i, space.inputs[i]);
  for (std::size_t i = 0; i < space.outputs.size(); ++i) vary(false, i, space.outputs[i]);
  return changes;
}

// Every input at one kind of sample time together, as a model's rate reaches them all.
std::vector<Change> sharedTimings(const BlockSpace& space) {
  std::vector<Change> changes;
  if (space.inputs.empty()) return changes;
  const double rate = space.rates.front();
  for (Timing t : space.inputs.front().timings)
    changes.push_back([t, rate](Configuration& c) {
      for (Port& p : c.inputs) applyTiming(p, t, rate);
    });
  return changes;
}

// One dialog value at a time: each valid one, then the corner values.
std::vector<Change> dialogValues(const BlockSpace& space) {
  std::vector<Change> changes;
  for (std::size_t i = 0; i < space.params.size(); ++i) {
    std::vector<DialogValue> values = space.params[i].valid;
    if (space.params[i].anyValue)
      for (const DialogValue& v : cornerDialogValues()) values.push_back(v);
    for (const DialogValue& v : values)
      changes.push_back([i, v](Configuration& c) { c.params[i] = v; });
  }
  return changes;
}

// Each block setting.
std::vector<Change> settings(const BlockSpace& space) {
  std::vector<Change> changes;
  for (auto mode : space.settings.simModes)
    changes.push_back([mode](Configuration& c) { c.settings.simMode = mode; });
  for (int o : space.settings.dataTypeOverrides)
    changes.push_back([o](Configuration& c) { c.settings.dataTypeOverride = o; });
  for (const auto& sizes : space.settings.integerSizes)
    changes.push_back([sizes](Configuration& c) { c.settings.integerSizes = sizes; });
  return changes;
}

const Rule kRules[] = {portCandidates, sharedTimings, dialogValues, settings};

}  // namespace

std::vector<Configuration> cornersOf(const BlockSpace& space) {
  const Configuration base = baseOf(space);
  std::vector<Configuration> corners{base};
  for (const Rule& rule : kRules)
    for (const Change& change : rule(space)) {
      Configuration c = base;
      change(c);
      corners.push_back(std::move(c));
    }
  return corners;
}

}  // namespace conformance_detail

std::vector<Configuration> cornerConfigurations(const BlockSpace& space) {
  conformance_detail::validateSpace(space);
  return conformance_detail::cornersOf(space);
}

}  // namespace kelvo::host
