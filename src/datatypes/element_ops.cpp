// Element operations on raw values of any data type: negation through double with the host's
// converters, conjugation, and interleaving separate real and imaginary parts.
//
// Interleaving copies bytes only; its kernels and their choice are in interleave.h.

#include "datatypes/interleave.h"
#include "kelvo_sim_common/datatypes.h"
#include "kelvo_sim_common/diagnostics.h"
#include "sysobj/conversion.h"

namespace KelvoSimCommon {

namespace {

constexpr int kDoubleId = 0;

}  // namespace

void negate_any_data_type(BlockAdaptor* S, int id, void* value) {
  double d = 0.0;
  if (sysobj::ssCallConvertBetweenForSrcId(S, kDoubleId, id, 1, value, nullptr, &d) != 1)
    dspError(S, dspshared::system::dataTypeCannotNegate());
  d = -d;  // flips the sign bit only: 0.0 becomes -0.0, a NaN stays a NaN
  if (sysobj::ssCallConvertBetweenForDstId(S, id, kDoubleId, 1, &d, nullptr, value) != 1)
    dspError(S, dspshared::system::dataTypeCannotNegate());
}

void conjugate_any_data_type(BlockAdaptor* S, int id, void* element) {
  const int n = sysobj::ssGetDataTypeSize(S, id);
  negate_any_data_type(S, id, static_cast<unsigned char*>(element) + n);
}

void interleaveComplexData(const unsigned char* re, const unsigned char* im, unsigned char* out,
                           unsigned long long count, unsigned long long elementSize) {
  detail::interleave(false, re, im, out, count, elementSize);
}

void interleaveRealDataWithImagElement(const unsigned char* re, const unsigned char* im,
                                       unsigned char* out, unsigned long long count,
                                       unsigned long long elementSize) {
  detail::interleave(true, re, im, out, count, elementSize);
}

}  // namespace KelvoSimCommon
