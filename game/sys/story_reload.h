#pragma once
// Live reload of the story while the developer scene runs. Once a second of engine time the
// authoring file (Plot.xml) and the plot data file (PlotData.xml) are looked at; when one of them
// changed (its modification time or size), the story is rebuilt from it: Plot.xml is converted
// in memory, PlotData.xml is read as it is. The result is checked with the story's rules; a
// story with errors is not taken: the first error shows as a tip and the old story keeps running
// (PlotData.xml is not rewritten). A clean one replaces the game's plot data (a converted
// Plot.xml is written to PlotData.xml first), the current chapter is indexed again, and the
// story stands at the current plot id, or, when that item is gone, at the nearest item before it
// (in the old chapter's order) that the new story still has. The story window then shows that
// item again, without running its gate, sound, set events or scripts a second time (a reload
// must not change the switches and properties being tested), and a tip says where it stands.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/model/plot_data.h"

namespace GameData::Scripts::Sys {

class StoryReload {
 public:
  /// Seconds of engine time between two looks at the files.
  static constexpr double kPollSeconds = 1.0;

  /// Watches the authoring file and the plot data file (file paths).
  StoryReload(std::string plotTextPath, std::string plotDataPath);

  /// Takes the files as they are now to be the loaded story.
  void Remember();
  /// Looks at the files when kPollSeconds have passed since the last look (now: engine seconds)
  /// and reloads when one of them changed (Plot.xml first when both did).
  void Poll(double now);
  /// Rebuilds the story from Plot.xml (fromPlotText) or PlotData.xml, checks it and, when it has
  /// no errors, makes it the game's story (see the file comment). False (a tip and an error line)
  /// when the story was not replaced.
  bool Reload(bool fromPlotText);

  /// Where a reload stands: currentId when kept(currentId), else the nearest id before it in
  /// oldOrder that kept() accepts; "" when there is none (or currentId is not in oldOrder).
  static std::string NearestKeptId(const std::vector<std::string>& oldOrder, const std::string& currentId,
                                   const std::function<bool(const std::string&)>& kept);

 private:
  struct Stamp {
    bool exists = false;
    std::filesystem::file_time_type time{};
    std::uintmax_t size = 0;
    bool operator==(const Stamp&) const = default;
  };
  static Stamp StampOf(const std::string& path);
  /// The rebuilt story, or null with *error set.
  std::shared_ptr<Model::PlotData> Rebuild(bool fromPlotText, std::string* error) const;
  /// Makes data the story and shows where it stands; the tip's text.
  static std::string Apply(std::shared_ptr<Model::PlotData> data);

  std::string plotTextPath_;
  std::string plotDataPath_;
  Stamp plotText_;
  Stamp plotData_;
  double lastLook_ = 0;
};

}  // namespace GameData::Scripts::Sys
