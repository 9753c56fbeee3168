// The host's value arrays: dialog parameter values reach blocks as ostArray handles, and some
// results leave the library as arrays built here. Arrays are owned by whoever created them until
// they are handed over (a cell or structure takes its elements over) or destroyed.
#pragma once

#include <cstddef>

#include "kelvo_host/export.h"

namespace foundation::core::except {
class IUserException;
}

enum ostClassID : int {
  ostUNKNOWN_CLASS = 0,
  ostCELL_CLASS = 1,
  ostSTRUCT_CLASS = 2,
  ostLOGICAL_CLASS = 3,
  ostCHAR_CLASS = 4,
  ostVOID_CLASS = 5,
  ostDOUBLE_CLASS = 6,
  ostSINGLE_CLASS = 7,
  ostINT8_CLASS = 8,
  ostUINT8_CLASS = 9,
  ostINT16_CLASS = 10,
  ostUINT16_CLASS = 11,
  ostINT32_CLASS = 12,
  ostUINT32_CLASS = 13,
  ostINT64_CLASS = 14,
  ostUINT64_CLASS = 15,
  ostFUNCTION_CLASS = 16,
  ostOPAQUE_CLASS = 17,
  ostOBJECT_CLASS = 18,
};

// Opaque array object; its storage belongs to the host.
struct KELVO_HOST_API ostArray_tag {
  ostArray_tag() = default;
  ostArray_tag(const ostArray_tag&) = delete;
  ostArray_tag& operator=(const ostArray_tag&) = delete;

  // Class identifier; identifiers above 16 are resolved by the slow path.
  ostClassID get_class_id() const {
    return classId_ <= ostFUNCTION_CLASS ? classId_ : _get_class_id_non_trivial();
  }
  ostClassID _get_class_id_non_trivial() const;
  std::size_t get_number_of_elements() const;
  std::size_t get_number_of_dimensions() const;
  // Lengths of the dimensions (get_number_of_dimensions() of them, at least 2).
  const std::size_t* get_dimensions() const;

 protected:
  ~ostArray_tag() = default;
  ostClassID classId_ = ostUNKNOWN_CLASS;
};

using ostArray = ostArray_tag*;

namespace matrix::detail {
// Legacy error hook of the array library; may raise the error in the host's own way. If it
// returns, the caller throws the exception itself.
KELVO_HOST_API void do_legacy_ost_error(const foundation::core::except::IUserException& error);
}  // namespace matrix::detail

namespace matrix::detail::noninlined::ost_array_api {

// --- reading -------------------------------------------------------------------------------
KELVO_HOST_API ostClassID ostGetClassID(const ostArray_tag* a);
KELVO_HOST_API bool ostIsComplex(const ostArray_tag* a);
KELVO_HOST_API bool ostIsNumeric(const ostArray_tag* a);  // the ten numeric classes 6 to 15
KELVO_HOST_API bool ostIsSparse(const ostArray_tag* a);
KELVO_HOST_API bool ostIsLogical(const ostArray_tag* a);
KELVO_HOST_API bool ostIsChar(const ostArray_tag* a);
KELVO_HOST_API bool ostIsCell(const ostArray_tag* a);
KELVO_HOST_API bool ostIsStruct(const ostArray_tag* a);
KELVO_HOST_API bool ostIsEmpty(const ostArray_tag* a);   // some dimension is 0
KELVO_HOST_API bool ostIsScalar(const ostArray_tag* a);  // exactly one element
KELVO_HOST_API std::size_t ostGetNumberOfDimensions(const ostArray_tag* a);
KELVO_HOST_API const std::size_t* ostGetDimensions(const ostArray_tag* a);
KELVO_HOST_API std::size_t ostGetNumberOfElements(const ostArray_tag* a);
KELVO_HOST_API std::size_t ostGetM(const ostArray_tag* a);  // rows
KELVO_HOST_API std::size_t ostGetN(
    const ostArray_tag* a);  // product of all dimensions after the first
KELVO_HOST_API std::size_t ostGetElementSize(
    const ostArray_tag* a);  // bytes of one real scalar of the class
// Element data: one block of the class's element type; complex data is interleaved (re, im).
KELVO_HOST_API void* ostGetData(ostArray_tag* a);
KELVO_HOST_API const void* ostGetData(const ostArray_tag* a);
// Value of element 0 as double (the real part of a complex value); 0 for an empty array.
KELVO_HOST_API double ostGetScalar(const ostArray_tag* a);
// New NUL-terminated copy of a character array's text, or null when a is not a character array.
// Release it with ostFree.
KELVO_HOST_API char* ostArrayToString(const ostArray_tag* a);
KELVO_HOST_API void ostFree(void* text);
// Element i of a cell array (borrowed), or null.
KELVO_HOST_API ostArray ostGetCell(const ostArray_tag* cell, std::size_t i);
KELVO_HOST_API int ostGetNumberOfFields(const ostArray_tag* s);
KELVO_HOST_API const char* ostGetFieldNameByNumber(const ostArray_tag* s, int field);
// Field value of structure element i (borrowed), or null.
KELVO_HOST_API ostArray ostGetFieldByNumber(const ostArray_tag* s, std::size_t i, int field);

// --- building ------------------------------------------------------------------------------
// Creation functions throw std::bad_alloc when the host is out of memory.
KELVO_HOST_API ostArray ostCreateString(const char* text);  // 1 by n character array
KELVO_HOST_API ostArray ostCreateCellArray(std::size_t ndims,
                                           const std::size_t* dims);  // empty elements
KELVO_HOST_API void ostSetCell(ostArray cell, std::size_t i,
                               ostArray value);  // the cell takes value over
KELVO_HOST_API ostArray ostCreateStructMatrix(std::size_t m, std::size_t n, int nfields,
                                              const char** fieldNames);
KELVO_HOST_API void ostSetFieldByNumber(ostArray s, std::size_t i, int field,
                                        ostArray value);  // takes value over
// Zero-filled numeric or logical array.
KELVO_HOST_API ostArray ostCreateNumericArray(std::size_t ndims, const std::size_t* dims,
                                              ostClassID cls, bool complex);
KELVO_HOST_API void ostDestroyArray(
    ostArray a);  // destroys a and, for cells and structures, their elements

}  // namespace matrix::detail::noninlined::ost_array_api

// --- host extension calls ----------------------------------------------------------------------
// Runs the host function `name` with nrhs inputs and fills nlhs result slots with new arrays owned
// by the caller. 0 when the function ran; any other value when it failed or does not exist.
KELVO_HOST_API int ostxCallOstrel(int nlhs, ostArray* plhs, int nrhs, ostArray* prhs,
                                  const char* name);
// printf-style warnings, with and without a warning identifier. Compilers that know the format
// attribute check the arguments against the format.
#if defined(__GNUC__) || defined(__clang__)
#define OSTX_PRINTF_FORMAT(formatIndex, firstArgument) \
  __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define OSTX_PRINTF_FORMAT(formatIndex, firstArgument)
#endif
KELVO_HOST_API void ostxWarnMsgIdAndTxt(const char* identifier, const char* format, ...)
    OSTX_PRINTF_FORMAT(2, 3);
KELVO_HOST_API void ostxWarnMsgTxt(const char* format, ...) OSTX_PRINTF_FORMAT(1, 2);
