#pragma once
// Text controls: a UTF-8 text drawn in the layout rectangle, with rich-text colour tags
// <color=#RRGGBB> / <color=#RRGGBBAA> … </color> (nested; the inner colour wins).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/graphic.h"

namespace engine {

namespace rec {
struct TypeDesc;
}

/// Where the text sits in its rectangle.
enum class TextAnchor {
  UpperLeft = 0,
  UpperCenter = 1,
  UpperRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  LowerLeft = 6,
  LowerCenter = 7,
  LowerRight = 8,
};
const rec::TypeDesc& DescribeEnum(TextAnchor*);

/// What a text does with lines that do not fit its rectangle.
enum class TextOverflow {
  Overflow = 0,  ///< they are drawn past it
  Ellipsis = 1,  ///< only the lines that fit are drawn, none wider than it; the last ends with "…" when cut
};
const rec::TypeDesc& DescribeEnum(TextOverflow*);

/// A stretch of text drawn in one colour.
struct TextRun {
  std::string text;
  Color color;
  bool operator==(const TextRun&) const = default;
};

/// A rich-text colour tag as text controls read it: <color=#RRGGBB>, <color=#RRGGBBAA> (any case)
/// or </color>.
struct ColourTag {
  enum class Kind { Open, Close } kind = Kind::Close;
  size_t length = 0;  ///< 0: the text does not start with a tag
  Color color;        ///< an opening tag's colour (alpha 1 when it gives none)
};
/// The colour tag at the start of text (length 0 when there is none).
ColourTag MatchColourTag(std::string_view text);

class Text : public Graphic {
  NOLT_COMPONENT("Text")
 public:
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  /// Whether lines break at the rectangle's width (between Chinese characters, at spaces between
  /// Latin words; engine/ui/text_layout.h).
  bool wrapping = true;
  TextOverflow overflow = TextOverflow::Overflow;
  /// Whether colour tags are read; off, the text is shown exactly as written.
  bool richText = true;
  /// How many of the laid-out characters are drawn, from the first (a text typed out); negative:
  /// all. The layout is that of the whole text, so lines do not move as more show.
  int visibleCharacters = -1;

  /// The text as written, tags included.
  const std::string& GetText() const { return text_; }
  /// Replaces the text (tags included).
  void SetText(std::string text);

  /// The text cut into runs of one colour, tags removed. Untagged text takes the control's colour;
  /// tagged text its tag's colour, with its alpha multiplied by the control's alpha. A tag that
  /// is malformed, unknown or unmatched stays in the text as written.
  std::vector<TextRun> Runs() const;
  /// The characters shown: the runs' texts joined.
  std::string VisibleText() const;

  /// The fields scene and template files set (Fields() returns the same).
  static const rec::TypeDesc& Describe();
  const rec::TypeDesc* Fields() const override { return &Describe(); }

 private:
  struct Segment {
    std::string text;
    std::optional<Color> color;
  };
  const std::vector<Segment>& Parsed() const;

  std::string text_;
  // The parse of text_, kept until the text or the rich-text switch changes.
  mutable std::vector<Segment> parsed_;
  mutable bool parsedValid_ = false;
  mutable bool parsedRich_ = false;
};

}  // namespace engine
