// Parameter registration, the product prefix, the next power of two and the fixed answers.

#include "kelvo_sim_common/services.h"

#include <cmath>

namespace KelvoSimCommon {

unsigned char registerSFunctionParams(BlockAdaptor* S, int expected) {
  const bool countsMatch = expected == sysobj::ssGetSFcnParamsCount(S);
  sysobj::ssSetNumSFcnParams(S, expected);
  if (expected <= 0 || !countsMatch) return countsMatch ? 1 : 0;
  if (sysobj::ssGetmdlCheckParameters(S) != nullptr) sysobj::sfcnCheckParameters(S);
  return sysobj::ssGetErrorStatus(S) == nullptr ? 1 : 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-qualifiers"
const ProductPrefix dspGetProdPrefix(BlockAdaptor*) { return PRODUCT_PREFIX_DSP; }
#pragma GCC diagnostic pop

bool isSfunInSimCG(void*) { return false; }

void dspEnableTovik33PlusCodeGen(BlockAdaptor*) {}

int getNextPow2(int x) {
  if (x <= 1) return 1;
  if (x == 2) return 2;
  int exponent = 0;
  const double fraction = std::frexp(static_cast<double>(x), &exponent);
  if (fraction == 0.5) return x;
  // 2^31 and above have no int: answer a value that cannot pass for the next power of two.
  if (exponent > 30) return -1;
  return static_cast<int>(std::ldexp(1.0, exponent));
}

}  // namespace KelvoSimCommon
