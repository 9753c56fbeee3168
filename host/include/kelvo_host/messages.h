/// @file
/// Test kit: diagnostics and warnings raised through the host, as a test reads them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/core/except.h"
#include "kelvo_host/export.h"
#include "resource_core/base_msg_id.h"

namespace kelvo::host {

/// The exception brsvThrowIExceptionFromDiagnostic raises: the message record, the identifier text
/// that attributes it to a block's class and method, and its rendered text.
class KELVO_HOST_API HostDiagnosticError : public foundation::core::except::IMsgIDException {
 public:
  HostDiagnosticError(resource_core::BaseMsgID msg, std::string identifier);
  HostDiagnosticError* clone() const override;
  [[noreturn]] void rethrow() const override;
  std::string getErrorId() const override { return identifier_; }
  resource_core::BaseMsgID getMsgID() const override { return msg_; }
  const std::string& identifier() const { return identifier_; }

 private:
  resource_core::BaseMsgID msg_;
  std::string identifier_;
};

/// A raised diagnostic as tests compare it.
struct Raised {
  resource_core::BaseMsgID msg;
  /// Identifier text: "Class/method" for a diagnostic raised through the host, the error id
  /// ("catalog:key") for a message exception the library threw directly.
  std::string identifier;
  std::string text;     ///< rendered English text
  bool direct = false;  ///< a message exception thrown directly, not a host diagnostic
  const std::string& key() const { return msg.key(); }
  const std::string& catalog() const { return msg.catalog(); }
};

/// Runs f; returns the diagnostic it raised (a HostDiagnosticError or any IMsgIDException), or
/// nothing when it returned normally. Other exceptions pass through.
template <class F>
std::optional<Raised> captureRaised(F&& f);

/// Renders an argument for display: integers in decimal, UTF-16 converted to UTF-8.
KELVO_HOST_API std::string argumentText(const resource_core::MsgArgument& a);
KELVO_HOST_API std::string renderMessage(const resource_core::BaseMsgID& msg);

struct Warning {
  std::string identifier;  ///< empty when issued without one
  std::string text;
  std::optional<resource_core::BaseMsgID> msg;  ///< set for brsvReportAsWarning
};
/// Warnings issued since the last resetHost or clearWarnings, in order: the first ones up to the
/// capacity (kDefaultWarningCapacity, or what setWarningCapacity set; 0 switches them off), the
/// rest counted by droppedWarnings. clearWarnings forgets both; resetHost also puts back the
/// default capacity.
inline constexpr std::size_t kDefaultWarningCapacity = 10000;
KELVO_HOST_API const std::vector<Warning>& warnings();
KELVO_HOST_API std::size_t droppedWarnings();
KELVO_HOST_API void setWarningCapacity(std::size_t warnings);
KELVO_HOST_API void clearWarnings();
/// Catalog warnings (brsvReportAsWarning, each spending a diagnostic the block made) issued since
/// the last resetHost, the dropped ones included: what a count of diagnostics made subtracts.
KELVO_HOST_API std::size_t catalogWarningsIssued();

/// The host catalog's English text for a key (fmt placeholders {0}, {1}, ...), if it has one.
KELVO_HOST_API std::optional<std::string> catalogText(const std::string& catalog,
                                                      const std::string& key);

/// How many times matrix::detail::do_legacy_ost_error ran.
KELVO_HOST_API int legacyErrorHookCalls();

KELVO_HOST_API Raised toRaised(const foundation::core::except::IMsgIDException& e);

template <class F>
std::optional<Raised> captureRaised(F&& f) {
  try {
    std::forward<F>(f)();
  } catch (const HostDiagnosticError& e) {
    return toRaised(e);
  } catch (const foundation::core::except::IMsgIDException& e) {
    Raised r = toRaised(e);
    r.direct = true;
    return r;
  }
  return std::nullopt;
}

}  // namespace kelvo::host
