// The interleaving kernels, every table the processor runs and not only the one the library
// chose, against a byte-by-byte reference: every element size with a kernel of its own and sizes
// of the spilling and large-part kernels; counts around each register's worth of elements and a
// few thousand; unaligned inputs and outputs; usual and streamed (non-temporal) stores. Then the
// dispatcher's choice of kernel and of streaming, and the choice of table made by many first
// callers at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "datatypes/interleave.h"
#include "kelvo_sim_common/datatypes.h"

namespace KelvoSimCommon::detail {
namespace {

constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();

// Inputs and an output at chosen offsets from 64-byte aligned storage, the output followed by
// guard bytes that must stay untouched.
struct Buffers {
  static constexpr unsigned char kGuard = 0xA5;
  static constexpr std::size_t kGuardBytes = 80;

  Buffers(std::size_t count, std::size_t n, std::size_t reOffset, std::size_t imOffset,
          std::size_t outOffset)
      : reStore(count * n + 64),
        imStore(count * n + 64),
        outStore(2 * count * n + 64 + kGuardBytes) {
    re = aligned(reStore) + reOffset;
    im = aligned(imStore) + imOffset;
    out = aligned(outStore) + outOffset;
    for (std::size_t i = 0; i < count * n; ++i) {
      re[i] = static_cast<unsigned char>(i * 7 + 1);
      im[i] = static_cast<unsigned char>(200 - i * 3);
    }
    std::fill(outStore.begin(), outStore.end(), kGuard);
    bytes = 2 * count * n;
  }

  static unsigned char* aligned(std::vector<unsigned char>& v) {
    const auto address = reinterpret_cast<std::uintptr_t>(v.data());
    return v.data() + (64 - address % 64) % 64;
  }

  // The output as it should be, built byte by byte, then the guard.
  std::vector<unsigned char> expected(std::size_t count, std::size_t n, bool oneElement) const {
    std::vector<unsigned char> e(bytes + kGuardBytes, kGuard);
    for (std::size_t i = 0; i < count; ++i) {
      for (std::size_t b = 0; b < n; ++b) {
        e[2 * i * n + b] = re[i * n + b];
        e[(2 * i + 1) * n + b] = im[(oneElement ? 0 : i * n) + b];
      }
    }
    return e;
  }
  std::vector<unsigned char> written() const { return {out, out + bytes + kGuardBytes}; }

  std::vector<unsigned char> reStore, imStore, outStore;
  unsigned char *re, *im, *out;
  std::size_t bytes;
};

std::string label(const InterleaveKernels& k, bool oneElement, std::size_t n, std::size_t count,
                  std::size_t reOffset, std::size_t imOffset, std::size_t outOffset, bool stream) {
  return std::string(k.name) + (oneElement ? ", one imaginary element" : ", imaginary array") +
         ", size " + std::to_string(n) + ", count " + std::to_string(count) + ", offsets " +
         std::to_string(reOffset) + "/" + std::to_string(imOffset) + "/" +
         std::to_string(outOffset) + (stream ? ", streamed" : "");
}

// Counts below, at and past one and two registers' worth of elements for every register width
// and element size (1 to 64 elements a register), and one with a long tail.
const std::size_t kCounts[] = {1,  2,  3,  4,  5,  7,  8,   9,   15,  16,  17,  31,  32,
                               33, 63, 64, 65, 66, 97, 127, 128, 129, 192, 193, 3001};
// Sizes with a kernel of their own, sizes of the spilling kernels (up to 16, 32, 48 and 64 bytes
// wide) and of the large-part kernel.
const std::size_t kSizes[] = {1, 2, 3, 4, 5, 7, 8, 12, 16, 17, 24, 31, 32, 33, 48, 64, 65, 100};
// Input and output offsets from 64-byte alignment: every output offset from 0 to 16, each with
// other input offsets. Streamed stores reach 32-byte alignment from some even output offsets by
// a head of elements (which depends on the size), only 16-byte alignment from others (16-byte
// parts 16 bytes past a 32-byte boundary), and neither from odd ones.
struct Offsets {
  std::size_t re, im, out;
};
const std::vector<Offsets> kOffsets = [] {
  std::vector<Offsets> o;
  for (std::size_t out = 0; out <= 16; ++out) o.push_back({out * 5 % 16, (out * 11 + 3) % 16, out});
  return o;
}();

// Every table the build has; a table the processor does not run is reported as not run.
const InterleaveKernels* const kBuiltTables[] = {
    &kPortableInterleave,
#if KSC_INTERLEAVE_X86
    &kSse2Interleave,
    &kAvx2Interleave,
    &kAvx512Interleave,
#endif
};

bool runsHere(const InterleaveKernels* k) {
  const auto tables = supportedInterleaveKernels();
  return std::find(tables.begin(), tables.end(), k) != tables.end();
}

class EveryTable : public ::testing::TestWithParam<const InterleaveKernels*> {};

TEST_P(EveryTable, MatchesAByteCopyAndWritesNothingBeyond) {
  const InterleaveKernels* k = GetParam();
  if (!runsHere(k)) {
    GTEST_SKIP() << "the " << k->name << " table was not run: this processor lacks it";
  }
  for (const bool oneElement : {false, true}) {
    for (const std::size_t n : kSizes) {
      for (const std::size_t count : kCounts) {
        for (const Offsets& o : kOffsets) {
          for (const bool stream : {false, true}) {
            SCOPED_TRACE(label(*k, oneElement, n, count, o.re, o.im, o.out, stream));
            Buffers b(count, n, o.re, o.im, o.out);
            interleave(*k, oneElement, b.re, b.im, b.out, count, n, stream ? 0 : kNever);
            ASSERT_EQ(b.written(), b.expected(count, n, oneElement));
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(InterleaveKernels, EveryTable, ::testing::ValuesIn(kBuiltTables),
                         [](const auto& info) { return std::string(info.param->name); });

TEST(InterleaveKernels, CountOrSizeZeroTouchesNothing) {
  for (const InterleaveKernels* k : supportedInterleaveKernels()) {
    SCOPED_TRACE(k->name);
    for (const bool oneElement : {false, true}) {
      interleave(*k, oneElement, nullptr, nullptr, nullptr, 0, 8, 0);
      interleave(*k, oneElement, nullptr, nullptr, nullptr, 5, 0, 0);
    }
  }
}

// A table whose every kernel records what it was called with.
struct Call {
  bool oneElement = false;
  std::size_t entry = 0, n = 0, count = 0;
  bool stream = false;
  int calls = 0;
};
Call lastCall;

template <bool kOne, std::size_t kEntry>
void recordingKernel(const unsigned char*, const unsigned char*, unsigned char*, std::size_t count,
                     std::size_t n, bool stream) {
  lastCall = {kOne, kEntry, n, count, stream, lastCall.calls + 1};
}

template <bool kOne, std::size_t... kEntry>
std::array<InterleaveKernel, kLargestTabled + 2> recordingRow(std::index_sequence<kEntry...>) {
  return {&recordingKernel<kOne, kEntry>...};
}

TEST(InterleaveDispatch, PicksTheKernelBySizeAndStreamsFromTheThreshold) {
  const auto entries = std::make_index_sequence<kLargestTabled + 2>();
  const InterleaveKernels recording{"recording", recordingRow<false>(entries),
                                    recordingRow<true>(entries)};
  unsigned char byte = 0;
  struct Case {
    bool oneElement;
    std::size_t count, n, streamFrom;
    std::size_t entry;
    bool stream;
  };
  const Case cases[] = {
      {false, 10, 4, 81, 4, false},  // 80 output bytes, one below the threshold
      {false, 10, 4, 80, 4, true},   // at it
      {true, 10, 4, 79, 4, true},
      {true, 1, 1, kNever, 1, false},
      {false, 3, kLargestTabled, kNever, kLargestTabled, false},
      {false, 3, kLargestTabled + 1, kNever, kLargestTabled + 1, false},
      {true, 2, 1000, 4000, kLargestTabled + 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("count " + std::to_string(c.count) + ", size " + std::to_string(c.n) +
                 ", threshold " + std::to_string(c.streamFrom));
    const int before = lastCall.calls;
    interleave(recording, c.oneElement, &byte, &byte, &byte, c.count, c.n, c.streamFrom);
    ASSERT_EQ(lastCall.calls, before + 1);
    EXPECT_EQ(lastCall.oneElement, c.oneElement);
    EXPECT_EQ(lastCall.entry, c.entry);
    EXPECT_EQ(lastCall.n, c.n);
    EXPECT_EQ(lastCall.count, c.count);
    EXPECT_EQ(lastCall.stream, c.stream);
  }
  const int before = lastCall.calls;
  interleave(recording, false, nullptr, nullptr, nullptr, 0, 4, 0);
  interleave(recording, true, nullptr, nullptr, nullptr, 4, 0, 0);
  EXPECT_EQ(lastCall.calls, before);  // nothing to do: no kernel runs
}

TEST(InterleaveDispatch, StreamedAndUsualStoresAgreeAroundTheThreshold) {
  // Output sizes one element below, at and above a threshold, for each table and fixed size.
  constexpr std::size_t kThreshold = 64 * 1024;
  for (const InterleaveKernels* k : supportedInterleaveKernels()) {
    for (const std::size_t n : {1, 2, 4, 8, 16}) {
      for (const std::size_t count :
           {kThreshold / (2 * n) - 1, kThreshold / (2 * n), kThreshold / (2 * n) + 1}) {
        SCOPED_TRACE(label(*k, false, n, count, 0, 0, 0, 2 * count * n >= kThreshold));
        Buffers b(count, n, 0, 0, 0);
        interleave(*k, false, b.re, b.im, b.out, count, n, kThreshold);
        ASSERT_EQ(b.written(), b.expected(count, n, false));
      }
    }
  }
}

// A processor made of identification answers: the vendor, the highest basic and extended leaves,
// the feature bits, the saved-state mask and cache descriptions in leaf 4 and in 0x8000001D. It
// records any leaf asked past the highest the processor reports, and the saved-state questions.
struct Cache {
  unsigned level, type;  // type 1 data, 2 instruction, 3 unified
  std::size_t bytes;
};
struct FakeProcessor {
  const char* vendor;  // 12 characters
  std::uint32_t highestLeaf, highestExtended;
  std::uint32_t leaf1c, leaf7b, extended1c;
  std::uint64_t xcr0;
  std::vector<Cache> leaf4, leaf8000001D;
};

const FakeProcessor* fake = nullptr;
std::vector<std::uint32_t> leavesPastTheHighest;
int savedStateQuestions = 0;

CpuidAnswer describe(const Cache& c) {
  // 8 ways, 1 partition, 64-byte lines, the sets that make up the size.
  return {c.type | (c.level << 5), (7u << 22) | 63u, static_cast<std::uint32_t>(c.bytes / 512 - 1),
          0};
}

CpuidAnswer fakeCpuid(std::uint32_t leaf, std::uint32_t subleaf) {
  const FakeProcessor& p = *fake;
  const bool extended = leaf >= 0x80000000;
  if (leaf > (extended ? p.highestExtended : p.highestLeaf)) {
    leavesPastTheHighest.push_back(leaf);
    return {};
  }
  CpuidAnswer r;
  if (leaf == 0) {
    r.a = p.highestLeaf;
    std::memcpy(&r.b, p.vendor, 4);  // "Genu" "ineI" "ntel" in EBX, EDX, ECX
    std::memcpy(&r.d, p.vendor + 4, 4);
    std::memcpy(&r.c, p.vendor + 8, 4);
  } else if (leaf == 1) {
    r.c = p.leaf1c;
  } else if (leaf == 7 && subleaf == 0) {
    r.b = p.leaf7b;
  } else if (leaf == 0x80000000) {
    r.a = p.highestExtended;
  } else if (leaf == 0x80000001) {
    r.c = p.extended1c;
  } else if (leaf == 4 || leaf == 0x8000001D) {
    const std::vector<Cache>& caches = leaf == 4 ? p.leaf4 : p.leaf8000001D;
    if (subleaf < caches.size()) r = describe(caches[subleaf]);
  }
  return r;
}

std::uint64_t fakeSavedState() {
  ++savedStateQuestions;
  return fake->xcr0;
}

std::string names(std::span<const InterleaveKernels* const> tables) {
  std::string text;
  for (const InterleaveKernels* k : tables) text += std::string(text.empty() ? "" : " ") + k->name;
  return text;
}

TEST(InterleaveChoice, ReadsFeaturesAndTheLastLevelCacheOfEitherVendor) {
  constexpr std::uint32_t kOsxsave = 1u << 27, kAvx = 1u << 28, kAvx2 = 1u << 5, kF = 1u << 16,
                          kBW = 1u << 30, kVL = 1u << 31, kTopology = 1u << 22;
  constexpr std::uint32_t kLeaf1 = kOsxsave | kAvx, kAll7 = kAvx2 | kF | kBW | kVL;
  constexpr std::size_t kMiB = std::size_t{1} << 20, kKiB = 1024;
  // Intel's cache list, in leaf 4: L3 of 30 MiB. AMD's, in 0x8000001D: two L3 sizes, the larger
  // counts. Each vendor's other leaf describes something else, which must not be read.
  const std::vector<Cache> intel = {
      {1, 1, 48 * kKiB}, {1, 2, 32 * kKiB}, {2, 3, 2 * kMiB}, {3, 3, 30 * kMiB}};
  const std::vector<Cache> amd = {{1, 1, 48 * kKiB}, {1, 2, 32 * kKiB}, {2, 3, kMiB},
                                  {3, 3, 16 * kMiB}, {3, 3, 32 * kMiB}, {3, 2, 64 * kMiB}};
  const std::vector<Cache> other = {{3, 3, 4 * kMiB}};
  struct Case {
    const char* what;
    FakeProcessor processor;
    bool avx2, avx512;
    std::size_t cache;
    int savedStateQuestions;
  };
  const Case cases[] = {
      {"Intel, AVX-512",
       {"GenuineIntel", 0x20, 0x80000008, kLeaf1, kAll7, 0, 0xE7, intel, other},
       true,
       true,
       30 * kMiB,
       1},
      {"AMD, AVX-512",
       {"AuthenticAMD", 0x10, 0x80000028, kLeaf1, kAll7, kTopology, 0xE7, other, amd},
       true,
       true,
       32 * kMiB,
       1},
      {"Hygon, AVX2",
       {"HygonGenuine", 0xD, 0x8000001F, kLeaf1, kAvx2, kTopology, 0x7, other, amd},
       true,
       false,
       32 * kMiB,
       1},
      {"AMD without topology extensions",
       {"AuthenticAMD", 0x10, 0x80000028, kLeaf1, kAll7, 0, 0xE7, other, amd},
       true,
       true,
       0,
       1},
      {"AMD whose extended leaves end before the cache list",
       {"AuthenticAMD", 0x10, 0x8000001C, kLeaf1, kAll7, kTopology, 0xE7, other, amd},
       true,
       true,
       0,
       1},
      {"the system saves no 64-byte registers",
       {"AuthenticAMD", 0x10, 0x80000028, kLeaf1, kAll7, kTopology, 0x7, other, amd},
       true,
       false,
       32 * kMiB,
       1},
      {"the system saves no mask registers",
       {"GenuineIntel", 0x20, 0x80000008, kLeaf1, kAll7, 0, 0xC7, intel, other},
       true,
       false,
       30 * kMiB,
       1},
      {"the system saves no 32-byte registers",
       {"GenuineIntel", 0x20, 0x80000008, kLeaf1, kAll7, 0, 0x3, intel, other},
       false,
       false,
       30 * kMiB,
       1},
      {"the system enables no saved-state mask",
       {"GenuineIntel", 0x20, 0x80000008, kAvx, kAll7, 0, 0xE7, intel, other},
       false,
       false,
       30 * kMiB,
       0},
      {"AVX-512 without BW",
       {"GenuineIntel", 0x20, 0x80000008, kLeaf1, kAvx2 | kF | kVL, 0, 0xE7, intel, other},
       true,
       false,
       30 * kMiB,
       1},
      {"AVX-512 without VL",
       {"GenuineIntel", 0x20, 0x80000008, kLeaf1, kAvx2 | kF | kBW, 0, 0xE7, intel, other},
       true,
       false,
       30 * kMiB,
       1},
      {"AVX without AVX2",
       {"GenuineIntel", 0x20, 0x80000008, kLeaf1, 0, 0, 0xE7, intel, other},
       false,
       false,
       30 * kMiB,
       1},
      // The highest leaf is itself asked: leaf 7 of a processor that reports 7, leaf 4 of one
      // that reports 4.
      {"the highest leaf is 7",
       {"GenuineIntel", 7, 0x80000008, kLeaf1, kAll7, 0, 0xE7, intel, other},
       true,
       true,
       30 * kMiB,
       1},
      {"the highest leaf is 4",
       {"GenuineIntel", 4, 0x80000008, kLeaf1, kAll7, 0, 0xE7, intel, other},
       false,
       false,
       30 * kMiB,
       1},
      {"no leaf 7 and no leaf 4",
       {"GenuineIntel", 3, 0x80000008, kLeaf1, kAll7, 0, 0xE7, intel, other},
       false,
       false,
       0,
       1},
      {"no leaf 1",
       {"GenuineIntel", 0, 0x80000008, kLeaf1, kAll7, 0, 0xE7, intel, other},
       false,
       false,
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake = &c.processor;
    leavesPastTheHighest.clear();
    savedStateQuestions = 0;
    const ProcessorFacts facts = readProcessorFacts({&fakeCpuid, &fakeSavedState});
    EXPECT_EQ(facts.avx2, c.avx2);
    EXPECT_EQ(facts.avx512, c.avx512);
    EXPECT_EQ(facts.lastLevelCacheBytes, c.cache);
    EXPECT_EQ(savedStateQuestions, c.savedStateQuestions);
    EXPECT_TRUE(leavesPastTheHighest.empty()) << "asked leaf " << leavesPastTheHighest.front();
  }
  fake = nullptr;
}

TEST(InterleaveChoice, TablesAndStreamingFollowTheFacts) {
  constexpr std::size_t k32MiB = std::size_t{32} << 20;
  struct Case {
    ProcessorFacts facts;
    const char* tables;  // on x86-64; elsewhere only the portable table
    std::size_t streamFrom;
  };
  const Case cases[] = {
      {{false, false, 0}, "portable sse2", kNever},
      {{true, false, k32MiB}, "portable sse2 avx2", k32MiB / 2},
      {{true, true, k32MiB}, "portable sse2 avx2 avx512", k32MiB / 2},
      {{true, true, 0}, "portable sse2 avx2 avx512", kNever},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tables) + ", cache " + std::to_string(c.facts.lastLevelCacheBytes));
    const SupportedKernels supported = supportedKernelsFor(c.facts);
    const InterleaveChoice choice = chooseInterleave(c.facts);
#if KSC_INTERLEAVE_X86
    EXPECT_EQ(names(supported.list()), c.tables);
#else
    EXPECT_EQ(names(supported.list()), "portable");
#endif
    EXPECT_EQ(choice.kernels, supported.list().back());
    EXPECT_EQ(choice.streamFrom, c.streamFrom);
  }
}

#if defined(__linux__)
// The flags line of /proc/cpuinfo, with a space before and after each flag.
std::string cpuinfoFlags() {
  std::ifstream in("/proc/cpuinfo");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("flags", 0) == 0) return line.substr(line.find(':') + 1) + " ";
  return {};
}

// The size in bytes of the largest data or unified cache of the highest level the system lists
// for processor 0; 0 when it lists none.
std::size_t listedLastLevelCache() {
  std::size_t largest = 0;
  unsigned highest = 0;
  for (int index = 0; index < 16; ++index) {
    const std::string dir = "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(index);
    std::ifstream levelFile(dir + "/level"), typeFile(dir + "/type"), sizeFile(dir + "/size");
    unsigned level = 0;
    std::string type, size;
    if (!(levelFile >> level) || !(typeFile >> type) || !(sizeFile >> size)) break;
    if (type == "Instruction") continue;
    std::size_t bytes = std::stoull(size);
    if (size.back() == 'K') bytes <<= 10;
    if (size.back() == 'M') bytes <<= 20;
    if (level > highest || (level == highest && bytes > largest)) highest = level, largest = bytes;
  }
  return largest;
}
#endif

TEST(InterleaveChoice, ThisProcessorsTablesAndThreshold) {
  const auto tables = supportedInterleaveKernels();
  EXPECT_EQ(interleaveChoice().kernels, tables.back());
  std::printf("interleave tables on this processor: %s; streaming from %zu bytes\n",
              names(tables).c_str(), interleaveChoice().streamFrom);
#if KSC_INTERLEAVE_X86
  // What the compiler's run-time library reports, and on Linux what the system reports.
  __builtin_cpu_init();
  const bool avx2 = __builtin_cpu_supports("avx2") != 0;
  const bool avx512 = __builtin_cpu_supports("avx512f") != 0 &&
                      __builtin_cpu_supports("avx512bw") != 0 &&
                      __builtin_cpu_supports("avx512vl") != 0;
  const std::string expected =
      std::string("portable sse2") + (avx2 ? " avx2" : "") + (avx512 ? " avx512" : "");
  EXPECT_EQ(names(tables), expected);
  const ProcessorFacts facts = processorFacts();
#if defined(__linux__)
  const std::string flags = cpuinfoFlags();
  if (!flags.empty()) {
    const auto has = [&](const char* flag) {
      return flags.find(std::string(" ") + flag + " ") != std::string::npos;
    };
    EXPECT_EQ(facts.avx2, has("avx2"));
    EXPECT_EQ(facts.avx512, has("avx512f") && has("avx512bw") && has("avx512vl"));
  }
  const std::size_t listed = listedLastLevelCache();
  if (listed != 0) {
    EXPECT_EQ(facts.lastLevelCacheBytes, listed);
  }
#endif
  // Every x86-64 processor the project runs on describes its caches: streaming starts at half the
  // last-level cache, a finite size.
  EXPECT_GT(facts.lastLevelCacheBytes, std::size_t{1} << 17);
  EXPECT_EQ(interleaveChoice().streamFrom, facts.lastLevelCacheBytes / 2);
#else
  EXPECT_EQ(names(tables), "portable");
#endif
}

// Sixteen threads make the process's first interleave calls at one moment, each into its own
// output; each result must be right. A fresh process (gtest's "threadsafe" death-test style runs
// the test binary again with this test alone) has made no interleave call before. Run under
// ThreadSanitizer too (the tsan preset), which sees a race on the choice if there is one.
void firstCallsAtOnce() {
  constexpr int kThreads = 16;
  constexpr std::size_t kCount = 1000;
  std::vector<unsigned char> re(kCount * 4), im(kCount * 4);
  for (std::size_t i = 0; i < re.size(); ++i) re[i] = static_cast<unsigned char>(i), im[i] = 3;
  std::vector<std::vector<unsigned char>> outs(kThreads, std::vector<unsigned char>(2 * re.size()));
  // A spinning gate, not std::barrier, whose atomic wait in MinGW-w64's libstdc++ 12 can lose a
  // wakeup (the Windows build runs this test under wine).
  std::atomic<int> arrived{0};
  std::vector<std::thread> callers;
  callers.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    callers.emplace_back([&, t] {
      arrived.fetch_add(1);
      while (arrived.load() < kThreads) std::this_thread::yield();
      if (t % 2 == 0)
        interleaveComplexData(re.data(), im.data(), outs[t].data(), kCount, 4);
      else
        interleaveRealDataWithImagElement(re.data(), im.data(), outs[t].data(), kCount, 4);
    });
  }
  for (std::thread& c : callers) c.join();
  bool right = true;
  for (std::size_t i = 0; i < 2 * kCount; ++i) {
    for (int t = 0; t < kThreads; ++t) {
      const unsigned char* from = i % 2 == 0 ? &re[i / 2 * 4] : &im[(t % 2 == 0 ? i / 2 : 0) * 4];
      right = right && std::equal(from, from + 4, outs[t].begin() + static_cast<long>(i * 4));
    }
  }
  std::exit(right ? 0 : 1);
}

TEST(InterleaveDispatch, FirstCallsOnManyThreadsAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EXIT(firstCallsAtOnce(), ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
}  // namespace KelvoSimCommon::detail
