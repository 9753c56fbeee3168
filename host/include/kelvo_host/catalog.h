/// @file
/// Test kit: a block's own message catalog. The host's catalog holds the library's texts; a block
/// adds the texts of its own message keys and dialog prompts, from a table in code or from a
/// catalog file it ships, and the host renders them like its own:
///
/// @code
///   kelvo::host::loadCatalogFile("scaled_fir.catalog");
///   kelvo::host::addCatalogTexts({{"myblocks:average", "windowTooLong", "At most {0} samples."}});
/// @endcode
///
/// A catalog file is UTF-8 text, one text a line:
///
/// @verbatim
///   # a comment; blank lines are skipped
///   myblocks:average:windowTooLong = The window can hold at most {0} samples; it has {1}.
/// @endverbatim
///
/// The identifier before the first '=' is the catalog and the key, split at its last ':' (the
/// catalog may hold ':' itself, as "myblocks:average" does); the text is the rest of the line,
/// spaces around it trimmed. Lines end with LF or CR LF; a UTF-8 byte-order mark at the start of
/// the file is skipped; a CR inside a line (CR-only line ends, which would merge lines) is an
/// error, and so is a line longer than kMaxCatalogLineBytes. Every text obeys the rules of the
/// host's own catalog: placeholders are positional, exactly {0} to {n-1} for a message of n
/// arguments, each used at least once, written without leading zeros ({01}) or format options such
/// as {0:>5}; "{{" and "}}" stand for literal braces; a text holds no NUL byte.
///
/// Adding is all or nothing: a batch (a table, or a whole file) with any fault adds nothing and
/// throws a CatalogError naming the file, the line (for a table, the entry's number), the key and,
/// for a placeholder, the placeholder at fault.
/// Added texts stay for the rest of the process: resetHost does not take them away, so a fixture
/// may add its block's texts once, or in every test (the same text again is accepted).
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "kelvo_host/export.h"

namespace kelvo::host {

/// One text: catalog "myblocks:average", key "windowTooLong", text "At most {0} samples.".
struct CatalogText {
  std::string catalog;
  std::string key;
  std::string text;
};

/// The longest line a catalog file may hold, in bytes without the line end.
inline constexpr std::size_t kMaxCatalogLineBytes = 65536;

/// what(): "file:line: catalog:key: problem", with NUL, other control characters and bytes beyond
/// ASCII of the identifier shown as `\xNN`, so the rest of the message survives printing and an
/// invisible character (a byte-order mark) shows.
class KELVO_HOST_API CatalogError : public std::runtime_error {
 public:
  CatalogError(std::string file, long long line, std::string identifier,
               const std::string& problem);
  /// The file read, or empty for a table.
  const std::string& file() const { return file_; }
  /// 1-based line of the file, or entry of the table; 0 for the file as a whole.
  long long line() const { return line_; }
  /// "catalog:key" of the faulty text as given (unescaped), or empty where the line holds none.
  const std::string& identifier() const { return identifier_; }

 private:
  std::string file_;
  long long line_;
  std::string identifier_;
};

/// Adds the texts of a table. Throws CatalogError, adding nothing, when a text breaks the rules
/// above, an identifier is malformed (a catalog of letters, digits, '_' and ':' with no empty part,
/// a key of letters, digits and '_'), a key is listed twice, or the host already has another text
/// for a key.
KELVO_HOST_API void addCatalogTexts(const std::vector<CatalogText>& texts);

/// Reads a catalog file and adds its texts, on the same terms; also throws CatalogError when the
/// file cannot be read, is not UTF-8, or a line is not "catalog:key = text".
KELVO_HOST_API void loadCatalogFile(const std::string& path);

/// One message a block raises: its catalog, key and number of arguments.
struct MessageKey {
  std::string catalog;
  std::string key;
  std::size_t arity = 0;
};

/// The check the project applies to its own catalog, for a block's messages: every key has a text,
/// and the text's placeholders are exactly {0} to {arity-1}. Returns one line a problem
/// ("catalog:key: no catalog text"); empty when the catalog is complete.
KELVO_HOST_API std::vector<std::string> checkCatalog(const std::vector<MessageKey>& keys);

/// The same check for a catalog file a block ships, on the file alone (whatever the host holds;
/// nothing is added): every key has a text in the file whose placeholders are exactly {0} to
/// {arity-1}, and every text of the file belongs to one of the keys, so a key renamed in the code
/// and left behind in the file shows. Returns one line a problem, empty when the file is complete:
/// "catalog:key: no text in <path>", "<path>:<line>: catalog:key: the text has 1 placeholders for
/// a message of 2 arguments", "<path>:<line>: catalog:key: a text for no message or prompt of the
/// block". A file loadCatalogFile would refuse gives one line, the CatalogError's what().
KELVO_HOST_API std::vector<std::string> checkCatalogFile(const std::string& path,
                                                         const std::vector<MessageKey>& keys);

/// Takes away every added text, for tests of the kit itself; no other thread may render meanwhile.
KELVO_HOST_API void removeAddedCatalogTexts();

}  // namespace kelvo::host
