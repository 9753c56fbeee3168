// Typed port buffers: element access by data type, fill, poison and the guard after the end.

#include "kelvo_host/port_buffers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "sysobj/data_types.h"

namespace kelvo::host {
namespace {

// Stores port elements as raw bytes and converts them to and from double according to the data
// type. The constructor settles the element size, the kind and any fixed-point scaling, and
// everything later relies on those. Each element access goes through at(), which checks the
// indices, and then branches on the kind. Integers and fixed-point values pass through a 16-byte
// little-endian word, while floating-point values are copied directly. Real-world access is a
// layer over stored access that applies slope and bias. The data and its guard share one
// allocation, so an overrun of up to 32 bytes lands in bytes that can be checked.
constexpr std::size_t kMaxContainer = 16;
using Word = std::array<unsigned char, kMaxContainer>;

// A double rounded to the nearest integer (halves away from zero) and saturated to [lo, hi]; NaN
// becomes 0.
double toInteger(double v, double lo, double hi) {
  // NaN is handled first because neither round nor clamp would remove it. With the range -128 to
  // 127, -2.5 becomes -3 and 200 becomes 127.
  if (std::isnan(v)) return 0;
  return std::clamp(std::round(v), lo, hi);
}

// The word negated in two's complement (a negative integer from its magnitude, and back).
void negate(Word& w) {
  unsigned carry = 1;
  for (unsigned char& b : w) {
    // The carry moves on only through zero bytes: ~0x00 + 1 is 0x100, which leaves 0x00 and
    // carries 1. Hence 01 00 ... turns into FF FF ..., which is -1.
    const unsigned v = static_cast<unsigned char>(~b) + carry;
    b = static_cast<unsigned char>(v);
    carry = v >> 8;
  }
}

// The stored integer of a container of `size` bytes (little-endian), of `bits` bits, signed or
// not: the bits above the word are ignored, the sign bit extends.
double readInteger(const unsigned char* p, std::size_t size, unsigned int bits, bool isSigned) {
  Word w{};
  std::memcpy(w.data(), p, size);
  const std::size_t full = bits / 8;
  const unsigned int rest = bits % 8;
  // The sign is the top bit of the word, not of the container: for 12 bits it is bit 3 of byte 1.
  const bool negative = isSigned && bits > 0 && ((w[(bits - 1) / 8] >> ((bits - 1) % 8)) & 1) != 0;
  if (rest != 0) {
    const auto mask = static_cast<unsigned char>((1u << rest) - 1);
    // Only the byte that the word ends in is mixed. A signed 12-bit word in bytes 00 08 has its
    // sign bit set, so byte 1 becomes F8 and the later bytes FF; negated, that is 2048, and the
    // result is -2048.
    w[full] = negative ? static_cast<unsigned char>(w[full] | ~mask) : w[full] & mask;
  }
  for (std::size_t k = full + (rest != 0 ? 1 : 0); k < w.size(); ++k) w[k] = negative ? 0xFF : 0;
  if (negative) negate(w);  // the magnitude
  double magnitude = 0;
  // Runs from the most significant byte down. Magnitudes above 2^53 may be rounded, since a double
  // cannot hold every such integer.
  for (std::size_t k = w.size(); k-- > 0;) magnitude = magnitude * 256 + w[k];
  return negative ? -magnitude : magnitude;
}

// Writes the integer `v` (whole, within the word's range) into a container of `size` bytes.
void writeInteger(unsigned char* p, std::size_t size, double v) {
  Word w{};
  double magnitude = std::fabs(v);
  for (unsigned char& b : w) {
    // Peels off the lowest byte by division, which stays exact for whole doubles too large for a
    // 64-bit integer. For -300 the magnitude gives 2C 01, and negating gives D4 FE.
    const double q = std::floor(magnitude / 256);
    b = static_cast<unsigned char>(magnitude - q * 256);
    magnitude = q;
  }
  if (v < 0) negate(w);
  std::memcpy(p, w.data(), size);
}

// The highest stored integer of a word (its bits below the sign set), or the lowest (the sign
// bit and every bit above it in the container set; 0 when unsigned), exactly, however wide.
void writeExtreme(unsigned char* p, std::size_t size, unsigned int bits, bool isSigned, bool high) {
  // For 12 signed bits in two bytes, ones is 11, so the highest value is 0x07FF and the lowest
  // 0xF800, already sign-extended through the container.
  const unsigned int ones = isSigned ? bits - 1 : bits;
  for (std::size_t k = 0; k < size; ++k) {
    unsigned char b = 0;
    for (unsigned int bit = 0; bit < 8; ++bit) {
      const std::size_t at = 8 * k + bit;
      const bool set = high ? at < ones : isSigned && at >= ones;
      if (set) b = static_cast<unsigned char>(b | (1u << bit));
    }
    p[k] = b;
  }
}

// What stored() and setStored() throw where hasValues() is false.
[[noreturn]] void throwNoValues(int dataType) {
  throw std::invalid_argument("port buffer: no values for data type " + std::to_string(dataType) +
                              " (the host holds no property record for it, or its container is "
                              "wider than 16 bytes)");
}

template <class T>
T load(const unsigned char* p) {
  // Copying the bytes avoids any alignment or aliasing demand on the position inside the byte
  // vector.
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class T>
void save(unsigned char* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

}  // namespace

PortBuffer::PortBuffer(int dataType, int width, sysobj::PortComplexity complexity)
    : dataType_(dataType),
      elements_(width < 0 ? 0 : static_cast<std::size_t>(width)),
      parts_(complexity == sysobj::SIGNAL_COMPLEX ? 2 : 1) {
  // The checks for an open type and width come before the size query, so the message names the
  // setting that set-up left open.
  if (dataType == -1) throw std::invalid_argument("port buffer: the data type is still open (-1)");
  if (width < 0)
    throw std::invalid_argument("port buffer: the width " + std::to_string(width) +
                                " is still open");
  const int size = sysobj::ssGetDataTypeSize(nullptr, dataType);
  if (size <= 0)
    throw std::invalid_argument("port buffer: the host has no size for data type " +
                                std::to_string(dataType));
  partBytes_ = static_cast<std::size_t>(size);
  switch (dataType) {
    case BUILTIN_DTYPE_DOUBLE:
      kind_ = Kind::Double;
      break;
    case BUILTIN_DTYPE_SINGLE:
      kind_ = Kind::Single;
      break;
    case BUILTIN_DTYPE_INT8:
    case BUILTIN_DTYPE_INT16:
    case BUILTIN_DTYPE_INT32:
      kind_ = Kind::Signed;
      break;
    case BUILTIN_DTYPE_UINT8:
    case BUILTIN_DTYPE_UINT16:
    case BUILTIN_DTYPE_UINT32:
      kind_ = Kind::Unsigned;
      break;
    case BUILTIN_DTYPE_BOOLEAN:
      kind_ = Kind::Boolean;
      break;
    default:
      // Types outside the built-in list are classified by their property record. Without one the
      // kind stays Unknown, and only byte-level access works.
      if (const fxpDataTypeProp* p = sysobj::ssGetDataTypeProperties(nullptr, dataType)) {
        switch (p->dataTypeMode) {
          case FXP_DT_FIXPT:
            // Values are read and written through a word of kMaxContainer bytes: a wider
            // container (a size the test gave the type) is bytes only.
            if (partBytes_ > kMaxContainer) break;
            kind_ = Kind::FixedPoint;
            // Capping the word at the container's bits keeps readInteger and writeExtreme inside
            // the element: a 40-bit word in a 4-byte container is treated as 32 bits.
            wordLength_ = std::min<unsigned int>(p->wordLength, 8 * static_cast<unsigned>(size));
            signed_ = p->isSigned != 0;
            // Slope and exponent are folded into one factor: a slope of 1 with exponent -3 gives
            // 0.125 per stored step.
            scale_ = std::ldexp(p->fracSlope, p->fixedExponent);
            bias_ = p->bias;
            break;
          case FXP_DT_SCALED_DOUBLE:
            // load and save copy the full C++ type, so a size other than 8 bytes must not be read
            // as a double.
            kind_ = size == 8 ? Kind::ScaledDouble : Kind::Unknown;
            break;
          case FXP_DT_DOUBLE:
            kind_ = size == 8 ? Kind::Double : Kind::Unknown;
            break;
          case FXP_DT_SINGLE:
            kind_ = size == 4 ? Kind::Single : Kind::Unknown;
            break;
          case FXP_DT_BOOLEAN:
            kind_ = Kind::Boolean;
            break;
        }
      }
      break;
  }
  // Built-in integers use their whole container as the word, so a two-byte type gets 16 bits.
  if ((kind_ == Kind::Signed || kind_ == Kind::Unsigned) && wordLength_ == 0)
    wordLength_ = 8 * static_cast<unsigned>(size);
  if (kind_ == Kind::Signed) signed_ = true;
  // bytes() depends on partBytes_, so the storage can be sized only after the host's size is
  // known. A zero-width port still gets its guard.
  storage_.assign(bytes() + kGuardBytes, 0);
  std::fill(storage_.begin() + static_cast<std::ptrdiff_t>(bytes()), storage_.end(), kGuardByte);
}

PortBuffer::PortBuffer(const Port& port) : PortBuffer(port.dataType, port.width, port.complexity) {}

const unsigned char* PortBuffer::element(std::size_t i) const { return at(i, 0); }

unsigned char* PortBuffer::at(std::size_t i, int part) {
  // Shares the bounds check with the const overload; dropping const is allowed because this object
  // is itself not const.
  return const_cast<unsigned char*>(std::as_const(*this).at(i, part));
}
const unsigned char* PortBuffer::at(std::size_t i, int part) const {
  if (i >= elements_ || part < 0 || static_cast<std::size_t>(part) >= parts_)
    throw std::out_of_range("port buffer: element " + std::to_string(i) + " part " +
                            std::to_string(part) + " of " + std::to_string(elements_) +
                            (parts_ == 2 ? " complex" : " real") + " elements");
  // Parts are interleaved: with 4-byte complex parts, element 2's imaginary part starts at 2 * 8 +
  // 4 = 20.
  return storage_.data() + i * elementBytes() + static_cast<std::size_t>(part) * partBytes_;
}

double PortBuffer::stored(std::size_t i, int part) const {
  const unsigned char* p = at(i, part);
  switch (kind_) {
    case Kind::Double:
    case Kind::ScaledDouble:
      return load<double>(p);
    case Kind::Single:
      return load<float>(p);
    case Kind::Signed:
    case Kind::Unsigned:
    case Kind::FixedPoint:
      return readInteger(p, partBytes_, wordLength_, signed_);
    case Kind::Boolean:
      return p[0] != 0 ? 1 : 0;
    case Kind::Unknown:
      break;
  }
  throwNoValues(dataType_);
}

double PortBuffer::value(std::size_t i, int part) const {
  const double s = stored(i, part);
  return kind_ == Kind::FixedPoint ? scale_ * s + bias_ : s;
}

double PortBuffer::storedLowest() const {
  switch (kind_) {
    case Kind::Signed:
    case Kind::Unsigned:
    case Kind::FixedPoint:
      return signed_ ? -std::ldexp(1.0, static_cast<int>(wordLength_) - 1) : 0;
    case Kind::Boolean:
      return 0;
    default:
      return -std::numeric_limits<double>::infinity();
  }
}

double PortBuffer::storedHighest() const {
  switch (kind_) {
    case Kind::Signed:
    case Kind::Unsigned:
    case Kind::FixedPoint:
      // For 64 signed bits, 2^63 - 1 is not representable and rounds to 2^63, which is why
      // setStored does not convert this limit arithmetically.
      return std::ldexp(1.0, static_cast<int>(wordLength_) - (signed_ ? 1 : 0)) - 1;
    case Kind::Boolean:
      return 1;
    default:
      return std::numeric_limits<double>::infinity();
  }
}

void PortBuffer::setStored(std::size_t i, double v, int part) {
  unsigned char* p = at(i, part);
  switch (kind_) {
    case Kind::Double:
    case Kind::ScaledDouble:
      return save(p, v);
    case Kind::Single:
      return save(p, static_cast<float>(v));
    case Kind::Signed:
    case Kind::Unsigned:
    case Kind::FixedPoint: {
      // Whole values near the ends of a word wider than a double's mantissa round to one past
      // the end: the ends are written bit by bit.
      const double whole = toInteger(v, storedLowest(), storedHighest());
      // An unsigned zero needs no special pattern and goes through writeInteger. Writing 200 to a
      // signed byte clamps to 127 and is stored as 0x7F.
      if (whole >= storedHighest() || (whole <= storedLowest() && signed_))
        return writeExtreme(p, partBytes_, wordLength_, signed_, whole >= storedHighest());
      return writeInteger(p, partBytes_, whole);
    }
    case Kind::Boolean:
      std::memset(p, 0, partBytes_);
      // There is no rounding here: 0.5 counts as true, and NaN as false.
      p[0] = v != 0 && !std::isnan(v) ? 1 : 0;
      return;
    case Kind::Unknown:
      break;
  }
  throwNoValues(dataType_);
}

void PortBuffer::setValue(std::size_t i, double v, int part) {
  // Inverts value(): with scale 0.25 and bias 1, writing 2 stores 4. Rounding and saturation
  // happen afterwards, on the stored integer, so 1.1 stores 0 and reads back as 1.
  setStored(i, kind_ == Kind::FixedPoint ? (v - bias_) / scale_ : v, part);
}

void PortBuffer::fill(double v) {
  // A complex port gets the value in its imaginary parts as well. With no elements nothing is
  // written, so even a type without values does not throw.
  for (std::size_t i = 0; i < elements_; ++i)
    for (std::size_t part = 0; part < parts_; ++part) setValue(i, v, static_cast<int>(part));
}

void PortBuffer::fillStored(double v) {
  for (std::size_t i = 0; i < elements_; ++i)
    for (std::size_t part = 0; part < parts_; ++part) setStored(i, v, static_cast<int>(part));
}

void PortBuffer::poison(unsigned char byte) {
  std::fill(storage_.begin(), storage_.begin() + static_cast<std::ptrdiff_t>(bytes()), byte);
}

std::optional<std::size_t> PortBuffer::guardDamage() const {
  for (std::size_t k = 0; k < kGuardBytes; ++k)
    if (storage_[bytes() + k] != kGuardByte) return k;
  return std::nullopt;
}

bool PortBuffer::sameData(const PortBuffer& other) const {
  // The comparison ignores type and shape: equal bytes match whatever their types, while 0.0 and
  // -0.0 differ.
  return bytes() == other.bytes() && std::memcmp(data(), other.data(), bytes()) == 0;
}

PortBuffers PortBuffers::of(const Block& block) {
  PortBuffers buffers;
  auto add = [](const std::vector<Port>& ports, std::vector<PortBuffer>& to, const char* side) {
    for (std::size_t i = 0; i < ports.size(); ++i) {
      try {
        to.emplace_back(ports[i]);
      } catch (const std::invalid_argument& e) {
        // Adds the side and port index to the constructor's message, for example "input port 1:
        // port buffer: the data type is still open (-1)".
        throw std::invalid_argument(std::string(side) + " port " + std::to_string(i) + ": " +
                                    e.what());
      }
    }
  };
  add(block.state().inputs, buffers.inputs, "input");
  add(block.state().outputs, buffers.outputs, "output");
  return buffers;
}

std::vector<const void*> PortBuffers::inputPointers() const {
  std::vector<const void*> p;
  p.reserve(inputs.size());
  // The pointers refer to the buffers' own storage and last only as long as it does. A zero-width
  // port yields a pointer to its guard, not null.
  for (const PortBuffer& b : inputs) p.push_back(b.data());
  return p;
}

std::vector<void*> PortBuffers::outputPointers() {
  std::vector<void*> p;
  p.reserve(outputs.size());
  for (PortBuffer& b : outputs) p.push_back(b.data());
  return p;
}

bool PortBuffers::guardsIntact() const {
  auto intact = [](const PortBuffer& b) { return b.guardIntact(); };
  // A block without ports counts as intact.
  return std::all_of(inputs.begin(), inputs.end(), intact) &&
         std::all_of(outputs.begin(), outputs.end(), intact);
}

}  // namespace kelvo::host
