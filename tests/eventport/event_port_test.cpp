/*
 * Drives an EventPort with chosen trigger bytes and checks both the event it returns and the state
 * word it leaves in the caller's variable. Expected results sit in tables: single transitions,
 * whole sequences, sign classes and re-initialization; shorter tests cover mode changes, null
 * state words and copies. A port works through pointers to the caller's value and state word, so
 * the tests steer it by overwriting either one between calls. Sign class and clear width are
 * settled by the data type at construction, and the mode then decides which class changes count as
 * events.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "kelvo_host/gtest.h"
#include "kelvo_sim_common/event_port.h"

namespace KelvoSimCommon {
namespace {

using kelvo::test::HostTest;
using Bytes = std::vector<unsigned char>;

// State word value after construction, meaning no class has been recorded yet. The other codes
// used in the tables are 0 negative, 1 zero, 2 positive, 3 zero reached by a reported rise from
// negative, and 4 zero reached by a reported fall from positive. Codes 3 and 4 let the port report
// a crossing through zero once instead of twice.
constexpr unsigned int kNoPrevious = 5;

// Data type identifiers.
constexpr int kDouble = 0, kSingle = 1, kInt8 = 2, kUint8 = 3, kInt16 = 4, kUint16 = 5, kInt32 = 6,
              kUint32 = 7, kBoolean = 8;
// The types whose values are told apart by sign. Other identifiers, such as -1 or 9, classify as
// zero whatever their bytes hold, so they are covered by the sequence and class tables instead.
constexpr int kBuiltInTypes[] = {kDouble, kSingle, kInt8,   kUint8,  kInt16,
                                 kUint16, kInt32,  kUint32, kBoolean};

// Boolean counts as unsigned here: its stored byte is zero or positive, so it has no negative
// column in the transition test.
bool isUnsignedType(int dataType) {
  return dataType == kUint8 || dataType == kUint16 || dataType == kUint32 || dataType == kBoolean;
}

template <class T>
Bytes bytesOf(T v) {
  // The vector's size is the type's exact width, which is how Trigger::set knows how many bytes to
  // overwrite. The bytes are in the machine's own order.
  Bytes b(sizeof v);
  std::memcpy(b.data(), &v, sizeof v);
  return b;
}

// Bytes of `v` stored as data type `dataType`; identifiers without a layout get a double.
Bytes bytesAs(int dataType, double v) {
  // Floating-point to integer casts are defined only when the truncated value fits the target, so
  // table values must stay in range for their type: -128 is fine for int8, while -1 must not reach
  // an unsigned case.
  switch (dataType) {
    case kSingle:
      return bytesOf(static_cast<float>(v));
    case kInt8:
      return bytesOf(static_cast<std::int8_t>(v));
    case kUint8:
      return bytesOf(static_cast<std::uint8_t>(v));
    case kInt16:
      return bytesOf(static_cast<std::int16_t>(v));
    case kUint16:
      return bytesOf(static_cast<std::uint16_t>(v));
    case kInt32:
      return bytesOf(static_cast<std::int32_t>(v));
    case kUint32:
      return bytesOf(static_cast<std::uint32_t>(v));
    case kBoolean:
      // Compares instead of casting, so a nonzero value is stored as exactly 1.
      return bytesOf(static_cast<std::uint8_t>(v != 0));
    default:
      return bytesOf(v);
  }
}

// A trigger value deliberately misaligned by one byte, between guard bytes. Bytes past the value
// are 0x01, so reading wider than the type turns a zero into a positive value.
struct Trigger {
  static constexpr unsigned char kGuard = 0x01;
  // The 8-byte alignment makes at() reliably odd, since it is one byte further on. The widest
  // value, a double, takes bytes 1 to 8 and leaves guards on both sides.
  alignas(8) unsigned char buffer[24];

  Trigger() { std::memset(buffer, kGuard, sizeof buffer); }
  // Delegates first so the guards are in place before the value is written over part of them.
  explicit Trigger(const Bytes& b) : Trigger() { set(b); }
  void* at() { return buffer + 1; }
  // Overwrites only the value's own width and does not restore guards, so bytes left by an
  // earlier, wider value would remain. There is no bounds check: at most 23 bytes fit after the
  // offset.
  void set(const Bytes& b) { std::memcpy(at(), b.data(), b.size()); }
  void fill(unsigned char c) { std::memset(buffer, c, sizeof buffer); }
};

class EventPortTest : public HostTest {};

// --- transitions ------------------------------------------------------------------------------

struct Step {
  EventPortEvent event;
  // The state word expected after the step, also when no event is reported.
  unsigned int state;
};

struct TransitionRow {
  EventPortMode mode;
  // Written straight into the state word, so a row can start from codes that its mode would not
  // produce itself, such as 3 in falling mode.
  unsigned int previous;
  Step onNegative, onZero, onPositive;
};

// R and F record the direction for the reader. The transition test only compares against EPE_NONE,
// because eventPortHasEvent answers whether there was an event, not which one.
constexpr EventPortEvent N = EPE_NONE, R = EPE_RISING, F = EPE_FALLING;

// Every (mode, previous state, class of the new value) of the edge modes.
const TransitionRow kTransitions[] = {
    {EPM_RISING, 5, {N, 0}, {N, 1}, {N, 2}},
    {EPM_RISING, 0, {N, 0}, {R, 3}, {R, 2}},
    {EPM_RISING, 1, {N, 0}, {N, 1}, {R, 2}},
    {EPM_RISING, 2, {N, 0}, {N, 1}, {N, 2}},
    {EPM_RISING, 3, {N, 0}, {N, 1}, {N, 2}},
    {EPM_RISING, 4, {N, 0}, {N, 1}, {R, 2}},
    {EPM_FALLING, 5, {N, 0}, {N, 1}, {N, 2}},
    {EPM_FALLING, 0, {N, 0}, {N, 1}, {N, 2}},
    {EPM_FALLING, 1, {F, 0}, {N, 1}, {N, 2}},
    {EPM_FALLING, 2, {F, 0}, {F, 4}, {N, 2}},
    {EPM_FALLING, 3, {F, 0}, {N, 1}, {N, 2}},
    {EPM_FALLING, 4, {N, 0}, {N, 1}, {N, 2}},
    {EPM_EITHER, 5, {N, 0}, {N, 1}, {N, 2}},
    {EPM_EITHER, 0, {N, 0}, {R, 3}, {R, 2}},
    {EPM_EITHER, 1, {F, 0}, {N, 1}, {R, 2}},
    {EPM_EITHER, 2, {F, 0}, {F, 4}, {N, 2}},
    {EPM_EITHER, 3, {F, 0}, {N, 1}, {N, 2}},
    {EPM_EITHER, 4, {N, 0}, {N, 1}, {R, 2}},
    // A state word the port never writes has no edge to leave: the class is just recorded.
    {EPM_RISING, 6, {N, 0}, {N, 1}, {N, 2}},
    {EPM_FALLING, 99, {N, 0}, {N, 1}, {N, 2}},
    {EPM_EITHER, UINT_MAX, {N, 0}, {N, 1}, {N, 2}},
};

// Mode values above the named ones detect like EPM_EITHER.
std::vector<EventPortMode> modesDetectingLike(EventPortMode mode) {
  // Only the EPM_EITHER rows are repeated for out-of-range modes; rising and falling rows stand
  // for themselves.
  if (mode != EPM_EITHER) return {mode};
  return {EPM_EITHER, static_cast<EventPortMode>(5), static_cast<EventPortMode>(77),
          static_cast<EventPortMode>(INT_MAX)};
}

// Covers 966 cases: 7 rising rows, 7 falling rows and 7 either rows run in 4 modes make 42
// combinations, each with 3 values for the 5 signed types and 2 values for the 4 unsigned ones.
TEST_F(EventPortTest, TransitionTableForEveryTypeAndClass) {
  for (const TransitionRow& row : kTransitions) {
    for (EventPortMode mode : modesDetectingLike(row.mode)) {
      for (int dataType : kBuiltInTypes) {
        const struct {
          double value;
          Step expected;
        } columns[] = {{-1, row.onNegative}, {0, row.onZero}, {1, row.onPositive}};
        for (const auto& column : columns) {
          // Besides having no negative class, converting -1.0 to an unsigned integer type is
          // undefined behavior, so the skip must come before bytesAs.
          if (isUnsignedType(dataType) && column.value < 0) continue;  // never negative
          SCOPED_TRACE("mode " + std::to_string(mode) + ", previous " +
                       std::to_string(row.previous) + ", type " + std::to_string(dataType) +
                       ", value " + std::to_string(column.value));
          Trigger trigger(bytesAs(dataType, column.value));
          // Starts at a value the constructor does not write, so the assertion below proves that
          // construction set the word.
          unsigned int state = 99;
          EventPort port(dataType, nullptr, 1, mode, &state);
          ASSERT_EQ(state, kNoPrevious);
          // Must follow construction, which would otherwise overwrite the chosen previous state
          // with 5.
          state = row.previous;
          EXPECT_EQ(port.eventPortHasEvent(trigger.at()), column.expected.event != EPE_NONE);
          EXPECT_EQ(state, column.expected.state);
        }
      }
    }
  }
}

// --- sequences --------------------------------------------------------------------------------

struct SequenceCase {
  const char* label;
  int dataType;
  EventPortMode mode;
  std::vector<double> values;
  // Compared with the return value itself, so an event has to be reported as exactly 1, not just
  // as nonzero.
  std::vector<int> events;           // 1 where an event is reported
  std::vector<unsigned int> states;  // state word after each step
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each row starts from a freshly built port, so in the edge modes the first value is only
// recorded. Example for EPM_EITHER: -1 records 0, then 0 reports a rise and records 3. A 1
// straight after that gives no event, because the rise was already reported. A second 0 first
// turns 3 into plain 1, and then the 1 is a new rise.
const SequenceCase kSequences[] = {
    {"either, rise through zero", kDouble, EPM_EITHER, {-1, 0, 1}, {0, 1, 0}, {0, 3, 2}},
    {"either, two zeros end the suppression",
     kDouble,
     EPM_EITHER,
     {-1, 0, 0, 1},
     {0, 1, 0, 1},
     {0, 3, 1, 2}},
    {"either, fall through zero", kDouble, EPM_EITHER, {1, 0, -1}, {0, 1, 0}, {2, 4, 0}},
    {"either, fall to zero and back", kDouble, EPM_EITHER, {1, 0, 1}, {0, 1, 1}, {2, 4, 2}},
    {"rising, down to zero leaves plain zero",
     kDouble,
     EPM_RISING,
     {1, 0, 1},
     {0, 0, 1},
     {2, 1, 2}},
    {"falling, only the last zero",
     kDouble,
     EPM_FALLING,
     {-1, 0, 1, 0},
     {0, 0, 0, 1},
     {0, 1, 2, 4}},
    {"nonzero never touches the state",
     kDouble,
     EPM_NONZERO,
     {0, 3, 3, 0},
     {0, 1, 1, 0},
     {5, 5, 5, 5}},
    {"nonzero, negative values count", kInt16, EPM_NONZERO, {-7, 0, -1}, {1, 0, 1}, {5, 5, 5}},
    {"first step positive records only", kDouble, EPM_EITHER, {1, 1}, {0, 0}, {2, 2}},
    {"first step negative records only", kInt32, EPM_RISING, {-5, 5}, {0, 1}, {0, 2}},
    {"NaN is zero", kDouble, EPM_EITHER, {1, kNaN, -1, kNaN}, {0, 1, 0, 1}, {2, 4, 0, 3}},
    {"negative zero is zero", kDouble, EPM_EITHER, {-1, -0.0, 1}, {0, 1, 0}, {0, 3, 2}},
    {"single NaN twice", kSingle, EPM_EITHER, {-1, kNaN, kNaN, 1}, {0, 1, 0, 1}, {0, 3, 1, 2}},
    {"int8 extremes", kInt8, EPM_EITHER, {-128, 0, 127, -128}, {0, 1, 0, 1}, {0, 3, 2, 0}},
    {"uint8 falls to zero", kUint8, EPM_FALLING, {1, 0}, {0, 1}, {2, 4}},
    {"uint8 either", kUint8, EPM_EITHER, {255, 0, 128}, {0, 1, 1}, {2, 4, 2}},
    {"uint8 rising", kUint8, EPM_RISING, {1, 0, 1}, {0, 0, 1}, {2, 1, 2}},
    {"uint16 high bit is positive", kUint16, EPM_FALLING, {32768, 0}, {0, 1}, {2, 4}},
    {"uint32 high bit is positive", kUint32, EPM_EITHER, {2147483648.0, 0}, {0, 1}, {2, 4}},
    {"boolean falling", kBoolean, EPM_FALLING, {1, 0, 1, 0}, {0, 1, 0, 1}, {2, 4, 2, 4}},
    {"boolean either", kBoolean, EPM_EITHER, {0, 1, 0, 0}, {0, 1, 1, 0}, {1, 2, 4, 1}},
    {"mode above 4 like either",
     kDouble,
     static_cast<EventPortMode>(9),
     {1, 0, -1, 0, 1},
     {0, 1, 0, 1, 0},
     {2, 4, 0, 3, 2}},
    {"dynamically typed never has an edge", -1, EPM_EITHER, {1, -1, 1}, {0, 0, 0}, {1, 1, 1}},
    {"registered type never has an edge",
     9,
     EPM_EITHER,
     {-1, 1, 0, -1},
     {0, 0, 0, 0},
     {1, 1, 1, 1}},
    {"registered type never nonzero", 20, EPM_NONZERO, {3, -3}, {0, 0}, {5, 5}},
};

TEST_F(EventPortTest, SequencesThroughBothForms) {
  for (const SequenceCase& c : kSequences) {
    SCOPED_TRACE(c.label);
    // The loop indexes all three lists by the length of values, so a row with unequal lists has to
    // stop here before anything is read past an end.
    ASSERT_EQ(c.values.size(), c.events.size());
    ASSERT_EQ(c.values.size(), c.states.size());

    // Stored data pointer.
    Trigger stored;
    // Each port gets its own state word; sharing one would let the first call consume the edge
    // that the second should see. Starting at 0 also matters: if construction did not replace it,
    // a first positive value would count as a rise from negative.
    unsigned int storedState = 0;
    EventPort fromData(c.dataType, stored.at(), 1, c.mode, &storedState);

    // Explicit value pointer; the null data pointer shows that form never reads the stored one.
    Trigger given;
    unsigned int givenState = 0;
    EventPort fromValue(c.dataType, nullptr, 1, c.mode, &givenState);

    for (std::size_t i = 0; i < c.values.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      // The new value goes to the same address each time, because the port reads through the
      // pointer it was given at construction.
      stored.set(bytesAs(c.dataType, c.values[i]));
      given.set(bytesAs(c.dataType, c.values[i]));
      EXPECT_EQ(fromData.eventPortHasEvent(), c.events[i]);
      EXPECT_EQ(storedState, c.states[i]);
      EXPECT_EQ(fromValue.eventPortHasEvent(given.at()), c.events[i]);
      EXPECT_EQ(givenState, c.states[i]);
    }
  }
}

// --- classification ---------------------------------------------------------------------------

struct ClassCase {
  const char* label;
  int dataType;
  Bytes bytes;  // the value; the bytes after it are 0x01
  unsigned int expected;
};

// Byte lists are in little-endian order: {0x00, 0x80} is 0x8000, which is -32768 as int16 and
// 32768 as uint16. Rows such as int16 256 and int32 2^24 have only their top byte set, so a read
// that is too narrow would see zero. The smallest double subnormal would become zero if it were
// converted to float.
const ClassCase kClasses[] = {
    {"double -1", kDouble, bytesOf(-1.0), 0},
    {"double +0", kDouble, bytesOf(0.0), 1},
    {"double -0", kDouble, bytesOf(-0.0), 1},
    {"double NaN", kDouble, bytesOf(std::numeric_limits<double>::quiet_NaN()), 1},
    {"double -NaN", kDouble, bytesOf(-std::numeric_limits<double>::quiet_NaN()), 1},
    {"double smallest subnormal", kDouble, bytesOf(std::numeric_limits<double>::denorm_min()), 2},
    {"double -inf", kDouble, bytesOf(-std::numeric_limits<double>::infinity()), 0},
    {"double +inf", kDouble, bytesOf(std::numeric_limits<double>::infinity()), 2},
    {"single -1", kSingle, bytesOf(-1.0f), 0},
    {"single 0 reads four bytes", kSingle, bytesOf(0.0f), 1},
    {"single -0", kSingle, bytesOf(-0.0f), 1},
    {"single NaN", kSingle, bytesOf(std::numeric_limits<float>::quiet_NaN()), 1},
    {"single smallest subnormal", kSingle, bytesOf(std::numeric_limits<float>::denorm_min()), 2},
    {"int8 0 reads one byte", kInt8, {0x00}, 1},
    {"int8 -128", kInt8, {0x80}, 0},
    {"int8 127", kInt8, {0x7F}, 2},
    {"int16 0 reads two bytes", kInt16, {0x00, 0x00}, 1},
    {"int16 -32768", kInt16, {0x00, 0x80}, 0},
    {"int16 256", kInt16, {0x00, 0x01}, 2},
    {"int32 0 reads four bytes", kInt32, {0, 0, 0, 0}, 1},
    {"int32 minimum", kInt32, {0, 0, 0, 0x80}, 0},
    {"int32 2^24", kInt32, {0, 0, 0, 0x01}, 2},
    {"uint8 0 reads one byte", kUint8, {0x00}, 1},
    {"uint8 0x80", kUint8, {0x80}, 2},
    {"uint16 0 reads two bytes", kUint16, {0x00, 0x00}, 1},
    {"uint16 0x8000", kUint16, {0x00, 0x80}, 2},
    {"uint32 0 reads four bytes", kUint32, {0, 0, 0, 0}, 1},
    {"uint32 0x80000000", kUint32, {0, 0, 0, 0x80}, 2},
    {"boolean 0 reads one byte", kBoolean, {0x00}, 1},
    {"boolean 1", kBoolean, {0x01}, 2},
    {"boolean byte 0x80", kBoolean, {0x80}, 2},
    {"dynamically typed", -1, bytesOf(-1.0), 1},
    {"registered type 9", 9, bytesOf(-1.0), 1},
    {"registered type 1000", 1000, bytesOf(1.0), 1},
    {"largest identifier", INT_MAX, bytesOf(1.0), 1},
    {"no valid type -10", -10, bytesOf(-1.0), 1},
    {"smallest identifier", INT_MIN, bytesOf(1.0), 1},
};

// The first detection after construction stores the class of the value in the state word.
TEST_F(EventPortTest, SignClassesByDataType) {
  for (const ClassCase& c : kClasses) {
    SCOPED_TRACE(c.label);
    Trigger trigger(c.bytes);
    unsigned int state = 0;
    EventPort port(c.dataType, trigger.at(), 1, EPM_EITHER, &state);
    // With no previous class there is no edge, so the word ends up as a bare 0, 1 or 2 and shows
    // the classification directly.
    EXPECT_EQ(port.eventPortHasEvent(), 0);
    EXPECT_EQ(state, c.expected);
  }
}

TEST_F(EventPortTest, ModeNoneClassifiesEverythingAsZeroForGood) {
  Trigger trigger;
  unsigned int state = 0;
  EventPort port(kDouble, trigger.at(), 1, EPM_NONE, &state);
  EXPECT_EQ(state, kNoPrevious);
  for (double v : {-1.0, 1.0}) {
    trigger.set(bytesOf(v));
    EXPECT_EQ(port.eventPortHasEvent(), 0);
    EXPECT_EQ(state, kNoPrevious);  // mode 0 never touches the state word
  }

  // Changing the mode does not bring the double classification back: it was settled when the port
  // was built with EPM_NONE. Every value now counts as zero, so the state goes from 5 to 1 and
  // stays there.
  port.setEventPortMode(EPM_EITHER);
  for (double v : {-1.0, 1.0, -1.0, 0.0, 1.0}) {
    SCOPED_TRACE(v);
    trigger.set(bytesOf(v));
    EXPECT_EQ(port.eventPortHasEvent(), 0);
    EXPECT_EQ(state, 1u);
  }
  port.setEventPortMode(EPM_NONZERO);
  // The trigger still holds 1.0 from the last loop step, yet nonzero mode sees a zero.
  EXPECT_EQ(port.eventPortHasEvent(), 0);
}

// --- lifecycle ----------------------------------------------------------------------------------

struct InitCase {
  const char* label;
  int dataType;
  EventPortMode mode;
  // Passed as the port's third constructor argument. Zero makes initializeEPH clear the value; any
  // other number keeps it.
  unsigned char keepValue;
  // The data type's width, or 0 when the value is kept or the type has no known layout. The mode
  // has no influence on it.
  std::size_t clearedBytes;
  // True only for the named rising, falling and either modes. Modes above 4 detect like EPM_EITHER
  // but are not restarted by initializeEPH.
  bool restartsState;
};

const InitCase kInits[] = {
    {"double", kDouble, EPM_EITHER, 0, 8, true},
    {"single", kSingle, EPM_RISING, 0, 4, true},
    {"int8", kInt8, EPM_FALLING, 0, 1, true},
    {"uint8", kUint8, EPM_EITHER, 0, 1, true},
    {"int16", kInt16, EPM_EITHER, 0, 2, true},
    {"uint16", kUint16, EPM_EITHER, 0, 2, true},
    {"int32", kInt32, EPM_EITHER, 0, 4, true},
    {"uint32", kUint32, EPM_EITHER, 0, 4, true},
    {"boolean", kBoolean, EPM_EITHER, 0, 1, true},
    {"int16 kept", kInt16, EPM_EITHER, 1, 0, true},
    {"double kept, any nonzero flag", kDouble, EPM_RISING, 255, 0, true},
    {"mode none still clears", kDouble, EPM_NONE, 0, 8, false},
    {"mode nonzero clears, keeps state", kInt8, EPM_NONZERO, 0, 1, false},
    {"mode above 4 keeps state", kInt32, static_cast<EventPortMode>(5), 0, 4, false},
    {"dynamically typed clears nothing", -1, EPM_EITHER, 0, 0, true},
    {"registered type clears nothing", 9, EPM_EITHER, 0, 0, true},
    {"no valid type clears nothing", -10, EPM_FALLING, 0, 0, true},
    {"largest identifier clears nothing", INT_MAX, EPM_EITHER, 0, 0, true},
};

TEST_F(EventPortTest, InitializeRestartsStateAndClearsTheTypesWidth) {
  for (const InitCase& c : kInits) {
    SCOPED_TRACE(c.label);
    Trigger trigger;
    // A fill other than zero makes cleared bytes visible.
    trigger.fill(0xAB);
    unsigned int state = 0;
    EventPort port(c.dataType, trigger.at(), c.keepValue, c.mode, &state);
    for (unsigned char b : trigger.buffer) ASSERT_EQ(b, 0xAB);  // construction writes no data

    // Construction already left 5 here, so a different value is needed to tell a restart from a
    // word that was left alone.
    state = 2;
    port.initializeEPH();
    EXPECT_EQ(state, c.restartsState ? kNoPrevious : 2u);
    for (std::size_t i = 0; i < sizeof trigger.buffer; ++i) {
      // The value begins at index 1. For int32, bytes 1 to 4 must become zero, while byte 0 and
      // bytes 5 to 23 keep the fill.
      const bool cleared = i >= 1 && i < 1 + c.clearedBytes;
      EXPECT_EQ(trigger.buffer[i], cleared ? 0x00 : 0xAB) << "byte " << i;
    }
  }
}

TEST_F(EventPortTest, FirstDetectionAfterInitializeHasNoEdge) {
  for (EventPortMode mode : {EPM_RISING, EPM_FALLING, EPM_EITHER}) {
    for (unsigned int previous : {0u, 1u, 2u, 3u, 4u}) {
      for (int value : {-1, 0, 1}) {
        SCOPED_TRACE("mode " + std::to_string(mode) + ", previous " + std::to_string(previous) +
                     ", value " + std::to_string(value));
        Trigger trigger(bytesOf(static_cast<std::int8_t>(value)));
        unsigned int state = 0;
        // The value is kept (third argument 1); otherwise initializeEPH would zero it and every
        // case would classify as zero.
        EventPort withState(kInt8, trigger.at(), 1, mode, &state);
        state = previous;
        withState.initializeEPH();
        EXPECT_EQ(withState.eventPortHasEvent(), 0);
        // Maps -1, 0 and 1 to the class codes 0, 1 and 2.
        EXPECT_EQ(state, static_cast<unsigned int>(value + 1));
      }
    }
  }
}

// Unlike initializeEPH, which restarts the word only in the edge modes, construction writes it in
// all the modes tried here. The null data pointer works because construction does not touch the
// value.
TEST_F(EventPortTest, ConstructionSetsStateWordInEveryMode) {
  for (int mode : {0, 1, 2, 3, 4, 6}) {
    SCOPED_TRACE(mode);
    unsigned int state = 0;
    EventPort port(kDouble, nullptr, 0, static_cast<EventPortMode>(mode), &state);
    EXPECT_EQ(state, kNoPrevious);
  }
}

TEST_F(EventPortTest, NonzeroAndNoneModesNeedNoStateWord) {
  Trigger trigger(bytesOf(std::int16_t{0}));
  // A null state pointer is acceptable only because these two modes leave the state word alone in
  // construction, detection and initialization. Switching such a port to an edge mode would need a
  // real word.
  EventPort nonzero(kInt16, trigger.at(), 0, EPM_NONZERO, nullptr);
  EventPort none(kInt16, trigger.at(), 0, EPM_NONE, nullptr);
  EXPECT_EQ(nonzero.eventPortHasEvent(), 0);
  trigger.set(bytesOf(std::int16_t{-3}));
  EXPECT_EQ(nonzero.eventPortHasEvent(), 1);
  EXPECT_EQ(none.eventPortHasEvent(), 0);
  nonzero.initializeEPH();
  none.initializeEPH();
  EXPECT_EQ(nonzero.eventPortHasEvent(), 0);  // cleared to zero
}

TEST_F(EventPortTest, SetModeReplacesOnlyTheMode) {
  Trigger trigger;
  trigger.fill(0xAB);
  unsigned int state = 0;
  EventPort port(kInt16, trigger.at(), 0, EPM_EITHER, &state);
  // Writes an int16 over the first two value bytes and detects through the stored pointer; the
  // 0xAB bytes behind them stay as guards.
  const auto step = [&](std::int16_t v) {
    trigger.set(bytesOf(v));
    return port.eventPortHasEvent();
  };

  EXPECT_EQ(step(-1), 0);
  port.setEventPortMode(EPM_NONZERO);
  EXPECT_EQ(step(1), 1);
  EXPECT_EQ(state, 0u);  // nonzero mode left the recorded negative class
  port.setEventPortMode(EPM_FALLING);
  EXPECT_EQ(step(1), 0);  // a rising edge from the recorded negative, dropped in falling mode
  EXPECT_EQ(state, 2u);
  port.setEventPortMode(EPM_NONE);
  EXPECT_EQ(step(-1), 0);
  EXPECT_EQ(state, 2u);
  port.initializeEPH();  // mode 0: state kept, int16 clear operation kept
  EXPECT_EQ(state, 2u);
  EXPECT_EQ(trigger.buffer[1], 0x00);
  EXPECT_EQ(trigger.buffer[2], 0x00);
  EXPECT_EQ(trigger.buffer[3], 0xAB);
  port.setEventPortMode(EPM_RISING);
  // Records a negative class first. The state kept from before is 2, and going from positive to
  // positive would give no rise on the next step.
  EXPECT_EQ(step(-1), 0);
  EXPECT_EQ(step(1), 1);  // still the int16 classification
}

TEST_F(EventPortTest, CopiesCarryAllFieldsAndShareTheStateWord) {
  Trigger dataA, dataB;
  dataA.fill(0xAB);
  dataB.fill(0xAB);
  unsigned int stateA = 0, stateB = 0;
  const EventPort a(kInt16, dataA.at(), 0, EPM_FALLING, &stateA);
  // Differs from the first port in every constructor argument, so a field that the assignment
  // failed to copy would show up in the checks below.
  EventPort b(kDouble, dataB.at(), 1, EPM_NONZERO, &stateB);

  EventPort& result = (b = a);
  EXPECT_EQ(&result, &b);
  // The restart to 5 proves the copied mode and state pointer: under the old nonzero mode,
  // initializeEPH would have left the word at 2.
  stateA = 2;
  b.initializeEPH();  // falling mode restarts stateA, int16 clears two bytes of dataA
  EXPECT_EQ(stateA, kNoPrevious);
  EXPECT_EQ(dataA.buffer[2], 0x00);
  EXPECT_EQ(dataA.buffer[3], 0xAB);
  for (unsigned char byte : dataB.buffer) EXPECT_EQ(byte, 0xAB);

  dataA.set(bytesOf(std::int16_t{1}));
  EXPECT_EQ(b.eventPortHasEvent(), 0);
  EXPECT_EQ(stateA, 2u);

  EventPort c(b);
  dataA.set(bytesOf(std::int16_t{-1}));
  EXPECT_EQ(c.eventPortHasEvent(), 1);  // falling, recorded in the shared word
  EXPECT_EQ(stateA, 0u);
  // The value is still -1 and the shared word is already 0, so the fall that was reported through
  // the copy is not reported again.
  EXPECT_EQ(b.eventPortHasEvent(), 0);  // b sees the state c left
  // Still the value from construction: after the assignment, b no longer writes to its former
  // word.
  EXPECT_EQ(stateB, kNoPrevious);
}

}  // namespace
}  // namespace KelvoSimCommon
