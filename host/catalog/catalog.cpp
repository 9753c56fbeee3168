// The host's English message catalog. Each family's texts live in their own .inc file as rows
//   KSC_TEXT("catalog", "key", "text with {0}-style positional placeholders")
// Blocks add texts of their own beside these (kelvo_host/catalog.h, host/src/added_catalog.cpp).

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "../src/text.h"
#include "kelvo_host/messages.h"

namespace {

struct Entry {
  const char* catalog;
  const char* key;
  const char* text;
};

constexpr Entry kEntries[] = {
#define KSC_TEXT(catalog, key, text) {catalog, key, text},
#include "datatypes.inc"
#include "dialog_prompts.inc"
#include "eventport.inc"
#include "exchange.inc"
#include "fixpt.inc"
#include "fragments.inc"
#include "frame.inc"
#include "params.inc"
#include "ports.inc"
#undef KSC_TEXT
};

const std::unordered_map<std::string, const char*>& index() {
  static const auto* map = [] {
    auto* m = new std::unordered_map<std::string, const char*>;
    for (const Entry& e : kEntries) m->emplace(std::string(e.catalog) + '/' + e.key, e.text);
    return m;
  }();
  return *map;
}

}  // namespace

namespace kelvo::host {

namespace detail {
const char* builtInCatalogText(const std::string& catalog, const std::string& key) {
  const auto& m = index();
  const auto it = m.find(catalog + '/' + key);
  return it == m.end() ? nullptr : it->second;
}
const char* catalogText(const std::string& catalog, const std::string& key) {
  const char* text = builtInCatalogText(catalog, key);
  return text != nullptr ? text : addedCatalogText(catalog, key);
}
}  // namespace detail

std::optional<std::string> catalogText(const std::string& catalog, const std::string& key) {
  if (const char* t = detail::catalogText(catalog, key)) return std::string(t);
  return std::nullopt;
}

}  // namespace kelvo::host
