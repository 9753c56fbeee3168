// Everything the check prints: configurations and dialog values as C++ that builds them again (the
// report's snippet), and the short words of the report.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "conformance_internal.h"
#include "kelvo_host/array_classes.h"
#include "kelvo_host/datatypes.h"

namespace kelvo::host {
namespace conformance_detail {

// Turns a block, a configuration and changed options into C++ that builds them again, and single
// values into short report words. snippetFor() joins the subject's statements, the configuration's
// own code(), the options and the call that runs the check. Small helpers render one value as an
// expression, and larger ones nest them, so a port's code holds its type, dimensions and times.
// Registered types become variables that port statements refer to, so Configuration::code() has to
// print the registrations first.
std::string quoted(const std::string& text, std::string (*escape)(unsigned char c)) {
  std::string s = "\"";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // Quotes and backslashes are handled before the callback, so an escape function deals only
    // with other bytes. An empty answer from it means the byte is copied unchanged.
    if (c == '"' || c == '\\') {
      s += '\\';
      s += ch;
    } else if (std::string e = escape(c); !e.empty()) {
      s += e;
    } else {
      s += ch;
    }
  }
  return s + "\"";
}

// Bytes from 0x7F up are escaped one by one, which keeps the snippet plain ASCII: the UTF-8 bytes
// C3 A9 come out as \303\251, and a tab as \011.
std::string cppString(const std::string& text) {
  return quoted(text, [](unsigned char c) -> std::string {
    if (c == '\n') return "\\n";
    // Three octal digits end the escape, whatever follows.
    if (c < 0x20 || c >= 0x7F) return fmt::format("\\{:03o}", c);
    return {};
  });
}

std::string doubleCode(double v) {
  // fmt would print nan and inf, which are not C++ expressions, so both cases come first.
  if (std::isnan(v)) return "std::numeric_limits<double>::quiet_NaN()";
  if (std::isinf(v))
    return v > 0 ? "std::numeric_limits<double>::infinity()"
                 : "-std::numeric_limits<double>::infinity()";
  // Both zeros compare equal to 0, so the sign bit decides. A plain -0 in C++ is the integer 0
  // negated and would lose the sign; -0.0 keeps it.
  if (v == 0) return std::signbit(v) ? "-0.0" : "0";
  return fmt::format("{}", v);  // the shortest text that reads back as the same double
}

namespace {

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

// An array class in code: the table's name for it; a function handle by hand (the table holds
// only the classes whose values the host stores), any other class as double.
const char* classCode(ostClassID cls) {
  if (cls == ostFUNCTION_CLASS) return "ostFUNCTION_CLASS";
  const char* name = "ostDOUBLE_CLASS";
  kelvo::host::withArrayClass(cls, [&](const auto& entry) { name = entry.name; });
  return name;
}

// Indexed by the data type id itself, as is kBuiltInCodes below, so both arrays must keep the
// order of the built-in ids. Callers test the range before indexing.
constexpr const char* kBuiltInNames[] = {"double", "single", "int8",   "uint8",  "int16",
                                         "uint16", "int32",  "uint32", "boolean"};
constexpr const char* kBuiltInCodes[] = {
    "BUILTIN_DTYPE_DOUBLE", "BUILTIN_DTYPE_SINGLE", "BUILTIN_DTYPE_INT8",
    "BUILTIN_DTYPE_UINT8",  "BUILTIN_DTYPE_INT16",  "BUILTIN_DTYPE_UINT16",
    "BUILTIN_DTYPE_INT32",  "BUILTIN_DTYPE_UINT32", "BUILTIN_DTYPE_BOOLEAN"};

// A data type in code: its named constant, the variable the snippet registers it into, or -1.
std::string typeCode(int id) {
  if (id >= 0 && id <= BUILTIN_DTYPE_BOOLEAN) return kBuiltInCodes[id];
  return id > BUILTIN_DTYPE_BOOLEAN ? "type" + std::to_string(id) : std::to_string(id);
}

// A mode without its own case prints as FXP_DT_BOOLEAN, so a new mode has to be added here or the
// snippet registers a different type.
const char* modeCode(fxpDataTypeMode mode) {
  switch (mode) {
    case FXP_DT_FIXPT:
      return "FXP_DT_FIXPT";
    case FXP_DT_SCALED_DOUBLE:
      return "FXP_DT_SCALED_DOUBLE";
    case FXP_DT_DOUBLE:
      return "FXP_DT_DOUBLE";
    case FXP_DT_SINGLE:
      return "FXP_DT_SINGLE";
    default:
      return "FXP_DT_BOOLEAN";
  }
}

// The statement that registers type `id` again, as the host holds it: its attributes, and its
// record, manager answer and size where they are not the defaults.
std::string registrationCode(int id) {
  // The reference t taken below points into this local list, so the list has to live until the
  // method returns.
  const std::vector<RegisteredType> types = registeredTypes();
  const auto it = std::find_if(types.begin(), types.end(),
                               [id](const RegisteredType& r) { return r.id == id; });
  // The port code names the variable whether or not the host holds the type, so it is declared
  // here too, with the id as its value.
  if (it == types.end())
    return fmt::format("const int type{} = {};  // not a type the host holds\n", id, id);
  const DataType& t = it->type;
  // The variable takes the id registerType() returns when the snippet runs, which need not equal
  // the number in its name. The fraction length is the negated exponent: a fixedExponent of -4
  // prints as frac(4).
  std::string s = fmt::format(
      "const int type{} = kelvo::host::registerType(kelvo::host::DataType{{}}"
      ".mode({}).sign({}).word({}).frac({})",
      id, modeCode(t.prop.dataTypeMode), t.prop.isSigned != 0 ? "true" : "false", t.prop.wordLength,
      -t.prop.fixedExponent);
  if (t.prop.fracSlope != 1.0) s += ".slope(" + doubleCode(t.prop.fracSlope) + ")";
  if (t.prop.bias != 0.0) s += ".bias(" + doubleCode(t.prop.bias) + ")";
  if (!t.hasRecord) s += ".noRecord()";
  // A negative managerFixpt or bytes counts as the default and prints nothing. From 0 up,
  // managerFixpt prints true for 1 and false otherwise.
  if (t.managerFixpt >= 0) s += fmt::format(".managedAsFixpt({})", t.managerFixpt == 1);
  if (t.bytes >= 0) s += fmt::format(".size({})", t.bytes);
  if (t.sizeUnknown) s += ".unknownSize()";
  return s + ");\n";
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

// A sample time of 0.1 with offset 0.05 ends in .ts(0.1, 0.05); a zero offset is dropped. Times go
// through doubleCode() because a constant port's sample time is infinite.
std::string portCode(const Port& p) {
  std::string s = fmt::format("kelvo::host::Port{{}}.type({}).shape({})", typeCode(p.dataType),
                              intListCode(p.dims));
  s += fmt::format(".frames({}).complex({})", frameCode(p.frame), complexityCode(p.complexity));
  s += ".ts(" + doubleCode(p.sampleTime);
  if (p.offsetTime != 0.0) s += ", " + doubleCode(p.offsetTime);
  return s + ")";
}

const char* simModeCode(sysobj::SS_SimMode mode) {
  switch (mode) {
    case sysobj::SS_SIMMODE_SIZES_CALL_ONLY:
      return "sysobj::SS_SIMMODE_SIZES_CALL_ONLY";
    case sysobj::SS_SIMMODE_RTWGEN:
      return "sysobj::SS_SIMMODE_RTWGEN";
    case sysobj::SS_SIMMODE_EXTERNAL:
      return "sysobj::SS_SIMMODE_EXTERNAL";
    default:
      return "sysobj::SS_SIMMODE_NORMAL";
  }
}

// A setting that is not printed keeps the value a new Configuration starts with, so the two
// literals compared here must match the defaults of Settings. The integer sizes are compared with
// a default-built Settings directly.
std::string settingsCode(const Settings& settings, const std::string& name) {
  std::string s;
  if (settings.simMode != sysobj::SS_SIMMODE_NORMAL)
    s += fmt::format("{}.settings.simMode = {};\n", name, simModeCode(settings.simMode));
  if (settings.dataTypeOverride != 0)
    s += fmt::format("{}.settings.dataTypeOverride = {};\n", name, settings.dataTypeOverride);
  if (settings.integerSizes != Settings{}.integerSizes)
    s += name + ".settings.integerSizes = " + intListCode(settings.integerSizes) + ";\n";
  return s;
}

std::string subjectCode(const Subject& subject) {
  std::string s = "kelvo::host::BlockSpace subject;\n";
  s += "subject.className = " + cppString(subject.className) + ";\n";
  s += "subject.path = " + cppString(subject.path) + ";\n";
  if (!subject.ownCatalogs.empty()) {
    s += "subject.ownCatalogs = {";
    for (std::size_t i = 0; i < subject.ownCatalogs.size(); ++i)
      s += (i ? ", " : "") + cppString(subject.ownCatalogs[i]);
    s += "};\n";
  }
  // The tunable parameters, with the valid values a tuning picks from.
  if (!subject.tunables.empty()) {
    // The printed params list must reach the highest tunable index, or validateSubject() rejects
    // the rebuilt subject. Tunables 0 and 3 give a count of 4, and entries 1 and 2 stay
    // default-built.
    int count = 0;
    for (const Tunable& t : subject.tunables) count = std::max(count, t.param + 1);
    s += fmt::format("subject.params.resize({});\n", count);
    std::string list;
    for (const Tunable& t : subject.tunables) {
      list += (list.empty() ? "" : ", ") + std::to_string(t.param);
      std::string values;
      for (const DialogValue& v : t.valid) values += (values.empty() ? "" : ", ") + v.code();
      if (!values.empty())
        s += fmt::format("subject.params[{}].valid = {{{}}};\n", t.param, values);
    }
    s += "subject.tunable = {" + list + "};\n";
  }
  return s;
}

// The options that change how the one configuration is judged, where they are not the defaults.
std::string optionsCode(const ConformanceOptions& options) {
  const ConformanceOptions defaults;
  std::string s;
  if (options.steps != defaults.steps) s += fmt::format("options.steps = {};\n", options.steps);
  // strict and processes are tested by value, not against defaults, which is right only while
  // strict starts as false and processes as true.
  if (options.strict) s += "options.strict = true;\n";
  if (options.timeLimit != defaults.timeLimit)
    s += "options.timeLimit = " + doubleCode(options.timeLimit) + ";\n";
  if (!options.processes) s += "options.processes = false;\n";
  if (options.specialInputShare != defaults.specialInputShare)
    s += "options.specialInputShare = " + doubleCode(options.specialInputShare) + ";\n";
  return s.empty() ? s : "kelvo::host::ConformanceOptions options;\n" + s;
}

}  // namespace

// The snippet does not declare methods, so the test that takes it in must have that name in scope.
// configuration.code() is called with its default name, which has to match the variable declared
// here. Without changed options, both their variable and the last argument are left out.
std::string snippetFor(const Subject& subject, const Configuration& configuration,
                       const ConformanceOptions& options) {
  const std::string opts = optionsCode(options);
  return subjectCode(subject) + "kelvo::host::Configuration configuration;\n" +
         configuration.code() + opts +
         "const kelvo::host::ConformanceReport report =\n"
         "    kelvo::host::checkConformance(subject, configuration, methods" +
         (opts.empty() ? "" : ", options") +
         ");\n"
         "EXPECT_TRUE(report.passed()) << report.describe();\n";
}

std::string typeName(int id) {
  if (id >= 0 && id <= BUILTIN_DTYPE_BOOLEAN) return kBuiltInNames[id];
  return id == -1 ? "open" : "registered type " + std::to_string(id);
}

std::string frameName(sysobj::PortFrameData f) {
  switch (f) {
    case sysobj::SIGNAL_FRAME_BASED:
      return "frame-based";
    case sysobj::SIGNAL_FRAMES_INHERITED:
      return "inherited";
    default:
      return "sample-based";
  }
}

std::string complexityName(sysobj::PortComplexity c) {
  switch (c) {
    case sysobj::SIGNAL_COMPLEX:
      return "complex";
    case sysobj::SIGNAL_COMPLEXITY_INHERITED:
      return "inherited";
    default:
      return "real";
  }
}

std::string dimsText(const std::vector<int>& dims) { return intListCode(dims); }

std::string timingText(const Port& p) {
  std::string s = fmt::format("{}", p.sampleTime);
  if (p.offsetTime != 0.0) s += fmt::format(" offset {}", p.offsetTime);
  return s;
}

std::string valueText(const DialogValue& v) {
  switch (v.kind) {
    case DialogValue::Kind::Missing:
      return "missing";
    case DialogValue::Kind::Char:
      return cppString(v.text);
    case DialogValue::Kind::Cell:
      return "a cell";
    case DialogValue::Kind::Struct:
      return "a structure";
    case DialogValue::Kind::OtherClass:
      return "a function handle";
    default:
      break;
  }
  // Up to 8 real doubles are listed in full, without their dimensions. Longer, sparse, complex or
  // other-class values get a summary, which for nine values in a row ends in {1, 9} of 9 elements.
  if (v.real.size() > 8 || v.sparse || !v.imag.empty() || v.cls != ostDOUBLE_CLASS)
    return fmt::format("{} {} of {} elements", classCode(v.cls), intListCode(v.dims), v.elements());
  return listCode(v.real);
}

std::string simModeName(sysobj::SS_SimMode mode) { return simModeCode(mode); }

}  // namespace conformance_detail

using namespace conformance_detail;

std::string DialogValue::code() const {
  using K = DialogValue::Kind;
  // The short form is used only where doubles() rebuilds the same value from the list alone, that
  // is, for a 1-by-n real double. Dimensions {1, 3} with three values qualify; a {3, 1} column
  // does not.
  if (kind == K::Numeric && cls == ostDOUBLE_CLASS && imag.empty() && !sparse && !oneDimensional &&
      dims.size() == 2 && dims[0] == 1 && dims[1] == real.size())
    return "kelvo::host::DialogValue::doubles(" + listCode(real) + ")";
  // A lambda called on the spot keeps the result a single expression, so it fits inside
  // push_back() or a list of valid values.
  std::string s = "[] {\n      kelvo::host::DialogValue v;\n";
  // Indexed by the enumerator's number, so the order must match DialogValue::Kind.
  const char* kinds[] = {"Numeric", "Logical", "Char", "Cell", "Struct", "OtherClass", "Missing"};
  s += fmt::format("      v.kind = kelvo::host::DialogValue::Kind::{};\n",
                   kinds[static_cast<int>(kind)]);
  if (kind == K::Numeric) s += fmt::format("      v.cls = {};\n", classCode(cls));
  if (kind == K::Numeric || kind == K::Logical) s += "      v.dims = " + intListCode(dims) + ";\n";
  // Printed for other kinds too, since make() fills a cell or structure from the first value.
  if (!real.empty()) s += "      v.real = " + listCode(real) + ";\n";
  if (!imag.empty()) s += "      v.imag = " + listCode(imag) + ";\n";
  if (sparse) s += "      v.sparse = true;\n";
  if (oneDimensional) s += "      v.oneDimensional = true;\n";
  if (kind == K::Char) s += "      v.text = " + cppString(text) + ";\n";
  return s + "      return v;\n    }()";
}

std::string Configuration::code(const std::string& name) const {
  std::string s;
  // Holds each registered type once, in order of first use. Two ports of type 12 share one
  // variable, as declaring type12 twice would not compile.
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
  return s + settingsCode(settings, name);
}

}  // namespace kelvo::host
