// The checker's value check: parity, comparison with one limit, or an inclusive range, on the
// elements' real parts.

#include <cmath>
#include <string>

#include "kelvo_sim_common/param_checker.h"
#include "param_access.h"

namespace KelvoSimCommon {

namespace frag = dspshared::blockmessagefragment;

namespace {

using detail::Part;

// The parity of the integer value itself: fmod is exact, so this holds at every magnitude, and it
// gives NaN (neither odd nor even) for infinities.
bool isOdd(double re) { return re == std::floor(re) && std::fabs(std::fmod(re, 2.0)) == 1.0; }
bool isEven(double re) { return re == std::floor(re) && std::fmod(re, 2.0) == 0.0; }

// Every element with PARAM_CHECK_ALL; at least one with any other mode.
template <class Test>
bool parityHolds(const dspParam& p, paramCheckMode mode, Test test) {
  return mode == PARAM_CHECK_ALL ? detail::allParts(p, Part::Real, test)
                                 : detail::anyPart(p, Part::Real, test);
}

// The requirement whose element test is the negation of `partner`'s: every element fails the
// partner's test exactly when none passes it, and some element fails it exactly when not all pass.
// So a NaN element, which passes no ordered comparison, meets the negated requirement.
template <class Partner>
bool negationHolds(paramCheckMode mode, Partner partner) {
  if (mode == PARAM_CHECK_ALL) return !partner(PARAM_CHECK_ANY);
  if (mode == PARAM_CHECK_ANY) return !partner(PARAM_CHECK_ALL);
  return false;
}

}  // namespace

bool dspParamCheckerID::checkValue(dspParam& p) {
  const paramCheckMode mode = checkMode;
  // Limit texts are formatted only for a fragment that is recorded.
  auto limitText = [this](int intLimit, double limit) {
    char text[kLimitTextSize];
    if (limitsAreIntegers)
      printInt(text, intLimit);
    else
      printFloat(text, limit);
    return std::string(text);
  };
  auto single = [&] { return limitText(intLimitValue, limitValue); };
  auto low = [&] { return limitText(intLimitLow, limitLow); };
  auto high = [&] { return limitText(intLimitHigh, limitHigh); };
  auto report = [this](bool met, auto makeFragment) {
    if (!met && reportErrors) recordFragment(makeFragment());
    return met;
  };
  auto equal = [&](paramCheckMode m) { return p.isEqualTo(limitValue, m); };
  auto greater = [&](paramCheckMode m) { return p.isGreaterThan(limitValue, m); };
  auto greaterOrEqual = [&](paramCheckMode m) { return p.isGreaterThanOrEqualTo(limitValue, m); };
  auto within = [&](paramCheckMode m) { return p.isWithinRange(limitLow, limitHigh, m); };

  switch (valueCheck) {
    case PARAM_VALUE_ODD:
      return report(parityHolds(p, mode, [](double re) { return isOdd(re); }),
                    [] { return frag::mapAllOddV(); });
    case PARAM_VALUE_EVEN:
      return report(parityHolds(p, mode, [](double re) { return isEven(re); }),
                    [] { return frag::mapAllEvenV(); });
    case PARAM_VALUE_EQ:
      return report(equal(mode), [&] { return frag::mapAllEqualV(single().c_str()); });
    case PARAM_VALUE_NE:
      return report(negationHolds(mode, equal),
                    [&] { return frag::mapAllNotEqualV(single().c_str()); });
    case PARAM_VALUE_GT:
      return report(greater(mode), [&] { return frag::mapAllGtV(single().c_str()); });
    case PARAM_VALUE_LT:
      return report(negationHolds(mode, greaterOrEqual),
                    [&] { return frag::mapAllLtV(single().c_str()); });
    case PARAM_VALUE_GE:
      return report(greaterOrEqual(mode), [&] { return frag::mapAllGeV(single().c_str()); });
    case PARAM_VALUE_LE:
      return report(negationHolds(mode, greater),
                    [&] { return frag::mapAllLeV(single().c_str()); });
    case PARAM_VALUE_RANGE:
      return report(within(mode),
                    [&] { return frag::mapAllRangeV(low().c_str(), high().c_str()); });
    case PARAM_VALUE_NOT_RANGE:
      return report(negationHolds(mode, within),
                    [&] { return frag::mapAllNotRangeV(low().c_str(), high().c_str()); });
    default:
      return true;
  }
}

}  // namespace KelvoSimCommon
