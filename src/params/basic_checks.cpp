// The checker's basic, type, complexity and value-class checks.

#include "kelvo_sim_common/param_checker.h"
#include "param_access.h"

namespace KelvoSimCommon {

namespace frag = dspshared::blockmessagefragment;
using detail::fragment;

// An empty value fails here at once and gets the non-empty fragment alone, because its type or
// shape would tell the user nothing more.
bool dspParamCheckerID::checkBasic(dspParam& p) {
  if (p.getNumberOfElements() == 0) return verdict(false, &fragment<frag::mapAllNonEmpty>);
  const bool numeric = p.isNumeric();
  // A requirement that is switched off counts as met, so it cannot select a fragment in the table
  // below.
  const bool sparseOk = !checkNonSparse || !p.isSparse();
  const bool twoDOk = !check2D || p.getNumberOfDimensions() == 2;
  // The one fragment that names exactly the failed requirements, by [numeric][sparseOk][twoDOk].
  static constexpr FragmentMaker kFragments[2][2][2] = {
      {{&fragment<frag::mapAllNumericSparse2D>, &fragment<frag::mapAllNumericSparse>},
       {&fragment<frag::mapAllNumeric2D>, &fragment<frag::mapAllNumeric>}},
      {{&fragment<frag::mapAllSparse2D>, &fragment<frag::mapAllSparse>},
       {&fragment<frag::mapAll2D>, nullptr}},
  };
  // The bools index the table as 0 or 1. A numeric, sparse, two-dimensional value with both
  // options on gives [1][0][1], the fragment for sparsity alone. With everything met the entry is
  // nullptr, which verdict never uses.
  return verdict(numeric && sparseOk && twoDOk, kFragments[numeric][sparseOk][twoDOk]);
}

// One requirement is active at a time. For host arrays the fixed-point and integer cases accept
// the same values, those that are neither double nor single, and differ only in the fragment they
// report.
bool dspParamCheckerID::checkType(dspParam& p) {
  switch (typeCheck) {
    case PARAM_TYPE_DOUBLE:
      return verdict(p.isDouble(), &fragment<frag::mapAllDoubleDt>);
    case PARAM_TYPE_SINGLE:
      return verdict(p.isSingle(), &fragment<frag::mapAllSingleDt>);
    case PARAM_TYPE_FLOAT:
      return verdict(p.isDouble() || p.isSingle(), &fragment<frag::mapAllFloatDt>);
    case PARAM_TYPE_FIXED:
      return verdict(p.isFixedPoint(), &fragment<frag::mapAllFixedDt>);
    case PARAM_TYPE_INTEGER:
      return verdict(p.isInteger(), &fragment<frag::mapAllIntegerDt>);
    default:
      return true;  // PARAM_TYPE_BUILTIN is tested by the driver on the host array
  }
}

bool dspParamCheckerID::checkComplexity(dspParam& p) {
  switch (complexityCheck) {
    case PARAM_COMPLEXITY_REAL:
      return verdict(!p.isComplex(), &fragment<frag::mapAllReal>);
    case PARAM_COMPLEXITY_COMPLEX:
      return verdict(p.isComplex(), &fragment<frag::mapAllComplex>);
    default:
      return true;
  }
}

// The integer, binary and power-of-two tests look at real parts only, while the finite and not-NaN
// tests also read the imaginary parts of complex floating-point values. A caller that needs a real
// value must therefore set the complexity check as well.
bool dspParamCheckerID::checkValueClass(dspParam& p) {
  switch (valueClassCheck) {
    case PARAM_VC_INTEGER:
      return verdict(p.isIntegerValued(), &fragment<frag::mapAllIntegerVc>);
    case PARAM_VC_FINITE:
      return verdict(p.isFiniteValued(), &fragment<frag::mapAllFiniteVc>);
    case PARAM_VC_BINARY:
      return verdict(p.isBinaryValued(), &fragment<frag::mapAllBinaryVc>);
    case PARAM_VC_POT:
      return verdict(p.isPowerOf2Valued(), &fragment<frag::mapAllPotVc>);
    case PARAM_VC_NOT_NAN:
      return verdict(p.isNonNaN(), &fragment<frag::mapAllNotNanVc>);
    default:
      return true;
  }
}

}  // namespace KelvoSimCommon
