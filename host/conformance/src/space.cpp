// The space a block lives in: ports, dialog values and configurations as data, built into blocks
// and printed as code, and the kit's corner configurations.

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

std::string doubleCode(double v) {
  // NaN and infinity have no literal in C++, so they are printed as the numeric_limits calls that
  // produce them.
  if (std::isnan(v)) return "std::numeric_limits<double>::quiet_NaN()";
  if (std::isinf(v))
    return v > 0 ? "std::numeric_limits<double>::infinity()"
                 : "-std::numeric_limits<double>::infinity()";
  std::string s = fmt::format("{}", v);
  return s;
}

std::string listCode(const std::vector<double>& values) {
  std::string s = "{";
  for (std::size_t i = 0; i < values.size(); ++i) s += (i ? ", " : "") + doubleCode(values[i]);
  return s + "}";
}

template <class T>
std::string intListCode(const std::vector<T>& values) {
  std::string s = "{";
  for (std::size_t i = 0; i < values.size(); ++i) s += (i ? ", " : "") + std::to_string(values[i]);
  return s + "}";
}

const char* className(ostClassID cls) {
  switch (cls) {
    case ostSINGLE_CLASS:
      return "ostSINGLE_CLASS";
    case ostINT8_CLASS:
      return "ostINT8_CLASS";
    case ostUINT8_CLASS:
      return "ostUINT8_CLASS";
    case ostINT16_CLASS:
      return "ostINT16_CLASS";
    case ostUINT16_CLASS:
      return "ostUINT16_CLASS";
    case ostINT32_CLASS:
      return "ostINT32_CLASS";
    case ostUINT32_CLASS:
      return "ostUINT32_CLASS";
    case ostINT64_CLASS:
      return "ostINT64_CLASS";
    case ostUINT64_CLASS:
      return "ostUINT64_CLASS";
    case ostLOGICAL_CLASS:
      return "ostLOGICAL_CLASS";
    case ostFUNCTION_CLASS:
      return "ostFUNCTION_CLASS";
    default:
      return "ostDOUBLE_CLASS";
  }
}

const char* frameCode(sysobj::PortFrameData f) {
  switch (f) {
    case sysobj::SIGNAL_FRAME_BASED:
      return "sysobj::SIGNAL_FRAME_BASED";
    case sysobj::SIGNAL_FRAMES_INHERITED:
      return "sysobj::SIGNAL_FRAMES_INHERITED";
    default:
      return "sysobj::SIGNAL_SAMPLE_BASED";
  }
}

const char* complexityCode(sysobj::PortComplexity c) {
  switch (c) {
    case sysobj::SIGNAL_COMPLEX:
      return "sysobj::SIGNAL_COMPLEX";
    case sysobj::SIGNAL_COMPLEXITY_INHERITED:
      return "sysobj::SIGNAL_COMPLEXITY_INHERITED";
    default:
      return "sysobj::SIGNAL_REAL";
  }
}

// A registered type's identifier in code: the variable the snippet registers it into.
std::string typeCode(int id) {
  // If 12 is the id of a registered type, it becomes `type12`, the variable registrationCode
  // declares; built-in ids and the open type -1 print as plain numbers.
  return id > BUILTIN_DTYPE_BOOLEAN ? "type" + std::to_string(id) : std::to_string(id);
}

// The statement that registers type `id` again, from the host's record of it.
std::string registrationCode(int id) {
  const fxpDataTypeProp* p = sysobj::ssGetDataTypeProperties(nullptr, id);
  // The variable is declared even here, so that the port code naming it still has something to
  // refer to.
  if (p == nullptr)
    return fmt::format(
        "const int type{} = -1;  // a registered type without a property record: "
        "register it as the test does\n",
        id);
  // The doubled braces are fmt's escape for single ones in the output. The fraction length is the
  // negated exponent: a fixedExponent of -8 prints as `.frac(8)`.
  std::string s = fmt::format(
      "const int type{} = kelvo::host::registerType(kelvo::host::DataType{{}}"
      ".mode(static_cast<fxpDataTypeMode>({})).sign({}).word({}).frac({})",
      id, static_cast<int>(p->dataTypeMode), p->isSigned != 0 ? "true" : "false", p->wordLength,
      -p->fixedExponent);
  if (p->fracSlope != 1.0) s += ".slope(" + doubleCode(p->fracSlope) + ")";
  if (p->bias != 0.0) s += ".bias(" + doubleCode(p->bias) + ")";
  return s + ");\n";
}

std::string portCode(const Port& p) {
  std::vector<int> dims = p.dims;
  std::string s = fmt::format("kelvo::host::Port{{}}.type({}).shape({})", typeCode(p.dataType),
                              intListCode(dims));
  s += fmt::format(".frames({}).complex({})", frameCode(p.frame), complexityCode(p.complexity));
  s += ".ts(" + doubleCode(p.sampleTime);
  if (p.offsetTime != 0.0) s += ", " + doubleCode(p.offsetTime);
  return s + ")";
}

std::size_t product(const std::vector<std::size_t>& dims) {
  // An empty list of dimensions gives 1 and a zero among them gives 0. make() relies on the latter
  // to tell when an array has no elements.
  std::size_t n = 1;
  for (std::size_t d : dims) n *= d;
  return n;
}

}  // namespace

PortSpace PortSpace::open() {
  // Each attribute has one candidate, the undecided one, so a port from this space leaves
  // everything to be settled: -1 for the type, a shape of {-1}, and inherited frames, complexity
  // and timing.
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
  // Without dimensions the values become a row, 1 by n. Their number has to be read before the
  // next line moves them into `real`, after which `values` no longer tells it.
  v.dims = dims.empty() ? Dims{1, values.size()} : std::move(dims);
  v.real = std::move(values);
  return v;
}

std::size_t DialogValue::elements() const {
  // Counted from `dims`, not from how many values `real` holds. Text of whatever length counts as
  // one, like a cell or a struct, and a missing value as none.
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

ostArray DialogValue::make() const {
  // The caller takes over the array returned; the paths that hold it in an ArrayPtr give it up
  // with release(). A missing value is a null pointer.
  switch (kind) {
    case Kind::Missing:
      return nullptr;
    case Kind::Char:
      return makeChar(text);
    case Kind::Cell:
      return makeCell({makeDouble({real.empty() ? 0.0 : real[0]})});
    case Kind::Struct:
      return makeStruct({{"value", makeDouble({real.empty() ? 0.0 : real[0]})}});
    case Kind::OtherClass:
      return makeOfClass(ostFUNCTION_CLASS);
    case Kind::Logical: {
      std::vector<bool> bits;
      for (double x : real) bits.push_back(x != 0);
      // An array without elements goes through makeEmpty, which takes `dims`, so a shape such as
      // {0, 3} is kept. The ArrayPtr owns the array while the flags are applied, so an exception
      // there does not leak it.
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

std::string DialogValue::code() const {
  using K = DialogValue::Kind;
  // The short form is used when doubles() would rebuild exactly this value: a real, full row of
  // class double. For real = {5, 6} that means dims {1, 2}; the column {2, 1} is printed the long
  // way.
  if (kind == K::Numeric && cls == ostDOUBLE_CLASS && imag.empty() && !sparse && !oneDimensional &&
      dims.size() == 2 && dims[0] == 1 && dims[1] == real.size())
    return "kelvo::host::DialogValue::doubles(" + listCode(real) + ")";
  std::string s = "[] {\n      kelvo::host::DialogValue v;\n";
  // Indexed by the enum's value, so the names must keep the order in which Kind declares its
  // members.
  const char* kinds[] = {"Numeric", "Logical", "Char", "Cell", "Struct", "OtherClass", "Missing"};
  s += fmt::format("      v.kind = kelvo::host::DialogValue::Kind::{};\n",
                   kinds[static_cast<int>(kind)]);
  if (kind == K::Numeric) s += fmt::format("      v.cls = {};\n", className(cls));
  if (kind == K::Numeric || kind == K::Logical) s += "      v.dims = " + intListCode(dims) + ";\n";
  if (!real.empty()) s += "      v.real = " + listCode(real) + ";\n";
  if (!imag.empty()) s += "      v.imag = " + listCode(imag) + ";\n";
  if (sparse) s += "      v.sparse = true;\n";
  if (oneDimensional) s += "      v.oneDimensional = true;\n";
  if (kind == K::Char) s += fmt::format("      v.text = \"{}\";\n", text);
  return s + "      return v;\n    }()";
}

void Configuration::applyTo(Block& block) const {
  for (const Port& p : inputs) block.input(p);
  for (const Port& p : outputs) block.output(p);
  // Each call makes fresh arrays, so one configuration can be built into block after block, as the
  // repeated runs and the sweep in checkOne need.
  for (const DialogValue& v : params) block.param(v.make());
  BlockState& s = block.state();
  s.simMode = settings.simMode;
  s.dataTypeOverride = settings.dataTypeOverride;
  s.prodHWIntegerSizes = settings.integerSizes;
}

std::string Configuration::code(const std::string& name) const {
  std::string s;
  // Collects each registered type once, in order of first use, inputs before outputs. Their
  // declarations are printed ahead of the ports because the port code refers to those variables.
  std::vector<int> registered;
  for (const auto* ports : {&inputs, &outputs})
    for (const Port& p : *ports)
      if (p.dataType > BUILTIN_DTYPE_BOOLEAN &&
          std::find(registered.begin(), registered.end(), p.dataType) == registered.end())
        registered.push_back(p.dataType);
  for (int id : registered) s += registrationCode(id);
  for (const Port& p : inputs) s += name + ".inputs.push_back(" + portCode(p) + ");\n";
  for (const Port& p : outputs) s += name + ".outputs.push_back(" + portCode(p) + ");\n";
  for (const DialogValue& v : params) s += name + ".params.push_back(" + v.code() + ");\n";
  // Settings at their defaults are left out, so the snippet counts on a new Configuration already
  // having them.
  if (settings.simMode != sysobj::SS_SIMMODE_NORMAL)
    s += fmt::format("{}.settings.simMode = static_cast<sysobj::SS_SimMode>({});\n", name,
                     static_cast<int>(settings.simMode));
  if (settings.dataTypeOverride != 0)
    s += fmt::format("{}.settings.dataTypeOverride = {};\n", name, settings.dataTypeOverride);
  if (settings.integerSizes != Settings{}.integerSizes)
    s += name + ".settings.integerSizes = " + intListCode(settings.integerSizes) + ";\n";
  return s;
}

std::size_t Configuration::size() const {
  // A port whose width is still -1 adds nothing. Inputs of width 12 and -1 with one 1 by 3 numeric
  // parameter give 15. Settings do not count.
  std::size_t n = 0;
  for (const auto* ports : {&inputs, &outputs})
    for (const Port& p : *ports)
      if (p.width > 0) n += static_cast<std::size_t>(p.width);
  for (const DialogValue& v : params) n += v.elements();
  return n;
}

namespace conformance_detail {

std::vector<int> shapeDims(Shape shape, int a, int b, int c) {
  // `a` is the length of the one-way shapes; `b` and `c` come in for Matrix and ThreeD. With 4, 3
  // and 2, Column is {4, 1}, Row {1, 4}, Matrix {4, 3}, ThreeD {4, 3, 2} and OneD {4}.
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

void applyTiming(Port& p, Timing timing, double rate) {
  // With a rate of 0.2, Discrete is 0.2, DiscreteOffset is 0.2 with offset 0.1, and OtherRate is
  // 0.4. The -1.0 of Inherited is the value outputsSettled treats as open.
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

std::vector<int> typesOf(const PortSpace& s) {
  static const std::vector<int> builtIn{
      BUILTIN_DTYPE_DOUBLE, BUILTIN_DTYPE_SINGLE, BUILTIN_DTYPE_INT8,
      BUILTIN_DTYPE_UINT8,  BUILTIN_DTYPE_INT16,  BUILTIN_DTYPE_UINT16,
      BUILTIN_DTYPE_INT32,  BUILTIN_DTYPE_UINT32, BUILTIN_DTYPE_BOOLEAN};
  // An empty list stands for all the built-in types, not for none.
  if (s.dataTypes.empty()) return builtIn;
  std::vector<int> types;
  for (int t : s.dataTypes) {
    // The marker is replaced where it stands by the built-in types and then the types registered
    // at this moment. Duplicates are not removed, so a type listed beside the marker can appear
    // twice.
    if (t != PortSpace::kAnyHostType) {
      types.push_back(t);
      continue;
    }
    types.insert(types.end(), builtIn.begin(), builtIn.end());
    for (const RegisteredType& r : registeredTypes()) types.push_back(r.id);
  }
  return types;
}

BlockSpace withHostTypes(const BlockSpace& space) {
  // The expanded lists take the marker's place, so later registrations no longer change this copy.
  // Empty lists stay empty and keep the meaning typesOf gives them.
  BlockSpace s = space;
  for (std::vector<PortSpace>* ports : {&s.inputs, &s.outputs})
    for (PortSpace& p : *ports)
      if (std::find(p.dataTypes.begin(), p.dataTypes.end(), PortSpace::kAnyHostType) !=
          p.dataTypes.end())
        p.dataTypes = typesOf(p);
  return s;
}

std::vector<DialogValue> cornerDialogValues() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<DialogValue> v;
  DialogValue empty;
  // This value has to stay first, because cornerConfigurations takes front() for a parameter that
  // has no valid values.
  empty.dims = {0, 0};
  v.push_back(empty);
  v.push_back(DialogValue::number(nan));
  v.push_back(DialogValue::number(inf));
  v.push_back(DialogValue::number(-1));
  v.push_back(DialogValue::number(1e300));
  v.push_back(DialogValue::number(2.5));
  DialogValue complex = DialogValue::number(1);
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

std::vector<Configuration> cornerConfigurations(const BlockSpace& space) {
  using namespace conformance_detail;
  // Must come before the front() calls below, which are undefined on an empty list.
  validateSpace(space);
  const double rate = space.rates.front();
  // The base: the author's first configuration, or every list's first candidate (sizes 4 by 3
  // by 2) and every parameter's first valid value.
  Configuration base;
  if (!space.table.empty()) {
    // A table entry brings its own ports, parameters and settings, so the first candidates are not
    // consulted for the base. The variations further down still come from the candidate lists.
    base = space.table.front();
  } else {
    auto first = [&](const PortSpace& s) {
      return makePort({typesOf(s).front(),
                       s.shapes.front(),
                       {4, 3, 2},
                       s.frames.front(),
                       s.complexities.front(),
                       s.timings.front()},
                      rate);
    };
    for (const PortSpace& s : space.inputs) base.inputs.push_back(first(s));
    for (const PortSpace& s : space.outputs) base.outputs.push_back(first(s));
    for (const ParamSpace& p : space.params)
      base.params.push_back(p.valid.empty() ? cornerDialogValues().front() : p.valid.front());
    base.settings.simMode = space.settings.simModes.front();
    base.settings.dataTypeOverride = space.settings.dataTypeOverrides.front();
    base.settings.integerSizes = space.settings.integerSizes.front();
  }
  std::vector<Configuration> corners{base};
  // One attribute of one port at a time, the rest as in the base.
  auto vary = [&](bool input, std::size_t i, const PortSpace& s) {
    auto add = [&](const std::function<void(Port&)>& change) {
      // Each change starts from a fresh copy of the base, so changes do not add up. The function
      // is called at once, which lets the callers capture by reference.
      Configuration c = base;
      change(input ? c.inputs[i] : c.outputs[i]);
      corners.push_back(std::move(c));
    };
    for (int t : typesOf(s)) add([&](Port& p) { p.type(t); });
    for (Shape sh : s.shapes) {
      // Two sizes for each shape: Matrix gives {4, 3} and then {1, 1}. Scalar and Dynamic ignore
      // the sizes and so yield the same configuration twice.
      add([&](Port& p) { p.shape(shapeDims(sh, 4, 3, 2)); });
      add([&](Port& p) { p.shape(shapeDims(sh, 1, 1, 1)); });
    }
    for (auto f : s.frames) add([&](Port& p) { p.frames(f); });
    for (auto c : s.complexities) add([&](Port& p) { p.complex(c); });
    for (Timing t : s.timings) add([&](Port& p) { applyTiming(p, t, rate); });
  };
  // The second bound matters with a table, whose first configuration may have fewer ports than the
  // space describes.
  for (std::size_t i = 0; i < space.inputs.size() && i < base.inputs.size(); ++i)
    vary(true, i, space.inputs[i]);
  for (std::size_t i = 0; i < space.outputs.size() && i < base.outputs.size(); ++i)
    vary(false, i, space.outputs[i]);
  // Every input at one kind of sample time together, as a model's rate reaches them all.
  if (!space.inputs.empty() && base.inputs.size() == space.inputs.size())
    for (Timing t : space.inputs.front().timings) {
      // The timings are those of the first input's list, applied here to all the inputs alike.
      Configuration c = base;
      for (Port& p : c.inputs) applyTiming(p, t, rate);
      corners.push_back(std::move(c));
    }
  // One dialog value at a time: each valid one, then the corner values.
  for (std::size_t i = 0; i < space.params.size() && i < base.params.size(); ++i) {
    std::vector<DialogValue> values = space.params[i].valid;
    if (space.params[i].anyValue)
      for (const DialogValue& v : cornerDialogValues()) values.push_back(v);
    for (const DialogValue& v : values) {
      Configuration c = base;
      c.params[i] = v;
      corners.push_back(std::move(c));
    }
  }
  auto setting = [&](const std::function<void(Settings&)>& change) {
    Configuration c = base;
    change(c.settings);
    corners.push_back(std::move(c));
  };
  for (auto mode : space.settings.simModes) setting([&](Settings& s) { s.simMode = mode; });
  for (int o : space.settings.dataTypeOverrides)
    setting([&](Settings& s) { s.dataTypeOverride = o; });
  for (const auto& sizes : space.settings.integerSizes)
    setting([&](Settings& s) { s.integerSizes = sizes; });
  // The base comes first and repeats of it are kept. One input with 2 types and one candidate for
  // all else, no outputs or parameters, and one candidate per setting give 12: the base, 7 from
  // vary, 1 joint timing and 3 settings.
  return corners;
}

}  // namespace kelvo::host
