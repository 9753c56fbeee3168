// Message records, the diagnostic services, host exceptions and warnings.

#include <fmt/args.h>
#include <fmt/format.h>
#include <utf8.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "brsv_services.h"
#include "host_internal.h"
#include "kelvo_host/messages.h"
#include "text.h"

namespace kelvo::host::detail {

// utf8to16 throws on malformed bytes, so replace_invalid first swaps each bad sequence for a
// replacement character and the conversion works on the repaired copy.
std::u16string toUtf16(const std::string& narrow) {
  std::string valid;
  utf8::replace_invalid(narrow.begin(), narrow.end(), std::back_inserter(valid));
  std::u16string wide;
  utf8::utf8to16(valid.begin(), valid.end(), std::back_inserter(wide));
  return wide;
}

std::string toUtf8(const std::u16string& wide) {
  std::string narrow;
  try {
    // Output is appended as the conversion goes, so what came before a bad surrogate is kept and
    // the rest is lost: "ab", a lone surrogate and "c" give "ab" plus the replacement character.
    utf8::utf16to8(wide.begin(), wide.end(), std::back_inserter(narrow));
  } catch (const utf8::exception&) {
    narrow += "\xEF\xBF\xBD";  // an unpaired surrogate ends the text with a replacement character
  }
  return narrow;
}

}  // namespace kelvo::host::detail

namespace kelvo::host {
namespace {

std::mutex gWarningsMutex;
std::vector<Warning> gWarnings;
std::size_t gWarningCapacity = kDefaultWarningCapacity;
std::size_t gDroppedWarnings = 0;
std::size_t gCatalogWarnings = 0;
int gLegacyHookCalls = 0;

// Keeps the oldest warnings: once the list is at capacity a new one is only counted. With capacity
// 2, a third warning leaves the first two in place and makes the dropped count 1; with capacity 0
// nothing is stored.
void recordWarning(Warning w) {
  std::lock_guard lock(gWarningsMutex);
  if (gWarnings.size() >= gWarningCapacity) {
    ++gDroppedWarnings;
    return;
  }
  gWarnings.push_back(std::move(w));
}

}  // namespace

std::string argumentText(const resource_core::MsgArgument& a) {
  if (const auto* i = std::get_if<std::int64_t>(&a)) return std::to_string(*i);
  if (const auto* s = std::get_if<std::string>(&a)) return *s;
  // The two tests above leave UTF-16 text as the alternative expected here; std::get would throw
  // for another one.
  return detail::toUtf8(std::get<std::u16string>(a));
}

std::string renderMessage(const resource_core::BaseMsgID& msg) {
  const char* text = detail::catalogText(msg.catalog(), msg.key());
  // An unknown catalog entry gives a readable placeholder instead of an exception, so reporting an
  // error does not fail for want of its text.
  if (text == nullptr) return fmt::format("<no catalog text for {}:{}>", msg.catalog(), msg.key());
  fmt::dynamic_format_arg_store<fmt::format_context> store;
  for (const auto& a : msg.arguments()) {
    // Integers go in as integers so that numeric format specifications in the catalog text still
    // work. Everything else goes in as UTF-8 text, which the store copies, so the temporary string
    // may die at once.
    if (const auto* i = std::get_if<std::int64_t>(&a))
      store.push_back(*i);
    else
      store.push_back(argumentText(a));
  }
  try {
    // vformat throws when the text refers to an argument that was not given or uses a
    // specification its type does not allow. Surplus arguments raise nothing and are ignored.
    return fmt::vformat(text, store);
  } catch (const fmt::format_error&) {
    return fmt::format("<catalog text of {}:{} does not fit its arguments>", msg.catalog(),
                       msg.key());
  }
}

HostDiagnosticError::HostDiagnosticError(resource_core::BaseMsgID msg, std::string identifier)
    : msg_(std::move(msg)), identifier_(std::move(identifier)) {}
// The caller owns the copy.
HostDiagnosticError* HostDiagnosticError::clone() const { return new HostDiagnosticError(*this); }
// Throws a copy typed as HostDiagnosticError, whatever the dynamic type of the object; a derived
// class has to override this to keep its own type.
void HostDiagnosticError::rethrow() const { throw *this; }

// Renders straight from the copied message ID and not through what(), so capturing an exception
// adds no entry to the recorded text requests.
Raised toRaised(const foundation::core::except::IMsgIDException& e) {
  Raised r;
  r.msg = e.getMsgID();
  r.identifier = e.getErrorId();
  r.text = renderMessage(r.msg);
  return r;
}

const std::vector<Warning>& warnings() { return gWarnings; }
std::size_t droppedWarnings() {
  std::lock_guard lock(gWarningsMutex);
  return gDroppedWarnings;
}
void setWarningCapacity(std::size_t warnings) {
  std::lock_guard lock(gWarningsMutex);
  gWarningCapacity = warnings;
}
std::size_t catalogWarningsIssued() {
  std::lock_guard lock(gWarningsMutex);
  return gCatalogWarnings;
}
void clearWarnings() {
  std::lock_guard lock(gWarningsMutex);
  gWarnings.clear();
  gDroppedWarnings = 0;
}
int legacyErrorHookCalls() { return gLegacyHookCalls; }

namespace detail {
void resetMessages() {
  clearWarnings();
  setWarningCapacity(kDefaultWarningCapacity);
  {
    std::lock_guard lock(gWarningsMutex);
    gCatalogWarnings = 0;
  }
  gLegacyHookCalls = 0;
}
}  // namespace detail

}  // namespace kelvo::host

// --- exception bases -----------------------------------------------------------------------------

namespace foundation::core::except {

IException::~IException() noexcept = default;

// The text is kept in the exception object because the caller gets a bare pointer. It is rebuilt
// on each call, so a pointer from an earlier call may no longer be valid. For a message ID
// exception using the default text, the path runs through ToUstringImpl and GetUnicodeMessageTxt
// and so also records a text request.
const char* IException::what() const noexcept {
  try {
    if (const auto* user = dynamic_cast<const IUserException*>(this))
      whatText_ = kelvo::host::detail::toUtf8(user->ToUstringImpl());
    else
      whatText_ = "host exception";
  } catch (...) {
    // A throw leaving this noexcept function would end the program, so failures fall back to a
    // literal that needs no allocation.
    return "host exception (its text could not be rendered)";
  }
  return whatText_.c_str();
}

std::u16string IUserException::convert_str(const std::string& narrow) const {
  return kelvo::host::detail::toUtf16(narrow);
}
std::string IUserException::convert_str(const std::u16string& wide) const {
  return kelvo::host::detail::toUtf8(wide);
}
std::u16string IUserException::ToUstringImpl() const {
  if (const auto* m = dynamic_cast<const IMsgIDException*>(this)) return m->GetUnicodeMessageTxt();
  return u"host exception";
}

// Joins the two parts with a colon: catalog "a" and key "b" give "a:b". brsvReportAsWarning uses
// this as the warning's identifier.
std::string IMsgIDException::get_error_id(const resource_core::BaseMsgID& msg) {
  return msg.catalog() + ":" + msg.key();
}
std::u16string IMsgIDException::GetUnicodeMessageTxt() const {
  return brsvGetMessageFromMessageIDAsUString(getMsgID(), true);
}

}  // namespace foundation::core::except

namespace matrix::detail {
void do_legacy_ost_error(const foundation::core::except::IUserException&) {
  ++kelvo::host::gLegacyHookCalls;
}
}  // namespace matrix::detail

// --- diagnostic services -------------------------------------------------------------------------

struct brsvDiagnosticImpl {
  resource_core::BaseMsgID msg;
};

brsvDiagnosticImpl* brsvCreateDiagnosticFromMessageID(const resource_core::BaseMsgID& msg) {
  // Acquired before anything is allocated, so when this throws there is nothing to undo.
  const long number = kelvo::host::detail::acquireOrThrow(kelvo::host::Resource::Diagnostic);
  try {
    auto diag = std::make_unique<brsvDiagnosticImpl>(brsvDiagnosticImpl{msg});
    // Ownership leaves the unique_ptr only after hold has succeeded. If the allocation or hold
    // throws, the unique_ptr frees any object and the handler gives the acquisition back, with
    // null in place of an address.
    kelvo::host::detail::hold(diag.get(), kelvo::host::Resource::Diagnostic, 0, number);
    return diag.release();
  } catch (...) {
    kelvo::host::detail::release(kelvo::host::Resource::Diagnostic, nullptr);
    throw;
  }
}

void brsvDestroyDiagnostic(brsvDiagnosticImpl* diag) noexcept {
  if (diag == nullptr) return;
  // The record goes first, while the address still belongs to this object; after the delete a new
  // allocation could reuse it.
  kelvo::host::detail::release(kelvo::host::Resource::Diagnostic, diag);
  delete diag;
}

void brsvThrowIExceptionFromDiagnostic(brsvDiagnosticImpl*& diag, const char* identifier) {
  // The message is moved out before its owner is destroyed. The caller's pointer is nulled before
  // the throw, so cleanup during unwinding that calls brsvDestroyDiagnostic does nothing. The
  // pointer must not be null on entry.
  resource_core::BaseMsgID msg = std::move(diag->msg);
  brsvDestroyDiagnostic(diag);
  diag = nullptr;
  throw kelvo::host::HostDiagnosticError(std::move(msg), identifier == nullptr ? "" : identifier);
}

void brsvReportAsWarning(brsvDiagnosticImpl*& diag) {
  kelvo::host::Warning w;
  w.identifier = foundation::core::except::IMsgIDException::get_error_id(diag->msg);
  w.text = kelvo::host::renderMessage(diag->msg);
  w.msg = std::move(diag->msg);
  brsvDestroyDiagnostic(diag);
  diag = nullptr;
  {
    std::lock_guard lock(kelvo::host::gWarningsMutex);
    ++kelvo::host::gCatalogWarnings;
  }
  kelvo::host::recordWarning(std::move(w));
}

std::string brsvGetMessageFromMessageIDAsStdString(const resource_core::BaseMsgID& msg,
                                                   bool localized) {
  // The localized flag goes only into the recorded request; the rendered text is the same for
  // either value.
  kelvo::host::detail::recordTextRequest("brsvGetMessageFromMessageIDAsStdString", localized);
  return kelvo::host::renderMessage(msg);
}

std::u16string brsvGetMessageFromMessageIDAsUString(const resource_core::BaseMsgID& msg,
                                                    bool localized) {
  kelvo::host::detail::recordTextRequest("brsvGetMessageFromMessageIDAsUString", localized);
  return kelvo::host::detail::toUtf16(kelvo::host::renderMessage(msg));
}

// --- printf-style warnings -----------------------------------------------------------------------

namespace {
std::string vformatText(const char* format, va_list args) {
  // The measuring pass uses up its argument list, so it works on a copy and leaves the original
  // for the writing pass.
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // A negative count is a formatting error and 0 is an empty text; both give an empty string.
  if (n <= 0) return std::string();
  std::string out(static_cast<std::size_t>(n), '\0');
  // The extra byte is for the terminator, which lands on the string's own. For "%d items" with 12,
  // n is 8 and the limit passed is 9.
  std::vsnprintf(out.data(), out.size() + 1, format, args);
  return out;
}
}  // namespace

void ostxWarnMsgIdAndTxt(const char* identifier, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = vformatText(format, args);
  va_end(args);
  // Printf-style warnings carry text only, so the message ID stays empty and a null identifier
  // becomes an empty string.
  kelvo::host::recordWarning(
      {identifier == nullptr ? "" : identifier, std::move(text), std::nullopt});
}

void ostxWarnMsgTxt(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = vformatText(format, args);
  va_end(args);
  kelvo::host::recordWarning({"", std::move(text), std::nullopt});
}
