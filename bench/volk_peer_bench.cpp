// The library's interleaving of 4-byte parts against VOLK's volk_32f_x2_interleave_32fc, the
// interleave kernel of a widely used SIMD kernel library, run alternately in the same timed loop
// (paired_timing.h) on the same page-aligned buffers, over the bulk sizes. VOLK picks its own
// kernel for the processor at run time; the benchmark's context names the machine it chose.
//
// VOLK has no kernel that repeats one imaginary element, so interleaveRealDataWithImagElement is
// set against the same VOLK kernel reading an imaginary array of copies of the element: what a
// VOLK user would do. Its other interleave kernel (volk_32f_x2_s32f_interleave_16ic) converts
// floats to scaled 16-bit integers, a different operation, so it has no row here.

#include <benchmark/benchmark.h>
#include <volk/volk.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kelvo_sim_common/datatypes.h"
#include "page_bytes.h"
#include "paired_timing.h"

namespace {

template <bool kOneImaginary>
void interleaveAgainstVolk(benchmark::State& st) {
  const auto count = static_cast<std::size_t>(st.range(0));
  const std::size_t partBytes = count * sizeof(float);
  const kelvo::bench::PageBytes re(partBytes), im(partBytes), out(2 * partBytes);
  auto* reals = reinterpret_cast<float*>(re.data());
  auto* imags = reinterpret_cast<float*>(im.data());
  for (std::size_t i = 0; i < count; ++i) {
    reals[i] = static_cast<float>(i) * 0.5f;
    imags[i] = kOneImaginary ? -1.25f : static_cast<float>(i) * -0.25f;
  }
  auto library = [&] {
    if (kOneImaginary)
      KelvoSimCommon::interleaveRealDataWithImagElement(re.data(), im.data(), out.data(), count,
                                                        sizeof(float));
    else
      KelvoSimCommon::interleaveComplexData(re.data(), im.data(), out.data(), count, sizeof(float));
  };
  auto volk = [&] {
    volk_32f_x2_interleave_32fc(reinterpret_cast<lv_32fc_t*>(out.data()), reals, imags,
                                static_cast<unsigned int>(count));
  };

  // Sanity: both write the same output.
  const kelvo::bench::PageBytes expected(out.size());
  volk();
  std::memcpy(expected.data(), out.data(), out.size());
  std::memset(out.data(), 0, out.size());
  library();
  if (std::memcmp(expected.data(), out.data(), out.size()) != 0) {
    st.SkipWithError("the library's output differs from VOLK's");
    return;
  }

  kelvo::bench::timePaired(st, count, volk, library);
  st.SetBytesProcessed(st.iterations() * static_cast<std::int64_t>(out.size()));
}

void BM_InterleaveComplexVsVolk(benchmark::State& st) { interleaveAgainstVolk<false>(st); }
void BM_InterleaveRealWithImagVsVolk(benchmark::State& st) { interleaveAgainstVolk<true>(st); }

BENCHMARK(BM_InterleaveComplexVsVolk)->Apply(kelvo::bench::bulkSizes);
BENCHMARK(BM_InterleaveRealWithImagVsVolk)->Apply(kelvo::bench::bulkSizes);

// The machine (instruction-set family) VOLK chose, in the context printed before the runs.
const bool kVolkNamed = [] {
  benchmark::AddCustomContext("volk_machine", volk_get_machine());
  return true;
}();

}  // namespace
