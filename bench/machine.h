// Where the benchmark ran: the processor's model and family, the instruction sets that matter to
// the library's kernels, the cache sizes, and the interleave kernel table and streaming threshold
// the library chooses there. Recorded in the benchmark's context (so bench.json holds them) and
// printed above the summary table, so that two runs can be compared knowing on what they ran.
#pragma once

#include <string>

namespace kelvo::bench {

struct Machine {
  std::string model;            // the processor's name string
  std::string family;           // vendor, family and model, as "AuthenticAMD family 26 model 2"
  std::string instructionSets;  // those the library's kernels are chosen by, space-separated
  std::string caches;           // as "L1d 48 KiB, L1i 32 KiB, L2 1 MiB, L3 32 MiB"
  std::string interleaveTable;  // the kernel table the library chooses
  std::string streamFrom;       // output bytes from which the library's stores bypass the caches
};

// This machine's description; a field it cannot tell is "unknown".
Machine thisMachine();

// Adds the description to the benchmark's context; call before the benchmarks run.
void addToContext(const Machine& machine);

// One line for the summary, beginning with "Ran on".
std::string describe(const Machine& machine);

}  // namespace kelvo::bench
