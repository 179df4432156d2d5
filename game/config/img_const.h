#pragma once
// Image folders of portraits, the scene's figures of the characters and scene backgrounds.
namespace GameData::Scripts::Config::Const {

struct ImgConst {
  static constexpr const char* NPC = "Assets/GameData/Images/Npc/";
  /// A character standing in the scene: its figure, by the name the scene script gives it.
  static constexpr const char* FIGURE = "Assets/GameData/Images/Figure/";
  static constexpr const char* LOCATION = "Assets/GameData/Images/Location/";
};

}  // namespace GameData::Scripts::Config::Const
