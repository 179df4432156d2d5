#pragma once
// Image folders of portraits and scene backgrounds.
namespace GameData::Scripts::Config::Const {

struct ImgConst {
  static constexpr const char* NPC = "Assets/GameData/Images/Npc/";
  static constexpr const char* LOCATION = "Assets/GameData/Images/Location/";
};

}  // namespace GameData::Scripts::Config::Const
