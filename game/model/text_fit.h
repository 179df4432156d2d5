#pragma once
// Whether a story text fits the box the game shows it in, judged without a font: every character
// as wide as a full-width CJK glyph of the box's size (half that for ASCII), lines as the text
// control breaks them, at the narrowest canvas the game supports (4:3, 1440 units across). A text
// that fits here fits the real font, which sets most characters narrower.
#include <cstddef>
#include <string_view>

namespace GameData::Scripts::Model {

/// A text box of the story window: its size in canvas units and its glyph size.
struct TextBox {
  const char* name;  ///< for the checker's line ("the dialogue box")
  int width = 0;
  int height = 0;
  int fontSize = 0;
};

/// The dialogue box beside a left portrait (narrowest: with room for choices) and a right one,
/// the narration box and a choice button, as PlotWnd.prefab lays them out at 1440 × 1080; and
/// the labels of one line: the speaker's name plate, the place and the date in the top bar.
inline constexpr TextBox kDialogueBox{"the dialogue box", 780, 240, 38};
inline constexpr TextBox kNarrationBox{"the narration box", 1180, 270, 40};
inline constexpr TextBox kChoiceBox{"a choice button", 640, 90, 34};
inline constexpr TextBox kNamePlate{"the name plate", 260, 64, 34};
inline constexpr TextBox kPlaceLabel{"the top bar's place", 600, 70, 40};
inline constexpr TextBox kDateLabel{"the top bar's date", 800, 70, 36};

/// Texts longer than this many UTF-16 units are not the story's lines at all (no box shows them).
inline constexpr size_t kMaxShownText = 2000;

/// The lines the text (colour tags read) takes in the box, and how many the box holds.
struct TextFit {
  size_t lines = 0;
  size_t room = 0;
  bool Fits() const { return lines <= room; }
};
TextFit FitOf(std::string_view text, const TextBox& box);

/// The canvas units the widest line of a text at fontSize takes, unwrapped, judged as FitOf
/// judges (so a label this wide holds it in the real font too).
float TextWidth(std::string_view text, int fontSize);

/// The canvas units of height a text at fontSize takes in a box width units across, with room to
/// spare for how the screen rounds a glyph's size to whole pixels (a glyph of 34 units drawn at
/// 22.7 pixels takes 23): what a window grows its box to so that no line is cut.
float TextHeight(std::string_view text, float width, int fontSize);
/// At least TextHeight, found without laying the text out (each line losing a glyph's width to
/// the line-breaking rules): when it is small enough, the exact height need not be looked for.
float TextHeightAtMost(std::string_view text, float width, int fontSize);

}  // namespace GameData::Scripts::Model
