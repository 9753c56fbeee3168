// dspParamCheckerID: settings, verdicts, the run of the checks and the driver over a block's dialog
// parameter; and the ready-made checkers.

#include "kelvo_sim_common/param_checker.h"

#include "brsv_services.h"
#include "param_access.h"

namespace KelvoSimCommon {

namespace {

// Stores a requirement and enables its check unless the requirement is 0 (none).
template <class Requirement>
void require(Requirement& field, bool& enabled, Requirement value) {
  field = value;
  // Requirement{} is the zero value, so passing "none" to a setter later switches an earlier check
  // off again.
  enabled = value != Requirement{};
}

}  // namespace

// --- construction --------------------------------------------------------------------------------

dspParamCheckerID::dspParamCheckerID(ProductPrefix)
    : dimensionsCheck(PARAM_DIMS_NONE),
      sizeCheckKind(0),
      vectorSizeRule(PARAM_SIZE_NONE),
      matrixRowRule(PARAM_SIZE_NONE),
      matrixColRule(PARAM_SIZE_NONE),
      vectorLength(0),
      matrixRows(0),
      matrixCols(0),
      complexityCheck(PARAM_COMPLEXITY_NONE),
      typeCheck(PARAM_TYPE_NONE),
      valueClassCheck(PARAM_VC_NONE),
      valueCheck(PARAM_VALUE_NONE),
      checkMode(PARAM_CHECK_ALL),
      limitsAreIntegers(true),
      intLimitValue(0),
      intLimitLow(0),
      intLimitHigh(0),
      limitValue(0.0),
      limitLow(0.0),
      limitHigh(0.0),
      basicResult(true),
      dimensionsEnabled(false),
      dimensionsResult(true),
      sizeEnabled(false),
      sizeResult(true),
      complexityEnabled(false),
      complexityResult(true),
      typeEnabled(false),
      typeResult(true),
      valueClassEnabled(false),
      valueClassResult(true),
      valueEnabled(false),
      valueResult(true),
      checkNonSparse(true),
      check2D(true),
      reportErrors(false) {}

// Memberwise copying carries settings and verdicts along, which lets the ready-made checkers below
// be returned by value and then adjusted by the caller.
dspParamCheckerID::dspParamCheckerID(const dspParamCheckerID& other) = default;
dspParamCheckerID& dspParamCheckerID::operator=(const dspParamCheckerID& other) = default;
dspParamCheckerID::~dspParamCheckerID() = default;

// --- configuration -------------------------------------------------------------------------------

void dspParamCheckerID::setBasicCheck(bool twoDimensional, bool nonSparse) {
  // Only these two parts of the basic check can be switched off. The tests for a non-empty and
  // numeric value run regardless of the settings.
  check2D = twoDimensional;
  checkNonSparse = nonSparse;
}

void dspParamCheckerID::setDimensionsCheck(paramDimensions dims) {
  require(dimensionsCheck, dimensionsEnabled, dims);
}

void dspParamCheckerID::setVectorSizeCheck(paramSize rule) {
  // The vector and matrix setters share sizeCheckKind and sizeEnabled, so the size setter called
  // last decides which kind of rule applies. The rules of the other kind stay stored but are no
  // longer selected.
  sizeCheckKind = 1;
  require(vectorSizeRule, sizeEnabled, rule);
}

// The overload without a length leaves vectorLength as it was, 0 in a new checker, so a rule that
// compares with a length needs this one.
void dspParamCheckerID::setVectorSizeCheck(paramSize rule, std::size_t length) {
  setVectorSizeCheck(rule);
  vectorLength = length;
}

void dspParamCheckerID::setMatrixSizeCheck(paramSize rowRule, paramSize colRule) {
  sizeCheckKind = 2;
  matrixRowRule = rowRule;
  matrixColRule = colRule;
  // One rule is enough to enable the check: a row rule with PARAM_SIZE_NONE for the columns still
  // runs. The flag is computed here because require handles a single field.
  sizeEnabled = rowRule != PARAM_SIZE_NONE || colRule != PARAM_SIZE_NONE;
}

void dspParamCheckerID::setMatrixSizeCheck(paramSize rowRule, paramSize colRule, std::size_t rows,
                                           std::size_t cols) {
  setMatrixSizeCheck(rowRule, colRule);
  matrixRows = rows;
  matrixCols = cols;
}

void dspParamCheckerID::setComplexityCheck(paramComplexity complexity) {
  require(complexityCheck, complexityEnabled, complexity);
}

void dspParamCheckerID::setTypeCheck(paramType type) { require(typeCheck, typeEnabled, type); }

void dspParamCheckerID::setValueClassCheck(paramValueClassCheck valueClass) {
  require(valueClassCheck, valueClassEnabled, valueClass);
}

void dspParamCheckerID::setIntegerValuedCheck(paramValueClassCheck valueClass) {
  setValueClassCheck(valueClass);
}

// The limit is kept both as a double and as an int. The double overload clears limitsAreIntegers,
// so the flag has to be set after that call; in the other order the limit would count as floating
// point.
void dspParamCheckerID::setValueCheck(paramValueCheck value, int limit, paramCheckMode mode) {
  setValueCheck(value, static_cast<double>(limit), mode);
  intLimitValue = limit;
  limitsAreIntegers = true;
}

// As with the single limit, the call to the double overload comes first because it resets
// limitsAreIntegers.
void dspParamCheckerID::setValueCheck(paramValueCheck value, int low, int high,
                                      paramCheckMode mode) {
  setValueCheck(value, static_cast<double>(low), static_cast<double>(high), mode);
  intLimitLow = low;
  intLimitHigh = high;
  limitsAreIntegers = true;
}

void dspParamCheckerID::setValueCheck(paramValueCheck value, double limit, paramCheckMode mode) {
  require(valueCheck, valueEnabled, value);
  checkMode = mode;
  // The low and high limits keep their earlier values here, just as the range overload leaves
  // limitValue alone. The stored valueCheck tells which of them matter.
  limitValue = limit;
  limitsAreIntegers = false;
}

void dspParamCheckerID::setValueCheck(paramValueCheck value, double low, double high,
                                      paramCheckMode mode) {
  require(valueCheck, valueEnabled, value);
  checkMode = mode;
  limitLow = low;
  limitHigh = high;
  limitsAreIntegers = false;
}

// --- verdicts ------------------------------------------------------------------------------------

bool dspParamCheckerID::getBasicCheckResult() const { return basicResult; }
bool dspParamCheckerID::getDimensionsCheckResult() const { return dimensionsResult; }
bool dspParamCheckerID::getSizeCheckResult() const { return sizeResult; }
bool dspParamCheckerID::getComplexityCheckResult() const { return complexityResult; }
bool dspParamCheckerID::getTypeCheckResult() const { return typeResult; }
bool dspParamCheckerID::getValueClassCheckResult() const { return valueClassResult; }
// Shares the value-class verdict, because setIntegerValuedCheck only forwards to
// setValueClassCheck and there is one setting behind both names.
bool dspParamCheckerID::getIntegerValuedCheckResult() const { return valueClassResult; }
bool dspParamCheckerID::getValueCheckResult() const { return valueResult; }

// True means "not failed", so after a run a disabled check, or one not reached because the basic
// check failed, reads as passed.
void dspParamCheckerID::reset() {
  basicResult = dimensionsResult = sizeResult = complexityResult = typeResult = valueClassResult =
      valueResult = true;
}

// --- running -------------------------------------------------------------------------------------

bool dspParamCheckerID::checkParam(dspParam& p, bool report) {
  // The mode must be set before the first check, since verdict reads reportErrors to decide
  // whether a failure records its fragment.
  reportErrors = report;
  reset();
  basicResult = checkBasic(p);
  // The later checks run only on a non-empty numeric value, so after a basic failure the report
  // holds just the basic fragment.
  if (basicResult) {
    // Every enabled check runs, so that a report names every requirement the value missed.
    if (dimensionsEnabled) dimensionsResult = checkDimensions(p);
    if (sizeEnabled) sizeResult = checkSize(p);
    if (complexityEnabled) complexityResult = checkComplexity(p);
    // The built-in requirement is left out because it concerns the class of the host array, which
    // has to be settled before a dspParam can exist at all.
    if (typeEnabled && typeCheck != PARAM_TYPE_BUILTIN) typeResult = checkType(p);
    if (valueClassEnabled) valueClassResult = checkValueClass(p);
    if (valueEnabled) valueResult = checkValue(p);
  }
  return basicResult && dimensionsResult && sizeResult && complexityResult && typeResult &&
         valueClassResult && valueResult;
}

bool dspParamCheckerID::check(dspParam& p) { return checkParam(p, false); }

// Runs in a fixed order: fetch the array, allow for the skip condition, test the built-in class,
// build the dspParam, then run the checks. In report mode a failure with one to six fragments
// leaves by a raised diagnostic; in quiet mode a failed check gives false.
bool dspParamCheckerID::check(BlockAdaptor* S, int index, const resource_core::BaseMsgID& prompt,
                              paramErrorMode errorMode, paramCheckCondition condition) {
  // Set here as well as in checkParam, because the built-in test below needs the mode before
  // checkParam is reached.
  reportErrors = errorMode == PARAM_ERROR_REPORT;
  // A missing parameter is reported as the parameter object would report it, before anything
  // looks at the array.
  const ostArray a = detail::requireDialogArray(S, index);
  // The skip needs simulation mode 1, an empty array and a class other than cell. An empty cell
  // array goes on to the tests below instead of being passed as a value not yet given.
  if (condition == PARAM_CONDITION_SKIP_EMPTY && sysobj::ssGetSimMode(S) == 1 &&
      detail::ost::ostIsEmpty(a) && a->get_class_id() != ostCELL_CLASS)
    return true;

  if (typeEnabled && typeCheck == PARAM_TYPE_BUILTIN) {
    if (isOstArrayOstrelBuiltInNumeric(a)) {
      typeResult = true;
    } else if (reportErrors) {
      const std::string text = brsvGetMessageFromMessageIDAsStdString(prompt, true);
      dspError(S, dspshared::system::settingNotBuiltIn(text.c_str()));
    } else {
      // Returning before the dspParam is built matters: its constructor raises a diagnostic for an
      // array that is not built-in numeric, and a quiet check must answer false instead.
      typeResult = false;
      return false;
    }
  }

  dspParam p(S, index, prompt);
  // An error status already set on the block ends the check with false in both modes, before a
  // second failure is reported on top of it.
  if (sysobj::ssGetErrorStatus(S) != nullptr) return false;
  // Report mode goes through checkAndSetErrorString, which gathers the fragments of this run into
  // one diagnostic.
  if (reportErrors) return checkAndSetErrorString(S, prompt, p);
  return checkParam(p, false);
}

// --- ready-made checkers -------------------------------------------------------------------------

dspParamCheckerID dspGetFracLengthChecker(ProductPrefix prefix) {
  // Accepts a real scalar of a built-in numeric class with a whole value. No range is set, so
  // negative values such as -3 pass.
  dspParamCheckerID checker(prefix);
  checker.setDimensionsCheck(PARAM_DIMS_SCALAR);
  checker.setComplexityCheck(PARAM_COMPLEXITY_REAL);
  checker.setTypeCheck(PARAM_TYPE_BUILTIN);
  checker.setValueClassCheck(PARAM_VC_INTEGER);
  return checker;
}

dspParamCheckerID dspGetIntegerValuedScalarChecker(ProductPrefix prefix) {
  return dspGetFracLengthChecker(prefix);
}

dspParamCheckerID dspGetWordLengthChecker(ProductPrefix prefix, int low, int high) {
  // Starts from the fraction length rules and adds a range to them, so a change to that checker
  // also changes this one.
  dspParamCheckerID checker = dspGetFracLengthChecker(prefix);
  // The casts pick the double overload, which leaves limitsAreIntegers false; passing the ints
  // directly would select the int overload and set it.
  checker.setValueCheck(PARAM_VALUE_RANGE, static_cast<double>(low), static_cast<double>(high),
                        PARAM_CHECK_ALL);
  return checker;
}

}  // namespace KelvoSimCommon
