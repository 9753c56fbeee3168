/// @file
/// Test kit: typed port buffers for a block's tests, one a port, sized and typed from the ports as
/// set-up settled them, with guard bytes after the end.
///
/// @code
///   ASSERT_TRUE(kelvo::host::runSetUpPhases(block, methods).passed());
///   kelvo::host::PortBuffers buffers = kelvo::host::PortBuffers::of(block);
///   buffers.inputs[0].fill(1.0);           // every element's real-world value
///   buffers.outputs[0].poison(0x7F);       // every byte, to see what a step leaves unwritten
///   runner.step(buffers.inputPointers()[0], buffers.outputPointers()[0]);
///   EXPECT_DOUBLE_EQ(buffers.outputs[0].value(3), 2.0);  // element 3, real part
///   EXPECT_TRUE(buffers.guardsIntact());   // nothing written past the end of any buffer
/// @endcode
///
/// A buffer holds `elements()` elements of the port's data type (its width), each of two parts
/// (real, then imaginary) for a complex port. The element size is the host's size of the type
/// (ssGetDataTypeSize), so a registered fixed-point type takes its container. Values are read and
/// written as doubles, in stored values (the float, the integer, a fixed-point type's stored
/// integer) or in real-world values (for fixed point slope * 2^exponent * stored + bias, from the
/// host's data type properties; the stored value for every other type). A value written to an
/// integer or fixed-point element is rounded to the nearest stored integer (halves away from zero)
/// and saturated to the type's range (its word length for fixed point); NaN becomes 0. A scaled
/// double holds its real-world value as a double.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "kelvo_host/block.h"

namespace kelvo::host {

class PortBuffer {
 public:
  /// Bytes after the end of the data, each holding kGuardByte, that a step must leave alone: at
  /// least one element of the largest type (a complex 16-byte fixed-point element).
  static constexpr std::size_t kGuardBytes = 32;
  static constexpr unsigned char kGuardByte = 0xA5;

  /// A buffer for `width` elements of `dataType`, complex when `complexity` is SIGNAL_COMPLEX,
  /// zero-filled. Throws std::invalid_argument, naming what is open, for a data type of -1, a
  /// width below 0 or a type the host has no size for.
  PortBuffer(int dataType, int width, sysobj::PortComplexity complexity);
  /// A buffer for a settled port (its type, width and complexity).
  explicit PortBuffer(const Port& port);

  int dataType() const { return dataType_; }
  std::size_t elements() const { return elements_; }
  bool isComplex() const { return parts_ == 2; }
  /// Bytes of one part of an element, of one element (both parts) and of the data.
  std::size_t partBytes() const { return partBytes_; }
  std::size_t elementBytes() const { return partBytes_ * parts_; }
  std::size_t bytes() const { return elements_ * elementBytes(); }
  void* data() { return storage_.data(); }
  const void* data() const { return storage_.data(); }
  /// The bytes of element `i` (both parts).
  const unsigned char* element(std::size_t i) const;

  /// Part `part` (0 real, 1 imaginary) of element `i` as stored, and as a real-world value.
  /// std::out_of_range past the end, std::invalid_argument where hasValues() is false.
  double stored(std::size_t i, int part = 0) const;
  double value(std::size_t i, int part = 0) const;
  void setStored(std::size_t i, double v, int part = 0);
  void setValue(std::size_t i, double v, int part = 0);
  /// Whether elements can be read and written as values (false for a registered type the host
  /// holds no property record for, or a fixed-point type in a container of more than 16 bytes:
  /// its bytes, poison and guard still work).
  bool hasValues() const { return kind_ != Kind::Unknown; }
  /// The type's lowest and highest stored values (-inf and inf for floating point).
  double storedLowest() const;
  double storedHighest() const;

  /// Every part of every element set to the real-world value `v`, or to the stored value `v`.
  void fill(double v);
  void fillStored(double v);
  /// Every byte of the data set to `byte` (the guard stays).
  void poison(unsigned char byte);
  /// Whether every guard byte still holds kGuardByte; the offset past the end of the first that
  /// does not.
  bool guardIntact() const { return !guardDamage(); }
  std::optional<std::size_t> guardDamage() const;
  /// Whether the data (not the guard) of two buffers hold the same bytes.
  bool sameData(const PortBuffer& other) const;

 private:
  enum class Kind { Double, Single, Signed, Unsigned, Boolean, FixedPoint, ScaledDouble, Unknown };
  unsigned char* at(std::size_t i, int part);
  const unsigned char* at(std::size_t i, int part) const;

  int dataType_;
  Kind kind_ = Kind::Unknown;
  std::size_t elements_;
  std::size_t parts_;
  std::size_t partBytes_ = 0;
  // Fixed point: word length, signedness, slope times 2^exponent, and bias.
  unsigned int wordLength_ = 0;
  bool signed_ = false;
  double scale_ = 1;
  double bias_ = 0;
  std::vector<unsigned char> storage_;  // the data, then the guard
};

/// A buffer for every port of a block, in port order.
struct PortBuffers {
  std::vector<PortBuffer> inputs;
  std::vector<PortBuffer> outputs;
  /// Buffers for the ports of a block whose set-up passed; std::invalid_argument naming the port
  /// when one is still open (a type, a width) or of a type the host has no size for.
  static PortBuffers of(const Block& block);
  /// Pointers to the data, one a port, as a step takes them.
  std::vector<const void*> inputPointers() const;
  std::vector<void*> outputPointers();
  /// Whether the guard of every buffer is intact.
  bool guardsIntact() const;
};

}  // namespace kelvo::host
