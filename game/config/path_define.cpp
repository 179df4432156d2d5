/*
 * Joins table paths from a folder or prefix, a language and an extension, and works out where the
 * save file lies. Both save paths come from one record in the live runtime's slots, filled
 * together on the first request, so the two accessors cannot disagree about the folder.
 */
#include "game/config/path_define.h"

#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "framework/util/nolt_log.h"

namespace GameData::Scripts::Config {
namespace {

struct SavePaths {
  bool known = false;
  std::string jsonFolder;
  std::string saveDataJsonPath;
};

const SavePaths& KnownPaths() {
  static const SavePaths kUnknown;
  if (!engine::Runtime::Exists()) {
    NoltFramework::Util::NoltLog::LogError("PathDefine: no engine runtime is alive, the persistent data folder is unknown");
    return kUnknown;
  }
  // The strings belong to the runtime's slots, so a reference handed out from here must not be
  // kept past that runtime.
  SavePaths& paths = engine::Runtime::Get().Slots().GetOrCreate<SavePaths>();
  if (paths.known) return paths;
  paths.jsonFolder = engine::Runtime::Get().GetPlatform().PersistentDataPath() + "/SAVE DATA/";
  paths.saveDataJsonPath = paths.jsonFolder + "SaveData.json";
  // Set only after both strings are filled: a throw on the way leaves the next call to compute
  // them again.
  paths.known = true;
  return paths;
}

}  // namespace

std::string PathDefine::StringsXmlPath(const std::string& language) {
  return STRINGS_XML_FOLDER + language + ".xml";
}

std::string PathDefine::StringsBytePath(const std::string& language) {
  return "Assets/GameData/Data/Binary/Strings_" + language + ".bytes";
}

std::string PathDefine::InterfaceXmlPath(const std::string& language) {
  return INTERFACE_XML_FOLDER + language + ".xml";
}

std::string PathDefine::InterfaceBytePath(const std::string& language) {
  return INTERFACE_BYTE_PREFIX + language + ".bytes";
}

const std::string& PathDefine::JSON_FOLDER() { return KnownPaths().jsonFolder; }

const std::string& PathDefine::SAVE_DATA_JSON_PATH() { return KnownPaths().saveDataJsonPath; }

}  // namespace GameData::Scripts::Config
