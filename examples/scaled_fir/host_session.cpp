/*
 * Turns the block's types, run-time parameters, ports and dialog values into short readable text,
 * and hands out the block's set-up methods and catalog path. The text functions only read what
 * they are given and return their own strings, so no caller has anything to free. Numbers from
 * parameters and dialog values go through one formatter, which keeps their spelling the same
 * everywhere.
 */
#include "host_session.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace scaled_fir::session {

namespace {
namespace api = matrix::detail::noninlined::ost_array_api;

// The converted text is owned here and released with ostFree on return, after the copy is made. A
// null conversion gives an empty string.
std::string textOf(const ostArray_tag* a) {
  const std::unique_ptr<char, void (*)(void*)> text(api::ostArrayToString(a), &api::ostFree);
  return text == nullptr ? std::string() : std::string(text.get());
}

// NaN and infinities are spelled out before printf can choose its own form. The rest keep six
// significant digits: 0.123456789 becomes 0.123457.
std::string number(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Inf" : "-Inf";
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

}  // namespace

std::string catalogFile() { return SCALED_FIR_CATALOG; }

kelvo::host::BlockMethods setUpMethods(bool withRuntimeParameters) {
  return kelvo::host::setUpMethods(checkParameters, setup, setPortDataTypes, setPortDimensions,
                                   setPortComplexity, setPortSampleTimes,
                                   withRuntimeParameters ? createRuntimeParameters : nullptr);
}

// Names a type by its id. A signed fixed-point type of 16 bits with fraction length 15 reads
// "sfix16_En15"; a fraction length of -3 ends in "_E3" instead.
std::string typeName(KelvoSimCommon::BlockAdaptor* S, int id) {
  namespace ksc = KelvoSimCommon;
  // Indexed directly by id, so the order must follow the built-in ids 0 to 8.
  static const char* const kNames[] = {"double", "single", "int8",   "uint8",  "int16",
                                       "uint16", "int32",  "uint32", "boolean"};
  if (id == -1) return "not yet set";
  if (id >= 0 && id <= 8) return kNames[id];
  if (!ksc::isDataTypeFixpt(S, id)) return "registered type " + std::to_string(id);
  const int fraction = ksc::dspGetDataTypeFracLength(S, id);
  return std::string(ksc::isDataTypeSigned(S, id) ? "s" : "u") +
         (ksc::isDataTypeScaledDouble(S, id) ? "flt" : "fix") +
         std::to_string(ksc::dspGetDataTypeWordLength(S, id)) +
         (fraction >= 0 ? "_En" + std::to_string(fraction) : "_E" + std::to_string(-fraction));
}

// Walks the parameter's raw bytes, one element of `size` bytes at a time. Floating-point elements
// give just their values; the others give the stored integers as well.
std::string runtimeValueText(KelvoSimCommon::BlockAdaptor* S, int index) {
  namespace ksc = KelvoSimCommon;
  const int id = ksc::GetRTPDTypeId(S, index);
  const auto* data = static_cast<const unsigned char*>(ksc::GetRTPDataPtr(S, index));
  const int count = ksc::GetRTPNumElements(S, index);
  const auto size = static_cast<std::size_t>(sysobj::ssGetDataTypeSize(S, id));
  std::string stored;
  std::string values;
  for (int i = 0; i < count; ++i) {
    const unsigned char* at = data + static_cast<std::size_t>(i) * size;
    double value = 0;
    if (id == 0 || id == 1) {
      value = id == 0 ? *reinterpret_cast<const double*>(at) : *reinterpret_cast<const float*>(at);
    } else {  // a signed fixed-point type of 1, 2, 4 or 8 bytes
      std::int64_t integer = 0;
      std::memcpy(&integer, at, size);
      const int shift = static_cast<int>(64 - 8 * size);
      // Sign-extends the low `size` bytes. For two bytes holding 65534 the shift is 48, and going
      // up and back down gives -2; with fraction length 1 the value is then -1.
      integer = static_cast<std::int64_t>(static_cast<std::uint64_t>(integer) << shift) >> shift;
      append(stored, i != 0, " ", std::to_string(integer));
      value = std::ldexp(static_cast<double>(integer), -ksc::dspGetDataTypeFracLength(S, id));
    }
    append(values, i != 0, " ", number(value));
  }
  if (stored.empty()) return values;
  return "stored " + stored + ", real-world " + values;
}

std::vector<std::string> structTexts(const ostArray_tag* s) {
  std::vector<std::string> texts;
  texts.reserve(static_cast<std::size_t>(api::ostGetNumberOfFields(s)));
  // Reads element 0 only, so a struct array is described by its first element.
  for (int f = 0; f < api::ostGetNumberOfFields(s); ++f)
    texts.push_back(std::string(api::ostGetFieldNameByNumber(s, f)) + ": " +
                    textOf(api::ostGetFieldByNumber(s, 0, f)));
  return texts;
}

std::string shapeText(const kelvo::host::Port& port) {
  // Tested first, since the dimensions say nothing useful until the width is known.
  if (port.width == -1) return "dynamically sized";
  if (port.dims.size() == 1) return std::to_string(port.dims[0]) + " (1-D)";
  std::string s;
  for (std::size_t i = 0; i < port.dims.size(); ++i)
    append(s, i != 0, "x", std::to_string(port.dims[i]));
  return s;
}

// Writes a double matrix in bracket notation, row by row; null and other classes get a fixed
// phrase before any data is read.
std::string valueText(const ostArray_tag* value) {
  if (value == nullptr) return "(missing)";
  if (api::ostGetClassID(value) != ostDOUBLE_CLASS) return "(a non-double value)";
  const std::size_t rows = api::ostGetM(value);
  const std::size_t cols = api::ostGetN(value);
  const bool complex = api::ostIsComplex(value);
  const auto* data = static_cast<const double*>(api::ostGetData(value));
  auto element = [&](std::size_t i) {
    if (!complex) return number(data[i]);
    // Complex parts are interleaved: element i has its real part at 2i and its imaginary part at
    // 2i + 1.
    const double im = data[2 * i + 1];
    // The sign is written separately from the magnitude, and signbit catches negative zero, which
    // `im < 0` misses: 1 with -0 reads "1-0i".
    return number(data[2 * i]) + (im < 0 || std::signbit(im) ? "-" : "+") + number(std::fabs(im)) +
           "i";
  };
  if (rows * cols == 1) return element(0);
  std::string s = "[";
  for (std::size_t r = 0; r < rows; ++r) {
    // Storage is by columns, hence c * rows + r: data 1, 3, 2, 4 as 2x2 reads "[1 2; 3 4]". An
    // empty 0x0 value reads "[]".
    for (std::size_t c = 0; c < cols; ++c) append(s, c != 0, " ", element(c * rows + r));
    if (r + 1 < rows) s += "; ";
  }
  return s + "]";
}

}  // namespace scaled_fir::session
