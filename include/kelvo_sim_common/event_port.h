/// @file
/// Event ports: edge detection on a block's trigger inputs.
///
/// A block keeps one EventPort per trigger input and asks it once a step whether the trigger value
/// produced an event. The port sorts the value into a sign class (negative, zero, positive),
/// compares it with the class stored from the previous step and reports a rising edge, a falling
/// edge, either, or simply a nonzero value. The previous class lives in a word of block-owned
/// storage that the port addresses, so it persists from step to step and copies of a port share it.
/// The port owns nothing, never calls the host, never allocates and reports nothing.
///
/// Sign classes by data type (only the first element at the pointer is read; any alignment):
/// @verbatim
///   double (0), single (1), int8 (2), int16 (4), int32 (6): below 0 negative, above 0 positive,
///     otherwise zero (0, -0.0 and NaN count as zero);
///   uint8 (3), uint16 (5), uint32 (7), boolean (8, read as one byte): nonzero positive, 0 zero;
///   dynamically typed (-1) and every other identifier (registered types 9 and above, negative
///     identifiers other than -1): always zero, since the port cannot know their layout. Such a
///     port never reports an edge, and in EPM_NONZERO never reports an event.
/// @endverbatim
///
/// State word values: 0 previous value negative, 1 zero, 2 positive, 3 zero entered from negative
/// with a rising event reported, 4 zero entered from positive with a falling event reported, 5 no
/// previous value. States 3 and 4 suppress the same edge once, if the value goes on past zero in
/// the same direction at the very next step. A state word above 5 (never written by the port) acts
/// as 5.
#pragma once

#include "kelvo_sim_common/export.h"

namespace KelvoSimCommon {

/// The kind of event to detect. Held as a 32-bit int; any value other than those named detects like
/// EPM_EITHER.
enum EventPortMode : int {
  EPM_NONE = 0,     ///< never reports an event
  EPM_RISING = 1,   ///< rising edges only
  EPM_FALLING = 2,  ///< falling edges only
  EPM_EITHER = 3,   ///< rising and falling edges
  EPM_NONZERO = 4,  ///< an event whenever the current value is nonzero; the state word is not used
};

/// The result of one detection.
enum EventPortEvent : int {
  EPE_NONE = 0,     ///< no event
  EPE_NONZERO = 1,  ///< EPM_NONZERO and the value is nonzero
  EPE_RISING = 2,
  EPE_FALLING = 3,
};

class KSC_API EventPort {
 public:
  /// dataType: built-in identifier 0 to 8, or -1 (dynamically typed); any other identifier is
  ///   accepted and treated as described in the file comment.
  /// data: default location of the trigger value, read by eventPortHasEvent() and cleared by
  ///   initializeEPH() when keepValue is 0; may be null if neither is used.
  /// mode: for EPM_NONE every value classifies as zero, whatever the data type, for the life of the
  ///   object (setEventPortMode does not change that).
  /// state: block-owned word that must outlive the object; required whenever the mode is not
  ///   EPM_NONE or EPM_NONZERO. When not null it is set to 5 (no previous value). Data is
  ///   untouched.
  EventPort(int dataType, void* data, unsigned char keepValue, EventPortMode mode,
            unsigned int* state);
  EventPort(const EventPort& other);  ///< copies all six fields; both then share the state word
  /// Does nothing: the port owns nothing. Defined in the library, so that it is exported.
  ~EventPort();                                  // NOLINT(performance-trivially-destructible)
  EventPort& operator=(const EventPort& other);  ///< copies all six fields

  /// Restarts detection: in EPM_RISING, EPM_FALLING and EPM_EITHER sets the state word to 5, so the
  /// next detection only records the class. Other mode values leave the state word alone. Then, if
  /// keepValue is 0, writes a zero of the data type at the data pointer: 8 bytes for double, 4 for
  /// single, int32 and uint32, 2 for int16 and uint16, 1 for int8, uint8 and boolean. For data type
  /// -1 and identifiers outside 0 to 8 nothing is written, as the width of the value is not known.
  void initializeEPH();

  /// Runs detection on the value at `value` (of the port's data type); 1 if there was an event,
  /// else 0. Updates the state word in the edge modes.
  unsigned char eventPortHasEvent(const void* value);
  /// The same on the value at the stored data pointer.
  unsigned char eventPortHasEvent();

  /// Replaces the mode only; the classification and clear operations chosen at construction stay.
  void setEventPortMode(EventPortMode mode);

 private:
  EventPortEvent detect_event(const void* value);

  EventPortMode mode_;
  unsigned int (*classify_)(const void* value);  ///< 0 negative, 1 zero, 2 positive
  void (*clear_)(void* data);
  void* data_;
  unsigned char keepValue_;
  unsigned int* state_;
};

}  // namespace KelvoSimCommon
