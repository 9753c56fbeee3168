// The parameter value interface and its implementation over a host array.

#include <limits>
#include <type_traits>

#include "kelvo_sim_common/fixpt.h"
#include "kelvo_sim_common/params.h"
#include "param_access.h"

namespace KelvoSimCommon {

namespace detail {

// Callers can use the result without a null test, because a missing parameter leaves through the
// raise, which carries its index.
ostArray requireDialogArray(BlockAdaptor* S, int index) {
  ostArray a = dialogArray(S, index);
  if (a == nullptr) raiseFor(S, dspshared::system::invalidParameter(index));
  return a;
}

}  // namespace detail

namespace {

using detail::ParamAccess;
using Reader = dspOstArrayParam::ValueReader;

// The cast is unchecked, so T must be the element type that belongs to the array's class.
// readersFor guarantees this by taking T from withElementType.
template <class T>
const T* elements(const dspOstArrayParam& p) {
  return static_cast<const T*>(detail::ost::ostGetData(ParamAccess::array(p)));
}

template <class T>
double realOfReal(const dspOstArrayParam& p, std::size_t i) {
  return static_cast<double>(elements<T>(p)[i]);
}
// Complex data is interleaved, real part first: element i lies at 2i and 2i + 1, so element 3 is
// read from positions 6 and 7.
template <class T>
double realOfComplex(const dspOstArrayParam& p, std::size_t i) {
  return static_cast<double>(elements<T>(p)[2 * i]);
}
template <class T>
double imagOfComplex(const dspOstArrayParam& p, std::size_t i) {
  return static_cast<double>(elements<T>(p)[2 * i + 1]);
}
// A real array answers 0 for its imaginary parts, so a caller may read them without asking first
// whether the value is complex.
double imagOfReal(const dspOstArrayParam&, std::size_t) { return 0.0; }
// A class without numeric elements has no value to read.
double noValue(const dspOstArrayParam&, std::size_t) {
  return std::numeric_limits<double>::quiet_NaN();
}

// The two readers are chosen together, so the real and imaginary parts are read with the same
// layout and element type.
struct Readers {
  Reader real;
  Reader imag;
};

// Class and complexity are resolved once into function pointers, which spares each later element
// read the dispatch over the classes.
Readers readersFor(const ostArray_tag* a) {
  const bool complex = detail::ost::ostIsComplex(a);
  return detail::withElementType(
      a->get_class_id(),
      [complex](auto zero) -> Readers {
        using T = decltype(zero);
        if (complex) return {&realOfComplex<T>, &imagOfComplex<T>};
        return {&realOfReal<T>, &imagOfReal};
      },
      [] {
        return Readers{&noValue, &noValue};
      });
}

}  // namespace

// --- dspParamBase --------------------------------------------------------------------------------

dspParamBase::~dspParamBase() = default;

// The count is the product of the dimensions, so a 3-by-0-by-2 value has 0 elements. Missing
// dimensions also give 0, where the bare product would start at 1.
std::size_t dspParamBase::getNumberOfElements() const {
  const std::size_t nd = getNumberOfDimensions();
  const std::size_t* dims = getDimensions();
  if (nd == 0 || dims == nullptr) return 0;
  std::size_t n = 1;
  for (std::size_t i = 0; i < nd; ++i) n *= dims[i];
  return n;
}

// --- dspOstArrayParam ----------------------------------------------------------------------------

dspOstArrayParam::dspOstArrayParam(BlockAdaptor* S, int index)
    : array_(detail::requireDialogArray(S, index)) {
  // The readers are fixed here, so they hold only while the array keeps its class and complexity.
  const Readers r = readersFor(array_);
  realReader_ = r.real;
  imagReader_ = r.imag;
}

dspOstArrayParam::~dspOstArrayParam() = default;

std::size_t dspOstArrayParam::getNumberOfDimensions() const {
  return array_->get_number_of_dimensions();
}
const std::size_t* dspOstArrayParam::getDimensions() const { return array_->get_dimensions(); }
std::size_t dspOstArrayParam::getNumberOfElements() const {
  return array_->get_number_of_elements();
}
bool dspOstArrayParam::isSparse() const { return detail::ost::ostIsSparse(array_); }
bool dspOstArrayParam::isNumeric() const { return detail::ost::ostIsNumeric(array_); }
bool dspOstArrayParam::isComplex() const { return detail::ost::ostIsComplex(array_); }
bool dspOstArrayParam::isDouble() const { return array_->get_class_id() == ostDOUBLE_CLASS; }
bool dspOstArrayParam::isSingle() const { return array_->get_class_id() == ostSINGLE_CLASS; }
// This and isInteger exclude only double and single. They depend on the class being built-in
// numeric, which dspParam tests before it creates this object.
bool dspOstArrayParam::isFixedPoint() const { return !isDouble() && !isSingle(); }
bool dspOstArrayParam::isInteger() const { return !isDouble() && !isSingle(); }

// True for double and single as well as for the signed integers. A class without a numeric element
// type gives false.
bool dspOstArrayParam::isSigned() const {
  return detail::withElementType(
      array_->get_class_id(), [](auto zero) { return std::is_signed_v<decltype(zero)>; },
      [] { return false; });
}

// The width in bits follows from the element size: 2 bytes give 16, and a double gives 64.
int dspOstArrayParam::getWordLength() const {
  return detail::withElementType(
      array_->get_class_id(), [](auto zero) { return static_cast<int>(8 * sizeof zero); },
      [] { return 0; });
}

// Built-in classes carry no binary scaling, so the fraction length is 0 even for double and
// single.
int dspOstArrayParam::getFracLength() const { return 0; }

int dspOstArrayParam::getBestPrecisionFracLength(int wordLength, bool isSigned) const {
  // The single element of largest magnitude decides for the whole array; an empty array counts as
  // 0.0.
  return dspComputeBestPrecFracLength(dspGetOstArrayDoubleValueWithMaxAbsVal(array_), wordLength,
                                      isSigned ? 1 : 0);
}

// The index is not checked, so i must be below the element count.
double dspOstArrayParam::getRealValueAsDouble(std::size_t i) const { return realReader_(*this, i); }
double dspOstArrayParam::getImagValueAsDouble(std::size_t i) const { return imagReader_(*this, i); }

}  // namespace KelvoSimCommon
