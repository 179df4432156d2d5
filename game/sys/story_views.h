#pragma once
// What the story system asks of the windows that show the story. A window implements it and
// registers with PlotSys when it is made; the system never includes a window.
#include <vector>

#include "game/model/plot_data.h"
#include "game/model/story.h"
#include "game/model/story_state.h"

namespace GameData::Scripts::Sys {

/// The story window: the dialogue and narration boxes, the choices and the top bar.
class StoryWindowView {
 public:
  virtual ~StoryWindowView() = default;
  /// A dialogue line with its speaker and portrait; the narration box and the choices go.
  virtual void ShowLine(const Model::PlotItem& item, bool takesTaps) = 0;
  /// A narration over the dialogue box; the choices go.
  virtual void ShowNarration(const Model::PlotItem& item) = 0;
  /// The choices offered, under the line shown; the dialogue box takes no taps meanwhile.
  virtual void ShowChoices(const Model::PlotItem& item, const std::vector<Model::OfferedChoice>& offered) = 0;
  /// The scene's background, place and date; the boxes go.
  virtual void ShowScene(const Model::SceneState& scene) = 0;
  /// Whether the dialogue box takes taps.
  virtual void SetDialogueTakesTaps(bool takes) = 0;
  /// Whether the line or narration shown is all on screen (its typing, at the player's text speed,
  /// is over).
  virtual bool LineTyped() const = 0;
};

}  // namespace GameData::Scripts::Sys
