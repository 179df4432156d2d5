// libFuzzer target for the string tables of a language: a translator's CSV table (read or a
// reason with its line; what reads writes back to the same records) and the project's XML table
// made into an edition of a small story (every string counted once, the story's ids kept).
#include <cstdint>
#include <string>

#include "engine/record/xml_codec.h"
#include "fuzz/fuzz_support.h"
#include "game/model/story_edition.h"
#include "game/model/string_table.h"
#include "tools/nolt-plot/csv.h"

namespace {

GameData::Scripts::Model::PlotData Story() {
  using namespace GameData::Scripts::Model;
  PlotData data;
  Chapter& c1 = data.ChapterList.emplace_back();
  c1.Id = "c1";
  c1.Title = "雨夜";
  PlotItem& line = c1.PlotItemList.emplace_back(PlotType::Dialog, "c1-p1", "c1-p2");
  line.Dialog->Name = "危澜";
  line.Dialog->SetContent("只有$yellow$灯笼$end$还亮着。");
  PlotItem& option = c1.PlotItemList.emplace_back(PlotType::Option, "c1-p2", "o-null");
  option.Option->SelectList.resize(2);
  option.Option->SelectList[0].SetContent("照实说。");
  option.Option->SelectList[1].SetContent("打个哈哈。");
  option.Option->SelectList[1].SetEvents = SetEvents{EventType::SwitchBool, {{"结局", "玩笑", EventType::SwitchValue}}};
  return data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nolt::fuzz::QuietLog();
  const std::string_view text = nolt::fuzz::Text(data, size);
  NoltTools::CsvFault fault;
  if (std::optional<std::vector<NoltTools::CsvRecord>> records = NoltTools::ReadCsv(text, &fault)) {
    std::string written;
    for (const NoltTools::CsvRecord& r : *records) written += NoltTools::CsvLine(r.fields);
    std::optional<std::vector<NoltTools::CsvRecord>> again = NoltTools::ReadCsv(written, &fault);
    if (!again || again->size() != records->size()) __builtin_trap();
    for (size_t i = 0; i < records->size(); ++i) {
      if ((*again)[i].fields != (*records)[i].fields) __builtin_trap();
    }
  } else if (fault.message.empty() || fault.line < 1) {
    __builtin_trap();
  }

  GameData::Scripts::Model::StringTable table;
  std::string error;
  if (!engine::rec::FromXmlString(text, table, &error)) return 0;
  static const GameData::Scripts::Model::PlotData story = Story();
  const GameData::Scripts::Model::StoryEdition edition = GameData::Scripts::Model::MakeEdition(story, table);
  const size_t fallbacks = edition.untranslated.size() + edition.stale.size() + edition.markupDiffers.size();
  if (edition.strings != 6 || fallbacks > edition.strings || edition.Summary().empty()) __builtin_trap();
  if (edition.data->ChapterList[0].PlotItemList[1].Option->SelectList[1].SetEvents->SetEventList[0].Value != "玩笑") {
    __builtin_trap();
  }
  return 0;
}
