// Internals of the params family: fetching a dialog parameter, raising for a block that may be
// null, and the bulk element scans behind the value predicates and the value check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <tuple>

#include "../frame/message_exception.h"
#include "kelvo_sim_common/diagnostics.h"
#include "kelvo_sim_common/params.h"
#include "matrix/ost_array.h"

namespace KelvoSimCommon::detail {

namespace ost = matrix::detail::noninlined::ost_array_api;

// Raises msg for block S through dspError; with no block to attribute it to, throws the message
// exception directly.
template <class M>
[[noreturn]] void raiseFor(BlockAdaptor* S, const M& msg) {
  if (S == nullptr) raiseMessageException(msg, false);
  dspError(S, msg);
}

// Dialog parameter `index` of S (borrowed from the host), or null when S is null or the host has
// none.
inline ostArray dialogArray(BlockAdaptor* S, int index) {
  return S == nullptr ? nullptr : sysobj::ssGetSFcnParam(S, index);
}

// Dialog parameter `index` of S; raises "invalidParameter" with the index when there is none.
ostArray requireDialogArray(BlockAdaptor* S, int index);

struct ParamAccess {
  static const ostArray_tag* array(const dspOstArrayParam& p) { return p.array_; }
  // A dspParam only ever holds the dspOstArrayParam it built itself.
  static const ostArray_tag* array(const dspParam& p) {
    return static_cast<const dspOstArrayParam*>(p.value_)->array_;
  }
};

// The numeric classes and the C++ type of one of their values: the library's one table of array
// classes (the host keeps its own; the library takes no code from it).
template <ostClassID Id, class T>
struct NumericClass {
  static constexpr ostClassID id = Id;
  using type = T;
};
using NumericClasses = std::tuple<
    NumericClass<ostDOUBLE_CLASS, double>, NumericClass<ostSINGLE_CLASS, float>,
    NumericClass<ostINT8_CLASS, std::int8_t>, NumericClass<ostUINT8_CLASS, std::uint8_t>,
    NumericClass<ostINT16_CLASS, std::int16_t>, NumericClass<ostUINT16_CLASS, std::uint16_t>,
    NumericClass<ostINT32_CLASS, std::int32_t>, NumericClass<ostUINT32_CLASS, std::uint32_t>,
    NumericClass<ostINT64_CLASS, std::int64_t>, NumericClass<ostUINT64_CLASS, std::uint64_t>>;

// withElementType from entry I of the table on.
template <std::size_t I, class F, class Otherwise>
decltype(auto) withElementTypeFrom(ostClassID cls, F& f, Otherwise& otherwise) {
  if constexpr (I == std::tuple_size_v<NumericClasses>) {
    return otherwise();
  } else {
    using Entry = std::tuple_element_t<I, NumericClasses>;
    if (cls == Entry::id) return f(typename Entry::type{});
    return withElementTypeFrom<I + 1>(cls, f, otherwise);
  }
}

// Calls f(T{}) with the element type T of a numeric class (double to uint64) and returns what it
// gives, or returns otherwise() for any other class. Lets a caller pick typed code once a call.
template <class F, class Otherwise>
decltype(auto) withElementType(ostClassID cls, F&& f, Otherwise&& otherwise) {
  return withElementTypeFrom<0>(cls, f, otherwise);
}

enum class Part : std::size_t { Real = 0, Imag = 1 };

// Calls visit(read, n) once, with read(i) giving part `part` of element i as a double. The element
// type is chosen here, once, so the scan inside visit runs without a per-element dispatch. The
// imaginary parts of a real array read 0.0; a class outside double to uint64 reads NaN.
template <class Visit>
bool visitParts(const ostArray_tag* a, Part part, Visit&& visit) {
  const std::size_t n = a->get_number_of_elements();
  const bool complex = ost::ostIsComplex(a);
  if (part == Part::Imag && !complex) return visit([](std::size_t) { return 0.0; }, n);
  auto nan = [](std::size_t) { return std::numeric_limits<double>::quiet_NaN(); };
  if (n == 0) return visit(nan, n);
  const std::size_t stride = complex ? 2 : 1;
  const void* data = ost::ostGetData(a);
  auto typed = [&](auto zero) {
    using T = decltype(zero);
    const T* first = static_cast<const T*>(data) + static_cast<std::size_t>(part);
    return visit([first, stride](std::size_t i) { return static_cast<double>(first[i * stride]); },
                 n);
  };
  return withElementType(a->get_class_id(), typed, [&] { return visit(nan, n); });
}

// True when every part passes `test` (so also for no elements); stops at the first failure.
template <class Test>
bool allParts(const dspParam& p, Part part, Test test) {
  return visitParts(ParamAccess::array(p), part, [&](auto read, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
      if (!test(read(i))) return false;
    return true;
  });
}

// True when some part passes `test` (so never for no elements); stops at the first pass.
template <class Test>
bool anyPart(const dspParam& p, Part part, Test test) {
  return visitParts(ParamAccess::array(p), part, [&](auto read, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
      if (test(read(i))) return true;
    return false;
  });
}

// The real parts against `test` in the combination `mode` asks for; false for any other mode.
template <class Test>
bool realPartsMeet(const dspParam& p, paramCheckMode mode, Test test) {
  if (mode == PARAM_CHECK_ALL) return allParts(p, Part::Real, test);
  if (mode == PARAM_CHECK_ANY) return anyPart(p, Part::Real, test);
  return false;
}

}  // namespace KelvoSimCommon::detail

namespace KelvoSimCommon::detail {

inline constexpr const char* kFragmentCatalog = "dspshared:blockmessagefragment";

// The message of fragment class M, for the checker's tables of fragments without arguments.
template <class M>
resource_core::BaseMsgID fragment() {
  return M();
}

}  // namespace KelvoSimCommon::detail
