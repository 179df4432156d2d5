#pragma once
// The game's developer tools. The plot text converter reads the authoring file (Plot.xml),
// gives its new items their lasting ids, numbers and chains its items into the runtime plot data, writes PlotData.xml and reloads the
// game's plot data from it. The event tools export every switch and property event that the
// story's choices can set (the event tables), read those tables back into the player's state,
// write out the events the running game holds (the current-state files) and clear its switches.
// In developer mode the hotkeys E, S, A, L and R are polled each frame, and editing Plot.xml or
// PlotData.xml reloads the running story (StoryReload). The nolt-plot tool runs the converter and
// the table export outside the game.
//
// Importing the tables, where the behaviour is ours to choose:
// - a switch the game already holds takes the table's value (the import is how an author puts
//   the game into a known state); every replaced value is logged as a warning;
// - a table that is missing or does not read changes nothing of its kind, logs an error and no
//   success line; the other table is still imported;
// - a property value that is not a 32-bit integer skips that entry with an error line;
// - before the first new game or load the maps do not exist yet: the import creates them (a new
//   game or a load replaces them again), with a warning that says so.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "framework/util/singleton.h"
#include "game/model/event_data.h"
#include "game/model/plot_data.h"
#include "game/model/plot_text.h"
#include "game/service/audio_svc.h"
#include "game/service/res_svc.h"
#include "game/service/timer_svc.h"
#include "game/sys/player_data.h"
#include "game/sys/story_reload.h"

namespace GameData::Scripts::Sys {

class WritePlotDataXmlSys : public NoltFramework::Util::MonoSingleton<WritePlotDataXmlSys> {
  NOLT_COMPONENT("WritePlotDataXmlSys")

 public:
  static constexpr const char* kFullName = "GameData.Scripts.Sys.WritePlotDataXmlSys";
  /// The event tables, below the project data folder (the project's Assets folder).
  static constexpr const char* SWITCH_EVENT_DATA_PATH = "/GameData/Data/SwitchEventData.xml";
  static constexpr const char* PROPERTY_EVENT_DATA_PATH = "/GameData/Data/PropertyEventData.xml";

  engine::Ref<Service::ResSvc> resSvc;
  engine::Ref<Service::AudioSvc> audioSvc;
  engine::Ref<Service::TimerSvc> timerSvc;

  /// Takes the three service singletons; in developer mode starts watching Plot.xml and
  /// PlotData.xml for the live reload. GameRoot calls it at boot, first among the systems.
  void InitSys();

  // --- The plot text converter ----------------------------------------------------------------
  /// Converts "Assets/GameData/Data/Xml/Plot.xml" into "Assets/GameData/Data/Xml/PlotData.xml"
  /// (project paths, below the platform's project root) and reloads the game's plot data; see the
  /// overload.
  bool ExportPlotData();
  /// The whole conversion from inputPath to outputPath: gives the items of the plot text that
  /// have none their lasting ids in the file itself (Model::StampPlotIds), reads it, builds the
  /// plot data, then PrintToXml. False when the plot text cannot be read or stamped (an error
  /// line; nothing is written) or when the write fails (reported by the writer).
  static bool ExportPlotData(const std::string& inputPath, const std::string& outputPath);

  /// Reads the authoring file, then warns "加载剧情文本..." whether or not that worked; null when
  /// it could not be read (the reader logs why).
  static std::unique_ptr<Model::PlotText> LoadPlotText(const std::string& path);
  /// The plot data of the text, as the story model's converter builds it (stable ids, chained
  /// items, default portraits from PlayerData's character table).
  static Model::PlotData BuildPlotData(const Model::PlotText& text);
  /// Replaces the file at path with the plot data as XML, then replaces PlayerData.plotData with
  /// what the file reads back (null when that fails) and warns "导出 " + the file name + " 成功...".
  /// A failed write (reported by the writer) keeps the old file and the loaded plot data, and
  /// claims no success; returns whether the write succeeded.
  static bool PrintToXml(const std::string& path, const Model::PlotData& data);

  // --- The event tables -----------------------------------------------------------------------
  /// The switch table and the property table of a story.
  struct EventTables {
    Model::EventData switches;    ///< SwitchSetEventList only
    Model::EventData properties;  ///< PropertySetEventList only
  };
  /// Loads the plot data (PlotSys.ImportPlotData, which also makes it the game's), builds the two
  /// tables and writes them below the project data folder, warning "导出 Switch 事件表 xml
  /// 成功..." and "导出 Property 事件表 xml 成功..." for each table written. False (logged) when
  /// there is no plot data or a write fails.
  bool ExportAllEventDic();
  /// The tables of the plot data: the set events of the choices of option items only (not those
  /// of items themselves), in story order; Property events to the property table, every other
  /// type to the switch table; the first event of each id kept (ids compared exactly); each table
  /// sorted by id with the locale's collation (engine::Platform::CompareCulture), byte order
  /// breaking ties.
  static EventTables BuildEventTables(const Model::PlotData& data);
  /// Writes the two tables to their files with SerializeOpt.Xmlserialize and warns the success
  /// line of each table written. False when either write fails (the writer logs why).
  static bool WriteEventTables(const EventTables& tables, const std::string& switchPath,
                               const std::string& propertyPath);

  /// Reads the two tables below the project data folder into the player's switches and
  /// properties (ImportEventTables).
  bool ImportAllEventDic();
  /// The switch table's entries set the switches (replacing held values), then warns "导入
  /// Switch 事件表 xml 成功..."; the property table's set the properties to their whole-number
  /// values (replacing held values, adding missing ids), then warns "导入 Property 事件表 xml
  /// 成功...". See the file comment for a held switch, a missing table and a bad value. True when
  /// both tables were read and every entry applied.
  static bool ImportEventTables(const std::string& switchPath, const std::string& propertyPath);

  // --- The current state ----------------------------------------------------------------------
  /// ExportCurrentSwitch of the player's switches into "Assets/GameData/Data/Xml/CurrentSwitch.xml",
  /// then ExportCurrentProperty of its properties into "Assets/GameData/Data/Xml/CurrentProperty.xml"
  /// (project paths).
  void ExportCurrentEventDic();
  /// Writes the document CurrentSwitch name="当前所有开关事件" with one Switch Id= Vaule= element per
  /// switch, in the map's order, indented, then logs "保存 当前已激活开关事件 成功...". A null map
  /// (no game yet) writes the root element alone. False with an error line when the write fails.
  static bool ExportCurrentSwitch(const Model::PlayerData::SwitchDic* switches, const std::string& path);
  /// The same with CurrentProperty name="当前所有角色属性数值", one Property Id= Value= per property
  /// (decimal), and "保存 当前所有角色属性数值 成功...".
  static bool ExportCurrentProperty(const Model::PlayerData::PropertyDic* properties, const std::string& path);
  /// Empties the player's switches and warns "清除当前已触发的开关事件..."; properties are untouched.
  void CleartCurrentEventDic();

 protected:
  /// Developer mode only: the hotkeys, each in the frame its key goes down, in this order:
  /// E ExportPlotData, S ExportCurrentEventDic, A CleartCurrentEventDic, L ImportAllEventDic,
  /// R back to the start menu; then the live reload's look at the story files.
  void Update() override;

 private:
  /// The live reload of the story (developer mode only).
  std::unique_ptr<StoryReload> storyReload_;
};

}  // namespace GameData::Scripts::Sys
