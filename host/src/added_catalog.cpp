// Catalog texts that blocks add, from tables or catalog files: the rules every text obeys, and the
// all-or-nothing adding.

#include <fmt/format.h>
#include <utf8.h>

#include <cctype>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kelvo_host/catalog.h"
#include "text.h"

namespace kelvo::host {

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

std::shared_mutex gAddedMutex;
// "catalog/key" to text; node-based, so a text's address stays put while others are added.
std::unordered_map<std::string, std::string> gAdded;

std::string indexKey(const std::string& catalog, const std::string& key) {
  return catalog + '/' + key;
}

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

bool isKey(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!isWordChar(c)) return false;
  return true;
}

// Letters, digits and '_' in parts separated by single ':'.
bool isCatalog(const std::string& s) {
  if (s.empty() || s.front() == ':' || s.back() == ':') return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == ':') {
      if (s[i + 1] == ':') return false;
    } else if (!isWordChar(s[i])) {
      return false;
    }
  }
  return true;
}

struct Placeholders {
  std::size_t count = 0;  // n of {0}..{n-1}
  std::string problem;    // empty when the text obeys the rules
};

// The placeholder that starts at text[at] as the text spells it, for error messages: up to its
// closing brace, or a few characters and "..." when there is none close by.
std::string spelled(const std::string& text, std::size_t at) {
  constexpr std::size_t kWhole = 40;  // a closed placeholder up to this long is shown whole
  constexpr std::size_t kStart = 8;   // of any other, this many characters
  const std::size_t close = text.find('}', at);
  if (close != std::string::npos && close - at < kWhole) return text.substr(at, close + 1 - at);
  return text.substr(at, kStart) + (text.size() - at > kStart ? "..." : "");
}

// Reads the placeholders of a text: positional, {0} to {n-1} each at least once, written without
// leading zeros or format options such as {0:>5}; "{{" and "}}" are literal braces. A problem
// names the placeholder at fault.
Placeholders placeholders(const std::string& text) {
  std::set<std::size_t> used;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '}') {
      if (i + 1 < text.size() && text[i + 1] == '}') {
        ++i;
        continue;
      }
      return {0, "a '}' that closes no placeholder (write '}}' for a brace)"};
    }
    if (text[i] != '{') continue;
    if (i + 1 < text.size() && text[i + 1] == '{') {
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])) != 0) ++j;
    const std::string shown = spelled(text, i);
    if (j == i + 1 || j >= text.size() || text[j] != '}')
      return {0, "placeholder '" + shown +
                     "': placeholders are {0}, {1}, ... with no format ('{{' for a brace)"};
    const std::string digits = text.substr(i + 1, j - i - 1);
    if (digits.size() > 1 && digits.front() == '0') {
      const std::size_t first = digits.find_first_not_of('0');
      return {0, "placeholder " + shown + " has a leading zero (write {" +
                     (first == std::string::npos ? "0" : digits.substr(first)) + "})"};
    }
    if (digits.size() > 3) return {0, "placeholder " + shown + " is beyond {999}"};
    used.insert(std::stoul(digits));
    i = j;
  }
  for (std::size_t n = 0; n < used.size(); ++n)
    if (!used.count(n))
      return {0,
              fmt::format("placeholder {{{0}}} leaves {{{1}}} out: placeholders must be {{0}} to "
                          "{{{0}}}, each used; {{{1}}} is missing",
                          *used.rbegin(), n)};
  return {used.size(), ""};
}

// One text to add, with where it came from.
struct Entry {
  CatalogText text;
  long long line;
};

// Checks a batch by the rules every text obeys, whatever the host holds: throws for its first
// fault. `unit` names what a line number counts: "line" of a file, "entry" of a table.
void checkEntries(const std::string& file, const char* unit, const std::vector<Entry>& entries) {
  const auto fail = [&](const Entry& e, const std::string& problem) {
    throw CatalogError(file, e.line, e.text.catalog + ":" + e.text.key, problem);
  };
  std::map<std::string, long long> seen;  // index key to the line that listed it
  for (const Entry& e : entries) {
    if (!isCatalog(e.text.catalog))
      fail(e, "the catalog must be letters, digits and '_' in parts separated by ':'");
    if (!isKey(e.text.key)) fail(e, "the key must be letters, digits and '_'");
    if (e.text.text.empty()) fail(e, "the text is empty");
    // A C string ends at a NUL: the host would show the text cut there.
    if (const std::size_t nul = e.text.text.find('\0'); nul != std::string::npos)
      fail(e, "the text holds a NUL byte (at byte " + std::to_string(nul + 1) + ")");
    if (!utf8::is_valid(e.text.text.begin(), e.text.text.end())) fail(e, "the text is not UTF-8");
    const Placeholders p = placeholders(e.text.text);
    if (!p.problem.empty()) fail(e, p.problem);
    const auto [at, fresh] = seen.emplace(indexKey(e.text.catalog, e.text.key), e.line);
    if (!fresh)
      fail(e,
           "listed twice (first at " + std::string(unit) + " " + std::to_string(at->second) + ")");
  }
}

// Checks a whole batch and adds it, or throws for its first fault and adds nothing.
void addAll(const std::string& file, const char* unit, const std::vector<Entry>& entries) {
  // Held from the first check to the last insertion, so no other batch slips in between.
  const std::unique_lock lock(gAddedMutex);
  checkEntries(file, unit, entries);
  for (const Entry& e : entries) {
    const char* builtIn = detail::builtInCatalogText(e.text.catalog, e.text.key);
    const auto added = gAdded.find(indexKey(e.text.catalog, e.text.key));
    if ((builtIn != nullptr && e.text.text != builtIn) ||
        (added != gAdded.end() && e.text.text != added->second))
      throw CatalogError(file, e.line, e.text.catalog + ":" + e.text.key,
                         "the host's catalog already has another text for it");
  }
  for (const Entry& e : entries) gAdded.emplace(indexKey(e.text.catalog, e.text.key), e.text.text);
}

// "<where>: the text has 1 placeholders for a message of 2 arguments", or empty when a valid text
// fits the message's number of arguments.
std::string arityProblem(std::string where, const std::string& text, std::size_t arity) {
  const Placeholders p = placeholders(text);
  if (!p.problem.empty()) return where.append(": ").append(p.problem);
  if (p.count == arity) return "";
  return where.append(
      fmt::format(": the text has {} placeholders for a message of {} arguments", p.count, arity));
}

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

namespace detail {
const char* addedCatalogText(const std::string& catalog, const std::string& key) {
  const std::shared_lock lock(gAddedMutex);
  const auto it = gAdded.find(indexKey(catalog, key));
  return it == gAdded.end() ? nullptr : it->second.c_str();
}
}  // namespace detail

namespace {
// The identifier as an error message shows it: NUL and other control characters as \xNN, so the
// rest of the message survives being printed as a C string or to a terminal, and bytes beyond
// ASCII too (an identifier is ASCII), so an invisible one such as a byte-order mark shows.
std::string escaped(const std::string& s) {
  std::string out;
  for (const char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F) {
      constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}
}  // namespace

CatalogError::CatalogError(std::string file, long long line, std::string identifier,
                           const std::string& problem)
    // Formatted, not joined with operator+: GCC 12 warns (-Wrestrict, a false positive) in
    // optimised builds about the copy that "text" + std::string builds in place.
    : std::runtime_error(fmt::format(
          "{}{}{}: {}{}", file.empty() ? "catalog table entry " : file,
          line > 0 ? (file.empty() ? "" : ":") : "", line > 0 ? std::to_string(line) : "",
          identifier.empty() ? "" : escaped(identifier) + ": ", problem)),
      file_(std::move(file)),
      line_(line),
      identifier_(std::move(identifier)) {}

void addCatalogTexts(const std::vector<CatalogText>& texts) {
  std::vector<Entry> entries;
  entries.reserve(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i)
    entries.push_back({texts[i], static_cast<long long>(i) + 1});
  addAll("", "entry", entries);
}

namespace {

enum class LineRead { Line, End, TooLong };

// Reads the next line, without its '\n', into `line`; TooLong once it passes `cap` bytes (so a
// file with no line ends is not read into memory whole).
LineRead readLine(std::streambuf& in, std::size_t cap, std::string& line) {
  using Traits = std::char_traits<char>;
  line.clear();
  for (bool any = false;; any = true) {
    const Traits::int_type c = in.sbumpc();
    if (Traits::eq_int_type(c, Traits::eof())) return any ? LineRead::Line : LineRead::End;
    if (Traits::to_char_type(c) == '\n') return LineRead::Line;
    if (line.size() == cap) return LineRead::TooLong;
    line += Traits::to_char_type(c);
  }
}

// The texts of a catalog file, each with its line; throws CatalogError for a file that cannot be
// read or a line that is not "catalog:key = text".
std::vector<Entry> readCatalogFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CatalogError(path, 0, "", "cannot be read");
  std::vector<Entry> entries;
  std::string raw;
  const auto tooLong = [&path](long long line) {
    return CatalogError(
        path, line, "",
        "the line is longer than " + std::to_string(kMaxCatalogLineBytes) + " bytes");
  };
  for (long long line = 1;; ++line) {
    // The cap counts the line without its end and, on the first line, without a byte-order mark:
    // room for a CR and the mark is read besides.
    const std::size_t markRoom = line == 1 ? kUtf8ByteOrderMark.size() : 0;
    const LineRead read = readLine(*in.rdbuf(), kMaxCatalogLineBytes + markRoom + 1, raw);
    if (read == LineRead::End) break;
    if (read == LineRead::TooLong) throw tooLong(line);
    // Editors on Windows start a UTF-8 file with a byte-order mark; it is no part of the text.
    if (line == 1 && raw.rfind(kUtf8ByteOrderMark, 0) == 0) raw.erase(0, kUtf8ByteOrderMark.size());
    // The CR of a CR LF line end (or of a last line that ends in CR).
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    if (raw.size() > kMaxCatalogLineBytes) throw tooLong(line);
    // A CR is a line end only before the LF (or at the end of the file); inside a line it means
    // CR-only line ends, which would merge lines into one.
    if (raw.find('\r') != std::string::npos)
      throw CatalogError(path, line, "",
                         "a carriage return inside the line: the file has CR-only line ends "
                         "(save it with LF or CR LF line ends)");
    const std::string text = trimmed(raw);
    if (text.empty() || text.front() == '#') continue;
    const std::size_t equals = text.find('=');
    const std::string identifier = trimmed(text.substr(0, equals));
    const std::size_t colon = identifier.rfind(':');
    if (equals == std::string::npos || colon == std::string::npos)
      throw CatalogError(path, line, "", "expected 'catalog:key = text'");
    entries.push_back({{identifier.substr(0, colon), identifier.substr(colon + 1),
                        trimmed(text.substr(equals + 1))},
                       line});
  }
  if (in.bad()) throw CatalogError(path, 0, "", "cannot be read");
  return entries;
}

}  // namespace

void loadCatalogFile(const std::string& path) { addAll(path, "line", readCatalogFile(path)); }

std::vector<std::string> checkCatalog(const std::vector<MessageKey>& keys) {
  std::vector<std::string> problems;
  for (const MessageKey& k : keys) {
    std::string id = k.catalog + ":" + k.key;
    const char* text = detail::catalogText(k.catalog, k.key);
    if (text == nullptr) {
      problems.push_back(id.append(": no catalog text"));
      continue;
    }
    std::string problem = arityProblem(std::move(id), text, k.arity);
    if (!problem.empty()) problems.push_back(std::move(problem));
  }
  return problems;
}

std::vector<std::string> checkCatalogFile(const std::string& path,
                                          const std::vector<MessageKey>& keys) {
  std::vector<Entry> entries;
  try {
    entries = readCatalogFile(path);
    checkEntries(path, "line", entries);
  } catch (const CatalogError& e) {
    return {e.what()};
  }
  // "<path>:<line>: catalog:key", where a problem of the file's text is.
  const auto at = [&path](long long line, const std::string& catalog, const std::string& key) {
    return fmt::format("{}:{}: {}:{}", path, line, catalog, key);
  };
  std::map<std::string, const Entry*> inFile;  // index key to the file's text
  for (const Entry& e : entries) inFile.emplace(indexKey(e.text.catalog, e.text.key), &e);
  std::vector<std::string> problems;
  std::set<std::string> listed;
  for (const MessageKey& k : keys) {
    const std::string index = indexKey(k.catalog, k.key);
    listed.insert(index);
    const auto found = inFile.find(index);
    if (found == inFile.end()) {
      problems.push_back(fmt::format("{}:{}: no text in {}", k.catalog, k.key, path));
      continue;
    }
    std::string problem =
        arityProblem(at(found->second->line, k.catalog, k.key), found->second->text.text, k.arity);
    if (!problem.empty()) problems.push_back(std::move(problem));
  }
  for (const Entry& e : entries)
    if (!listed.count(indexKey(e.text.catalog, e.text.key)))
      problems.push_back(at(e.line, e.text.catalog, e.text.key) +
                         ": a text for no message or prompt of the block");
  return problems;
}

void removeAddedCatalogTexts() {
  const std::unique_lock lock(gAddedMutex);
  gAdded.clear();
}

}  // namespace kelvo::host
