/*
 * Takes the story from plot data to the screen. InitSys reads the data in the background or at
 * once; StartGame, LoadNextChapter and LoadGame then fill plotsDic with the items of one chapter,
 * keyed by plot id, and bring up a window. They share currentChapterId, kept as "c" + number once
 * a chapter is loaded. A new or next chapter without items leads back to the start menu with a
 * tip, while a slot that does not fit the story is refused before the running story changes.
 */
#include "game/sys/plot_sys.h"

#include <utility>

#include "engine/platform/platform.h"
#include "engine/runtime/runtime.h"
#include "framework/resource/configer_manager.h"
#include "framework/resource/serialize_opt.h"
#include "framework/ui/ui_manager.h"
#include "framework/util/nolt_log.h"
#include "game/config/path_define.h"
#include "game/model/text_util.h"
#include "game/sys/content_faults.h"
#include "game/sys/game_shell.h"
#include "game/sys/player_data.h"
#include "game/sys/save_and_load_sys.h"
#include "game/ui/plot_wnd.h"

namespace GameData::Scripts::Sys {
namespace {

using Model::PlayerData;
using NoltFramework::UIFram::UIManager;
using NoltFramework::UIFram::UIWndType;
using NoltFramework::Util::NoltLog;

/// The tip for a chapter the story goes to but the plot data lacks (or holds without items).
std::string MissingChapterTip(int32_t number) { return "读取 PlotData 失败：没有第 " + std::to_string(number) + " 章的剧情"; }

}  // namespace

const engine::rec::TypeDesc& PlotSys::Describe() {
  static const engine::rec::TypeDesc& d =
      engine::rec::RecordBuilder<PlotSys>("PlotSys").Field("currentChapterId", &PlotSys::currentChapterId).Build();
  return d;
}

void PlotSys::InitSys() {
  resSvc = Service::ResSvc::Instance();
  audioSvc = Service::AudioSvc::Instance();
  timerSvc = Service::TimerSvc::Instance();
  RegisterWnd();
  if (!GameShell::EditorTestOn()) {
    std::shared_ptr<engine::BackgroundTask> read =
        NoltFramework::ResFram::Manager::ConfigerManager::Instance()->LoadDataInBackground<Model::PlotData>(
            Config::PathDefine::BYTE_PATH);
    // The flag goes up only when there is a read and its routine started (a non-zero id).
    // Otherwise control falls through to the import below, which runs at once.
    plotDataInBackground_ = read && engine::StartRoutine(this, TakePlotDataWhenRead(read)) != 0;
    if (plotDataInBackground_) return;
  }
  ImportPlotData();
}

// ImportPlotData lowers the flag. When GetChapter needed the data before the read ended, this
// routine finds the flag down and does not import, or report a failure, a second time.
engine::Routine PlotSys::TakePlotDataWhenRead(std::shared_ptr<engine::BackgroundTask> read) {
  co_await engine::WaitFor(std::move(read));
  // Plot data set meanwhile by other means (a reload of the edited story) stands.
  if (plotDataInBackground_ && !PlayerData::Instance()->plotData) ImportPlotData();
  plotDataInBackground_ = false;
}

void PlotSys::RegisterWnd() {
  UIManager::Instance()->Register(UIWndType::PlotWnd);
  UIManager::Instance()->Register(UIWndType::TypeWritingWnd);
}

// Stores the result in PlayerData even when it is null, so a failed import also replaces older
// data. The problem text is worked out on success too, but used only when nothing was loaded.
std::shared_ptr<Model::PlotData> PlotSys::ImportPlotData() {
  plotDataInBackground_ = false;
  PlayerData* player = PlayerData::Instance();
  std::string problem;
  if (GameShell::EditorTestOn()) {
    std::string file = engine::Runtime::Get().GetPlatform().ProjectFile(Config::PathDefine::XML_PATH);
    player->plotData = NoltFramework::ResFram::ConifigFrame::SerializeOpt::XmlDeserialize<Model::PlotData>(file);
    problem = ContentFaults::FileProblem(file);
  } else {
    std::string why;
    player->plotData = NoltFramework::ResFram::Manager::ConfigerManager::Instance()->LoadData<Model::PlotData>(
        Config::PathDefine::BYTE_PATH, &why);
    problem = ContentFaults::TableProblem(why);
  }
  // The player learns through the tip that the story cannot start, and why, before pressing Start.
  const std::string source = GameShell::EditorTestOn() ? Config::PathDefine::XML_PATH : Config::PathDefine::BYTE_PATH;
  if (!player->plotData) {
    // Kept as well as reported, because StartGame repeats this text when there is still no plot
    // data.
    plotDataFault_ = "读取 PlotData 失败：" + source + problem;
    ContentFaults::Report(plotDataFault_);
  } else if (player->plotData->ChapterList.empty()) {
    ContentFaults::Report("读取 PlotData 失败：" + source + "（没有任何章节）");
  }
  NoltLog::Log("加载剧情数据...");
  return player->plotData;
}

void PlotSys::StartGame() {
  PlayerData* player = PlayerData::Instance();
  player->InitPlayerData();
  // In developer mode the id already in the field stands, so play can begin at another chapter.
  if (!GameShell::EditorTestOn()) currentChapterId = "1";
  if (!LoadChapterData()) {
    // The menu comes before the report because showing it closes other windows. If GetChapter
    // reported the same load fault in this frame, the equal text still passes the
    // one-tip-per-frame test in ContentFaults::Report.
    ReturnToStartMenu();
    // The player sees failures only through the tip: say why the story cannot start rather than
    // bounce back to the menu without a word.
    ContentFaults::Report(player->plotData ? MissingChapterTip(GetChapterNum()) : plotDataFault_);
    return;
  }
  ShowChapterIntro();
}

// Brings the id to its full form first: "1" becomes "c1", and "c1" stays. False covers missing
// plot data, a number out of range and a chapter without items alike.
bool PlotSys::LoadChapterData() {
  if (!currentChapterId.starts_with("c")) currentChapterId = "c" + currentChapterId;
  plotsDic = GetPlotsDic(GetChapterNum());
  return !plotsDic.empty();
}

void PlotSys::LoadNextChapter() {
  plotsDic.clear();
  // Read before the id is overwritten: "c3" gives 4, chapter 4 is fetched and the id becomes "c4".
  // The id moves on even when that chapter turns out to be empty.
  const int32_t next = GetChapterNum() + 1;
  plotsDic = GetPlotsDic(next);
  currentChapterId = "c" + std::to_string(next);
  if (plotsDic.empty()) {
    ReturnToStartMenu();
    ContentFaults::Report(MissingChapterTip(next));
    return;
  }
  ShowChapterIntro();
}

int32_t PlotSys::GetChapterNum() const {
  std::optional<int32_t> value = ChapterNumOf(currentChapterId);
  if (!value) {
    NoltLog::LogError("PlotSys: the chapter id \"" + currentChapterId + "\" does not end in a chapter number");
    // Chapters count from 1, so GetChapter turns 0 down and the caller ends up with an empty
    // dictionary.
    return 0;
  }
  return *value;
}

std::optional<int32_t> PlotSys::ChapterNumOf(std::string_view chapterId) {
  const size_t lastC = chapterId.rfind('c');
  // Parsing starts after the last 'c', so "c12" and plain "12" both give 12.
  if (lastC != std::string_view::npos) chapterId.remove_prefix(lastC + 1);
  return NoltFramework::Util::TextUtil::ParseInt32(chapterId);
}

// Takes the text before the first '-' and drops its first character, whatever that is: "c2-15"
// gives "c2", then "2". Without a '-' the whole id is the piece. An empty piece is caught because
// substr(1) would throw on it.
std::string PlotSys::ChapterIdOf(const std::string& plotId) {
  const std::string piece = plotId.substr(0, plotId.find('-'));
  return piece.empty() ? "" : piece.substr(1);
}

// Imports the plot data on first need. The pointer leads into the data PlayerData holds, so it
// must not be kept across a new import.
const Model::Chapter* PlotSys::GetChapter(int32_t chapterNum) {
  PlayerData* player = PlayerData::Instance();
  if (!player->plotData) ImportPlotData();
  const Model::PlotData* data = player->plotData.get();
  if (!data) {
    NoltLog::LogError("PlotSys: no plot data is loaded; chapter " + std::to_string(chapterNum) + " cannot be read");
    return nullptr;
  }
  // Testing for less than 1 first keeps a negative number from becoming a huge size_t. With 5
  // chapters, 5 passes and reads index 4, while 6 is refused.
  if (chapterNum < 1 || static_cast<size_t>(chapterNum) > data->ChapterList.size()) {
    NoltLog::LogError("PlotSys: the plot data has no chapter " + std::to_string(chapterNum) + " (it has " +
                      std::to_string(data->ChapterList.size()) + ")");
    return nullptr;
  }
  return &data->ChapterList[static_cast<size_t>(chapterNum) - 1];
}

PlotSys::PlotsDic PlotSys::GetPlotsDic(int32_t chapterNum) {
  PlotsDic dic;
  const Model::Chapter* chapter = GetChapter(chapterNum);
  if (!chapter) return dic;
  for (const Model::PlotItem& item : chapter->PlotItemList) {
    // The items are copied, so plotsDic stays usable when the plot data is replaced.
    if (!dic.emplace(item.PlotId, item).second) {
      NoltLog::LogError("PlotSys: chapter " + std::to_string(chapterNum) + " repeats the plot id " + item.PlotId +
                        "; its first item is kept");
    }
  }
  return dic;
}

void PlotSys::LoadTypeWritingInfo(const std::string& content) {
  UIManager::Instance()->ShowWndAndHideOtherWnd(UIWndType::TypeWritingWnd, true, {content});
}

// Follows the saved plot id step by step: "c2-15" must give chapter 2, that chapter must exist,
// and one of its items must have exactly this id. The first step that fails supplies the problem
// text, worded to follow a subject such as the "it" LoadGame puts before it.
bool PlotSys::CanLoadGame(const Model::Archive& archive, std::string* problem) {
  const std::string& plotId = archive.CurrentPlot.PlotId;
  auto refuse = [problem](std::string why) {
    if (problem) *problem = std::move(why);
    return false;
  };
  const std::optional<int32_t> chapterNum = ChapterNumOf(ChapterIdOf(plotId));
  if (!chapterNum) return refuse("stands on \"" + plotId + "\", which names no chapter");
  const Model::Chapter* chapter = GetChapter(*chapterNum);
  if (!chapter) {
    return refuse("stands on \"" + plotId + "\" of chapter " + std::to_string(*chapterNum) +
                  ", which the story does not have");
  }
  const auto& items = chapter->PlotItemList;
  if (std::none_of(items.begin(), items.end(), [&](const Model::PlotItem& item) { return item.PlotId == plotId; })) {
    return refuse("stands on \"" + plotId + "\", which chapter " + std::to_string(*chapterNum) +
                  " of the story does not have");
  }
  return true;
}

bool PlotSys::LoadGame(const Model::Archive& archive) {
  std::string problem;
  if (!CanLoadGame(archive, &problem)) {
    NoltLog::LogError("PlotSys: the slot was not loaded: it " + problem);
    return false;
  }
  const Model::CurrentPlot& saved = archive.CurrentPlot;
  currentPlotId = saved.PlotId;
  currentChapterId = ChapterIdOf(saved.PlotId);
  // Turns the bare "2" from ChapterIdOf into "c2" and fills plotsDic, which LoadScene searches
  // later. The result can be ignored, since CanLoadGame has just found the item in this chapter.
  LoadChapterData();
  UIManager* ui = UIManager::Instance();
  const NoltFramework::UIFram::WndBase* onScreen = ui->FindWnd(UIWndType::PlotWnd);
  // A story window already on screen is kept and not shown again; one that is absent or inactive
  // is shown with the slot's SceneGo.
  if (!onScreen || !onScreen->GetSceneObject()->ActiveSelf()) {
    plotWnd = dynamic_cast<UIWnd::PlotWnd*>(
        ui->ShowWndAndHideOtherWnd(UIWndType::PlotWnd, true, {true, saved.SceneGo}));
  } else if (!plotWnd) {
    plotWnd = dynamic_cast<UIWnd::PlotWnd*>(ui->FindWnd(UIWndType::PlotWnd));
  }
  if (!plotWnd) {
    NoltLog::LogError("PlotSys: the story window cannot be shown; the slot's scene is not restored");
    ReturnToStartMenu();
    return false;
  }
  LoadScene(archive);
  return true;
}

void PlotSys::LoadScene(const Model::Archive& archive) {
  const Model::SystemSet& set = archive.SystemSet;
  const Model::CurrentPlot& saved = archive.CurrentPlot;
  Service::AudioSvc* audio = audioSvc.Get();
  const std::string loop = set.LoopUi.value_or("");
  if (SaveAndLoadSys* saves = SaveAndLoadSys::Instance()) saves->loopUi = loop;
  if (audio) {
    audio->SetBgAudioVolume(set.Bgm);
    audio->SetUiAudioVolume(set.Ui);
    // A slot without LoopUi counts as one with an empty name: a sound still looping from before
    // the load is stopped.
    if (loop.empty()) {
      audio->StopUIAudio();
    } else {
      audio->PlayUIAudio(loop, true);
    }
  } else {
    NoltLog::LogError("PlotSys: no AudioSvc; the slot's volumes and sound are not restored");
  }

  // Both dictionaries are built apart and then replace the old ones whole, so a key the slot lacks
  // does not keep its value from the game before.
  PlayerData::PropertyDic properties;
  for (const Model::Property& property : archive.CurrentProperty.PropertyList) {
    if (!properties.TryAdd(property.Id, property.Value)) {
      NoltLog::LogError("PlotSys: the slot repeats the property " + property.Id + "; its first value is kept");
    }
  }
  PlayerData::SwitchDic switches;
  for (const Model::Switch& entry : archive.CurrentSwitch.SwitchList) {
    if (!switches.TryAdd(entry.Id, entry.Value)) {
      NoltLog::LogError("PlotSys: the slot repeats the switch " + entry.Id + "; its first value is kept");
    }
  }
  PlayerData* player = PlayerData::Instance();
  player->SetPropertyEventDic(std::move(properties));
  player->SetSwitchEventDic(std::move(switches));

  UIWnd::PlotWnd* wnd = plotWnd.Get();
  const Model::PlotItem* item = FindPlot(saved.PlotId);
  if (!wnd || !item) {
    NoltLog::LogError("PlotSys: the slot's plot item " + saved.PlotId + " cannot be shown again");
    return;
  }
  wnd->currentSceneImgPath = saved.BgPath;
  wnd->LoadSceneImg(saved.BgPath, saved.SceneName, saved.Date, saved.Bgm);
  wnd->ScriptMethod("Script", saved.SceneGo);
  // The window gets its own copy of the item, because the entry in plotsDic goes when another
  // chapter is loaded.
  wnd->LoadPlotByLoadGame(Model::PlotItem(*item), saved.LastDialoguePlotId);
}

const Model::PlotItem* PlotSys::FindPlot(const std::string& plotId) const {
  auto it = plotsDic.find(plotId);
  return it == plotsDic.end() ? nullptr : &it->second;
}

void PlotSys::ReturnToStartMenu() {
  UIManager::Instance()->ShowWndAndCloseOtherWnd(UIWndType::StartMenuWnd, true);
  GameShell* root = GameShell::Current();
  // The mask stays opaque after a fade-in, so a return in the middle of a transition has to fade
  // it out or the menu would stay covered.
  if (root && root->IsMaskShown()) root->DurationShowWnd(0.5f);
}

void PlotSys::ShowChapterIntro() {
  if (!UIManager::Instance()->ShowWndAndHideOtherWnd(UIWndType::TypeWritingWnd, true)) {
    ReturnToStartMenu();
    ContentFaults::ReportWindow(UIWndType::TypeWritingWnd);
  }
}

}  // namespace GameData::Scripts::Sys
