/// @file
/// The message list as a table: catalog, key and argument kinds of every message the library
/// raises, in list order. Tests walk it to check the host catalog.
#pragma once

#include <cstddef>

#include "kelvo_sim_common/messages.h"

namespace KelvoSimCommon::msg {

struct MessageInfo {
  const char* catalog;
  const char* key;
  std::size_t arity;
  const ArgKind* kinds;
};

inline constexpr MessageInfo kMessageList[] = {
#define KSC_MESSAGE(ns1, ns2, KEY, ...) \
  {#ns1 ":" #ns2, #KEY, ::ns1::ns2::KEY::kArity, ::ns1::ns2::KEY::kKinds.data()},
#include "kelvo_sim_common/messages/all.def"
#undef KSC_MESSAGE
};

}  // namespace KelvoSimCommon::msg
