/*
 * Turns the authored plot text into the plot data the game runs on, and drives the developer
 * hotkeys and the live reload. ExportPlotData stamps the ids, then passes the text through
 * LoadPlotText, BuildPlotData and PrintToXml, and returns false when the text cannot be loaded or
 * the result cannot be written. These static steps share PlayerData: BuildPlotData reads its
 * characters and PrintToXml replaces its plotData. InitSys has to run before Update can poll for
 * edits, since it creates the watcher.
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
#include "engine/platform/file_io.h"
#include "game/model/plot_convert.h"
#include "game/service/game_shell.h"
#include "game/service/story_language.h"
#include "game/sys/player_data.h"
#include "game/sys/plot_sys.h"

namespace GameData::Scripts::Sys {
namespace {

/// The largest authoring file the converter reads.
constexpr size_t kMaxPlotTextBytes = size_t{64} << 20;

}  // namespace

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
    // Marks the files as they are now as loaded; the default stamps would differ from existing
    // files and the first look would reload the story.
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
  // storyReload_ is null until InitSys has run in developer mode. An export under E also rewrites
  // PlotData.xml, so a later look can take it for an edit and reload the running chapter.
  if (storyReload_) storyReload_->Poll(runtime.GetClock().Time());
}

bool WritePlotDataXmlSys::ExportPlotData() {
  const engine::Platform& platform = engine::Runtime::Get().GetPlatform();
  return ExportPlotData(platform.ProjectFile(Config::PathDefine::PLOT_PATH),
                        platform.ProjectFile(Config::PathDefine::XML_PATH));
}

bool WritePlotDataXmlSys::ExportPlotData(const std::string& inputPath, const std::string& outputPath) {
  std::string bytes, why;
  if (engine::ReadFileLimited(inputPath, kMaxPlotTextBytes, &bytes, &why)) {
    // A failure to read or stamp does not end the conversion here; LoadPlotText below decides. An
    // unchanged text is not written back, which keeps its modification time and so shows the
    // watcher no edit.
    std::optional<std::string> stamped = Model::StampPlotIds(bytes, &why);
    // Unstamped ids are the same ones the stamp would write, so a text that cannot take them
    // (a read-only checkout, a full disk) still converts; the next conversion tries again.
    if (stamped && *stamped != bytes) {
      if (engine::WriteFileAtomic(inputPath, *stamped, &why)) {
        NoltLog::LogWarn("WritePlotDataXmlSys: the new items of " + inputPath + " were given their lasting ids");
      } else {
        NoltLog::LogWarn("WritePlotDataXmlSys: the new items of " + inputPath +
                         " keep their ids for this conversion only (" + why + ")");
      }
    }
  }
  // Reads the file again instead of parsing bytes, so the ids just written to it are in the text.
  std::unique_ptr<Model::PlotText> text = LoadPlotText(inputPath);
  if (!text) {
    NoltLog::LogError("WritePlotDataXmlSys.ExportPlotData: the plot text " + inputPath +
                      " could not be read; nothing is written");
    return false;
  }
  return PrintToXml(outputPath, BuildPlotData(*text));
}

std::unique_ptr<Model::PlotText> WritePlotDataXmlSys::LoadPlotText(const std::string& path) {
  std::unique_ptr<Model::PlotText> text = SerializeOpt::XmlDeserialize<Model::PlotText>(path);
  NoltLog::LogWarn("加载剧情文本...");
  return text;
}

Model::PlotData WritePlotDataXmlSys::BuildPlotData(const Model::PlotText& text) {
  return Model::ConvertPlotText(text, Model::PlayerData::Instance()->characters.get());
}

// A failed write keeps the old file (and the plot data read from it), so there is nothing new to
// reload and no success to report: Xmlserialize has logged why.
bool WritePlotDataXmlSys::PrintToXml(const std::string& path, const Model::PlotData& data) {
  if (!SerializeOpt::Xmlserialize(path, data)) return false;
  std::unique_ptr<Model::PlotData> reloaded = SerializeOpt::XmlDeserialize<Model::PlotData>(path);
  // The data goes through StoryLanguage first, as in StoryReload::Apply, so an export also plays
  // in the chosen language.
  Model::PlayerData::Instance()->plotData = Service::StoryLanguage::Instance()->Apply(std::move(reloaded));
  // For "Xml/PlotData.xml" the slash is at 3 and "PlotData.xml" is logged; a path without a slash
  // is logged whole.
  size_t slash = path.find_last_of('/');
  NoltLog::LogWarn("导出 " + (slash == std::string::npos ? path : path.substr(slash + 1)) + " 成功...");
  return true;
}

}  // namespace GameData::Scripts::Sys
