#pragma once
// The game booted on the release scene with a small plot of the test's own in place of the
// story (its items made with the builders of plot_builders.h). The story window is opened straight on an item, or a new
// game runs from the chapter intro.
#include <initializer_list>
#include <string>
#include <vector>

#include "game/app/game_fixture.h"
#include "game/model/plot_builders.h"
#include "game/sys/player_data.h"
#include "game/sys/plot_sys.h"
#include "game/ui/plot_wnd.h"
#include "game/ui/type_writing_wnd.h"

namespace GameData::Scripts::testing {



class StoryFixture : public GameFixture {
 protected:
  StoryFixture();
  ~StoryFixture() override;

  /// Installs the chapters as the plot data (chapter N is the N-th list).
  void SetStory(std::vector<std::vector<Model::PlotItem>> chapters);
  /// A new game's state in chapter 1: switches and properties reset, the chapter indexed.
  void NewGame();
  /// The story window shown, the story arriving at plotId (its gate, effects and scripts run).
  void OpenAt(const std::string& plotId);

  Sys::PlotSys& Plot() { return *Sys::PlotSys::Instance(); }
  /// The story window, or null.
  UIWnd::PlotWnd* Wnd();
  /// The chapter intro window, or null.
  UIWnd::TypeWritingWnd* Intro();
  /// The current value of a property (-9999 when it does not exist).
  int32_t Property(const std::string& id);
  /// The value of a switch ("<unset>" when it is not set).
  std::string Switch(const std::string& id);
  /// The text of an active control by its window path ("" when none is shown there).
  std::string TextAt(const std::string& path);
  /// The text of the dialogue box ("" when it does not show).
  std::string DialogueText() { return TextAt("PlotWnd/btnDialogue/dialog/textDialog"); }
  /// The objects standing under the story window's scene node, in sibling order, each as its
  /// name with "+" when its orbit ring shows.
  std::vector<std::string> SceneObjects();
  /// The story's state.
  Model::StoryState& State() { return Model::PlayerData::Instance()->story; }
};

}  // namespace GameData::Scripts::testing
