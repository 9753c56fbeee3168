// Edge detection on a trigger input.

#include "kelvo_sim_common/event_port.h"

#include "operations.h"

namespace KelvoSimCommon {

namespace {

using detail::kSignNegative;
using detail::kSignPositive;
using detail::kSignZero;

// State word values besides the three sign classes.
constexpr unsigned int kZeroAfterRising = 3;   // zero entered from negative, rising reported
constexpr unsigned int kZeroAfterFalling = 4;  // zero entered from positive, falling reported
constexpr unsigned int kNoPrevious = 5;

bool usesState(EventPortMode mode) {
  return mode == EPM_RISING || mode == EPM_FALLING || mode == EPM_EITHER;
}

struct Transition {
  EventPortEvent event;
  unsigned int state;
};

// One step of the edge modes from state s on a value of class c (0, 1 or 2): the rule itself.
// Detection does not run it but looks its result up in kEdgeTable below.
constexpr Transition edgeStep(EventPortMode m, unsigned int s, unsigned int c) {
  if (s == kNoPrevious) return {EPE_NONE, c};  // the first value only records its class
  if (s == c) return {EPE_NONE, s};
  if (c == kSignZero && (s == kZeroAfterRising || s == kZeroAfterFalling)) {
    return {EPE_NONE, kSignZero};  // a second zero in a row: leaving zero reports an edge again
  }

  EventPortEvent event = EPE_NONE;
  if (s == kSignNegative) {
    event = EPE_RISING;
  } else if (s == kSignPositive) {
    event = EPE_FALLING;
  } else if (s == kSignZero || s == kZeroAfterRising || s == kZeroAfterFalling) {
    event = c == kSignPositive ? EPE_RISING : EPE_FALLING;  // c is not zero here
  }
  // The mode's filter, then the edge already reported on entering zero is not reported again.
  if ((event == EPE_RISING && (m == EPM_FALLING || s == kZeroAfterRising)) ||
      (event == EPE_FALLING && (m == EPM_RISING || s == kZeroAfterFalling))) {
    event = EPE_NONE;
  }

  if (c != kSignZero) return {event, c};
  return {event, event == EPE_RISING    ? kZeroAfterRising
                 : event == EPE_FALLING ? kZeroAfterFalling
                                        : kSignZero};
}

// edgeStep for every edge mode, state and class, so a detection costs no data-dependent branch.
// A state word above 5 steps like 5: with no edge to leave, the rule just records the class.
constexpr unsigned int kEdgeModes = 3;  // rising, falling, anything else
constexpr unsigned int kStates = kNoPrevious + 1;
constexpr unsigned int kClasses = 3;

struct EdgeTable {
  Transition step[kEdgeModes][kStates][kClasses];
};

constexpr EdgeTable makeEdgeTable() {
  constexpr EventPortMode modes[kEdgeModes] = {EPM_RISING, EPM_FALLING, EPM_EITHER};
  EdgeTable t{};
  for (unsigned int m = 0; m < kEdgeModes; ++m) {
    for (unsigned int s = 0; s < kStates; ++s) {
      for (unsigned int c = 0; c < kClasses; ++c) t.step[m][s][c] = edgeStep(modes[m], s, c);
    }
  }
  return t;
}

constexpr EdgeTable kEdgeTable = makeEdgeTable();

// Any mode value other than the named ones detects like EPM_EITHER.
constexpr unsigned int edgeModeIndex(EventPortMode m) {
  return m == EPM_RISING ? 0 : m == EPM_FALLING ? 1 : 2;
}

// One detection for class c in mode m. Kept out of the exported members so both
// eventPortHasEvent forms get it inlined.
inline EventPortEvent detect(EventPortMode m, unsigned int c, unsigned int* state) {
  if (m == EPM_NONE) return EPE_NONE;  // the state word is not touched
  if (m == EPM_NONZERO) return c != kSignZero ? EPE_NONZERO : EPE_NONE;
  const unsigned int s = *state < kNoPrevious ? *state : kNoPrevious;
  const Transition t = kEdgeTable.step[edgeModeIndex(m)][s][c];
  *state = t.state;
  return t.event;
}

}  // namespace

EventPort::EventPort(int dataType, void* data, unsigned char keepValue, EventPortMode mode,
                     unsigned int* state)
    : mode_(mode),
      classify_(mode == EPM_NONE ? detail::classifyAsZero : detail::classifyFor(dataType)),
      clear_(detail::clearFor(dataType)),
      data_(data),
      keepValue_(keepValue),
      state_(state) {
  if (state_ != nullptr) *state_ = kNoPrevious;
}

EventPort::EventPort(const EventPort& other) = default;

EventPort::~EventPort() = default;

EventPort& EventPort::operator=(const EventPort& other) = default;

void EventPort::initializeEPH() {
  if (usesState(mode_)) *state_ = kNoPrevious;
  if (keepValue_ == 0) clear_(data_);
}

unsigned char EventPort::eventPortHasEvent(const void* value) {
  return detect(mode_, classify_(value), state_) != EPE_NONE;
}

unsigned char EventPort::eventPortHasEvent() {
  return detect(mode_, classify_(data_), state_) != EPE_NONE;
}

void EventPort::setEventPortMode(EventPortMode mode) { mode_ = mode; }

EventPortEvent EventPort::detect_event(const void* value) {
  return detect(mode_, classify_(value), state_);
}

}  // namespace KelvoSimCommon
