#pragma once
// The language the game is played in: the story's text and the interface's words. The source
// language ("zh") unless a front end chooses another (nolt-game --language, the player's
// preference); the chosen language's tables are read once each, from the bundles
// (Assets/GameData/Data/Binary/Strings_<language>.bytes and Interface_<language>.bytes) or, in
// developer mode, from the project (Data/Xml/Strings/<language>.xml, Data/Xml/Interface/). It
// belongs to the runtime (a Singleton): each run, or test, starts in the source language, and its
// end puts the source language's interface back. Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/util/singleton.h"
#include "game/model/interface_text.h"
#include "game/model/plot_data.h"
#include "game/model/shown_text.h"
#include "game/model/story_edition.h"
#include "game/model/string_table.h"

namespace GameData::Scripts::Service {

class StoryLanguage : public NoltFramework::Util::Singleton<StoryLanguage> {
 public:
  ~StoryLanguage();

  /// Plays in language from the next Apply and ApplyInterface on; a text that is no language tag
  /// is refused with an error line, and the language stays as it was.
  void Choose(const std::string& language);
  const std::string& Current() const { return language_; }
  /// Choose, for this run whatever the player's preference says (nolt-game --language).
  void ChooseForRun(const std::string& language) {
    Choose(language);
    forRun_ = language_ == language;
  }
  /// Whether the run's language was chosen over the preference.
  bool ChosenForRun() const { return forRun_; }

  /// The plot data in the current language, made from the source plot data (null stays null):
  /// the source itself in the source language, and when the language has no table (one line says
  /// so; a table that does not read is broken content); else its edition, after one line summing
  /// up the strings that show the source text instead (Model::StoryEdition::Summary). The source
  /// is kept for Reapply.
  std::shared_ptr<Model::PlotData> Apply(std::shared_ptr<Model::PlotData> source);
  /// The plot data last given to Apply, in the current language (null before any Apply).
  std::shared_ptr<Model::PlotData> Reapply();
  /// Makes the current language's interface words the ones every view shows (Model::InstallInterface):
  /// its table over the source's; the source's alone without a table (one line says so).
  void ApplyInterface();

  /// The languages the game can be played in: the source language, then every language with an
  /// interface table in the bundles (in developer mode, in the project), sorted.
  std::vector<std::string> Languages() const;

  /// The marks the views set around the story's words: those of the edition applied last, the
  /// source language's while none is (no table, or the source language chosen).
  const Model::Typography& Typography() const {
    return Model::TypographyOf(edition_.data ? edition_.language : Model::kSourceLanguage);
  }

 private:
  /// The current language's story table, read on first use; null without one.
  const Model::StringTable* Table();

  std::string language_ = Model::kSourceLanguage;
  /// Each language's tables as read (nullopt, null: none, or one that did not read).
  std::map<std::string, std::optional<Model::StringTable>> storyTables_;
  std::map<std::string, std::shared_ptr<const Model::InterfaceText>> interfaces_;
  Model::StoryEdition edition_;
  std::shared_ptr<Model::PlotData> source_;
  bool forRun_ = false;
};

}  // namespace GameData::Scripts::Service
