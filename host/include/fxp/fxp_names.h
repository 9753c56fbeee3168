// The host's fixed-point core: the names the host gives data types in messages and reports.
#pragma once

#include <cstddef>

#include "fxp/fxp_core.h"
#include "kelvo_host/export.h"

// Writes the host's name of the type described by `prop` into `buffer`, at most `size` bytes with
// the terminating NUL (a longer name is cut short; nothing is written when size is 0), and answers
// the length of the whole name without the NUL, so that a caller whose buffer was too small can
// ask again with length + 1 bytes. Names are unique to sign, word length and fraction length:
//   "signed fixed point, 16 bits, 15 fraction bits"
//   "unsigned scaled double, 8 bits, -2 fraction bits"
//   "signed fixed point, 16 bits, 4 fraction bits, slope 1.25, bias -0.5"  (slope or bias not 1, 0)
//   "double", "single", "boolean"
// A null record is named "". `props` ties the naming to a block and is not consulted otherwise.
KELVO_HOST_API std::size_t fxpDataTypeNameCreate(fxpBlockProperties* props, char* buffer,
                                                 std::size_t size, const fxpDataTypeProp* prop);
