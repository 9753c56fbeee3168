// Helpers shared by the data exchange tests: reading returned buffers, expecting the size overflow
// message exception, and checking that a call allocated nothing.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "kelvo_host/gtest.h"
#include "kelvo_sim_common/services.h"

namespace kelvo::test {

// The first `count` values of type T in a library buffer; releases the buffer.
template <class T>
std::vector<T> takeValues(void* buffer, std::size_t count) {
  std::vector<T> values(count);
  if (count != 0) std::memcpy(values.data(), buffer, count * sizeof(T));
  KelvoSimCommon::brFree(buffer);
  return values;
}

// The bytes of the given values, for comparing buffers of any type.
template <class T>
std::vector<unsigned char> bytesOf(std::vector<T> values) {
  std::vector<unsigned char> bytes(values.size() * sizeof(T));
  if (!bytes.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

// What `call` raised, checking that it allocated nothing on the way.
inline Raised raisedBeforeAllocating(const std::function<void()>& call) {
  kelvo::host::failAcquisition(1000000, kelvo::host::FailMode::Once,
                               kelvo::host::Resource::Allocation);
  Raised r = raisedBy(call);
  EXPECT_EQ(kelvo::host::acquisitionsSinceArmed(), 0) << "allocated before raising";
  kelvo::host::clearFailurePlan();
  return r;
}

// Expects `call` to throw the message exception "Ostrel:legacy_two_part" / "p64bitsize" directly
// (not as a host diagnostic) without allocating anything on the way.
inline void expectSizeOverflowBeforeAllocating(const std::function<void()>& call) {
  const Raised r = raisedBeforeAllocating(call);
  EXPECT_TRUE(r.direct) << describe(r);
  EXPECT_EQ(r.catalog(), "Ostrel:legacy_two_part");
  EXPECT_EQ(r.key(), "p64bitsize");
}

}  // namespace kelvo::test
