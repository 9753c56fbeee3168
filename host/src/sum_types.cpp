// The host's type selection for sum blocks: full-precision output and intermediate types.

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>

#include "fxp/fxp_sum.h"
#include "kelvo_host/fixpt_core.h"

namespace {

constexpr long long kWidestWordLength = 128;

// Counts constructed clients not yet destroyed; atomic, so clients may come and go on several
// threads.
std::atomic<int> gLiveClients{0};

bool isFloatingPoint(fxpDataTypeMode mode) {
  return mode == FXP_DT_DOUBLE || mode == FXP_DT_SINGLE;
}

fxpDataTypeProp floatingPointRecord(fxpDataTypeMode mode) {
  fxpDataTypeProp p;
  p.dataTypeMode = mode;
  p.isSigned = 1;
  p.wordLength = mode == FXP_DT_DOUBLE ? 64 : 32;
  return p;
}

// Bits n terms can grow by over the widest of them: ceil(log2(n)).
long long growthBits(int n) {
  // For 4 terms this is bit_width(3) = 2, for 5 terms bit_width(4) = 3. Subtracting 1 first keeps
  // exact powers of two from gaining a bit too many.
  return n <= 1 ? 0 : std::bit_width(static_cast<unsigned int>(n) - 1u);
}

// The full-precision type of a sum of n records; `forceSigned` when the result may go negative
// for another reason (a subtracted input). Answers false, record untouched, for no inputs.
bool selectFullPrecision(fxpDataTypeProp* result, const fxpDataTypeProp* inputs, int n,
                         bool forceSigned, bool* fullPrecision) {
  if (result == nullptr || inputs == nullptr || n < 1) return false;
  const fxpDataTypeProp* const end = inputs + n;
  const auto any = [&](auto predicate) { return std::any_of(inputs, end, predicate); };
  // The order matters: one double input makes the result double even beside singles, and either of
  // them outranks fixed point.
  for (fxpDataTypeMode mode : {FXP_DT_DOUBLE, FXP_DT_SINGLE}) {
    if (any([mode](const fxpDataTypeProp& p) { return p.dataTypeMode == mode; })) {
      *result = floatingPointRecord(mode);
      if (fullPrecision != nullptr) *fullPrecision = true;
      return true;
    }
  }
  const auto isBoolean = [](const fxpDataTypeProp& p) { return p.dataTypeMode == FXP_DT_BOOLEAN; };
  // A boolean counts as unsigned whatever its isSigned field holds.
  const auto isSigned = [&](const fxpDataTypeProp& p) { return !isBoolean(p) && p.isSigned != 0; };
  const bool resultSigned = forceSigned || any(isSigned);

  // Fraction lengths can be negative, so the maxima start at the lowest value and not at 0. At
  // least one input is certain here, so both get replaced.
  long long fraction = LLONG_MIN;
  long long integerBits = LLONG_MIN;
  for (const fxpDataTypeProp* p = inputs; p != end; ++p) {
    const long long f = isBoolean(*p) ? 0 : -static_cast<long long>(p->fixedExponent);
    const long long w = isBoolean(*p) ? 1 : p->wordLength;
    // An unsigned term needs one more bit to keep its range in a signed result.
    const long long signBit = resultSigned && !isSigned(*p) ? 1 : 0;
    fraction = std::max(fraction, f);
    // The widest integer part and the longest fraction may come from different inputs. Signed 16
    // bits with exponent -8 gives 8 and 8; unsigned 8 bits with exponent 0 gives 9 and 0. Together
    // that is 9 integer and 8 fraction bits, and growth for two terms makes the word 18.
    integerBits = std::max(integerBits, w - f + signBit);
  }
  integerBits += growthBits(n);
  long long word = integerBits + fraction;
  const bool capped = word > kWidestWordLength;
  if (capped) {
    // With 100 integer and 40 fraction bits the word would be 140, so the fraction is cut to 28.
    // It may even go negative when the integer part alone exceeds the limit.
    fraction = kWidestWordLength - integerBits;  // keep the range, give up precision
    word = kWidestWordLength;
  }
  // Matters only when the inputs were recorded with a word length of 0.
  word = std::max(word, 1LL);

  // Built apart and stored after the inputs have been read, so the result may be one of the input
  // records.
  fxpDataTypeProp p;
  p.dataTypeMode =
      any([](const fxpDataTypeProp& q) { return q.dataTypeMode == FXP_DT_SCALED_DOUBLE; })
          ? FXP_DT_SCALED_DOUBLE
          : FXP_DT_FIXPT;
  p.isSigned = resultSigned ? 1 : 0;
  p.wordLength = static_cast<unsigned int>(word);
  p.fixedExponent = static_cast<int>(
      std::clamp(-fraction, -static_cast<long long>(INT_MAX), static_cast<long long>(INT_MAX)));
  *result = p;
  if (fullPrecision != nullptr) *fullPrecision = !capped;
  return true;
}

}  // namespace

FxpClientFullPrecision::FxpClientFullPrecision(const fxpProdHardware& hardware)
    : hardware_(hardware) {
  ++gLiveClients;
}

FxpClientFullPrecision::~FxpClientFullPrecision() { --gLiveClients; }

// Here the sign comes from the inputs alone; subtraction is considered only for the intermediate
// type. The client is merely checked for null.
int fxpSelectSumBlockOutDataType(FxpCoreClientInterface* client, fxpDataTypeProp* out,
                                 const fxpDataTypeProp* inputs, int n) {
  if (client == nullptr) return -1;
  return selectFullPrecision(out, inputs, n, false, nullptr) ? 0 : -1;
}

int fxpSelectSumBlockIntermediateDataType(FxpCoreClientInterface* client,
                                          fxpDataTypeProp* intermediate, const fxpDataTypeProp* out,
                                          const fxpDataTypeProp* inputs, const fxpSign* signs,
                                          int n, fxpOperationChoices, bool* fullPrecision) {
  if (client == nullptr || out == nullptr || intermediate == nullptr || inputs == nullptr || n < 1)
    return -1;
  // A floating-point output settles the intermediate type without looking at the inputs' types.
  if (isFloatingPoint(out->dataTypeMode)) {
    *intermediate = floatingPointRecord(out->dataTypeMode);
    if (fullPrecision != nullptr) *fullPrecision = true;
    return 0;
  }
  // A difference of unsigned values can be negative. Two unsigned 8-bit inputs with exponent 0,
  // one of them subtracted, give a signed type of 8 + 1 + 1 = 10 bits. Null signs mean that
  // everything is added.
  const bool subtracts = signs != nullptr && std::any_of(signs, signs + n, [](fxpSign s) {
                           return s == FXP_SIGN_MINUS;
                         });
  return selectFullPrecision(intermediate, inputs, n, subtracts, fullPrecision) ? 0 : -1;
}

namespace kelvo::host {
int liveSumClients() { return gLiveClients.load(); }
}  // namespace kelvo::host
