// The conformance check's report: the invariant table matches the header's list, the coverage
// and the report files say what ran, a seed can name its check, and the snippet's literals read
// back as the values the check held.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "conformance_toy.h"
#include "kelvo_host/conformance.h"
#include "kelvo_host/datatypes.h"

namespace {

using namespace conformance_toy;

// Runs the conformance check on the toy block and looks at what comes back in the
// ConformanceReport, in its describe() text, in the replay snippet and in the files written to a
// report directory. A test usually starts from toySpace() and toyMethods(), replaces one method to
// provoke a known ending, then searches the text for exact fragments, so a change of wording in
// the report breaks it. The seed variable, the host's registered types and the temporary
// directories outlive a test, so the tests that touch them put them back. fileText reads bytes
// unchanged and gives an empty string for a file that cannot be opened, which the searches then
// report as missing text.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ConformanceReport, TheInvariantTableIsTheHeadersList) {
  // The header's list: lines `///  - "name": contract`, continued by lines `///    more`.
  std::istringstream header(fileText(KSC_CONFORMANCE_HEADER));
  std::vector<kelvo::host::ConformanceInvariant> listed;
  for (std::string line; std::getline(header, line);) {
    // The prefix is 8 characters long, so the name starts at 8. For `///  - "abc": rule` the
    // closing quote is found at 11, the name is 3 characters from 8, and the contract starts at
    // 14, after the quote, colon and space.
    if (line.rfind("///  - \"", 0) == 0) {
      const std::size_t end = line.find("\": ", 8);
      ASSERT_NE(end, std::string::npos) << line;
      listed.push_back({line.substr(8, end - 8), line.substr(end + 3)});
    } else if (!listed.empty() && line.rfind("///    ", 0) == 0 && line.size() > 7 &&
               line[7] != ' ') {
      // Only a line with exactly four spaces after the slashes continues a contract; a deeper
      // indent is passed over. The pieces are joined by one space, so a contract wrapped in the
      // header can equal the table's single string.
      listed.back().contract += " " + line.substr(7);
    } else if (!listed.empty() && line.rfind("///", 0) == 0 && line.size() <= 4) {
      // Reading on would let later header comments with the same indentation be joined to the last
      // contract.
      break;  // the list ends at the first empty comment line
    }
  }
  const std::vector<kelvo::host::ConformanceInvariant> table = kelvo::host::conformanceInvariants();
  // Fatal, because the loop indexes both lists by the table's size. Entries are compared by
  // position, so the order must match too.
  ASSERT_EQ(listed.size(), table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(listed[i].name, table[i].name);
    EXPECT_EQ(listed[i].contract, table[i].contract) << table[i].name;
  }
}

TEST(ConformanceReport, CoverageCountsWhatRanAndTheFilesSayTheSame) {
  // A block that refuses a NaN dialog value with its one diagnostic: some configurations stop in
  // checkParameters, the others pass set-up.
  ConformanceMethods m = toyMethods();
  // The diagnostic raised here is what the coverage rows must later show as the ending "setup
  // raised ...".
  m.checkParameters = [](S* s) {
    if (std::isnan(dialogNumber(s))) ksc::dspError(s, dspshared::system::memoryAllocationFailed());
  };
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / "ksc_conformance_report";
  // Files left by an earlier run could otherwise satisfy the searches below.
  std::filesystem::remove_all(dir);
  ConformanceOptions options;
  options.seed = "9";
  options.print = false;
  options.name = "Toy check";
  options.reportDirectory = dir.string();
  const ConformanceReport r = kelvo::host::checkConformance(toySpace(), m, options);
  ASSERT_TRUE(r.passed()) << r.describe();
  // Every checked configuration has exactly one source, so the three counts add up with nothing
  // counted twice.
  EXPECT_EQ(r.fromTable + r.fromCorners + r.fromExploration, r.checked);
  EXPECT_GT(r.fromCorners, 0);
  EXPECT_EQ(r.fromExploration > 0, kelvo::host::conformanceExplores());
  int total = 0;
  bool stopped = false;
  for (const kelvo::host::CoverageRow& row : r.coverage) {
    // The rows split the checked configurations between them, so their counts must sum to
    // r.checked.
    total += row.count;
    stopped |= row.ended == "setup raised dspshared:system:memoryAllocationFailed";
  }
  EXPECT_EQ(total, r.checked);
  EXPECT_TRUE(stopped) << r.coverageTable();
  EXPECT_NE(r.coverageTable().find("corner"), std::string::npos);
  // The space in "Toy check" becomes an underscore in the file names, while the XML keeps the name
  // as given.
  const std::string json = fileText((dir / "Toy_check.json").string());
  EXPECT_NE(json.find("\"passed\": true"), std::string::npos) << json;
  // The trailing comma makes the number match whole: without it, 12 would also be found in 120.
  EXPECT_NE(json.find("\"checked\": " + std::to_string(r.checked) + ","), std::string::npos);
  const std::string xml = fileText((dir / "Toy_check.xml").string());
  EXPECT_NE(xml.find("<testsuites tests=\"1\" failures=\"0\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("name=\"Toy check\""), std::string::npos) << xml;
  std::filesystem::remove_all(dir);

  // A directory that cannot be made (a file is in the way) is refused by name, before any check.
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "ksc_not_a_dir";
  // The temporary stream closes at the end of this statement, so the file is in place before the
  // check tries to make a directory under it.
  std::ofstream(file) << "x";
  options.reportDirectory = (file / "reports").string();
  EXPECT_THROW(kelvo::host::checkConformance(toySpace(), m, options),
               kelvo::host::ConformanceError);
  std::filesystem::remove(file);
}

TEST(ConformanceReport, ASeedCanNameItsCheck) {
  ConformanceOptions options;
  options.print = false;
  options.configurations = 2;
  // Entries are name:seed pairs separated by commas. With options.name unset the check goes by the
  // class name, Toy, and takes 123; once named Mine it matches neither entry.
  setEnvironment("KELVO_CONFORMANCE_SEED", "Other:5,Toy:123");
  EXPECT_EQ(kelvo::host::checkConformance(toySpace(), toyMethods(), options).seed, "123");
  options.name = "Mine";
  EXPECT_NE(kelvo::host::checkConformance(toySpace(), toyMethods(), options).seed, "123");
  setEnvironment("KELVO_CONFORMANCE_SEED", "Mine:77");
  EXPECT_EQ(kelvo::host::checkConformance(toySpace(), toyMethods(), options).seed, "77");
  setEnvironment("KELVO_CONFORMANCE_SEED", "31");  // one number: every check's
  EXPECT_EQ(kelvo::host::checkConformance(toySpace(), toyMethods(), options).seed, "31");
  setEnvironment("KELVO_CONFORMANCE_SEED", "Toy:x1");
  // Back to the name Toy, so that the malformed entry applies to this check and is refused rather
  // than passed over.
  options.name.clear();
  EXPECT_THROW(kelvo::host::checkConformance(toySpace(), toyMethods(), options),
               kelvo::host::ConformanceError);
  setEnvironment("KELVO_CONFORMANCE_SEED", "");
}

// Reads back a C++ string literal as the snippet prints it: \" \\ \n and three-digit octal.
std::string readLiteral(const std::string& code, std::size_t& at) {
  // The caller must leave `at` on the opening quote. An unterminated literal makes code.at throw
  // instead of reading past the end.
  EXPECT_EQ(code.at(at), '"');
  std::string s;
  for (++at; code.at(at) != '"'; ++at) {
    if (code[at] != '\\') {
      s += code[at];
      continue;
    }
    const char escaped = code[++at];
    if (escaped >= '0' && escaped <= '7') {
      // Exactly three digits are taken, so a digit that follows stays text: \1777 is the byte 0x7F
      // and then '7'. As an example, \303 is 3*64 + 0*8 + 3 = 195, or 0xC3. The step of 2 stops on
      // the last digit, and the loop's own increment moves past it.
      s += static_cast<char>(std::stoi(code.substr(at, 3), nullptr, 8));
      at += 2;
    } else {
      s += escaped == 'n' ? '\n' : escaped;
    }
  }
  // Leaves `at` just after the closing quote.
  ++at;
  return s;
}

// Reads back a double as the snippet prints it.
double readDouble(const std::string& code) {
  if (code == "std::numeric_limits<double>::quiet_NaN()")
    return std::numeric_limits<double>::quiet_NaN();
  if (code == "std::numeric_limits<double>::infinity()")
    return std::numeric_limits<double>::infinity();
  if (code == "-std::numeric_limits<double>::infinity()")
    return -std::numeric_limits<double>::infinity();
  char* end = nullptr;
  const double v = std::strtod(code.c_str(), &end);  // subnormals too (std::stod refuses them)
  // strtod stops at the first character it cannot use, so the end is compared to be sure that the
  // whole item was a number.
  EXPECT_EQ(end, code.c_str() + code.size()) << code;
  return v;
}

TEST(ConformanceReport, SnippetLiteralsReadBackExactly) {
  // The length 14 is given because the embedded zero byte would otherwise end the string. The "7"
  // is added separately, since \x7F7 would be read as one hex escape; it also puts a digit right
  // after an octal escape in the printed literal.
  const std::string hostile = std::string("q\"b\\n\nt\tz\0e\xC3\xA9\x7F", 14) + "7";
  DialogValue text;
  text.kind = DialogValue::Kind::Char;
  text.text = hostile;
  const std::string code = text.code();
  std::size_t at = code.find("v.text = ") + 9;
  EXPECT_EQ(readLiteral(code, at), hostile) << code;

  const std::vector<double> values{-0.0,
                                   std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::denorm_min(),
                                   0.1,
                                   1.0 / 3,
                                   -1e300,
                                   std::numeric_limits<double>::max()};
  const std::string list = DialogValue::doubles(values).code();
  const std::size_t open = list.find('{') + 1;
  // Takes what lies between the first { and the last }, then splits it at the commas; no printed
  // double contains one.
  std::stringstream items(list.substr(open, list.rfind('}') - open));
  std::size_t i = 0;
  for (std::string item; std::getline(items, item, ',');) {
    ASSERT_LT(i, values.size());
    const double back = readDouble(item.substr(item.find_first_not_of(' ')));
    // NaN compares unequal even to itself, so it needs its own test. The sign is compared
    // separately below because -0.0 == 0.0.
    if (std::isnan(values[i])) {
      EXPECT_TRUE(std::isnan(back));
    } else {
      EXPECT_EQ(back, values[i]) << item;
      EXPECT_EQ(std::signbit(back), std::signbit(values[i])) << item;
    }
    ++i;
  }
  // The assertion in the loop catches too many items, this one too few.
  EXPECT_EQ(i, values.size());
}

TEST(ConformanceReport, TheSnippetCarriesTheSubjectAndTheTypesAsTheHostHeldThem) {
  kelvo::host::resetHost();
  const int lost = kelvo::host::registerType(
      kelvo::host::fixpt(true, 16, 3).noRecord().managedAsFixpt(false).size(4).unknownSize());
  // A leak in every configuration, so that the one-configuration check finds it at once.
  ConformanceMethods m = toyMethods();
  m.setPortDimensions = [](S* s) { ksc::brMalloc(s, 8); };
  BlockSpace subject;
  // The quotes, the newline and the backslash each need an escape in the snippet.
  subject.className = "Toy \"quoted\"\n\\";
  subject.path = "model/a \"b\"";
  subject.ownCatalogs = {"toyblocks:toy"};
  kelvo::host::Configuration c = kelvo::host::cornerConfigurations(toySpace()).front();
  c.inputs[0].type(lost);
  ConformanceOptions options;
  options.print = false;
  const ConformanceReport r = kelvo::host::checkConformance(subject, c, m, options);
  ASSERT_TRUE(r.failure) << r.describe();
  const std::string& snippet = r.failure->snippet;
  // 20 is the length of the searched text, which puts `at` on the opening quote that readLiteral
  // expects; 15 does the same for the path.
  std::size_t at = snippet.find("subject.className = ") + 20;
  EXPECT_EQ(readLiteral(snippet, at), subject.className) << snippet;
  at = snippet.find("subject.path = ") + 15;
  EXPECT_EQ(readLiteral(snippet, at), subject.path) << snippet;
  EXPECT_NE(snippet.find("subject.ownCatalogs = {\"toyblocks:toy\"};"), std::string::npos);
  EXPECT_NE(snippet.find(".noRecord().managedAsFixpt(false).size(4).unknownSize());"),
            std::string::npos)
      << snippet;
  // The snippet names the variable for a registered type after its id, so the input must refer to
  // type<id>.
  EXPECT_NE(snippet.find(".type(type" + std::to_string(lost) + ")"), std::string::npos) << snippet;
  // Its report says what ran: one configuration, given, not shrunk, no seed.
  EXPECT_NE(r.describe().find("checked 1 configuration(s) (1 passed set-up"), std::string::npos)
      << r.describe();
  EXPECT_NE(r.describe().find("the configuration given"), std::string::npos);
  EXPECT_EQ(r.describe().find("replay with seed"), std::string::npos);
  kelvo::host::resetHost();
}

TEST(ConformanceReport, AFixedListFindingSaysItWasShrunkAndWhetherTheBuildExplores) {
  ConformanceMethods m = toyMethods();
  // Leaks only for a frame-based input, so shrinking can reduce the size but must keep the frame:
  // {4, 1} becomes {1, 1} and still fails.
  m.setPortDimensions = [](S* s) {
    if (frameBased(s)) ksc::brMalloc(s, 8);
  };
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ksc_conformance_fail";
  std::filesystem::remove_all(dir);
  ConformanceOptions options;
  options.print = false;
  options.reportDirectory = dir.string();
  const ConformanceReport r = kelvo::host::checkConformance(toySpace(), m, options);
  ASSERT_TRUE(r.failure);
  // rfind from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(r.failure->origin.rfind("corner configuration", 0), 0u);
  const std::string json = fileText((dir / "Toy.json").string());
  // The closing bracket right after the entry shows that this was the only change.
  EXPECT_NE(json.find("\"shrinkChanges\": [\"input 0 dimensions: {4, 1} -> {1, 1}\"]"),
            std::string::npos)
      << json;
  EXPECT_NE(fileText((dir / "Toy.xml").string()).find("<failure message=\"nothingOutstanding\""),
            std::string::npos);
  std::filesystem::remove_all(dir);
  EXPECT_NE(r.describe().find("shrunk in"), std::string::npos) << r.describe();
  EXPECT_NE(r.describe().find("input 0 dimensions: {4, 1} -> {1, 1}"), std::string::npos)
      << r.describe();
  EXPECT_NE(r.failure->snippet.find(".type(BUILTIN_DTYPE_DOUBLE)"), std::string::npos);
  // The same failure is worded by build: one that can explore says it stopped before exploring,
  // another that it has only the fixed list.
  EXPECT_NE(r.describe().find(kelvo::host::conformanceExplores()
                                  ? "the fixed list failed before any exploration"
                                  : "the fixed list only (this build cannot explore)"),
            std::string::npos)
      << r.describe();
}

TEST(ConformanceReport, AFixedListThatSpendsTheTimeBudgetSaysNothingWasExplored) {
  ConformanceOptions options;
  options.print = false;
  options.seconds = 1e-9;  // spent before the fixed list ends
  const ConformanceReport r = kelvo::host::checkConformance(toySpace(), toyMethods(), options);
  // Running out of time is not a failure; the report passes and only says that nothing was
  // explored.
  ASSERT_TRUE(r.passed()) << r.describe();
  EXPECT_EQ(r.fromExploration, 0);
  EXPECT_FALSE(r.explored);
  EXPECT_EQ(r.describe().find("exploring"), std::string::npos) << r.describe();
  // The time budget is named as the reason only where the build could have explored; elsewhere the
  // build itself is the reason.
  EXPECT_NE(r.describe().find(kelvo::host::conformanceExplores()
                                  ? "the fixed list only (it spent the time budget"
                                  : "the fixed list only (this build cannot explore)"),
            std::string::npos)
      << r.describe();
}

}  // namespace
