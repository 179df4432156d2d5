/*
 * Looks up interface words by key, with a fallback from translation to source text to the key
 * itself. The embedded source table is parsed once, and every InterfaceText starts from it. One
 * installed instance serves all callers through Interface, and UiText reads from it and fills
 * numbered places.
 */
#include "game/model/interface_text.h"

#include "framework/util/nolt_log.h"
#include "game/model/text_util.h"

namespace GameData::Scripts::Model {
namespace {

using NoltFramework::Util::NoltLog;
using NoltFramework::Util::TextUtil;

/// Interface/zh.xml as the build found it.
constexpr unsigned char kSourceBytes[] = {
#include "game/model/interface_source.inc"
};
// The length comes from the array's size, so the bytes need no terminating zero.
const std::string_view kSourceXml(reinterpret_cast<const char*>(kSourceBytes), sizeof kSourceBytes);

std::unordered_map<std::string, std::string> TextsOf(const StringTable& table) {
  std::unordered_map<std::string, std::string> texts;
  // emplace keeps the first entry of a repeated id; later ones are ignored.
  for (const TranslatedString& s : table.StringList) texts.emplace(s.Id, s.Text);
  return texts;
}

struct Installed {
  std::shared_ptr<const InterfaceText> text;
  uint64_t generation = 0;
};

Installed& Current() {
  static Installed installed;
  return installed;
}

}  // namespace

const StringTable& SourceInterfaceTable() {
  // Parsed on the first call and kept. If parsing fails the table is empty, and lookups then end
  // at the key itself.
  static const StringTable table = [] {
    std::string why;
    std::optional<StringTable> read = ParseStringTable(kSourceXml, &why);
    if (!read) NoltLog::LogError("Interface: the built-in source table does not read: " + why);
    return read.value_or(StringTable{});
  }();
  return table;
}

InterfaceText::InterfaceText() : language_(kSourceLanguage), source_(TextsOf(SourceInterfaceTable())) {}

// The delegated constructor fills source_ first, because the hash test below compares each
// translation with the source text.
InterfaceText::InterfaceText(const StringTable& table) : InterfaceText() {
  language_ = table.Language;
  if (language_ == kSourceLanguage) {
    source_ = TextsOf(table);
    return;
  }
  for (const TranslatedString& s : table.StringList) {
    auto source = source_.find(s.Id);
    // Entries with an unknown id, a hash of another source text or only blanks are dropped here,
    // so Text needs no test of its own.
    if (source == source_.end() || s.Hash != SourceHash(source->second) || TextUtil::Trim(s.Text).empty()) continue;
    translated_.emplace(s.Id, s.Text);
  }
}

const std::string& InterfaceText::Text(std::string_view key) const {
  const std::string k(key);
  if (auto t = translated_.find(k); t != translated_.end()) return t->second;
  auto s = source_.find(k);
  if (s == source_.end()) {
    if (told_.insert(k).second) NoltLog::LogError("Interface: no text has the key \"" + k + "\"");
    // The key is returned from told_, not from the local k, because the result is a reference and
    // must outlive this call.
    return *told_.find(k);
  }
  if (language_ != kSourceLanguage && told_.insert(k).second) {
    NoltLog::LogWarn("Interface: " + language_ + " has no current translation of \"" + k +
                     "\"; it shows the source text (" + kSourceLanguage + ")");
  }
  return s->second;
}

const InterfaceText& Interface() {
  Installed& installed = Current();
  if (!installed.text) installed.text = std::make_shared<InterfaceText>();
  return *installed.text;
}

void InstallInterface(std::shared_ptr<const InterfaceText> text) {
  Installed& installed = Current();
  // A null text makes the next Interface call build the source words anew. References taken from
  // the replaced text may dangle once its last owner lets go.
  installed.text = std::move(text);
  ++installed.generation;
}

uint64_t InterfaceGeneration() { return Current().generation; }

const std::string& UiText(std::string_view key) { return Interface().Text(key); }

std::string UiText(std::string_view key, std::initializer_list<std::string_view> args) {
  const std::string& text = UiText(key);
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const size_t close = text[at] == '{' ? text.find('}', at) : std::string::npos;
    // The distance to the closing brace is 2 for "{1}" and 3 for "{12}", so places have one or two
    // digits.
    if (close != std::string::npos && close - at >= 2 && close - at <= 3) {
      const std::string_view digits = std::string_view(text).substr(at + 1, close - at - 1);
      size_t n = 0;
      bool number = true;
      for (char c : digits) number = number && c >= '0' && c <= '9', n = n * 10 + static_cast<size_t>(c - '0');
      // With the arguments "3" and "10", "{1} of {2}" becomes "3 of 10". A number without an
      // argument, such as "{0}", stays as written. Inserted text is not scanned again, so braces
      // inside an argument are kept.
      if (number && n >= 1 && n <= args.size()) {
        out += *(args.begin() + (n - 1));
        at = close + 1;
        continue;
      }
    }
    out += text[at++];
  }
  return out;
}

}  // namespace GameData::Scripts::Model
