/*
 * Draws the story as a Graphviz DOT document, with one cluster per chapter, and writes it as text
 * or as rendered pictures. StoryGraphDot makes one ChapterGraph per chapter, which indexes the
 * items and counts the edges into each, folds runs of plain lines, and then writes nodes and
 * edges. Writing nodes also collects the edges and the targets that are no items, so those come
 * out afterwards. Node ids carry their chapter's prefix, so equal plot ids in two chapters stay
 * apart and no edge crosses between clusters. RunGraph reads the story, prints or saves the
 * document, and passes it to RenderDot for each picture asked for.
 */
#include "tools/nolt-plot/story_graph.h"

#include <algorithm>
#include <optional>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "engine/platform/file_io.h"
#include "game/model/plot_graph.h"
#include "game/model/shown_text.h"
#include "game/model/text_util.h"
#include "tools/nolt-plot/graphviz.h"
#include "tools/nolt-plot/story_file.h"

namespace NoltTools {
namespace {

using GameData::Scripts::Model::AudioType;
using GameData::Scripts::Model::Chapter;
using GameData::Scripts::Model::EventType;
using GameData::Scripts::Model::PlainText;
using GameData::Scripts::Model::GetEvents;
using GameData::Scripts::Model::PlotData;
using GameData::Scripts::Model::PlotEdge;
using GameData::Scripts::Model::PlotEdgeKind;
using GameData::Scripts::Model::PlotItem;
using GameData::Scripts::Model::PlotType;
using GameData::Scripts::Model::SetEvents;
using NoltFramework::Util::TextUtil;

constexpr const char* kFont = "WenQuanYi Micro Hei";
constexpr const char* kPurple = "#7b3fa8";
constexpr const char* kRed = "#d62728";
constexpr const char* kBlue = "#2a5db0";
constexpr const char* kOrange = "#b35900";
constexpr const char* kBlack = "#000000";
// Counts the first line too: three linked plain lines fold, two stay separate nodes.
constexpr size_t kRunToFold = 3;   ///< plain lines in a row before they fold into one node
// Counted in UTF-16 units, and the "…" of a shortened text comes on top.
constexpr size_t kTextUnits = 16;  ///< characters of an item's text shown in its node

/// A DOT string literal; line breaks become centred line breaks.
std::string Quote(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    // Graphviz gives backslash sequences in a label a meaning of their own, such as \N for the
    // node's name, so a backslash in the story's text must be doubled to show as itself.
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (c == '\n') {
      quoted += "\\n";
    } else if (c != '\r') {
      quoted += c;
    }
  }
  return quoted + "\"";
}

// Measures what PlainText returns, not the raw text. With the default limit, a text of 16 units
// comes back whole, and one of 20 is cut to 16 with "…" after it.
std::string Short(std::string_view text, size_t units = kTextUnits) {
  std::string plain = PlainText(text);
  if (TextUtil::Utf16Length(plain) <= units) return plain;
  return TextUtil::Utf16Substring(plain, 0, units) + "…";
}

// A property is compared with "≥" and anything else with "=", so a property trust with value 3
// reads "trust ≥ 3".
std::string Condition(const GameData::Scripts::Model::GetEvent& e) {
  return e.Id + (e.EventType == EventType::Property ? " ≥ " : " = ") + e.Value;
}

// The joiner tells the reader how the conditions combine: callers pass " and " for an item's gate
// and " or " for a choice's.
std::string Conditions(const GetEvents& gate, const char* joiner) {
  std::string text;
  for (const auto& e : gate.GetEventList) text += (text.empty() ? "" : joiner) + Condition(e);
  return text;
}

// Properties show a signed change and switches an assignment: "trust +2" for the value 2, "trust
// -2" for -2, "door = open" for a switch.
std::string Effects(const SetEvents& sets) {
  std::string text;
  for (const auto& e : sets.SetEventList) {
    std::string effect = e.EventType == EventType::Property
                             ? e.Id + " " + (e.Value.starts_with("-") ? e.Value : "+" + e.Value)
                             : e.Id + " = " + e.Value;
    text += (text.empty() ? "" : ", ") + effect;
  }
  return text;
}

/// Whether the item is a plain line that a run of lines may fold over.
bool IsPlain(const PlotItem& item) {
  // A folded node shows no gate, event, script, set piece or sound, so an item with one of these
  // must keep its own node or the graph would lose it. A script of nothing but white space counts
  // as none. When Label learns to show something new about a line, test for it here too.
  return (item.PlotType == PlotType::Dialog || item.PlotType == PlotType::Narrator) && !item.GetEvents &&
         !item.SetEvents && TextUtil::Trim(item.Script).empty() && item.ScriptId.empty() && item.AudioPath.empty() &&
         item.AudioType != AudioType::StopLoopUi;
}

/// The item's text as the window shows it: "speaker：line", narration, a scene's name.
std::string ItemText(const PlotItem& item) {
  switch (item.PlotType) {
    case PlotType::Dialog: return item.Dialog ? item.Dialog->Name + "：" + item.Dialog->Content() : "";
    case PlotType::Narrator: return item.Narrator ? item.Narrator->Content() : "";
    case PlotType::Book: return item.Book ? "《" + item.Book->BookName + "》" + item.Book->Content() : "";
    case PlotType::Scene: return item.Scene ? item.Scene->SceneName + " " + item.Scene->Date : "";
    // An option has no text of its own here; its choices' texts are put on the edges by
    // WriteEdges.
    case PlotType::Option: return "";
  }
  return "";
}

/// One chapter's cluster and its edges.
class ChapterGraph {
 public:
  // number counts from 1, so this chapter is at number - 1 and the one after it at number. The
  // last chapter gets a null nextChapter_. The object keeps references to data, options and out,
  // which must outlive it.
  ChapterGraph(const PlotData& data, size_t number, const GraphOptions& options, std::ostream& out)
      : chapter_(data.ChapterList[number - 1]),
        id_("c" + std::to_string(number)),
        nextChapter_(number < data.ChapterList.size() ? &data.ChapterList[number] : nullptr),
        nextId_("c" + std::to_string(number + 1)),
        options_(options),
        out_(out) {
    const auto& items = chapter_.PlotItemList;
    // try_emplace keeps the first item of a repeated id, so edges to that id lead to the first
    // one.
    for (size_t i = 0; i < items.size(); ++i) index_.try_emplace(items[i].PlotId, i);
    for (const PlotItem& item : items) {
      for (const PlotEdge& edge : GameData::Scripts::Model::PlotEdges(item)) {
        // Counts edges, not source items: two choices of one option that lead to the same item
        // count as 2 and keep that item from being folded into a run before it.
        ++incoming_[edge.target];
        if (edge.kind == PlotEdgeKind::Listener) listened_.insert(edge.target);
      }
    }
  }

  void Write() {
    out_ << "  subgraph cluster_" << id_ << " {\n    label=" << Quote(ClusterLabel())
         << "; style=\"rounded\"; color=\"#9a9a9a\"; fontsize=16;\n";
    // Must come before the first node: WriteNode and TargetNode both look in runOf_ to learn which
    // node stands for an item.
    FoldRuns();
    const auto& items = chapter_.PlotItemList;
    for (size_t i = 0; i < items.size(); ++i) {
      // A run is written once, at its first member; the other members have no node of their own.
      if (runOf_.contains(i) && runOf_[i].front() != i) continue;
      WriteNode(i);
    }
    // specials_ is complete only now, since TargetNode fills it while the nodes above are written.
    for (const std::string& special : specials_) WriteSpecialNode(special);
    out_ << "  }\n";
    for (const std::string& line : edgeLines_) out_ << line;
  }

 private:
  std::string ClusterLabel() const {
    std::string label = id_ + (chapter_.Title.empty() ? "" : " " + chapter_.Title);
    return label + " · " + std::to_string(chapter_.PlotItemList.size()) + " items";
  }
  std::string NodeId(const std::string& plotId) const { return Quote(id_ + ":" + plotId); }

  const PlotItem* Find(const std::string& plotId) const {
    auto it = index_.find(plotId);
    return it == index_.end() ? nullptr : &chapter_.PlotItemList[it->second];
  }

  /// The single next item of a plain line that nothing else leads to, or npos.
  size_t FoldableNext(size_t i) const {
    const PlotItem& item = chapter_.PlotItemList[i];
    auto next = index_.find(item.NextPlotId);
    // A target outside the chapter, such as "end", is not in the index and so ends the run.
    if (next == index_.end() || !IsPlain(chapter_.PlotItemList[next->second])) return std::string::npos;
    auto in = incoming_.find(item.NextPlotId);
    // Only the edge from the line before may lead here. With a second one, folding would hide that
    // another path joins in the middle of the run. A tap target is left out for the same reason,
    // and because its node is drawn in its own style.
    if (in == incoming_.end() || in->second != 1 || listened_.contains(item.NextPlotId)) return std::string::npos;
    return next->second;
  }

  void FoldRuns() {
    if (options_.everyItem) return;
    const auto& items = chapter_.PlotItemList;
    std::unordered_set<size_t> inRun;
    for (size_t i = 0; i < items.size(); ++i) {
      // The first line of a run may have several edges into it, since they all end at the folded
      // node. Only the later members must pass FoldableNext.
      if (inRun.contains(i) || !IsPlain(items[i]) || listened_.contains(items[i].PlotId)) continue;
      std::vector<size_t> run{i};
      // Stops when the chain comes back to its start or meets a run already folded, so plain lines
      // that lead in a circle still end the loop.
      for (size_t next = FoldableNext(i); next != std::string::npos && !inRun.contains(next) && next != i;
           next = FoldableNext(next)) {
        if (std::find(run.begin(), run.end(), next) != run.end()) break;
        run.push_back(next);
      }
      // The members of a run that is too short are not marked, so each still gets its own node.
      if (run.size() < kRunToFold) continue;
      for (size_t member : run) {
        inRun.insert(member);
        // Each member holds the whole run: front() names the node that stands for it, and back()
        // is the item whose edges leave it. If p1 to p5 fold, looking up p3 gives p1 and p5.
        runOf_[member] = run;
      }
    }
  }

  std::string Label(const PlotItem& item) const {
    std::string label = item.PlotId;
    switch (item.PlotType) {
      case PlotType::Book: label += " · book\n《" + (item.Book ? item.Book->BookName : "") + "》"; break;
      case PlotType::Scene:
        label += " · scene";
        if (item.Scene) {
          label += "\n" + item.Scene->SceneName + (item.Scene->Date.empty() ? "" : "\n" + item.Scene->Date);
        }
        break;
      case PlotType::Option: label += " · option"; break;
      case PlotType::Dialog:
      case PlotType::Narrator: label += "\n" + Short(ItemText(item)); break;
    }
    if (item.GetEvents) label += "\nif " + Conditions(*item.GetEvents, " and ");
    // Events of the SpecialHide type are shown apart as a hidden event, so that they do not read
    // as something the item sets when it is shown.
    if (item.SetEvents && item.SetEvents->Type != EventType::SpecialHide) label += "\nsets " + Effects(*item.SetEvents);
    if (item.SetEvents && item.SetEvents->Type == EventType::SpecialHide) {
      label += "\nhidden event: " + Effects(*item.SetEvents);
    }
    if (!item.ScriptId.empty()) label += "\nset piece " + item.ScriptId;
    if (GameData::Scripts::Model::PutsDownHiddenEventTarget(item)) {
      label += "\ntap target (point)";
    }
    if (!item.AudioPath.empty()) label += "\n♪ " + item.AudioPath;
    if (item.AudioType == AudioType::StopLoopUi) label += "\n♪ stop the loop";
    if (listened_.contains(item.PlotId)) label += "\n← tap in the scene";
    return label;
  }

  /// How a kind of item is drawn.
  struct Look {
    const char* shape;
    const char* fill;
    bool rounded;
  };
  // The shapes and fills are written out again in WriteLegend, so change both together or the
  // legend will no longer fit the drawing.
  static Look KindLook(PlotType type) {
    switch (type) {
      case PlotType::Book: return {"tab", "#f1e3c6", false};
      case PlotType::Scene: return {"box3d", "#d7e8f5", false};
      case PlotType::Dialog: return {"box", "#ffffff", true};
      case PlotType::Narrator: return {"note", "#eeeeee", false};
      case PlotType::Option: return {"hexagon", "#fff2a8", false};
    }
    return {"box", "#ffffff", true};
  }

  void WriteNode(size_t i) {
    const PlotItem& item = chapter_.PlotItemList[i];
    std::string label;
    std::string tooltip = PlainText(ItemText(item));
    auto run = runOf_.find(i);
    if (run != runOf_.end()) {
      const PlotItem& last = chapter_.PlotItemList[run->second.back()];
      // The folded node shows the range, the number of lines and the start of the first line, cut
      // to 12 units instead of 16. The full text of every member goes into the tooltip.
      label = item.PlotId + " … " + last.PlotId + "\n" + std::to_string(run->second.size()) + " lines: " +
              Short(ItemText(item), kTextUnits - 4);
      tooltip.clear();
      for (size_t member : run->second) {
        tooltip += chapter_.PlotItemList[member].PlotId + " " + PlainText(ItemText(chapter_.PlotItemList[member])) + "\n";
      }
    } else {
      label = Label(item);
    }
    const Look look = KindLook(item.PlotType);
    const bool folded = run != runOf_.end();
    const bool listened = listened_.contains(item.PlotId);
    std::string attributes = std::string("shape=") + look.shape + ", style=\"" + (look.rounded ? "rounded," : "") +
                             "filled" + (listened ? ",dashed" : "") + "\", fillcolor=\"" +
                             (folded ? "#f6f6f6" : look.fill) + "\"";
    // This grey never meets the purple of a tap target below: FoldRuns and FoldableNext both keep
    // listened items out of runs.
    if (folded) attributes += ", color=\"#8a8a8a\"";
    if (GameData::Scripts::Model::HasHiddenEvent(item)) {
      attributes += std::string(", color=\"") + kPurple + "\", penwidth=2, peripheries=2";
    }
    if (listened) attributes += std::string(", color=\"") + kPurple + "\", penwidth=2";
    out_ << "    " << NodeId(item.PlotId) << " [" << attributes << ", label=" << Quote(label)
         << ", tooltip=" << Quote(tooltip) << "];\n";
    // For a run, the edges are those of its last member but start at the node named after its
    // first. With p1 to p5 folded, the next step of p5 is drawn from p1, and the links inside the
    // run are not drawn.
    WriteEdges(run != runOf_.end() ? chapter_.PlotItemList[run->second.back()] : item, item.PlotId);
  }

  /// The node a target id stands for: an item (the run it folds into), a special node, or a
  /// dangling target, which becomes a red node.
  std::string TargetNode(const std::string& target) {
    auto it = index_.find(target);
    if (it != index_.end()) {
      // An item inside a run has no node, so the edge goes to the run's first member; naming the
      // item itself would make Graphviz create an extra bare node.
      auto run = runOf_.find(it->second);
      return NodeId(run == runOf_.end() ? target : chapter_.PlotItemList[run->second.front()].PlotId);
    }
    // Each special target is listed once, in the order first met, however many edges lead to it.
    if (std::find(specials_.begin(), specials_.end(), target) == specials_.end()) specials_.push_back(target);
    return NodeId(target);
  }

  void WriteSpecialNode(const std::string& target) {
    std::string node = "    " + NodeId(target) + " [";
    if (target == "end") {
      out_ << node << "shape=doublecircle, style=\"filled\", fillcolor=\"#333333\", fontcolor=\"#ffffff\", "
           << "label=\"end\", tooltip=\"the story ends: back to the start menu\"];\n";
      return;
    }
    if (target.starts_with("next-")) {
      // Any "next-" id is taken to mean the chapter that follows in the list; the rest of the id
      // is only displayed. Without such a chapter, or when it has no items, the node turns red.
      bool follows = nextChapter_ && !nextChapter_->PlotItemList.empty();
      out_ << node << "shape=cds, style=\"filled\", fillcolor=\"" << (follows ? "#cfcfcf" : "#ffd6d6")
           << "\", label=" << Quote(target + (follows ? "\n→ " + nextId_ : "\nno chapter follows"))
           << (follows ? "" : std::string(", color=\"") + kRed + "\"") << "];\n";
      return;
    }
    out_ << node << "shape=box, style=\"filled,bold\", fillcolor=\"#ffd6d6\", color=\"" << kRed
         << "\", fontcolor=\"" << kRed << "\", label=" << Quote(target + "\nnames no item") << "];\n";
  }

  /// True when the target names neither an item nor "end" nor a "next-" id.
  bool Dangles(const std::string& target) const {
    return !index_.contains(target) && target != "end" && !target.starts_with("next-");
  }

  /// An edge in colour (red instead when the target dangles), with further attributes.
  void Edge(const std::string& from, const std::string& target, const char* colour, const std::string& attributes) {
    bool dangles = Dangles(target);
    // TargetNode also registers a target that is no item, so an edge must be made before Write
    // reaches the special nodes.
    std::string line = "  " + NodeId(from) + " -> " + TargetNode(target) + " [color=\"" + (dangles ? kRed : colour) +
                       "\", fontcolor=\"" + (dangles ? kRed : colour) + "\"" + (dangles ? ", penwidth=2" : "") +
                       (attributes.empty() ? "" : ", " + attributes) + "];\n";
    // Edges are kept back so that they are printed after the cluster is closed, when all its nodes
    // are declared with their attributes.
    edgeLines_.push_back(std::move(line));
  }

  void WriteEdges(const PlotItem& item, const std::string& nodePlotId) {
    // Asked of the whole item, since it decides the look of each of its hidden choices.
    bool fires = GameData::Scripts::Model::CanFireHiddenEvent(item);
    for (const PlotEdge& edge : GameData::Scripts::Model::PlotEdges(item)) {
      switch (edge.kind) {
        case PlotEdgeKind::Next: Edge(nodePlotId, edge.target, kBlack, ""); break;
        case PlotEdgeKind::NoMatch:
          // Reads the item's gate without a test, so it relies on PlotEdges giving a NoMatch edge
          // only to an item that has one.
          Edge(nodePlotId, edge.target, kOrange,
               "style=dashed, label=" + Quote("else (" + Conditions(*item.GetEvents, " and ") + " fails)"));
          break;
        case PlotEdgeKind::Choice:
        case PlotEdgeKind::HiddenChoice: {
          // edge.choice counts from 1, like the number on the label: choice 2 is SelectList[1].
          const auto& select = item.Option->SelectList[edge.choice - 1];
          bool hidden = edge.kind == PlotEdgeKind::HiddenChoice;
          std::string label = std::to_string(edge.choice) + (hidden ? " hidden: " : " ") + Short(select.Content(), 8);
          if (select.GetEvents) label += "\n[" + Conditions(*select.GetEvents, " or ") + "]";
          if (select.SetEvents) label += "\n" + Effects(*select.SetEvents);
          std::string tooltip = PlainText(select.Content());
          // A hidden choice that nothing in the item can fire stays in the graph, but in red and
          // with this note, so that the author sees the dead branch.
          if (hidden && !fires) label += "\nnothing fires it";
          Edge(nodePlotId, edge.target, hidden ? (fires ? kPurple : kRed) : kBlue,
               std::string(hidden ? "style=dotted, penwidth=2, " : "") + "label=" + Quote(label) +
                   ", tooltip=" + Quote(tooltip));
          break;
        }
        case PlotEdgeKind::Listener:
          // The label is the part after the last hyphen: "point-door" gives "tap door". Without a
          // hyphen rfind returns npos, adding 1 wraps it to 0, and the whole id is shown.
          Edge(nodePlotId, edge.target, kPurple,
               "style=dotted, penwidth=2, label=" + Quote("tap " + edge.target.substr(edge.target.rfind('-') + 1)));
          break;
      }
    }
  }

  const Chapter& chapter_;
  std::string id_;
  const Chapter* nextChapter_;
  std::string nextId_;
  const GraphOptions& options_;
  std::ostream& out_;
  // Plot id to position in PlotItemList. Every lookup of a target goes through it, and a target
  // that is not in it counts as special or dangling.
  std::unordered_map<std::string, size_t> index_;
  std::unordered_map<std::string, int> incoming_;
  std::unordered_set<std::string> listened_;
  // Keyed by position, not by plot id; an item that is in no run has no entry. Write uses
  // operator[] only after contains, so that no empty run is added by accident.
  std::unordered_map<size_t, std::vector<size_t>> runOf_;
  std::vector<std::string> specials_;
  std::vector<std::string> edgeLines_;
};

// The "legend:" prefix keeps these nodes apart from the chapters' own, whose ids begin with "c"
// and a number. The invisible edges only hold the five item kinds in order; the two visible ones
// show the choice and the hidden or tap styles. The blue is written out here and has to stay equal
// to kBlue.
void WriteLegend(std::ostream& out) {
  out << "  subgraph cluster_legend {\n    label=\"legend\"; style=\"rounded,dashed\"; color=\"#bbbbbb\"; fontsize=12;\n"
      << "    node [fontsize=9, style=\"rounded,filled\"];\n"
      << "    \"legend:book\" [shape=tab, fillcolor=\"#f1e3c6\", label=\"book\"];\n"
      << "    \"legend:scene\" [shape=box3d, style=\"filled\", fillcolor=\"#d7e8f5\", label=\"scene\"];\n"
      << "    \"legend:line\" [shape=box, fillcolor=\"#ffffff\", label=\"dialogue\"];\n"
      << "    \"legend:narration\" [shape=note, fillcolor=\"#eeeeee\", label=\"narration\"];\n"
      << "    \"legend:option\" [shape=hexagon, fillcolor=\"#fff2a8\", label=\"option\"];\n"
      << "    \"legend:hidden\" [shape=box, fillcolor=\"#ffffff\", color=\"" << kPurple
      << "\", penwidth=2, peripheries=2, label=\"hidden event\"];\n"
      << "    \"legend:dangling\" [shape=box, style=\"filled,bold\", fillcolor=\"#ffd6d6\", color=\"" << kRed
      << "\", fontcolor=\"" << kRed << "\", label=\"names no item\"];\n"
      << "    \"legend:book\" -> \"legend:scene\" -> \"legend:line\" -> \"legend:narration\" -> \"legend:option\" "
         "[style=invis];\n"
      << "    \"legend:option\" -> \"legend:hidden\" [color=\"#2a5db0\", fontcolor=\"#2a5db0\", label=\"choice\"];\n"
      << "    \"legend:hidden\" -> \"legend:dangling\" [style=dotted, penwidth=2, color=\"" << kPurple
      << "\", fontcolor=\"" << kPurple << "\", label=\"hidden / tap\"];\n"
      << "  }\n";
}

// Reports success and failure on out itself, so a caller only has to stop on false.
bool WriteOrSay(const std::string& path, const std::string& bytes, std::ostream& out) {
  std::string error;
  if (engine::WriteFileAtomic(path, bytes, &error)) {
    out << "nolt-plot: wrote " << path << "\n";
    return true;
  }
  out << "nolt-plot: error: " << error << "\n";
  return false;
}

}  // namespace

std::string StoryGraphDot(const PlotData& data, const GraphOptions& options) {
  std::ostringstream out;
  out << "digraph story {\n"
      << "  graph [rankdir=TB, newrank=true, nodesep=0.3, ranksep=0.35, fontname=" << Quote(kFont)
      << ", label=\"story graph\", labelloc=t, fontsize=18];\n"
      << "  node [fontname=" << Quote(kFont) << ", fontsize=10, style=\"rounded,filled\", margin=\"0.12,0.05\"];\n"
      << "  edge [fontname=" << Quote(kFont) << ", fontsize=9, arrowsize=0.7];\n";
  WriteLegend(out);
  // Each ChapterGraph lives for one statement and writes straight into out, so chapters appear in
  // story order and share no state.
  for (size_t n = 1; n <= data.ChapterList.size(); ++n) ChapterGraph(data, n, options, out).Write();
  out << "}\n";
  return out.str();
}

int RunGraph(const GraphCommand& command, std::ostream& out) {
  std::optional<PlotData> data = ReadStoryOrSay(command.input, out);
  if (!data) return 1;
  const std::string dot = StoryGraphDot(*data, command.options);
  // The document goes to out only when no file is asked for; otherwise out carries just the
  // messages.
  if (command.dotFile.empty() && command.svgFile.empty() && command.pngFile.empty()) {
    out << dot;
    return 0;
  }
  // Written before any rendering, so the DOT file is already there when Graphviz is missing or
  // fails.
  if (!command.dotFile.empty() && !WriteOrSay(command.dotFile, dot, out)) return 1;
  // The pairs refer to the command's own strings, which outlive the loop. The SVG comes first, and
  // one already written stays when the PNG then fails.
  const std::pair<const std::string&, GraphFormat> pictures[] = {{command.svgFile, GraphFormat::Svg},
                                                                 {command.pngFile, GraphFormat::Png}};
  for (const auto& [file, format] : pictures) {
    if (file.empty()) continue;
    std::string image, why;
    if (!RenderDot(dot, format, &image, &why)) {
      out << "nolt-plot: error: " << why << "\n";
      return 1;
    }
    if (!WriteOrSay(file, image, out)) return 1;
  }
  return 0;
}

}  // namespace NoltTools
