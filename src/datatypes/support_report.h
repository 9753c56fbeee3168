// The diagnostics of the data type support check: a dedicated message for the common support masks,
// otherwise a generic message that lists the supported type groups as rendered fragments.
#pragma once

#include <string>
#include <vector>

#include "kelvo_sim_common/datatypes.h"

namespace KelvoSimCommon::detail {

// Type class of a scaled double met by a mask that holds neither scaled-double bit.
inline constexpr unsigned int kScaledDoubleOutsideMask = 0x6000;

// Raises the dedicated message of `mask` when it has one, else the generic list message. The type
// class picks the scaled-double wordings. Never returns.
[[noreturn]] void reportUnsupportedDataType(BlockAdaptor* S, IODirection direction,
                                            unsigned int mask, unsigned int typeClass,
                                            const std::string& labelPrefix);
[[noreturn]] void reportUnsupportedDataTypeList(BlockAdaptor* S, IODirection direction,
                                                unsigned int mask, unsigned int typeClass,
                                                const std::string& labelPrefix);
// Renders the fragment of type group `order` (0 to 18) and appends it; a larger order appends
// nothing.
void appendSupportedTypeFragment(std::vector<std::u16string>& fragments, unsigned int order);

}  // namespace KelvoSimCommon::detail
