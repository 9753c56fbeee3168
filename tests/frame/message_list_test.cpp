// Every message of the library's list has a host catalog text whose placeholders match the
// message's arguments.

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "host_test.h"
#include "kelvo_sim_common/message_list.h"

namespace {

TEST(MessageList, EveryKeyHasACatalogTextWithMatchingPlaceholders) {
  const std::regex placeholder(R"(\{(\d+)\})");
  std::set<std::string> seen;
  for (const auto& m : KelvoSimCommon::msg::kMessageList) {
    SCOPED_TRACE(std::string(m.catalog) + ":" + m.key);
    EXPECT_TRUE(seen.insert(std::string(m.catalog) + ":" + m.key).second) << "listed twice";
    const auto text = kelvo::host::catalogText(m.catalog, m.key);
    ASSERT_TRUE(text.has_value()) << "no catalog text";
    std::set<int> used;
    for (auto it = std::sregex_iterator(text->begin(), text->end(), placeholder);
         it != std::sregex_iterator(); ++it)
      used.insert(std::stoi((*it)[1]));
    EXPECT_EQ(used.size(), m.arity) << *text;
    for (int i = 0; i < static_cast<int>(m.arity); ++i) EXPECT_TRUE(used.count(i)) << "{" << i << "} unused";
    EXPECT_EQ(text->find("{}"), std::string::npos) << "automatic placeholders are not allowed";
  }
}

}  // namespace
