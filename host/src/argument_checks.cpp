// The host's checks on what a block sets: widths, frame settings, sample times, offsets and
// dimension records.

#include "argument_checks.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvo::host::detail {

namespace {
std::string number(double v) { return fmt::format("{}", v); }
}  // namespace

void refuse(const BlockState& block, std::string_view call, int index, const std::string& problem) {
  throw ArgumentError(block.path, std::string(call), index, problem);
}

void checkWidth(const BlockState& block, std::string_view call, int port, int width) {
  if (width < -1)
    refuse(block, call, port,
           "width " + std::to_string(width) +
               " is not valid (at least 0, or -1 for dynamically sized)");
}

void checkFrameData(const BlockState& block, std::string_view call, int port, int frame) {
  if (frame < -1 || frame > 1)
    refuse(block, call, port,
           "frame setting " + std::to_string(frame) +
               " is not valid (1 frame-based, 0 sample-based, -1 inherited)");
}

void checkPeriod(const BlockState& block, std::string_view call, int index, double period) {
  if (period == -1.0 || period == 0.0 || period == HUGE_VAL ||
      (std::isfinite(period) && period > 0))
    return;
  refuse(block, call, index,
         "sample time " + number(period) +
             " is not valid (-1 inherited, 0 continuous, inf constant, or a period above 0)");
}

void checkOffset(const BlockState& block, std::string_view call, int index, double offset,
                 double period) {
  if (!std::isfinite(offset) || offset < 0)
    refuse(block, call, index, "offset " + number(offset) + " is not valid (finite, at least 0)");
  if (std::isfinite(period) && period > 0 && offset >= period)
    refuse(block, call, index,
           "offset " + number(offset) + " is not below the period " + number(period));
}

const sysobj::DimsInfo_tag& checkDimensionInfo(const BlockState& block, std::string_view call,
                                               int port, const sysobj::DimsInfo_tag* info) {
  if (info == nullptr) refuse(block, call, port, "the dimension record is null");
  if (info->numDims < 1 || info->dims == nullptr)
    refuse(block, call, port,
           "the record holds " + std::to_string(info->numDims) +
               " dimensions (at least 1, with a list of them)");
  checkWidth(block, call, port, info->width);
  // The product, held just above the largest int once beyond it, so that it never overflows; a
  // dimension of 0 makes it 0 whatever the others are.
  constexpr long long kBeyond = std::numeric_limits<int>::max() + 1LL;
  long long product = 1;
  bool open = false;
  for (int k = 0; k < info->numDims; ++k) {
    const int d = info->dims[k];
    if (d == -1) {
      open = true;
    } else if (d < 0) {
      refuse(block, call, port,
             "dimension " + std::to_string(k) + " is " + std::to_string(d) +
                 " (at least 0, or -1 for dynamically sized)");
    } else {
      product = std::min(product * d, kBeyond);
    }
  }
  if (product == kBeyond) {
    std::string shown;
    for (int k = 0; k < info->numDims; ++k)
      shown += (k == 0 ? "" : ", ") + std::to_string(info->dims[k]);
    refuse(block, call, port, "the dimensions {" + shown + "} give a width beyond an int");
  }
  if (open ? info->width != -1 : product != info->width)
    refuse(block, call, port,
           "width " + std::to_string(info->width) + " does not fit the dimensions (" +
               (open ? std::string("-1 for a dynamically sized one") : std::to_string(product)) +
               ")");
  return *info;
}

}  // namespace kelvo::host::detail
