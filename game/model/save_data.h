#pragma once
// The save file's records: up to three slots (archives), each a whole story state — volumes and
// the looping interface sound, the story window's scene and scripted objects, the story position,
// the switches and the properties. JSON only; members stand in the order described, and the two
// texts that may be missing (LoopUi, LastDialoguePlotId) are written as null when they are.
//
// Root-namespace records of the data files, kept in GameData::Scripts::Model in C++.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/record/record.h"
#include "framework/resource/excel_base.h"
#include "game/model/property.h"

namespace GameData::Scripts::Model {

/// The audio settings of a slot.
struct SystemSet {
  float Bgm = 0;  ///< music channel volume, 0–1
  float Ui = 0;   ///< interface channel volume, 0–1
  /// Asset path of the interface sound that plays in a loop; null when none.
  std::optional<std::string> LoopUi;

  bool operator==(const SystemSet&) const = default;
  /// Members Bgm, Ui, LoopUi.
  static const engine::rec::TypeDesc& Describe();
};

/// The story position and the scene on screen.
struct CurrentPlot {
  std::string BgPath;     ///< background below "Assets/GameData/Images/Location/"
  std::string SceneName;  ///< the place name on screen
  std::string Bgm;        ///< music file name: the music clip's name + ".mp3"
  std::string Date;       ///< the story date on screen (a date inside the story)
  std::string SceneGo;    ///< the scripted objects as a scene script "ins:…", or ""
  std::string PlotId;     ///< the plot item on screen
  /// The dialogue last tapped past (under an option, the one shown with the choices); may be null.
  std::optional<std::string> LastDialoguePlotId;

  bool operator==(const CurrentPlot&) const = default;
  /// Members BgPath, SceneName, Bgm, Date, SceneGo, PlotId, LastDialoguePlotId.
  static const engine::rec::TypeDesc& Describe();
};

/// One switch event and its value.
struct Switch {
  std::string Id;
  std::string Value;

  bool operator==(const Switch&) const = default;
  /// Members Id, Value.
  static const engine::rec::TypeDesc& Describe();
};

/// The switch events, in the order they were first set.
struct CurrentSwitch {
  std::vector<Switch> SwitchList;

  bool operator==(const CurrentSwitch&) const = default;
  /// Member SwitchList.
  static const engine::rec::TypeDesc& Describe();
};

/// The property events, in the order they were first added.
struct CurrentProperty {
  std::vector<Property> PropertyList;

  bool operator==(const CurrentProperty&) const = default;
  /// Member PropertyList.
  static const engine::rec::TypeDesc& Describe();
};

/// One saved slot.
struct Archive {
  int32_t Id = 0;    ///< the slot it was saved into (written, never read back)
  std::string Date;  ///< wall-clock time of the save, "yyyy/MM/dd HH:mm:ss"
  Model::SystemSet SystemSet;
  Model::CurrentPlot CurrentPlot;
  Model::CurrentSwitch CurrentSwitch;
  Model::CurrentProperty CurrentProperty;

  bool operator==(const Archive&) const = default;
  /// Members Id, Date, SystemSet, CurrentPlot, CurrentSwitch, CurrentProperty.
  static const engine::rec::TypeDesc& Describe();
};

/// The save file: the slots, the position in the list being the slot number.
struct SaveData : NoltFramework::ResFram::ConifigFrame::ExcelBase {
  std::vector<Archive> ArchiveList;

  bool operator==(const SaveData& other) const { return ArchiveList == other.ArchiveList; }
  /// Member ArchiveList.
  static const engine::rec::TypeDesc& Describe();
};

}  // namespace GameData::Scripts::Model
