#pragma once
// Asset paths of the game's data, sounds, images and templates, and the save file's location.
#include <string>

namespace GameData::Scripts::Config {

struct PathDefine {
  static constexpr const char* GAME_DATA_PATH = "Assets/GameData/";
  static constexpr const char* CHARACTERS_DATA_PATH = "Assets/GameData/Data/Binary/Characters.bytes";
  static constexpr const char* PLOT_PATH = "Assets/GameData/Data/Xml/Plot.xml";
  static constexpr const char* XML_PATH = "Assets/GameData/Data/Xml/PlotData.xml";
  static constexpr const char* BYTE_PATH = "Assets/GameData/Data/Binary/PlotData.bytes";
  /// The folder of the story's string tables, one "<language>.xml" per language.
  static constexpr const char* STRINGS_XML_FOLDER = "Assets/GameData/Data/Xml/Strings/";
  static constexpr const char* CurrentPropertyPath = "Assets/GameData/Data/Xml/CurrentProperty.xml";
  static constexpr const char* CurrentSwitchPath = "Assets/GameData/Data/Xml/CurrentSwitch.xml";
  static constexpr const char* SOUNDS_PATH = "Assets/GameData/Sounds/";
  static constexpr const char* BGM_PATH = "Assets/GameData/Sounds/BGM/";
  static constexpr const char* IMAGE_PATH = "Assets/GameData/Images/";
  static constexpr const char* PRE_PATH = "Assets/GameData/Prefabs/";
  static constexpr const char* ENEMY_PRE_PATH = "Assets/GameData/Prefabs/Enemy/";
  static constexpr const char* PLAYER_PRE_PATH = "Assets/GameData/Prefabs/Player/";
  static constexpr const char* EFFECT_PRE_PATH = "Assets/GameData/Prefabs/Effect/";
  static constexpr const char* PROP_PRE_PATH = "Assets/GameData/Prefabs/Prop/";
  static constexpr const char* UIWND_PRE_PATH = "Assets/GameData/Prefabs/UIWnd/";

  /// A language's string table: STRINGS_XML_FOLDER + language + ".xml".
  static std::string StringsXmlPath(const std::string& language);
  /// The binary table the build packs from it: "Assets/GameData/Data/Binary/Strings_" + language + ".bytes".
  static std::string StringsBytePath(const std::string& language);
  /// The folder of the interface's tables, one per language (Model::InterfaceText).
  static constexpr const char* INTERFACE_XML_FOLDER = "Assets/GameData/Data/Xml/Interface/";
  /// A language's interface table: INTERFACE_XML_FOLDER + language + ".xml".
  static std::string InterfaceXmlPath(const std::string& language);
  /// The binary table the build packs from it: INTERFACE_BYTE_PREFIX + language + ".bytes".
  static std::string InterfaceBytePath(const std::string& language);
  static constexpr const char* INTERFACE_BYTE_PREFIX = "Assets/GameData/Data/Binary/Interface_";

  /// The platform's persistent data folder + "/SAVE DATA/", computed on the first call and kept
  /// for the life of the engine runtime (a new runtime computes it again). Needs a live runtime;
  /// without one it logs and returns "" (and the next call tries again).
  static const std::string& JSON_FOLDER();
  /// JSON_FOLDER() + "SaveData.json" ("" while JSON_FOLDER is not known).
  static const std::string& SAVE_DATA_JSON_PATH();
};

}  // namespace GameData::Scripts::Config
