/// @file
/// Test kit: the array classes whose values the host stores, in one table. Each entry gives the
/// class, its name in code, the C++ type of one real value (so its element size) and the data type
/// record of such a value (none for characters). The host reads, writes and converts values
/// through it; a test or the conformance check that handles values class by class uses it too:
///
/// @code
///   std::size_t bytes = 0;
///   kelvo::host::withArrayClass(ostINT16_CLASS, [&](const auto& c) { bytes = c.elementSize; });
///   // bytes == 2
/// @endcode
#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>

#include "fxp/fxp_core.h"
#include "matrix/ost_array.h"

namespace kelvo::host {

/// What a value of an array class is as a data type: floating point, boolean, an integer (signed
/// or not, of the element's width), or nothing the host converts (characters).
enum class ArrayValueKind { Double, Single, Boolean, SignedInteger, UnsignedInteger, None };

/// One array class. `Value` is the C++ type of one real value.
template <class Value>
struct ArrayClassEntry {
  using type = Value;
  static constexpr std::size_t elementSize = sizeof(Value);  ///< bytes of one real value
  ostClassID id;
  const char* name;  ///< the enumerator in code: "ostINT16_CLASS"
  ArrayValueKind kind;

  /// Whether the host converts values of the class as a data type (every class but characters).
  constexpr bool hasRecord() const { return kind != ArrayValueKind::None; }
  /// The data type record of one value: double, single, boolean of word length 1, or an integer
  /// of the element's width. Meaningful only where hasRecord().
  fxpDataTypeProp record() const {
    fxpDataTypeProp r;
    switch (kind) {
      case ArrayValueKind::Double:
        r.dataTypeMode = FXP_DT_DOUBLE;
        break;
      case ArrayValueKind::Single:
        r.dataTypeMode = FXP_DT_SINGLE;
        break;
      case ArrayValueKind::Boolean:
        r.dataTypeMode = FXP_DT_BOOLEAN;
        r.wordLength = 1;
        break;
      case ArrayValueKind::SignedInteger:
      case ArrayValueKind::UnsignedInteger:
        r.isSigned = kind == ArrayValueKind::SignedInteger ? 1 : 0;
        r.wordLength = static_cast<unsigned int>(8 * elementSize);
        break;
      case ArrayValueKind::None:
        break;
    }
    return r;
  }
};

/// The table: every numeric class, logical (stored as one byte) and character (UTF-16 units).
inline constexpr std::tuple kArrayClasses{
    ArrayClassEntry<double>{ostDOUBLE_CLASS, "ostDOUBLE_CLASS", ArrayValueKind::Double},
    ArrayClassEntry<float>{ostSINGLE_CLASS, "ostSINGLE_CLASS", ArrayValueKind::Single},
    ArrayClassEntry<std::int8_t>{ostINT8_CLASS, "ostINT8_CLASS", ArrayValueKind::SignedInteger},
    ArrayClassEntry<std::uint8_t>{ostUINT8_CLASS, "ostUINT8_CLASS",
                                  ArrayValueKind::UnsignedInteger},
    ArrayClassEntry<std::int16_t>{ostINT16_CLASS, "ostINT16_CLASS", ArrayValueKind::SignedInteger},
    ArrayClassEntry<std::uint16_t>{ostUINT16_CLASS, "ostUINT16_CLASS",
                                   ArrayValueKind::UnsignedInteger},
    ArrayClassEntry<std::int32_t>{ostINT32_CLASS, "ostINT32_CLASS", ArrayValueKind::SignedInteger},
    ArrayClassEntry<std::uint32_t>{ostUINT32_CLASS, "ostUINT32_CLASS",
                                   ArrayValueKind::UnsignedInteger},
    ArrayClassEntry<std::int64_t>{ostINT64_CLASS, "ostINT64_CLASS", ArrayValueKind::SignedInteger},
    ArrayClassEntry<std::uint64_t>{ostUINT64_CLASS, "ostUINT64_CLASS",
                                   ArrayValueKind::UnsignedInteger},
    ArrayClassEntry<std::uint8_t>{ostLOGICAL_CLASS, "ostLOGICAL_CLASS", ArrayValueKind::Boolean},
    ArrayClassEntry<char16_t>{ostCHAR_CLASS, "ostCHAR_CLASS", ArrayValueKind::None},
};

/// Calls f with the table's entry of class `cls` (an ArrayClassEntry<T>, whose `type` is T) and
/// answers true; false, calling nothing, for a class the table does not hold (cells, structures,
/// function handles, ...).
template <class F>
constexpr bool withArrayClass(ostClassID cls, F&& f) {
  return std::apply(
      [&](const auto&... entry) { return ((entry.id == cls && (f(entry), true)) || ...); },
      kArrayClasses);
}

/// Calls f with every entry of the table, in its order.
template <class F>
constexpr void forEachArrayClass(F&& f) {
  std::apply([&](const auto&... entry) { (f(entry), ...); }, kArrayClasses);
}

}  // namespace kelvo::host
