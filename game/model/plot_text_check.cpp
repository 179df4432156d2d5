#include "game/model/plot_text_check.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/core/utf8.h"
#include "engine/ui/text.h"

namespace GameData::Scripts::Model {
namespace {

/// Whether s starts like a colour tag ("<color" or "</color", any case), well formed or not.
bool LooksLikeColourTag(std::string_view s) {
  std::string head(s.substr(0, 7));
  for (char& c : head) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return head.starts_with("<color") || head.starts_with("</color");
}

/// The text of a tag for a message, ASCII only: its first length bytes, or for a malformed tag
/// (length 0) up to its ">" (at most 24 bytes).
std::string Quote(std::string_view s, size_t length = 0) {
  size_t end = s.find('>');
  bool whole = length > 0 || (end != std::string_view::npos && end < 24);
  size_t n = length > 0 ? std::min(length, s.size()) : whole ? end + 1 : std::min(s.size(), size_t{24});
  std::string out = "\"";
  for (size_t i = 0; i < n; ++i) out += static_cast<unsigned char>(s[i]) < 0x80 ? s[i] : '?';
  return out + (whole || n == s.size() ? "\"" : "…\"");
}

enum class Tag { None, Open, Close, Malformed };

/// What starts at s, and its length: a colour tag as the text control reads it, a marker (when
/// they count), something that looks like a tag but is not one, or nothing.
Tag TagAt(std::string_view s, bool withMarkers, size_t* length) {
  static constexpr std::array<std::string_view, 5> kOpenMarkers = {"$red$", "$green$", "$blue$", "$yellow$", "$gray"};
  *length = 1;
  if (withMarkers && s.front() == '$') {
    for (std::string_view marker : kOpenMarkers) {
      if (s.starts_with(marker)) {
        *length = marker.size();
        return Tag::Open;
      }
    }
    if (!s.starts_with("$end$")) return Tag::None;
    *length = 5;
    return Tag::Close;
  }
  if (s.front() != '<') return Tag::None;
  if (engine::ColourTag tag = engine::MatchColourTag(s); tag.length > 0) {
    *length = tag.length;
    return tag.kind == engine::ColourTag::Kind::Open ? Tag::Open : Tag::Close;
  }
  return LooksLikeColourTag(s) ? Tag::Malformed : Tag::None;
}

}  // namespace

std::optional<TextFault> Utf8Fault(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    // The engine's decoder reads a malformed sequence as U+FFFD over one byte; a U+FFFD written
    // in the text takes three.
    const engine::utf8::Decoded d = engine::utf8::DecodeAt(text, i);
    if (d.codePoint == engine::utf8::kReplacement && d.bytes == 1) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      const auto lead = static_cast<uint8_t>(text[i]);
      std::string hex = {'0', 'x', kHex[lead >> 4], kHex[lead & 0xF]};
      return TextFault{i, "is not valid UTF-8 (byte " + hex + " at byte " + std::to_string(i) +
                              "); the game shows a replacement character there"};
    }
    i += d.bytes;
  }
  return std::nullopt;
}

std::vector<TextFault> ColourFaults(std::string_view text, bool withMarkers) {
  std::vector<TextFault> faults;
  std::vector<std::pair<size_t, size_t>> open;  // offsets and lengths of the tags not closed yet
  for (size_t i = 0; i < text.size();) {
    size_t length = 1;
    std::string_view rest = text.substr(i);
    switch (TagAt(rest, withMarkers, &length)) {
      case Tag::None: break;
      case Tag::Open: open.emplace_back(i, length); break;
      case Tag::Close:
        if (open.empty()) {
          faults.push_back({i, "has the closing colour tag " + Quote(rest, length) +
                                   " with no open tag before it; the game shows it as it is"});
        } else {
          open.pop_back();
        }
        break;
      case Tag::Malformed:
        faults.push_back({i, "has the malformed colour tag " + Quote(rest) +
                                 " (a colour is <color=#RRGGBB> or <color=#RRGGBBAA>); the game shows it as it is"});
        break;
    }
    i += std::min(length, text.size() - i);
  }
  for (const auto& [at, length] : open) {
    faults.push_back({at, "has the colour tag " + Quote(text.substr(at), length) +
                              " that is never closed; the game shows it as it is"});
  }
  std::sort(faults.begin(), faults.end(), [](const TextFault& a, const TextFault& b) { return a.offset < b.offset; });
  return faults;
}

}  // namespace GameData::Scripts::Model
