// Internals shared by the host's value conversions and its fixed-point array cast: how one real
// value of a data type or array class is read as a real-world value and written back.
#pragma once

#include <cstddef>

#include "fxp/fxp_core.h"
#include "matrix/ost_array.h"

namespace kelvo::host::detail {

class ValueCodec {
 public:
  enum class Kind { None, Double, Single, Boolean, Integer, ScaledDouble };

  // The codec of a data type identifier (built-in or registered), None when the host has no
  // conversion for it; of a type record stored in `bytes` bytes; of a numeric or logical class.
  static ValueCodec forType(int dataTypeId);
  static ValueCodec forRecord(const fxpDataTypeProp& record, std::size_t bytes);
  static ValueCodec forClass(ostClassID cls);

  Kind kind() const { return kind_; }
  bool valid() const { return kind_ != Kind::None; }
  std::size_t bytes() const { return bytes_; }

  // Real-world value of the stored value at p.
  long double read(const unsigned char* p) const;
  // Stores the value nearest to `value` at p; true when it had to saturate.
  bool write(long double value, unsigned char* p) const;

 private:
  Kind kind_ = Kind::None;
  std::size_t bytes_ = 0;
  bool signed_ = false;
  unsigned int wordLength_ = 0;
  int exponent_ = 0;
  long double slope_ = 1.0L;
  long double bias_ = 0.0L;
};

// Converts `count` values; true when some value saturated.
bool convertValues(const ValueCodec& from, const void* src, const ValueCodec& to, void* dst,
                   std::size_t count);

void resetConversions();

}  // namespace kelvo::host::detail
