#pragma once
// The two ways the story goes on by itself: auto-advance, which goes on from a line once it has
// stayed long enough to be read (a delay the player chooses, and more for a longer line), and the
// skip of lines already read (toggled, or while Ctrl is held), which goes on from every read line
// as a tap would, so every set event runs and the state is the one a player would have. Both wait
// while the story is busy (a fade, a date card) or a set piece is in progress. Auto waits at
// choices and book pages; the skip stops (is toggled off) at the first unread line, at a choice
// and at a set piece, and Ctrl held only waits there. A tap of the player's stops both.
#include <cstddef>
#include <string>

#include "game/model/story.h"

namespace GameData::Scripts::Sys {

class ReadingModes {
 public:
  /// Seconds a line stays under auto-advance for each of its characters, beyond the delay.
  static constexpr float kSecondsPerCharacter = 0.06f;
  /// Seconds between two lines passed by the skip, so the player sees it go.
  static constexpr float kSkipSeconds = 0.05f;

  /// What the story shows this frame, as the modes need it.
  struct Scene {
    Model::Waiting waiting = Model::Waiting::Nothing;
    std::string place;       ///< the chapter and item shown, to tell a new line from the same
    bool busy = false;       ///< beats wait on a fade or a date card
    bool setPiece = false;   ///< a set piece is in progress
    bool takesTaps = true;   ///< the dialogue box takes taps
    bool read = false;       ///< the line shown was read in an earlier play or earlier in this one
    bool typed = true;       ///< the whole line is on screen (typing is over)
    size_t characters = 0;   ///< the line's length in characters
    float autoDelay = 1.5f;  ///< the preference
    bool ctrlHeld = false;
  };

  /// Lets time pass (game time: it stands under a modal window); true when the story should go
  /// on from what it shows now.
  bool Update(float seconds, const Scene& scene);

  bool Auto() const { return auto_; }
  void SetAuto(bool on);
  /// The skip toggled on (Tab), or Ctrl held as of the last Update.
  bool Skipping() const { return skip_ || ctrlHeld_; }
  bool SkipToggled() const { return skip_; }
  void SetSkip(bool on);
  /// The player tapped or pressed on: both modes stop.
  void PlayerStepped();

  /// Seconds a line of that many characters stays under auto-advance with that delay.
  static float AutoSeconds(size_t characters, float delay);

 private:
  bool auto_ = false;
  bool skip_ = false;
  bool ctrlHeld_ = false;
  /// Seconds the current line has waited (auto) or since the last line skipped.
  float waited_ = 0;
  std::string place_;
};

}  // namespace GameData::Scripts::Sys
