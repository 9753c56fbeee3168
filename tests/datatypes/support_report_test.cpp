// The wording the data type support report takes for a rejected scaled double, by the type class it
// is given: signed (0x2000), unsigned (0x4000), or met by a mask without scaled-double bits
// (0x6000). The support check hands over 0x6000 for every mask without those bits, so the signed
// and unsigned classes reach a dedicated mask only here, where the report is called directly.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brsv_services.h"
#include "datatypes/support_report.h"
#include "kelvo_host/gtest.h"

namespace KelvoSimCommon::detail {
namespace {

struct Row {
  unsigned int mask;
  unsigned int typeClass;
  std::string inKey;  // the output key has "out" in place of "in"
  std::vector<const char*> fragments;
};

// clang-format off
const Row kRows[] = {
    // The eight dedicated masks with a scaled-double wording take it for every scaled double.
    {0x0257, 0x2000, "inDataTypeSDblNotFloatSIntSFixpt", {}},
    {0x0257, 0x4000, "inDataTypeSDblNotFloatSIntSFixpt", {}},
    {0x0257, 0x6000, "inDataTypeSDblNotFloatSIntSFixpt", {}},
    {0x02FF, 0x2000, "inDataTypeSDblNotFloatIntSFixpt", {}},
    {0x02FF, 0x4000, "inDataTypeSDblNotFloatIntSFixpt", {}},
    {0x06FC, 0x2000, "inDataTypeSDblNotIntFixpt", {}},
    {0x06FC, 0x4000, "inDataTypeSDblNotIntFixpt", {}},
    {0x06FD, 0x2000, "inDataTypeSDblNotDblIntFixpt", {}},
    {0x06FD, 0x4000, "inDataTypeSDblNotDblIntFixpt", {}},
    {0x06FF, 0x2000, "inDataTypeSDblNotFloatIntFixpt", {}},
    {0x06FF, 0x4000, "inDataTypeSDblNotFloatIntFixpt", {}},
    {0x07FC, 0x2000, "inDataTypeSDblNotBoolIntFixpt", {}},
    {0x07FC, 0x4000, "inDataTypeSDblNotBoolIntFixpt", {}},
    {0x07FD, 0x2000, "inDataTypeSDblNotDblBoolIntFixpt", {}},
    {0x07FD, 0x4000, "inDataTypeSDblNotDblBoolIntFixpt", {}},
    {0x07FF, 0x2000, "inDataTypeSDblNotFloatBoolIntFixpt", {}},
    {0x07FF, 0x4000, "inDataTypeSDblNotFloatBoolIntFixpt", {}},
    {0x07FF, 0x8, "inDataTypeNotFloatBoolIntFixpt", {}},
    // The mask with the signed scaled double: only an unsigned one takes the other wording.
    {0x2257, 0x4000, "inDataTypeUSDblNotFloatSIntSFixpt", {}},
    {0x2257, 0x2000, "inDataTypeNotFloatSIntSFixpt", {}},
    {0x2257, 0x6000, "inDataTypeNotFloatSIntSFixpt", {}},
    // Dedicated masks without a scaled-double wording keep their key.
    {0x0003, 0x2000, "inDataTypeNotFloat", {}},
    {0x66FF, 0x4000, "inDataTypeNotFloatIntFixpt", {}},
    // Listed masks: the wording names the scaled double the mask lacks.
    {0x0003, 0x2000, "inDataTypeNotSupportedSsd1", {"mapAllFloat"}},
    {0x0003, 0x4000, "inDataTypeNotSupportedUsd1", {"mapAllFloat"}},
    {0x0003, 0x6000, "inDataTypeNotSupportedSd1", {"mapAllFloat"}},
    {0x2003, 0x6000, "inDataTypeNotSupportedSd1", {"mapAllFloat"}},
    {0x4003, 0x6000, "inDataTypeNotSupportedSd1", {"mapAllFloat"}},
    // ... and the plain wording when the mask holds the rejected kind.
    {0x2003, 0x2000, "inDataTypeNotSupported", {"mapAllFloat"}},
    {0x4003, 0x4000, "inDataTypeNotSupported", {"mapAllFloat"}},
    {0x6003, 0x6000, "inDataTypeNotSupported", {"mapAllFloat"}},
    {0x6005, 0x6000, "inDataTypeNotSupported2", {"mapAllDouble", "mapAllSInt8"}},
};
// clang-format on

class SupportReportTest : public kelvo::test::HostTest {};

TEST_F(SupportReportTest, ScaledDoubleWordingFollowsTheTypeClass) {
  for (const Row& row : kRows) {
    // Rows with fragments call the list report directly: 0x0003 has a dedicated message too.
    const bool listed = !row.fragments.empty();
    for (IODirection direction : {IO_DIRECTION_INPUT, IO_DIRECTION_OUTPUT}) {
      const std::string key =
          direction == IO_DIRECTION_INPUT ? row.inKey : "out" + row.inKey.substr(2);
      SCOPED_TRACE(key + ", mask " + std::to_string(row.mask) + ", class " +
                   std::to_string(row.typeClass));
      kelvo::host::Block b;
      std::vector<resource_core::MsgArgument> expected{std::string("Gain ")};
      for (const char* f : row.fragments)
        expected.emplace_back(brsvGetMessageFromMessageIDAsUString(
            resource_core::BaseMsgID("dspshared:blockmessagefragment", f), true));
      const kelvo::host::Raised r = kelvo::test::raisedBy([&] {
        if (listed)
          reportUnsupportedDataTypeList(b, direction, row.mask, row.typeClass, "Gain ");
        else
          reportUnsupportedDataType(b, direction, row.mask, row.typeClass, "Gain ");
      });
      EXPECT_EQ(r.key(), key) << kelvo::test::describe(r);
      EXPECT_EQ(r.msg.arguments(), expected) << kelvo::test::describe(r);
    }
  }
}

}  // namespace
}  // namespace KelvoSimCommon::detail
