// The dialog parameter checker on arbitrary host arrays and configurations, in silent and in report
// mode. Invariants: nothing crashes or leaks; report mode raises only keys of the message list,
// with the argument count the list gives; silent mode answers false exactly when report mode raised
// a "settingWrong..." message (or both raised the same constructor diagnostic, or an error status
// was already pending, in which case only the class pre-check may still raise).

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "fuzz_support.h"
#include "kelvo_host/host.h"
#include "kelvo_sim_common/param_checker.h"

namespace {

namespace ksc = KelvoSimCommon;
using kelvo::host::Dims;

[[noreturn]] void mismatch() { std::abort(); }

double value(kelvo::fuzz::Input& in) {
  // Many entries sit at conversion limits: 2147483648 is one past the int32 maximum, 9.3e18 is
  // beyond int64 but within uint64, and 9007199254740993 is 2^53 + 1, which a double rounds to
  // 2^53. 128 and 129 differ in being a power of two.
  static constexpr double kValues[] = {0.0,
                                       -0.0,
                                       1.0,
                                       -1.0,
                                       2.0,
                                       2.5,
                                       3.0,
                                       4.0,
                                       128.0,
                                       129.0,
                                       1e308,
                                       -1e308,
                                       9007199254740993.0,
                                       9.3e18,
                                       2147483648.0,
                                       std::numeric_limits<double>::infinity(),
                                       -std::numeric_limits<double>::infinity(),
                                       std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::denorm_min()};
  return in.oneOf(kValues);
}

ostArray makeValue(kelvo::fuzz::Input& in) {
  const std::uint8_t cls = in.byte() % 19;
  // Two or three dimensions of 0 to 4 each, so the element count runs from 0 to 64.
  const std::size_t ndims = 2 + in.byte() % 2;
  Dims dims;
  std::size_t count = 1;
  for (std::size_t i = 0; i < ndims; ++i) {
    dims.push_back(in.byte() % 5);
    count *= dims.back();
  }
  // Read before the switch, so every class consumes this byte. Bit 0 asks for a complex value and
  // bit 1 for a sparse one; logical arrays look only at bit 1, and the cell, struct and char cases
  // ignore both.
  const std::uint8_t flags = in.byte();
  switch (cls) {
    case ostCELL_CLASS:
      return kelvo::host::makeEmpty(ostCELL_CLASS, dims);
    case ostSTRUCT_CLASS:
      return kelvo::host::makeStruct({{"f", kelvo::host::makeDouble({1})}});
    case ostCHAR_CLASS:
      // Only the count shapes the text, not the dimensions: 3 by 2 gives 6 % 4 = 2 characters, and
      // a count of 0 or 4 gives an empty string.
      return kelvo::host::makeChar(std::string(count % 4, 'x'));
    case ostLOGICAL_CLASS: {
      std::vector<bool> v;
      for (std::size_t i = 0; i < count; ++i) v.push_back(in.byte() & 1);
      ostArray a = kelvo::host::makeLogical(v, dims);
      return (flags & 2) ? kelvo::host::makeSparse(a) : a;
    }
    default:
      break;
  }
  // Classes outside the numeric range that the switch did not take end here. Class 0 is replaced
  // by 17, so makeOfClass is not asked for class 0.
  if (cls < ostDOUBLE_CLASS || cls > ostUINT64_CLASS)
    return kelvo::host::makeOfClass(static_cast<ostClassID>(cls == 0 ? 17 : cls), dims);
  const bool complex = (flags & 1) != 0;
  std::vector<double> re, im;
  for (std::size_t i = 0; i < count; ++i) {
    re.push_back(value(in));
    if (complex) im.push_back(value(in));
  }
  // A complex array without elements has an empty `im`, so its complexity must be given to
  // makeEmpty directly.
  ostArray a = complex && count == 0
                   ? kelvo::host::makeEmpty(static_cast<ostClassID>(cls), dims, true)
                   : kelvo::host::makeNumeric(static_cast<ostClassID>(cls), re, dims, im);
  return (flags & 2) ? kelvo::host::makeSparse(a) : a;
}

// Sets the requirements of one checker from the stream. The caller copies the result instead of
// calling this twice, because a second call would read different bytes.
void configure(kelvo::fuzz::Input& in, ksc::dspParamCheckerID& c) {
  c.setBasicCheck(in.byte() & 1, in.byte() & 1);
  c.setDimensionsCheck(static_cast<ksc::paramDimensions>(in.byte() % 7));
  // A remainder of 0 sets no size requirement, so the other checks also run without one.
  const std::uint8_t size = in.byte() % 3;
  if (size == 1) {
    c.setVectorSizeCheck(static_cast<ksc::paramSize>(in.byte() % 8), in.byte() % 6);
  } else if (size == 2) {
    c.setMatrixSizeCheck(static_cast<ksc::paramSize>(in.byte() % 8),
                         static_cast<ksc::paramSize>(in.byte() % 8), in.byte() % 6, in.byte() % 6);
  }
  c.setComplexityCheck(static_cast<ksc::paramComplexity>(in.byte() % 3));
  c.setTypeCheck(static_cast<ksc::paramType>(in.byte() % 7));
  c.setValueClassCheck(static_cast<ksc::paramValueClassCheck>(in.byte() % 6));
  // Both are read before the switch, so these bytes are consumed even when no value check is set.
  const auto check = static_cast<ksc::paramValueCheck>(in.byte() % 11);
  const auto mode = static_cast<ksc::paramCheckMode>(in.byte() % 3);
  // A remainder of 0 sets no value check. Cases 1 and 2 pass one or two integer limits from -128
  // to 127; cases 3 and 4 pass doubles, which may be NaN or infinite.
  switch (in.byte() % 5) {
    case 1:
      c.setValueCheck(check, static_cast<int>(in.value<std::int8_t>()), mode);
      break;
    case 2:
      c.setValueCheck(check, static_cast<int>(in.value<std::int8_t>()),
                      static_cast<int>(in.value<std::int8_t>()), mode);
      break;
    case 3:
      c.setValueCheck(check, value(in), mode);
      break;
    case 4:
      c.setValueCheck(check, value(in), value(in), mode);
      break;
    default:
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kelvo::fuzz::Input in(data, size);
  // Must outlive the inner scope: the block and both checkers are gone before its destructor
  // compares the host's outstanding objects.
  const kelvo::fuzz::LeakGuard leakGuard;
  {
    kelvo::host::Block block("Fuzzed", "model/Fuzzed");
    // Index 3 is a parameter the block does not have: null, as a real host answers.
    block.state().answerNullPastEnd = true;
    // One byte holds the whole set-up. With 0x81 the low bits are 1 and the top bit is set, so a
    // value is built but index 3 is asked for; with 0x38 the parameter is null, the mode is normal
    // and an error is pending.
    const std::uint8_t setup = in.byte();
    block.param((setup & 3) == 0 ? nullptr : makeValue(in));
    block.state().simMode =
        (setup & 4) ? sysobj::SS_SIMMODE_SIZES_CALL_ONLY : sysobj::SS_SIMMODE_NORMAL;
    // Static storage keeps the text alive longer than the block whose error status refers to it.
    static const char kPending[] = "an earlier failure";
    // All three bits must be set, so one set-up value in eight starts with an error pending and
    // most inputs reach the checks themselves.
    const bool pending = (setup & 0x38) == 0x38;
    if (pending) block.state().errorStatus = kPending;
    const auto condition = static_cast<ksc::paramCheckCondition>((setup >> 6) & 1);
    const int index = (setup & 0x80) && (setup & 3) == 1 ? 3 : 0;

    ksc::dspParamCheckerID silent(static_cast<ProductPrefix>(15));
    configure(in, silent);
    // Copied after configure and before either check, so nothing the silent run changes in its own
    // checker can reach the report run.
    ksc::dspParamCheckerID report(silent);  // an independent copy with the same requirements
    const resource_core::BaseMsgID prompt("exampleblocks:dialog", "gain");

    // Stays false when the check raises. A false verdict alone is therefore ambiguous, and the
    // comparison below looks at `silentRaised` first.
    bool silentVerdict = false;
    const auto silentRaised = kelvo::host::captureRaised([&] {
      silentVerdict = silent.check(block, index, prompt, ksc::PARAM_ERROR_SILENT, condition);
    });
    bool reportVerdict = false;
    const auto reportRaised = kelvo::host::captureRaised([&] {
      reportVerdict = report.check(block, index, prompt, ksc::PARAM_ERROR_REPORT, condition);
    });

    // Holds for every outcome, so it comes before the cases are told apart.
    if (reportRaised && !kelvo::fuzz::listedWithArity(*reportRaised)) mismatch();
    if (silentRaised) {
      if (!kelvo::fuzz::listedWithArity(*silentRaised)) mismatch();
      // What stops the silent run must stop the report run too, with the same key.
      if (!reportRaised || reportRaised->key() != silentRaised->key()) mismatch();
    } else if (silentVerdict) {
      // A value accepted silently must also be accepted in report mode, without any diagnostic.
      if (reportRaised || !reportVerdict) mismatch();
    } else if (pending) {
      // The class pre-check runs before the pending status is looked at.
      if (reportVerdict || (reportRaised && reportRaised->key() != "settingNotBuiltIn")) mismatch();
    } else {
      // Silent mode refused the value with no error pending, so report mode has to say why.
      if (!reportRaised) mismatch();
      const std::string& key = reportRaised->key();
      // rfind with position 0 can match only at the start, which makes this a prefix test. The
      // class pre-check's key lacks the prefix and is allowed by name.
      if (key.rfind("settingWrong", 0) != 0 && key != "settingNotBuiltIn") mismatch();
    }
  }
  return 0;
}
