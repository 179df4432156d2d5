#include "app/driver_hooks.h"

#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/game_root.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/headless/script_driver.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/text.h"
#include "framework/ui/ui_manager.h"
#include "game/service/audio_svc.h"
#include "game/sys/player_data.h"
#include "game/sys/plot_sys.h"
#include "game/ui/plot_wnd.h"

namespace GameData::Scripts {
namespace {

using Json = nlohmann::ordered_json;
using NoltFramework::UIFram::UIManager;
using NoltFramework::UIFram::WndBase;
using NoltFramework::UIFram::WndTypeFromName;
using NoltFramework::UIFram::WndTypeName;

/// "StartMenuWnd/btnStart": the control btnStart of the start menu's window object; a path that
/// does not start with a created window's kind is looked up from the scene roots.
engine::SceneObject* ResolvePath(std::string_view path) {
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  if (auto kind = WndTypeFromName(head)) {
    if (WndBase* wnd = UIManager::Instance()->FindWnd(*kind)) {
      engine::SceneObject* window = wnd->GetSceneObject();
      return slash == std::string_view::npos ? window : window->Find(path.substr(slash + 1));
    }
  }
  return engine::Runtime::Get().GetWorld().Find(path);
}

/// The window kinds created, in creation order, with whether each is shown.
Json Windows() {
  Json windows = Json::array();
  for (WndBase* wnd : UIManager::Instance()->OpenWindows()) {
    windows.push_back({{"kind", WndTypeName(wnd->Name())}, {"shown", wnd->GetSceneObject()->ActiveInHierarchy()}});
  }
  return windows;
}

/// A control's path inside its window ("StartMenuWnd/btnStart/Text"), or from the scene roots
/// when it is in no created window.
std::string ControlPath(const engine::SceneObject* so) {
  for (WndBase* wnd : UIManager::Instance()->OpenWindows()) {
    const engine::SceneObject* window = wnd->GetSceneObject();
    if (so != window && !so->IsChildOf(window)) continue;
    std::string path = WndTypeName(wnd->Name());
    std::string full = so->Path();
    std::string windowPath = window->Path();
    if (full.size() > windowPath.size()) path += full.substr(windowPath.size());
    return path;
  }
  return so->Path();
}

/// The text of every active text control, by its path.
Json ActiveTexts() {
  Json texts = Json::object();
  for (engine::SceneObject* root : engine::Runtime::Get().GetWorld().Roots()) {
    for (engine::Text* t : root->GetComponentsInChildren<engine::Text>()) {
      if (t->IsActiveAndEnabled()) texts[ControlPath(t->GetSceneObject())] = t->GetText();
    }
  }
  return texts;
}

/// A float as the shortest decimal that reads back as it (0.1, not 0.10000000149011612).
Json Decimal(float value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::strtod(std::string(buffer, result.ptr).c_str(), nullptr);
}

Json Channel(const engine::AudioSource* source) {
  if (!source) return nullptr;
  const engine::AudioClip* clip = source->Clip();
  return {{"clip", clip ? clip->Name() : ""},
          {"loop", source->Loop()},
          {"playing", source->IsPlaying()},
          {"volume", Decimal(source->Volume())},
          {"mute", source->Mute()}};
}

/// The music, interface and click channels.
Json Audio() {
  Service::AudioSvc* audio = Service::AudioSvc::Instance();
  if (!audio) return nullptr;
  return {{"music", Channel(audio->bgAudio.Get())},
          {"ui", Channel(audio->uiAudio.Get())},
          {"click", Channel(audio->clickAudio.Get())}};
}

/// The fade mask's alpha and whether it blocks taps.
Json Mask() {
  GameRoot* root = GameRoot::Instance();
  engine::Image* mask = root ? root->imgMask.Get() : nullptr;
  if (!mask) return nullptr;
  return {{"alpha", Decimal(mask->Alpha())}, {"blocksInput", mask->raycastTarget}};
}

/// The story window, when it is created.
UIWnd::PlotWnd* StoryWindow() {
  return dynamic_cast<UIWnd::PlotWnd*>(UIManager::Instance()->FindWnd(NoltFramework::UIFram::UIWndType::PlotWnd));
}

/// An ordered event map as a JSON object in map order; null before the first new game or load.
template <class Dic>
Json EventMap(const Dic* dic) {
  if (!dic) return nullptr;
  Json out = Json::object();
  for (const auto& [id, value] : *dic) out[id] = value;
  return out;
}

/// Where the story stands: chapter and plot ids, switches and properties, and what the story
/// window offers the player (whether the dialogue box takes taps, the choices on screen).
Json Story() {
  const Sys::PlotSys* plot = Sys::PlotSys::Instance();
  if (!plot) return nullptr;
  Model::PlayerData* player = Model::PlayerData::Instance();
  Json story = {{"chapter", plot->currentChapterId},
                {"plot", plot->currentPlotId},
                {"lastDialogue", plot->lastDialoguePlotId},
                {"switches", EventMap(player->SwitchEventDic())},
                {"properties", EventMap(player->PropertyEventDic())}};
  UIWnd::PlotWnd* wnd = StoryWindow();
  story["dialogueTakesTaps"] = wnd && wnd->DialogueTakesTaps();
  Json choices = Json::object();
  if (wnd) {
    for (const auto& [button, text] : wnd->VisibleChoices()) choices[button] = text;
  }
  story["choices"] = std::move(choices);
  return story;
}

/// "drag NAME X Y": the scene object NAME among the story scene node's children, dragged to the
/// point (X, Y) of the scene node's own space.
engine::SceneObject* ResolveDrag(std::string_view name, engine::Vec2 local, engine::Vec3* worldTarget) {
  UIWnd::PlotWnd* wnd = StoryWindow();
  engine::SceneObject* scene = wnd ? wnd->SceneTrs() : nullptr;
  if (!scene) return nullptr;
  for (engine::SceneObject* child : scene->Children()) {
    if (child->Name() != name) continue;
    *worldTarget = scene->TransformPoint({local.x, local.y, 0});
    return child;
  }
  return nullptr;
}

}  // namespace

void InstallDriverHooks(engine::ScriptDriver& driver) {
  driver.SetPathResolver(ResolvePath);
  driver.SetDragResolver(ResolveDrag);
  driver.AddDumpSection("windows", Windows);
  driver.AddDumpSection("texts", ActiveTexts);
  driver.AddDumpSection("audio", Audio);
  driver.AddDumpSection("mask", Mask);
  driver.AddDumpSection("story", Story);
}

}  // namespace GameData::Scripts
