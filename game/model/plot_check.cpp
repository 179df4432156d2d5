#include "game/model/plot_check.h"

#include <cstdint>
#include <deque>
#include <fstream>
#include <iterator>
#include <span>
#include <unordered_map>

#include "engine/record/nrbf/nrbf_record.h"
#include "engine/record/xml_codec.h"
#include "game/model/plot_graph.h"
#include "game/model/text_util.h"
#include "game/sys/scene_script.h"
#include "game/sys/script_sys.h"

namespace GameData::Scripts::Model {
namespace {

using NoltFramework::Util::TextUtil;
namespace SceneScript = GameData::Scripts::Sys::SceneScript;

constexpr size_t kVisibleChoices = 3;

/// The checks of one chapter; findings go to the shared list in item order.
class ChapterCheck {
 public:
  ChapterCheck(const Chapter& chapter, size_t number, bool hasNextChapter, std::vector<PlotFinding>& findings)
      : chapter_(chapter), id_("c" + std::to_string(number)), hasNextChapter_(hasNextChapter), findings_(findings) {}

  void Run() {
    const auto& items = chapter_.PlotItemList;
    if (items.empty()) {
      Error("", "the chapter has no items; its intro needs the book " + id_ + "-p1");
      return;
    }
    IndexIds();
    const PlotItem& first = items.front();
    if (first.PlotId != id_ + "-p1" || first.PlotType != PlotType::Book) {
      Error(first.PlotId, "the chapter's first item must be the Book " + id_ + "-p1 (it is a " + KindName(first) +
                              " with the id \"" + first.PlotId + "\")");
    }
    for (const PlotItem& item : items) CheckItem(item);
    WarnUnreached();
  }

 private:
  void Error(const std::string& plotId, std::string message) {
    findings_.push_back({true, id_, plotId, std::move(message)});
  }
  void Warn(const std::string& plotId, std::string message) {
    findings_.push_back({false, id_, plotId, std::move(message)});
  }

  static std::string KindName(const PlotItem& item) {
    std::string name = engine::rec::TypeOf<PlotType>().EnumName(static_cast<int64_t>(item.PlotType));
    return name.empty() ? "kind " + std::to_string(static_cast<int32_t>(item.PlotType)) : name;
  }

  void IndexIds() {
    const auto& items = chapter_.PlotItemList;
    for (size_t i = 0; i < items.size(); ++i) {
      const std::string& plotId = items[i].PlotId;
      if (plotId.empty()) {
        Error("", "the item at position " + std::to_string(i + 1) + " has no PlotId");
        continue;
      }
      auto [at, added] = index_.try_emplace(plotId, i);
      if (!added) {
        Error(plotId, "the plot id is repeated (first at position " + std::to_string(at->second + 1) +
                          ", again at position " + std::to_string(i + 1) + ")");
      }
    }
  }

  /// Checks one target id of an item; what names where the id stands ("NextPlotId", ...).
  void Target(const PlotItem& item, const std::string& target, const std::string& what) {
    if (target == "end" || index_.contains(target)) return;
    if (target.starts_with("next-")) {
      if (!hasNextChapter_) Error(item.PlotId, what + " \"" + target + "\" ends the chapter, but no chapter follows");
      return;
    }
    Error(item.PlotId, what + " \"" + target + "\" names no item of this chapter (nor \"end\" or \"next-...\")");
  }

  void Amount(const PlotItem& item, const std::string& eventId, const std::string& value, const std::string& what) {
    if (TextUtil::ParseInt32(value)) return;
    Error(item.PlotId, what + " " + eventId + ": the amount \"" + value + "\" is not a 32-bit integer");
  }

  void CheckGate(const PlotItem& item, const GetEvents& gate, const std::string& where, bool followsNoMatch) {
    bool testsSwitch = false;
    for (const auto& e : gate.GetEventList) {
      if (e.EventType == EventType::Property) {
        Amount(item, e.Id, e.Value, where + "get-event");
      } else {
        testsSwitch = true;
      }
    }
    if (!followsNoMatch) return;
    if (!gate.NoMatchNextPlotId.empty()) {
      Target(item, gate.NoMatchNextPlotId, where + "NoMatchNextPlotId");
    } else if (testsSwitch) {
      Error(item.PlotId, where + "switch gate has no NoMatchNextPlotId to go to when it fails");
    }
  }

  void CheckSets(const PlotItem& item, const SetEvents& sets, const std::string& where) {
    for (const auto& e : sets.SetEventList) {
      if (e.EventType == EventType::Property) Amount(item, e.Id, e.Value, where + "set-event");
    }
  }

  bool HasPayload(const PlotItem& item) const {
    switch (item.PlotType) {
      case PlotType::Dialog: return item.Dialog.has_value();
      case PlotType::Book: return item.Book.has_value();
      case PlotType::Scene: return item.Scene.has_value();
      case PlotType::Narrator: return item.Narrator.has_value();
      case PlotType::Option: return item.Option.has_value();
    }
    return false;
  }

  void CheckScripts(const PlotItem& item) {
    for (const std::string& problem : SceneScript::Check(item.Script)) Error(item.PlotId, "scene script: " + problem);
    for (const PlotEdge& edge : PlotEdges(item)) {
      if (edge.kind == PlotEdgeKind::Listener) Target(item, edge.target, "the scene script's tap target");
    }
    if (!item.ScriptId.empty()) {
      const std::string method = "Script_" + id_ + "_" + item.ScriptId;
      if (!GameData::Scripts::Sys::ScriptSys::HasMethod(method)) {
        Error(item.PlotId, "ScriptId \"" + item.ScriptId + "\" names no set piece of this chapter (" + method + ")");
      }
    }
    CheckHiddenEvent(item);
  }

  /// A hidden event or hidden choice that nothing can fire, or that is never taken.
  void CheckHiddenEvent(const PlotItem& item) {
    bool hiddenSets = item.SetEvents && item.SetEvents->Type == EventType::SpecialHide;
    if (hiddenSets && item.PlotType != PlotType::Dialog) {
      Warn(item.PlotId, "hidden-event set events on a " + KindName(item) + " item never apply (only a Dialog's do)");
    }
    if (HasHiddenEvent(item) && !CanFireHiddenEvent(item)) {
      Warn(item.PlotId,
           "the hidden event can never fire: the item puts down no tap target (\"point\") and runs no set piece");
    }
    if (item.PlotType != PlotType::Option || !item.Option) return;
    const auto& selects = item.Option->SelectList;
    for (size_t k = 0; k + 1 < selects.size(); ++k) {
      if (selects[k].Type == EventType::SpecialHide) {
        Warn(item.PlotId, "choice " + std::to_string(k + 1) + " is hidden but not the last; it can never be taken");
      }
    }
  }

  void CheckItem(const PlotItem& item) {
    if (!HasPayload(item)) Error(item.PlotId, "a " + KindName(item) + " item without its " + KindName(item) + " payload");
    CheckScripts(item);
    if (item.PlotType != PlotType::Option) Target(item, item.NextPlotId, "NextPlotId");
    if (item.GetEvents) CheckGate(item, *item.GetEvents, "", true);
    if (item.SetEvents) CheckSets(item, *item.SetEvents, "");
    if (item.PlotType != PlotType::Option || !item.Option) return;
    const auto& selects = item.Option->SelectList;
    for (size_t k = 0; k < selects.size(); ++k) {
      std::string where = "choice " + std::to_string(k + 1) + " ";
      const auto& select = selects[k];
      Target(item, select.NextPlotId, where + "NextPlotId");
      if (select.GetEvents) CheckGate(item, *select.GetEvents, where, false);
      if (select.SetEvents) CheckSets(item, *select.SetEvents, where);
      if (k >= kVisibleChoices && select.Type != EventType::SpecialHide) {
        Error(item.PlotId, where + "is visible, but an option shows at most " + std::to_string(kVisibleChoices) +
                               " choices");
      }
    }
  }

  /// The items that a step from item can lead to: a hidden choice only when something can fire it.
  std::vector<std::string> Successors(const PlotItem& item) const {
    std::vector<std::string> next;
    bool fires = CanFireHiddenEvent(item);
    for (PlotEdge& edge : PlotEdges(item)) {
      if (edge.kind != PlotEdgeKind::HiddenChoice || fires) next.push_back(std::move(edge.target));
    }
    return next;
  }

  void WarnUnreached() {
    const auto& items = chapter_.PlotItemList;
    auto start = index_.find(id_ + "-p1");
    std::vector<bool> reached(items.size(), false);
    std::deque<size_t> queue{start == index_.end() ? 0 : start->second};
    reached[queue.front()] = true;
    while (!queue.empty()) {
      size_t at = queue.front();
      queue.pop_front();
      for (const std::string& target : Successors(items[at])) {
        auto it = index_.find(target);
        if (it == index_.end() || reached[it->second]) continue;
        reached[it->second] = true;
        queue.push_back(it->second);
      }
    }
    for (size_t i = 0; i < items.size(); ++i) {
      if (!reached[i]) findings_.push_back({false, id_, items[i].PlotId, "no path from " + id_ + "-p1 reaches this item"});
    }
  }

  const Chapter& chapter_;
  std::string id_;
  bool hasNextChapter_;
  std::vector<PlotFinding>& findings_;
  std::unordered_map<std::string, size_t> index_;
};

bool LooksLikeXml(const std::string& bytes) {
  size_t at = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return true;
  while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n')) ++at;
  return at < bytes.size() && bytes[at] == '<';
}

}  // namespace

std::vector<PlotFinding> CheckPlotData(const PlotData& data) {
  std::vector<PlotFinding> findings;
  size_t count = data.ChapterList.size();
  for (size_t n = 0; n < count; ++n) ChapterCheck(data.ChapterList[n], n + 1, n + 1 < count, findings).Run();
  return findings;
}

std::optional<PlotData> ReadPlotDataFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open the file";
    return std::nullopt;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  PlotData data;
  std::string why;
  if (LooksLikeXml(bytes)) {
    if (engine::rec::FromXmlString(bytes, data, &why)) return data;
    *error = "not readable as PlotData XML: " + why;
    return std::nullopt;
  }
  // A binary table begins with the stream header record, whose type byte is 0.
  if (!bytes.empty() && bytes.front() == '\0') {
    std::span<const uint8_t> payload(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (engine::nrbf::ReadRecord(payload, data, &why)) return data;
    *error = "not readable as a PlotData binary table: " + why;
    return std::nullopt;
  }
  *error = "neither PlotData XML nor a binary table";
  return std::nullopt;
}

int RunCheck(const std::vector<std::string>& files, std::ostream& out) {
  int errors = 0;
  int warnings = 0;
  for (const std::string& file : files) {
    std::string why;
    std::optional<PlotData> data = ReadPlotDataFile(file, &why);
    if (!data) {
      out << file << ": error: " << why << "\n";
      ++errors;
      continue;
    }
    for (const PlotFinding& f : CheckPlotData(*data)) {
      out << file << ": " << f.chapter << (f.plotId.empty() ? "" : " " + f.plotId) << ": "
          << (f.error ? "error" : "warning") << ": " << f.message << "\n";
      ++(f.error ? errors : warnings);
    }
  }
  out << "nolt-plot: checked " << files.size() << (files.size() == 1 ? " file: " : " files: ") << errors
      << (errors == 1 ? " error, " : " errors, ") << warnings << (warnings == 1 ? " warning" : " warnings") << "\n";
  return errors > 0 ? 1 : 0;
}

}  // namespace GameData::Scripts::Model
