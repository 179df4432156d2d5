// libFuzzer target for the authoring plot text reader, the converter and the checker of what it
// makes: any input reads or fails cleanly; whatever reads converts and is checked.
#include <cstdint>
#include <string>

#include "engine/record/xml_codec.h"
#include "fuzz/fuzz_support.h"
#include "game/model/plot_check.h"
#include "game/model/plot_text.h"
#include "game/sys/write_plot_data_xml_sys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nolt::fuzz::QuietLog();
  GameData::Scripts::Model::PlotText text;
  std::string error;
  if (!engine::rec::FromXmlString(nolt::fuzz::Text(data, size), text, &error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  GameData::Scripts::Model::PlotData plot = GameData::Scripts::Sys::WritePlotDataXmlSys::BuildPlotData(text);
  (void)GameData::Scripts::Model::CheckPlotData(plot);
  (void)engine::rec::ToXmlString(plot);
  return 0;
}
