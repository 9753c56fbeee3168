#include "machine.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "datatypes/interleave.h"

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
    if (c.type == "Data") text += 'd';
    if (c.type == "Instruction") text += 'i';
    text += ' ';
    text += bytes(c.size);
  }
  return text.empty() ? "unknown" : text;
}

// The processor's identification, read through the library's query: the library's interleave
// source is the one place that asks the processor itself. Elsewhere than on x86-64 every answer is
// zero, so every field reads "unknown".
using KelvoSimCommon::detail::CpuidAnswer;

CpuidAnswer ask(std::uint32_t leaf) {
  return KelvoSimCommon::detail::processorQuery().cpuid(leaf, 0);
}

bool identifies() { return ask(0).a >= 1; }

std::string modelName() {
  if (!identifies() || ask(0x80000000).a < 0x80000004) return "unknown";
  char name[49] = {};
  for (std::uint32_t leaf = 0; leaf < 3; ++leaf) {
    const CpuidAnswer r = ask(0x80000002 + leaf);
    const std::uint32_t registers[4] = {r.a, r.b, r.c, r.d};
    std::memcpy(name + 16 * leaf, registers, sizeof registers);
  }
  std::string text(name);
  const auto first = text.find_first_not_of(' ');
  const auto last = text.find_last_not_of(' ');
  return first == std::string::npos ? "unknown" : text.substr(first, last - first + 1);
}

std::string familyAndModel() {
  if (!identifies()) return "unknown";
  const CpuidAnswer v = ask(0);
  char vendor[13] = {};
  std::memcpy(vendor, &v.b, 4);
  std::memcpy(vendor + 4, &v.d, 4);
  std::memcpy(vendor + 8, &v.c, 4);
  const std::uint32_t a = ask(1).a;
  // The family and model as the processor's documentation numbers them: the extended fields add
  // to the base family 15 and extend the model of families 6 and 15.
  unsigned family = (a >> 8) & 0xF, model = (a >> 4) & 0xF;
  if (family == 15) family += (a >> 20) & 0xFF;
  if (family == 6 || family >= 15) model += ((a >> 16) & 0xF) << 4;
  return std::string(vendor) + " family " + std::to_string(family) + " model " +
         std::to_string(model);
}

// The instruction sets the kernels choose by, as the library's facts have them (the processor has
// them and the system saves their registers): SSE2 on every x86-64 processor, AVX2, and AVX-512
// F, BW and VL together.
std::string instructionSets(const KelvoSimCommon::detail::ProcessorFacts& facts) {
  if (!identifies()) return "unknown";
  std::string text = "sse2";
  if (facts.avx2) text += " avx2";
  if (facts.avx512) text += " avx512f avx512bw avx512vl";
  return text;
}

}  // namespace

Machine thisMachine() {
  // The library's own choice, made by the same code from the same processor facts.
  const KelvoSimCommon::detail::ProcessorFacts facts = KelvoSimCommon::detail::processorFacts();
  const KelvoSimCommon::detail::InterleaveChoice choice =
      KelvoSimCommon::detail::chooseInterleave(facts);
  return {modelName(),
          familyAndModel(),
          instructionSets(facts),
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
