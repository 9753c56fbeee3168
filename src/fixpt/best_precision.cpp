#include <cmath>

#include "kelvo_sim_common/fixpt.h"

namespace KelvoSimCommon {

int dspComputeBestPrecFracLength(double value, int wordLength, int signBits) {
  int exponent = 0;
  const double mantissa = std::frexp(std::fabs(value), &exponent);
  int fracLength = wordLength - exponent - signBits;
  // Two's complement holds -2^k with one integer bit less than +2^k.
  if (mantissa == 0.5 && value < 0.0) ++fracLength;
  return fracLength;
}

}  // namespace KelvoSimCommon
