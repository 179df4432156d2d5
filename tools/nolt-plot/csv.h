#pragma once
// CSV as RFC 4180 has it, for the string tables translators edit in a spreadsheet: fields
// separated by commas, records by line ends (CRLF or LF); a field in double quotes may hold
// commas, line ends and doubled quotes. The text is UTF-8; a byte-order mark is skipped.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace NoltTools {

/// One record: its fields and the line it starts on (1-based).
struct CsvRecord {
  int line = 0;
  std::vector<std::string> fields;
};

/// What is wrong with a CSV text, and where.
struct CsvFault {
  int line = 0;
  std::string message;
};

/// The records of the text, blank lines left out; nothing, with *fault set, at the first bytes
/// that are not UTF-8, a quote inside an unquoted field, text after a closing quote, or a quoted
/// field that never closes.
std::optional<std::vector<CsvRecord>> ReadCsv(std::string_view text, CsvFault* fault);

/// One field as written: in double quotes, its quotes doubled, when it holds a comma, a quote, a
/// line end, white space at either end or a byte-order mark at its start; as it is otherwise.
std::string CsvField(std::string_view text);

/// One record as a line of fields, ending in LF.
std::string CsvLine(const std::vector<std::string>& fields);

}  // namespace NoltTools
