// Test support: the fixture every test uses, and helpers that read raised diagnostics.
//
// HostTest resets the stand-in host before each test and fails the test if it leaves any host
// object (array, text, allocation, diagnostic) outstanding, so every path is leak-checked.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kelvo_host/host.h"

namespace kelvo::test {

using kelvo::host::Block;
using kelvo::host::Port;
using kelvo::host::Raised;

class HostTest : public ::testing::Test {
 protected:
  HostTest();
  ~HostTest() override;  // checks the ledger after every member and local is gone
};

// Builds the argument list of a message for comparisons: Args(3, "text", u"wide").
inline resource_core::MsgArgument arg(long long v) { return std::int64_t{v}; }
inline resource_core::MsgArgument arg(int v) { return std::int64_t{v}; }
inline resource_core::MsgArgument arg(const char* s) { return std::string(s); }
inline resource_core::MsgArgument arg(std::string s) { return s; }
inline resource_core::MsgArgument arg(const char16_t* s) { return std::u16string(s); }
inline resource_core::MsgArgument arg(std::u16string s) { return s; }
template <class... A>
std::vector<resource_core::MsgArgument> Args(A&&... a) {
  return {arg(std::forward<A>(a))...};
}

// Runs f and returns what it raised; records a test failure when it raised nothing.
template <class F>
Raised raisedBy(F&& f) {
  std::optional<Raised> r = kelvo::host::captureRaised(std::forward<F>(f));
  if (!r) {
    ADD_FAILURE() << "expected a diagnostic, but the call returned normally";
    return Raised{};
  }
  return *r;
}

// Text of every argument, for readable failure messages.
std::string describe(const Raised& r);

}  // namespace kelvo::test

// Expects `stmt` to raise catalog "dspshared:system" key `key` with exactly the arguments given.
#define EXPECT_RAISES(stmt, expectedKey, ...)                                   \
  do {                                                                          \
    const ::kelvo::host::Raised ksc_r = ::kelvo::test::raisedBy([&] { stmt; }); \
    EXPECT_EQ(ksc_r.key(), expectedKey) << ::kelvo::test::describe(ksc_r);      \
    EXPECT_EQ(ksc_r.msg.arguments(), ::kelvo::test::Args(__VA_ARGS__))          \
        << ::kelvo::test::describe(ksc_r);                                      \
  } while (0)
