/*
 * Exports the story's event tables and lists each switch and property with the places that set and
 * test it. The export hands the plot data to the game's own table builder and writer. The list
 * instead walks the story once into an index of uses by id, then prints the ids in sorted order.
 * Uses under one id stay in story order, which is what decides the entry marked as kept.
 */
#include "tools/nolt-plot/plot_events.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/platform/platform.h"
#include "game/model/scene_script.h"
#include "game/sys/write_plot_data_xml_sys.h"
#include "tools/nolt-plot/story_file.h"

namespace NoltTools {
namespace {

namespace fs = std::filesystem;
using GameData::Scripts::Model::EventType;
using GameData::Scripts::Model::PlotData;
using GameData::Scripts::Model::PlotItem;
using GameData::Scripts::Model::PlotType;
using GameData::Scripts::Sys::WritePlotDataXmlSys;

/// One place of the story that sets or tests an event.
struct EventUse {
  std::string where;  ///< "c1-p13 choice 2", "c2-p18 hidden event", "c2-p4 gate"
  std::string value;  ///< the value set or required
  bool kept = false;  ///< the entry the event table keeps
};

// All uses of one id. property turns true as soon as one use treats the id as a property, and
// stays so.
struct EventUses {
  bool property = false;
  std::vector<EventUse> sets;
  std::vector<EventUse> tests;
};

/// Every event of the story by id, in the order the ids first appear.
class EventIndex {
 public:
  explicit EventIndex(const PlotData& data) {
    for (const auto& chapter : data.ChapterList) {
      for (const PlotItem& item : chapter.PlotItemList) Collect(item);
    }
  }

  std::vector<std::string> SortedIds() const {
    std::vector<std::string> ids = order_;
    std::sort(ids.begin(), ids.end(), [](const std::string& a, const std::string& b) {
      // Two different ids may compare equal in the user's collation. The byte comparison then
      // decides, so the output order does not depend on the order in the story.
      int order = engine::Platform::CompareCulture(a, b);
      return order != 0 ? order < 0 : a < b;
    });
    return ids;
  }
  // Throws std::out_of_range for an id that was not collected, so pass only ids from SortedIds.
  const EventUses& Uses(const std::string& id) const { return uses_.at(id); }

 private:
  EventUses& Entry(const std::string& id, bool property) {
    // try_emplace leaves an existing entry alone, so an id joins order_ once, at its first use,
    // whether that use sets or tests it.
    auto [it, added] = uses_.try_emplace(id);
    if (added) order_.push_back(id);
    it->second.property = it->second.property || property;
    return it->second;
  }

  void Sets(const GameData::Scripts::Model::SetEvents& sets, const std::string& where, bool fromChoice) {
    for (const auto& e : sets.SetEventList) {
      EventUses& uses = Entry(e.Id, e.EventType == EventType::Property);
      // The tables hold the first choice that sets an id; items' own events are not collected.
      bool kept = fromChoice &&
                  std::none_of(uses.sets.begin(), uses.sets.end(), [](const EventUse& u) { return u.kept; });
      // A property value is a change, so it gets a sign: "5" prints as "+5" and "-3" stays as it
      // is. A switch value is printed unchanged.
      std::string value = e.EventType == EventType::Property && !e.Value.starts_with("-") ? "+" + e.Value : e.Value;
      uses.sets.push_back({where, value, kept});
    }
  }

  void Tests(const GameData::Scripts::Model::GetEvents& gate, const std::string& where) {
    for (const auto& e : gate.GetEventList) {
      bool property = e.EventType == EventType::Property;
      Entry(e.Id, property).tests.push_back({where, (property ? "≥ " : "= ") + e.Value});
    }
  }

  /// The scene script's "pro" commands, which add to properties.
  void ScriptSets(const PlotItem& item) {
    namespace SceneScript = GameData::Scripts::Model::SceneScript;
    for (const SceneScript::Command& command : SceneScript::Parse(item.Script)) {
      if (command.kind != SceneScript::Kind::Pro) continue;
      for (const std::string& text : SceneScript::Items(command.argument)) {
        std::vector<std::string> fields = SceneScript::Fields(text);
        std::string amount = fields.size() > 1 ? fields[1] : "";
        if (!amount.starts_with("-")) amount = "+" + amount;
        // kept keeps its default of false here, so a script's change never counts as the table's
        // entry.
        Entry(fields.front(), true).sets.push_back({item.PlotId + " scene script", amount});
      }
    }
  }

  void Collect(const PlotItem& item) {
    // The order of these steps is the order of the printed lines for an id: the scene script, then
    // the item's own events, then its choices.
    ScriptSets(item);
    if (item.GetEvents) Tests(*item.GetEvents, item.PlotId + " gate");
    if (item.SetEvents) {
      bool hidden = item.SetEvents->Type == EventType::SpecialHide;
      Sets(*item.SetEvents, item.PlotId + (hidden ? " hidden event" : " item"), false);
    }
    // Choices are read only from an item whose type is Option, even if another type carries an
    // Option block.
    if (item.PlotType != PlotType::Option || !item.Option) return;
    const auto& selects = item.Option->SelectList;
    for (size_t k = 0; k < selects.size(); ++k) {
      // Choices are numbered from 1 in the output.
      std::string where = item.PlotId + " choice " + std::to_string(k + 1);
      if (selects[k].Type == EventType::SpecialHide) where += " (hidden)";
      if (selects[k].GetEvents) Tests(*selects[k].GetEvents, where + " gate");
      if (selects[k].SetEvents) Sets(*selects[k].SetEvents, where, true);
    }
  }

  std::unordered_map<std::string, EventUses> uses_;
  std::vector<std::string> order_;
};

}  // namespace

int RunEventsExport(const EventsExportOptions& options, std::ostream& out) {
  std::optional<PlotData> data = ReadStoryOrSay(options.plotData, out);
  if (!data) return 1;
  WritePlotDataXmlSys::EventTables tables = WritePlotDataXmlSys::BuildEventTables(*data);
  const std::string switchPath = (fs::path(options.outputDir) / "SwitchEventData.xml").string();
  const std::string propertyPath = (fs::path(options.outputDir) / "PropertyEventData.xml").string();
  if (!WritePlotDataXmlSys::WriteEventTables(tables, switchPath, propertyPath)) {
    out << "nolt-plot: error: the event tables were not written into " << options.outputDir << "\n";
    return 1;
  }
  out << "nolt-plot: wrote " << switchPath << " (" << tables.switches.SwitchSetEventList.size() << " switches) and "
      << propertyPath << " (" << tables.properties.PropertySetEventList.size() << " properties)\n";
  return 0;
}

int RunEventsList(const std::string& plotData, std::ostream& out) {
  std::optional<PlotData> data = ReadStoryOrSay(plotData, out);
  if (!data) return 1;
  EventIndex index(*data);
  // Held back until every id is printed, so that the warnings stand together at the end. They do
  // not change the exit code.
  std::vector<std::string> warnings;
  for (const std::string& id : index.SortedIds()) {
    const EventUses& uses = index.Uses(id);
    out << (uses.property ? "property " : "switch ") << id << "\n";
    for (const EventUse& use : uses.sets) {
      out << "  set    " << use.where << ": " << use.value << (use.kept ? "  (kept in the table)" : "") << "\n";
    }
    for (const EventUse& use : uses.tests) out << "  tested " << use.where << ": " << use.value << "\n";
    // A set by an item, a choice or a scene script is enough to avoid the warning, whether or not
    // the table keeps it.
    if (!uses.tests.empty() && uses.sets.empty()) {
      warnings.push_back(std::string(uses.property ? "the property " : "the switch ") + id + " is tested (" +
                         uses.tests.front().where + ") but nothing in the story " +
                         (uses.property ? "changes" : "sets") + " it");
    }
  }
  for (const std::string& w : warnings) out << "nolt-plot: warning: " << w << "\n";
  return 0;
}

}  // namespace NoltTools
