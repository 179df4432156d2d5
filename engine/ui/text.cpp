/*
 * Parses colour tags into runs of one colour and describes the text control and its enums to the
 * record system. Tokenize cuts the string into text and tag tokens, MatchPairs marks the tags that
 * have a partner, and Parsed walks the result with a stack of colours to build segments. Runs and
 * VisibleText both read that cached parse, so they agree on which tags disappear. SetText or a
 * changed richText makes the next read parse again.
 */
#include "engine/ui/text.h"

#include <string_view>

#include "engine/record/record.h"

namespace engine {
namespace {

// raw is a view into the string given to Tokenize, so tokens must not outlive that string or a
// change to it. matched matters for tags only.
struct Token {
  enum class Kind { Text, Open, Close } kind;
  std::string_view raw;
  Color color;
  bool matched = false;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only s is lowered, so prefix must be passed in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Text is flushed only when a whole tag is found, so a '<' that starts none stays in the text
// around it: "a<b<color=#FF0000>c" gives text "a<b", an opening tag and text "c".
std::vector<Token> Tokenize(std::string_view s) {
  std::vector<Token> tokens;
  size_t textStart = 0;
  for (size_t i = 0; i < s.size();) {
    ColourTag found = s[i] == '<' ? MatchColourTag(s.substr(i)) : ColourTag{};
    size_t n = found.length;
    if (n == 0) {
      ++i;
      continue;
    }
    Token tag{found.kind == ColourTag::Kind::Open ? Token::Kind::Open : Token::Kind::Close, {}, found.color};
    if (i > textStart) tokens.push_back({Token::Kind::Text, s.substr(textStart, i - textStart), {}});
    tag.raw = s.substr(i, n);
    tokens.push_back(tag);
    i += n;
    textStart = i;
  }
  if (textStart < s.size()) tokens.push_back({Token::Kind::Text, s.substr(textStart), {}});
  return tokens;
}

// Pairs each closing tag with the nearest open one before it; what stays unpaired is literal.
void MatchPairs(std::vector<Token>& tokens) {
  // Indices of opening tags still waiting for a partner. With two opening tags and one closing tag
  // after them, the inner one pairs and the outer one stays literal.
  std::vector<size_t> open;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind == Token::Kind::Open) {
      open.push_back(i);
    } else if (tokens[i].kind == Token::Kind::Close && !open.empty()) {
      tokens[open.back()].matched = true;
      tokens[i].matched = true;
      open.pop_back();
    }
  }
}

}  // namespace

// Both the closing tag and the opening prefix are 8 characters long, hence the 8 here and in the
// offsets below.
ColourTag MatchColourTag(std::string_view s) {
  if (StartsWithNoCase(s, "</color>")) return {ColourTag::Kind::Close, 8, {}};
  if (!StartsWithNoCase(s, "<color=#")) return {};
  size_t digits = 0;
  while (8 + digits < s.size() && HexDigit(s[8 + digits]) >= 0) ++digits;
  // The size test comes before the read of '>', so a text that ends within the digits is rejected
  // without reading past its end.
  if ((digits != 6 && digits != 8) || 8 + digits >= s.size() || s[8 + digits] != '>') return {};
  // Six digits fill three channels and leave alpha at 1.
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < digits / 2; ++i) {
    // Two digits make one channel: "80" is 8 * 16 + 0 = 128, about 0.502.
    c[i] = static_cast<float>(HexDigit(s[8 + 2 * i]) * 16 + HexDigit(s[9 + 2 * i])) / 255.0f;
  }
  return {ColourTag::Kind::Open, 9 + digits, {c[0], c[1], c[2], c[3]}};
}

// The pointer only selects the overload by type; its value is not read.
const rec::TypeDesc& DescribeEnum(TextAnchor*) {
  static const rec::TypeDesc& d = rec::EnumBuilder<TextAnchor>("TextAnchor")
                                      .Value("UpperLeft", TextAnchor::UpperLeft)
                                      .Value("UpperCenter", TextAnchor::UpperCenter)
                                      .Value("UpperRight", TextAnchor::UpperRight)
                                      .Value("MiddleLeft", TextAnchor::MiddleLeft)
                                      .Value("MiddleCenter", TextAnchor::MiddleCenter)
                                      .Value("MiddleRight", TextAnchor::MiddleRight)
                                      .Value("LowerLeft", TextAnchor::LowerLeft)
                                      .Value("LowerCenter", TextAnchor::LowerCenter)
                                      .Value("LowerRight", TextAnchor::LowerRight)
                                      .Build();
  return d;
}

const rec::TypeDesc& DescribeEnum(TextOverflow*) {
  static const rec::TypeDesc& d = rec::EnumBuilder<TextOverflow>("TextOverflow")
                                      .Value("Overflow", TextOverflow::Overflow)
                                      .Value("Ellipsis", TextOverflow::Ellipsis)
                                      .Build();
  return d;
}

void Text::SetText(std::string text) {
  text_ = std::move(text);
  parsedValid_ = false;
}

const std::vector<Text::Segment>& Text::Parsed() const {
  // richText is a public field that changes without a setter call, so the mode of the last parse
  // is compared as well.
  if (parsedValid_ && parsedRich_ == richText) return parsed_;
  parsed_.clear();
  parsedValid_ = true;
  parsedRich_ = richText;
  if (!richText) {
    if (!text_.empty()) parsed_.push_back({text_, std::nullopt});
    return parsed_;
  }
  std::vector<Token> tokens = Tokenize(text_);
  MatchPairs(tokens);
  std::vector<Color> colors;
  auto append = [&](std::string_view piece) {
    // No colour means untagged: Runs fills in the control's colour later, so changing that colour
    // needs no new parse.
    std::optional<Color> current = colors.empty() ? std::nullopt : std::optional<Color>(colors.back());
    // Neighbouring pieces of equal colour merge, so an unmatched tag joins the text beside it.
    if (parsed_.empty() || parsed_.back().color != current) parsed_.push_back({"", current});
    parsed_.back().text += piece;
  };
  for (const Token& t : tokens) {
    if (t.kind == Token::Kind::Text || !t.matched) {
      append(t.raw);
    } else if (t.kind == Token::Kind::Open) {
      colors.push_back(t.color);
    } else {
      // The stack cannot be empty here, because MatchPairs marks a closing tag only together with
      // an earlier opening one.
      colors.pop_back();
    }
  }
  return parsed_;
}

std::vector<TextRun> Text::Runs() const {
  std::vector<TextRun> runs;
  for (const Segment& s : Parsed()) {
    Color c = color;
    // A tag alpha of 0.5 under a control alpha of 0.5 draws at 0.25, so fading the control fades
    // tagged text too.
    if (s.color) c = {s.color->r, s.color->g, s.color->b, s.color->a * color.a};
    runs.push_back({s.text, c});
  }
  return runs;
}

std::string Text::VisibleText() const {
  std::string out;
  for (const Segment& s : Parsed()) out += s.text;
  return out;
}

// The text is a property, not a plain field, so that loading goes through SetText and drops the
// cached parse.
const rec::TypeDesc& Text::Describe() {
  static const rec::TypeDesc& d =
      rec::RecordBuilder<Text>("Text")
          .Base(Graphic::Describe())
          .Property<std::string>(
              "text", [](const Text& t) { return t.text_; }, [](Text& t, const std::string& s) { t.SetText(s); })
          .Field("fontSize", &Text::fontSize)
          .Field("alignment", &Text::alignment)
          .Field("wrapping", &Text::wrapping)
          .Field("overflow", &Text::overflow)
          .Field("richText", &Text::richText)
          .Build();
  return d;
}

}  // namespace engine
