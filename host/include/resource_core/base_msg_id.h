// The host's message identifier record: a catalog, a key and the ordered arguments that the host's
// message catalog substitutes into the key's text. Copied deeply like any value type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace resource_core {

// One argument: a signed 64-bit integer, a narrow string or a UTF-16 string.
using MsgArgument = std::variant<std::int64_t, std::string, std::u16string>;

class BaseMsgID {
 public:
  BaseMsgID() = default;
  BaseMsgID(std::string catalog, std::string key, std::vector<MsgArgument> arguments = {})
      : arguments_(std::move(arguments)), catalog_(std::move(catalog)), key_(std::move(key)) {}

  const std::vector<MsgArgument>& arguments() const { return arguments_; }
  const std::string& catalog() const { return catalog_; }
  const std::string& key() const { return key_; }

  void setCatalog(std::string catalog) { catalog_ = std::move(catalog); }
  void setKey(std::string key) { key_ = std::move(key); }
  // Sizes the sequence to n arguments; new arguments hold the integer zero.
  void resizeArguments(std::size_t n) { arguments_.assign(n, MsgArgument{std::int64_t{0}}); }
  void setArgument(std::size_t i, MsgArgument value) { arguments_.at(i) = std::move(value); }

  friend bool operator==(const BaseMsgID&, const BaseMsgID&) = default;

 private:
  std::vector<MsgArgument> arguments_;
  std::string catalog_;
  std::string key_;
};

}  // namespace resource_core
