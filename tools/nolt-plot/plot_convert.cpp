/*
 * Converts the authoring text to plot data through the game's own code, which shares its state in
 * the PlayerData singleton. The character table is put there before the export runs, and the
 * counts for the closing message are read from there afterwards. Failures are explained from the
 * captured log.
 */
#include "tools/nolt-plot/plot_convert.h"

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "framework/resource/serialize_opt.h"
#include "game/model/characters.h"
#include "game/sys/player_data.h"
#include "game/sys/write_plot_data_xml_sys.h"

namespace NoltTools {
namespace {

namespace fs = std::filesystem;
using GameData::Scripts::Model::Characters;
using GameData::Scripts::Model::PlayerData;

/// Why a step failed: the first error line the game's code logged for it (the later ones follow
/// from it).
std::string Reason(const engine::LogCapture& log) {
  for (const engine::LogLine& line : log.Lines()) {
    if (line.severity == engine::LogSeverity::Error) return line.text;
  }
  return "no reason was given";
}

}  // namespace

int RunConvert(const ConvertOptions& options, std::ostream& out) {
  // Must exist before the first step that can fail, since Reason finds only lines logged during
  // its lifetime.
  engine::LogCapture log;
  std::string charactersPath = engine::ProjectFilePath(options.projectRoot, options.characters);
  std::string input = engine::ProjectFilePath(options.projectRoot, options.input);
  std::string output = engine::ProjectFilePath(options.projectRoot, options.output);

  std::error_code ec;
  // A missing table is only a warning, but one that exists and does not read stops the conversion.
  if (fs::exists(charactersPath, ec)) {
    std::shared_ptr<Characters> table =
        NoltFramework::ResFram::ConifigFrame::SerializeOpt::XmlDeserialize<Characters>(charactersPath);
    if (!table) {
      out << "nolt-plot: error: the character table " << charactersPath << " cannot be read: " << Reason(log) << "\n";
      return 1;
    }
    PlayerData::Instance()->SetCharacters(std::move(table));
  } else {
    out << "nolt-plot: warning: no character table at " << charactersPath
        << "; every dialogue line without PicPath gets the portrait 男\n";
    // Clears any table left in the singleton, so that an earlier one cannot supply portraits.
    PlayerData::Instance()->SetCharacters(nullptr);
  }

  if (!GameData::Scripts::Sys::WritePlotDataXmlSys::ExportPlotData(input, output)) {
    out << "nolt-plot: error: " << input << " was not converted into " << output << ": " << Reason(log) << "\n";
    return 1;
  }
  size_t items = 0;
  size_t chapters = 0;
  // Without plot data in the singleton both counts stay 0 and the success line is still printed.
  if (const auto& data = PlayerData::Instance()->plotData) {
    chapters = data->ChapterList.size();
    for (const auto& chapter : data->ChapterList) items += chapter.PlotItemList.size();
  }
  out << "nolt-plot: wrote " << output << ": " << chapters << (chapters == 1 ? " chapter, " : " chapters, ") << items
      << (items == 1 ? " item\n" : " items\n");
  return 0;
}

}  // namespace NoltTools
