#pragma once
// The plot text converter: reads the authoring file (Plot.xml), numbers and chains its items into
// the runtime plot data, writes PlotData.xml and reloads the game's plot data from it. The
// nolt-plot tool runs the same conversion outside the game.
#include <cstdint>
#include <memory>
#include <string>

#include "framework/util/singleton.h"
#include "game/model/plot_data.h"
#include "game/model/plot_text.h"

namespace GameData::Scripts::Sys {

class WritePlotDataXmlSys : public NoltFramework::Util::MonoSingleton<WritePlotDataXmlSys> {
  NOLT_COMPONENT("WritePlotDataXmlSys")

 public:
  static constexpr const char* kFullName = "GameData.Scripts.Sys.WritePlotDataXmlSys";

  /// Converts "Assets/GameData/Data/Xml/Plot.xml" into "Assets/GameData/Data/Xml/PlotData.xml"
  /// (project paths, below the platform's project root) and reloads the game's plot data; see the
  /// overload.
  bool ExportPlotData();
  /// The whole conversion from inputPath to outputPath: reads the plot text, builds the plot data,
  /// then PrintToXml. False when the plot text cannot be read (an error line; nothing is written)
  /// or when the write fails (reported by the writer).
  static bool ExportPlotData(const std::string& inputPath, const std::string& outputPath);

  /// Reads the authoring file, then warns "加载剧情文本..." whether or not that worked; null when
  /// it could not be read (the reader logs why).
  static std::unique_ptr<Model::PlotText> LoadPlotText(const std::string& path);
  /// The plot data of the text: chapters with Id and Title copied, items numbered "c<N>-p<i>"
  /// unless they carry a TargetId, each chained to the next unless it names its own ToId or is an
  /// option (whose own next id is "o-null"); the last item without a ToId keeps "null".
  static Model::PlotData BuildPlotData(const Model::PlotText& text);
  /// One plot item of the text, without its ids: the kind, the payload of the kind, and the
  /// events, option, fades, script, set piece and sound copied. A dialogue line without PicPath
  /// gets the default portrait of its speaker's sex (PlayerData.GetSexByName).
  static Model::PlotItem BuildPlotItem(const Model::PlotTextItem& text);
  /// L, R and any value that names no kind → Dialog; B → Book; S → Scene; N → Narrator; O → Option.
  static Model::PlotType BuildPlotType(Model::PlotTextType type);
  /// targetId when it is not empty, else currentChapterId + "-p" + maxPlotId ("c3", 5 → "c3-p5").
  static std::string BuildPlotId(const std::string& targetId, const std::string& currentChapterId, int32_t maxPlotId);
  /// "o-null" for an option, else toId when it is not empty, else "null" (chaining replaces it).
  static std::string BuildNextPlotId(const std::string& toId, Model::PlotTextType currentPlotType);
  /// Replaces the file at path with the plot data as XML, then replaces PlayerData.plotData with
  /// what the file reads back (null when that fails) and warns "导出 " + the file name + " 成功...".
  /// A failed write (reported by the writer) keeps the old file and the loaded plot data, and
  /// claims no success; returns whether the write succeeded.
  static bool PrintToXml(const std::string& path, const Model::PlotData& data);
};

}  // namespace GameData::Scripts::Sys
