// Scope-bound owners for everything the library takes from the host, so that a raised diagnostic
// releases it on the way out.
#pragma once

#include <memory>

#include "brsv_services.h"
#include "matrix/ost_array.h"
#include "ut/utility.h"

namespace KelvoSimCommon::detail {

struct HostArrayDeleter {
  void operator()(ostArray a) const {
    matrix::detail::noninlined::ost_array_api::ostDestroyArray(a);
  }
};
using HostArray = std::unique_ptr<ostArray_tag, HostArrayDeleter>;

struct HostTextDeleter {
  void operator()(char* t) const { matrix::detail::noninlined::ost_array_api::ostFree(t); }
};
using HostText = std::unique_ptr<char, HostTextDeleter>;

struct HostDiagnosticDeleter {
  void operator()(brsvDiagnosticImpl* d) const { brsvDestroyDiagnostic(d); }
};
using HostDiagnostic = std::unique_ptr<brsvDiagnosticImpl, HostDiagnosticDeleter>;

struct HostMemoryDeleter {
  void operator()(void* p) const { utFree(p); }
};
template <class T = void>
using HostMemory = std::unique_ptr<T, HostMemoryDeleter>;

}  // namespace KelvoSimCommon::detail
