// The space a block lives in as data: ports, dialog values and configurations built into blocks,
// shapes and timings, the expansion of kAnyHostType, and the pools configurations draw from.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "conformance_internal.h"
#include "kelvo_host/datatypes.h"
#include "sysobj/data_types.h"

namespace kelvo::host {

namespace {

// Describes ports, dialog values and configurations as data and turns them into ports and host
// arrays on a block. wholePools() expands a port's candidates, validPools() narrows them to the
// valid ones, and outsidePools() swaps one attribute's pool for its invalid ones. makePort() turns
// a choice into a Port, and Configuration::applyTo() puts ports, dialog arrays and settings on a
// block. Empty lists carry meaning: no data types stands for the built-in ones, and an empty valid
// list for every candidate.
std::size_t product(const std::vector<std::size_t>& dims) {
  std::size_t n = 1;
  for (std::size_t d : dims) n *= d;
  return n;
}

}  // namespace

// Each attribute has a single, undecided candidate, so the whole space describes one port: type
// -1, dimensions {-1}, the rest inherited.
PortSpace PortSpace::open() {
  PortSpace s;
  s.dataTypes = {-1};
  s.shapes = {Shape::Dynamic};
  s.frames = {sysobj::SIGNAL_FRAMES_INHERITED};
  s.complexities = {sysobj::SIGNAL_COMPLEXITY_INHERITED};
  s.timings = {Timing::Inherited};
  return s;
}

DialogValue DialogValue::doubles(std::vector<double> values, Dims dims) {
  DialogValue v;
  // The size has to be read before the next line moves the values away. Three values without
  // dimensions give {1, 3}. Given dimensions are not compared with the count here;
  // validateDialogValue() does that.
  v.dims = dims.empty() ? Dims{1, values.size()} : std::move(dims);
  v.real = std::move(values);
  return v;
}

// Text, cells, structures and function handles count as one element whatever they hold, so the
// text abc counts 1. A zero dimension makes a numeric value count 0.
std::size_t DialogValue::elements() const {
  switch (kind) {
    case Kind::Numeric:
    case Kind::Logical:
      return product(dims);
    case Kind::Missing:
      return 0;
    default:
      return 1;
  }
}

// Each call builds a new array and returns it as a bare pointer. ArrayPtr holds it during the
// sparse and one-dimensional steps, and release() hands it over at the end.
ostArray DialogValue::make() const {
  switch (kind) {
    case Kind::Missing:
      return nullptr;
    case Kind::Char:
      return makeChar(text);
    case Kind::Cell:
      // Only the first value goes in, or 0 when there is none.
      return makeCell({makeDouble({real.empty() ? 0.0 : real[0]})});
    case Kind::Struct:
      return makeStruct({{"value", makeDouble({real.empty() ? 0.0 : real[0]})}});
    case Kind::OtherClass:
      return makeOfClass(ostFUNCTION_CLASS);
    case Kind::Logical: {
      std::vector<bool> bits;
      for (double x : real) bits.push_back(x != 0);
      ArrayPtr a(product(dims) == 0 ? makeEmpty(ostLOGICAL_CLASS, dims) : makeLogical(bits, dims));
      if (sparse) makeSparse(a.get());
      if (oneDimensional) makeOneDimensional(a.get());
      return a.release();
    }
    case Kind::Numeric:
      break;
  }
  ArrayPtr a(product(dims) == 0 ? makeEmpty(cls, dims, !imag.empty())
                                : makeNumeric(cls, real, dims, imag));
  if (sparse) makeSparse(a.get());
  if (oneDimensional) makeOneDimensional(a.get());
  return a.release();
}

// make() runs for each application, so blocks built from one configuration do not receive the same
// dialog arrays.
void Configuration::applyTo(Block& block) const {
  for (const Port& p : inputs) block.input(p);
  for (const Port& p : outputs) block.output(p);
  for (const DialogValue& v : params) block.param(v.make());
  BlockState& s = block.state();
  s.simMode = settings.simMode;
  s.dataTypeOverride = settings.dataTypeOverride;
  s.prodHWIntegerSizes = settings.integerSizes;
}

// Widths of 0 or less are skipped, as a negative one cast to size_t would wrap to a huge number.
// Ports of width 12 and -1 with a 1-by-3 parameter give 12 + 3 = 15.
std::size_t Configuration::size() const {
  std::size_t n = 0;
  for (const auto* ports : {&inputs, &outputs})
    for (const Port& p : *ports)
      if (p.width > 0) n += static_cast<std::size_t>(p.width);
  for (const DialogValue& v : params) n += v.elements();
  return n;
}

namespace conformance_detail {

// Sizes a shape does not need are ignored. With 4, 3 and 2, Column gives {4, 1}, Matrix {4, 3},
// ThreeD {4, 3, 2} and OneD {4}.
std::vector<int> shapeDims(Shape shape, int a, int b, int c) {
  switch (shape) {
    case Shape::Scalar:
      return {1, 1};
    case Shape::Column:
      return {a, 1};
    case Shape::Row:
      return {1, a};
    case Shape::Matrix:
      return {a, b};
    case Shape::ThreeD:
      return {a, b, c};
    case Shape::OneD:
      return {a};
    case Shape::Dynamic:
      return {-1};
  }
  return {1, 1};
}

// A rate of 0.1 gives 0.1 for Discrete, offset 0.05 added for DiscreteOffset, and 0.2 for
// OtherRate. Half the rate keeps the offset below the period, given the positive rates
// validateSpace() demands.
void applyTiming(Port& p, Timing timing, double rate) {
  switch (timing) {
    case Timing::Discrete:
      p.ts(rate);
      break;
    case Timing::DiscreteOffset:
      p.ts(rate, rate / 2);
      break;
    case Timing::OtherRate:
      p.ts(2 * rate);
      break;
    case Timing::Inherited:
      p.ts(-1.0);
      break;
    case Timing::Continuous:
      p.ts(0.0);
      break;
    case Timing::Constant:
      p.ts(std::numeric_limits<double>::infinity());
      break;
  }
}

Port makePort(const PortChoice& c, double rate) {
  Port p;
  p.type(c.dataType).shape(shapeDims(c.shape, c.sizes[0], c.sizes[1], c.sizes[2]));
  p.frames(c.frame).complex(c.complexity);
  applyTiming(p, c.timing, rate);
  return p;
}

// Registered types are read from the host at each call, so a later call can return more.
// Duplicates stay: a list with both double and kAnyHostType holds double twice.
std::vector<int> expandTypes(const std::vector<int>& list) {
  static const std::vector<int> builtIn{
      BUILTIN_DTYPE_DOUBLE, BUILTIN_DTYPE_SINGLE, BUILTIN_DTYPE_INT8,
      BUILTIN_DTYPE_UINT8,  BUILTIN_DTYPE_INT16,  BUILTIN_DTYPE_UINT16,
      BUILTIN_DTYPE_INT32,  BUILTIN_DTYPE_UINT32, BUILTIN_DTYPE_BOOLEAN};
  if (list.empty()) return builtIn;
  std::vector<int> types;
  for (int t : list) {
    if (t != PortSpace::kAnyHostType) {
      types.push_back(t);
      continue;
    }
    types.insert(types.end(), builtIn.begin(), builtIn.end());
    for (const RegisteredType& r : registeredTypes()) types.push_back(r.id);
  }
  return types;
}

std::vector<int> typesOf(const PortSpace& s) { return expandTypes(s.dataTypes); }

BlockSpace withHostTypes(const BlockSpace& space) {
  BlockSpace s = space;
  auto any = [](const std::vector<int>& list) {
    return std::find(list.begin(), list.end(), PortSpace::kAnyHostType) != list.end();
  };
  for (std::vector<PortSpace>* ports : {&s.inputs, &s.outputs})
    for (PortSpace& p : *ports) {
      if (any(p.dataTypes)) p.dataTypes = expandTypes(p.dataTypes);
      // An empty valid list must stay empty, since it means every candidate is valid;
      // expandTypes() would turn it into the built-in types alone.
      if (any(p.valid.dataTypes)) p.valid.dataTypes = expandTypes(p.valid.dataTypes);
    }
  return s;
}

PortPools wholePools(const PortSpace& s) {
  return {typesOf(s), s.shapes, s.frames, s.complexities, s.timings};
}

namespace {
// Returns a reference to one of its arguments, so both must outlive its use. validPools() copies
// the result into its pools at once.
template <class T>
const std::vector<T>& validOr(const std::vector<T>& valid, const std::vector<T>& whole) {
  return valid.empty() ? whole : valid;
}
// The entries of `whole` that `valid` does not hold (none when every entry is valid).
template <class T>
std::vector<T> outside(const std::vector<T>& valid, const std::vector<T>& whole) {
  std::vector<T> rest;
  if (valid.empty()) return rest;
  for (const T& t : whole)
    if (std::find(valid.begin(), valid.end(), t) == valid.end()) rest.push_back(t);
  return rest;
}
}  // namespace

PortPools validPools(const PortSpace& s) {
  const PortPools whole = wholePools(s);
  return {validOr(s.valid.dataTypes, whole.dataTypes), validOr(s.valid.shapes, whole.shapes),
          validOr(s.valid.frames, whole.frames), validOr(s.valid.complexities, whole.complexities),
          validOr(s.valid.timings, whole.timings)};
}

// The other attributes keep their valid pools, so a draw is invalid in the chosen one alone. With
// candidates double, single and int8 and only double valid, the type pool becomes single and int8.
std::optional<PortPools> outsidePools(const PortSpace& s, Attribute attribute) {
  PortPools p = validPools(s);
  const PortPools whole = wholePools(s);
  // The attribute's pool becomes the candidates outside its valid list, if there are any.
  auto take = [&](auto PortPools::*pool, const auto& valid) {
    // An empty valid list leaves nothing outside, and the method then returns nullopt instead of
    // pools with an empty list.
    auto rest = outside(valid, whole.*pool);
    if (rest.empty()) return false;
    p.*pool = std::move(rest);
    return true;
  };
  const bool any = attribute == Attribute::DataType ? take(&PortPools::dataTypes, s.valid.dataTypes)
                   : attribute == Attribute::Shape  ? take(&PortPools::shapes, s.valid.shapes)
                   : attribute == Attribute::Frame  ? take(&PortPools::frames, s.valid.frames)
                   : attribute == Attribute::Complexity
                       ? take(&PortPools::complexities, s.valid.complexities)
                       : take(&PortPools::timings, s.valid.timings);
  if (!any) return std::nullopt;
  return p;
}

// front() needs non-empty pools: validatePort() demands candidates for the other attributes, and
// expandTypes() does not return an empty type list.
PortChoice firstChoice(const PortSpace& s) {
  const PortPools p = validPools(s);
  return {p.dataTypes.front(), p.shapes.front(),       {4, 3, 2},
          p.frames.front(),    p.complexities.front(), p.timings.front()};
}

std::vector<DialogValue> cornerDialogValues() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<DialogValue> v;
  DialogValue empty;
  empty.dims = {0, 0};
  v.push_back(empty);
  v.push_back(DialogValue::number(nan));
  v.push_back(DialogValue::number(inf));
  v.push_back(DialogValue::number(-1));
  v.push_back(DialogValue::number(1e300));
  v.push_back(DialogValue::number(2.5));
  DialogValue complex = DialogValue::number(1);
  // One imaginary part for the one real value makes this 1 + 1i.
  complex.imag = {1};
  v.push_back(complex);
  DialogValue text;
  text.kind = DialogValue::Kind::Char;
  text.text = "abc";
  v.push_back(text);
  DialogValue missing;
  missing.kind = DialogValue::Kind::Missing;
  v.push_back(missing);
  return v;
}

}  // namespace conformance_detail

}  // namespace kelvo::host
