// libFuzzer target for the plot data XML reader with the story checker: any input reads or fails
// with a message, and whatever reads is checked, never crashing either.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "game/model/plot_check.h"
#include "game/model/plot_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nolt::fuzz::QuietLog();
  std::string error;
  GameData::Scripts::Model::PlotLines lines;
  std::optional<GameData::Scripts::Model::PlotData> plot =
      GameData::Scripts::Model::ReadPlotData(std::string(nolt::fuzz::Text(data, size)), &error, &lines);
  if (!plot) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  (void)GameData::Scripts::Model::CheckPlotData(*plot, &lines);
  return 0;
}
