/// @file
/// Test kit: the journal of host calls. Every block records each query and setter of the host's
/// block interface that is made for it, in order: the function, the port, dialog parameter or
/// run-time parameter index (for data type queries the type identifier; -1 where the call has
/// none) and the value set or answered. The conversion calls (ssCallConvertBetweenForSrcId and
/// ...ForDstId) are the exception: their index is the source or destination type identifier and
/// their value the number of elements asked for, not the host's answer. A test asserts on it:
///
/// @code
///   const kelvo::host::Journal& j = block.state().journal;
///   EXPECT_EQ(j.of("ssSetOutputPortDataType"),
///             (std::vector<kelvo::host::HostCall>{{"ssSetOutputPortDataType", 0, 1}}));
///   EXPECT_LE(j.highestIndex("ssGetInputPort"), 1);  // no input read beyond the last port
///   EXPECT_GE(j.lowestIndex("ssGetInputPort"), 0);   // nor below the first
/// @endcode
///
/// Each call also carries the kind of index it takes (CallKind: an input port, a dialog parameter,
/// a sample time, ...), set by the host where it records the call, so a test asks about every input
/// port query at once without matching names:
///
/// @code
///   EXPECT_LE(j.highestIndex(kelvo::host::CallKind::InputPort), 1);
/// @endcode
///
/// Recording is a push onto a vector and is on by default; a benchmark that calls a block's
/// methods millions of times switches it off for that block (journal.enabled = false), and a long
/// simulation caps it (journal.capacity = 100000: the first calls are kept, the rest counted in
/// dropped()).
///
/// Host services that take no block handle are journaled process-wide (hostJournal): the two text
/// services with their flag, and the naming of fixed-point types with its block-properties handle.
/// The stand-in answers them the same whatever those arguments say; a real host does not, so a
/// test asserts them here:
///
/// @code
///   const kelvo::host::Journal texts = kelvo::host::hostJournal();  // a copy: keep it
///   for (const kelvo::host::HostCall& c : texts.of("brsvGetMessageFromMessageIDAsUString"))
///     EXPECT_EQ(c.value, 1) << c;  // rendered in the user's language
/// @endcode
#pragma once

#include <cmath>
#include <cstddef>
#include <iosfwd>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "kelvo_host/export.h"

namespace kelvo::host {

/// What a host call's index counts: the list of the block it indexes, a data type identifier, or
/// nothing (index -1: counts, modes, error status and the like).
enum class CallKind {
  None,
  InputPort,         ///< ssGetInputPortWidth, ssSetInputPortDataType, ...
  OutputPort,        ///< ssGetOutputPortWidth, ssSetOutputPortDataType, ...
  DialogParameter,   ///< ssGetSFcnParam
  RunTimeParameter,  ///< ssCreate/UpdateRunTimeParamFromData, ssGetRunTimeParamInfo
  SampleTime,        ///< ssGet/SetSampleTime, ssGet/SetOffsetTime
  DataType,          ///< ssGetDataTypeSize, ssGetDataTypeZero, the conversion calls, ...
};
/// The kind's name as a diagnostic says it: "input port", "run-time parameter", "data type",
/// "none".
KELVO_HOST_API const char* callKindName(CallKind kind);

/// One host call made for a block.
struct HostCall {
  std::string_view function;  ///< the host function's name, "ssSetOutputPortDataType"
  int index = -1;             ///< port, parameter or run-time parameter index, type id, or -1
  /// The value set or answered; for a pointer or text 1 when set, 0 when null; for a conversion
  /// call the number of elements.
  double value = 0;
  /// What the index counts. It follows from the function, so it takes no part in comparing calls:
  /// a test writes {"ssSetOutputPortDataType", 0, 1} without it.
  CallKind kind = CallKind::None;
  /// Equal when function, index and value are; a NaN value equals a NaN value, so two runs that
  /// set or read the same NaN sample time or dialog value compare equal.
  bool operator==(const HostCall& other) const {
    return function == other.function && index == other.index &&
           (value == other.value || (std::isnan(value) && std::isnan(other.value)));
  }
};
/// Prints "ssSetOutputPortDataType(0) = 1", so test failures read plainly.
KELVO_HOST_API std::ostream& operator<<(std::ostream& os, const HostCall& call);

/// What Journal::highestIndex and Journal::lowestIndex answer when no call matched: beyond any
/// index, so EXPECT_LE(highestIndex(...), last) and EXPECT_GE(lowestIndex(...), 0) hold then.
inline constexpr int kNoCallHighest = std::numeric_limits<int>::min();
inline constexpr int kNoCallLowest = std::numeric_limits<int>::max();

/// The calls made for one block, in order.
class KELVO_HOST_API Journal {
 public:
  bool enabled = true;  ///< recording on (the default) or off
  /// The most calls kept: the first ones; later calls are counted in dropped(), not kept.
  std::size_t capacity = std::numeric_limits<std::size_t>::max();

  /// For the host: appends a call of the kind, and (answerLast) sets the answer of the last one
  /// once read. The form without a kind records CallKind::None.
  void record(std::string_view function, CallKind kind, int index, double value = 0) {
    lastKept_ = false;
    if (!enabled) return;
    if (calls_.size() >= capacity) {
      ++dropped_;
      return;
    }
    calls_.push_back({function, index, value, kind});
    lastKept_ = true;
  }
  void record(std::string_view function, int index, double value = 0) {
    record(function, CallKind::None, index, value);
  }
  void answerLast(double value) {
    if (lastKept_) calls_.back().value = value;
  }
  /// Every call kept, in order.
  const std::vector<HostCall>& calls() const { return calls_; }
  /// How many calls were recorded but not kept, beyond the capacity.
  std::size_t dropped() const { return dropped_; }
  /// The calls of one function, in order.
  std::vector<HostCall> of(std::string_view function) const;
  /// How many calls of one function there were.
  std::size_t count(std::string_view function) const;
  /// The indices passed to one function, in order: which ports' sample times were read, say.
  std::vector<int> indices(std::string_view function) const;
  /// The highest and the lowest index passed to any function whose name starts with `prefix`
  /// ("ssGetInputPort" covers every input port query); kNoCallHighest and kNoCallLowest when none
  /// ran, so a read at index -1 stands apart from no read. Calls that take no index are journaled
  /// with -1 and count too: "ssGetSFcnParam" also covers "ssGetSFcnParamsCount".
  int highestIndex(std::string_view prefix) const;
  int lowestIndex(std::string_view prefix) const;
  /// The same over every call of one kind (CallKind::InputPort: every input port query and
  /// setter); kNoCallHighest and kNoCallLowest when none ran.
  int highestIndex(CallKind kind) const;
  int lowestIndex(CallKind kind) const;
  /// The calls of one kind, in order.
  std::vector<HostCall> of(CallKind kind) const;
  /// Whether two journals hold the same calls in the same order (NaN values equal, as above) and
  /// dropped as many.
  bool operator==(const Journal& other) const {
    return calls_ == other.calls_ && dropped_ == other.dropped_;
  }
  /// Forgets every call so far, and the count of dropped ones.
  void clear() {
    calls_.clear();
    dropped_ = 0;
    lastKept_ = false;
  }

 private:
  std::vector<HostCall> calls_;
  std::size_t dropped_ = 0;
  bool lastKept_ = false;
};

/// The host calls made with no block since the last resetHost, in order, from every thread (a
/// copy):
///  - "brsvGetMessageFromMessageIDAsStdString" and "brsvGetMessageFromMessageIDAsUString", index
///    -1, value the flag passed (1 true, 0 false); the library always passes true;
///  - "fxpDataTypeNameCreate", index -1, value 1 for a bound block-properties handle, 0 for a null
///    or unbound one; typeNameContexts() says which block it was bound to.
KELVO_HOST_API Journal hostJournal();
/// The most calls the process-wide journal keeps, the first ones; later calls are counted in its
/// dropped() (the naming contexts stop with it). 0 switches it off; resetHost puts back the
/// default, kDefaultHostJournalCapacity.
inline constexpr std::size_t kDefaultHostJournalCapacity = 100000;
KELVO_HOST_API void setHostJournalCapacity(std::size_t calls);
/// For every "fxpDataTypeNameCreate" call since the last resetHost, the path of the block its
/// block-properties handle was bound to ("" for a null or unbound handle).
KELVO_HOST_API std::vector<std::string> typeNameContexts();

}  // namespace kelvo::host
