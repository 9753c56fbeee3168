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

// One detection step for class c (0, 1 or 2) in mode m. Kept out of the exported members so both
// eventPortHasEvent forms get it inlined.
inline EventPortEvent detect(EventPortMode m, unsigned int c, unsigned int* state) {
  if (m == EPM_NONE) return EPE_NONE;
  if (m == EPM_NONZERO) return c != kSignZero ? EPE_NONZERO : EPE_NONE;

  const unsigned int s = *state;
  if (s == kNoPrevious) {
    *state = c;  // the first value after a restart only records its class
    return EPE_NONE;
  }
  if (s == c) return EPE_NONE;
  if (c == kSignZero && (s == kZeroAfterRising || s == kZeroAfterFalling)) {
    *state = kSignZero;  // a second zero in a row: leaving zero reports an edge again
    return EPE_NONE;
  }

  EventPortEvent event = EPE_NONE;
  if (s == kSignNegative) {
    event = EPE_RISING;
  } else if (s == kSignPositive) {
    event = EPE_FALLING;
  } else if (s == kSignZero || s == kZeroAfterRising || s == kZeroAfterFalling) {
    event = c == kSignPositive ? EPE_RISING : EPE_FALLING;  // c is not zero here
  }
  if ((event == EPE_RISING && (m == EPM_FALLING || s == kZeroAfterRising)) ||
      (event == EPE_FALLING && (m == EPM_RISING || s == kZeroAfterFalling))) {
    event = EPE_NONE;
  }

  if (c != kSignZero) {
    *state = c;
  } else {
    *state = event == EPE_RISING    ? kZeroAfterRising
             : event == EPE_FALLING ? kZeroAfterFalling
                                    : kSignZero;
  }
  return event;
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
