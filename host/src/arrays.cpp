// Host value arrays: storage, the reading and building operations, and the test kit's builders.

#include <utf8.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "host_internal.h"
#include "kelvo_host/array_classes.h"
#include "kelvo_host/arrays.h"
#include "poison.h"

namespace kelvo::host::detail {

std::size_t classElementSize(ostClassID cls) {
  std::size_t size = 0;
  withArrayClass(cls, [&](const auto& c) { size = c.elementSize; });
  return size;
}

// Builds the storage from the dimensions alone, so the size must already have passed storageBytes;
// the products here are not checked for overflow. Fewer than two dimensions are padded: {5}
// becomes {5, 1}, and an empty list becomes {0, 1}, which holds no elements.
ArrayImpl::ArrayImpl(ostClassID cls, std::vector<std::size_t> dimensions, bool isComplex)
    : dims(std::move(dimensions)), complex(isComplex) {
  classId_ = cls;
  while (dims.size() < 2) dims.push_back(dims.empty() ? 0 : 1);
  const std::size_t n = count();
  // Only cells get their slots here. A structure's slot count also depends on its number of
  // fields, so ostCreateStructMatrix sizes it later.
  if (cls == ostCELL_CLASS) elements.assign(n, nullptr);
  dataBytes = n * elementSize() * (complex ? 2 : 1);
  if (dataBytes == 0) return;
  // The buffer is longer than the array's data by kSlackBytes. The whole of it is filled with the
  // poison byte, then the data part is zeroed, so new arrays read as zeros while the tail keeps
  // the pattern and is marked off limits.
  data.assign(dataBytes + kSlackBytes, kPoisonByte);
  std::fill_n(data.begin(), dataBytes, 0);
  KSC_POISON(data.data() + dataBytes, kSlackBytes);
}

ArrayImpl::~ArrayImpl() {
  // The tail has to be unpoisoned before the vector gives its memory back. The test on dataBytes
  // matches the constructor, which poisons nothing when there is no data.
  if (dataBytes != 0) KSC_UNPOISON(data.data() + dataBytes, kSlackBytes);
  // An array owns its children, so destroying a cell or structure destroys the whole tree below
  // it. Slots that were never set are null and skipped.
  for (ostArray e : elements) {
    if (e != nullptr) matrix::detail::noninlined::ost_array_api::ostDestroyArray(e);
  }
}

std::size_t ArrayImpl::count() const {
  // A count set through reportElementCount wins over the product of the dimensions, and the
  // callers of this method then see it too.
  if (reportedCount) return *reportedCount;
  std::size_t n = 1;
  for (std::size_t d : dims) n *= d;
  return n;
}

std::size_t ArrayImpl::elementSize() const { return classElementSize(classId_); }

ArrayImpl* impl(ostArray_tag* a) { return static_cast<ArrayImpl*>(a); }
const ArrayImpl* impl(const ostArray_tag* a) { return static_cast<const ArrayImpl*>(a); }

// Gives the bytes of data an array would need, or nullopt if the element count, the byte count or
// the byte count plus slack would overflow a size_t.
std::optional<std::size_t> storageBytes(ostClassID cls, const std::vector<std::size_t>& dims,
                                        bool isComplex) {
  constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
  const auto times = [](std::size_t& n, std::size_t factor) {
    // Dividing first tests for overflow without causing it: n * factor fits exactly when n <= kMax
    // / factor. A factor of 0 is let through to avoid dividing by zero.
    if (factor != 0 && n > kMax / factor) return false;
    n *= factor;
    return true;
  };
  // A zero anywhere makes the array empty whatever the other dimensions are. Without this early
  // answer, {huge, huge, 0} would be refused as an overflow before the zero was reached.
  if (std::find(dims.begin(), dims.end(), std::size_t{0}) != dims.end()) return 0;
  std::size_t n = 1;
  for (std::size_t d : dims)
    if (!times(n, d)) return std::nullopt;
  // For cells and structures the factor is 0, so the result is 0 bytes, but the loop above has
  // still checked their element count.
  if (!times(n, classElementSize(cls) * (isComplex ? 2 : 1)) || n > kMax - kSlackBytes)
    return std::nullopt;
  return n;
}

namespace {
ArrayImpl* createArray(ostClassID cls, std::vector<std::size_t> dims, bool isComplex) {
  // Dimensions whose element count or storage a size_t cannot hold: more than any memory.
  if (!storageBytes(cls, dims, isComplex)) throw std::bad_alloc();
  // The number is acquired before the allocation and handed to hold once the object exists. If
  // anything between throws, the catch block gives the acquisition back with a null pointer, as no
  // registered array goes with it.
  const long number = acquireOrThrow(Resource::Array);
  try {
    auto a = std::make_unique<ArrayImpl>(cls, std::move(dims), isComplex);
    hold(a.get(), Resource::Array, a->dataBytes, number);
    return a.release();
  } catch (...) {
    release(Resource::Array, nullptr);
    throw;
  }
}
}  // namespace

}  // namespace kelvo::host::detail

using kelvo::host::detail::impl;

ostClassID ostArray_tag::_get_class_id_non_trivial() const { return classId_; }
std::size_t ostArray_tag::get_number_of_elements() const { return impl(this)->count(); }
std::size_t ostArray_tag::get_number_of_dimensions() const { return impl(this)->dims.size(); }
const std::size_t* ostArray_tag::get_dimensions() const { return impl(this)->dims.data(); }

namespace matrix::detail::noninlined::ost_array_api {

using kelvo::host::detail::ArrayImpl;

ostClassID ostGetClassID(const ostArray_tag* a) { return a->get_class_id(); }
bool ostIsComplex(const ostArray_tag* a) { return impl(a)->complex; }
bool ostIsNumeric(const ostArray_tag* a) {
  if (impl(a)->reportedNumeric) return *impl(a)->reportedNumeric;
  const ostClassID c = a->get_class_id();
  // Relies on the numeric classes being contiguous in the enum, from double to uint64. Logical and
  // char are tested by their own functions.
  return c >= ostDOUBLE_CLASS && c <= ostUINT64_CLASS;
}
bool ostIsSparse(const ostArray_tag* a) { return impl(a)->sparse; }
bool ostIsLogical(const ostArray_tag* a) { return a->get_class_id() == ostLOGICAL_CLASS; }
bool ostIsChar(const ostArray_tag* a) { return a->get_class_id() == ostCHAR_CLASS; }
bool ostIsCell(const ostArray_tag* a) { return a->get_class_id() == ostCELL_CLASS; }
bool ostIsStruct(const ostArray_tag* a) { return a->get_class_id() == ostSTRUCT_CLASS; }
bool ostIsEmpty(const ostArray_tag* a) { return impl(a)->count() == 0; }
bool ostIsScalar(const ostArray_tag* a) { return impl(a)->count() == 1; }
std::size_t ostGetNumberOfDimensions(const ostArray_tag* a) { return impl(a)->dims.size(); }
const std::size_t* ostGetDimensions(const ostArray_tag* a) { return impl(a)->dims.data(); }
std::size_t ostGetNumberOfElements(const ostArray_tag* a) { return impl(a)->count(); }
std::size_t ostGetM(const ostArray_tag* a) { return impl(a)->dims[0]; }
// Folds all dimensions after the first into one column count: {2, 3, 4} gives 12. With a single
// dimension the loop does not run and the result is 1.
std::size_t ostGetN(const ostArray_tag* a) {
  const auto& d = impl(a)->dims;
  std::size_t n = 1;
  for (std::size_t i = 1; i < d.size(); ++i) n *= d[i];
  return n;
}
std::size_t ostGetElementSize(const ostArray_tag* a) { return impl(a)->elementSize(); }
void* ostGetData(ostArray_tag* a) {
  auto* i = impl(a);
  return i->dataBytes == 0 ? nullptr : i->data.data();
}
const void* ostGetData(const ostArray_tag* a) {
  const auto* i = impl(a);
  return i->dataBytes == 0 ? nullptr : i->data.data();
}

double ostGetScalar(const ostArray_tag* a) {
  const ArrayImpl* i = impl(a);
  if (i->count() == 0 || i->dataBytes == 0) return 0.0;
  const unsigned char* p = i->data.data();
  double value = 0.0;
  kelvo::host::withArrayClass(i->cls(), [&](const auto& c) {
    typename std::decay_t<decltype(c)>::type v;
    std::memcpy(&v, p, sizeof v);
    value = static_cast<double>(v);
  });
  return value;
}

// Returns a new null-terminated UTF-8 copy that the caller must hand to ostFree, or null if the
// array is null or not char. Malformed UTF-16 makes the conversion throw, which happens before a
// text resource is acquired, so nothing needs undoing.
char* ostArrayToString(const ostArray_tag* a) {
  if (a == nullptr || a->get_class_id() != ostCHAR_CLASS) return nullptr;
  const ArrayImpl* i = impl(a);
  std::u16string wide(i->count(), u'\0');
  if (!wide.empty()) std::memcpy(wide.data(), i->data.data(), wide.size() * sizeof(char16_t));
  std::string narrow;
  utf8::utf16to8(wide.begin(), wide.end(), std::back_inserter(narrow));
  const long number = kelvo::host::detail::acquireOrThrow(kelvo::host::Resource::Text);
  char* text = static_cast<char*>(std::malloc(narrow.size() + 1));
  if (text == nullptr) {
    kelvo::host::detail::release(kelvo::host::Resource::Text, nullptr);
    throw std::bad_alloc();
  }
  std::memcpy(text, narrow.c_str(), narrow.size() + 1);
  kelvo::host::detail::hold(text, kelvo::host::Resource::Text, narrow.size() + 1, number);
  return text;
}

void ostFree(void* text) {
  if (text == nullptr) return;
  // Released while the pointer is still valid, since it is the key the registration was made with.
  kelvo::host::detail::release(kelvo::host::Resource::Text, text);
  std::free(text);
}

// The result still belongs to the cell, so the caller must not destroy it. Null means either an
// unset slot or an index or class that does not fit.
ostArray ostGetCell(const ostArray_tag* cell, std::size_t i) {
  const ArrayImpl* c = impl(cell);
  if (c->cls() != ostCELL_CLASS || i >= c->elements.size()) return nullptr;
  return c->elements[i];
}

int ostGetNumberOfFields(const ostArray_tag* s) {
  return static_cast<int>(impl(s)->fieldNames.size());
}

const char* ostGetFieldNameByNumber(const ostArray_tag* s, int field) {
  const ArrayImpl* st = impl(s);
  if (field < 0 || static_cast<std::size_t>(field) >= st->fieldNames.size()) return nullptr;
  return st->fieldNames[static_cast<std::size_t>(field)].c_str();
}

ostArray ostGetFieldByNumber(const ostArray_tag* s, std::size_t i, int field) {
  const ArrayImpl* st = impl(s);
  const std::size_t nf = st->fieldNames.size();
  if (st->cls() != ostSTRUCT_CLASS || field < 0 || static_cast<std::size_t>(field) >= nf ||
      i >= st->count())
    return nullptr;
  // Slots are grouped by element, with the fields of one element side by side. With 3 fields,
  // field 1 of element 2 is slot 2 * 3 + 1 = 7. ostSetFieldByNumber uses the same layout.
  return st->elements[i * nf + static_cast<std::size_t>(field)];
}

// A null text counts as empty. The length is in UTF-16 units, so a character outside the basic
// plane takes two elements. Malformed UTF-8 throws before any array exists.
ostArray ostCreateString(const char* text) {
  const std::string narrow = text == nullptr ? std::string() : std::string(text);
  std::u16string wide;
  utf8::utf8to16(narrow.begin(), narrow.end(), std::back_inserter(wide));
  // Empty text becomes 0 by 0 and other text a single row, 1 by n.
  ArrayImpl* a =
      kelvo::host::detail::createArray(ostCHAR_CLASS, {wide.empty() ? 0u : 1u, wide.size()}, false);
  if (!wide.empty()) std::memcpy(a->data.data(), wide.data(), wide.size() * sizeof(char16_t));
  return a;
}

ostArray ostCreateCellArray(std::size_t ndims, const std::size_t* dims) {
  return kelvo::host::detail::createArray(ostCELL_CLASS,
                                          std::vector<std::size_t>(dims, dims + ndims), false);
}

// Takes ownership of value and destroys the array that was in the slot. If the index or class is
// wrong it throws first, so value then still belongs to the caller.
void ostSetCell(ostArray cell, std::size_t i, ostArray value) {
  ArrayImpl* c = impl(cell);
  if (c->cls() != ostCELL_CLASS || i >= c->elements.size())
    throw std::out_of_range("ostSetCell: index outside the cell array");
  if (c->elements[i] != nullptr) ostDestroyArray(c->elements[i]);
  c->elements[i] = value;
}

ostArray ostCreateStructMatrix(std::size_t m, std::size_t n, int nfields, const char** fieldNames) {
  ArrayImpl* s = kelvo::host::detail::createArray(ostSTRUCT_CLASS, {m, n}, false);
  for (int f = 0; f < nfields; ++f) s->fieldNames.emplace_back(fieldNames[f]);
  // One null slot for each field of each element: a 2 by 3 structure with 4 fields has 24. A
  // negative field count is treated as 0, matching the loop above, which then adds no names.
  s->elements.assign(m * n * static_cast<std::size_t>(std::max(nfields, 0)), nullptr);
  return s;
}

void ostSetFieldByNumber(ostArray s, std::size_t i, int field, ostArray value) {
  ArrayImpl* st = impl(s);
  const std::size_t nf = st->fieldNames.size();
  if (st->cls() != ostSTRUCT_CLASS || field < 0 || static_cast<std::size_t>(field) >= nf ||
      i >= st->count())
    throw std::out_of_range("ostSetFieldByNumber: element or field outside the structure");
  // A reference, so the new value replaces the old pointer in place once the old array has been
  // destroyed.
  ostArray& slot = st->elements[i * nf + static_cast<std::size_t>(field)];
  if (slot != nullptr) ostDestroyArray(slot);
  slot = value;
}

ostArray ostCreateNumericArray(std::size_t ndims, const std::size_t* dims, ostClassID cls,
                               bool complex) {
  return kelvo::host::detail::createArray(cls, std::vector<std::size_t>(dims, dims + ndims),
                                          complex);
}

// Accepts null. Deleting runs the destructor, which calls back here for each child, so nested
// arrays are released from the resource records one by one.
void ostDestroyArray(ostArray a) {
  if (a == nullptr) return;
  kelvo::host::detail::release(kelvo::host::Resource::Array, a);
  delete impl(a);
}

}  // namespace matrix::detail::noninlined::ost_array_api

// --- test kit builders ---------------------------------------------------------------------------

namespace kelvo::host {

namespace api = matrix::detail::noninlined::ost_array_api;
using detail::ArrayImpl;

void ArrayDeleter::operator()(ostArray a) const { api::ostDestroyArray(a); }

namespace {

// Builders that are given no dimensions lay their values out as one row.
Dims rowDims(Dims dims, std::size_t n) {
  if (dims.empty()) return Dims{1, n};
  return dims;
}

template <class T>
T saturate(double v) {
  if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(v);
  } else {
    // NaN has no integer counterpart and becomes 0; casting it directly would be undefined.
    if (std::isnan(v)) return T{0};
    // In the default rounding mode halves go to the even neighbour, so 2.5 becomes 2 and 3.5
    // becomes 4.
    const double r = std::nearbyint(v);
    if (r <= static_cast<double>(std::numeric_limits<T>::min()))
      return std::numeric_limits<T>::min();
    // The comparison must include equality. The int64 maximum converts to 2^63 as a double, one
    // more than the type holds, so casting that value would be undefined. For int8, 200 ends up as
    // 127.
    if (r >= static_cast<double>(std::numeric_limits<T>::max()))
      return std::numeric_limits<T>::max();
    return static_cast<T>(r);
  }
}

template <class T>
void store(ArrayImpl* a, std::size_t scalarIndex, double v) {
  // scalarIndex counts single stored values, not elements, so callers with complex data must
  // double it.
  const T t = saturate<T>(v);
  std::memcpy(a->data.data() + scalarIndex * sizeof(T), &t, sizeof(T));
}

// Stores v as the array's element type; an array of a class the table does not hold stores nothing.
void storeAs(ArrayImpl* a, std::size_t scalarIndex, double v) {
  withArrayClass(a->cls(), [&](const auto& c) {
    store<typename std::decay_t<decltype(c)>::type>(a, scalarIndex, v);
  });
}

// The dimensions of an array a builder is asked for, or an std::invalid_argument naming the
// builder and the dimensions when their element count or storage overflows a size_t (where it
// would wrap to a small count that a few values could match).
void checkDims(const char* builder, const Dims& dims, ostClassID cls, bool complex) {
  if (detail::storageBytes(cls, dims, complex)) return;
  std::string shown;
  for (std::size_t d : dims) shown += (shown.empty() ? "" : ", ") + std::to_string(d);
  throw std::invalid_argument(std::string(builder) + ": the dimensions {" + shown +
                              "} hold more elements than memory can");
}

ArrayImpl* create(const char* builder, ostClassID cls, Dims dims, bool complex) {
  checkDims(builder, dims, cls, complex);
  return impl(api::ostCreateNumericArray(dims.size(), dims.data(), cls, complex));
}

// On a mismatch this destroys the array before throwing, so builders need no cleanup of their own
// and must not touch it afterwards.
void checkCount(const ArrayImpl* a, std::size_t n) {
  if (a->count() != n) {
    ArrayDeleter{}(const_cast<ArrayImpl*>(a));
    throw std::invalid_argument("array builder: the dimensions do not match the number of values");
  }
}

}  // namespace

ostArray makeNumeric(ostClassID cls, const std::vector<double>& real, Dims dims,
                     const std::vector<double>& imag) {
  const bool complex = !imag.empty();
  if (complex && imag.size() != real.size())
    throw std::invalid_argument("makeNumeric: real and imaginary parts differ in length");
  // Refused before anything is built, so nothing is left behind.
  if (!withArrayClass(cls, [](const auto&) {}))
    throw std::invalid_argument("makeNumeric: not a numeric, logical or character class");
  ArrayImpl* a = create("makeNumeric", cls, rowDims(std::move(dims), real.size()), complex);
  checkCount(a, real.size());
  for (std::size_t i = 0; i < real.size(); ++i) {
    storeAs(a, complex ? 2 * i : i, real[i]);
    if (complex) storeAs(a, 2 * i + 1, imag[i]);
  }
  return a;
}

ostArray makeDouble(const std::vector<double>& real, Dims dims) {
  return makeNumeric(ostDOUBLE_CLASS, real, std::move(dims));
}

ostArray makeComplexDouble(const std::vector<double>& real, const std::vector<double>& imag,
                           Dims dims) {
  return makeNumeric(ostDOUBLE_CLASS, real, std::move(dims), imag);
}

namespace {
// An array of a 64-bit integer class holding `values` exactly, not through a double.
template <class T>
ostArray makeExact(const char* builder, ostClassID cls, const std::vector<T>& values, Dims dims) {
  ArrayImpl* a = create(builder, cls, rowDims(std::move(dims), values.size()), false);
  checkCount(a, values.size());
  if (!values.empty()) std::memcpy(a->data.data(), values.data(), values.size() * sizeof(T));
  return a;
}
}  // namespace

ostArray makeInt64(const std::vector<std::int64_t>& values, Dims dims) {
  return makeExact("makeInt64", ostINT64_CLASS, values, std::move(dims));
}
ostArray makeUint64(const std::vector<std::uint64_t>& values, Dims dims) {
  return makeExact("makeUint64", ostUINT64_CLASS, values, std::move(dims));
}

ostArray makeLogical(const std::vector<bool>& values, Dims dims) {
  // A std::vector<bool> has no plain array of bools to copy from, so its values are widened to 0.0
  // and 1.0 first.
  std::vector<double> v(values.begin(), values.end());
  return makeNumeric(ostLOGICAL_CLASS, v, std::move(dims));
}

ostArray makeChar(const std::string& text) { return api::ostCreateString(text.c_str()); }

ostArray makeEmpty(ostClassID cls, Dims dims, bool complex) {
  checkDims("makeEmpty", dims, cls, complex);
  if (cls == ostCELL_CLASS) return api::ostCreateCellArray(dims.size(), dims.data());
  if (cls == ostSTRUCT_CLASS) {
    // The structure has no fields, and only the first two dimensions are used; with fewer than
    // two, at() throws.
    ArrayImpl* s = impl(api::ostCreateStructMatrix(dims.at(0), dims.at(1), 0, nullptr));
    return s;
  }
  return create("makeEmpty", cls, std::move(dims), complex);
}

// Takes over the elements even when it rejects them: both dimension checks destroy them before
// throwing, so the caller must not free them again.
ostArray makeCell(std::vector<ostArray> elements, Dims dims) {
  dims = rowDims(std::move(dims), elements.size());
  try {
    // Checked here so that oversized dimensions surface as an invalid_argument naming the builder,
    // not as the bad_alloc from createArray.
    checkDims("makeCell", dims, ostCELL_CLASS, false);
  } catch (...) {
    for (ostArray e : elements) api::ostDestroyArray(e);
    throw;
  }
  ostArray cell = api::ostCreateCellArray(dims.size(), dims.data());
  if (impl(cell)->count() != elements.size()) {
    for (ostArray e : elements) api::ostDestroyArray(e);
    api::ostDestroyArray(cell);
    throw std::invalid_argument("makeCell: the dimensions do not match the number of elements");
  }
  for (std::size_t i = 0; i < elements.size(); ++i) api::ostSetCell(cell, i, elements[i]);
  return cell;
}

// Builds a 1 by 1 structure that takes ownership of the field values. The name pointers borrow
// from fields, and the structure stores its own copies.
ostArray makeStruct(const std::vector<std::pair<std::string, ostArray>>& fields) {
  std::vector<const char*> names;
  names.reserve(fields.size());
  for (const auto& f : fields) names.push_back(f.first.c_str());
  ostArray s = api::ostCreateStructMatrix(1, 1, static_cast<int>(names.size()), names.data());
  for (std::size_t f = 0; f < fields.size(); ++f)
    api::ostSetFieldByNumber(s, 0, static_cast<int>(f), fields[f].second);
  return s;
}

// The values stay zero, or null for cells, and no dimensions means an empty array, as rowDims is
// not applied.
ostArray makeOfClass(ostClassID cls, Dims dims) {
  return create("makeOfClass", cls, std::move(dims), false);
}

// Changes only what count() answers. Dimensions and buffer stay as they are, so ostGetM and
// ostGetN still follow the real shape.
ostArray reportElementCount(ostArray a, std::size_t count) {
  impl(a)->reportedCount = count;
  return a;
}

ostArray makeSparse(ostArray a) {
  impl(a)->sparse = true;
  return a;
}

ostArray reportNumeric(ostArray a, bool numeric) {
  impl(a)->reportedNumeric = numeric;
  return a;
}

ostArray makeOneDimensional(ostArray a) {
  auto* i = impl(a);
  // Set after construction because the constructor would pad to two dimensions. A 2 by 3 array
  // becomes {6}, with its data unchanged.
  i->dims = {i->count()};
  return a;
}

}  // namespace kelvo::host
