// Test access to a dspParamCheckerID: its settings, its checks and the fragments of a run.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "brsv_services.h"
#include "kelvo_sim_common/param_checker.h"
#include "params_test_util.h"

namespace kelvo::test {

// Opens the protected checks, settings, verdicts and fragment list of the checker to tests,
// without changing how it behaves. Fields not named in a using declaration, such as the matrix
// rules and the verdicts, are reached through fields() and scramble(), which work as a pair:
// scramble, take a snapshot, call a setter, then compare with a second snapshot.
class CheckerProbe : public KelvoSimCommon::dspParamCheckerID {
 public:
  CheckerProbe() : dspParamCheckerID(PRODUCT_PREFIX_DSP) {}
  // Copies the settings, verdicts and fragments of a plain checker, so the protected state of a
  // ready-made one can be read. The probe is a separate object, and later changes to it do not
  // reach the source.
  explicit CheckerProbe(const dspParamCheckerID& c) : dspParamCheckerID(c) {}

  using dspParamCheckerID::checkBasic;
  using dspParamCheckerID::checkComplexity;
  using dspParamCheckerID::checkDimensions;
  using dspParamCheckerID::checkParam;
  using dspParamCheckerID::checkSize;
  using dspParamCheckerID::checkType;
  using dspParamCheckerID::checkValue;
  using dspParamCheckerID::checkValueClass;

  using dspParamCheckerID::check2D;
  using dspParamCheckerID::checkMode;
  using dspParamCheckerID::checkNonSparse;
  using dspParamCheckerID::complexityCheck;
  using dspParamCheckerID::complexityEnabled;
  using dspParamCheckerID::dimensionsCheck;
  using dspParamCheckerID::dimensionsEnabled;
  using dspParamCheckerID::fragments;
  using dspParamCheckerID::limitHigh;
  using dspParamCheckerID::limitLow;
  using dspParamCheckerID::limitsAreIntegers;
  using dspParamCheckerID::limitValue;
  using dspParamCheckerID::reportErrors;
  using dspParamCheckerID::sizeCheckKind;
  using dspParamCheckerID::sizeEnabled;
  using dspParamCheckerID::typeCheck;
  using dspParamCheckerID::typeEnabled;
  using dspParamCheckerID::valueCheck;
  using dspParamCheckerID::valueClassCheck;
  using dspParamCheckerID::valueClassEnabled;
  using dspParamCheckerID::valueEnabled;
  using dspParamCheckerID::vectorLength;
  using dspParamCheckerID::vectorSizeRule;

  // Every setting and verdict by name, as a double, in field order.
  std::map<std::string, double> fields() const {
    // The integer and the double limits are listed apart, which lets a test see which of them a
    // setter wrote. Fragments appear only by their number, so two equal maps may still hold
    // different texts; compare the lists themselves where the wording matters. A field added to
    // the checker must be added here too, or the tests based on snapshots will not notice it.
    return {
        {"dimensionsCheck", dimensionsCheck},
        {"sizeCheckKind", sizeCheckKind},
        {"vectorSizeRule", vectorSizeRule},
        {"matrixRowRule", matrixRowRule},
        {"matrixColRule", matrixColRule},
        {"vectorLength", double(vectorLength)},
        {"matrixRows", double(matrixRows)},
        {"matrixCols", double(matrixCols)},
        {"complexityCheck", complexityCheck},
        {"typeCheck", typeCheck},
        {"valueClassCheck", valueClassCheck},
        {"valueCheck", valueCheck},
        {"checkMode", checkMode},
        {"limitsAreIntegers", limitsAreIntegers},
        {"intLimitValue", intLimitValue},
        {"intLimitLow", intLimitLow},
        {"intLimitHigh", intLimitHigh},
        {"limitValue", limitValue},
        {"limitLow", limitLow},
        {"limitHigh", limitHigh},
        {"basicResult", basicResult},
        {"dimensionsEnabled", dimensionsEnabled},
        {"dimensionsResult", dimensionsResult},
        {"sizeEnabled", sizeEnabled},
        {"sizeResult", sizeResult},
        {"complexityEnabled", complexityEnabled},
        {"complexityResult", complexityResult},
        {"typeEnabled", typeEnabled},
        {"typeResult", typeResult},
        {"valueClassEnabled", valueClassEnabled},
        {"valueClassResult", valueClassResult},
        {"valueEnabled", valueEnabled},
        {"valueResult", valueResult},
        {"checkNonSparse", checkNonSparse},
        {"check2D", check2D},
        {"reportErrors", reportErrors},
        {"fragments", double(fragments.size())},
    };
  }

  // Gives every field a value that no setter or default writes, so a test sees what changed.
  // Enable flags take `enabled`; a setter that writes the other value shows the write.
  void scramble(bool enabled) {
    // Requirements and sizes get numbers from 41 up, so a field that was overwritten stands out
    // from one that was left alone.
    dimensionsCheck = static_cast<KelvoSimCommon::paramDimensions>(41);
    sizeCheckKind = 42;
    vectorSizeRule = matrixRowRule = matrixColRule = static_cast<KelvoSimCommon::paramSize>(43);
    vectorLength = matrixRows = matrixCols = 44;
    complexityCheck = static_cast<KelvoSimCommon::paramComplexity>(45);
    typeCheck = static_cast<KelvoSimCommon::paramType>(46);
    valueClassCheck = static_cast<KelvoSimCommon::paramValueClassCheck>(47);
    valueCheck = static_cast<KelvoSimCommon::paramValueCheck>(48);
    checkMode = static_cast<KelvoSimCommon::paramCheckMode>(49);
    limitsAreIntegers = false;
    intLimitValue = intLimitLow = intLimitHigh = 50;
    // The fraction keeps these apart from limits that were copied from an integer.
    limitValue = limitLow = limitHigh = 51.5;
    // The constructor sets verdicts to true, so a setter that wrongly reset one would show up
    // against false.
    basicResult = dimensionsResult = sizeResult = complexityResult = typeResult = valueClassResult =
        valueResult = false;
    // A flag has only two values, so no neutral one exists: pass the opposite of what the setter
    // under test should write. A setter that should enable its check needs false here.
    dimensionsEnabled = sizeEnabled = complexityEnabled = typeEnabled = valueClassEnabled =
        valueEnabled = enabled;
    // These two and reportErrors take the opposite of their constructor defaults. The fragment
    // list is left as it is.
    checkNonSparse = check2D = false;
    reportErrors = true;
  }
};

// Rendered text of a fragment, as the checker records it.
inline std::u16string fragmentText(const char* key,
                                   std::vector<resource_core::MsgArgument> args = {}) {
  // Goes through the message lookup instead of spelling the text out, so tests name a fragment by
  // its key and any arguments are rendered into it.
  return brsvGetMessageFromMessageIDAsUString(
      resource_core::BaseMsgID("dspshared:blockmessagefragment", key, std::move(args)), true);
}

// The number of the size fragments, as a message argument.
inline resource_core::MsgArgument num(long long n) { return std::int64_t{n}; }
// The std::string is built from s, which must therefore point to terminated text and must not be
// null.
inline resource_core::MsgArgument str(const char* s) { return std::string(s); }

}  // namespace kelvo::test
