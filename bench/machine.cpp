/*
 * Collects facts about the processor as strings, one helper for each field, and thisMachine joins
 * them into a Machine that addToContext and describe merely read. On x86 the helpers query cpuid
 * and the compiler's feature builtins; elsewhere they answer "unknown", so callers need no
 * platform check. The cache list comes from Google Benchmark.
 */
#include "machine.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "datatypes/interleave.h"

#if KSC_INTERLEAVE_X86
#include <cpuid.h>
#endif

namespace kelvo::bench {

namespace {

// Divides by 1024 until the number drops below 1024 or GiB is reached: 49152 gives "48 KiB", while
// 2 TiB stays "2048 GiB".
std::string bytes(double n) {
  const char* unit = "B";
  for (const char* larger : {"KiB", "MiB", "GiB"}) {
    if (n < 1024) break;
    n /= 1024;
    unit = larger;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%g %s", n, unit);
  return text;
}

std::string caches() {
  std::string text;
  for (const auto& c : benchmark::CPUInfo::Get().caches) {
    if (!text.empty()) text += ", ";
    text += 'L';
    text += std::to_string(c.level);
    // Only split caches get a letter; a unified one stays plain, as "L2".
    if (c.type == "Data") text += 'd';
    if (c.type == "Instruction") text += 'i';
    text += ' ';
    text += bytes(c.size);
  }
  return text.empty() ? "unknown" : text;
}

#if KSC_INTERLEAVE_X86

std::string modelName() {
  // Yields the highest extended leaf, or 0 without any; the name needs all three leaves up to
  // 0x80000004.
  unsigned highest = __get_cpuid_max(0x80000000, nullptr);
  if (highest < 0x80000004) return "unknown";
  // Three leaves of 16 bytes fill 48; the last byte stays zero and ends the string.
  char name[49] = {};
  for (unsigned leaf = 0; leaf < 3; ++leaf) {
    unsigned r[4] = {};
    __get_cpuid(0x80000002 + leaf, &r[0], &r[1], &r[2], &r[3]);
    std::memcpy(name + 16 * leaf, r, sizeof r);
  }
  std::string text(name);
  const auto first = text.find_first_not_of(' ');
  const auto last = text.find_last_not_of(' ');
  return first == std::string::npos ? "unknown" : text.substr(first, last - first + 1);
}

std::string familyAndModel() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(0, &a, &b, &c, &d) == 0) return "unknown";
  char vendor[13] = {};
  // The vendor string lies in ebx, edx, ecx in that order, hence d before c.
  std::memcpy(vendor, &b, 4);
  std::memcpy(vendor + 4, &d, 4);
  std::memcpy(vendor + 8, &c, 4);
  __get_cpuid(1, &a, &b, &c, &d);
  // The family and model as the processor's documentation numbers them: the extended fields add
  // to the base family 15 and extend the model of families 6 and 15.
  unsigned family = (a >> 8) & 0xF, model = (a >> 4) & 0xF;
  // For eax 0x00B20F40 the base family is 15 and the extended one 11, giving 26; the model is 4 +
  // (2 << 4) = 36. The next test uses >= 15 because family may already have grown here.
  if (family == 15) family += (a >> 20) & 0xFF;
  if (family == 6 || family >= 15) model += ((a >> 16) & 0xF) << 4;
  return std::string(vendor) + " family " + std::to_string(family) + " model " +
         std::to_string(model);
}

std::string instructionSets() {
  // Fills the feature record that __builtin_cpu_supports reads; repeating it is harmless.
  __builtin_cpu_init();
  std::string text;
  const auto add = [&](const char* name, bool has) {
    if (has) text += std::string(text.empty() ? "" : " ") + name;
  };
  add("sse2", __builtin_cpu_supports("sse2") != 0);
  add("avx", __builtin_cpu_supports("avx") != 0);
  add("avx2", __builtin_cpu_supports("avx2") != 0);
  add("avx512f", __builtin_cpu_supports("avx512f") != 0);
  add("avx512bw", __builtin_cpu_supports("avx512bw") != 0);
  add("avx512vl", __builtin_cpu_supports("avx512vl") != 0);
  add("avx512vbmi", __builtin_cpu_supports("avx512vbmi") != 0);
  return text;
}

#else

std::string modelName() { return "unknown"; }
std::string familyAndModel() { return "unknown"; }
std::string instructionSets() { return "unknown"; }

#endif

}  // namespace

Machine thisMachine() {
  // The library's own choice, made by the same code from the same processor facts.
  const KelvoSimCommon::detail::InterleaveChoice choice =
      KelvoSimCommon::detail::chooseInterleave(KelvoSimCommon::detail::processorFacts());
  // The fields are filled by position and are all strings, so reordering Machine's members would
  // swap values without a compile error.
  return {modelName(),
          familyAndModel(),
          instructionSets(),
          caches(),
          choice.kernels->name,
          choice.streamFrom == std::numeric_limits<std::size_t>::max()
              ? "never"
              : bytes(static_cast<double>(choice.streamFrom))};
}

// Google Benchmark keeps the first value given for a key, so a second call would not update these.
void addToContext(const Machine& m) {
  benchmark::AddCustomContext("cpu_model", m.model);
  benchmark::AddCustomContext("cpu_family", m.family);
  benchmark::AddCustomContext("cpu_instruction_sets", m.instructionSets);
  benchmark::AddCustomContext("cpu_caches", m.caches);
  benchmark::AddCustomContext("interleave_table", m.interleaveTable);
  benchmark::AddCustomContext("interleave_streams_from", m.streamFrom);
}

std::string describe(const Machine& m) {
  return "Ran on " + m.model + " (" + m.family + "; " + m.instructionSets + "; caches " + m.caches +
         "); interleave table " + m.interleaveTable + ", streaming from " + m.streamFrom +
         " of output.";
}

}  // namespace kelvo::bench
