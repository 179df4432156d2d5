#include "app/driver_hooks.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/game_root.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/headless/script_driver.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/text.h"
#include "framework/ui/ui_listener.h"
#include "framework/ui/ui_manager.h"
#include "game/controller/bullet_ctro.h"
#include "game/controller/line_render_controller.h"
#include "engine/platform/platform.h"
#include "engine/record/json_codec.h"
#include "game/service/audio_svc.h"
#include "game/service/preferences.h"
#include "game/service/voice_svc.h"
#include "game/sys/player_data.h"
#include "game/sys/plot_sys.h"
#include "game/ui/confirm_wnd.h"
#include "game/ui/history_wnd.h"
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

/// The music, interface, loop and click channels.
Json Audio() {
  Service::AudioSvc* audio = Service::AudioSvc::Instance();
  if (!audio) return nullptr;
  return {{"music", Channel(audio->bgAudio.Get())},
          {"ui", Channel(audio->uiAudio.Get())},
          {"loop", Channel(audio->loopAudio.Get())},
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

/// The story scene node, when the story window is created.
engine::SceneObject* StoryScene() {
  UIWnd::PlotWnd* wnd = StoryWindow();
  return wnd ? wnd->SceneTrs() : nullptr;
}

/// An ordered event map as a JSON object in map order; null before the first new game or load.
/// Its keys are unique, so they are appended as they are: an ordered object's operator[] would
/// search every key before each one.
template <class Dic>
Json EventMap(const Dic* dic) {
  if (!dic) return nullptr;
  Json out = Json::object();
  Json::object_t& members = out.get_ref<Json::object_t&>();
  members.reserve(dic->Count());
  for (const auto& [id, value] : *dic) members.emplace_back(id, value);
  return out;
}

/// Where the story stands: chapter and plot ids, switches and properties, and what the story
/// window offers the player (whether the dialogue box takes taps, the choices on screen).
Json Story() {
  const Sys::PlotSys* plot = Sys::PlotSys::Instance();
  if (!plot) return nullptr;
  Model::PlayerData* player = Model::PlayerData::Instance();
  Json story = {{"chapter", plot->CurrentChapterId()},
                {"plot", plot->CurrentPlotId()},
                {"lastDialogue", plot->LastDialoguePlotId()},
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

/// The player's comforts: the reading modes, the way back, the interface hidden or not, the
/// history window's entries on screen when it is open, a question asked, the preferences, the
/// window's fullscreen state and what self-voicing read last.
Json Reading() {
  const Sys::PlotSys* plot = Sys::PlotSys::Instance();
  if (!plot) return nullptr;
  Json reading = {{"auto", plot->Modes().Auto()},
                  {"skip", plot->Modes().Skipping()},
                  {"rollback", plot->Rollback().Depth()},
                  {"rollforward", plot->Rollback().AheadDepth()},
                  {"read", plot->CurrentIsRead()},
                  {"paused", UIManager::Instance()->Paused()}};
  UIWnd::PlotWnd* wnd = StoryWindow();
  reading["interfaceHidden"] = wnd && wnd->InterfaceHidden();
  reading["lineTyped"] = !wnd || wnd->LineTyped();
  using NoltFramework::UIFram::UIWndType;
  auto* history = dynamic_cast<UIWnd::HistoryWnd*>(UIManager::Instance()->FindWnd(UIWndType::HistoryWnd));
  if (history && history->GetSceneObject()->ActiveInHierarchy()) {
    Json entries = Json::array();
    for (const auto& [index, text] : history->ShownEntries()) entries.push_back({{"index", index}, {"text", text}});
    reading["history"] = {{"count", plot->State().history.size()}, {"shown", std::move(entries)}};
  }
  auto* confirm = dynamic_cast<UIWnd::ConfirmWnd*>(UIManager::Instance()->FindWnd(UIWndType::ConfirmWnd));
  if (confirm && confirm->GetSceneObject()->ActiveInHierarchy()) reading["question"] = confirm->Message();
  if (const Service::PrefsSvc* prefs = Service::PrefsSvc::Instance()) {
    reading["preferences"] = engine::rec::ToJson(prefs->Get());
  }
  reading["fullscreen"] = engine::Runtime::Get().GetPlatform().Fullscreen();
  reading["spoken"] = Service::VoiceSvc::Instance()->LastSaid();
  return reading;
}

/// "drag NAME X Y": the scene object NAME among the story scene node's children, dragged to the
/// point (X, Y) of the scene node's own space; or, for a NAME with "/", the control at that path
/// ("SetWnd/WndBg/Sound/Audio/Slider") dragged to the point (X, Y) of its own space (its pivot at
/// the origin), as a finger drags a slider's handle.
engine::SceneObject* ResolveDrag(std::string_view name, engine::Vec2 local, engine::Vec3* worldTarget) {
  if (name.find('/') != std::string_view::npos) {
    engine::SceneObject* control = ResolvePath(name);
    if (control) *worldTarget = control->TransformPoint({local.x, local.y, 0});
    return control;
  }
  engine::SceneObject* scene = StoryScene();
  if (!scene) return nullptr;
  for (engine::SceneObject* child : scene->Children()) {
    if (child->Name() != name) continue;
    *worldTarget = scene->TransformPoint({local.x, local.y, 0});
    return child;
  }
  return nullptr;
}

/// A scene-local coordinate to a tenth of a unit.
Json Tenths(float value) { return Decimal(std::round(value * 10) / 10); }

/// The pointer callbacks set on an object's listener, in a fixed order.
Json Listeners(const engine::SceneObject* so) {
  Json kinds = Json::array();
  const auto* listener = so->GetComponent<NoltFramework::UIFram::UIListener>();
  if (!listener) return kinds;
  if (listener->onClick) kinds.push_back("click");
  if (listener->onClickDown) kinds.push_back("down");
  if (listener->onClickUp) kinds.push_back("up");
  if (listener->onDrag) kinds.push_back("drag");
  return kinds;
}

/// The scripted objects of the story scene in sibling order (name, scene-local position, orbit
/// ring on or off, or null for objects without one, tag, pointer callbacks; for the ink line its
/// points and the ink left) and the shots in flight (what each flies at, where it is).
Json Scene() {
  engine::SceneObject* scene = StoryScene();
  if (!scene) return nullptr;
  Json objects = Json::array(), shots = Json::array();
  for (engine::SceneObject* child : scene->Children()) {
    const engine::Vec3 at = child->LocalPosition();
    const Json position = Json::array({Tenths(at.x), Tenths(at.y)});
    if (const auto* shot = child->GetComponent<Controller::BulletCtro>()) {
      const engine::SceneObject* target = shot->target.Get();
      shots.push_back({{"target", target ? Json(target->Name()) : Json(nullptr)}, {"position", position}});
      continue;
    }
    const engine::SceneObject* ring = child->Find("Around");
    Json object = {{"name", child->Name()},
                   {"position", position},
                   {"ring", ring ? Json(ring->ActiveSelf()) : Json(nullptr)},
                   {"tag", child->Tag()},
                   {"listeners", Listeners(child)}};
    if (const auto* line = child->GetComponent<Controller::LineRenderController>()) {
      object["points"] = line->pointList.size();
      object["ink"] = Decimal(std::round(line->maxValue * 1000) / 1000);
    }
    objects.push_back(std::move(object));
  }
  return {{"objects", std::move(objects)}, {"shots", std::move(shots)}};
}

}  // namespace

void InstallDriverHooks(engine::ScriptDriver& driver) {
  driver.SetPathResolver(ResolvePath);
  driver.SetDragResolver(ResolveDrag);
  driver.SetDrawSpace(StoryScene);
  driver.AddDumpSection("windows", Windows);
  driver.AddDumpSection("texts", ActiveTexts);
  driver.AddDumpSection("audio", Audio);
  driver.AddDumpSection("mask", Mask);
  driver.AddDumpSection("story", Story);
  driver.AddDumpSection("reading", Reading);
  driver.AddDumpSection("scene", Scene);
}

}  // namespace GameData::Scripts
