// The host's data type table: built-in types and their sizes.

#include "sysobj/adaptor.h"

namespace sysobj {

int ssGetDataTypeSize(SysObjAdaptorSFun*, int id) {
  static constexpr int kBuiltInSizes[] = {8, 4, 1, 1, 2, 2, 4, 4, 1};
  if (id >= 0 && id < 9) return kBuiltInSizes[id];
  return 0;
}

}  // namespace sysobj
