// The strings that identify this build of the library, exported with C linkage.

#include <array>
#include <cstddef>

#include "kelvo_sim_common/services.h"
#include "kelvo_sim_common/version.h"

namespace {

// The compiler's date is "Mmm dd yyyy" with a single-digit day padded by a space ("Mar  7 2025");
// the build date drops the padding ("Mar 7 2025").
constexpr std::array<char, 12> buildDate(const char (&date)[12]) {
  std::array<char, 12> out{};
  std::size_t n = 0;
  for (std::size_t i = 0; i < 4; ++i) out[n++] = date[i];  // month and its space
  if (date[4] != ' ') out[n++] = date[4];
  for (std::size_t i = 5; i < 11; ++i) out[n++] = date[i];  // last day digit, space, year
  return out;
}

constexpr std::array<char, 12> kBuildDate = buildDate(__DATE__);

}  // namespace

extern "C" {
const char* kelvo_sim_common_version = KSC_VERSION_STRING;
const char* kelvo_sim_common_build_date = kBuildDate.data();
const char* kelvo_sim_common_relative_path = "bin\\win64\\kelvo_sim_common.dll";
}
