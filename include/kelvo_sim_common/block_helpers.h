/// @file
/// Block helpers: the pieces nearly every block used to write by hand around the library's other
/// families, each in one call. Run-time parameters created and updated straight from a dialog
/// parameter, a port given another port's dimensions whatever their number, and a converter
/// between a data type's stored elements and doubles, made once when the block starts.
///
/// They are built on the same host services as the rest of the library and raise the same
/// diagnostics as the functions they stand for.
#pragma once

#include <cstddef>

#include "fxp/fxp_sum.h"
#include "kelvo_sim_common/export.h"
#include "kelvo_sim_common/types.h"

namespace KelvoSimCommon {

// --- run-time parameters from the dialog ---------------------------------------------------------

/// Creates run-time parameter `name` from dialog parameter `dialogIndex`: its values, dimensions
/// and complexity, converted to data type `dstId` (-1: the dialog value's own type). Raises
/// "invalidParameter" (argument: `dialogIndex`) when there is no such dialog parameter, and
/// otherwise as ConvertDTypeAndCreateRTP does ("invalidSrcForRTP" for a dialog class that has no
/// data type, such as int64 or char).
/// @code
///   KelvoSimCommon::createRunTimeParamFromDialog(S, "Gain", 1, BUILTIN_DTYPE_SINGLE);
/// @endcode
KSC_API void createRunTimeParamFromDialog(BlockAdaptor* S, const char* name, int dialogIndex,
                                          int dstId);

/// After tuning: converts dialog parameter `dialogIndex` into run-time parameter `rtpIndex`, which
/// keeps its type and complexity. Answers 0 and updates nothing when the dialog now holds another
/// number of elements than the parameter (the block reports that in its own words); otherwise 1.
/// While an error status is pending it updates nothing and answers 1 (a missing dialog parameter
/// still raises). Raises as createRunTimeParamFromDialog and ConvertDTypeAndUpdateRTP do.
/// @code
///   if (!KelvoSimCommon::updateRunTimeParamFromDialog(S, 0, 0)) {
///     // the number of coefficients changed while the simulation runs: the block raises
///   }
/// @endcode
KSC_API unsigned char updateRunTimeParamFromDialog(BlockAdaptor* S, int rtpIndex, int dialogIndex);

// --- dimensions from another port ----------------------------------------------------------------

/// What a dimension copy did.
enum PortDimsCopy : int {
  PORT_DIMS_LEFT_OPEN = 0,  ///< the source port is dynamically sized: nothing was set
  PORT_DIMS_SET = 1,        ///< the target port now has the source port's dimensions
};

/// Gives output port `outPort` the dimensions of input port `inPort`, whatever their number (the
/// back-propagation rules of ports.h force a column or a row). A dynamically sized input (width
/// -1) leaves the output as it is.
/// @code
///   if (KelvoSimCommon::setOutputDimsFromInput(S, 0, 0) == KelvoSimCommon::PORT_DIMS_LEFT_OPEN) {
///     // input 0 is not sized yet: the host calls again once it is
///   }
/// @endcode
KSC_API PortDimsCopy setOutputDimsFromInput(BlockAdaptor* S, int outPort, int inPort);

/// The same from output port `outPort` to input port `inPort`, for a block whose input is sized
/// downstream; a dynamically sized output leaves the input as it is.
/// @code
///   KelvoSimCommon::setInputDimsFromOutput(S, 0, 0);
/// @endcode
KSC_API PortDimsCopy setInputDimsFromOutput(BlockAdaptor* S, int inPort, int outPort);

// --- element conversion --------------------------------------------------------------------------

/// Converts runs of elements of one data type to doubles (their real-world values) and doubles
/// to that type. Make it once when the block starts, for a type the block has settled: everything
/// that depends on the type, the rounding and the overflow mode is chosen then, so converting
/// allocates nothing, asks the host nothing and raises nothing.
///
/// Types: double, single, boolean (any non-zero byte reads as 1; writing gives 1 for any value
/// other than 0 and NaN), the built-in integers, and registered types with a property record:
/// fixed point of word length 1 to 128 in a container of 1, 2, 4, 8 or 16 bytes (the stored
/// integer in the low bits, sign-extended or zero-filled above them; when reading, the bits above
/// the word length are ignored), scaled doubles, and records of mode double, single or boolean.
/// A real-world value is stored integer x slope x 2^exponent + bias.
///
/// Writing a fixed-point element: the value is scaled to the stored integer, rounded by
/// `rounding` and then, when it does not fit the word length, saturated to the nearest end of the
/// range or wrapped modulo 2^word length by `overflow`. NaN stores 0; an infinity saturates, or
/// stores 0 when wrapping. Rounding and overflow do not apply to floating-point types and scaled
/// doubles; a value beyond single's range becomes an infinity. Complex data is a run of twice the
/// elements (real and imaginary parts interleaved).
///
/// @code
///   // Made once at start for output 0's type, say a 16-bit fixed point.
///   const KelvoSimCommon::ElementConverter out(S, sysobj::ssGetOutputPortDataType(S, 0),
///                                              FXP_ROUND_FLOOR, FXP_OVERFLOW_SATURATE);
///   const double values[4] = {0.5, -1.25, 3.0, 1e9};
///   unsigned char frame[4 * 16];  // room for four elements of any type
///   out.fromDouble(values, frame, 4);
///   double back[4];
///   out.toDouble(frame, back, 4);  // the stored values: floored, 1e9 saturated
/// @endcode
class KSC_API ElementConverter {
 public:
  /// Reads the type's size and property record from the host. Raises "dataTypeUnknown" for -1,
  /// -10 and any type it cannot convert: no property record, a size the host does not know, or a
  /// size that does not fit the record (a word length beyond the container, or a container other
  /// than 1, 2, 4, 8 or 16 bytes). Rounding modes other than the host's five act as
  /// FXP_ROUND_NEAREST (to nearest, ties away from zero); overflow modes other than
  /// FXP_OVERFLOW_WRAP saturate.
  ElementConverter(BlockAdaptor* S, int dataTypeId, fxpModeRounding_tag rounding,
                   fxpModeOverflow_tag overflow);

  /// `count` elements at `src` (any alignment) as doubles into `dst`.
  void toDouble(const void* src, double* dst, std::size_t count) const;
  /// `count` doubles at `src` as elements into `dst` (any alignment).
  void fromDouble(const double* src, void* dst, std::size_t count) const;

  /// Bytes of one element.
  std::size_t elementSize() const;

  /// The scaling and range of the type, as the conversion functions use them.
  struct Scaling {
    double scale;    ///< slope x 2^exponent: the real-world step of one stored integer
    double inverse;  ///< 1 / scale
    double bias;     ///< real-world value of stored integer 0
    double low;      ///< smallest stored integer: -2^(word length - 1), or 0 when unsigned
    double limit;  ///< one above the largest stored integer: 2^(word length - 1), or 2^word length
    int wordLength;  ///< bits of the stored integer
  };

 private:
  using Read = void (*)(const void* src, double* dst, std::size_t count, const Scaling& s);
  using Write = void (*)(const double* src, void* dst, std::size_t count, const Scaling& s);

  Read read_;
  Write write_;
  Scaling scaling_;
  std::size_t size_;
};

}  // namespace KelvoSimCommon
