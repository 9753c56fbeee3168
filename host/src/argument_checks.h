// The host's checks on what a block sets through the ss interface: each refuses an argument off
// the host's lists with an ArgumentError naming the block, the call and the index.
#pragma once

#include <string>
#include <string_view>

#include "kelvo_host/block.h"
#include "sysobj/adaptor.h"

namespace kelvo::host::detail {

[[noreturn]] void refuse(const BlockState& block, std::string_view call, int index,
                         const std::string& problem);

// A width of at least 0, or -1 for a dynamically sized port.
void checkWidth(const BlockState& block, std::string_view call, int port, int width);
// 1 frame-based, 0 sample-based or -1 inherited.
void checkFrameData(const BlockState& block, std::string_view call, int port, int frame);
// -1 inherited, 0 continuous, inf constant, or a finite period above 0.
void checkPeriod(const BlockState& block, std::string_view call, int index, double period);
// Finite, at least 0, and below `period` when that is a discrete period (finite, above 0).
void checkOffset(const BlockState& block, std::string_view call, int index, double offset,
                 double period);
// A dimension record: at least one dimension, each at least 0 or -1, and a width that is their
// product (-1 when any is -1) and fits an int. Answers the record, checked.
const sysobj::DimsInfo_tag& checkDimensionInfo(const BlockState& block, std::string_view call,
                                               int port, const sysobj::DimsInfo_tag* info);

}  // namespace kelvo::host::detail
