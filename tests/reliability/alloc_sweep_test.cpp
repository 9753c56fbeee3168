// Every exported function that acquires from the host, swept over refused acquisitions: each run
// raises the documented diagnostic (or gives the documented null answer) and leaves nothing behind.
// The build information hook's sweep lives with its own tests (it binds process-wide state).

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "failure_sweep.h"
#include "kelvo_sim_common/services.h"

namespace KelvoSimCommon {
namespace {

using kelvo::host::Block;
using kelvo::test::expectOutOfMemory;
using kelvo::test::sweepAcquisitionFailures;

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
  };
}

class AllocationSweep : public kelvo::test::HostTest {};

TEST_F(AllocationSweep, EveryAcquiringFunctionFailsCleanly) {
  for (const SweepRow& row : sweepTable()) {
    SCOPED_TRACE(row.name);
    Block block("Swept", "model/Swept");
    sweepAcquisitionFailures([&] { row.call(block); }, row.check);
  }
}

}  // namespace
}  // namespace KelvoSimCommon
