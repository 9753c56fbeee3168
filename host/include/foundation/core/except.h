// The host's exception bases. Every exception the host raises for a block derives from IException,
// which carries the Boost exception base so that host code can attach error information to it.
#pragma once

#include <boost/exception/exception.hpp>
#include <string>

#include "kelvo_host/export.h"
#include "resource_core/base_msg_id.h"

namespace foundation::core::except {

class KELVO_HOST_API IException : public virtual boost::exception {
 public:
  IException() = default;
  IException(const IException&) = default;
  IException& operator=(const IException&) = default;

  // Heap copy of the whole exception object.
  virtual IException* clone() const = 0;
  // Throws a copy of this exception.
  [[noreturn]] virtual void rethrow() const = 0;
  ~IException() noexcept override;
  // Rendered text of the exception in UTF-8; valid while the exception lives.
  virtual const char* what() const noexcept;

 private:
  mutable std::string whatText_;
};

class KELVO_HOST_API IUserException : public IException {
 public:
  virtual std::u16string convert_str(const std::string& narrow) const;
  virtual std::string convert_str(const std::u16string& wide) const;
  // The text shown to the user.
  virtual std::u16string ToUstringImpl() const;
};

class KELVO_HOST_API IMsgIDException : public IUserException {
 public:
  // Error identifier text for a message record: "catalog:key".
  static std::string get_error_id(const resource_core::BaseMsgID& msg);

  // Copy of the exception's error identifier text.
  virtual std::string getErrorId() const = 0;
  // The message of the record rendered by the host catalog.
  virtual std::u16string GetUnicodeMessageTxt() const;
  // The message record the exception carries.
  virtual resource_core::BaseMsgID getMsgID() const = 0;
};

}  // namespace foundation::core::except
