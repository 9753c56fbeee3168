// dspParam: the handle over one built-in numeric dialog parameter, with its shape, value-class and
// comparison predicates.

#include <cmath>
#include <mutex>
#include <string>
#include <unordered_set>
#include <utility>

#include "brsv_services.h"
#include "kelvo_sim_common/params.h"
#include "param_access.h"

namespace KelvoSimCommon {

namespace {

using detail::Part;

// Raises "invalidParameter" when the parameter is missing; otherwise tells whether its class is
// one a dspParam can hold.
bool isBuiltInNumericParam(BlockAdaptor* S, int index) {
  return isOstArrayOstrelBuiltInNumeric(detail::requireDialogArray(S, index)) != 0;
}

// The text, kept for the life of the process (each distinct text once), so that the host can read
// an error status set from it after the call that built it has returned.
const char* lastingText(const std::string& text) {
  static std::mutex mutex;
  // The set is never destroyed, so the texts outlive static destruction at process exit. Its
  // elements do not move when it grows, which keeps pointers handed out earlier valid. The mutex
  // covers blocks that report from different threads.
  static auto* kept = new std::unordered_set<std::string>;
  const std::lock_guard lock(mutex);
  return kept->insert(text).first->c_str();
}

// The cast holds because each value created in this file is a dspOstArrayParam. A second kind of
// value would need its own way of copying here.
dspParamBase* duplicate(const dspParamBase* value) {
  if (value == nullptr) return nullptr;
  return new dspOstArrayParam(static_cast<const dspOstArrayParam&>(*value));
}

// The finite test is needed because infinity equals its own floor. Negative whole numbers such as
// -2 pass.
bool isWhole(double x) { return std::isfinite(x) && x == std::floor(x); }

bool isPositivePowerOf2(double x) {
  if (!std::isfinite(x)) return false;
  int exponent = 0;
  // frexp puts the fraction of a positive number in [0.5, 1), and it is exactly 0.5 only for a
  // power of two: 8 is 0.5 * 2^4 and passes, 6 is 0.75 * 2^3 and fails. Fractions such as 0.25
  // pass, while 0 and negative numbers do not.
  return std::frexp(x, &exponent) == 0.5;
}

}  // namespace

// --- construction --------------------------------------------------------------------------------

dspParam::dspParam(BlockAdaptor* S, int index, const resource_core::BaseMsgID& prompt)
    : value_(nullptr) {
  // The class is tested before anything is allocated, so the raise leaves nothing to free.
  // dspError does not return, and the line that creates the value is reached only for a usable
  // class.
  if (!isBuiltInNumericParam(S, index)) {
    const std::string text = brsvGetMessageFromMessageIDAsStdString(prompt, true);
    dspError(S, dspshared::system::settingNotBuiltIn(text.c_str()));
  }
  value_ = new dspOstArrayParam(S, index);
}

// The prefix is ignored; the work is done by the constructor without it.
dspParam::dspParam(BlockAdaptor* S, ProductPrefix, int index,
                   const resource_core::BaseMsgID& prompt)
    : dspParam(S, index, prompt) {}

// Unlike the overloads that take a message object, this one reports a wrong class through the
// block's error status and returns with value_ null. The caller must look at the status before
// using the object, since the forwarding methods dereference value_. A missing parameter still
// raises.
dspParam::dspParam(BlockAdaptor* S, int index, const char* prompt) : value_(nullptr) {
  if (!isBuiltInNumericParam(S, index)) {
    const std::string text = std::string("The parameter '") + (prompt == nullptr ? "" : prompt) +
                             "' must be a Ostrel built-in numeric data type.";
    sysobj::ssSetErrorStatus(S, lastingText(text));
    return;
  }
  value_ = new dspOstArrayParam(S, index);
}

// Each dspParam owns its value object, so a copy gets a new one; sharing the pointer would delete
// it twice.
dspParam::dspParam(const dspParam& other) : value_(duplicate(other.value_)) {}

dspParam& dspParam::operator=(const dspParam& other) {
  if (this != &other) {
    // The copy is made before the old value is deleted, so if the allocation throws, this object
    // keeps what it had.
    dspParamBase* copy = duplicate(other.value_);
    delete value_;
    value_ = copy;
  }
  return *this;
}

// The source is left with a null value and may then only be destroyed, copied from or assigned to.
dspParam::dspParam(dspParam&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}

dspParam& dspParam::operator=(dspParam&& other) noexcept {
  // Without this test a self-move would delete the value and then store the dangling pointer
  // again.
  if (this != &other) {
    delete value_;
    value_ = std::exchange(other.value_, nullptr);
  }
  return *this;
}

dspParam::~dspParam() { delete value_; }

// --- forwarded to the value ----------------------------------------------------------------------

std::size_t dspParam::getNumberOfDimensions() const { return value_->getNumberOfDimensions(); }
// Like the other forwarders, this needs a value to be present; none of them tests value_ for null.
const std::size_t* dspParam::getDimensions() const { return value_->getDimensions(); }
std::size_t dspParam::getNumberOfElements() const { return value_->getNumberOfElements(); }
bool dspParam::isSparse() const { return value_->isSparse(); }
bool dspParam::isNumeric() const { return value_->isNumeric(); }
bool dspParam::isComplex() const { return value_->isComplex(); }
bool dspParam::isDouble() const { return value_->isDouble(); }
bool dspParam::isSingle() const { return value_->isSingle(); }
bool dspParam::isFixedPoint() const { return value_->isFixedPoint(); }
bool dspParam::isInteger() const { return value_->isInteger(); }
bool dspParam::isSigned() const { return value_->isSigned(); }
int dspParam::getWordLength() const { return value_->getWordLength(); }
int dspParam::getFracLength() const { return value_->getFracLength(); }
int dspParam::getBestPrecisionFracLength(int wordLength, bool isSigned) const {
  return value_->getBestPrecisionFracLength(wordLength, isSigned);
}
double dspParam::getRealValueAsDouble(std::size_t i) const {
  return value_->getRealValueAsDouble(i);
}
double dspParam::getImagValueAsDouble(std::size_t i) const {
  return value_->getImagValueAsDouble(i);
}

// --- shape ---------------------------------------------------------------------------------------

std::size_t dspParam::getNumberOfRows() const {
  // The test keeps a value without dimensions from reading a first entry that does not exist.
  return getNumberOfDimensions() == 0 ? 0 : getDimensions()[0];
}

std::size_t dspParam::getNumberOfColumns() const {
  const std::size_t nd = getNumberOfDimensions();
  const std::size_t* dims = getDimensions();
  std::size_t columns = 1;
  // Dimensions past the second are folded into the columns, so a 4-by-3-by-2 value has 4 rows and
  // 6 columns. With fewer than two dimensions the loop does not run and the answer is 1.
  for (std::size_t i = 1; i < nd; ++i) columns *= dims[i];
  return columns;
}

bool dspParam::isFloatingPoint() const { return isDouble() || isSingle(); }
bool dspParam::isEmpty() const { return getNumberOfElements() == 0; }
bool dspParam::isScalar() const { return getNumberOfElements() == 1; }
// The shape predicates overlap. A 1-by-1 value is a vector here but neither a row nor a column
// vector, as those need more than one element. A 1-by-5 value is a vector, a row vector and a
// matrix, but not a full matrix, which needs more than one row and more than one column.
bool dspParam::isVector() const { return getNumberOfRows() == 1 || getNumberOfColumns() == 1; }
bool dspParam::isRowVector() const { return getNumberOfRows() == 1 && getNumberOfColumns() > 1; }
bool dspParam::isColumnVector() const { return getNumberOfRows() > 1 && getNumberOfColumns() == 1; }
bool dspParam::isMatrix() const { return getNumberOfRows() > 1 || getNumberOfColumns() > 1; }
bool dspParam::isFullMatrix() const { return getNumberOfRows() > 1 && getNumberOfColumns() > 1; }

// --- value classes -------------------------------------------------------------------------------

bool dspParam::isIntegerValued() const { return detail::allParts(*this, Part::Real, isWhole); }

bool dspParam::isFiniteValued() const {
  // Integer classes cannot hold infinity or NaN, so the scan over the elements is skipped for
  // them.
  if (!isFloatingPoint()) return true;
  auto finite = [](double x) { return std::isfinite(x); };
  return detail::allParts(*this, Part::Real, finite) &&
         (!isComplex() || detail::allParts(*this, Part::Imag, finite));
}

// Looser than isFiniteValued: infinities pass, and only a NaN in a real or imaginary part fails.
bool dspParam::isNonNaN() const {
  if (!isFloatingPoint()) return true;
  auto notNaN = [](double x) { return !std::isnan(x); };
  return detail::allParts(*this, Part::Real, notNaN) &&
         (!isComplex() || detail::allParts(*this, Part::Imag, notNaN));
}

bool dspParam::isBinaryValued() const {
  // The comparison is exact, so 0.5 fails and negative zero passes as 0. Imaginary parts are not
  // read.
  return detail::allParts(*this, Part::Real, [](double re) { return re == 0.0 || re == 1.0; });
}

bool dspParam::isPowerOf2Valued() const {
  // Tests real parts only, and zero is refused along with negative values.
  return detail::allParts(*this, Part::Real, isPositivePowerOf2);
}

// --- comparisons ---------------------------------------------------------------------------------

bool dspParam::isEqualTo(double value, paramCheckMode mode) const {
  // Compares without a tolerance and in double precision, so a single holding 0.1, read as about
  // 0.1000000015, does not equal the double 0.1.
  return detail::realPartsMeet(*this, mode, [value](double re) { return re == value; });
}

bool dspParam::isGreaterThan(double value, paramCheckMode mode) const {
  // A NaN element does not satisfy this comparison, nor the equality, greater-or-equal and range
  // tests.
  return detail::realPartsMeet(*this, mode, [value](double re) { return re > value; });
}

bool dspParam::isGreaterThanOrEqualTo(double value, paramCheckMode mode) const {
  return detail::realPartsMeet(*this, mode, [value](double re) { return re >= value; });
}

// Both ends belong to the range: with low 2 and high 128, the values 2 and 128 pass. If low is
// above high, no element can meet the condition.
bool dspParam::isWithinRange(double low, double high, paramCheckMode mode) const {
  return detail::realPartsMeet(*this, mode,
                               [low, high](double re) { return low <= re && re <= high; });
}

}  // namespace KelvoSimCommon
