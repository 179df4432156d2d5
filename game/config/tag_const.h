#pragma once
// Scene-object tags the scene scripts and controllers look for.
namespace GameData::Scripts::Config {

struct TagConst {
  static constexpr const char* Shield = "Shield";
  static constexpr const char* Target = "Target";
  static constexpr const char* UICamera = "UICamera";
  static constexpr const char* Npc = "Npc";
};

}  // namespace GameData::Scripts::Config
