/*
 * Swaps an edited story into the running game, preparing the new one aside first. Poll compares
 * file stamps and picks the source, Reload has Rebuild produce a candidate and checks it, and
 * Apply then puts it into PlayerData and moves PlotSys to a matching item. A failure before Apply
 * drops the candidate and leaves the loaded story alone. The two stored stamps decide what counts
 * as an edit, so they are taken after Reload's own write to PlotData.xml.
 */
#include "game/sys/story_reload.h"

#include <algorithm>
#include <utility>

#include "engine/platform/file_io.h"
#include "engine/record/xml_codec.h"
#include "framework/resource/serialize_opt.h"
#include "framework/ui/ui_manager.h"
#include "framework/util/nolt_log.h"
#include "game/model/interface_text.h"
#include "game/model/plot_check.h"
#include "game/model/plot_text.h"
#include "game/service/story_language.h"
#include "game/sys/player_data.h"
#include "game/sys/plot_sys.h"
#include "game/model/plot_convert.h"

namespace GameData::Scripts::Sys {
namespace {

using Model::PlayerData;
using Model::PlotType;
using NoltFramework::Util::NoltLog;

/// The largest authoring file the reload reads.
constexpr size_t kMaxPlotTextBytes = size_t{64} << 20;

void Tip(const std::string& text) {
  NoltFramework::UIFram::UIManager::Instance()->ShowWnd(NoltFramework::UIFram::UIWndType::TipWnd, true, {text});
}

std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

/// The plot ids of the chapter at that position (from 1) of the data, in item order.
std::vector<std::string> ChapterOrder(const Model::PlotData* data, int32_t chapterNum) {
  std::vector<std::string> ids;
  if (!data || chapterNum < 1 || static_cast<size_t>(chapterNum) > data->ChapterList.size()) return ids;
  for (const Model::PlotItem& item : data->ChapterList[static_cast<size_t>(chapterNum) - 1].PlotItemList) {
    ids.push_back(item.PlotId);
  }
  return ids;
}

}  // namespace

StoryReload::StoryReload(std::string plotTextPath, std::string plotDataPath)
    : plotTextPath_(std::move(plotTextPath)), plotDataPath_(std::move(plotDataPath)) {}

// The error_code overloads keep a missing file from throwing: it gives a default stamp with exists
// false, and two of those compare equal, so a file that stays away is no change.
StoryReload::Stamp StoryReload::StampOf(const std::string& path) {
  std::error_code ec;
  Stamp stamp;
  stamp.time = std::filesystem::last_write_time(path, ec);
  if (ec) return {};
  stamp.size = std::filesystem::file_size(path, ec);
  stamp.exists = !ec;
  return stamp;
}

void StoryReload::Remember() {
  plotText_ = StampOf(plotTextPath_);
  plotData_ = StampOf(plotDataPath_);
}

void StoryReload::Poll(double now) {
  // With lastLook_ at 5.0, a call at 5.9 returns here, and one at 6.0 looks and moves lastLook_ to
  // 6.0.
  if (now - lastLook_ < kPollSeconds) return;
  lastLook_ = now;
  const Stamp text = StampOf(plotTextPath_);
  const Stamp data = StampOf(plotDataPath_);
  // A file that went away is not an edit to load; its return is.
  if (text != plotText_ && text.exists) {
    Reload(true);
  } else if (data != plotData_ && data.exists) {
    Reload(false);
  } else {
    // Storing the stamps records a disappearance, so a file that comes back differs from its
    // stored stamp even with its old time and size.
    plotText_ = text;
    plotData_ = data;
  }
}

// Writes neither file: ids missing from Plot.xml are filled in for the converted data only, while
// ExportPlotData is what stamps them into the text.
std::shared_ptr<Model::PlotData> StoryReload::Rebuild(bool fromPlotText, std::string* error) const {
  std::string why;
  if (!fromPlotText) {
    std::optional<Model::PlotData> data = Model::ReadPlotDataFile(plotDataPath_, &why);
    if (!data) {
      *error = FileName(plotDataPath_) + ": " + why;
      return nullptr;
    }
    return std::make_shared<Model::PlotData>(std::move(*data));
  }
  std::string bytes;
  if (!engine::ReadFileLimited(plotTextPath_, kMaxPlotTextBytes, &bytes, &why)) {
    *error = why;
    return nullptr;
  }
  Model::PlotText text;
  if (!engine::rec::FromXmlString(bytes, text, &why)) {
    *error = FileName(plotTextPath_) + ": " + why;
    return nullptr;
  }
  return std::make_shared<Model::PlotData>(
      Model::ConvertPlotText(text, Model::PlayerData::Instance()->characters.get()));
}

bool StoryReload::Reload(bool fromPlotText) {
  const std::string source = FileName(fromPlotText ? plotTextPath_ : plotDataPath_);
  std::string error;
  std::shared_ptr<Model::PlotData> data = Rebuild(fromPlotText, &error);
  if (data) {
    for (const Model::PlotFinding& f : Model::CheckPlotData(*data)) {
      // Findings that are not errors pass without a message. The first error becomes the tip, such
      // as "ch2 p7: text", or "ch2: text" when it has no plotId.
      if (!f.error) continue;
      error = f.chapter + (f.plotId.empty() ? "" : " " + f.plotId) + ": " + f.message;
      data.reset();
      break;
    }
  }
  // Comes after the checks so that a refused Plot.xml does not replace PlotData.xml. A failed
  // write drops the candidate too.
  if (data && fromPlotText &&
      !NoltFramework::ResFram::ConifigFrame::SerializeOpt::Xmlserialize(plotDataPath_, *data)) {
    error = FileName(plotDataPath_) + " could not be written";
    data.reset();
  }
  // Needed on success and on refusal: the write above would otherwise look like a new edit, and a
  // refused file would be loaded and reported again at each look.
  Remember();
  if (!data) {
    NoltLog::LogError("WritePlotDataXmlSys: the edited " + source + " was not loaded; the story runs on as it was: " +
                      error);
    Tip(Model::UiText("reload.refused", {error}));
    return false;
  }
  const std::string tip = Apply(std::move(data));
  NoltLog::LogWarn("WritePlotDataXmlSys: the story was reloaded from " + source + "; " + tip);
  Tip(tip);
  return true;
}

std::string StoryReload::Apply(std::shared_ptr<Model::PlotData> data) {
  PlayerData& player = *PlayerData::Instance();
  PlotSys* plot = PlotSys::Instance();
  // The edited source is kept as the language's source and plays in the language chosen.
  data = Service::StoryLanguage::Instance()->Apply(std::move(data));
  if (!plot || plot->Story().Chapter().empty()) {
    player.plotData = std::move(data);
    return Model::UiText("reload.done");
  }
  const int32_t chapterNum = plot->GetChapterNum();
  // Taken before plotData is replaced, because the search for a landing item walks the old
  // chapter's order.
  const std::vector<std::string> oldOrder = ChapterOrder(player.plotData.get(), chapterNum);
  player.plotData = std::move(data);
  // Must precede the FindPlot calls below, which have to answer for the new story.
  if (!plot->LoadChapterData()) {
    PlotSys::ReturnToStartMenu();
    return Model::UiText("reload.chapter_gone", {plot->CurrentChapterId()});
  }
  const std::string current = plot->CurrentPlotId();
  if (current.empty() || current == "end" || current.starts_with("next-")) return Model::UiText("reload.done");

  std::string landing =
      NearestKeptId(oldOrder, current, [plot](const std::string& id) { return plot->FindPlot(id) != nullptr; });
  if (landing.empty()) {
    // Nothing before it is left: the chapter's first item the story window shows.
    for (const std::string& id : ChapterOrder(player.plotData.get(), chapterNum)) {
      const Model::PlotItem* item = plot->FindPlot(id);
      if (item && item->PlotType != PlotType::Book && item->PlotType != PlotType::Scene) {
        landing = id;
        break;
      }
    }
  }
  if (landing.empty()) return Model::UiText("reload.done");
  plot->StandAt(landing);
  // StandAt has already moved the story; only the redraw depends on a window that exists and is
  // visible.
  const NoltFramework::UIFram::WndBase* wnd = plot->plotWnd.Get();
  if (wnd && wnd->GetSceneObject()->ActiveInHierarchy()) plot->RedrawPlot();
  return Model::UiText("reload.landed", {landing});
}

std::string StoryReload::NearestKeptId(const std::vector<std::string>& oldOrder, const std::string& currentId,
                                       const std::function<bool(const std::string&)>& kept) {
  if (kept(currentId)) return currentId;
  auto at = std::find(oldOrder.begin(), oldOrder.end(), currentId);
  // With oldOrder a, b, c, d, currentId d and only a and b kept, c is refused and b is returned.
  // An id that is not in the list leaves at on end, where stepping back would wrongly give the
  // last item, and the first id has nothing before it; both skip the loop and give "".
  while (at != oldOrder.begin() && at != oldOrder.end()) {
    --at;
    if (kept(*at)) return *at;
  }
  return "";
}

}  // namespace GameData::Scripts::Sys
