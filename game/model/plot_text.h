#pragma once
// The authoring form of the story (Plot.xml): one Plot element per item with a one-letter kind,
// the speaker or title in Name, the text as the element's own character data, and plot ids only
// where the author needs them. The converter turns it into PlotData.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/record/record.h"
#include "game/model/plot_data.h"

namespace GameData::Scripts::Model {

/// L, R: dialogue line with the portrait left or right; B: book page; S: scene; N: narration;
/// O: option.
enum class PlotTextType : int32_t { L = 0, R = 1, B = 2, S = 3, N = 4, O = 5 };
/// D: spoken; P: inner thought (shown in full-width parentheses); A: action.
enum class DialogTextType : int32_t { D = 0, P = 1, A = 2 };

/// The enumerations by member name (L, R, ...; D, P, A).
const engine::rec::TypeDesc& DescribeEnum(PlotTextType*);
const engine::rec::TypeDesc& DescribeEnum(DialogTextType*);

/// One item as the author writes it; Option, GetEvents and SetEvents pass to the plot item as written.
struct PlotTextItem {
  Model::PlotTextType PlotTextType = Model::PlotTextType::L;  ///< attribute PlotType
  std::string AudioPath;
  Model::AudioType AudioType = Model::AudioType::Ui;
  std::string Name;  ///< speaker, book name or scene name
  float Hide = 0;
  float Show = 0;
  std::string ScriptId;
  std::string Date;
  std::string PicPath;
  Model::DialogTextType DialogTextType = Model::DialogTextType::D;  ///< attribute DialogType
  std::string TargetId;  ///< the item's own plot id, when the author gives one
  std::string ToId;      ///< the next item's id, when it is not simply the next Plot element
  std::optional<Model::Option> Option;
  std::optional<Model::GetEvents> GetEvents;
  std::optional<Model::SetEvents> SetEvents;
  std::string Content;  ///< the element's own character data, white space included
  std::string Script;

  bool operator==(const PlotTextItem&) const = default;
  /// The element Plot: the attributes above, Option, GetEvents, SetEvents and Script children
  /// in any order, and its own character data as Content.
  static const engine::rec::TypeDesc& Describe();
};

struct ChapterText {
  std::string Id;  ///< "c" + the chapter's position in the file, from 1
  std::string Title;
  std::vector<PlotTextItem> PlotTextItemList;  ///< repeated element Plot, in story order

  bool operator==(const ChapterText&) const = default;
  /// The element Chapter: attributes Id, Title and Plot children.
  static const engine::rec::TypeDesc& Describe();
};

/// The document: root element PlotText, one Chapter element per chapter.
struct PlotText {
  std::vector<ChapterText> ChapterList;

  bool operator==(const PlotText&) const = default;
  /// The root element PlotText with Chapter children.
  static const engine::rec::TypeDesc& Describe();
};

}  // namespace GameData::Scripts::Model
