/*
 * Checks plot data for faults and prints the findings with file and line. RunCheck reads each file
 * and calls CheckPlotData, which runs one ChapterCheck per chapter, all adding to the same
 * findings list. A ChapterCheck first indexes the chapter's plot ids, then checks each item's
 * payload, script, targets, events and texts, and last walks the paths between items. The index
 * has to come first, since targets, line lookups and the path walk all read it. Errors make
 * RunCheck return 1; warnings are only counted and printed.
 */
#include "game/model/plot_check.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <unordered_map>

#include "engine/record/record.h"
#include "game/model/asset_refs.h"
#include "game/model/plot_graph.h"
#include "game/model/plot_text_check.h"
#include "game/model/text_util.h"
#include "game/model/scene_script.h"
#include "game/model/shown_text.h"
#include "game/model/stage.h"
#include "game/model/text_fit.h"

namespace GameData::Scripts::Model {
namespace {

using NoltFramework::Util::TextUtil;
namespace SceneScript = GameData::Scripts::Model::SceneScript;

// Serves as a limit on position: a choice at index 3 or later must be hidden.
constexpr size_t kVisibleChoices = 3;
// A loop's message names at most this many of its items.
constexpr size_t kNamedLoopItems = 6;

/// Calls visit with the path and value of every string in a described value, the Content texts
/// excepted (they are checked as the texts they are shown as).
void ForEachString(const engine::rec::TypeDesc& type, const void* value, const std::string& path,
                   const std::function<void(const std::string&, const std::string&)>& visit) {
  using engine::rec::Kind;
  // Walks the type description next to the value and builds the path on the way down: a record
  // adds its field's name after a dot and a list adds "[1]" for index 0. Kinds that hold no
  // strings end the walk.
  switch (type.kind) {
    case Kind::String: visit(path, *static_cast<const std::string*>(value)); break;
    case Kind::Optional:
      if (type.ops.optHas(value)) ForEachString(*type.element, type.ops.optGet(const_cast<void*>(value)), path, visit);
      break;
    case Kind::List:
      for (size_t i = 0; i < type.ops.listSize(value); ++i) {
        ForEachString(*type.element, type.ops.listAt(const_cast<void*>(value), i),
                      path + "[" + std::to_string(i + 1) + "]", visit);
      }
      break;
    case Kind::Record:
      for (const engine::rec::FieldDesc& field : type.fields) {
        if (field.name == "Content") continue;
        std::string inner = path.empty() ? field.name : path + "." + field.name;
        if (!field.IsProperty()) {
          ForEachString(*field.type, field.In(value), inner, visit);
        } else if (field.type->ops.make) {
          // A property is read through its getter and has no storage to point at, so its value is
          // fetched into a temporary that lives until the visit returns. Types that cannot make a
          // value are skipped.
          std::shared_ptr<void> copy = field.type->ops.make();
          field.get(value, copy.get());
          ForEachString(*field.type, copy.get(), inner, visit);
        }
      }
      break;
    default: break;
  }
}

/// The line of offset in a text that starts on line start (0: unknown).
int LineIn(std::string_view text, size_t offset, int start) {
  if (start == 0) return 0;
  return start + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(offset), '\n'));
}

/// The checks of one chapter; findings go to the shared list in item order.
class ChapterCheck {
 public:
  // Keeps references to the chapter, the typography and the findings, so all of them must outlive
  // this object. The id comes from the position, not from the data: position 0 is "c1".
  ChapterCheck(const Chapter& chapter, size_t position, bool hasNextChapter, const PlotLines* lines,
               const Typography& typography, std::vector<PlotFinding>& findings)
      : chapter_(chapter),
        position_(position),
        id_("c" + std::to_string(position + 1)),
        hasNextChapter_(hasNextChapter),
        lines_(lines),
        typography_(typography),
        findings_(findings) {}

  void Run() {
    const auto& items = chapter_.PlotItemList;
    if (items.empty()) {
      // No item exists to look a line up by, so the chapter's own line is passed. The early return
      // also protects front() below.
      int line = lines_ && position_ < lines_->chapters.size() ? lines_->chapters[position_] : 0;
      Error("", "the chapter has no items; its intro needs the book " + id_ + "-p1", line);
      return;
    }
    IndexIds();
    const PlotItem& first = items.front();
    // For the first chapter this demands a Book with the id "c1-p1". The remaining checks still
    // run when it fails.
    if (first.PlotId != id_ + "-p1" || first.PlotType != PlotType::Book) {
      Error(first.PlotId, "the chapter's first item must be the Book " + id_ + "-p1 (it is a " + KindName(first) +
                              " with the id \"" + first.PlotId + "\")");
    }
    for (const PlotItem& item : items) CheckItem(item);
    CheckPaths();
  }

 private:
  /// The lines of the item at a position; null when unknown.
  const PlotLines::Item* LinesAt(size_t index) const { return lines_ ? lines_->ItemAt(position_, index) : nullptr; }
  int LineAt(size_t index) const {
    const PlotLines::Item* at = LinesAt(index);
    return at ? at->plot : 0;
  }
  /// The line of a finding: the given one, else that of the (first) item with the plot id.
  int LineOf(const std::string& plotId, int line) const {
    // A repeated id resolves to its first item here, so callers that mean a later one must pass
    // its line themselves.
    if (line != 0) return line;
    auto it = index_.find(plotId);
    return it == index_.end() ? 0 : LineAt(it->second);
  }
  void Error(const std::string& plotId, std::string message, int line = 0) {
    findings_.push_back({true, id_, plotId, std::move(message), LineOf(plotId, line)});
  }
  void Warn(const std::string& plotId, std::string message, int line = 0) {
    findings_.push_back({false, id_, plotId, std::move(message), LineOf(plotId, line)});
  }

  static std::string KindName(const PlotItem& item) {
    std::string name = engine::rec::TypeOf<PlotType>().EnumName(static_cast<int64_t>(item.PlotType));
    // A value outside the enum has no name and is shown by number, such as "kind 9".
    return name.empty() ? "kind " + std::to_string(static_cast<int32_t>(item.PlotType)) : name;
  }

  void IndexIds() {
    const auto& items = chapter_.PlotItemList;
    for (size_t i = 0; i < items.size(); ++i) {
      const std::string& plotId = items[i].PlotId;
      // An item without an id is left out of the index, so no target can lead to it; the position
      // in the message is its only handle.
      if (plotId.empty()) {
        Error("", "the item at position " + std::to_string(i + 1) + " has no PlotId", LineAt(i));
        continue;
      }
      // try_emplace keeps the first position of an id, which the message quotes and every later
      // lookup uses.
      auto [at, added] = index_.try_emplace(plotId, i);
      if (!added) {
        Error(plotId,
              "the plot id is repeated (first at position " + std::to_string(at->second + 1) +
                  ", again at position " + std::to_string(i + 1) + ")",
              LineAt(i));
      }
    }
  }

  /// Checks one target id of an item; what names where the id stands ("NextPlotId", ...).
  void Target(const PlotItem& item, const std::string& target, const std::string& what) {
    // The chapter's own ids are tried before the "next-" prefix, so an item whose id starts that
    // way is still found. An empty target matches nothing and is reported.
    if (target == "end" || index_.contains(target)) return;
    if (target.starts_with("next-")) {
      // Only the presence of a following chapter is tested; the part after "next-" is not compared
      // with anything.
      if (!hasNextChapter_) Error(item.PlotId, what + " \"" + target + "\" ends the chapter, but no chapter follows");
      return;
    }
    Error(item.PlotId, what + " \"" + target + "\" names no item of this chapter (nor \"end\" or \"next-...\")");
  }

  void Amount(const PlotItem& item, const std::string& eventId, const std::string& value, const std::string& what) {
    // Only property events are sent here, since their value is an amount. Text that does not parse
    // and numbers beyond 32 bits are both reported.
    if (TextUtil::ParseInt32(value)) return;
    Error(item.PlotId, what + " " + eventId + ": the amount \"" + value + "\" is not a 32-bit integer");
  }

  // followsNoMatch is true for an item's own gate and false for a choice's, whose
  // NoMatchNextPlotId is therefore not looked at.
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
      // A fallback target is checked whenever one is written. Leaving it out is an error only if
      // at least one event is not a property event; a gate of property events alone may do
      // without.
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
    // A kind outside the enum matches no case and falls through to false, so it is reported as an
    // item without its payload.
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
    // The tap targets come from PlotEdges, so they are the same edges that the rest of the model
    // sees. The other kinds of edge are checked in CheckItem.
    for (const PlotEdge& edge : PlotEdges(item)) {
      if (edge.kind == PlotEdgeKind::Listener) Target(item, edge.target, "the scene script's tap target");
    }
    if (!item.ScriptId.empty()) {
      // The chapter is part of the name: ScriptId "3" in the first chapter looks for
      // "Script_c1_3".
      const std::string method = "Script_" + id_ + "_" + item.ScriptId;
      if (!Stage::SetPieceNamed(method)) {
        Error(item.PlotId, "ScriptId \"" + item.ScriptId + "\" names no set piece of this chapter (" + method + ")");
      }
    }
    CheckHiddenEvent(item);
    CheckPlacements(item);
  }

  /// Objects the scene script puts where a screen of some supported shape would not show them
  /// (warnings): an "ins", a "point" or a "move" to a place outside the safe area (Stage). An
  /// "ins" of an object the same script moves is an entrance, judged by where the move takes it;
  /// an "mr" takes its object off the stage, so where it goes is not judged.
  void CheckPlacements(const PlotItem& item) {
    const std::vector<SceneScript::Command> commands = SceneScript::Parse(item.Script);
    // The moves are gathered in a pass of their own, because an "ins" usually has to be judged
    // before the script reaches the "move" that brings its object in.
    std::set<std::string> movedIn;
    for (const SceneScript::Command& command : commands) {
      if (command.kind != SceneScript::Kind::Move) continue;
      for (const std::string& entry : SceneScript::Items(command.argument)) {
        if (auto move = SceneScript::ParseMove(entry).value) movedIn.insert(move->name);
      }
    }
    auto judge = [&](const SceneScript::Command& command, const std::string& name, engine::Vec2 at) {
      // The limits are inclusive and apply to the object's centre; being outside on one axis is
      // enough for a warning.
      if (std::abs(at.x) <= Stage::kSafeHalfWidth && std::abs(at.y) <= Stage::kSafeHalfHeight) return;
      Warn(item.PlotId, "the scene script's \"" + command.text + "\" puts " + name + " at (" + Coordinate(at.x) + ", " +
                            Coordinate(at.y) + "), outside the area every screen shape shows (a centre within ±" +
                            Coordinate(Stage::kSafeHalfWidth) + ", ±" + Coordinate(Stage::kSafeHalfHeight) +
                            " of the scene's centre)");
    };
    for (const SceneScript::Command& command : commands) {
      switch (command.kind) {
        case SceneScript::Kind::Ins:
          for (const std::string& entry : SceneScript::Items(command.argument)) {
            auto ins = SceneScript::ParseIns(entry).value;
            // Entries that do not parse are passed over here, as SceneScript::Check has already
            // looked at the script. The line-drawing template is exempt, since its points come
            // from the pointer.
            if (!ins || ins->name == Stage::kLineRender) continue;
            // Moves refer to the object's name, so the name in the "ins" must go through
            // ObjectName before it is looked up.
            const std::string name = SceneScript::ObjectName(ins->name);
            if (!movedIn.contains(name)) judge(command, name, ins->position);
          }
          break;
        case SceneScript::Kind::Move:
          for (const std::string& entry : SceneScript::Items(command.argument)) {
            if (auto move = SceneScript::ParseMove(entry).value) judge(command, move->name, move->position);
          }
          break;
        case SceneScript::Kind::Point:
          if (auto point = SceneScript::ParsePoint(command.argument).value) {
            judge(command, Stage::kPointTarget, point->position);
          }
          break;
        default: break;
      }
    }
  }

  /// A number as a scene script writes it: no fraction when it has none.
  static std::string Coordinate(float value) {
    // A stream prints 3 as "3" and 2.5 as "2.5", where std::to_string would give "3.000000".
    std::ostringstream text;
    text << value;
    return text.str();
  }

  /// A hidden event or hidden choice that nothing can fire, or that is never taken.
  void CheckHiddenEvent(const PlotItem& item) {
    // Hidden set events are those whose Type is SpecialHide; other set events on the same kinds of
    // item are not questioned.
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
    // Written as k + 1 < size so that an empty list does not wrap around below zero. With three
    // choices the second (k = 1) is tested and the third, being last, is not.
    for (size_t k = 0; k + 1 < selects.size(); ++k) {
      if (selects[k].Type == EventType::SpecialHide) {
        Warn(item.PlotId, "choice " + std::to_string(k + 1) + " is hidden but not the last; it can never be taken");
      }
    }
  }

  void CheckItem(const PlotItem& item) {
    // A missing payload does not stop the other checks; each of them tests for the payload before
    // it reads it.
    if (!HasPayload(item)) Error(item.PlotId, "a " + KindName(item) + " item without its " + KindName(item) + " payload");
    CheckScripts(item);
    // An Option goes on through its choices, so its own NextPlotId is not checked; the loop below
    // checks each choice's instead.
    if (item.PlotType != PlotType::Option) Target(item, item.NextPlotId, "NextPlotId");
    if (item.GetEvents) CheckGate(item, *item.GetEvents, "", true);
    if (item.SetEvents) CheckSets(item, *item.SetEvents, "");
    CheckTexts(item);
    if (item.PlotType != PlotType::Option || !item.Option) return;
    const auto& selects = item.Option->SelectList;
    for (size_t k = 0; k < selects.size(); ++k) {
      std::string where = "choice " + std::to_string(k + 1) + " ";
      const auto& select = selects[k];
      Target(item, select.NextPlotId, where + "NextPlotId");
      if (select.GetEvents) CheckGate(item, *select.GetEvents, where, false);
      if (select.SetEvents) CheckSets(item, *select.SetEvents, where);
      // Counted by position, hidden choices included: a fourth choice (k = 3) passes when it is
      // hidden and is an error when it is visible.
      if (k >= kVisibleChoices && select.Type != EventType::SpecialHide) {
        Error(item.PlotId, where + "is visible, but an option shows at most " + std::to_string(kVisibleChoices) +
                               " choices");
      }
    }
  }

  /// One text the game shows, as stored: UTF-8, and colour tags it can read and pair; each fault
  /// on the line it is on.
  void CheckShownText(const PlotItem& item, const std::string& text, bool withMarkers, int line,
                      const std::string& what) {
    // Text that is not valid UTF-8 gets this one error and no colour check, as tags cannot be read
    // reliably in broken bytes.
    if (std::optional<TextFault> fault = Utf8Fault(text)) {
      Error(item.PlotId, what + " " + fault->message, LineIn(text, fault->offset, line));
      return;
    }
    for (const TextFault& fault : ColourFaults(text, withMarkers)) {
      Error(item.PlotId, what + " " + fault.message, LineIn(text, fault.offset, line));
    }
  }

  /// A shown text that is far too long for any box is an error; one longer than its box shows
  /// (at the narrowest screen) a warning.
  void CheckFit(const PlotItem& item, const std::string& text, const TextBox& box, int line, const std::string& what) {
    // Length is measured in UTF-16 units, so a character outside the basic plane counts as two. A
    // text of exactly kMaxShownText units still goes on to the box check.
    const size_t units = NoltFramework::Util::TextUtil::Utf16Length(text);
    if (units > kMaxShownText) {
      Error(item.PlotId, what + " is " + std::to_string(units) + " characters long; no box shows more than " +
                             std::to_string(kMaxShownText) + ": split it into lines",
            line);
      return;
    }
    const TextFit fit = FitOf(text, box);
    if (!fit.Fits()) {
      Warn(item.PlotId, what + " takes " + std::to_string(fit.lines) + " lines, and " + box.name + " shows " +
                            std::to_string(fit.room) + " on the narrowest screen: shorten it or split it",
           line);
    }
  }

  void CheckTexts(const PlotItem& item) {
    // The index is the item's distance from the start of the list, so item must be a reference
    // into chapter_.PlotItemList; a copy would give a meaningless number.
    const PlotLines::Item* at = LinesAt(static_cast<size_t>(&item - chapter_.PlotItemList.data()));
    if (item.PlotType == PlotType::Book && item.Book) {
      CheckShownText(item, item.Book->StoredContent(), true, at ? at->bookText : 0, "the book's text");
    } else if (item.PlotType == PlotType::Dialog && item.Dialog) {
      CheckShownText(item, item.Dialog->StoredContent(), true, at ? at->dialogText : 0, "the line's text");
      // Encoding and tags are checked on the stored text, but the fit is measured on the text as
      // the language's typography sets it, because that is what fills the box.
      CheckFit(item, LineText(*item.Dialog, typography_), kDialogueBox, at ? at->dialogText : 0, "the line");
      // The speaker's name has no line of its own in the line data, so the item's line stands in
      // for it, as it does for a scene's name and date.
      CheckFit(item, item.Dialog->Name, kNamePlate, at ? at->plot : 0, "the speaker's name");
    } else if (item.PlotType == PlotType::Narrator && item.Narrator) {
      CheckShownText(item, item.Narrator->StoredContent(), true, at ? at->narratorText : 0, "the narration's text");
      CheckFit(item, NarrationText(*item.Narrator), kNarrationBox, at ? at->narratorText : 0, "the narration");
    } else if (item.PlotType == PlotType::Scene && item.Scene) {
      CheckFit(item, item.Scene->SceneName, kPlaceLabel, at ? at->plot : 0, "the scene's name");
      CheckFit(item, item.Scene->Date, kDateLabel, at ? at->plot : 0, "the scene's date");
    } else if (item.PlotType == PlotType::Option && item.Option) {
      const auto& selects = item.Option->SelectList;
      for (size_t k = 0; k < selects.size(); ++k) {
        // The line list may be shorter than the list of choices, so the index is tested and a
        // missing line becomes 0.
        int line = at && k < at->choiceTexts.size() ? at->choiceTexts[k] : 0;
        // Choices are checked with withMarkers false, unlike the book, dialogue and narration
        // texts.
        CheckShownText(item, selects[k].StoredContent(), false, line, "choice " + std::to_string(k + 1) + "'s text");
        CheckFit(item, selects[k].Content(), kChoiceBox, line, "choice " + std::to_string(k + 1));
      }
    }
    // Covers the strings that the checks above do not, such as ids and paths. The finding names
    // the field's path and falls back to the item's line.
    ForEachString(engine::rec::TypeOf<PlotItem>(), &item, "", [&](const std::string& path, const std::string& text) {
      if (std::optional<TextFault> fault = Utf8Fault(text)) Error(item.PlotId, path + " " + fault->message);
    });
  }

  /// The paths through the chapter: loops a player can enter and never leave (errors), and items
  /// no path from the chapter's start reaches (warnings).
  void CheckPaths() {
    const auto& items = chapter_.PlotItemList;
    ChapterGraph graph = ChapterGraph::Of(chapter_, index_);
    auto start = index_.find(id_ + "-p1");
    // When the chapter lacks its "-p1" item, the walk starts at the first item, so the other
    // findings stay useful. Run has already made sure that there is one.
    std::vector<bool> reached = graph.Reached(start == index_.end() ? 0 : start->second);
    for (const std::vector<size_t>& loop : graph.TrappedLoops(reached)) {
      const PlotItem& first = items[loop.front()];
      // A single item with no successor is a dead end rather than a loop, and gets a message of
      // its own.
      if (loop.size() == 1 && graph.next[loop.front()].empty()) {
        Error(first.PlotId, "the story cannot go on from this item: it offers no way on", LineAt(loop.front()));
        continue;
      }
      std::string names;
      // A loop of eight items is written as the first six names followed by "and 2 more".
      for (size_t k = 0; k < loop.size() && k < kNamedLoopItems; ++k) names += (k ? ", " : "") + items[loop[k]].PlotId;
      if (loop.size() > kNamedLoopItems) names += " and " + std::to_string(loop.size() - kNamedLoopItems) + " more";
      Error(first.PlotId,
            (loop.size() == 1 ? "the item leads only to itself" : "the items " + names + " lead only to one another") +
                ", never to \"end\" or a \"next-\" id: a player who gets here can never leave",
            LineAt(loop.front()));
    }
    for (size_t i = 0; i < items.size(); ++i) {
      // A warning only, since an unreachable item cannot stop a player. The line is passed by
      // position so that a repeated id still points at the right item.
      if (!reached[i]) Warn(items[i].PlotId, "no path from " + id_ + "-p1 reaches this item", LineAt(i));
    }
  }

  const Chapter& chapter_;
  size_t position_;
  std::string id_;
  bool hasNextChapter_;
  // Null when the lines are not known; findings then carry 0.
  const PlotLines* lines_;
  const Typography& typography_;
  std::vector<PlotFinding>& findings_;
  // Maps each non-empty plot id to the position of its first item; filled by IndexIds.
  std::unordered_map<std::string, size_t> index_;
};

}  // namespace

std::vector<PlotFinding> CheckPlotData(const PlotData& data, const PlotLines* lines, std::string_view language) {
  std::vector<PlotFinding> findings;
  size_t count = data.ChapterList.size();
  if (count == 0) {
    // Not an early return: the loop below simply has nothing to do. The finding has no chapter and
    // no plot id, which the printer in RunCheck allows for.
    findings.push_back({true, "", "", "the plot data has no chapter; a new game cannot start", lines ? lines->root : 0});
  }
  const Typography& typography = TypographyOf(language);
  for (size_t n = 0; n < count; ++n) {
    // Of three chapters, the first two are told that another follows and the last is not, so a
    // "next-" target there is an error.
    ChapterCheck(data.ChapterList[n], n, n + 1 < count, lines, typography, findings).Run();
  }
  return findings;
}

int RunCheck(const std::vector<std::string>& files, std::ostream& out, const std::set<std::string>* packed,
             const std::function<void(const std::string& status)>& progress) {
  int errors = 0;
  int warnings = 0;
  auto tell = [&progress](const std::string& status) {
    // An empty callback is allowed, so callers without a progress display can pass none.
    if (progress) progress(status);
  };
  for (const std::string& file : files) {
    std::string why;
    PlotLines lines;
    tell("reading " + file);
    std::optional<PlotData> data = ReadPlotDataFile(file, &why, &lines);
    if (!data) {
      // An empty status ends the progress message before anything is written to out. An unreadable
      // file counts as one error and the remaining files are still checked.
      tell("");
      out << file << ": error: " << why << "\n";
      ++errors;
      continue;
    }
    size_t items = 0;
    for (const Chapter& chapter : data->ChapterList) items += chapter.PlotItemList.size();
    tell("checking " + file + ": " + std::to_string(data->ChapterList.size()) + " chapters, " + std::to_string(items) +
         " items");
    std::vector<PlotFinding> findings = CheckPlotData(*data, &lines);
    if (packed) {
      tell("checking the names in " + file + " against " + std::to_string(packed->size()) + " packed assets");
      std::vector<PlotFinding> refs = CheckAssetRefs(*data, *packed, &lines);
      // The asset findings are put after the plot findings, so each group keeps its own item
      // order.
      findings.insert(findings.end(), refs.begin(), refs.end());
    }
    tell("");
    for (const PlotFinding& f : findings) {
      std::string where = f.chapter + (f.plotId.empty() ? "" : " " + f.plotId);
      out << file << (f.line ? ":" + std::to_string(f.line) : "") << ": " << (where.empty() ? "" : where + ": ")
          << (f.error ? "error" : "warning") << ": " << f.message << "\n";
      // Both operands are int variables, so the conditional yields the variable itself and the
      // increment lands on the chosen counter.
      ++(f.error ? errors : warnings);
    }
  }
  out << "nolt-plot: checked " << files.size() << (files.size() == 1 ? " file: " : " files: ") << errors
      << (errors == 1 ? " error, " : " errors, ") << warnings << (warnings == 1 ? " warning" : " warnings") << "\n";
  return errors > 0 ? 1 : 0;
}

}  // namespace GameData::Scripts::Model
