// A block's own catalog texts, from a table and from a catalog file: the placeholder rules, the
// errors that name file, line and key, all-or-nothing adding, and the completeness check.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kelvo_host/gtest.h"
#include "kelvo_sim_common/diagnostics.h"

namespace {

using kelvo::host::CatalogError;
using kelvo::host::CatalogText;

// The added texts belong to the whole host, not to one test, so the fixture clears them on both
// sides of each test body. A text left over would make a later "no catalog text" expectation fail,
// or a later add of other words for the same key.
class CatalogKitTest : public kelvo::test::HostTest {
 protected:
  CatalogKitTest() { kelvo::host::removeAddedCatalogTexts(); }
  ~CatalogKitTest() override {
    kelvo::host::removeAddedCatalogTexts();
    std::filesystem::remove(path);
  }

  // Writes `text` to the test's catalog file and answers its path.
  const std::string& file(const std::string& text) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before anyone reads it. Binary mode keeps "\r\n" and NUL bytes as given, and opening
    // truncates what an earlier call in the same test wrote.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // The running test's name is part of the file name, so two tests of this fixture run at once in
  // separate processes do not overwrite each other's file.
  std::string path =
      (std::filesystem::temp_directory_path() /
       ("kelvo_catalog_" +
        std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".catalog"))
          .string();
};

std::string rendered(const char* catalog, const char* key,
                     std::vector<resource_core::MsgArgument> a) {
  return kelvo::host::renderMessage(resource_core::BaseMsgID(catalog, key, std::move(a)));
}

TEST_F(CatalogKitTest, TableTextsRenderInTheLibrarysDiagnostics) {
  kelvo::host::addCatalogTexts(
      {{"myblocks:average", "windowTooLong", "At most {0} samples, not {1}."},
       {"myblocks:average", "braces", "{{literal}} {0}"}});
  kelvo::host::Block b("MovingAverage", "model/Average");
  const kelvo::host::Raised r = kelvo::test::raisedBy([&] {
    KelvoSimCommon::dspError(b, resource_core::BaseMsgID("myblocks:average", "windowTooLong",
                                                         kelvo::test::Args(64, 65)));
  });
  EXPECT_EQ(r.text, "At most 64 samples, not 65.");
  EXPECT_EQ(rendered("myblocks:average", "braces", kelvo::test::Args(1)), "{literal} 1");
  // The same text again is accepted, so a fixture may add its texts in every test.
  EXPECT_NO_THROW(kelvo::host::addCatalogTexts(
      {{"myblocks:average", "windowTooLong", "At most {0} samples, not {1}."}}));
}

// Each faulty table entry is refused with its problem, and the good entry before it is not added.
TEST_F(CatalogKitTest, FaultyTextRefusesTheWholeTable) {
  struct Case {
    CatalogText text;
    const char* what;
  };
  // The highest number used sets what is required: "{1} only" needs {0} as well, and "{0} {10}"
  // first lacks {1}. The NUL case passes its length, 9, because a plain literal would end at the
  // NUL; the byte position counts from 1, so index 4 is byte 5. The entry keyed "first" repeats
  // the good entry's key with other words, and the dspshared:system one meets a text the host
  // already has.
  const Case cases[] = {
      {{"my:block", "gap", "{1} only"},
       "catalog table entry 2: my:block:gap: placeholder {1} leaves {0} out: placeholders must "
       "be {0} to {1}, each used; {0} is missing"},
      // The placeholder at fault is named, not {0}.
      {{"my:block", "far", "{0} {10}"}, "placeholder {10} leaves {1} out"},
      {{"my:block", "automatic", "a {} b"},
       "placeholder '{}': placeholders are {0}, {1}, ... with no format"},
      {{"my:block", "formatted", "{0} a {1:x} b"},
       "placeholder '{1:x}': placeholders are {0}, {1}, ... with no format"},
      {{"my:block", "unopened", "a } b"}, "a '}' that closes no placeholder"},
      {{"my:block", "unclosed", "a {0 b"}, "placeholder '{0 b':"},
      {{"my:block", "open", "a {0 and a long text after it"}, "placeholder '{0 and a...':"},
      // Leading zeros never render: fmt reads {01} as no placeholder at all.
      {{"my:block", "zero", "{00}"}, "placeholder {00} has a leading zero (write {0})"},
      {{"my:block", "zeros", "{0} {01}"}, "placeholder {01} has a leading zero (write {1})"},
      {{"my:block", "big", "{1000}"}, "placeholder {1000} is beyond {999}"},
      {{"my:block", "zeros", "{000000000000000000000000}"},
       "placeholder {000000000000000000000000} has a leading zero (write {0})"},
      {{"my:block", "zeros", "{000000000000000000000017}"}, "(write {17})"},
      {{"my:block", "nul", std::string("cut \0here", 9)}, "the text holds a NUL byte (at byte 5)"},
      {{"my:block", "empty", ""}, "the text is empty"},
      {{"my:block", "bad-key", "text"}, "the key must be letters, digits and '_'"},
      {{"my::block", "key", "text"}, "the catalog must be letters, digits and '_'"},
      {{"my:block", "first", "again"}, "listed twice (first at entry 1)"},
      {{"dspshared:system", "memoryAllocationFailed", "mine"}, "already has another text for it"},
      {{"my:block", "utf8", "bad \xff byte"}, "the text is not UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      // The good entry comes first so that there is something to leave half loaded when the second
      // is refused.
      kelvo::host::addCatalogTexts({{"my:block", "first", "First."}, c.text});
      ADD_FAILURE() << "accepted";
    } catch (const CatalogError& e) {
      EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
      // A table has no file, so the name is empty and the line number is the entry's position,
      // counted from 1.
      EXPECT_EQ(e.file(), "");
      EXPECT_EQ(e.line(), 2);
      EXPECT_EQ(e.identifier(), c.text.catalog + ":" + c.text.key);
    }
    EXPECT_FALSE(kelvo::host::catalogText("my:block", "first")) << "half loaded";
  }
}

TEST_F(CatalogKitTest, FileTextsLoadAndRender) {
  // Only the first '=' separates key from text, so the second one stays in the text. Blanks before
  // the key, around the separator and at the end of the line are dropped, as is the '\r': the text
  // ends at "frames.".
  kelvo::host::loadCatalogFile(
      file("# the moving average's texts\n"
           "\n"
           "myblocks:average:windowTooLong = At most {0} samples = {1} frames.  \r\n"
           "  myblocks:dialog:window=Window length\n"));
  EXPECT_EQ(rendered("myblocks:average", "windowTooLong", kelvo::test::Args(64, 2)),
            "At most 64 samples = 2 frames.");
  EXPECT_EQ(kelvo::host::catalogText("myblocks:dialog", "window"), "Window length");
}

TEST_F(CatalogKitTest, MalformedFileNamesFileLineAndKeyAndLoadsNothing) {
  struct Case {
    const char* line4;
    const char* identifier;
    const char* problem;
  };
  const Case cases[] = {
      {"myblocks:average:tooShort = Fewer than {1} samples.", "myblocks:average:tooShort",
       "{0} is missing"},
      {"no equals sign here", "", "expected 'catalog:key = text'"},
      {"nokey = text", "", "expected 'catalog:key = text'"},
      {"myblocks:average:first = Another first.", "myblocks:average:first",
       "listed twice (first at line 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line4);
    // The lines before it are a comment, a good text and a blank one, so the case's line is the
    // fourth: comment and blank lines count.
    const std::string& p =
        file(std::string("# texts\nmyblocks:average:first = First.\n\n") + c.line4 + "\n");
    try {
      kelvo::host::loadCatalogFile(p);
      ADD_FAILURE() << "accepted";
    } catch (const CatalogError& e) {
      EXPECT_EQ(e.file(), p);
      EXPECT_EQ(e.line(), 4);
      EXPECT_EQ(e.identifier(), c.identifier);
      const std::string prefix = p + ":4: ";
      // rfind from position 0 can match only at the start, so this asks whether the message begins
      // with the file and line.
      EXPECT_EQ(std::string(e.what()).rfind(prefix, 0), 0u) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
    }
    EXPECT_FALSE(kelvo::host::catalogText("myblocks:average", "first")) << "half loaded";
  }
  // The inner catch checks the words and rethrows, so that the outer macro still sees the
  // exception and its type.
  EXPECT_THROW(
      {
        try {
          kelvo::host::loadCatalogFile(path + ".missing");
        } catch (const CatalogError& e) {
          EXPECT_EQ(std::string(e.what()), path + ".missing: cannot be read");
          throw;
        }
      },
      CatalogError);
}

// Control characters of an identifier are escaped in the message, so what follows them survives.
TEST_F(CatalogKitTest, IdentifiersWithControlCharactersPrintEscaped) {
  // The length is given because the key holds a NUL in the middle: 3 letters, the NUL, 3 letters
  // and an escape character make 8.
  const std::string key("bad\0key\x1b", 8);
  try {
    kelvo::host::addCatalogTexts({{"my:block", key, "text"}});
    ADD_FAILURE() << "accepted";
  } catch (const CatalogError& e) {
    // what() is compared as a C string, which ends at the first NUL: unescaped, the message would
    // stop after "bad" and lose the problem.
    EXPECT_STREQ(e.what(),
                 "catalog table entry 1: my:block:bad\\x00key\\x1B: the key must be letters, "
                 "digits and '_'");
    EXPECT_EQ(e.identifier(), "my:block:" + key);
  }
}

// How a file's bytes are read: line ends, a byte-order mark, line lengths.
TEST_F(CatalogKitTest, FileLineEndsByteOrderMarkAndLineLength) {
  const std::string bom = "\xEF\xBB\xBF";
  // The mark is dropped only at the very start of the file; kept, it would become part of the
  // catalog's name, which is refused as in the second case below. The last line needs no line end.
  kelvo::host::loadCatalogFile(file(bom + "my:file:first = First.\r\nmy:file:second = Second."));
  EXPECT_EQ(kelvo::host::catalogText("my:file", "first"), "First.");
  EXPECT_EQ(kelvo::host::catalogText("my:file", "second"), "Second.");
  kelvo::host::removeAddedCatalogTexts();

  struct Case {
    const char* label;
    std::string content;
    long long line;
    const char* problem;
  };
  const std::string longLine =
      "my:file:long = " + std::string(kelvo::host::kMaxCatalogLineBytes, 'x');
  // The megabyte of zeros is reported for its length, not for its NULs. In the last case the
  // length 17 covers the whole literal, and the NUL is byte 2 of the text, right after the "A".
  const Case cases[] = {
      {"CR-only line ends", "# texts\nmy:file:a = A.\rmy:file:b = B.\r", 2,
       "a carriage return inside the line: the file has CR-only line ends"},
      {"a byte-order mark after the start", "my:file:a = A.\n" + bom + "my:file:b = B.\n", 2,
       "\\xEF\\xBB\\xBFmy:file:b: the catalog must be letters"},
      {"a line beyond the cap", "my:file:a = A.\n" + longLine + "\n", 2,
       "the line is longer than 65536 bytes"},
      {"zeros and no line end", "my:file:a = A.\n" + std::string(1 << 20, '\0'), 2,
       "the line is longer than 65536 bytes"},
      {"a NUL in a text", std::string("my:file:a = A\0B.\n", 17), 1,
       "the text holds a NUL byte (at byte 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string& p = file(c.content);
    try {
      kelvo::host::loadCatalogFile(p);
      ADD_FAILURE() << "accepted";
    } catch (const CatalogError& e) {
      EXPECT_EQ(e.line(), c.line) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
    }
    EXPECT_FALSE(kelvo::host::catalogText("my:file", "a")) << "half loaded";
  }
  // The cap counts a line's bytes without its line end and without the byte-order mark: a line of
  // exactly the cap is read whatever its end, and one byte more is refused.
  const std::string fits =
      "my:file:long = " + std::string(kelvo::host::kMaxCatalogLineBytes - 15, 'x');
  const struct {
    const char* label;
    // A lone CR as the file's last byte counts as a line end, unlike the one inside a line in the
    // cases above.
    std::string before, after;
  } ends[] = {{"LF", "", "\n"},
              {"CR LF", "", "\r\n"},
              {"a mark and CR LF", bom, "\r\n"},
              {"a mark and no line end", bom, ""},
              {"CR at the end of the file", "# texts\n", "\r"}};
  for (const auto& e : ends) {
    SCOPED_TRACE(e.label);
    kelvo::host::loadCatalogFile(file(e.before + fits + e.after));
    EXPECT_EQ(kelvo::host::catalogText("my:file", "long")->size(),
              kelvo::host::kMaxCatalogLineBytes - 15);
    // Without this the text just loaded would still be there, and the last check of the round
    // would find it.
    kelvo::host::removeAddedCatalogTexts();
    EXPECT_THROW(kelvo::host::loadCatalogFile(file(e.before + fits + "x" + e.after)), CatalogError);
    EXPECT_FALSE(kelvo::host::catalogText("my:file", "long"));
  }
}

TEST_F(CatalogKitTest, CheckNamesMissingTextsAndWrongPlaceholderCounts) {
  kelvo::host::addCatalogTexts({{"my:block", "one", "Has {0}."}, {"my:block", "none", "Plain."}});
  // The third member is the number of arguments the message carries, compared with the number of
  // placeholders in the text.
  EXPECT_EQ(kelvo::host::checkCatalog({{"my:block", "one", 1}, {"my:block", "none", 0}}),
            std::vector<std::string>{});
  EXPECT_EQ(kelvo::host::checkCatalog(
                {{"my:block", "one", 2}, {"my:block", "missing", 0}, {"my:block", "none", 1}}),
            (std::vector<std::string>{
                "my:block:one: the text has 1 placeholders for a message of 2 arguments",
                "my:block:missing: no catalog text",
                "my:block:none: the text has 0 placeholders for a message of 1 arguments"}));
}

// The file alone counts: a text the host has from elsewhere does not make up for one missing from
// the file, and checking adds nothing.
TEST_F(CatalogKitTest, CheckFileNamesMissingMiscountedAndLeftoverTexts) {
  const std::vector<kelvo::host::MessageKey> keys = {
      {"my:block", "fits", 1}, {"my:block", "miscounted", 2}, {"my:block", "absent", 0}};
  kelvo::host::addCatalogTexts({{"my:block", "absent", "In the host only."}});
  file(
      "# the block's texts\nmy:block:fits = Fits {0}.\nmy:block:miscounted = Only {0}.\n"
      "my:block:renamed = Left behind.\n");
  // Problems for the keys come first, in key order, then texts that no key asked for. A missing
  // text has no line to point at, so it names only the file.
  EXPECT_EQ(kelvo::host::checkCatalogFile(path, keys),
            (std::vector<std::string>{
                path + ":3: my:block:miscounted: the text has 1 placeholders for a message of 2 "
                       "arguments",
                "my:block:absent: no text in " + path,
                path + ":4: my:block:renamed: a text for no message or prompt of the block"}));
  EXPECT_FALSE(kelvo::host::catalogText("my:block", "fits"));

  // The order of placeholders within the text is free, only their number counts. The text for
  // "absent" differs from the one the host still holds, and that is no problem here.
  file("my:block:fits = Fits {0}.\nmy:block:miscounted = {1} of {0}.\nmy:block:absent = Here.\n");
  EXPECT_EQ(kelvo::host::checkCatalogFile(path, keys), std::vector<std::string>{});

  // A file the loader refuses is one problem, the loader's own words.
  file("my:block:fits = Fits {0}.\nmy:block:fits = Twice {0}.\n");
  // The keys "miscounted" and "absent" have no text here either, but a refused file is not
  // compared with the keys.
  EXPECT_EQ(kelvo::host::checkCatalogFile(path, keys),
            std::vector<std::string>{path + ":2: my:block:fits: listed twice (first at line 1)"});
  EXPECT_EQ(kelvo::host::checkCatalogFile(path + ".missing", keys),
            std::vector<std::string>{path + ".missing: cannot be read"});
}

}  // namespace
