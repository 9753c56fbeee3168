// What a block settles itself through the host (output dimensions and widths, frame settings,
// sample times and offsets) and the host's checks on those arguments, journal comparison with NaN
// values, the ledger's marks, and the allocation-failure sweep over the set-up phases.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "brsv_services.h"
#include "kelvo_host/gtest.h"
#include "kelvo_sim_common/kelvo_sim_common.h"
#include "ut/utility.h"

namespace {

namespace api = matrix::detail::noninlined::ost_array_api;
using kelvo::host::ArgumentError;
using kelvo::host::HostCall;
using kelvo::test::Block;
using kelvo::test::Port;

// Infinity is accepted as a sample time but refused as an offset, while NaN is refused for both,
// so the cases below need the two values.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class BlockSideTest : public kelvo::test::HostTest {
 protected:
  BlockSideTest() {
    // The input has a fixed shape and sample time and the output is dynamic, which leaves the
    // output for the block or the propagation to settle.
    block.input(Port{}.shape({4, 1}).ts(0.5)).output(Port{}.dynamic());
    block.state().sampleTimes = {0.5};
  }
  Block block{"Probe", "model/Probe"};
};

// Each setter: a call the host accepts, and what it must have left; a call it refuses.
struct SetterCase {
  // The name does double duty: the journal files the call under it, and the text of a refusal must
  // contain it after the block's path.
  const char* function;
  std::function<void(sysobj::SysObjAdaptorSFun*)> accepted;
  // Looks at the state after the accepted call and says whether the setting arrived.
  std::function<bool(const kelvo::host::BlockState&)> left;
  std::function<void(sysobj::SysObjAdaptorSFun*)> refused;
  const char* refusal;  // part of the error's text
};

TEST_F(BlockSideTest, SettersSetJournalAndRefuseWhatTheHostRefuses) {
  // Static, so the lambdas below can use the arrays without capturing them.
  static int dims23[] = {2, 3};
  static int dimsOpen[] = {-1, 3};
  static int dimsBad[] = {2, -4};
  const SetterCase cases[] = {
      {"ssSetOutputPortDimensionInfo",
       [](auto* S) {
         // The width has to be the product of the dimensions: 2 x 3 is 6. The refused call passes
         // 5 with the same dimensions.
         const sysobj::DimsInfo_T info{6, 2, dims23, nullptr};
         sysobj::ssSetOutputPortDimensionInfo(S, 0, &info);
       },
       [](const auto& s) {
         return s.outputs[0].dims == std::vector<int>{2, 3} && s.outputs[0].width == 6;
       },
       [](auto* S) {
         const sysobj::DimsInfo_T info{5, 2, dims23, nullptr};
         sysobj::ssSetOutputPortDimensionInfo(S, 0, &info);
       },
       "width 5 does not fit the dimensions (6)"},
      {"ssSetOutputPortDimensionInfo",
       [](auto* S) {
         // One open dimension, -1, leaves the product unknown, so the width is -1 too, while the
         // known 3 is kept.
         const sysobj::DimsInfo_T info{-1, 2, dimsOpen, nullptr};
         sysobj::ssSetOutputPortDimensionInfo(S, 0, &info);
       },
       [](const auto& s) { return s.outputs[0].width == -1 && s.outputs[0].dims[1] == 3; },
       [](auto* S) {
         // Of the negative values -1 alone stands for an open dimension here; -4 is refused, and
         // the error counts dimensions from 0.
         const sysobj::DimsInfo_T info{-1, 2, dimsBad, nullptr};
         sysobj::ssSetOutputPortDimensionInfo(S, 0, &info);
       },
       "dimension 1 is -4"},
      {"ssSetInputPortDimensionInfo",
       [](auto* S) {
         const sysobj::DimsInfo_T info{6, 2, dims23, nullptr};
         sysobj::ssSetInputPortDimensionInfo(S, 0, &info);
       },
       [](const auto& s) { return s.inputs[0].width == 6; },
       [](auto* S) {
         // A list of no dimensions is refused even though the width is 0 as well and the pointer
         // is valid.
         const sysobj::DimsInfo_T info{0, 0, dims23, nullptr};
         sysobj::ssSetInputPortDimensionInfo(S, 0, &info);
       },
       "holds 0 dimensions"},
      {"ssSetOutputPortWidth", [](auto* S) { sysobj::ssSetOutputPortWidth(S, 0, 7); },
       [](const auto& s) {
         // Setting a width also sets the dimensions, to a single one of that size.
         return s.outputs[0].dims == std::vector<int>{7} && s.outputs[0].width == 7;
       },
       [](auto* S) { sysobj::ssSetOutputPortWidth(S, 0, -2); }, "width -2 is not valid"},
      {"ssSetInputPortWidth", [](auto* S) { sysobj::ssSetInputPortWidth(S, 0, -1); },
       [](const auto& s) { return s.inputs[0].width == -1; },
       [](auto* S) { sysobj::ssSetInputPortWidth(S, 0, -3); }, "width -3 is not valid"},
      {"ssSetOutputPortFrameData",
       [](auto* S) { sysobj::ssSetOutputPortFrameData(S, 0, sysobj::SIGNAL_FRAME_BASED); },
       [](const auto& s) { return s.outputs[0].frame == sysobj::SIGNAL_FRAME_BASED; },
       [](auto* S) { sysobj::ssSetOutputPortFrameData(S, 0, 2); }, "frame setting 2 is not valid"},
      {"ssSetInputPortFrameData",
       [](auto* S) { sysobj::ssSetInputPortFrameData(S, 0, sysobj::SIGNAL_FRAMES_INHERITED); },
       [](const auto& s) { return s.inputs[0].frame == sysobj::SIGNAL_FRAMES_INHERITED; },
       [](auto* S) { sysobj::ssSetInputPortFrameData(S, 0, -2); }, "frame setting -2"},
      {"ssSetOutputPortSampleTime", [](auto* S) { sysobj::ssSetOutputPortSampleTime(S, 0, kInf); },
       [](const auto& s) { return s.outputs[0].sampleTime == kInf; },
       [](auto* S) { sysobj::ssSetOutputPortSampleTime(S, 0, kNaN); },
       "sample time nan is not valid"},
      {"ssSetInputPortSampleTime", [](auto* S) { sysobj::ssSetInputPortSampleTime(S, 0, 0.0); },
       [](const auto& s) { return s.inputs[0].sampleTime == 0.0; },
       [](auto* S) { sysobj::ssSetInputPortSampleTime(S, 0, -2.0); },
       "sample time -2 is not valid"},
      {"ssSetOutputPortOffsetTime", [](auto* S) { sysobj::ssSetOutputPortOffsetTime(S, 0, 0.25); },
       [](const auto& s) { return s.outputs[0].offsetTime == 0.25; },
       [](auto* S) { sysobj::ssSetOutputPortOffsetTime(S, 0, -0.5); }, "offset -0.5 is not valid"},
      {"ssSetInputPortOffsetTime", [](auto* S) { sysobj::ssSetInputPortOffsetTime(S, 0, 0.1); },
       [](const auto& s) { return s.inputs[0].offsetTime == 0.1; },
       [](auto* S) { sysobj::ssSetInputPortOffsetTime(S, 0, kInf); }, "offset inf is not valid"},
      {"ssSetSampleTime", [](auto* S) { sysobj::ssSetSampleTime(S, 0, 0.25); },
       [](const auto& s) { return s.sampleTimes == std::vector<double>{0.25}; },
       [](auto* S) { sysobj::ssSetSampleTime(S, 0, -0.5); }, "sample time -0.5 is not valid"},
      {"ssSetNumSampleTimes", [](auto* S) { sysobj::ssSetNumSampleTimes(S, 2); },
       [](const auto& s) {
         // Growing the list keeps the first sample time and fills the new place with -1.
         return s.sampleTimes == std::vector<double>{0.5, -1.0};
       },
       [](auto* S) { sysobj::ssSetNumSampleTimes(S, 0); }, "at least 1 sample time, not 0"},
      {"ssSetOffsetTime", [](auto* S) { sysobj::ssSetOffsetTime(S, 0, 0.125); },
       [](const auto& s) { return s.offsetTimes == std::vector<double>{0.125}; },
       [](auto* S) { sysobj::ssSetOffsetTime(S, 0, kNaN); }, "offset nan is not valid"},
  };
  for (const SetterCase& c : cases) {
    SCOPED_TRACE(c.function);
    // A fresh block for every case, set up like the fixture's, so that the journal counts below
    // start at zero and no case sees the settings of another.
    Block b("Probe", "model/Probe");
    b.input(Port{}.shape({4, 1}).ts(0.5)).output(Port{}.dynamic());
    b.state().sampleTimes = {0.5};
    c.accepted(b);
    EXPECT_TRUE(c.left(b.state()));
    ASSERT_EQ(b.state().journal.count(c.function), 1u);
    // Taken after the accepted call, so the refused one is measured against what that call left.
    // Just the parts compared below are copied.
    const kelvo::host::BlockState before = [&] {
      kelvo::host::BlockState s;
      s.inputs = b.state().inputs;
      s.outputs = b.state().outputs;
      s.sampleTimes = b.state().sampleTimes;
      return s;
    }();
    // Written out instead of using EXPECT_THROW because the text of the error is checked as well.
    try {
      c.refused(b);
      ADD_FAILURE() << "the host accepted the call";
    } catch (const ArgumentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
      // Searching backwards from position 0 can match at the start alone, so this tests that the
      // text begins with, for example, "model/Probe: ssSetOutputPortWidth(".
      EXPECT_EQ(std::string(e.what()).rfind(std::string("model/Probe: ") + c.function + "(", 0), 0u)
          << e.what();
    }
    EXPECT_EQ(b.state().journal.count(c.function), 2u);  // the refused call is journaled too
    // A refused call leaves the block as it was.
    EXPECT_EQ(b.state().outputs[0].dims, before.outputs[0].dims);
    EXPECT_EQ(b.state().inputs[0].width, before.inputs[0].width);
    EXPECT_EQ(b.state().sampleTimes.size(), before.sampleTimes.size());
  }
  // A port the block does not have is the kit's index error, as for the queries.
  EXPECT_THROW(sysobj::ssSetOutputPortWidth(block, 1, 4), kelvo::host::IndexError);
  // The block has one sample time, so index 1 is just past the end.
  EXPECT_THROW(sysobj::ssSetSampleTime(block, 1, 0.5), kelvo::host::IndexError);
}

TEST_F(BlockSideTest, OffsetsFollowForwardPropagationAndReadBack) {
  // The offset is given on the input port alone; after propagation it must be readable from the
  // output port and from the block's own timing too.
  block.in(0).ts(0.5, 0.25);
  kelvo::host::propagateForward(block);
  EXPECT_EQ(sysobj::ssGetOutputPortOffsetTime(block, 0), 0.25);
  EXPECT_EQ(sysobj::ssGetInputPortOffsetTime(block, 0), 0.25);
  EXPECT_EQ(sysobj::ssGetOffsetTime(block, 0), 0.25);
}

// What a block meets when one of its set-up methods (here setPortSampleTimes) hands the host an
// argument it refuses: the set-up stops with the kit's ArgumentError naming the call and the
// problem.
std::string refusalOf(kelvo::host::Block& b, const kelvo::host::BlockMethods::Method& method) {
  kelvo::host::BlockMethods methods;
  methods.setPortSampleTimes = method;
  try {
    const kelvo::host::SetUpResult r = kelvo::host::runSetUpPhases(b, methods);
    return r.passed() ? "(passed)" : r.describe();
  } catch (const ArgumentError& e) {
    return e.what();
  }
}

// Dimensions whose product leaves an int are refused on either side (four of 65,536 wrap a 64-bit
// product to 0, the width given); a dimension of 0 makes any product 0, which is accepted.
TEST_F(BlockSideTest, DimensionsBeyondAnIntAreRefusedOnBothSides) {
  using Setter = int (*)(sysobj::SysObjAdaptorSFun*, int, const sysobj::DimsInfo_tag*);
  const struct {
    const char* call;
    Setter set;
  } sides[] = {{"ssSetInputPortDimensionInfo", sysobj::ssSetInputPortDimensionInfo},
               {"ssSetOutputPortDimensionInfo", sysobj::ssSetOutputPortDimensionInfo}};
  for (const auto& side : sides) {
    SCOPED_TRACE(side.call);
    Block b("Probe", "model/Probe");
    b.input(Port{}.dynamic()).output(Port{}.dynamic());
    const auto setting = [&](std::vector<int> dims, int width) {
      return [=, set = side.set](sysobj::SysObjAdaptorSFun* S) mutable {
        const sysobj::DimsInfo_T info{width, static_cast<int>(dims.size()), dims.data(), nullptr};
        set(S, 0, &info);
      };
    };
    EXPECT_EQ(refusalOf(b, setting({65536, 65536, 65536, 65536}, 0)),
              std::string("model/Probe: ") + side.call +
                  "(0): the dimensions {65536, 65536, 65536, 65536} give a width beyond an int");
    EXPECT_EQ(refusalOf(b, setting({65536, 32768}, 0)),
              std::string("model/Probe: ") + side.call +
                  "(0): the dimensions {65536, 32768} give a width beyond an int");
    EXPECT_EQ(refusalOf(b, setting({65536, 65536, 65536, 65536, 0}, 0)), "(passed)");
    EXPECT_EQ(refusalOf(b, setting({65536, 32767}, 65536 * 32767)), "(passed)");
  }
}

// An offset is below its discrete period, on a port and on the block; a refused or a read offset
// leaves the block's list of offsets as long as it was.
TEST_F(BlockSideTest, OffsetsStayBelowThePeriodAndKeepTheList) {
  const struct {
    const char* call;
    std::function<void(sysobj::SysObjAdaptorSFun*)> method;
  } cases[] = {
      {"ssSetOffsetTime",
       [](auto* S) {
         sysobj::ssSetSampleTime(S, 0, 0.1);
         sysobj::ssSetOffsetTime(S, 0, 5);
       }},
      {"ssSetOutputPortOffsetTime",
       [](auto* S) {
         sysobj::ssSetOutputPortSampleTime(S, 0, 0.1);
         sysobj::ssSetOutputPortOffsetTime(S, 0, 5);
       }},
      {"ssSetInputPortOffsetTime",
       [](auto* S) {
         sysobj::ssSetInputPortSampleTime(S, 0, 0.1);
         sysobj::ssSetInputPortOffsetTime(S, 0, 0.1);  // at the period: not below it
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    Block b("Probe", "model/Probe");
    b.input(Port{}.ts(-1)).output(Port{}.dynamic());
    const std::string refusal = refusalOf(b, c.method);
    EXPECT_EQ(refusal.rfind(std::string("model/Probe: ") + c.call + "(0): offset ", 0), 0u)
        << refusal;
    EXPECT_NE(refusal.find("is not below the period 0.1"), std::string::npos) << refusal;
  }
  // Below the period, and on a period that is not discrete, an offset is taken.
  EXPECT_EQ(refusalOf(block,
                      [](auto* S) {
                        sysobj::ssSetSampleTime(S, 0, 0.1);
                        sysobj::ssSetOffsetTime(S, 0, 0.05);
                        sysobj::ssSetOutputPortSampleTime(S, 0, -1);
                        sysobj::ssSetOutputPortOffsetTime(S, 0, 5);
                      }),
            "(passed)");
  EXPECT_EQ(block.state().offsetTimes, std::vector<double>{0.05});

  // A test holds three offsets for a block of one sample time.
  block.state().sampleTimes = {0.5};
  block.state().offsetTimes = {0.25, 0.125, 0.0625};
  EXPECT_EQ(sysobj::ssGetOffsetTime(block, 0), 0.25);
  EXPECT_THROW(sysobj::ssSetOffsetTime(block, 0, 1.0), ArgumentError);
  EXPECT_THROW(sysobj::ssGetOffsetTime(block, 1), kelvo::host::IndexError);
  EXPECT_EQ(block.state().offsetTimes, (std::vector<double>{0.25, 0.125, 0.0625}));
  sysobj::ssSetOffsetTime(block, 0, 0.375);
  EXPECT_EQ(block.state().offsetTimes, (std::vector<double>{0.375, 0.125, 0.0625}));
}

TEST(JournalComparison, TreatsNaNAsEqualToNaN) {
  // By the rules of floating point NaN is not equal to itself, so a plain comparison would call
  // two identical journals different once a NaN was recorded.
  const HostCall nan{"ssGetSampleTime", 0, kNaN};
  EXPECT_EQ(nan, nan);
  // Treating NaN as equal to NaN must not loosen the rest: another value or another index still
  // makes the calls differ.
  EXPECT_NE(nan, (HostCall{"ssGetSampleTime", 0, 0.5}));
  EXPECT_NE(nan, (HostCall{"ssGetSampleTime", 1, kNaN}));
  Block a;
  Block b;
  for (Block* x : {&a, &b}) {
    x->state().sampleTimes = {kNaN};
    sysobj::ssGetSampleTime(*x, 0);
  }
  EXPECT_TRUE(a.state().journal == b.state().journal);
  // One more call on b alone: the journals agree up to here, and the extra entry must be enough to
  // tell them apart.
  sysobj::ssGetSampleTime(b, 0);
  EXPECT_FALSE(a.state().journal == b.state().journal);
}

TEST_F(BlockSideTest, LedgerMarkListsAndReleasesWhatWasLeftAfterIt) {
  // Acquired before the mark and kept alive through the test, so it shows whether listing and
  // releasing stop at the mark.
  const kelvo::host::ArrayPtr before(kelvo::host::makeDouble({1}));
  const kelvo::host::LedgerMark mark = kelvo::host::ledgerMark();
  // A leaked allocation, text, diagnostic, and a cell with an element: the element goes with it.
  utMalloc(24);
  ostArray text = kelvo::host::makeChar("abc");
  api::ostArrayToString(text);
  // The character array is given back at once while the text made from it stays, so the array
  // counts as acquired but not as held.
  api::ostDestroyArray(text);
  brsvCreateDiagnosticFromMessageID(dspshared::system::memoryAllocationFailed());
  kelvo::host::makeCell({kelvo::host::makeDouble({1, 2})});
  // Counts what was acquired, released or not: the character array, the cell and its element.
  EXPECT_EQ(kelvo::host::acquiredSince(mark, kelvo::host::Resource::Array), 3);
  EXPECT_EQ(kelvo::host::acquiredSince(mark, kelvo::host::Resource::Diagnostic), 1);
  const std::vector<kelvo::host::HeldObject> held = kelvo::host::heldSince(mark);
  // The allocation, the text, the diagnostic, the cell and its element. The list is in order of
  // acquisition, so the allocation comes first.
  ASSERT_EQ(held.size(), 5u);
  EXPECT_EQ(held[0].describe().rfind("allocation of 24 bytes", 0), 0u) << held[0].describe();
  // The element is counted among the five although the cell owns it. It must not be released a
  // second time after its cell.
  EXPECT_EQ(kelvo::host::releaseHeldSince(mark).size(), 5u);
  EXPECT_TRUE(kelvo::host::heldSince(mark).empty());
  // What was acquired before the mark stays.
  EXPECT_EQ(kelvo::host::heldSinceReset().size(), 1u);
}

// A block whose set-up takes host memory and gives it back, and raises when refused.
void allocatingSetup(sysobj::SysObjAdaptorSFun* S) {
  // A refused request raises inside brMalloc, so the line that frees the block is reached just
  // when there is one to free.
  void* p = KelvoSimCommon::brMalloc(S, 16);
  KelvoSimCommon::brFree(p);
}

TEST_F(BlockSideTest, SweepOverSetUpSeesTheDiagnosticThePhaseRunnerCaught) {
  kelvo::host::BlockMethods methods;
  // The other phases stay empty, so this one allocation is the set-up's only acquisition that the
  // sweep can refuse.
  methods.setPortDimensions = allocatingSetup;
  // Builds a new block when called, so a run does not start from the state that an earlier, failed
  // one left behind.
  const auto build = [] {
    auto b = std::make_unique<Block>("Probe", "model/Probe");
    b->input(Port{}.shape({4, 1})).output(Port{}.dynamic());
    b->param(kelvo::host::makeDouble({2}));
    return b;
  };
  std::vector<std::string> outcomes;
  const int runs = kelvo::test::sweepSetUpFailures(build, methods, [&](const auto& o) {
    if (o.raised) {
      // The phase's name takes the place of the running method in the identifier, after the
      // block's class.
      EXPECT_EQ(o.raised->identifier, "Probe/setPortDimensions");
      outcomes.push_back(o.phase + " raised " + o.raised->key());
    } else {
      // "returned" would mean that a run with a refusal finished as if nothing had happened; the
      // expected list below has no such entry.
      outcomes.push_back(o.outOfMemory ? "out of memory" : "returned");
    }
  });
  // One acquisition refused in two ways makes two runs: once by itself, and once with everything
  // after it refused too.
  EXPECT_EQ(runs, 2);
  // Alone, the refused allocation raises; from it on, the diagnostic cannot be made either.
  EXPECT_EQ(outcomes, (std::vector<std::string>{"setPortDimensions raised memoryAllocationFailed",
                                                "out of memory"}));
}

}  // namespace
