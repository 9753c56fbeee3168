/// @file
/// Data exchange with the host: host arrays and port data converted into freshly allocated typed
/// buffers, the mapping between built-in data type identifiers and host array classes, and the
/// creation, update and reading of run-time parameters.
///
/// Buffers returned here come from brMalloc and belong to the caller, who releases them with
/// brFree. Complex data is always interleaved (real 0, imaginary 0, real 1, ...). Identifier -10
/// marks "no valid data type". Element counts handed to the host must fit a 32-bit signed integer
/// and sizes must not be negative: a count or size that does not fit throws the host message
/// exception "Ostrel:legacy_two_part" / "p64bitsize" directly (not through dspError), before
/// anything is allocated for it.
#pragma once

#include "kelvo_sim_common/export.h"
#include "kelvo_sim_common/types.h"
#include "matrix/ost_array.h"
#include "sysobj/data_types.h"

namespace KelvoSimCommon {

// --- host array conversion -----------------------------------------------------------------------
/// Data type of a host array's class: double 0, single 1, int8 2, uint8 3, int16 4, uint16 5,
/// int32 6, uint32 7, logical 8; -10 for every other class (int64, char, cell, ...).
KSC_API int getDTypeIdFromOstArray(const ostArray_tag* array);
/// Host array class of a built-in identifier: 0 to 7 give double to uint32 (6 to 13); boolean (8)
/// gives uint8 (9), not logical; anything else gives 0.
KSC_API ostClassID convertBRTypetoOSTType(BuiltInDTypeId id);

/// New buffer holding the array's values as data type `dstId`, or null. Raises
/// "ostArrayInvalidDataType" for an array class outside the table above (whatever `dstId`). Null
/// without a report for `dstId` -10 and for a type whose size the host does not know (-1). An empty
/// array gives one real zero of the destination type; the same type is copied; other destinations
/// are converted by the host and raise "ostArrayCannotConvertType" when it cannot. These three
/// answer null when an error status is pending right after their allocation. Fixed-point
/// destinations (int8 to uint32 included) are cast by the host's fixed-point core, which rounds,
/// saturates and warns naming `name`; the cast buffer is returned whatever the error status. A cast
/// the core refuses (a type it cannot store) releases the buffer and raises
/// "ostArrayCannotConvertType".
/// Raises "p64bitsize" when the element count (doubled for a complex array) exceeds 2147483647.
KSC_API void* CreateNewDataPtrFromOstArray(BlockAdaptor* S, const ostArray_tag* array,
                                           const char* name, int dstId);

/// New buffer of doubles holding the data of input port `port` (its width of values, doubled when
/// the port is complex), converted by the host from the port's type; null when an error status is
/// pending after the allocation. Raises "ostArrayCannotConvertType" when the host cannot convert,
/// and "p64bitsize" for a negative width (a port not yet sized) or a count beyond 2147483647.
KSC_API void* _convertInputSignalToDouble(BlockAdaptor* S, int port, const void* data);

// --- run-time parameters -------------------------------------------------------------------------
/// Creates run-time parameter `name` from `data` (of type `srcId`, complex when `srcComplex` is 1)
/// converted to type `dstId` (-1: the source type) and complexity `dstComplex` (1 complex, -1: as
/// the source, anything else real). Real data made complex gets the host's zero of the type as its
/// imaginary parts. The element count is the product of the `numDims` dimensions (1 when `numDims`
/// is 0 or less). `tag`, `numIndices` and `indices` go to the host unchanged; the host receives
/// the negation of `flag` (1 for 0, else 0).
/// Raises "invalidSrcForRTP" for `srcId` -1 or -10, then "invalidDataTypeForRTP" for `dstId` -10,
/// "complexSrcForRealRTP" for complex data with a real destination, "dataTypeCannotNegate" when the
/// host cannot convert, and "p64bitsize" for a negative dimension, a dimension or an element count
/// beyond 2147483647 or a negative type size. Creates nothing when an error status is pending after
/// an allocation or the conversion. Nothing allocated here outlives the call.
/// `dims` and `indices` are pointers to non-const, as hosts and blocks declare this function; the
/// library writes through neither: `dims` is only read and `indices` goes to the host as it stands.
KSC_API void ConvertDTypeAndCreateRTP(BlockAdaptor* S, const void* data, int numDims, int* dims,
                                      int srcId, int srcComplex, int tag, const char* name,
                                      int dstId, int dstComplex, unsigned char flag, int numIndices,
                                      int* indices);
KSC_API void ConvertDTypeAndCreateRTP(BlockAdaptor* S, const void* data, int numDims,
                                      unsigned long long* dims, int srcId, int srcComplex, int tag,
                                      const char* name, int dstId, int dstComplex,
                                      unsigned char flag, int numIndices, int* indices);

/// Replaces the values of run-time parameter `index` by `data` (type `srcId`, complex when
/// `srcComplex` is 1) converted to the parameter's type and complexity. Does nothing while an error
/// status is pending, and updates nothing when one is pending after the allocation or the
/// conversion. Raises as ConvertDTypeAndCreateRTP does for complex data into a real parameter, a
/// refused conversion and counts that do not fit, and "invalidParameter" (argument: `index`) when
/// the host has no record for `index`.
KSC_API void ConvertDTypeAndUpdateRTP(BlockAdaptor* S, int index, const void* data, int srcId,
                                      int srcComplex);

/// Fields of run-time parameter `index`, straight from the host's record (the pointers are the
/// host's). While an error status is pending each answers its failure value without reading the
/// record: -10 for the type, null for the pointers, 0 for the rest. Otherwise each raises
/// "invalidParameter" (argument: `index`) when the host has no record for `index`.
KSC_API int GetRTPDTypeId(BlockAdaptor* S, int index);
KSC_API void* GetRTPDataPtr(BlockAdaptor* S, int index);
KSC_API int* GetRTPDimsInfo(BlockAdaptor* S, int index);
KSC_API int* GetRTPIndicesPtr(BlockAdaptor* S, int index);
KSC_API unsigned char GetRTPIsComplex(BlockAdaptor* S, int index);
KSC_API int GetRTPNumDims(BlockAdaptor* S, int index);
KSC_API int GetRTPNumIndices(BlockAdaptor* S, int index);
/// Product of the dimensions, 1 without dimensions. Raises "p64bitsize" when a dimension is
/// negative or the product exceeds 2147483647.
KSC_API int GetRTPNumElements(BlockAdaptor* S, int index);

}  // namespace KelvoSimCommon
