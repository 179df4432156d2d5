/*
 * Turns authoring chapters into plot data and can write the ids it gives back into the authoring
 * XML. Both jobs get their ids from IdsOf, so an id stamped into the text is the one conversion
 * gives the same line. Conversion fills each item from its text line, then links it to its
 * neighbour once both ids exist. Stamping parses the XML only to find places and ids, then edits a
 * copy of the original bytes. Nothing is kept between calls.
 */
#include "game/model/plot_convert.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "game/model/text_util.h"

namespace GameData::Scripts::Model {
namespace {

using NoltFramework::Util::TextUtil;

// Kinds not listed become Dialog. The switch in ItemOf has the same fallback and fills the Dialog
// payload there, so the two must change together or PlotType would name a payload that is not set.
PlotType PlotTypeOf(PlotTextType type) {
  switch (type) {
    case PlotTextType::B: return PlotType::Book;
    case PlotTextType::S: return PlotType::Scene;
    case PlotTextType::N: return PlotType::Narrator;
    case PlotTextType::O: return PlotType::Option;
    default: return PlotType::Dialog;
  }
}

/// "女" when the table gives the speaker Sex "0", else "男".
std::string DefaultPortrait(const Characters* table, const std::string& name) {
  if (table) {
    for (const Character& character : table->characterList) {
      // The first character with this name decides; later ones of the same name are not looked at.
      if (character.Name == name) return character.characterInfo.Sex == "0" ? "女" : "男";  // untranslated: portrait names
    }
  }
  return "男";  // untranslated: a portrait name
}

/// One plot item of the text, without its ids: the kind, the payload of the kind, and the
/// events, option, fades, script, set piece and sound copied.
PlotItem ItemOf(const PlotTextItem& text, const Characters* table) {
  PlotItem item;
  item.PlotType = PlotTypeOf(text.PlotTextType);
  item.SetEvents = text.SetEvents;
  item.GetEvents = text.GetEvents;
  item.Option = text.Option;
  item.Hide = text.Hide;
  item.Show = text.Show;
  item.ScriptId = text.ScriptId;
  item.Script = text.Script;
  item.AudioType = text.AudioType;
  item.AudioPath = text.AudioPath;
  // Book, scene and narrator lines return with just their own payload. An option line needs
  // nothing more, as its Option was copied above, and whatever is left is a dialogue line.
  switch (text.PlotTextType) {
    case PlotTextType::B:
      item.Book.emplace();
      item.Book->BookName = text.Name;
      item.Book->SetContent(text.Content);
      return item;
    case PlotTextType::S:
      item.Scene.emplace();
      item.Scene->SceneName = text.Name;
      // The line's Name serves twice, as the scene's name and as its background path.
      item.Scene->BgPath = text.Name;
      item.Scene->Date = text.Date;
      return item;
    case PlotTextType::N:
      item.Narrator.emplace();
      item.Narrator->SetContent(text.Content);
      return item;
    case PlotTextType::O:
      return item;
    default:
      break;
  }
  Dialog& dialog = item.Dialog.emplace();
  dialog.PicLocation = text.PlotTextType == PlotTextType::R ? PicLocation::Right : PicLocation::Left;
  dialog.Name = text.Name;
  dialog.PicPath = text.PicPath.empty() ? DefaultPortrait(table, text.Name) : text.PicPath;
  switch (text.DialogTextType) {
    case DialogTextType::A:
      dialog.DialogType = DialogType::Action;
      dialog.SetContent(text.Content);
      break;
    case DialogTextType::P:
      dialog.DialogType = DialogType::Psychological;
      // Blanks are trimmed before the brackets go on, because a later trim of the whole text could
      // not reach those inside them.
      dialog.SetContent("（" + TextUtil::Trim(text.Content) + "）");
      break;
    default:
      dialog.DialogType = DialogType::Dialogue;
      dialog.SetContent(text.Content);
      break;
  }
  return item;
}

/// The number K of an id "<prefix>K" (K decimal digits only), or nothing.
std::optional<int32_t> NumberAfter(std::string_view id, std::string_view prefix) {
  // An id equal to the prefix is turned away here, since the digit test below would pass on an
  // empty string.
  if (!id.starts_with(prefix) || id.size() == prefix.size()) return std::nullopt;
  const std::string_view digits = id.substr(prefix.size());
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  return TextUtil::ParseInt32(digits);
}

/// The ids of a chapter's items from their chapter id and TargetIds (see the file comment).
std::vector<std::string> IdsOf(const std::string& chapterId, const std::vector<std::string>& targetIds) {
  const std::string prefix = chapterId + "-p";
  bool stamped = false;
  int32_t highest = 0;
  // All ids are read before any is given, so a number used further down is not handed out twice.
  // With "c3-p1", an empty id and "c3-p7", highest is 7 and the empty one becomes "c3-p8".
  for (const std::string& id : targetIds) {
    if (std::optional<int32_t> number = NumberAfter(id, prefix)) {
      stamped = true;
      highest = std::max(highest, *number);
    }
  }
  std::vector<std::string> ids;
  ids.reserve(targetIds.size());
  for (size_t i = 0; i < targetIds.size(); ++i) {
    if (!targetIds[i].empty()) {
      ids.push_back(targetIds[i]);
    } else {
      // Without stamped ids the position counts, including items that have an id of another form:
      // empty, "intro", empty gives "c3-p1", "intro", "c3-p3".
      ids.push_back(prefix + std::to_string(stamped ? ++highest : static_cast<int32_t>(i + 1)));
    }
  }
  return ids;
}

/// Where the value of the start tag's first TargetId attribute lies (offset and length, the quotes
/// left out), for a start tag that begins at tag (its "<" just before); nothing when it has none.
std::optional<std::pair<size_t, size_t>> TargetIdValue(std::string_view text, size_t tag) {
  // The caller passes the offset just past the element name, so the scan meets attributes from the
  // start.
  size_t at = tag;
  while (at < text.size() && text[at] != '>' && text[at] != '/') {
    if (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r') {
      ++at;
      continue;
    }
    const size_t nameStart = at;
    while (at < text.size() && text[at] != '=' && text[at] != ' ' && text[at] != '>' && text[at] != '/') ++at;
    const std::string_view name = text.substr(nameStart, at - nameStart);
    while (at < text.size() && (text[at] == ' ' || text[at] == '=')) ++at;
    if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) return std::nullopt;
    // The value ends at the same kind of quote that opened it. Taking it whole means that a ">" or
    // "/" inside a value does not end the tag scan.
    const char quote = text[at++];
    const size_t valueStart = at;
    while (at < text.size() && text[at] != quote) ++at;
    if (name == "TargetId") return std::make_pair(valueStart, at - valueStart);
    ++at;
  }
  return std::nullopt;
}

// Ids reach this decoded by the XML parser, so special characters from a chapter id must be
// escaped again before they go back into the text.
std::string AttributeText(std::string_view value) {
  std::string out;
  for (char c : value) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> StableIds(const ChapterText& chapter) {
  std::vector<std::string> targetIds;
  targetIds.reserve(chapter.PlotTextItemList.size());
  for (const PlotTextItem& item : chapter.PlotTextItemList) targetIds.push_back(item.TargetId);
  return IdsOf(chapter.Id, targetIds);
}

PlotData ConvertPlotText(const PlotText& text, const Characters* table) {
  PlotData data;
  for (const ChapterText& chapterText : text.ChapterList) {
    Chapter& chapter = data.ChapterList.emplace_back();
    chapter.Id = chapterText.Id;
    chapter.Title = chapterText.Title;
    const auto& items = chapterText.PlotTextItemList;
    // Ids are worked out for the whole chapter first, because one item's id can depend on those
    // after it.
    const std::vector<std::string> ids = StableIds(chapterText);
    chapter.PlotItemList.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
      PlotItem item = ItemOf(items[i], table);
      item.PlotId = ids[i];
      // "null" is provisional here: the next pass of the loop replaces it if another item follows
      // in this chapter.
      item.NextPlotId = items[i].PlotTextType == PlotTextType::O ? "o-null" : items[i].ToId.empty() ? "null"
                                                                                                    : items[i].ToId;
      chapter.PlotItemList.push_back(std::move(item));
      // The link is made backwards, when the following item's id is in place. For a plain line, an
      // option and a plain line, the first points to the option, the option keeps "o-null" and the
      // last keeps "null".
      if (i > 0 && items[i - 1].PlotTextType != PlotTextType::O && items[i - 1].ToId.empty()) {
        chapter.PlotItemList[i - 1].NextPlotId = chapter.PlotItemList[i].PlotId;
      }
    }
  }
  return data;
}

std::optional<std::string> StampPlotIds(std::string_view xmlText, std::string* error) {
  pugi::xml_document doc;
  // The encoding is fixed as UTF-8 so that node offsets count bytes of xmlText, which the edits
  // below rely on.
  const pugi::xml_parse_result parsed = doc.load_buffer(xmlText.data(), xmlText.size(), pugi::parse_default,
                                                        pugi::encoding_utf8);
  if (!parsed) {
    if (error) *error = std::string("not XML: ") + parsed.description() + " at byte " + std::to_string(parsed.offset);
    return std::nullopt;
  }
  // What to write where: a TargetId after the element name of each Plot without one, or as the
  // value of an empty one. Each edit: offset, length replaced, text.
  struct Edit {
    size_t at;
    size_t length;
    std::string text;
  };
  std::vector<Edit> edits;
  constexpr std::string_view kElement = "Plot";
  for (pugi::xml_node chapter : doc.document_element().children("Chapter")) {
    std::vector<pugi::xml_node> items;
    std::vector<std::string> targetIds;
    for (pugi::xml_node item : chapter.children(kElement.data())) {
      items.push_back(item);
      // A missing attribute reads as an empty string, so missing and empty TargetIds are treated
      // alike.
      targetIds.emplace_back(item.attribute("TargetId").value());
    }
    const std::vector<std::string> ids = IdsOf(chapter.attribute("Id").value(), targetIds);
    for (size_t i = 0; i < items.size(); ++i) {
      if (!targetIds[i].empty()) continue;
      // The parser's offset for an element points at its name, so adding the name's length gives
      // the place where attributes may start.
      const size_t at = static_cast<size_t>(items[i].offset_debug()) + kElement.size();
      if (at > xmlText.size() || xmlText.substr(at - kElement.size(), kElement.size()) != kElement) {
        if (error) *error = "cannot find the Plot element of " + ids[i] + " in the text";
        return std::nullopt;
      }
      // An empty TargetId is filled in place, since adding a second attribute of the same name
      // would make the XML invalid.
      if (const auto value = TargetIdValue(xmlText, at)) {
        edits.push_back({value->first, value->second, AttributeText(ids[i])});
      } else {
        edits.push_back({at, 0, " TargetId=\"" + AttributeText(ids[i]) + "\""});
      }
    }
  }
  std::string out(xmlText);
  // Edits run from the end of the text to its start: each offset refers to the original text, and
  // an earlier insertion would shift those after it.
  std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at > b.at; });
  for (const Edit& edit : edits) out.replace(edit.at, edit.length, edit.text);
  return out;
}

}  // namespace GameData::Scripts::Model
