/// @file
/// Dialog parameters: the value objects that answer a block's questions about one dialog parameter
/// (class, shape, element values, value classes, comparisons), the search for the element of
/// largest magnitude, and the checks of check box and pop-up settings.
///
/// A dialog parameter reaches the block as a host array owned by the host (ssGetSFcnParam). The
/// objects here keep only its pointer, so they are made for one check or query and must not outlive
/// the host call in which they were built.
///
/// Rows and columns: any value is seen as rows by columns, rows the first dimension length and
/// columns the product of all further ones (1 when there are none). Element values are read as
/// doubles; of a complex value, the comparisons and value classes look at the real parts unless
/// said otherwise.
#pragma once

#include <cstddef>

#include "kelvo_sim_common/export.h"
#include "kelvo_sim_common/types.h"
#include "matrix/ost_array.h"
#include "resource_core/base_msg_id.h"

namespace KelvoSimCommon {

namespace detail {
struct ParamAccess;  ///< the library's bulk element scans
}

/// How the comparison predicates combine the elements' verdicts.
enum paramCheckMode : int {
  PARAM_CHECK_ALL = 0,  ///< every element must pass; an empty value passes
  PARAM_CHECK_ANY = 1,  ///< at least one element must pass; an empty value does not
};

// --- host arrays ---------------------------------------------------------------------------------

/// 1 when the array's class is one of the ten numeric classes double to uint64 (6 to 15); 0 for
/// every other class, logical included, and for a null array.
KSC_API unsigned char isOstArrayOstrelBuiltInNumeric(const ostArray_tag* array);

/// The element of largest magnitude among `count` doubles (2 * count interleaved real and imaginary
/// parts when `isComplex`). Of equal magnitudes the later non-negative one wins, so +x beats -x; a
/// NaN never wins, except in position 0, which stays the answer then. 0.0 when count is 0.
KSC_API double dspGetDoubleValueWithMaxAbsVal(const double* data, std::size_t count,
                                              bool isComplex);

/// The same search over every stored part of a host array, in its own element type (for unsigned
/// classes the first maximum); the answer is the winner's signed value as a double. 0.0 for an
/// empty array and for any class outside double to uint64.
KSC_API double dspGetOstArrayDoubleValueWithMaxAbsVal(const ostArray_tag* array);

// --- value objects -------------------------------------------------------------------------------

/// The questions every parameter value answers.
class KSC_API dspParamBase {
 public:
  virtual ~dspParamBase();
  virtual std::size_t getNumberOfDimensions() const = 0;
  /// getNumberOfDimensions() lengths.
  virtual const std::size_t* getDimensions() const = 0;
  virtual bool isSparse() const = 0;
  virtual bool isNumeric() const = 0;
  virtual bool isComplex() const = 0;
  virtual bool isDouble() const = 0;
  virtual bool isSingle() const = 0;
  virtual bool isFixedPoint() const = 0;
  virtual bool isInteger() const = 0;
  virtual bool isSigned() const = 0;
  virtual int getWordLength() const = 0;
  virtual int getFracLength() const = 0;
  /// Fraction length that stores the element of largest magnitude at best precision.
  virtual int getBestPrecisionFracLength(int wordLength, bool isSigned) const = 0;
  /// Real and imaginary part of element i; i must be below getNumberOfElements().
  virtual double getRealValueAsDouble(std::size_t i) const = 0;
  virtual double getImagValueAsDouble(std::size_t i) const = 0;
  /// Product of the dimension lengths; 0 when there are no dimensions.
  virtual std::size_t getNumberOfElements() const;

  dspParamBase(const dspParamBase&) = default;
  dspParamBase& operator=(const dspParamBase&) = default;

 protected:
  dspParamBase() = default;
};

/// A parameter value over the block's host array (not owned). Element readers are chosen once, at
/// construction, from the array's class, so reading an element costs one indirect call.
class KSC_API dspOstArrayParam : public dspParamBase {
 public:
  /// Reads one part of element i of the object's array as a double.
  using ValueReader = double (*)(const dspOstArrayParam& param, std::size_t i);

  /// Fetches dialog parameter `index` of block S. Raises "invalidParameter" (the index) when there
  /// is none or S is null; with a null S it is thrown directly, as there is no block to attribute
  /// it to. Over a class outside double to uint64 both readers answer NaN and read nothing.
  dspOstArrayParam(BlockAdaptor* S, int index);
  dspOstArrayParam(const dspOstArrayParam&) = default;  ///< shares the host's array
  dspOstArrayParam& operator=(const dspOstArrayParam&) = default;
  ~dspOstArrayParam() override;

  std::size_t getNumberOfDimensions() const override;
  const std::size_t* getDimensions() const override;
  bool isSparse() const override;
  bool isNumeric() const override;
  bool isComplex() const override;
  bool isDouble() const override;  ///< class double
  bool isSingle() const override;  ///< class single
  /// Neither double nor single: every integer class counts as fixed point and as integer.
  bool isFixedPoint() const override;
  bool isInteger() const override;
  bool isSigned() const override;  ///< double, single, int8, int16, int32, int64
  /// 64, 32, 16 or 8 by class; 0 for a class outside double to uint64.
  int getWordLength() const override;
  int getFracLength() const override;  ///< always 0
  int getBestPrecisionFracLength(int wordLength, bool isSigned) const override;
  /// The imaginary part of a real value is 0.0.
  double getRealValueAsDouble(std::size_t i) const override;
  double getImagValueAsDouble(std::size_t i) const override;
  std::size_t getNumberOfElements() const override;

 private:
  friend struct detail::ParamAccess;

  ostArray array_;
  ValueReader realReader_;
  ValueReader imagReader_;
};

/// The handle blocks and the parameter checker use: a built-in numeric dialog parameter with shape,
/// value-class and comparison predicates.
class KSC_API dspParam {
 public:
  /// Fetch dialog parameter `index` of block S. Raise "invalidParameter" (the index) when there is
  /// none, then "settingNotBuiltIn" (the prompt's rendered text) when its class is not double to
  /// uint64. The product prefix is accepted and not used.
  dspParam(BlockAdaptor* S, int index, const resource_core::BaseMsgID& prompt);
  dspParam(BlockAdaptor* S, ProductPrefix prefix, int index,
           const resource_core::BaseMsgID& prompt);
  /// As above, but a value that is not built-in numeric does not raise: the block's error status
  /// becomes "The parameter '<prompt>' must be a Ostrel built-in numeric data type." and the object
  /// holds no value; check ssGetErrorStatus before use, as such an object may only be destroyed.
  /// The status text stays readable for the life of the process (each distinct text is kept once).
  dspParam(BlockAdaptor* S, int index, const char* prompt);

  /// Copies hold their own value object over the same host array (a copy of an object without a
  /// value has none either); moves hand the value over and leave the source without one.
  dspParam(const dspParam& other);
  dspParam& operator=(const dspParam& other);
  dspParam(dspParam&& other) noexcept;
  dspParam& operator=(dspParam&& other) noexcept;
  ~dspParam();

  std::size_t getNumberOfDimensions() const;
  const std::size_t* getDimensions() const;
  std::size_t getNumberOfElements() const;
  bool isSparse() const;
  bool isNumeric() const;
  bool isComplex() const;
  bool isDouble() const;
  bool isSingle() const;
  bool isFixedPoint() const;
  bool isInteger() const;
  bool isSigned() const;
  int getWordLength() const;
  int getFracLength() const;
  int getBestPrecisionFracLength(int wordLength, bool isSigned) const;
  double getRealValueAsDouble(std::size_t i) const;
  double getImagValueAsDouble(std::size_t i) const;

  // --- shape ---
  std::size_t getNumberOfRows() const;     ///< first dimension length
  std::size_t getNumberOfColumns() const;  ///< product of the further lengths; 1 when none
  bool isFloatingPoint() const;            ///< double or single
  bool isEmpty() const;                    ///< no elements
  bool isScalar() const;                   ///< exactly one element
  bool isVector() const;                   ///< rows = 1 or columns = 1 (also 1 by 0)
  bool isRowVector() const;                ///< rows = 1 and columns > 1
  bool isColumnVector() const;             ///< rows > 1 and columns = 1
  bool isMatrix() const;                   ///< rows > 1 or columns > 1 (also 5 by 0)
  bool isFullMatrix() const;               ///< rows > 1 and columns > 1

  // --- value classes; an empty value has all of them ---
  /// Real parts finite and whole; imaginary parts are not looked at.
  bool isIntegerValued() const;
  /// Real and imaginary parts neither Inf nor NaN; integer classes always.
  bool isFiniteValued() const;
  /// No NaN in the real or imaginary parts; integer classes always.
  bool isNonNaN() const;
  bool isBinaryValued() const;  ///< real parts 0 or 1
  /// Real parts positive powers of two, fractional ones included (0.25 yes; 0 and -4 no).
  bool isPowerOf2Valued() const;

  // --- comparisons of the real parts; NaN never passes; a mode other than ALL or ANY gives false -
  bool isEqualTo(double value, paramCheckMode mode) const;
  bool isGreaterThan(double value, paramCheckMode mode) const;
  bool isGreaterThanOrEqualTo(double value, paramCheckMode mode) const;
  bool isWithinRange(double low, double high,
                     paramCheckMode mode) const;  ///< both bounds inclusive

 private:
  friend struct detail::ParamAccess;

  dspParamBase* value_;
};

// --- check box and pop-up settings ---------------------------------------------------------------
// Both accept only a real, non-sparse, 2-D 1 by 1 double. They never return 0: an unsuitable
// setting (a missing parameter included) raises through dspError, or is thrown directly when S is
// null.

/// 1 when dialog parameter `index` is 0 or 1; otherwise raises "settingNotBinary" (the index).
KSC_API unsigned char dspIsCheckboxParamValid(BlockAdaptor* S, int index);
/// 1 when dialog parameter `index` is a whole number in [minimum, maximum]; otherwise raises
/// "settingNotInRange" (the index, minimum, maximum). With minimum above maximum nothing is valid.
KSC_API unsigned char dspIsPopupParamValid(BlockAdaptor* S, int index, int minimum, int maximum);

}  // namespace KelvoSimCommon
