#include "game/model/plot_file.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include <pugixml.hpp>

#include "engine/platform/file_io.h"
#include "engine/record/nrbf/nrbf_record.h"
#include "engine/record/xml_codec.h"
#include "game/model/text_lines.h"

namespace GameData::Scripts::Model {
namespace {

bool LooksLikeXml(const std::string& bytes) {
  size_t at = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return true;
  while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n')) ++at;
  return at < bytes.size() && bytes[at] == '<';
}

/// Where the text of element's child Content starts (its first text node, else the element).
int TextLine(const LineIndex& index, pugi::xml_node element) {
  pugi::xml_node content = element.child("Content");
  if (!content) return 0;
  for (pugi::xml_node n = content.first_child(); n; n = n.next_sibling()) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) return index.Line(n.offset_debug());
  }
  return index.Line(content.offset_debug());
}

/// The lines of the records the codec reads from the document: the Chapter children of the root,
/// the Plot children of each, in order.
PlotLines LinesOf(const std::string& text, const pugi::xml_document& doc) {
  LineIndex index(text);
  PlotLines lines;
  pugi::xml_node root = doc.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; });
  lines.root = index.Line(root.offset_debug());
  for (pugi::xml_node chapter : root.children("Chapter")) {
    lines.chapters.push_back(index.Line(chapter.offset_debug()));
    std::vector<PlotLines::Item>& items = lines.items.emplace_back();
    for (pugi::xml_node plot : chapter.children("Plot")) {
      PlotLines::Item& item = items.emplace_back();
      item.plot = index.Line(plot.offset_debug());
      item.bookText = TextLine(index, plot.child("Book"));
      item.dialogText = TextLine(index, plot.child("Dialog"));
      item.narratorText = TextLine(index, plot.child("Narrator"));
      for (pugi::xml_node select : plot.child("Option").children("Select")) {
        item.choiceTexts.push_back(TextLine(index, select));
      }
    }
  }
  return lines;
}

}  // namespace

const PlotLines::Item* PlotLines::ItemAt(size_t chapter, size_t index) const {
  if (chapter >= items.size() || index >= items[chapter].size()) return nullptr;
  return &items[chapter][index];
}

std::optional<PlotData> ReadPlotDataFile(const std::string& path, std::string* error, PlotLines* lines) {
  std::string bytes;
  if (!engine::ReadFileLimited(path, kMaxPlotFileBytes, &bytes, error)) return std::nullopt;
  return ReadPlotData(bytes, error, lines);
}

std::optional<PlotData> ReadPlotData(const std::string& bytes, std::string* error, PlotLines* lines) {
  PlotData data;
  std::string why;
  if (LooksLikeXml(bytes)) {
    pugi::xml_document doc;
    if (engine::rec::ParseXml(bytes, doc, &why) &&
        engine::rec::FromXml(engine::rec::TypeOf<PlotData>(), doc, &data, &why)) {
      // Offsets are into the text as pugixml holds it: the file itself unless it is UTF-16.
      bool utf16 = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
      if (lines) *lines = utf16 ? PlotLines{} : LinesOf(bytes, doc);
      return data;
    }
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

}  // namespace GameData::Scripts::Model
