// Shrinking, for every origin alike: candidates that each move one attribute of the configuration
// toward its first candidate, checked in rounds; the first that breaks the same invariant becomes
// the configuration, until none does or the budget of candidate runs is spent.

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "conformance_internal.h"

namespace kelvo::host::conformance_detail {
namespace {

// A candidate and what it changed: "output 0 frame: frame-based -> sample-based".
struct Move {
  Configuration candidate;
  std::string change;
};

// Where shrinking takes a port: its first valid candidates, a scalar where the port may be one
// (else its first shape at size 1), at the space's first rate.
struct PortTarget {
  Port port;
  // The dimensions to reach, kept apart from port's own shape; the distance and the moves compare
  // against these, while type, frame, complexity and timing are read from port.
  std::vector<int> dims;
};
// Takes front() of the rates without a check, so the space must list at least one rate.
PortTarget targetOf(const BlockSpace& space, const PortSpace& s) {
  const PortChoice first = firstChoice(s);
  const bool scalar = std::find(s.shapes.begin(), s.shapes.end(), Shape::Scalar) != s.shapes.end();
  PortTarget t{makePort(first, space.rates.front()),
               shapeDims(scalar ? Shape::Scalar : first.shape, 1, 1, 1)};
  return t;
}

// Period and offset count as one attribute: a port that differs in either adds one to its
// distance, and a single move sets both. The comparison is exact, with no tolerance.
bool sameTiming(const Port& a, const Port& b) {
  return a.sampleTime == b.sampleTime && a.offsetTime == b.offsetTime;
}

// One for each of data type, frame, complexity and timing that differs, and for differing
// dimensions 1 plus the width beyond 1. Width 12 thus counts 12 and width 4 counts 4, so a port
// that only narrows gets nearer before it reaches its target. A port with the wrong data type and
// dimensions at width 4 counts 1 + 1 + 3 = 5.
std::size_t portDistance(const Port& p, const PortTarget& t) {
  std::size_t n = (p.dataType != t.port.dataType) + (p.frame != t.port.frame) +
                  (p.complexity != t.port.complexity) + !sameTiming(p, t.port);
  // The 1 keeps a wrong shape of width 1 from counting as arrived; max keeps a width below 1 from
  // wrapping to a huge unsigned number.
  if (p.dims != t.dims) n += 1 + static_cast<std::size_t>(std::max(p.width - 1, 0));
  return n;
}

// The moves of one port toward its target, the largest first.
void portMoves(const Configuration& c, bool input, std::size_t i, const PortTarget& t,
               std::vector<Move>& moves) {
  const Port& p = input ? c.inputs[i] : c.outputs[i];
  const std::string name = fmt::format("{} {}", input ? "input" : "output", i);
  // Copies the whole configuration and applies the change to this port in the copy, so each move
  // is independent of the others and c stays as it was.
  auto add = [&](const std::string& what, auto change) {
    Move m{c, name + " " + what};
    change(input ? m.candidate.inputs[i] : m.candidate.outputs[i]);
    moves.push_back(std::move(m));
  };
  if (p.dims != t.dims)
    add(fmt::format("dimensions: {} -> {}", dimsText(p.dims), dimsText(t.dims)),
        [&](Port& q) { q.shape(t.dims); });
  // One dimension at a time, for a violation that needs some size but not all of it: if the full
  // jump from 3x4 no longer breaks the invariant, 1x4 or 3x1 still may.
  for (std::size_t k = 0; k < p.dims.size(); ++k)
    if (p.dims[k] > 1) {
      std::vector<int> dims = p.dims;
      dims[k] = 1;
      add(fmt::format("dimensions: {} -> {}", dimsText(p.dims), dimsText(dims)),
          [dims](Port& q) { q.shape(dims); });
    }
  if (p.dataType != t.port.dataType)
    add(fmt::format("data type: {} -> {}", typeName(p.dataType), typeName(t.port.dataType)),
        [&](Port& q) { q.type(t.port.dataType); });
  if (p.frame != t.port.frame)
    add(fmt::format("frame: {} -> {}", frameName(p.frame), frameName(t.port.frame)),
        [&](Port& q) { q.frames(t.port.frame); });
  if (p.complexity != t.port.complexity)
    add(fmt::format("complexity: {} -> {}", complexityName(p.complexity),
                    complexityName(t.port.complexity)),
        [&](Port& q) { q.complex(t.port.complexity); });
  if (!sameTiming(p, t.port))
    add(fmt::format("sample time: {} -> {}", timingText(p), timingText(t.port)),
        [&](Port& q) { q.ts(t.port.sampleTime, t.port.offsetTime); });
}

// The model's rate toward the space's first: every port timed at another of the space's rates
// (that rate, with its offset of half a period, or twice it) moves with it at once, so that ports
// that must share a rate are not stuck at the one they were found with.
void rateMoves(const BlockSpace& space, const Configuration& c, std::vector<Move>& moves) {
  const double first = space.rates.front();
  for (const double rate : space.rates) {
    // The first rate is the goal itself; a move from it would change nothing.
    if (rate == first) continue;
    Move m{c, fmt::format("model rate: {} -> {}", rate, first)};
    bool moved = false;
    for (std::vector<Port>* ports : {&m.candidate.inputs, &m.candidate.outputs})
      for (Port& p : *ports) {
        // With a first rate of 0.1 and this rate at 0.5, a port at 0.5 with offset 0.25 goes to
        // 0.1 with offset 0.05, and one at 1.0 goes to 0.2. A port that only reaches twice the
        // first rate is no nearer to its target, so shrink keeps the move only if the number of
        // ports with their target's timing grows.
        if (p.sampleTime == rate && (p.offsetTime == 0 || p.offsetTime == rate / 2))
          p.ts(first, p.offsetTime == 0 ? 0.0 : first / 2);
        else if (p.sampleTime == 2 * rate && p.offsetTime == 0)
          p.ts(2 * first);
        else
          continue;
        moved = true;
      }
    // A rate that no port uses gives no candidate, which would otherwise equal c.
    if (moved) moves.push_back(std::move(m));
  }
}

// The settings that shrinking aims for. Each of the three lists must have an entry, since front()
// is taken unchecked.
Settings firstSettings(const SettingsSpace& s) {
  Settings first;
  first.simMode = s.simModes.front();
  first.dataTypeOverride = s.dataTypeOverrides.front();
  first.integerSizes = s.integerSizes.front();
  return first;
}

std::string sizesText(const std::vector<unsigned int>& sizes) {
  return dimsText(std::vector<int>(sizes.begin(), sizes.end()));
}

void settingMoves(const BlockSpace& space, const Configuration& c, std::vector<Move>& moves) {
  const Settings first = firstSettings(space.settings);
  auto add = [&](const std::string& what, auto change) {
    Move m{c, what};
    change(m.candidate.settings);
    moves.push_back(std::move(m));
  };
  if (c.settings.simMode != first.simMode)
    add(fmt::format("simulation mode: {} -> {}", simModeName(c.settings.simMode),
                    simModeName(first.simMode)),
        [&](Settings& s) { s.simMode = first.simMode; });
  if (c.settings.dataTypeOverride != first.dataTypeOverride)
    add(fmt::format("data type override: {} -> {}", c.settings.dataTypeOverride,
                    first.dataTypeOverride),
        [&](Settings& s) { s.dataTypeOverride = first.dataTypeOverride; });
  if (c.settings.integerSizes != first.integerSizes)
    add("hardware integer sizes: " + sizesText(c.settings.integerSizes) + " -> " +
            sizesText(first.integerSizes),
        [&](Settings& s) { s.integerSizes = first.integerSizes; });
}

// Values are compared by their code, not as numbers. A parameter without valid values is never at
// its first, so callers that go on to read that first value must check for an empty list
// themselves.
bool isFirstValid(const BlockSpace& space, std::size_t i, const DialogValue& v) {
  return !space.params[i].valid.empty() && v.code() == space.params[i].valid.front().code();
}

// The order is a priority: shrink takes the earliest move that still breaks the invariant and,
// short of budget, cuts the list from its end, so settings go first. Ports and parameters beyond
// those the space describes have no target and stay as they are.
std::vector<Move> movesOf(const BlockSpace& space, const Configuration& c) {
  std::vector<Move> moves;
  rateMoves(space, c, moves);
  for (std::size_t i = 0; i < c.inputs.size() && i < space.inputs.size(); ++i)
    portMoves(c, true, i, targetOf(space, space.inputs[i]), moves);
  for (std::size_t i = 0; i < c.outputs.size() && i < space.outputs.size(); ++i)
    portMoves(c, false, i, targetOf(space, space.outputs[i]), moves);
  for (std::size_t i = 0; i < c.params.size() && i < space.params.size(); ++i)
    if (!space.params[i].valid.empty() && !isFirstValid(space, i, c.params[i])) {
      Move m{c, fmt::format("dialog parameter {}: {} -> {}", i, valueText(c.params[i]),
                            valueText(space.params[i].valid.front()))};
      m.candidate.params[i] = space.params[i].valid.front();
      moves.push_back(std::move(m));
    }
  settingMoves(space, c, moves);
  return moves;
}

}  // namespace

// How far the configuration is from the space's first choices, 0 when nothing is left to move. It
// must weigh the same attributes that movesOf changes: shrink drops a move that does not lower
// this number, so an attribute missing here would never shrink.
std::size_t distance(const BlockSpace& space, const Configuration& c) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < c.inputs.size() && i < space.inputs.size(); ++i)
    n += portDistance(c.inputs[i], targetOf(space, space.inputs[i]));
  for (std::size_t i = 0; i < c.outputs.size() && i < space.outputs.size(); ++i)
    n += portDistance(c.outputs[i], targetOf(space, space.outputs[i]));
  // A parameter away from its first valid value counts its elements plus 1, so 3 elements count 4
  // and the move to the first value takes off all 4. One without valid values adds its element
  // count, which no move can lower.
  for (std::size_t i = 0; i < c.params.size() && i < space.params.size(); ++i)
    if (!isFirstValid(space, i, c.params[i]))
      n += c.params[i].elements() + (space.params[i].valid.empty() ? 0 : 1);
  const Settings first = firstSettings(space.settings);
  n += (c.settings.simMode != first.simMode) +
       (c.settings.dataTypeOverride != first.dataTypeOverride) +
       (c.settings.integerSizes != first.integerSizes);
  return n;
}

// Relies on check to return outcomes in candidate order and to stop at the first candidate that
// breaks the invariant, because only the last outcome is looked at. Each accepted move strictly
// lowers the distance, so the loop cannot cycle between configurations and would end even with a
// large budget.
void shrink(const BlockSpace& space, const CheckCandidates& check, int runs, Finding& f) {
  Configuration current = f.configuration;
  while (runs > 0) {
    const std::size_t size = distance(space, current);
    std::vector<Move> moves = movesOf(space, current);
    // Filtered before the cut to the budget, so that no run is spent on a candidate that is no
    // simpler.
    moves.erase(std::remove_if(moves.begin(), moves.end(),
                               [&](const Move& m) { return distance(space, m.candidate) >= size; }),
                moves.end());
    if (moves.size() > static_cast<std::size_t>(runs)) moves.resize(static_cast<std::size_t>(runs));
    if (moves.empty()) break;
    std::vector<Configuration> candidates;
    candidates.reserve(moves.size());
    for (const Move& m : moves) candidates.push_back(m.candidate);
    const std::vector<Outcome> outcomes = check(candidates, f.invariant);
    // Charged by outcomes returned, not candidates offered: with 10 runs left and 6 candidates, a
    // violation at the third costs 3, leaves 7 and makes taken 2.
    runs -= static_cast<int>(outcomes.size());
    // An empty result must be ruled out before back(). A last outcome that passed, or that broke
    // another invariant, ends the shrinking with the current configuration.
    if (outcomes.empty() || !outcomes.back().violation ||
        outcomes.back().violation->invariant != f.invariant)
      break;
    // Indexes both candidates and moves, which therefore have to stay in the same order.
    const std::size_t taken = outcomes.size() - 1;
    current = candidates[taken];
    // The detail has to describe the smaller configuration now held, not the one first found.
    f.detail = outcomes.back().violation->detail;
    f.shrinkChanges.push_back(moves[taken].change);
    ++f.shrinkSteps;
  }
  // Reached on every way out of the loop; if no move was accepted, this writes back the
  // configuration the finding came with.
  f.configuration = current;
  f.sizeShrunk = distance(space, current);
}

}  // namespace kelvo::host::conformance_detail
