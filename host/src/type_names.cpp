// The host's names of data types.

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "fxp/fxp_names.h"
#include "host_internal.h"

namespace {

std::string nameOf(const fxpDataTypeProp& p) {
  const char* kind = nullptr;
  switch (p.dataTypeMode) {
    case FXP_DT_DOUBLE:
      return "double";
    case FXP_DT_SINGLE:
      return "single";
    case FXP_DT_BOOLEAN:
      return "boolean";
    case FXP_DT_FIXPT:
      kind = "fixed point";
      break;
    case FXP_DT_SCALED_DOUBLE:
      kind = "scaled double";
      break;
    default:
      // An unlisted mode still gets a name, made from its number.
      return fmt::format("data type of mode {}", static_cast<int>(p.dataTypeMode));
  }
  // Widened before negating, because the lowest int has no positive counterpart. Exponent -8 reads
  // as 8 fraction bits, exponent 3 as -3.
  const long long fraction = -static_cast<long long>(p.fixedExponent);
  std::string name = fmt::format("{} {}, {} bit{}, {} fraction bit{}",
                                 p.isSigned != 0 ? "signed" : "unsigned", kind, p.wordLength,
                                 p.wordLength == 1 ? "" : "s", fraction, fraction == 1 ? "" : "s");
  // The shortest text that reads back as the same double keeps names of distinct types distinct.
  if (p.fracSlope != 1.0 || p.bias != 0.0)
    name += fmt::format(", slope {}, bias {}", p.fracSlope, p.bias);
  return name;
}

}  // namespace

std::size_t fxpDataTypeNameCreate(fxpBlockProperties* props, char* buffer, std::size_t size,
                                  const fxpDataTypeProp* prop) {
  // Recorded before any other work, so requests with a null type or no buffer count too. Without a
  // bound block the path is null.
  kelvo::host::detail::recordTypeNameRequest(
      props != nullptr && props->bound() ? &props->blockPath() : nullptr);
  const std::string name = prop == nullptr ? std::string() : nameOf(*prop);
  if (buffer != nullptr && size > 0) {
    // One byte is kept for the terminator. The full length is returned even when the text is cut:
    // "boolean" in a buffer of 5 leaves "bool" and returns 7, so a caller can detect truncation or
    // ask for the length with a null buffer first.
    const std::size_t n = std::min(name.size(), size - 1);
    std::memcpy(buffer, name.data(), n);
    buffer[n] = '\0';
  }
  return name.size();
}
