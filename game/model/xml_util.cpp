/*
 * Turns an XML plot file into PlotItem records held in a map. LoadPlotData opens the file, finds
 * the chapter and walks its child elements; for each it builds an item of the named type, has the
 * code for that type fill the payload in place, and moves the item into the map. Trouble with the
 * file or chapter ends the load with an empty map, whereas trouble inside an element is logged
 * through Problem and the walk goes on.
 */
#include "game/model/xml_util.h"

#include <cctype>
#include <filesystem>
#include <optional>
#include <string_view>

#include <pugixml.hpp>

#include "framework/util/nolt_log.h"
#include "game/model/text_util.h"

namespace GameData::Scripts::Util {
namespace {

using Model::PlotItem;
using Model::PlotType;
using NoltFramework::Util::TextUtil;

/// All text below the node, in document order.
std::string InnerText(pugi::xml_node node) {
  std::string text;
  // Tags vanish but their text stays in place: "a<b>c</b>d" gives "acd". Comments and processing
  // instructions add nothing.
  for (pugi::xml_node n : node.children()) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
      text += n.value();
    } else if (n.type() == pugi::node_element) {
      text += InnerText(n);
    }
  }
  return text;
}

// Looks the name up in the enum's record description, so the accepted spellings are the ones
// registered there.
template <class E>
std::optional<E> EnumByName(std::string_view name) {
  std::optional<int64_t> value = engine::rec::TypeOf<E>().EnumValueOf(name);
  if (!value) return std::nullopt;
  return static_cast<E>(*value);
}

/// Logs one line about the item; every problem of this reader is reported so.
void Problem(const std::string& path, const std::string& plotId, const std::string& what) {
  NoltFramework::Util::NoltLog::LogError("XmlUtil.LoadPlotData: " + path + ", " + plotId + ": " + what);
}

/// The child element at the "/"-separated path under node; null (logged) when it is missing.
pugi::xml_node Required(pugi::xml_node node, const char* childPath, const std::string& path, const std::string& id) {
  pugi::xml_node found = node.first_element_by_path(childPath);
  if (!found) Problem(path, id, std::string("no ") + childPath + " element; its fields stay empty");
  return found;
}

// The picture and the line are looked up separately, so an item that lacks one still gets the
// other.
void FillDialog(PlotItem& item, pugi::xml_node el, const std::string& path) {
  if (pugi::xml_node pic = Required(el, "Dialog/Pic", path, item.PlotId)) {
    std::optional<Model::PicLocation> location = EnumByName<Model::PicLocation>(pic.attribute("Location").value());
    if (location) {
      item.Dialog->PicLocation = *location;
    } else {
      Problem(path, item.PlotId, std::string("Location \"") + pic.attribute("Location").value() +
                                     "\" is not a PicLocation; Left is taken");
    }
    item.Dialog->PicPath = InnerText(pic);
  }
  if (pugi::xml_node line = Required(el, "Dialog/Dialogue", path, item.PlotId)) {
    item.Dialog->Name = line.attribute("Name").value();
    // Spaces at either end of a dialogue line are kept, unlike in books and choices, which are
    // trimmed.
    item.Dialog->SetContent(TextUtil::ReplaceTextColor(InnerText(line)));
  }
}

void FillBook(PlotItem& item, pugi::xml_node el, const std::string& path) {
  pugi::xml_node book = Required(el, "Book", path, item.PlotId);
  if (!book) return;
  item.Book->BookName = book.attribute("BookName").value();
  std::string canSkip = TextUtil::Trim(book.attribute("CanSkip").value());
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 0x7F can be where char is signed.
  for (char& c : canSkip) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (canSkip == "true" || canSkip == "false") {
    item.Book->CanSkip = canSkip == "true";
  } else {
    Problem(path, item.PlotId, "CanSkip \"" + canSkip + "\" is neither true nor false; false is taken");
  }
  // Trimmed before the markers become tags, so white space between a leading marker and the text
  // remains.
  item.Book->SetContent(TextUtil::ReplaceTextColor(TextUtil::Trim(InnerText(book))));
}

void FillOption(PlotItem& item, pugi::xml_node el, const std::string& path) {
  int taken = 0;
  for (pugi::xml_node choice = el.first_child(); choice && taken < 3; choice = choice.next_sibling()) {
    // Comments and stray text between the choices are passed over without using up one of the
    // three places.
    if (choice.type() != pugi::node_element) continue;
    Model::Select select;
    select.NextPlotId = choice.attribute("NextPlot").value();
    select.SetContent(TextUtil::Trim(InnerText(choice)));
    item.Option->SelectList.push_back(std::move(select));
    ++taken;
  }
  if (taken < 3) Problem(path, item.PlotId, "an option has " + std::to_string(taken) + " of its three choices");
}

}  // namespace

std::unordered_map<std::string, PlotItem> XmlUtil::LoadPlotData(const std::string& path) {
  std::unordered_map<std::string, PlotItem> items;
  std::error_code ec;
  // The error_code overload does not throw; a path that cannot be examined counts as no file.
  if (!std::filesystem::is_regular_file(path, ec)) {
    NoltFramework::Util::NoltLog::LogError("XmlUtil.LoadPlotData: no file at " + path + "; no plot items are read");
    return items;
  }
  pugi::xml_document doc;
  // pugixml's default options drop text nodes made only of white space, so the indentation between
  // elements never reaches InnerText.
  pugi::xml_parse_result parsed = doc.load_file(path.c_str());
  if (!parsed) {
    NoltFramework::Util::NoltLog::LogError("XmlUtil.LoadPlotData: " + path + " is not well-formed XML (" + parsed.description() +
                       " at byte " + std::to_string(parsed.offset) + "); no plot items are read");
    return items;
  }
  // select_node returns a single match, so with several chapters of this Id only the first in
  // document order is read.
  pugi::xpath_node chapter = doc.select_node("PlotData/Chapter[@Id='c1']");
  if (!chapter) {
    NoltFramework::Util::NoltLog::LogError("XmlUtil.LoadPlotData: " + path + " has no chapter c1; no plot items are read");
    return items;
  }
  for (pugi::xml_node el : chapter.node().children()) {
    if (el.type() != pugi::node_element) continue;
    // pugixml gives an empty string for a missing attribute, so elements without a PlotId share
    // the key "" and count as repeats of each other.
    std::string id = el.attribute("PlotId").value();
    std::optional<PlotType> type = EnumByName<PlotType>(el.attribute("PlotType").value());
    if (!type) {
      Problem(path, id, std::string("PlotType \"") + el.attribute("PlotType").value() + "\" is not a member; skipped");
      continue;
    }
    // The cases below write through item.Dialog, item.Book and the rest without a check, so they
    // depend on this constructor having created the payload that belongs to the type.
    PlotItem item(*type, id, el.attribute("NextPlotId").value());
    switch (*type) {
      case PlotType::Dialog: FillDialog(item, el, path); break;
      case PlotType::Book: FillBook(item, el, path); break;
      case PlotType::Scene:
        if (pugi::xml_node scene = Required(el, "Scene", path, id)) {
          item.Scene->SceneName = scene.attribute("SceneName").value();
          item.Scene->BgPath = scene.attribute("BgPath").value();
        }
        break;
      case PlotType::Narrator:
        if (pugi::xml_node narrator = Required(el, "Narrator", path, id)) {
          item.Narrator->SetContent(TextUtil::ReplaceTextColor(InnerText(narrator)));
        }
        break;
      case PlotType::Option: FillOption(item, el, path); break;
    }
    // try_emplace leaves the map as it was when the key exists. The id is passed as a copy, not
    // moved, because the message still needs it.
    if (!items.try_emplace(id, std::move(item)).second) Problem(path, id, "the PlotId is repeated; the first is kept");
  }
  return items;
}

}  // namespace GameData::Scripts::Util
