#pragma once
// What a player can do at the story's current point, and doing it, on the story model alone: the
// machine play-through (nolt-plot play) and the terminal front end play the story through these,
// with no scene and no window. The pointer's moves of the set pieces are taken whole: a drag of a
// set piece's character lands on its target; a ring of ink around one of the barrage's targets
// shields it, and every target left unshielded is hit.
#include <cstdint>
#include <string>
#include <vector>

#include "game/model/story.h"

namespace GameData::Scripts::Model {

/// One thing the player can do now.
struct Offer {
  enum class Kind {
    Tap,        ///< the book page, the dialogue box or the narration box
    Choose,     ///< a choice (value: its list index)
    Press,      ///< a press on a stage actor: a tap target, a tappable character (value: its id)
    Drag,       ///< a set piece's drag of a character onto its target (value: its id)
    Ink,        ///< a ring of ink around a barrage target (label: its name); the others are hit
    NoInk,      ///< no ink: every barrage target is hit
    MuteSound,  ///< the sound effects off in the settings, then a tap (a set piece reads it)
  };
  Kind kind = Kind::Tap;
  std::string label;  ///< a choice's text, an actor's name
  int32_t value = 0;

  bool operator==(const Offer&) const = default;
};

/// Everything the player can do now, in this order: a tap, the choices, presses on the stage,
/// drags, the barrage's rings of ink and no ink, muting the sound before a set piece. Empty while
/// nothing can be done (a blocked box, the start menu).
std::vector<Offer> Offers(const Story& story);
/// Does it.
Beats Take(Story& story, const Offer& offer);

}  // namespace GameData::Scripts::Model
