// The library's instantiations of the message exception (declared in diagnostics.h).
#include "kelvo_sim_common/diagnostics.h"

namespace foundation::core::except {

template class Exception<dspshared::system::errorInDspModifyBuildInfo>;
template class Exception<Ostrel::legacy_two_part::p64bitsize>;
template class Exception<dspshared::system::invalidParameter>;
template class Exception<dspshared::system::settingNotBinary>;
template class Exception<dspshared::system::settingNotInRange>;

}  // namespace foundation::core::except
