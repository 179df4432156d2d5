/*
 * Parses CSV text into records and writes fields and records back as CSV. ReadCsv walks the bytes
 * once, filling a field, then a record, and stops at the first fault. Its line counter also moves
 * inside quoted fields, so records after a multi-line field keep their true line numbers. CsvLine
 * builds on CsvField, which quotes the values that ReadCsv would otherwise split or refuse.
 */
#include "tools/nolt-plot/csv.h"

#include "game/model/plot_text_check.h"
#include "game/model/text_lines.h"

namespace NoltTools {

std::optional<std::vector<CsvRecord>> ReadCsv(std::string_view text, CsvFault* fault) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  // Built after the mark is cut off, so that the offset Utf8Fault finds in the same text maps to
  // the right line.
  const GameData::Scripts::Model::LineIndex lines(text);
  if (std::optional<GameData::Scripts::Model::TextFault> bad = GameData::Scripts::Model::Utf8Fault(text)) {
    *fault = {lines.Line(static_cast<ptrdiff_t>(bad->offset)), "the text is not UTF-8: " + bad->message};
    return std::nullopt;
  }
  std::vector<CsvRecord> records;
  CsvRecord record;
  std::string field;
  bool quoted = false;  // some field of the record was quoted: it is no blank line
  int line = 1;
  size_t at = 0;
  auto fail = [&](int where, std::string message) {
    *fault = {where, std::move(message)};
    return std::nullopt;
  };
  auto endRecord = [&]() {
    record.fields.push_back(std::move(field));
    field.clear();
    const bool blank = record.fields.size() == 1 && record.fields.front().empty() && !quoted;
    if (!blank) records.push_back(std::move(record));
    record = {};
    quoted = false;
  };
  record.line = 1;
  while (at < text.size()) {
    const char c = text[at];
    if (c == '"') {
      if (!field.empty()) return fail(line, "a quote inside a field that does not start with one (quote the field, and double its quotes)");
      const int opened = line;
      quoted = true;
      ++at;
      for (;;) {
        if (at >= text.size()) return fail(opened, "a quoted field that never closes (a quote is missing)");
        if (text[at] == '"') {
          // Two quotes stand for one: "a""b" gives a"b. A quote without a second one closes the
          // field.
          if (at + 1 < text.size() && text[at + 1] == '"') {
            field += '"';
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        if (text[at] == '\n') ++line;
        field += text[at++];
      }
      if (at < text.size() && text[at] != ',' && text[at] != '\n' && !(text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')) {
        return fail(line, "text after the closing quote of a field (double the quotes inside it)");
      }
      continue;
    }
    if (c == ',') {
      record.fields.push_back(std::move(field));
      field.clear();
      ++at;
    } else if (c == '\n' || (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n')) {
      at += c == '\r' ? 2 : 1;
      endRecord();
      // Set after endRecord, which has just reset the record and its line to 0.
      record.line = ++line;
    } else {
      field += c;
      ++at;
    }
  }
  // Ends a last record that has no line end. quoted catches a text ending in "" alone, where the
  // field and the record are both still empty.
  if (!field.empty() || quoted || !record.fields.empty()) endRecord();
  return records;
}

std::string CsvField(std::string_view text) {
  // A field that starts with a byte-order mark is quoted too, so that it never reads as the file's.
  const bool quoted = text.find_first_of(",\"\r\n") != std::string_view::npos || text.starts_with("\xEF\xBB\xBF") ||
                      (!text.empty() && (text.front() == ' ' || text.back() == ' ' || text.front() == '\t' || text.back() == '\t'));
  if (!quoted) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string CsvLine(const std::vector<std::string>& fields) {
  // One empty field, bare, would be a blank line, which holds no record.
  if (fields.size() == 1 && fields.front().empty()) return "\"\"\n";
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + CsvField(fields[i]);
  return line + "\n";
}

}  // namespace NoltTools
