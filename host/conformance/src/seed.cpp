// The exploration's seed: read once at the check's entry, from the options, the environment (for
// every check, or for the check it names) or the clock.

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "conformance_internal.h"

namespace kelvo::host::conformance_detail {
namespace {

std::uint64_t parsed(const std::string& text, const char* from) {
  const bool digits = !text.empty() && text.size() <= 20 &&
                      text.find_first_not_of("0123456789") == std::string::npos;
  // 20 digits may still pass 2^64 - 1; the check below sees a wrapped value.
  unsigned long long seed = 0;
  bool fits = digits;
  for (const char c : text) {
    if (!fits) break;
    const unsigned long long next = seed * 10 + static_cast<unsigned>(c - '0');
    fits = next / 10 == seed;
    seed = next;
  }
  if (!fits)
    throw ConformanceError(fmt::format(
        "conformance check: the seed \"{}\" ({}) is not a number: give a decimal number", text,
        from));
  return seed;
}

// KELVO_CONFORMANCE_SEED's seed for the check `check`: the whole text when it is one number,
// else the entry "check:seed" of its comma-separated list.
std::optional<std::string> environmentSeed(const std::string& check) {
  const char* env = std::getenv("KELVO_CONFORMANCE_SEED");
  if (env == nullptr || *env == 0) return std::nullopt;
  const std::string text = env;
  if (text.find(':') == std::string::npos) return text;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find(',', at), text.size());
    const std::string entry = text.substr(at, end - at);
    const std::size_t colon = entry.rfind(':');
    if (colon != std::string::npos && entry.substr(0, colon) == check)
      return entry.substr(colon + 1);
    at = end + 1;
  }
  return std::nullopt;
}

}  // namespace

Seed Seed::at(int i) const {
  if (i == 0) return *this;
  std::uint64_t z = value + 0x9E3779B97F4A7C15ULL * static_cast<std::uint64_t>(i);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return Seed{z ^ (z >> 31)};
}

Seed seedOf(const ConformanceOptions& options, const std::string& check) {
  if (!options.seed.empty()) return Seed{parsed(options.seed, "ConformanceOptions::seed")};
  if (const auto text = environmentSeed(check))
    return Seed{parsed(*text, "KELVO_CONFORMANCE_SEED")};
  return Seed{
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
}

}  // namespace kelvo::host::conformance_detail
