// Test helper: what the host's table holds for an identifier the library registered.
#pragma once

#include <gtest/gtest.h>

#include "fxp/fxp_core.h"
#include "sysobj/data_types.h"

namespace KelvoSimCommon::test {

struct BinaryPoint {
  fxpDataTypeMode mode;
  int isSigned;
  unsigned int wordLength;
  int fractionLength;
};

// Expects `id` to be a registered binary-point type (slope 1.0, bias 0.0) with the attributes.
inline void expectRegistered(int id, BinaryPoint expected) {
  ASSERT_GE(id, sysobj::kFirstRegisteredDataType);
  const fxpDataTypeProp* p = sysobj::DataTypeManager::getDataTypeProperties(id);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->dataTypeMode, expected.mode);
  EXPECT_EQ(p->isSigned, expected.isSigned);
  EXPECT_EQ(p->wordLength, expected.wordLength);
  EXPECT_EQ(-static_cast<long long>(p->fixedExponent), expected.fractionLength);
  EXPECT_EQ(p->fracSlope, 1.0);
  EXPECT_EQ(p->bias, 0.0);
}

}  // namespace KelvoSimCommon::test
