// The host's value conversions: reading and writing one value of any data type through its
// real-world value, the zero of a type, the two converters, and the test kit's refusal knob and
// call record.

#include "sysobj/conversion.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "conversion_internal.h"
#include "datatypes_internal.h"
#include "host_internal.h"
#include "kelvo_host/array_classes.h"
#include "kelvo_host/conversion.h"
#include "sysobj/data_types.h"

namespace kelvo::host::detail {

namespace {

// __extension__ keeps the compiler from warning about the non-standard 128-bit types in pedantic
// builds.
__extension__ using Int128 = __int128;
__extension__ using Uint128 = unsigned __int128;

constexpr std::size_t kMaxStoredBytes = 16;

bool isStoredIntegerSize(std::size_t bytes) {
  return bytes == 1 || bytes == 2 || bytes == 4 || bytes == 8 || bytes == 16;
}

// A finite long double narrowed to a floating type, beyond its range an infinity of that sign.
template <class F>
F narrow(long double v, long double max) {
  // Converting a value outside the target's range is undefined in C++, so it is replaced by an
  // infinity first: 1e39 narrowed to float gives positive infinity. NaN fails both comparisons and
  // is passed on as NaN.
  if (v > max) return static_cast<F>(INFINITY);
  if (v < -max) return static_cast<F>(-INFINITY);
  return static_cast<F>(v);
}

}  // namespace

// Starts from a codec of kind None and sets the kind only once mode, size and scaling all fit, so
// every early return yields an invalid codec. Callers must test valid(), since bytes() is filled
// in either way.
ValueCodec ValueCodec::forRecord(const fxpDataTypeProp& record, std::size_t bytes) {
  ValueCodec c;
  c.bytes_ = bytes;
  switch (record.dataTypeMode) {
    case FXP_DT_DOUBLE:
      if (bytes == 8) c.kind_ = Kind::Double;
      return c;
    case FXP_DT_SINGLE:
      if (bytes == 4) c.kind_ = Kind::Single;
      return c;
    case FXP_DT_BOOLEAN:
      if (isStoredIntegerSize(bytes)) c.kind_ = Kind::Boolean;
      return c;
    case FXP_DT_SCALED_DOUBLE:
    case FXP_DT_FIXPT:
      break;
    default:
      return c;
  }
  // write divides by the slope, so zero, negative and non-finite slopes are turned away here.
  if (!std::isfinite(record.fracSlope) || record.fracSlope <= 0.0 || !std::isfinite(record.bias))
    return c;
  // These fields give the scaling used by read and write: real value = stored * slope * 2^exponent
  // + bias. With slope 1, exponent -2 and bias 0, a stored 5 means 1.25.
  c.exponent_ = record.fixedExponent;
  c.slope_ = record.fracSlope;
  c.bias_ = record.bias;
  c.signed_ = record.isSigned != 0;
  c.wordLength_ = record.wordLength;
  if (record.dataTypeMode == FXP_DT_SCALED_DOUBLE) {
    if (bytes == 8) c.kind_ = Kind::ScaledDouble;
    return c;
  }
  // The word may be narrower than its container but not wider: 12 bits fit in 2 bytes, but not in
  // 1. The limit of 128 matches the widest integer that read and write work with.
  if (record.wordLength >= 1 && record.wordLength <= 128 && isStoredIntegerSize(bytes) &&
      record.wordLength <= 8 * bytes)
    c.kind_ = Kind::Integer;
  return c;
}

ValueCodec ValueCodec::forType(int id) {
  const fxpDataTypeProp* record = sysobj::ssGetDataTypeProperties(nullptr, id);
  const int size = sysobj::ssGetDataTypeSize(nullptr, id);
  // The size is tested before the cast, since a negative one would turn into a huge unsigned
  // number.
  if (record == nullptr || size <= 0) return ValueCodec{};
  return forRecord(*record, static_cast<std::size_t>(size));
}

ValueCodec ValueCodec::forClass(ostClassID cls) {
  ValueCodec codec;
  withArrayClass(cls, [&](const auto& c) {
    if (c.hasRecord()) codec = forRecord(c.record(), c.elementSize);
  });
  return codec;
}

// Values are copied out with memcpy, so p needs no particular alignment. An invalid codec reads as
// 0.
long double ValueCodec::read(const unsigned char* p) const {
  switch (kind_) {
    case Kind::Double: {
      double d;
      std::memcpy(&d, p, sizeof d);
      return d;
    }
    case Kind::Single: {
      float f;
      std::memcpy(&f, p, sizeof f);
      return f;
    }
    case Kind::Boolean:
      // Any non-zero byte counts as true, not just a 1 in the first.
      for (std::size_t i = 0; i < bytes_; ++i) {
        if (p[i] != 0) return 1.0L;
      }
      return 0.0L;
    case Kind::ScaledDouble: {
      double stored;
      std::memcpy(&stored, p, sizeof stored);
      return std::ldexp(stored * slope_, exponent_) + bias_;
    }
    case Kind::Integer: {
      Uint128 raw = 0;
      std::memcpy(&raw, p, bytes_);  // little-endian: the low bytes of the container
      long double stored;
      // Drops container bits above the word, then extends the sign. A signed 12-bit word holding
      // 0x0FFF has bit 11 set, so the upper bits are filled and it reads as -1; unsigned it reads
      // as 4095. A full 128-bit word skips this, because shifting by 128 is undefined.
      if (wordLength_ < 128) {
        const Uint128 mask = (Uint128{1} << wordLength_) - 1;
        raw &= mask;
        if (signed_ && ((raw >> (wordLength_ - 1)) & 1) != 0) raw |= ~mask;
      }
      if (signed_)
        stored = static_cast<long double>(static_cast<Int128>(raw));
      else
        stored = static_cast<long double>(raw);
      return std::ldexp(stored * slope_, exponent_) + bias_;
    }
    case Kind::None:
      break;
  }
  return 0.0L;
}

// Only the integer kind reports saturation. The floating kinds turn a value beyond their range
// into an infinity and still return false.
bool ValueCodec::write(long double value, unsigned char* p) const {
  switch (kind_) {
    case Kind::Double: {
      const double d = narrow<double>(value, DBL_MAX);
      std::memcpy(p, &d, sizeof d);
      return false;
    }
    case Kind::Single: {
      const float f = narrow<float>(value, FLT_MAX);
      std::memcpy(p, &f, sizeof f);
      return false;
    }
    case Kind::Boolean: {
      std::memset(p, 0, bytes_);
      p[0] = (!std::isnan(value) && value != 0.0L) ? 1 : 0;
      return false;
    }
    case Kind::ScaledDouble: {
      const double stored =
          narrow<double>(std::ldexp((value - bias_) / slope_, -exponent_), DBL_MAX);
      std::memcpy(p, &stored, sizeof stored);
      return false;
    }
    case Kind::Integer:
      break;
    case Kind::None:
      return false;
  }
  // Inverts the scaling: with slope 1, exponent -2 and bias 0, 1.3 becomes 5.2 and is stored as 5.
  // NaN has no integer form and is stored as 0, which reads back as the bias.
  long double q = std::isnan(value) ? 0.0L : std::ldexp((value - bias_) / slope_, -exponent_);
  if (std::isnan(q)) q = 0.0L;  // e.g. an infinite value on a type with an infinite bias gap
  // Halves go away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
  q = std::round(q);
  // The first value above the range rather than the largest in it: 128 for signed 8 bits, 256 for
  // unsigned. A power of two is exact in a long double, while 2^127 - 1 may not be, so the
  // comparison below uses >=.
  const long double upper =
      std::ldexp(1.0L, static_cast<int>(signed_ ? wordLength_ - 1 : wordLength_));
  const long double lower = signed_ ? -upper : 0.0L;
  const Uint128 magnitude = signed_ ? Uint128{1} << (wordLength_ - 1) : Uint128{0};
  Uint128 bits;
  bool saturated = false;
  // Testing the range here also keeps the casts further down defined, since they only see values
  // that fit. Signed 8 bits stop at 127, unsigned at 255, and a 128-bit word avoids the undefined
  // shift by 128.
  if (q >= upper) {
    saturated = true;
    if (signed_)
      bits = magnitude - 1;
    else
      bits = wordLength_ == 128 ? ~Uint128{0} : (Uint128{1} << wordLength_) - 1;
  } else if (q < lower) {
    saturated = true;
    bits = signed_ ? ~(magnitude - 1) : Uint128{0};  // -2^(w-1), sign-extended
  } else if (signed_) {
    // Going through the signed type extends the sign over the whole container, so -1 in a 12-bit
    // word stored in 2 bytes is written as 0xFFFF.
    bits = static_cast<Uint128>(static_cast<Int128>(q));
  } else {
    bits = static_cast<Uint128>(q);
  }
  std::memcpy(p, &bits, bytes_);
  return saturated;
}

// The two strides come from the codecs, so source and destination may differ in element size.
// Widening in place would overwrite source values before they are read.
bool convertValues(const ValueCodec& from, const void* src, const ValueCodec& to, void* dst,
                   std::size_t count) {
  const auto* in = static_cast<const unsigned char*>(src);
  auto* out = static_cast<unsigned char*>(dst);
  bool saturated = false;
  for (std::size_t i = 0; i < count; ++i)
    saturated |= to.write(from.read(in + i * from.bytes()), out + i * to.bytes());
  return saturated;
}

namespace {

constexpr std::size_t kCallRecordLimit = 1024;  // the most recent calls are kept

struct ConversionState {
  std::mutex mutex;
  std::set<int> refusedAsSource;
  std::set<int> refusedAsDestination;
  std::deque<ConversionCall> calls;
  std::map<int, std::vector<unsigned char>> zeros;  // nodes stay in place as the map grows
};

ConversionState& state() {
  static ConversionState* s = new ConversionState;  // lives to the end of the process
  return *s;
}

int convert(sysobj::SysObjAdaptorSFun* S, bool askedDestination, int dstId, int srcId, int count,
            const void* src, void* options, void* dst) {
  // The hook runs before the types are looked up, so it can still affect this conversion, and
  // before the mutex is taken, so it may call refuseConversions or conversionCalls without a
  // deadlock.
  if (S != nullptr && S->state.onConversion) S->state.onConversion(S);
  const ValueCodec from = ValueCodec::forType(srcId);
  const ValueCodec to = ValueCodec::forType(dstId);
  ConversionState& s = state();
  bool ok = from.valid() && to.valid() && count >= 0 && options == nullptr &&
            (count == 0 || (src != nullptr && dst != nullptr));
  {
    std::lock_guard lock(s.mutex);
    // The refusal sets are shared, so they are read under the lock, together with the logging of
    // the call. Calls that fail are logged too, with ok false.
    ok = ok && s.refusedAsSource.count(srcId) == 0 && s.refusedAsDestination.count(dstId) == 0;
    s.calls.push_back({askedDestination, dstId, srcId, count, ok});
    if (s.calls.size() > kCallRecordLimit) s.calls.pop_front();
  }
  if (!ok) return 0;
  // Runs outside the lock, so long conversions do not hold up other threads. The saturation result
  // is dropped: a call that clipped values still returns 1.
  convertValues(from, src, to, dst, static_cast<std::size_t>(count));
  return 1;
}

}  // namespace

void resetConversions() {
  ConversionState& s = state();
  std::lock_guard lock(s.mutex);
  s.refusedAsSource.clear();
  s.refusedAsDestination.clear();
  s.calls.clear();
  // Frees the buffers that ssGetDataTypeZero handed out, so pointers obtained before a reset must
  // not be used after it.
  s.zeros.clear();
}

}  // namespace kelvo::host::detail

namespace kelvo::host {

// Refusals add up over calls. Passing false leaves an earlier refusal in force; resetConversions
// is what lifts them.
void refuseConversions(int id, bool asSource, bool asDestination) {
  auto& s = detail::state();
  std::lock_guard lock(s.mutex);
  if (asSource) s.refusedAsSource.insert(id);
  if (asDestination) s.refusedAsDestination.insert(id);
}

std::vector<ConversionCall> conversionCalls() {
  auto& s = detail::state();
  std::lock_guard lock(s.mutex);
  // A copy made under the lock, oldest call first, so the caller can walk it while other threads
  // go on converting.
  return {s.calls.begin(), s.calls.end()};
}

}  // namespace kelvo::host

namespace sysobj {

const void* ssGetDataTypeZero(SysObjAdaptorSFun* S, int id) {
  journal(S, "ssGetDataTypeZero", kelvo::host::CallKind::DataType, id, 1);
  const int size = ssGetDataTypeSize(nullptr, id);
  const std::size_t bytes = size > 0 ? static_cast<std::size_t>(size) : 0;
  auto& s = kelvo::host::detail::state();
  std::lock_guard lock(s.mutex);
  std::vector<unsigned char>& zero = s.zeros[id];
  // Written afresh on every call: the type behind an identifier may have been registered since.
  zero.assign(std::max(bytes, kelvo::host::detail::kMaxStoredBytes), 0);
  const auto codec = kelvo::host::detail::ValueCodec::forType(id);
  if (codec.valid()) codec.write(0.0L, zero.data());
  return zero.data();
}

int ssCallConvertBetweenForSrcId(SysObjAdaptorSFun* S, int dstId, int srcId, int count,
                                 const void* src, void* options, void* dst) {
  journal(S, "ssCallConvertBetweenForSrcId", kelvo::host::CallKind::DataType, srcId, count);
  return kelvo::host::detail::convert(S, false, dstId, srcId, count, src, options, dst);
}

int ssCallConvertBetweenForDstId(SysObjAdaptorSFun* S, int dstId, int srcId, int count,
                                 const void* src, void* options, void* dst) {
  journal(S, "ssCallConvertBetweenForDstId", kelvo::host::CallKind::DataType, dstId, count);
  return kelvo::host::detail::convert(S, true, dstId, srcId, count, src, options, dst);
}

}  // namespace sysobj
