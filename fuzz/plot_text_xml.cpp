// libFuzzer target for the authoring plot text reader, the converter, the stamp of lasting ids and
// the checker of what they make: any input reads or fails cleanly; whatever reads converts and is
// checked, and its stamped text reads to the same plot ids.
#include <cstdint>
#include <string>

#include "engine/record/xml_codec.h"
#include "fuzz/fuzz_support.h"
#include "game/model/plot_check.h"
#include "game/model/plot_convert.h"
#include "game/model/plot_text.h"

namespace {

namespace Model = GameData::Scripts::Model;

std::vector<std::string> Ids(const Model::PlotData& plot) {
  std::vector<std::string> ids;
  for (const Model::Chapter& chapter : plot.ChapterList) {
    for (const Model::PlotItem& item : chapter.PlotItemList) ids.push_back(item.PlotId);
  }
  return ids;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nolt::fuzz::QuietLog();
  const std::string input(nolt::fuzz::Text(data, size));
  Model::PlotText text;
  std::string error;
  if (!engine::rec::FromXmlString(input, text, &error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  Model::PlotData plot = Model::ConvertPlotText(text, nullptr);
  (void)Model::CheckPlotData(plot);
  (void)engine::rec::ToXmlString(plot);
  // The stamp writes the ids the converter gave: read back, the text converts to the same ids.
  std::optional<std::string> stamped = Model::StampPlotIds(input, &error);
  if (!stamped) return 0;
  Model::PlotText again;
  if (!engine::rec::FromXmlString(*stamped, again, &error)) __builtin_trap();
  if (Ids(Model::ConvertPlotText(again, nullptr)) != Ids(plot)) __builtin_trap();
  return 0;
}
