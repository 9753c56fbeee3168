// Sign classification and clear operations, one a built-in data type, in tables indexed by type.

#include "operations.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace KelvoSimCommon::detail {

namespace {

// Values are read and written with memcpy: the trigger value need not be aligned for its type.
template <class T>
T load(const void* value) {
  T v;
  std::memcpy(&v, value, sizeof v);
  return v;
}

// Negative below 0, positive above 0, zero otherwise; for floating types that makes -0.0 and NaN
// zero, since both comparisons are false for them.
template <class T>
unsigned int classifySigned(const void* value) {
  const T v = load<T>(value);
  return kSignZero + (v > T(0)) - (v < T(0));
}

// Unsigned and boolean values are never negative. Boolean is read as a byte, so any nonzero byte
// counts as true.
template <class T>
unsigned int classifyUnsigned(const void* value) {
  return kSignZero + (load<T>(value) != T(0));
}

template <std::size_t Bytes>
void clearBytes(void* data) {
  std::memset(data, 0, Bytes);
}

// Indexed by data type + 1, from -1 (dynamically typed) to 8 (boolean).
constexpr ClassifyFn kClassify[] = {
    classifyAsZero,                   // -1 dynamically typed
    classifySigned<double>,           // 0 double
    classifySigned<float>,            // 1 single
    classifySigned<std::int8_t>,      // 2 int8
    classifyUnsigned<std::uint8_t>,   // 3 uint8
    classifySigned<std::int16_t>,     // 4 int16
    classifyUnsigned<std::uint16_t>,  // 5 uint16
    classifySigned<std::int32_t>,     // 6 int32
    classifyUnsigned<std::uint32_t>,  // 7 uint32
    classifyUnsigned<std::uint8_t>,   // 8 boolean
};

// Indexed by data type, from 0 (double) to 8 (boolean). An all-zero double or single is +0.0.
constexpr ClearFn kClear[] = {
    clearBytes<8>,  // double
    clearBytes<4>,  // single
    clearBytes<1>,  // int8
    clearBytes<1>,  // uint8
    clearBytes<2>,  // int16
    clearBytes<2>,  // uint16
    clearBytes<4>,  // int32
    clearBytes<4>,  // uint32
    clearBytes<1>,  // boolean
};

template <class Fn, std::size_t N>
Fn lookUp(const Fn (&table)[N], long long index, Fn fallback) {
  return index >= 0 && index < static_cast<long long>(N) ? table[index] : fallback;
}

}  // namespace

unsigned int classifyAsZero(const void*) { return kSignZero; }

void clearNothing(void*) {}

ClassifyFn classifyFor(int dataType) {
  // Widened first, so that the largest int cannot overflow.
  return lookUp(kClassify, static_cast<long long>(dataType) + 1, classifyAsZero);
}

ClearFn clearFor(int dataType) { return lookUp(kClear, dataType, clearNothing); }

}  // namespace KelvoSimCommon::detail
