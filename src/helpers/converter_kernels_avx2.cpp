// The element converter's kernels with AVX2 enabled: this source alone is compiled for AVX2, and
// its functions are chosen only on processors that run AVX2 (element_converter.cpp).

#define KSC_CONVERTER_ISA avx2
#include "helpers/converter_kernels.h"

namespace KelvoSimCommon::detail::avx2 {

// Declared where the converter chooses; the kernels and their choice are the header's. The
// scaling travels as the int of a Scale, each source having its own Scale.
Write saturatingWrite(std::size_t bytes, int wordLength, int rounding, int scale);
Write saturatingWrite(std::size_t bytes, int wordLength, int rounding, int scale) {
  return chooseSaturatingWrite(bytes, wordLength, rounding, static_cast<Scale>(scale));
}

}  // namespace KelvoSimCommon::detail::avx2
