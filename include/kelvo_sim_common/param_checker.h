/// @file
/// The dialog parameter checker: a block configures the requirements one dialog parameter must meet
/// (shape, size, complexity, data type, value class, value limits) and runs the checker on it in
/// the parameter-check phase. Every enabled check runs, each keeps its verdict, and in report mode
/// a failing value raises one diagnostic that names the dialog entry and every requirement it
/// missed: "settingWrong" to "settingWrong6" with the prompt's text and one rendered fragment a
/// failed check, in the order dimensions, size, complexity, type, value class, value. The key
/// says how many requirements it carries: "settingWrong" one, "settingWrong2" two, and so on up
/// to "settingWrong6" with six.
///
/// A basic check always runs first and gates all others: the value must be non-empty, numeric and,
/// unless turned off with setBasicCheck, non-sparse and exactly two-dimensional. Rows and columns
/// are those of dspParam (trailing dimensions folded into the columns).
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "kelvo_sim_common/export.h"
#include "kelvo_sim_common/params.h"
#include "kelvo_sim_common/types.h"
#include "resource_core/base_msg_id.h"

namespace KelvoSimCommon {

// In the six requirement enumerations 0 means no requirement and disables the check.

enum paramDimensions : int {
  PARAM_DIMS_NONE = 0,
  PARAM_DIMS_SCALAR = 1,       ///< exactly one element
  PARAM_DIMS_VECTOR = 2,       ///< one row or one column (a scalar is a vector)
  PARAM_DIMS_ROW_VECTOR = 3,   ///< one row and more than one column
  PARAM_DIMS_COL_VECTOR = 4,   ///< more than one row and one column
  PARAM_DIMS_MATRIX = 5,       ///< more than one row or more than one column
  PARAM_DIMS_FULL_MATRIX = 6,  ///< more than one row and more than one column
};

/// A rule on one length L (elements, rows or columns) against a stored number N. A length of 0
/// fails every rule.
enum paramSize : int {
  PARAM_SIZE_NONE = 0,
  PARAM_SIZE_EQ = 1,   ///< L = N
  PARAM_SIZE_LT = 2,   ///< L < N
  PARAM_SIZE_GT = 3,   ///< L > N
  PARAM_SIZE_MO = 4,   ///< L a multiple of N; with N = 0 no length passes
  PARAM_SIZE_POT = 5,  ///< L a power of two (1 included)
  PARAM_SIZE_ODD = 6,
  PARAM_SIZE_EVEN = 7,
};

enum paramComplexity : int {
  PARAM_COMPLEXITY_NONE = 0,
  PARAM_COMPLEXITY_REAL = 1,     ///< stored real
  PARAM_COMPLEXITY_COMPLEX = 2,  ///< stored complex, whatever its imaginary parts hold
};

enum paramType : int {
  PARAM_TYPE_NONE = 0,
  PARAM_TYPE_DOUBLE = 1,
  PARAM_TYPE_SINGLE = 2,
  PARAM_TYPE_FLOAT = 3,    ///< double or single
  PARAM_TYPE_FIXED = 4,    ///< an integer class
  PARAM_TYPE_INTEGER = 5,  ///< an integer class (same values as FIXED, other wording)
  PARAM_TYPE_BUILTIN = 6,  ///< double to uint64; tested on the host array before anything else
};

enum paramValueClassCheck : int {
  PARAM_VC_NONE = 0,
  PARAM_VC_INTEGER = 1,  ///< real parts finite and whole
  PARAM_VC_FINITE = 2,   ///< no Inf or NaN in real or imaginary parts
  PARAM_VC_BINARY = 3,   ///< real parts 0 or 1
  PARAM_VC_POT = 4,      ///< real parts positive powers of two
  PARAM_VC_NOT_NAN = 5,  ///< no NaN in real or imaginary parts
};

/// Requirements on the elements' real parts, combined over the elements by the check mode.
enum paramValueCheck : int {
  PARAM_VALUE_NONE = 0,
  PARAM_VALUE_ODD = 1,
  PARAM_VALUE_EVEN = 2,
  PARAM_VALUE_EQ = 3,
  PARAM_VALUE_NE = 4,
  PARAM_VALUE_GT = 5,
  PARAM_VALUE_LT = 6,
  PARAM_VALUE_GE = 7,
  PARAM_VALUE_LE = 8,
  PARAM_VALUE_RANGE = 9,       ///< low <= re <= high
  PARAM_VALUE_NOT_RANGE = 10,  ///< outside [low, high]
};

enum paramErrorMode : int {
  PARAM_ERROR_REPORT = 0,  ///< raise a diagnostic for a failing value
  PARAM_ERROR_SILENT = 1,  ///< return the verdict only (so does every value other than 0)
};

enum paramCheckCondition : int {
  /// While the host only asks for sizes (simulation mode 1) an empty value other than a cell passes
  /// unchecked.
  PARAM_CONDITION_SKIP_EMPTY = 0,
  PARAM_CONDITION_ALWAYS = 1,  ///< check in every mode (so does every value other than 0)
};

/// Requirements for one dialog parameter and the verdicts of the last run. A plain value: copies
/// are independent. Not to be run from two threads at once.
class KSC_API dspParamCheckerID {
 public:
  /// No requirement beyond the basic check. The product prefix is accepted and not used.
  explicit dspParamCheckerID(ProductPrefix prefix);
  dspParamCheckerID(const dspParamCheckerID& other);
  dspParamCheckerID& operator=(const dspParamCheckerID& other);
  ~dspParamCheckerID();

  // --- configuration: each setter stores its own settings and enables its check when the
  // requirement is not 0 (disables it when it is) ---

  void setBasicCheck(bool twoDimensional, bool nonSparse);
  void setDimensionsCheck(paramDimensions dims);
  /// A rule on the number of elements, whatever the shape; the one-argument form keeps N.
  void setVectorSizeCheck(paramSize rule);
  void setVectorSizeCheck(paramSize rule, std::size_t length);
  /// Rules on rows and columns; enabled when either is not 0. The two-argument form keeps both N.
  void setMatrixSizeCheck(paramSize rowRule, paramSize colRule);
  void setMatrixSizeCheck(paramSize rowRule, paramSize colRule, std::size_t rows, std::size_t cols);
  void setComplexityCheck(paramComplexity complexity);
  void setTypeCheck(paramType type);
  void setValueClassCheck(paramValueClassCheck valueClass);
  void setIntegerValuedCheck(paramValueClassCheck valueClass);  ///< same as setValueClassCheck
  /// Integer limits show in messages as integers ("%d"), double limits with six decimals ("%f").
  /// A single-limit setter leaves the range limits as they are, and the other way round.
  void setValueCheck(paramValueCheck value, int limit, paramCheckMode mode);
  void setValueCheck(paramValueCheck value, int low, int high, paramCheckMode mode);
  void setValueCheck(paramValueCheck value, double limit, paramCheckMode mode);
  void setValueCheck(paramValueCheck value, double low, double high, paramCheckMode mode);

  // --- verdicts of the last run (true for a check that did not run) ---

  bool getBasicCheckResult() const;
  bool getDimensionsCheckResult() const;
  bool getSizeCheckResult() const;
  bool getComplexityCheckResult() const;
  bool getTypeCheckResult() const;
  bool getValueClassCheckResult() const;
  bool getIntegerValuedCheckResult() const;  ///< same as getValueClassCheckResult
  bool getValueCheckResult() const;
  /// Sets every verdict to true; settings are kept.
  void reset();

  // --- running ---

  /// Runs the checks on p quietly and returns the verdict.
  bool check(dspParam& p);
  /// Checks dialog parameter `index` of block S; `prompt` names the dialog entry.
  ///  - "invalidParameter" (the index) when the block has no such parameter, in both modes;
  ///  - with PARAM_TYPE_BUILTIN, a value outside double to uint64 raises "settingNotBuiltIn" in
  ///    report mode and answers false in silent mode; without it, it raises in both modes;
  ///  - false, with nothing raised, while the block already has an error status;
  ///  - report mode raises one "settingWrong".."settingWrong6" for a failing value.
  /// True for a valid value, and for an empty one the skip condition lets through.
  bool check(BlockAdaptor* S, int index, const resource_core::BaseMsgID& prompt,
             paramErrorMode errorMode, paramCheckCondition condition);

 protected:
  /// Runs the basic check and, when it passes, every enabled check; `report` records a fragment for
  /// each failed one. True when every verdict is true.
  bool checkParam(dspParam& p, bool report);
  bool checkBasic(dspParam& p);
  bool checkDimensions(dspParam& p);
  bool checkSize(dspParam& p);
  bool checkComplexity(dspParam& p);
  bool checkType(dspParam& p);
  bool checkValueClass(dspParam& p);
  /// Odd and even use the parity of each element's own integer value at any magnitude (so every
  /// whole number of magnitude 2^53 or more is even); NaN, Inf and fractions are neither. NE, LT,
  /// LE and NOT_RANGE hold for NaN elements; with a check mode other than ALL or ANY they, like the
  /// other comparisons, fail, while odd and even treat such a mode as ANY.
  bool checkValue(dspParam& p);

  paramDimensions dimensionsCheck;
  int sizeCheckKind;  ///< 0 none, 1 vector size, 2 matrix size
  paramSize vectorSizeRule;
  paramSize matrixRowRule;
  paramSize matrixColRule;
  std::size_t vectorLength;
  std::size_t matrixRows;
  std::size_t matrixCols;
  paramComplexity complexityCheck;
  paramType typeCheck;
  paramValueClassCheck valueClassCheck;
  paramValueCheck valueCheck;
  paramCheckMode checkMode;
  bool limitsAreIntegers;
  int intLimitValue;
  int intLimitLow;
  int intLimitHigh;
  double limitValue;
  double limitLow;
  double limitHigh;
  bool basicResult;
  bool dimensionsEnabled;
  bool dimensionsResult;
  bool sizeEnabled;
  bool sizeResult;
  bool complexityEnabled;
  bool complexityResult;
  bool typeEnabled;
  bool typeResult;
  bool valueClassEnabled;
  bool valueClassResult;
  bool valueEnabled;
  bool valueResult;
  bool checkNonSparse;
  bool check2D;
  bool reportErrors;
  std::vector<std::u16string> fragments;  ///< rendered, during a report-mode run only

 private:
  using FragmentMaker = resource_core::BaseMsgID (*)();

  /// Buffer size for printFloat and printInt: the "%f" text of any double (sign, 309 integer
  /// digits, point, six decimals) and its NUL.
  static constexpr std::size_t kLimitTextSize =
      1 + (std::numeric_limits<double>::max_exponent10 + 1) + 1 + 6 + 1;

  /// A length rule: false for L = 0, true for PARAM_SIZE_NONE and unknown rules.
  bool checkWidth(std::size_t length, paramSize rule, std::size_t number);
  /// Report mode: raises the run's "settingWrong" message, or answers the verdict when none failed.
  bool checkAndSetErrorString(BlockAdaptor* S, const resource_core::BaseMsgID& prompt, dspParam& p);
  /// Write the value with "%f" (six decimals) or "%d" into a buffer of kLimitTextSize bytes.
  static void printFloat(char* buffer, double value);
  static void printInt(char* buffer, int value);

  /// Renders the fragment and appends it to the list.
  void recordFragment(const resource_core::BaseMsgID& fragment);
  /// The verdict `met`; when it is false in report mode, records the fragment `make` builds.
  bool verdict(bool met, FragmentMaker make);
};

/// Real, built-in numeric, integer-valued scalar: for fraction lengths and any whole-number scalar.
KSC_API dspParamCheckerID dspGetFracLengthChecker(ProductPrefix prefix);
KSC_API dspParamCheckerID dspGetIntegerValuedScalarChecker(ProductPrefix prefix);
/// The same, within [low, high]; the limits are kept as doubles, so messages show them as, for
/// example, 2.000000 and 128.000000.
KSC_API dspParamCheckerID dspGetWordLengthChecker(ProductPrefix prefix, int low, int high);

}  // namespace KelvoSimCommon
