// Per-data-type operations of an event port: sign classification of one trigger value and writing a
// zero of the port's type. Each is looked up once, when a port is constructed.
#pragma once

namespace KelvoSimCommon::detail {

// Sign classes, which are also the state word values of a plain previous value.
inline constexpr unsigned int kSignNegative = 0;
inline constexpr unsigned int kSignZero = 1;
inline constexpr unsigned int kSignPositive = 2;

using ClassifyFn = unsigned int (*)(const void* value);
using ClearFn = void (*)(void* data);

// Classification of `dataType` (-1 to 8); every other identifier gets classifyAsZero.
ClassifyFn classifyFor(int dataType);
// Clear operation of `dataType` (0 to 8); every other identifier gets clearNothing.
ClearFn clearFor(int dataType);

unsigned int classifyAsZero(const void* value);
void clearNothing(void* data);

}  // namespace KelvoSimCommon::detail
