// The report: its words (describe), its coverage table, and its files (JSON, JUnit XML). Every
// count and word says only what ran.

#include <fmt/format.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "conformance_internal.h"

namespace kelvo::host {
namespace conformance_detail {
namespace {

std::string jsonString(const std::string& text) {
  return quoted(text, [](unsigned char c) -> std::string {
    return c < 0x20 ? fmt::format("\\u{:04x}", c) : std::string();
  });
}

// Escapes for element text and double-quoted attributes alike. It goes through the input once, so
// the ampersand of an entity just added is not escaped again.
std::string xmlText(const std::string& text) {
  std::string s;
  for (const char ch : text) {
    // Where plain char is signed, a UTF-8 byte such as 0xC3 is negative and would pass the test
    // for control characters below.
    const auto c = static_cast<unsigned char>(ch);
    if (ch == '&')
      s += "&amp;";
    else if (ch == '<')
      s += "&lt;";
    else if (ch == '>')
      s += "&gt;";
    else if (ch == '"')
      s += "&quot;";
    else if (c < 0x20 && ch != '\n' && ch != '\t')
      s += fmt::format("&#{};", c);
    else
      s += ch;
  }
  return s;
}

// What was explored, in the report's words.
std::string explorationWords(const ConformanceReport& r) {
  if (r.explored) return ", exploring from seed " + r.seed;
  // A check of one given configuration adds to none of the origin counts, so their sum stays 0.
  if (r.fromTable + r.fromCorners + r.fromExploration == 0) return ", the configuration given";
  if (!conformanceExplores()) return ", the fixed list only (this build cannot explore)";
  // Reached when no batch ran although conformanceExplores() holds; the runner does not start
  // exploring once the fixed list has a finding.
  return r.failure ? ", the fixed list failed before any exploration"
                   : ", the fixed list only (it spent the time budget before any exploration)";
}

std::string findingWords(const Finding& f) {
  // foundAfter includes the failing configuration itself: if three table entries hold and the
  // second corner breaks, it is 5.
  std::string s = fmt::format(
      "\nbroken invariant: {}\n  {}\nfound at configuration {} ({}, after "
      "{:.2f} s)",
      f.invariant, f.detail, f.foundAfter, f.origin, f.secondsToFind);
  if (f.shrinkSteps > 0) {
    s += fmt::format(", shrunk in {} step(s) from size {} to {}:", f.shrinkSteps, f.sizeFound,
                     f.sizeShrunk);
    for (const std::string& c : f.shrinkChanges) s += "\n    " + c;
  } else if (f.origin != "the configuration given") {
    s += fmt::format(", size {}: no simpler configuration breaks it", f.sizeFound);
  }
  // Only explored configurations carry a seed, so a finding from the fixed list gets no replay
  // line.
  if (!f.seed.empty())
    s += fmt::format("\nreplay with seed {} (ConformanceOptions::seed or KELVO_CONFORMANCE_SEED)",
                     f.seed);
  // The runner builds the snippet again after shrinking, so this shows the shrunk configuration,
  // not the one first found.
  return s + "\nthe configuration, as a test (methods: the block's ConformanceMethods):\n" +
         f.snippet;
}

std::string jsonOf(const ConformanceReport& r, const std::string& name) {
  // Doubled braces are fmt's way to write a literal one. Booleans and numbers go in bare, as JSON
  // wants them; free text must pass through jsonString.
  std::string s = fmt::format(
      "{{\n  \"name\": {},\n  \"passed\": {},\n  \"checked\": {},\n  \"passedSetUp\": {},\n"
      "  \"stepped\": {},\n  \"tuned\": {},\n  \"swept\": {},\n  \"explored\": {},\n"
      "  \"seed\": {},\n  \"seconds\": {},\n  \"origins\": {{\"table\": {}, \"corners\": {}, "
      "\"explored\": {}}},\n  \"coverage\": [",
      jsonString(name), r.passed(), r.checked, r.passedSetUp, r.stepped, r.tuned, r.swept,
      r.explored, jsonString(r.seed), r.seconds, r.fromTable, r.fromCorners, r.fromExploration);
  // The comma goes before each row but the first, so no trailing comma is left and an empty table
  // still gives a valid array.
  for (std::size_t i = 0; i < r.coverage.size(); ++i)
    s += fmt::format("{}\n    {{\"ended\": {}, \"count\": {}}}", i ? "," : "",
                     jsonString(r.coverage[i].ended), r.coverage[i].count);
  s += "\n  ],\n  \"failure\": ";
  // Both returns must write the "report" key and close the outer object, so a key added after
  // "failure" belongs in both.
  if (!r.failure) return s + "null,\n  \"report\": " + jsonString(r.describe()) + "\n}\n";
  const Finding& f = *r.failure;
  std::string changes;
  for (std::size_t i = 0; i < f.shrinkChanges.size(); ++i)
    changes += (i ? ", " : "") + jsonString(f.shrinkChanges[i]);
  return s + fmt::format(
                 "{{\"invariant\": {}, \"detail\": {}, \"origin\": {}, \"seed\": {}, "
                 "\"foundAfter\": {}, \"sizeFound\": {}, \"sizeShrunk\": {}, "
                 "\"shrinkChanges\": [{}], \"snippet\": {}}},\n  \"report\": {}\n}}\n",
                 jsonString(f.invariant), jsonString(f.detail), jsonString(f.origin),
                 jsonString(f.seed), f.foundAfter, f.sizeFound, f.sizeShrunk, changes,
                 jsonString(f.snippet), jsonString(r.describe()));
}

// The whole check is one test case, however many configurations ran, so the failure count is 0 or
// 1.
std::string junitOf(const ConformanceReport& r, const std::string& name) {
  std::string s = fmt::format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<testsuites tests=\"1\" failures=\"{0}\" time=\"{1:.3f}\">\n"
      "  <testsuite name=\"conformance\" tests=\"1\" failures=\"{0}\" time=\"{1:.3f}\">\n"
      "    <testcase classname=\"conformance\" name=\"{2}\" time=\"{1:.3f}\">\n",
      r.passed() ? 0 : 1, r.seconds, xmlText(name));
  // passed() can be false with no finding, and then there is no invariant to name in the message.
  if (!r.passed())
    s += fmt::format("      <failure message=\"{}\">{}</failure>\n",
                     xmlText(r.failure ? r.failure->invariant : "no configuration passed set-up"),
                     xmlText(r.describe()));
  // Written for a passing check too, so the coverage table is kept either way.
  return s + "      <system-out>" + xmlText(r.describe() + "\n" + r.coverageTable()) +
         "</system-out>\n    </testcase>\n  </testsuite>\n</testsuites>\n";
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
  // Binary mode keeps "\n" as it is on Windows. The stream creates no directories, so the report
  // directory must exist already.
  std::ofstream out(path, std::ios::binary);
  out << text;
  // A failed open also leaves the stream in a failed state, so this one test covers both the open
  // and the write.
  if (!out.good())
    throw ConformanceError(
        fmt::format("conformance check: the report file \"{}\" cannot be written", path.string()));
}

// A file name from the check's name: letters, digits, '-', '_' and '.' kept, the rest '_'.
std::string fileName(const std::string& name) {
  // "Gain (v2)" becomes "Gain__v2_". Path separators are replaced too, so the name cannot point
  // into another directory.
  std::string s;
  for (const char c : name)
    s += (std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == '.')
             ? c
             : '_';
  // An empty name would otherwise give files called just ".json" and ".xml".
  return s.empty() ? "conformance" : s;
}

}  // namespace

std::string reportDirectory(const ConformanceOptions& options) {
  // The option wins over the environment variable; an empty result from both means that no files
  // are written.
  if (!options.reportDirectory.empty()) return options.reportDirectory;
  const char* env = std::getenv("KELVO_CONFORMANCE_REPORT");
  // getenv gives null for an unset variable, and a std::string must not be built from null.
  return env == nullptr ? std::string() : std::string(env);
}

void publish(const ConformanceReport& report, const ConformanceOptions& options,
             const std::string& name) {
  // Printed and flushed before any file is written, so the result is still seen if writeFile
  // throws.
  if (options.print) {
    const std::string text =
        "conformance check " + name + ": " + report.describe() + "\n" + report.coverageTable();
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
  const std::string dir = reportDirectory(options);
  if (dir.empty()) return;
  const std::filesystem::path base = std::filesystem::path(dir) / fileName(name);
  // The extension is appended to the text: replace_extension would turn "gain.v2" into
  // "gain.json". If this write throws, the XML file is not written.
  writeFile(base.string() + ".json", jsonOf(report, name));
  writeFile(base.string() + ".xml", junitOf(report, name));
}

}  // namespace conformance_detail

using namespace conformance_detail;

std::string ConformanceReport::describe() const {
  std::string s = fmt::format(
      "checked {} configuration(s) ({} passed set-up, {} stepped, {} tuned, {} swept with refused "
      "acquisitions) in {:.2f} s{}",
      checked, passedSetUp, stepped, tuned, swept, seconds, explorationWords(*this));
  if (failure) return s + findingWords(*failure);
  // Tested before passed(), so that a check that ran nothing is not described as one whose set-ups
  // all failed.
  if (checked == 0) return s + ": nothing was checked";
  if (!passed())
    return s +
           ": no configuration passed set-up, so nothing after set-up was checked (set "
           "BlockSpace::noValidConfiguration if the block has none)";
  return s + ": no invariant broken";
}

std::string ConformanceReport::coverageTable() const {
  std::string s;
  // Left out for a single given configuration, which has no origin counts.
  if (fromTable + fromCorners + fromExploration > 0)
    s = fmt::format("  by origin: {} from the table, {} corner, {} explored\n", fromTable,
                    fromCorners, fromExploration);
  s += "  by where they ended:\n";
  // Rows come in the order in which each ending was first seen, not by count; counts are
  // right-aligned to six places.
  for (const CoverageRow& row : coverage) s += fmt::format("    {:6}  {}\n", row.count, row.ended);
  return s;
}

}  // namespace kelvo::host
