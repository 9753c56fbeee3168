/// @file
/// Data type services on built-in port types: predicates on the identifier a port carries,
/// block-wide queries, bulk assignment, element and buffer sizes, attribute comparisons, and the
/// data type support check that tells the user which types a block accepts, and element operations
/// on raw values of any type.
///
/// Identifiers: 0 double, 1 single, 2 int8, 3 uint8, 4 int16, 5 uint16, 6 int32, 7 uint32,
/// 8 boolean, -1 not yet set, 9 and above registered types. The predicates look at built-in
/// identifiers only: a registered type is never float, integer or boolean here. Port indices are
/// zero-based and passed to the host unchanged; loops visit inputs before outputs, in index order.
/// Predicates return 1 for true and 0 for false.
#pragma once

#include "kelvo_sim_common/export.h"
#include "kelvo_sim_common/types.h"

namespace KelvoSimCommon {

// --- single-port predicates ----------------------------------------------------------------------
KSC_API unsigned char isInputDouble(BlockAdaptor* S, int port);  ///< 0
KSC_API unsigned char isOutputDouble(BlockAdaptor* S, int port);
KSC_API unsigned char isInputSingle(BlockAdaptor* S, int port);  ///< 1
KSC_API unsigned char isOutputSingle(BlockAdaptor* S, int port);
KSC_API unsigned char isInputInt8(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputInt8(BlockAdaptor* S, int port);
KSC_API unsigned char isInputUint8(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputUint8(BlockAdaptor* S, int port);
KSC_API unsigned char isInputInt16(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputInt16(BlockAdaptor* S, int port);
KSC_API unsigned char isInputUint16(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputUint16(BlockAdaptor* S, int port);
KSC_API unsigned char isInputInt32(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputInt32(BlockAdaptor* S, int port);
KSC_API unsigned char isInputUint32(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputUint32(BlockAdaptor* S, int port);
KSC_API unsigned char isInputBoolean(BlockAdaptor* S, int port);  ///< 8
KSC_API unsigned char isOutputBoolean(BlockAdaptor* S, int port);
KSC_API unsigned char isInputDynamicallyTyped(BlockAdaptor* S, int port);  ///< -1
KSC_API unsigned char isOutputDynamicallyTyped(BlockAdaptor* S, int port);
KSC_API unsigned char isInputFloat(BlockAdaptor* S, int port);  ///< double or single
KSC_API unsigned char isOutputFloat(BlockAdaptor* S, int port);
KSC_API unsigned char isInputInteger(BlockAdaptor* S, int port);  ///< int8 to uint32
KSC_API unsigned char isOutputInteger(BlockAdaptor* S, int port);
KSC_API unsigned char isInputSignedInteger(BlockAdaptor* S, int port);  ///< int8, int16, int32
KSC_API unsigned char isOutputSignedInteger(BlockAdaptor* S, int port);
KSC_API unsigned char isInputUnsignedInteger(BlockAdaptor* S, int port);  ///< uint8, uint16, uint32
KSC_API unsigned char isOutputUnsignedInteger(BlockAdaptor* S, int port);
KSC_API unsigned char isInputFloatOrSignedInteger(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputFloatOrSignedInteger(BlockAdaptor* S, int port);

// --- block-wide queries --------------------------------------------------------------------------
/// Every port double or single (true without ports; a dynamically typed port makes it false).
KSC_API unsigned char allInputAndOutputDtypesFloat(BlockAdaptor* S);
/// Some port double or single (false without ports).
KSC_API unsigned char anyInputOrOutputDtypesFloat(BlockAdaptor* S);
/// Every port carries the identifier of input port 0 (-1 counts as equal to -1). A block without
/// inputs compares its outputs with output port 0 instead; a block without ports answers 1.
KSC_API unsigned char allInputAndOutputDtypesSame(BlockAdaptor* S);
KSC_API unsigned char inputAndOutputDtypesSame(BlockAdaptor* S, int inputPort, int outputPort);

// --- bulk assignment -----------------------------------------------------------------------------
/// Set `id` (passed unchanged, -1 and registered identifiers included) on every port of the kind;
/// the Io form sets inputs first, then outputs.
KSC_API void assignAllInputPortDataTypes(BlockAdaptor* S, int id);
KSC_API void assignAllOutputPortDataTypes(BlockAdaptor* S, int id);
KSC_API void assignAllIoPortDataTypes(BlockAdaptor* S, int id);
/// For a block that works in double or single only: sets every dynamically typed port to `id` and
/// requires every other port to carry `id` already. Raises "dataTypesNotSingleDbl" (before touching
/// any port) when `id` is neither 0 nor 1, and "inputOutputTypesDiffer" at the first port with
/// another type; ports set before that keep their new type. Answers 1 when it returns.
KSC_API unsigned char checkAndSetAllPortsToDblOrSngl(BlockAdaptor* S, int id);

// --- sizes in bytes ------------------------------------------------------------------------------
/// Element size: the host's size of the port's type, doubled when the port is complex (complexity
/// exactly 1; real and inherited ports count as real). Buffer size: element size times width.
/// Meant for ports whose type is set: a dynamically typed port gets the host's size for -1, which
/// is -1 (the host has no size for it).
KSC_API int getInputPortElementSize(BlockAdaptor* S, int port);
KSC_API int getOutputPortElementSize(BlockAdaptor* S, int port);
KSC_API int getInputPortBufferSize(BlockAdaptor* S, int port);
KSC_API int getOutputPortBufferSize(BlockAdaptor* S, int port);

// --- attribute comparisons -----------------------------------------------------------------------
/// Same word length, fraction length and signedness (slope, bias and the identifiers themselves are
/// not compared: single and int32 agree). Pass on "dataTypeUnknown" from the attribute getters.
KSC_API unsigned char inportAndOutportHaveSameDataType(BlockAdaptor* S, int inputPort,
                                                       int outputPort);
KSC_API unsigned char inportsHaveSameDataType(BlockAdaptor* S, int inputPort1, int inputPort2);
KSC_API unsigned char outportsHaveSameDataType(BlockAdaptor* S, int outputPort1, int outputPort2);

// --- data type support check ---------------------------------------------------------------------
/// Support mask: the classes of types a block accepts. Bits 0x8000 and above have no meaning.
inline constexpr unsigned int DSP_DT_SUPPORT_DOUBLE = 0x0001;
inline constexpr unsigned int DSP_DT_SUPPORT_SINGLE = 0x0002;
inline constexpr unsigned int DSP_DT_SUPPORT_INT8 = 0x0004;
inline constexpr unsigned int DSP_DT_SUPPORT_UINT8 = 0x0008;
inline constexpr unsigned int DSP_DT_SUPPORT_INT16 = 0x0010;
inline constexpr unsigned int DSP_DT_SUPPORT_UINT16 = 0x0020;
inline constexpr unsigned int DSP_DT_SUPPORT_INT32 = 0x0040;
inline constexpr unsigned int DSP_DT_SUPPORT_UINT32 = 0x0080;
inline constexpr unsigned int DSP_DT_SUPPORT_BOOLEAN = 0x0100;
/// Fixed point with power-of-two slope (fractional slope exactly 1.0) and zero bias.
inline constexpr unsigned int DSP_DT_SUPPORT_SFIXPT_P2ZB = 0x0200;
inline constexpr unsigned int DSP_DT_SUPPORT_UFIXPT_P2ZB = 0x0400;
/// Fixed point with any other slope or a non-zero bias, signed or unsigned.
inline constexpr unsigned int DSP_DT_SUPPORT_FIXPT_OTHER = 0x0800;
/// Enumerated types: named in the diagnostics, but no identifier is classified as enumerated, so
/// the bit never makes a type supported.
inline constexpr unsigned int DSP_DT_SUPPORT_ENUM = 0x1000;
inline constexpr unsigned int DSP_DT_SUPPORT_SIGNED_SCALED_DOUBLE = 0x2000;
inline constexpr unsigned int DSP_DT_SUPPORT_UNSIGNED_SCALED_DOUBLE = 0x4000;

/// Which port a checked type belongs to; selects the "in" or "out" wording of the diagnostic. Every
/// non-zero value acts as IO_DIRECTION_OUTPUT.
enum IODirection : int {
  IO_DIRECTION_INPUT = 0,
  IO_DIRECTION_OUTPUT = 1,
};

/// Whether an unsupported type raises the diagnostic. Every non-zero value acts as
/// DATA_TYPE_ERROR_REPORT_OFF.
enum DataTypeErrorReport : int {
  DATA_TYPE_ERROR_REPORT_ON = 0,
  DATA_TYPE_ERROR_REPORT_OFF = 1,
};

/// Answers 1 when the class of data type `id` is in `supportMask`. Otherwise answers 0 with
/// reporting off, or raises a diagnostic naming the supported types with reporting on. The message
/// opens with `label` and one blank (nothing for a null or empty label). A mask that is not one of
/// the dedicated masks and holds no nameable class (0, only scaled-double bits, only bits above
/// 0x4000) raises "inDataTypeNotSupportedEmptyList" or "outDataTypeNotSupportedEmptyList" with the
/// label prefix and the mask. A type the host keeps as fixed point without a property record raises
/// "dataTypeUnknown". `prefix` is not used.
KSC_API unsigned char dspIsDataTypeSupported(BlockAdaptor* S, int id, ProductPrefix prefix,
                                             IODirection direction, const char* label,
                                             unsigned int supportMask, DataTypeErrorReport report);

// --- element operations --------------------------------------------------------------------------
// A complex value of a type whose real size is n bytes takes 2n bytes, the real part first.

/// Negates the one value of type `id` at `value` in place, through double with the host's
/// converters (type to double asked of the source type, back asked of the destination type). What
/// the host makes of an unrepresentable result (-5 as uint8, 128 as int8) is the host's. Raises
/// "dataTypeCannotNegate" when either conversion fails; after a failed first conversion the value
/// is unchanged.
KSC_API void negate_any_data_type(BlockAdaptor* S, int id, void* value);
/// Negates the imaginary part of the one complex element of type `id` at `element`.
KSC_API void conjugate_any_data_type(BlockAdaptor* S, int id, void* element);

/// Writes count interleaved complex elements of elementSize-byte parts to `out` (2 x count x
/// elementSize bytes): real i from `re`, imaginary i from `im` (count x elementSize bytes each).
/// Plain byte copies; `out` must not overlap the inputs. For count 0 nothing is read or written,
/// so the pointers may then be null. An output of at least half the processor's last-level cache
/// (so that it and the inputs fill the cache) is written with non-temporal stores, and is then
/// not left in the cache.
KSC_API void interleaveComplexData(const unsigned char* re, const unsigned char* im,
                                   unsigned char* out, unsigned long long count,
                                   unsigned long long elementSize);
/// As interleaveComplexData, with every imaginary part a copy of the one element at `im`.
KSC_API void interleaveRealDataWithImagElement(const unsigned char* re, const unsigned char* im,
                                               unsigned char* out, unsigned long long count,
                                               unsigned long long elementSize);

}  // namespace KelvoSimCommon
