#pragma once
// Faults of the story's texts that the game would show wrongly without a word: bytes that are not
// UTF-8 (drawn as replacement characters) and colour tags the text control cannot read or pair
// (drawn as they are: "</color>" or "<color=#ZZ>" on screen).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace GameData::Scripts::Model {

struct TextFault {
  size_t offset = 0;  ///< where in the text the fault starts, in bytes
  std::string message;

  bool operator==(const TextFault&) const = default;
};

/// The first bytes of text that are not UTF-8 (a stray byte, a cut or overlong sequence, a
/// surrogate, a code point past U+10FFFF); nullopt for valid UTF-8.
std::optional<TextFault> Utf8Fault(std::string_view text);

/// The colour faults of a text as the text control reads it, in text order: a "<color" or
/// "</color" that is not a tag of the form <color=#RRGGBB>, <color=#RRGGBBAA> or </color>; a
/// closing tag with no open tag before it; an open tag never closed. withMarkers: the text is
/// shown with its colour markers replaced ("$red$" … "$end$", the content of a book, dialogue or
/// narration), so the markers count as the tags they become.
std::vector<TextFault> ColourFaults(std::string_view text, bool withMarkers);

}  // namespace GameData::Scripts::Model
