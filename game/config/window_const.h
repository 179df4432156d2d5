#pragma once
// The game's desktop window: its title and icon.
namespace GameData::Scripts::Config {

struct WindowConst {
  static constexpr const char* TITLE = "余烬之约";  // untranslated: the game's name
  /// Relative to the project root, the working directory of a run.
  static constexpr const char* ICON_PATH = "Assets/GameData/Images/UI/Icon.png";
};

}  // namespace GameData::Scripts::Config
