#pragma once
// What the running game shows and offers the player, read from its windows the way a player sees
// them, with each thing the player can do as the input-script driver's line that does it. The
// terminal front end (nolt-game --terminal) and the machine play-through (nolt-plot play) both
// see and act through it.
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/text.h"

namespace engine {
class ScriptDriver;
}

namespace GameData::Scripts {

/// A text as a control shows it: runs of one colour (tags removed) and the control's own colour,
/// which untagged runs take.
struct ShownText {
  std::vector<engine::TextRun> runs;
  engine::Color base;

  /// The characters shown.
  std::string Plain() const;
  bool Empty() const { return runs.empty(); }
  bool operator==(const ShownText&) const = default;
};

/// One thing the player can do now.
struct StoryAction {
  enum class Kind {
    Start,        ///< the start menu's start button
    OpenSaves,    ///< the start menu's save-slot button
    Tap,          ///< a tap on the book, the dialogue box or the narration box
    Choose,       ///< a choice button
    PressTarget,  ///< a press on a scene object that reacts to it (a tap target, a tappable character)
    Drag,         ///< a set piece's drag of a character onto the tap target
    Draw,         ///< a ring of ink around a barrage's target, while the ink line stands and shots fly
    MuteSound,    ///< the settings window's sound-effect slider to 0 (set pieces read it)
  };
  Kind kind = Kind::Tap;
  std::string label;    ///< what it does, as the screen says it (a choice's text, an object's name)
  std::string command;  ///< the driver lines that do it, one a line ("tap PlotWnd/btnDialogue")
};

/// The screen now.
struct StoryView {
  /// Something runs that the player waits for: a fade that blocks taps, a text being typed, a
  /// date card on its way to the story. No actions are offered then.
  bool busy = false;
  bool startMenu = false;    ///< the start menu is on screen
  bool intro = false;        ///< the chapter intro is on screen
  bool book = false;         ///< the intro types a book page (else a date card)
  ShownText typed;           ///< the intro's text so far
  std::string bookTitle;     ///< the book's title once it shows
  bool story = false;        ///< the story window is on screen
  std::string sceneName;     ///< the place shown at the top of the story window
  std::string sceneDate;
  ShownText dialogue;        ///< the dialogue box's text, "speaker：line", when it shows
  ShownText narration;       ///< the narration box's text when it shows
  std::vector<std::string> choices;  ///< the choice buttons' texts, in order
  std::string tip;           ///< the tip window's text while it shows
  bool soundOn = false;      ///< the interface sound channel's volume is above 0
  std::vector<StoryAction> actions;  ///< what the player can do now, in the order above
};

/// Reads the screen of the running game (booted on the live runtime).
StoryView ReadStoryView();

/// Carries out the action's driver lines in order; false (the driver wrote why) when one of them
/// failed. An action without lines does nothing.
bool RunAction(engine::ScriptDriver& driver, const StoryAction& action);

/// Tells, frame by frame, when the screen waits for the player: nothing runs, the view and the
/// story's position stayed the same for kSettleFrames frames (the boxes and buttons of a step
/// appear over a frame or two), and there is something to do.
class ScreenWatch {
 public:
  static constexpr int kSettleFrames = 3;

  /// Takes this frame's view; true when the screen waits for the player.
  bool Waits(const StoryView& view);
  /// Starts counting again (the player acted).
  void Reset() { settled_ = 0; }

 private:
  std::string last_;
  int settled_ = 0;
};

}  // namespace GameData::Scripts
