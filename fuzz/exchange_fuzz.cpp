// Host data exchange on arbitrary host arrays, destination types and complexities:
// CreateNewDataPtrFromOstArray and ConvertDTypeAndCreateRTP. Invariants: nothing crashes or leaks,
// only listed diagnostics are raised, and every buffer and run-time parameter has the size the
// destination type and complexity give.

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "fuzz_input.h"
#include "fuzz_support.h"
#include "kelvo_sim_common/exchange.h"
#include "kelvo_sim_common/services.h"

namespace {

namespace ksc = KelvoSimCommon;

// Aborting makes the fuzzer treat a broken invariant as a crash and keep the input that caused it.
[[noreturn]] void mismatch() { std::abort(); }

double value(kelvo::fuzz::Input& in) {
  // The halves exercise rounding, and 127.5 and -128.5 lie just outside the int8 range. The table
  // has twelve entries, so a byte of 13 picks index 1, negative zero.
  static constexpr double kValues[] = {0.0,
                                       -0.0,
                                       1.0,
                                       -1.0,
                                       0.5,
                                       127.5,
                                       -128.5,
                                       255.0,
                                       1e10,
                                       -1e10,
                                       std::numeric_limits<double>::infinity(),
                                       std::numeric_limits<double>::quiet_NaN()};
  return in.oneOf(kValues);
}

// A data type identifier: built-in, open, none, unknown to the host, or a registered type.
int dataType(kelvo::fuzz::Input& in) {
  const std::uint8_t b = in.byte();
  // Bytes 0 to 8 are used as the identifier itself. Above that the remainder decides: 9 leaves 1
  // and gives -10, 16 leaves 0 and gives -1, and remainders 5 to 7 share the default branch.
  if (b < 9) return b;
  switch (b % 8) {
    case 0:
      return -1;
    case 1:
      return -10;
    case 2:
      return 500;  // no such type
    case 3:
      return kelvo::host::registerType(
          kelvo::host::scaledDouble(in.byte() & 1, 1 + in.byte() % 64, in.byte() % 20));
    case 4:
      return kelvo::host::registerType(
          kelvo::host::fixpt(in.byte() & 1, 1 + in.byte() % 128, in.byte() % 40)
              .slope(1.25)
              .bias(0.5));
    default:
      // The signed cast lets the last argument run from -128 to 127, while the slope and bias case
      // above stays within 0 to 39.
      return kelvo::host::registerType(kelvo::host::fixpt(in.byte() & 1, 1 + in.byte() % 128,
                                                          static_cast<std::int8_t>(in.byte())));
  }
}

// Raising nothing is accepted here; callers that demand a diagnostic check for it themselves.
void checkRaised(const std::optional<kelvo::host::Raised>& r) {
  if (r && !kelvo::fuzz::listedWithArity(*r)) mismatch();
}

void arrayConversion(kelvo::fuzz::Input& in, kelvo::host::Block& block) {
  static constexpr ostClassID kClasses[] = {
      ostDOUBLE_CLASS, ostSINGLE_CLASS, ostINT8_CLASS,   ostUINT8_CLASS,   ostINT16_CLASS,
      ostUINT16_CLASS, ostINT32_CLASS,  ostUINT32_CLASS, ostLOGICAL_CLASS, ostINT64_CLASS};
  const ostClassID cls = kClasses[in.byte() % std::size(kClasses)];
  // Sizes run from 0 to 3, so empty arrays come up regularly.
  const std::size_t rows = in.byte() % 4, cols = in.byte() % 4;
  // A logical array is kept real, and the short circuit then leaves the complexity byte in the
  // stream for the next read.
  const bool complex = cls != ostLOGICAL_CLASS && (in.byte() & 1);
  std::vector<double> re, im;
  for (std::size_t i = 0; i < rows * cols; ++i) {
    re.push_back(value(in));
    if (complex) im.push_back(value(in));
  }
  // With no elements `im` is empty even for a complex array, so the empty case passes the
  // complexity flag explicitly.
  kelvo::host::ArrayPtr array(rows * cols == 0
                                  ? kelvo::host::makeEmpty(cls, {rows, cols}, complex)
                                  : kelvo::host::makeNumeric(cls, re, {rows, cols}, im));
  const int dst = dataType(in);

  // Stays null when the call raises, because the assignment inside the lambda is then not reached.
  void* buffer = nullptr;
  const auto raised = kelvo::host::captureRaised(
      [&] { buffer = ksc::CreateNewDataPtrFromOstArray(block, array.get(), "Gain", dst); });
  checkRaised(raised);
  // An int64 source must be refused whatever the destination is, so this comes before the checks
  // on `dst`.
  if (cls == ostINT64_CLASS) {
    if (!raised || raised->key() != "ostArrayInvalidDataType") mismatch();
    return;
  }
  const int z = sysobj::ssGetDataTypeSize(block, dst);
  // For these destinations the expected answer is a null buffer without a diagnostic.
  if (dst == -10 || z == -1) {
    if (raised || buffer != nullptr) mismatch();
    return;
  }
  if (raised) return;  // a conversion the host refuses
  const long long n = static_cast<long long>(rows * cols) * (complex ? 2 : 1);
  // A complex 2 by 3 array going to a 4-byte type has n = 12 and needs 48 bytes. An empty one
  // still gets room for a single real element, 4 bytes, even when it is complex.
  const long long expected = n == 0 ? z : n * z;
  if (buffer == nullptr || kelvo::host::allocationSize(buffer) != expected) mismatch();
  // The buffer belongs to the caller; without this the leak guard would find it outstanding at the
  // end of the input.
  ksc::brFree(buffer);
}

void runTimeParameter(kelvo::fuzz::Input& in, kelvo::host::Block& block) {
  const int src = dataType(in);
  const int srcComplex = in.byte() % 3 == 1 ? 1 : 0;
  // With no dimensions `count` stays 1, a scalar; any dimension of 0 makes it 0.
  const int numDims = in.byte() % 4;
  std::vector<int> dims;
  long long count = 1;
  for (int i = 0; i < numDims; ++i) {
    dims.push_back(in.byte() % 4);
    count *= dims.back();
  }
  const int dst = dataType(in);
  // Gives -1, 0 or 1, where -1 takes over the source's complexity.
  const int dstComplex = static_cast<int>(in.byte() % 3) - 1;
  const int srcSize = sysobj::ssGetDataTypeSize(block, src);
  // The extra byte keeps the vector from being empty when there are no elements or the source type
  // has no positive size. Six complex values of a 2-byte type give 6 * 2 * 2 + 1 = 25 bytes.
  std::vector<unsigned char> data(
      static_cast<std::size_t>(srcSize > 0 ? count * srcSize * (srcComplex ? 2 : 1) : 0) + 1);
  for (auto& b : data) b = in.byte();

  // The block is reused for the whole input and gathers parameters, so creation is judged by
  // growth and not by the total.
  const std::size_t before = block.state().runTimeParams.size();
  const auto raised = kelvo::host::captureRaised([&] {
    ksc::ConvertDTypeAndCreateRTP(block, data.data(), numDims, dims.data(), src, srcComplex, 0,
                                  "coeffs", dst, dstComplex, 0, 0, nullptr);
  });
  checkRaised(raised);
  const bool created = block.state().runTimeParams.size() == before + 1;
  if (raised && created) mismatch();  // a raised request creates nothing
  const int effective = dst == -1 ? src : dst;
  const bool complexDst = dstComplex == -1 ? srcComplex == 1 : dstComplex == 1;
  // The refusal is demanded only when the source type is neither -1 nor -10 and the destination is
  // not -10.
  if (srcComplex == 1 && !complexDst && src != -1 && src != -10 && dst != -10) {
    if (!raised || raised->key() != "complexSrcForRealRTP") mismatch();
  }
  if (!created) return;
  // Exactly one parameter was added, so the last one is the one to check.
  const auto& p = block.state().runTimeParams.back();
  const long long size = sysobj::ssGetDataTypeSize(block, effective);
  if (p.dataTypeId != effective || (p.complexSignal == 1) != complexDst) mismatch();
  // Six elements of a 4-byte type take 48 bytes when complex. No extra element is granted for a
  // count of 0, unlike the array conversion above.
  if (static_cast<long long>(p.data.size()) != count * size * (complexDst ? 2 : 1)) mismatch();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kelvo::fuzz::Input in(data, size);
  // Declared outside the inner scope so that the block is destroyed before the guard compares what
  // is outstanding.
  const kelvo::fuzz::LeakGuard leakGuard;
  {
    kelvo::host::Block block("Fuzzed", "model/Fuzzed");
    // Ends for every input, since each pass consumes at least the byte that picks the operation.
    while (!in.empty()) {
      if (in.byte() & 1)
        runTimeParameter(in, block);
      else
        arrayConversion(in, block);
    }
  }
  return 0;
}
