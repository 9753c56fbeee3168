// Raising a message exception directly, for the failures that do not go through dspError.
#pragma once

#include "kelvo_sim_common/diagnostics.h"
#include "matrix/ost_array.h"

namespace KelvoSimCommon::detail {

// Throws the message exception of M. With `legacyHook` the exception is first handed to the host
// array library's legacy error hook, which may raise it in the host's own way.
template <class M>
[[noreturn]] void raiseMessageException(const M& msg, bool legacyHook) {
  const foundation::core::except::Exception<M> error(msg);
  if (legacyHook) matrix::detail::do_legacy_ost_error(error);
  throw error;
}

}  // namespace KelvoSimCommon::detail
