// Catalog files of arbitrary bytes: the input is written to a file and loaded. A reference reader
// written apart from the host's, from the file format alone, says whether the file is good and
// which texts it holds. Invariants: the host accepts exactly the files the reference accepts and
// throws nothing but CatalogError; a refused file adds nothing; an accepted file adds every text as
// written, and each renders as the reference substitutes its arguments.

#include <unistd.h>
#include <utf8.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "kelvo_host/catalog.h"
#include "kelvo_host/host.h"

namespace {

[[noreturn]] void mismatch() { std::abort(); }

struct Text {
  std::string catalog, key, text;
  std::size_t arity = 0;
};

// What the reference reads from a file: whether the host must accept it, and the texts of the
// lines it read (all of them for a good file; up to the fault for a bad one).
struct Reading {
  bool good = true;
  std::vector<Text> texts;
};

std::string trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

bool asciiWord(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool goodKey(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!asciiWord(c)) return false;
  return true;
}

// Parts of words joined by single ':'.
bool goodCatalog(const std::string& s) {
  std::string part;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == ':') {
      if (!goodKey(part)) return false;
      part.clear();
    } else {
      part += s[i];
    }
  }
  return true;
}

// The number of arguments of a text whose placeholders are {0} to {n-1}, each used, written as
// plain decimals of at most three digits; "{{" and "}}" are braces. None for any other text.
std::optional<std::size_t> arity(const std::string& t) {
  std::set<unsigned> used;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t.compare(i, 2, "{{") == 0 || t.compare(i, 2, "}}") == 0) {
      ++i;
      continue;
    }
    if (t[i] == '}') return std::nullopt;
    if (t[i] != '{') continue;
    const std::size_t close = t.find('}', i);
    if (close == std::string::npos) return std::nullopt;
    const std::string digits = t.substr(i + 1, close - i - 1);
    if (digits.empty() || digits.size() > 3 || (digits.size() > 1 && digits[0] == '0'))
      return std::nullopt;
    unsigned n = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + static_cast<unsigned>(c - '0');
    }
    used.insert(n);
    i = close;
  }
  if (!used.empty() && *used.rbegin() + 1 != used.size()) return std::nullopt;
  return used.size();
}

Reading read(const std::string& bytes) {
  Reading r;
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find('\n', start);
    lines.push_back(bytes.substr(start, end == std::string::npos ? end : end - start));
    start = end == std::string::npos ? bytes.size() : end + 1;
  }
  std::set<std::string> seen;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    // The line's own bytes: without a leading byte-order mark on the first line and without the
    // CR of a CR LF end (or of a last line ending in CR). The cap counts these; any other CR is a
    // CR-only line end.
    const std::size_t from = n == 0 && lines[n].compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    const std::size_t to =
        lines[n].size() > from && lines[n].back() == '\r' ? lines[n].size() - 1 : lines[n].size();
    std::string line = lines[n].substr(from, to - from);
    if (line.size() > kelvo::host::kMaxCatalogLineBytes) return {false, r.texts};
    if (line.find('\r') != std::string::npos) return {false, r.texts};
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) return {false, r.texts};
    const std::string id = trim(line.substr(0, eq));
    const std::size_t colon = id.rfind(':');
    if (colon == std::string::npos) return {false, r.texts};
    Text t{id.substr(0, colon), id.substr(colon + 1), trim(line.substr(eq + 1))};
    r.texts.push_back(t);
    const std::optional<std::size_t> a = arity(t.text);
    const std::optional<std::string> builtIn = kelvo::host::catalogText(t.catalog, t.key);
    if (!goodCatalog(t.catalog) || !goodKey(t.key) || t.text.empty() ||
        t.text.find('\0') != std::string::npos || !utf8::is_valid(t.text.begin(), t.text.end()) ||
        !a || !seen.insert(t.catalog + '\n' + t.key).second || (builtIn && *builtIn != t.text))
      return {false, r.texts};
    r.texts.back().arity = *a;
  }
  return r;
}

// The text with argument i in place of {i} and single braces for doubled ones.
std::string substituted(const std::string& t, const std::vector<std::string>& args) {
  std::string out;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '{' && t[i + 1] != '{') {
      const std::size_t close = t.find('}', i);
      out += args.at(std::stoul(t.substr(i + 1, close - i - 1)));
      i = close;
    } else {
      out += t[i];
      if (t[i] == '{' || t[i] == '}') ++i;  // the second of a doubled brace
    }
  }
  return out;
}

// The file the inputs are written to, one for the process, removed at its exit (kept alive until
// then, so the exit handler still finds it).
const std::string& filePath() {
  static const std::string* const path = [] {
    const auto* p =
        new std::string((std::filesystem::temp_directory_path() /
                         ("kelvo_catalog_fuzz_" + std::to_string(getpid()) + ".catalog"))
                            .string());
    std::atexit([] { std::filesystem::remove(filePath()); });
    return p;
  }();
  return *path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kelvo::fuzz::LeakGuard guard;
  kelvo::host::removeAddedCatalogTexts();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(filePath(), std::ios::binary | std::ios::trunc) << bytes;

  const Reading expected = read(bytes);
  std::vector<std::optional<std::string>> before;
  for (const Text& t : expected.texts) before.push_back(kelvo::host::catalogText(t.catalog, t.key));
  bool loaded = true;
  try {
    kelvo::host::loadCatalogFile(filePath());
  } catch (const kelvo::host::CatalogError&) {
    loaded = false;
  }
  if (loaded != expected.good) mismatch();

  for (std::size_t i = 0; i < expected.texts.size(); ++i) {
    const Text& t = expected.texts[i];
    const std::optional<std::string> now = kelvo::host::catalogText(t.catalog, t.key);
    if (!loaded) {
      if (now != before[i]) mismatch();  // all or nothing
      continue;
    }
    if (now != t.text) mismatch();
    std::vector<std::string> args;
    std::vector<resource_core::MsgArgument> msgArgs;
    for (std::size_t a = 0; a < t.arity; ++a) {
      args.push_back("<" + std::to_string(a) + ">");
      msgArgs.emplace_back(args.back());
    }
    const std::string rendered =
        kelvo::host::renderMessage(resource_core::BaseMsgID(t.catalog, t.key, msgArgs));
    if (rendered != substituted(t.text, args)) mismatch();
  }
  kelvo::host::removeAddedCatalogTexts();
  return 0;
}
