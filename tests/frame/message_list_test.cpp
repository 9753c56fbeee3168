// Every message of the library's list has a host catalog text whose placeholders match the
// message's arguments.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "kelvo_host/gtest.h"
#include "kelvo_sim_common/message_list.h"

namespace {

// Indices of the positional placeholders {0}, {1}, ... in a catalog text.
std::set<int> placeholders(const std::string& text) {
  std::set<int> used;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '{') continue;
    std::size_t j = i + 1;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    if (j > i + 1 && j < text.size() && text[j] == '}')
      used.insert(std::stoi(text.substr(i + 1, j - i - 1)));
  }
  return used;
}

TEST(MessageList, EveryKeyHasACatalogTextWithMatchingPlaceholders) {
  std::set<std::string> seen;
  for (const auto& m : KelvoSimCommon::msg::kMessageList) {
    SCOPED_TRACE(std::string(m.catalog) + ":" + m.key);
    EXPECT_TRUE(seen.insert(std::string(m.catalog) + ":" + m.key).second) << "listed twice";
    const auto text = kelvo::host::catalogText(m.catalog, m.key);
    ASSERT_TRUE(text.has_value()) << "no catalog text";
    const std::set<int> used = placeholders(*text);
    EXPECT_EQ(used.size(), m.arity) << *text;
    for (int i = 0; i < static_cast<int>(m.arity); ++i)
      EXPECT_TRUE(used.count(i)) << "{" << i << "} unused";
    EXPECT_EQ(text->find("{}"), std::string::npos) << "automatic placeholders are not allowed";
  }
}

}  // namespace
