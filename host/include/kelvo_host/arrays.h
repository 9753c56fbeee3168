/// @file
/// Test kit: building host value arrays in one call. Every function returns a new array owned by
/// the caller (hand it to Block::param, to a cell, or to ArrayPtr). Each builder throws
/// std::invalid_argument, naming itself and the dimensions, for dimensions whose element count or
/// storage overflows a size_t ({1 << 32, 1 << 32}, or {3, 6.1e18} claimed by two values), and for
/// dimensions that do not match the number of values given; what it was to take over is destroyed.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "kelvo_host/export.h"
#include "matrix/ost_array.h"

namespace kelvo::host {

struct KELVO_HOST_API ArrayDeleter {
  void operator()(ostArray a) const;
};
using ArrayPtr = std::unique_ptr<ostArray_tag, ArrayDeleter>;

using Dims = std::vector<std::size_t>;

/// Numeric array of class `cls` with the given real parts (and imaginary parts, when `imag` is not
/// empty: the array is then complex). Values are converted to the class's element type with
/// saturation; NaN becomes 0 for integer classes. Dims default to 1 by n.
KELVO_HOST_API ostArray makeNumeric(ostClassID cls, const std::vector<double>& real, Dims dims = {},
                                    const std::vector<double>& imag = {});
KELVO_HOST_API ostArray makeDouble(const std::vector<double>& real, Dims dims = {});
KELVO_HOST_API ostArray makeComplexDouble(const std::vector<double>& real,
                                          const std::vector<double>& imag, Dims dims = {});
KELVO_HOST_API ostArray makeInt64(const std::vector<std::int64_t>& values, Dims dims = {});
KELVO_HOST_API ostArray makeUint64(const std::vector<std::uint64_t>& values, Dims dims = {});
KELVO_HOST_API ostArray makeLogical(const std::vector<bool>& values, Dims dims = {});
KELVO_HOST_API ostArray makeChar(const std::string& text);
/// An array of the class with the given dimensions (some of them 0), e.g.
/// makeEmpty(ostDOUBLE_CLASS, {5, 0}). A numeric one is complex when `complex` is set.
KELVO_HOST_API ostArray makeEmpty(ostClassID cls, Dims dims, bool complex = false);
/// Cell array holding the given elements (taken over), 1 by n unless dims are given.
KELVO_HOST_API ostArray makeCell(std::vector<ostArray> elements, Dims dims = {});
/// 1 by 1 structure with the given fields (values taken over).
KELVO_HOST_API ostArray makeStruct(const std::vector<std::pair<std::string, ostArray>>& fields);
/// An array of a class the library does not handle (function handle, opaque or object).
KELVO_HOST_API ostArray makeOfClass(ostClassID cls, Dims dims = {1, 1});
/// Makes `a` report `count` elements from now on while its dimensions and storage stay as built,
/// so a test can hand over an array of more elements than memory holds. Only the element count
/// changes: do not let anything read the data beyond what was built. Returns a.
KELVO_HOST_API ostArray reportElementCount(ostArray a, std::size_t count);
/// Marks a numeric or logical array sparse (storage stays full; only the flag changes).
KELVO_HOST_API ostArray makeSparse(ostArray a);
/// Makes ostIsNumeric answer `numeric` for `a` from now on, whatever its class: real hosts differ
/// on what counts as numeric. Returns a.
KELVO_HOST_API ostArray reportNumeric(ostArray a, bool numeric);
/// Makes `a` one-dimensional: one dimension, its element count (so ostGetM is the count and
/// ostGetN is 1), as some hosts hand over vectors. Storage stays. Returns a.
KELVO_HOST_API ostArray makeOneDimensional(ostArray a);

}  // namespace kelvo::host
