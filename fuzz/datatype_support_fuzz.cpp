// dspIsDataTypeSupported against an independent classification of data types: the answer must
// match it, a report must name an unsupported-type key of the right direction with the argument
// count the message list gives, reporting off must never raise, and nothing may leak.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "fuzz_input.h"
#include "fuzz_support.h"
#include "kelvo_host/host.h"
#include "kelvo_sim_common/datatypes.h"

namespace {

namespace ksc = KelvoSimCommon;

// Aborting makes the fuzzer record the current input as a crash, so each broken expectation ends
// the run here.
[[noreturn]] void mismatch() { std::abort(); }

// A typeClass of 0 matches no mask, so the type must be refused whatever the mask holds.
struct Expected {
  unsigned typeClass = 0;
  bool unknown = false;  // the host calls it fixed point but keeps no record
};

// Works out the expected answer from the type's properties alone, without calling the function
// under test. Built-in identifiers 0 to 8 map to one bit each, so id 3 gives 0x8. An unregistered
// id outside that range keeps class 0.
Expected classify(int id, const kelvo::host::DataType* registered, unsigned mask) {
  Expected e;
  if (id >= 0 && id <= 8) {
    e.typeClass = 1u << id;
    return e;
  }
  if (registered == nullptr) return e;
  const auto& p = registered->prop;
  // A managerFixpt of -1 leaves the decision to the data type mode; otherwise 1 means managed and
  // other values mean not.
  const bool managed = registered->managerFixpt == -1 ? (p.dataTypeMode == FXP_DT_FIXPT ||
                                                         p.dataTypeMode == FXP_DT_SCALED_DOUBLE)
                                                      : registered->managerFixpt == 1;
  if (!managed) return e;
  // Tested after the managed check, so a type without a record that is not managed counts as
  // unsupported, not unknown.
  if (!registered->hasRecord) {
    e.unknown = true;
    return e;
  }
  // Signedness picks the bit: a signed scaled double under a mask holding only 0x4000 gets class
  // 0x2000 and is refused.
  if (p.dataTypeMode == FXP_DT_SCALED_DOUBLE) {
    if ((mask & 0x6000u) == 0)
      e.typeClass = 0x6000;
    else
      e.typeClass = p.isSigned != 0 ? 0x2000 : 0x4000;
  } else if (p.dataTypeMode == FXP_DT_FIXPT) {
    // A bias of -0.0 compares equal to 0.0 and still counts as binary point, while a NaN slope or
    // bias compares unequal and gives 0x800, whatever the sign.
    const bool binaryPoint = p.fracSlope == 1.0 && p.bias == 0.0;
    e.typeClass = binaryPoint ? (p.isSigned != 0 ? 0x200 : 0x400) : 0x800;
  }
  return e;
}

bool isListedUnsupportedKey(const kelvo::host::Raised& r, bool output) {
  const std::string prefix = output ? "outDataType" : "inDataType";
  if (r.catalog() != "dspshared:system" || r.key().rfind(prefix, 0) != 0) return false;
  return kelvo::fuzz::listedWithArity(r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kelvo::fuzz::Input in(data, size);
  // Declared outside the inner block so that the host block and strings are destroyed before the
  // guard is.
  const kelvo::fuzz::LeakGuard leakGuard;
  {
    kelvo::host::Block block("Fuzzed", "model/Fuzzed");

    const std::uint8_t selector = in.byte();
    int id = 0;
    kelvo::host::DataType type;
    const kelvo::host::DataType* registered = nullptr;
    // Selectors 0 to 9 give ids -1 to 8, so -1 is tried along with the built-in types.
    if (selector < 10) {
      id = static_cast<int>(selector) - 1;
    } else if (selector < 20) {
      id = selector < 15 ? 9 + selector : -2 - selector;  // identifiers the host does not know
    } else {
      static constexpr double kSlopes[] = {1.0,
                                           0.5,
                                           2.0,
                                           1.25,
                                           2.718281828459045,
                                           0.0,
                                           std::numeric_limits<double>::infinity(),
                                           std::numeric_limits<double>::quiet_NaN()};
      static constexpr double kBiases[] = {0.0, -0.0, 0.5, -3.0,
                                           std::numeric_limits<double>::quiet_NaN()};
      type.mode(static_cast<fxpDataTypeMode>(in.byte() % 5))
          .sign(in.byte() & 1)
          .word(1 + in.byte() % 128)
          .frac(static_cast<std::int8_t>(in.byte()))
          .slope(in.oneOf(kSlopes))
          .bias(in.oneOf(kBiases));
      // The second test can override the first: flags 0x18 end up not managed, so class 0, while
      // 0x38 stays managed without a record, so unknown.
      const std::uint8_t flags = in.byte();
      if ((flags & 0x7) == 0) type.noRecord().managedAsFixpt(true);
      if ((flags & 0x18) == 0x18) type.managedAsFixpt((flags & 0x20) != 0);
      id = kelvo::host::registerType(type);
      registered = &type;
    }

    const auto direction = static_cast<ksc::IODirection>(in.byte() % 3);
    const std::uint8_t labelLength = in.byte() % 9;
    std::string label;
    for (std::uint8_t i = 0; i < labelLength; ++i) label += static_cast<char>('a' + in.byte() % 26);
    // Length 8 passes a null label; length 0 passes an empty one.
    const bool nullLabel = labelLength == 8;
    unsigned mask = in.value<std::uint16_t>();
    if (in.byte() & 1) mask |= in.value<std::uint32_t>() & 0xFFFF0000u;
    const auto report = static_cast<ksc::DataTypeErrorReport>(in.byte() % 3);

    const Expected expected = classify(id, registered, mask);
    // Starts at neither 0 nor 1, so a call that returns without setting an answer fails the checks
    // below.
    unsigned char answer = 2;
    const auto raised = kelvo::host::captureRaised([&] {
      answer = ksc::dspIsDataTypeSupported(block, id, static_cast<ProductPrefix>(15), direction,
                                           nullLabel ? nullptr : label.c_str(), mask, report);
    });

    // Checked first because an unknown type must raise even when reporting is off.
    if (expected.unknown) {
      if (!raised || raised->key() != "dataTypeUnknown") mismatch();
    } else if ((mask & expected.typeClass) != 0) {
      if (raised || answer != 1) mismatch();
    } else if (report != ksc::DATA_TYPE_ERROR_REPORT_ON) {
      if (raised || answer != 0) mismatch();
    } else {
      if (!raised || !isListedUnsupportedKey(*raised, direction != ksc::IO_DIRECTION_INPUT))
        mismatch();
    }
    if (kelvo::host::boundBlockContexts() != 0)
      mismatch();  // the context is released on every exit
  }
  return 0;
}
