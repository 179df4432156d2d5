#pragma once
// The story in one language: the source plot data with each string's translation put in where
// the language's table has one that is fresh (made from the current source text, with the
// source's markup), the source text everywhere else. Only texts change: every id, gate, event
// and switch value stays as it is, so a save made in one language loads in any other at the
// same line.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "game/model/plot_data.h"
#include "game/model/story_state.h"
#include "game/model/string_table.h"

namespace GameData::Scripts::Model {

struct StoryEdition {
  std::string language;
  /// The story in the language, the endings' names among it (PlotData::EndingNames).
  std::shared_ptr<PlotData> data;
  size_t strings = 0;  ///< the story's strings
  /// The keys of the strings shown in the source text, in story order, by why.
  std::vector<std::string> untranslated, stale, markupDiffers;

  /// How many strings show their translation.
  size_t Translated() const { return strings - untranslated.size() - stale.size() - markupDiffers.size(); }
  /// One line for the log: "en: 120 of 430 strings translated; 310 show the source text (300
  /// untranslated, 8 stale, 2 with markup unlike the source's)", or "en: all 430 strings translated".
  std::string Summary() const;
};

/// The edition of the table's language made from the source plot data.
StoryEdition MakeEdition(const PlotData& source, const StringTable& table);

/// scene's place and date, texts of one edition (from), as another edition of the same story (to)
/// has them: those of the first scene item of from that shows them. A text from has no scene
/// item for stays as it is.
void SceneInEdition(SceneState& scene, const PlotData& from, const PlotData& to);

}  // namespace GameData::Scripts::Model
