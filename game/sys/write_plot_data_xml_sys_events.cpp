// WritePlotDataXmlSys's event tools: the event tables (export and import), the current-state
// files and clearing the switches.
#include "game/sys/write_plot_data_xml_sys.h"

#include <algorithm>
#include <sstream>
#include <unordered_set>

#include <pugixml.hpp>

#include "engine/platform/file_io.h"
#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "framework/resource/serialize_opt.h"
#include "framework/util/nolt_log.h"
#include "game/config/path_define.h"
#include "game/model/text_util.h"
#include "game/sys/plot_sys.h"

namespace GameData::Scripts::Sys {
namespace {

using Model::EventData;
using Model::EventType;
using Model::PlayerData;
using Model::SetEvent;
using NoltFramework::ResFram::ConifigFrame::SerializeOpt;
using NoltFramework::Util::NoltLog;

/// Appends a copy of every event whose id the list has not seen yet.
void KeepFirstOfEachId(std::vector<SetEvent>& list, std::unordered_set<std::string>& seen, const SetEvent& event) {
  // insert reports true only for an id not yet in seen, so the first event with an id wins. If A=1
  // is met before A=0, the list keeps A=1 and the later value is dropped.
  if (seen.insert(event.Id).second) list.push_back(event);
}

// Sorts by the platform's culture order and falls back to a plain string comparison when two ids
// collate as equal. std::sort is not stable, so without the fallback such ids could change places
// between exports.
void SortByIdCollation(std::vector<SetEvent>& list) {
  std::sort(list.begin(), list.end(), [](const SetEvent& a, const SetEvent& b) {
    int order = engine::Platform::CompareCulture(a.Id, b.Id);
    return order != 0 ? order < 0 : a.Id < b.Id;
  });
}

// The two parts are joined with no separator added, so one of them has to supply it.
std::string TableFile(const char* relative) { return engine::Runtime::Get().GetPlatform().DataPath() + relative; }

/// The maps the import fills; created (with a warning) before the first new game or load.
void EnsureEventMaps(PlayerData& player) {
  // The usual case leaves silently; the warning appears only when at least one map is missing.
  if (player.SwitchEventDic() && player.PropertyEventDic()) return;
  NoltLog::LogWarn(
      "WritePlotDataXmlSys.ImportAllEventDic: no game is running yet; the imported events last until a new game or a "
      "load replaces them");
  // Each map is tested on its own, so one that already exists keeps its entries when only the
  // other has to be created.
  if (!player.SwitchEventDic()) player.SetSwitchEventDic({});
  if (!player.PropertyEventDic()) player.SetPropertyEventDic({});
}

/// Writes a current-state document: the declaration, then the root element with its name
/// attribute, whose children fill(root) appends; indented, UTF-8 with a byte-order mark. False
/// with an error line when the write fails.
template <class Fill>
bool WriteStateDocument(const std::string& path, const char* root, const char* name, Fill fill) {
  pugi::xml_document doc;
  // XML allows the declaration only at the very start, so it is appended before the root element.
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "utf-8";
  pugi::xml_node element = doc.append_child(root);
  element.append_attribute("name") = name;
  fill(element);
  // The whole document is built in memory first, so the file write receives finished text in a
  // single call.
  std::ostringstream text;
  doc.save(text, "  ", pugi::format_indent | pugi::format_write_bom, pugi::encoding_utf8);
  std::string error;
  if (engine::WriteFileAtomic(path, text.str(), &error)) return true;
  NoltLog::LogError("WritePlotDataXmlSys: " + std::string(root) + " was not saved: " + error);
  return false;
}

}  // namespace

// Walks chapters, items, choices and their events in story order, which decides the value an id
// gets when several choices set it differently. The two sets of seen ids are separate, so one id
// may stand in both tables.
WritePlotDataXmlSys::EventTables WritePlotDataXmlSys::BuildEventTables(const Model::PlotData& data) {
  EventTables tables;
  std::unordered_set<std::string> switchIds;
  std::unordered_set<std::string> propertyIds;
  for (const Model::Chapter& chapter : data.ChapterList) {
    for (const Model::PlotItem& item : chapter.PlotItemList) {
      // Only option items carry choices, and an option item may still lack its Option body, so
      // both are tested before the dereference below.
      if (item.PlotType != Model::PlotType::Option || !item.Option) continue;
      for (const Model::Select& select : item.Option->SelectList) {
        if (!select.SetEvents) continue;
        for (const SetEvent& event : select.SetEvents->SetEventList) {
          // Every event type other than Property lands in the switch table.
          if (event.EventType == EventType::Property) {
            KeepFirstOfEachId(tables.properties.PropertySetEventList, propertyIds, event);
          } else {
            KeepFirstOfEachId(tables.switches.SwitchSetEventList, switchIds, event);
          }
        }
      }
    }
  }
  // Sorting comes after the duplicates are dropped, so it changes the order of the rows but not
  // which value was kept.
  SortByIdCollation(tables.switches.SwitchSetEventList);
  SortByIdCollation(tables.properties.PropertySetEventList);
  return tables;
}

bool WritePlotDataXmlSys::ExportAllEventDic() {
  std::shared_ptr<Model::PlotData> data;
  // The loaded plot data stands in only when there is no PlotSys. When PlotSys exists but its
  // import gives null, the export stops at the check below instead of falling back.
  if (PlotSys* plot = PlotSys::Instance()) {
    data = plot->ImportPlotData();
  } else {
    NoltLog::LogError("WritePlotDataXmlSys.ExportAllEventDic: the scene has no PlotSys; the loaded plot data is used");
    data = PlayerData::Instance()->plotData;
  }
  if (!data) {
    NoltLog::LogError("WritePlotDataXmlSys.ExportAllEventDic: no plot data could be read; no event table was written");
    return false;
  }
  return WriteEventTables(BuildEventTables(*data), TableFile(SWITCH_EVENT_DATA_PATH),
                          TableFile(PROPERTY_EVENT_DATA_PATH));
}

// Writes both tables even when the first fails, and reports success only when both were written; a
// false result can therefore leave one new file on disk.
bool WritePlotDataXmlSys::WriteEventTables(const EventTables& tables, const std::string& switchPath,
                                           const std::string& propertyPath) {
  bool switchesWritten = SerializeOpt::Xmlserialize(switchPath, tables.switches);
  if (switchesWritten) NoltLog::LogWarn("导出 Switch 事件表 xml 成功...");
  bool propertiesWritten = SerializeOpt::Xmlserialize(propertyPath, tables.properties);
  if (propertiesWritten) NoltLog::LogWarn("导出 Property 事件表 xml 成功...");
  return switchesWritten && propertiesWritten;
}

// Uses the same two paths as ExportAllEventDic, so it reads back what that method wrote.
bool WritePlotDataXmlSys::ImportAllEventDic() {
  return ImportEventTables(TableFile(SWITCH_EVENT_DATA_PATH), TableFile(PROPERTY_EVENT_DATA_PATH));
}

// Merges the two tables into the player's live maps: ids the tables lack keep their values. The
// tables are handled independently, so a failure in one does not stop the other. False means that
// a table could not be read or a property row was skipped; the rows that were good have been
// applied all the same.
bool WritePlotDataXmlSys::ImportEventTables(const std::string& switchPath, const std::string& propertyPath) {
  PlayerData& player = *PlayerData::Instance();
  // Has to run before the maps are dereferenced below, since both can be null before a game
  // starts.
  EnsureEventMaps(player);
  bool complete = true;

  if (std::unique_ptr<EventData> table = SerializeOpt::XmlDeserialize<EventData>(switchPath)) {
    PlayerData::SwitchDic& switches = *player.SwitchEventDic();
    for (const SetEvent& event : table->SwitchSetEventList) {
      // Looked up before Set, so the warning can still quote the old value. A new id, or one that
      // already holds the table's value, is set without a warning.
      const std::string* held = switches.Find(event.Id);
      if (held && *held != event.Value) {
        NoltLog::LogWarn("WritePlotDataXmlSys.ImportAllEventDic: the switch " + event.Id + " was \"" + *held +
                         "\"; the table sets it to \"" + event.Value + "\"");
      }
      switches.Set(event.Id, event.Value);
    }
    NoltLog::LogWarn("导入 Switch 事件表 xml 成功...");
  } else {
    NoltLog::LogError("WritePlotDataXmlSys.ImportAllEventDic: the switch table " + switchPath +
                      " could not be read; the switches are unchanged");
    complete = false;
  }

  if (std::unique_ptr<EventData> table = SerializeOpt::XmlDeserialize<EventData>(propertyPath)) {
    PlayerData::PropertyDic& properties = *player.PropertyEventDic();
    for (const SetEvent& event : table->PropertySetEventList) {
      std::optional<int32_t> value = NoltFramework::Util::TextUtil::ParseInt32(event.Value);
      // Tests whether a number was parsed, not whether it is nonzero, so a property of 0 is stored
      // like any other.
      if (!value) {
        NoltLog::LogError("WritePlotDataXmlSys.ImportAllEventDic: the property " + event.Id + " has the value \"" +
                          event.Value + "\", not a 32-bit integer; it is left as it was");
        complete = false;
        // Only this row is skipped; the rows after it are still imported.
        continue;
      }
      properties.Set(event.Id, *value);
    }
    NoltLog::LogWarn("导入 Property 事件表 xml 成功...");
  } else {
    NoltLog::LogError("WritePlotDataXmlSys.ImportAllEventDic: the property table " + propertyPath +
                      " could not be read; the properties are unchanged");
    complete = false;
  }
  return complete;
}

// Hands over the maps as pointers that may be null, and drops both results, so a failed write
// shows only in the log.
void WritePlotDataXmlSys::ExportCurrentEventDic() {
  PlayerData& player = *PlayerData::Instance();
  const engine::Platform& platform = engine::Runtime::Get().GetPlatform();
  ExportCurrentSwitch(player.SwitchEventDic(), platform.ProjectFile(Config::PathDefine::CurrentSwitchPath));
  ExportCurrentProperty(player.PropertyEventDic(), platform.ProjectFile(Config::PathDefine::CurrentPropertyPath));
}

bool WritePlotDataXmlSys::ExportCurrentSwitch(const PlayerData::SwitchDic* switches, const std::string& path) {
  // untranslated: the authors' file names its content so
  bool written = WriteStateDocument(path, "CurrentSwitch", "当前所有开关事件", [&](pugi::xml_node root) {
    // Without a map the file is still written, with a root element that has no children, so it
    // does not go on showing an earlier state.
    if (!switches) return;
    for (const auto& [id, value] : *switches) {
      pugi::xml_node entry = root.append_child("Switch");
      entry.append_attribute("Id") = id.c_str();
      entry.append_attribute("Vaule") = value.c_str();
    }
  });
  if (written) NoltLog::Log("保存 当前已激活开关事件 成功...");
  return written;
}

bool WritePlotDataXmlSys::ExportCurrentProperty(const PlayerData::PropertyDic* properties, const std::string& path) {
  // untranslated: the authors' file names its content so
  bool written = WriteStateDocument(path, "CurrentProperty", "当前所有角色属性数值", [&](pugi::xml_node root) {
    if (!properties) return;
    // Rows follow the map's own iteration order; unlike the exported event tables they are not
    // sorted here.
    for (const auto& [id, value] : *properties) {
      pugi::xml_node entry = root.append_child("Property");
      entry.append_attribute("Id") = id.c_str();
      // pugixml copies the text on assignment, so the temporary string may end with this
      // statement.
      entry.append_attribute("Value") = std::to_string(value).c_str();
    }
  });
  if (written) NoltLog::Log("保存 当前所有角色属性数值 成功...");
  return written;
}

// Empties the switch map and leaves the properties and the current-state files alone. A missing
// map is not created, and the log line appears either way.
void WritePlotDataXmlSys::CleartCurrentEventDic() {
  if (PlayerData::SwitchDic* switches = PlayerData::Instance()->SwitchEventDic()) switches->Clear();
  NoltLog::LogWarn("清除当前已触发的开关事件...");
}

}  // namespace GameData::Scripts::Sys
