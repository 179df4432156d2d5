#include "game/sys/save_and_load_sys.h"

#include <charconv>
#include <utility>

#include "game/config/path_define.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "framework/ui/ui_manager.h"
#include "framework/util/date_util.h"
#include "framework/util/nolt_log.h"
#include "game/controller/bullet_ctro.h"
#include "game/sys/game_shell.h"
#include "game/sys/player_data.h"
#include "game/sys/plot_sys.h"
#include "game/sys/script_sys.h"
#include "game/ui/plot_wnd.h"

namespace GameData::Scripts::Sys {
namespace {

using Config::PathDefine;
using Model::Archive;
using Model::PlayerData;
using Model::SaveData;
using NoltFramework::UIFram::UIManager;
using NoltFramework::UIFram::UIWndType;
using NoltFramework::Util::NoltLog;

/// A coordinate as the scene script writes it: at most 7 significant digits, "." as the decimal
/// point, no exponent for ordinary sizes (120, -35.5, 0.25).
std::string Coordinate(float value) {
  if (value == 0) value = 0;  // no "-0"
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
  std::string text(buffer, result.ptr);
  for (char& c : text) {
    if (c == 'e') c = 'E';
  }
  return text;
}

/// The story window, when there is one.
UIWnd::PlotWnd* StoryWindow() {
  const PlotSys* plot = PlotSys::Instance();
  return plot ? plot->plotWnd.Get() : nullptr;
}

}  // namespace

void SaveAndLoadSys::InitSys() {
  resSvc = Service::ResSvc::Instance();
  audioSvc = Service::AudioSvc::Instance();
  timerSvc = Service::TimerSvc::Instance();
  store_.reset();
  if (PathDefine::JSON_FOLDER().empty()) {
    NoltLog::LogError("SaveAndLoadSys: the platform has no persistent data folder; nothing can be saved");
    return;
  }
  store_ = std::make_unique<Service::SaveStore>(PathDefine::JSON_FOLDER());
}

Archive SaveAndLoadSys::BuildArchive(int32_t index) const {
  Archive archive;
  archive.Id = index;
  archive.Date = NoltFramework::Util::DateUtil::DateTimeNow();
  WriteSystemSet(archive);
  WriteCurrentPlot(archive);
  WriteCurrentSwitch(archive);
  WriteCurrentProperty(archive);
  return archive;
}

std::optional<std::string> SaveAndLoadSys::Save(int32_t index) {
  if (index < 0 || index >= kSlotCount) {
    NoltLog::LogError("SaveAndLoadSys: there is no slot " + std::to_string(index) + "; nothing was saved");
    return std::nullopt;
  }
  if (!StoryOnScreen()) {
    NoltLog::LogError("SaveAndLoadSys: no story is on screen; slot " + std::to_string(index) + " was not written");
    return std::nullopt;
  }
  if (!store_) {
    NoltLog::LogError("SaveAndLoadSys: there is no save folder; slot " + std::to_string(index) + " was not written");
    return std::nullopt;
  }
  Archive archive = BuildArchive(index);
  std::string scene = archive.CurrentPlot.SceneName;
  const Service::SaveStore::Result saved = store_->Save(index, std::move(archive));
  if (!saved) {
    NoltLog::LogError("SaveAndLoadSys: slot " + std::to_string(index) + " was not saved: " + saved.reason);
    return std::nullopt;
  }
  return scene;
}

void SaveAndLoadSys::Autosave() {
  if (!store_) return;
  store_->RequestAutosave();
  if (store_->AutosaveWanted() && StoryOnScreen()) store_->Autosave(BuildArchive(0));
}

void SaveAndLoadSys::SettleAutosave() {
  if (store_ && store_->AutosaveOwed() && AtRest()) store_->Autosave(BuildArchive(0));
}

bool SaveAndLoadSys::AtRest() {
  const PlotSys* plot = PlotSys::Instance();
  const GameShell* shell = GameShell::Current();
  return StoryOnScreen() && plot && plot->CurrentPlot() && !(shell && shell->IsMaskShown());
}

void SaveAndLoadSys::Update() {
  if (!store_) return;
  if (store_->AutosaveWanted() && AtRest()) store_->Autosave(BuildArchive(0));
  ShowNotices();
}

void SaveAndLoadSys::OnDestroy() {
  if (store_) store_->Flush();
}

bool SaveAndLoadSys::Load(int32_t index) {
  if (!store_) {
    RefuseLoad("there is no save folder");
    return false;
  }
  SettleAutosave();
  store_->Reload();
  if (!store_->Blocked().empty()) {
    RefuseLoad("the save file cannot be read");
    return false;
  }
  const Archive* archive = index >= 0 ? store_->ArchiveAt(static_cast<size_t>(index)) : nullptr;
  if (!archive) {
    RefuseLoad("slot " + std::to_string(index) + " holds no save");
    return false;
  }
  PlotSys* plot = PlotSys::Instance();
  if (!plot) {
    RefuseLoad("the scene has no PlotSys");
    return false;
  }
  std::string problem;
  if (!plot->CanLoadGame(*archive, &problem)) {
    RefuseLoad("slot " + std::to_string(index) + " " + problem);
    return false;
  }
  if (Service::TimerSvc* timer = timerSvc.Get()) timer->DelAllTimeTask();
  return plot->LoadGame(*archive);
}

std::optional<SaveData> SaveAndLoadSys::ReadSaveData() {
  if (!store_) {
    NoltLog::LogError("SaveAndLoadSys: there is no save folder to read");
    return std::nullopt;
  }
  SettleAutosave();
  store_->Reload();
  if (!store_->Blocked().empty()) return std::nullopt;
  return store_->Records();
}

bool SaveAndLoadSys::Flush() {
  if (!store_) return false;
  SettleAutosave();
  return static_cast<bool>(store_->Flush());
}

void SaveAndLoadSys::WaitForWriter() {
  if (store_) store_->WaitForWriter();
}

void SaveAndLoadSys::SetDurability(engine::Durability durability) {
  if (store_) store_->SetFlushToDisk(durability == engine::Durability::Flush);
}

void SaveAndLoadSys::WriteSystemSet(Archive& archive) const {
  const Service::AudioSvc* audio = audioSvc.Get();
  const engine::AudioSource* bg = audio ? audio->bgAudio.Get() : nullptr;
  const engine::AudioSource* ui = audio ? audio->uiAudio.Get() : nullptr;
  const PlayerData* player = PlayerData::Instance();
  Model::SystemSet set;
  set.Bgm = bg ? bg->Volume() : player->bgmVolume;
  set.Ui = ui ? ui->Volume() : player->uiVolume;
  if (ui && ui->Clip() && !loopUi.empty()) set.LoopUi = loopUi;
  archive.SystemSet = std::move(set);
}

const Model::CurrentPlot& SaveAndLoadSys::WriteCurrentPlot(Archive& archive) const {
  Model::CurrentPlot current;
  const UIWnd::PlotWnd* wnd = StoryWindow();
  if (wnd) {
    current.BgPath = wnd->currentSceneImgPath;
    current.SceneName = wnd->SceneNameText();
    current.Date = wnd->DateText();
    current.SceneGo = SceneGoOf(wnd->SceneTrs());
  }
  const Service::AudioSvc* audio = audioSvc.Get();
  const engine::AudioSource* bg = audio ? audio->bgAudio.Get() : nullptr;
  if (const engine::AudioClip* clip = bg ? bg->Clip() : nullptr) current.Bgm = clip->Name() + ".mp3";
  if (const PlotSys* plot = PlotSys::Instance()) {
    current.LastDialoguePlotId = plot->lastDialoguePlotId;
    current.PlotId = plot->currentPlotId;
  }
  archive.CurrentPlot = std::move(current);
  return archive.CurrentPlot;
}

void SaveAndLoadSys::WriteCurrentSwitch(Archive& archive) const {
  Model::CurrentSwitch current;
  if (const PlayerData::SwitchDic* switches = PlayerData::Instance()->SwitchEventDic()) {
    for (const auto& [id, value] : *switches) current.SwitchList.push_back({id, value});
  }
  archive.CurrentSwitch = std::move(current);
}

void SaveAndLoadSys::WriteCurrentProperty(Archive& archive) const {
  Model::CurrentProperty current;
  if (const PlayerData::PropertyDic* properties = PlayerData::Instance()->PropertyEventDic()) {
    for (const auto& [id, value] : *properties) current.PropertyList.push_back({id, value});
  }
  archive.CurrentProperty = std::move(current);
}

std::string SaveAndLoadSys::SceneGoOf(const engine::SceneObject* sceneTrs) {
  if (!sceneTrs) return "";
  std::string items;
  const std::vector<engine::SceneObject*> children = sceneTrs->Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    const engine::SceneObject* child = *it;
    const std::string& name = child->Name();
    // Shots in flight are as fleeting as effects: saved, they would stand up again as characters.
    if (name == ScriptSys::LINE_RENDER || name.starts_with("EF_") || child->GetComponent<Controller::BulletCtro>()) {
      continue;
    }
    std::string token = name;
    const engine::SceneObject* ring = child->Find("Around");
    if (ring && ring->ActiveSelf()) token += "+";
    const bool target = token == ScriptSys::POINT_TARGET;
    const engine::Vec3 local = child->LocalPosition();
    const engine::Vec2 at = child->HasLayout() ? child->Layout().anchoredPosition : engine::Vec2{local.x, local.y};
    token += "," + Coordinate(at.x) + "," + Coordinate(at.y);
    if (target) {
      const engine::Vec2 size = child->RectSize();
      token += "," + Coordinate(size.x) + "," + Coordinate(size.y);
    }
    items += "|" + token;
  }
  return items.empty() ? "" : "ins:" + items.substr(1);
}

bool SaveAndLoadSys::StoryOnScreen() {
  const UIWnd::PlotWnd* wnd = StoryWindow();
  return wnd && wnd->GetSceneObject()->ActiveInHierarchy();
}

void SaveAndLoadSys::RefuseLoad(const std::string& reason) {
  NoltLog::LogError("SaveAndLoadSys: nothing was loaded: " + reason);
  UIManager::Instance()->ShowWnd(UIWndType::TipWnd, true, {std::string(kLoadFailedTip)});
}

void SaveAndLoadSys::ShowNotices() {
  using Notice = Service::SaveStore::Notice;
  using Problem = Service::SaveStore::Problem;
  for (const Notice& notice : store_->TakeNotices()) {
    switch (notice.kind) {
      case Notice::Kind::SetAside: tips_.push_back("存档文件有损坏，已另存为 " + notice.detail); break;
      case Notice::Kind::SlotUnreadable:
        tips_.push_back(std::to_string(notice.slot) + " 号存档已损坏，读不出来");
        break;
      case Notice::Kind::Unreadable: tips_.push_back("存档文件读不出来，暂时不能存档"); break;
      case Notice::Kind::AutosaveFailed:
        tips_.push_back(std::string("自动存档失败：") + (notice.problem == Problem::TooLarge   ? "存档太大了"
                                                          : notice.problem == Problem::NoAccess ? "存档文件读不出来"
                                                                                                : "存档文件写不进去"));
        break;
    }
  }
  if (tips_.empty()) return;
  // One tip at a time: the next waits until the one on screen has gone.
  UIManager* ui = UIManager::Instance();
  const NoltFramework::UIFram::WndBase* tip = ui->FindWnd(UIWndType::TipWnd);
  if (tip && tip->GetSceneObject()->ActiveInHierarchy()) return;
  if (ui->ShowWnd(UIWndType::TipWnd, true, {tips_.front()})) tips_.pop_front();
}

}  // namespace GameData::Scripts::Sys
