// Every exported function that acquires from the host, swept over refused acquisitions: each run
// raises the documented diagnostic (or gives the documented null answer) and leaves nothing behind.
// The build information hook's sweep lives with its own tests (it binds process-wide state).

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

#include "kelvo_host/datatypes.h"
#include "kelvo_host/gtest.h"
#include "kelvo_sim_common/block_helpers.h"
#include "kelvo_sim_common/datatypes.h"
#include "kelvo_sim_common/exchange.h"
#include "kelvo_sim_common/fixpt.h"
#include "kelvo_sim_common/param_checker.h"
#include "kelvo_sim_common/params.h"
#include "kelvo_sim_common/services.h"

namespace KelvoSimCommon {
namespace {

using kelvo::host::Block;
using kelvo::test::expectOutOfMemory;
using kelvo::test::sweepAcquisitionFailures;

// Runs a call whose normal outcome is the diagnostic `key`: that outcome counts as completing. Any
// other diagnostic (a refused allocation's) passes on to the sweep's check.
std::function<void(Block&)> raising(const char* key, const std::function<void(Block&)>& call) {
  // The returned function owns a copy of `call` but holds `key` only as a pointer, so `key` must
  // outlive it. The callers pass string literals.
  return [key, call](Block& b) {
    try {
      call(b);
    } catch (const foundation::core::except::IMsgIDException& e) {
      if (e.getMsgID().key() == key) return;
      throw;
    }
    // Reached only when `call` returned normally, so the expected diagnostic never came. It is
    // thrown outside the try block and therefore cannot be swallowed by the handler above.
    throw std::logic_error(std::string("expected ") + key);
  };
}

// A registered type the host can neither convert from nor into.
int unconvertibleType() {
  // Registered anew on each use. The rows call this inside the swept function, so registration is
  // repeated in every run.
  const int id = kelvo::host::registerType(kelvo::host::fixpt(true, 16, 0));
  kelvo::host::refuseConversions(id);
  return id;
}

const double kRow[] = {1, 2, 3};

// Makes the real double row kRow a complex run-time parameter "rtp" of type dstId.
void createComplexRow(BlockAdaptor* S, int dstId) {
  // The dimensions must describe exactly the elements of kRow: 1 x 3 = 3 values.
  int dims[] = {1, 3};
  ConvertDTypeAndCreateRTP(S, kRow, 2, dims, 0, 0, 0, "rtp", dstId, 1, 0, 0, nullptr);
}

const resource_core::BaseMsgID kPrompt("exampleblocks:dialog", "wordLength");

// One swept function. `call` runs many times on the same block, so it has to be repeatable and
// must free whatever it acquires, also when it leaves by an exception.
struct SweepRow {
  const char* name;
  std::function<void(Block&)> call;
  kelvo::test::SweepCheck check;
};

std::vector<SweepRow> sweepTable() {
  return {
      {"brMalloc", [](Block& b) { brFree(brMalloc(b, 64)); }, expectOutOfMemory()},
      {"brCalloc", [](Block& b) { brFree(brCalloc(b, 8, 8)); }, expectOutOfMemory()},
      {"brRealloc",
       [](Block& b) {
         void* p = brMalloc(b, 8);
         std::memset(p, 1, 8);
         try {
           p = brRealloc(b, p, 4096);
         } catch (...) {
           brFree(p);  // a refused resize leaves the old block with the caller
           throw;
         }
         brFree(p);
       },
       expectOutOfMemory()},
      {"dspParam over a logical value",
       raising("settingNotBuiltIn", [](Block& b) { dspParam p(b, 1, kPrompt); }),
       expectOutOfMemory()},
      {"checker in report mode",
       raising("settingWrong2",
               [](Block& b) {
                 dspGetWordLengthChecker(static_cast<ProductPrefix>(15), 2, 128)
                     .check(b, 0, kPrompt, PARAM_ERROR_REPORT, PARAM_CONDITION_ALWAYS);
               }),
       expectOutOfMemory()},
      {"two-input signed sum rule",
       [](Block& b) {
         unsigned int w = 0;
         int f = 0;
         dspComputeAccumInternalRuleAsTwoInputSignedSum(b, &w, &f, 16, 4, 12, 6, FXP_ROUND_NEAREST,
                                                        FXP_OVERFLOW_WRAP);
       },
       expectOutOfMemory()},
      {"compiled fixed-point information",
       [](Block& b) {
         const int sfix16 = kelvo::host::registerType(kelvo::host::fixpt(true, 16, 12));
         const int ufix8 = kelvo::host::registerType(kelvo::host::fixpt(false, 8, 0));
         kelvo::host::ArrayPtr info(
             dspGetCompiledFixedPointInfoStruct(b, {{"coeffs", sfix16}, {"acc", ufix8}}));
       },
       expectOutOfMemory()},
      {"CreateNewDataPtrFromOstArray converting",
       [](Block& b) {
         brFree(CreateNewDataPtrFromOstArray(b, sysobj::ssGetSFcnParam(b, 0), "p", 1));
       },
       expectOutOfMemory()},
      {"CreateNewDataPtrFromOstArray, refused conversion",
       raising("ostArrayCannotConvertType",
               [](Block& b) {
                 const int id = kelvo::host::registerType(
                     kelvo::host::DataType{}.mode(FXP_DT_DOUBLE).word(64));
                 kelvo::host::refuseConversions(id);
                 CreateNewDataPtrFromOstArray(b, sysobj::ssGetSFcnParam(b, 0), "p", id);
               }),
       expectOutOfMemory()},
      {"_convertInputSignalToDouble",
       [](Block& b) {
         const std::int8_t data[] = {1, 2, 3, 4, 5, 6};
         brFree(_convertInputSignalToDouble(b, 1, data));
       },
       expectOutOfMemory()},
      {"ConvertDTypeAndCreateRTP, converted and made complex",
       [](Block& b) { createComplexRow(b, 1); }, expectOutOfMemory()},
      {"ConvertDTypeAndCreateRTP, wide dimensions",
       [](Block& b) {
         unsigned long long dims[] = {1, 3};
         ConvertDTypeAndCreateRTP(b, kRow, 2, dims, 0, 0, 0, "rtp", 1, 1, 0, 0, nullptr);
       },
       expectOutOfMemory()},
      {"ConvertDTypeAndCreateRTP, refused conversion",
       raising("dataTypeCannotNegate", [](Block& b) { createComplexRow(b, unconvertibleType()); }),
       expectOutOfMemory()},
      {"ConvertDTypeAndUpdateRTP",
       [](Block& b) {
         createComplexRow(b, 1);
         ConvertDTypeAndUpdateRTP(b, 0, kRow, 0, 0);
         b.state().runTimeParams.clear();
       },
       expectOutOfMemory()},
      {"createRunTimeParamFromDialog",
       [](Block& b) {
         createRunTimeParamFromDialog(b, "rtp", 0, 1);
         b.state().runTimeParams.clear();
       },
       expectOutOfMemory()},
      {"updateRunTimeParamFromDialog",
       [](Block& b) {
         createRunTimeParamFromDialog(b, "rtp", 0, 1);
         updateRunTimeParamFromDialog(b, 0, 0);
         b.state().runTimeParams.clear();
       },
       expectOutOfMemory()},
      {"negate_any_data_type, refused conversion",
       raising("dataTypeCannotNegate",
               [](Block& b) {
                 std::int16_t v = 1;
                 negate_any_data_type(b, unconvertibleType(), &v);
               }),
       expectOutOfMemory()},
  };
}

// Adds nothing to HostTest, whose constructor resets the host and whose destructor checks for
// leftovers after the test body's locals are gone.
class AllocationSweep : public kelvo::test::HostTest {};

TEST_F(AllocationSweep, EveryAcquiringFunctionFailsCleanly) {
  for (const SweepRow& row : sweepTable()) {
    SCOPED_TRACE(row.name);
    // A fresh block for each row keeps one row's parameters out of the next. Within a row, all
    // runs share this block.
    Block block("Swept", "model/Swept");
    // Parameter 0 is the double column {2.5, 3} that the conversion rows read. Parameter 1 is the
    // logical value that the dspParam row expects to be rejected.
    block.param(kelvo::host::makeDouble({2.5, 3}, {2, 1})).param(kelvo::host::makeLogical({true}));
    // Takes index 0, so that the complex port added next becomes port 1.
    block.input(kelvo::host::Port{}.type(BUILTIN_DTYPE_INT16));
    block.input(kelvo::host::Port{}
                    .type(BUILTIN_DTYPE_INT8)
                    .complex(sysobj::SIGNAL_COMPLEX)
                    .setWidth(3));  // port 1: complex int8
    // The returned count can be ignored, since the sweep itself fails the test when no failure was
    // injected.
    sweepAcquisitionFailures([&] { row.call(block); }, row.check);
  }
}

}  // namespace
}  // namespace KelvoSimCommon
