#pragma once
// Scene names (kept for completeness; the game has one scene and reads neither).
namespace GameData::Scripts::Config {

struct SceneConst {
  static constexpr const char* SCENE_LOAD_GAME = "LoadGame";
  static constexpr const char* SCENE_EMPTY_GAME = "Empty";
};

}  // namespace GameData::Scripts::Config
