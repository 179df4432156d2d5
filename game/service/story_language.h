#pragma once
// The language the story is played in, and the story in it. The source language ("zh") unless a
// front end chooses another (nolt-game --language); the chosen language's string table is read
// once, from the bundles (Assets/GameData/Data/Binary/Strings_<language>.bytes) or, in developer
// mode, from the project (Assets/GameData/Data/Xml/Strings/<language>.xml). It belongs to the
// runtime (a Singleton): each run, or test, starts in the source language. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "framework/util/singleton.h"
#include "game/model/plot_data.h"
#include "game/model/shown_text.h"
#include "game/model/story_edition.h"
#include "game/model/string_table.h"

namespace GameData::Scripts::Service {

class StoryLanguage : public NoltFramework::Util::Singleton<StoryLanguage> {
 public:
  /// Plays the story in language from the next Apply on; a text that is no language tag is
  /// refused with an error line, and the language stays as it was.
  void Choose(const std::string& language);
  const std::string& Current() const { return language_; }

  /// The plot data in the current language, made from the source plot data (null stays null):
  /// the source itself in the source language, and when the language has no table (one line says
  /// so; a table that does not read is broken content); else its edition, after one line summing
  /// up the strings that show the source text instead (Model::StoryEdition::Summary).
  std::shared_ptr<Model::PlotData> Apply(std::shared_ptr<Model::PlotData> source);

  /// The marks the views set around the story's words: those of the edition applied last, the
  /// source language's while none is (no table, or the source language chosen).
  const Model::Typography& Typography() const {
    return Model::TypographyOf(edition_.data ? edition_.language : Model::kSourceLanguage);
  }

 private:
  /// The current language's table, read on first use; null without one.
  const Model::StringTable* Table();

  std::string language_ = Model::kSourceLanguage;
  bool tableRead_ = false;
  std::optional<Model::StringTable> table_;
  Model::StoryEdition edition_;
};

}  // namespace GameData::Scripts::Service
