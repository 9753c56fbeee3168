// Every message of the library's list has a host catalog text whose placeholders match the
// message's arguments: the kit's catalog check, the one a block applies to its own messages.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "kelvo_host/gtest.h"
#include "kelvo_sim_common/message_list.h"

namespace {

TEST(MessageList, EveryKeyHasACatalogTextWithMatchingPlaceholders) {
  std::set<std::string> seen;
  std::vector<kelvo::host::MessageKey> keys;
  for (const auto& m : KelvoSimCommon::msg::kMessageList) {
    EXPECT_TRUE(seen.insert(std::string(m.catalog) + ":" + m.key).second)
        << m.catalog << ":" << m.key << " listed twice";
    keys.push_back({m.catalog, m.key, m.arity});
  }
  EXPECT_EQ(kelvo::host::checkCatalog(keys), std::vector<std::string>{});
}

}  // namespace
