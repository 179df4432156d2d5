#include "app/game_root.h"

#include <string>
#include <utility>

#include "engine/platform/platform.h"
#include "engine/routine/routine.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/camera.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_tweens.h"
#include "framework/resource/asset_bundle_manager.h"
#include "framework/resource/configer_manager.h"
#include "framework/resource/object_manager.h"
#include "framework/resource/res_frame_config.h"
#include "framework/resource/resource_manager.h"
#include "framework/ui/ui_manager.h"
#include "framework/util/nolt_log.h"
#include "game/config/path_define.h"
#include "game/model/asset_refs.h"
#include "game/model/characters.h"
#include "game/model/interface_text.h"
#include "game/model/stage.h"
#include "game/service/audio_svc.h"
#include "game/service/preferences.h"
#include "game/service/res_svc.h"
#include "game/service/story_language.h"
#include "game/service/timer_svc.h"
#include "game/service/content_faults.h"
#include "game/sys/player_data.h"
#include "game/sys/plot_sys.h"
#include "game/sys/save_and_load_sys.h"
#include "game/sys/script_sys.h"
#include "game/sys/write_plot_data_xml_sys.h"
#include "game/ui/global_keys.h"
#include "game/ui/tip_wnd.h"

namespace GameData::Scripts {
namespace {

using NoltFramework::ResFram::Manager::ConfigerManager;
using NoltFramework::UIFram::UIManager;
using NoltFramework::UIFram::UIWndType;
using NoltFramework::Util::LogType;
using NoltFramework::Util::NoltLog;

/// The scene's component of a boot step, or null with the line that says the step was skipped.
template <class T>
T* Present(T* instance, const char* name) {
  if (!instance) NoltLog::LogError(std::string("GameRoot: the scene has no ") + name + "; its boot step was skipped");
  return instance;
}

/// The node at path under the root, or null with the line that names the missing node.
engine::SceneObject* RequiredNode(engine::SceneObject* root, const char* path) {
  engine::SceneObject* node = root->Find(path);
  if (!node) NoltLog::LogError(std::string("GameRoot: the scene has no node \"") + path + "\" under the root");
  return node;
}

/// The component of kind T on node, or null with the line that names what is missing.
template <class T>
T* RequiredComponent(engine::SceneObject* node, const char* path, const char* kind) {
  if (!node) return nullptr;
  T* component = node->GetComponent<T>();
  if (!component) NoltLog::LogError(std::string("GameRoot: \"") + path + "\" has no " + kind);
  return component;
}

}  // namespace

const engine::rec::TypeDesc& GameRoot::Describe() {
  static const engine::rec::TypeDesc& d =
      engine::rec::RecordBuilder<GameRoot>("GameRoot").Field("isEditorTest", &GameRoot::isEditorTest).Build();
  return d;
}

void GameRoot::Awake() {
  MonoSingleton<GameRoot>::Awake();
  if (Instance() != this) return;
  GameShell::Install(this, *this);
  Service::ContentFaults::SetTeller(&UIWnd::TipWnd::ShowNotice);
}

// Boot order: the resource mode, then InitSvcAndSys, InitWnd and ReadConf. The engine keeps its
// one scene for the whole run, so the root needs no mark to outlive scene loads.
void GameRoot::Start() {
  NoltFramework::ResFram::ResFrameConfig::SetLoadFormAB(!isEditorTest);
  InitSvcAndSys();
  InitWnd();
  CheckTemplates();
  // Started after the story systems' routines, it runs after them in every frame: a story read
  // in the background (or reloaded) is checked in the frame it arrives.
  engine::StartRoutine(this, CheckEveryStory());
  ReadConf();
  // A fault met before the windows were up (the asset index, the plot data) is told now.
  Service::ContentFaults::ShowPending();
}

// The game systems' InitSys calls come after TimerSvc, in this order: WritePlotDataXmlSys,
// ScriptSys, PlotSys (registers the story and intro windows and loads the plot data),
// SaveAndLoadSys.
void GameRoot::InitSvcAndSys() {
  NoltLog::InitLog(LogType::Engine);
  if (auto* res = Present(Service::ResSvc::Instance(), "ResSvc")) res->InitSvc();
  Service::PrefsSvc* prefs = Present(Service::PrefsSvc::Instance(), "PrefsSvc");
  if (prefs) prefs->InitSvc(engine::Runtime::Get().GetPlatform().ConfigPath());
  // The language: the run's (--language), else the player's; the interface speaks it from here on.
  Service::StoryLanguage* language = Service::StoryLanguage::Instance();
  if (prefs && !language->ChosenForRun()) language->Choose(prefs->Get().Language);
  language->ApplyInterface();
  if (auto* audio = Present(Service::AudioSvc::Instance(), "AudioSvc")) {
    const Model::PlayerData* player = Model::PlayerData::Instance();
    if (prefs) {
      audio->InitSvc(prefs->Get().EffectsVolume, prefs->Get().MusicVolume);
    } else {
      audio->InitSvc(player->uiVolume, player->bgmVolume);
    }
  }
  if (prefs) {
    engine::Runtime::Get().GetPlatform().SetFullscreen(prefs->Get().Fullscreen);
    // The preferences rule the volumes and the window from now on, whoever changes them.
    prefs->AddListener([](const Service::Preferences& p) {
      if (Service::AudioSvc* audio = Service::AudioSvc::Instance()) {
        audio->SetBgAudioVolume(p.MusicVolume);
        audio->SetUiAudioVolume(p.EffectsVolume);
      }
      engine::Platform& platform = engine::Runtime::Get().GetPlatform();
      if (platform.Fullscreen() != p.Fullscreen) platform.SetFullscreen(p.Fullscreen);
    });
  }
  if (auto* timer = Present(Service::TimerSvc::Instance(), "TimerSvc")) timer->InitSvc();
  if (auto* tools = Present(Sys::WritePlotDataXmlSys::Instance(), "WritePlotDataXmlSys")) tools->InitSys();
  if (auto* scripts = Present(Sys::ScriptSys::Instance(), "ScriptSys")) scripts->InitSys();
  if (auto* plot = Present(Sys::PlotSys::Instance(), "PlotSys")) plot->InitSys();
  if (auto* saves = Present(Sys::SaveAndLoadSys::Instance(), "SaveAndLoadSys")) saves->InitSys();
}

void GameRoot::InitWnd() {
  engine::SceneObject* root = GetSceneObject();
  engine::SceneObject* uiRoot = RequiredNode(root, "UIRoot");
  engine::SceneObject* windows = RequiredNode(root, "UIRoot/WndRoot");
  auto* camera = RequiredComponent<engine::Camera>(RequiredNode(root, "UIRoot/UICamera"), "UIRoot/UICamera", "camera");
  auto* events = RequiredComponent<engine::EventSystem>(RequiredNode(root, "UIRoot/EventSystem"), "UIRoot/EventSystem",
                                                        "event system");
  UIManager::Instance()->Init(uiRoot, windows, camera, events);
  UIManager::Instance()->SetKeyHook(UIWnd::HandleGlobalKey);
  UIManager::Instance()->SetPauseListener([](bool paused) {
    if (Service::AudioSvc* audio = Service::AudioSvc::Instance()) audio->PauseSceneSounds(paused);
  });
  wndRoot = windows;
  imgMask = RequiredComponent<engine::Image>(RequiredNode(root, "UIRoot/imgMask"), "UIRoot/imgMask", "image");
  if (engine::Image* mask = imgMask.Get()) {
    mask->raycastTarget = false;
    mask->SetAlpha(0);
  }
  RegisterWnd();
  if (!UIManager::Instance()->ShowWnd(UIWndType::StartMenuWnd, true)) {
    Service::ContentFaults::ReportWindow(UIWndType::StartMenuWnd);
  }
}

void GameRoot::RegisterWnd() {
  UIManager* ui = UIManager::Instance();
  ui->Register(UIWndType::TipWnd);
  ui->Register(UIWndType::StartMenuWnd);
  ui->Register(UIWndType::SetWnd);
  ui->Register(UIWndType::HistoryWnd);
  ui->Register(UIWndType::ConfirmWnd);
}

void GameRoot::ReadConf() {
  std::string why;
  std::shared_ptr<Model::Characters> table =
      ConfigerManager::Instance()->LoadData<Model::Characters>(Config::PathDefine::CHARACTERS_DATA_PATH, &why);
  if (!table) {
    Service::ContentFaults::Report(Model::UiText(
        "fault.characters", {Config::PathDefine::CHARACTERS_DATA_PATH, Service::ContentFaults::TableProblem(why)}));
  }
  Model::PlayerData::Instance()->SetCharacters(std::move(table));
}

void GameRoot::CheckTemplates() {
  // Without an asset index no template loads: that one fault, told already, says it all.
  if (NoltFramework::ResFram::ResFrameConfig::LoadFormAB() &&
      NoltFramework::ResFram::Manager::AssetBundleManager::Instance()->ItemCount() == 0) {
    return;
  }
  // The start menu's template was checked by showing the menu.
  for (UIWndType kind : NoltFramework::UIFram::kAllWndTypes) {
    const std::string path = UIManager::Instance()->RegisteredPath(kind);
    if (kind == UIWndType::StartMenuWnd || path.empty() || !checkedTemplates_.insert(path).second) continue;
    if (Service::ContentFaults::TemplateProblem(path)) Service::ContentFaults::ReportWindow(kind);
  }
  using Sys::ScriptSys;
  // A name that is none of the three of their own stands a character on the common template.
  for (const std::string& path :
       {Model::Stage::TemplateFor(""), Model::Stage::TemplateFor(ScriptSys::BLACK_MASK),
        Model::Stage::TemplateFor(ScriptSys::POINT_TARGET), Model::Stage::TemplateFor(ScriptSys::LINE_RENDER),
        std::string(ScriptSys::BULLET_PATH), Model::Stage::EffectTemplate(Model::Stage::kBlockedShotEffect)}) {
    if (!checkedTemplates_.insert(path).second) continue;
    if (auto problem = Service::ContentFaults::TemplateProblem(path)) {
      Service::ContentFaults::Report(Model::UiText("fault.template", {path, *problem}));
    }
  }
}

void GameRoot::CheckStoryTemplates() {
  const Model::PlotData* story = Model::PlayerData::Instance()->plotData.get();
  if (!story || story == checkedStory_) return;
  checkedStory_ = story;
  for (const Model::Chapter& chapter : story->ChapterList) {
    for (const Model::PlotItem& item : chapter.PlotItemList) {
      // Only effects: the other templates a script makes are the fixed ones checked at boot.
      if (item.Script.find("ef") == std::string::npos) continue;
      for (const Model::AssetRef& ref : Model::AssetRefsOf(item)) {
        if (ref.field != "Script ef:" || !checkedTemplates_.insert(ref.path).second) continue;
        if (auto problem = Service::ContentFaults::TemplateProblem(ref.path)) {
          Service::ContentFaults::Report(Model::UiText("fault.template", {ref.path, *problem}));
        }
      }
    }
  }
}

engine::Routine GameRoot::CheckEveryStory() {
  for (;;) {
    CheckStoryTemplates();
    co_await engine::NextFrame();
  }
}

void GameRoot::Update() { UIManager::Instance()->OnUpdate(); }

void GameRoot::OnDestroy() {
  NoltFramework::ResFram::Manager::ObjectManager::Instance()->ClearCache();
  NoltFramework::ResFram::Manager::ResourceManager::Instance()->ClearCache();
}

void GameRoot::DurationHideWnd(std::function<void()> onComplete, float time) {
  engine::Image* mask = imgMask.Get();
  if (!mask) {
    NoltLog::LogError("GameRoot.DurationHideWnd: there is no fade mask; the fade was skipped");
    if (onComplete) onComplete();
    return;
  }
  mask->SetAlpha(0);
  mask->raycastTarget = true;
  engine::DoFade(mask, 1, time).OnComplete([maskRef = imgMask, onComplete = std::move(onComplete)] {
    if (engine::Image* m = maskRef.Get()) m->raycastTarget = false;
    if (onComplete) onComplete();
  });
}

bool GameRoot::IsMaskShown() const {
  const engine::Image* mask = imgMask.Get();
  return mask && mask->Alpha() > 0;
}

void GameRoot::DurationShowWnd(float time) {
  engine::Image* mask = imgMask.Get();
  if (!mask) {
    NoltLog::LogError("GameRoot.DurationShowWnd: there is no fade mask; the fade was skipped");
    return;
  }
  mask->SetAlpha(1);
  mask->raycastTarget = true;
  engine::DoFade(mask, 0, time).OnComplete([maskRef = imgMask] {
    if (engine::Image* m = maskRef.Get()) m->raycastTarget = false;
  });
}

}  // namespace GameData::Scripts
