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
#include <limits>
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
// and element size (1 to 32 elements a register), and one with a long tail.
const std::size_t kCounts[] = {1,  2,  3,  4,  5,  7,  8,  9,  15,  16,  17,
                               31, 32, 33, 63, 64, 65, 66, 97, 129, 3001};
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

TEST(InterleaveKernels, EveryTableMatchesAByteCopyAndWritesNothingBeyond) {
  const auto tables = supportedInterleaveKernels();
  ASSERT_FALSE(tables.empty());
  for (const InterleaveKernels* k : tables) {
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
}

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

TEST(InterleaveDispatch, TheChoiceIsTheWidestSupportedTable) {
  const auto tables = supportedInterleaveKernels();
  EXPECT_EQ(interleaveChoice().kernels, tables.back());
  EXPECT_GT(interleaveChoice().streamFrom, std::size_t{1} << 16);  // no cache is that small
#if KSC_INTERLEAVE_X86
  EXPECT_EQ(std::string(tables[1]->name), "sse2");
  std::string names;
  for (const InterleaveKernels* k : tables) names += std::string(k->name) + " ";
  std::printf("interleave tables on this processor: %s; streaming from %zu bytes\n", names.c_str(),
              interleaveChoice().streamFrom);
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
