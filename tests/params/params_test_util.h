// Shared by the params family's tests: dialog prompts and array builders for tables of cases.
#pragma once

#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "kelvo_host/gtest.h"
#include "resource_core/base_msg_id.h"

namespace kelvo::test {

inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A prompt message of the example blocks' dialog catalog; "gain" renders as "Gain".
inline resource_core::BaseMsgID prompt(const char* key = "gain") {
  return resource_core::BaseMsgID("exampleblocks:dialog", key);
}

// Builds a fresh array for each case run.
using MakeArray = std::function<ostArray()>;

// Array of class `cls` whose stored scalars (interleaved real and imaginary parts when complex)
// are exactly `parts`, for values a double cannot carry (int64 and uint64 beyond 2^53).
template <class T>
ostArray makeExact(ostClassID cls, const std::vector<T>& parts, kelvo::host::Dims dims,
                   bool complex = false) {
  namespace api = matrix::detail::noninlined::ost_array_api;
  ostArray a = api::ostCreateNumericArray(dims.size(), dims.data(), cls, complex);
  if (!parts.empty()) std::memcpy(api::ostGetData(a), parts.data(), parts.size() * sizeof(T));
  return a;
}

}  // namespace kelvo::test
