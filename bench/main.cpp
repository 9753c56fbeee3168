// The benchmark executable's entry: runs the registered cases as usual (every Google Benchmark flag
// works), then prints where it ran and the table of targets. Exits with 1 when a target that ran is
// missed.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "machine.h"
#include "summary.h"

namespace {

using kelvo::bench::Figure;
using kelvo::bench::TargetRow;

// Google Benchmark builds a run's name from the case name, its arguments and, for UseManualTime,
// "/manual_time". This is the ending for the argument 1 << 20 = 1048576, so it has to change if
// the case's element count or timing mode does.
constexpr const char* kMillion = "/1048576/manual_time";

// Names of one case's families, one for each element size in `sizes`.
std::vector<std::string> families(const std::string& function, const std::vector<int>& sizes) {
  // A name here is the case as registered, with the template argument in angle brackets:
  // "BM_InterleaveComplex" with {1, 2} gives "BM_InterleaveComplex<1>" and
  // "BM_InterleaveComplex<2>". It carries no element count yet; sized() adds that.
  std::vector<std::string> names;
  names.reserve(sizes.size());
  for (int size : sizes) {
    std::string name = function;
    name += '<';
    name += std::to_string(size);
    name += '>';
    names.push_back(std::move(name));
  }
  return names;
}

// Element counts of the bulk sweep, and its smaller and larger halves.
const std::vector<int> kBulk = {1 << 10, 1 << 16, 1 << 20, 1 << 24};
// kSmall and kLarge split kBulk between them without overlap. The memcpy rows hold the two halves
// to different figures, so a count added to kBulk belongs in one of these too.
const std::vector<int> kSmall = {1 << 10, 1 << 16};
const std::vector<int> kLarge = {1 << 20, 1 << 24};

// Run names of each of the families at each of the element counts.
std::vector<std::string> sized(const std::vector<std::string>& families,
                               const std::vector<int>& counts) {
  std::vector<std::string> names;
  names.reserve(families.size() * counts.size());
  // The counts vary fastest. "BM_InterleaveComplex<4>" with kBulk gives that name followed by
  // /1024, /65536, /1048576 and /16777216, each ending in "/manual_time".
  for (const std::string& family : families)
    for (int count : counts) names.push_back(family + "/" + std::to_string(count) + "/manual_time");
  return names;
}
std::vector<std::string> sized(const std::string& family, const std::vector<int>& counts) {
  // The vector type is spelled out to reach the overload above. A bare {family} could also
  // initialize a std::string, which is this overload's own parameter.
  return sized(std::vector<std::string>{family}, counts);
}

// The type must be spelled just as in BENCHMARK_TEMPLATE, because the registered name holds the
// argument's source text: "std::int8_t", not "int8_t" or "signed char".
std::vector<std::string> eventPortModes(const std::string& type) {
  std::vector<std::string> names;
  names.reserve(4);
  // The same modes as DenseRange(1, 4) in the event port cases; mode 0, which detects nothing, is
  // not registered there.
  for (int mode = 1; mode <= 4; ++mode)
    names.push_back("BM_EventPortDetection<" + type + ">/" + std::to_string(mode) + "/manual_time");
  return names;
}

// Builds the rows in the order they are listed: the base rows with the interleave rows spliced in,
// then the sweeps, then the element converter.
std::vector<TargetRow> targets() {
  const std::vector<int> all = {1, 2, 4, 8, 16};
  const std::string memcpyBytes = "memcpy of the same output bytes";
  std::vector<std::string> allEventPorts = eventPortModes("double");
  // The allocation row covers both element types, so it lists 4 + 4 = 8 runs.
  for (const std::string& n : eventPortModes("std::int8_t")) allEventPorts.push_back(n);

  std::vector<TargetRow> rows = {
      {"EventPort detection, double, 1M samples, mixed edges (worst of 4 modes)",
       "plain switch detector", Figure::TimeRatio, 1.5, eventPortModes("double")},
      {"EventPort detection, int8, 1M samples, mixed edges (worst of 4 modes)",
       "plain switch detector", Figure::TimeRatio, 1.5, eventPortModes("std::int8_t")},
      {"EventPort heap allocations during detection", "-", Figure::Allocations, 0, allEventPorts},
      {"CreateNewDataPtrFromOstArray, double to double, 1M elements",
       "malloc + memcpy + free",
       Figure::SpeedRatio,
       0.9,
       {std::string("BM_CreateFromArraySameType") + kMillion}},
      {"dspGetOstArrayDoubleValueWithMaxAbsVal, 1M doubles",
       "plain largest-magnitude loop",
       Figure::SpeedRatio,
       0.5,
       {std::string("BM_MaxAbsValue") + kMillion}},
      {"checker value check PARAM_VALUE_RANGE, all elements, 1M doubles",
       "plain range loop",
       Figure::TimeRatio,
       3.0,
       {std::string("BM_RangeCheck") + kMillion}},
      {"dspParamCheckerID::check, scalar, silent",
       "-",
       Figure::Microseconds,
       2.0,
       {"BM_CheckerSilentScalar"}},
      {"dspParamCheckerID::check, scalar, report path raising settingWrong2",
       "-",
       Figure::Microseconds,
       0,
       {"BM_CheckerReportScalar"}},
  };
  // Only the two 4-byte rows name "peer_ratio": the interleave case runs the peer only when kSize
  // is 4, and only when interleavePeer() returns one. The other rows compare with the memcpy that
  // each case times.
  const std::vector<TargetRow> interleaving = {
      {"interleaveComplexData, 4-byte parts, 1K to 16M elements (worst)",
       "VOLK's volk_32f_x2_interleave_32fc on the same buffers", Figure::SpeedRatio, 1.0,
       sized("BM_InterleaveComplex<4>", kBulk), "peer_ratio"},
      {"interleaveRealDataWithImagElement, 4-byte parts, 1K to 16M elements (worst)",
       "VOLK's volk_32f_x2_interleave_32fc, imaginary array of copies", Figure::SpeedRatio, 1.0,
       sized("BM_InterleaveRealWithImag<4>", kBulk), "peer_ratio"},
      {"interleaveComplexData, element sizes 1 to 16, 1M and 16M elements (worst)", memcpyBytes,
       Figure::SpeedRatio, 0.9, sized(families("BM_InterleaveComplex", all), kLarge)},
      {"interleaveComplexData, element sizes 1 to 16, 1K and 64K elements (worst)", memcpyBytes,
       Figure::TimeRatio, 1.3, sized(families("BM_InterleaveComplex", all), kSmall)},
      {"interleaveRealDataWithImagElement, element sizes 1 to 16, 1M and 16M elements (worst)",
       memcpyBytes, Figure::SpeedRatio, 0.9,
       sized(families("BM_InterleaveRealWithImag", all), kLarge)},
      {"interleaveRealDataWithImagElement, element sizes 1 to 16, 1K and 64K elements (worst)",
       memcpyBytes, Figure::TimeRatio, 1.3,
       sized(families("BM_InterleaveRealWithImag", all), kSmall)},
  };
  // Offset 3 puts these rows after the three EventPort rows and before
  // CreateNewDataPtrFromOstArray. Adding or removing a row ahead of that point means changing the
  // offset.
  rows.insert(rows.begin() + 3, interleaving.begin(), interleaving.end());
  // These rows name families, without count or "/manual_time", because each looks at a whole sweep
  // and not at single runs.
  const std::vector<TargetRow> sweeps = {
      {"interleaveComplexData, sizes 1 to 16, 1K to 16M elements", "memcpy", Figure::Linear, 2.0,
       families("BM_InterleaveComplex", all)},
      {"interleaveRealDataWithImagElement, sizes 1 to 16, 1K to 16M elements", "memcpy",
       Figure::Linear, 2.0, families("BM_InterleaveRealWithImag", all)},
      {"CreateNewDataPtrFromOstArray, 1K to 16M doubles",
       "malloc + memcpy + free",
       Figure::Linear,
       2.0,
       {"BM_CreateFromArraySameType"}},
      {"dspGetOstArrayDoubleValueWithMaxAbsVal, 1K to 16M doubles",
       "plain loop",
       Figure::Linear,
       2.0,
       {"BM_MaxAbsValue"}},
      {"checker range check, 1K to 16M doubles",
       "plain loop",
       Figure::Linear,
       2.0,
       {"BM_RangeCheck"}},
  };
  rows.insert(rows.end(), sweeps.begin(), sweeps.end());
  // The converter cases have their own sweep, so kBulk does not fit here. These counts must match
  // those that sizes() registers in element_converter_bench.cpp.
  const std::vector<int> converted = {1 << 10, 1 << 14, 1 << 18, 1 << 20};
  std::vector<std::string> allConversions;
  // Double and Sfix16En10 are the case structs' names, as the registration spells them. Four
  // families at four counts make 16 runs for the allocation row.
  for (const char* name : {"BM_ConvertFromDouble<Double>", "BM_ConvertFromDouble<Sfix16En10>",
                           "BM_ConvertToDouble<Double>", "BM_ConvertToDouble<Sfix16En10>"})
    for (const std::string& run : sized(name, converted)) allConversions.push_back(run);
  const std::vector<TargetRow> conversions = {
      {"ElementConverter::fromDouble, sfix16_En10, nearest, saturating, 1K to 1M (worst)",
       "plain cast loop", Figure::TimeRatio, 2.0,
       sized("BM_ConvertFromDouble<Sfix16En10>", converted)},
      {"ElementConverter::toDouble, sfix16_En10, 1K to 1M (worst)", "plain cast loop",
       Figure::TimeRatio, 2.0, sized("BM_ConvertToDouble<Sfix16En10>", converted)},
      {"ElementConverter::fromDouble, double, 1K to 1M (worst)", "plain copy loop",
       Figure::TimeRatio, 2.0, sized("BM_ConvertFromDouble<Double>", converted)},
      {"ElementConverter::toDouble, double, 1K to 1M (worst)", "plain copy loop", Figure::TimeRatio,
       2.0, sized("BM_ConvertToDouble<Double>", converted)},
      {"ElementConverter heap allocations while converting", "-", Figure::Allocations, 0,
       allConversions},
  };
  rows.insert(rows.end(), conversions.begin(), conversions.end());
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  // Initialize removes the flags it recognizes from argv, so whatever is left for the next check
  // is a mistake on the command line. That also exits with 1, before anything runs.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const kelvo::bench::Machine machine = kelvo::bench::thisMachine();
  // The context is written out when the run starts, so it has to be complete before
  // RunSpecifiedBenchmarks.
  kelvo::bench::addToContext(machine);
  kelvo::bench::SummaryReporter reporter(targets(), kelvo::bench::describe(machine));
  // Passing a reporter puts it in place of the library's default console one. It receives the runs
  // as they finish, which is why allMet() is asked only afterwards.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.allMet() ? 0 : 1;
}
