/*
 * Turns authoring text into chained plot data and drives the developer hotkeys. A conversion runs
 * LoadPlotText, BuildPlotData and PrintToXml in that order, and the last step also hands the
 * result to the game. The build steps return their results by value, though a dialogue portrait
 * may come from PlayerData. InitSys has to run before Update can poll for story edits, since it
 * creates the watcher.
 */
#include "game/sys/write_plot_data_xml_sys.h"

#include "engine/core/clock.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "framework/resource/serialize_opt.h"
#include "framework/ui/ui_manager.h"
#include "framework/util/nolt_log.h"
#include "game/config/path_define.h"
#include "game/model/text_util.h"
#include "game/sys/game_shell.h"
#include "game/sys/player_data.h"
#include "game/sys/plot_sys.h"

namespace GameData::Scripts::Sys {

using Model::PlotItem;
using Model::PlotTextType;
using Model::PlotType;
using NoltFramework::ResFram::ConifigFrame::SerializeOpt;
using NoltFramework::Util::NoltLog;

void WritePlotDataXmlSys::InitSys() {
  resSvc = Service::ResSvc::Instance();
  audioSvc = Service::AudioSvc::Instance();
  timerSvc = Service::TimerSvc::Instance();
  if (GameShell::EditorTestOn()) {
    const engine::Platform& platform = engine::Runtime::Get().GetPlatform();
    storyReload_ = std::make_unique<StoryReload>(platform.ProjectFile(Config::PathDefine::PLOT_PATH),
                                                 platform.ProjectFile(Config::PathDefine::XML_PATH));
    // Without this the stamps would be empty, and the first look would take the existing files for
    // edits and reload the story at once.
    storyReload_->Remember();
  }
}

void WritePlotDataXmlSys::Update() {
  if (!GameShell::EditorTestOn()) return;
  engine::Runtime& runtime = engine::Runtime::Get();
  const engine::Input& input = runtime.GetInput();
  if (input.GetKeyDown("e")) ExportPlotData();
  if (input.GetKeyDown("s")) ExportCurrentEventDic();
  if (input.GetKeyDown("a")) CleartCurrentEventDic();
  if (input.GetKeyDown("l")) ImportAllEventDic();
  if (input.GetKeyDown("r")) {
    NoltFramework::UIFram::UIManager::Instance()->ShowWndAndHideOtherWnd(NoltFramework::UIFram::UIWndType::StartMenuWnd,
                                                                          true);
  }
  // storyReload_ is null when developer mode was off during InitSys. An export by the E key above
  // changes PlotData.xml without updating the watcher's stamps, so a later look can reload the
  // story from it.
  if (storyReload_) storyReload_->Poll(runtime.GetClock().Time());
}

bool WritePlotDataXmlSys::ExportPlotData() {
  const engine::Platform& platform = engine::Runtime::Get().GetPlatform();
  return ExportPlotData(platform.ProjectFile(Config::PathDefine::PLOT_PATH),
                        platform.ProjectFile(Config::PathDefine::XML_PATH));
}

bool WritePlotDataXmlSys::ExportPlotData(const std::string& inputPath, const std::string& outputPath) {
  std::unique_ptr<Model::PlotText> text = LoadPlotText(inputPath);
  if (!text) {
    NoltLog::LogError("WritePlotDataXmlSys.ExportPlotData: the plot text " + inputPath +
                      " could not be read; nothing is written");
    return false;
  }
  // The plot data is built completely in memory before the output file is touched.
  return PrintToXml(outputPath, BuildPlotData(*text));
}

std::unique_ptr<Model::PlotText> WritePlotDataXmlSys::LoadPlotText(const std::string& path) {
  std::unique_ptr<Model::PlotText> text = SerializeOpt::XmlDeserialize<Model::PlotText>(path);
  NoltLog::LogWarn("加载剧情文本...");
  return text;
}

Model::PlotData WritePlotDataXmlSys::BuildPlotData(const Model::PlotText& text) {
  Model::PlotData data;
  for (const Model::ChapterText& chapterText : text.ChapterList) {
    Model::Chapter& chapter = data.ChapterList.emplace_back();
    chapter.Id = chapterText.Id;
    chapter.Title = chapterText.Title;
    const auto& items = chapterText.PlotTextItemList;
    // The number in an id is the item's position in its chapter, and items with their own TargetId
    // use up a number too. In chapter "c3", three items of which the second has TargetId "x"
    // become "c3-p1", "x" and "c3-p3".
    for (size_t i = 0; i < items.size(); ++i) {
      PlotItem item = BuildPlotItem(items[i]);
      item.PlotId = BuildPlotId(items[i].TargetId, chapter.Id, static_cast<int32_t>(i + 1));
      item.NextPlotId = BuildNextPlotId(items[i].ToId, items[i].PlotTextType);
      chapter.PlotItemList.push_back(std::move(item));
      // An item is linked backwards because its successor's id exists only once the successor is
      // built. If item 1 is a dialogue without ToId, its "null" becomes "c3-p2" when item 2 is
      // added. The same index fits both lists because each text item adds exactly one plot item.
      // The index restarts with each chapter, so no link crosses into the next one.
      if (i > 0 && items[i - 1].PlotTextType != PlotTextType::O && items[i - 1].ToId.empty()) {
        chapter.PlotItemList[i - 1].NextPlotId = chapter.PlotItemList[i].PlotId;
      }
    }
  }
  return data;
}

PlotItem WritePlotDataXmlSys::BuildPlotItem(const Model::PlotTextItem& text) {
  PlotItem item;
  // The fields copied here apply to every kind. The switch below then fills the payload, and the
  // kinds that return from it get no Dialog.
  item.PlotType = BuildPlotType(text.PlotTextType);
  item.SetEvents = text.SetEvents;
  item.GetEvents = text.GetEvents;
  item.Option = text.Option;
  item.Hide = text.Hide;
  item.Show = text.Show;
  item.ScriptId = text.ScriptId;
  item.Script = text.Script;
  item.AudioType = text.AudioType;
  item.AudioPath = text.AudioPath;
  switch (text.PlotTextType) {
    case PlotTextType::B:
      item.Book.emplace();
      item.Book->BookName = text.Name;
      item.Book->CanSkip = false;
      item.Book->SetContent(text.Content);
      return item;
    case PlotTextType::S:
      item.Scene.emplace();
      item.Scene->SceneName = text.Name;
      // The one authored name serves as both the scene's name and its background path.
      item.Scene->BgPath = text.Name;
      item.Scene->Date = text.Date;
      return item;
    case PlotTextType::N:
      item.Narrator.emplace();
      item.Narrator->CanSkip = false;
      item.Narrator->SetContent(text.Content);
      return item;
    // An option has no payload of its own; what it offers is in the Option field copied above.
    case PlotTextType::O: return item;
    default: break;
  }
  Model::Dialog& dialog = item.Dialog.emplace();
  // Only R puts the portrait on the right. L and values that name no kind reach this line as well
  // and go to the left.
  dialog.PicLocation = text.PlotTextType == PlotTextType::R ? Model::PicLocation::Right : Model::PicLocation::Left;
  dialog.Name = text.Name;
  // The default portrait is resolved now and stored in the plot data, so a later change to what
  // GetSexByName returns shows only after another conversion.
  dialog.PicPath = text.PicPath.empty() ? Model::PlayerData::Instance()->GetSexByName(text.Name) : text.PicPath;
  switch (text.DialogTextType) {
    case Model::DialogTextType::A:
      dialog.DialogType = Model::DialogType::Action;
      dialog.SetContent(text.Content);
      break;
    case Model::DialogTextType::P:
      dialog.DialogType = Model::DialogType::Psychological;
      // The text is trimmed first so that its outer blanks do not end up inside the full-width
      // brackets that mark a thought.
      dialog.SetContent("（" + NoltFramework::Util::TextUtil::Trim(text.Content) + "）");
      break;
    default:
      dialog.DialogType = Model::DialogType::Dialogue;
      dialog.SetContent(text.Content);
      break;
  }
  return item;
}

PlotType WritePlotDataXmlSys::BuildPlotType(PlotTextType type) {
  switch (type) {
    case PlotTextType::B: return PlotType::Book;
    case PlotTextType::S: return PlotType::Scene;
    case PlotTextType::N: return PlotType::Narrator;
    case PlotTextType::O: return PlotType::Option;
    default: return PlotType::Dialog;
  }
}

std::string WritePlotDataXmlSys::BuildPlotId(const std::string& targetId, const std::string& currentChapterId,
                                             int32_t maxPlotId) {
  if (!targetId.empty()) return targetId;
  return currentChapterId + "-p" + std::to_string(maxPlotId);
}

std::string WritePlotDataXmlSys::BuildNextPlotId(const std::string& toId, PlotTextType currentPlotType) {
  // The option test comes first, so a ToId on an option is ignored: O with "c3-p9" still gives
  // "o-null".
  if (currentPlotType == PlotTextType::O) return "o-null";
  return toId.empty() ? "null" : toId;
}

// A failed write keeps the old file (and the plot data read from it), so there is nothing new to
// reload and no success to report: Xmlserialize has logged why.
bool WritePlotDataXmlSys::PrintToXml(const std::string& path, const Model::PlotData& data) {
  if (!SerializeOpt::Xmlserialize(path, data)) return false;
  // The game gets what the file reads back, not the data passed in, so it runs on the same story
  // that a later read of the file would give.
  std::unique_ptr<Model::PlotData> reloaded = SerializeOpt::XmlDeserialize<Model::PlotData>(path);
  Model::PlayerData::Instance()->plotData = std::move(reloaded);
  // Only the part after the last slash is logged: "Xml/PlotData.xml" gives "PlotData.xml", and a
  // path without a slash is shown whole.
  size_t slash = path.find_last_of('/');
  NoltLog::LogWarn("导出 " + (slash == std::string::npos ? path : path.substr(slash + 1)) + " 成功...");
  return true;
}

}  // namespace GameData::Scripts::Sys
