/// @file
/// Diagnostics: how the library reports failures and warnings. Every failure is a message
/// identifier (catalog, key, arguments; see messages.h) that dspError turns into a host diagnostic
/// attributed to the block's System object class and running method. The host's catalog supplies
/// the text.
#pragma once

#include <exception>
#include <string>

#include "foundation/core/except.h"
#include "kelvo_sim_common/export.h"
#include "kelvo_sim_common/messages.h"
#include "resource_core/base_msg_id.h"
#include "sysobj/adaptor.h"

namespace KelvoSimCommon {

/// Raises `msg` as a host exception for block S; never returns. First resets the block's simulation
/// status to 0 unless it is 3. The exception's identifier is "Class/method", or "Class" alone while
/// the host runs "parenReference" or "__base_function".
[[noreturn]] KSC_API void dspError(sysobj::SysObjAdaptorSFun* S,
                                   const resource_core::BaseMsgID& msg);

/// Reports `msg` as a host warning and returns; the simulation status is not touched.
KSC_API void dspWarning(const resource_core::BaseMsgID& msg);

/// Issues the plain-text warning "text (block path)" under `warningId`, or without an identifier
/// when it is null. The text is shown literally: a '%' in it or in the path is not a directive.
KSC_API void dspWarn(sysobj::SysObjAdaptorSFun* S, const char* text, const char* warningId);

}  // namespace KelvoSimCommon

namespace foundation::core::except {

/// Message exception: the form in which the library raises a message directly instead of through
/// dspError (the build information hook's failure and the size overflow "p64bitsize"). Catchable as
/// IMsgIDException, IUserException, IException, std::exception and boost::exception.
template <class M, class StdBase = std::exception>
class KSC_TEMPLATE_API Exception : public IMsgIDException, public StdBase {
 public:
  explicit Exception(const M& msg) : msg_(msg), errorId_(IMsgIDException::get_error_id(msg_)) {}

  Exception* clone() const override { return new Exception(*this); }
  [[noreturn]] void rethrow() const override { throw *this; }
  ~Exception() noexcept override = default;
  const char* what() const noexcept override { return IException::what(); }
  std::u16string convert_str(const std::string& s) const override {
    return IUserException::convert_str(s);
  }
  std::string convert_str(const std::u16string& s) const override {
    return IUserException::convert_str(s);
  }
  std::u16string ToUstringImpl() const override { return IUserException::ToUstringImpl(); }
  std::string getErrorId() const override { return errorId_; }
  std::u16string GetUnicodeMessageTxt() const override {
    return IMsgIDException::GetUnicodeMessageTxt();
  }
  resource_core::BaseMsgID getMsgID() const override { return msg_; }
  const M& message() const { return msg_; }

 private:
  M msg_;
  std::string errorId_;
};

// The message exceptions the library throws, defined once inside it: their member functions,
// vtables and typeinfo are exported, so a block catches exactly the type the library threw.
// (MinGW's gcc exports only their vtables and typeinfo, not the inline members of an explicit
// instantiation, so there a block instantiates its own copies; a handler matches by type name.)
#if KSC_IMPORTS_INSTANTIATIONS
extern template class KSC_API Exception<dspshared::system::errorInDspModifyBuildInfo>;
extern template class KSC_API Exception<Ostrel::legacy_two_part::p64bitsize>;
extern template class KSC_API Exception<dspshared::system::invalidParameter>;
extern template class KSC_API Exception<dspshared::system::settingNotBinary>;
extern template class KSC_API Exception<dspshared::system::settingNotInRange>;
#endif

}  // namespace foundation::core::except
