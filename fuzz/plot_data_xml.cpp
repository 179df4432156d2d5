// libFuzzer target for the plot data XML reader with the story checker: any input reads or fails
// with a message, and whatever reads is checked, never crashing either.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "tools/nolt-plot/plot_check.h"
#include "tools/nolt-plot/plot_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nolt::fuzz::QuietLog();
  std::string error;
  NoltTools::PlotLines lines;
  std::optional<GameData::Scripts::Model::PlotData> plot =
      NoltTools::ReadPlotData(std::string(nolt::fuzz::Text(data, size)), &error, &lines);
  if (!plot) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  (void)NoltTools::CheckPlotData(*plot, &lines);
  return 0;
}
