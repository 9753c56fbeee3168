// The kit's run-time helpers for a block's own tests: typed port buffers sized from the settled
// ports (stored and real-world values, fixed point of any container, fill, poison, the guard after
// the end) and the tuning of a dialog parameter as a host tunes it between steps.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "kelvo_host/gtest.h"
#include "kelvo_host/port_buffers.h"
#include "kelvo_host/tuning.h"
#include "kelvo_sim_common/kelvo_sim_common.h"

namespace {

namespace ksc = KelvoSimCommon;
using kelvo::host::PortBuffer;
using kelvo::host::PortBuffers;
using S = sysobj::SysObjAdaptorSFun;

class PortBufferTest : public kelvo::test::HostTest {};

TEST_F(PortBufferTest, SizesFollowTheTypeTheComplexityAndTheWidth) {
  struct Case {
    kelvo::host::DataType type;  // registered; an empty mode's word 0 stands for a built-in below
    int builtIn;
    int width;
    sysobj::PortComplexity complexity;
    std::size_t elementBytes;
  };
  const Case cases[] = {
      {{}, BUILTIN_DTYPE_DOUBLE, 3, sysobj::SIGNAL_REAL, 8},
      {{}, BUILTIN_DTYPE_SINGLE, 2, sysobj::SIGNAL_COMPLEX, 8},
      {{}, BUILTIN_DTYPE_INT16, 5, sysobj::SIGNAL_REAL, 2},
      {{}, BUILTIN_DTYPE_BOOLEAN, 4, sysobj::SIGNAL_REAL, 1},
      {kelvo::host::fixpt(true, 16, 12), -1, 4, sysobj::SIGNAL_COMPLEX, 4},
      {kelvo::host::fixpt(false, 40, 0), -1, 2, sysobj::SIGNAL_REAL, 8},
      {kelvo::host::fixpt(true, 100, 3), -1, 1, sysobj::SIGNAL_COMPLEX, 32},
      {kelvo::host::fixpt(true, 8, 0).size(4), -1, 3, sysobj::SIGNAL_REAL, 4},
      {kelvo::host::scaledDouble(true, 16, 4), -1, 2, sysobj::SIGNAL_REAL, 8},
  };
  for (const Case& c : cases) {
    const int id = c.builtIn != -1 ? c.builtIn : kelvo::host::registerType(c.type);
    SCOPED_TRACE("type " + std::to_string(id));
    const PortBuffer b(id, c.width, c.complexity);
    EXPECT_EQ(b.elementBytes(), c.elementBytes);
    EXPECT_EQ(b.bytes(), c.elementBytes * static_cast<std::size_t>(c.width));
    EXPECT_EQ(b.elements(), static_cast<std::size_t>(c.width));
    EXPECT_TRUE(b.guardIntact());
  }
}

TEST_F(PortBufferTest, BuiltInElementsRoundAndSaturate) {
  PortBuffer int8(BUILTIN_DTYPE_INT8, 1, sysobj::SIGNAL_REAL);
  PortBuffer uint16(BUILTIN_DTYPE_UINT16, 1, sysobj::SIGNAL_REAL);
  PortBuffer single(BUILTIN_DTYPE_SINGLE, 1, sysobj::SIGNAL_COMPLEX);
  PortBuffer boolean(BUILTIN_DTYPE_BOOLEAN, 1, sysobj::SIGNAL_REAL);
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    PortBuffer* buffer;
    double written;
    double read;
  };
  const Case cases[] = {
      {&int8, 200, 127}, {&int8, -inf, -128}, {&int8, std::nan(""), 0},
      {&int8, -2.5, -3}, {&uint16, -5, 0},    {&uint16, 70000, 65535},
      {&boolean, 7, 1},  {&boolean, 0, 0},    {&single, 0.1, static_cast<float>(0.1)},
  };
  for (const Case& c : cases) {
    c.buffer->setStored(0, c.written);
    EXPECT_EQ(c.buffer->stored(0), c.read) << c.written;
    EXPECT_EQ(c.buffer->value(0), c.read) << c.written;
  }
  single.setStored(0, -1.5, 1);
  EXPECT_EQ(single.stored(0, 1), -1.5);
  EXPECT_EQ(single.stored(0, 0), static_cast<float>(0.1));  // the real part stays
  EXPECT_THROW(single.stored(0, 2), std::out_of_range);
  EXPECT_THROW(int8.stored(1), std::out_of_range);
  EXPECT_THROW(int8.stored(0, 1), std::out_of_range);  // a real port has no imaginary part
}

TEST_F(PortBufferTest, FixedPointElementsInStoredAndRealWorldValues) {
  // real = 1.25 * 2^-4 * stored + 0.5
  const int odd = kelvo::host::registerType(kelvo::host::fixpt(true, 16, 4).slope(1.25).bias(0.5));
  PortBuffer b(odd, 3, sysobj::SIGNAL_REAL);
  b.setValue(0, 3.0);
  EXPECT_EQ(b.stored(0), 32);
  EXPECT_DOUBLE_EQ(b.value(0), 3.0);
  b.setValue(1, 1e9);  // saturates to the word
  EXPECT_EQ(b.stored(1), 32767);
  b.setStored(2, -40000);
  EXPECT_EQ(b.stored(2), -32768);
  EXPECT_DOUBLE_EQ(b.value(2), 1.25 / 16 * -32768 + 0.5);
  EXPECT_EQ(b.storedLowest(), -32768);
  EXPECT_EQ(b.storedHighest(), 32767);

  // A 12-bit word in a 2-byte container: the bits above the word are ignored, its sign extends.
  const int word12 = kelvo::host::registerType(kelvo::host::fixpt(true, 12, 0));
  PortBuffer w(word12, 1, sysobj::SIGNAL_REAL);
  auto* bytes = static_cast<unsigned char*>(w.data());
  const unsigned char patterns[][2] = {{0xFF, 0x0F}, {0xFF, 0xFF}, {0xFF, 0x07}, {0x00, 0xF8}};
  const double stored[] = {-1, -1, 2047, -2048};
  for (std::size_t i = 0; i < std::size(patterns); ++i) {
    std::memcpy(bytes, patterns[i], 2);
    EXPECT_EQ(w.stored(0), stored[i]) << i;
  }
  const int uword12 = kelvo::host::registerType(kelvo::host::fixpt(false, 12, 0));
  PortBuffer u(uword12, 1, sysobj::SIGNAL_REAL);
  std::memcpy(u.data(), patterns[1], 2);
  EXPECT_EQ(u.stored(0), 4095);

  // Containers beyond 8 bytes.
  const int wide = kelvo::host::registerType(kelvo::host::fixpt(true, 100, 0));
  PortBuffer x(wide, 2, sysobj::SIGNAL_REAL);
  x.setStored(0, -1);
  x.setStored(1, std::ldexp(1.0, 90));
  EXPECT_EQ(x.stored(0), -1);
  EXPECT_EQ(x.stored(1), std::ldexp(1.0, 90));
  EXPECT_EQ(static_cast<const unsigned char*>(x.data())[15], 0xFF);  // the sign fills the container
  x.setStored(1, std::numeric_limits<double>::infinity());
  EXPECT_EQ(x.stored(1), std::ldexp(1.0, 99));  // 2^99 - 1, as near as a double comes
  EXPECT_EQ(static_cast<const unsigned char*>(x.data())[16 + 12], 0x07);  // the sign bit clear
  x.setStored(1, -std::numeric_limits<double>::infinity());
  EXPECT_EQ(x.stored(1), -std::ldexp(1.0, 99));
}

TEST_F(PortBufferTest, FillPoisonAndTheGuardAfterTheEnd) {
  PortBuffer b(BUILTIN_DTYPE_DOUBLE, 4, sysobj::SIGNAL_COMPLEX);
  b.fill(2.5);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(b.value(i, 1), 2.5);
  b.poison(0x7F);
  EXPECT_EQ(b.element(3)[15], 0x7F);
  EXPECT_TRUE(b.guardIntact());  // poison stays within the data
  PortBuffer copy = b;
  EXPECT_TRUE(copy.sameData(b));
  copy.setStored(3, 1, 1);
  EXPECT_FALSE(copy.sameData(b));
  // One element written past the end.
  static_cast<unsigned char*>(b.data())[b.bytes()] = 0;
  EXPECT_FALSE(b.guardIntact());
  EXPECT_EQ(b.guardDamage(), 0u);
}

TEST_F(PortBufferTest, TypesWithoutASizeOrARecord) {
  EXPECT_THROW(PortBuffer(-1, 2, sysobj::SIGNAL_REAL), std::invalid_argument);
  EXPECT_THROW(PortBuffer(BUILTIN_DTYPE_DOUBLE, -1, sysobj::SIGNAL_REAL), std::invalid_argument);
  const int unknown = kelvo::host::registerType(kelvo::host::fixpt(true, 16, 0).unknownSize());
  EXPECT_THROW(PortBuffer(unknown, 2, sysobj::SIGNAL_REAL), std::invalid_argument);
  const int lost = kelvo::host::registerType(kelvo::host::DataType{}.noRecord().size(2));
  PortBuffer b(lost, 2, sysobj::SIGNAL_REAL);  // bytes, poison and the guard still work
  EXPECT_EQ(b.bytes(), 4u);
  EXPECT_THROW(b.stored(0), std::invalid_argument);
  // A container wider than the buffer's 16-byte word holds bytes only: no value is read from it.
  const int roomy = kelvo::host::registerType(kelvo::host::fixpt(true, 16, 0).size(32));
  PortBuffer r(roomy, 2, sysobj::SIGNAL_REAL);
  EXPECT_EQ(r.bytes(), 64u);
  EXPECT_FALSE(r.hasValues());
  EXPECT_THROW(r.stored(1), std::invalid_argument);
  EXPECT_THROW(r.setStored(1, 3), std::invalid_argument);
  EXPECT_TRUE(r.guardIntact());
}

TEST_F(PortBufferTest, BuffersOfABlockFollowItsSettledPorts) {
  const int sfix16 = kelvo::host::registerType(kelvo::host::fixpt(true, 16, 12));
  kelvo::host::Block block("Probe", "model/Probe");
  block.input(kelvo::host::Port{}.type(sfix16).shape({3, 2}))
      .input(kelvo::host::Port{}.type(BUILTIN_DTYPE_BOOLEAN))
      .output(kelvo::host::Port{}.shape({4}).complex(sysobj::SIGNAL_COMPLEX));
  PortBuffers buffers = PortBuffers::of(block);
  ASSERT_EQ(buffers.inputs.size(), 2u);
  ASSERT_EQ(buffers.outputs.size(), 1u);
  EXPECT_EQ(buffers.inputs[0].bytes(), 12u);
  EXPECT_EQ(buffers.inputs[1].bytes(), 1u);
  EXPECT_EQ(buffers.outputs[0].bytes(), 64u);
  EXPECT_EQ(buffers.inputPointers()[1], buffers.inputs[1].data());
  EXPECT_EQ(buffers.outputPointers()[0], buffers.outputs[0].data());
  EXPECT_TRUE(buffers.guardsIntact());
  static_cast<unsigned char*>(buffers.outputs[0].data())[64] = 1;
  EXPECT_FALSE(buffers.guardsIntact());

  block.out(0).dynamic();
  try {
    (void)PortBuffers::of(block);
    FAIL() << "an open output made buffers";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("output port 0"), std::string::npos) << e.what();
  }
}

// --- tuning --------------------------------------------------------------------------------------

double gainOf(S* s) {
  namespace api = matrix::detail::noninlined::ost_array_api;
  return *static_cast<const double*>(api::ostGetData(sysobj::ssGetSFcnParam(s, 0)));
}

// A block with one dialog parameter, a gain: the check refuses one not above 0, the update one
// above 100 (the block cannot apply it while running), and keeps the applied gain.
class TuningTest : public kelvo::test::HostTest {
 protected:
  TuningTest() {
    block.input(kelvo::host::Port{}).output(kelvo::host::Port{});
    block.param(kelvo::host::makeDouble({2}));
    methods.checkParameters = [](S* s) {
      if (!(gainOf(s) > 0)) ksc::dspError(s, dspshared::system::memoryAllocationFailed());
    };
    methods.setup = [](S* s) { return ksc::registerSFunctionParams(s, 1) == 1; };
    update = [this](S* s) {
      if (gainOf(s) > 100) ksc::dspError(s, dspshared::system::memoryAllocationFailed());
      applied = gainOf(s);
    };
  }
  kelvo::host::Block block{"Gain", "model/Gain"};
  kelvo::host::BlockMethods methods;
  kelvo::host::BlockMethods::Method update;
  double applied = 2;
};

TEST_F(TuningTest, APassingTuningChecksThenUpdatesAndARefusedOneKeepsTheOldValue) {
  ASSERT_TRUE(kelvo::host::runSetUpPhases(block, methods).passed());
  struct Case {
    double gain;
    const char* phase;  // the method that refuses it; "" when it passes
    double dialogAfter;
    double appliedAfter;
  };
  const Case cases[] = {
      {3, "", 3, 3},
      {-1, "checkParameters", 3, 3},
      {500, "updateRuntimeParameters", 3, 3},
      {7, "", 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gain);
    const int checksBefore = block.state().checkParametersRuns;
    const kelvo::host::TuningResult r =
        kelvo::host::tuneParameter(block, 0, kelvo::host::makeDouble({c.gain}), update);
    EXPECT_EQ(r.phase, c.phase) << r.describe();
    EXPECT_EQ(r.raised.has_value(), !r.passed());
    if (r.raised) {
      EXPECT_EQ(r.raised->identifier, std::string("Gain/") + c.phase);
    }
    EXPECT_EQ(gainOf(block), c.dialogAfter);
    EXPECT_EQ(applied, c.appliedAfter);
    EXPECT_EQ(block.state().checkParametersRuns, checksBefore + 1);
  }
  EXPECT_EQ(kelvo::host::tuneParameter(block, 0, kelvo::host::makeDouble({1}), update).describe(),
            "the tuning passed");
}

TEST_F(TuningTest, AnErrorStatusRefusesAndEveryOtherPathLeaksNothing) {
  ASSERT_TRUE(kelvo::host::runSetUpPhases(block, methods).passed());
  const kelvo::host::BlockMethods::Method statusCheck = [](S* s) {
    if (gainOf(s) < 0) sysobj::ssSetErrorStatus(s, "the gain must not be negative");
  };
  const kelvo::host::TuningResult status =
      kelvo::host::tuneParameter(block, 0, kelvo::host::makeDouble({-4}), update, statusCheck);
  EXPECT_EQ(status.phase, "checkParameters");
  EXPECT_EQ(status.errorStatus, "the gain must not be negative");
  EXPECT_EQ(block.state().errorStatus, nullptr);
  EXPECT_EQ(gainOf(block), 2);

  EXPECT_THROW(kelvo::host::tuneParameter(block, 1, kelvo::host::makeDouble({3}), update),
               kelvo::host::IndexError);
  const kelvo::host::BlockMethods::Method throwing = [](S*) { throw std::runtime_error("bug"); };
  EXPECT_THROW(kelvo::host::tuneParameter(block, 0, kelvo::host::makeDouble({3}), throwing),
               std::runtime_error);
  EXPECT_EQ(gainOf(block), 2);
  // Without an update method the check alone runs.
  EXPECT_TRUE(kelvo::host::tuneParameter(block, 0, kelvo::host::makeDouble({5}), nullptr).passed());
  EXPECT_EQ(applied, 2);
}

}  // namespace
