// UTF-8 and UTF-16 conversions of the host's text services; invalid input is replaced, not thrown.
#pragma once

#include <string>

namespace kelvo::host::detail {
std::u16string toUtf16(const std::string& narrow);
std::string toUtf8(const std::u16string& wide);
// Catalog text of "catalog" / "key", the host's own or one a block added, or null when there is
// none. An added text stays at its address until removeAddedCatalogTexts.
const char* catalogText(const std::string& catalog, const std::string& key);
const char* builtInCatalogText(const std::string& catalog, const std::string& key);
const char* addedCatalogText(const std::string& catalog, const std::string& key);
}  // namespace kelvo::host::detail
