/// @file
/// Message identifiers: one class per key of the library's message list, each a
/// resource_core::BaseMsgID whose constructor takes the message's arguments in order, e.g.
/// @code
///   dspError(S, dspshared::system::memoryAllocationFailed());
/// @endcode
/// The classes live in a namespace that follows the catalog ("dspshared:system" becomes
/// dspshared::system). Numeric arguments are widened with their sign to 64 bits; string arguments
/// are copied.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "resource_core/base_msg_id.h"

namespace KelvoSimCommon::msg {

enum class ArgKind { I64, STR, U16 };

namespace kinds {
inline constexpr ArgKind I64 = ArgKind::I64;
inline constexpr ArgKind STR = ArgKind::STR;
inline constexpr ArgKind U16 = ArgKind::U16;
}  // namespace kinds

template <ArgKind K>
struct ArgType;
template <>
struct ArgType<ArgKind::I64> {
  using type = long long;
};
template <>
struct ArgType<ArgKind::STR> {
  using type = const char*;
};
template <>
struct ArgType<ArgKind::U16> {
  using type = const std::u16string&;
};

/// Shared implementation of every message class; Traits names the catalog and the key.
template <class Traits, ArgKind... Kinds>
class Message : public resource_core::BaseMsgID {
 public:
  static constexpr std::size_t kArity = sizeof...(Kinds);
  static constexpr std::array<ArgKind, sizeof...(Kinds)> kKinds{Kinds...};

  explicit Message(typename ArgType<Kinds>::type... args) {
    setCatalog(Traits::catalog);
    setKey(Traits::key);
    resizeArguments(kArity);
    [[maybe_unused]] std::size_t i = 0;
    (setArgument(i++, toArgument(args)), ...);
  }

 private:
  static resource_core::MsgArgument toArgument(long long v) { return std::int64_t{v}; }
  static resource_core::MsgArgument toArgument(const char* s) {
    return std::string(s == nullptr ? "" : s);
  }
  static resource_core::MsgArgument toArgument(const std::u16string& s) { return s; }
};

}  // namespace KelvoSimCommon::msg

#define KSC_MESSAGE(ns1, ns2, KEY, ...)                                                       \
  namespace ns1::ns2 {                                                                        \
  namespace ksc_message_detail {                                                              \
  using namespace ::KelvoSimCommon::msg::kinds;                                               \
  struct KEY##_traits {                                                                       \
    static constexpr const char* catalog = #ns1 ":" #ns2;                                     \
    static constexpr const char* key = #KEY;                                                  \
  };                                                                                          \
  using KEY##_base = ::KelvoSimCommon::msg::Message<KEY##_traits __VA_OPT__(, ) __VA_ARGS__>; \
  }                                                                                           \
  class KEY : public ksc_message_detail::KEY##_base {                                         \
   public:                                                                                    \
    using ksc_message_detail::KEY##_base::Message;                                            \
  };                                                                                          \
  }
#include "kelvo_sim_common/messages/all.def"
#undef KSC_MESSAGE
