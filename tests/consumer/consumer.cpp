// Builds one block in the stand-in host and asks the installed library about it: a port predicate,
// a raised diagnostic, build information that reaches the installed code-generation module, and
// message exceptions thrown straight out of the library. Checks that the package, the headers and
// the library are one version (KSC_PACKAGE_VERSION is the version CMake's package or pkg-config
// reported).
#include <cxxabi.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <typeinfo>

#include "kelvo_host/build_info.h"
#include "kelvo_host/host.h"
#include "kelvo_sim_common/kelvo_sim_common.h"
#include "kelvo_sim_common/version.h"

namespace except = foundation::core::except;

// True when raise() throws something that a handler for Base catches.
template <class Base, class Raise>
bool caughtAs(const Raise& raise) {
  try {
    raise();
  } catch (const Base&) {
    return true;
  } catch (...) {
  }
  return false;
}

// True when raise() throws the message exception of M carrying `key`, and a handler for its exact
// type sees the very typeinfo object the library threw (the library's one instantiation, not a
// copy made here), and each of its bases catches it too.
template <class M, class Raise>
bool throwsMessageException(const Raise& raise, const std::string& key) {
  using Error = except::Exception<M>;
  bool exact = false;
  try {
    raise();
  } catch (const Error& e) {
#if KSC_IMPORTS_INSTANTIATIONS
    // The library's own typeinfo: the very object, not an equal copy.
    const bool libraryType = abi::__cxa_current_exception_type() == &typeid(Error);
#else
    // This program instantiated its own copy (see export.h); the types are equal by name.
    const bool libraryType = *abi::__cxa_current_exception_type() == typeid(Error);
#endif
    exact = libraryType && e.getMsgID().key() == key;
  } catch (...) {
  }
  return exact && caughtAs<except::IMsgIDException>(raise) &&
         caughtAs<except::IUserException>(raise) && caughtAs<except::IException>(raise) &&
         caughtAs<std::exception>(raise) && caughtAs<boost::exception>(raise);
}

int main() {
  kelvo::host::Block block("Consumer", "model/Consumer");
  block.input(kelvo::host::Port{}.shape({4, 1}).frames(sysobj::SIGNAL_FRAME_BASED));
  const bool frames = KelvoSimCommon::isInputFrameBased(block, 0) == 1;
  const auto raised = kelvo::host::captureRaised(
      [&] { KelvoSimCommon::dspError(block, dspshared::system::memoryAllocationFailed()); });

  // The host's own pass-through "dspModifyBuildInfo" hands the entries on; the module records
  // the call it receives.
  kelvo::host::BuildInfo info;
  KelvoSimCommon::modifyBuildInfo("Consumer", "model/Consumer", "", nullptr, nullptr, nullptr,
                                  nullptr, &info);
  const bool codegen = info.calls.size() == 1;

  const bool versions = std::strcmp(KSC_VERSION_STRING, kelvo_sim_common_version) == 0 &&
                        std::strcmp(KSC_VERSION_STRING, KSC_PACKAGE_VERSION) == 0;

  // A dimension beyond 32 bits, and a host function that fails.
  const auto tooWide = [&] {
    unsigned long long dims[] = {1ULL << 32};
    const double value = 0;
    KelvoSimCommon::ConvertDTypeAndCreateRTP(block, &value, 1, dims, 0, 0, 0, "wide", -1, -1, 0, 0,
                                             nullptr);
  };
  kelvo::host::registerOstrelFunction("dspModifyBuildInfo",
                                      [](int, ostArray*, int, ostArray*) { return 1; });
  const auto hookFails = [&] {
    KelvoSimCommon::modifyBuildInfo("Consumer", "model/Consumer", "", nullptr, nullptr, nullptr,
                                    nullptr, &info);
  };
  const bool exceptions =
      throwsMessageException<Ostrel::legacy_two_part::p64bitsize>(tooWide, "p64bitsize") &&
      throwsMessageException<dspshared::system::errorInDspModifyBuildInfo>(
          hookFails, "errorInDspModifyBuildInfo");

  std::printf(
      "frame-based: %s; raised: %s; code-generation module reached: %s; version: package %s, "
      "headers %s, library %s; message exceptions caught by type and base: %s\n",
      frames ? "yes" : "no", raised ? raised->key().c_str() : "none", codegen ? "yes" : "no",
      KSC_PACKAGE_VERSION, KSC_VERSION_STRING, kelvo_sim_common_version, exceptions ? "yes" : "no");
  const bool diagnostic = raised && raised->key() == "memoryAllocationFailed";
  return frames && diagnostic && codegen && versions && exceptions ? 0 : 1;
}
